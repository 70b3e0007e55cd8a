#pragma once

#include "common/SetupRecords.h"
#include "database/DbTable.h"

#include <QString>
#include <QVector>

// E_User: the accounts that may log in. Passwords are stored only in their
// protected form (PBKDF2-HMAC-SHA256 with a random salt); a plain value left by
// an older installation still admits its user once and is then replaced by the
// protected form.
class UserTable : public DbTable
{
public:
    // Environment variable that gives the first administrator's password.
    static constexpr const char *AdminPasswordVariable = "CORVANE_ADMIN_PASSWORD";
    // Login name of the first administrator account.
    static constexpr const char *InitialAdminLogin = "admin";
    // Password of that account when the variable is unset or empty; the
    // operator is told to change it at once.
    static constexpr const char *InitialAdminPassword = "admin";
    // PBKDF2 iteration count of newly protected passwords; the count of each
    // stored password is kept in its text, so raising it affects new ones only.
    static constexpr int PasswordIterations = 600000;

    explicit UserTable(QSqlDatabase db);

    bool selectAll(QVector<UserInfo> &out);
    // Stores the protected form of user.Password; on success user.ID is the new
    // row id and user.Password the protected form.
    bool insert(UserInfo &user);
    bool setPassword(int id, const QString &newPassword);
    bool deleteById(int id);
    // The first row with this login name whose stored password admits the typed
    // one; out is filled only when there is one.
    bool checkLogin(const QString &loginName, const QString &password, UserInfo &out);

    // The three steps of checkLogin, for a caller that runs the slow middle
    // one on another thread (the connection belongs to its own thread):
    // the rows with this login name, in table order (GroupID not read);
    bool selectByLoginName(const QString &loginName, QVector<UserInfo> &rows);
    // the index of the first row whose stored password admits the typed one,
    // or -1; a name without rows costs as much as one with a row. Touches no
    // database and may run on any thread;
    static int matchingRow(const QVector<UserInfo> &rows, const QString &password);
    // fills out from the admitted row (GroupID keeps the caller's value) and
    // replaces a plain stored password by its protected form.
    void admit(const UserInfo &row, const QString &password, UserInfo &out);

    // Creates the administrator account "admin" when E_User has no row at all,
    // with the password from CORVANE_ADMIN_PASSWORD or the initial password.
    // True when the table has a row afterwards.
    bool ensureInitialAdmin();

    static QString protectPassword(const QString &password);
    static bool passwordMatches(const QString &password, const QString &stored);
    // Whether a stored value is in the protected form (not a legacy plain one).
    static bool isProtected(const QString &stored);

private:
    bool storeProtected(int id, const QString &protectedForm);
};
