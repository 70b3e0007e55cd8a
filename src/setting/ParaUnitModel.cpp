/*
 * Keeps an editable copy of the cached parameter units and serves it to a view as a four-column
 * table. reload() copies the full list and cuts the rows that are not listed for the device type;
 * setData() and setUnitIndex() then change only that copy. save() merges the copy into the full
 * list, writes the result to the database and afterwards updates the settings object. Row numbers
 * can therefore differ from positions in the full list, and the merge goes by ParaID.
 */
#include "setting/ParaUnitModel.h"

#include "common/SampleRecords.h"
#include "common/SettingInterface.h"
#include "common/SingletonManager.h"
#include "common/SqlScriptMap.h"
#include "database/Manager_DataBase.h"
#include "database/ParaUnitTable.h"

namespace {

enum Column : int {
    ColumnPara = 0,
    ColumnUnit = 1,
    ColumnFormat = 2,
    ColumnShow = 3,
    ColumnCount = 4,
};

constexpr int MinimumRows = 20;
constexpr int CentredText = Qt::AlignHCenter | Qt::AlignVCenter;

SettingInterface *settings()
{
    return SingletonManager::instance()->settings();
}

// Positions in the full list, highest first, so that each names its
// parameter while the list shrinks.
const int kNotListedFiveParts[] = {28, 27, 8, 2}; // PLR, NLR, Mid%, Mid#
const int kNotListedThreeParts[] = {28, 27, 11, 10, 9, 5, 4, 3}; // PLR, NLR, Bas%, Eos%, Mon%, Bas#, Eos#, Mon#

} // namespace

ParaUnitModel::ParaUnitModel(QObject *parent) : QAbstractTableModel(parent) { }

ParaUnitModel::~ParaUnitModel() = default;

int ParaUnitModel::rowCount(const QModelIndex &parent) const
{
    // Filler rows pad a short list: 12 units report 20 rows, 26 units report 26. A valid parent
    // gives 0 because a flat table has no child rows.
    return parent.isValid() ? 0 : qMax(int(m_units.size()), MinimumRows);
}

int ParaUnitModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ParaUnitModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case ColumnPara:
        return QObject::tr("Para");
    case ColumnUnit:
        return QObject::tr("Unit");
    case ColumnFormat:
        return QObject::tr("Format");
    case ColumnShow:
        return QObject::tr("Show");
    default:
        return QVariant();
    }
}

QVariant ParaUnitModel::data(const QModelIndex &index, int role) const
{
    // rowCount() can exceed the list, so a filler row ends here and stays blank, without a check
    // box.
    if (!index.isValid() || index.row() >= m_units.size())
        return QVariant();
    const ParaUnitInfo &unit = m_units.at(index.row());
    switch (role) {
    case Qt::DisplayRole: {
        // Name, unit and format are looked up from the current unit choice on each call, so
        // setUnitIndex() has no texts to update.
        const ParaDisplayInfo info = SettingInterface::paraDisplayInfoByUnit(unit.ParaID, unit.CurrentIndex);
        if (index.column() == ColumnPara)
            return info.Name;
        if (index.column() == ColumnUnit)
            return info.Unit;
        if (index.column() == ColumnFormat)
            return info.Format;
        return QVariant();
    }
    case Qt::CheckStateRole:
        if (index.column() == ColumnShow)
            return unit.IsShow ? Qt::Checked : Qt::Unchecked;
        return QVariant();
    case Qt::TextAlignmentRole:
        return CentredText;
    default:
        return QVariant();
    }
}

Qt::ItemFlags ParaUnitModel::flags(const QModelIndex &index) const
{
    if (index.row() < 0 || index.row() >= rowCount())
        return Qt::NoItemFlags;
    if (index.column() == ColumnShow)
        return Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

bool ParaUnitModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (index.row() < 0 || index.row() >= m_units.size())
        return false;
    if (index.column() == ColumnShow && role == Qt::CheckStateRole) {
        // A partially checked state counts as shown too.
        m_units[index.row()].IsShow = value.toInt() != Qt::Unchecked;
        announceLayoutChange();
    }
    return true;
}

int ParaUnitModel::paraIdAt(int row) const
{
    return row >= 0 && row < m_units.size() ? m_units.at(row).ParaID : -1;
}

void ParaUnitModel::setUnitIndex(int row, int index)
{
    if (row < 0 || row >= m_units.size())
        return;
    m_units[row].CurrentIndex = index;
    announceLayoutChange();
}

int ParaUnitModel::unitIndexOf(int paraId) const
{
    for (const ParaUnitInfo &unit : m_units) {
        if (unit.ParaID == paraId)
            return unit.CurrentIndex;
    }
    return 0;
}

void ParaUnitModel::reload()
{
    m_units = settings()->paraUnits();
    const int device = settings()->deviceType();
    if (device == DEVICE_MODEL_RV64Z && m_units.size() > 28) {
        // Position 28 exists only from 29 rows on, hence the size test above; a shorter list stays
        // whole. Going downwards, removing 8 leaves position 2 where it was; going upwards,
        // removing 2 would shift the row at 8 to 7.
        for (int position : kNotListedFiveParts)
            m_units.removeAt(position);
    } else if (device == DEVICE_MODEL_RV27 && m_units.size() >= 30) {
        for (int position : kNotListedThreeParts)
            m_units.removeAt(position);
    }
    announceLayoutChange();
}

bool ParaUnitModel::save()
{
    // Starting from the full list keeps the rows that reload() cut; saving m_units alone would
    // leave them out.
    QVector<ParaUnitInfo> all = settings()->paraUnits();
    for (ParaUnitInfo &cached : all) {
        for (const ParaUnitInfo &listed : qAsConst(m_units)) {
            // Positions cannot be compared: with 2 and 8 removed for DEVICE_MODEL_RV64Z, the unit
            // at position 9 of the full list is row 7 here.
            if (listed.ParaID == cached.ParaID) {
                cached = listed;
                break;
            }
        }
    }
    ParaUnitTable table(Manager_DataBase::getDatabase(BASE_DATABASE));
    if (!table.updateAll(all))
        return false;
    settings()->setParaUnits(all);
    return true;
}

// ParaUnitSettingPanel enables its Save button on layoutChanged, so each method that edits m_units
// has to end with this call.
void ParaUnitModel::announceLayoutChange()
{
    emit layoutAboutToBeChanged();
    emit layoutChanged();
}
