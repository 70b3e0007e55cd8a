/*
 * Runs the user, dictionary and flag warning pages of the settings window against a fresh database
 * and settings file for each test, and checks what the user sees, what is stored and what the
 * settings object holds. A test opens the hub, enters a page, queues an answer for the coming
 * dialog and clicks a button; the recorded dialog texts then tell whether the input was accepted
 * or which message refused it. The answer has to be queued before the click, because the click
 * returns only when the dialog is done. Expected row numbers rest on the entries a new hub starts
 * with, so a change to those defaults moves many expectations.
 */
#include "DialogAnswerer.h"
#include "HubDatabaseFixture.h"
#include "common/ParaIndex.h"
#include "common/SettingFile.h"
#include "database/UserTable.h"
#include "setting/DictionaryModel.h"
#include "setting/DictionaryWnd.h"
#include "setting/FlagWarningModel.h"
#include "setting/FlagWarningWnd.h"
#include "setting/SettingView.h"
#include "setting/UserManagementWnd.h"
#include "setting/UserModel.h"
#include "widgets/CusTableView.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QtTest>

#include <memory>

namespace {

// Searches all descendants of the parent by object name and type. A miss gives null and a warning;
// most callers use the result unchecked, so the warning names the missing widget just before the
// crash.
template<typename T> T *child(QObject *parent, const char *name)
{
    T *widget = parent->findChild<T *>(QString::fromLatin1(name));
    if (!widget)
        qWarning("no child %s", name);
    return widget;
}

QPushButton *button(QObject *parent, const char *name)
{
    return child<QPushButton>(parent, name);
}

CusTableView *table(QObject *page)
{
    return child<CusTableView>(page, "tableView");
}

// Reads the display text through the model, so the page need not be shown. Tables are padded with
// blank rows, and for those the result is an empty string, which tests use to show that no entry
// is there.
QString cell(QObject *page, int row, int column)
{
    QAbstractItemModel *model = table(page)->model();
    return model->data(model->index(row, column)).toString();
}

// Types into a line edit key by key, so its validator has its say.
void type(QLineEdit *edit, const QString &text)
{
    // Typed keys are inserted at the cursor, so old text has to go first. With an empty text the
    // edit simply ends up empty, which the refusal rows rely on.
    edit->clear();
    QTest::keyClicks(edit, text);
}

// A dialog answer that types into the named edits and presses a button. A
// dialog still open afterwards (its input refused) is closed with Rejected.
DialogAnswerer::Action fillIn(const QList<QPair<const char *, QString>> &fields, const char *pressed)
{
    // Captured by value because the action runs later, when the arguments of fillIn are gone. The
    // names are bare pointers, so callers must pass string literals or other text that outlives
    // the dialog.
    return [fields, pressed](QWidget *dialog) {
        for (const auto &field : fields)
            type(child<QLineEdit>(dialog, field.first), field.second);
        // The click runs the dialog's handler to its end, including a message box it may open,
        // before the Rejected below is returned.
        button(dialog, pressed)->click();
        return int(QDialog::Rejected);
    };
}

// Reads the settings file itself and not the settings object, so it shows what was really written.
// The fallback text tells an absent key from an empty value.
QString stored(const QString &key)
{
    return SettingFile::readValue(QString::fromLatin1(SettingFile::FileName), key, QStringLiteral("<none>"));
}

// Builds an account that is not stored yet. The password is plain text here, and the display name
// follows from the login: "u1" becomes "u1 name".
UserInfo account(const QString &login, const QString &password, int group)
{
    UserInfo user;
    user.UserID = login;
    user.UserName = login + QStringLiteral(" name");
    user.Password = password;
    user.GroupID = group;
    return user;
}

} // namespace

// Each slot is one test; a slot ending in _data supplies the rows for the test of the same name,
// which then runs once per row. Tests share no data, since every one calls openHub first and
// cleanup drops the hub afterwards.
class TestUserDictFlags : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void settingTabsHostTheWindows();

    // Users
    void administratorCreatesCommonUser();
    void newUserRefusals_data();
    void newUserRefusals();
    void accountLimit();
    void deletions();
    void commonUserSeesOnlyHimself();
    void passwordChange_data();
    void passwordChange();

    // Dictionary
    void dictionaryEntries();
    void dictionaryRefusals_data();
    void dictionaryRefusals();
    void dictionaryEditAndDelete();

    // Flag warnings
    void flagRuleTexts();
    void flagOrderCheck_data();
    void flagOrderCheck();
    void flagSaveStoresInBaseUnit();
    void pancytopeniaKeepsUntouchedThresholds();
    void flagSaveFailureChangesNothing();

private:
    // A fresh hub with the settings loaded, the first administrator created
    // and logged in. Settings are written into the file first.
    bool openHub(const QMap<QString, QString> &settings = {});
    // Stores an account through the user table and reloads the cache.
    int addAccount(UserInfo user);
    // Needed after accounts were written past the page, since the settings object keeps its own
    // list.
    void reloadUsers();
    bool loginWorks(const QString &login, const QString &password);
    // Counts rows in the table, not in the cached list, so tests can compare the two.
    int userCount() const { return m_fixture->count(QStringLiteral("E_User")); }

    // Owns the database and settings of the running test; null between tests and until openHub was
    // called.
    std::unique_ptr<HubDatabaseFixture> m_fixture;
    // Set by openHub to the ID of the first administrator, who is also the user logged in at the
    // start.
    int m_adminId = 0;
};

bool TestUserDictFlags::openHub(const QMap<QString, QString> &settings)
{
    // The old hub must be gone before the new one is built. The assignment alone would construct
    // the new one first and have both alive at once.
    m_fixture.reset();
    m_fixture = std::make_unique<HubDatabaseFixture>(settings);
    // The administrator is created before the settings are loaded, so that the loaded user list
    // already contains him. An invalid fixture ends here without touching its database.
    if (!m_fixture->isValid() || !UserTable(m_fixture->db()).ensureInitialAdmin())
        return false;
    m_fixture->settings()->loadSettings();
    const QVector<UserInfo> users = m_fixture->settings()->users();
    // Exactly one account is the starting point for the row numbers and counts in the tests, and
    // it makes first() valid below.
    if (users.size() != 1)
        return false;
    m_adminId = users.first().ID;
    m_fixture->settings()->setCurrentUser(m_adminId);
    return true;
}

// Returns the new ID, or 0 when the insert failed, so callers can check the result with QVERIFY.
// The parameter is a copy, so the caller's account does not receive the ID.
int TestUserDictFlags::addAccount(UserInfo user)
{
    if (!UserTable(m_fixture->db()).insert(user))
        return 0;
    reloadUsers();
    return user.ID;
}

// The model is temporary, but its load refreshes the user list of the settings object, where the
// result stays after the model is gone.
void TestUserDictFlags::reloadUsers()
{
    UserModel loader;
    loader.load();
}

// Checks against the table, so a password counts as changed only when it was stored. The account
// read on success is not needed.
bool TestUserDictFlags::loginWorks(const QString &login, const QString &password)
{
    UserInfo out;
    return UserTable(m_fixture->db()).checkLogin(login, password, out);
}

// Qt Test calls this after each test and each data row, also when a check failed and the test
// returned early.
void TestUserDictFlags::cleanup()
{
    m_fixture.reset();
}

void TestUserDictFlags::settingTabsHostTheWindows()
{
    QVERIFY(openHub());
    SettingView view;
    auto *tabs = child<QTabWidget>(&view, "tabWidget");
    // The fixed tab positions are part of what is tested: 2 for users, 3 for the dictionary, 4 for
    // flag warnings.
    QVERIFY(qobject_cast<UserManagementWnd *>(tabs->widget(2)));
    QVERIFY(qobject_cast<DictionaryWnd *>(tabs->widget(3)));
    QVERIFY(qobject_cast<FlagWarningWnd *>(tabs->widget(4)));

    // Selecting a tab enters its window, which then shows its rows.
    tabs->setCurrentIndex(2);
    QCOMPARE(cell(tabs->widget(2), 0, 0), QStringLiteral("admin"));
    tabs->setCurrentIndex(3);
    QCOMPARE(cell(tabs->widget(3), 0, 1), QStringLiteral("Internal"));
    tabs->setCurrentIndex(4);
    // Row 17 is the last of the 18 rules, so the list is filled to its end.
    QCOMPARE(cell(tabs->widget(4), 17, 0), QStringLiteral("Thrombocytosis"));
}

// ---- Users ----

void TestUserDictFlags::administratorCreatesCommonUser()
{
    QVERIFY(openHub());
    UserManagementWnd page;
    page.enterPage();
    // isVisible() is true only when the parents are shown too, so the button checks below need a
    // shown page.
    page.show();
    QCOMPARE(cell(&page, 0, 0), QStringLiteral("admin"));
    QCOMPARE(cell(&page, 0, 2), QStringLiteral("Admin"));
    // The hub has one account here, yet the table has 20 rows: short lists are padded. The row
    // count is therefore no measure of the number of accounts.
    QCOMPARE(table(&page)->model()->rowCount(), 20);
    QVERIFY(button(&page, "btnNew")->isVisible());
    QVERIFY(button(&page, "btnDelete")->isVisible());
    QVERIFY(!button(&page, "btnDelete")->isEnabled()); // the first row
    QVERIFY(button(&page, "btnModify")->isEnabled());

    DialogAnswerer answers;
    answers.answerWith([](QWidget *dialog) {
        // Only letters and digits reach the login name.
        type(child<QLineEdit>(dialog, "editUserID"), QStringLiteral("u-1"));
        type(child<QLineEdit>(dialog, "editName"), QStringLiteral("User One"));
        type(child<QLineEdit>(dialog, "editPasswd"), QStringLiteral("pw"));
        type(child<QLineEdit>(dialog, "editConfirmPasswd"), QStringLiteral("pw"));
        // A common user is the expected preselection. If it is not set, the dialog is rejected, no
        // account is created and the count below fails.
        if (!child<QRadioButton>(dialog, "radioBtnCommonUser")->isChecked())
            return int(QDialog::Rejected);
        button(dialog, "btnOk")->click();
        return int(QDialog::Rejected);
    });
    // Of the typed "u-1" the hyphen is refused by the edit, so the account is stored and looked up
    // as "u1".
    button(&page, "btnNew")->click();
    QCOMPARE(answers.texts(), QStringList({"New"}));

    QCOMPARE(userCount(), 2);
    const QString storedPassword
        = m_fixture->scalar(QStringLiteral("select Password from E_User where UserID = 'u1'")).toString();
    // The stored password must be neither empty nor the typed text, must be recognised as
    // protected, and must still let the user log in.
    QVERIFY(!storedPassword.isEmpty());
    QVERIFY(storedPassword != QStringLiteral("pw"));
    QVERIFY(UserTable::isProtected(storedPassword));
    QVERIFY(loginWorks(QStringLiteral("u1"), QStringLiteral("pw")));
    QCOMPARE(m_fixture->scalar(QStringLiteral("select GroupID from E_User where UserID = 'u1'")).toInt(), 0);

    // Listed at once and handed to the settings object.
    QCOMPARE(cell(&page, 1, 0), QStringLiteral("u1"));
    QCOMPARE(cell(&page, 1, 1), QStringLiteral("User One"));
    QCOMPARE(cell(&page, 1, 2), QStringLiteral("User"));
    QCOMPARE(m_fixture->settings()->users().size(), 2);
    // Counterpart to the check at the start: the delete button is disabled on row 0 and enabled on
    // row 1.
    table(&page)->selectRow(1);
    QVERIFY(button(&page, "btnDelete")->isEnabled());
}

void TestUserDictFlags::newUserRefusals_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("confirm");
    QTest::addColumn<QString>("message");

    // Every row breaks one rule and leaves the other fields valid, so the message can come from
    // that rule alone.
    QTest::newRow("no login") << ""
                              << "n"
                              << "pw"
                              << "pw"
                              << "The user id cannot be empty!";
    QTest::newRow("no name") << "u2"
                             << ""
                             << "pw"
                             << "pw"
                             << "The name cannot be empty!";
    QTest::newRow("no password") << "u2"
                                 << "n"
                                 << ""
                                 << ""
                                 << "The password cannot be empty!";
    // Depends on the account "u1" that newUserRefusals stores before it opens the page.
    QTest::newRow("taken login") << "u1"
                                 << "n"
                                 << "pw"
                                 << "pw"
                                 << "The user name already exists.";
    // The two differ in the case of one letter, so the comparison has to be case-sensitive.
    QTest::newRow("confirm differs") << "u2"
                                     << "n"
                                     << "pw"
                                     << "pW"
                                     << "The password is different from the confirm password!";
}

void TestUserDictFlags::newUserRefusals()
{
    QFETCH(QString, login);
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(QString, confirm);
    QFETCH(QString, message);

    QVERIFY(openHub());
    // With the administrator this makes two accounts, the number that must be unchanged after the
    // refusal.
    QVERIFY(addAccount(account(QStringLiteral("u1"), QStringLiteral("pw"), USER_GROUP_COMMON)));
    UserManagementWnd page;
    page.enterPage();

    DialogAnswerer answers;
    answers.answerWith(
        fillIn({{"editUserID", login}, {"editName", name}, {"editPasswd", password}, {"editConfirmPasswd", confirm}},
            "btnOk"));
    button(&page, "btnNew")->click();
    // The message is shown while the dialog stays open.
    QCOMPARE(answers.texts(), QStringList({"New", message}));
    QCOMPARE(userCount(), 2);
    QCOMPARE(m_fixture->settings()->users().size(), 2);
}

void TestUserDictFlags::accountLimit()
{
    QVERIFY(openHub());
    // The recursion counts i from 1 to 199, and with the administrator that makes 200 accounts,
    // user1 to user199 among them. The rows go in past the model and with a plain 'x' as password,
    // which is enough since nobody logs in with them.
    QVERIFY(m_fixture->exec(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i "
                                           "< 199) insert into E_User(UserID, UserName, Password, GroupID) select "
                                           "'user' || i, 'User ' || i, 'x', 0 from n")));
    reloadUsers();
    QCOMPARE(m_fixture->settings()->users().size(), 200);

    UserManagementWnd page;
    page.enterPage();
    QCOMPARE(table(&page)->model()->rowCount(), 200);
    {
        // No answer is queued, and the list of texts shows that the message came instead of the
        // "New" dialog. The block ends this answerer before the next one is created.
        DialogAnswerer answers;
        button(&page, "btnNew")->click();
        QCOMPARE(answers.texts(), QStringList({"A maximum of 200 user accounts are supported!"}));
    }

    // With 199 the dialog opens.
    table(&page)->selectRow(199);
    button(&page, "btnDelete")->click();
    QCOMPARE(userCount(), 199);
    // Closing the dialog at once keeps the count at 199; that it opened at all is the point.
    DialogAnswerer answers({QDialog::Rejected});
    button(&page, "btnNew")->click();
    QCOMPARE(answers.texts(), QStringList({"New"}));
}

void TestUserDictFlags::deletions()
{
    QVERIFY(openHub());
    // The accounts are listed in the order they were added: admin in row 0, boss in row 1, clerk
    // in row 2.
    const int bossId = addAccount(account(QStringLiteral("boss"), QStringLiteral("b"), USER_GROUP_ADMIN));
    const int clerkId = addAccount(account(QStringLiteral("clerk"), QStringLiteral("c"), USER_GROUP_COMMON));
    QVERIFY(bossId && clerkId);

    // "boss" is logged in: his own row (row 1) stays.
    m_fixture->settings()->setCurrentUser(bossId);
    UserManagementWnd page;
    page.enterPage();
    table(&page)->selectRow(1);
    // The button does not reflect this rule: it is enabled on the user's own row, and the refusal
    // comes only after the click.
    QVERIFY(button(&page, "btnDelete")->isEnabled());
    {
        DialogAnswerer answers;
        button(&page, "btnDelete")->click();
        QCOMPARE(answers.texts(), QStringList({"Delete failed!"}));
    }
    QCOMPARE(userCount(), 3);
    QCOMPARE(cell(&page, 1, 0), QStringLiteral("boss"));

    // A refused statement: the row stays, in the table and on the page.
    QVERIFY(m_fixture->failOn(
        QStringLiteral("keepUsers"), QStringLiteral("delete"), QStringLiteral("E_User"), QStringLiteral("1")));
    // The failure condition "1" is true for every row, so any delete on E_User is refused while
    // the trigger exists. The clerk would otherwise be deletable, which leaves the database error
    // as the reason for the message.
    table(&page)->selectRow(2);
    {
        DialogAnswerer answers;
        button(&page, "btnDelete")->click();
        QCOMPARE(answers.texts(), QStringList({"Delete failed!"}));
    }
    QCOMPARE(cell(&page, 2, 0), QStringLiteral("clerk"));
    QCOMPARE(m_fixture->settings()->users().size(), 3);
    // Without this the next deletion, which has to succeed, would fail as well.
    QVERIFY(m_fixture->exec(QStringLiteral("drop trigger keepUsers")));

    table(&page)->selectRow(2);
    button(&page, "btnDelete")->click();
    QCOMPARE(userCount(), 2);
    QCOMPARE(m_fixture->settings()->users().size(), 2);
    // After a deletion the selection goes back to the first row.
    QCOMPARE(table(&page)->currentIndex().row(), 0);

    // "admin" lost his rights in the table while logged in: "boss" is the
    // last administrator account left and stays.
    m_fixture->settings()->setCurrentUser(m_adminId);
    // Written past the model, so the cached users and then the page have to be loaded again to
    // learn of it.
    QVERIFY(m_fixture->exec(QStringLiteral("update E_User set GroupID = 0 where UserID = 'admin'")));
    reloadUsers();
    page.enterPage();
    table(&page)->selectRow(1);
    {
        DialogAnswerer answers;
        button(&page, "btnDelete")->click();
        QCOMPARE(answers.texts(), QStringList({"Delete failed!"}));
    }
    QCOMPARE(userCount(), 2);
}

void TestUserDictFlags::commonUserSeesOnlyHimself()
{
    QVERIFY(openHub());
    const int clerkId = addAccount(account(QStringLiteral("u1"), QStringLiteral("pw"), USER_GROUP_COMMON));
    QVERIFY(clerkId);
    UserManagementWnd page;
    page.enterPage();
    // Proves that the page really listed the other account before the login changes, so the blank
    // row below is an effect of the login.
    QCOMPARE(cell(&page, 1, 0), QStringLiteral("u1"));

    // A login while the page is hidden switches it at once.
    m_fixture->settings()->setCurrentUser(clerkId);
    // Shown without entering the page again, so the new content must come from the change of user.
    page.show();
    QCOMPARE(cell(&page, 0, 0), QStringLiteral("u1"));
    QVERIFY(cell(&page, 1, 0).isEmpty());
    QVERIFY(!button(&page, "btnNew")->isVisible());
    QVERIFY(!button(&page, "btnDelete")->isVisible());
    QVERIFY(button(&page, "btnModify")->isVisible());

    // The handlers and the model refuse him as well.
    DialogAnswerer answers;
    // The buttons are hidden now, so the handlers are called by name. invokeMethod returns false
    // if no such slot exists, so renaming a handler fails here and does not pass unnoticed.
    QVERIFY(QMetaObject::invokeMethod(&page, "on_btnNew_clicked"));
    QVERIFY(QMetaObject::invokeMethod(&page, "on_btnDelete_clicked"));
    QCOMPARE(answers.shownCount(), 0);
    // Goes past the page to the model, which has to check the rights of the current user by
    // itself.
    UserModel model;
    model.reload();
    UserInfo intruder = account(QStringLiteral("u2"), QStringLiteral("pw"), USER_GROUP_ADMIN);
    QVERIFY(!model.add(intruder));
    QVERIFY(!model.remove(m_adminId));
    // Not even his own account may be removed by a common user.
    QVERIFY(!model.remove(clerkId));
    QVERIFY(!model.setPassword(m_adminId, QStringLiteral("taken")));
    QCOMPARE(userCount(), 2);
    QCOMPARE(m_fixture->settings()->users().size(), 2);
    // Had the refused setPassword been written, the administrator's first password would no longer
    // work.
    QVERIFY(loginWorks(QStringLiteral("admin"), QStringLiteral("admin")));
}

void TestUserDictFlags::passwordChange_data()
{
    QTest::addColumn<bool>("asAdmin");
    QTest::addColumn<QString>("oldPassword");
    QTest::addColumn<QString>("newPassword");
    QTest::addColumn<QString>("confirm");
    QTest::addColumn<QString>("message");

    // An empty message marks a change that is expected to succeed.
    QTest::newRow("changed") << false << "pw"
                             << "new"
                             << "new"
                             << "";
    // Differs from the real password "pw" only in case.
    QTest::newRow("wrong old") << false << "PW"
                               << "new"
                               << "new"
                               << "The old password is incorrect!";
    QTest::newRow("empty new") << false << "pw"
                               << ""
                               << ""
                               << "The password cannot be empty!";
    QTest::newRow("confirm differs") << false << "pw"
                                     << "new"
                                     << "neW"
                                     << "The password is different from the confirm password!";
    // An administrator changing another account needs its old password too.
    QTest::newRow("admin, own password") << true << "admin"
                                         << "new"
                                         << "new"
                                         << "The old password is incorrect!";
    QTest::newRow("admin, account's password") << true << "pw"
                                               << "new"
                                               << "new"
                                               << "";
}

void TestUserDictFlags::passwordChange()
{
    QFETCH(bool, asAdmin);
    QFETCH(QString, oldPassword);
    QFETCH(QString, newPassword);
    QFETCH(QString, confirm);
    QFETCH(QString, message);

    QVERIFY(openHub());
    const int clerkId = addAccount(account(QStringLiteral("u1"), QStringLiteral("pw"), USER_GROUP_COMMON));
    if (!asAdmin)
        m_fixture->settings()->setCurrentUser(clerkId);
    UserManagementWnd page;
    page.enterPage();
    // The administrator sees himself in row 0 and "u1" in row 1, whereas "u1" sees just his own
    // row 0. Both choices select the same account.
    table(&page)->selectRow(asAdmin ? 1 : 0);

    DialogAnswerer answers;
    answers.answerWith(
        fillIn({{"editOld", oldPassword}, {"editNew", newPassword}, {"editConfirm", confirm}}, "btnSave"));
    button(&page, "btnModify")->click();
    const bool changed = message.isEmpty();
    QCOMPARE(answers.texts(), changed ? QStringList({"Modify password"}) : QStringList({"Modify password", message}));
    // Exactly one of the two passwords may work afterwards. In the row with an empty new password
    // this also proves that an empty one gives no login.
    QCOMPARE(loginWorks(QStringLiteral("u1"), QStringLiteral("pw")), !changed);
    QCOMPARE(loginWorks(QStringLiteral("u1"), newPassword), changed);
    // The administrator's password must survive in every case, also when he is the one who changes
    // the other account.
    QVERIFY(loginWorks(QStringLiteral("admin"), QStringLiteral("admin")));
}

// ---- Dictionary ----

namespace {

// Adds an entry through the page's New dialog; the texts shown come back.
QStringList newEntry(DictionaryWnd &page, const QString &name, const QString &shortcut, const QString &digital)
{
    // A new answerer for each call, so the returned texts belong to this one dialog and its
    // message.
    DialogAnswerer answers;
    answers.answerWith(fillIn({{"editName", name}, {"editValue1", shortcut}, {"editValue2", digital}}, "btnSave"));
    button(&page, "btnNew")->click();
    return answers.texts();
}

// Reads the table directly, ordered by ID, so a new entry comes last. A failed query gives an
// empty list, which then fails the comparison in the test.
QStringList dictionaryKeys(const HubDatabaseFixture &fixture, int type)
{
    QStringList keys;
    QSqlQuery query(fixture.db());
    query.prepare(QStringLiteral("select Key from E_Dictionary where Type = ? order by ID"));
    query.addBindValue(type);
    query.exec();
    while (query.next())
        keys << query.value(0).toString();
    return keys;
}

// Finds a category by its visible text; the first match wins. Returns null if there is none, so
// callers have to check before use.
QAbstractButton *categoryButton(DictionaryWnd &page, const QString &text)
{
    for (QPushButton *candidate : page.findChildren<QPushButton *>()) {
        if (candidate->text() == text)
            return candidate;
    }
    return nullptr;
}

} // namespace

void TestUserDictFlags::dictionaryEntries()
{
    QVERIFY(openHub());
    DictionaryWnd page;
    page.enterPage();
    QAbstractButton *departments = categoryButton(page, QStringLiteral("Department"));
    QAbstractButton *clinicians = categoryButton(page, QStringLiteral("Clinician"));
    QVERIFY(departments && clinicians);
    QVERIFY(departments->isChecked());
    QCOMPARE(departments->property("btnStyle").toString(), QStringLiteral("three_menu"));
    // The first column is a running number from 1, not the ID of the entry.
    QCOMPARE(cell(&page, 0, 0), QStringLiteral("1"));
    QCOMPARE(cell(&page, 0, 1), QStringLiteral("Internal"));
    // A default entry: editable, not deletable.
    QVERIFY(button(&page, "btnEdit")->isEnabled());
    QVERIFY(!button(&page, "btnDelete")->isEnabled());

    // The blanks around the name are typed on purpose: the entry must be stored as "Cardiology".
    QCOMPARE(newEntry(page, QStringLiteral("  Cardiology "), QStringLiteral("CAR"), QStringLiteral("12")),
        QStringList({"New"}));
    QCOMPARE(dictionaryKeys(*m_fixture, DICTIONARY_DEPARTMENT).last(), QStringLiteral("Cardiology"));
    QVERIFY(m_fixture->settings()->departments().contains(QStringLiteral("Cardiology")));
    // "CA" is only the start of the code "CAR", so the lookup works by prefix.
    QCOMPARE(m_fixture->settings()->departmentsByShortcut(QStringLiteral("CA")), QStringList({"Cardiology"}));
    // The four default departments fill rows 0 to 3, which puts the new entry in row 4.
    table(&page)->selectRow(4);
    QCOMPARE(cell(&page, 4, 1), QStringLiteral("Cardiology"));
    QVERIFY(button(&page, "btnDelete")->isEnabled());

    // Another category: its own names and codes; the digital code takes digits only.
    clinicians->click();
    QVERIFY(cell(&page, 0, 1).isEmpty());
    QVERIFY(!button(&page, "btnEdit")->isEnabled());
    // Name and code are already used by a department and accepted here, since entries must be
    // unique only within their category. Of "1x2" the letter is refused, which leaves "12".
    QCOMPARE(newEntry(page, QStringLiteral("Cardiology"), QStringLiteral("CAR"), QStringLiteral("1x2")),
        QStringList({"New"}));
    QCOMPARE(dictionaryKeys(*m_fixture, DICTIONARY_CLINICIAN), QStringList({"Cardiology"}));
    QCOMPARE(m_fixture->scalar(QStringLiteral("select Value2 from E_Dictionary where Type = 1")).toString(),
        QStringLiteral("12"));
    QCOMPARE(m_fixture->settings()->clinicians(), QStringList({"Cardiology"}));

    // Entering again shows the departments.
    page.enterPage();
    QVERIFY(departments->isChecked());
    QCOMPARE(cell(&page, 4, 1), QStringLiteral("Cardiology"));
}

void TestUserDictFlags::dictionaryRefusals_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shortcut");
    QTest::addColumn<QString>("digital");
    QTest::addColumn<QString>("message");

    // Blanks alone count as empty, because the name is trimmed before it is checked.
    QTest::newRow("blank name") << "   "
                                << ""
                                << ""
                                << "The name cannot be empty!";
    // From here on the input collides with the entry Cardiology, CAR, 12 that the test adds first.
    // A new text is compared with the name and both codes of that entry, not just with the same
    // field.
    QTest::newRow("name is a name") << "Cardiology"
                                    << ""
                                    << ""
                                    << "The name has existed!";
    QTest::newRow("name is a code") << "CAR"
                                    << ""
                                    << ""
                                    << "The name has existed!";
    QTest::newRow("name is a digital code") << "12"
                                            << ""
                                            << ""
                                            << "The name has existed!";
    // "12" is the digital code of the existing entry, yet it is refused as a shortcut too.
    QTest::newRow("shortcut taken") << "Neurology"
                                    << "12"
                                    << ""
                                    << "The shortcut code has existed!";
    QTest::newRow("digital taken") << "Neurology"
                                   << "NEU"
                                   << "12"
                                   << "The digtal shortcut code has existed!";
}

void TestUserDictFlags::dictionaryRefusals()
{
    QFETCH(QString, name);
    QFETCH(QString, shortcut);
    QFETCH(QString, digital);
    QFETCH(QString, message);

    QVERIFY(openHub());
    DictionaryWnd page;
    page.enterPage();
    QCOMPARE(newEntry(page, QStringLiteral("Cardiology"), QStringLiteral("CAR"), QStringLiteral("12")),
        QStringList({"New"}));
    // Taken after the first entry was added, so it holds the four defaults and "Cardiology".
    const QStringList before = dictionaryKeys(*m_fixture, DICTIONARY_DEPARTMENT);

    QCOMPARE(newEntry(page, name, shortcut, digital), QStringList({"New", message}));
    QCOMPARE(dictionaryKeys(*m_fixture, DICTIONARY_DEPARTMENT), before);
    QCOMPARE(m_fixture->settings()->departments(), before);
}

void TestUserDictFlags::dictionaryEditAndDelete()
{
    QVERIFY(openHub());
    DictionaryWnd page;
    page.enterPage();
    QCOMPARE(newEntry(page, QStringLiteral("Cardiology"), QStringLiteral("CAR"), QStringLiteral("12")),
        QStringList({"New"}));

    // Leaves the digital code alone, so an entry keeps the one it has. The inner lambda copies its
    // texts, while the page is referenced and must outlive the helper.
    auto edit = [&page](int row, const QString &name, const QString &shortcut) {
        table(&page)->selectRow(row);
        DialogAnswerer answers;
        answers.answerWith([name, shortcut](QWidget *dialog) {
            // The entry's own texts do not count against it.
            type(child<QLineEdit>(dialog, "editName"), name);
            type(child<QLineEdit>(dialog, "editValue1"), shortcut);
            button(dialog, "btnSave")->click();
            return int(QDialog::Rejected);
        });
        button(&page, "btnEdit")->click();
        return answers.texts();
    };

    // The name is written as well as the codes, default entries included.
    QCOMPARE(edit(0, QStringLiteral("Internal Medicine"), QStringLiteral("INT")), QStringList({"Edit"}));
    // "CAR" is already the code of this very entry, so a check that did not skip the edited entry
    // would refuse it.
    QCOMPARE(edit(4, QStringLiteral("Cardio"), QStringLiteral("CAR")), QStringList({"Edit"}));
    QCOMPARE(dictionaryKeys(*m_fixture, DICTIONARY_DEPARTMENT),
        QStringList({"Internal Medicine", "Surgery", "Pediatrics", "Emergency", "Cardio"}));
    // Renaming must not clear the default mark, on which the protection against deletion below
    // rests.
    QCOMPARE(
        m_fixture->scalar(QStringLiteral("select IsDefault from E_Dictionary where Key = 'Internal Medicine'")).toInt(),
        1);
    QCOMPARE(m_fixture->settings()->departments().first(), QStringLiteral("Internal Medicine"));
    // A fresh start reads the new names.
    DictionaryModel loader;
    // Loading fills the settings object from the table again, so the name checked next comes from
    // the database and not from the earlier edit.
    QVERIFY(loader.load());
    QCOMPARE(m_fixture->settings()->departments().last(), QStringLiteral("Cardio"));

    // A refused update keeps the dialog open and the entry as it was.
    QVERIFY(m_fixture->failOn(
        QStringLiteral("keepEntries"), QStringLiteral("update"), QStringLiteral("E_Dictionary"), QStringLiteral("1")));
    // The update trigger refuses every change. The list of texts holds both the dialog and the
    // message, and the page still has the old name.
    QCOMPARE(edit(4, QStringLiteral("Heart"), QStringLiteral("CAR")), QStringList({"Edit", "Update failed!"}));
    QCOMPARE(cell(&page, 4, 1), QStringLiteral("Cardio"));

    // Default entries cannot be deleted, others at once.
    DialogAnswerer answers;
    table(&page)->selectRow(0);
    QVERIFY(!button(&page, "btnDelete")->isEnabled());
    // A disabled button ignores click(), so the handler is called directly to show that it refuses
    // default entries by itself.
    QVERIFY(QMetaObject::invokeMethod(&page, "on_btnDelete_clicked"));
    // The trigger is still in place but covers updates only, so this deletion goes through.
    table(&page)->selectRow(4);
    button(&page, "btnDelete")->click();
    QCOMPARE(answers.shownCount(), 0);
    QCOMPARE(dictionaryKeys(*m_fixture, DICTIONARY_DEPARTMENT),
        QStringList({"Internal Medicine", "Surgery", "Pediatrics", "Emergency"}));
    QVERIFY(!m_fixture->settings()->departments().contains(QStringLiteral("Cardio")));
    QCOMPARE(table(&page)->currentIndex().row(), 0);
}

// ---- Flag warnings ----

namespace {

// Edits one rule row through the page's dialog, typing into its edits; the
// texts shown come back.
QStringList editRule(FlagWarningWnd &page, int row, const QList<QPair<const char *, QString>> &fields)
{
    // The dialog opens for the selected row. Its btnSave only hands the new threshold to the page;
    // storing it takes a click on the page's own button of the same name.
    table(&page)->selectRow(row);
    DialogAnswerer answers;
    answers.answerWith(fillIn(fields, "btnSave"));
    button(&page, "btnEdit")->click();
    return answers.texts();
}

double storedThreshold(const HubDatabaseFixture &fixture, int id)
{
    // The tests use the row on the page as the rule's ID. A missing rule would read as 0, not as
    // an error.
    return fixture.scalar(QStringLiteral("select Value from E_FlagWarning where ID = ?"), id).toDouble();
}

} // namespace

void TestUserDictFlags::flagRuleTexts()
{
    QVERIFY(openHub());
    FlagWarningWnd page;
    page.enterPage();
    QCOMPARE(table(&page)->model()->rowCount(), 18);
    QCOMPARE(cell(&page, 0, 0), QStringLiteral("Leucopenia"));
    QCOMPARE(cell(&page, 0, 1), QStringLiteral("WBC < 2.50(10^9/L)"));
    QCOMPARE(cell(&page, 1, 1), QStringLiteral("WBC > 18.00(10^9/L)"));
    QCOMPARE(cell(&page, 10, 0), QStringLiteral("Pancytopenia"));
    QCOMPARE(cell(&page, 10, 1), QStringLiteral("WBC < 4.00(10^9/L) and RBC < 3.50(10^12/L) and PLT < 100(10^9/L)"));
    QCOMPARE(cell(&page, 14, 1), QStringLiteral("HGB < 90(g/L)"));
    QVERIFY(button(&page, "btnEdit")->isEnabled());
    QVERIFY(!button(&page, "btnSave")->isEnabled());

    // In another unit the rule reads in that unit and is entered in it.
    m_fixture->settings()->setUnitIndex(PARA_HGB, 1);
    page.enterPage();
    QCOMPARE(cell(&page, 14, 1), QStringLiteral("HGB < 9.0(g/dL)"));
    QCOMPARE(editRule(page, 14, {{"editValue", "8.5"}}), QStringList({"Edit flag warning"}));
    QCOMPARE(cell(&page, 14, 1), QStringLiteral("HGB < 8.5(g/dL)"));
    QVERIFY(button(&page, "btnSave")->isEnabled());
    button(&page, "btnSave")->click();
    // Entered as 8.5 g/dL, stored as 85 g/L: the table keeps the base unit whatever unit is
    // displayed.
    QCOMPARE(storedThreshold(*m_fixture, 14), 85.0);

    // The number shown typed again changes nothing to save.
    QCOMPARE(editRule(page, 14, {{"editValue", "8.50"}}), QStringList({"Edit flag warning"}));
    QVERIFY(!button(&page, "btnSave")->isEnabled());
}

void TestUserDictFlags::flagOrderCheck_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("ruleText");

    // The default limits for WBC are 2.50 and 18.00. Typing 18 makes the lower limit equal to the
    // upper one, and equal is already refused.
    QTest::newRow("lower above upper") << 0 << "18"
                                       << "Lower limit must be less than upper limit"
                                       << "WBC < 2.50(10^9/L)";
    // The same border from the other side: an upper limit of 2.5 equals the lower one. The rule
    // text stays at its default after a refusal.
    QTest::newRow("upper below lower") << 1 << "2.5"
                                       << "Upper limit must be greater than lower limit"
                                       << "WBC > 18.00(10^9/L)";
    QTest::newRow("lower raised") << 0 << "3"
                                  << ""
                                  << "WBC < 3.00(10^9/L)";
    QTest::newRow("upper typed with decimals") << 1 << "20.00"
                                               << ""
                                               << "WBC > 20.00(10^9/L)";
    // This rule has no opposite limit to compare with, and 0 is a valid threshold.
    QTest::newRow("single rule, 0") << 4 << "0"
                                    << ""
                                    << "Mid# > 0.00(10^9/L)";
}

void TestUserDictFlags::flagOrderCheck()
{
    QFETCH(int, row);
    QFETCH(QString, value);
    QFETCH(QString, message);
    QFETCH(QString, ruleText);

    QVERIFY(openHub());
    FlagWarningWnd page;
    page.enterPage();
    const QStringList expected
        = message.isEmpty() ? QStringList({"Edit flag warning"}) : QStringList({"Edit flag warning", message});
    QCOMPARE(editRule(page, row, {{"editValue", value}}), expected);
    QCOMPARE(cell(&page, row, 1), ruleText);
    // Save becomes available exactly when the input was accepted.
    QCOMPARE(button(&page, "btnSave")->isEnabled(), message.isEmpty());
}

void TestUserDictFlags::flagSaveStoresInBaseUnit()
{
    QVERIFY(openHub());
    FlagWarningWnd page;
    page.enterPage();
    // Two runs before Save: the raised upper limit lets the lower one follow.
    QCOMPARE(editRule(page, 1, {{"editValue", "30"}}), QStringList({"Edit flag warning"}));
    // 20 is above the stored upper limit of 18 and passes only because the unsaved 30 is used for
    // the check. Swapping the two edits would make this one fail.
    QCOMPARE(editRule(page, 0, {{"editValue", "20"}}), QStringList({"Edit flag warning"}));
    // Accepted edits stay on the page until Save; the table still has the default.
    QCOMPARE(storedThreshold(*m_fixture, 0), 2.5);

    button(&page, "btnSave")->click();
    QVERIFY(!button(&page, "btnSave")->isEnabled());
    QCOMPARE(storedThreshold(*m_fixture, 0), 20.0);
    QCOMPARE(storedThreshold(*m_fixture, 1), 30.0);
    QCOMPARE(m_fixture->settings()->flagWarnings().at(0).Value, 20.0);
    // The WBC threshold of the Pancytopenia rule is kept apart from rule 0 and must not follow its
    // change to 20.
    QCOMPARE(stored(QStringLiteral("FlagWarningEdit/wbc")), QStringLiteral("4"));

    // Unsaved changes go when the page is entered again.
    QCOMPARE(editRule(page, 0, {{"editValue", "3"}}), QStringList({"Edit flag warning"}));
    page.enterPage();
    QCOMPARE(cell(&page, 0, 1), QStringLiteral("WBC < 20.00(10^9/L)"));
    QVERIFY(!button(&page, "btnSave")->isEnabled());
}

void TestUserDictFlags::pancytopeniaKeepsUntouchedThresholds()
{
    // Three decimals, where the page shows two: 4.125 reads as 4.13. Saving the displayed text
    // would alter the value, and this start value makes that visible.
    QVERIFY(openHub({{QStringLiteral("FlagWarningEdit/rbc"), QStringLiteral("4.125")}}));
    FlagWarningWnd page;
    page.enterPage();
    QCOMPARE(cell(&page, 10, 1), QStringLiteral("WBC < 4.00(10^9/L) and RBC < 4.13(10^12/L) and PLT < 100(10^9/L)"));

    // Changes the WBC edit alone; the RBC and PLT edits are left as the dialog filled them.
    QCOMPARE(editRule(page, 10, {{"editValue", "3.5"}}), QStringList({"Edit flag warning"}));
    button(&page, "btnSave")->click();
    QCOMPARE(stored(QStringLiteral("FlagWarningEdit/wbc")), QStringLiteral("3.5"));
    QCOMPARE(stored(QStringLiteral("FlagWarningEdit/rbc")), QStringLiteral("4.125"));
    QCOMPARE(stored(QStringLiteral("FlagWarningEdit/plt")), QStringLiteral("100"));
    QCOMPARE(m_fixture->settings()->flagWarningEdit().Rbc, QStringLiteral("4.125"));
    QCOMPARE(m_fixture->settings()->flagWarningEdit().Wbc, QStringLiteral("3.5"));
    // The rule's own row in the table is untouched, since its three thresholds live in the
    // settings file.
    QCOMPARE(storedThreshold(*m_fixture, 10), -1.0);
}

void TestUserDictFlags::flagSaveFailureChangesNothing()
{
    QVERIFY(openHub());
    // Only the update of the last rule fails. The test relies on Save writing that rule too,
    // although just rules 0 and 10 are edited, so rule 0 may already be updated when the error
    // comes and has to be rolled back.
    QVERIFY(m_fixture->failOn(QStringLiteral("keepRules"), QStringLiteral("update"), QStringLiteral("E_FlagWarning"),
        QStringLiteral("new.ID = 17")));
    // Works also if the key is absent, since the fallback text is then expected again afterwards.
    const QString rbcBefore = stored(QStringLiteral("FlagWarningEdit/rbc"));
    FlagWarningWnd page;
    page.enterPage();
    QCOMPARE(editRule(page, 0, {{"editValue", "3"}}), QStringList({"Edit flag warning"}));
    // The second edit of the Pancytopenia dialog is the RBC threshold. It goes to the settings
    // file, which must stay unwritten when the table update fails.
    QCOMPARE(editRule(page, 10, {{"editValue2", "3"}}), QStringList({"Edit flag warning"}));

    DialogAnswerer answers;
    button(&page, "btnSave")->click();
    QCOMPARE(answers.texts(), QStringList({"Update failed!"}));
    // The edits are still pending on the page, so Save stays available for another try.
    QVERIFY(button(&page, "btnSave")->isEnabled());
    QCOMPARE(storedThreshold(*m_fixture, 0), 2.5);
    QCOMPARE(m_fixture->settings()->flagWarnings().at(0).Value, 2.5);
    QCOMPARE(m_fixture->settings()->flagWarningEdit().Rbc, QStringLiteral("3.5"));
    QCOMPARE(stored(QStringLiteral("FlagWarningEdit/rbc")), rbcBefore);
}

QTEST_MAIN(TestUserDictFlags)
#include "tst_userdictflags.moc"
