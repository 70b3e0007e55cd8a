/*
 * Drives the QC page through its own widgets and checks captions, visibility, messages and
 * database rows. A test first calls openPage, which puts a fresh database and a new QcView in
 * place. Files and runs are then written straight into the tables, and the page learns of them
 * through enterPage or loadLjFiles. Widgets are found by object name, so the names in the forms
 * are part of what is tested. Modal dialogs and message boxes are met by a DialogAnswerer, which
 * has to exist before the click that opens them, because that click returns only once the dialog
 * is closed.
 */
#include "DialogAnswerer.h"
#include "HubDatabaseFixture.h"
#include "QcTestFiles.h"
#include "app/MainWindow.h"
#include "common/ParaIndex.h"
#include "common/SettingFile.h"
#include "database/QcLjTable.h"
#include "qc/QcBaseData.h"
#include "qc/QcFileInfoWgt.h"
#include "qc/QcNewSetupDlg.h"
#include "qc/QcSetupWnd.h"
#include "qc/QcView.h"
#include "resource/CorvaneResources.h"
#include "widgets/ComLineEdit.h"
#include "widgets/CusTableView.h"
#include "widgets/LineEditHelpers.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace {

// Searches the whole subtree below parent for an object with both this name and this type, so a
// widget of the wrong class counts as missing. Callers use the result without a check; the warning
// then names the widget that was not found.
template<typename T = QWidget> T *child(const QObject *parent, const QString &name)
{
    T *widget = parent->findChild<T *>(name);
    if (!widget)
        qWarning() << "no child" << name;
    return widget;
}

// Takes a plain literal so that the many button lookups stay short; the result is null, with a
// warning, when no push button has that name.
QPushButton *button(const QObject *parent, const char *name)
{
    return child<QPushButton>(parent, QLatin1String(name));
}

// Captions sit on labels as well as buttons, so both are tried, labels first. Names such as
// "label" occur on more than one form with different texts, which makes the parent passed in
// decide which caption is read.
QString text(const QObject *parent, const QString &name)
{
    if (auto *label = parent->findChild<QLabel *>(name))
        return label->text();
    if (auto *push = parent->findChild<QPushButton *>(name))
        return push->text();
    qWarning() << "no label or button" << name;
    return QStringLiteral("<none>");
}

// Keeps the entries in their order and keeps duplicates, so a comparison also notices a list that
// was filled twice.
QStringList comboTexts(const QComboBox *combo)
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts << combo->itemText(i);
    return texts;
}

// A file controlling WBC 7.0 ± 0.5.
QcLjInfo makeFile(int fileNo, int expiresInDays = 30)
{
    // The tests rely on what ljFile derives from the number: file 7 has lot "LOT7" and sample
    // "S7", with level Mid and mode Whole Blood. The expiry counts in days from today, so -1 gives
    // a file that expired yesterday.
    return ljFile(fileNo, {{PARA_WBC, {7.0, 0.5}}}, expiresInDays);
}

// The rows of the file dialog: caption after construction, target edit stem.
struct ParaRow
{
    const char *label;
    const char *caption;
    // Prefix of both edits in the row: "wbc" leads to "wbcRef" for the target and "wbcTol" for the
    // limit.
    const char *stem;
};
// The position in the array is the parameter index, so kParaRows[PARA_WBC] must be the WBC row and
// the order has to follow the PARA_ constants. Too many rows do not compile, but too few leave
// null pointers at the end. There are 29 rows, which is where the 58 edits of the dialog come
// from.
const ParaRow kParaRows[STANDARD_PARA_COUNT] = {{"label_10", "WBC", "wbc"}, {"label_11", "LYMPH#", "lym"},
    {"label_12", "MID#", "mid"}, {"label_42", "MON#", "mon"}, {"label_16", "EOS#", "eos"}, {"label_17", "BAS#", "bas"},
    {"granLbl", "Gran#", "gran"}, {"label_14", "LYMPH%", "lymp"}, {"label_15", "MID%", "midp"},
    {"label_43", "MON%", "monp"}, {"label_41", "EOS%", "eosp"}, {"label_40", "BAS%", "basp"},
    {"granPLbl", "Gran%", "granp"}, {"label_21", "RBC", "rbc"}, {"label_22", "HGB", "hgb"}, {"label_23", "HCT", "hct"},
    {"label_24", "MCV", "mcv"}, {"label_25", "MCH", "mch"}, {"label_26", "MCHC", "mchc"},
    {"label_27", "RDW_CV", "rdwcv"}, {"label_28", "RDW_SD", "rdwsd"}, {"label_32", "PLT", "plt"},
    {"label_33", "MPV", "mpv"}, {"label_34", "PDW", "pdw"}, {"label_35", "PCT", "pct"}, {"label_36", "P-LCC", "plcc"},
    {"label_37", "P-LCR", "plcr"}, {"label_38", "NLR", "nlr"}, {"label_39", "PLR", "plr"}};

// Target edit of a parameter, null if the dialog lacks it. The lookup asks for QLineEdit and so
// also finds the derived ComLineEdit.
QLineEdit *targetEdit(QWidget *dialog, int index)
{
    return child<QLineEdit>(dialog, QLatin1String(kParaRows[index].stem) + QLatin1String("Ref"));
}

// Limit edit of the same row, found by the suffix "Tol" in place of "Ref".
QLineEdit *limitEdit(QWidget *dialog, int index)
{
    return child<QLineEdit>(dialog, QLatin1String(kParaRows[index].stem) + QLatin1String("Tol"));
}

// Whether a bottom rule of that colour runs under the middle of the edit.
bool hasBottomRule(QWidget *edit, const QColor &colour)
{
    // Grabbing renders the widget with its style sheet applied, so the test sees the drawn line
    // and not just the sheet's text.
    const QImage image = edit->grab().toImage();
    // Looks at the lowest ten pixel rows, from the bottom up: for an image 30 high these are rows
    // 29 to 20. The second condition stops the scan at row 0 in lower images, and an empty image
    // gives false.
    for (int y = image.height() - 1; y >= image.height() - 10 && y >= 0; --y) {
        // The match is exact, so a rule blended with its background does not count.
        if (image.pixelColor(image.width() / 2, y) == colour)
            return true;
    }
    return false;
}

// Answers the choice between the selected rows and all rows with "All".
DialogAnswerer::Action chooseAll()
{
    // Captures nothing, so the action can be stored and run later, when the dialog appears.
    return [](QWidget *dialog) {
        // The radio button is set before OK is pressed, so that the dialog closes with the choice
        // already made.
        child<QRadioButton>(dialog, QStringLiteral("allRadio"))->setChecked(true);
        button(dialog, "okBtn")->click();
        return int(QDialog::Accepted);
    };
}

} // namespace

// Qt Test runs the private slots as tests, in the order of declaration, and calls a slot ending in
// _data first to supply the rows of the test with the same stem. A new test needs nothing more
// than a slot here, and has to build its own page and data, since nothing is carried over from the
// test before.
class TestQcPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    // Runs after every test row, also when a check has failed and left the test early.
    void cleanup();

    void pageForm();
    void setupForm();
    void dialogForm();
    void dialogFocusOrder();
    void underlineLook();
    void selectorForm();

    void enteringStartsOnLjTest();
    void currentFileFromTheSettings();
    void storedFileDeletedGivesTheFirstFile();
    void typeSwitch_data();
    void typeSwitch();

    void selectorFillsWithoutSignal();
    void selectorExpiry_data();
    void selectorExpiry();
    void selectorEmptyWithoutFiles();
    void selectorPickMakesTheFileCurrent();

    void newProposesTheLowestFreeNumber();
    void afterNewTheSelectorShowsTheShownFile_data();
    void afterNewTheSelectorShowsTheShownFile();
    void checkMessages_data();
    void checkMessages();
    void fileWithRunsKeepsItsIdentity();
    void valuesStoredInTheBaseUnit();
    void refusedStoreKeepsTheDialogOpen();

    void fullFileTableDisablesNewAndCopy();
    void deleteFile();
    void emptyTheSelectedFile();
    void failedEditOfARunIsTold();
    void deleteAllRunsOfTheShownFile();
    void deleteAllXbRuns_data();
    void deleteAllXbRuns();

    void capacityOfTheReceivingFile();

private:
    // A fresh database with these settings, and the QC page on it, shown.
    void openPage(QMap<QString, QString> settings = {});
    // Stores a file and returns its Id.
    int addFile(const QcLjInfo &file);
    // Adds count bare runs to the file with that Id.
    void addRuns(int ljId, int count);
    void showSetupTab();
    // Lookups start at the page. The pointer is lent and becomes stale with the next openPage or
    // cleanup.
    QWidget *page() const { return m_view.get(); }

    // Declared before the view so that implicit destruction, which goes in reverse order, also
    // removes the view first.
    std::unique_ptr<HubDatabaseFixture> m_db;
    // The page under test. It is null in the capacity test, where the main window brings a page of
    // its own.
    std::unique_ptr<QcView> m_view;
};

void TestQcPage::initTestCase()
{
    // The style sheet below is read from a resource path, so the resources have to be initialised
    // first.
    initCorvaneResources();
    qApp->setStyleSheet(QStringLiteral("file:///:/resource/public.qss"));
}

// Empty because the settings differ between tests and have to be in place before the page is
// built; openPage does that work from within the test.
void TestQcPage::init() { }

void TestQcPage::cleanup()
{
    // The page goes before the database it works on.
    m_view.reset();
    m_db.reset();
}

void TestQcPage::openPage(QMap<QString, QString> settings)
{
    // Same order as in cleanup, for a test that opens a page a second time: the old page must be
    // gone before its database is replaced.
    m_view.reset();
    m_db.reset();
    m_db = std::make_unique<HubDatabaseFixture>(settings);
    QVERIFY(m_db->isValid());
    // The settings are loaded before the page is built, so that a key such as
    // DeviceSetting/DeviceType is already in effect when the page and its dialogs read it.
    m_db->settings()->loadSettings();
    m_view = std::make_unique<QcView>();
    m_view->resize(1600, 900);
    // isVisible is true only when all ancestors are shown too, so the visibility checks need a
    // page that is on screen.
    m_view->show();
}

// Writes to the table behind the page's back: the page knows the file only after enterPage or
// loadLjFiles. Returns -1 when the insert is refused, hence the checks for a value above 0. The
// returned Id is the row's key and need not equal FileNo.
int TestQcPage::addFile(const QcLjInfo &file)
{
    // The insert records the new row's Id in the object it is given, so it works on a copy and
    // leaves the caller's file as it was.
    QcLjInfo stored = file;
    if (!QcLjTable(m_db->db()).insert(stored))
        return -1;
    return stored.Id;
}

void TestQcPage::addRuns(int ljId, int count)
{
    QSqlQuery query(m_db->db());
    // The recursive query counts from 1 to count and makes one run per number: count 3 gives runs
    // at 00:01, 00:02 and 00:03 on the same day. The first row is made before the limit is looked
    // at, so count has to be at least 1. The measured values are left unset.
    QVERIFY(query.prepare(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < ?) "
                                         "insert into E_QcLjResult(LjId, OperateDate, ValueFlag) "
                                         "select ?, datetime('2024-01-01', '+' || i || ' minutes'), ? from n")));
    // Values are bound by position: the limit of the counter, then the file's Id, then the flags.
    query.addBindValue(count);
    query.addBindValue(ljId);
    // The flag string has one character per parameter, so its length must be STANDARD_PARA_COUNT.
    query.addBindValue(QString(STANDARD_PARA_COUNT, QLatin1Char('2')));
    QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
}

void TestQcPage::showSetupTab()
{
    // Tab 1 of the L-J tabs is QC Setup. Changing the index emits the tab widget's signal, so the
    // page reacts as it does to a user's click.
    child<QTabWidget>(page(), "ljTabWgt")->setCurrentIndex(1);
}

// ---- Forms ----

void TestQcPage::pageForm()
{
    // enterPage is left out on purpose here: the checks below describe the page as built, before
    // anything is selected.
    openPage();
    const QList<QPair<const char *, const char *>> captions = {{"label", "Qc Type"}, {"testEditBtn", "Edit Result"},
        {"testPrintBtn", "Print"}, {"testPreviewBtn", "Print Preview"}, {"copyBtn", "Copy"}, {"newBtn", "New"},
        {"setupEditBtn", "Edit"}, {"setupDelBtn", "Delete"}, {"emptyBtn", "Empty"}, {"outControlBtn", "Out Control"},
        {"chartDelBtn", "Delete"}, {"chartPrintBtn", "Print"}, {"chartPreviewBtn", "Print Preview"},
        {"listEditBtn", "Edit Result"}, {"listPrintBtn", "Print"}, {"listPreviewBtn", "Print Preview"},
        {"exportBtn", "Export"}, {"listDelBtn", "Delete"}, {"commBtn", "Comm"}, {"defaultBtn", "Default"},
        {"saveBtn", "Save"}, {"xbComBtn", "Comm"}, {"xbDelBtn", "Delete"}};
    for (const auto &caption : captions)
        QCOMPARE(text(page(), caption.first), QString::fromLatin1(caption.second));
    // The page's own buttons; the windows' navigators bring their own.
    QCOMPARE(child<QWidget>(page(), "pageLjBtns")->findChildren<QPushButton *>().size()
            + child<QWidget>(page(), "pageXbBtns")->findChildren<QPushButton *>().size(),
        22);

    // Each button sits in its group, the groups in their button page.
    const QList<QPair<const char *, QStringList>> groups = {
        {"testBtnGroupWgt", {"testEditBtn", "testPrintBtn", "testPreviewBtn"}},
        {"setupBtnGroupWgt", {"copyBtn", "newBtn", "setupEditBtn", "setupDelBtn", "emptyBtn"}},
        {"chartBtnGroupWgt", {"outControlBtn", "chartDelBtn", "chartPrintBtn", "chartPreviewBtn"}},
        {"listBtnGroupWgt", {"listEditBtn", "listPrintBtn", "listPreviewBtn", "exportBtn", "listDelBtn", "commBtn"}},
        {"xbSetupBtnGroupWgt", {"defaultBtn", "saveBtn"}}, {"xbChartBtnGroupWgt", {}},
        {"xbListBtnGroupWgt", {"xbComBtn", "xbDelBtn"}}};
    // The groups hold 3 + 5 + 4 + 6 + 2 + 0 + 2 = 22 buttons, the number found on the two button
    // pages above. A button placed outside its group therefore breaks one of the two checks.
    for (const auto &group : groups) {
        auto *groupWgt = child(page(), QLatin1String(group.first));
        QVERIFY(groupWgt);
        QStringList names;
        // findChildren returns the buttons in child order, and the comparison is sensitive to it,
        // so the expected names stand in the order in which the form creates them.
        for (QPushButton *push : groupWgt->findChildren<QPushButton *>())
            names << push->objectName();
        QCOMPARE(names, group.second);
        // The prefix "xb" decides which of the two button pages must be the direct parent of the
        // group.
        const bool lj = QByteArray(group.first).startsWith("xb") == false;
        QCOMPARE(
            groupWgt->parentWidget()->objectName(), lj ? QStringLiteral("pageLjBtns") : QStringLiteral("pageXbBtns"));
    }

    auto *type = child<QComboBox>(page(), "cbbQcType");
    QCOMPARE(comboTexts(type), QStringList({"L-J", "X-B"}));
    // No type is chosen until the page is entered; leavePage goes back to this same state.
    QCOMPARE(type->currentIndex(), -1);
    QVERIFY(type->minimumWidth() >= 120);

    // As built: stacked page 0, L-J on QC Chart, X-B on QC Setup.
    QCOMPARE(child<QStackedWidget>(page(), "stackedWidget")->currentIndex(), 0);
    auto *lj = child<QTabWidget>(page(), "ljTabWgt");
    auto *xb = child<QTabWidget>(page(), "xbTabWgt");
    QCOMPARE(lj->currentIndex(), 2);
    QCOMPARE(xb->currentIndex(), 0);
    const QList<QPair<QString, QString>> ljTabs
        = {{"testWgt", "QC Test"}, {"setupWgt", "QC Setup"}, {"chartWgt", "QC Chart"}, {"listWgt", "QC List"}};
    const QList<QPair<QString, QString>> xbTabs
        = {{"xbSetup", "QC Setup"}, {"xbChart", "QC Chart"}, {"xbList", "QC List"}};
    // The counts are compared first, so that the loops below can ask for each index without
    // reaching past the last tab.
    QCOMPARE(lj->count(), ljTabs.size());
    QCOMPARE(xb->count(), xbTabs.size());
    for (int i = 0; i < ljTabs.size(); ++i) {
        QCOMPARE(lj->widget(i)->objectName(), ljTabs.at(i).first);
        QCOMPARE(lj->tabText(i), ljTabs.at(i).second);
    }
    for (int i = 0; i < xbTabs.size(); ++i) {
        QCOMPARE(xb->widget(i)->objectName(), xbTabs.at(i).first);
        QCOMPARE(xb->tabText(i), xbTabs.at(i).second);
    }
    // Without eliding, the tab captions are never shortened with dots when space is tight.
    QCOMPARE(lj->elideMode(), Qt::ElideNone);
}

void TestQcPage::setupForm()
{
    openPage();
    auto *setup = child<QcSetupWnd>(page(), "setupWgt");
    QVERIFY(setup);
    QCOMPARE(text(setup, "label_2"), QStringLiteral("File Info"));
    QCOMPARE(text(setup, "label"), QStringLiteral("Reference/Offset"));
    QVERIFY(child<QLabel>(setup, "label")->font().bold());
    QCOMPARE(child<CusTableView>(setup, "tableView")->minimumHeight(), 359);
    for (const char *name : {"tableViewWbc", "tableViewRbc", "tableViewPlt"}) {
        auto *table = child<CusTableView>(setup, QLatin1String(name));
        // The dynamic property is what the style sheet can select on, so it is compared as the
        // exact string.
        QCOMPARE(table->property("tableStyle").toString(), QStringLiteral("no_scroll_bar"));
        // The page put its models on the tables.
        QVERIFY(table->model());
    }
    // Whatever the window's height, the group tables keep theirs.
    setup->resize(1200, 1400);
    // Layouts are recalculated through the event loop; without this the heights read below could
    // still be the old ones.
    QApplication::processEvents();
    QCOMPARE(child<CusTableView>(setup, "tableViewRbc")->height(), 298);
    // The group table above must be exactly 298 high, while the file table may grow beyond its
    // minimum: it is the one that takes up the extra height.
    QVERIFY(child<CusTableView>(setup, "tableView")->height() >= 359);
}

void TestQcPage::dialogForm()
{
    // Device type 1 is the case with the five-part rows, which the end of this test looks at.
    openPage({{"DeviceSetting/DeviceType", "1"}});
    QcNewSetupDlg dialog(m_view->baseData());
    const QList<QPair<const char *, const char *>> header = {{"label", "File No."}, {"label_3", "Lot No."},
        {"label_5", "Sample ID"}, {"label_2", "Level"}, {"label_4", "Exp.Date"}, {"label_6", "Mode"},
        {"saveBtn", "Save"}, {"returnBtn", "Return"}, {"label_7", "Para"}, {"label_8", "Target"}, {"label_9", "Limit"},
        {"label_18", "Para"}, {"label_29", "Para"}, {"label_31", "Limit"}};
    for (const auto &caption : header)
        QCOMPARE(text(&dialog, caption.first), QString::fromLatin1(caption.second));
    // Goes through all 29 rows, including those hidden for this device type, since hidden labels
    // still carry their caption.
    for (const ParaRow &row : kParaRows)
        QCOMPARE(text(&dialog, row.label), QString::fromLatin1(row.caption));

    QList<ComLineEdit *> edits;
    for (int i = 0; i < STANDARD_PARA_COUNT; ++i) {
        // The cast gives null both for a missing edit and for one that is a plain QLineEdit, so
        // the check for null below covers name and class together.
        edits << qobject_cast<ComLineEdit *>(targetEdit(&dialog, i))
              << qobject_cast<ComLineEdit *>(limitEdit(&dialog, i));
    }
    QVERIFY(!edits.contains(nullptr));
    // 29 rows with two edits each make 58, so the dialog has no ComLineEdit besides the ones in
    // the rows.
    QCOMPARE(dialog.findChildren<ComLineEdit *>().size(), 58);
    for (const char *row : {"widget_Mid", "widget_Mon", "widget_Eos", "widget_Bas", "widget_MidPer", "widget_MonPer",
             "widget_EosPer", "widget_BasPer", "nlrWgt", "plrWgt"})
        QVERIFY(child(&dialog, QLatin1String(row)));

    auto *fileNo = child<QSpinBox>(&dialog, "editFileNo");
    QCOMPARE(fileNo->minimum(), 1);
    QCOMPARE(fileNo->maximum(), 250);
    // A spin box silently clamps a value outside its range, so reading each one back shows that
    // both ends and a value between them are accepted. The upper end, 250, is also the number of
    // files at which the page stops offering New.
    for (int value : {1, 150, 250}) {
        fileNo->setValue(value);
        QCOMPARE(fileNo->value(), value);
    }
    QCOMPARE(comboTexts(child<QComboBox>(&dialog, "levelCbx")), QStringList({"Low", "Mid", "High"}));
    QCOMPARE(comboTexts(child<QComboBox>(&dialog, "modeCbx")), QStringList({"Whole Blood", "Pre-Diluted"}));
    QVERIFY(child<QDateEdit>(&dialog, "expDateEdit")->calendarPopup());
    QCOMPARE(dialog.size(), QSize(895, 783));

    // Device type 1 hides the Mid rows and shows the five-part ones.
    dialog.show();
    // Meaningful only after show: in a dialog that is not on screen, isVisible would be false for
    // every row.
    QVERIFY(!child(&dialog, "widget_Mid")->isVisible());
    QVERIFY(!child(&dialog, "widget_MidPer")->isVisible());
    // A visible row of the other kind shows that the two above are hidden by themselves and not
    // because the whole dialog is.
    QVERIFY(child(&dialog, "widget_Bas")->isVisible());
    QVERIFY(child(&dialog, "nlrWgt")->isVisible());
    QCOMPARE(child(&dialog, "granLbl")->height(), 30);
}

void TestQcPage::dialogFocusOrder()
{
    openPage({{"DeviceSetting/DeviceType", "1"}});
    QcNewSetupDlg dialog(m_view->baseData());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    // The six header fields come first, in this order, and the two buttons end the list.
    QStringList expected = {"editFileNo", "lotNoEdit", "sampleIdEdit", "levelCbx", "expDateEdit", "modeCbx"};
    // Rows in grid order, target before limit; the PLT group in the order the
    // form creates it. Device type 1 hides the Mid rows (2 and 8).
    QVector<int> order;
    for (int i = 0; i <= PARA_RDW_SD; ++i)
        order << i;
    // Together with the 21 rows before them these eight make 29. Two rows are left out below, so
    // 27 rows give 54 edits, and with six header fields and two buttons the chain has 62 names.
    order << PARA_MPV << PARA_NLR << PARA_PDW << PARA_PLR << PARA_PCT << PARA_PLCC << PARA_PLCR << PARA_PLT;
    for (int index : order) {
        // Hidden rows are no tab stops and would never appear in the chain that is collected
        // below.
        if (index == PARA_MID_NUM || index == PARA_MID_PER)
            continue;
        expected << QLatin1String(kParaRows[index].stem) + QLatin1String("Ref")
                 << QLatin1String(kParaRows[index].stem) + QLatin1String("Tol");
    }
    expected << "saveBtn"
             << "returnBtn";

    QStringList chain;
    QWidget *first = child(&dialog, "editFileNo");
    QWidget *widget = first;
    // The focus chain is a ring, so the walk starts at the first field and ends when it comes
    // round to it again. The test at the end of the loop lets the first field itself be collected.
    do {
        // The ring also holds containers, labels and the inner edits of spin boxes. The filter
        // keeps the named fields that are visible and that Tab can reach, in the order of the
        // ring.
        if (expected.contains(widget->objectName()) && widget->isVisible() && widget->focusPolicy() & Qt::TabFocus)
            chain << widget->objectName();
        widget = widget->nextInFocusChain();
    } while (widget && widget != first);
    QCOMPARE(chain, expected);
}

void TestQcPage::underlineLook()
{
    openPage();
    QcNewSetupDlg dialog(m_view->baseData());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QLineEdit *enabled = targetEdit(&dialog, PARA_WBC);
    QLineEdit *disabled = limitEdit(&dialog, PARA_WBC);
    // One edit of the row is disabled and the other left enabled, so both looks can be compared in
    // the same dialog.
    disabled->setEnabled(false);
    QVERIFY(hasBottomRule(enabled, QColor(0x4b, 0x67, 0x89)));
    QVERIFY(hasBottomRule(disabled, QColor(0xaa, 0xa8, 0xa8)));
    // Guards against a rule in this grey being drawn in addition to the expected one, or in its
    // place.
    QVERIFY(!hasBottomRule(enabled, QColor(0x88, 0x88, 0x88)));

    // The edits' own sheet alone draws the same, outside the parameter area.
    QWidget plain;
    auto *layout = new QVBoxLayout(&plain);
    // Both edits stand on the stack and are declared after their parent. They are destroyed first
    // and take themselves off its child list, so the parent does not try to delete them.
    ComLineEdit own;
    QLineEdit base;
    // The cast gives both entries the same type, which the braced list needs for its element type
    // to be deduced.
    for (QLineEdit *edit : {static_cast<QLineEdit *>(&own), &base}) {
        edit->setParent(&plain);
        layout->addWidget(edit);
        setUnderlineStyle(edit);
    }
    plain.show();
    QVERIFY(QTest::qWaitForWindowExposed(&plain));
    QVERIFY(hasBottomRule(&own, QColor(0x4b, 0x67, 0x89)));
    QVERIFY(hasBottomRule(&base, QColor(0x4b, 0x67, 0x89)));
    // The same edit is used again: hasBottomRule grabs it anew, so the disabled look is drawn at
    // once.
    own.setEnabled(false);
    QVERIFY(hasBottomRule(&own, QColor(0xaa, 0xa8, 0xa8)));
}

void TestQcPage::selectorForm()
{
    openPage();
    QcFileInfoWgt selector(m_view->baseData());
    // The expected texts follow the form letter by letter, including "Let No.".
    const QList<QPair<const char *, const char *>> captions
        = {{"label_2", "File Info"}, {"label", "File No."}, {"label_7", "Let No."}, {"label_9", "Mode"},
            {"label_11", "Level"}, {"label_10", "Sample ID"}, {"label_12", "Exp. Date"}};
    for (const auto &caption : captions)
        QCOMPARE(text(&selector, caption.first), QString::fromLatin1(caption.second));
    // Equal minimum and maximum make the height fixed, whatever layout the selector is put into.
    QCOMPARE(selector.minimumHeight(), 115);
    QCOMPARE(selector.maximumHeight(), 115);
    QCOMPARE(child<QComboBox>(&selector, "cbbFileNo")->maximumWidth(), 144);
}

// ---- The page ----

void TestQcPage::enteringStartsOnLjTest()
{
    openPage();
    m_view->enterPage();
    auto *type = child<QComboBox>(page(), "cbbQcType");
    type->setCurrentIndex(1);
    child<QTabWidget>(page(), "xbTabWgt")->setCurrentIndex(2);
    // Shows that the page really was on the X-B list before leaving, so that the start state found
    // later is a reset and not just the state of the first entry.
    QVERIFY(child(page(), "xbListBtnGroupWgt")->isVisible());
    m_view->leavePage();
    // Leaving clears the type. The next enterPage therefore changes the index again, even though
    // it selects the first type.
    QCOMPARE(type->currentIndex(), -1);
    QVERIFY(!child(page(), "pageLjBtns")->isVisible());
    QVERIFY(!child(page(), "pageXbBtns")->isVisible());

    m_view->enterPage();
    QCOMPARE(type->currentText(), QStringLiteral("L-J"));
    QCOMPARE(child<QStackedWidget>(page(), "stackedWidget")->currentIndex(), 0);
    QCOMPARE(child<QTabWidget>(page(), "ljTabWgt")->currentIndex(), 0);
    QStringList shown;
    for (const char *group : {"testBtnGroupWgt", "setupBtnGroupWgt", "chartBtnGroupWgt", "listBtnGroupWgt",
             "xbSetupBtnGroupWgt", "xbChartBtnGroupWgt", "xbListBtnGroupWgt"}) {
        if (child(page(), QLatin1String(group))->isVisible())
            shown << group;
    }
    // The whole list is compared, so a second group left visible fails the test just as a missing
    // one does.
    QCOMPARE(shown, QStringList {"testBtnGroupWgt"});
}

void TestQcPage::currentFileFromTheSettings()
{
    openPage({{"QcLjSetting/FileNo", "2"}});
    QVERIFY(addFile(makeFile(1)) > 0);
    QVERIFY(addFile(makeFile(2)) > 0);
    m_view->enterPage();
    QCOMPARE(m_view->baseData()->currentFileNo, 2);
    // The test, chart and list windows each hold a selector with this same name, so the search has
    // to start in the window that is meant.
    auto *selector = child<QcFileInfoWgt>(child(page(), "testWgt"), "QcFileInfoWgt");
    QCOMPARE(child<QComboBox>(selector, "cbbFileNo")->currentText(), QStringLiteral("2"));
    QCOMPARE(text(selector, "lbLotNo"), QStringLiteral("LOT2"));

    // Leaving writes the current number back.
    child<QComboBox>(selector, "cbbFileNo")->setCurrentIndex(0);
    // Picking the entry in the combo box already changes the shared base data; leaving the page is
    // only needed to write the number to the settings.
    QCOMPARE(m_view->baseData()->currentFileNo, 1);
    m_view->leavePage();
    QCOMPARE(SettingFile::readQcLjFileNo(), QStringLiteral("1"));
}

// The number kept from the last session names a file deleted since: the
// page starts on the first file, with its runs on the tabs, and the
// selector can choose again.
void TestQcPage::storedFileDeletedGivesTheFirstFile()
{
    // The stored number 3 belongs to the file that is inserted and then deleted below, which
    // leaves files 2 and 5.
    openPage({{"QcLjSetting/FileNo", "3"}});
    const int first = addFile(makeFile(2));
    QVERIFY(first > 0);
    // Only the first file gets runs, so the two results counted after entering prove that its runs
    // were loaded along with its number.
    addRuns(first, 2);
    QVERIFY(addFile(makeFile(5)) > 0);
    const int deleted = addFile(makeFile(3));
    // Deleted by SQL, so the page has no chance to correct the stored number beforehand.
    QVERIFY(m_db->exec(QStringLiteral("delete from E_QcLj where Id = %1").arg(deleted)));

    m_view->enterPage();
    QCOMPARE(m_view->baseData()->currentFileNo, 2);
    QCOMPARE(m_view->baseData()->ljResults.size(), 2);
    auto *selector = child<QcFileInfoWgt>(child(page(), "testWgt"), "QcFileInfoWgt");
    auto *combo = child<QComboBox>(selector, "cbbFileNo");
    QCOMPARE(combo->currentText(), QStringLiteral("2"));
    QCOMPARE(text(selector, "lbLotNo"), QStringLiteral("LOT2"));
    // The entries are "2" and "5", so index 1 is file 5. A selector stuck on the missing number
    // would not get there.
    combo->setCurrentIndex(1);
    QCOMPARE(m_view->baseData()->currentFileNo, 5);
    m_view->leavePage();
    QCOMPARE(SettingFile::readQcLjFileNo(), QStringLiteral("5"));
}

// Type 0 is L-J and 1 is X-B; the tab numbers count within the type's own tab widget. The last
// column names the single button group that must be visible after the switch.
void TestQcPage::typeSwitch_data()
{
    QTest::addColumn<int>("fromType");
    QTest::addColumn<int>("fromTab");
    QTest::addColumn<int>("toType");
    QTest::addColumn<QString>("group");

    QTest::newRow("L-J list to X-B") << 0 << 3 << 1 << "xbSetupBtnGroupWgt";
    QTest::newRow("X-B chart to L-J") << 1 << 1 << 0 << "testBtnGroupWgt";
    QTest::newRow("X-B list to L-J") << 1 << 2 << 0 << "testBtnGroupWgt";
}

void TestQcPage::typeSwitch()
{
    QFETCH(int, fromType);
    QFETCH(int, fromTab);
    QFETCH(int, toType);
    QFETCH(QString, group);

    openPage();
    m_view->enterPage();
    auto *type = child<QComboBox>(page(), "cbbQcType");
    type->setCurrentIndex(fromType);
    child<QTabWidget>(page(), fromType == 0 ? "ljTabWgt" : "xbTabWgt")->setCurrentIndex(fromTab);
    // The tab that was left open must not survive the change: the new type starts on its tab 0,
    // with the button group of that tab.
    type->setCurrentIndex(toType);

    QCOMPARE(child<QStackedWidget>(page(), "stackedWidget")->currentIndex(), toType);
    QCOMPARE(child<QTabWidget>(page(), toType == 0 ? "ljTabWgt" : "xbTabWgt")->currentIndex(), 0);
    QCOMPARE(child(page(), "pageLjBtns")->isVisible(), toType == 0);
    QCOMPARE(child(page(), "pageXbBtns")->isVisible(), toType == 1);
    QStringList shown;
    // Collects every visible widget whose name ends in "BtnGroupWgt", from both button pages, so a
    // group left over from the former type shows up as an extra name.
    for (QWidget *widget : page()->findChildren<QWidget *>()) {
        if (widget->objectName().endsWith(QLatin1String("BtnGroupWgt")) && widget->isVisible())
            shown << widget->objectName();
    }
    QCOMPARE(shown, QStringList {group});
}

// ---- The file selector ----

void TestQcPage::selectorFillsWithoutSignal()
{
    openPage();
    QVERIFY(addFile(makeFile(3)) > 0);
    QVERIFY(addFile(makeFile(7)) > 0);
    QcBaseData *data = m_view->baseData();
    QVERIFY(data->loadLjFiles());
    // Assigned directly and not through setCurrentFileNo, so that the selector's own update is the
    // only thing that could emit a signal here.
    data->currentFileNo = 7;

    QcFileInfoWgt selector(data);
    auto *combo = child<QComboBox>(&selector, "cbbFileNo");
    // Both spies are set up before the first fill, because filling a combo box normally moves its
    // index from -1 to 0 and would emit the signal that stands for a user's choice.
    QSignalSpy picked(combo, QOverload<int>::of(&QComboBox::currentIndexChanged));
    QSignalSpy chosen(data, &QcBaseData::updateWindowView);
    selector.updateFileInfo();
    // The second update must replace the entries; if it appended them, the list would read 3, 7,
    // 3, 7.
    selector.updateFileInfo();
    QCOMPARE(comboTexts(combo), QStringList({"3", "7"}));
    QCOMPARE(combo->currentText(), QStringLiteral("7"));
    QCOMPARE(picked.count(), 0);
    QCOMPARE(chosen.count(), 0);
    QCOMPARE(data->currentFileNo, 7);
    QCOMPARE(text(&selector, "lbLotNo"), QStringLiteral("LOT7"));
    QCOMPARE(text(&selector, "lbSampleID"), QStringLiteral("S7"));
    QCOMPARE(text(&selector, "lbLevel"), QStringLiteral("Mid"));
    QCOMPARE(text(&selector, "lbMode"), QStringLiteral("Whole Blood"));

    // A number no file has: the first entry, the labels of no file.
    data->currentFileNo = 5;
    selector.updateFileInfo();
    // The combo box falls back to an entry while the labels stay empty: the labels follow
    // currentFileNo, not the entry on display.
    QCOMPARE(combo->currentText(), QStringLiteral("3"));
    QCOMPARE(picked.count(), 0);
    QCOMPARE(text(&selector, "lbLotNo"), QString());
    QCOMPARE(text(&selector, "lbLevel"), QString());
}

void TestQcPage::selectorExpiry_data()
{
    QTest::addColumn<int>("days");
    QTest::addColumn<QString>("style");
    QTest::newRow("yesterday") << -1 << "color:red;";
    // The last day already counts as due in the selector, although the file dialog still accepts
    // it as an expiry date. Red therefore begins at 0 days and not at -1.
    QTest::newRow("today") << 0 << "color:red;";
    QTest::newRow("tomorrow") << 1 << "color:#333333;";
}

void TestQcPage::selectorExpiry()
{
    QFETCH(int, days);
    QFETCH(QString, style);
    openPage();
    QVERIFY(addFile(makeFile(1, days)) > 0);
    QcBaseData *data = m_view->baseData();
    QVERIFY(data->loadLjFiles());
    data->currentFileNo = 1;
    QcFileInfoWgt selector(data);
    selector.updateFileInfo();
    auto *date = child<QLabel>(&selector, "lbExpDate");
    // The date is formatted by the settings, so the expectation goes through the same function and
    // holds for any date format.
    QCOMPARE(date->text(), m_db->settings()->dateText(QDate::currentDate().addDays(days)));
    QCOMPARE(date->styleSheet(), style);
}

void TestQcPage::selectorEmptyWithoutFiles()
{
    openPage();
    m_view->enterPage();
    auto *selector = child<QcFileInfoWgt>(child(page(), "testWgt"), "QcFileInfoWgt");
    QCOMPARE(child<QComboBox>(selector, "cbbFileNo")->count(), 0);
    for (const char *label : {"lbLotNo", "lbMode", "lbLevel", "lbSampleID", "lbExpDate"})
        QCOMPARE(text(selector, QLatin1String(label)), QString());
}

void TestQcPage::selectorPickMakesTheFileCurrent()
{
    openPage();
    QVERIFY(addFile(makeFile(3)) > 0);
    QVERIFY(addFile(makeFile(7)) > 0);
    m_view->enterPage();
    auto *selector = child<QcFileInfoWgt>(child(page(), "testWgt"), "QcFileInfoWgt");
    auto *combo = child<QComboBox>(selector, "cbbFileNo");
    // No number is stored in the settings here, so the page begins with the first file.
    QCOMPARE(combo->currentText(), QStringLiteral("3"));
    combo->setCurrentIndex(1);
    QCOMPARE(m_view->baseData()->currentFileNo, 7);
    // The refresh it brought shows the file.
    QCOMPARE(comboTexts(combo), QStringList({"3", "7"}));
    QCOMPARE(combo->currentText(), QStringLiteral("7"));
    QCOMPARE(text(selector, "lbLotNo"), QStringLiteral("LOT7"));
}

// ---- The file dialog ----

void TestQcPage::newProposesTheLowestFreeNumber()
{
    openPage();
    // With 1, 2 and 4 in use the first gap is 3; a proposal of highest plus one would give 5.
    for (int no : {1, 2, 4})
        QVERIFY(addFile(makeFile(no)) > 0);
    m_view->enterPage();
    showSetupTab();
    DialogAnswerer answerer;
    // The starting values are ones the checks reject, so the test also fails if the dialog never
    // appears and the action does not run.
    int proposed = -1;
    bool numberLocked = false;
    QString level;
    // The action refers to local variables, which is fine because it runs inside the click below,
    // while they are still alive.
    answerer.answerWith([&](QWidget *dialog) {
        auto *fileNo = child<QSpinBox>(dialog, "editFileNo");
        proposed = fileNo->value();
        numberLocked = !fileNo->isEnabled();
        level = child<QComboBox>(dialog, "levelCbx")->currentText();
        return int(QDialog::Rejected);
    });
    button(page(), "newBtn")->click();
    QCOMPARE(answerer.titles(), QStringList {"New"});
    QCOMPARE(proposed, 3);
    QVERIFY(numberLocked);
    // A new file proposes a level; it is never stored without one.
    QCOMPARE(level, QStringLiteral("Low"));
    // Cancelled, the test, chart and list tabs show the first file.
    QCOMPARE(m_view->baseData()->currentFileNo, 0);
    // Opening and cancelling the dialog leaves no row behind.
    QCOMPARE(m_db->count("E_QcLj"), 3);
}

void TestQcPage::afterNewTheSelectorShowsTheShownFile_data()
{
    // The setup tab, number 1, is absent: it is the one from which New is clicked.
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("window");
    QTest::newRow("QC Test") << 0 << "testWgt";
    QTest::newRow("QC Chart") << 2 << "chartWgt";
    QTest::newRow("QC List") << 3 << "listWgt";
}

void TestQcPage::afterNewTheSelectorShowsTheShownFile()
{
    QFETCH(int, tab);
    QFETCH(QString, window);
    // The stored number is 2 while the first file is 1, so the checks can tell the fallback to the
    // first file from a return to the former one.
    openPage({{"QcLjSetting/FileNo", "2"}});
    QVERIFY(addFile(makeFile(1)) > 0);
    QVERIFY(addFile(makeFile(2)) > 0);
    m_view->enterPage();
    showSetupTab();
    DialogAnswerer answerer;
    answerer.answerWith([](QWidget *) { return int(QDialog::Rejected); });
    button(page(), "newBtn")->click();

    // The tab falls back to the first file; its selector names that file.
    child<QTabWidget>(page(), "ljTabWgt")->setCurrentIndex(tab);
    auto *selector = child<QcFileInfoWgt>(child(page(), window), "QcFileInfoWgt");
    QCOMPARE(m_view->baseData()->currentFileNo, 1);
    QCOMPARE(child<QComboBox>(selector, "cbbFileNo")->currentText(), QStringLiteral("1"));
    QCOMPARE(text(selector, "lbLotNo"), QStringLiteral("LOT1"));
    QCOMPARE(text(selector, "lbSampleID"), QStringLiteral("S1"));
}

void TestQcPage::checkMessages_data()
{
    QTest::addColumn<QString>("lot");
    QTest::addColumn<int>("expires");
    QTest::addColumn<int>("fileNo");
    // parameter index -> "target/limit"
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("message");

    // A lot of two blanks counts as empty. The rows up to "number taken" each break one rule, so
    // the message can be traced to that rule.
    QTest::newRow("no lot") << "  " << 0 << 9 << QStringList {"0:7.00/0.50"} << "Lot No cannot be empty";
    QTest::newRow("expired") << "L" << -1 << 9 << QStringList {"0:7.00/0.50"}
                             << "Exp. Date cannot be earlier than current date";
    // Index 13 is RBC, with a target and no limit. WBC is complete, so the refusal comes from the
    // half-filled row and not from a lack of items.
    QTest::newRow("no limit") << "L" << 0 << 9 << QStringList {"0:7.00/0.50", "13:4.50/"}
                              << "Limit value cannot be empty";
    // The lower bound is target minus limit: 1.00 - 1.50 = -0.50, which is below 0. The last row
    // of the table has 1.50 - 1.50 = 0 and is accepted.
    QTest::newRow("limit above target") << "L" << 0 << 9 << QStringList {"0:1.00/1.50"}
                                        << "The lower limit of the reference value cannot be less than 0";
    // Index 21 is PLT, the opposite case: a limit without a target.
    QTest::newRow("no target") << "L" << 0 << 9 << QStringList {"0:7.00/0.50", "21:/20"}
                               << "Target value cannot be empty";
    QTest::newRow("nothing controlled") << "L" << 0 << 9 << QStringList {} << "Enter at least one QC item";
    // File number 1 is the one the test stores before it opens the dialog.
    QTest::newRow("number taken") << "L" << 0 << 1 << QStringList {"0:7.00/0.50"} << "File No is existed";
    // A hidden row (device type 0: Bas#) is neither checked nor counted.
    QTest::newRow("hidden row") << "L" << 0 << 9 << QStringList {"5:1.00/"} << "Enter at least one QC item";
    // An empty message stands for success: the dialog is accepted and a second file is stored.
    QTest::newRow("limit equal to target") << "L" << 0 << 9 << QStringList {"0:1.50/1.50"} << "";
}

void TestQcPage::checkMessages()
{
    QFETCH(QString, lot);
    QFETCH(int, expires);
    QFETCH(int, fileNo);
    QFETCH(QStringList, values);
    QFETCH(QString, message);

    openPage({{"DeviceSetting/DeviceType", "0"}});
    QVERIFY(addFile(makeFile(1)) > 0);
    // File 1 was written past the page, so it has to be loaded before the dialog can know that its
    // number is taken.
    QVERIFY(m_view->baseData()->loadLjFiles());
    QcNewSetupDlg dialog(m_view->baseData());
    dialog.setType(QcNewSetupDlg::TYPE_NEW);
    QcLjInfo info;
    info.FileNo = fileNo;
    dialog.setLjInfo(info);
    child<QLineEdit>(&dialog, "lotNoEdit")->setText(lot);
    child<QDateEdit>(&dialog, "expDateEdit")->setDate(QDate::currentDate().addDays(expires));
    for (const QString &value : values) {
        // "13:4.50/" gives index 13, then the target "4.50" from between the colon and the slash,
        // and an empty limit from after the slash. "21:/20" gives an empty target and the limit
        // "20".
        const int index = value.section(':', 0, 0).toInt();
        targetEdit(&dialog, index)->setText(value.section(':', 1).section('/', 0, 0));
        limitEdit(&dialog, index)->setText(value.section('/', 1));
    }

    DialogAnswerer answerer;
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    // The dialog is never shown here. A click made in code works on a hidden button as long as it
    // is enabled.
    button(&dialog, "saveBtn")->click();
    QCOMPARE(answerer.lastText(), message);
    QCOMPARE(accepted.count(), message.isEmpty() ? 1 : 0);
    // One file is there from the start, so the count is 1 after a refusal and 2 after a save.
    QCOMPARE(m_db->count("E_QcLj"), message.isEmpty() ? 2 : 1);
    // Refused input stays as typed.
    QCOMPARE(child<QLineEdit>(&dialog, "lotNoEdit")->text(), lot);
}

void TestQcPage::fileWithRunsKeepsItsIdentity()
{
    openPage();
    const int withRuns = addFile(makeFile(1));
    QVERIFY(addFile(makeFile(2)) > 0);
    // Only the first file gets runs; the second is the counterpart whose fields must stay open.
    addRuns(withRuns, 2);
    QVERIFY(m_view->baseData()->loadLjFiles());

    const QStringList locked = {"lotNoEdit", "sampleIdEdit", "expDateEdit", "modeCbx", "levelCbx"};
    for (int index : {0, 1}) {
        QcNewSetupDlg dialog(m_view->baseData());
        dialog.setType(QcNewSetupDlg::TYPE_EDIT);
        dialog.setLjInfo(m_view->baseData()->ljInfos.at(index));
        // The fields that identify the file are locked for index 0, which has runs, and open for
        // index 1.
        for (const QString &name : locked)
            QCOMPARE(child(&dialog, name)->isEnabled(), index != 0);
        QVERIFY(targetEdit(&dialog, PARA_WBC)->isEnabled());
        QCOMPARE(targetEdit(&dialog, PARA_WBC)->text(), QStringLiteral("7.00"));
        QCOMPARE(limitEdit(&dialog, PARA_WBC)->text(), QStringLiteral("0.50"));
        // A parameter the file does not control shows an empty edit and not its stored marker
        // value.
        QCOMPARE(targetEdit(&dialog, PARA_RBC)->text(), QString());
    }

    // Its targets still change, and the edit keeps its own number.
    QcNewSetupDlg dialog(m_view->baseData());
    dialog.setType(QcNewSetupDlg::TYPE_EDIT);
    dialog.setLjInfo(m_view->baseData()->ljInfos.at(0));
    targetEdit(&dialog, PARA_WBC)->setText(QStringLiteral("8.00"));
    DialogAnswerer answerer;
    button(&dialog, "saveBtn")->click();
    QCOMPARE(answerer.shownCount(), 0);
    // Read from the base data without a reload by the test, so saving has to bring the list in
    // memory up to date as well.
    QCOMPARE(m_view->baseData()->ljInfos.at(0).TargetVec.at(PARA_WBC), 8.0);
    QCOMPARE(m_view->baseData()->ljInfos.at(0).LotNo, QStringLiteral("LOT1"));
    // The edit changes its own row: still two files, and its own number is not reported as taken.
    QCOMPARE(m_db->count("E_QcLj"), 2);
}

void TestQcPage::valuesStoredInTheBaseUnit()
{
    openPage();
    m_db->settings()->setUnitIndex(PARA_HGB, 1); // g/dL over the base g/L
    m_view->enterPage();
    QcNewSetupDlg dialog(m_view->baseData());
    dialog.setType(QcNewSetupDlg::TYPE_NEW);
    QcLjInfo info;
    info.FileNo = 1;
    dialog.setLjInfo(info);
    child<QLineEdit>(&dialog, "lotNoEdit")->setText(QStringLiteral("L1"));
    // Typed in g/dL and stored in g/L, ten times as much: the target 14.0 becomes 140 and the
    // limit 0.8 becomes 8.
    targetEdit(&dialog, PARA_HGB)->setText(QStringLiteral("14.0"));
    limitEdit(&dialog, PARA_HGB)->setText(QStringLiteral("0.8"));
    DialogAnswerer answerer;
    button(&dialog, "saveBtn")->click();
    QCOMPARE(answerer.shownCount(), 0);

    QVERIFY(m_view->baseData()->loadLjFiles());
    const QcLjInfo stored = m_view->baseData()->ljInfos.value(0);
    // The conversion is done in floating point, so the result is compared with a tolerance.
    QVERIFY(qFuzzyCompare(stored.TargetVec.value(PARA_HGB), 140.0));
    QVERIFY(qFuzzyCompare(stored.LimitVec.value(PARA_HGB), 8.0));
    // -1 marks a parameter without a target, which keeps it distinct from a real value of 0.
    QCOMPARE(stored.TargetVec.value(PARA_WBC), -1.0);

    // Shown again in the unit in use.
    QcNewSetupDlg again(m_view->baseData());
    again.setType(QcNewSetupDlg::TYPE_EDIT);
    again.setLjInfo(stored);
    QCOMPARE(targetEdit(&again, PARA_HGB)->text(), QStringLiteral("14.0"));
}

void TestQcPage::refusedStoreKeepsTheDialogOpen()
{
    openPage();
    m_view->enterPage();
    showSetupTab();
    // Makes the database refuse inserts into the file table, so the dialog's own checks pass and
    // only the storing fails.
    QVERIFY(m_db->failOn("refuse_files", "insert", "E_QcLj", "1"));

    DialogAnswerer answerer;
    bool openAfterFailure = false;
    QString lotAfterFailure;
    answerer.answerWith([&](QWidget *dialog) {
        child<QLineEdit>(dialog, "lotNoEdit")->setText(QStringLiteral("LOT-9"));
        targetEdit(dialog, PARA_WBC)->setText(QStringLiteral("7.00"));
        limitEdit(dialog, PARA_WBC)->setText(QStringLiteral("0.50"));
        // The failure message opens inside this click and is closed by the same answerer before
        // the click returns. The lines after it therefore see the dialog as the user would, after
        // the message.
        button(dialog, "saveBtn")->click();
        openAfterFailure = dialog->isVisible();
        lotAfterFailure = child<QLineEdit>(dialog, "lotNoEdit")->text();
        return int(QDialog::Rejected);
    });
    button(page(), "newBtn")->click();
    // The first text belongs to the New dialog itself, so the messages begin at index 1.
    QCOMPARE(answerer.texts().mid(1), QStringList {"Save failed!"});
    QVERIFY(openAfterFailure);
    QCOMPARE(lotAfterFailure, QStringLiteral("LOT-9"));
    QCOMPARE(m_db->count("E_QcLj"), 0);
    // The refused file must not linger in memory either, where the table would show it as if it
    // were stored.
    QVERIFY(m_view->baseData()->ljInfos.isEmpty());
}

// ---- The setup window ----

void TestQcPage::fullFileTableDisablesNewAndCopy()
{
    openPage();
    // Fills the table with numbers 1 to 250, the whole range of the dialog's spin box, so no
    // number is left for a new file.
    QVERIFY(m_db->exec("with recursive n(i) as (select 1 union all select i + 1 from n where i < 250) "
                       "insert into E_QcLj(FileNo, LotNo, SampleId, Level, Mode, UsedCount) "
                       "select i, 'L' || i, '', 0, 0, 0 from n"));
    m_view->enterPage();
    showSetupTab();
    QVERIFY(!button(page(), "newBtn")->isEnabled());
    QVERIFY(!button(page(), "copyBtn")->isEnabled());
    QVERIFY(button(page(), "setupEditBtn")->isEnabled());
    QVERIFY(button(page(), "setupDelBtn")->isEnabled());

    // One file less: New again; Copy too, with a file selected.
    DialogAnswerer answerer;
    // The setup tab has a file selected on arrival, so Delete works without a click into the
    // table.
    button(page(), "setupDelBtn")->click();
    QCOMPARE(answerer.texts(), QStringList {"Confirm deletion?"});
    QCOMPARE(m_db->count("E_QcLj"), 249);
    QVERIFY(button(page(), "newBtn")->isEnabled());
    QVERIFY(button(page(), "copyBtn")->isEnabled());
}

void TestQcPage::deleteFile()
{
    openPage();
    const int first = addFile(makeFile(1));
    const int second = addFile(makeFile(2));
    addRuns(first, 3);
    addRuns(second, 2);
    m_view->enterPage();
    showSetupTab();
    // File 2 becomes the current one while row 0, file 1, stays selected. Delete has to follow the
    // selected row, and this split shows it if it followed the current number.
    m_view->baseData()->setCurrentFileNo(QStringLiteral("2"));
    QCOMPARE(m_view->baseData()->selectedFileRow, 0);

    // Cancel deletes nothing.
    {
        // The block ends this answerer before the next one is made, so the Rejected answer cannot
        // reach the later dialogs.
        DialogAnswerer answerer({QDialog::Rejected});
        button(page(), "setupDelBtn")->click();
        QCOMPARE(answerer.texts(), QStringList {"Confirm deletion?"});
        QCOMPARE(m_db->count("E_QcLj"), 2);
    }
    DialogAnswerer answerer;
    button(page(), "setupDelBtn")->click();
    QCOMPARE(answerer.texts(), QStringList {"Confirm deletion?"});
    QCOMPARE(m_db->count("E_QcLj"), 1);
    // The file's runs go with it: of the 3 + 2 runs, the 2 of the other file remain.
    QCOMPARE(m_db->scalar("select count(*) from E_QcLjResult where LjId = ?", first).toInt(), 0);
    QCOMPARE(m_db->count("E_QcLjResult"), 2);
    QCOMPARE(m_view->baseData()->currentFileNo, 2);

    // A refused delete is told and keeps the file.
    QVERIFY(m_db->failOn("refuse_delete", "delete", "E_QcLj", "1"));
    // The same answerer is still in use, so its texts begin with the earlier confirmation; mid(1)
    // leaves that one out.
    button(page(), "setupDelBtn")->click();
    QCOMPARE(answerer.texts().mid(1), QStringList({"Confirm deletion?", "Delete failed!"}));
    QCOMPARE(m_db->count("E_QcLj"), 1);
}

void TestQcPage::emptyTheSelectedFile()
{
    openPage();
    const int first = addFile(makeFile(1));
    const int second = addFile(makeFile(2));
    addRuns(first, 3);
    addRuns(second, 2);
    m_view->enterPage();
    QCOMPARE(m_view->baseData()->currentFileNo, 1);
    showSetupTab();

    auto *files = child<CusTableView>(child(page(), "setupWgt"), "tableView");
    const QRect secondRow = files->visualRect(files->model()->index(1, 0));
    // visualRect gives viewport coordinates, so the click goes to the viewport and not to the
    // table view around it.
    QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, secondRow.center());
    QCOMPARE(m_view->baseData()->selectedFileRow, 1);
    QVERIFY(button(page(), "emptyBtn")->isEnabled());

    DialogAnswerer answerer;
    button(page(), "emptyBtn")->click();
    QCOMPARE(answerer.texts(), QStringList {"Confirm empty?"});
    QCOMPARE(m_db->scalar("select count(*) from E_QcLjResult where LjId = ?", second).toInt(), 0);
    // File 1 is the current file and file 2 the selected one. Emptying must take the selected
    // file's runs and leave the three of the current one.
    QCOMPARE(m_db->scalar("select count(*) from E_QcLjResult where LjId = ?", first).toInt(), 3);
    QCOMPARE(m_view->baseData()->currentFileNo, 1);

    // A click below the last file changes nothing.
    const QRect emptyLine = files->visualRect(files->model()->index(5, 0));
    QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, emptyLine.center());
    QCOMPARE(m_view->baseData()->selectedFileRow, 0);
}

void TestQcPage::failedEditOfARunIsTold()
{
    openPage({{"DeviceSetting/DeviceType", "0"}});
    const int id = addFile(makeFile(1));
    addRuns(id, 1);
    // Gives the single run a consistent set of values: 2.1 + 0.56 + 4.34 make the WBC of 7.0, and
    // the shares 30 + 8 + 62 make 100.
    QVERIFY(m_db->exec("update E_QcLjResult set Wbc = 7.0, Lym = 2.1, Mid = 0.56, Gran = 4.34, "
                       "Lymper = 30.0, Midper = 8.0, "
                       "Granper = 62.0, Rbc = 4.5, Hgb = 140, Hct = 42.0, Mcv = 90.0, Mch = 31.0, Mchc = 333, "
                       "Rdwcv = 13.0, Rdwsd = 45.0, Plt = 200, Mpv = 10.0, Pdw = 15.0, Pct = 0.2, Plcc = 50, "
                       "Plcr = 25.0"));
    m_view->enterPage();
    QcBaseData *data = m_view->baseData();
    QVERIFY(data->reloadCurrentResults());
    data->updateRunItems();
    QCOMPARE(data->selectedRunRow, 0);
    // Set only after the values are written, since the preparing update would be refused as well.
    QVERIFY(m_db->failOn("refuse_edit", "update", "E_QcLjResult", "1"));

    DialogAnswerer answerer;
    answerer.answerWith([](QWidget *dialog) {
        child<QLineEdit>(dialog, "wbcEdit")->setText(QStringLiteral("7.50"));
        button(dialog, "okBtn")->click();
        return int(QDialog::Accepted);
    });
    // The run window decides when its buttons work; here the run is chosen.
    QPushButton *edit = button(page(), "testEditBtn");
    // A click made in code does nothing on a disabled button, so it is enabled by hand first.
    edit->setEnabled(true);
    edit->click();
    QCOMPARE(answerer.texts().mid(1), QStringList {"Save failed!"});
    // The stored value is still 7.0 and not the 7.50 that was typed.
    QCOMPARE(m_db->scalar("select Wbc from E_QcLjResult").toDouble(), 7.0);
}

void TestQcPage::deleteAllRunsOfTheShownFile()
{
    openPage();
    const int shown = addFile(makeFile(1));
    const int other = addFile(makeFile(2));
    addRuns(shown, 4);
    addRuns(other, 2);
    m_view->enterPage();
    child<QTabWidget>(page(), "ljTabWgt")->setCurrentIndex(3);
    QCOMPARE(m_view->baseData()->currentFileNo, 1);

    // Cancel in the choice deletes nothing; "All" deletes the shown file's runs.
    DialogAnswerer answerer({QDialog::Rejected});
    // Comes after the Rejected given above: the first click is cancelled and the second one gets
    // "All".
    answerer.answerWith(chooseAll());
    QPushButton *remove = button(page(), "listDelBtn");
    remove->setEnabled(true); // the list window decides when it works
    remove->click();
    QCOMPARE(m_db->count("E_QcLjResult"), 6);
    remove->click();
    QCOMPARE(answerer.titles(), QStringList({"Delete", "Delete"}));
    QCOMPARE(m_db->scalar("select count(*) from E_QcLjResult where LjId = ?", shown).toInt(), 0);
    // "All" means all runs of the shown file, so the two runs of the other file survive.
    QCOMPARE(m_db->scalar("select count(*) from E_QcLjResult where LjId = ?", other).toInt(), 2);
}

void TestQcPage::deleteAllXbRuns_data()
{
    QTest::addColumn<int>("runs");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<int>("left");
    // Deleting from an empty list is no failure and must not bring up a message.
    QTest::newRow("no runs") << 0 << false << QStringList {} << 0;
    QTest::newRow("three runs") << 3 << false << QStringList {} << 0;
    QTest::newRow("refused") << 3 << true << QStringList {"Delete failed!"} << 3;
}

void TestQcPage::deleteAllXbRuns()
{
    QFETCH(int, runs);
    QFETCH(bool, refused);
    QFETCH(QStringList, messages);
    QFETCH(int, left);

    openPage();
    for (int i = 0; i < runs; ++i) {
        // The index forms the last digit of the minutes, 10:00, 10:01 and so on, which limits this
        // loop to ten runs.
        QVERIFY(m_db->exec(QStringLiteral("insert into E_QcXbResult(OperateDate, MCV, MCH, MCHC) "
                                          "values ('2024-03-01T10:0%1:00', 90, 30, 340)")
                               .arg(i)));
    }
    if (refused)
        QVERIFY(m_db->failOn("refuse_xb", "delete", "E_QcXbResult", "1"));
    m_view->enterPage();
    child<QComboBox>(page(), "cbbQcType")->setCurrentIndex(1);
    child<QTabWidget>(page(), "xbTabWgt")->setCurrentIndex(2);
    // Brings the inserted runs into the base data, which the delete works from.
    QVERIFY(m_view->baseData()->loadXbResults());

    DialogAnswerer answerer;
    answerer.answerWith(chooseAll());
    QPushButton *remove = button(page(), "xbDelBtn");
    remove->setEnabled(true); // the X-B list window decides when it works
    remove->click();
    // The first text is that of the choice dialog. The remaining ones are the messages, of which
    // there are none unless the delete was refused.
    QCOMPARE(answerer.texts().mid(1), messages);
    QCOMPARE(m_db->count("E_QcXbResult"), left);
}

// ---- The capacity question of the intake ----

void TestQcPage::capacityOfTheReceivingFile()
{
    openPage({{"DeviceSetting/DeviceType", "0"}});
    // The main window brings its own QC page, so the one from openPage goes and only the database
    // stays.
    m_view.reset();
    // File 2 is stored before file 1 and so takes the first line of the file table, which the
    // checks on the Empty button and on the run count rely on.
    const int empty = addFile(makeFile(2));
    const int full = addFile(makeFile(1));
    // Filled exactly to the limit, so the very next run is one too many.
    addRuns(full, LJ_RUN_CAPACITY);
    // Stands on the stack, so it is gone before cleanup takes the database away.
    MainWindow window;
    window.switchPage(MainWindow::QcPage);
    auto *qc = window.findChild<QcView *>();
    QVERIFY(qc);
    child<QTabWidget>(qc, "ljTabWgt")->setCurrentIndex(1);
    QVERIFY(!button(qc, "emptyBtn")->isEnabled()); // file 2, first line: no runs yet

    auto run = [](int fileNo, const QString &time) {
        QcResultData data;
        data.Info.FileNo = fileNo;
        // The lot follows the pattern of makeFile, so a run matches its file by lot as well as by
        // number.
        data.Info.LotNo = QStringLiteral("LOT%1").arg(fileNo);
        data.Info.OperateDate = QDateTime::fromString(time, Qt::ISODate);
        data.Result.Para.Values = QVector<double>(STANDARD_PARA_COUNT, 5.0);
        data.Result.Para.DeviceType = 3; // of the three-part analyzer
        data.Result.Para.ValueFlag = QString(STANDARD_PARA_COUNT, QLatin1Char('2'));
        return data;
    };
    DialogAnswerer answerer;
    SingletonManager *hub = m_db->hub();
    hub->enqueueQcResult(run(1, "2024-03-01T10:00:00"), false);
    hub->enqueueQcResult(run(2, "2024-03-01T10:01:00"), false);
    // The hub's signal reaches the window's intake through the event loop.
    // The full file refuses its run; the other file takes its own.
    QTRY_COMPARE_WITH_TIMEOUT(answerer.shownCount(), 1, 10000);
    // The message must name file 1, the full one. On failure the real text is printed, since a
    // bare check would show only that it differs.
    QVERIFY2(answerer.lastText().startsWith("Qc result capacity is full\nQC file 1 "), qPrintable(answerer.lastText()));
    QCOMPARE(m_db->scalar("select count(*) from E_QcLjResult where LjId = ?", empty).toInt(), 1);
    // The refused run is neither added nor put in the place of an older one.
    QCOMPARE(m_db->scalar("select count(*) from E_QcLjResult where LjId = ?", full).toInt(), LJ_RUN_CAPACITY);

    // Sent after the message, to show that a full file does not block the intake for the others.
    hub->enqueueQcResult(run(2, "2024-03-01T10:02:00"), false);
    QTRY_COMPARE_WITH_TIMEOUT(
        m_db->scalar("select count(*) from E_QcLjResult where LjId = ?", empty).toInt(), 2, 10000);
    // Still the one message from before: the run for file 2 was taken without a question.
    QCOMPARE(answerer.shownCount(), 1);
    // The setup tab was refreshed: its file now has runs to empty.
    QVERIFY(button(qc, "emptyBtn")->isEnabled());
    auto *files = child<CusTableView>(child(qc, "setupWgt"), "tableView");
    // Column 6 shows the runs used over the capacity, here 2 of LJ_RUN_CAPACITY.
    QCOMPARE(files->model()->index(0, 6).data().toString(), QStringLiteral("2/500"));
}

// Supplies main with the QApplication that widgets need. The moc code is included after it because
// a class with Q_OBJECT is declared in this source and not in a header.
QTEST_MAIN(TestQcPage)
#include "tst_qcpage.moc"
