#include "setting/UserModel.h"

#include "common/SettingInterface.h"
#include "common/SingletonManager.h"
#include "common/SqlScriptMap.h"
#include "database/Manager_DataBase.h"
#include "database/UserTable.h"

UserModel::UserModel(QObject *parent) : QAbstractTableModel(parent) { }

UserModel::~UserModel() = default;

int UserModel::rowCount(const QModelIndex &) const
{
    return 0;
}

int UserModel::columnCount(const QModelIndex &) const
{
    return 0;
}

QVariant UserModel::data(const QModelIndex &, int) const
{
    return QVariant();
}

bool UserModel::load()
{
    UserTable table(Manager_DataBase::getDatabase(BASE_DATABASE));
    if (!table.selectAll(m_users))
        return false;
    SingletonManager::instance()->settings()->setUsers(m_users);
    return true;
}
