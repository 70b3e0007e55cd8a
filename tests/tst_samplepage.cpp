/*
 * Drives the main window's Sample page with simulated clicks and key strokes on a fixture
 * database, and also calls the collection functions of SampleModel directly to check report and
 * LIS rows. A page test seeds samples through addSample or addDay, opens the window, acts through
 * the click helpers, and then compares widgets, stored rows and the dialog texts gathered by a
 * DialogAnswerer. The fixture and the window are shared members renewed around a test, so settings
 * changed in one test do not reach the next. Order matters: settings and samples come before the
 * window, and an answerer has to exist before the click that opens a dialog.
 */
#include "ContextTranslator.h"
#include "CustomParaTyping.h"
#include "DefaultParaUnits.h"
#include "DialogAnswerer.h"
#include "HubDatabaseFixture.h"
#include "LisPeer.h"
#include "PdfReading.h"
#include "RefGroupFactory.h"
#include "app/MainWindow.h"
#include "common/CommonFunctions.h"
#include "common/ParaIndex.h"
#include "common/SetupRecords.h"
#include "database/PendingFileRemovals.h"
#include "database/ResearchParaResultTable.h"
#include "database/SampleCusParaTable.h"
#include "database/SampleEditTable.h"
#include "database/SampleResultTable.h"
#include "database/SampleTable.h"
#include "lis/LisMonitor.h"
#include "lis/TransMethod.h"
#include "print/PrinterLayer.h"
#include "resource/CorvaneResources.h"
#include "sample/CustomParaPanel.h"
#include "sample/PatientInfoPanel.h"
#include "sample/SampleModel.h"
#include "sample/SampleRepeatModel.h"
#include "sample/SampleView.h"
#include "widgets/CusComboBox.h"
#include "widgets/CusMutiSelectTableView.h"

#include <QDateEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// The reference group that addSample and addDay store with a sample. Both init() and openWindow()
// install a group under this id, so the ranges of a seeded sample can be found.
constexpr int kGroup = 5;
// One flag character per standard parameter, so position equals parameter index.
// reportNamesAndMarks overwrites a single position with '3' to get the edit mark for that
// parameter.
const QString kAllValid(STANDARD_PARA_COUNT, QLatin1Char('2'));

// A reference group with the same limits on every standard parameter.
RefGroupInfo groupWithRanges(int id, const QString &lower, const QString &upper)
{
    // The list gets one range per parameter, in index order, so a position in Ranges equals its
    // ParaIndex. Parameters from STANDARD_PARA_COUNT on are present too, but with the default
    // Lower and Upper, so they carry no limits from here.
    RefGroupInfo group = makeRefGroup(id, QStringLiteral("Adult"), 0, 876000);
    for (int index = 0; index < PARA_COUNT; ++index) {
        RefRangeInfo range;
        range.ParaIndex = index;
        if (index < STANDARD_PARA_COUNT) {
            range.Lower = lower;
            range.Upper = upper;
        }
        group.Ranges << range;
    }
    return group;
}

// A result of the differential kind (3 or 5) with a value on every standard
// parameter, histograms and, for five parts, scatter points.
SampleResultData measuredResult(int deviceType)
{
    // Values are fixed and predictable so that tests can state results as plain numbers; SampleId
    // is left for addSample to fill in.
    SampleResultData result;
    result.Para.DeviceType = deviceType;
    result.Para.ValueFlag = kAllValid;
    // Gives each parameter its own value, so a mix-up of two indexes shows: index 16 holds 17.0,
    // for instance. The assignments below then replace the few values that tests rely on.
    for (int index = 0; index < STANDARD_PARA_COUNT; ++index)
        result.Para.Values[index] = 1.0 + index;
    // Lies inside the 2 to 8 range that init() installs, so WBC carries no high or low mark, while
    // larger default values such as 17.0 do.
    result.Para.Values[PARA_WBC] = 6.5;
    // Together with the neutrophil value below this fixes the ratio NLR at 4.0 / 2.0 = 2.0, the
    // same number addSample writes to the research row.
    result.Para.Values[PARA_LYMPH_NUM] = 2.0;
    result.Para.Values[PARA_NEUT_NUM] = 4.0;
    result.Para.Values[PARA_PLT] = 250;
    // Sawtooth curves of 256 channels: channel 45 gives 45 % 40 = 5 for WBC, 15 for RBC and 5 for
    // PLT. The three differ in period, and none is empty, which the LIS tests depend on.
    for (int channel = 0; channel < 256; ++channel) {
        result.WbcChart << (channel % 40);
        result.RbcChart << (channel % 30);
        result.PltChart << (channel % 20);
    }
    // A three-part result keeps its scatter lists empty. BasoColor stays empty for five parts as
    // well.
    if (deviceType == 5) {
        for (int i = 0; i < 50; ++i) {
            // The plus binds tighter than the stream operator, so this appends the single number
            // 10 + i. Fifty points go into each list, the count lisScattergrams expects back.
            result.DiffX << 10 + i;
            result.DiffY << 20 + i;
            result.DiffZ << 30 + i;
            // Cycles through the types 1 to 4: i = 0 gives 1, i = 3 gives 4 and i = 4 gives 1
            // again.
            result.DiffType << 1 + i % 4;
            result.BasoX << 40 + i;
            result.BasoY << 50 + i;
        }
    }
    return result;
}

// Kind separates the rows of a report: 0 stands for value rows and 1 for pictures. The order of
// the rows is kept, so callers can compare the result with an ordered list.
QStringList namesOf(const QVector<ResultItemInfo> &rows, int kind)
{
    QStringList names;
    for (const ResultItemInfo &row : rows) {
        if (row.Kind == kind)
            names << row.Name;
    }
    return names;
}

// Custom rows have the ParaIndex -1 and are left out together with the pictures, so the result
// holds the built-in parameters in row order.
QList<int> indexesOf(const QVector<ResultItemInfo> &rows)
{
    QList<int> indexes;
    for (const ResultItemInfo &row : rows) {
        if (row.Kind == 0 && row.ParaIndex >= 0)
            indexes << row.ParaIndex;
    }
    return indexes;
}

// Returns a pointer into the caller's vector, or null when the parameter has no value row. The
// vector has to outlive the pointer and stay unchanged, so do not pass a temporary and keep the
// result.
const ResultItemInfo *rowOf(const QVector<ResultItemInfo> &rows, int paraIndex)
{
    for (const ResultItemInfo &row : rows) {
        if (row.Kind == 0 && row.ParaIndex == paraIndex)
            return &row;
    }
    return nullptr;
}

// What the operator typed before an action: patient data, a custom-parameter
// result, or one whose cell is still being edited.
constexpr int TYPED_PATIENT_DATA = 0;
constexpr int TYPED_CUSTOM_RESULT = 1;
// For this kind typeCustomResult gets false as its last argument, so the cell editor is still open
// when the action starts. It covers text that has not yet reached the table's model.
constexpr int CUSTOM_CELL_OPEN = 2;

// True for the indexes a five-part CBC sample must not report. It is the same set that
// lisRowsAndUnits_data spells out for that case, so a change of the parameter order has to be made
// in both places.
bool isDifferentialRow(int index)
{
    // The indexes 41 and 42 sit inside the second block but do not depend on the differential: 40
    // and 43 give true, 41 and 42 give false.
    return (index >= 1 && index <= 12) || (index >= 29 && index <= 51 && index != 41 && index != 42);
}

} // namespace

// QtTest runs the private slots as tests and calls init() and cleanup() around every data row, not
// just around every function. A slot ending in _data supplies the rows for the slot of the same
// name, and helpers must stay outside the slots section or they would run as tests.
class TestSamplePage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    // Report rows
    void reportNamesAndMarks_data();
    void reportNamesAndMarks();
    void reportFivePartPictures_data();
    void reportFivePartPictures();
    void reportCustomRows();
    void reportWarningMessages();
    void joinWarnings_data();
    void joinWarnings();
    void reportPictures();
    void collections();

    // The LIS form
    void lisRowsAndUnits_data();
    void lisRowsAndUnits();
    void lisHistograms_data();
    void lisHistograms();
    void lisScattergrams_data();
    void lisScattergrams();

    // The page
    void emptyDay();
    void receivedSampleSwitchesDay();
    void receivedSampleHiddenByFilter();
    void batchWaitsForOpenQuestion();
    void receivedSamplesRefreshTheList();
    void matchMoveKeepsTheSampleSelected();
    void selectedRowShownWithRowsAbove_data();
    void selectedRowShownWithRowsAbove();
    void audit_data();
    void audit();
    void commonUserSeesNoAudit();
    void commWithoutLis();
    void commToConnectedLis();
    void noCommListFollowsTheOutcome();
    void deleteOnDuplicateTab();
    void printOnDuplicateTab();
    void patientDataOfNewMatch();
    void failedResultEditReported();
    void savePatientData();
    void textContexts_data();
    void textContexts();

    // Typing kept
    void customTypingAskedBeforeAnotherRow_data();
    void customTypingAskedBeforeAnotherRow();
    void typingAskedBeforeEachAction_data();
    void typingAskedBeforeEachAction();
    void givenUpTypingLeavesThePanels_data();
    void givenUpTypingLeavesThePanels();
    void auditPrintsWhatWasTyped();
    void changeOfUserKeepsTheQuestion();
    void quitAsksAboutTyping_data();
    void quitAsksAboutTyping();
    void groupChoiceKeepsCustomTyping();

private:
    // Stores a sample with its result and research values; returns its Id.
    int addSample(const QString &sampleNo, const QDateTime &time, SampleResultData result,
        int bloodPattern = TEST_MODE_CBC_DIFF, int match = 1, int state = 0);
    // Changes the analyzer model in the settings. This is separate from the DeviceType stored
    // inside a result, which measuredResult sets.
    void setDeviceType(int type);
    void changePrint(const std::function<void(PrintSettingInfo &)> &change);
    void changeLis(const std::function<void(LisSettingInfo &)> &change);
    // The rows of one sample collected for the operation.
    QVector<ResultItemInfo> rowsOf(
        int sampleId, OperateType type, SampleResultData *result = nullptr, const CustomParaPanel *panel = nullptr);

    // The main window on the Sample page, entered anew once the users are set.
    std::unique_ptr<MainWindow> openWindow(int userId = 1);
    // Looked up afresh on each call, so it needs an open m_window but never keeps a pointer to a
    // page of an earlier window.
    SampleView *page() const { return m_window->findChild<SampleView *>(); }
    // Finds a child of the page by object name and type together; both must match. A miss is
    // written to the log and gives null. Widgets outside the page, such as the quit button or the
    // page stack, have to be looked up on m_window instead.
    template<class T> T *widget(const char *name) const
    {
        T *found = page()->findChild<T *>(QString::fromLatin1(name));
        if (!found)
            qWarning() << "no widget" << name;
        return found;
    }
    // Sends a real press and release, so a disabled button does not react. If the click opens a
    // modal dialog, the call returns after that dialog has closed, which is why tests create their
    // DialogAnswerer first.
    void click(const char *button) const { QTest::mouseClick(widget<QPushButton>(button), Qt::LeftButton); }
    void clickRow(int row) const;
    void clickTab(int index) const;
    QString shownSampleNo() const;
    // The sample number of the list's current row ("" without one).
    QString listedSampleNo() const;
    QTableView *customTable() const;
    void showRightTab(const char *panel) const;
    // A measurement received from the analyzer, once the intake stored it.
    bool receive(const QString &sampleNo, const QDateTime &time) const;
    // A LIS connected to the hub's server, once the server side shows it.
    std::unique_ptr<LisPeer> connectLis() const;
    // The state column holds bit flags, so compare with a mask when other marks may be set, and
    // with the full value when no other mark is allowed.
    int stateOf(int sampleId) const;
    // count matched samples on the day, numbered from first, one a minute
    // from 08:00, without results (bulk, for long lists).
    bool addDay(const QDate &day, int count, int first = 1);
    // Whether the list shows the row whole.
    bool rowInView(int row) const;
    // The list's rows as a fresh load of its day reads them.
    QList<int> freshListIds() const;

    // Declared before the window on purpose of lifetime: members are destroyed in reverse order,
    // so the window goes before the fixture it works on, the same order cleanup() uses.
    std::unique_ptr<HubDatabaseFixture> m_db;
    std::unique_ptr<MainWindow> m_window;
};

void TestSamplePage::initTestCase()
{
    initCorvaneResources();
}

void TestSamplePage::init()
{
    // A new fixture for each data row, so ids, counts and triggers left by an earlier run cannot
    // be seen. Tests rely on this when they compare whole table counts.
    m_db = std::make_unique<HubDatabaseFixture>();
    QVERIFY(m_db->isValid());
    SettingInterface *settings = m_db->settings();
    settings->loadSettings();
    settings->setParaUnits(defaultParaUnits());
    settings->setRefGroups({groupWithRanges(kGroup, QStringLiteral("2"), QStringLiteral("8"))});
    // Two users that differ in GroupID: 1 is the administrator, who sees the audit and edit
    // buttons, and 0 the common user, for whom they are hidden.
    UserInfo admin;
    admin.ID = 1;
    admin.UserID = QStringLiteral("admin");
    admin.UserName = QStringLiteral("Dr. Chen");
    admin.GroupID = 1;
    UserInfo common;
    common.ID = 2;
    common.UserID = QStringLiteral("tech");
    common.UserName = QStringLiteral("Tech Li");
    common.GroupID = 0;
    settings->setUsers({admin, common});
    settings->setCurrentUser(1);
    AuxiSettingInfo auxi = settings->auxiSetting();
    auxi.ShowResultEditFlag = true;
    // These two texts are the marks that reportNamesAndMarks and reportCustomRows look for in the
    // Flag of a row.
    auxi.HighWarningFlag = QStringLiteral("H");
    auxi.LowWarningFlag = QStringLiteral("L");
    settings->setAuxiSetting(auxi);
    setDeviceType(DEVICE_MODEL_RV27);
    // A known print setup with warning rows and automatic printing off. Tests that need either
    // switch it on themselves, so an audit in another test prints nothing.
    changePrint([](PrintSettingInfo &print) {
        print.Language = 0;
        print.PrintEditFlag = 1;
        print.PrintRefRange = 1;
        print.PrintWarningFlag = 0;
        print.ColorPrint = false;
        print.AutoPrint = false;
    });
    // Both transfers start switched off, so a test of the LIS form sees curves, points or pictures
    // only after choosing a method itself.
    changeLis([](LisSettingInfo &lis) {
        lis.HistogramTransMethod = TRANS_METHOD_NONE;
        lis.ScattergramTransMethod = TRANS_METHOD_NONE;
    });
}

void TestSamplePage::cleanup()
{
    {
        // Typing a failed test left behind is dropped without a question.
        DialogAnswerer discard({}, QDialog::Rejected);
        // Destroyed while the discarding answerer above is still alive, because closing the window
        // may ask about unsaved typing and would otherwise wait for an operator.
        m_window.reset();
    }
    // Released after the window, whose pages and models use the fixture's database and settings
    // until they are gone.
    m_db.reset();
}

// Opens the window as a test wants it: build, set users and groups, show, then enter the page.
// Returns null if the window never gets exposed, so callers check m_window before they touch a
// widget.
std::unique_ptr<MainWindow> TestSamplePage::openWindow(int userId)
{
    auto window = std::make_unique<MainWindow>();
    // The setting page's models load the users from the database.
    SettingInterface *settings = m_db->settings();
    // The same two users as in init() are set a second time, because building the window has
    // replaced them with those read from the database.
    UserInfo admin;
    admin.ID = 1;
    admin.UserID = QStringLiteral("admin");
    admin.UserName = QStringLiteral("Dr. Chen");
    admin.GroupID = 1;
    UserInfo common;
    common.ID = 2;
    common.UserID = QStringLiteral("tech");
    common.UserName = QStringLiteral("Tech Li");
    common.GroupID = 0;
    settings->setUsers({admin, common});
    // Comes after setUsers, since the id refers to the list just installed.
    settings->setCurrentUser(userId);
    // Puts the group of the seeded samples back in place. A test that needs a second group has to
    // add it after this call, as groupChoiceKeepsCustomTyping does.
    settings->setRefGroups({groupWithRanges(kGroup, QStringLiteral("2"), QStringLiteral("8"))});
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()))
        return nullptr;
    // Done last, so that the page loads its list with the users, the current user and the groups
    // already right.
    window->switchPage(MainWindow::SamplePage);
    return window;
}

// Clicks where an operator would, in the first column. The row has to be scrolled into view,
// because the click lands at its present position; receivedSamplesRefreshTheList scrolls to the
// top for this reason.
void TestSamplePage::clickRow(int row) const
{
    auto *list = widget<CusMutiSelectTableView>("tableView");
    const QRect rect = list->visualRect(list->model()->index(row, 0));
    // The click goes to the viewport because visualRect is given in viewport coordinates; sent to
    // the view itself it would be off by the header.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
}

// Tab 0 holds the sample list and tab 1 the repeated measurements of the shown number. The click
// goes through the tab bar, the way an operator changes tabs.
void TestSamplePage::clickTab(int index) const
{
    QTabBar *bar = widget<QTabWidget>("tabWidget")->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
}

// Reads the number from the page's field, not from the list. The two can differ: a sample sent to
// the LIS leaves the filtered list and is still shown.
QString TestSamplePage::shownSampleNo() const
{
    return widget<QLineEdit>("sampleNoEdit")->text();
}

QString TestSamplePage::listedSampleNo() const
{
    const int row = widget<CusMutiSelectTableView>("tableView")->currentIndex().row();
    const QList<SampleInfo> &rows = page()->sampleModel()->rows();
    // The view has filler lines below the samples, so a current row can lie beyond the model's
    // samples. With two samples, row 10 gives an empty text, just as row -1 does.
    return row >= 0 && row < rows.size() ? rows.at(row).SampleNo : QString();
}

QTableView *TestSamplePage::customTable() const
{
    // Searches inside the custom panel because the page's sample list has the object name
    // "tableView" too; a search from the page by QTableView could return the wrong one.
    return widget<CustomParaPanel>("customPara")->findChild<QTableView *>("tableView");
}

// Takes the object name of the panel and finds its tab through indexOf, so the order of the tabs
// may change without breaking the tests.
void TestSamplePage::showRightTab(const char *panel) const
{
    auto *tabs = widget<QTabWidget>("tabWidget_3");
    QTest::mouseClick(
        tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(tabs->indexOf(widget<QWidget>(panel))).center());
}

// Feeds a whole-blood CBC+DIFF measurement in through the hub, as the analyzer link does, and
// waits for its row. The match is left unset here, because the intake decides it: a repeat of an
// audited number is stored without it.
bool TestSamplePage::receive(const QString &sampleNo, const QDateTime &time) const
{
    SampleData data;
    data.Info.SampleNo = sampleNo;
    data.Info.OperateTime = time;
    data.Info.Mode = BLOOD_MODE_WHOLE_BLOOD;
    data.Info.BloodPattern = TEST_MODE_CBC_DIFF;
    data.Result = measuredResult(3);
    const auto stored = [this, sampleNo] {
        return m_db->scalar("select count(*) from E_Sample where SampleNo = ?", sampleNo).toInt();
    };
    // Counted beforehand since the number may be stored already. For a repeat of one existing row
    // the wait ends at 2; waiting for any row would end at once.
    const int before = stored();
    // The queued signal reaches the main window's slot on the GUI thread.
    m_db->hub()->enqueueSample(data);
    // Runs the event loop while waiting, which lets the queued signal be delivered, and gives
    // false if the row does not appear within the default wait of five seconds.
    return QTest::qWaitFor([&] { return stored() > before; });
}

std::unique_ptr<LisPeer> TestSamplePage::connectLis() const
{
    // Declared before the receiver, so the receiver is destroyed first and its connection is cut
    // before this list, which the lambda holds by reference, goes away.
    QStringList serverSide;
    // Queued reports of the hub die with the receiver, not reaching a later test.
    QObject receiver;
    connect(m_db->hub(), &SingletonManager::sig_connectStateUpdate, &receiver, [&serverSide](int side, QString ip) {
        if (side == LINK_SIDE_SERVER)
            serverSide << ip;
    });
    auto lis = std::make_unique<LisPeer>(m_db->hub()->lisMonitor()->serverListeningPort());
    // A connected socket is not enough: the hub must also have reported the server side with an
    // address. An empty address as the last report counts as not connected, and null is then
    // returned.
    if (!lis->waitForConnected()
        || !QTest::qWaitFor([&serverSide] { return !serverSide.isEmpty() && !serverSide.last().isEmpty(); }, 5000))
        return nullptr;
    return lis;
}

int TestSamplePage::stateOf(int sampleId) const
{
    return m_db->scalar("select State from E_Sample where Id = ?", sampleId).toInt();
}

// Writes the day in one statement because hundreds of single inserts with results would be slow.
// The rows have no result and no research values, so they serve list and selection tests, not
// reports.
bool TestSamplePage::addDay(const QDate &day, int count, int first)
{
    const qint64 start = QDateTime(day, QTime(8, 0)).toSecsSinceEpoch();
    // The recursion counts i from 0 to count - 1, so count has to be at least 1. With count 80 and
    // first 100 it stores the numbers 100 to 179, at 08:00 to 09:19. Both uses of the second
    // placeholder are replaced by the same first number, and the names match those addSample
    // gives.
    return m_db->exec(QStringLiteral("with recursive n(i) as (select 0 union all select i + 1 from n where i < %1 - 1) "
                                     "insert into E_Sample (SampleNo, Name, OperateTime, Mode, BloodPattern, RefGroup, "
                                     "State, Match) select %2 + i, 'Patient ' || (%2 + i), %3 + i * 60, 0, 1, %4, 0, 1 "
                                     "from n")
                          .arg(count)
                          .arg(first)
                          .arg(start)
                          .arg(kGroup));
}

bool TestSamplePage::rowInView(int row) const
{
    auto *list = widget<CusMutiSelectTableView>("tableView");
    // Asks for the full rectangle of the first cell, so a row cut by the lower edge counts as out
    // of view.
    return list->viewport()->rect().contains(list->visualRect(list->model()->index(row, 0)));
}

// Serves as the reference for the page's list, which is updated in place when samples arrive:
// after each arrival both must hold the same ids in the same order.
QList<int> TestSamplePage::freshListIds() const
{
    SampleCondition condition;
    const QDate day = widget<QDateEdit>("dateEdit")->date();
    condition.setDayRange(day, day);
    // One row per number, the matched measurement, and no condition on the state. The comparison
    // therefore holds while the page's filter stands on "All".
    condition.Match = 1;
    SampleModel fresh(SampleModel::MODE_SAMPLE_LIST);
    fresh.query(condition, 0, false);
    QList<int> ids;
    for (const SampleInfo &row : fresh.rows())
        ids << row.Id;
    return ids;
}

// Stores the sample, its result and its research row in that order, since the later two need the
// id of the first. Returns -1 as soon as one of the steps fails. The result is taken by value, so
// the caller's copy keeps its own SampleId.
int TestSamplePage::addSample(
    const QString &sampleNo, const QDateTime &time, SampleResultData result, int bloodPattern, int match, int state)
{
    QSqlDatabase db = m_db->db();
    SampleInfo info;
    info.SampleNo = sampleNo;
    info.OperateTime = time;
    info.Match = match;
    info.State = state;
    info.Mode = BLOOD_MODE_WHOLE_BLOOD;
    info.BloodPattern = bloodPattern;
    info.RefGroup = kGroup;
    info.Name = QStringLiteral("Patient ") + sampleNo;
    if (!SampleTable(db).insert(info))
        return -1;
    // The insert above has put the new id into info; without this line the result would not belong
    // to the sample.
    result.SampleId = info.Id;
    PendingFileRemovals files;
    // Covers the result insert together with the file removals it collects; no other call here
    // than files.commit(db) ends the transaction.
    db.transaction();
    if (!SampleResultTable(db).insert(result, files) || !files.commit(db))
        return -1;
    // A research row is stored for three-part samples too. Its NLR of 2.0 agrees with the 4.0 and
    // 2.0 of measuredResult.
    ResearchParaResultInfo research;
    research.SampleId = info.Id;
    research.Aly = 0.5;
    research.NLR = 2.0;
    research.MI = 1.5;
    if (!ResearchParaResultTable(db).insert(research))
        return -1;
    return info.Id;
}

void TestSamplePage::setDeviceType(int type)
{
    // Reads the whole group of settings, changes one field and writes it back, so the warning
    // marks set by init() are kept.
    AuxiSettingInfo auxi = m_db->settings()->auxiSetting();
    auxi.DeviceType = type;
    m_db->settings()->setAuxiSetting(auxi);
}

// Hands a copy of the present settings to the lambda and stores it afterwards. Fields the lambda
// does not touch keep their values, so a test names just what it needs. changeLis works the same
// way.
void TestSamplePage::changePrint(const std::function<void(PrintSettingInfo &)> &change)
{
    PrintSettingInfo print = m_db->settings()->printSetting();
    change(print);
    m_db->settings()->setPrintSetting(print);
}

void TestSamplePage::changeLis(const std::function<void(LisSettingInfo &)> &change)
{
    LisSettingInfo lis = m_db->settings()->lisSetting();
    change(lis);
    m_db->settings()->setLisSetting(lis);
}

// Collects a single sample for an operation. An empty vector means the collection failed or the
// sample was left out, for instance for want of a result; the result argument is then not written.
QVector<ResultItemInfo> TestSamplePage::rowsOf(
    int sampleId, OperateType type, SampleResultData *result, const CustomParaPanel *panel)
{
    QList<SampleInfo> samples;
    QList<SampleResultData> results;
    QList<QVector<ResultItemInfo>> rows;
    if (!SampleModel::collectSamplesByIds(type, {sampleId}, samples, results, rows, panel) || rows.size() != 1)
        return {};
    if (result)
        *result = results.first();
    return rows.first();
}

// ---- Report rows ----

void TestSamplePage::reportNamesAndMarks_data()
{
    // The language chooses the name: 0 the display name, 1 the key name, 2 both joined without a
    // space. Research names such as "*ALY#" stay the same in all three.
    QTest::addColumn<int>("language");
    QTest::addColumn<int>("editFlag");
    QTest::addColumn<int>("refRange");
    QTest::addColumn<QString>("wbcName");
    QTest::addColumn<QString>("researchName");

    QTest::newRow("display names") << 0 << 1 << 1 << "WBC"
                                   << "*ALY#";
    QTest::newRow("key names") << 1 << 1 << 1 << "WBC"
                               << "*ALY#";
    QTest::newRow("key and display names") << 2 << 1 << 1 << "WBCWBC"
                                           << "*ALY#";
    QTest::newRow("no edit marks") << 0 << 0 << 1 << "WBC"
                                   << "*ALY#";
    QTest::newRow("no ranges") << 0 << 1 << 0 << "WBC"
                               << "*ALY#";
}

void TestSamplePage::reportNamesAndMarks()
{
    QFETCH(int, language);
    QFETCH(int, editFlag);
    QFETCH(int, refRange);
    QFETCH(QString, wbcName);
    QFETCH(QString, researchName);
    changePrint([&](PrintSettingInfo &print) {
        print.Language = language;
        print.PrintEditFlag = editFlag;
        print.PrintRefRange = refRange;
    });

    // WBC 6.5 within 2-8, MCV 17.0 above it and marked edited.
    SampleResultData result = measuredResult(3);
    // Marks MCV as edited. Its value of 17.0 is also above the upper limit of 8, so one row
    // carries both marks, which are then switched off separately by the data rows.
    result.Para.ValueFlag[PARA_MCV] = QLatin1Char('3');
    const int id = addSample("1", QDateTime::currentDateTime(), result);
    const QVector<ResultItemInfo> rows = rowsOf(id, OPERATE_PRINT);
    QVERIFY(!rows.isEmpty());

    // The shown parameters in the order of the setting.
    const QVector<int> shown = m_db->settings()->shownParaIds();
    // The size check shows that no shown parameter is lost or doubled; the expected count comes
    // from the settings, not from a number written here.
    QCOMPARE(indexesOf(rows).size(), shown.size());
    QCOMPARE(rows.first().ParaIndex, shown.first());

    QCOMPARE(rowOf(rows, PARA_WBC)->Name, wbcName);
    QCOMPARE(rowOf(rows, PARA_ALY_NUM)->Name, researchName);
    const QString lymph = rowOf(rows, PARA_LYMPH_NUM)->Name;
    // Unlike WBC, this parameter has a key name that differs from its display name, so it shows
    // the order in the joined form: key first, then display name.
    QCOMPARE(lymph, language == 0 ? QString("Lymph#") : language == 1 ? QString("LYM") : QString("LYMLymph#"));

    const ResultItemInfo *mcv = rowOf(rows, PARA_MCV);
    QCOMPARE(mcv->EditFlag, editFlag ? QString("E") : QString());
    // Switching the ranges off takes the high mark away along with the range text, since a mark
    // without its limits would say little.
    QCOMPARE(mcv->Flag, refRange ? QString("H") : QString());
    QCOMPARE(mcv->Range.isEmpty(), refRange == 0);
    QCOMPARE(rowOf(rows, PARA_WBC)->Flag, QString());
    // NLR (Neut# / Lymph#) is computed for every report.
    QCOMPARE(rowOf(rows, PARA_NLR)->Result, m_db->settings()->formatValue(PARA_NLR, 2.0, kAllValid));
}

void TestSamplePage::reportFivePartPictures_data()
{
    QTest::addColumn<int>("bloodPattern");
    QTest::addColumn<QStringList>("pictures");
    // The expected pictures are in report order. A CBC sample has no DIFF and BASO picture,
    // although measuredResult stores scatter points for it here as well.
    QTest::newRow("CBC only") << int(TEST_MODE_CBC) << QStringList {"WBC", "RBC", "PLT"};
    QTest::newRow("CBC+DIFF") << int(TEST_MODE_CBC_DIFF) << QStringList {"WBC", "RBC", "PLT", "DIFF", "BASO"};
}

void TestSamplePage::reportFivePartPictures()
{
    QFETCH(int, bloodPattern);
    QFETCH(QStringList, pictures);
    setDeviceType(DEVICE_MODEL_RV64Z);
    const int id = addSample("1", QDateTime::currentDateTime(), measuredResult(5), bloodPattern);
    const QVector<ResultItemInfo> rows = rowsOf(id, OPERATE_PRINT_PREVIEW);
    QCOMPARE(namesOf(rows, 1), pictures);

    const QList<int> indexes = indexesOf(rows);
    // Looks for a single forbidden row. For CBC none may be left; for CBC+DIFF at least one must
    // be there, so the check also fails if the rows vanish altogether.
    const bool anyDifferential = std::any_of(indexes.begin(), indexes.end(), isDifferentialRow);
    QCOMPARE(anyDifferential, bloodPattern != TEST_MODE_CBC);
    // These rows do not depend on the differential and have to survive in both patterns.
    QVERIFY(indexes.contains(PARA_NLR_RESEARCH) && indexes.contains(PARA_GKI) && indexes.contains(PARA_WBC));

    // The WBC picture of a five-part result is the wide one counted from its
    // BASO cells; the others are the 180 x 100 histograms.
    for (const ResultItemInfo &row : rows) {
        if (row.Kind != 1)
            continue;
        QVERIFY2(!row.Picture.isNull(), qPrintable(row.Name));
        // The sizes of DIFF and BASO are not compared, just that their pictures exist.
        if (row.Name == "WBC")
            QCOMPARE(row.Picture.size(), QSize(280, 120));
        else if (row.Name != "DIFF" && row.Name != "BASO")
            QCOMPARE(row.Picture.size(), QSize(180, 100));
    }
}

void TestSamplePage::reportCustomRows()
{
    // Ten custom parameters, two of them without a result: the first seven
    // with a result are printed, in order.
    QVector<CustomParaInfo> paras;
    for (int i = 1; i <= 10; ++i) {
        CustomParaInfo para;
        para.ID = i;
        para.ParaName = QStringLiteral("C%1").arg(i);
        para.ParaUnit = QStringLiteral("mg/L");
        // The limits 1 to 5 are chosen so that results equal to the parameter's number fall on
        // both sides: 1 sits on the lower limit, 6 is the first above the upper one.
        CusParaRangeInfo range;
        range.CusParaId = i;
        range.RefGroupId = kGroup;
        range.Lower = QStringLiteral("1");
        range.Upper = QStringLiteral("5");
        para.Ranges << range;
        paras << para;
    }
    m_db->settings()->setCustomParas(paras);
    const int id = addSample("1", QDateTime::currentDateTime(), measuredResult(3));
    for (int i = 1; i <= 10; ++i) {
        SampleCusParaInfo stored;
        stored.SampleId = id;
        stored.ParaName = QStringLiteral("C%1").arg(i);
        // Numbers 2 and 5 are stored with an empty result, which must skip them without using up
        // one of the seven printed places.
        stored.Result = (i == 2 || i == 5) ? QString() : QString::number(i);
        stored.Unit = QStringLiteral("mg/L");
        stored.Range = QStringLiteral("1-5");
        QVERIFY(SampleCusParaTable(m_db->db()).insert(stored));
    }

    // The panel needs no window: it is handed to the collection, which takes the custom rows from
    // it for this sample.
    CustomParaPanel panel;
    QVector<ResultItemInfo> rows = rowsOf(id, OPERATE_PRINT, nullptr, &panel);
    QStringList custom;
    for (const ResultItemInfo &row : qAsConst(rows)) {
        // Selects the custom rows by their first letter. The index check below would fail if a
        // built-in parameter with such a name came through.
        if (row.Name.startsWith('C')) {
            custom << row.Name + "=" + row.Result + " " + row.Range + " " + row.Flag;
            QCOMPARE(row.ParaIndex, -1);
            QCOMPARE(row.Unit, QString("mg/L"));
        }
    }
    // Eight parameters have a result: 1, 3, 4, 6, 7, 8, 9 and 10. Seven are printed, so C10 is
    // cut. The value 1 equals the lower limit and gets no mark, which leaves the space at the end
    // of its text; 6 and above get "H".
    QCOMPARE(custom,
        QStringList({"C1=1 1-5 ", "C3=3 1-5 ", "C4=4 1-5 ", "C6=6 1-5 H", "C7=7 1-5 H", "C8=8 1-5 H", "C9=9 1-5 H"}));

    // Without a panel (sending) there are no custom rows.
    rows = rowsOf(id, OPERATE_PRINT);
    QVERIFY(std::none_of(rows.begin(), rows.end(), [](const ResultItemInfo &row) { return row.Name == "C1"; }));
}

void TestSamplePage::reportWarningMessages()
{
    // Pancytopenia: WBC, RBC and PLT below the thresholds.
    FlagWarningEditInfo thresholds;
    // Set above the measured values, 6.5 for WBC and 250 for PLT, so that the counts are all low
    // together and the combined message appears.
    thresholds.Wbc = QStringLiteral("10");
    thresholds.Rbc = QStringLiteral("50");
    thresholds.Plt = QStringLiteral("500");
    m_db->settings()->setFlagWarningEdit(thresholds);
    const int id = addSample("1", QDateTime::currentDateTime(), measuredResult(3));

    // Collected first with the warning rows off, as init() leaves them, to show that the
    // thresholds alone add nothing.
    QVector<ResultItemInfo> rows = rowsOf(id, OPERATE_PRINT);
    QVERIFY(!namesOf(rows, 0).contains("WBCMessage"));

    changePrint([](PrintSettingInfo &print) { print.PrintWarningFlag = 1; });
    rows = rowsOf(id, OPERATE_PRINT);
    // The message rows follow the pictures, WBC before RBC before PLT.
    QStringList messages;
    // Once a message row has been seen, any other kind of row fails the test, so messages must
    // form one block at the end.
    for (const ResultItemInfo &row : qAsConst(rows)) {
        if (row.Name.endsWith("Message")) {
            messages << row.Name;
            // The names are joined with commas; a comma at the end would mean that an empty name
            // was joined.
            QVERIFY(!row.Result.isEmpty() && !row.Result.endsWith(','));
        } else if (!messages.isEmpty()) {
            QFAIL(qPrintable("a row after the messages: " + row.Name));
        }
    }
    QVERIFY(!messages.isEmpty());
    QCOMPARE(messages.first(), QString("WBCMessage"));
    QStringList sorted = messages;
    // Sorts by the position of the first letter in "WRP": W gives 0, R gives 1, P gives 2. The
    // collected order must already equal the sorted one, whichever of the three messages are
    // present.
    std::sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) {
        const QString order = "WRP";
        return order.indexOf(a.at(0)) < order.indexOf(b.at(0));
    });
    QCOMPARE(messages, sorted);
    const auto wbc
        = std::find_if(rows.begin(), rows.end(), [](const ResultItemInfo &row) { return row.Name == "WBCMessage"; });
    // The iterator is valid here because the first message was checked to be this one. The
    // combined finding comes last in the list, after the messages on the single count.
    QVERIFY(wbc->Result.endsWith("Pancytopenia"));
}

void TestSamplePage::joinWarnings_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("joined");
    QTest::newRow("none") << QStringList() << "";
    QTest::newRow("one") << QStringList {"Leucopenia"} << "Leucopenia";
    QTest::newRow("two") << QStringList {"Leucopenia", "Pancytopenia"} << "Leucopenia,Pancytopenia";
    // Empty names at the end must not leave commas behind: three entries with two empty ones give
    // "Anemia" and not "Anemia,,".
    QTest::newRow("empty last names") << QStringList {"Anemia", "", ""} << "Anemia";
}

void TestSamplePage::joinWarnings()
{
    QFETCH(QStringList, names);
    QFETCH(QString, joined);
    QString out;
    SampleModel::joinWarnings(names, out);
    QCOMPARE(out, joined);
}

void TestSamplePage::reportPictures()
{
    // The three curves of this result are filled and its stored pictures empty, so the pictures
    // are drawn until the test adds stored ones.
    SampleResultData result = measuredResult(5);
    // Drawn pictures: labels and chart on white.
    for (int type : {0, 1, 2}) {
        const QPixmap picture = SampleModel::histogramPixmap(type, result);
        QCOMPARE(picture.size(), QSize(180, 100));
        // A pixel near the corner lies outside labels and chart, so it shows the background.
        QCOMPARE(picture.toImage().pixelColor(2, 2), QColor(Qt::white));
    }
    // A type without a curve of its own still gives a picture of the normal size rather than a
    // null one, so a layout can rely on it.
    QCOMPARE(SampleModel::histogramPixmap(7, result).size(), QSize(180, 100));
    QCOMPARE(SampleModel::wbcBasoPixmap(result, 255, 30).size(), QSize(280, 120));

    // A stored picture is used at its own size.
    QImage stored(64, 32, QImage::Format_RGB32);
    stored.fill(Qt::red);
    result.RbcChartPix = imageToBase64(stored);
    result.WbcChartPix = imageToBase64(stored);
    QCOMPARE(SampleModel::histogramPixmap(1, result).size(), QSize(64, 32));
    QCOMPARE(SampleModel::wbcBasoPixmap(result, 280, 50).toImage().pixelColor(5, 5), QColor(Qt::red));
    // One that cannot be decoded gives an empty picture.
    result.PltChartPix = QStringLiteral("not a picture");
    // A text that cannot be decoded does not fall back to drawing the curve, although the curve is
    // there.
    QVERIFY(SampleModel::histogramPixmap(2, result).isNull());

    // Five rows with the indexes 0 to 4. Asking for 3, 0, 9, -1, 4 gives 3, 0, 4: the order
    // follows the request, and indexes without a row are passed over.
    QVector<ResultItemInfo> rows(5);
    for (int i = 0; i < rows.size(); ++i)
        rows[i].ParaIndex = i;
    QVector<ResultItemInfo> picked;
    SampleModel::pickShownRows(rows, {3, 0, 9, -1, 4}, picked);
    QCOMPARE(indexesOf(picked), QList<int>({3, 0, 4}));
}

void TestSamplePage::collections()
{
    const QDate today = QDate::currentDate();
    const int first = addSample("1", QDateTime(today, QTime(8, 0)), measuredResult(3));
    const int second = addSample("2", QDateTime(today, QTime(9, 0)), measuredResult(3));
    const int other = addSample("3", QDateTime(today.addDays(-1), QTime(9, 0)), measuredResult(3));
    // A sample without a result row.
    SampleInfo bare;
    // Has no result row, so both ways of collecting must leave it out without failing the others.
    bare.SampleNo = "4";
    bare.OperateTime = QDateTime(today, QTime(10, 0));
    QVERIFY(SampleTable(m_db->db()).insert(bare));

    QList<SampleInfo> samples;
    QList<SampleResultData> results;
    QList<QVector<ResultItemInfo>> rows;
    // An empty list of ids counts as a failed collection, which callers can tell from one that
    // found samples.
    QVERIFY(!SampleModel::collectSamplesByIds(OPERATE_PRINT, {}, samples, results, rows, nullptr));
    // The id 999 does not exist and the bare sample has no result, so two of four are left. They
    // keep the order asked for, not that of time or id. The three output lists must stay parallel.
    QVERIFY(
        SampleModel::collectSamplesByIds(OPERATE_COMM, {second, 999, bare.Id, first}, samples, results, rows, nullptr));
    QCOMPARE(samples.size(), 2);
    QCOMPARE(samples.at(0).Id, second);
    QCOMPARE(samples.at(1).Id, first);
    QCOMPARE(results.size(), 2);
    QCOMPARE(rows.size(), 2);
    QCOMPARE(results.at(1).SampleId, first);

    // Every sample of the condition, newest first; the one without a result is left out.
    SampleCondition day;
    // Limits the condition to today, which leaves out the sample of the day before. The output
    // lists are used again with old content in them; a size of 2 shows that they were emptied
    // first.
    day.setDayRange(today, today);
    QVERIFY(SampleModel::collectSamplesByCondition(OPERATE_PRINT, day, samples, results, rows, nullptr));
    QCOMPARE(samples.size(), 2);
    QCOMPARE(samples.at(0).Id, second);
    QCOMPARE(samples.at(1).Id, first);
    QCOMPARE(rows.size(), 2);
    Q_UNUSED(other)

    // A failing result read ends the collection with false.
    QVERIFY(m_db->exec("alter table E_SampleResult rename to E_SampleResultGone"));
    // With the result table renamed the samples can still be read but not their results. That has
    // to be reported as a failure, with an empty list, and not as a day without samples.
    QVERIFY(!SampleModel::collectSamplesByCondition(OPERATE_PRINT, day, samples, results, rows, nullptr));
    QVERIFY(samples.isEmpty());
    QVERIFY(m_db->exec("alter table E_SampleResultGone rename to E_SampleResult"));
}

// ---- The LIS form ----

void TestSamplePage::lisRowsAndUnits_data()
{
    // Lists what is left out rather than what is sent, since the test expects all other indexes up
    // to PARA_COUNT in ascending order.
    QTest::addColumn<int>("deviceType");
    QTest::addColumn<int>("bloodPattern");
    QTest::addColumn<QList<int>>("dropped");

    const QList<int> researchDifferential
        = {29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 43, 44, 45, 46, 47, 48, 49, 50, 51};
    // Both three-part cases drop the same indexes: for such a result the blood pattern makes no
    // difference to the sent rows.
    QTest::newRow("three-part CBC+DIFF") << 3 << 1 << (QList<int> {3, 4, 5, 9, 10, 11} + researchDifferential);
    QTest::newRow("three-part CBC") << 3 << 0 << (QList<int> {3, 4, 5, 9, 10, 11} + researchDifferential);
    // A five-part differential drops just 2 and 8 and sends the whole research block. Without the
    // differential all of 1 to 12 and that block go.
    QTest::newRow("five-part CBC+DIFF") << 5 << 1 << QList<int> {2, 8};
    QTest::newRow("five-part CBC") << 5 << 0
                                   << (QList<int> {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12} + researchDifferential);
}

void TestSamplePage::lisRowsAndUnits()
{
    QFETCH(int, deviceType);
    QFETCH(int, bloodPattern);
    QFETCH(QList<int>, dropped);
    // The model in the settings stays as init() set it, even for the five-part rows, so the choice
    // of sent rows has to follow the DeviceType within the result.
    const int id = addSample("1", QDateTime::currentDateTime(), measuredResult(deviceType), bloodPattern);

    SampleResultData sent;
    const QVector<ResultItemInfo> rows = rowsOf(id, OPERATE_COMM, &sent);
    QList<int> expected;
    // The LIS gets the parameters in index order, regardless of the display order in the settings
    // that printed reports follow.
    for (int index = 0; index < PARA_COUNT; ++index) {
        if (!dropped.contains(index))
            expected << index;
    }
    QCOMPARE(indexesOf(rows), expected);
    QVERIFY(namesOf(rows, 1).isEmpty());

    // One unit per sent row, in order, without trailing separators.
    QStringList units;
    for (const ResultItemInfo &row : rows)
        units << row.Unit;
    // A unit may be empty, and an empty one in the middle must keep its place so that the receiver
    // can count fields. Only the empty ones at the end are cut: "a", "", "b", "" becomes "a,,b".
    while (!units.isEmpty() && units.last().isEmpty())
        units.removeLast();
    QCOMPARE(sent.Para.ValueUnit, units.join(','));
    QVERIFY(!sent.Para.ValueUnit.endsWith(','));
    QVERIFY(sent.Para.ValueUnit.startsWith(m_db->settings()->currentUnit(PARA_WBC) + ","));
}

void TestSamplePage::lisHistograms_data()
{
    QTest::addColumn<int>("method");
    QTest::addColumn<bool>("storedPicture");
    QTest::addColumn<bool>("curves");
    QTest::addColumn<bool>("pictures");
    // Stored pictures are present here on purpose: with the transfer off, neither they nor the
    // curves may be sent.
    QTest::newRow("off") << int(TRANS_METHOD_NONE) << true << false << false;
    QTest::newRow("binary") << int(TRANS_METHOD_BINARY) << true << true << false;
    // The picture method sends the curves as well as the pictures, in contrast to the
    // scattergrams, whose points are dropped.
    QTest::newRow("drawn pictures") << int(TRANS_METHOD_PICTURE) << false << true << true;
    QTest::newRow("stored pictures") << int(TRANS_METHOD_PICTURE) << true << true << true;
}

void TestSamplePage::lisHistograms()
{
    QFETCH(int, method);
    QFETCH(bool, storedPicture);
    QFETCH(bool, curves);
    QFETCH(bool, pictures);
    changeLis([method](LisSettingInfo &lis) { lis.HistogramTransMethod = method; });
    SampleResultData result = measuredResult(3);
    QString storedText;
    if (storedPicture) {
        QImage image(32, 16, QImage::Format_RGB32);
        image.fill(Qt::green);
        storedText = imageToBase64(image);
        // The same stored text goes into all three fields; a size of 32 x 16 keeps it apart from a
        // drawn picture.
        result.WbcChartPix = result.RbcChartPix = result.PltChartPix = storedText;
    }
    const int id = addSample("1", QDateTime::currentDateTime(), result);

    SampleResultData sent;
    // The returned rows are not needed. What counts is the result copy, which the collection has
    // changed into the form to be sent.
    rowsOf(id, OPERATE_COMM, &sent);
    QCOMPARE(!sent.WbcChart.isEmpty() && !sent.RbcChart.isEmpty() && !sent.PltChart.isEmpty(), curves);
    QCOMPARE(!sent.WbcChartPix.isEmpty() && !sent.RbcChartPix.isEmpty() && !sent.PltChartPix.isEmpty(), pictures);
    // A stored picture is passed on as it is, text for text. Without one, the picture is drawn and
    // has the usual 180 x 100.
    if (pictures && storedPicture)
        QCOMPARE(sent.RbcChartPix, storedText);
    if (pictures && !storedPicture)
        QCOMPARE(imageFromBase64(sent.PltChartPix).size(), QSize(180, 100));
}

void TestSamplePage::lisScattergrams_data()
{
    QTest::addColumn<int>("method");
    QTest::addColumn<int>("bloodPattern");
    QTest::addColumn<bool>("points");
    QTest::addColumn<bool>("pictures");
    QTest::newRow("off") << int(TRANS_METHOD_NONE) << 1 << false << false;
    QTest::newRow("binary") << int(TRANS_METHOD_BINARY) << 1 << true << false;
    QTest::newRow("pictures") << int(TRANS_METHOD_PICTURE) << 1 << false << true;
    // The points are stored for this sample too, but its pattern has no differential, so no
    // picture may be made from them.
    QTest::newRow("pictures of a CBC-only sample") << int(TRANS_METHOD_PICTURE) << 0 << false << false;
}

void TestSamplePage::lisScattergrams()
{
    QFETCH(int, method);
    QFETCH(int, bloodPattern);
    QFETCH(bool, points);
    QFETCH(bool, pictures);
    changeLis([method](LisSettingInfo &lis) { lis.ScattergramTransMethod = method; });
    setDeviceType(DEVICE_MODEL_RV64Z);
    SampleResultData result = measuredResult(5);
    // Stored scattergram pictures are given so that the test can show they are not sent on: a sent
    // picture has to differ from this text and be readable as an image.
    result.DiffChartPix = QStringLiteral("c3RvcmVk");
    result.BasoChartPix = QStringLiteral("c3RvcmVk");
    const int id = addSample("1", QDateTime::currentDateTime(), result, bloodPattern);

    SampleResultData sent;
    rowsOf(id, OPERATE_COMM, &sent);
    // True as soon as one of the seven lists has content, so the cases without points require all
    // of them to be emptied.
    const bool anyPoints = !sent.DiffX.isEmpty() || !sent.DiffY.isEmpty() || !sent.DiffZ.isEmpty()
        || !sent.DiffType.isEmpty() || !sent.BasoX.isEmpty() || !sent.BasoY.isEmpty() || !sent.BasoColor.isEmpty();
    QCOMPARE(anyPoints, points);
    if (points)
        QCOMPARE(sent.DiffX.size(), 50);
    QCOMPARE(!sent.DiffChartPix.isEmpty() && !sent.BasoChartPix.isEmpty(), pictures);
    QVERIFY(sent.DiffChartPix.isEmpty() || sent.DiffChartPix != result.DiffChartPix);
    if (pictures) {
        // Drawn anew from the points, in the dark look.
        const QImage diff = imageFromBase64(sent.DiffChartPix);
        QVERIFY(!diff.isNull());
        QVERIFY(!imageFromBase64(sent.BasoChartPix).isNull());
    }
}

// ---- The page ----

void TestSamplePage::emptyDay()
{
    // Samples of another day only.
    addSample("1", QDateTime(QDate::currentDate().addDays(-2), QTime(9, 0)), measuredResult(3));
    m_window = openWindow();
    QVERIFY(m_window);

    auto *list = widget<CusMutiSelectTableView>("tableView");
    // The list is filled up with blank lines to 50 rows. They have no item flags, so the click on
    // row 0 below must select nothing.
    QCOMPARE(list->model()->rowCount(), 50);
    for (int row : {0, 49})
        QCOMPARE(list->model()->flags(list->model()->index(row, 0)), Qt::NoItemFlags);
    clickRow(0);
    QVERIFY(list->selectionModel()->selectedRows().isEmpty());
    // Without a sample there is nothing to act on, so the buttons and panels are off. A sample
    // arriving or a day with samples switches them on again.
    for (const char *button :
        {"auditBtn", "printBtn", "printPreviewBtn", "deleteBtn", "editResultBtn", "commBtn", "saveBtn"})
        QVERIFY2(!widget<QPushButton>(button)->isEnabled(), button);
    for (const char *panel : {"patientInfo", "customPara", "researchPara"})
        QVERIFY2(!widget<QWidget>(panel)->isEnabled(), panel);
    QCOMPARE(shownSampleNo(), QString());
    QCOMPARE(widget<CusComboBox>("comboBox")->currentText(), QString("All"));
    QCOMPARE(widget<QDateEdit>("dateEdit")->date(), QDate::currentDate());
    QCOMPARE(page()->currentRow(), -1);
}

void TestSamplePage::receivedSampleSwitchesDay()
{
    const QDate today = QDate::currentDate();
    const QDate yesterday = today.addDays(-1);
    addSample("1", QDateTime(yesterday, QTime(8, 0)), measuredResult(3));
    addSample("2", QDateTime(yesterday, QTime(9, 0)), measuredResult(3));
    addSample("5", QDateTime(today, QTime(7, 0)), measuredResult(3));
    m_window = openWindow();
    QVERIFY(m_window);
    // The row shown stays at its place in the list of another day.
    widget<QDateEdit>("dateEdit")->setDate(yesterday);
    // The list runs newest first. Today's single sample is at row 0, and row 0 of yesterday's list
    // is "2", stored after "1".
    QCOMPARE(shownSampleNo(), QString("2"));

    QVERIFY(receive("7", QDateTime(today, QTime(10, 0))));
    QCOMPARE(widget<QDateEdit>("dateEdit")->date(), today);
    QCOMPARE(shownSampleNo(), QString("7"));
    auto *list = widget<CusMutiSelectTableView>("tableView");
    // The list's current index and the page's own row are separate values; later actions go wrong
    // if they drift apart.
    QCOMPARE(list->currentIndex().row(), page()->currentRow());
    QCOMPARE(page()->sampleModel()->rows().at(page()->currentRow()).SampleNo, QString("7"));
    QVERIFY(widget<QPushButton>("auditBtn")->isEnabled());
    QVERIFY(widget<QPushButton>("commBtn")->isEnabled());
}

void TestSamplePage::receivedSampleHiddenByFilter()
{
    // "2" is matched and audited: a new measurement of it gets no match, and
    // the list under "NoAudit" does not show it.
    const QDate today = QDate::currentDate();
    addSample("0", QDateTime(today, QTime(7, 0)), measuredResult(3));
    addSample("1", QDateTime(today, QTime(8, 0)), measuredResult(3));
    addSample("2", QDateTime(today, QTime(9, 0)), measuredResult(3), TEST_MODE_CBC_DIFF, 1, SAMPLE_STATE_AUDITED);
    m_window = openWindow();
    QVERIFY(m_window);
    widget<CusComboBox>("comboBox")->setCurrentIndex(SampleView::FILTER_NO_AUDIT);
    clickRow(0);
    // With "2" hidden as audited the list holds "1" and "0" in that order, so row 0 is "1".
    QCOMPARE(shownSampleNo(), QString("1"));

    QVERIFY(receive("2", QDateTime(today, QTime(10, 0))));
    QCOMPARE(m_db->scalar("select count(*) from E_Sample where SampleNo = '2' and Match = 0").toInt(), 1);
    // The received number has no row under this filter, so the page cannot show it. It goes to the
    // last row instead, the oldest sample, which is row 1 here.
    QCOMPARE(shownSampleNo(), QString("0"));
    QCOMPARE(page()->currentRow(), 1);
}

void TestSamplePage::batchWaitsForOpenQuestion()
{
    const QDate today = QDate::currentDate();
    addSample("1", QDateTime(today, QTime(8, 0)), measuredResult(3));
    // An older repeat under the same number, stored without the match. It is not a row of the
    // list, yet deleting the number has to remove it too.
    addSample("1", QDateTime(today, QTime(8, 30)), measuredResult(3), TEST_MODE_CBC_DIFF, 0);
    addSample("2", QDateTime(today, QTime(9, 0)), measuredResult(3));
    m_window = openWindow();
    QVERIFY(m_window);
    clickRow(1);
    QCOMPARE(shownSampleNo(), QString("1"));

    // While the question is open a batch arrives: it is stored at once, but
    // the page stays on the sample the question is about.
    DialogAnswerer answerer;
    QString shownWhileOpen;
    bool stored = false;
    // The handler runs while the question is open. The wait inside receive() keeps events going,
    // so the arrival is processed under the open dialog, the case this test is about.
    answerer.answerWith([&](QWidget *) {
        stored = receive("3", QDateTime(today, QTime(10, 0)));
        shownWhileOpen = shownSampleNo();
        return int(QDialog::Accepted);
    });
    click("deleteBtn");
    QCOMPARE(answerer.texts(), QStringList({"Confirm deletion?"}));
    QVERIFY(stored);
    QCOMPARE(shownWhileOpen, QString("1"));

    // The confirmed number went, both measurements; the new sample is shown
    // once the question has closed.
    QCOMPARE(m_db->scalar("select count(*) from E_Sample where SampleNo = '1'").toInt(), 0);
    QCOMPARE(m_db->scalar("select count(*) from E_Sample where SampleNo = '2'").toInt(), 1);
    // The page turns to the new sample from the event loop after the question has closed, so the
    // check has to wait for it.
    QTRY_COMPARE(shownSampleNo(), QString("3"));
}

void TestSamplePage::receivedSamplesRefreshTheList()
{
    const QDate today = QDate::currentDate();
    // Stored before the 80 others, so it ends up in the last row of the list, far enough down to
    // need scrolling.
    const int audited
        = addSample("7", QDateTime(today, QTime(7, 0)), measuredResult(3), TEST_MODE_CBC_DIFF, 1, SAMPLE_STATE_AUDITED);
    QVERIFY(addDay(today, 80, 100));
    m_window = openWindow();
    QVERIFY(m_window);
    auto *list = widget<CusMutiSelectTableView>("tableView");
    // Reads the page's model as it stands, without loading it again, so that a wrong update in
    // place is visible against freshListIds().
    const auto listIds = [this] {
        QList<int> ids;
        for (const SampleInfo &row : page()->sampleModel()->rows())
            ids << row.Id;
        return ids;
    };

    // A new number: listed first and shown, as a fresh load of the day.
    QVERIFY(receive("501", QDateTime(today, QTime(10, 0))));
    QCOMPARE(listIds(), freshListIds());
    QCOMPARE(shownSampleNo(), QString("501"));
    QCOMPARE(list->currentIndex().row(), 0);
    QVERIFY(rowInView(0));

    // A repeat takes its number's row to the top of the list.
    QVERIFY(receive("140", QDateTime(today, QTime(10, 5))));
    QCOMPARE(listIds(), freshListIds());
    // The count is 81 seeded plus one new number. The repeat of 140 adds a measurement but no row,
    // as the list shows one row per number.
    QCOMPARE(listIds().size(), 82);
    QCOMPARE(page()->sampleModel()->rows().at(0).SampleNo, QString("140"));
    QCOMPARE(shownSampleNo(), QString("140"));

    // A repeat of an audited match is stored without the match: the list
    // stays, and the audited row is shown where it is, without scrolling.
    const int auditedRow = listIds().indexOf(audited);
    list->scrollTo(list->model()->index(auditedRow, 0), QAbstractItemView::PositionAtCenter);
    const int scrolled = list->verticalScrollBar()->value();
    // Makes sure that the list is really scrolled; with 0 here, an unchanged position would prove
    // nothing.
    QVERIFY(scrolled > 0);
    QVERIFY(receive("7", QDateTime(today, QTime(10, 10))));
    QCOMPARE(listIds(), freshListIds());
    QCOMPARE(list->currentIndex().row(), auditedRow);
    QCOMPARE(page()->sampleModel()->rows().at(page()->currentRow()).Id, audited);
    QCOMPARE(list->verticalScrollBar()->value(), scrolled);

    // The match moved among the repeats while that tab is open: the list
    // follows once the next sample arrives.
    list->scrollToTop();
    clickRow(0);
    QCOMPARE(shownSampleNo(), QString("140"));
    clickTab(1);
    auto *repeats = widget<QTableView>("repeatView");
    // Row 1 of the repeats is the older measurement of 140. Checking it makes that one the match,
    // and its place in the list goes back to where the older row was stored.
    QVERIFY(repeats->model()->setData(repeats->model()->index(1, 0), Qt::Checked, Qt::CheckStateRole));
    QVERIFY(receive("502", QDateTime(today, QTime(10, 15))));
    QCOMPARE(listIds(), freshListIds());
    QCOMPARE(shownSampleNo(), QString("502"));
}

void TestSamplePage::matchMoveKeepsTheSampleSelected()
{
    const QDate today = QDate::currentDate();
    addSample("1", QDateTime(today, QTime(8, 0)), measuredResult(3));
    const int older = addSample("3", QDateTime(today, QTime(8, 5)), measuredResult(3), TEST_MODE_CBC_DIFF, 0);
    addSample("2", QDateTime(today, QTime(8, 10)), measuredResult(3));
    addSample("3", QDateTime(today, QTime(8, 20)), measuredResult(3));
    addSample("4", QDateTime(today, QTime(8, 30)), measuredResult(3));
    m_window = openWindow();
    QVERIFY(m_window);
    // The list runs 4, 3, 2, 1, with "3" in row 1 through its newer measurement. Making the older
    // one the match puts it behind "2", since it was stored earlier, and the rows become 4, 2, 3,
    // 1.
    clickRow(1);
    QCOMPARE(shownSampleNo(), QString("3"));

    // The older measurement becomes the match; back on the list, its row
    // stands after "2" (the list runs in the order they were stored) and is
    // the one selected and shown.
    clickTab(1);
    auto *repeats = widget<QTableView>("repeatView");
    QVERIFY(repeats->model()->setData(repeats->model()->index(1, 0), Qt::Checked, Qt::CheckStateRole));
    clickTab(0);
    const QList<SampleInfo> &rows = page()->sampleModel()->rows();
    QCOMPARE(rows.at(2).Id, older);
    QCOMPARE(page()->currentRow(), 2);
    QCOMPARE(widget<CusMutiSelectTableView>("tableView")->currentIndex().row(), 2);
    QCOMPARE(shownSampleNo(), QString("3"));
    QCOMPARE(widget<QLineEdit>("nameEdit")->text(), QString("Patient 3"));
    // Exactly one id may be selected. A leftover selection of the former match would make the next
    // action work on the wrong measurement.
    QCOMPARE(page()->sampleModel()->selectedIds(), QList<int>({older}));
}

void TestSamplePage::selectedRowShownWithRowsAbove_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("today"); // samples today
    QTest::newRow("another day chosen") << "day" << 10;
    QTest::newRow("page entered again") << "enter" << 10;
    QTest::newRow("program started") << "start" << 10;
    // Long enough that the list cannot show all rows, in contrast to the ten of the other cases.
    QTest::newRow("program started on a long day") << "start" << 200;
}

void TestSamplePage::selectedRowShownWithRowsAbove()
{
    QFETCH(QString, how);
    QFETCH(int, today);
    const QDate day = QDate::currentDate();
    // Yesterday's numbers start at 1000 and today's at 1, so the number shown tells which day the
    // page is on.
    QVERIFY(addDay(day.addDays(-1), 200, 1000));
    QVERIFY(addDay(day, today));

    if (how == "start") {
        // As the program starts: the page is entered while the window is built.
        m_window = std::make_unique<MainWindow>();
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    } else {
        // Scrolls to the end of a long list before the switch. A scroll position kept from there
        // would show the selected row of the shorter list with its neighbours hidden.
        m_window = openWindow();
        QVERIFY(m_window);
        // The oldest row of a long day (a filter chosen selects it), at the
        // bottom of the list.
        widget<QDateEdit>("dateEdit")->setDate(day.addDays(-1));
        widget<CusComboBox>("comboBox")->setCurrentIndex(SampleView::FILTER_NO_AUDIT);
        QCOMPARE(widget<CusMutiSelectTableView>("tableView")->currentIndex().row(), 199);
        QTRY_VERIFY(rowInView(199));
        QVERIFY(!rowInView(0));
        if (how == "day") {
            widget<QDateEdit>("dateEdit")->setDate(day);
        } else {
            // Leaving and entering the page brings it back to today, which the number 1 checked
            // below confirms.
            m_window->switchPage(MainWindow::ReviewPage);
            m_window->switchPage(MainWindow::SamplePage);
        }
    }

    // The oldest sample of the day is selected and in view, with as many of
    // the rows above it as the list can show.
    const int oldest = today - 1;
    auto *list = widget<CusMutiSelectTableView>("tableView");
    QCOMPARE(list->currentIndex().row(), oldest);
    QCOMPARE(shownSampleNo(), QString::number(1));
    QTRY_VERIFY(rowInView(oldest));
    QVERIFY(rowInView(oldest - 1));
    if (!rowInView(0)) {
        // Scrolled only as far as needed: the row is the last one shown.
        const QRect rect = list->visualRect(list->model()->index(oldest, 0));
        // The space below the row is less than one row height, so no other whole row fits there.
        // With rows of 30 pixels and a viewport of 600, a bottom edge at 585 passes and one at 560
        // does not.
        QVERIFY(list->viewport()->height() - rect.bottom() < rect.height());
    }
}

void TestSamplePage::audit_data()
{
    QTest::addColumn<bool>("autoPrint");
    QTest::addColumn<bool>("printer");
    QTest::addColumn<bool>("printed");
    QTest::newRow("audit only") << false << true << false;
    QTest::newRow("auto print") << true << true << true;
    // The audit itself has to succeed without a printer: the operator gets one notice, and the
    // sample is audited but not marked as printed.
    QTest::newRow("auto print without a printer") << true << false << false;
}

void TestSamplePage::audit()
{
    QFETCH(bool, autoPrint);
    QFETCH(bool, printer);
    QFETCH(bool, printed);
    QTemporaryDir pdfDir;
    QVERIFY(pdfDir.isValid());
    // Sends the output of the PDF printer to a folder of this test, so that the number of files
    // shows whether something was printed.
    qputenv("CORVANE_PRINT_DIR", pdfDir.path().toLocal8Bit());
    changePrint([&](PrintSettingInfo &print) {
        print.AutoPrint = autoPrint;
        print.Printer = printer ? PrinterLayer::pdfPrinterName() : QString();
        print.SampleReportTemplate = QStringLiteral("sample_A4_Portrait_EN");
        print.Copies = 1;
    });
    const int id = addSample("1", QDateTime::currentDateTime(), measuredResult(3));
    m_window = openWindow();
    QVERIFY(m_window);
    QCOMPARE(shownSampleNo(), QString("1"));
    QCOMPARE(widget<QPushButton>("auditBtn")->text(), QString("Audit"));
    QVERIFY(widget<QPushButton>("editResultBtn")->isEnabled());
    QVERIFY(widget<PatientInfoPanel>("patientInfo")->isEnabled());

    DialogAnswerer answerer;
    click("auditBtn");
    // Unset before the first check, since a failing check returns at once and would leave the
    // variable set for the tests that follow.
    qunsetenv("CORVANE_PRINT_DIR");
    QCOMPARE(widget<QPushButton>("auditBtn")->text(), QString("Cancel Audit"));
    QVERIFY(!widget<QPushButton>("editResultBtn")->isEnabled());
    QVERIFY(!widget<PatientInfoPanel>("patientInfo")->isEnabled());
    QCOMPARE(stateOf(id) & SAMPLE_STATE_AUDITED, int(SAMPLE_STATE_AUDITED));
    QCOMPARE(m_db->scalar("select Checker from E_Sample where Id = ?", id).toString(), QString("Dr. Chen"));
    // The printed mark is tested separately from the audit mark, and the file count must agree
    // with it.
    QCOMPARE(bool(stateOf(id) & SAMPLE_STATE_PRINTED), printed);
    QCOMPARE(QDir(pdfDir.path()).entryList({"*.pdf"}).size(), printed ? 1 : 0);
    QCOMPARE(answerer.texts(), autoPrint && !printer ? QStringList({"Printer is not exist!"}) : QStringList());

    // Cancelling the audit clears the mark and the checker.
    click("auditBtn");
    QCOMPARE(widget<QPushButton>("auditBtn")->text(), QString("Audit"));
    // Masked, because after an automatic print the printed mark may stay when the audit is
    // cancelled.
    QCOMPARE(stateOf(id) & SAMPLE_STATE_AUDITED, 0);
    QCOMPARE(m_db->scalar("select Checker from E_Sample where Id = ?", id).toString(), QString());
    QVERIFY(widget<QPushButton>("editResultBtn")->isEnabled());
}

void TestSamplePage::commonUserSeesNoAudit()
{
    addSample("1", QDateTime::currentDateTime(), measuredResult(3));
    m_window = openWindow(2);
    QVERIFY(m_window);
    QCOMPARE(shownSampleNo(), QString("1"));
    // Uses isHidden, which is true for a button hidden by itself, and not for one that is
    // invisible because a parent is.
    QVERIFY(widget<QPushButton>("auditBtn")->isHidden());
    QVERIFY(widget<QPushButton>("editResultBtn")->isHidden());
    QVERIFY(!widget<QPushButton>("printBtn")->isHidden());
    // An administrator logging in sees both again.
    m_db->settings()->setCurrentUser(1);
    QVERIFY(!widget<QPushButton>("auditBtn")->isHidden());
    QVERIFY(!widget<QPushButton>("editResultBtn")->isHidden());
}

void TestSamplePage::commWithoutLis()
{
    const int id = addSample("1", QDateTime::currentDateTime(), measuredResult(3));
    m_window = openWindow();
    QVERIFY(m_window);
    DialogAnswerer answerer;
    // The missing connection is noticed before anything is sent, so the sample's state stays 0.
    click("commBtn");
    QCOMPARE(answerer.texts(), QStringList({"Lis system is not connected!"}));
    QCOMPARE(stateOf(id), 0);
}

void TestSamplePage::commToConnectedLis()
{
    // Answers are required and the time limit is long, so the sample stays waiting until the test
    // answers and no time-out interferes.
    changeLis([](LisSettingInfo &lis) {
        lis.Ack = 1;
        lis.AckTimeout = 30;
    });
    const int id = addSample("1", QDateTime::currentDateTime(), measuredResult(3));
    m_window = openWindow();
    QVERIFY(m_window);
    const std::unique_ptr<LisPeer> lis = connectLis();
    QVERIFY(lis);

    DialogAnswerer answerer;
    click("commBtn");
    QTRY_COMPARE(lis->messages().size(), 1);
    // ORU^R01 is the HL7 message type for observation results. It must occur once, so one sample
    // gives one message.
    QCOMPARE(lis->messages().first().count("ORU^R01"), 1);
    // Not marked while the LIS has not answered.
    auto shownState = [this] {
        return widget<CusMutiSelectTableView>("tableView")->model()->index(0, 5).data().toString();
    };
    // Gives a mark set too early the time to appear; without the wait the next check could pass
    // before the page had handled the sending.
    QTest::qWait(100);
    QCOMPARE(stateOf(id), 0);
    QCOMPARE(shownState(), QString("No Communicated"));

    // Marked once it took the sample, which stays selected and shown.
    lis->answerReceived();
    QTRY_COMPARE(stateOf(id), int(SAMPLE_STATE_COMMUNICATED));
    QTRY_COMPARE(shownState(), QString("Communicated"));
    QCOMPARE(listedSampleNo(), QString("1"));
    QCOMPARE(shownSampleNo(), QString("1"));
    QCOMPARE(answerer.shownCount(), 0);
}

void TestSamplePage::noCommListFollowsTheOutcome()
{
    changeLis([](LisSettingInfo &lis) {
        lis.Ack = 1;
        // As short as possible, since the first part of the test waits for the time-out. It is
        // raised to 30 further down, before the second sending.
        lis.AckTimeout = 1;
    });
    const QDate today = QDate::currentDate();
    const int sent = addSample("1", QDateTime(today, QTime(8, 0)), measuredResult(3));
    const int other = addSample("2", QDateTime(today, QTime(8, 10)), measuredResult(3));
    m_window = openWindow();
    QVERIFY(m_window);
    widget<CusComboBox>("comboBox")->setCurrentIndex(SampleView::FILTER_NO_COMM);
    // The list has "2" in row 0 and "1" in row 1, so the older sample is the one sent first.
    clickRow(1);
    QCOMPARE(shownSampleNo(), QString("1"));
    auto listed = [this] {
        QList<int> ids;
        for (const SampleInfo &row : page()->sampleModel()->rows())
            ids << row.Id;
        return ids;
    };

    // A LIS that answers only when told.
    const std::unique_ptr<LisPeer> lis = connectLis();
    QVERIFY(lis);
    {
        // No answer in time: one notice, and the sample never left the list.
        DialogAnswerer answerer;
        click("commBtn");
        // Sending alone must not remove the sample from a list of unsent ones; it leaves once the
        // LIS has taken it.
        QCOMPARE(listed(), QList<int>({other, sent}));
        // Allowed more than the usual five seconds, as the notice can come only after the time
        // limit has run out.
        QTRY_COMPARE_WITH_TIMEOUT(answerer.shownCount(), 1, 10000);
        // A second notice for the same failure would arrive in this time and be caught by the
        // comparison of the texts.
        QTest::qWait(300);
        QCOMPARE(answerer.texts(),
            QStringList({"127.0.0.1 Time out!\nThe LIS did not take 1 of 1 samples: 1. Their results are marked No "
                         "Communicated."}));
        QCOMPARE(stateOf(sent), 0);
        QCOMPARE(listed(), QList<int>({other, sent}));
        QCOMPARE(shownSampleNo(), QString("1"));
    }

    // Sent again; while the LIS keeps it waiting the other sample is shown
    // and typed into.
    changeLis([](LisSettingInfo &lis) { lis.AckTimeout = 30; });
    DialogAnswerer answerer;
    click("commBtn");
    // The peer keeps the message of the failed attempt, so the repeated sending makes two and the
    // next one three.
    QTRY_COMPARE(lis->messages().size(), 2);
    clickRow(0);
    QCOMPARE(shownSampleNo(), QString("2"));
    auto *name = widget<QLineEdit>("nameEdit");
    name->selectAll();
    QTest::keyClicks(name, "Wang Fang");

    // Taken: it leaves the list; the shown sample keeps its row and its typing.
    lis->answerReceived();
    QTRY_COMPARE(stateOf(sent), int(SAMPLE_STATE_COMMUNICATED));
    QTRY_COMPARE(listed(), QList<int>({other}));
    // When the row below is removed, the list's current row must still be the sample shown, or
    // typing would be kept for one sample and listed under another.
    QCOMPARE(listedSampleNo(), QString("2"));
    QCOMPARE(shownSampleNo(), QString("2"));
    QCOMPARE(name->text(), QString("Wang Fang"));
    QVERIFY(widget<PatientInfoPanel>("patientInfo")->isModified());
    QCOMPARE(answerer.shownCount(), 0);

    // The shown sample itself taken while typed into: it leaves the list,
    // and its typing can still be saved, to it.
    click("commBtn"); // asks about the typing first, and saves it
    QTRY_COMPARE(lis->messages().size(), 3);
    QCOMPARE(m_db->scalar("select Name from E_Sample where Id = ?", other).toString(), QString("Wang Fang"));
    name->selectAll();
    QTest::keyClicks(name, "Li Na");
    lis->answerReceived();
    QTRY_COMPARE(stateOf(other), int(SAMPLE_STATE_COMMUNICATED));
    // The list is empty now, while the page goes on showing the sample with its typing. The panel
    // therefore has to know its sample without the help of a list row.
    QTRY_COMPARE(listed(), QList<int>());
    QCOMPARE(shownSampleNo(), QString("2"));
    QCOMPARE(name->text(), QString("Li Na"));
    QVERIFY(widget<QPushButton>("saveBtn")->isEnabled());
    click("saveBtn");
    QCOMPARE(m_db->scalar("select Name from E_Sample where Id = ?", other).toString(), QString("Li Na"));
}

void TestSamplePage::deleteOnDuplicateTab()
{
    const QDate today = QDate::currentDate();
    QList<int> repeats;
    // Three measurements of one number on one day, of which just the last is the match and so a
    // row of the list.
    repeats << addSample("3", QDateTime(today, QTime(8, 0)), measuredResult(3), TEST_MODE_CBC_DIFF, 0);
    repeats << addSample("3", QDateTime(today, QTime(8, 10)), measuredResult(3), TEST_MODE_CBC_DIFF, 0);
    repeats << addSample("3", QDateTime(today, QTime(8, 20)), measuredResult(3), TEST_MODE_CBC_DIFF, 1);
    const int other = addSample("4", QDateTime(today, QTime(9, 0)), measuredResult(3));
    // The same number on the day before is another sample. It must survive, so a deletion has to
    // go by number and day together.
    const int otherDay = addSample("3", QDateTime(today.addDays(-1), QTime(9, 0)), measuredResult(3));
    // addSample fills three of the five tables checked below; these inserts fill the edit and
    // custom tables, so that each has rows to remove.
    for (int id : repeats) {
        QVERIFY(SampleEditTable(m_db->db()).insert(id, SampleParameter()));
        SampleCusParaInfo custom;
        custom.SampleId = id;
        custom.ParaName = QStringLiteral("CRP");
        QVERIFY(SampleCusParaTable(m_db->db()).insert(custom));
    }
    m_window = openWindow();
    QVERIFY(m_window);
    QCOMPARE(shownSampleNo(), QString("3"));
    QCOMPARE(widget<QTabWidget>("tabWidget")->tabText(1), QString("Duplicate result(3)"));
    clickTab(1);
    QCOMPARE(widget<QTabWidget>("tabWidget")->currentIndex(), 1);
    QCOMPARE(widget<QTableWidget>("repeatTableWgt")->item(0, 0)->text(), QString("WBC"));

    // A deletion that fails is told and removes nothing.
    QVERIFY(m_db->failOn("refuse", "delete", "E_SampleEdit", "1"));
    DialogAnswerer answerer;
    click("deleteBtn");
    QCOMPARE(answerer.texts(), QStringList({"Confirm deletion?", "Delete failed!"}));
    QCOMPARE(m_db->count("E_Sample"), 5);
    QCOMPARE(m_db->count("E_SampleResult"), 5);
    QVERIFY(m_db->exec("drop trigger refuse"));

    click("deleteBtn");
    QCOMPARE(answerer.texts().mid(2), QStringList({"Confirm deletion?"}));
    for (const char *table :
        {"E_Sample", "E_SampleResult", "E_SampleEdit", "E_SampleCusPara", "E_ResearchParaResult"}) {
        // The sample table is searched by its own key, the four dependent tables by the sample
        // they belong to.
        const QString column = QString(table) == "E_Sample" ? "Id" : "SampleId";
        for (int id : repeats) {
            QCOMPARE(m_db->scalar(QString("select count(*) from %1 where %2 = ?").arg(table, column), id).toInt(), 0);
        }
    }
    // What is left is "4" of today and the "3" of yesterday.
    QCOMPARE(m_db->count("E_Sample"), 2);
    QCOMPARE(m_db->scalar("select count(*) from E_SampleResult where SampleId = ?", other).toInt(), 1);
    Q_UNUSED(otherDay)
}

void TestSamplePage::printOnDuplicateTab()
{
    QTemporaryDir pdfDir;
    QVERIFY(pdfDir.isValid());
    qputenv("CORVANE_PRINT_DIR", pdfDir.path().toLocal8Bit());
    changePrint([](PrintSettingInfo &print) {
        print.Printer = PrinterLayer::pdfPrinterName();
        print.SampleReportTemplate = QStringLiteral("sample_A4_Portrait_EN");
        print.Copies = 1;
    });
    const QDate today = QDate::currentDate();
    const int older = addSample("3", QDateTime(today, QTime(8, 0)), measuredResult(3), TEST_MODE_CBC_DIFF, 0);
    const int matched = addSample("3", QDateTime(today, QTime(8, 10)), measuredResult(3), TEST_MODE_CBC_DIFF, 1);
    m_window = openWindow();
    QVERIFY(m_window);
    clickTab(1);

    // A preview marks nothing; a print marks the matched measurement.
    DialogAnswerer answerer({QDialog::Rejected});
    click("printPreviewBtn");
    QCOMPARE(answerer.shownCount(), 1);
    QCOMPARE(stateOf(matched), 0);
    QCOMPARE(QDir(pdfDir.path()).entryList({"*.pdf"}).size(), 0);

    click("printBtn");
    qunsetenv("CORVANE_PRINT_DIR");
    QCOMPARE(QDir(pdfDir.path()).entryList({"*.pdf"}).size(), 1);
    // Compared as a whole value, so no mark besides the printed one may have been set.
    QCOMPARE(stateOf(matched), int(SAMPLE_STATE_PRINTED));
    QCOMPARE(stateOf(older), 0);
    // Row 0 is the newer, matched measurement. The repeat list in memory has to follow the stored
    // mark without being loaded again.
    QCOMPARE(page()->repeatModel()->repeats().at(0).State, int(SAMPLE_STATE_PRINTED));
}

void TestSamplePage::patientDataOfNewMatch()
{
    const QDate today = QDate::currentDate();
    const int older = addSample("3", QDateTime(today, QTime(8, 0)), measuredResult(3), TEST_MODE_CBC_DIFF, 0);
    const int newer = addSample("3", QDateTime(today, QTime(8, 10)), measuredResult(3), TEST_MODE_CBC_DIFF, 1);
    m_window = openWindow();
    QVERIFY(m_window);
    clickTab(1);

    // Checking the older measurement makes it the match and shows it.
    auto *repeats = widget<QTableView>("repeatView");
    // Sets the check mark through the model, as a click on the box would. Row 1 is the older of
    // the two, since the newest comes first.
    QVERIFY(repeats->model()->setData(repeats->model()->index(1, 0), Qt::Checked, Qt::CheckStateRole));
    QCOMPARE(m_db->scalar("select Match from E_Sample where Id = ?", older).toInt(), 1);
    QCOMPARE(widget<QTableWidget>("repeatTableWgt")->item(0, 0)->text(), QString("WBC"));

    // Patient data typed now belongs to the measurement shown.
    auto *name = widget<QLineEdit>("nameEdit");
    name->selectAll();
    QTest::keyClicks(name, "Zhao Lei");
    DialogAnswerer answerer;
    click("saveBtn");
    QCOMPARE(answerer.texts(), QStringList({"Save successfully"}));
    QCOMPARE(m_db->scalar("select Name from E_Sample where Id = ?", older).toString(), QString("Zhao Lei"));
    // The former match shares the sample number but must keep its own name, so saving has to go by
    // the id of the measurement and not by the number.
    QCOMPARE(m_db->scalar("select Name from E_Sample where Id = ?", newer).toString(), QString("Patient 3"));
    // It stays shown, and a second change goes to it as well.
    QCOMPARE(name->text(), QString("Zhao Lei"));
    // The second change proves that the first save did not turn the panel back to the former
    // match.
    name->selectAll();
    QTest::keyClicks(name, "Zhao Lei Jr");
    click("saveBtn");
    QCOMPARE(m_db->scalar("select Name from E_Sample where Id = ?", older).toString(), QString("Zhao Lei Jr"));
    QCOMPARE(m_db->scalar("select Name from E_Sample where Id = ?", newer).toString(), QString("Patient 3"));
}

void TestSamplePage::failedResultEditReported()
{
    SampleResultData result = measuredResult(3);
    // The three percentages add up to 100, as 30 + 10 + 60, so the edited result is consistent
    // apart from the changed WBC.
    result.Para.Values[PARA_LYMPH_PER] = 30.0;
    result.Para.Values[PARA_MID_PER] = 10.0;
    result.Para.Values[PARA_NEUT_PER] = 60.0;
    const int id = addSample("1", QDateTime::currentDateTime(), result);
    m_window = openWindow();
    QVERIFY(m_window);
    // Lets the edit dialog open and accept the new value, and makes the write to the result table
    // fail.
    QVERIFY(m_db->failOn("refuse", "update", "E_SampleResult", "1"));

    DialogAnswerer answerer;
    // The handler plays the operator inside the edit dialog: it types a new WBC and presses the
    // dialog's own button, so the save path of the dialog runs.
    answerer.answerWith([](QWidget *dialog) {
        auto *wbc = dialog->findChild<QLineEdit *>("wbcEdit");
        wbc->selectAll();
        QTest::keyClicks(wbc, "7.00");
        dialog->findChild<QPushButton *>("okBtn")->click();
        return 0;
    });
    click("editResultBtn");
    QVERIFY2(answerer.texts().contains("Save failed!"), qPrintable(answerer.texts().join(" / ")));
    // Neither the value nor an edit record may be left behind: a record of an edit that did not
    // happen would give the sample a wrong history.
    QCOMPARE(m_db->scalar("select Wbc from E_SampleResult where SampleId = ?", id).toDouble(), 6.5);
    QCOMPARE(m_db->count("E_SampleEdit"), 0);
}

void TestSamplePage::savePatientData()
{
    const int id = addSample("1", QDateTime::currentDateTime(), measuredResult(3));
    m_window = openWindow();
    QVERIFY(m_window);
    DialogAnswerer answerer;
    // Saving without a change is answered with a notice and writes nothing.
    click("saveBtn");
    QCOMPARE(answerer.texts(), QStringList({"Not modify"}));

    auto *name = widget<QLineEdit>("nameEdit");
    name->selectAll();
    QTest::keyClicks(name, "Wang Fang");
    QVERIFY(widget<PatientInfoPanel>("patientInfo")->isModified());
    QVERIFY(m_db->failOn("refuse", "update", "E_Sample", "1"));
    click("saveBtn");
    QCOMPARE(answerer.lastText(), QString("Save failed!"));
    // A failed save keeps both the text and the modified state, so the operator can try again,
    // which the second click does once the trigger is gone.
    QVERIFY(widget<PatientInfoPanel>("patientInfo")->isModified());
    QCOMPARE(name->text(), QString("Wang Fang"));
    QCOMPARE(m_db->scalar("select Name from E_Sample where Id = ?", id).toString(), QString("Patient 1"));

    QVERIFY(m_db->exec("drop trigger refuse"));
    click("saveBtn");
    QCOMPARE(answerer.lastText(), QString("Save successfully"));
    QVERIFY(!widget<PatientInfoPanel>("patientInfo")->isModified());
    QCOMPARE(m_db->scalar("select Name from E_Sample where Id = ?", id).toString(), QString("Wang Fang"));
    QCOMPARE(name->text(), QString("Wang Fang"));
}

// ---- Typing kept ----

void TestSamplePage::customTypingAskedBeforeAnotherRow_data()
{
    QTest::addColumn<bool>("save");
    QTest::newRow("ok saves") << true;
    QTest::newRow("cancel drops") << false;
}

void TestSamplePage::customTypingAskedBeforeAnotherRow()
{
    QFETCH(bool, save);
    m_db->settings()->setCustomParas({customPara(1, "CRP", "mg/L", {{kGroup, "3|10"}})});
    const QDate today = QDate::currentDate();
    const int typedFor = addSample("1", QDateTime(today, QTime(8, 0)), measuredResult(3));
    const int other = addSample("2", QDateTime(today, QTime(9, 0)), measuredResult(3));
    m_window = openWindow();
    QVERIFY(m_window);
    QCOMPARE(shownSampleNo(), QString("1"));
    showRightTab("customPara");
    typeCustomResult(customTable(), 0, "12.5");

    // Answers are used in order: the given one goes to the save question, and the notice after a
    // save gets the answerer's default.
    DialogAnswerer answerer({save ? QDialog::Accepted : QDialog::Rejected});
    clickRow(0);
    QCOMPARE(answerer.texts(),
        save ? QStringList({"Whether to save changes?", "Save successfully"})
             : QStringList({"Whether to save changes?"}));
    QCOMPARE(shownSampleNo(), QString("2"));
    QCOMPARE(customTable()->model()->index(0, 2).data().toString(), QString());
    // Joins all stored results of the sample, so a value stored twice would show as "12.5,12.5".
    // Without a row the text is empty.
    QCOMPARE(m_db->scalar("select group_concat(Result) from E_SampleCusPara where SampleId = ?", typedFor).toString(),
        save ? QString("12.5") : QString());

    // Nothing is left to ask about: the sample now shown gets no rows.
    showRightTab("paraResultWgt");
    clickRow(1);
    // The count has not grown since the first change of rows: two dialogs after a save, one after
    // giving up. The question must not come back for typing already dealt with.
    QCOMPARE(answerer.shownCount(), save ? 2 : 1);
    QCOMPARE(shownSampleNo(), QString("1"));
    QCOMPARE(m_db->scalar("select count(*) from E_SampleCusPara where SampleId = ?", other).toInt(), 0);
}

// The action is either a short word that the test translates into a step or the object name of a
// button. The typing kinds are spread over the actions instead of testing every combination.
void TestSamplePage::typingAskedBeforeEachAction_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("typing");
    QTest::addColumn<int>("state");

    QTest::newRow("another row, patient data") << "row" << TYPED_PATIENT_DATA << 0;
    QTest::newRow("another row, custom cell open") << "row" << CUSTOM_CELL_OPEN << 0;
    QTest::newRow("blank line, patient data") << "blank" << TYPED_PATIENT_DATA << 0;
    QTest::newRow("audit, patient data") << "auditBtn" << TYPED_PATIENT_DATA << 0;
    QTest::newRow("audit, custom results") << "auditBtn" << TYPED_CUSTOM_RESULT << 0;
    // Starts from an audited sample, so the same button cancels the audit; the patient panel is
    // locked in this state, but custom results can still be typed.
    QTest::newRow("cancel audit, custom results") << "auditBtn" << TYPED_CUSTOM_RESULT << int(SAMPLE_STATE_AUDITED);
    QTest::newRow("print, custom results") << "printBtn" << TYPED_CUSTOM_RESULT << 0;
    QTest::newRow("preview, patient data") << "printPreviewBtn" << TYPED_PATIENT_DATA << 0;
    QTest::newRow("comm, custom results") << "commBtn" << TYPED_CUSTOM_RESULT << 0;
    QTest::newRow("delete, patient data") << "deleteBtn" << TYPED_PATIENT_DATA << 0;
    QTest::newRow("duplicate tab, custom results") << "tab" << TYPED_CUSTOM_RESULT << 0;
    QTest::newRow("filter, patient data") << "filter" << TYPED_PATIENT_DATA << 0;
    QTest::newRow("day, custom results") << "day" << TYPED_CUSTOM_RESULT << 0;
    QTest::newRow("received sample, patient data") << "received" << TYPED_PATIENT_DATA << 0;
    QTest::newRow("received sample, custom cell open") << "received" << CUSTOM_CELL_OPEN << 0;
    QTest::newRow("review page, custom cell open") << "page" << CUSTOM_CELL_OPEN << 0;
}

// Runs the same action twice on unsaved typing: first with a store that fails, where everything
// must stay as it was, then with one that works, where the action must go through.
void TestSamplePage::typingAskedBeforeEachAction()
{
    QFETCH(QString, action);
    QFETCH(int, typing);
    QFETCH(int, state);
    m_db->settings()->setCustomParas({customPara(1, "CRP", "mg/L", {{kGroup, "3|10"}})});
    const QDate today = QDate::currentDate();
    const int id = addSample("1", QDateTime(today, QTime(8, 0)), measuredResult(3), TEST_MODE_CBC_DIFF, 1, state);
    addSample("2", QDateTime(today, QTime(9, 0)), measuredResult(3));
    m_window = openWindow();
    QVERIFY(m_window);
    QCOMPARE(shownSampleNo(), QString("1"));

    const bool patient = typing == TYPED_PATIENT_DATA;
    if (patient) {
        auto *name = widget<QLineEdit>("nameEdit");
        name->selectAll();
        QTest::keyClicks(name, "Zhao Lei");
    } else {
        showRightTab("customPara");
        // The last argument tells whether the typed text is committed to the table or the editor
        // stays open.
        typeCustomResult(customTable(), 0, "12.5", typing == TYPED_CUSTOM_RESULT);
    }
    // Looks at the screen and the lambda below at the database, so the test can tell typing that
    // is kept from typing that is stored.
    const auto typedShown = [&] {
        return patient ? widget<QLineEdit>("nameEdit")->text() == "Zhao Lei"
                       : customTable()->model()->index(0, 2).data().toString() == "12.5";
    };
    const auto stored = [&] {
        return patient ? m_db->scalar("select Name from E_Sample where Id = ?", id).toString() == "Zhao Lei"
                       : m_db->scalar("select Result from E_SampleCusPara where SampleId = ?", id).toString() == "12.5";
    };
    auto *stack = m_window->findChild<QStackedWidget *>("stackedWidget");
    // Row 10 is a blank line here, as there are at most a few samples. The two calls pass
    // different numbers, "3" and "4", because a received sample is stored even when the save
    // fails, and the second arrival has to be a new number.
    const auto act = [&](const QString &received) {
        if (action == "row")
            clickRow(0);
        else if (action == "blank")
            clickRow(10);
        else if (action == "tab")
            clickTab(1);
        else if (action == "filter")
            widget<CusComboBox>("comboBox")->setCurrentIndex(SampleView::FILTER_NO_PRINT);
        else if (action == "day")
            widget<QDateEdit>("dateEdit")->setDate(today.addDays(-1));
        else if (action == "received")
            QVERIFY(receive(received, QDateTime(today, QTime(10, 0))));
        else if (action == "page")
            QTest::mouseClick(m_window->findChild<QAbstractButton *>("reviewBtn"), Qt::LeftButton);
        else
            click(action.toLatin1().constData());
    };

    // The store fails: the action does not go on, and the typing stays for
    // the sample it was typed for.
    if (patient)
        QVERIFY(m_db->failOn("refuse", "update", "E_Sample", "1"));
    else
        QVERIFY(m_db->failOn("refuse", "insert", "E_SampleCusPara", "1"));
    {
        DialogAnswerer answerer;
        act("3");
        // Two texts and no more: the action's own message or question must not appear after a
        // failed save.
        QCOMPARE(answerer.texts(), QStringList({"Whether to save changes?", "Save failed!"}));
    }
    QVERIFY(typedShown());
    QVERIFY(!stored());
    QCOMPARE(shownSampleNo(), QString("1"));
    QCOMPARE(listedSampleNo(), QString("1"));
    QCOMPARE(stateOf(id), state);
    QCOMPARE(stack->currentWidget(), page());
    // A switch to another page that was refused must leave the navigation button in step with the
    // page still shown.
    QVERIFY(m_window->findChild<QAbstractButton *>("sampleBtn")->isChecked());
    QCOMPARE(widget<QTabWidget>("tabWidget")->currentIndex(), 0);
    QCOMPARE(widget<CusComboBox>("comboBox")->currentIndex(), int(SampleView::FILTER_ALL));
    QCOMPARE(widget<QDateEdit>("dateEdit")->date(), today);
    // A received sample is listed all the same.
    QStringList listed;
    for (const SampleInfo &row : page()->sampleModel()->rows())
        listed << row.SampleNo;
    QCOMPARE(listed, action == "received" ? QStringList({"3", "2", "1"}) : QStringList({"2", "1"}));

    // Stored, the action goes on ("cancel" to the deletion keeps the sample).
    QVERIFY(m_db->exec("drop trigger refuse"));
    // Accepts the save question and its notice, and rejects the third dialog, which is the
    // deletion question or the preview for the actions that have one.
    DialogAnswerer answerer({QDialog::Accepted, QDialog::Accepted, QDialog::Rejected});
    act("4");
    // Just the first two texts are compared, because some actions add a dialog of their own
    // afterwards.
    QVERIFY2(answerer.texts().mid(0, 2) == QStringList({"Whether to save changes?", "Save successfully"}),
        qPrintable(answerer.texts().join(" / ")));
    QVERIFY(stored());
    if (action == "row")
        QCOMPARE(shownSampleNo(), QString("2"));
    else if (action == "blank")
        QCOMPARE(shownSampleNo(), QString());
    else if (action == "auditBtn")
        QCOMPARE(stateOf(id), state ^ SAMPLE_STATE_AUDITED);
    else if (action == "tab")
        QCOMPARE(widget<QTabWidget>("tabWidget")->currentIndex(), 1);
    else if (action == "day")
        QVERIFY(page()->sampleModel()->rows().isEmpty());
    else if (action == "received")
        QCOMPARE(shownSampleNo(), QString("4"));
    else if (action == "page")
        QVERIFY(stack->currentWidget() != page());
    else if (action != "filter")
        QVERIFY2(answerer.shownCount() > 2, qPrintable(action)); // the action's own message or question
}

void TestSamplePage::auditPrintsWhatWasTyped()
{
    QTemporaryDir pdfDir;
    QVERIFY(pdfDir.isValid());
    qputenv("CORVANE_PRINT_DIR", pdfDir.path().toLocal8Bit());
    changePrint([](PrintSettingInfo &print) {
        print.AutoPrint = true;
        print.Printer = PrinterLayer::pdfPrinterName();
        print.SampleReportTemplate = QStringLiteral("sample_A4_Portrait_EN");
        print.Copies = 1;
    });
    const int id = addSample("1", QDateTime::currentDateTime(), measuredResult(3));
    m_window = openWindow();
    QVERIFY(m_window);
    auto *name = widget<QLineEdit>("nameEdit");
    name->selectAll();
    QTest::keyClicks(name, "Zhao Lei");

    DialogAnswerer answerer;
    click("auditBtn");
    qunsetenv("CORVANE_PRINT_DIR");
    QCOMPARE(answerer.texts(), QStringList({"Whether to save changes?", "Save successfully"}));
    // Both marks and no others: the audit went through and the automatic print followed it.
    QCOMPARE(stateOf(id), int(SAMPLE_STATE_AUDITED | SAMPLE_STATE_PRINTED));
    const QStringList pdfs = QDir(pdfDir.path()).entryList({"*.pdf"});
    QCOMPARE(pdfs.size(), 1);
    // The name in the PDF shows the order of steps: the typing is stored before the audit, and the
    // print reads the stored sample.
    QVERIFY(pdfText(QDir(pdfDir.path()).filePath(pdfs.first())).contains("Zhao Lei"));
    QCOMPARE(name->text(), QString("Zhao Lei"));
}

void TestSamplePage::givenUpTypingLeavesThePanels_data()
{
    QTest::addColumn<int>("typing");
    QTest::newRow("patient data") << TYPED_PATIENT_DATA;
    QTest::newRow("custom results") << TYPED_CUSTOM_RESULT;
}

// "cancel" to the save question gives the typing up: the panel shows the
// stored sample again (what a print or a send of it holds), and no later
// question stores what was given up.
void TestSamplePage::givenUpTypingLeavesThePanels()
{
    // Giving up does not stop the action: the sending goes on and reports the missing connection,
    // by which time the panel must be back at the stored data.
    QFETCH(int, typing);
    m_db->settings()->setCustomParas({customPara(1, "CRP", "mg/L", {{kGroup, "3|10"}})});
    const int id = addSample("1", QDateTime(QDate::currentDate(), QTime(8, 0)), measuredResult(3));
    m_window = openWindow();
    QVERIFY(m_window);
    const bool patient = typing == TYPED_PATIENT_DATA;
    if (patient) {
        auto *name = widget<QLineEdit>("nameEdit");
        name->selectAll();
        QTest::keyClicks(name, "Zhao Lei");
    } else {
        showRightTab("customPara");
        typeCustomResult(customTable(), 0, "12.5", true);
    }

    {
        DialogAnswerer answerer({QDialog::Rejected});
        click("commBtn");
        QCOMPARE(answerer.texts(), QStringList({"Whether to save changes?", "Lis system is not connected!"}));
    }
    if (patient)
        QCOMPARE(widget<QLineEdit>("nameEdit")->text(), QString("Patient 1"));
    else
        QCOMPARE(customTable()->model()->index(0, 2).data().toString(), QString());

    // Nothing is left to ask about, and nothing given up is stored.
    DialogAnswerer answerer;
    click("saveBtn");
    // The notice about nothing to save shows that the panels no longer count as modified.
    QCOMPARE(answerer.texts(), QStringList({"Not modify"}));
    QCOMPARE(m_db->scalar("select Name from E_Sample where Id = ?", id).toString(), QString("Patient 1"));
    QCOMPARE(m_db->scalar("select count(*) from E_SampleCusPara where SampleId = ?", id).toInt(), 0);
}

void TestSamplePage::changeOfUserKeepsTheQuestion()
{
    const QDate today = QDate::currentDate();
    const int id = addSample("1", QDateTime(today, QTime(8, 0)), measuredResult(3));
    addSample("2", QDateTime(today, QTime(9, 0)), measuredResult(3));
    m_window = openWindow();
    QVERIFY(m_window);
    auto *name = widget<QLineEdit>("nameEdit");
    name->selectAll();
    QTest::keyClicks(name, "Zhao Lei");
    // Another user logs in over the page; the typing is still on screen.
    m_db->settings()->setCurrentUser(2);

    DialogAnswerer answerer;
    clickRow(0);
    // Typing that exists is asked about and saved whoever is logged in; the change to the common
    // user must not drop it.
    QCOMPARE(answerer.texts(), QStringList({"Whether to save changes?", "Save successfully"}));
    QCOMPARE(m_db->scalar("select Name from E_Sample where Id = ?", id).toString(), QString("Zhao Lei"));
    QCOMPARE(shownSampleNo(), QString("2"));
}

void TestSamplePage::quitAsksAboutTyping_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QString>("stored");
    QTest::newRow("saved") << int(QDialog::Accepted) << QStringList({"Whether to save changes?", "Save successfully"})
                           << "Zhao Lei";
    QTest::newRow("not saved") << int(QDialog::Rejected) << QStringList({"Whether to save changes?"}) << "Patient 1";
}

// The quit button ends the program without a question of its own, but
// typing not yet stored is asked about first, as on any other way out.
void TestSamplePage::quitAsksAboutTyping()
{
    QFETCH(int, answer);
    QFETCH(QStringList, texts);
    QFETCH(QString, stored);
    const int id = addSample("1", QDateTime(QDate::currentDate(), QTime(8, 0)), measuredResult(3));
    m_window = openWindow();
    QVERIFY(m_window);
    auto *name = widget<QLineEdit>("nameEdit");
    name->selectAll();
    QTest::keyClicks(name, "Zhao Lei");

    // An empty list with a fallback gives the same answer to each dialog, here the save question
    // and, after a save, its notice.
    DialogAnswerer answerer({}, answer);
    QTest::mouseClick(m_window->findChild<QPushButton *>("quitBtn"), Qt::LeftButton);
    // The quit asked for is carried out by an event loop, so that the later
    // dialogs of this run open again.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    // Returns as soon as the quit just scheduled is handled, so the check of dialogs and database
    // below sees the finished state.
    QCoreApplication::exec();

    QCOMPARE(answerer.texts(), texts);
    QCOMPARE(m_db->scalar("select Name from E_Sample where Id = ?", id).toString(), stored);
}

void TestSamplePage::groupChoiceKeepsCustomTyping()
{
    // The parameter has a range in both groups, so it stays in the table when the sample changes
    // from one group to the other.
    m_db->settings()->setCustomParas({customPara(1, "CRP", "mg/L", {{kGroup, "3|10"}, {6, "1|2"}})});
    const QDate today = QDate::currentDate();
    const int id = addSample("1", QDateTime(today, QTime(8, 0)), measuredResult(3));
    addSample("2", QDateTime(today, QTime(9, 0)), measuredResult(3));
    m_window = openWindow();
    QVERIFY(m_window);
    // Created after openWindow(), which would have replaced the list of groups by the single one.
    RefGroupInfo child = groupWithRanges(6, QStringLiteral("1"), QStringLiteral("9"));
    child.GroupName = QStringLiteral("Child");
    m_db->settings()->setRefGroups({groupWithRanges(kGroup, QStringLiteral("2"), QStringLiteral("8")), child});
    m_window->switchPage(MainWindow::SamplePage); // the patient panel lists the new group
    QCOMPARE(shownSampleNo(), QString("1"));
    showRightTab("customPara");
    typeCustomResult(customTable(), 0, "12.5");

    auto *group = widget<CusComboBox>("refGroupCbx");
    group->setCurrentIndex(group->findText("Child"));
    // Choosing a group renews the ranges in the table, and the result typed but not yet stored has
    // to survive that.
    QCOMPARE(customTable()->model()->index(0, 2).data().toString(), QString("12.5"));

    DialogAnswerer answerer;
    clickRow(0);
    QCOMPARE(answerer.texts(), QStringList({"Whether to save changes?", "Save successfully"}));
    // One question covers both panels: the chosen group is patient data and the result belongs to
    // the custom table, and both are stored by the same answer.
    QCOMPARE(m_db->scalar("select RefGroup from E_Sample where Id = ?", id).toInt(), 6);
    QCOMPARE(m_db->scalar("select Result from E_SampleCusPara where SampleId = ?", id).toString(), QString("12.5"));
}

// The form's texts, also where the page sets them again, carry the page's
// context; the filter items and table headers set in code carry the plain
// object context.
void TestSamplePage::textContexts_data()
{
    // The object and index columns name a widget and, for tabs, items and headers, the position in
    // it. Expected texts have the translation context before the bar and the source text after it.
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("clickAudit");
    QTest::addColumn<QString>("object");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("expected");
    QTest::newRow("audit button") << 0 << false << "auditBtn" << 0 << "SampleView|Audit";
    QTest::newRow("audited sample") << int(SAMPLE_STATE_AUDITED) << false << "auditBtn" << 0
                                    << "SampleView|Cancel Audit";
    QTest::newRow("after auditing") << 0 << true << "auditBtn" << 0 << "SampleView|Cancel Audit";
    QTest::newRow("after cancelling the audit")
        << int(SAMPLE_STATE_AUDITED) << true << "auditBtn" << 0 << "SampleView|Audit";
    // The number in the tab counts the shown measurement itself, so a sample without repeats gives
    // 1.
    QTest::newRow("repeat tab") << 0 << false << "tabWidget" << 1 << "SampleView|Duplicate result(1)";
    QTest::newRow("print button") << 0 << false << "printBtn" << 0 << "SampleView|Print";
    QTest::newRow("filter item") << 0 << false << "comboBox" << 0 << "QObject|NoAudit";
    QTest::newRow("repeat result header") << 0 << false << "repeatTableWgt" << 1 << "QObject|Result";
}

void TestSamplePage::textContexts()
{
    QFETCH(int, state);
    QFETCH(bool, clickAudit);
    QFETCH(QString, object);
    QFETCH(int, index);
    QFETCH(QString, expected);
    // Created before the window, so that the texts set while the window is built pass through it
    // already.
    ContextTranslator translator;
    addSample("1", QDateTime::currentDateTime(), measuredResult(3), TEST_MODE_CBC_DIFF, 1, state);
    m_window = openWindow();
    QVERIFY(m_window);
    QCOMPARE(shownSampleNo(), QString("1"));
    if (clickAudit) {
        DialogAnswerer answerer;
        click("auditBtn");
        QCOMPARE(answerer.shownCount(), 0);
        // The test stores a single sample, so the query without a condition finds its id. One
        // click must flip the audit mark: 0 becomes audited and audited becomes 0.
        QCOMPARE(stateOf(m_db->scalar("select Id from E_Sample").toInt()) & SAMPLE_STATE_AUDITED,
            state ^ SAMPLE_STATE_AUDITED);
    }
    QCOMPARE(shownText(page(), object, index), expected);
}

// Supplies main() with a widget application. The generated moc file has to be included after it in
// this source, because the class with Q_OBJECT is defined here and not in a header.
QTEST_MAIN(TestSamplePage)

#include "tst_samplepage.moc"
