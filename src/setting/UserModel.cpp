/*
 * Keeps the account list in step in three places: the user table, the cache in the settings object
 * and m_users. load fills the list and then the cache from the table, while reload goes from cache
 * to list and narrows it for a common user. add and remove check rights, write the table first and
 * change list and cache only after that write succeeded. Passwords go straight to the table.
 */
#include "setting/UserModel.h"

#include "common/SettingInterface.h"
#include "common/SingletonManager.h"
#include "common/SqlScriptMap.h"
#include "database/Manager_DataBase.h"
#include "database/UserTable.h"

#include <algorithm>

namespace {

// The values are the view's column indexes, so ColumnCount has to stay one above the last of them.
enum Column : int {
    ColumnLogin = 0,
    ColumnName = 1,
    ColumnGroup = 2,
    ColumnCount = 3,
};

// Rows shown at least; those beyond the accounts are empty fillers.
constexpr int MinimumRows = 20;

SettingInterface *settings()
{
    return SingletonManager::instance()->settings();
}

UserTable userTable()
{
    return UserTable(Manager_DataBase::getDatabase(BASE_DATABASE));
}

// Any group value other than USER_GROUP_COMMON counts as administrator; the group column, reload
// and the rights checks all rest on this test.
bool isAdministrator(const UserInfo &user)
{
    return user.GroupID != USER_GROUP_COMMON;
}

// Rights of the logged-in user are looked up where an account is changed,
// not only when the page hides its buttons.
bool currentUserIsAdministrator()
{
    return isAdministrator(settings()->currentUser());
}

} // namespace

UserModel::UserModel(QObject *parent) : QAbstractTableModel(parent) { }

UserModel::~UserModel() = default;

int UserModel::rowCount(const QModelIndex &parent) const
{
    // With 3 accounts this gives 20, of which 17 are fillers; with 25 it gives 25. A valid parent
    // has no rows, as a table has no child items.
    return parent.isValid() ? 0 : std::max(int(m_users.size()), MinimumRows);
}

int UserModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant UserModel::data(const QModelIndex &index, int role) const
{
    // Filler rows have valid indexes too, so the row must be held against m_users before at() is
    // called.
    if (!index.isValid() || index.row() < 0 || index.row() >= m_users.size())
        return QVariant();
    const UserInfo &user = m_users.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case ColumnLogin:
            return user.UserID;
        case ColumnName:
            return user.UserName;
        case ColumnGroup:
            return isAdministrator(user) ? QObject::tr("Admin") : QObject::tr("User");
        default:
            return QVariant();
        }
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    default:
        return QVariant();
    }
}

QVariant UserModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case ColumnLogin:
        return QObject::tr("User Name");
    case ColumnName:
        return QObject::tr("Name");
    case ColumnGroup:
        return QObject::tr("User Group");
    default:
        return QVariant();
    }
}

Qt::ItemFlags UserModel::flags(const QModelIndex &index) const
{
    // Without flags a filler row can't be selected or clicked as an account.
    if (!index.isValid() || index.row() < 0 || index.row() >= m_users.size())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

// Emits no model signal; reload is the call that tells attached views.
bool UserModel::load()
{
    if (!userTable().selectAll(m_users))
        return false;
    settings()->setUsers(m_users);
    return true;
}

void UserModel::reload()
{
    m_users = settings()->users();
    const UserInfo current = settings()->currentUser();
    // m_users is the model's own copy, so erasing the other accounts here leaves the cache
    // complete.
    if (!isAdministrator(current)) {
        m_users.erase(std::remove_if(m_users.begin(), m_users.end(),
                          [&current](const UserInfo &user) { return user.ID != current.ID; }),
            m_users.end());
    }
    announceLayoutChange();
}

UserInfo UserModel::userAt(int row) const
{
    return row >= 0 && row < m_users.size() ? m_users.at(row) : UserInfo();
}

bool UserModel::nameExists(const QString &loginName) const
{
    return std::any_of(
        m_users.cbegin(), m_users.cend(), [&loginName](const UserInfo &user) { return user.UserID == loginName; });
}

// The login check goes by login name, so the ID is first looked up in the list. Only the verdict
// is used; the admitted record is dropped.
bool UserModel::checkPassword(int id, const QString &password)
{
    for (const UserInfo &user : qAsConst(m_users)) {
        if (user.ID == id) {
            UserInfo admitted;
            return userTable().checkLogin(user.UserID, password, admitted);
        }
    }
    return false;
}

bool UserModel::add(UserInfo &user)
{
    if (!currentUserIsAdministrator())
        return false;
    // Must come before the append: insert puts the new row id into user, and remove and
    // checkPassword find accounts by that ID.
    if (!userTable().insert(user))
        return false;
    m_users.append(user);
    settings()->setUsers(m_users);
    announceLayoutChange();
    return true;
}

bool UserModel::remove(int id)
{
    if (!currentUserIsAdministrator() || id == settings()->currentUser().ID)
        return false;
    const auto target
        = std::find_if(m_users.cbegin(), m_users.cend(), [id](const UserInfo &user) { return user.ID == id; });
    // Someone must be left who can manage the accounts.
    if (target != m_users.cend() && isAdministrator(*target)
        && std::count_if(m_users.cbegin(), m_users.cend(), isAdministrator) <= 1)
        return false;
    if (!userTable().deleteById(id))
        return false;
    // An ID that isn't listed was still sent to the table; only the list has nothing to drop.
    // target is still valid here, since m_users hasn't changed since the search.
    if (target != m_users.cend())
        m_users.removeAt(int(target - m_users.cbegin()));
    settings()->setUsers(m_users);
    announceLayoutChange();
    return true;
}

bool UserModel::setPassword(int id, const QString &password)
{
    if (!currentUserIsAdministrator() && id != settings()->currentUser().ID)
        return false;
    return userTable().setPassword(id, password);
}

// Views have to read the cells again even when rowCount is unchanged: going from 3 to 4 accounts
// keeps 20 rows but turns a filler into an account.
void UserModel::announceLayoutChange()
{
    emit layoutAboutToBeChanged();
    emit layoutChanged();
}
