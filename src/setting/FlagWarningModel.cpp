#include "setting/FlagWarningModel.h"

#include "common/SettingInterface.h"
#include "common/SingletonManager.h"
#include "common/SqlScriptMap.h"
#include "database/FlagWarningTable.h"
#include "database/Manager_DataBase.h"

FlagWarningModel::FlagWarningModel(QObject *parent) : QAbstractTableModel(parent) { }

FlagWarningModel::~FlagWarningModel() = default;

int FlagWarningModel::rowCount(const QModelIndex &) const
{
    return 0;
}

int FlagWarningModel::columnCount(const QModelIndex &) const
{
    return 0;
}

QVariant FlagWarningModel::data(const QModelIndex &, int) const
{
    return QVariant();
}

bool FlagWarningModel::load()
{
    FlagWarningTable table(Manager_DataBase::getDatabase(BASE_DATABASE));
    if (!table.selectAll(m_rules))
        return false;
    SingletonManager::instance()->settings()->setFlagWarnings(m_rules);
    return true;
}
