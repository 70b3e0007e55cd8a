/*
 * Tests SettingInterface as an in-memory copy of two stores: the settings file, which SettingFile
 * reads and writes, and the setting tables of the base database, which the setting models load.
 * The tests of setters, signals and look-ups build their own SettingInterface. The load tests take
 * the shared one from SingletonManager through openHub(), change the file or the tables, call
 * loadSettings() or a single model, and then compare what is cached. That order matters: the
 * program folder comes first, then the hub and its database, then the seeded rows, then the load.
 * init() and cleanup() reset the hub and the connections around each test.
 */
#include "TestConnections.h"
#include "TestProgramDir.h"
#include "common/ParaIndex.h"
#include "common/SettingFile.h"
#include "common/SettingInterface.h"
#include "common/SingletonManager.h"
#include "common/SqlScriptMap.h"
#include "database/Manager_DataBase.h"
#include "setting/CusParaModel.h"
#include "setting/DictionaryModel.h"
#include "setting/FlagWarningModel.h"
#include "setting/PatientInfoSetupModel.h"
#include "setting/RefGroupModel.h"
#include "setting/UserModel.h"

#include <QDir>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <memory>

namespace {

// Runs the statements in order and stops at the first that fails. No transaction is opened here,
// so a false result can leave the earlier statements in effect. The connection is looked up by
// name, so openHub() must have succeeded first.
bool execAll(const QStringList &statements)
{
    QSqlQuery query(Manager_DataBase::getDatabase(BASE_DATABASE));
    for (const QString &statement : statements) {
        if (!query.exec(statement)) {
            qWarning() << statement << query.lastError().text();
            return false;
        }
    }
    return true;
}

// The base database as its scripts create it, plus rows in every setting
// table that the scripts leave empty and a few that the load must sort out.
bool seedSettingTables()
{
    // The insert order is part of the test data. Dr. Hu goes in before Dr. Chen, and the range of
    // parameter 2 before those of parameter 1, so that a load which sorted by name, or which
    // paired ranges with parameters by position, would be noticed.
    return execAll({
        // Field 1 before field 0.
        "update E_PatientInfoSetting set Sequence = 0 where ID = 1",
        "update E_PatientInfoSetting set Sequence = 1, IsShow = 0 where ID = 0",
        "update E_ParaUnit set CurrentIndex = 2 where ParaID = 14",
        "insert into E_User(ID, UserID, UserName, Password, IsSuper, GroupID) values(3, 'admin', 'Ada', 'x1', 1, 1)",
        "insert into E_User(ID, UserID, UserName, Password, IsSuper, GroupID) values(5, 'clerk', 'Bo', 'x2', 0, 0)",
        "insert into E_Dictionary(Type, Key, Value1, Value2) values(1, 'Dr. Hu', 'HU', '7')",
        "insert into E_Dictionary(Type, Key, Value1, Value2) values(2, 'Stray', 'ST', '9')",
        "insert into E_Dictionary(Type, Key, Value1, Value2) values(1, 'Dr. Chen', 'CH', '8')",
        // A deleted group, and one whose range row does not exist.
        "insert into E_RefGroup(GroupID, GroupName, IsDeleted, RefRangeID) values(2, 'Old', 1, 2)",
        "insert into E_RefGroup(GroupID, GroupName, IsDeleted, RefRangeID) values(3, 'Orphan', 0, 77)",
        "insert into E_CustomPara(ID, ParaName, ParaUnit) values(1, 'CRP', 'mg/L')",
        "insert into E_CustomPara(ID, ParaName, ParaUnit) values(2, 'SAA', 'mg/L')",
        "insert into E_CusParaRange(CusParaId, RefGroupId, Lower, Upper) values(2, 0, '0', '10')",
        "insert into E_CusParaRange(CusParaId, RefGroupId, Lower, Upper) values(1, 0, '0', '8')",
        "insert into E_CusParaRange(CusParaId, RefGroupId, Lower, Upper) values(99, 0, '1', '2')",
        "insert into E_CusParaRange(CusParaId, RefGroupId, Lower, Upper) values(1, 1, '0.5', '6')",
    });
}
} // namespace

// The settings object: names and formats, scalar settings and their file,
// its two signals, the cached tables and the dictionary look-ups.
class TestSettings : public QObject
{
    Q_OBJECT

private slots:
    void constructionDefaults();
    // Qt Test calls a slot ending in _data first to fill the table, then runs the slot of the same
    // name once per row.
    void parameterAndFieldNames_data();
    void parameterAndFieldNames();
    void dateFormatString_data();
    void dateFormatString();
    void dateTextsFollowConfiguredFormat();
    void scalarSettersWriteTheFileAtOnce();
    void failedWriteIsReported();
    void deviceTypeSignal_data();
    void deviceTypeSignal();
    void deviceTypeSignalComesBeforeTheStore();
    void currentUser();
    void dictionaryLookups();
    // Qt Test recognises init() and cleanup() by name and runs them around every test function and
    // every data row, wherever they are declared.
    void init();
    void cleanup();
    void loadReadsTheSettingsFile();
    void loadCachesTheSettingTables();
    void loadKeepsTablesThatCannotBeRead();
    void loadWarnsOfMissingUnitRows();
    void modelLoaders();
    void sharedSettingsStayConsistentWhileSaved();

private:
    // A fresh program folder and hub with the base database open.
    SettingInterface *openHub();

    // Set only by openHub(), and kept as a member so that the folder outlives that call. Tests
    // that use a local TestProgramDir leave it null.
    std::unique_ptr<TestProgramDir> m_dir;
};

// Clears connections and the shared hub before the test as well, so that it does not depend on
// what ran earlier in the process.
void TestSettings::init()
{
    removeTestConnections();
    SingletonManager::resetForTests();
}

// The order matters: the hub goes first because it hands out the database manager and the
// settings, then the connections, and last the folder. This also runs after a failed QVERIFY,
// which merely returns from the test slot, so tests need no clean-up code on their early exits.
void TestSettings::cleanup()
{
    SingletonManager::resetForTests();
    removeTestConnections();
    m_dir.reset();
}

// The folder is created before the hub is first asked for, so that the database is opened inside
// it. loadSettings() is deliberately left to the caller, who can still change the file and the
// tables. The pointer belongs to the hub and must not be deleted; it is null when the database
// cannot be opened, so callers check it before use.
SettingInterface *TestSettings::openHub()
{
    m_dir = std::make_unique<TestProgramDir>();
    SingletonManager *hub = SingletonManager::instance();
    if (!hub->database()->initBaseDatabase())
        return nullptr;
    return hub->settings();
}

void TestSettings::constructionDefaults()
{
    // The shipped file says device type 1; construction reads nothing.
    TestProgramDir dir;
    SettingInterface settings;

    const UserInfo user = settings.currentUser();
    QCOMPARE(user.ID, 0);
    // isNull() is stricter than a comparison with an empty text: QString treats null and "" as
    // equal, but only a string that was never set is null.
    QVERIFY(user.UserID.isNull());
    QVERIFY(user.UserName.isNull());
    QVERIFY(user.Password.isNull());
    QCOMPARE(user.GroupID, 0);
    QCOMPARE(user.IsSuper, false);

    QCOMPARE(settings.deviceType(), 0);
    QCOMPARE(settings.auxiSetting().ReviewPageShowNum, 100);
    QCOMPARE(settings.printSetting().Copies, 1);
    QVERIFY(settings.priorityMatchCustom());
    QCOMPARE(settings.dateFormat(), QString("yyyy-MM-dd"));
    QVERIFY(settings.flagWarningEdit().Wbc.isNull());
    QVERIFY(settings.flagSymbolMap().isEmpty());
    QVERIFY(settings.users().isEmpty());
    QVERIFY(settings.paraUnits().isEmpty());
    QVERIFY(settings.refGroups().isEmpty());
    QVERIFY(settings.dictionary().isEmpty());
}

void TestSettings::parameterAndFieldNames_data()
{
    // Column names and types must match the QFETCH lines of the test exactly; a mismatch shows
    // only at run time.
    QTest::addColumn<bool>("patientField");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("name"); // "<null>" for a null text

    // Parameter indexes run from 0 to 28 for the standard names and from 29 to 54 for the research
    // names, 55 in all, which is also the number of rows expected from E_ParaUnit. The rows sit on
    // both sides of each border.
    QTest::newRow("para first") << false << 0 << "WBC";
    QTest::newRow("para 12") << false << 12 << "Neut%";
    QTest::newRow("para last standard") << false << 28 << "PLR";
    QTest::newRow("para first research") << false << 29 << "*ALY#";
    QTest::newRow("para last") << false << 54 << "*GKI";
    QTest::newRow("para past") << false << 55 << "<null>";
    QTest::newRow("para negative") << false << -1 << "<null>";
    QTest::newRow("field first") << true << 0 << "Sample No";
    QTest::newRow("field 9") << true << 9 << "Clinician";
    QTest::newRow("field last") << true << 17 << "Note";
    // Field ID 18 does occur in the loaded patient-field table, whose 19 rows run up to it, yet it
    // has no name here. Code that walks that table must expect a null name.
    QTest::newRow("field 18") << true << 18 << "<null>";
    QTest::newRow("field negative") << true << -1 << "<null>";
}

void TestSettings::parameterAndFieldNames()
{
    QFETCH(bool, patientField);
    QFETCH(int, index);
    QFETCH(QString, name);

    const QString got
        = patientField ? SettingInterface::patientFieldName(index) : SettingInterface::parameterName(index);
    // QCOMPARE would accept an empty text where a null one is wanted, so the marker "<null>"
    // switches to an explicit isNull() check.
    if (name == "<null>")
        QVERIFY(got.isNull());
    else
        QCOMPARE(got, name);
}

void TestSettings::dateFormatString_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("pattern");

    // Six patterns exist, for 0 to 5. The last three rows show that an index above or below that
    // range falls back to pattern 0 instead of giving an empty format.
    QTest::newRow("0") << 0 << "yyyy-MM-dd";
    QTest::newRow("1") << 1 << "yyyy/MM/dd";
    QTest::newRow("2") << 2 << "MM-dd-yyyy";
    QTest::newRow("3") << 3 << "MM/dd/yyyy";
    QTest::newRow("4") << 4 << "dd-MM-yyyy";
    QTest::newRow("5") << 5 << "dd/MM/yyyy";
    QTest::newRow("6") << 6 << "yyyy-MM-dd";
    QTest::newRow("7") << 7 << "yyyy-MM-dd";
    QTest::newRow("-1") << -1 << "yyyy-MM-dd";
}

void TestSettings::dateFormatString()
{
    QFETCH(int, index);
    QFETCH(QString, pattern);
    QCOMPARE(SettingInterface::dateFormatString(index), pattern);
}

void TestSettings::dateTextsFollowConfiguredFormat()
{
    TestProgramDir dir;
    SettingInterface settings;
    // Day, month, hour, minute and second all have one digit, so the expected texts also prove the
    // zero padding. With day 7 and month 3, a swapped order would show as 03/07.
    const QDateTime when(QDate(2024, 3, 7), QTime(8, 5, 9));

    QCOMPARE(settings.dateText(when.date()), QString("2024-03-07"));
    QVERIFY(settings.setDateFormat(5));
    QCOMPARE(SettingFile::readDateFormat(), 5);
    QCOMPARE(settings.dateFormat(), QString("dd/MM/yyyy"));
    QCOMPARE(settings.dateText(when.date()), QString("07/03/2024"));
    QCOMPARE(settings.dateTimeText(when), QString("07/03/2024 08:05:09"));
    // An invalid date gives an empty text, not a formatted placeholder.
    QCOMPARE(settings.dateText(QDate()), QString());

    // An index out of range is kept and written, and shows as the first pattern.
    QVERIFY(settings.setDateFormat(9));
    QCOMPARE(SettingFile::readDateFormat(), 9);
    QCOMPARE(settings.dateTimeText(when), QString("2024-03-07 08:05:09"));
}

// Each setter is checked twice: through the getter for the copy in memory, or through SettingFile,
// which bypasses the object and reads the file. No separate save call exists in between, so the
// write must be finished when the setter returns.
void TestSettings::scalarSettersWriteTheFileAtOnce()
{
    TestProgramDir dir;
    SettingInterface settings;
    QSignalSpy userSpy(&settings, &SettingInterface::currentUserChanged);
    QSignalSpy deviceSpy(&settings, &SettingInterface::currentDeviceTypeChanged);

    LisSettingInfo lis;
    lis.ServerIP = "10.0.0.7";
    lis.ServerPort = 5200;
    lis.Ack = 1;
    lis.AckTimeout = 25;
    lis.ScattergramTransMethod = 2;
    QVERIFY(settings.setLisSetting(lis));
    QCOMPARE(settings.lisSetting().ServerIP, QString("10.0.0.7"));
    const LisSettingInfo lisOnDisk = SettingFile::readLisSetting();
    QCOMPARE(lisOnDisk.ServerIP, QString("10.0.0.7"));
    // QCOMPARE needs both sides to have the same type, hence the cast for the port.
    QCOMPARE(lisOnDisk.ServerPort, quint16(5200));
    QCOMPARE(lisOnDisk.Ack, 1);
    QCOMPARE(lisOnDisk.AckTimeout, 25);
    QCOMPARE(lisOnDisk.ScattergramTransMethod, 2);

    PrintSettingInfo print;
    print.Printer = "Ward printer";
    print.Copies = 3;
    QVERIFY(settings.setPrintSetting(print));
    QCOMPARE(settings.printSetting().Copies, 3);
    QCOMPARE(SettingFile::readPrintSetting().Printer, QString("Ward printer"));
    QCOMPARE(SettingFile::readPrintSetting().Copies, 3);

    AuxiSettingInfo aux;
    // The arrows lie outside ASCII, so reading them back also proves that the file keeps such text
    // intact.
    aux.HighWarningFlag = QString::fromUtf8("↑");
    aux.LowWarningFlag = QString::fromUtf8("↓");
    aux.ReviewPageShowNum = 50;
    QVERIFY(settings.setAuxiSetting(aux)); // device type stays 0
    QCOMPARE(SettingFile::readAuxiSetting().HighWarningFlag, QString::fromUtf8("↑"));
    QCOMPARE(SettingFile::readAuxiSetting().ReviewPageShowNum, 50);
    QCOMPARE(SettingFile::readAuxiSetting().DeviceType, 0);

    FlagWarningEditInfo edit;
    edit.Wbc = "2";
    edit.Rbc = "3";
    edit.Plt = "50";
    QVERIFY(settings.setFlagWarningEdit(edit));
    QCOMPARE(settings.flagWarningEdit().Plt, QString("50"));
    QCOMPARE(SettingFile::readFlagWarningEdit().Plt, QString("50"));

    QVERIFY(settings.setPriorityMatchCustom(false));
    QVERIFY(!settings.priorityMatchCustom());
    QVERIFY(!SettingFile::readPriorityMatchCustom());

    // None of these saves touches the user, and the device type was saved as the 0 it already had,
    // so both spies stay empty.
    QCOMPARE(userSpy.count(), 0);
    QCOMPARE(deviceSpy.count(), 0);
}

// A setter whose write fails returns false but still keeps the new value in memory: Copies reads
// 4, and format index 3 already gives MM/dd/yyyy. Callers must therefore not take false to mean
// that the old value is still in force.
void TestSettings::failedWriteIsReported()
{
    // The argument false leaves the settings file out, so that mkpath can create a folder under
    // that very name.
    TestProgramDir dir(false);
    // A folder where the file should be: nothing can be written.
    QVERIFY(QDir().mkpath(dir.filePath("/config/setting.ini")));
    SettingInterface settings;

    PrintSettingInfo print;
    print.Copies = 4;
    QVERIFY(!settings.setPrintSetting(print));
    QCOMPARE(settings.printSetting().Copies, 4);
    QVERIFY(!settings.setLisSetting(LisSettingInfo()));
    QVERIFY(!settings.setAuxiSetting(AuxiSettingInfo()));
    QVERIFY(!settings.setFlagWarningEdit(FlagWarningEditInfo()));
    QVERIFY(!settings.setPriorityMatchCustom(false));
    QVERIFY(!settings.setDateFormat(3));
    QCOMPARE(settings.dateFormat(), QString("MM/dd/yyyy"));
}

void TestSettings::deviceTypeSignal_data()
{
    // The column "emitted" lists the expected signal arguments in order; an empty list means that
    // no signal may come.
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("saved");
    QTest::addColumn<QList<int>>("emitted");

    QTest::newRow("unchanged 0") << 0 << 0 << QList<int>();
    QTest::newRow("unchanged 1") << 1 << 1 << QList<int>();
    QTest::newRow("1 to 0") << 1 << 0 << QList<int>({0});
    QTest::newRow("0 to 1") << 0 << 1 << QList<int>({1});
}

void TestSettings::deviceTypeSignal()
{
    QFETCH(int, stored);
    QFETCH(int, saved);
    QFETCH(QList<int>, emitted);

    TestProgramDir dir;
    SettingInterface settings;
    AuxiSettingInfo aux;
    aux.DeviceType = stored;
    // Brings the object to the starting value. A new object has device type 0, so storing 1 here
    // emits the signal itself; the spy is created only afterwards to leave that emission out.
    settings.setAuxiSetting(aux);

    QSignalSpy spy(&settings, &SettingInterface::currentDeviceTypeChanged);
    aux.DeviceType = saved;
    aux.GranToNeut = true; // a change of another field alone emits nothing
    QVERIFY(settings.setAuxiSetting(aux));
    // Each spy entry is the argument list of one emission. Collecting the first arguments checks
    // the number of signals and their values in one comparison: going from 1 to 0 must give
    // exactly {0}.
    QList<int> got;
    for (const QList<QVariant> &arguments : qAsConst(spy))
        got << arguments.at(0).toInt();
    QCOMPARE(got, emitted);
    QCOMPARE(settings.deviceType(), saved);
    QCOMPARE(SettingFile::readAuxiSetting().DeviceType, saved);
}

// Fixes the order inside setAuxiSetting(): the signal goes out first and the record is replaced
// afterwards. A receiver that asks the settings object during the signal still gets the old
// record, so it must use the signal's argument for the new type. Swapping the two steps would
// change what every directly connected receiver sees.
void TestSettings::deviceTypeSignalComesBeforeTheStore()
{
    TestProgramDir dir;
    SettingInterface settings;
    AuxiSettingInfo aux;
    aux.DeviceType = 1;
    settings.setAuxiSetting(aux);

    // Starts at a value that no step stores, so a receiver that was never called cannot pass for
    // one that saw type 1.
    int seenByReceiver = -1;
    QString seenFlag;
    // Both objects live in the same thread, so the lambda runs inside setAuxiSetting(). It calls
    // getters of the object that is emitting, so the setter must not hold a lock at that point
    // which those getters would wait for.
    connect(&settings, &SettingInterface::currentDeviceTypeChanged, this, [&]() {
        seenByReceiver = settings.deviceType();
        seenFlag = settings.auxiSetting().HighWarningFlag;
    });
    aux.DeviceType = 0;
    aux.HighWarningFlag = "H";
    settings.setAuxiSetting(aux);
    QCOMPARE(seenByReceiver, 1);
    QVERIFY(seenFlag.isNull());
    QCOMPARE(settings.deviceType(), 0);
}

// setCurrentUser() looks an ID up in the list given to setUsers(), takes the first match and emits
// the signal. An unknown ID changes nothing and emits nothing, both before any login (the ID stays
// 0) and after one (user 4 stays current).
void TestSettings::currentUser()
{
    TestProgramDir dir;
    SettingInterface settings;
    QSignalSpy spy(&settings, &SettingInterface::currentUserChanged);

    UserInfo admin;
    admin.ID = 4;
    admin.UserID = "admin";
    admin.UserName = "Ada Admin";
    admin.Password = "stored-form";
    admin.GroupID = USER_GROUP_ADMIN;
    admin.IsSuper = true;
    UserInfo twin = admin; // a later row with the same ID is never chosen
    twin.UserName = "Twin";
    UserInfo clerk;
    clerk.ID = 7;
    clerk.UserID = "clerk";
    settings.setUsers({admin, twin, clerk});

    settings.setCurrentUser(99);
    QCOMPARE(spy.count(), 0);
    QCOMPARE(settings.currentUser().ID, 0);

    settings.setCurrentUser(4);
    QCOMPARE(spy.count(), 1);
    const UserInfo current = settings.currentUser();
    QCOMPARE(current.ID, 4);
    QCOMPARE(current.UserID, QString("admin"));
    QCOMPARE(current.UserName, QString("Ada Admin"));
    QCOMPARE(current.Password, QString("stored-form"));
    // The literal 1 pins the value of USER_GROUP_ADMIN, since the same number is stored in the
    // GroupID column of E_User.
    QCOMPARE(current.GroupID, 1);
    QCOMPARE(current.IsSuper, true);

    // The same user again is a new login and is announced again.
    settings.setCurrentUser(4);
    QCOMPARE(spy.count(), 2);

    settings.setCurrentUser(99);
    QCOMPARE(spy.count(), 2);
    QCOMPARE(settings.currentUser().ID, 4);

    settings.setCurrentUser(7);
    QCOMPARE(spy.count(), 3);
    QCOMPARE(settings.currentUser().UserID, QString("clerk"));
    QCOMPARE(settings.currentUser().GroupID, 0);
}

// A shortcut matches when Value1 or Value2 starts with it, with case respected. The results keep
// the order of the list and give the Key, which itself takes no part in the search.
void TestSettings::dictionaryLookups()
{
    SettingInterface settings;
    auto entry = [](int type, const QString &key, const QString &code, const QString &digits) {
        DictionaryInfo info;
        info.Type = type;
        info.Key = key;
        info.Value1 = code;
        info.Value2 = digits;
        return info;
    };
    QMap<int, QVector<DictionaryInfo>> dictionary;
    // The entries are chosen to tell the rules apart. "SUR" and "sur" differ only in case, and
    // "31" contains a 1 without starting with it, so the shortcut "1" must find 12 and 13 but not
    // Pediatrics.
    dictionary.insert(DICTIONARY_DEPARTMENT,
        {entry(0, "Surgery", "SUR", "12"), entry(0, "Pediatrics", "PED", "31"), entry(0, "Lab", "sur", "13")});
    dictionary.insert(DICTIONARY_CLINICIAN, {entry(1, "Dr. Chen", "CH", "1"), entry(1, "Dr. Hu", "HU", "2")});
    settings.setDictionary(dictionary);

    QCOMPARE(settings.departments(), QStringList({"Surgery", "Pediatrics", "Lab"}));
    QCOMPARE(settings.clinicians(), QStringList({"Dr. Chen", "Dr. Hu"}));
    QCOMPARE(settings.departmentsByShortcut("SU"), QStringList({"Surgery"}));
    QCOMPARE(settings.departmentsByShortcut("su"), QStringList({"Lab"}));
    QCOMPARE(settings.departmentsByShortcut("1"), QStringList({"Surgery", "Lab"}));
    QCOMPARE(settings.departmentsByShortcut("Surg"), QStringList()); // the Key is not searched
    QCOMPARE(settings.cliniciansByShortcut("2"), QStringList({"Dr. Hu"}));

    // A type without an entry in the map reads as empty.
    settings.setDictionary({{DICTIONARY_CLINICIAN, {entry(1, "Dr. Hu", "HU", "2")}}});
    QCOMPARE(settings.departments(), QStringList());
    QCOMPARE(settings.departmentsByShortcut("H"), QStringList());
    QCOMPARE(settings.cliniciansByShortcut("H"), QStringList({"Dr. Hu"}));
}

void TestSettings::loadReadsTheSettingsFile()
{
    SettingInterface *settingsObject = openHub();
    QVERIFY(settingsObject);
    SettingInterface &settings = *settingsObject;
    // The records are read, changed and written back, so fields that the test does not set keep
    // the file's values. That is why ServerPort can still be expected as 5100 and the sample
    // template under its usual name.
    LisSettingInfo lis = SettingFile::readLisSetting();
    lis.HostPort = 9300;
    lis.AckTimeout = 30;
    QVERIFY(SettingFile::writeLisSetting(lis));
    PrintSettingInfo print = SettingFile::readPrintSetting();
    print.ReportTitle = "City Hospital";
    QVERIFY(SettingFile::writePrintSetting(print));
    AuxiSettingInfo aux = SettingFile::readAuxiSetting();
    aux.DeviceType = 0;
    aux.GranToNeut = true;
    QVERIFY(SettingFile::writeAuxiSetting(aux));
    // The braces fill the record by position; the second value is Rbc, which is checked below as
    // 3.2.
    QVERIFY(SettingFile::writeFlagWarningEdit({"3", "3.2", "90"}));
    QVERIFY(SettingFile::writePriorityMatchCustom(false));
    QVERIFY(SettingFile::writeDateFormat(2));

    QSignalSpy deviceSpy(&settings, &SettingInterface::currentDeviceTypeChanged);
    settings.loadSettings();

    QCOMPARE(settings.lisSetting().HostPort, quint16(9300));
    QCOMPARE(settings.lisSetting().AckTimeout, 30);
    QCOMPARE(settings.lisSetting().ServerPort, quint16(5100));
    QCOMPARE(settings.printSetting().ReportTitle, QString("City Hospital"));
    QCOMPARE(settings.printSetting().SampleReportTemplate, QString("sample_A4_Portrait_EN"));
    QCOMPARE(settings.deviceType(), 0);
    QVERIFY(settings.auxiSetting().GranToNeut);
    QCOMPARE(settings.flagWarningEdit().Rbc, QString("3.2"));
    QVERIFY(!settings.priorityMatchCustom());
    QCOMPARE(settings.dateFormat(), QString("MM-dd-yyyy"));
    QCOMPARE(deviceSpy.count(), 0); // loading is no change of the device

    // Each entry holds the letter at index 0 and the arrow at index 1, so code that picks a symbol
    // depends on this order.
    QMap<int, QStringList> symbols;
    symbols.insert(2, {"H", QString::fromUtf8("↑")});
    symbols.insert(1, {"L", QString::fromUtf8("↓")});
    QCOMPARE(settings.flagSymbolMap(), symbols);
    // Comparing with the code points keeps the check independent of how the arrows in this source
    // file are encoded.
    QCOMPARE(settings.flagSymbolMap().value(2).at(1), QString(QChar(0x2191)));
    QCOMPARE(settings.flagSymbolMap().value(1).at(1), QString(QChar(0x2193)));
}

// One loadSettings() call has to fill every cache checked below. The expected counts add the rows
// created by the database scripts to those from seedSettingTables(), so a change to either must be
// followed here.
void TestSettings::loadCachesTheSettingTables()
{
    SettingInterface *settings = openHub();
    QVERIFY(settings);
    QVERIFY(seedSettingTables());
    QSignalSpy userSpy(settings, &SettingInterface::currentUserChanged);
    settings->loadSettings();

    // Patient fields in Sequence order.
    const QVector<PatientInfoSettingInfo> fields = settings->patientInfoSettings();
    QCOMPARE(fields.size(), 19);
    // The seed gives field 1 Sequence 0 and field 0 Sequence 1, so the two swap places while field
    // 18 remains last. Positions in this list are therefore not field IDs.
    QCOMPARE(fields.at(0).ID, 1);
    QCOMPARE(fields.at(1).ID, 0);
    QCOMPARE(fields.at(1).IsShow, false);
    QCOMPARE(fields.at(18).ID, 18);

    // Parameter units: one row per parameter index, in index order.
    const QVector<ParaUnitInfo> units = settings->paraUnits();
    QCOMPARE(units.size(), 55);
    for (int i = 0; i < units.size(); ++i)
        QCOMPARE(units.at(i).ParaID, i);
    QCOMPARE(units.at(14).CurrentIndex, 2);
    QCOMPARE(units.at(2).IsShow, false);

    // Reference groups, the deleted one included, each with its limits.
    const QVector<RefGroupInfo> groups = settings->refGroups();
    // The scripts supply two groups and the seed two more. A missing range row does not drop its
    // group: Orphan points to row 77, which does not exist, and is kept with no limits, so code
    // that indexes Ranges must check its size first.
    QCOMPARE(groups.size(), 4);
    QCOMPARE(groups.at(0).GroupName, QString("General"));
    QCOMPARE(groups.at(0).Ranges.size(), 55);
    QCOMPARE(groups.at(0).Ranges.at(13).Lower, QString("3.5"));
    QCOMPARE(groups.at(1).IsDefault, true);
    QCOMPARE(groups.at(1).Ranges.size(), 55);
    QCOMPARE(groups.at(2).GroupName, QString("Old"));
    QCOMPARE(groups.at(2).IsDeleted, true);
    QCOMPARE(groups.at(2).Ranges.size(), 55); // shares range row 2
    QCOMPARE(groups.at(3).GroupName, QString("Orphan"));
    QVERIFY(groups.at(3).Ranges.isEmpty());

    // Users, and a login against them.
    const QVector<UserInfo> users = settings->users();
    QCOMPARE(users.size(), 2);
    QCOMPARE(users.at(0).UserID, QString("admin"));
    QCOMPARE(users.at(1).UserName, QString("Bo"));
    // Loading the list logs nobody in. The 5 passed next is the ID column of the clerk's row, not
    // a position in the list.
    QCOMPARE(userSpy.count(), 0);
    settings->setCurrentUser(5);
    QCOMPARE(userSpy.count(), 1);
    QCOMPARE(settings->currentUser().UserID, QString("clerk"));

    // Dictionary: both types, table order, other types dropped.
    const QMap<int, QVector<DictionaryInfo>> dictionary = settings->dictionary();
    // Only types 0 and 1 become keys; the seeded entry of type 2 is left out.
    QCOMPARE(dictionary.keys(), QList<int>({0, 1}));
    QCOMPARE(settings->departments(), QStringList({"Internal", "Surgery", "Pediatrics", "Emergency"}));
    // Dr. Hu was inserted first, so this is table order and not alphabetical order.
    QCOMPARE(settings->clinicians(), QStringList({"Dr. Hu", "Dr. Chen"}));
    QCOMPARE(settings->departmentsByShortcut("S"), QStringList({"Surgery"}));
    QCOMPARE(settings->cliniciansByShortcut("8"), QStringList({"Dr. Chen"}));
    QCOMPARE(dictionary.value(0).at(0).IsDefault, true);

    // Custom parameters with their ranges in table order; a range of an
    // unknown parameter is dropped.
    const QVector<CustomParaInfo> paras = settings->customParas();
    QCOMPARE(paras.size(), 2);
    QCOMPARE(paras.at(0).ParaName, QString("CRP"));
    // CRP gets its two ranges, 0 to 8 and then 0.5 to 6, although the range of SAA was inserted
    // before them: ranges are assigned by CusParaId. The row for parameter 99 finds no owner.
    QCOMPARE(paras.at(0).Ranges.size(), 2);
    QCOMPARE(paras.at(0).Ranges.at(0).Upper, QString("8"));
    QCOMPARE(paras.at(0).Ranges.at(1).RefGroupId, 1);
    QCOMPARE(paras.at(0).Ranges.at(1).Lower, QString("0.5"));
    QCOMPARE(paras.at(1).Ranges.size(), 1);
    QCOMPARE(paras.at(1).Ranges.at(0).Upper, QString("10"));

    // Flag-warning rules, symbols and thresholds.
    const QVector<FlagWarningInfo> rules = settings->flagWarnings();
    QCOMPARE(rules.size(), 18);
    QCOMPARE(rules.at(10).ParaID, -1);
    QCOMPARE(rules.at(16).Value, 60.0);
    QCOMPARE(settings->flagSymbolMap().value(2), QStringList({"H", QString::fromUtf8("↑")}));
    QCOMPARE(settings->flagWarningEdit().Wbc, QString("4"));
    QCOMPARE(settings->flagWarningEdit().Rbc, QString("3.5"));
    QCOMPARE(settings->flagWarningEdit().Plt, QString("100"));

    // The shipped settings file holds no keys: every default of the file.
    QCOMPARE(settings->deviceType(), 1);
    QCOMPARE(settings->lisSetting().ServerPort, quint16(5100));
    QVERIFY(settings->priorityMatchCustom());
    QCOMPARE(settings->dateFormat(), QString("yyyy-MM-dd"));
}

// Each table loads on its own: one that fails leaves its cache as it was and does not stop the
// others. A list built from two tables is stored only if both can be read, so losing E_RefRange
// holds back the groups too, although E_RefGroup is intact.
void TestSettings::loadKeepsTablesThatCannotBeRead()
{
    SettingInterface *settings = openHub();
    QVERIFY(settings);
    QVERIFY(seedSettingTables());
    // The two kinds of damage differ. A dropped table makes the read fail, so the old cache stays;
    // deleted rows leave a read that succeeds with an empty result, and that result is stored.
    QVERIFY(execAll({"drop table E_User", "drop table E_CusParaRange", "drop table E_RefRange",
        "delete from E_Dictionary where Type = 0"}));

    // A user who is in no table, so that a kept list can be told apart from an emptied or a newly
    // read one.
    UserInfo kept;
    kept.ID = 42;
    kept.UserID = "earlier";
    settings->setUsers({kept});
    settings->loadSettings();

    QCOMPARE(settings->users().size(), 1);
    QCOMPARE(settings->users().at(0).UserID, QString("earlier"));
    // Parameters without their ranges are not handed over, nor groups
    // without their limits.
    QVERIFY(settings->customParas().isEmpty());
    QVERIFY(settings->refGroups().isEmpty());
    // The rest loads.
    QCOMPARE(settings->patientInfoSettings().size(), 19);
    QCOMPARE(settings->paraUnits().size(), 55);
    QCOMPARE(settings->flagWarnings().size(), 18);
    // Only clinicians left: the Department key is still there, empty.
    QVERIFY(settings->dictionary().contains(DICTIONARY_DEPARTMENT));
    QVERIFY(settings->dictionary().value(DICTIONARY_DEPARTMENT).isEmpty());
    QCOMPARE(settings->clinicians().size(), 2);
}

void TestSettings::loadWarnsOfMissingUnitRows()
{
    SettingInterface *settings = openHub();
    QVERIFY(settings);
    // One character for each standard parameter, in the form that formatValue() takes as its last
    // argument.
    const QString allValid(STANDARD_PARA_COUNT, QLatin1Char('2'));

    // A row is missing: said at start-up, and RBC shows in its first unit.
    QVERIFY(execAll(
        {"update E_ParaUnit set CurrentIndex = 1 where ParaID = 14", "delete from E_ParaUnit where ParaID = 13"}));
    // The expectation must be set before the load that prints the warning. Qt Test also fails the
    // test if the message never comes, so this checks that the warning is given and that it names
    // row 13.
    QTest::ignoreMessage(QtWarningMsg,
        QRegularExpression(
            "^E_ParaUnit holds 54 rows, not 55; parameters without a row \\(13\\) show in their first unit$"));
    settings->loadSettings();
    QCOMPARE(settings->paraUnits().size(), 54);
    // With row 13 gone, the row of parameter 14 moves up to position 13 in the list. RBC must not
    // pick up that row's unit, and HGB must still find it: 4.5 stays in the first unit as 4.50,
    // while 135 shows as 13.5 in the unit with index 1. Units are thus found by ParaID and not by
    // position.
    QCOMPARE(settings->formatValue(PARA_RBC, 4.5, allValid), QString("4.50"));
    QCOMPARE(settings->formatValue(PARA_HGB, 135.0, allValid), QString("13.5"));

    QVERIFY(execAll({"drop table E_ParaUnit"}));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^E_ParaUnit could not be read"));
    settings->loadSettings();
}

namespace {
// Runs one loader; its result and how often it announced a layout change.
template<typename Model> QPair<bool, int> runLoader()
{
    // The model takes no arguments and hands its rows to the hub's settings object, so openHub()
    // must have run before. A new model for each call starts the count at zero.
    Model model;
    int announced = 0;
    // The signal is delivered directly within the same thread, so the count is final when load()
    // returns.
    QObject::connect(&model, &QAbstractItemModel::layoutChanged, [&announced]() { ++announced; });
    const bool loaded = model.load();
    return {loaded, announced};
}
} // namespace

// Runs the models one by one without loadSettings(), which shows that each load() fills its own
// cache. The pairs give the expected result and the number of layoutChanged signals.
void TestSettings::modelLoaders()
{
    SettingInterface *settings = openHub();
    QVERIFY(settings);
    QVERIFY(seedSettingTables());

    // Only the patient-field and custom-parameter models announce the load.
    QCOMPARE(runLoader<PatientInfoSetupModel>(), qMakePair(true, 1));
    QCOMPARE(runLoader<RefGroupModel>(), qMakePair(true, 0));
    QCOMPARE(runLoader<UserModel>(), qMakePair(true, 0));
    QCOMPARE(runLoader<DictionaryModel>(), qMakePair(true, 0));
    QCOMPARE(runLoader<CusParaModel>(), qMakePair(true, 1));
    QCOMPARE(runLoader<FlagWarningModel>(), qMakePair(true, 0));
    QCOMPARE(settings->users().size(), 2);
    QCOMPARE(settings->customParas().size(), 2);

    // A read that fails is reported, announces nothing and hands nothing over.
    QVERIFY(execAll({"drop table E_PatientInfoSetting", "drop table E_User", "drop table E_Dictionary",
        "drop table E_CustomPara", "drop table E_FlagWarning", "drop table E_RefGroup"}));
    // These two caches are emptied so that a failing load which still handed something over would
    // show. The patient fields and the rules are left filled, to show that a failing load does not
    // clear them either.
    settings->setUsers({});
    settings->setCustomParas({});
    QCOMPARE(runLoader<PatientInfoSetupModel>(), qMakePair(false, 0));
    QCOMPARE(runLoader<RefGroupModel>(), qMakePair(false, 0));
    QCOMPARE(runLoader<UserModel>(), qMakePair(false, 0));
    QCOMPARE(runLoader<DictionaryModel>(), qMakePair(false, 0));
    QCOMPARE(runLoader<CusParaModel>(), qMakePair(false, 0));
    QCOMPARE(runLoader<FlagWarningModel>(), qMakePair(false, 0));
    QVERIFY(settings->users().isEmpty());
    QVERIFY(settings->customParas().isEmpty());
    QCOMPARE(settings->patientInfoSettings().size(), 19);
    QCOMPARE(settings->flagWarnings().size(), 18);
}

// One thread saves while another reads, to prove that a getter returns a whole record from a
// single save. A setter that changed the stored record field by field without a lock shared with
// the getters could be caught here.
void TestSettings::sharedSettingsStayConsistentWhileSaved()
{
    // The record in memory changes also when the file cannot be written;
    // leaving the file out keeps the saves quick.
    TestProgramDir dir(false);
    QVERIFY(QDir().mkpath(dir.filePath("/config/setting.ini")));
    SettingInterface settings;
    // Every saved record carries one number in several fields; a reader on
    // another thread must never see a record mixed from two saves.
    auto lisRecord = [](int n) {
        LisSettingInfo lis;
        lis.ServerIP = QString("10.0.%1.1").arg(n);
        lis.ServerPort = static_cast<quint16>(5000 + n);
        lis.AckTimeout = n;
        return lis;
    };
    // For n = 7 the record has type 1, page number 7 and flag "7". The type alternates with n, so
    // each save in the loop also emits the device signal while the reader is running.
    auto auxRecord = [](int n) {
        AuxiSettingInfo aux;
        aux.DeviceType = n % 2;
        aux.ReviewPageShowNum = n;
        aux.HighWarningFlag = QString::number(n);
        return aux;
    };
    // Record 0 must be in place before the reader starts. The built-in defaults break the rule
    // being tested, since a page number of 100 does not match a null flag, and would be counted as
    // mixed.
    settings.setLisSetting(lisRecord(0));
    settings.setAuxiSetting(auxRecord(0));

    std::atomic<bool> done {false};
    std::atomic<int> mixed {0};
    std::atomic<int> reads {0};
    QThread *reader = QThread::create([&]() {
        // The second condition forces at least one round even if all saves finish before the
        // reader gets going; without it a count of 0 mixed records could mean that nothing was
        // read.
        while (!done.load() || reads.load() == 0) {
            // One call copies the record and all comparisons use that copy. Calling the getter
            // again for each field could straddle two saves and report a mix that is none.
            const LisSettingInfo lis = settings.lisSetting();
            const int n = lis.AckTimeout;
            if (lis.ServerPort != 5000 + n || lis.ServerIP != QString("10.0.%1.1").arg(n))
                ++mixed;
            // Checked only against itself. The two records are saved one after the other, so this
            // one may rightly carry a different number from the record above.
            const AuxiSettingInfo aux = settings.auxiSetting();
            if (aux.HighWarningFlag != QString::number(aux.ReviewPageShowNum)
                || aux.DeviceType != aux.ReviewPageShowNum % 2)
                ++mixed;
            ++reads;
        }
    });
    reader->start();
    // The results are ignored because these writes are bound to fail; only the records in memory
    // matter here. The highest port, 7000, fits into 16 bits.
    for (int n = 1; n <= 2000; ++n) {
        settings.setLisSetting(lisRecord(n));
        settings.setAuxiSetting(auxRecord(n));
    }
    done = true;
    // The reader uses local variables by reference, so it must end before they go out of scope.
    // The caller owns the object from QThread::create(), and deleting a QThread that is still
    // running aborts the program, hence wait before delete.
    reader->wait();
    delete reader;
    QCOMPARE(mixed.load(), 0);
    QCOMPARE(settings.lisSetting().AckTimeout, 2000);
}

// Supplies a main() with a QCoreApplication, so the tests run without a display. The moc output is
// included after it because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
