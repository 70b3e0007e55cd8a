/*
 * Shows one category of an in-memory dictionary that holds the entries by type. load() fills it
 * from the database and hands it to the settings object, whereas reload() takes it back from
 * there. Adding, editing and removing follow one path: the table is written first, then the list
 * of the category shown, and publish() passes the whole map on and refreshes the views. A failed
 * write returns before the map is touched, so memory does not run ahead of the database.
 */
#include "setting/DictionaryModel.h"

#include "common/SettingInterface.h"
#include "common/SingletonManager.h"
#include "common/SqlScriptMap.h"
#include "database/DictionaryTable.h"
#include "database/Manager_DataBase.h"

#include <algorithm>

namespace {

enum Column : int {
    ColumnOrder = 0,
    ColumnName = 1,
    ColumnShortcut = 2,
    ColumnDigital = 3,
    ColumnCount = 4,
};

// Rows shown at least; those beyond the entries are empty fillers.
constexpr int MinimumRows = 20;

SettingInterface *settings()
{
    return SingletonManager::instance()->settings();
}

DictionaryTable dictionaryTable()
{
    return DictionaryTable(Manager_DataBase::getDatabase(BASE_DATABASE));
}

} // namespace

DictionaryModel::DictionaryModel(QObject *parent) : QAbstractTableModel(parent) { }

DictionaryModel::~DictionaryModel() = default;

int DictionaryModel::rowCount(const QModelIndex &parent) const
{
    // With 3 entries 20 rows are reported, with 25 entries 25.
    return parent.isValid() ? 0 : std::max(entryCount(), MinimumRows);
}

int DictionaryModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant DictionaryModel::data(const QModelIndex &index, int role) const
{
    // Filler rows have valid indexes too, and reading the list at such a row would be out of
    // range.
    if (!index.isValid() || index.row() < 0 || index.row() >= entryCount())
        return QVariant();
    const DictionaryInfo &entry = currentEntries().at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case ColumnOrder:
            // The number is the place in the list, not a stored value, so entries renumber
            // themselves after a removal.
            return QString::number(index.row() + 1);
        case ColumnName:
            return entry.Key;
        case ColumnShortcut:
            return entry.Value1;
        case ColumnDigital:
            return entry.Value2;
        default:
            return QVariant();
        }
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    default:
        return QVariant();
    }
}

QVariant DictionaryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case ColumnOrder:
        return QObject::tr("Order");
    case ColumnName:
        return QObject::tr("Name");
    case ColumnShortcut:
        return QObject::tr("Shortcut");
    case ColumnDigital:
        return QObject::tr("Digital");
    default:
        return QVariant();
    }
}

Qt::ItemFlags DictionaryModel::flags(const QModelIndex &index) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= entryCount())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

bool DictionaryModel::load()
{
    // The read goes into a local list, so a failure leaves m_dictionary as it was.
    QVector<DictionaryInfo> entries;
    if (!dictionaryTable().selectAll(entries))
        return false;

    QMap<int, QVector<DictionaryInfo>> dictionary;
    dictionary.insert(DICTIONARY_DEPARTMENT, {});
    dictionary.insert(DICTIONARY_CLINICIAN, {});
    for (const DictionaryInfo &entry : qAsConst(entries)) {
        if (entry.Type == DICTIONARY_DEPARTMENT || entry.Type == DICTIONARY_CLINICIAN)
            dictionary[entry.Type].append(entry);
    }
    m_dictionary = dictionary;
    // No layout change is announced here, unlike in reload(), so a view already attached is not
    // told about the new entries.
    settings()->setDictionary(m_dictionary);
    return true;
}

void DictionaryModel::reload()
{
    m_dictionary = settings()->dictionary();
    announceLayoutChange();
}

void DictionaryModel::setType(int type)
{
    // The value is not checked; a type without a list simply shows no entries.
    m_type = type;
    announceLayoutChange();
}

QString DictionaryModel::typeName(int type)
{
    switch (type) {
    case DICTIONARY_DEPARTMENT:
        return QObject::tr("Department");
    case DICTIONARY_CLINICIAN:
        return QObject::tr("Clinician");
    default:
        return QString();
    }
}

const QVector<DictionaryInfo> &DictionaryModel::currentEntries() const
{
    // The shared empty list allows a reference to be returned for a missing type. constFind() is
    // used because operator[] on the map would insert the key or, in a const method, return a
    // temporary copy.
    static const QVector<DictionaryInfo> none;
    const auto found = m_dictionary.constFind(m_type);
    return found == m_dictionary.cend() ? none : found.value();
}

DictionaryInfo DictionaryModel::entryAt(int row) const
{
    return row >= 0 && row < entryCount() ? currentEntries().at(row) : DictionaryInfo();
}

bool DictionaryModel::canModify(int row) const
{
    return row >= 0 && row < entryCount() && !currentEntries().at(row).IsDefault;
}

bool DictionaryModel::exists(const QString &text, bool codesOnly, int excludeId) const
{
    // A text is compared with both codes, whichever field it was typed in: shortcut "12" clashes
    // with another entry whose digital code is "12". An empty text would match entries lacking a
    // code, so callers must leave out empty codes.
    const QVector<DictionaryInfo> &entries = currentEntries();
    return std::any_of(entries.cbegin(), entries.cend(), [&](const DictionaryInfo &entry) {
        return entry.ID != excludeId
            && ((!codesOnly && entry.Key == text) || entry.Value1 == text || entry.Value2 == text);
    });
}

bool DictionaryModel::add(DictionaryInfo &entry)
{
    if (!dictionaryTable().insert(entry))
        return false;
    // The entry goes to the category shown, whatever its own Type says, so the caller must set
    // Type to type() beforehand.
    m_dictionary[m_type].append(entry);
    publish();
    return true;
}

bool DictionaryModel::edit(const DictionaryInfo &entry)
{
    // The name as well as the codes: the table's codes-only update would let
    // an edited name fall back at the next start.
    if (!dictionaryTable().updateEntry(entry))
        return false;
    QVector<DictionaryInfo> &entries = m_dictionary[m_type];
    // Only the category shown is searched, and the entry is replaced in place, which keeps its
    // position. If the ID is not listed there, the table has still been written and the call
    // succeeds.
    const auto found = std::find_if(
        entries.begin(), entries.end(), [&entry](const DictionaryInfo &stored) { return stored.ID == entry.ID; });
    if (found != entries.end())
        *found = entry;
    publish();
    return true;
}

bool DictionaryModel::remove(int id)
{
    if (!dictionaryTable().deleteById(id))
        return false;
    QVector<DictionaryInfo> &entries = m_dictionary[m_type];
    const auto found
        = std::find_if(entries.begin(), entries.end(), [id](const DictionaryInfo &stored) { return stored.ID == id; });
    if (found != entries.end())
        entries.erase(found);
    publish();
    return true;
}

void DictionaryModel::publish()
{
    // The settings object comes first, so whoever reacts to the layout change already finds the
    // new entries there.
    settings()->setDictionary(m_dictionary);
    announceLayoutChange();
}

void DictionaryModel::announceLayoutChange()
{
    // The entries have already changed at this point. No persistent index is moved, so a view's
    // current index keeps its row number even if another entry now stands there.
    emit layoutAboutToBeChanged();
    emit layoutChanged();
}
