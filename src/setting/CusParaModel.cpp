/*
 * Keeps the custom parameters in three places: the base database, the settings object's copy and
 * the list m_paras shown by the view. add, remove and save write the database first and touch the
 * other two after it succeeded, so a failed write leaves them as they were. A unit edited in the
 * table changes m_paras alone until save is called, and reload replaces m_paras with the settings
 * object's copy. Changes of the list are signalled through layoutChanged, which listeners can take
 * as a sign of an edit.
 */
#include "setting/CusParaModel.h"

#include "common/SettingInterface.h"
#include "common/SingletonManager.h"
#include "common/SqlScriptMap.h"
#include "database/BoundStatements.h"
#include "database/CusParaRangeTable.h"
#include "database/CustomParaTable.h"
#include "database/Manager_DataBase.h"

#include <QHash>

namespace {

enum Column : int {
    ColumnOrder = 0,
    ColumnName = 1,
    ColumnUnit = 2,
    ColumnCount = 3,
};

constexpr int MinimumRows = 20;
// Held as an int so that data can return it in a QVariant.
constexpr int CentredText = Qt::AlignHCenter | Qt::AlignVCenter;
// Unit texts: up to 20 characters of any kind.
const char *const kUnitPattern = "^.{0,20}$";

SettingInterface *settings()
{
    return SingletonManager::instance()->settings();
}

QSqlDatabase baseDb()
{
    // QSqlDatabase is a handle: copies share one connection, so table objects built from the same
    // handle work inside the transaction opened on it.
    return Manager_DataBase::getDatabase(BASE_DATABASE);
}

// Writes the ranges of one parameter: the row of each of its groups is
// updated, or inserted when it does not exist and the range has a text.
bool writeRanges(QSqlDatabase db, const CustomParaInfo &para)
{
    CusParaRangeTable table(db);
    for (const CusParaRangeInfo &range : para.Ranges) {
        bool found = false;
        // A failure here can leave earlier groups already written, so the caller has to run this
        // inside a transaction. A parameter without ranges writes nothing and succeeds.
        if (!table.exists(para.ID, range.RefGroupId, found))
            return false;
        if (found) {
            // Emptied texts are stored empty; the row stays.
            if (!table.updateByGroup(para.ID, range))
                return false;
        } else if (!range.Lower.isEmpty() || !range.Upper.isEmpty()) {
            if (!table.insert(para.ID, range))
                return false;
        }
    }
    return true;
}

} // namespace

CusParaModel::CusParaModel(QObject *parent) : QAbstractTableModel(parent) { }

CusParaModel::~CusParaModel() = default;

int CusParaModel::rowCount(const QModelIndex &parent) const
{
    // Three parameters give 20 rows, of which 3 to 19 are blank filler; 25 parameters give 25. Row
    // checks elsewhere therefore compare with m_paras.size() and not with rowCount.
    return parent.isValid() ? 0 : qMax(int(m_paras.size()), MinimumRows);
}

int CusParaModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant CusParaModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case ColumnOrder:
        return QObject::tr("Order");
    case ColumnName:
        return QObject::tr("Para Name");
    case ColumnUnit:
        return QObject::tr("Para Unit");
    default:
        return QVariant();
    }
}

QVariant CusParaModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_paras.size())
        return QVariant();
    const CustomParaInfo &para = m_paras.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        // The order number is the row plus one and is not stored, so the rows after a removed
        // parameter move up by one number.
        if (index.column() == ColumnOrder)
            return role == Qt::DisplayRole ? QVariant(index.row() + 1) : QVariant();
        if (index.column() == ColumnName)
            return para.ParaName;
        if (index.column() == ColumnUnit)
            return para.ParaUnit;
        return QVariant();
    case Qt::TextAlignmentRole:
        return CentredText;
    case Qt::UserRole:
        return QString::fromLatin1(kUnitPattern);
    default:
        return QVariant();
    }
}

Qt::ItemFlags CusParaModel::flags(const QModelIndex &index) const
{
    // Filler rows get no flags, so the operator can neither select nor edit them.
    if (!index.isValid() || index.row() >= m_paras.size())
        return Qt::NoItemFlags;
    if (index.column() == ColumnUnit)
        return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

bool CusParaModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // An invalid index has row -1 and is refused here too. For a listed row the result is true
    // even when nothing changed.
    if (index.row() < 0 || index.row() >= m_paras.size())
        return false;
    if (index.column() == ColumnUnit && role == Qt::EditRole) {
        const QString text = value.toString();
        // Closing the editor with the same text must not announce a change, as listeners would
        // take it for an edit.
        if (text != m_paras.at(index.row()).ParaUnit) {
            m_paras[index.row()].ParaUnit = text;
            announceLayoutChange();
        }
    }
    return true;
}

CustomParaInfo CusParaModel::paraAt(int row) const
{
    return m_paras.value(row);
}

void CusParaModel::reload()
{
    emit layoutAboutToBeChanged();
    m_paras = settings()->customParas();
    emit layoutChanged();
}

bool CusParaModel::isNameFree(const QString &name) const
{
    for (const CustomParaInfo &para : m_paras) {
        if (para.ParaName == name)
            return false;
    }
    return true;
}

bool CusParaModel::add(CustomParaInfo &para)
{
    // Works on a copy so that the caller's record stays untouched when the insert fails.
    CustomParaInfo added = para;
    added.Ranges.clear();
    if (!CustomParaTable(baseDb()).insert(added))
        return false;
    para = added;
    emit layoutAboutToBeChanged();
    m_paras.append(added);
    emit layoutChanged();
    settings()->setCustomParas(m_paras);
    return true;
}

bool CusParaModel::remove(int row)
{
    if (row < 0 || row >= m_paras.size())
        return false;
    // The ID is taken before the row leaves the list, since the database is addressed by ID and
    // the list by row.
    const int id = m_paras.at(row).ID;
    QSqlDatabase db = baseDb();
    if (!db.transaction())
        return false;
    // The parameter is deleted only when its ranges could be; the combined result then decides how
    // the transaction ends.
    const bool written = CusParaRangeTable(db).deleteByCusParaId(id) && CustomParaTable(db).deleteById(id);
    if (!endTransaction(db, written))
        return false;
    emit layoutAboutToBeChanged();
    m_paras.removeAt(row);
    emit layoutChanged();
    settings()->setCustomParas(m_paras);
    return true;
}

// The database and the settings copy are addressed by para.ID but the list by row, so the caller
// must pass the row that holds this very parameter.
bool CusParaModel::save(int row, const CustomParaInfo &para)
{
    if (row < 0 || row >= m_paras.size())
        return false;
    QSqlDatabase db = baseDb();
    if (!db.transaction())
        return false;
    const bool written = writeRanges(db, para) && CustomParaTable(db).update(para);
    if (!endTransaction(db, written))
        return false;

    // The settings copy is patched by ID instead of being replaced with m_paras, which may hold
    // unsaved unit texts of other rows.
    QVector<CustomParaInfo> cache = settings()->customParas();
    for (CustomParaInfo &cached : cache) {
        if (cached.ID == para.ID) {
            cached = para;
            break;
        }
    }
    settings()->setCustomParas(cache);
    emit layoutAboutToBeChanged();
    m_paras[row] = para;
    emit layoutChanged();
    return true;
}

bool CusParaModel::load()
{
    const QSqlDatabase db = baseDb();
    QVector<CustomParaInfo> paras;
    // Both tables are read into local lists first, so a failed read leaves m_paras and the
    // settings object unchanged.
    if (!CustomParaTable(db).selectAll(paras))
        return false;
    QList<CusParaRangeInfo> ranges;
    if (!CusParaRangeTable(db).selectAll(ranges))
        return false;

    // Filled from the last row to the first because insert replaces an existing key. With IDs 7,
    // 9, 7 in rows 0 to 2, row 2 is entered for 7 and then replaced by row 0.
    QHash<int, int> rowById;
    for (int row = paras.size() - 1; row >= 0; --row)
        rowById.insert(paras.at(row).ID, row); // the first parameter of an id wins
    for (const CusParaRangeInfo &range : qAsConst(ranges)) {
        const auto found = rowById.constFind(range.CusParaId);
        // A range whose parameter does not exist is skipped, and the load still succeeds.
        if (found != rowById.constEnd())
            paras[found.value()].Ranges.append(range);
    }
    settings()->setCustomParas(paras);
    emit layoutAboutToBeChanged();
    m_paras = paras;
    emit layoutChanged();
    return true;
}

// For changes already made in m_paras: the pair of signals encloses nothing and just tells the
// views to read again.
void CusParaModel::announceLayoutChange()
{
    emit layoutAboutToBeChanged();
    emit layoutChanged();
}
