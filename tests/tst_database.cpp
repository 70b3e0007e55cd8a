#include "TestProgramDir.h"
#include "common/ParaIndex.h"
#include "common/SqlScriptMap.h"
#include "database/DbTable.h"
#include "database/Manager_DataBase.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QtTest>

namespace {
// The connections are process-wide by name: each test opens its own and this
// guard removes them again, once every handle of the test is gone.
class ConnectionGuard
{
public:
    ConnectionGuard() { removeAll(); }
    ~ConnectionGuard() { removeAll(); }
    ConnectionGuard(const ConnectionGuard &) = delete;
    ConnectionGuard &operator=(const ConnectionGuard &) = delete;

    static void removeAll()
    {
        for (const char *name : {"BaseDB", "LogDB"}) {
            if (!QSqlDatabase::contains(name))
                continue;
            QSqlDatabase::database(name, false).close();
            QSqlDatabase::removeDatabase(name);
        }
    }
};

QSqlDatabase baseDb()
{
    return Manager_DataBase::getDatabase(BASE_DATABASE);
}

// The first column of the first row of a query on the base database; an
// invalid value when the query fails.
QVariant scalar(const QString &sql, int kind = BASE_DATABASE)
{
    QSqlQuery query(Manager_DataBase::getDatabase(kind));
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

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}
} // namespace

// Storage: BLOB columns, the database manager and the table-access classes.
class TestDatabase : public QObject
{
    Q_OBJECT

private slots:
    void blobBytes_data();
    void blobBytes();
    void blobIgnoresIncompleteTail();

    void createsEveryTableOnFirstStart();
    void secondStartRunsNoScript();
    void brokenScript_data();
    void brokenScript();
    void olderBaseDatabaseIsReportedUnchanged();
    void connectionLookups();
    void positionalColumnOrders_data();
    void positionalColumnOrders();
    void deletedIdsAreNotReused_data();
    void deletedIdsAreNotReused();
};

void TestDatabase::blobBytes_data()
{
    QTest::addColumn<QVector<double>>("doubles");
    QTest::addColumn<QVector<int>>("ints");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("empty") << QVector<double>() << QVector<int>() << QByteArray();
    QTest::newRow("double 1.0") << QVector<double> {1.0} << QVector<int>() << QByteArray::fromHex("000000000000F03F");
    QTest::newRow("ints 1,-1") << QVector<double>() << QVector<int> {1, -1} << QByteArray::fromHex("01000000FFFFFFFF");
}

void TestDatabase::blobBytes()
{
    QFETCH(QVector<double>, doubles);
    QFETCH(QVector<int>, ints);
    QFETCH(QByteArray, bytes);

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
    QCOMPARE(out.isNull(), doubles.isEmpty());
    QVector<double> back {7.0};
    byteArrayToVector(out, back);
    QCOMPARE(back, doubles);
}

void TestDatabase::blobIgnoresIncompleteTail()
{
    QVector<double> d;
    byteArrayToVector(QByteArray::fromHex("000000000000F03F0102"), d);
    QCOMPARE(d, QVector<double> {1.0});
    QVector<int> i;
    byteArrayToVector(QByteArray::fromHex("0200000003"), i);
    QCOMPARE(i, QVector<int> {2});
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

    QCOMPARE(sqlScriptMap.value(BASE_DATABASE).size(), 20);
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
    QCOMPARE(scalar("select count(*) from E_PatientInfoSetting where Sequence = ID and IsShow = 1").toInt(), 19);
    QCOMPARE(scalar("select max(ID) from E_PatientInfoSetting").toInt(), 18);
    QCOMPARE(scalar("select count(*) from E_RefGroup").toInt(), 2);
    QCOMPARE(scalar("select count(*) from E_RefGroup where GroupID = 0 and IsDefault = 0").toInt(), 1);
    QCOMPARE(scalar("select count(*) from E_RefGroup where IsDefault = 1").toInt(), 1);
    QCOMPARE(
        scalar("select count(*) from E_RefRange where RefRangeID in (select RefRangeID from E_RefGroup)").toInt(), 2);
    QCOMPARE(scalar("select count(*) from E_User").toInt(), 0);
    QVERIFY(scalar("select count(*) from E_Dictionary where IsDefault = 1").toInt() > 0);

    // Rows as the flag rules and the unit table define them.
    QSqlQuery query(baseDb());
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
        QVERIFY(Manager_DataBase::exec("delete from E_FlagWarning where ID = 3", baseDb()));
    }
    ConnectionGuard::removeAll();

    // Without the script folder any script that ran would fail the start.
    QVERIFY(QDir(dir.filePath("/initSql")).removeRecursively());
    Manager_DataBase manager;
    QVERIFY(manager.initBaseDatabase());
    QVERIFY(manager.initLogDatabase());
    QCOMPARE(scalar("select count(*) from E_FlagWarning").toInt(), 17);
}

void TestDatabase::brokenScript_data()
{
    QTest::addColumn<bool>("removeScript");
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<bool>("result");
    QTest::addColumn<bool>("tableCreated");

    // E_CusParaRange is the first base table in script order.
    QTest::newRow("statement error mid-script")
        << false << QByteArray("CREATE TABLE E_CusParaRange (ID INTEGER);\nINSERT INTO NoSuchTable VALUES (1);\n")
        << false << false;
    QTest::newRow("empty statement") << false
                                     << QByteArray("CREATE TABLE E_CusParaRange (ID INTEGER);\n;\n"
                                                   "INSERT INTO E_CusParaRange VALUES (1);\n")
                                     << false << false;
    QTest::newRow("missing script") << true << QByteArray() << false << false;
    QTest::newRow("empty script") << false << QByteArray() << true << false;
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
    QVERIFY(removeScript ? QFile::remove(path) : writeFile(path, script));

    Manager_DataBase manager;
    QCOMPARE(manager.initBaseDatabase(), result);
    QCOMPARE(Manager_DataBase::tableExists("E_CusParaRange", BASE_DATABASE), tableCreated);
    // A failed script stops the walk; the tables after it stay missing.
    QCOMPARE(Manager_DataBase::tableExists("E_CustomPara", BASE_DATABASE), result);
    if (tableCreated)
        QCOMPARE(scalar("select count(*) from E_CusParaRange").toInt(), 0);
}

void TestDatabase::olderBaseDatabaseIsReportedUnchanged()
{
    ConnectionGuard guard;
    TestProgramDir dir;
    {
        QSqlDatabase old = QSqlDatabase::addDatabase("QSQLITE", "BaseDB");
        old.setDatabaseName(dir.filePath("/base.db"));
        QVERIFY(old.open());
        QVERIFY(Manager_DataBase::exec("CREATE TABLE E_SampleResult (Id INTEGER PRIMARY KEY, SampleId INTEGER)", old));
    }
    ConnectionGuard::removeAll();

    Manager_DataBase manager;
    QVERIFY(!manager.initBaseDatabase());
    QCOMPARE(columnNames("E_SampleResult"), QStringList({"Id", "SampleId"}));
    QVERIFY(Manager_DataBase::tableExists("E_Sample", BASE_DATABASE));
    QVERIFY(!manager.upgradeBaseDatabase(baseDb()));
    QVERIFY(QDir(dir.path()).entryList({"base_*.db"}).isEmpty());
}

void TestDatabase::connectionLookups()
{
    ConnectionGuard guard;
    TestProgramDir dir;
    Manager_DataBase manager;
    QVERIFY(manager.initBaseDatabase());

    QVERIFY(!Manager_DataBase::getDatabase(2).isValid());
    QVERIFY(Manager_DataBase::tableExists("E_Sample", BASE_DATABASE));
    QVERIFY(!Manager_DataBase::tableExists("e_sample", BASE_DATABASE));
    QVERIFY(!Manager_DataBase::tableExists("E_Sample", LOG_DATABASE));

    // A closed connection is opened again on request.
    baseDb().close();
    QVERIFY(baseDb().isOpen());

    QSqlQuery query(baseDb());
    QVERIFY(query.exec("insert into E_CustomPara(ParaName) values('x')"));
    QCOMPARE(Manager_DataBase::lastInsertRowId(query), 1);
}

void TestDatabase::positionalColumnOrders_data()
{
    QTest::addColumn<QString>("table");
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
    QVERIFY(query.exec(QString("insert into %1 default values").arg(table)));
    const qlonglong first = query.lastInsertId().toLongLong();
    QVERIFY(query.exec(QString("delete from %1 where rowid = %2").arg(table).arg(first)));
    QVERIFY(query.exec(QString("insert into %1 default values").arg(table)));
    QVERIFY(query.lastInsertId().toLongLong() > first);
}

QTEST_MAIN(TestDatabase)
#include "tst_database.moc"
