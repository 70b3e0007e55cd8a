/*
 * Drives the review page the way an operator does and checks what it shows, stores, prints and
 * sends. Each test gets a fresh database from init(), fills it with addSamples() or
 * addMeasuredSamples(), opens the page with enter() and then clicks widgets found by name. Dialogs
 * block inside those clicks, so a DialogAnswerer is prepared first; it answers them in order and
 * records their texts. Results are read from the pager, the list model, the database, the PDFs in
 * a temporary folder or the messages that reached a LisPeer. cleanup() then takes the page down
 * before the database.
 */
#include "ChildWidgets.h"
#include "ContextTranslator.h"
#include "CustomParaTyping.h"
#include "DefaultParaUnits.h"
#include "DialogAnswerer.h"
#include "FileSizeLimit.h"
#include "HubDatabaseFixture.h"
#include "LisPeer.h"
#include "OperatorChoice.h"
#include "PdfReading.h"
#include "app/MainWindow.h"
#include "common/ParaIndex.h"
#include "common/SettingFile.h"
#include "common/ValueSets.h"
#include "database/PendingFileRemovals.h"
#include "database/SampleResultTable.h"
#include "database/SampleTable.h"
#include "lis/LisMonitor.h"
#include "print/PrintManager.h"
#include "print/PrinterLayer.h"
#include "review/OperatorInfoDlg.h"
#include "review/ReviewResult.h"
#include "review/ReviewView.h"
#include "review/SearchDlg.h"
#include "sample/CustomParaPanel.h"
#include "sample/PatientInfoPanel.h"
#include "sample/SampleModel.h"
#include "widgets/CusMutiSelectTableView.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {
// A fixed day keeps the stored samples independent of the date on which the tests run.
const QDate kDay(2024, 3, 1);

QDateTime onDay(const QDate &day, int minute = 0)
{
    // Minute 250 gives 12:10. QTime wraps at midnight without changing the day, so from minute 960
    // on a sample would fall at the start of the same day and break the rule that later ones are
    // newer.
    return QDateTime(day, QTime(8, 0).addSecs(minute * 60), Qt::LocalTime);
}

// The pager of a list as the operator sees it: the label, then which of
// leftBtn, preBtn, nextBtn, rightBtn are enabled ("1" or "0").
QString pagerState(ReviewResult *list)
{
    // The result reads like "2/6 1110": page 2 of 6, with leftBtn, preBtn and nextBtn enabled and
    // rightBtn not.
    QString state = child<QLabel>(list, "pageLabel")->text() + QLatin1Char(' ');
    for (const char *name : {"leftBtn", "preBtn", "nextBtn", "rightBtn"})
        state += child<QPushButton>(list, name)->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
    return state;
}

// The sample numbers of the reports in a PDF, in page order.
QStringList reportedSampleNos(const QString &pdf)
{
    QProcess tool;
    // Needs the pdftotext tool on the path; the final "-" makes it write to standard output. If it
    // cannot be run the output is empty, and so is the returned list.
    tool.start("pdftotext", {"-layout", pdf, "-"});
    tool.waitForFinished(60000);
    QStringList found;
    // Matches the "R0001" style of addMeasuredSamples() only; the "S0000" numbers of addSamples()
    // are not found.
    QRegularExpressionMatchIterator it
        = QRegularExpression("\\bR\\d{4}\\b").globalMatch(QString::fromUtf8(tool.readAllStandardOutput()));
    while (it.hasNext())
        found << it.next().captured(0);
    // A number can appear more than once in the text. The first occurrence is kept, so the order
    // of the reports survives, but two samples with the same number count as one.
    found.removeDuplicates();
    return found;
}
} // namespace

// Qt runs init() and cleanup() around every data row, not just around every function, so no row
// sees the samples or the view of the one before.
class TestReviewPage : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void operatorDialogTitles_data();
    void operatorDialogTitles();
    void operatorDialogAnswers();
    void operatorDialogLeftWithEscape();
    void searchDialogCondition();
    void searchDialogRefusesEndBeforeStart();

    void paging_data();
    void paging();
    void pageSizeNotANumberShowsNoRows();
    void tabs();
    void clicksShowTheSample();
    void pageMoveKeepsViewModelAndPanelsInStep_data();
    void pageMoveKeepsViewModelAndPanelsInStep();
    void leavingForgetsTheSearch();
    void deleteSelectedNeedsASelection();
    void deleteAllEmptiesTheStore();
    void failedDeletionIsReported();
    void searchMatchesExactText();
    void secondSearchOpensAtFirstPage();
    void mainWindowRefreshesTheReviewList();
    void printAllOnNoPrint();
    void printAllPaintsTheCollectedReports();
    void previewMarksNothing();
    void printWithoutPrinterMarksNothing();
    void printToAFullDiskMarksNothing();
    void nothingCollectedHandsNothingOver();
    void sendMarksOnlyWhatWasSent();
    void samplesTheLisDidNotTakeAreNamedAndUnmarked();

    void textContexts_data();
    void textContexts();

    void customTypingAskedBeforeEachAction_data();
    void customTypingAskedBeforeEachAction();

private:
    // Stored samples "R0001"... with a result each, one a minute; returns
    // their Ids, oldest first.
    // fivePart: five-part results with DIFF and BASO points, so that each
    // report carries five pictures.
    QList<int> addMeasuredSamples(int count, int state = 0, bool fivePart = false);
    // The PDF printer writes into m_pdfDir; with printer false no printer
    // is configured.
    void usePrinter(bool printer);
    int countState(int bits) const
    {
        // Counts a sample when at least one of the given bits is set, whatever its other bits are.
        return m_db->scalar(QStringLiteral("select count(*) from E_Sample where State & %1").arg(bits)).toInt();
    }

    // Samples measured on day, one a minute, in one statement; returns the
    // first Id. State and name for all of them.
    int addSamples(int count, int state = 0, const QDate &day = kDay, const QString &name = QString());
    void enter(int pageSize = 100);
    // Looks the list up anew on each call, so it follows tab changes. m_view must exist, and after
    // leavePage() the index is -1, so there is no current list to ask for.
    ReviewResult *current() const { return m_view->list(m_view->currentTabIndex()); }
    void clickRow(ReviewResult *list, int row);
    void openSearch(const QDate &from, const QDate &to, const QString &name = QString());

    std::unique_ptr<HubDatabaseFixture> m_db;
    std::unique_ptr<ReviewView> m_view;
    std::unique_ptr<QTemporaryDir> m_pdfDir;
};

void TestReviewPage::init()
{
    m_db = std::make_unique<HubDatabaseFixture>();
    // When this fails in init(), Qt Test does not run the test function itself.
    QVERIFY(m_db->isValid());
    m_db->settings()->setParaUnits(defaultParaUnits());
}

void TestReviewPage::cleanup()
{
    {
        // Typing a failed test left behind is dropped without a question.
        DialogAnswerer discard({}, QDialog::Rejected);
        // The page is destroyed while the answerer is still alive, because it may ask about
        // unsaved typing, and before the database that it works on.
        m_view.reset();
    }
    m_db.reset();
    m_pdfDir.reset();
    // Without this the next test would inherit a print folder that has just been removed.
    qunsetenv("CORVANE_PRINT_DIR");
}

QList<int> TestReviewPage::addMeasuredSamples(int count, int state, bool fivePart)
{
    QList<int> ids;
    QSqlDatabase db = m_db->db();
    // One transaction spares a commit per insert, which matters for the tests with 250 samples.
    db.transaction();
    for (int i = 0; i < count; ++i) {
        SampleInfo info;
        // Numbers start at 1 and are padded to four digits, so i = 0 gives "R0001". Two calls in
        // one test therefore reuse the same numbers.
        info.SampleNo = QStringLiteral("R%1").arg(i + 1, 4, 10, QLatin1Char('0'));
        info.Name = QStringLiteral("Patient %1").arg(i + 1);
        info.OperateTime = onDay(kDay, i);
        info.Mode = BLOOD_MODE_WHOLE_BLOOD;
        info.BloodPattern = TEST_MODE_CBC_DIFF;
        info.RefGroup = 0;
        info.State = state;
        info.Match = 1;
        SampleResultData result;
        result.Para.Values[PARA_WBC] = 6.5;
        result.Para.Values[PARA_RBC] = 4.6;
        result.Para.Values[PARA_PLT] = 230;
        result.Para.ValueFlag = QString(STANDARD_PARA_COUNT, QLatin1Char('2'));
        if (fivePart) {
            result.Para.DeviceType = 5;
            for (int k = 0; k < 300; ++k) {
                // The points are computed, not random, so a repeated run paints the same picture.
                // Values stay in 0 to 254: k = 10 and i = 0 give 370 % 255 = 115. Adding i in
                // DiffX and BasoY makes the pictures differ from sample to sample.
                result.DiffX << (k * 37 + i) % 255;
                result.DiffY << (k * 91) % 255;
                result.DiffZ << 0;
                result.DiffType << k % 5;
                result.BasoX << (k * 53) % 255;
                result.BasoY << (k * 29 + i) % 255;
            }
        }
        PendingFileRemovals files;
        // The insert has to fill in info.Id, since the result row and the returned list use it
        // straight afterwards.
        if (!SampleTable(db).insert(info))
            break;
        result.SampleId = info.Id;
        // A failed insert ends the loop, but what went in before is still committed. The caller
        // notices it by a list shorter than count.
        if (!SampleResultTable(db).insert(result, files))
            break;
        ids << info.Id;
    }
    db.commit();
    return ids;
}

void TestReviewPage::usePrinter(bool printer)
{
    m_pdfDir = std::make_unique<QTemporaryDir>();
    // The folder is new for each call, so the PDFs found in it later come from this test alone.
    qputenv("CORVANE_PRINT_DIR", m_pdfDir->path().toLocal8Bit());
    PrintSettingInfo print = m_db->settings()->printSetting();
    // An empty name stands for "no printer", which leads to the message checked in
    // printWithoutPrinterMarksNothing().
    print.Printer = printer ? PrinterLayer::pdfPrinterName() : QString();
    print.SampleReportTemplate = "sample_A4_Portrait_EN";
    print.Copies = 1;
    QVERIFY(m_db->settings()->setPrintSetting(print));
}

int TestReviewPage::addSamples(int count, int state, const QDate &day, const QString &name)
{
    // The new Ids are expected to follow the highest one so far without gaps; an empty table gives
    // 0 and so a first Id of 1. Callers work out the other Ids from the returned one.
    const int before = m_db->scalar("select coalesce(max(Id), 0) from E_Sample").toInt();
    QSqlQuery query(m_db->db());
    // The recursive part counts i from 0, so count 3 gives S0000 to S0002 at 08:00, 08:01 and
    // 08:02. The starting row is there whatever the limit, so count 0 would still insert one
    // sample; callers must skip the call instead. No result rows are written, so these samples
    // suit the lists but not printing or sending.
    query.prepare("with recursive n(i) as (select 0 union all select i + 1 from n where i < ? - 1) "
                  "insert into E_Sample (SampleNo, Name, OperateTime, Mode, BloodPattern, RefGroup, State, Match) "
                  "select printf('S%04d', i), ?, ? + i * 60, 0, 1, 0, ?, 1 from n");
    // The values are bound by position: row count, name, start time in seconds since the epoch,
    // state.
    query.addBindValue(count);
    query.addBindValue(name);
    query.addBindValue(onDay(day).toSecsSinceEpoch());
    query.addBindValue(state);
    // A failure is only logged and the function still returns an Id, so it shows up later as a
    // wrong number of rows.
    if (!query.exec())
        qWarning() << query.lastError().text();
    return before + 1;
}

void TestReviewPage::enter(int pageSize)
{
    // The page size is stored before the view is built and entered, so that the page opens with
    // it.
    SettingFile::writeValue(
        QString::fromLatin1(SettingFile::FileName), "NumberSetting/ReviewPageShowNum", QString::number(pageSize));
    // A second call reuses the view, which is how leavingForgetsTheSearch() comes back to the same
    // page.
    if (!m_view) {
        m_view = std::make_unique<ReviewView>();
        // The fixed size keeps the rows that the tests click inside the visible part of the table.
        m_view->resize(1168, 641);
        m_view->show();
    }
    m_view->enterPage();
}

void TestReviewPage::clickRow(ReviewResult *list, int row)
{
    auto *view = child<CusMutiSelectTableView>(list, "tableView");
    // The position is in viewport coordinates and item views receive the mouse there, so the click
    // goes to the viewport and not to the table. The row must be scrolled into view.
    const QRect rect = view->visualRect(view->model()->index(row, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
}

void TestReviewPage::openSearch(const QDate &from, const QDate &to, const QString &name)
{
    DialogAnswerer answerer;
    // Registered before the button is clicked, because click() does not return until the dialog
    // has closed. The action runs inside that call, so capturing the arguments by reference is
    // fine.
    answerer.answerWith([&](QWidget *dialog) {
        child<QDateEdit>(dialog, "startDate")->setDate(from);
        child<QDateEdit>(dialog, "endDate")->setDate(to);
        child<QLineEdit>(dialog, "nameEdit")->setText(name);
        child<QPushButton>(dialog, "okBtn")->click();
        return int(QDialog::Accepted);
    });
    child<QPushButton>(m_view.get(), "searchBtn")->click();
    // Exactly one dialog means that the search was accepted; a refused date range would have added
    // a message.
    QCOMPARE(answerer.shownCount(), 1);
}

// ---- Operation-choice dialog ----

void TestReviewPage::operatorDialogTitles_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("title");
    QTest::newRow("audit") << 0 << "Audit";
    QTest::newRow("print") << 1 << "Print";
    QTest::newRow("preview") << 2 << "PrintPreview";
    QTest::newRow("comm") << 3 << "Comm";
    QTest::newRow("delete") << 4 << "Delete";
    QTest::newRow("export") << 5 << "Export";
    // A value without a title of its own gives an empty title, and OK must still hand it back.
    QTest::newRow("other") << 9 << "";
}

void TestReviewPage::operatorDialogTitles()
{
    QFETCH(int, type);
    QFETCH(QString, title);
    OperatorInfoDlg dialog {OperateType(type)};
    QCOMPARE(dialog.title(), title);
    QCOMPARE(dialog.size(), QSize(300, 235));

    // OK hands the type back unchanged, whatever it is.
    QList<QPair<int, int>> answers;
    connect(&dialog, &OperatorInfoDlg::operatorState, this, [&](OperateCount count, OperateType answered) {
        answers.append({int(count), int(answered)});
    });
    // Accepting without touching the radio buttons must yield "Selected", which is the default
    // choice.
    DialogAnswerer answerer({QDialog::Accepted});
    dialog.exec();
    QCOMPARE(answers, (QList<QPair<int, int>> {{OPERATE_COUNT_SELECTED, type}}));
}

void TestReviewPage::operatorDialogAnswers()
{
    QList<int> counts;
    bool checkedAtOpening = true;
    auto run = [&](const QList<DialogAnswerer::Action> &actions) {
        DialogAnswerer answerer;
        // All answers are queued first and each dialog takes the next one, so the order of the
        // actions is the order of the dialogs.
        for (const DialogAnswerer::Action &action : actions)
            answerer.answerWith(action);
        for (int i = 0; i < actions.size(); ++i) {
            OperatorInfoDlg dialog(OPERATE_PRINT);
            // The && keeps an earlier false, so one dialog that opened with the wrong radio button
            // is enough to fail the check after the loop.
            checkedAtOpening = checkedAtOpening && child<QRadioButton>(&dialog, "selectRadio")->isChecked()
                && !child<QRadioButton>(&dialog, "allRadio")->isChecked();
            connect(&dialog, &OperatorInfoDlg::operatorState, this, [&](OperateCount count, OperateType type) {
                // The dialog is already closed when the receiver runs.
                QVERIFY(!dialog.isVisible());
                // A failed check returns from this lambda only. The count is then not recorded, so
                // the comparison at the end fails as well.
                QCOMPARE(type, OPERATE_PRINT);
                counts << count;
            });
            dialog.exec();
        }
    };
    // All, then Selected again by default, then Cancel after picking All.
    run({chooseRows(true), chooseRows(false), [](QWidget *dialog) {
             child<QRadioButton>(dialog, "allRadio")->setChecked(true);
             child<QPushButton>(dialog, "cancelBtn")->click();
             return int(QDialog::Rejected);
         }});
    QVERIFY(checkedAtOpening);
    // Three dialogs were run but only two answers arrived: the cancelled one stays silent even
    // though "All" had been picked in it.
    QCOMPARE(counts, (QList<int> {OPERATE_COUNT_ALL, OPERATE_COUNT_SELECTED}));
}

void TestReviewPage::operatorDialogLeftWithEscape()
{
    // Escape, sent to the active dialog as a keyboard would, leaves it as
    // "cancel" does: closed, nothing chosen, whichever radio button is checked.
    DialogAnswerer answerer;
    bool activeWhenAsked = false;
    bool closedByKey = false;
    answerer.answerWith([&](QWidget *dialog) {
        // The key below is sent without naming a widget, so it goes to whichever one has the
        // keyboard. Unless the dialog is active first, the key could miss it.
        activeWhenAsked = QTest::qWaitForWindowActive(dialog);
        child<QRadioButton>(dialog, "allRadio")->setChecked(true);
        QTest::keyClick(static_cast<QWidget *>(nullptr), Qt::Key_Escape);
        // Has to be read before the close() that follows, which hides the dialog in any case and
        // would make the key look effective.
        closedByKey = !dialog->isVisible();
        // A key that did nothing: closed without an answer.
        dialog->close();
        return int(QDialog::Rejected);
    });
    OperatorInfoDlg dialog(OPERATE_DELETE);
    int answers = 0;
    connect(&dialog, &OperatorInfoDlg::operatorState, this, [&answers] { ++answers; });
    dialog.exec();
    QVERIFY(activeWhenAsked);
    QVERIFY(closedByKey);
    QCOMPARE(answers, 0);
}

// ---- Search dialog ----

void TestReviewPage::searchDialogCondition()
{
    SearchDlg dialog;
    QCOMPARE(dialog.title(), QString("Search Result"));
    QCOMPARE(dialog.size(), QSize(540, 350));
    QCOMPARE(child<QDateEdit>(&dialog, "startDate")->date(), QDate::currentDate());
    QCOMPARE(child<QDateEdit>(&dialog, "endDate")->date(), QDate::currentDate());

    child<QDateEdit>(&dialog, "startDate")->setDate(kDay);
    child<QDateEdit>(&dialog, "endDate")->setDate(kDay);
    SampleCondition condition = dialog.buildCondition();
    // One and the same day as start and end covers that whole day, from its first second to its
    // last.
    QCOMPARE(condition.OperateFrom, QDateTime(kDay, QTime(0, 0, 0), Qt::LocalTime));
    QCOMPARE(condition.OperateTo, QDateTime(kDay, QTime(23, 59, 59), Qt::LocalTime));
    QVERIFY(condition.SampleNo.isEmpty() && condition.PatientNo.isEmpty() && condition.Name.isEmpty()
        && condition.BedNo.isEmpty());

    // Typed texts are taken as they stand, blanks and quotes included; the
    // edits hold at most 20 or 10 characters.
    QTest::keyClicks(child<QLineEdit>(&dialog, "sampleIdEdit"), " A'1 ");
    QTest::keyClicks(child<QLineEdit>(&dialog, "patientIdEdit"), "P-1");
    // 25 characters are typed and 20 are expected to remain, since the edit ignores the keys past
    // its limit.
    QTest::keyClicks(child<QLineEdit>(&dialog, "nameEdit"), QString(25, QLatin1Char('n')));
    QTest::keyClicks(child<QLineEdit>(&dialog, "bedNoEdit"), "   ");
    condition = dialog.buildCondition();
    QCOMPARE(condition.SampleNo, QString(" A'1 "));
    QCOMPARE(condition.PatientNo, QString("P-1"));
    QCOMPARE(condition.Name, QString(20, QLatin1Char('n')));
    QCOMPARE(condition.BedNo, QString("   "));
    // Equal dates are a valid range; only an end before the start is refused.
    QVERIFY(!dialog.isDateRangeInvalid());

    // Cancel emits nothing.
    int emitted = 0;
    connect(&dialog, &SearchDlg::searchConditionChanged, this, [&] { ++emitted; });
    DialogAnswerer answerer({QDialog::Rejected});
    dialog.exec();
    QCOMPARE(emitted, 0);
    QVERIFY(!dialog.isVisible());
}

void TestReviewPage::searchDialogRefusesEndBeforeStart()
{
    SearchDlg dialog;
    QList<SampleCondition> emitted;
    connect(&dialog, &SearchDlg::searchConditionChanged, this,
        [&](const SampleCondition &condition) { emitted << condition; });
    bool stayedOpen = false;
    DialogAnswerer answerer;
    answerer.answerWith([&](QWidget *) {
        child<QDateEdit>(&dialog, "startDate")->setDate(kDay);
        // The end becomes 29 February 2024, one day before the start, which is the smallest range
        // that must be refused.
        child<QDateEdit>(&dialog, "endDate")->setDate(kDay.addDays(-1));
        child<QLineEdit>(&dialog, "nameEdit")->setText("Li");
        child<QPushButton>(&dialog, "okBtn")->click(); // the message is answered with "ok"
        // Taken between the refusal and the correction: the dialog must still be open, nothing may
        // have been emitted, and what was typed must still be there for the operator to correct.
        stayedOpen = dialog.isVisible() && emitted.isEmpty()
            && child<QDateEdit>(&dialog, "endDate")->date() == kDay.addDays(-1)
            && child<QLineEdit>(&dialog, "nameEdit")->text() == "Li";
        child<QDateEdit>(&dialog, "endDate")->setDate(kDay);
        child<QPushButton>(&dialog, "okBtn")->click();
        return int(QDialog::Accepted);
    });
    dialog.exec();
    // Entry 0 is the search dialog itself and entry 1 the message that it raised.
    QCOMPARE(answerer.texts().value(1), QString("The start time cannot be later than the end time"));
    QVERIFY(stayedOpen);
    QCOMPARE(emitted.size(), 1);
    QCOMPARE(emitted.at(0).Name, QString("Li"));
    QVERIFY(!dialog.isVisible());
}

// ---- The lists ----

void TestReviewPage::paging_data()
{
    QTest::addColumn<int>("samples");
    // The moves drive the pager and the expected text shows its state. rightBtn goes five pages on
    // and is enabled only while five more exist; leftBtn is enabled on every page but the first
    // and stops there.
    QTest::addColumn<QStringList>("moves"); // button names clicked in order
    QTest::addColumn<QString>("pager");
    QTest::addColumn<int>("rows");

    // 601 samples at 100 a page make 7 pages, the last with a single row. On page 1 only the two
    // forward buttons work.
    QTest::newRow("601 first") << 601 << QStringList() << "1/7 0011" << 100;
    QTest::newRow("601 forward five") << 601 << QStringList {"rightBtn"} << "6/7 1110" << 100;
    // From page 6 another five pages do not exist, so rightBtn is disabled and nextBtn reaches the
    // last page.
    QTest::newRow("601 forward five twice") << 601 << QStringList {"rightBtn", "nextBtn"} << "7/7 1100" << 1;
    QTest::newRow("600 second") << 600 << QStringList {"nextBtn"} << "2/6 1110" << 100;
    // The limit case for rightBtn: 1 + 5 = 6 is the last page, so it is enabled, while on page 2
    // of the row above it is not.
    QTest::newRow("600 first") << 600 << QStringList() << "1/6 0011" << 100;
    // Five back from page 3 would be before the start, so the move ends on page 1.
    QTest::newRow("600 back five from 3") << 600 << QStringList {"nextBtn", "nextBtn", "leftBtn"} << "1/6 0011" << 100;
    QTest::newRow("600 back one") << 600 << QStringList {"rightBtn", "preBtn"} << "5/6 1110" << 100;
    // An empty list still counts as one page, so the label reads 1/1 and not 1/0.
    QTest::newRow("empty") << 0 << QStringList() << "1/1 0000" << 0;
}

void TestReviewPage::paging()
{
    QFETCH(int, samples);
    QFETCH(QStringList, moves);
    QFETCH(QString, pager);
    QFETCH(int, rows);

    // addSamples() inserts a row even for a count of 0, so the empty case must not call it.
    const int first = samples > 0 ? addSamples(samples) : 0;
    enter(100);
    ReviewResult *list = current();
    QCOMPARE(m_view->currentTabIndex(), int(ReviewView::TAB_ALL));
    for (const QString &move : qAsConst(moves))
        child<QPushButton>(list, move.toLatin1().constData())->click();
    QCOMPARE(pagerState(list), pager);
    // rows() holds just the stored samples, while rowCount() below includes the blank lines, so
    // the last page of 601 gives 1 here and 100 there.
    QCOMPARE(list->model()->rows().size(), rows);
    QCOMPARE(list->model()->rowCount(), 100); // blank lines fill the page
    if (rows > 0) {
        // Newest first: the page starts at the offset of its index.
        const int newest = first + samples - 1 - list->currentPage() * 100;
        // currentPage() counts from 0. With 601 samples and a first Id of 1, the seventh page
        // starts at 1 + 601 - 1 - 600 = 1, the oldest sample.
        QCOMPARE(list->model()->rows().first().Id, newest);
    }
}

void TestReviewPage::pageSizeNotANumberShowsNoRows()
{
    addSamples(5);
    SettingFile::writeValue(QString::fromLatin1(SettingFile::FileName), "NumberSetting/ReviewPageShowNum", "abc");
    // The view is built here because enter() would overwrite the setting with a number.
    m_view = std::make_unique<ReviewView>();
    m_view->show();
    m_view->enterPage();
    QCOMPARE(current()->pageSize(), 0);
    QVERIFY(current()->model()->rows().isEmpty());
    QCOMPARE(pagerState(current()), QString("1/1 0000"));

    // A negative size is no size at all, not "no limit".
    SettingFile::writeValue(QString::fromLatin1(SettingFile::FileName), "NumberSetting/ReviewPageShowNum", "-3");
    // Entering the page again takes up the changed setting without a new view.
    m_view->enterPage();
    QCOMPARE(current()->model()->rowCount(), 0);
    QVERIFY(current()->model()->rows().isEmpty());
}

void TestReviewPage::tabs()
{
    // Three groups with different bits: the first belongs in neither "not" tab, the second lacks
    // only the audit bit of the two, the third only the print bit. Each filter must therefore pick
    // exactly one group.
    addSamples(3, SAMPLE_STATE_AUDITED | SAMPLE_STATE_PRINTED);
    const int notAudited = addSamples(2, SAMPLE_STATE_PRINTED | SAMPLE_STATE_COMMUNICATED);
    const int notPrinted = addSamples(1, SAMPLE_STATE_AUDITED);
    enter();
    auto *tabs = child<QTabWidget>(m_view.get(), "tabWgt1");
    QCOMPARE(tabs->tabText(0), QString("All Sample"));
    QCOMPARE(current()->model()->totalCount(), 6);

    // Reads the list that is current at the time of the call, so it can be reused after each tab
    // change.
    auto ids = [this] {
        QList<int> found;
        for (const SampleInfo &row : current()->model()->rows())
            found << row.Id;
        return found;
    };
    tabs->setCurrentIndex(ReviewView::TAB_NO_AUDIT);
    QCOMPARE(m_view->currentTabIndex(), int(ReviewView::TAB_NO_AUDIT));
    QCOMPARE(ids(), (QList<int> {notAudited + 1, notAudited}));
    QVERIFY(m_view->list(ReviewView::TAB_ALL)->model()->rows().isEmpty()); // the old list was cleared

    tabs->setCurrentIndex(ReviewView::TAB_NO_PRINT);
    QCOMPARE(ids(), (QList<int> {notPrinted}));

    // The search tab before any search: empty, nothing to page.
    tabs->setCurrentIndex(ReviewView::TAB_SEARCH);
    QVERIFY(current()->model()->rows().isEmpty());
    QCOMPARE(current()->model()->totalCount(), 0);
    QCOMPARE(pagerState(current()), QString("1/1 0000"));
}

void TestReviewPage::clicksShowTheSample()
{
    // The returned Id is the older of the two. The newest is listed first, so it appears in row 1.
    const int id = addSamples(2, 0, kDay, "Li Lei");
    enter();
    auto *preview = child<QPushButton>(m_view.get(), "printPreviewBtn");
    auto *patient = child<PatientInfoPanel>(m_view.get(), "patientInfo");
    auto *name = child<QLineEdit>(patient, "nameEdit");
    QVERIFY(!preview->isEnabled());
    QVERIFY(!patient->isEnabled());

    clickRow(current(), 1);
    QCOMPARE(current()->selectedIds(), QList<int> {id});
    QVERIFY(preview->isEnabled());
    QCOMPARE(name->text(), QString("Li Lei"));
    // The panel shows the patient but stays disabled on this page, and filling it must not count
    // as typing; otherwise leaving the row would raise a question about changes.
    QVERIFY(!patient->isEnabled());
    QVERIFY(!patient->isModified());

    // A blank line clears the selection and the panels.
    clickRow(current(), 5);
    QVERIFY(current()->selectedIds().isEmpty());
    QVERIFY(!preview->isEnabled());
    QVERIFY(name->text().isEmpty());

    // A tab change keeps the button as it was; preview "Selected" right
    // after it finds nothing selected.
    clickRow(current(), 0);
    QVERIFY(preview->isEnabled());
    child<QTabWidget>(m_view.get(), "tabWgt1")->setCurrentIndex(ReviewView::TAB_NO_AUDIT);
    QVERIFY(preview->isEnabled());
    DialogAnswerer answerer;
    answerer.answerWith(chooseRows(false));
    preview->click();
    // Only the choice has a prepared answer. The message after it is closed by the answerer as
    // well and recorded in texts().
    QCOMPARE(answerer.texts(), QStringList({"PrintPreview", "Please select a piece of data"}));
}

void TestReviewPage::pageMoveKeepsViewModelAndPanelsInStep_data()
{
    QTest::addColumn<QStringList>("before"); // moves made before the row is clicked
    QTest::addColumn<QString>("move");

    QTest::newRow("next") << QStringList() << "nextBtn";
    QTest::newRow("forward five") << QStringList() << "rightBtn";
    QTest::newRow("previous") << QStringList {"nextBtn"} << "preBtn";
    // The starting moves are needed because the backward buttons are disabled on the first page.
    QTest::newRow("back five") << QStringList {"rightBtn"} << "leftBtn";
}

// A page move shows other samples: no row stays highlighted, the model holds
// no selection and the panels no longer show a sample of the page left.
void TestReviewPage::pageMoveKeepsViewModelAndPanelsInStep()
{
    QFETCH(QStringList, before);
    QFETCH(QString, move);
    // 700 samples make 7 pages, so rightBtn works from page 1 and leads to page 6, from where
    // leftBtn has five pages to go back.
    addSamples(700, 0, kDay, "Li Lei");
    enter(100);
    ReviewResult *list = current();
    for (const QString &name : qAsConst(before))
        child<QPushButton>(list, name.toLatin1().constData())->click();
    auto *view = child<CusMutiSelectTableView>(list, "tableView");
    auto *name = child<QLineEdit>(child<PatientInfoPanel>(m_view.get(), "patientInfo"), "nameEdit");
    clickRow(list, 3);
    QCOMPARE(list->selectedIds().size(), 1);
    QCOMPARE(name->text(), QString("Li Lei"));

    child<QPushButton>(list, move.toLatin1().constData())->click();
    // The highlight in the view, the selection in the model and the panels are checked separately,
    // since each could be left behind on its own. The message after "Print" then shows that the
    // action finds no selection either.
    QVERIFY(view->selectionModel()->selectedIndexes().isEmpty());
    QVERIFY(list->selectedIds().isEmpty());
    QVERIFY(name->text().isEmpty());
    QVERIFY(!child<QWidget>(m_view.get(), "customPara")->isEnabled());
    DialogAnswerer answerer;
    answerer.answerWith(chooseRows(false));
    child<QPushButton>(m_view.get(), "printBtn")->click();
    QCOMPARE(answerer.texts(), QStringList({"Print", "Please select a piece of data"}));

    // A row of the new page is then the one shown and acted on.
    clickRow(list, 0);
    QCOMPARE(list->selectedIds(), QList<int> {list->model()->rows().first().Id});
    QCOMPARE(name->text(), QString("Li Lei"));
}

void TestReviewPage::leavingForgetsTheSearch()
{
    addSamples(250);
    enter(100);
    openSearch(kDay, kDay);
    // Accepting the search has to bring its own tab to the front; the pager calls below rely on
    // current() being that list.
    QCOMPARE(m_view->currentTabIndex(), int(ReviewView::TAB_SEARCH));
    QCOMPARE(current()->model()->totalCount(), 250);
    child<QPushButton>(current(), "nextBtn")->click();
    QCOMPARE(pagerState(current()), QString("2/3 1110"));

    m_view->leavePage();
    // -1 means that no tab is active while the page is left. Coming back has to choose "All
    // Sample" again instead of the search tab.
    QCOMPARE(m_view->currentTabIndex(), -1);
    QVERIFY(m_view->searchCondition().isEmpty());
    enter(100);
    QCOMPARE(child<QTabWidget>(m_view.get(), "tabWgt1")->currentIndex(), int(ReviewView::TAB_ALL));
    QCOMPARE(pagerState(current()), QString("1/3 0010"));
    child<QTabWidget>(m_view.get(), "tabWgt1")->setCurrentIndex(ReviewView::TAB_SEARCH);
    QVERIFY(current()->model()->rows().isEmpty());
}

void TestReviewPage::deleteSelectedNeedsASelection()
{
    addSamples(3);
    enter();
    DialogAnswerer answerer;
    answerer.answerWith(chooseRows(false));
    child<QPushButton>(m_view.get(), "deleteBtn")->click();
    QCOMPARE(answerer.texts(), QStringList({"Delete", "Please select a piece of data"}));
    QCOMPARE(m_db->count("E_Sample"), 3);
}

void TestReviewPage::deleteAllEmptiesTheStore()
{
    addSamples(250);
    enter(100);
    // Starts from page 2, so that "All" is seen to cover the other pages too and the page index
    // has to fall back to 0 afterwards.
    child<QPushButton>(current(), "nextBtn")->click();
    {
        // Cancel deletes nothing.
        DialogAnswerer answerer;
        answerer.answerWith(chooseRows(true));
        // The first answer goes to the choice and this one to the confirmation. In the second
        // round the confirmation has no prepared answer and is accepted.
        answerer.answer(QDialog::Rejected);
        child<QPushButton>(m_view.get(), "deleteBtn")->click();
        QCOMPARE(answerer.texts(), QStringList({"Delete", "Confirm deletion?"}));
        QCOMPARE(m_db->count("E_Sample"), 250);
    }
    DialogAnswerer answerer;
    answerer.answerWith(chooseRows(true));
    child<QPushButton>(m_view.get(), "deleteBtn")->click();
    QCOMPARE(answerer.texts(), QStringList({"Delete", "Confirm deletion?"}));
    QCOMPARE(m_db->count("E_Sample"), 0);
    QCOMPARE(current()->currentPage(), 0);
    QCOMPARE(pagerState(current()), QString("1/1 0000"));
}

void TestReviewPage::failedDeletionIsReported()
{
    addSamples(3);
    enter();
    // Puts a trigger named "refuse" on the table, so the database itself rejects the delete and
    // the page has to handle a real error.
    QVERIFY(m_db->failOn("refuse", "delete", "E_Sample", "1"));
    DialogAnswerer answerer;
    answerer.answerWith(chooseRows(true));
    child<QPushButton>(m_view.get(), "deleteBtn")->click();
    QCOMPARE(answerer.texts(), QStringList({"Delete", "Confirm deletion?", "Delete failed!"}));
    // All three samples must remain both stored and listed; deleting some and then failing would
    // show here.
    QCOMPARE(m_db->count("E_Sample"), 3);
    QCOMPARE(current()->model()->rows().size(), 3);
}

void TestReviewPage::searchMatchesExactText()
{
    // The names differ only in blanks: two samples match "Li " exactly, while "Li" and " Li " must
    // not. The fifth has the right name but lies two days later.
    addSamples(1, 0, kDay, "Li ");
    const int exact = addSamples(1, 0, kDay, "Li ");
    addSamples(1, 0, kDay, "Li");
    addSamples(1, 0, kDay, " Li ");
    addSamples(1, 0, kDay.addDays(2), "Li "); // outside the days
    enter();
    openSearch(kDay.addDays(-1), kDay.addDays(1), "Li ");
    QList<int> ids;
    for (const SampleInfo &row : current()->model()->rows())
        ids << row.Id;
    // Both matches were measured at 08:00, so the time cannot order them; the one with the higher
    // Id is listed first.
    QCOMPARE(ids, (QList<int> {exact, exact - 1}));
}

void TestReviewPage::secondSearchOpensAtFirstPage()
{
    addSamples(250);
    addSamples(150, 0, kDay.addDays(1));
    enter(100);
    // Both days together hold 400 samples, so four pages. The second search finds 250 on three
    // pages, and keeping page 3 would open it at its end.
    openSearch(kDay, kDay.addDays(1));
    child<QPushButton>(current(), "nextBtn")->click();
    child<QPushButton>(current(), "nextBtn")->click();
    QCOMPARE(pagerState(current()), QString("3/4 1110"));

    openSearch(kDay, kDay);
    QCOMPARE(m_view->currentTabIndex(), int(ReviewView::TAB_SEARCH));
    QCOMPARE(pagerState(current()), QString("1/3 0010"));
    QCOMPARE(current()->model()->totalCount(), 250);
}

void TestReviewPage::mainWindowRefreshesTheReviewList()
{
    MainWindow window;
    window.switchPage(MainWindow::ReviewPage);
    auto *view = window.findChild<ReviewView *>("review");
    QVERIFY(view);
    QCOMPARE(view->currentTabIndex(), int(ReviewView::TAB_ALL));
    QVERIFY(view->list(ReviewView::TAB_ALL)->model()->rows().isEmpty());

    SampleData data;
    data.Info.SampleNo = QStringLiteral("R-1");
    data.Info.OperateTime = onDay(kDay);
    data.Result.Para.ValueFlag = QString(STANDARD_PARA_COUNT, QLatin1Char('2'));
    m_db->hub()->enqueueSample(data);
    // The sample is stored and announced after enqueueSample() has returned, so the list is polled
    // until the row appears. Nobody refreshes the page here; the window has to do it.
    QTRY_COMPARE(view->list(ReviewView::TAB_ALL)->model()->rows().size(), 1);
    QCOMPARE(view->list(ReviewView::TAB_ALL)->model()->rows().at(0).SampleNo, QString("R-1"));
}

// ---- Print, preview, send ----

void TestReviewPage::printAllOnNoPrint()
{
    usePrinter(true);
    // These three are already printed and must be left out. They reuse the numbers R0001 to R0003,
    // so the list of numbers in the PDF would not reveal them; the count of report times further
    // down does.
    addMeasuredSamples(3, SAMPLE_STATE_PRINTED);
    const QList<int> ids = addMeasuredSamples(250);
    enter(100);
    child<QTabWidget>(m_view.get(), "tabWgt1")->setCurrentIndex(ReviewView::TAB_NO_PRINT);
    QCOMPARE(pagerState(current()), QString("1/3 0010"));

    DialogAnswerer answerer;
    answerer.answerWith(chooseRows(true));
    child<QPushButton>(m_view.get(), "printBtn")->click();
    QCOMPARE(answerer.texts(), QStringList({"Print"}));

    // Every sample of the tab on every page, newest first, each marked.
    const QStringList pdfs = QDir(m_pdfDir->path()).entryList({"*.pdf"}, QDir::Files);
    // All 250 reports have to go into a single print job, although the tab shows them on three
    // pages.
    QCOMPARE(pdfs.size(), 1);
    const QStringList reported = reportedSampleNos(m_pdfDir->filePath(pdfs.first()));
    QCOMPARE(reported.size(), 250);
    QCOMPARE(reported.first(), QString("R0250"));
    QCOMPARE(reported.last(), QString("R0001"));
    // The three printed before plus the 250 printed now.
    QCOMPARE(countState(SAMPLE_STATE_PRINTED), 253);
    QCOMPARE(
        m_db->scalar("select count(*) from E_Sample where ReportTime > 0 and ReportTime < 4294967295").toInt(), 250);
    // Printed samples no longer belong in this tab, so the list has to be read again after the job
    // and ends up empty.
    QVERIFY(current()->model()->rows().isEmpty());
    QCOMPARE(pagerState(current()), QString("1/1 0000"));
}

// Print "All" makes and paints one report at a time; the PDF holds the same
// pages and text as a job of the same reports collected all at once.
void TestReviewPage::printAllPaintsTheCollectedReports()
{
    usePrinter(true);
    AuxiSettingInfo aux = m_db->settings()->auxiSetting();
    aux.DeviceType = DEVICE_MODEL_RV64Z;
    m_db->settings()->setAuxiSetting(aux);
    addMeasuredSamples(12, 0, true);
    enter();
    DialogAnswerer answerer;
    answerer.answerWith(chooseRows(true));
    child<QPushButton>(m_view.get(), "printBtn")->click();
    QCOMPARE(answerer.texts(), QStringList({"Print"}));
    QCOMPARE(countState(SAMPLE_STATE_PRINTED), 12);

    QList<SampleInfo> samples;
    QList<SampleResultData> results;
    QList<QVector<ResultItemInfo>> rows;
    // Collects the same twelve samples in one go. The empty condition sets no filter, so having
    // been marked printed above does not exclude them.
    QVERIFY(SampleModel::collectSamplesByCondition(OPERATE_PRINT, SampleCondition(), samples, results, rows, nullptr));
    QCOMPARE(rows.size(), 12);
    // Makes sure that the reports really carry their five pictures, since comparing the painted
    // areas would prove little without them.
    QCOMPARE(std::count_if(
                 rows.first().cbegin(), rows.first().cend(), [](const ResultItemInfo &row) { return row.Kind == 1; }),
        5);
    QVERIFY(SingletonManager::instance()->printManager()->printSample(samples, rows, PRINT_MODE_PRINT));

    const QStringList pdfs = QDir(m_pdfDir->path()).entryList({"*.pdf"}, QDir::Files, QDir::Name);
    QCOMPARE(pdfs.size(), 2);
    // The files are sorted by name, and this relies on the names following the order of the two
    // jobs.
    const QString oneAtATime = m_pdfDir->filePath(pdfs.at(0));
    const QString collected = m_pdfDir->filePath(pdfs.at(1));
    const int pages = pdfPages(collected);
    QVERIFY(pages >= 12);
    QCOMPARE(pdfPages(oneAtATime), pages);
    // The report time is the time of printing.
    const QRegularExpression now("\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}");
    // Compares page by page with the times removed, as the two jobs can run in different seconds.
    for (int page = 1; page <= pages; ++page)
        QCOMPARE(pdfText(oneAtATime, page).remove(now), pdfText(collected, page).remove(now));
    QCOMPARE(reportedSampleNos(oneAtATime).size(), 12);
    // The same pictures: histograms from 104 to 130 units down the first
    // page of a report, DIFF and BASO from 133 to 165 (4 pixels a unit at
    // 72 dpi).
    const QImage painted = pdfImage(oneAtATime, 1, 72);
    // 104 * 4 = 416 pixels down and 248 high, which covers all the pictures across the full width
    // but leaves out the texts above, where the report time may differ.
    const QRect pictures(0, 104 * 4, painted.width(), 62 * 4);
    QCOMPARE(painted.copy(pictures), pdfImage(collected, 1, 72).copy(pictures));
    int ink = 0;
    // Counts dark pixels in one column, x = 120, from y = 532 to 659. Two blank areas would also
    // be equal, so something must have been painted there.
    for (int y = 133 * 4; y < 165 * 4; ++y)
        ink += qGray(painted.pixel(30 * 4, y)) < 128 ? 1 : 0;
    QVERIFY(ink > 0);
}

void TestReviewPage::previewMarksNothing()
{
    usePrinter(true);
    addMeasuredSamples(2);
    enter();
    clickRow(current(), 0);
    DialogAnswerer answerer;
    answerer.answerWith(chooseRows(false));
    child<QPushButton>(m_view.get(), "printPreviewBtn")->click();
    QCOMPARE(answerer.shownCount(), 2); // the choice, then the preview
    QCOMPARE(countState(SAMPLE_STATE_PRINTED), 0);
    // A preview is shown on screen only and must not leave a file behind.
    QVERIFY(QDir(m_pdfDir->path()).entryList({"*.pdf"}, QDir::Files).isEmpty());
}

void TestReviewPage::printWithoutPrinterMarksNothing()
{
    usePrinter(false);
    addMeasuredSamples(2);
    enter();
    DialogAnswerer answerer;
    answerer.answerWith(chooseRows(true));
    child<QPushButton>(m_view.get(), "printBtn")->click();
    // The choice is still asked first; the absent printer is reported only after it.
    QCOMPARE(answerer.texts(), QStringList({"Print", "Printer is not exist!"}));
    QCOMPARE(countState(SAMPLE_STATE_PRINTED), 0);
}

// A print that could not be written (a full disk) marks nothing printed and
// tells the operator.
void TestReviewPage::printToAFullDiskMarksNothing()
{
    usePrinter(true);
    addMeasuredSamples(2);
    enter();
    clickRow(current(), 0);
    DialogAnswerer answerer;
    answerer.answerWith(chooseRows(false));
    {
        // The inner block limits this to the click, so the object is gone before the checks below.
        FileSizeLimit full(0);
        QVERIFY(full.isValid());
        child<QPushButton>(m_view.get(), "printBtn")->click();
    }
    QCOMPARE(answerer.texts(), QStringList({"Print", "Print failed!"}));
    QCOMPARE(countState(SAMPLE_STATE_PRINTED), 0);
    // A file that was begun but could not be written must not stay behind as an apparent report.
    QVERIFY(QDir(m_pdfDir->path()).entryList({"*.pdf"}, QDir::Files).isEmpty());
}

void TestReviewPage::nothingCollectedHandsNothingOver()
{
    usePrinter(true);
    const QList<int> ids = addMeasuredSamples(2, SAMPLE_STATE_PRINTED);
    enter();
    // "All" on an empty list: no blank report, no message.
    child<QTabWidget>(m_view.get(), "tabWgt1")->setCurrentIndex(ReviewView::TAB_NO_PRINT);
    {
        DialogAnswerer answerer;
        answerer.answerWith(chooseRows(true));
        child<QPushButton>(m_view.get(), "printBtn")->click();
        QCOMPARE(answerer.texts(), QStringList({"Print"}));
    }
    // "Selected" whose only sample cannot be read: "Data error".
    child<QTabWidget>(m_view.get(), "tabWgt1")->setCurrentIndex(ReviewView::TAB_ALL);
    clickRow(current(), 0);
    // The newest sample is selected first and only then loses its result, so the list still offers
    // it but it can no longer be read in full. Row 0 is ids.at(1), because ids run from oldest to
    // newest.
    QVERIFY(m_db->exec(QStringLiteral("delete from E_SampleResult where SampleId = %1").arg(ids.at(1))));
    DialogAnswerer answerer;
    answerer.answerWith(chooseRows(false));
    child<QPushButton>(m_view.get(), "printBtn")->click();
    QCOMPARE(answerer.texts(), QStringList({"Print", "Data error"}));
    QVERIFY(QDir(m_pdfDir->path()).entryList({"*.pdf"}, QDir::Files).isEmpty());
    // A job that never took place must not stamp a report time on either sample.
    QCOMPARE(m_db->scalar("select count(*) from E_Sample where ReportTime > 0 and ReportTime < 4294967295").toInt(), 0);
}

void TestReviewPage::sendMarksOnlyWhatWasSent()
{
    const QList<int> ids = addMeasuredSamples(3);
    enter();
    // Ctrl held: the two newest are selected together.
    auto *view = child<CusMutiSelectTableView>(current(), "tableView");
    QTest::keyPress(view, Qt::Key_Control);
    // The Ids returned by selectedIds() follow these rows, newest first: ids.at(2), then
    // ids.at(1).
    for (int row : {0, 1})
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier,
            view->visualRect(view->model()->index(row, 0)).center());
    QTest::keyRelease(view, Qt::Key_Control);
    QCOMPARE(current()->selectedIds(), (QList<int> {ids.at(2), ids.at(1)}));

    {
        // No LIS connected: nothing is marked.
        DialogAnswerer answerer;
        answerer.answerWith(chooseRows(false));
        child<QPushButton>(m_view.get(), "commBtn")->click();
        QCOMPARE(answerer.texts(), QStringList({"Comm", "Lis system is not connected!"}));
        QCOMPARE(countState(SAMPLE_STATE_COMMUNICATED), 0);
    }

    // The spy is in place before the peer connects, so the signal cannot be missed.
    QSignalSpy states(m_db->hub(), &SingletonManager::sig_connectStateUpdate);
    LisPeer lis(m_db->hub()->lisMonitor()->serverListeningPort());
    QVERIFY(lis.waitForConnected());
    // The peer can regard itself as connected before the program has taken note of it. Sending
    // earlier could still end in "not connected", so the test waits for a server-side state with a
    // non-empty text.
    QTRY_VERIFY(std::any_of(states.cbegin(), states.cend(), [](const QList<QVariant> &args) {
        return args.at(0).toInt() == LINK_SIDE_SERVER && !args.at(1).toString().isEmpty();
    }));

    // The newer of the two can no longer be read.
    QVERIFY(m_db->exec(QStringLiteral("delete from E_SampleResult where SampleId = %1").arg(ids.at(2))));
    DialogAnswerer answerer;
    answerer.answerWith(chooseRows(false));
    child<QPushButton>(m_view.get(), "commBtn")->click();
    QCOMPARE(answerer.texts(), QStringList({"Comm"}));
    QTRY_COMPARE(lis.messages().size(), 1);
    // R0002 is ids.at(1), the older of the selected pair. The unreadable one is passed over
    // without a message and must stay unmarked.
    QVERIFY(lis.messages().first().contains("R0002"));
    QTRY_COMPARE(
        m_db->scalar("select group_concat(Id) from E_Sample where State & 4").toString(), QString::number(ids.at(1)));
    // Gives a wrongly sent second message time to arrive; checked at once, the count would be 1
    // either way.
    QTest::qWait(100);
    QCOMPARE(lis.messages().size(), 1);
}

void TestReviewPage::samplesTheLisDidNotTakeAreNamedAndUnmarked()
{
    LisSettingInfo lisSetting = m_db->settings()->lisSetting();
    // With acknowledgement on, a sample counts as taken only when the LIS has answered for it; the
    // rest of the test depends on that.
    lisSetting.Ack = 1;
    lisSetting.AckTimeout = 30;
    QVERIFY(m_db->settings()->setLisSetting(lisSetting));
    const QList<int> ids = addMeasuredSamples(12);
    QCOMPARE(ids.size(), 12);

    MainWindow window;
    window.switchPage(MainWindow::ReviewPage);
    auto *view = window.findChild<ReviewView *>("review");
    QVERIFY(view);
    ReviewResult *list = view->list(ReviewView::TAB_ALL);
    QCOMPARE(list->model()->rows().size(), 12);
    // The oldest sample is shown; it stays shown and selected throughout.
    clickRow(list, 11);
    // The list runs from newest to oldest, so row 11 is the first Id. That sample is also among
    // those not taken, so its row changes state while it is being shown.
    QCOMPARE(list->selectedIds(), QList<int> {ids.first()});

    // The LIS takes nine and leaves the tenth unanswered.
    QSignalSpy states(m_db->hub(), &SingletonManager::sig_connectStateUpdate);
    auto lis = std::make_unique<LisPeer>(m_db->hub()->lisMonitor()->serverListeningPort());
    lis->setAutoAck(true);
    // Nine answers for twelve samples leave three unmarked. Sending starts with R0012, so the
    // tenth message is R0003, and R0002 and R0001 are still waiting behind it.
    lis->answerFirst(9);
    QVERIFY(lis->waitForConnected());
    QTRY_VERIFY(std::any_of(states.cbegin(), states.cend(), [](const QList<QVariant> &args) {
        return args.at(0).toInt() == LINK_SIDE_SERVER && !args.at(1).toString().isEmpty();
    }));

    DialogAnswerer answerer;
    answerer.answerWith(chooseRows(true));
    child<QPushButton>(view, "commBtn")->click();
    const QString unmarked = QStringLiteral("select group_concat(Id) from (select Id from E_Sample where State & 4 = 0 "
                                            "order by Id)");
    // Sent newest first. While the tenth waits, only what the LIS took is
    // marked: a crash now leaves nothing marked that it did not take.
    QTRY_COMPARE(lis->messages().size(), 10);
    // The sort in the inner query gives group_concat a fixed order, so the list can be compared as
    // text, oldest first.
    QTRY_COMPARE(
        m_db->scalar(unmarked).toString(), QStringLiteral("%1,%2,%3").arg(ids.at(0)).arg(ids.at(1)).arg(ids.at(2)));
    // No message may appear while the tenth answer can still come.
    QCOMPARE(answerer.texts(), QStringList({"Comm"}));

    // The LIS goes: the tenth is not taken, the last two never reached it.
    lis.reset();
    // Noticing the lost connection and finishing the job can take a while, hence a longer limit
    // than QTRY_COMPARE uses by default.
    QTRY_COMPARE_WITH_TIMEOUT(answerer.shownCount(), 2, 10000);
    QCOMPARE(answerer.texts(),
        QStringList({"Comm",
            "The LIS did not take 3 of 12 samples: R0003, R0002, R0001. Their results are marked No "
            "Communicated."}));
    QCOMPARE(
        m_db->scalar(unmarked).toString(), QStringLiteral("%1,%2,%3").arg(ids.at(0)).arg(ids.at(1)).arg(ids.at(2)));
    // The rows on screen say the same, the selection and the panels stay.
    for (const SampleInfo &row : list->model()->rows())
        QCOMPARE(bool(row.State & SAMPLE_STATE_COMMUNICATED), !ids.mid(0, 3).contains(row.Id));
    QCOMPARE(list->selectedIds(), QList<int> {ids.first()});
    QCOMPARE(child<CustomParaPanel>(view, "customPara")->sampleId(), ids.first());
}

// ---- Typing kept ----

void TestReviewPage::customTypingAskedBeforeEachAction_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("another row") << "row";
    QTest::newRow("blank row") << "blank";
    QTest::newRow("another tab") << "tab";
    QTest::newRow("next page") << "page";
    QTest::newRow("print") << "print";
    QTest::newRow("delete") << "delete";
    QTest::newRow("search") << "search";
    QTest::newRow("received samples") << "received";
    QTest::newRow("leaving the page") << "leave";
}

void TestReviewPage::customTypingAskedBeforeEachAction()
{
    QFETCH(QString, action);
    m_db->settings()->setCustomParas({customPara(1, "CRP", "mg/L")});
    const int first = addSamples(3);
    // With Ids first to first + 2 and the newest on top, row 0 is first + 2 and row 1 is first +
    // 1.
    const int typedFor = first + 1; // the second row of the first page
    // A page size of 2 splits the three samples over two pages, so that nextBtn has somewhere to
    // go. The clicked row still holds the same sample.
    enter(action == "page" ? 2 : 100);
    clickRow(current(), 1);
    auto *panels = child<QTabWidget>(m_view.get(), "tabWgt2");
    auto *custom = child<CustomParaPanel>(m_view.get(), "customPara");
    QTest::mouseClick(
        panels->tabBar(), Qt::LeftButton, {}, panels->tabBar()->tabRect(panels->indexOf(custom)).center());
    auto *table = child<QTableView>(custom, "tableView");
    typeCustomResult(table, 0, "12.5");
    QCOMPARE(custom->sampleId(), typedFor);

    int received = 0;
    bool left = false;
    // Kept as one function because the same action is run twice: once while storing fails and once
    // after storing works again.
    const auto act = [&] {
        if (action == "row") {
            clickRow(current(), 0);
        } else if (action == "blank") {
            clickRow(current(), 5);
        } else if (action == "tab") {
            QTabBar *bar = child<QTabWidget>(m_view.get(), "tabWgt1")->tabBar();
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(ReviewView::TAB_NO_AUDIT).center());
        } else if (action == "page") {
            child<QPushButton>(current(), "nextBtn")->click();
        } else if (action == "received") {
            // Stands for a sample arriving from outside: it is put straight into the database and
            // the page is then told to refresh.
            received = addSamples(1);
            m_view->refreshCurrentTab();
        } else if (action == "leave") {
            left = m_view->mayLeavePage();
        } else {
            // The remaining actions are named after their buttons, so "print" clicks "printBtn".
            child<QPushButton>(m_view.get(), (action + "Btn").toLatin1().constData())->click();
        }
    };
    const auto stored = [&] {
        // Gives an empty text while nothing is stored for the sample.
        return m_db->scalar("select Result from E_SampleCusPara where SampleId = ?", typedFor).toString();
    };

    // The store fails: nothing else happens, and the typing stays with its
    // sample, which stays selected.
    QVERIFY(m_db->failOn("refuse", "insert", "E_SampleCusPara", "1"));
    {
        DialogAnswerer answerer;
        act();
        // The list ends with the failure message. For print, delete and search that also shows
        // that their own dialog never opened.
        QCOMPARE(answerer.texts(), QStringList({"Whether to save changes?", "Save failed!"}));
    }
    QCOMPARE(table->model()->index(0, 2).data().toString(), QString("12.5"));
    QCOMPARE(custom->sampleId(), typedFor);
    QCOMPARE(stored(), QString());
    QCOMPARE(m_view->currentTabIndex(), int(ReviewView::TAB_ALL));
    QCOMPARE(current()->currentPage(), 0);
    QCOMPARE(current()->selectedIds(), QList<int>({typedFor}));
    QVERIFY(child<QPushButton>(m_view.get(), "printPreviewBtn")->isEnabled());
    QVERIFY(!left);
    // The received sample is already stored whatever happens to the typing; in the other cases,
    // delete included, the three must still be there.
    QCOMPARE(m_db->count("E_Sample"), action == "received" ? 4 : 3);
    // Received samples are listed all the same.
    QCOMPARE(current()->model()->rows().first().Id, action == "received" ? received : first + 2);

    // Stored, the action goes on.
    QVERIFY(m_db->exec("drop trigger refuse"));
    // The two answers are for the question about saving and for the message that it worked.
    // Further answers are added in the order in which the action's own dialogs open.
    DialogAnswerer answerer({QDialog::Accepted, QDialog::Accepted});
    if (action == "print" || action == "delete")
        answerer.answerWith(chooseRows(false));
    // Rejects the confirmation, so the typed-for sample and its stored result are not removed
    // before the check below.
    if (action == "delete")
        answerer.answer(QDialog::Rejected);
    if (action == "search") {
        answerer.answerWith([](QWidget *dialog) {
            child<QDateEdit>(dialog, "startDate")->setDate(kDay);
            child<QDateEdit>(dialog, "endDate")->setDate(kDay);
            child<QPushButton>(dialog, "okBtn")->click();
            return int(QDialog::Accepted);
        });
    }
    act();
    // Only the first two texts are the same for all actions; what follows depends on the action
    // and is checked in the branches below.
    QVERIFY2(answerer.texts().mid(0, 2) == QStringList({"Whether to save changes?", "Save successfully"}),
        qPrintable(answerer.texts().join(" / ")));
    QCOMPARE(stored(), QString("12.5"));
    // Each branch looks for the effect that the failed round had held back. -1 is the panel
    // without a sample: a blank row and a refreshed list both end there.
    if (action == "row")
        QCOMPARE(custom->sampleId(), first + 2);
    else if (action == "blank" || action == "received")
        QCOMPARE(custom->sampleId(), -1);
    else if (action == "tab")
        QCOMPARE(m_view->currentTabIndex(), int(ReviewView::TAB_NO_AUDIT));
    else if (action == "page")
        QCOMPARE(current()->currentPage(), 1);
    else if (action == "search")
        QCOMPARE(m_view->currentTabIndex(), int(ReviewView::TAB_SEARCH));
    else if (action == "leave")
        QVERIFY(left);
    else
        QCOMPARE(answerer.texts().value(2), action == "print" ? QString("Print") : QString("Delete"));
}

// The class is completely declared above, so main() can stand here although two of its functions
// are defined further down.
QTEST_MAIN(TestReviewPage)
// ---- Translation contexts ----

// The forms' texts carry their class's context; the dialog titles and the
// messages are set in code and carry the plain object context.
void TestReviewPage::textContexts_data()
{
    // An empty button means that the text is on the page itself; otherwise that button opens the
    // dialog to look in. An empty object stands for the dialog's title, "message" for the message
    // box that follows, and index picks a tab or one of several texts.
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("object");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("expected");
    QTest::newRow("toolbar button") << ""
                                    << "printBtn" << 0 << "ReviewView|Print";
    QTest::newRow("list tab") << ""
                              << "tabWgt1" << 0 << "ReviewView|All Sample";
    QTest::newRow("panel tab") << ""
                               << "tabWgt2" << 3 << "ReviewView|PatientInfo";
    QTest::newRow("choice title") << "printBtn"
                                  << "" << 0 << "QObject|Print";
    QTest::newRow("choice option") << "printBtn"
                                   << "selectRadio" << 0 << "OperatorInfoDlg|Selected";
    QTest::newRow("empty selection message") << "printBtn"
                                             << "message" << 0 << "QObject|Please select a piece of data";
    QTest::newRow("search title") << "searchBtn"
                                  << "" << 0 << "QObject|Search Result";
    QTest::newRow("search caption") << "searchBtn"
                                    << "groupBox" << 0 << "SearchDlg|Date";
    QTest::newRow("search date message") << "searchBtn"
                                         << "message" << 0
                                         << "QObject|The start time cannot be later than the end time";
}

void TestReviewPage::textContexts()
{
    QFETCH(QString, button);
    QFETCH(QString, object);
    QFETCH(int, index);
    QFETCH(QString, expected);
    // Makes each translated text come out as "context|text". It has to exist before the page is
    // built, as the texts are fetched while the widgets are set up.
    ContextTranslator translator;
    addSamples(2);
    enter();
    if (button.isEmpty()) {
        QCOMPARE(shownText(m_view.get(), object, index), expected);
        return;
    }
    QString shown;
    DialogAnswerer answerer;
    answerer.answerWith([&](QWidget *dialog) {
        // Read first, since the dialog is closed before this action ends.
        shown = shownText(dialog, object, index);
        if (button == "searchBtn") {
            child<QDateEdit>(dialog, "endDate")->setDate(child<QDateEdit>(dialog, "startDate")->date().addDays(-1));
            child<QPushButton>(dialog, "okBtn")->click(); // refused with a message
            // The refused search leaves its dialog open, so it has to be cancelled to let the
            // click return.
            child<QPushButton>(dialog, "cancelBtn")->click();
        } else {
            child<QPushButton>(dialog, "okBtn")->click(); // "Selected" with nothing selected
        }
        return int(QDialog::Accepted);
    });
    child<QPushButton>(m_view.get(), qPrintable(button))->click();
    // The dialog and one message in every row, since each path is made to fail: an end before the
    // start, or "Selected" with nothing selected.
    QCOMPARE(answerer.shownCount(), 2);
    QCOMPARE(object == "message" ? answerer.texts().value(1) : shown, expected);
}

#include "tst_reviewpage.moc"
