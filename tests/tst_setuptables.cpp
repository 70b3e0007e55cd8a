/*
 * Checks the user, dictionary, setting and reference range tables by writing through a table
 * object and reading the result back, either through the same class or by plain SQL. The free
 * helpers below go around the table classes, so a mistake made the same way in writing and reading
 * still shows. Qt Test calls init() and cleanup() around each test function, and around each row
 * of a _data function, so no case depends on the rows of another. Several tests put deliberately
 * different values into fields that an update must leave alone, then check that the stored ones
 * survived. The last tests of a group cover failure: refused batches, incomplete records and
 * dropped tables.
 */
#include "TestConnections.h"
#include "TestProgramDir.h"
#include "common/ParaIndex.h"
#include "common/SqlScriptMap.h"
#include "database/CusParaRangeTable.h"
#include "database/CustomParaTable.h"
#include "database/DictionaryTable.h"
#include "database/FlagWarningTable.h"
#include "database/Manager_DataBase.h"
#include "database/ParaUnitTable.h"
#include "database/PatientInfoSettingTable.h"
#include "database/RefGroupTable.h"
#include "database/RefRangeTable.h"
#include "database/UserTable.h"

#include <QPasswordDigestor>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

#include <QRegularExpression>

#include <functional>
#include <memory>

namespace {
// The tests rely on these handles sharing one connection: failedBatchChangesNothing() opens a
// transaction on one handle and works inside it through a table that was given another.
QSqlDatabase baseDb()
{
    return Manager_DataBase::getDatabase(BASE_DATABASE);
}

// The first column of the first row of a statement with bound values; an
// invalid value when it fails or finds nothing.
QVariant scalar(const QString &sql, const QVariantList &values = {})
{
    // An invalid result turns into 0 through toInt() and into an empty text through toString(), so
    // a caller comparing with those values cannot tell a failed statement from a real zero or
    // empty text.
    QSqlQuery query(baseDb());
    if (!query.prepare(sql))
        return QVariant();
    // The values go to the ? marks by position, so the list must follow their order in the
    // statement.
    for (const QVariant &value : values)
        query.addBindValue(value);
    // After exec() the query stands before the first row; next() has to move onto it before a
    // value can be read.
    if (!query.exec() || !query.next())
        return QVariant();
    return query.value(0);
}

// Reports whether the statement ran, not whether it touched a row: an update whose condition
// matches nothing also returns true.
bool run(const QString &sql, const QVariantList &values = {})
{
    QSqlQuery query(baseDb());
    if (!query.prepare(sql))
        return false;
    for (const QVariant &value : values)
        query.addBindValue(value);
    return query.exec();
}

int userCount()
{
    return scalar(QStringLiteral("select count(*) from E_User")).toInt();
}

// Reads the Password column directly, so tests see the text as stored and not as UserTable reports
// it. An unknown ID gives an empty text.
QString storedPassword(int id)
{
    return scalar(QStringLiteral("select Password from E_User where ID = ?"), {id}).toString();
}

// A protected form built here, independently of UserTable, with a cheap
// iteration count: the login reads the count from the stored text, so these
// rows cost nothing to check.
QString cheapProtectedForm(const QString &password, const QByteArray &salt, int iterations = 1)
{
    // The password enters as UTF-8 bytes and the key is 32 bytes long. Another encoding or length
    // would give a form that passwordMatches() has to reject.
    const QByteArray hash
        = QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, iterations, 32);
    // The layout is scheme, iterations, salt and hash, parted by dollar signs. The salt "salt"
    // with one iteration starts as pbkdf2-sha256$1$c2FsdA==$. Base64 contains neither a dollar nor
    // a percent sign, so split() finds exactly four parts and arg() meets no stray place marker.
    return QStringLiteral("pbkdf2-sha256$%1$%2$%3")
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(hash.toBase64()));
}

// Stores the password text exactly as given, without UserTable protecting it, which is how the
// tests get plain legacy rows and cheap hashes into the table. Returns the new row's ID, or -1
// when the insert fails.
int insertUserRow(const QString &login, const QString &storedPassword, int groupId = 0)
{
    QSqlQuery query(baseDb());
    query.prepare(QStringLiteral("insert into E_User(UserID, UserName, Password, GroupID) values(?,?,?,?)"));
    query.addBindValue(login);
    // The display name is derived from the login, so "old" is stored with the name "old name".
    query.addBindValue(login + QStringLiteral(" name"));
    query.addBindValue(storedPassword);
    query.addBindValue(groupId);
    return query.exec() ? query.lastInsertId().toInt() : -1;
}

// The fields of a protected password text. Salt and hash are already decoded from Base64, so their
// sizes count raw bytes.
struct ProtectedParts
{
    QString scheme;
    QString iterations;
    QByteArray salt;
    QByteArray hash;
};

// Cuts a stored text at the dollar signs. With any number of parts other than four the result has
// empty fields, so a plain password fails the later checks on scheme and size instead of reading
// past the list.
ProtectedParts split(const QString &stored)
{
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4)
        return {};
    return {parts.at(0), parts.at(1), QByteArray::fromBase64(parts.at(2).toLatin1()),
        QByteArray::fromBase64(parts.at(3).toLatin1())};
}

// Whether a stored password is a freshly made protected form of the current
// iteration count (checked by shape; verifying it costs a full hash).
bool isFreshProtectedForm(const QString &stored)
{
    const ProtectedParts parts = split(stored);
    // The scheme, the count of 600000, the 16 salt bytes and the 32 hash bytes have to agree with
    // what UserTable::protectPassword() writes; a change there needs the same change here.
    return UserTable::isProtected(stored) && parts.scheme == QLatin1String("pbkdf2-sha256")
        && parts.iterations == QLatin1String("600000") && parts.salt.size() == 16 && parts.hash.size() == 32;
}

// Builds a complete record with PARA_COUNT entries, where the entry at position k also carries
// ParaIndex k. The two functions receive k, so a test can give each column its own limit and
// notice a shifted one.
RefRangeSetInfo rangeSet(const std::function<QString(int)> &lower, const std::function<QString(int)> &upper)
{
    RefRangeSetInfo set;
    for (int k = 0; k < PARA_COUNT; ++k) {
        RefRangeInfo info;
        info.ParaIndex = k;
        info.Lower = lower(k);
        info.Upper = upper(k);
        set.Ranges.append(info);
    }
    return set;
}

// Compares a stored range row column by column, by name, with the record, so a
// limit written under a neighbour's column shows.
void verifyRangeColumns(int refRangeId, const RefRangeSetInfo &expected)
{
    // The QVERIFY and QCOMPARE macros return from this helper only. A failure is recorded, but the
    // calling test carries on with its next line.
    QSqlQuery query(baseDb());
    QVERIFY(query.prepare(QStringLiteral("select * from E_RefRange where RefRangeID = ?")));
    query.addBindValue(refRangeId);
    QVERIFY(query.exec() && query.next());
    for (int k = 0; k < PARA_COUNT; ++k) {
        // The column names come from the parameter index, for example WBC_Lower and WBC_Upper for
        // the prefix WBC. This ties the index k to a name and not to a column position.
        const QString prefix = QString::fromLatin1(paraIndexEntry(k)->refRangePrefix);
        const QVariant lower = query.value(prefix + QStringLiteral("_Lower"));
        const QVariant upper = query.value(prefix + QStringLiteral("_Upper"));
        // NULL needs its own check, because its text form is empty and would compare equal to a
        // limit that is stored as an empty text. A column name that does not exist also ends here,
        // since its value is invalid and counts as null.
        QVERIFY2(!lower.isNull() && !upper.isNull(), qPrintable(prefix));
        QCOMPARE(lower.toString(), expected.Ranges.at(k).Lower);
        QCOMPARE(upper.toString(), expected.Ranges.at(k).Upper);
    }
}

// Returns a pointer into the caller's vector, or nullptr when no set has the ID. The pointer is
// good only until the vector changes, so a new selectAll() into it calls for a new lookup.
const RefRangeSetInfo *findRange(const QVector<RefRangeSetInfo> &sets, int id)
{
    for (const RefRangeSetInfo &set : sets) {
        if (set.RefRangeID == id)
            return &set;
    }
    return nullptr;
}
} // namespace

// The user, dictionary and setting tables on a real base database created by
// the shipped scripts. Every case starts from a fresh database.
class TestSetupTables : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds init() and cleanup() by their names and runs them around each test function
    // and each of its data rows.
    void init();
    void cleanup();

    // A slot with the suffix _data fills the rows for the slot of the same name without it;
    // renaming one without the other breaks the pair.
    void passwordMatches_data();
    void passwordMatches();
    void insertedUserLogsIn();
    void hashesAgreeWithQtDigestor();
    void loginTextsAreOnlyValues_data();
    void loginTextsAreOnlyValues();
    void legacyPlainPasswordIsRewritten();
    void initialAdmin_data();
    void initialAdmin();

    void dictionaryRoundTrip();
    void paraUnitsRoundTrip();
    void patientFieldMovedUp();
    void flagWarningsRoundTrip();
    void failedBatchChangesNothing();
    void batchThatCannotCommitLeavesNoTransaction();

    void refGroupsRoundTrip();
    void refRangesKeepEveryColumn();
    void refRangeRefusesIncompleteRecord();
    void customParasAndRanges();
    void failedSelectLeavesListUntouched();

private:
    // Declared before the manager, so that the manager is destroyed first should the object go
    // away with both still set.
    std::unique_ptr<TestProgramDir> m_dir;
    std::unique_ptr<Manager_DataBase> m_manager;
};

// The program directory is set up before the manager creates its database, and cleanup() goes the
// other way. A QVERIFY that fails here keeps the test function from running.
void TestSetupTables::init()
{
    m_dir = std::make_unique<TestProgramDir>();
    QVERIFY(m_dir->isValid());
    m_manager = std::make_unique<Manager_DataBase>();
    QVERIFY(m_manager->initBaseDatabase());
}

// Runs after a failed test as well, so it has to clear what a test left behind when it stopped
// halfway.
void TestSetupTables::cleanup()
{
    m_manager.reset();
    // Qt keeps named connections in a global registry, so they outlive the function that added
    // them. They go before the directory does, because the two batch connections are opened on the
    // database file. Most tests never create them.
    removeTestConnections({QStringLiteral("batchWriter"), QStringLiteral("batchReader")});
    m_dir.reset();
    // The environment belongs to the whole process. Without this, the password set for one row of
    // initialAdmin() would still be there in the next row, which expects the variable to be
    // missing.
    qunsetenv(UserTable::AdminPasswordVariable);
}

void TestSetupTables::passwordMatches_data()
{
    // The values after each newRow() must come in the order of these columns and with the same
    // types.
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("matches");

    // PBKDF2-HMAC-SHA256 reference values (RFC 7914, section 11), first 32 bytes.
    const QString rfc1 = QStringLiteral("pbkdf2-sha256$1$%1$%2")
                             .arg(QString::fromLatin1(QByteArray("salt").toBase64()),
                                 QString::fromLatin1(QByteArray::fromHex("55ac046e56e3089fec1691c22544b605"
                                                                         "f94185216dde0465e68b9d57c20dacbc")
                                                         .toBase64()));
    // A second reference with another count shows that the iterations are read from the stored
    // text and not assumed.
    const QString rfc2 = QStringLiteral("pbkdf2-sha256$80000$%1$%2")
                             .arg(QString::fromLatin1(QByteArray("NaCl").toBase64()),
                                 QString::fromLatin1(QByteArray::fromHex("4ddcd8f60b98be21830cee5ef22701f9"
                                                                         "641a4418d04c0414aeff08876b34ab56")
                                                         .toBase64()));
    QTest::newRow("reference, right") << rfc1 << "passwd" << true;
    QTest::newRow("reference, other case") << rfc1 << "Passwd" << false;
    // The typed text must not be trimmed before hashing; a trailing space makes it another
    // password.
    QTest::newRow("reference, trailing space") << rfc1 << "passwd " << false;
    QTest::newRow("reference, 80000 iterations") << rfc2 << "Password" << true;
    QTest::newRow("non-ASCII password") << cheapProtectedForm(QStringLiteral("Пароль-密码"), "0123456789abcdef")
                                        << QStringLiteral("Пароль-密码") << true;
    // A key longer than a SHA-256 block is hashed first; an empty one is padded.
    const QString longPassword = QString(70, QLatin1Char('k')) + QStringLiteral("ü");
    // In UTF-8 the password has 70 bytes for the letters and 2 for the ü, 72 in all, which is more
    // than the 64 bytes of a SHA-256 block.
    QTest::newRow("password longer than a block") << cheapProtectedForm(longPassword, "salt of 23 bytes length", 3)
                                                  << longPassword << true;
    // The first 70 characters are the same and only the end differs. A check that cut the key off
    // at 64 bytes would wrongly accept this one.
    QTest::newRow("password longer than a block, last character other")
        << cheapProtectedForm(longPassword, "salt of 23 bytes length", 3) << longPassword.left(70) + "u" << false;
    // An empty password that was hashed does match an empty entry, unlike the row below with
    // nothing stored at all.
    QTest::newRow("empty password, two iterations") << cheapProtectedForm(QString(), "s", 2) << "" << true;
    // A stored text that is not in the protected form is compared as it stands, which lets
    // accounts from before the hashing log in.
    QTest::newRow("legacy plain, equal") << "old'pass"
                                         << "old'pass" << true;
    QTest::newRow("legacy plain, prefix only") << "old'pass"
                                               << "old'pas" << false;
    // Two empty texts are equal, yet this must not match, or an account without a stored password
    // would open to an empty entry.
    QTest::newRow("empty stored, empty typed") << ""
                                               << "" << false;
    // A protected form must not fall back to the plain comparison; otherwise the stored text
    // itself would work as the password.
    QTest::newRow("typed is the stored hash") << rfc1 << rfc1 << false;
}

void TestSetupTables::passwordMatches()
{
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QFETCH(bool, matches);
    // The typed text comes first and the stored one second. Both are QString, so the compiler does
    // not notice them swapped.
    QCOMPARE(UserTable::passwordMatches(typed, stored), matches);
}

// Stored forms made by Qt's PBKDF2 routine still log in, and the forms made
// now verify with it, at the real iteration count.
void TestSetupTables::hashesAgreeWithQtDigestor()
{
    // Uses the full count of 600000, so that this row already has the form which protectPassword()
    // makes today.
    const QString earlier = cheapProtectedForm(QStringLiteral("früh pw"), "fedcba9876543210", 600000);
    const int id = insertUserRow(QStringLiteral("early"), earlier);
    UserTable table(baseDb());
    UserInfo out;
    // The wrong password is tried first, while the row is still as inserted.
    QVERIFY(!table.checkLogin(QStringLiteral("early"), QStringLiteral("früh pw "), out));
    QVERIFY(table.checkLogin(QStringLiteral("early"), QStringLiteral("früh pw"), out));
    QCOMPARE(out.ID, id);
    // A login with a form of the current iteration count leaves the stored text as it was.
    QCOMPARE(storedPassword(id), earlier);

    const QString now = UserTable::protectPassword(QStringLiteral("später pw"));
    QVERIFY(isFreshProtectedForm(now));
    // protectPassword() picks the salt itself, so the salt has to be taken out of its result
    // before Qt's routine can repeat the calculation.
    const ProtectedParts parts = split(now);
    QCOMPARE(QPasswordDigestor::deriveKeyPbkdf2(
                 QCryptographicHash::Sha256, QStringLiteral("später pw").toUtf8(), parts.salt, 600000, 32),
        parts.hash);
}

void TestSetupTables::insertedUserLogsIn()
{
    // A bystander row: the password change and the deletion further down must leave it alone.
    const int other = insertUserRow(QStringLiteral("other"), QStringLiteral("untouched"));
    UserTable table(baseDb());
    UserInfo user;
    user.UserID = QStringLiteral("nurse1");
    user.UserName = QStringLiteral("Night Nurse");
    user.Password = QStringLiteral("first pw");
    user.GroupID = USER_GROUP_ADMIN;
    // insert() writes back into its argument. Afterwards user.ID holds the new row's ID and
    // user.Password the protected text in place of the typed one, as the next checks show.
    QVERIFY(table.insert(user));
    QVERIFY(user.ID > other);
    QCOMPARE(user.Password, storedPassword(user.ID));
    QVERIFY(isFreshProtectedForm(user.Password));
    QVERIFY(!user.Password.contains(QLatin1String("first pw")));

    // Each protection draws a new salt.
    QVERIFY(table.setPassword(user.ID, QStringLiteral("second pw")));
    const QString changed = storedPassword(user.ID);
    // setPassword() takes the plain text and protects it itself; it must not be handed an already
    // protected form. The local user record still holds the first form, which is what the salt
    // comparison below relies on.
    QVERIFY(isFreshProtectedForm(changed));
    QVERIFY(split(changed).salt != split(user.Password).salt);
    QCOMPARE(storedPassword(other), QStringLiteral("untouched"));

    UserInfo out;
    out.GroupID = 7; // not filled by the login check
    QVERIFY(table.checkLogin(QStringLiteral("nurse1"), QStringLiteral("second pw"), out));
    QCOMPARE(out.ID, user.ID);
    QCOMPARE(out.UserID, QStringLiteral("nurse1"));
    QCOMPARE(out.UserName, QStringLiteral("Night Nurse"));
    // The login hands out the stored protected text, not the password that was typed.
    QCOMPARE(out.Password, changed);
    QCOMPARE(out.GroupID, 7);
    QCOMPARE(out.IsSuper, false);

    UserInfo none;
    // Login names are compared with regard to case, so Nurse1 is not nurse1. The refused login
    // leaves the ID at 0.
    QVERIFY(!table.checkLogin(QStringLiteral("Nurse1"), QStringLiteral("second pw"), none));
    QCOMPARE(none.ID, 0);

    QVector<UserInfo> all;
    QVERIFY(table.selectAll(all));
    QCOMPARE(all.size(), 2);
    // Relies on selectAll() listing the newer row last.
    QCOMPARE(all.last().ID, user.ID);
    QCOMPARE(all.last().GroupID, int(USER_GROUP_ADMIN));
    QCOMPARE(all.last().Password, changed);

    QVERIFY(table.deleteById(user.ID));
    // The result says that the statement ran, not that a row was removed, so deleting twice is no
    // error. The count below shows that only one row went.
    QVERIFY(table.deleteById(user.ID)); // no such row any more: still ran
    QCOMPARE(userCount(), 1);
}

void TestSetupTables::loginTextsAreOnlyValues_data()
{
    // Each row is one login attempt against the two accounts that the test inserts, one of them
    // with quotes in its name and its password.
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("expectedUser"); // 0 none, 1 the quoted user

    QTest::newRow("always-true name") << "x' OR '1'='1"
                                      << "pw" << 0;
    // If the name were pasted into the statement, the two dashes would turn the rest into a
    // comment and drop whatever follows the name.
    QTest::newRow("comment after name") << "nurse1' --"
                                        << "anything" << 0;
    // The damage of a second statement would not show in the login result, which is why the test
    // also counts the users at the end.
    QTest::newRow("stacked delete") << "nurse1'; delete from E_User; --"
                                    << "pw" << 0;
    QTest::newRow("always-true password") << "nurse1"
                                          << "' OR '1'='1" << 0;
    QTest::newRow("wrong password") << "nurse1"
                                    << "pw " << 0;
    // Here the quotes belong to a real account. Bound values carry them unchanged, while stripping
    // or doubling them would make this login fail.
    QTest::newRow("quotes in name and password") << "o'brien\""
                                                 << "it's \"quoted\"" << 1;
    QTest::newRow("quoted user, wrong password") << "o'brien\""
                                                 << "it's" << 0;
}

void TestSetupTables::loginTextsAreOnlyValues()
{
    QFETCH(QString, login);
    QFETCH(QString, password);
    QFETCH(int, expectedUser);

    // The account nurse1 has the password "pw", so the rows that type "pw" under an altered name
    // are refused because of the name alone.
    QVERIFY(insertUserRow(QStringLiteral("nurse1"), cheapProtectedForm(QStringLiteral("pw"), "saltsaltsaltsalt")) > 0);
    const int quoted = insertUserRow(
        QStringLiteral("o'brien\""), cheapProtectedForm(QStringLiteral("it's \"quoted\""), "0123456789ABCDEF"));
    QVERIFY(quoted > 0);

    UserTable table(baseDb());
    UserInfo out;
    QCOMPARE(table.checkLogin(login, password, out), expectedUser != 0);
    // Compares the ID and not just the success, so a login that ended up with the wrong account,
    // such as nurse1, would fail here.
    QCOMPARE(out.ID, expectedUser != 0 ? quoted : 0);
    QCOMPARE(userCount(), 2);
}

void TestSetupTables::legacyPlainPasswordIsRewritten()
{
    // The row is written with its password in plain text, as insertUserRow() does no hashing.
    const int id = insertUserRow(QStringLiteral("old"), QStringLiteral("oldpass"), USER_GROUP_ADMIN);
    QVERIFY(id > 0);
    UserTable table(baseDb());

    UserInfo out;
    // A failed attempt must not start the rewriting, or a mistyped password would replace the
    // right one. The next line checks that the plain text is still there.
    QVERIFY(!table.checkLogin(QStringLiteral("old"), QStringLiteral("oldpas"), out));
    QCOMPARE(storedPassword(id), QStringLiteral("oldpass"));

    // The successful login is the one moment when the plain password is known to be right, and it
    // replaces the stored text with a protected form. The returned record already carries the new
    // text.
    QVERIFY(table.checkLogin(QStringLiteral("old"), QStringLiteral("oldpass"), out));
    QCOMPARE(out.ID, id);
    const QString rewritten = storedPassword(id);
    QVERIFY(isFreshProtectedForm(rewritten));
    QCOMPARE(out.Password, rewritten);
    // The rewritten row admits the same password, now hashed.
    QVERIFY(UserTable::passwordMatches(QStringLiteral("oldpass"), rewritten));
}

void TestSetupTables::initialAdmin_data()
{
    QTest::addColumn<QByteArray>("environment");
    QTest::addColumn<QString>("password");

    // The quote in the password shows that it passes through the insert as a value.
    QTest::newRow("from the environment") << QByteArray("Start-Pw'9") << QStringLiteral("Start-Pw'9");
    QTest::newRow("documented initial password") << QByteArray() << QStringLiteral("admin");
}

void TestSetupTables::initialAdmin()
{
    QFETCH(QByteArray, environment);
    QFETCH(QString, password);
    // The row with an empty value leaves the variable unset, and the account then gets the
    // fallback password "admin".
    if (!environment.isEmpty())
        qputenv(UserTable::AdminPasswordVariable, environment);

    QCOMPARE(userCount(), 0); // the script writes no account
    UserTable table(baseDb());
    QVERIFY(table.ensureInitialAdmin());
    // With an account already present, the second call succeeds and adds nothing.
    QVERIFY(table.ensureInitialAdmin()); // once only
    QCOMPARE(userCount(), 1);

    QVector<UserInfo> users;
    QVERIFY(table.selectAll(users));
    // The login name is "admin" in both rows; only the password depends on the environment.
    QCOMPARE(users.first().UserID, QStringLiteral("admin"));
    QCOMPARE(users.first().GroupID, int(USER_GROUP_ADMIN));
    QVERIFY(isFreshProtectedForm(users.first().Password));
    QVERIFY(!users.first().Password.contains(password));

    UserInfo out;
    QVERIFY(table.checkLogin(QStringLiteral("admin"), password, out));
    QCOMPARE(out.ID, users.first().ID);
}

void TestSetupTables::dictionaryRoundTrip()
{
    DictionaryTable table(baseDb());
    QVector<DictionaryInfo> before;
    // The list from before the changes gives the row count that the end of the test compares with,
    // so the number of entries in the script is not fixed here.
    QVERIFY(table.selectAll(before));
    QVERIFY(!before.isEmpty());
    QVERIFY(before.first().IsDefault); // the script's entries

    DictionaryInfo clinician;
    clinician.Type = DICTIONARY_CLINICIAN;
    clinician.Key = QStringLiteral("Dr. O'Neil");
    clinician.Value1 = QStringLiteral("DON");
    clinician.Value2 = QStringLiteral("12");
    QVERIFY(table.insert(clinician));
    DictionaryInfo odd;
    odd.Type = 7; // not checked here
    odd.Key = QStringLiteral("Other");
    QVERIFY(table.insert(odd));
    QVERIFY(clinician.ID > 0 && odd.ID > clinician.ID);

    // Each field that a user could edit gets a new value, but only Value1 and Value2 are stored.
    // The checks below find the old type and key again.
    DictionaryInfo edited = clinician;
    edited.Type = DICTIONARY_DEPARTMENT;
    edited.Key = QStringLiteral("changed key");
    edited.Value1 = QStringLiteral("ONL");
    // A null text is allowed as a value and reads back as empty.
    edited.Value2 = QString();
    QVERIFY(table.update(edited));

    QVERIFY(table.deleteById(odd.ID));
    QVERIFY(table.deleteById(odd.ID));

    QVector<DictionaryInfo> after;
    QVERIFY(table.selectAll(after));
    // One more than before: two entries were inserted and one of them deleted.
    QCOMPARE(after.size(), before.size() + 1);
    const DictionaryInfo &back = after.last();
    QCOMPARE(back.ID, clinician.ID);
    QCOMPARE(back.Type, int(DICTIONARY_CLINICIAN));
    QCOMPARE(back.Key, QStringLiteral("Dr. O'Neil"));
    QCOMPARE(back.Value1, QStringLiteral("ONL"));
    QVERIFY(back.Value2.isEmpty());
    QCOMPARE(back.IsDefault, false);
}

void TestSetupTables::paraUnitsRoundTrip()
{
    ParaUnitTable table(baseDb());
    QVector<ParaUnitInfo> units;
    QVERIFY(table.selectAll(units));
    // One row per parameter is expected from the script; the three checks after it are samples of
    // the script's values.
    QCOMPARE(units.size(), PARA_COUNT);
    QCOMPARE(units.at(PARA_WBC).UnitCategory, 0);
    QCOMPARE(units.at(9).UnitCategory, 1);
    QCOMPARE(units.at(2).IsShow, false);

    QVector<ParaUnitInfo> changed = units;
    for (ParaUnitInfo &unit : changed) {
        // Neighbouring rows get different values, so one written to the wrong row shows. ParaID 4
        // gets index 1 and is shown, ParaID 5 gets index 2 and is hidden.
        unit.CurrentIndex = unit.ParaID % 3;
        unit.IsShow = unit.ParaID % 2 == 0;
        unit.ParaCategory = 9; // never written
        unit.UnitCategory = 9;
    }
    QVERIFY(table.updateAll(changed));
    // An empty list counts as success and leaves the values just written in place.
    QVERIFY(table.updateAll({}));

    QVector<ParaUnitInfo> back;
    QVERIFY(table.selectAll(back));
    QCOMPARE(back.size(), PARA_COUNT);
    for (int i = 0; i < back.size(); ++i) {
        QCOMPARE(back.at(i).ParaID, units.at(i).ParaID);
        QCOMPARE(back.at(i).CurrentIndex, units.at(i).ParaID % 3);
        QCOMPARE(back.at(i).IsShow, units.at(i).ParaID % 2 == 0);
        // The 9 written into both category fields must be gone: updateAll() stores only
        // CurrentIndex and IsShow of the fields changed here.
        QCOMPARE(back.at(i).ParaCategory, units.at(i).ParaCategory);
        QCOMPARE(back.at(i).UnitCategory, units.at(i).UnitCategory);
    }
}

void TestSetupTables::patientFieldMovedUp()
{
    PatientInfoSettingTable table(baseDb());
    QVector<PatientInfoSettingInfo> fields;
    QVERIFY(table.selectAll(fields));
    // The test works on positions 2 and 3, so the list has to be long enough.
    QVERIFY(fields.size() > 4);
    // Sets DefaultShow to 0 in the database, so that the true put into the record later can be
    // told from the stored value.
    QVERIFY(run(QStringLiteral("update E_PatientInfoSetting set DefaultShow = 0 where ID = ?"), {fields.at(3).ID}));
    // Reads the list again so that the records start from the changed row.
    QVERIFY(table.selectAll(fields));

    // The screen moves field 3 above field 2: the Sequence values stay with
    // the list positions, and field 3 is switched off on the way.
    const PatientInfoSettingInfo second = fields.at(2);
    PatientInfoSettingInfo third = fields.at(3);
    third.IsShow = false;
    third.DefaultShow = true; // never written
    fields[2] = third;
    fields[3] = second;
    // After the exchange each record still has its old Sequence. If positions 2 and 3 held 3 and
    // 4, the list now reads 4, 3; swapping makes it 3, 4 again, and the two rows have really
    // changed places.
    std::swap(fields[2].Sequence, fields[3].Sequence);
    QVERIFY(table.updateAll(fields));

    QVector<PatientInfoSettingInfo> back;
    QVERIFY(table.selectAll(back));
    QCOMPARE(back.size(), fields.size());
    QCOMPARE(back.at(2).ID, third.ID);
    QCOMPARE(back.at(2).IsShow, false);
    QCOMPARE(back.at(2).DefaultShow, false);
    QCOMPARE(back.at(3).ID, second.ID);
    QCOMPARE(back.at(3).IsShow, true);
    // The values must rise strictly, so two fields sharing one Sequence would fail too.
    for (int i = 1; i < back.size(); ++i)
        QVERIFY(back.at(i - 1).Sequence < back.at(i).Sequence);
}

void TestSetupTables::flagWarningsRoundTrip()
{
    FlagWarningTable table(baseDb());
    QVector<FlagWarningInfo> rules;
    QVERIFY(table.selectAll(rules));
    QCOMPARE(rules.size(), 18);
    // A ParaID of -1 is a valid stored value and must come back as it is.
    QCOMPARE(rules.at(10).ParaID, -1);
    QCOMPARE(rules.at(10).IsUpper, true);
    QCOMPARE(rules.at(0).IsUpper, true);
    QCOMPARE(rules.at(1).IsUpper, false);

    QVector<FlagWarningInfo> changed = rules;
    for (FlagWarningInfo &rule : changed) {
        // 0.125 has an exact binary form, so the fraction survives without rounding; rule 5 gets
        // 5.125. Using the ID gives each rule a value of its own.
        rule.Value = rule.ID + 0.125;
        rule.FlagCategory = 5; // never written
        rule.ParaID = 40;
        // Reversing the flag, rather than setting it to a fixed value, makes an unwanted write
        // visible in each rule.
        rule.IsUpper = !rule.IsUpper;
    }
    QVERIFY(table.updateAll(changed));

    QVector<FlagWarningInfo> back;
    QVERIFY(table.selectAll(back));
    for (int i = 0; i < back.size(); ++i) {
        QCOMPARE(back.at(i).Value, rules.at(i).ID + 0.125);
        QCOMPARE(back.at(i).FlagCategory, rules.at(i).FlagCategory);
        QCOMPARE(back.at(i).ParaID, rules.at(i).ParaID);
        QCOMPARE(back.at(i).IsUpper, rules.at(i).IsUpper);
    }
}

void TestSetupTables::failedBatchChangesNothing()
{
    // A row that the database refuses in the middle of the list.
    QVERIFY(run(QStringLiteral("CREATE TRIGGER refuse_rule_5 BEFORE UPDATE ON E_FlagWarning WHEN NEW.ID = 5 "
                               "BEGIN SELECT RAISE(ABORT, 'refused'); END")));
    // In SQLite, RAISE(ABORT) undoes only the refused statement and keeps the transaction open.
    // The rules updated before it are therefore restored only if updateAll() rolls its own work
    // back.
    FlagWarningTable table(baseDb());
    QVector<FlagWarningInfo> rules;
    QVERIFY(table.selectAll(rules));
    QVector<FlagWarningInfo> changed = rules;
    for (FlagWarningInfo &rule : changed)
        rule.Value = 99.0;

    QVERIFY(!table.updateAll(changed));
    QVector<FlagWarningInfo> back;
    QVERIFY(table.selectAll(back));
    // Covers the rules before the refused one as well, which had already been changed when the
    // batch stopped.
    for (int i = 0; i < back.size(); ++i)
        QCOMPARE(back.at(i).Value, rules.at(i).Value);

    // Inside a caller's transaction the failed batch is undone and the
    // transaction goes on.
    QSqlDatabase db = baseDb();
    // SQLite does not nest transactions with BEGIN, so updateAll() has to notice the open one and
    // undo a failed batch without ending it.
    QVERIFY(db.transaction());
    QVERIFY(!table.updateAll(changed));
    // Had the failed batch ended the caller's transaction, the commit below would have nothing to
    // commit and would fail.
    QVERIFY(table.updateAll({changed.first()}));
    QVERIFY(db.commit());
    QVERIFY(table.selectAll(back));
    // Only the single rule from the second batch carries the new value; the others keep theirs
    // although the failed batch had 99.0 for them too.
    QCOMPARE(back.at(0).Value, 99.0);
    for (int i = 1; i < back.size(); ++i)
        QCOMPARE(back.at(i).Value, rules.at(i).Value);
}

void TestSetupTables::batchThatCannotCommitLeavesNoTransaction()
{
    // Two more connections to the same file: a reader in the middle of its
    // transaction keeps the writer from committing, and the writer does not
    // wait. Readers hold a writer up with the rollback journal only.
    QVERIFY(Manager_DataBase::exec(QStringLiteral("PRAGMA journal_mode = DELETE"), baseDb()));
    const QString file = baseDb().databaseName();
    QSqlDatabase reader = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("batchReader"));
    reader.setDatabaseName(file);
    QSqlDatabase writer = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("batchWriter"));
    writer.setDatabaseName(file);
    // With a timeout of 0 a held lock is reported at once instead of being waited for. Connection
    // options take effect only when set before open().
    writer.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
    QVERIFY(reader.open() && writer.open());

    FlagWarningTable table(writer);
    QVector<FlagWarningInfo> rules;
    QVERIFY(table.selectAll(rules));
    QVector<FlagWarningInfo> changed = rules;
    for (FlagWarningInfo &rule : changed)
        rule.Value = 99.0;

    // The transaction alone takes no lock in SQLite; the select that follows takes the shared
    // lock, and the transaction holds it until the commit.
    QVERIFY(reader.transaction());
    {
        // The inner block ends the query before the reader commits, while the lock stays with the
        // transaction.
        QSqlQuery read(reader);
        QVERIFY(read.exec(QStringLiteral("select count(*) from E_FlagWarning;")) && read.next());
    }
    // The writer can prepare its changes beside the reader, but the commit needs the file to
    // itself and is refused.
    QVERIFY(!table.updateAll(changed));
    QVERIFY(reader.commit());

    // The writer is free for its next transaction, and nothing was written.
    QVERIFY(writer.transaction());
    // If updateAll() had left its transaction open, the one started just above would have been
    // refused.
    QVERIFY(writer.rollback());
    QVector<FlagWarningInfo> back;
    QVERIFY(table.selectAll(back));
    for (int i = 0; i < back.size(); ++i)
        QCOMPARE(back.at(i).Value, rules.at(i).Value);
    // The same batch goes through once the reader is done, so it was the lock that stopped it
    // before and not the data.
    QVERIFY(table.updateAll(changed));
    // Reads through the base connection, which sees the writer's changes only when they are
    // committed.
    QVERIFY(FlagWarningTable(baseDb()).selectAll(back));
    QCOMPARE(back.last().Value, 99.0);
}

void TestSetupTables::refGroupsRoundTrip()
{
    RefGroupTable groups(baseDb());
    QVector<RefGroupInfo> before;
    QVERIFY(groups.selectAll(before));
    // Looks up the script's default group instead of assuming its ID; -1 stays when there is none,
    // and the check below then stops the test.
    int oldDefault = -1;
    for (const RefGroupInfo &group : before) {
        if (group.IsDefault)
            oldDefault = group.GroupID;
    }
    QVERIFY(oldDefault >= 0);

    // A new group is stored as its setup screen does: limits first, then the group.
    QSqlDatabase db = baseDb();
    // Limits and group go into one transaction, so a failure between the two inserts cannot leave
    // limits without a group.
    QVERIFY(db.transaction());
    RefRangeSetInfo limits = rangeSet([](int) { return QStringLiteral("1"); }, [](int) { return QStringLiteral("2"); });
    // The insert puts the new row's ID into limits.RefRangeID, and the group needs it a few lines
    // further down. This fixes the order of the two inserts.
    QVERIFY(RefRangeTable(db).insert(limits));
    RefGroupInfo group;
    group.GroupName = QStringLiteral("Neonate");
    group.AgeLower = 0;
    group.AgeLowerUnit = 2;
    // 28 * 24 gives 672, a value different from the lower limit and from the later edit to 720.
    group.AgeUpper = 28 * 24;
    group.AgeUpperUnit = 2;
    group.Gender = QStringLiteral("Female");
    group.RefRangeID = limits.RefRangeID;
    QVERIFY(groups.insert(group));
    QVERIFY(db.commit());
    QVERIFY(group.GroupID > 0);

    RefGroupInfo edited = group;
    edited.GroupName = QStringLiteral("Newborn");
    edited.AgeLower = 1;
    edited.AgeLowerUnit = 3;
    edited.AgeUpper = 720;
    edited.AgeUpperUnit = 1;
    edited.Gender = QStringLiteral("");
    edited.IsDefault = true; // never written by update
    edited.IsDeleted = true;
    edited.RefRangeID = 999;
    QVERIFY(groups.update(edited));
    // The row stays in the table and only gets its mark, so selectAll() still returns it and the
    // count is one higher than before.
    QVERIFY(groups.markDeleted(group.GroupID));

    QVector<RefGroupInfo> after;
    QVERIFY(groups.selectAll(after));
    QCOMPARE(after.size(), before.size() + 1);
    const RefGroupInfo &back = after.last();
    QCOMPARE(back.GroupID, group.GroupID);
    QCOMPARE(back.GroupName, QStringLiteral("Newborn"));
    QCOMPARE(back.AgeLower, 1);
    QCOMPARE(back.AgeLowerUnit, 3);
    QCOMPARE(back.AgeUpper, 720);
    QCOMPARE(back.AgeUpperUnit, 1);
    QVERIFY(back.Gender.isEmpty());
    QCOMPARE(back.IsDefault, false);
    QCOMPARE(back.IsDeleted, true);
    // The link to the limits must survive an edit; the 999 in the edited record was not stored.
    QCOMPARE(back.RefRangeID, limits.RefRangeID);
    // selectAll() of the groups does not load the limits; those come from RefRangeTable by
    // RefRangeID.
    QVERIFY(back.Ranges.isEmpty());

    // The arguments are the old default and the new one. The flag moves from one to the other.
    QVERIFY(groups.setDefault(oldDefault, group.GroupID));
    // With the same group in both places, clearing the old default after setting the new one would
    // leave no default at all. The count of 1 below rules that out.
    QVERIFY(groups.setDefault(group.GroupID, group.GroupID));
    QCOMPARE(scalar(QStringLiteral("select count(*) from E_RefGroup where IsDefault = 1")).toInt(), 1);
    QCOMPARE(scalar(QStringLiteral("select IsDefault from E_RefGroup where GroupID = ?"), {group.GroupID}).toInt(), 1);
}

void TestSetupTables::refRangesKeepEveryColumn()
{
    // Distinct values per column; some limits not set.
    RefRangeSetInfo set = rangeSet([](int k) { return k % 7 == 0 ? QStringLiteral("") : QString::number(k + 0.25); },
        [](int k) { return k % 11 == 3 ? QString() : QString::number(1000 + k + 0.5); });
    // In the set above, k = 1 gives 1.25 and 1001.5, k = 7 has an empty lower limit since 7 % 7 is
    // 0, and k = 3 has a null upper limit since 3 % 11 is 3. Both kinds of missing limit are thus
    // covered.
    RefRangeTable table(baseDb());
    QVERIFY(table.insert(set));
    QVERIFY(set.RefRangeID > 0);

    // A null limit is stored as an empty text, so the expected record is the inserted one with its
    // nulls replaced. Only upper limits need this, as the function for the lower ones returns no
    // null.
    RefRangeSetInfo expected = set;
    for (RefRangeInfo &info : expected.Ranges) {
        if (info.Upper.isNull())
            info.Upper = QStringLiteral("");
    }
    // Checks the columns by name before selectAll() is used, because two limits swapped in both
    // writing and reading would look right through the class alone.
    verifyRangeColumns(set.RefRangeID, expected);
    // Not set is an empty text, never NULL or 0.
    QCOMPARE(scalar(QStringLiteral("select typeof(WBC_Lower) || typeof(Mon_Upper) from E_RefRange "
                                   "where RefRangeID = ?"),
                 {set.RefRangeID})
                 .toString(),
        QStringLiteral("texttext"));

    QVector<RefRangeSetInfo> all;
    QVERIFY(table.selectAll(all));
    const RefRangeSetInfo *back = findRange(all, set.RefRangeID);
    QVERIFY(back);
    QCOMPARE(back->Ranges.size(), PARA_COUNT);
    for (int k = 0; k < PARA_COUNT; ++k) {
        QCOMPARE(back->Ranges.at(k).ParaIndex, k);
        QCOMPARE(back->Ranges.at(k).Lower, expected.Ranges.at(k).Lower);
        QCOMPARE(back->Ranges.at(k).Upper, expected.Ranges.at(k).Upper);
        // QCOMPARE treats a null and an empty text as equal, so the difference needs this check.
        QVERIFY(!back->Ranges.at(k).Lower.isNull());
    }

    // An update rewrites all 110 limits of that row only.
    RefRangeSetInfo changed = rangeSet([](int k) { return QString::number(2000 + k); },
        [](int k) { return k % 5 == 0 ? QStringLiteral("") : QString::number(3000 + k); });
    // rangeSet() makes a new record without this row's ID, and update() finds its row by the ID.
    changed.RefRangeID = set.RefRangeID;
    QVERIFY(table.update(changed));
    verifyRangeColumns(set.RefRangeID, changed);
    QVERIFY(table.selectAll(all));
    // The vector was already filled by the first call, so a size of 3 also shows that selectAll()
    // replaces the contents and does not append.
    QCOMPARE(all.size(), 3); // the script's two rows and this one
    QCOMPARE(findRange(all, 1)->Ranges.at(PARA_WBC).Lower,
        scalar(QStringLiteral("select WBC_Lower from E_RefRange where RefRangeID = 1")).toString());

    // A numeric entry comes back in the number's own form; NULL as not set.
    QVERIFY(run(QStringLiteral("update E_RefRange set HGB_Lower = ?, GKI_Upper = NULL where RefRangeID = ?"),
        {QStringLiteral("3.50"), set.RefRangeID}));
    QVERIFY(table.selectAll(all));
    // The vector has been filled again, so the earlier pointer is no longer good.
    back = findRange(all, set.RefRangeID);
    // The limit was bound as the text "3.50", but the column turned it into a number, and the
    // trailing zero is lost.
    QCOMPARE(back->Ranges.at(PARA_HGB).Lower, QStringLiteral("3.5"));
    QCOMPARE(back->Ranges.at(PARA_GKI).Upper, QStringLiteral(""));
    QVERIFY(!back->Ranges.at(PARA_GKI).Upper.isNull());
}

void TestSetupTables::refRangeRefusesIncompleteRecord()
{
    RefRangeTable table(baseDb());
    QVector<RefRangeSetInfo> before;
    QVERIFY(table.selectAll(before));

    RefRangeSetInfo shorter
        = rangeSet([](int) { return QStringLiteral("1"); }, [](int) { return QStringLiteral("2"); });
    // One entry short is enough: the limits are tied to columns, so an incomplete record must be
    // refused as a whole.
    shorter.Ranges.removeLast();
    // The expected message has to be announced before the call that writes it. If it does not
    // appear, Qt Test fails the test.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("E_RefRange insert refused"));
    QVERIFY(!table.insert(shorter));
    QCOMPARE(shorter.RefRangeID, -1);
    // Uses the ID of an existing row, so that the refusal comes from the missing entry and not
    // from an unknown ID.
    shorter.RefRangeID = before.first().RefRangeID;
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("E_RefRange update refused"));
    QVERIFY(!table.update(shorter));

    QVector<RefRangeSetInfo> after;
    QVERIFY(table.selectAll(after));
    QCOMPARE(after.size(), before.size());
    for (int k = 0; k < PARA_COUNT; ++k)
        QCOMPARE(after.first().Ranges.at(k).Upper, before.first().Ranges.at(k).Upper);
}

void TestSetupTables::customParasAndRanges()
{
    CustomParaTable paras(baseDb());
    CustomParaInfo crp;
    crp.ParaName = QStringLiteral("CRP");
    crp.ParaUnit = QStringLiteral("mg/L");
    QVERIFY(paras.insert(crp));
    // This parameter has no unit, which insert() accepts.
    CustomParaInfo saa;
    saa.ParaName = QStringLiteral("SAA");
    QVERIFY(paras.insert(saa));
    QVERIFY(crp.ID > 0 && saa.ID > crp.ID);

    crp.ParaName = QStringLiteral("hs-CRP");
    crp.ParaUnit = QStringLiteral("mg/dL");
    QVERIFY(paras.update(crp));

    CusParaRangeTable ranges(baseDb());
    CusParaRangeInfo range;
    range.CusParaId = 12345; // the argument wins
    range.RefGroupId = 1;
    range.Lower = QStringLiteral("0.50");
    range.Upper = QString(); // not set
    QVERIFY(ranges.insert(crp.ID, range));
    // The same record serves for a second row; the parameter again comes from the argument, and
    // only the group differs.
    range.RefGroupId = 0;
    QVERIFY(ranges.insert(saa.ID, range));

    // Starts as true so that the false below must come from exists(). The return value says
    // whether the query ran, and found holds the answer.
    bool found = true;
    QVERIFY(ranges.exists(crp.ID, 0, found));
    QCOMPARE(found, false);
    QVERIFY(ranges.exists(crp.ID, 1, found));
    QCOMPARE(found, true);

    QList<CusParaRangeInfo> stored;
    QVERIFY(ranges.selectAll(stored));
    QCOMPARE(stored.size(), 2);
    // The stored parameter is the one passed to insert(), not the 12345 in the record.
    QCOMPARE(stored.first().CusParaId, crp.ID);
    QCOMPARE(stored.first().RefGroupId, 1);
    // Here the limit keeps its text, trailing zero included, unlike the numeric entry in
    // E_RefRange.
    QCOMPARE(stored.first().Lower, QStringLiteral("0.50"));
    QCOMPARE(stored.first().Upper, QStringLiteral(""));
    QVERIFY(!stored.first().Upper.isNull());
    QCOMPARE(stored.first().Spare, -1);
    QCOMPARE(
        scalar(QStringLiteral("select typeof(Upper) from E_CusParaRange where ID = ?"), {stored.first().ID}).toString(),
        QStringLiteral("text"));

    CusParaRangeInfo edited = stored.first();
    edited.Lower = QStringLiteral("1");
    edited.Upper = QStringLiteral("5");
    edited.CusParaId = saa.ID; // never written by update
    QVERIFY(ranges.update(edited));
    QVERIFY(ranges.selectAll(stored));
    QCOMPARE(stored.first().Lower, QStringLiteral("1"));
    QCOMPARE(stored.first().Upper, QStringLiteral("5"));
    QCOMPARE(stored.first().CusParaId, crp.ID);

    // By parameter and group: a range built on a screen carries no row ID.
    CusParaRangeInfo byGroup;
    // Group 0 of this parameter is the second row inserted above, so parameter and group together
    // pick out that row.
    byGroup.RefGroupId = 0;
    byGroup.Lower = QStringLiteral("2");
    byGroup.Upper = QStringLiteral("8");
    QVERIFY(ranges.updateByGroup(saa.ID, byGroup));
    QVERIFY(ranges.selectAll(stored));
    QCOMPARE(stored.last().CusParaId, saa.ID);
    QCOMPARE(stored.last().Lower + "-" + stored.last().Upper, QStringLiteral("2-8"));
    // The other row keeps its limits, so the update did not spread to a different parameter or
    // group.
    QCOMPARE(stored.first().Lower + "-" + stored.first().Upper, QStringLiteral("1-5"));

    QVector<CustomParaInfo> all;
    QVERIFY(paras.selectAll(all));
    QCOMPARE(all.size(), 2);
    QCOMPARE(all.first().ID, crp.ID);
    QCOMPARE(all.first().ParaName, QStringLiteral("hs-CRP"));
    QCOMPARE(all.first().ParaUnit, QStringLiteral("mg/dL"));
    // The parameters come without their ranges, which have to be read through CusParaRangeTable.
    QVERIFY(all.first().Ranges.isEmpty());

    // Group 0 holds only the SAA range, so the hs-CRP range in group 1 remains.
    QVERIFY(ranges.deleteByRefGroupId(0));
    QVERIFY(ranges.selectAll(stored));
    QCOMPARE(stored.size(), 1);
    // The ranges are removed by their own call, before the parameter they belong to.
    QVERIFY(ranges.deleteByCusParaId(crp.ID));
    QVERIFY(paras.deleteById(crp.ID));
    QVERIFY(ranges.selectAll(stored));
    QVERIFY(stored.isEmpty());
    QVERIFY(paras.selectAll(all));
    QCOMPARE(all.size(), 1);
    QCOMPARE(all.first().ID, saa.ID);
}

void TestSetupTables::failedSelectLeavesListUntouched()
{
    // A table name cannot be a bound value, so it is put into the text. With the tables gone, the
    // statements on them below fail.
    for (const char *table : {"E_User", "E_Dictionary", "E_ParaUnit", "E_PatientInfoSetting", "E_FlagWarning",
             "E_RefGroup", "E_RefRange", "E_CustomPara", "E_CusParaRange"})
        QVERIFY(run(QStringLiteral("DROP TABLE %1").arg(QString::fromLatin1(table))));
    QSqlDatabase db = baseDb();

    // Each list starts with one default element. It would be lost if a failed select cleared the
    // list first, so a size of 1 shows that the list was left alone.
    QVector<UserInfo> users(1);
    QVERIFY(!UserTable(db).selectAll(users));
    QCOMPARE(users.size(), 1);
    UserInfo user;
    // Without the table the login is refused, even with the name and the password of the initial
    // account.
    QVERIFY(!UserTable(db).checkLogin(QStringLiteral("admin"), QStringLiteral("admin"), user));
    QVERIFY(!UserTable(db).ensureInitialAdmin());
    QVector<DictionaryInfo> entries(1);
    QVERIFY(!DictionaryTable(db).selectAll(entries));
    QCOMPARE(entries.size(), 1);
    QVector<ParaUnitInfo> units(1);
    QVERIFY(!ParaUnitTable(db).selectAll(units));
    QCOMPARE(units.size(), 1);
    // The list still has its one element, so there is something to write; an empty list would have
    // counted as success.
    QVERIFY(!ParaUnitTable(db).updateAll(units));
    QVector<PatientInfoSettingInfo> fields(1);
    QVERIFY(!PatientInfoSettingTable(db).selectAll(fields));
    QCOMPARE(fields.size(), 1);
    QVector<FlagWarningInfo> rules(1);
    QVERIFY(!FlagWarningTable(db).selectAll(rules));
    QCOMPARE(rules.size(), 1);
    QVector<RefGroupInfo> groups(1);
    QVERIFY(!RefGroupTable(db).selectAll(groups));
    QCOMPARE(groups.size(), 1);
    QVector<RefRangeSetInfo> sets(1);
    // RefRangeTable reports a failed select with a debug message, which has to be expected before
    // the call.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("E_RefRange select failed"));
    QVERIFY(!RefRangeTable(db).selectAll(sets));
    QCOMPARE(sets.size(), 1);
    QVector<CustomParaInfo> paras(1);
    QVERIFY(!CustomParaTable(db).selectAll(paras));
    QCOMPARE(paras.size(), 1);
    QList<CusParaRangeInfo> ranges {CusParaRangeInfo()};
    QVERIFY(!CusParaRangeTable(db).selectAll(ranges));
    QCOMPARE(ranges.size(), 1);
    // Unlike the lists, found is reset when the query fails: it starts as true and must end as
    // false, so a caller that overlooks the return value does not take the range as present.
    bool found = true;
    QVERIFY(!CusParaRangeTable(db).exists(1, 1, found));
    QCOMPARE(found, false);
}

// Generates main() for the test class. The moc output is included after it because the class with
// Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(TestSetupTables)
#include "tst_setuptables.moc"
