/*
 * Drives the quality-control windows with simulated clicks and key presses and checks what comes
 * of it on screen, in the database, in printed or exported files and at a LIS peer. init() gives
 * each test a fresh database, settings and hub, and cleanup() takes them down in reverse. A test
 * either sets up m_hub and opens a dialog on it, or stores files and runs first and then calls
 * enterPage(), after which the page's state is read through pageHub(). Modal dialogs block the
 * click that opens them, so a test hands its answer to a DialogAnswerer before that click and
 * compares the collected texts afterwards.
 */
#include "ChildWidgets.h"
#include "ContextTranslator.h"
#include "DialogAnswerer.h"
#include "FileSizeLimit.h"
#include "HubDatabaseFixture.h"
#include "LisPeer.h"
#include "OperatorChoice.h"
#include "QcTestFiles.h"
#include "charts/ChartDisplayItem.h"
#include "charts/CustomPlot.h"
#include "common/CommonFunctions.h"
#include "common/ParaIndex.h"
#include "database/PendingFileRemovals.h"
#include "database/QcLjResultTable.h"
#include "database/QcOutControlTable.h"
#include "lis/LisMonitor.h"
#include "print/PrinterLayer.h"
#include "qc/QcBaseData.h"
#include "qc/QcChartItem.h"
#include "qc/QcChartWnd.h"
#include "qc/QcListWnd.h"
#include "qc/QcNewSetupDlg.h"
#include "qc/QcOutControlDlg.h"
#include "qc/QcOutControlModel.h"
#include "qc/QcTestWnd.h"
#include "qc/QcView.h"
#include "resource/CorvaneResources.h"
#include "widgets/CusMutiSelectTableView.h"
#include "widgets/CusTableView.h"
#include "widgets/Pagination.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRadioButton>
#include <QSpinBox>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// One flag character per parameter, as long as the Values vectors built in this file, so one
// parameter index fits both.
const QString kAllValid(STANDARD_PARA_COUNT, QLatin1Char('2'));

// Measured run values of the three-part analyzer: WBC as given, every
// other measured value set, all valid.
SampleParameter runValues(double wbc)
{
    // Parameters missing from the list below, such as PARA_NLR, keep the -1.0 they start with.
    SampleParameter para;
    para.Values = QVector<double>(STANDARD_PARA_COUNT, -1.0);
    para.ValueFlag = kAllValid;
    const QVector<QPair<int, double>> values
        = {{PARA_WBC, wbc}, {PARA_LYMPH_NUM, 2.0}, {PARA_MID_NUM, 0.5}, {PARA_NEUT_NUM, 4.0}, {PARA_LYMPH_PER, 30.0},
            {PARA_MID_PER, 8.0}, {PARA_NEUT_PER, 62.0}, {PARA_RBC, 4.5}, {PARA_HGB, 140}, {PARA_HCT, 42.0},
            {PARA_MCV, 90.0}, {PARA_MCH, 31.0}, {PARA_MCHC, 333}, {PARA_RDW_CV, 13.0}, {PARA_RDW_SD, 42.0},
            {PARA_PLT, 200}, {PARA_MPV, 9.0}, {PARA_PDW, 16.0}, {PARA_PCT, 0.18}, {PARA_PLCC, 50}, {PARA_PLCR, 25.0}};
    for (const auto &value : values)
        para.Values[value.first] = value.second;
    return para;
}

// Returns the text of a PDF, which the final "-" sends to standard output instead of a file. The
// result is empty if the tool cannot run, so a check that some text is absent only counts next to
// a check that other text is present.
QString pdfText(const QString &pdf)
{
    QProcess tool;
    tool.start("pdftotext", {"-layout", pdf, "-"});
    tool.waitForFinished(60000);
    return QString::fromUtf8(tool.readAllStandardOutput());
}

// Reads the number after "Pages:" in the tool's report. Without a match captured(1) is empty and
// toInt() gives 0, so a missing tool or file shows up as a wrong page count.
int pdfPages(const QString &pdf)
{
    QProcess tool;
    tool.start("pdfinfo", {pdf});
    tool.waitForFinished(60000);
    return QRegularExpression("Pages:\\s+(\\d+)")
        .match(QString::fromUtf8(tool.readAllStandardOutput()))
        .captured(1)
        .toInt();
}

// Clicks a check box where a person would: on its indicator.
void clickBox(QCheckBox *box)
{
    // Without a position mouseClick() hits the centre of the widget. A box stretched by its layout
    // can be wider than its indicator and caption, and a click beyond them does not toggle it.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
}

} // namespace

// Qt Test runs the private slots as tests, with init() and cleanup() around each one and around
// each row of a _data() function. The helpers stand under plain private so that they are not taken
// for tests.
class TestQcWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void outControlTable();
    void outControlSaveAndReopen();
    void outControlSaveFails_data();
    void outControlSaveFails();

    void formObjectNames_data();
    void formObjectNames();
    void textContexts_data();
    void textContexts();
    void testTablesKeepTheirHeight();

    void runWindowPages();
    void runWindowPictures();
    void runWindowScalesByUneditedValue_data();
    void runWindowScalesByUneditedValue();
    void runWindowWithoutRuns();

    void listEditSelectsTheRowAgain();
    void listButtonsFollowTheSelection();
    void listExportSelected();
    void listExportToAFullDisk();
    void listDeleteAll();
    void listPrintSelected();
    void listCommAll();

private:
    // Stores a file through the hub of the test and returns its Id.
    int addFile(const QcLjInfo &file);
    // Stores a run of file ljId, days old; returns its Id.
    int addRun(int ljId, int daysOld, const SampleParameter &values,
        const std::function<void(SampleResultData &)> &extra = nullptr);
    // File 1 with runs of these WBC values, newest first; their Ids in that order.
    QList<int> fileWithRuns(const QVector<double> &wbc);
    // The page on screen, entered: the QC Test tab of the stored file.
    void enterPage();
    // Usable only after enterPage(), since m_view is null until then. Tests that act through the
    // page check their state here, while m_hub serves to store data and to feed dialogs opened
    // without the page.
    QcBaseData *pageHub() const { return m_view->baseData(); }
    QcTestWnd *testWnd() const { return m_view->findChild<QcTestWnd *>("testWgt"); }
    QcListWnd *listWnd() const { return m_view->findChild<QcListWnd *>("listWgt"); }
    CusMutiSelectTableView *runTable() const { return child<CusMutiSelectTableView>(listWnd(), "tableView"); }
    // The QC List tab with these rows selected, Ctrl held for more than one.
    void selectListRows(const QList<int> &rows);
    // The WBC result the run window shows.
    QString shownWbc() const;
    QString snapshotOfRuns() const;

    // Makes a file current in the hub, with one listed run of that Id
    // selected (the run need not be stored).
    void selectRun(const QcLjInfo &file, int runId, const SampleParameter &values = {});
    void setShown(int paraIndex, bool shown);
    // Opens the out-of-control dialog as the page does and lets work act on it.
    int runOutControl(const std::function<void(QcOutControlDlg *)> &work, DialogAnswerer &answerer);

    // The order of these three matters: members are destroyed in reverse, so the view goes before
    // the hub and the hub before the database, the same order cleanup() uses.
    std::unique_ptr<HubDatabaseFixture> m_db;
    std::unique_ptr<QcBaseData> m_hub;
    std::unique_ptr<QcView> m_view;
    QTemporaryDir m_pdfDir;
};

// Runs once, ahead of the first init(), so the resources are in place before any window is built.
void TestQcWindows::initTestCase()
{
    initCorvaneResources();
}

// The steps build on each other: the database fixture provides the settings, and the hub is made
// last so that it starts with the device type and printer chosen here. A failed QVERIFY in init()
// keeps the test function from running.
void TestQcWindows::init()
{
    m_db = std::make_unique<HubDatabaseFixture>();
    QVERIFY(m_db->isValid());
    // Loaded before the settings are read below. Each is fetched as a whole, changed in a few
    // fields and set again, so the other fields keep their loaded values.
    m_db->settings()->loadSettings();
    // The three-part analyzer, whose differential the runs carry.
    AuxiSettingInfo auxi = m_db->settings()->auxiSetting();
    auxi.DeviceType = DEVICE_MODEL_RV27;
    m_db->settings()->setAuxiSetting(auxi);
    // Printing goes to the PDF printer, into a folder of the test.
    QVERIFY(m_pdfDir.isValid());
    // The variable holds for the whole process, which is why cleanup() unsets it.
    qputenv("CORVANE_PRINT_DIR", m_pdfDir.path().toLocal8Bit());
    PrintSettingInfo print = m_db->settings()->printSetting();
    print.Printer = PrinterLayer::pdfPrinterName();
    print.QcReportTemplate = "qc_A4_Portrait_EN";
    // The page counts in the print tests hold for a single copy.
    print.Copies = 1;
    QVERIFY(m_db->settings()->setPrintSetting(print));
    m_hub = std::make_unique<QcBaseData>();
}

// Tears down in the reverse order of init(): the window works on its hub, and both work on the
// database, so the database goes last.
void TestQcWindows::cleanup()
{
    m_view.reset();
    m_hub.reset();
    m_db.reset();
    // The temporary folder lives as long as the test object, not as long as one test. It is
    // emptied by removing and making it again; PDFs left over would break the tests that expect
    // exactly one.
    QDir(m_pdfDir.path()).removeRecursively();
    QDir().mkpath(m_pdfDir.path());
    qunsetenv("CORVANE_PRINT_DIR");
}

// Returns -1 if the hub refuses the file.
int TestQcWindows::addFile(const QcLjInfo &file)
{
    if (!m_hub->ljInfoNewOrEditSlot(file, 1))
        return -1;
    // The Id is taken from the last entry of the hub's list, so this relies on a new file being
    // listed at the end.
    return m_hub->ljInfos.last().Id;
}

// Writes the run straight into the result table, past the hub. An m_hub that needs the run must
// therefore load it afterwards, as runWindowScalesByUneditedValue() does. Returns -1 if the insert
// or the commit fails.
int TestQcWindows::addRun(
    int ljId, int daysOld, const SampleParameter &values, const std::function<void(SampleResultData &)> &extra)
{
    QcLjResultInfo run;
    run.LjId = ljId;
    run.Result.Para = values;
    // Flat curves of height 1.0 make any scaling visible at every point: a curve drawn at a tenth
    // reads 0.1 wherever it is sampled.
    run.Result.WbcChart = QVector<double>(256, 1.0);
    run.Result.RbcChart = QVector<double>(256, 1.0);
    run.Result.PltChart = QVector<double>(128, 1.0);
    // Called after the defaults are set, so that it can override any of them, for example to add
    // pictures.
    if (extra)
        extra(run.Result);
    QSqlDatabase db = m_db->db();
    // Takes part in the transaction: insert() is handed this object, and the transaction is ended
    // through its commit(db) rather than by a call on db itself.
    PendingFileRemovals files;
    db.transaction();
    // A fixed time of day keeps runs whole days apart, so their order by time is never in doubt.
    // With daysOld 0 the run is from today at 09:30, with 2 from the day before yesterday at
    // 09:30.
    const QDateTime time(QDate::currentDate().addDays(-daysOld), QTime(9, 30), Qt::LocalTime);
    // insert() fills in run.Id, which is what the caller gets back.
    if (!QcLjResultTable(db).insert(run, time, files) || !files.commit(db))
        return -1;
    return run.Id;
}

QList<int> TestQcWindows::fileWithRuns(const QVector<double> &wbc)
{
    QList<int> ids;
    // Each pair is target and limit, the two rows outControlTable() finds under those titles.
    const int file = addFile(ljFile(1, {{PARA_WBC, {5.0, 1.0}}, {PARA_RBC, {4.5, 0.5}}}));
    // The index doubles as the age in days, which makes the first value the newest run. For {5.1,
    // 5.2, 5.3} the 5.3 run is two days old and stands in row 2 of the list.
    for (int i = 0; i < wbc.size(); ++i)
        ids << addRun(file, i, runValues(wbc.at(i)));
    return ids;
}

// Called once the files and runs of a test are stored, so that the page finds them when it is
// entered. A QVERIFY failing in here returns from this helper only, though the test is still
// marked as failed.
void TestQcWindows::enterPage()
{
    m_view = std::make_unique<QcView>();
    m_view->resize(1600, 900);
    // The window has to be on screen first: isVisible() is false for children of a hidden window,
    // and clicks need cells that have been laid out.
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    m_view->enterPage();
}

// Selects by mouse events instead of through the selection model, so the table's own click
// handling is tested too. Needs at least one row, and the rows must lie within the visible part of
// the table.
void TestQcWindows::selectListRows(const QList<int> &rows)
{
    child<QTabWidget>(m_view.get(), "ljTabWgt")->setCurrentIndex(3);
    CusMutiSelectTableView *view = runTable();
    // visualRect() is given in viewport coordinates, so the click goes to the viewport and not to
    // the table around it.
    auto click = [view](int row, Qt::KeyboardModifiers modifiers) {
        QTest::mouseClick(
            view->viewport(), Qt::LeftButton, modifiers, view->visualRect(view->model()->index(row, 0)).center());
    };
    // The first row alone, the others joined with Ctrl held.
    click(rows.first(), Qt::NoModifier);
    if (rows.size() == 1)
        return;
    // Ctrl is sent both as a key press to the table and as a modifier of each click, so it counts
    // as held whichever of the two the table goes by.
    QTest::keyPress(view, Qt::Key_Control);
    for (int row : rows.mid(1))
        click(row, Qt::ControlModifier);
    // Without the release a table that follows the key events would take Ctrl as still held in the
    // next call.
    QTest::keyRelease(view, Qt::Key_Control);
}

// An empty string means either that no row is named WBC or that its result is blank;
// runWindowWithoutRuns() expects just that.
QString TestQcWindows::shownWbc() const
{
    // The WBC table: parameter name in column 0, result in column 2.
    const QAbstractItemModel *model = child<CusTableView>(testWnd(), "wbcTableView")->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->index(row, 0).data().toString() == QLatin1String("WBC"))
            return model->index(row, 2).data().toString();
    }
    return QString();
}

// Turns the whole result table into one string, a line per run with its columns joined by '|'.
// Ordering by Id makes two snapshots comparable: they are equal if no row was added or removed and
// no field reads differently.
QString TestQcWindows::snapshotOfRuns() const
{
    QSqlQuery query(m_db->db());
    query.exec("select * from E_QcLjResult order by Id");
    QStringList rows;
    while (query.next()) {
        QStringList fields;
        for (int i = 0; i < query.record().count(); ++i)
            fields << query.value(i).toString();
        rows << fields.join('|');
    }
    return rows.join('\n');
}

// Sets the hub's state by hand instead of loading it. The run list is replaced last, after the hub
// calls, so nothing they do to the list can displace the single run. selectedRunRow is an index
// into ljResults, hence 0.
void TestQcWindows::selectRun(const QcLjInfo &file, int runId, const SampleParameter &values)
{
    QVERIFY(m_hub->ljInfoNewOrEditSlot(file, 1));
    m_hub->setCurrentFileNo(QString::number(file.FileNo));
    m_hub->updateLjStatistics();
    QcLjResultInfo run;
    run.Id = runId;
    run.Result.Para = values;
    m_hub->ljResults = {run};
    m_hub->selectedRunRow = 0;
}

// Fetches all units, changes the matching one and sets the whole list again. An index that is not
// in the list changes nothing.
void TestQcWindows::setShown(int paraIndex, bool shown)
{
    QVector<ParaUnitInfo> units = m_db->settings()->paraUnits();
    for (ParaUnitInfo &unit : units) {
        if (unit.ParaID == paraIndex)
            unit.IsShow = shown;
    }
    m_db->settings()->setParaUnits(units);
}

// exec() does not return until the dialog closes, so work is handed to the answerer beforehand and
// runs while the dialog is open. The result is that of exec().
int TestQcWindows::runOutControl(const std::function<void(QcOutControlDlg *)> &work, DialogAnswerer &answerer)
{
    // The Rejected returned here does not override a dialog that has closed itself: after a
    // successful Save the tests still get Accepted from exec().
    answerer.answerWith([work](QWidget *dialog) {
        work(qobject_cast<QcOutControlDlg *>(dialog));
        return int(QDialog::Rejected);
    });
    QcOutControlDlg dialog(m_hub.get());
    // Loaded before the dialog is shown, so that work already finds the stored reasons ticked.
    dialog.loadReasons();
    return dialog.exec();
}

void TestQcWindows::outControlTable()
{
    // NLR gets a target and a value below but is switched off, so its blank column can only come
    // from the display setting.
    setShown(PARA_NLR, false);
    SampleParameter values;
    values.Values = QVector<double>(STANDARD_PARA_COUNT, -1.0);
    values.Values[PARA_WBC] = 7.6;
    values.Values[PARA_NLR] = 2.5;
    values.ValueFlag = kAllValid;
    selectRun(ljFile(1, {{PARA_WBC, {7.0, 0.5}}, {PARA_NLR, {2.0, 0.5}}}), 42, values);
    QcOutControlModel model(m_hub.get());

    QCOMPARE(model.rowCount(), 3);
    // Column 0 holds the row titles and parameter p stands in column 1 + p, so WBC is in column 1.
    QCOMPARE(model.columnCount(), 30);
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("WBC"));
    QCOMPARE(model.headerData(0, Qt::Horizontal), QVariant());
    QCOMPARE(model.flags(model.index(0, 1)), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    const QStringList titles = {"Target", "Limit", "Out Control Data"};
    const QStringList wbc = {"7.00", "0.50", "7.60"};
    for (int row = 0; row < 3; ++row) {
        QCOMPARE(model.index(row, 0).data().toString(), titles.at(row));
        QCOMPARE(model.index(row, 1 + PARA_WBC).data().toString(), wbc.at(row));
        // Everything to the right of WBC must be blank: NLR because it is hidden, the others
        // because they have no target and their value is still -1.0.
        for (int column = 2; column < 30; ++column)
            QVERIFY2(model.index(row, column).data().toString().isEmpty(), qPrintable(QString::number(column)));
    }

    // Shown again, NLR fills its column; a run without a selection leaves row 2 empty.
    setShown(PARA_NLR, true);
    // The same model object answers differently without being rebuilt, so it has to look up the
    // setting each time data is asked for.
    QCOMPARE(model.index(0, 1 + PARA_NLR).data().toString(), QStringLiteral("2.00"));
    QCOMPARE(model.index(2, 1 + PARA_NLR).data().toString(), QStringLiteral("2.50"));
    // -1 stands for no selected run. Only the measured row depends on the run; target and limit
    // come from the file and stay.
    m_hub->selectedRunRow = -1;
    QCOMPARE(model.index(2, 1 + PARA_WBC).data().toString(), QString());
    QCOMPARE(model.index(0, 1 + PARA_WBC).data().toString(), QStringLiteral("7.00"));
}

void TestQcWindows::outControlSaveAndReopen()
{
    // Run 42 is not stored anywhere. The number only has to come back as ResultId.
    selectRun(ljFile(1, {{PARA_WBC, {7.0, 0.5}}}), 42);
    DialogAnswerer answerer;

    // The lambda records what it sees and the checks follow after the dialog has closed, because a
    // failing QVERIFY inside it would leave only the lambda.
    bool saveWasOff = false;
    int result = runOutControl(
        [&](QcOutControlDlg *dialog) {
            saveWasOff = !button(dialog, "btnSave")->isEnabled();
            clickBox(child<QCheckBox>(dialog, "checkBoxReagentExpired"));
            clickBox(child<QCheckBox>(dialog, "checkBoxNotMixed"));
            QTest::mouseClick(button(dialog, "btnSave"), Qt::LeftButton);
        },
        answerer);
    QVERIFY(saveWasOff);
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(m_db->count("E_QcOutControl"), 1);
    QCOMPARE(m_db->scalar("select ResultId from E_QcOutControl").toInt(), 42);
    // Each reason takes eight hex digits, a 32-bit number with its lowest byte first. 00000000 is
    // 0 and 04000000 is 4, the places of "not mixed" and "reagent expired" in the form, counted
    // from 0.
    QCOMPARE(m_db->scalar("select hex(Reason) from E_QcOutControl").toString(), QStringLiteral("0000000004000000"));

    // Reopened: the two reasons, Save off, the text field closed; then "Other" with a text.
    QList<bool> checked;
    bool saveOff = false;
    bool textOff = false;
    result = runOutControl(
        [&](QcOutControlDlg *dialog) {
            // findChildren() goes by object name, so only boxes whose names begin with "checkBox"
            // are collected.
            for (QCheckBox *box : dialog->findChildren<QCheckBox *>(QRegularExpression("^checkBox")))
                checked << box->isChecked();
            saveOff = !button(dialog, "btnSave")->isEnabled();
            auto *text = child<QPlainTextEdit>(dialog, "plainTextEdit");
            textOff = !text->isEnabled();
            clickBox(child<QCheckBox>(dialog, "checkBoxOther"));
            // The keys arrive only because ticking "Other" has just enabled the field. The blanks
            // around the text are there to show that it is stored trimmed.
            QTest::keyClicks(text, QStringLiteral("  lot mix-up  "));
            QTest::mouseClick(button(dialog, "btnSave"), Qt::LeftButton);
        },
        answerer);
    // In form order: not mixed, deteriorated, expired, contaminated, reagent expired, other.
    QCOMPARE(checked, QList<bool>({true, false, false, false, true, false}));
    QVERIFY(saveOff);
    QVERIFY(textOff);
    QCOMPARE(result, int(QDialog::Accepted));
    // Saving again replaces the row of the run instead of adding a second one.
    QCOMPARE(m_db->count("E_QcOutControl"), 1);
    QCOMPARE(
        m_db->scalar("select hex(Reason) from E_QcOutControl").toString(), QStringLiteral("000000000400000005000000"));
    QCOMPARE(m_db->scalar("select OtherReason from E_QcOutControl").toString(), QStringLiteral("lot mix-up"));
    // Two dialogs and nothing else: a successful save brings up no message.
    QCOMPARE(answerer.shownCount(), 2);
}

void TestQcWindows::outControlSaveFails_data()
{
    // Two ways for a save to fail: the database turns the insert down, or there is no selected run
    // to save the reasons for.
    QTest::addColumn<bool>("refused");
    QTest::addColumn<int>("selectedRow");
    QTest::newRow("write refused") << true << 0;
    QTest::newRow("no run selected") << false << -1;
}

void TestQcWindows::outControlSaveFails()
{
    QFETCH(bool, refused);
    QFETCH(int, selectedRow);
    selectRun(ljFile(1, {{PARA_WBC, {7.0, 0.5}}}), 42);
    // Has to follow selectRun(), which sets the row to 0.
    m_hub->selectedRunRow = selectedRow;
    if (refused)
        QVERIFY(m_db->failOn("refuse", "insert", "E_QcOutControl", "1"));
    DialogAnswerer answerer;

    bool openAfterFailure = false;
    bool stillChecked = false;
    const int result = runOutControl(
        [&](QcOutControlDlg *dialog) {
            auto *box = child<QCheckBox>(dialog, "checkBoxExpired");
            clickBox(box);
            QTest::mouseClick(button(dialog, "btnSave"), Qt::LeftButton);
            // The message box has come and gone within the click on Save, so this tells whether
            // the dialog itself outlived the failure. The click on Return below then closes it.
            openAfterFailure = dialog->isVisible();
            stillChecked = box->isChecked() && button(dialog, "btnSave")->isEnabled();
            QTest::mouseClick(button(dialog, "btnReturn"), Qt::LeftButton);
        },
        answerer);
    // Entry 0 belongs to the dialog itself and entry 1 to the message box. value() gives an empty
    // string if no message came, so the comparison fails cleanly instead of reading past the end.
    QCOMPARE(answerer.texts().value(1), QStringLiteral("Save failed!"));
    QVERIFY(openAfterFailure);
    QVERIFY(stillChecked);
    QCOMPARE(result, int(QDialog::Rejected));
    QCOMPARE(m_db->count("E_QcOutControl"), 0);
}

// ---- Forms ----

void TestQcWindows::formObjectNames_data()
{
    // The first column is the object name of a window inside QcView, the second lists names that
    // must be found below it.
    QTest::addColumn<QString>("window");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("QcTestWnd") << "testWgt"
                               << QStringList {"horizontalLayout_4", "verticalLayout", "layout", "horizontalLayout",
                                      "wbcTableView", "rbcTableView", "pltTableView", "horizontalLayout_3", "wbcChart",
                                      "rbcChart", "pltChart", "widget_DIFF", "Widget_BASO", "horizontalLayout_2",
                                      "layoutPagination", "verticalLayout_3", "diffImg", "diffChart",
                                      "verticalLayout_4", "basoImg", "basoChart"};
    QTest::newRow("QcListWnd") << "listWgt"
                               << QStringList {"verticalLayout_4", "layout", "verticalLayout_3", "horizontalLayout_8",
                                      "verticalLayout_2", "headerTableView", "tableView", "vecScrollBar",
                                      "horizontalLayout_9", "horScrollBar", "label_12"};
    QTest::newRow("QcChartWnd") << "chartWgt"
                                << QStringList {"verticalLayout_4", "layout", "layoutHeader", "verticalLayout_7",
                                       "listWidget", "horizontalLayout", "pagingLayout"};
    QTest::newRow("QcChartItem") << ""
                                 << QStringList {"verticalLayout_3", "frame", "horizontalLayout", "framePara",
                                        "verticalLayout", "lbPara", "lbResult", "frameRefRange", "verticalLayout_2",
                                        "lbHigh", "lbRef", "lbLow", "chart", "wgtHeader", "gridLayout_2", "label_3",
                                        "lbTestDate", "frameCalc", "gridLayout", "lbHigh_2", "lbMeanValue", "lbHigh_4",
                                        "lbSDValue", "lbHigh_6", "lbCVValue"};
}

void TestQcWindows::formObjectNames()
{
    QFETCH(QString, window);
    QFETCH(QStringList, names);
    QcView view;
    QcChartItem item(nullptr, PARA_WBC);
    // The three windows are looked up inside a view; the chart item is built on its own and used
    // when a row gives no window name.
    QObject *form = window.isEmpty() ? static_cast<QObject *>(&item) : view.findChild<QWidget *>(window);
    QVERIFY(form);
    QCOMPARE(form->property("windowTitle").toString(), QStringLiteral("Form"));
    // Searching for QObject rather than QWidget lets layouts be found as well, which make up a
    // good part of the lists.
    for (const QString &name : names)
        QVERIFY2(form->findChild<QObject *>(name), qPrintable(name));
}

// A form's captions carry its class's context; the chart header's "Para", the
// dialog titles, combo-box items and the out-of-control row titles are set in
// code and carry the plain object context.
void TestQcWindows::textContexts_data()
{
    // The expected texts have the form "context|source text". index picks an item of a combo box
    // or a row of the out-of-control table.
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("object");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("expected");
    QTest::newRow("chart header caption") << "chart item"
                                          << "label_3" << 0 << "QcChartItem|Test Date:";
    QTest::newRow("chart header para") << "chart item"
                                       << "lbPara" << 0 << "QObject|Para";
    QTest::newRow("out-control title") << "out control"
                                       << "" << 0 << "QObject|Edit";
    QTest::newRow("out-control caption") << "out control"
                                         << "btnSave" << 0 << "QcOutControlDlg|Save";
    QTest::newRow("out-control row title") << "out control"
                                           << "row" << 1 << "QObject|Limit";
    QTest::newRow("new-file title") << "new setup"
                                    << "" << 0 << "QObject|New";
    QTest::newRow("new-file caption") << "new setup"
                                      << "saveBtn" << 0 << "QcNewSetupDlg|Save";
    QTest::newRow("new-file level item") << "new setup"
                                         << "levelCbx" << 1 << "QObject|Mid";
    QTest::newRow("new-file mode item") << "new setup"
                                        << "modeCbx" << 1 << "QObject|Pre-Diluted";
}

void TestQcWindows::textContexts()
{
    QFETCH(QString, window);
    QFETCH(QString, object);
    QFETCH(int, index);
    QFETCH(QString, expected);
    // Installed before any widget exists, because captions are translated while a form is being
    // built and would otherwise lack their context.
    ContextTranslator translator;
    std::unique_ptr<QWidget> widget;
    if (window == "chart item") {
        auto item = std::make_unique<QcChartItem>(m_hub.get(), PARA_WBC);
        item->setChartMode(false);
        widget = std::move(item);
    } else if (window == "out control") {
        widget = std::make_unique<QcOutControlDlg>(m_hub.get());
    } else {
        auto dialog = std::make_unique<QcNewSetupDlg>(m_hub.get());
        dialog->setType(QcNewSetupDlg::TYPE_NEW);
        widget = std::move(dialog);
    }
    // "row" is not an object name; it asks for a title in column 0 of the dialog's table. All
    // other rows go through shownText().
    if (object == "row") {
        QAbstractItemModel *model = child<QTableView>(widget.get(), "tableView")->model();
        QCOMPARE(model->index(index, 0).data().toString(), expected);
    } else {
        QCOMPARE(shownText(widget.get(), object, index), expected);
    }
}

void TestQcWindows::testTablesKeepTheirHeight()
{
    fileWithRuns({5.0});
    enterPage();
    // One size with room to spare and one that is tight, so the tables may neither grow nor shrink
    // with the window.
    for (const QSize &size : {QSize(1900, 1000), QSize(1000, 600)}) {
        m_view->resize(size);
        // Lets the pending resize and layout events run before the heights are read.
        QTest::qWait(0);
        QApplication::processEvents();
        for (const char *name : {"wbcTableView", "rbcTableView", "pltTableView"})
            QCOMPARE(child<CusTableView>(testWnd(), name)->height(), 298);
    }
    for (const char *name : {"rbcTableView", "pltTableView"}) {
        auto *table = child<CusTableView>(testWnd(), name);
        QCOMPARE(table->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(table->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    }
}

// ---- The run window ----

void TestQcWindows::runWindowPages()
{
    // Five runs make five pages, the newest first.
    fileWithRuns({5.1, 5.2, 5.3, 5.4, 5.5});
    enterPage();
    Pagination *pages = testWnd()->pagination();
    QCOMPARE(child<QSpinBox>(pages, "editCurIndex")->value(), 1);
    QCOMPARE(child<QLabel>(pages, "lbTotal")->text(), QStringLiteral("5"));
    QCOMPARE(shownWbc(), QStringLiteral("5.10"));

    // Pages count from 1 and rows from 0, so page 4 is row 3, the run with 5.40.
    child<QSpinBox>(pages, "editCurIndex")->setValue(4);
    QCOMPARE(pageHub()->selectedRunRow, 3);
    QCOMPARE(shownWbc(), QStringLiteral("5.40"));
    for (const char *name : {"testEditBtn", "testPrintBtn", "testPreviewBtn"})
        QVERIFY(button(m_view.get(), name)->isEnabled());

    // Print: the shown run on one QC list page.
    DialogAnswerer answerer;
    button(m_view.get(), "testPrintBtn")->click();
    // Printing from the run window goes straight to the printer, without a dialog asking which
    // runs are meant.
    QCOMPARE(answerer.shownCount(), 0);
    const QStringList pdfs = QDir(m_pdfDir.path()).entryList({"*.pdf"});
    QCOMPARE(pdfs.size(), 1);
    QCOMPARE(pdfPages(m_pdfDir.filePath(pdfs.first())), 1);
    QVERIFY(pdfText(m_pdfDir.filePath(pdfs.first())).contains("5.40"));
}

void TestQcWindows::runWindowPictures()
{
    QImage picture(60, 40, QImage::Format_RGB32);
    picture.fill(Qt::green);
    const int file = addFile(ljFile(1, {{PARA_WBC, {5.0, 1.0}}}));
    // Only WBC and DIFF get a picture; the RBC and PLT curves remain plain values.
    addRun(file, 0, runValues(5.0), [&](SampleResultData &result) {
        result.WbcChartPix = imageToBase64(picture);
        result.DiffChartPix = imageToBase64(picture);
    });
    enterPage();
    // All three histograms are expected in picture mode, RBC and PLT too, although only the WBC
    // one has a picture.
    for (const char *name : {"wbcChart", "rbcChart", "pltChart"}) {
        auto *chart = child<ChartDisplayItem>(testWnd(), name);
        // isVisibleTo(chart) asks whether the part would show if the chart did, so the answer
        // depends on the chart's mode and not on what surrounds it.
        QVERIFY2(child<QWidget>(chart, "drawPixWgt")->isVisibleTo(chart), name);
        QVERIFY2(!child<QWidget>(chart, "widget_2")->isVisibleTo(chart), name);
    }
    // The DIFF place shows its picture; no BASO data, no BASO place.
    QVERIFY(child<QWidget>(testWnd(), "widget_DIFF")->isVisible());
    QVERIFY(child<QWidget>(testWnd(), "diffImg")->isVisible());
    QVERIFY(!child<QWidget>(testWnd(), "diffChart")->isVisible());
    QVERIFY(!child<QWidget>(testWnd(), "Widget_BASO")->isVisible());
}

void TestQcWindows::runWindowScalesByUneditedValue_data()
{
    QTest::addColumn<double>("measured");
    QTest::addColumn<double>("edited");
    QTest::addColumn<double>("height");
    // WBC draws at full height from 0.5 on, at a tenth from 0.1 on.
    QTest::newRow("not edited") << 5.0 << 5.0 << 1.0;
    // The window shows 5.00, but the curve belongs to the measured 0.3, which lies between 0.1 and
    // 0.5 and so draws at a tenth: 1.0 becomes 0.1.
    QTest::newRow("edited up") << 0.3 << 5.0 << 0.1;
    // The other way round: 0.30 is shown, and the measured 5.0 keeps the full height.
    QTest::newRow("edited down") << 5.0 << 0.3 << 1.0;
}

void TestQcWindows::runWindowScalesByUneditedValue()
{
    QFETCH(double, measured);
    QFETCH(double, edited);
    QFETCH(double, height);
    fileWithRuns({measured});
    if (edited != measured) {
        // addRun() wrote past the hub, so m_hub has to load the files, choose file 1 and read its
        // runs before row 0 can be edited.
        QVERIFY(m_hub->loadLjFiles());
        m_hub->setCurrentFileNo("1");
        QVERIFY(m_hub->reloadCurrentResults());
        // Starts from the stored values so that the edit changes WBC alone.
        SampleParameter para = m_hub->ljResults.first().Result.Para;
        para.Values[PARA_WBC] = edited;
        QVERIFY(m_hub->saveEditResult(para, 0));
    }
    enterPage();
    QCOMPARE(shownWbc(), QString::number(edited, 'f', 2));
    const QCPGraph *graph = child<ChartDisplayItem>(testWnd(), "wbcChart")->plot()->graph(0);
    QVERIFY(graph);
    // The stored curve is flat, so any point would do; point 10 stands for all of them.
    QCOMPARE(graph->data()->at(10)->value, height);
}

void TestQcWindows::runWindowWithoutRuns()
{
    addFile(ljFile(1, {{PARA_WBC, {5.0, 1.0}}}));
    enterPage();
    for (const char *name : {"testEditBtn", "testPrintBtn", "testPreviewBtn"})
        QVERIFY2(!button(m_view.get(), name)->isEnabled(), name);
    // No runs means no pages at all, not one empty page.
    QCOMPARE(testWnd()->pagination()->pageCount(), 0);
    QCOMPARE(shownWbc(), QString());
    QVERIFY(!child<QWidget>(testWnd(), "widget_DIFF")->isVisible());
    QVERIFY(!child<QWidget>(testWnd(), "Widget_BASO")->isVisible());
}

// ---- The list window ----

void TestQcWindows::listEditSelectsTheRowAgain()
{
    const QList<int> ids = fileWithRuns({5.1, 5.2, 5.3, 5.4, 5.5});
    enterPage();
    // Row 4 is the last run, so a selection that fell back to the first row after the edit would
    // be noticed.
    selectListRows({4});
    DialogAnswerer answerer;
    // Set up before the click on Edit, which does not return until the dialog is closed.
    answerer.answerWith([](QWidget *dialog) {
        auto *wbc = child<QLineEdit>(dialog, "wbcEdit");
        wbc->setText("6.00");
        child<QPushButton>(dialog, "okBtn")->click();
        return int(QDialog::Accepted);
    });
    button(m_view.get(), "listEditBtn")->click();
    QCOMPARE(answerer.texts(), QStringList({"Edit Result"}));
    QCOMPARE(m_db->scalar("select Wbc from E_QcLjResult where Id = ?", ids.at(4)).toDouble(), 6.0);
    QCOMPARE(runTable()->currentIndex().row(), 4);
    QCOMPARE(listWnd()->selectedRows(), QList<int>({4}));
    QCOMPARE(runTable()->model()->index(4, 3).data().toString().contains("6.00"), true);

    // Runs deleted so that the remembered row is gone: the first row is selected.
    QVERIFY(m_db->exec(QStringLiteral("delete from E_QcLjResult where Id in (%1, %2)").arg(ids.at(3)).arg(ids.at(4))));
    // The two runs were deleted behind the page's back. Three remain in rows 0 to 2, so the
    // remembered row 4 no longer exists when the list is read again.
    listWnd()->updateWindow();
    QCOMPARE(listWnd()->selectedRows(), QList<int>({0}));
}

void TestQcWindows::listButtonsFollowTheSelection()
{
    fileWithRuns({5.1, 5.2, 5.3});
    enterPage();
    selectListRows({0});
    // Edit stands first because it is the one that needs exactly one run; buttons.mid(1) below are
    // those that also work on several.
    const QStringList buttons = {"listEditBtn", "listPrintBtn", "listPreviewBtn", "exportBtn", "listDelBtn", "commBtn"};
    for (const QString &name : buttons)
        QVERIFY2(button(m_view.get(), qPrintable(name))->isEnabled(), qPrintable(name));

    selectListRows({0, 2});
    QCOMPARE(listWnd()->selectedRows().size(), 2);
    QVERIFY(!button(m_view.get(), "listEditBtn")->isEnabled());
    for (const QString &name : buttons.mid(1))
        QVERIFY2(button(m_view.get(), qPrintable(name))->isEnabled(), qPrintable(name));

    // A line below the last run cannot be chosen; one run alone brings Edit back.
    selectListRows({3});
    // The three runs fill rows 0 to 2, so row 3 is a blank line. A click on it leaves the earlier
    // selection of two as it was.
    QCOMPARE(listWnd()->selectedRows().size(), 2);
    QVERIFY(!button(m_view.get(), "listEditBtn")->isEnabled());
    selectListRows({1});
    QCOMPARE(listWnd()->selectedRows(), QList<int>({1}));
    QVERIFY(button(m_view.get(), "listEditBtn")->isEnabled());
}

void TestQcWindows::listExportSelected()
{
    fileWithRuns({5.1, 5.2, 5.3, 5.4, 5.5});
    enterPage();
    selectListRows({2, 4});
    DialogAnswerer answerer;
    // With false the dialog is told to take the selected rows, with true all rows, as the tests
    // for all runs do.
    answerer.answerWith(chooseRows(false));
    button(m_view.get(), "exportBtn")->click();
    QCOMPARE(answerer.texts(), QStringList({"Export", "Export success"}));

    const QDir folder(m_db->programPath() + "/export");
    const QStringList files = folder.entryList({"*.csv"});
    QCOMPARE(files.size(), 1);
    QFile csv(folder.filePath(files.first()));
    QVERIFY(csv.open(QIODevice::ReadOnly));
    // "\r\n" is tried before a lone "\r"; the other way round each pair would be cut in the middle
    // and leave a "\n" at the start of the next line.
    QStringList lines = QString::fromLatin1(csv.readAll()).split(QRegularExpression("\\r\\n|\\r"));
    lines.removeAll(QString());
    // Five lines of heading come first, then one line for each of the two runs, at 5 and 6.
    QCOMPARE(lines.size(), 7);
    const QStringList first = lines.at(5).split(',');
    const QStringList second = lines.at(6).split(',');
    // Exported lines are numbered afresh: rows 2 and 4 of the list become 1 and 2, with WBC 5.30
    // and 5.50.
    QCOMPARE(first.value(0), QStringLiteral("1"));
    QCOMPARE(first.value(3), QStringLiteral("5.30"));
    QCOMPARE(second.value(0), QStringLiteral("2"));
    QCOMPARE(second.value(3), QStringLiteral("5.50"));
}

// An export that cannot be written whole says so and leaves no file behind,
// not even a part of one.
void TestQcWindows::listExportToAFullDisk()
{
    fileWithRuns({5.1, 5.2, 5.3});
    enterPage();
    child<QTabWidget>(m_view.get(), "ljTabWgt")->setCurrentIndex(3);
    const QDir folder(m_db->programPath() + "/export");
    DialogAnswerer answerer;
    answerer.answerWith(chooseRows(true));
    {
        // Room for the first few bytes only.
        FileSizeLimit full(64);
        // The limit lasts as long as this block, so the second export below has room again.
        QVERIFY(full.isValid());
        button(m_view.get(), "exportBtn")->click();
    }
    QCOMPARE(answerer.texts(), QStringList({"Export", "Export failed"}));
    // Hidden files are listed too, so a temporary file with a leading dot would not go unnoticed.
    QCOMPARE(folder.entryList(QDir::Files | QDir::Hidden), QStringList());

    // With room again the same export is written.
    answerer.answerWith(chooseRows(true));
    button(m_view.get(), "exportBtn")->click();
    // The texts add up over the whole test; mid(2) skips the two from the failed attempt.
    QCOMPARE(answerer.texts().mid(2), QStringList({"Export", "Export success"}));
    QCOMPARE(folder.entryList(QDir::Files | QDir::Hidden).size(), 1);
}

void TestQcWindows::listDeleteAll()
{
    fileWithRuns({5.1, 5.2, 5.3});
    // A second file with a run of its own shows that "all" means all runs of the current file, not
    // of the table.
    const int other = addFile(ljFile(2, {{PARA_WBC, {5.0, 1.0}}}));
    addRun(other, 0, runValues(4.0));
    enterPage();
    child<QTabWidget>(m_view.get(), "ljTabWgt")->setCurrentIndex(3);
    DialogAnswerer answerer;
    answerer.answerWith(chooseRows(true));
    button(m_view.get(), "listDelBtn")->click();
    QCOMPARE(answerer.texts(), QStringList({"Delete"}));
    QCOMPARE(m_db->count("E_QcLjResult"), 1);
    QCOMPARE(m_db->scalar("select LjId from E_QcLjResult").toInt(), other);
    // The page must drop the runs from its own list as well, and with nothing left to select Edit
    // goes off.
    QVERIFY(pageHub()->ljResults.isEmpty());
    QVERIFY(!button(m_view.get(), "listEditBtn")->isEnabled());
}

void TestQcWindows::listPrintSelected()
{
    fileWithRuns({5.1, 5.2, 5.3});
    enterPage();
    selectListRows({0, 2});
    DialogAnswerer answerer;
    answerer.answerWith(chooseRows(false));
    button(m_view.get(), "listPrintBtn")->click();
    QCOMPARE(answerer.texts(), QStringList({"Print"}));
    const QStringList pdfs = QDir(m_pdfDir.path()).entryList({"*.pdf"});
    QCOMPARE(pdfs.size(), 1);
    const QString pdf = m_pdfDir.filePath(pdfs.first());
    // Both runs go into one PDF, each on its own page.
    QCOMPARE(pdfPages(pdf), 2);
    const QString text = pdfText(pdf);
    QVERIFY(text.contains("5.10"));
    QVERIFY(text.contains("5.30"));
    // The two checks above prove that the text was read, which gives this absence its meaning.
    // 5.20 is the run in row 1, left out of the selection.
    QVERIFY(!text.contains("5.20"));
}

void TestQcWindows::listCommAll()
{
    fileWithRuns({5.1, 5.2, 5.3});
    enterPage();
    child<QTabWidget>(m_view.get(), "ljTabWgt")->setCurrentIndex(3);
    // Taken before anything is sent, for the comparison at the end.
    const QString before = snapshotOfRuns();
    {
        // Kept in a block of its own so that the answerer used after the connection starts with no
        // texts.
        DialogAnswerer answerer;
        answerer.answerWith(chooseRows(true));
        button(m_view.get(), "commBtn")->click();
        QCOMPARE(answerer.texts(), QStringList({"Comm", "Lis system is not connected!"}));
    }

    // Has to watch before the peer connects, or the signal could be missed.
    QSignalSpy states(m_db->hub(), &SingletonManager::sig_connectStateUpdate);
    LisPeer lis(m_db->hub()->lisMonitor()->serverListeningPort());
    QVERIFY(lis.waitForConnected());
    // The peer being connected does not mean that the server side has taken up the link yet. The
    // test waits for a state signal from that side with a non-empty second argument; sending
    // earlier could still meet the "not connected" message.
    QTRY_VERIFY(std::any_of(states.cbegin(), states.cend(), [](const QList<QVariant> &args) {
        return args.at(0).toInt() == LINK_SIDE_SERVER && !args.at(1).toString().isEmpty();
    }));
    DialogAnswerer answerer;
    answerer.answerWith(chooseRows(true));
    button(m_view.get(), "commBtn")->click();
    QCOMPARE(answerer.texts(), QStringList({"Comm"}));
    // The messages arrive through the event loop, so the check is repeated until there is one for
    // each of the three runs or time runs out.
    QTRY_COMPARE(lis.messages().size(), 3);
    for (const QByteArray &message : lis.messages()) {
        QVERIFY(message.startsWith("MSH|"));
        QVERIFY(message.contains("ORU^R01"));
    }
    // Sending must leave every stored field of the runs as it was.
    QCOMPARE(snapshotOfRuns(), before);
}

// Makes the QApplication that the widgets need. The moc file is included below because the class
// with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestQcWindows)
#include "tst_qcwindows.moc"
