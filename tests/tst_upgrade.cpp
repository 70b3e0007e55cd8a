/*
 * Starts real SQLite files through Manager_DataBase and LogTable and checks what they leave on
 * disk. The upgrade tests mostly follow one path: startBase() makes a current base.db,
 * writeOldDatabase() or changeFixture() alters it, a second start runs, and dumps, file bytes and
 * backup files are compared. newColumns() serves both sides, as the list of columns the fixture
 * drops and as the list the upgrade must bring back. A TestProgramDir has to exist before a start,
 * because startBase() takes no path and the tests then look for base.db in that directory. The
 * connection name "Fixture" is reused throughout, so one step has to remove it before the next
 * opens a file.
 */
#include "TestConnections.h"
#include "TestProgramDir.h"
#include "common/SqlScriptMap.h"
#include "database/LogTable.h"
#include "database/Manager_DataBase.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

namespace {
// One column that the older layout lacks, as the upgraded table declares it.
struct NewColumn
{
    QString table;
    QString name;
    QString type;
    QVariant defaultValue; // null: no default
};

// The order of the entries within one table is part of the expectation: upgradesOlderDatabase()
// compares them, in this order, with the last columns of that table. A column added to the upgrade
// has to be entered here at the matching place, or the fixture will not drop it.
QVector<NewColumn> newColumns()
{
    QVector<NewColumn> columns;
    // Appends one entry per name, in the order of the list, all with the same type and default.
    const auto add
        = [&columns](const QString &table, const QStringList &names, const QString &type, const QVariant &value) {
              for (const QString &name : names)
                  columns.append({table, name, type, value});
          };
    const QStringList counts = {"Mon", "Eos", "Bas", "Monper", "Eosper", "Basper"};
    const QStringList pictures = {"DiffChartPix", "BasoChartPix", "DiffDataFileName"};

    add("E_SampleResult", counts, "real", "-1");
    add("E_SampleResult", pictures, "TEXT", QVariant());
    add("E_SampleResult", {"BaseType"}, "INTEGER", "0");
    add("E_SampleResult", {"DeviceType"}, "INTEGER", "3");
    add("E_SampleEdit", counts, "real", "-1");
    add("E_Sample", {"Ward"}, "TEXT", QVariant());
    add("E_Sample", {"BloodPattern"}, "integer", "-1");

    // These 32 stems give 64 columns of E_RefRange, a lower and an upper limit for each.
    const QStringList stems = {"Mon", "Eos", "Bas", "Monper", "Eosper", "Basper", "Aly", "Alyer", "Lic", "Licer",
        "Blast", "Blaster", "NRBC", "NRBCer", "PLTClump", "PLTClumper", "Lip", "Liper", "NLR5", "PLR5", "NeuX", "NeuY",
        "NeuZ", "LymX", "LymY", "LymZ", "MonX", "MonY", "MonZ", "MI", "RDWI", "GKI"};
    // A stem missing from a map gets a limit column without a default. MI, for example, has a
    // lower default of 13.0 but no upper one, and Aly has neither.
    const QMap<QString, QString> lower = {{"Mon", "0.12"}, {"Eos", "0.02"}, {"Bas", "0.0"}, {"Monper", "3.0"},
        {"Eosper", "0.5"}, {"Basper", "0.0"}, {"MI", "13.0"}, {"RDWI", "220.0"}, {"GKI", "65.0"}};
    const QMap<QString, QString> upper
        = {{"Mon", "1.2"}, {"Eos", "0.5"}, {"Bas", "0.1"}, {"Monper", "12.0"}, {"Eosper", "5.0"}, {"Basper", "1.0"}};
    // Two loops rather than one, because the table holds the whole run of lower limits first:
    // Mon_Lower to GKI_Lower, then Mon_Upper to GKI_Upper.
    for (const QString &stem : stems)
        add("E_RefRange", {stem + "_Lower"}, "real", lower.contains(stem) ? QVariant(lower[stem]) : QVariant());
    for (const QString &stem : stems)
        add("E_RefRange", {stem + "_Upper"}, "real", upper.contains(stem) ? QVariant(upper[stem]) : QVariant());

    // The percentage columns come first in this table, so the list counts, which has them last,
    // cannot be used here.
    add("E_QcLjResult", {"Monper", "Eosper", "Basper", "Mon", "Eos", "Bas"}, "real", "-1");
    add("E_QcLjResult", pictures, "TEXT", QVariant());
    add("E_QcLjResult", {"BaseType"}, "INTEGER", "0");
    add("E_QcLjResult", {"DeviceType"}, "INTEGER", "3");
    add("E_QcLjEdit", {"Monper", "Eosper", "Basper"}, "real", "-1");
    return columns;
}

// Clears connections on entry and on every way out of a test. QVERIFY and QCOMPARE return from the
// test function when they fail, so a cleanup written only at its end would be skipped and the next
// test would meet open connections. Copying is disabled because the end of a copy would run the
// cleanup while the test still works.
class ConnectionGuard
{
public:
    ConnectionGuard() { removeTestConnections({QStringLiteral("Fixture")}); }
    ~ConnectionGuard() { removeTestConnections({QStringLiteral("Fixture")}); }
    ConnectionGuard(const ConnectionGuard &) = delete;
    ConnectionGuard &operator=(const ConnectionGuard &) = delete;
};

// Opens the file under the fixed connection name "Fixture". The result of open() is not reported
// here; a caller that needs it asks isOpen(), as changeFixture() does. SQLite creates a file that
// does not exist, so a wrong path shows up as an empty database.
QSqlDatabase openFixture(const QString &path)
{
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "Fixture");
    db.setDatabaseName(path);
    db.open();
    return db;
}

// Logs the statement with the driver's error, so that a fixture that fails to build names the SQL
// at fault and not just a false QVERIFY.
bool run(QSqlDatabase db, const QString &sql)
{
    QSqlQuery query(db);
    if (query.exec(sql))
        return true;
    qWarning() << sql << query.lastError().text();
    return false;
}

// A statement that fails gives the same empty list as one that finds nothing, so a comparison
// proves something only if rows are expected.
QList<QVariantList> rows(QSqlDatabase db, const QString &sql)
{
    QList<QVariantList> all;
    QSqlQuery query(db);
    if (!query.exec(sql))
        return all;
    while (query.next()) {
        QVariantList row;
        // SQL NULL as an invalid value, whatever type the driver gives it.
        for (int i = 0; i < query.record().count(); ++i)
            row << (query.value(i).isNull() ? QVariant() : query.value(i));
        all << row;
    }
    return all;
}

// Name, declared type (in capitals, as SQLite reports the standard ones) and
// default of every column, in table order.
QList<QVariantList> columnsOf(QSqlDatabase db, const QString &table)
{
    QList<QVariantList> columns;
    // table_info returns cid, name, type, notnull, dflt_value and pk, hence the indexes 1, 2 and
    // 4.
    for (const QVariantList &row : rows(db, QStringLiteral("PRAGMA table_info(%1)").arg(table)))
        columns << QVariantList {row[1], row[2].toString().toUpper(), row[4]};
    return columns;
}

// The schema and every row of the database file, each value with its type.
QStringList dump(const QString &path)
{
    QStringList lines;
    {
        QSqlDatabase db = openFixture(path);
        QStringList tables;
        // Sorting by type and name makes the result independent of the order of creation. The root
        // page is left out, so a table or index that merely moved within the file does not count
        // as a change.
        for (const QVariantList &row :
            rows(db, "select type, name, tbl_name, sql from sqlite_master order by type, name")) {
            QStringList fields;
            for (const QVariant &v : row)
                fields << v.toString();
            lines << fields.join('|');
            // Only tables are read for rows; indexes and triggers contribute just their schema
            // line.
            if (row[0] == "table")
                tables << row[1].toString();
        }
        for (const QString &table : qAsConst(tables)) {
            for (const QVariantList &row : rows(db, QStringLiteral("select * from \"%1\" order by rowid").arg(table))) {
                QStringList values;
                // The type name tells values apart that print alike: the integer 1 becomes
                // "qlonglong:1" and the text 1 becomes "QString:1". A row line begins with its
                // table name and a schema line with "table|", "index|" or "trigger|", which is
                // what the "^E_" filters of the tests rely on.
                for (const QVariant &v : row)
                    values << (v.isNull() ? QStringLiteral("NULL") : QString(v.typeName()) + ':' + v.toString());
                lines << table + ": " + values.join('|');
            }
        }
        db.close();
    }
    // Qt wants no QSqlDatabase handle or query left on a connection that is removed, so the block
    // above ends their lifetime first.
    QSqlDatabase::removeDatabase("Fixture");
    return lines;
}

// An unreadable file gives an empty array, and two of those compare equal; upgradesOlderDatabase()
// therefore checks that its reference is not empty.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList backups(const TestProgramDir &dir)
{
    // The pattern requires the underscore, so base.db itself is not counted.
    return QDir(dir.path()).entryList({"base_*.db"}, QDir::Files);
}

// Starts the base database the way the program does; closes it again.
bool startBase()
{
    // Removing connections first makes the start open the file anew. Removing them afterwards
    // releases the file, so that the test can reopen it or compare its bytes.
    removeTestConnections({QStringLiteral("Fixture")});
    Manager_DataBase manager;
    const bool ok = manager.initBaseDatabase();
    removeTestConnections({QStringLiteral("Fixture")});
    return ok;
}

// Runs statements on base.db through a connection of its own.
bool changeFixture(const TestProgramDir &dir, const QStringList &statements)
{
    bool ok = true;
    {
        QSqlDatabase db = openFixture(dir.filePath("/base.db"));
        ok = db.isOpen();
        // After the first failure the rest are skipped. There is no transaction around the list,
        // so statements that already ran stay in the file.
        for (const QString &statement : statements)
            ok = ok && run(db, statement);
        db.close();
    }
    removeTestConnections({QStringLiteral("Fixture")});
    return ok;
}

// Writes base.db of the older layout: the current tables without the columns
// the upgrade adds and without patient field 18, with changed unit and
// flag-rule settings and one stored sample with its result, edit and QC rows.
bool writeOldDatabase(const TestProgramDir &dir)
{
    if (!startBase())
        return false;
    QStringList statements;
    // SQLite refuses to drop a column that an index, trigger or view uses. If one is ever defined
    // on an added column, this list must remove it before the column.
    for (const NewColumn &column : newColumns())
        statements << QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(column.table, column.name);
    // These changes make a reset visible from several sides: a unit row altered, another missing,
    // a flag rule with another value, and rule 99, which has to disappear. The stored sample rows
    // show that existing data survives and reads the new defaults.
    statements << QStringList {
        "delete from E_PatientInfoSetting where ID = 18",
        "update E_ParaUnit set CurrentIndex = 1, IsShow = 0 where ParaID = 0",
        "delete from E_ParaUnit where ParaID = 54",
        "update E_FlagWarning set Value = 3.0 where ID = 0",
        "insert into E_FlagWarning values (99, 0, 0, 1, 1.0)",
        "insert into E_Sample(SampleNo, Name) values ('17', 'Old')",
        "insert into E_SampleResult(SampleId, Wbc, ValueFlag) values (1, 5.5, '22222222222222222222222')",
        "insert into E_SampleEdit(SampleId, Wbc) values (1, 5.6)",
        "insert into E_QcLjResult(LjId, Wbc) values (1, 6.5)",
        "insert into E_QcLjEdit(LjId, Wbc) values (1, 6.6)",
    };
    return changeFixture(dir, statements);
}

// Everything derives from n, so a test can rebuild the entry it expects to read back. For n = 3
// the time is 14:22:03.125 and Count is 30. Since n is used as the seconds, it must stay within 0
// to 59. The milliseconds and the accented letter reveal a loss of precision or encoding in
// storage.
LogInfo logEntry(int n)
{
    LogInfo entry;
    entry.DateTime = QDateTime(QDate(2024, 3, 5), QTime(14, 22, n, 125));
    entry.Operator = QStringLiteral("admin");
    entry.Summary = QStringLiteral("summary %1").arg(n);
    entry.Count = n * 10;
    entry.Detail = QStringLiteral("détail %1").arg(n);
    return entry;
}

const QStringList kLogTables = {"E_LogError", "E_LogMaintain", "E_LogOther", "E_LogPara"};
} // namespace

// The upgrade of an older base database and the log tables.
class TestUpgrade : public QObject
{
    Q_OBJECT

private slots:
    void upgradesOlderDatabase();
    void leavesCurrentDatabaseAlone();
    // Qt Test calls a slot ending in _data first and then runs the slot of the same name once per
    // row it added.
    void failureRollsBack_data();
    void failureRollsBack();
    void failedCommitRollsBack();
    void addsOnlyMissingParts();
    void addsMissingIndexes_data();
    void addsMissingIndexes();
    void remakesIndexOfAnotherDefinition_data();
    void remakesIndexOfAnotherDefinition();
    void countsSampleRowsPerIdBlock_data();
    void countsSampleRowsPerIdBlock();

    void logInsertsGoToTheirTable_data();
    void logInsertsGoToTheirTable();
    void logPagesNewestFirst();
    void logFailedQueriesLeaveResults();
    void logRefusesForeignTables_data();
    void logRefusesForeignTables();
};

void TestUpgrade::upgradesOlderDatabase()
{
    ConnectionGuard guard;
    TestProgramDir dir;
    QVERIFY(writeOldDatabase(dir));
    // Read before the start, because this is what the backup must equal byte for byte.
    const QByteArray oldBytes = fileBytes(dir.filePath("/base.db"));
    QVERIFY(!oldBytes.isEmpty());

    QDateTime before = QDateTime::currentDateTime();
    // The backup name carries whole seconds. Without cutting the milliseconds, a start at
    // 14:22:05.700 would be stamped 14:22:05 and seem to lie before the test began.
    before.setTime(QTime(before.time().hour(), before.time().minute(), before.time().second()));
    QVERIFY(startBase());
    const QDateTime after = QDateTime::currentDateTime();

    // One backup, a byte copy of the older file, stamped with the upgrade time.
    const QStringList saved = backups(dir);
    QCOMPARE(saved.size(), 1);
    const QRegularExpressionMatch name
        = QRegularExpression("^base_(\\d{4}-\\d\\d-\\d\\d_\\d{6})\\.db$").match(saved.first());
    QVERIFY2(name.hasMatch(), qPrintable(saved.first()));
    const QDateTime stamp = QDateTime::fromString(name.captured(1), "yyyy-MM-dd_hhmmss");
    QVERIFY(stamp >= before && stamp <= after);
    QCOMPARE(fileBytes(dir.filePath("/" + saved.first())), oldBytes);

    {
        QSqlDatabase db = openFixture(dir.filePath("/base.db"));

        // Every added column sits at the end of its table, in order, with its
        // declared type and default.
        const QVector<NewColumn> expected = newColumns();
        for (const QString table :
            {"E_SampleResult", "E_SampleEdit", "E_Sample", "E_RefRange", "E_QcLjResult", "E_QcLjEdit"}) {
            QList<QVariantList> wanted;
            for (const NewColumn &column : expected) {
                if (column.table == table)
                    wanted << QVariantList {column.name, column.type.toUpper(), column.defaultValue};
            }
            const QList<QVariantList> columns = columnsOf(db, table);
            // At least one column must precede the added ones; otherwise the comparison of the
            // tail below would say nothing about their position.
            QVERIFY(columns.size() > wanted.size());
            // For E_Sample, with two added columns, this takes the last two of the table and
            // expects Ward and then BloodPattern.
            QCOMPARE(columns.mid(columns.size() - wanted.size()), wanted);
        }

        // Existing rows read the defaults of the added columns.
        QCOMPARE(rows(db,
                     "select Wbc, Mon, Eos, Bas, Monper, Eosper, Basper, BaseType, DeviceType, DiffChartPix "
                     "from E_SampleResult"),
            QList<QVariantList>({{5.5, -1, -1, -1, -1, -1, -1, 0, 3, QVariant()}}));
        QCOMPARE(rows(db, "select Wbc, Mon, Basper from E_SampleEdit"), QList<QVariantList>({{5.6, -1, -1}}));
        QCOMPARE(
            rows(db, "select Name, Ward, BloodPattern from E_Sample"), QList<QVariantList>({{"Old", QVariant(), -1}}));
        QCOMPARE(rows(db, "select Wbc, Monper, Bas, DeviceType, BaseType from E_QcLjResult"),
            QList<QVariantList>({{6.5, -1, -1, 3, 0}}));
        QCOMPARE(
            rows(db, "select Wbc, Monper, Eosper, Basper from E_QcLjEdit"), QList<QVariantList>({{6.6, -1, -1, -1}}));
        // Covers the possible mixes of limits: Mon has defaults for both, Aly_Lower has none, and
        // MI has only the lower one.
        QCOMPARE(
            rows(db, "select Mon_Lower, Mon_Upper, Aly_Lower, MI_Lower, MI_Upper from E_RefRange where RefRangeID = 1"),
            QList<QVariantList>({{0.12, 1.2, QVariant(), 13.0, QVariant()}}));

        // Patient field 18 is added; units and flag rules are reset.
        QCOMPARE(rows(db, "select * from E_PatientInfoSetting where ID = 18"), QList<QVariantList>({{18, 1, 1, 18}}));
        QList<QVariantList> units;
        // The expected row follows from its number. Parameters 0 to 8 have unit category 0, 9 to
        // 19 category 1, 20 to 26 category 2 and 27 to 54 category 3; 2, 8 and everything from 27
        // on are hidden. So n = 8 gives {8, 0, 0, 0, 0} and n = 20 gives {20, 0, 1, 0, 2}.
        for (int n = 0; n < 55; ++n) {
            const bool hidden = n == 2 || n == 8 || n >= 27;
            const int category = n >= 27 ? 3 : n >= 20 ? 2 : n >= 9 ? 1 : 0;
            units << QVariantList {n, 0, hidden ? 0 : 1, 0, category};
        }
        QCOMPARE(
            rows(db, "select ParaID, CurrentIndex, IsShow, ParaCategory, UnitCategory from E_ParaUnit order by rowid"),
            units);
        const QList<QVariantList> flags = {{0, 0, 0, 1, 2.5}, {1, 0, 0, 0, 18.0}, {2, 0, 1, 1, 0.8}, {3, 0, 1, 0, 4.0},
            {4, 0, 2, 0, 1.8}, {5, 0, 3, 0, 1.5}, {6, 0, 4, 0, 0.7}, {7, 0, 5, 0, 0.2}, {8, 0, 6, 1, 1.0},
            {9, 0, 6, 0, 11.0}, {10, 0, -1, -1, -1}, {11, 1, 13, 0, 6.5}, {12, 1, 16, 1, 70.0}, {13, 1, 16, 0, 110.0},
            {14, 1, 14, 1, 90.0}, {15, 1, 18, 0, 380.0}, {16, 2, 21, 1, 60.0}, {17, 2, 21, 0, 600.0}};
        // Comparing the whole table also proves that the extra rule 99 of the fixture is gone and
        // that rule 0 is back at 2.5 from 3.0.
        QCOMPARE(rows(db, "select ID, FlagCategory, ParaID, IsUpper, Value from E_FlagWarning order by ID"), flags);
        db.close();
    }
    removeTestConnections({QStringLiteral("Fixture")});

    // The next start finds the current layout and changes nothing.
    const QStringList upgraded = dump(dir.filePath("/base.db"));
    QVERIFY(startBase());
    QCOMPARE(dump(dir.filePath("/base.db")), upgraded);
    QCOMPARE(backups(dir), saved);
}

void TestUpgrade::leavesCurrentDatabaseAlone()
{
    ConnectionGuard guard;
    TestProgramDir dir;
    QVERIFY(startBase());
    // Settings a reset would overwrite.
    QVERIFY(changeFixture(dir,
        {"update E_ParaUnit set CurrentIndex = 1 where ParaID = 0", "delete from E_FlagWarning where ID = 17",
            "delete from E_PatientInfoSetting where ID = 18"}));
    const QStringList before = dump(dir.filePath("/base.db"));
    // Stricter than the dump: SQLite counts changes in the file header, so even a write that
    // leaves the same content alters the bytes.
    const QByteArray bytes = fileBytes(dir.filePath("/base.db"));

    QVERIFY(startBase());
    QCOMPARE(dump(dir.filePath("/base.db")), before);
    QCOMPARE(fileBytes(dir.filePath("/base.db")), bytes);
    QVERIFY(backups(dir).isEmpty());
}

void TestUpgrade::failureRollsBack_data()
{
    // Each trigger stops the upgrade at a different place. RAISE(ABORT) undoes only the statement
    // that fired it and leaves the transaction open, so the file can match its earlier state only
    // if the upgrade itself rolls back what it did before.
    QTest::addColumn<QString>("trigger");

    QTest::newRow("first statement") << "CREATE TRIGGER Fail BEFORE INSERT ON E_PatientInfoSetting "
                                        "BEGIN SELECT RAISE(ABORT, 'forced'); END";
    QTest::newRow("unit reset") << "CREATE TRIGGER Fail BEFORE DELETE ON E_ParaUnit "
                                   "BEGIN SELECT RAISE(ABORT, 'forced'); END";
    // The condition lets rules 0 to 16 through, so the failure comes when nearly all the work is
    // done.
    QTest::newRow("last flag rule") << "CREATE TRIGGER Fail BEFORE INSERT ON E_FlagWarning WHEN NEW.ID = 17 "
                                       "BEGIN SELECT RAISE(ABORT, 'forced'); END";
}

void TestUpgrade::failureRollsBack()
{
    QFETCH(QString, trigger);
    ConnectionGuard guard;
    TestProgramDir dir;
    QVERIFY(writeOldDatabase(dir));
    QVERIFY(changeFixture(dir, {trigger}));
    // Taken after the trigger is created, since the dump includes the schema and so the trigger as
    // well.
    const QStringList before = dump(dir.filePath("/base.db"));

    QVERIFY(!startBase());
    QCOMPARE(dump(dir.filePath("/base.db")), before);
    // The backup of the failed attempt stays.
    QCOMPARE(backups(dir).size(), 1);
}

void TestUpgrade::failedCommitRollsBack()
{
    ConnectionGuard guard;
    TestProgramDir dir;
    QVERIFY(writeOldDatabase(dir));
    // A deferred foreign key lets every statement run and fails the commit.
    QVERIFY(changeFixture(dir,
        {"CREATE TABLE FlagParent (ID INTEGER PRIMARY KEY)", "DROP TABLE E_FlagWarning",
            "CREATE TABLE E_FlagWarning (ID INTEGER PRIMARY KEY, FlagCategory INTEGER REFERENCES FlagParent(ID) "
            "DEFERRABLE INITIALLY DEFERRED, ParaID INTEGER, IsUpper INTEGER, Value REAL)"}));
    const QStringList before = dump(dir.filePath("/base.db"));

    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "BaseDB");
        db.setDatabaseName(dir.filePath("/base.db"));
        QVERIFY(db.open());
        // SQLite enforces foreign keys per connection, not per file. This is why the test opens
        // the connection itself and calls upgradeBaseDatabase() directly: a setting made through
        // another connection would have no effect.
        QVERIFY(run(db, "PRAGMA foreign_keys = ON"));
        // Has to be announced before the call. Qt Test then swallows the warning, and fails the
        // test if it does not appear.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("commit failed"));
        Manager_DataBase manager;
        QVERIFY(!manager.upgradeBaseDatabase(db));
        db.close();
    }
    removeTestConnections({QStringLiteral("Fixture")});
    QCOMPARE(dump(dir.filePath("/base.db")), before);
}

void TestUpgrade::addsOnlyMissingParts()
{
    ConnectionGuard guard;
    TestProgramDir dir;
    QVERIFY(writeOldDatabase(dir));
    // Left over from an interrupted older upgrade or made by hand; "eos"
    // differs from "Eos" in letter case only, which SQLite takes as the same.
    QVERIFY(changeFixture(dir,
        {"ALTER TABLE E_SampleResult ADD COLUMN Mon real DEFAULT -1",
            "ALTER TABLE E_SampleResult ADD COLUMN DiffChartPix TEXT", "ALTER TABLE E_SampleEdit ADD COLUMN eos real",
            "ALTER TABLE E_Sample ADD COLUMN BloodPattern integer DEFAULT -1",
            "ALTER TABLE E_RefRange ADD COLUMN GKI_Upper real", "ALTER TABLE E_QcLjEdit ADD COLUMN Monper real",
            "ALTER TABLE E_QcLjEdit ADD COLUMN Eosper real", "ALTER TABLE E_QcLjEdit ADD COLUMN Basper real",
            "INSERT INTO E_PatientInfoSetting VALUES (18, 0, 1, 18)"}));

    QVERIFY(startBase());
    // A partly upgraded layout still counts as an older one and is backed up.
    QCOMPARE(backups(dir).size(), 1);

    {
        QSqlDatabase db = openFixture(dir.filePath("/base.db"));
        for (const NewColumn &column : newColumns()) {
            // Only presence is checked, not type or default, because columns made by hand, such as
            // "eos" without a default, are kept as they are. The comparison ignores case so that
            // "eos" counts as Eos.
            int found = 0;
            for (const QVariantList &existing : columnsOf(db, column.table))
                found += existing[0].toString().compare(column.name, Qt::CaseInsensitive) == 0 ? 1 : 0;
            QVERIFY2(found == 1, qPrintable(column.table + "." + column.name));
        }
        // The operator's choice for field 18 stays.
        QCOMPARE(rows(db, "select * from E_PatientInfoSetting where ID = 18"), QList<QVariantList>({{18, 0, 1, 18}}));
        QCOMPARE(rows(db, "select count(*) from E_ParaUnit"), QList<QVariantList>({{55}}));
        QCOMPARE(rows(db, "select count(*) from E_FlagWarning"), QList<QVariantList>({{18}}));
        db.close();
    }
    removeTestConnections({QStringLiteral("Fixture")});

    // With the gaps filled, the layout is taken as current, so no second backup appears.
    QVERIFY(startBase());
    QCOMPARE(backups(dir).size(), 1);
}

void TestUpgrade::addsMissingIndexes_data()
{
    QTest::addColumn<bool>("olderLayout");
    QTest::addColumn<bool>("failing");

    // There is no failing row for the current layout: the forced failure sits on the reset of
    // E_ParaUnit, which runs only in the layout upgrade.
    QTest::newRow("current layout") << false << false;
    QTest::newRow("older layout") << true << false;
    QTest::newRow("failing upgrade") << true << true;
}

// A database made before some of the indexes of the table scripts gets them
// at the next start, once, with the same definitions as a new database.
void TestUpgrade::addsMissingIndexes()
{
    QFETCH(bool, olderLayout);
    QFETCH(bool, failing);
    ConnectionGuard guard;
    const QString indexes = "select name, tbl_name, sql from sqlite_master where type = 'index' order by name";
    QList<QVariantList> fresh;
    {
        // The reference database gets a program directory of its own, in a block, so that it is
        // gone before the directory of the actual test is set up.
        TestProgramDir dir;
        QVERIFY(startBase());
        fresh = rows(openFixture(dir.filePath("/base.db")), indexes);
        removeTestConnections({QStringLiteral("Fixture")});
    }
    // Guards the comparison below: with an empty list nothing would be dropped and the test would
    // pass without testing.
    QVERIFY(fresh.size() >= 10);

    TestProgramDir dir;
    QVERIFY(olderLayout ? writeOldDatabase(dir) : startBase());
    QStringList drops;
    // The names come from the database itself, so an index added to the scripts is covered without
    // a change here. This needs indexes made by CREATE INDEX; SQLite does not let the automatic
    // ones of UNIQUE or PRIMARY KEY constraints be dropped.
    for (const QVariantList &index : qAsConst(fresh))
        drops << "DROP INDEX " + index[0].toString();
    drops << "insert into E_Sample(SampleNo, State) values ('5', 2)";
    if (failing)
        drops << "CREATE TRIGGER Fail BEFORE DELETE ON E_ParaUnit BEGIN SELECT RAISE(ABORT, 'forced'); END";
    QVERIFY(changeFixture(dir, drops));
    const QStringList before = dump(dir.filePath("/base.db"));

    QCOMPARE(startBase(), !failing);
    if (failing) {
        // The dump lists indexes too, so equality means the failed start left none of them behind.
        QCOMPARE(dump(dir.filePath("/base.db")), before);
        return;
    }
    QCOMPARE(rows(openFixture(dir.filePath("/base.db")), indexes), fresh);
    removeTestConnections({QStringLiteral("Fixture")});
    // Only the layout upgrade makes a backup.
    QCOMPARE(backups(dir).size(), olderLayout ? 1 : 0);

    // The rows are those of before; a second start writes nothing.
    if (!olderLayout) {
        // The filter keeps the row lines and leaves out the schema lines, which now differ by the
        // indexes made again. With the older layout the rows gain columns, so there they cannot be
        // compared this way.
        QStringList tableLines = before.filter(QRegularExpression("^E_"));
        QCOMPARE(dump(dir.filePath("/base.db")).filter(QRegularExpression("^E_")), tableLines);
    }
    const QByteArray bytes = fileBytes(dir.filePath("/base.db"));
    QVERIFY(startBase());
    QCOMPARE(fileBytes(dir.filePath("/base.db")), bytes);
}

void TestUpgrade::remakesIndexOfAnotherDefinition_data()
{
    QTest::addColumn<QString>("definition"); // E_Sample_Name as the database has it
    QTest::addColumn<bool>("remade");

    QTest::newRow("made by an older script") << "CREATE INDEX E_Sample_Name ON E_Sample (Name)" << true;
    // SQLite stores the definition largely as it was typed, so this row differs from the script in
    // letter case and spacing while naming the same columns in the same order. A plain comparison
    // of text would make the index anew at the next start.
    QTest::newRow("the same written otherwise")
        << "create index e_sample_name on E_Sample(Name,Id,  OperateTime)" << false;
}

// An index the database has under a name of the table scripts, with another
// definition, is made anew at the next start as a new database has it; one
// that differs only in how it is written is left alone.
void TestUpgrade::remakesIndexOfAnotherDefinition()
{
    QFETCH(QString, definition);
    QFETCH(bool, remade);
    ConnectionGuard guard;
    TestProgramDir dir;
    QVERIFY(startBase());
    // The name is compared exactly, so this finds the index under the script's spelling and not as
    // "e_sample_name". That row of the data returns before the query is used again.
    const QString index = "select sql from sqlite_master where type = 'index' and name = 'E_Sample_Name'";
    const QList<QVariantList> fresh = rows(openFixture(dir.filePath("/base.db")), index);
    removeTestConnections({QStringLiteral("Fixture")});
    QVERIFY(changeFixture(dir,
        {"DROP INDEX E_Sample_Name", definition, "insert into E_Sample(SampleNo, Name) values ('5', 'Wang Fang')"}));
    const QByteArray bytes = fileBytes(dir.filePath("/base.db"));
    const QStringList before = dump(dir.filePath("/base.db"));

    QVERIFY(startBase());
    if (!remade) {
        // Equal bytes show that the index was not even dropped and made again with the same
        // result.
        QCOMPARE(fileBytes(dir.filePath("/base.db")), bytes);
        return;
    }
    QCOMPARE(rows(openFixture(dir.filePath("/base.db")), index), fresh);
    removeTestConnections({QStringLiteral("Fixture")});
    QCOMPARE(
        dump(dir.filePath("/base.db")).filter(QRegularExpression("^E_")), before.filter(QRegularExpression("^E_")));
    // Making an index anew is not a layout upgrade, so it leaves no backup.
    QVERIFY(backups(dir).isEmpty());
    const QByteArray upgraded = fileBytes(dir.filePath("/base.db"));
    QVERIFY(startBase());
    QCOMPARE(fileBytes(dir.filePath("/base.db")), upgraded);
}

void TestUpgrade::countsSampleRowsPerIdBlock_data()
{
    QTest::addColumn<QStringList>("changes"); // made to a started database before the next start
    QTest::addColumn<int>("blocks");

    QTest::newRow("kept") << QStringList() << 3;
    // The triggers go before the table, as they would otherwise make the inserts fail on the
    // missing E_SampleBlock. Ids 5000 and 5001 fall into block 4, since 5000 >> 10 is 4, and bring
    // the blocks to four; 1600 lies in block 1 and is free because the fixture deleted it.
    QTest::newRow("missing") << QStringList {"DROP TRIGGER E_SampleBlock_Insert", "DROP TRIGGER E_SampleBlock_Delete",
        "DROP TRIGGER E_SampleBlock_Move", "DROP TABLE E_SampleBlock",
        "insert into E_Sample (Id, SampleNo) values (5000, 'x'), (5001, 'y'), (1600, 'z')"}
                             << 4;
    // With its trigger gone, the delete leaves blocks 0 and 1 counted too high. The table is still
    // there, so finding it is not enough: the start has to count again.
    QTest::newRow("a trigger missing, the counts stale")
        << QStringList {"DROP TRIGGER E_SampleBlock_Delete", "delete from E_Sample where Id in (2, 3, 1030)"} << 3;
}

// The count of the sample rows per block of Ids matches the rows after the
// start, whether it was there, missing or left stale, and the triggers then
// keep it as rows are added, deleted or given another Id.
void TestUpgrade::countsSampleRowsPerIdBlock()
{
    QFETCH(QStringList, changes);
    QFETCH(int, blocks);
    ConnectionGuard guard;
    TestProgramDir dir;
    QVERIFY(startBase());
    // Leaves 1023 rows in block 0 (Ids 1 to 1023), 923 in block 1 (1024 to 2047 without the 101
    // deleted ones) and 53 in block 2 (2048 to 2100).
    QVERIFY(changeFixture(dir,
        {"with recursive n(i) as (select 1 union all select i + 1 from n where i < 2100) "
         "insert into E_Sample (Id, SampleNo) select i, 'S' || i from n",
            "delete from E_Sample where Id between 1500 and 1600"}));
    QVERIFY(changeFixture(dir, changes));
    QVERIFY(startBase());

    // A block whose last row went may remain with a count of 0, while the grouped query cannot
    // list it, hence the condition on Rows.
    const QString counts = "select Block, Rows from E_SampleBlock where Rows > 0 order by Block";
    const QString expected = "select Id >> 10, count(*) from E_Sample group by Id >> 10 order by 1";
    {
        QSqlDatabase db = openFixture(dir.filePath("/base.db"));
        QCOMPARE(rows(db, counts), rows(db, expected));
        QCOMPARE(rows(db, counts).size(), blocks);
        // One change per trigger. The delete crosses the border between blocks 0 and 1 at Id 1024,
        // so both counts must fall, and the update moves a row from block 0 to block 8, as 9000 >>
        // 10 is 8.
        for (const QString &change : QStringList {"insert into E_Sample (SampleNo) values ('new')",
                 "delete from E_Sample where Id between 1000 and 1100", "update E_Sample set Id = 9000 where Id = 7"}) {
            QVERIFY(run(db, change));
            // Compared after every single change, so that two errors cannot cancel each other out.
            QCOMPARE(rows(db, counts), rows(db, expected));
        }
        db.close();
    }
    removeTestConnections({QStringLiteral("Fixture")});
    // Once made, a start leaves it alone.
    const QByteArray bytes = fileBytes(dir.filePath("/base.db"));
    QVERIFY(startBase());
    QCOMPARE(fileBytes(dir.filePath("/base.db")), bytes);
}

void TestUpgrade::logInsertsGoToTheirTable_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("table");

    QTest::newRow("error") << 0 << "E_LogError";
    QTest::newRow("para") << 1 << "E_LogPara";
    QTest::newRow("maintain") << 2 << "E_LogMaintain";
    QTest::newRow("other") << 3 << "E_LogOther";
}

void TestUpgrade::logInsertsGoToTheirTable()
{
    QFETCH(int, kind);
    QFETCH(QString, table);
    ConnectionGuard guard;
    TestProgramDir dir;
    QVERIFY(Manager_DataBase().initLogDatabase());

    LogTable log(Manager_DataBase::getDatabase(LOG_DATABASE));
    // The insert methods differ only in the table they write to, so the kind picks the method and
    // the data row names the table it must reach.
    const bool inserted = kind == 0 ? log.insertError(logEntry(1))
        : kind == 1                 ? log.insertPara(logEntry(1))
        : kind == 2                 ? log.insertMaintain(logEntry(1))
                                    : log.insertOther(logEntry(1));
    QVERIFY(inserted);
    for (const QString &name : kLogTables) {
        // Starts at a value no table can have, so a count() that succeeds without setting it is
        // noticed.
        int count = -1;
        QVERIFY(log.count(count, name));
        QCOMPARE(count, name == table ? 1 : 0);
    }
}

void TestUpgrade::logPagesNewestFirst()
{
    ConnectionGuard guard;
    TestProgramDir dir;
    QVERIFY(Manager_DataBase().initLogDatabase());
    LogTable log(Manager_DataBase::getDatabase(LOG_DATABASE));
    const QString table = "E_LogMaintain";

    int count = -1;
    QVERIFY(log.count(count, table));
    QCOMPARE(count, 0);
    for (int n = 1; n <= 5; ++n)
        QVERIFY(log.insert(logEntry(n), table));
    QVERIFY(log.count(count, table));
    QCOMPARE(count, 5);

    // Pages of two entries at the offsets 0, 2, 4 and 6. The third is only partly filled and the
    // last lies beyond the end, which must succeed with an empty result.
    const QList<QList<int>> pages = {{5, 4}, {3, 2}, {1}, {}};
    for (int p = 0; p < pages.size(); ++p) {
        // Holds one entry beforehand, so a selectPage() that appends, or leaves the vector alone
        // when nothing is found, gives the wrong size.
        QVector<LogInfo> page(1);
        QVERIFY(log.selectPage(p * 2, 2, page, table));
        QCOMPARE(page.size(), pages[p].size());
        for (int i = 0; i < page.size(); ++i) {
            const LogInfo want = logEntry(pages[p][i]);
            // Works because the table began empty: the entries are numbered from 1 in the order of
            // insertion, so the ID equals n.
            QCOMPARE(page[i].ID, pages[p][i]);
            QCOMPARE(page[i].DateTime, want.DateTime);
            QCOMPARE(page[i].Operator, want.Operator);
            QCOMPARE(page[i].Summary, want.Summary);
            QCOMPARE(page[i].Count, want.Count);
            QCOMPARE(page[i].Detail, want.Detail);
        }
    }

    QVERIFY(log.clear(table));
    QVERIFY(log.count(count, table));
    QCOMPARE(count, 0);
}

void TestUpgrade::logFailedQueriesLeaveResults()
{
    ConnectionGuard guard;
    TestProgramDir dir;
    // The log database never opened: every operation fails.
    LogTable log(QSqlDatabase::database("LogDB", false));
    // The 7 and the single page entry are marks: after a failed call they must be unchanged, so a
    // caller keeps what it had.
    int count = 7;
    QVector<LogInfo> page(1);
    QVERIFY(!log.insertError(logEntry(1)));
    QVERIFY(!log.count(count, "E_LogError"));
    QCOMPARE(count, 7);
    QVERIFY(!log.selectPage(0, 10, page, "E_LogError"));
    QCOMPARE(page.size(), 1);
    QVERIFY(!log.clear("E_LogError"));
}

void TestUpgrade::logRefusesForeignTables_data()
{
    QTest::addColumn<QString>("table");

    QTest::newRow("other table") << "Other";
    // SQLite ignores case in table names and would find E_LogPara, so a refusal has to come from
    // an exact comparison of the name.
    QTest::newRow("letter case") << "e_logpara";
    // Begins with a permitted name, so a check of the beginning alone would let it through.
    QTest::newRow("statement") << "E_LogPara where 1; delete from E_LogPara";
    QTest::newRow("empty") << "";
}

void TestUpgrade::logRefusesForeignTables()
{
    QFETCH(QString, table);
    ConnectionGuard guard;
    TestProgramDir dir;
    QVERIFY(Manager_DataBase().initLogDatabase());
    QSqlDatabase db = Manager_DataBase::getDatabase(LOG_DATABASE);
    // A table of the log layout that the statements would otherwise reach.
    QVERIFY(run(db,
        "CREATE TABLE Other (ID INTEGER PRIMARY KEY, DateTime TEXT, Operator TEXT, Summary TEXT, "
        "Count INTEGER, Detail TEXT)"));
    QVERIFY(run(db, "insert into Other(Summary) values ('kept')"));
    LogTable log(db);
    // Gives E_LogPara a row to lose, so that a clear() reaching it under one of these names shows
    // in the last count.
    QVERIFY(log.insertPara(logEntry(1)));

    int count = 7;
    QVector<LogInfo> page(1);
    QVERIFY(!log.insert(logEntry(2), table));
    QVERIFY(!log.count(count, table));
    QCOMPARE(count, 7);
    QVERIFY(!log.selectPage(0, 10, page, table));
    QCOMPARE(page.size(), 1);
    QVERIFY(!log.clear(table));

    // Counting both tables catches an insert as well as a delete that got through in spite of a
    // returned false.
    QCOMPARE(rows(db, "select count(*) from Other"), QList<QVariantList>({{1}}));
    QCOMPARE(rows(db, "select count(*) from E_LogPara"), QList<QVariantList>({{1}}));
}

QTEST_MAIN(TestUpgrade)
#include "tst_upgrade.moc"
