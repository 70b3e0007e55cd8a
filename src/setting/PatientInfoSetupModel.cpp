#include "setting/PatientInfoSetupModel.h"

#include "common/SettingInterface.h"
#include "common/SingletonManager.h"
#include "common/SqlScriptMap.h"
#include "database/Manager_DataBase.h"
#include "database/PatientInfoSettingTable.h"

PatientInfoSetupModel::PatientInfoSetupModel(QObject *parent) : QAbstractTableModel(parent) { }

PatientInfoSetupModel::~PatientInfoSetupModel() = default;

int PatientInfoSetupModel::rowCount(const QModelIndex &) const
{
    return 0;
}

int PatientInfoSetupModel::columnCount(const QModelIndex &) const
{
    return 0;
}

QVariant PatientInfoSetupModel::data(const QModelIndex &, int) const
{
    return QVariant();
}

bool PatientInfoSetupModel::load()
{
    PatientInfoSettingTable table(Manager_DataBase::getDatabase(BASE_DATABASE));
    if (!table.selectAll(m_fields))
        return false;
    SingletonManager::instance()->settings()->setPatientInfoSettings(m_fields);
    emit layoutAboutToBeChanged();
    emit layoutChanged();
    return true;
}
