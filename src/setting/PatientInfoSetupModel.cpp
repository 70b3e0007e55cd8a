/*
 * Holds a working copy of the patient field rows, which a view shows and edits with one table row
 * per field. The copy is filled from the database by load() or from the settings object by
 * reload(), and edits by setData() and swapRows() stay in it until save(). Both load() and save()
 * pass the rows to the settings object only after the database call has succeeded, so other users
 * of those settings do not see a choice that failed to be stored.
 */
#include "setting/PatientInfoSetupModel.h"

#include "common/SettingInterface.h"
#include "common/SingletonManager.h"
#include "common/SqlScriptMap.h"
#include "database/Manager_DataBase.h"
#include "database/PatientInfoSettingTable.h"

#include <utility>

namespace {

enum Column : int {
    ColumnOrder = 0,
    ColumnName = 1,
    ColumnShow = 2,
    ColumnCount = 3,
};

constexpr int CentredText = Qt::AlignHCenter | Qt::AlignVCenter;

SettingInterface *settings()
{
    return SingletonManager::instance()->settings();
}

} // namespace

PatientInfoSetupModel::PatientInfoSetupModel(QObject *parent) : QAbstractTableModel(parent) { }

PatientInfoSetupModel::~PatientInfoSetupModel() = default;

int PatientInfoSetupModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_fields.size();
}

int PatientInfoSetupModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant PatientInfoSetupModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case ColumnOrder:
        return QObject::tr("Order");
    case ColumnName:
        return QObject::tr("Patient Info");
    case ColumnShow:
        return QObject::tr("Show");
    default:
        return QVariant();
    }
}

QVariant PatientInfoSetupModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_fields.size())
        return QVariant();
    const PatientInfoSettingInfo &field = m_fields.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        // The number shown is the row counted from 1, not the stored Sequence.
        if (index.column() == ColumnOrder)
            return index.row() + 1;
        if (index.column() == ColumnName)
            return SettingInterface::patientFieldName(field.ID);
        return QVariant();
    // Columns other than Show return no check state, which keeps the view from drawing a check box
    // in them.
    case Qt::CheckStateRole:
        if (index.column() == ColumnShow)
            return field.IsShow ? Qt::Checked : Qt::Unchecked;
        return QVariant();
    case Qt::TextAlignmentRole:
        return CentredText;
    default:
        return QVariant();
    }
}

Qt::ItemFlags PatientInfoSetupModel::flags(const QModelIndex &index) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_fields.size())
        return Qt::NoItemFlags;
    if (index.column() == ColumnShow)
        return Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

bool PatientInfoSetupModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (index.row() < 0 || index.row() >= m_fields.size() || index.column() > ColumnShow)
        return false;
    if (index.column() == ColumnShow && role == Qt::CheckStateRole) {
        // The value arrives as a Qt::CheckState number: 0 hides the field, 1 and 2 show it.
        m_fields[index.row()].IsShow = value.toInt() != Qt::Unchecked;
        announceLayoutChange();
    }
    return true;
}

// The indexes are not tested here; PatientInfoSetupPanel compares them with rowCount() before it
// calls.
void PatientInfoSetupModel::swapRows(int a, int b)
{
    // Each position keeps its Sequence, so the stored order follows the rows.
    PatientInfoSettingInfo &first = m_fields[a];
    PatientInfoSettingInfo &second = m_fields[b];
    // With ID 5 at Sequence 1 and ID 7 at Sequence 2, the result is ID 7 at Sequence 1 and ID 5 at
    // Sequence 2. IsShow and DefaultShow belong to the field, so they travel with its ID.
    std::swap(first.ID, second.ID);
    std::swap(first.IsShow, second.IsShow);
    std::swap(first.DefaultShow, second.DefaultShow);
    announceLayoutChange();
}

bool PatientInfoSetupModel::load()
{
    PatientInfoSettingTable table(Manager_DataBase::getDatabase(BASE_DATABASE));
    if (!table.selectAll(m_fields))
        return false;
    settings()->setPatientInfoSettings(m_fields);
    announceLayoutChange();
    return true;
}

void PatientInfoSetupModel::reload()
{
    // Replaces the working copy without reading the database; unsaved edits are lost.
    m_fields = settings()->patientInfoSettings();
    announceLayoutChange();
}

bool PatientInfoSetupModel::save()
{
    PatientInfoSettingTable table(Manager_DataBase::getDatabase(BASE_DATABASE));
    // A failed write leaves the edits in the model, so the user can try again.
    if (!table.updateAll(m_fields))
        return false;
    settings()->setPatientInfoSettings(m_fields);
    return true;
}

// PatientInfoSetupPanel enables Save on layoutChanged, after a reload too, so a caller that only
// refreshes the rows has to switch Save off afterwards.
void PatientInfoSetupModel::announceLayoutChange()
{
    emit layoutAboutToBeChanged();
    emit layoutChanged();
}
