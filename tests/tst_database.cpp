/*
 * Checks the SQLite storage by running it against real database files: number vectors turned into
 * BLOB bytes, inserts through kept statements, the start of the base and log databases from SQL
 * scripts, and reading, changing and searching sample rows. A database test first sets up its
 * directory or fixture, then starts the manager or opens a connection, and last compares what the
 * classes return with what plain SQL finds in the tables. The named connections are state shared
 * by the whole process, so queries, tables and database handles have to go out of scope before
 * their connection is removed.
 */
#include "BaseDatabaseFixture.h"
#include "TestConnections.h"
#include "TestProgramDir.h"
#include "common/ParaIndex.h"
#include "common/SqlScriptMap.h"
#include "database/DbTable.h"
#include "database/Manager_DataBase.h"
#include "database/SampleTable.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <algorithm>

// Lets a SampleCondition travel in a QVariant, which the data table of sampleConditions needs for
// addColumn and QFETCH. It stands before the first such use and outside the unnamed namespace.
Q_DECLARE_METATYPE(SampleCondition)

namespace {
// The connections are process-wide by name: each test opens its own and this
// guard removes them again, once every handle of the test is gone.
class ConnectionGuard
{
public:
    // Removing on entry as well gives the test a clean start even when an earlier one left a
    // connection behind. The destructor covers the early return of a failed QVERIFY. Declare the
    // guard first in a test: locals are destroyed in reverse order, so queries and managers
    // declared later are gone before it runs.
    ConnectionGuard() { removeAll(); }
    ~ConnectionGuard() { removeAll(); }
    ConnectionGuard(const ConnectionGuard &) = delete;
    ConnectionGuard &operator=(const ConnectionGuard &) = delete;

    // Static, so that a test can also call it halfway through to act out a program restart, as
    // secondStartRunsNoScript does.
    static void removeAll() { removeTestConnections(); }
};

QSqlDatabase baseDb()
{
    // Asks the manager on each call instead of keeping a handle. That is why a connection closed
    // by a test is open again at the next call, which connectionLookups relies on.
    return Manager_DataBase::getDatabase(BASE_DATABASE);
}

// The first column of the first row of a query on the base database; an
// invalid value when the query fails.
QVariant scalar(const QString &sql, int kind = BASE_DATABASE)
{
    QSqlQuery query(Manager_DataBase::getDatabase(kind));
    // A query stands before its first row after exec, so next() is needed before value(0). A
    // failed statement and an empty result both give the invalid value.
    if (!query.exec(sql) || !query.next())
        return QVariant();
    return query.value(0);
}

QStringList columnNames(const QString &table)
{
    QStringList names;
    QSqlQuery query(baseDb());
    query.exec(QStringLiteral("PRAGMA table_info(%1)").arg(table));
    while (query.next())
        names << query.value(1).toString();
    return names;
}

// A table object whose kept inserts a test can run.
class KeptInserts : public DbTable
{
public:
    using DbTable::DbTable;
    using DbTable::insertBound;
};

// Not one of the manager's connections, so the two tests that use it pass this name to
// removeTestConnections themselves.
const QString kKeptConnection = QStringLiteral("KeptInsertTest");

// A connection of its own on a fresh file with one table t(v).
QSqlDatabase keptInsertDb(const TestProgramDir &dir)
{
    // Column v is declared without a type on purpose: SQLite then converts nothing on storing, and
    // typeof(v) shows the type that was really bound. A declared text column, for example, would
    // turn a bound 7 into '7' and hide a difference. When the open fails, the handle comes back
    // closed and the callers check isOpen.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kKeptConnection);
    db.setDatabaseName(dir.filePath(QStringLiteral("/kept.db")));
    if (db.open())
        QSqlQuery(db).exec(QStringLiteral("create table t (id integer primary key, v)"));
    return db;
}

// How many descriptors of this process are open on the file.
int openFilesNamed(const QString &path)
{
    int count = 0;
    // The entries of /proc/self/fd are links to resolved paths, so the path is made canonical
    // before comparing; a symbolic link in the temporary directory would otherwise make each
    // comparison fail. This ties the check to Linux.
    const QString target = QFileInfo(path).canonicalFilePath();
    const QFileInfoList links = QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System | QDir::Files);
    for (const QFileInfo &link : links)
        count += link.symLinkTarget() == target ? 1 : 0;
    return count;
}

// The stored type and SQL literal of the row, e.g. "text 'a'".
QString storedForm(QSqlDatabase db, qint64 id)
{
    // typeof and quote together separate values that look alike once read into a QVariant: a null
    // gives "null NULL" but an empty text "text ''", and the integer 1 differs from the real 1.0.
    QSqlQuery query(db);
    query.prepare(QStringLiteral("select typeof(v) || ' ' || quote(v) from t where id = ?"));
    query.addBindValue(id);
    if (!query.exec() || !query.next())
        return QStringLiteral("(no row)");
    return query.value(0).toString();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    // Truncate drops the old script, so a shorter new one leaves no tail of it. The comparison
    // with the size catches a short write as well as the -1 of a failed one, and the file is
    // closed when the object goes.
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}
} // namespace

// Storage: BLOB columns, the database manager and the table-access classes.
class TestDatabase : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs these slots in the order declared. A slot ending in _data is no test itself: it
    // fills the table for the test of the same name, which then runs once per row.
    void blobBytes_data();
    void blobBytes();
    void blobIgnoresIncompleteTail();
    void keptInsertStoresWhatQtStores_data();
    void keptInsertStoresWhatQtStores();
    void keptInsertFollowsAReopenedConnection();

    void createsEveryTableOnFirstStart();
    void secondStartRunsNoScript();
    void existingDatabaseGetsTheKeyTable();
    void brokenScript_data();
    void brokenScript();
    void connectionLookups();
    void positionalColumnOrders_data();
    void positionalColumnOrders();
    void deletedIdsAreNotReused_data();
    void deletedIdsAreNotReused();

    void sampleRoundTrip();
    void sampleTimeForms_data();
    void sampleTimeForms();
    void sampleConditions_data();
    void sampleConditions();
    void sampleChangesByCondition();
    void sampleStateAndMatch();
    void matchLookUpSearchesNumberAndDay();
    void reviewSearchReadsItsIndex_data();
    void reviewSearchReadsItsIndex();
    void sampleLatestAndPages();
};

void TestDatabase::blobBytes_data()
{
    // A row fills either doubles or ints. The test takes the int path when ints has values, so the
    // empty row is checked as a vector of doubles.
    QTest::addColumn<QVector<double>>("doubles");
    QTest::addColumn<QVector<int>>("ints");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("empty") << QVector<double>() << QVector<int>() << QByteArray();
    // The bytes are the little-endian memory of the value: 1.0 is 3FF0000000000000 in hex, so F0
    // 3F come last. In the next row 1 becomes 01000000 and -1 becomes FFFFFFFF, four bytes each.
    QTest::newRow("double 1.0") << QVector<double> {1.0} << QVector<int>() << QByteArray::fromHex("000000000000F03F");
    QTest::newRow("ints 1,-1") << QVector<double>() << QVector<int> {1, -1} << QByteArray::fromHex("01000000FFFFFFFF");
}

void TestDatabase::blobBytes()
{
    QFETCH(QVector<double>, doubles);
    QFETCH(QVector<int>, ints);
    QFETCH(QByteArray, bytes);

    // The outputs start with contents of their own here and in back below, so a conversion that
    // appended instead of replacing would fail the comparison.
    QByteArray out("stale");
    if (!ints.isEmpty()) {
        vectorToByteArray(ints, out);
        QCOMPARE(out, bytes);
        QVector<int> back {7};
        byteArrayToVector(out, back);
        QCOMPARE(back, ints);
        return;
    }
    vectorToByteArray(doubles, out);
    QCOMPARE(out, bytes);
    // QCOMPARE takes a null and an empty byte array as equal, so this is checked separately: an
    // empty vector has to give a null array, which the Qt driver stores as NULL and not as an
    // empty blob.
    QCOMPARE(out.isNull(), doubles.isEmpty());
    QVector<double> back {7.0};
    byteArrayToVector(out, back);
    QCOMPARE(back, doubles);
}

void TestDatabase::blobIgnoresIncompleteTail()
{
    QVector<double> d;
    // Ten bytes hold one double of eight; the two left over are dropped instead of being read past
    // the end or padded to a second value. The int case below has five bytes, one int and one
    // spare.
    byteArrayToVector(QByteArray::fromHex("000000000000F03F0102"), d);
    QCOMPARE(d, QVector<double> {1.0});
    QVector<int> i;
    byteArrayToVector(QByteArray::fromHex("0200000003"), i);
    QCOMPARE(i, QVector<int> {2});
}

void TestDatabase::keptInsertStoresWhatQtStores_data()
{
    // The table has inputs but no expected values: the test inserts each value through the Qt
    // driver too and takes what that stores as the answer.
    QTest::addColumn<QVariant>("value");

    QTest::newRow("int") << QVariant(-7);
    QTest::newRow("bool") << QVariant(true);
    QTest::newRow("double") << QVariant(12.345);
    QTest::newRow("negative no-value double") << QVariant(-1.0);
    // 4294967294 and the 4000000000 of the next row lie above 2147483647, the largest signed
    // 32-bit number. Binding either as a 32-bit int would store a negative number.
    QTest::newRow("64-bit") << QVariant(qint64(4294967294LL));
    QTest::newRow("unsigned") << QVariant(uint(4000000000u));
    // The characters beyond ASCII take two or three bytes each in UTF-8, so a length counted in
    // characters would cut the stored text short.
    QTest::newRow("text") << QVariant(QStringLiteral("10^9/L \u00b5m\u00b3 \u8840"));
    QTest::newRow("empty text") << QVariant(QLatin1String(""));
    QTest::newRow("null text") << QVariant(QString());
    // The length 3 makes the zero byte part of the value. Code that treated the data as a C string
    // would store just the letter a.
    QTest::newRow("blob with a zero byte") << QVariant(QByteArray("a\0b", 3));
    QTest::newRow("null blob") << QVariant(QByteArray());
    QTest::newRow("invalid") << QVariant();
}

// The kept inserts bind through SQLite itself: every value type the tables
// insert must land as the Qt driver stores it.
void TestDatabase::keptInsertStoresWhatQtStores()
{
    QFETCH(QVariant, value);
    ConnectionGuard guard;
    TestProgramDir dir;
    {
        // The block ends the life of db, byQt and table before the connection is removed below. Qt
        // warns when a connection is removed while a handle still uses it.
        QSqlDatabase db = keptInsertDb(dir);
        QVERIFY(db.isOpen());
        QSqlQuery byQt(db);
        QVERIFY(byQt.prepare(QStringLiteral("insert into t (v) values (?)")));
        byQt.addBindValue(value);
        QVERIFY(byQt.exec());
        const qint64 qtId = byQt.lastInsertId().toLongLong();

        KeptInserts table(db);
        qint64 keptId = -1;
        QVERIFY(table.insertBound(QStringLiteral("insert into t (v) values (:v)"), {value}, keptId));
        // The table was empty, so Qt's row has id 1 and this one has to be row 2. That proves both
        // that a second row was written and that the id reported belongs to it.
        QCOMPARE(keptId, qtId + 1);
        QCOMPARE(storedForm(db, keptId), storedForm(db, qtId));

        // A type the tables never insert is refused, not stored in some form.
        QTest::ignoreMessage(
            QtWarningMsg, QRegularExpression(QStringLiteral("^Insert not run, a value does not bind")));
        // Each ignoreMessage uses up one message, so the two refused inserts below need two of
        // them: one for the date and time, one for two values given to a single placeholder. An
        // expected warning that does not come fails the test, so a silent refusal would be
        // noticed.
        QTest::ignoreMessage(
            QtWarningMsg, QRegularExpression(QStringLiteral("^Insert not run, a value does not bind")));
        QVERIFY(!table.insertBound(
            QStringLiteral("insert into t (v) values (:v)"), {QDateTime::currentDateTime()}, keptId));
        QVERIFY(!table.insertBound(QStringLiteral("insert into t (v) values (:v)"), {1, 2}, keptId));
        QCOMPARE(storedForm(db, keptId + 1), QStringLiteral("(no row)"));
    }
    removeTestConnections({kKeptConnection});
}

// A connection closed and opened again under a table object that keeps
// statements: the next insert goes through the reopened connection, inside
// its transaction, and once the object is gone the connection closes cleanly.
void TestDatabase::keptInsertFollowsAReopenedConnection()
{
    ConnectionGuard guard;
    TestProgramDir dir;
    {
        QSqlDatabase db = keptInsertDb(dir);
        QVERIFY(db.isOpen());
        // The placeholder is a plain ? here and the named :v in the test above, so both spellings
        // pass through insertBound.
        const QString insert = QStringLiteral("insert into t (v) values (?)");
        {
            // The table object gets a block of its own because the statements it keeps hold on to
            // the database file. It has to be destroyed before the last close for the count of
            // open files to reach 0.
            KeptInserts table(db);
            qint64 id = -1;
            QVERIFY(table.insertBound(insert, {1}, id));
            // Closed on purpose while the table still keeps its prepared insert. SQLite does not
            // close a connection outright while a statement on it is unfinished, so the old handle
            // can outlive this call.
            db.close();
            QVERIFY(db.open());
            QVERIFY(db.transaction());
            // Same text as the first insert, so a statement kept from before the close would be
            // picked up here unless the table notices that the connection behind it has changed.
            QVERIFY(table.insertBound(insert, {2}, id));
            QCOMPARE(storedForm(db, id), QStringLiteral("integer 2"));
            QVERIFY(db.rollback());
            // This is the proof that the insert ran on the reopened connection: a row written
            // through the old handle would be outside this transaction and the rollback could not
            // remove it.
            QCOMPARE(storedForm(db, id), QStringLiteral("(no row)"));
            QVERIFY(table.insertBound(insert, {3}, id));
        }
        // No handle is left behind on the file: not the one the first close
        // could not close, not the current one.
        db.close();
        QCOMPARE(openFilesNamed(dir.filePath(QStringLiteral("/kept.db"))), 0);
        QVERIFY(db.open());
        QSqlQuery rows(db);
        QVERIFY(rows.exec(QStringLiteral("select group_concat(v) from t")) && rows.next());
        // 1 was written before the first close and 3 after the rollback; 2 was rolled back. The
        // file is opened anew for this, so the values are read from what was really stored.
        QCOMPARE(rows.value(0).toString(), QStringLiteral("1,3"));
    }
    removeTestConnections({kKeptConnection});
}

void TestDatabase::createsEveryTableOnFirstStart()
{
    ConnectionGuard guard;
    TestProgramDir dir;
    QVERIFY(dir.isValid());
    Manager_DataBase manager;
    QVERIFY(manager.initBaseDatabase());
    QVERIFY(manager.initLogDatabase());
    QVERIFY(QFile::exists(dir.filePath("/base.db")));
    QVERIFY(QFile::exists(dir.filePath("/log.db")));

    // These numbers pin how many tables each database has. Adding or removing a script means
    // changing them here; the loop below then checks each key of the map as a table name.
    QCOMPARE(sqlScriptMap.value(BASE_DATABASE).size(), 21);
    QCOMPARE(sqlScriptMap.value(LOG_DATABASE).size(), 4);
    for (int kind : {BASE_DATABASE, LOG_DATABASE}) {
        const QStringList tables = sqlScriptMap.value(kind).keys();
        for (const QString &table : tables)
            QVERIFY2(Manager_DataBase::tableExists(table, kind), qPrintable(table));
    }

    // Initial rows.
    QCOMPARE(scalar("select count(*) from E_ParaUnit").toInt(), 55);
    QCOMPARE(scalar("select count(*) from E_FlagWarning").toInt(), 18);
    QCOMPARE(scalar("select count(*) from E_PatientInfoSetting").toInt(), 19);
    // Each of the 19 rows starts shown and with Sequence equal to its ID. Together with the
    // highest ID of 18 on the next line this fits IDs counted from 0, not from 1.
    QCOMPARE(scalar("select count(*) from E_PatientInfoSetting where Sequence = ID and IsShow = 1").toInt(), 19);
    QCOMPARE(scalar("select max(ID) from E_PatientInfoSetting").toInt(), 18);
    QCOMPARE(scalar("select count(*) from E_RefGroup").toInt(), 2);
    QCOMPARE(scalar("select count(*) from E_RefGroup where GroupID = 0 and IsDefault = 0").toInt(), 1);
    QCOMPARE(scalar("select count(*) from E_RefGroup where IsDefault = 1").toInt(), 1);
    // Counted on the side of the ranges: a group that points to a range row that does not exist
    // lowers the number below 2.
    QCOMPARE(
        scalar("select count(*) from E_RefRange where RefRangeID in (select RefRangeID from E_RefGroup)").toInt(), 2);
    QCOMPARE(scalar("select count(*) from E_User").toInt(), 0);
    QVERIFY(scalar("select count(*) from E_Dictionary where IsDefault = 1").toInt() > 0);

    // Rows as the flag rules and the unit table define them.
    QSqlQuery query(baseDb());
    // Read by position, in the order positionalColumnOrders pins: 1 is FlagCategory, 2 ParaID, 3
    // IsUpper, 4 Value. Row 10 has -1 for both ParaID and IsUpper, while row 14 is an upper entry
    // for PARA_HGB with the value 90.
    QVERIFY(query.exec("select * from E_FlagWarning where ID = 10"));
    QVERIFY(query.next());
    QCOMPARE(query.value(2).toInt(), -1);
    QCOMPARE(query.value(3).toInt(), -1);
    QVERIFY(query.exec("select * from E_FlagWarning where ID = 14"));
    QVERIFY(query.next());
    QCOMPARE(query.value(1).toInt(), 1);
    QCOMPARE(query.value(2).toInt(), PARA_HGB);
    QCOMPARE(query.value(3).toInt(), 1);
    QCOMPARE(query.value(4).toDouble(), 90.0);
    QVERIFY(query.exec("select * from E_ParaUnit where ParaID in (2, 9, 27) order by ParaID"));
    // Each list follows the column order ParaID, CurrentIndex, IsShow, ParaCategory, UnitCategory,
    // so {9, 0, 1, 0, 1} is parameter 9 with IsShow 1 and UnitCategory 1. The "order by" above
    // keeps rows and lists in step.
    const QList<QList<int>> units = {{2, 0, 0, 0, 0}, {9, 0, 1, 0, 1}, {27, 0, 0, 0, 3}};
    for (const QList<int> &expected : units) {
        QVERIFY(query.next());
        for (int c = 0; c < expected.size(); ++c)
            QCOMPARE(query.value(c).toInt(), expected.at(c));
    }

    // A limit that is not set is an empty text, never 0.
    QVERIFY(query.exec("select WBC_Lower, WBC_Upper, NLR_Lower, typeof(NLR_Upper), MI_Upper from E_RefRange"));
    QVERIFY(query.next());
    QCOMPARE(query.value(0).toString(), QString("4"));
    QCOMPARE(query.value(1).toString(), QString("10"));
    QCOMPARE(query.value(2).toString(), QString(""));
    // The type is asked for because a NULL also reads back as an empty string; the plain
    // comparisons around this line could not tell the two apart.
    QCOMPARE(query.value(3).toString(), QString("text"));
    QCOMPARE(query.value(4).toString(), QString(""));
}

void TestDatabase::secondStartRunsNoScript()
{
    ConnectionGuard guard;
    TestProgramDir dir;
    {
        Manager_DataBase manager;
        QVERIFY(manager.initBaseDatabase());
        QVERIFY(manager.initLogDatabase());
        // The missing row is the marker: a script run again, or a table built anew, would bring
        // the count back to 18. It stays at 17 when the second start leaves the data alone.
        QVERIFY(Manager_DataBase::exec("delete from E_FlagWarning where ID = 3", baseDb()));
    }
    // With the manager and the connections gone, the next start opens the files as a newly started
    // program would.
    ConnectionGuard::removeAll();

    // Without the script folder any script that ran would fail the start.
    QVERIFY(QDir(dir.filePath("/initSql")).removeRecursively());
    Manager_DataBase manager;
    QVERIFY(manager.initBaseDatabase());
    QVERIFY(manager.initLogDatabase());
    QCOMPARE(scalar("select count(*) from E_FlagWarning").toInt(), 17);
}

void TestDatabase::existingDatabaseGetsTheKeyTable()
{
    ConnectionGuard guard;
    TestProgramDir dir;
    {
        Manager_DataBase manager;
        QVERIFY(manager.initBaseDatabase());
        // The sample row shows that the missing table is added to the existing file. Had the start
        // built the database from scratch, the row would be gone.
        QVERIFY(Manager_DataBase::exec("insert into E_Sample(SampleNo) values ('kept')", baseDb()));
        QVERIFY(Manager_DataBase::exec("drop table E_ReceivedMessage", baseDb()));
    }
    ConnectionGuard::removeAll();

    Manager_DataBase manager;
    QVERIFY(manager.initBaseDatabase());
    QVERIFY(Manager_DataBase::tableExists("E_ReceivedMessage", BASE_DATABASE));
    QCOMPARE(scalar("select SampleNo from E_Sample").toString(), QString("kept"));
    // Kept in a write-ahead log, committed without waiting for the disk.
    QCOMPARE(scalar("PRAGMA journal_mode").toString(), QString("wal"));
    // 1 is NORMAL. SQLite keeps the wal mode in the file but not this setting, which belongs to
    // the connection, so reading it after a second start shows that it is set on each opening.
    QCOMPARE(scalar("PRAGMA synchronous").toInt(), 1);
}

void TestDatabase::brokenScript_data()
{
    QTest::addColumn<bool>("removeScript");
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<bool>("result");
    // False for a failed script even when its CREATE TABLE succeeded: in the first two rows the
    // statement that fails comes after it, so the script has to be undone as a whole. Otherwise
    // the next start would find the table and skip the script that should fill it.
    QTest::addColumn<bool>("tableCreated");

    // E_CusParaRange is the first base table in script order.
    QTest::newRow("statement error mid-script")
        << false << QByteArray("CREATE TABLE E_CusParaRange (ID INTEGER);\nINSERT INTO NoSuchTable VALUES (1);\n")
        << false << false;
    QTest::newRow("empty statement") << false
                                     << QByteArray("CREATE TABLE E_CusParaRange (ID INTEGER);\n;\n"
                                                   "INSERT INTO E_CusParaRange VALUES (1);\n")
                                     << false << false;
    // The byte array of this row is not used; the test deletes the file instead of writing it.
    QTest::newRow("missing script") << true << QByteArray() << false << false;
    // A script without statements is no error: the start goes on to the later tables although this
    // one is not created.
    QTest::newRow("empty script") << false << QByteArray() << true << false;
    // A statement counts once its semicolon is reached. The CREATE runs and the start succeeds,
    // but the INSERT without one is left out, which is why the test expects 0 rows in the created
    // table.
    QTest::newRow("last statement without ;")
        << false << QByteArray("CREATE TABLE E_CusParaRange (ID INTEGER);\nINSERT INTO E_CusParaRange VALUES (1)\n")
        << true << true;
}

void TestDatabase::brokenScript()
{
    QFETCH(bool, removeScript);
    QFETCH(QByteArray, script);
    QFETCH(bool, result);
    QFETCH(bool, tableCreated);

    ConnectionGuard guard;
    TestProgramDir dir;
    const QString path = dir.filePath("/initSql/BaseDB/E_CusParaRange.sql");
    // The script is changed before the manager starts, since scripts are read during
    // initBaseDatabase.
    QVERIFY(removeScript ? QFile::remove(path) : writeFile(path, script));

    Manager_DataBase manager;
    QCOMPARE(manager.initBaseDatabase(), result);
    QCOMPARE(Manager_DataBase::tableExists("E_CusParaRange", BASE_DATABASE), tableCreated);
    // A failed script stops the walk; the tables after it stay missing.
    QCOMPARE(Manager_DataBase::tableExists("E_CustomPara", BASE_DATABASE), result);
    if (tableCreated)
        QCOMPARE(scalar("select count(*) from E_CusParaRange").toInt(), 0);
}

void TestDatabase::connectionLookups()
{
    ConnectionGuard guard;
    TestProgramDir dir;
    Manager_DataBase manager;
    QVERIFY(manager.initBaseDatabase());

    // 2 names neither database; the answer is an invalid handle, not a new connection.
    QVERIFY(!Manager_DataBase::getDatabase(2).isValid());
    QVERIFY(Manager_DataBase::tableExists("E_Sample", BASE_DATABASE));
    // The lookup heeds upper and lower case, although SQLite itself treats both spellings as the
    // same table in a statement.
    QVERIFY(!Manager_DataBase::tableExists("e_sample", BASE_DATABASE));
    QVERIFY(!Manager_DataBase::tableExists("E_Sample", LOG_DATABASE));

    // A closed connection is opened again on request.
    baseDb().close();
    QVERIFY(baseDb().isOpen());

    QSqlQuery query(baseDb());
    QVERIFY(query.exec("insert into E_CustomPara(ParaName) values('x')"));
    // The first row of a table that starts empty, so its id is 1. A script that gave E_CustomPara
    // initial rows would change this number.
    QCOMPARE(Manager_DataBase::lastInsertRowId(query), 1);
}

void TestDatabase::positionalColumnOrders_data()
{
    QTest::addColumn<QString>("table");
    // Just the leading columns are compared: new columns may be added behind them, but inserting
    // or moving one among them breaks code that reads by position.
    QTest::addColumn<QStringList>("leading");

    // Rows written or read by position.
    QTest::newRow("E_PatientInfoSetting")
        << "E_PatientInfoSetting" << QStringList {"ID", "IsShow", "DefaultShow", "Sequence"};
    QTest::newRow("E_ParaUnit") << "E_ParaUnit"
                                << QStringList {"ParaID", "CurrentIndex", "IsShow", "ParaCategory", "UnitCategory"};
    QTest::newRow("E_FlagWarning") << "E_FlagWarning"
                                   << QStringList {"ID", "FlagCategory", "ParaID", "IsUpper", "Value"};
    QTest::newRow("E_QcXbResult") << "E_QcXbResult" << QStringList {"XbId", "OperateDate", "MCV", "MCH", "MCHC"};
    QTest::newRow("E_User") << "E_User" << QStringList {"ID", "UserID", "UserName", "Password", "IsSuper"};
    QTest::newRow("E_Sample") << "E_Sample"
                              << QStringList {"Id", "SampleNo", "PatientNo", "Name", "Gender", "BirthDay", "Age",
                                     "AgeType", "PatientType", "Department", "BedNo", "Ward", "Clinician", "DrawTime",
                                     "DeliveryTime", "ReportTime", "OperateTime", "Operator", "Checker", "Mode",
                                     "BloodPattern", "RefGroup", "Comment", "State", "Match", "ClinicalDiagnosis"};

    QStringList result {"Id"};
    // The result columns follow the parameter index, so entry i is column i + 1, after Id.
    // Reordering the index without changing the script makes this row fail.
    for (int i = 0; i < STORED_RESULT_COUNT; ++i)
        result << paraIndexEntry(i)->column;
    result << "RefRange"
           << "WbcChart"
           << "WbcChartPix"
           << "WbcLd"
           << "WbcT1"
           << "WbcT2"
           << "WbcUd"
           << "RbcChart"
           << "RbcChartPix"
           << "RbcLd"
           << "RbcUd"
           << "PltChart"
           << "PltChartPix"
           << "PltLd"
           << "PltUd"
           << "ValueFlag"
           << "ValueUnit"
           << "DiffChartPix"
           << "BasoChartPix"
           << "DiffDataFileName"
           << "BaseType"
           << "DeviceType";
    QTest::newRow("E_SampleResult") << "E_SampleResult" << result;

    QStringList ranges {"RefRangeID"};
    // The lower limits of all parameters come first, then the upper ones. Parameter i therefore
    // has its lower limit in column 1 + i and its upper limit in column 1 + PARA_COUNT + i.
    for (const char *side : {"_Lower", "_Upper"}) {
        for (int i = 0; i < PARA_COUNT; ++i)
            ranges << QString(paraIndexEntry(i)->refRangePrefix) + side;
    }
    QTest::newRow("E_RefRange") << "E_RefRange" << ranges;
}

void TestDatabase::positionalColumnOrders()
{
    QFETCH(QString, table);
    QFETCH(QStringList, leading);

    ConnectionGuard guard;
    TestProgramDir dir;
    Manager_DataBase manager;
    QVERIFY(manager.initBaseDatabase());
    // A table with too few columns, or none at all, gives a shorter list and so fails here as
    // well.
    QCOMPARE(columnNames(table).mid(0, leading.size()), leading);
}

void TestDatabase::deletedIdsAreNotReused_data()
{
    QTest::addColumn<QString>("table");
    for (const char *table : {"E_Sample", "E_SampleResult", "E_QcLj", "E_QcLjResult", "E_QcXbResult", "E_RefGroup",
             "E_RefRange", "E_CustomPara", "E_User", "E_Dictionary"})
        QTest::newRow(table) << table;
}

void TestDatabase::deletedIdsAreNotReused()
{
    QFETCH(QString, table);

    ConnectionGuard guard;
    TestProgramDir dir;
    Manager_DataBase manager;
    QVERIFY(manager.initBaseDatabase());

    QSqlQuery query(baseDb());
    // Works while each listed table accepts a row without values; a NOT NULL column without a
    // default would stop the test here.
    QVERIFY(query.exec(QString("insert into %1 default values").arg(table)));
    const qlonglong first = query.lastInsertId().toLongLong();
    // rowid is used because the key column has a different name from table to table.
    QVERIFY(query.exec(QString("delete from %1 where rowid = %2").arg(table).arg(first)));
    QVERIFY(query.exec(QString("insert into %1 default values").arg(table)));
    // By default SQLite hands out the highest rowid plus one, so deleting the newest row would
    // free its id for the next. The tables have to prevent that, for instance with AUTOINCREMENT,
    // or a reference to a deleted row could point to a new one.
    QVERIFY(query.lastInsertId().toLongLong() > first);
}

namespace {
QDateTime at(int day, int hour, int minute = 0)
{
    // All times of the sample tests lie in March 2024 in local time; a test names just the day and
    // the hour.
    return QDateTime(QDate(2024, 3, day), QTime(hour, minute));
}

SampleInfo sample(const QString &sampleNo, const QDateTime &operateTime, int state = 0, int match = 1)
{
    SampleInfo info;
    info.SampleNo = sampleNo;
    info.OperateTime = operateTime;
    info.State = state;
    info.Match = match;
    return info;
}

QList<int> ids(SampleTable &table, const SampleCondition &condition)
{
    QList<int> found;
    table.selectIdsWhere(condition, found);
    // Sorted so that the expected lists can be written in ascending order; the order of the rows
    // is checked separately through selectWhere.
    std::sort(found.begin(), found.end());
    return found;
}
} // namespace

void TestDatabase::sampleRoundTrip()
{
    BaseDatabaseFixture f;
    QVERIFY(f.isValid());
    SampleTable table(baseDb());

    SampleInfo info;
    // Quotes here and in most texts below, and the ;-- in the comment, would break or cut a
    // statement put together from strings. They come back unchanged when the values are bound.
    info.SampleNo = "O'Brien-1";
    info.PatientNo = "P'1";
    info.Name = "Anne O'Brien";
    info.Gender = "Female";
    info.Age = 42;
    info.AgeType = 1;
    info.PatientType = "Inpatient";
    info.Department = "Surgery";
    info.BedNo = "7'b";
    info.Ward = "W2";
    info.Clinician = "Dr. 'X'";
    info.OperateTime = at(5, 9, 30);
    info.Operator = "op";
    info.Checker = "chk'";
    info.Mode = 1;
    info.BloodPattern = 0;
    info.RefGroup = 1;
    info.Comment = "c;--";
    info.State = 5;
    info.Match = 1;
    info.ClinicalDiagnosis = "anaemia";
    QVERIFY(table.insert(info));
    // insert writes the new id back into the caller's record, and the rest of the test finds the
    // row by it.
    QVERIFY(info.Id > 0);

    // The stored forms of a missing birthday and missing times.
    QCOMPARE(scalar(QString("select BirthDay from E_Sample where Id = %1").arg(info.Id)).toLongLong(), -1LL);
    // 4294967295 is the highest unsigned 32-bit number and marks a time that is not set; a
    // birthday that is not set is -1.
    QCOMPARE(scalar(QString("select DrawTime from E_Sample where Id = %1").arg(info.Id)).toLongLong(), 4294967295LL);

    // The list starts with one record because selectById appends: the row read is the second, at
    // index 1, and what the caller had stays in front.
    QList<SampleInfo> rows {SampleInfo()};
    QVERIFY(table.selectById(info.Id, rows));
    QCOMPARE(rows.size(), 2);
    const SampleInfo &back = rows.at(1);
    QCOMPARE(back.Id, info.Id);
    QCOMPARE(back.SampleNo, info.SampleNo);
    QCOMPARE(back.PatientNo, info.PatientNo);
    QCOMPARE(back.Name, info.Name);
    QCOMPARE(back.Gender, info.Gender);
    QVERIFY(back.BirthDay.isNull());
    QCOMPARE(back.Age, 42);
    QCOMPARE(back.AgeType, 1);
    QCOMPARE(back.PatientType, info.PatientType);
    QCOMPARE(back.Department, info.Department);
    QCOMPARE(back.BedNo, info.BedNo);
    QCOMPARE(back.Ward, info.Ward);
    QCOMPARE(back.Clinician, info.Clinician);
    QVERIFY(!back.DrawTime.isValid());
    QVERIFY(!back.DeliveryTime.isValid());
    QVERIFY(!back.ReportTime.isValid());
    QCOMPARE(back.OperateTime, info.OperateTime);
    QCOMPARE(back.Operator, info.Operator);
    QCOMPARE(back.Checker, info.Checker);
    QCOMPARE(back.Mode, 1);
    QCOMPARE(back.BloodPattern, 0);
    QCOMPARE(back.RefGroup, 1);
    QCOMPARE(back.Comment, info.Comment);
    QCOMPARE(back.State, 5);
    QCOMPARE(back.Match, 1);
    // Printing and sending read rows by Id, so the diagnosis comes along.
    QCOMPARE(back.ClinicalDiagnosis, info.ClinicalDiagnosis);

    // update writes everything but State and Match.
    SampleInfo edited = back;
    edited.Name = "Bob";
    edited.BirthDay = QDate(1980, 2, 29);
    edited.State = 0;
    edited.Match = 0;
    edited.ClinicalDiagnosis = "";
    QVERIFY(table.update(edited));
    // Emptied because selectById appends. From here on back refers to a record that no longer
    // exists; edited is a copy and stays valid.
    rows.clear();
    QVERIFY(table.selectById(info.Id, rows));
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.at(0).Name, QString("Bob"));
    QCOMPARE(rows.at(0).BirthDay, QDate(1980, 2, 29));
    QCOMPARE(rows.at(0).ClinicalDiagnosis, QString(""));
    // Still 5 although edited had 0. State and Match change through setState and setMatch, so
    // saving an edited form cannot undo an audit made meanwhile.
    QCOMPARE(rows.at(0).State, 5);
    QCOMPARE(rows.at(0).Match, 1);

    QVERIFY(table.deleteById(info.Id));
    rows.clear();
    // An id without a row is no error: the call succeeds and adds nothing.
    QVERIFY(table.selectById(info.Id, rows));
    QVERIFY(rows.isEmpty());
    // A deleted sample's id is never given to a new sample.
    SampleInfo next = sample("2", at(5, 10));
    QVERIFY(table.insert(next));
    QVERIFY(next.Id > info.Id);
}

void TestDatabase::sampleTimeForms_data()
{
    QTest::addColumn<QDate>("birthDay");
    QTest::addColumn<QDateTime>("drawTime");
    // Days are counted from 1900-01-01 as day 0, so 1900-01-02 is 1 and 1899-12-30 is -2. Times
    // are seconds since 1970 in an unsigned 32-bit range, with 4294967295 for no time.
    QTest::addColumn<qint64>("storedDay");
    QTest::addColumn<qint64>("storedTime");
    QTest::addColumn<QDate>("birthBack");
    QTest::addColumn<QDateTime>("drawBack");

    const QDateTime local(QDate(2024, 3, 5), QTime(9, 30));
    // The expected seconds are computed from the same local time, so the row holds in any time
    // zone.
    QTest::newRow("ordinary") << QDate(1900, 1, 2) << local << 1LL << local.toSecsSinceEpoch() << QDate(1900, 1, 2)
                              << local;
    // The day before 1970 would be -86400 seconds, which has no unsigned form, so it is stored as
    // no time. The birthday two days before day 0 does survive, since -1 alone is taken as the
    // mark.
    QTest::newRow("before 1970") << QDate(1899, 12, 30) << QDateTime(QDate(1969, 12, 31), QTime(0, 0), Qt::UTC) << -2LL
                                 << 4294967295LL << QDate(1899, 12, 30) << QDateTime();
    // Day -1 is the mark of no birthday.
    QTest::newRow("day -1") << QDate(1899, 12, 31) << QDateTime() << -1LL << 4294967295LL << QDate() << QDateTime();
    // 32 bits of seconds end in February 2106. A later time is stored as no time instead of
    // wrapping round to a date near 1970.
    QTest::newRow("after 32 bits") << QDate() << QDateTime(QDate(2107, 1, 1), QTime(0, 0), Qt::UTC) << -1LL
                                   << 4294967295LL << QDate() << QDateTime();
    // 2208988800 is above 2147483647, where a signed 32-bit number ends in January 2038. It has to
    // be kept and read as unsigned; the time comes back as local time for the same moment.
    QTest::newRow("beyond 2038") << QDate() << QDateTime(QDate(2040, 1, 1), QTime(0, 0), Qt::UTC) << -1LL
                                 << 2208988800LL << QDate()
                                 << QDateTime(QDate(2040, 1, 1), QTime(0, 0), Qt::UTC).toLocalTime();
}

void TestDatabase::sampleTimeForms()
{
    QFETCH(QDate, birthDay);
    QFETCH(QDateTime, drawTime);
    QFETCH(qint64, storedDay);
    QFETCH(qint64, storedTime);
    QFETCH(QDate, birthBack);
    QFETCH(QDateTime, drawBack);

    BaseDatabaseFixture f;
    QVERIFY(f.isValid());
    SampleTable table(baseDb());
    SampleInfo info;
    info.BirthDay = birthDay;
    info.DrawTime = drawTime;
    QVERIFY(table.insert(info));
    QCOMPARE(scalar(QString("select BirthDay from E_Sample where Id = %1").arg(info.Id)).toLongLong(), storedDay);
    QCOMPARE(scalar(QString("select DrawTime from E_Sample where Id = %1").arg(info.Id)).toLongLong(), storedTime);
    QList<SampleInfo> rows;
    QVERIFY(table.selectById(info.Id, rows));
    // value(0) gives a default record when the list is empty, where at(0) would stop the program.
    QCOMPARE(rows.value(0).BirthDay, birthBack);
    QCOMPARE(rows.value(0).DrawTime, drawBack);

    // A time stored as -1 by an older version reads as no time as well.
    QVERIFY(Manager_DataBase::exec("update E_Sample set DrawTime = -1", baseDb()));
    rows.clear();
    QVERIFY(table.selectById(info.Id, rows));
    QVERIFY(!rows.value(0).DrawTime.isValid());
}

void TestDatabase::sampleConditions_data()
{
    QTest::addColumn<SampleCondition>("condition");
    QTest::addColumn<QList<int>>("expected");

    // Rows (ids 1 to 6) inserted by the test: see sampleConditions.
    QTest::newRow("empty selects all") << SampleCondition() << QList<int> {1, 2, 3, 4, 5, 6};
    // One object serves several rows: newRow takes a copy of its current state. Fields stay set
    // until the next assignment of SampleCondition(), so a new case inserted between two others
    // inherits what stands before it.
    SampleCondition c;
    c.NoRows = true;
    // The sample number is set as well to show that NoRows wins over the other fields.
    c.SampleNo = "1";
    QTest::newRow("no rows") << c << QList<int>();

    c = SampleCondition();
    // Rows 1 and 2 lie exactly on the two bounds, at 00:00:00 and 23:59:59, so an exclusive
    // comparison on either side would lose one.
    c.OperateFrom = at(5, 0);
    c.OperateTo = QDateTime(QDate(2024, 3, 5), QTime(23, 59, 59));
    QTest::newRow("day, bounds inclusive") << c << QList<int> {1, 2, 3, 4};
    // Both bounds lie outside the times that can be stored. Row 6 has 4294967295 for no time, the
    // highest stored number, and has to stay out however far the upper bound reaches.
    c.OperateFrom = QDateTime(QDate(1900, 1, 1), QTime(0, 0));
    c.OperateTo = QDateTime(QDate(2200, 1, 1), QTime(0, 0));
    QTest::newRow("wide range skips rows without a time") << c << QList<int> {1, 2, 3, 4, 5};

    c = SampleCondition();
    c.StateClear = 1;
    QTest::newRow("not audited") << c << QList<int> {1, 2, 3, 5, 6};
    // StateClear is a set of bits that must all be 0. With 6 (2 and 4) the states 6, 2 and 3 of
    // rows 2, 3 and 4 drop out: 3 & 6 is 2. Rows 1, 5 and 6 have state 0 and remain.
    c.StateClear = 6;
    QTest::newRow("neither printed nor sent") << c << QList<int> {1, 5, 6};

    c = SampleCondition();
    c.Match = 1;
    QTest::newRow("match") << c << QList<int> {1, 2, 4, 5, 6};
    // 0 is a condition of its own and not the sign for "any", so an unset Match needs a different
    // value.
    c.Match = 0;
    QTest::newRow("match 0") << c << QList<int> {3};

    c = SampleCondition();
    c.SampleNo = "1'";
    QTest::newRow("sample number with quote") << c << QList<int> {1, 3};
    c.SampleNo = "1' OR '1'='1";
    QTest::newRow("injection is plain text") << c << QList<int>();
    c = SampleCondition();
    c.Name = "D'Arcy";
    c.BedNo = "B'7";
    QTest::newRow("name and bed") << c << QList<int> {2};
    c = SampleCondition();
    // Row 5 has the patient number P1, which LIKE 'P%' would find; a comparison for equality does
    // not.
    c.PatientNo = "P%";
    QTest::newRow("no pattern matching") << c << QList<int>();

    // The fields are joined with AND: the day leaves rows 1 to 4, StateClear drops 4, Match drops
    // 3 and the sample number drops 2.
    c = SampleCondition();
    c.OperateFrom = at(5, 0);
    c.OperateTo = QDateTime(QDate(2024, 3, 5), QTime(23, 59, 59));
    c.StateClear = 1;
    c.Match = 1;
    c.SampleNo = "1'";
    QTest::newRow("day list of one number") << c << QList<int> {1};
}

void TestDatabase::sampleConditions()
{
    QFETCH(SampleCondition, condition);
    QFETCH(QList<int>, expected);

    BaseDatabaseFixture f;
    QVERIFY(f.isValid());
    SampleTable table(baseDb());
    // The expected ids rest on this order: the fixture starts with an empty table, so the rows get
    // the ids 1 to 6 as they are inserted.
    QList<SampleInfo> rows = {
        sample("1'", at(5, 0, 0), 0, 1), // 1
        sample("2", QDateTime(QDate(2024, 3, 5), QTime(23, 59, 59)), 2 | 4, 1), // 2
        sample("1'", at(5, 12), 2, 0), // 3
        sample("3", at(5, 13), 1 | 2, 1), // 4
        sample("4", at(6, 0), 0, 1), // 5
        sample("5", QDateTime(), 0, 1), // 6: no time
    };
    // Index 1 is the row with id 2, and index 4 below is id 5.
    rows[1].Name = "D'Arcy";
    rows[1].BedNo = "B'7";
    rows[4].PatientNo = "P1";
    for (SampleInfo &info : rows)
        QVERIFY(table.insert(info));

    QCOMPARE(ids(table, condition), expected);
    // A number no count can give, so a call that succeeds without writing the result is noticed.
    int count = -7;
    QVERIFY(table.countWhere(condition, count));
    QCOMPARE(count, expected.size());

    QList<SampleInfo> selected;
    QVERIFY(table.selectWhere(condition, selected));
    QCOMPARE(selected.size(), expected.size());
    // selectWhere has to return the newest row first, by strictly falling Id. With fewer than two
    // rows there is nothing to compare.
    for (int i = 1; i < selected.size(); ++i)
        QVERIFY(selected.at(i - 1).Id > selected.at(i).Id);
}

void TestDatabase::sampleChangesByCondition()
{
    BaseDatabaseFixture f;
    QVERIFY(f.isValid());
    SampleTable table(baseDb());
    SampleInfo a = sample("A'1", at(5, 8));
    SampleInfo b = sample("B", at(5, 9));
    SampleInfo c = sample("A'1", at(6, 9));
    QVERIFY(table.insert(a) && table.insert(b) && table.insert(c));

    SampleCondition none;
    // For changes this matters most: a condition that selects nothing must not turn into a
    // statement without WHERE. The calls succeed and touch no row; the two rows found further down
    // show that deleteWhere(none) removed none of them.
    none.NoRows = true;
    QVERIFY(table.setCheckerWhere("x", none));
    QVERIFY(table.setStateWhere(1, 1, none));
    QVERIFY(table.deleteWhere(none));
    QCOMPARE(scalar("select count(*) from E_Sample where Checker <> '' or State <> 0").toInt(), 0);

    SampleCondition numberA;
    numberA.SampleNo = "A'1";
    QVERIFY(table.setCheckerWhere("O'Neil", numberA));
    QVERIFY(table.setStateWhere(1, 1, numberA));
    // The function takes the time in its stored form, so the caller converts it once; reading the
    // rows back gives the original local time.
    const quint32 printed = SampleTable::toStoredTime(at(7, 10));
    QVERIFY(table.setReportTimeWhere(printed, numberA));
    QList<SampleInfo> rows;
    QVERIFY(table.selectWhere(numberA, rows));
    QCOMPARE(rows.size(), 2);
    for (const SampleInfo &info : rows) {
        QCOMPARE(info.Checker, QString("O'Neil"));
        QCOMPARE(info.State, 1);
        QCOMPARE(info.ReportTime, at(7, 10));
    }
    // The sample with the other number keeps its state, so the condition really limited the
    // update.
    QCOMPARE(scalar(QString("select State from E_Sample where Id = %1").arg(b.Id)).toInt(), 0);

    QVERIFY(table.deleteWhere(numberA));
    QCOMPARE(ids(table, SampleCondition()), QList<int> {b.Id});
}

void TestDatabase::sampleStateAndMatch()
{
    BaseDatabaseFixture f;
    QVERIFY(f.isValid());
    SampleTable table(baseDb());
    SampleInfo a = sample("7", at(5, 8), 0, 1);
    QVERIFY(table.insert(a));

    // With a last argument of 1 the bits are added, so the state goes 0, 1, 3, 7. With 0 the value
    // names the bits that stay: 7 & 6 is 6, and not 1 as it would be if 6 named the bits to clear.
    QVERIFY(table.setState(a.Id, 1, 1));
    QVERIFY(table.setState(a.Id, 2, 1));
    QVERIFY(table.setState(a.Id, 4, 1));
    QVERIFY(table.setState(a.Id, 6, 0)); // clears the audited bit only
    QCOMPARE(scalar("select State from E_Sample").toInt(), 6);
    QVERIFY(table.setChecker(a.Id, "it's me"));
    QVERIFY(table.setReportTime(a.Id, SampleTable::toStoredTime(at(5, 10))));

    const quint32 from = SampleTable::toStoredTime(at(5, 0));
    const quint32 to = SampleTable::toStoredTime(QDateTime(QDate(2024, 3, 5), QTime(23, 59, 59)));
    int id = -1;
    int state = 0;
    QVERIFY(table.findMatched("7", from, to, id, state));
    QCOMPARE(id, a.Id);
    QCOMPARE(state, 6);

    QVERIFY(table.setMatch(a.Id, 0));
    // Set to the values of "nothing found": findMatched returns true when the query ran, and the
    // caller tells a miss by the id still being -1.
    id = -1;
    state = 0;
    QVERIFY(table.findMatched("7", from, to, id, state));
    QCOMPARE(id, -1);
    QCOMPARE(state, 0);
    QVERIFY(table.setMatch(a.Id, 1));
    // to is 23:59:59, so to + 1 is midnight and the range is the whole following day. The row has
    // Match 1 again, so here it is the time alone that excludes it.
    QVERIFY(table.findMatched("7", to + 1, to + 86400, id, state));
    QCOMPARE(id, -1);

    QList<SampleInfo> rows;
    QVERIFY(table.selectById(a.Id, rows));
    QCOMPARE(rows.value(0).Checker, QString("it's me"));
    QCOMPARE(rows.value(0).ReportTime, at(5, 10));
}

// The intake looks up every sample it stores: the look-up walks the rows of
// one sample number and day, not every day that number was measured on.
void TestDatabase::matchLookUpSearchesNumberAndDay()
{
    BaseDatabaseFixture f;
    QVERIFY(f.isValid());
    QSqlQuery query(baseDb());
    // The statement is written out here and not taken from SampleTable, so the two have to be kept
    // in step by hand. EXPLAIN QUERY PLAN reports the chosen index without running the query,
    // which makes the check independent of row counts and timing.
    QVERIFY(query.prepare("explain query plan select Id, State from E_Sample where SampleNo = ? and "
                          "OperateTime >= ? and OperateTime <= ? and Match = 1"));
    query.addBindValue("7");
    query.addBindValue(1);
    query.addBindValue(2);
    QVERIFY(query.exec());
    QStringList plan;
    while (query.next())
        plan << query.value(3).toString();
    // A single step means one index search, with no sort and no second pass. Field 3 of each plan
    // row is its text.
    QCOMPARE(plan.size(), 1);
    QVERIFY2(plan.first().contains(
                 "USING INDEX E_Sample_SampleNo_OperateTime (SampleNo=? AND OperateTime>? AND OperateTime<?)"),
        qPrintable(plan.first()));
}

void TestDatabase::reviewSearchReadsItsIndex_data()
{
    QTest::addColumn<QString>("column");
    QTest::newRow("name") << "Name";
    QTest::newRow("patient number") << "PatientNo";
    QTest::newRow("bed number") << "BedNo";
}

// The Review page's search (a range of days and a typed text) finds its rows
// through the index of the typed column, for its count and for its pages in
// the list's order, not by reading every row of the range. A name, patient
// or bed number, which many samples share, is counted and paged in the index
// alone.
void TestDatabase::reviewSearchReadsItsIndex()
{
    QFETCH(QString, column);
    BaseDatabaseFixture f;
    QVERIFY(f.isValid());
    // The column name is joined into the text because an identifier cannot be bound; it comes from
    // the fixed rows above.
    const QString where = " from E_Sample WHERE OperateTime >= ? AND OperateTime <= ? AND " + column + " = ?";
    for (const QString &statement :
        {"select count(*)" + where, "select Id" + where + " order by Id desc limit ? offset ?"}) {
        QSqlQuery query(baseDb());
        QVERIFY(query.prepare("explain query plan " + statement));
        // The list holds the values for the longer statement. mid cuts it to the number of
        // placeholders: three for the count, five for the page with its limit 100 and offset 0.
        for (const QVariant &value : QVariantList {0, 100, "7", 100, 0}.mid(0, statement.count('?')))
            query.addBindValue(value);
        QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
        QStringList plan;
        while (query.next())
            plan << query.value(3).toString();
        // COVERING means that the index holds every column the statement needs, so the day range
        // is tested inside the index and the table itself is not read.
        QVERIFY2(plan.join('|').contains("COVERING INDEX E_Sample_" + column + " (" + column + "=?)"),
            qPrintable(statement + ": " + plan.join('|')));
        // A TEMP B-TREE would be a sort of all matches before the first page could be given. Its
        // absence shows that the index already delivers the rows of one value in the order of Id.
        QVERIFY2(!plan.join('|').contains("TEMP B-TREE"), qPrintable(statement + ": " + plan.join('|')));
    }
}

void TestDatabase::sampleLatestAndPages()
{
    BaseDatabaseFixture f;
    QVERIFY(f.isValid());
    SampleTable table(baseDb());
    SampleInfo older = sample("9'", at(4, 8));
    older.Name = "old";
    older.ClinicalDiagnosis = "dx";
    SampleInfo newer = sample("9'", at(5, 8));
    newer.Name = "new";
    newer.State = 3;
    // Inserted last, so it has the highest Id, and its missing time is stored as the highest
    // number. The look-up for the latest sample has to pass over it on both counts and return
    // newer.
    SampleInfo untimed = sample("9'", QDateTime());
    untimed.Name = "untimed";
    QVERIFY(table.insert(older) && table.insert(newer) && table.insert(untimed));

    // The whole record is read over the caller's, Id and State included.
    SampleInfo found;
    found.Comment = "stale";
    QVERIFY(table.selectLatestBySampleNo("9'", found));
    QCOMPARE(found.Id, newer.Id);
    QCOMPARE(found.Name, QString("new"));
    QCOMPARE(found.State, 3);
    QCOMPARE(found.Comment, QString(""));

    SampleInfo missing;
    QVERIFY(table.selectLatestBySampleNo("nobody", missing));
    // No match is no error: the call succeeds and the record keeps the Id -1 it was created with.
    QCOMPARE(missing.Id, -1);

    QList<SampleInfo> page;
    // The last two arguments are offset and limit. By falling Id the rows are untimed, newer,
    // older, so skipping one and taking one gives newer.
    QVERIFY(table.selectPageWhere(SampleCondition(), page, 1, 1));
    QCOMPARE(page.size(), 1);
    QCOMPARE(page.at(0).Id, newer.Id);
    QVERIFY(table.selectPageWhere(SampleCondition(), page, 0, 100));
    // Pages are appended, so the one row from before stays at index 0 and the three rows follow
    // it: untimed is at 1 and older, with its diagnosis, at 3.
    QCOMPARE(page.size(), 4);
    QCOMPARE(page.at(1).Id, untimed.Id);
    QCOMPARE(page.at(3).ClinicalDiagnosis, QString("dx"));
    // The offset 3 lies just behind the last of three rows; that gives an empty page and not an
    // error.
    QVERIFY(table.selectPageWhere(SampleCondition(), page, 3, 10));
    QCOMPARE(page.size(), 4);

    // A failed statement leaves the caller's outputs alone.
    QVERIFY(Manager_DataBase::exec("drop table E_Sample", baseDb()));
    int count = 42;
    QVERIFY(!table.countWhere(SampleCondition(), count));
    QCOMPARE(count, 42);
    QVERIFY(!table.selectWhere(SampleCondition(), page));
    QCOMPARE(page.size(), 4);
    SampleInfo fresh;
    QVERIFY(!table.insert(fresh));
    // A failed insert leaves the Id at -1, so the record is not taken for a stored one.
    QCOMPARE(fresh.Id, -1);
}

// Supplies main with an application object and runs the slots of the class. As the class is
// declared in a .cpp file, the output of moc is included below; without it the meta-object would
// be missing at link time.
QTEST_MAIN(TestDatabase)
#include "tst_database.moc"
