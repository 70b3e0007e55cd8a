/*
 * Drives the program's own widgets and dialogs through Qt Test, checking signals, text, geometry
 * and painted colours. The application-wide style sheet is loaded once before the tests and shared
 * by them, so sizes and colours are read from styled widgets. Dialogs run their real exec loop: a
 * DialogAnswerer created beforehand hands them queued answers, or runs a callback, and records the
 * titles and texts it met. Mouse and key input is synthesized, and tests that depend on layout,
 * focus or painting first wait for the window to be exposed or active. Table-driven tests take
 * their rows from the slot of the same name ending in _data.
 */
#include "DialogAnswerer.h"
#include "RecordingPage.h"
#include "resource/CorvaneResources.h"
#include "widgets/BaseContentWidget.h"
#include "widgets/BaseDialog.h"
#include "widgets/ComDialog.h"
#include "widgets/ComStackWgt.h"
#include "widgets/CusComboBox.h"
#include "widgets/CusDate.h"
#include "widgets/CusDateTime.h"
#include "widgets/CusMutiSelectTableView.h"
#include "widgets/CusTableView.h"
#include "widgets/IPInputBox.h"
#include "widgets/LineEditDelegate.h"
#include "widgets/LineEditHelpers.h"
#include "widgets/Messagebox.h"
#include "widgets/NegativeBtn.h"
#include "widgets/Pagination.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QVBoxLayout>
#include <QValidator>
#include <QtTest>

namespace {

// A dialog on the base with three choices, as the program's search and
// choice dialogs are built: choice 0 is refused with a notice and keeps the
// dialog open, choices 1 and 2 close it and report through a signal.
class ChoiceDialog : public BaseDialog
{
    Q_OBJECT

public:
    // The title is also what the answerer records as this dialog's text, which is why
    // baseDialogRunsItsOwnLoop expects "Choose" in its list of texts.
    ChoiceDialog() { setTitle("Choose"); }

signals:
    void chosen(int choice);

protected:
    // Runs while exec is still looping. Returning without close leaves the dialog open, so it is
    // asked again with the next queued answer; the notice's own exec takes one answer from the
    // same queue in between.
    void applyTestAnswer(int answer) override
    {
        if (answer == 0) {
            Messagebox box;
            box.setText("Choose 1 or 2");
            box.exec();
            return;
        }
        // Closing comes before the signal, so a connected slot runs with the dialog already hidden
        // but with exec not yet returned.
        close();
        emit chosen(answer);
    }
};

// Logs the roles written to it, in order.
class RoleLogModel : public QStandardItemModel
{
public:
    using QStandardItemModel::QStandardItemModel;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        // The role is logged before the base class decides, so a write that the model refuses
        // shows up as well.
        roles << role;
        return QStandardItemModel::setData(index, value, role);
    }
    QList<int> roles;
};

// Renders the widget off screen, so it also works for a widget that was never shown. The point is
// in widget coordinates and matches the image's pixels only at a device pixel ratio of 1.
QColor pixelAt(QWidget *widget, QPoint point)
{
    return widget->grab().toImage().pixelColor(point);
}

// A mouse event for widget at a point of the screen.
QMouseEvent mouseAt(QWidget *widget, QEvent::Type type, QPoint screen, Qt::MouseButtons buttons)
{
    // The local position is worked out when the event is built, not when it is sent. If the widget
    // moves in between, only the screen position remains right.
    const QPointF local = widget->mapFromGlobal(screen);
    // The left button is given as the cause even for moves; whether it is held is told by the
    // buttons argument alone, so a release or a free move passes Qt::NoButton.
    return QMouseEvent(
        type, local, widget->window()->mapFromGlobal(screen), QPointF(screen), Qt::LeftButton, buttons, Qt::NoModifier);
}

} // namespace

// Qt Test runs the private slots in the order of their declaration, with initTestCase ahead of
// them. A slot ending in _data is not a test: it fills the table, and its partner runs once for
// each row.
class TestWidgets : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void pagination_data();
    void pagination();
    void paginationTypedPage();

    void stackSwitchesPages();
    void stackNeedsTheRoomOfThePageOnShow();

    void messageboxAnswered_data();
    void messageboxAnswered();
    void messageboxTakesReturnAndEnter_data();
    void messageboxTakesReturnAndEnter();
    void baseDialogRunsItsOwnLoop();
    void standardWarningAnswered_data();
    void standardWarningAnswered();
    void comDialogAnswered();
    void titleBarDrags();
    void messageboxWrapsLongText();

    void validators_data();
    void validators();
    void delegateEditor();

    void dateEditsShowEmpty();
    void ipInputBoxText_data();
    void ipInputBoxText();
    void ipInputBoxAdvances_data();
    void ipInputBoxAdvances();
    void multiSelectReportsOnCtrlRelease();
    void tableViewSetup();

    void styleSheetResources();
    void styleSheetLook();
};

// A failure here stops the run before the first test, since the size and colour checks mean
// nothing without the style sheet.
void TestWidgets::initTestCase()
{
    // The resources have to be registered before the first lookup of a ":/" path, or the file
    // below would not be found.
    initCorvaneResources();
    QVERIFY(QFile::exists(":/resource/public.qss"));
    qApp->setStyleSheet("file:///:/resource/public.qss");
}

// ---- Pagination ----

void TestWidgets::pagination_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("click");
    QTest::addColumn<int>("expectedPage");
    QTest::addColumn<int>("emitted"); // -1: no signal
    // One digit for each button, 1 for enabled: "0011" is the first of several pages, where only
    // next and end lead anywhere.
    QTest::addColumn<QString>("enabled"); // start, previous, next, end
    QTest::addColumn<int>("spinValue");

    // Without pages the current page is 0 whatever was asked for, here 5.
    QTest::newRow("no pages") << 0 << 5 << "" << 0 << -1 << "0000" << 0;
    QTest::newRow("one page") << 1 << 1 << "" << 1 << -1 << "0000" << 1;
    QTest::newRow("first of ten") << 10 << 1 << "" << 1 << -1 << "0011" << 1;
    QTest::newRow("next from first") << 10 << 1 << "btnNext" << 2 << 2 << "1111" << 2;
    QTest::newRow("end from first") << 10 << 1 << "btnEnd" << 10 << 10 << "1100" << 10;
    QTest::newRow("previous to first") << 10 << 2 << "btnPrevious" << 1 << 1 << "0011" << 1;
    QTest::newRow("start from middle") << 10 << 7 << "btnStart" << 1 << 1 << "0011" << 1;
    QTest::newRow("next to last") << 10 << 9 << "btnNext" << 10 << 10 << "1100" << 10;
    // A page outside the range is pulled to the nearest end: 12 of 10 becomes 10, and 0 in the
    // next row becomes 1. Neither counts as a change to report.
    QTest::newRow("page above count") << 10 << 12 << "" << 10 << -1 << "1100" << 10;
    QTest::newRow("page below one") << 10 << 0 << "" << 1 << -1 << "0011" << 1;
}

void TestWidgets::pagination()
{
    QFETCH(int, count);
    QFETCH(int, page);
    QFETCH(QString, click);
    QFETCH(int, expectedPage);
    QFETCH(int, emitted);
    QFETCH(QString, enabled);
    QFETCH(int, spinValue);

    Pagination pager;
    // The spy listens before setPageInfo is called, so the zero count that follows proves that
    // setting the page from code emits nothing. Only a click by the user does.
    QSignalSpy spy(&pager, &Pagination::indexChanged);
    pager.setPageInfo(count, page);
    QCOMPARE(spy.count(), 0);
    if (!click.isEmpty())
        QTest::mouseClick(pager.findChild<QPushButton *>(click), Qt::LeftButton);

    QCOMPARE(pager.currentPage(), expectedPage);
    if (emitted < 0) {
        QCOMPARE(spy.count(), 0);
    } else {
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toInt(), emitted);
    }
    // Builds the same four-digit string as the table, in the order start, previous, next, end.
    // Page 10 of 10 gives "1100".
    QString states;
    for (const char *name : {"btnStart", "btnPrevious", "btnNext", "btnEnd"})
        states += pager.findChild<QPushButton *>(name)->isEnabled() ? '1' : '0';
    QCOMPARE(states, enabled);
    QCOMPARE(pager.findChild<QSpinBox *>("editCurIndex")->value(), spinValue);
    QCOMPARE(pager.findChild<QLabel *>("lbTotal")->text(), QString::number(qMax(0, count)));
    // The pager is never shown, so it has to be polished by hand for the style sheet to reach its
    // buttons before the width is read.
    pager.ensurePolished();
    QCOMPARE(pager.findChild<QPushButton *>("btnStart")->maximumWidth(), 30);
}

void TestWidgets::paginationTypedPage()
{
    Pagination pager;
    pager.setPageInfo(10, 1);
    QSignalSpy spy(&pager, &Pagination::indexChanged);
    auto *spin = pager.findChild<QSpinBox *>("editCurIndex");
    // The page is taken when editing finishes, not on every key.
    spin->selectAll();
    // With the old text selected, the 7 replaces the shown 1. Without the selection it would be
    // added to that 1 and make a number above the ten pages.
    QTest::keyClicks(spin, "7");
    QCOMPARE(spy.count(), 0);
    // Return ends the editing, and this is the moment at which the single signal is due.
    QTest::keyClick(spin, Qt::Key_Return);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), 7);
    QCOMPARE(pager.currentPage(), 7);
    QVERIFY(pager.findChild<QPushButton *>("btnStart")->isEnabled());
}

// ---- Page stack ----

void TestWidgets::stackSwitchesPages()
{
    // Both pages write to this one list, so it shows the order of calls across pages and not just
    // how often each was called.
    QStringList log;
    ComStackWgt stack;
    auto *page0 = new RecordingPage(0, &log);
    auto *page1 = new RecordingPage(1, &log);
    stack.addWidget(page0);
    stack.addWidget(page1);
    stack.addWidget(new QWidget); // index 2 holds no page

    // Adding pages enters none of them: the first switch logs enter0 with no leave before it.
    stack.switchPage(0);
    QCOMPARE(log, QStringList({"enter0"}));
    stack.switchPage(1);
    QCOMPARE(log, QStringList({"enter0", "leave0", "enter1"}));
    QCOMPARE(stack.currentWidget(), page1);

    log.clear();
    // Switching to the page already shown is not skipped; it is left and entered again.
    stack.switchPage(1);
    QCOMPARE(log, QStringList({"leave1", "enter1"}));

    log.clear();
    // Index 2 is a plain widget and index 7 does not exist. Each attempt still tells page 1 that
    // it is left, but nothing is entered, and page 1 stays both the current and the entered one.
    stack.switchPage(2);
    stack.switchPage(7);
    QCOMPARE(log, QStringList({"leave1", "leave1"}));
    QCOMPARE(stack.currentWidget(), page1);
    QCOMPARE(stack.enteredIndex(), 1);
}

void TestWidgets::stackNeedsTheRoomOfThePageOnShow()
{
    // As the main window holds its pages: a stack in a resizable scroll
    // area. A narrow page fits the area; a page wider and taller than the
    // area can be scrolled through; the narrow page fits again after it.
    QStringList log;
    // Declared after the log, so the area, which deletes the stack and its pages, is destroyed
    // while the log they point to still exists.
    QScrollArea area;
    area.setWidgetResizable(true);
    area.resize(600, 400);
    auto *stack = new ComStackWgt;
    QList<BaseContentWidget *> pages;
    // Against an area of 600 x 400, the first minimum fits with room for the layout's margins, and
    // the second exceeds it both ways.
    for (const QSize &least : {QSize(300, 200), QSize(900, 700)}) {
        auto *page = new RecordingPage(pages.size(), &log);
        auto *layout = new QVBoxLayout(page);
        auto *content = new QWidget;
        content->setMinimumSize(least);
        layout->addWidget(content);
        stack->addWidget(page);
        pages << page;
    }
    area.setWidget(stack);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));

    // Handles pending layout events first, then scrolls both bars to their ends. If the page's
    // bottom right pixel lies in the viewport there, no part of the page is out of reach on those
    // sides.
    auto shownWhole = [&area](QWidget *page) {
        QCoreApplication::sendPostedEvents();
        for (QScrollBar *bar : {area.horizontalScrollBar(), area.verticalScrollBar()})
            bar->setValue(bar->maximum());
        const QPoint end = page->mapTo(area.viewport(), page->rect().bottomRight());
        return area.viewport()->rect().contains(end);
    };
    auto scrolls = [&area] {
        return area.horizontalScrollBar()->maximum() > 0 || area.verticalScrollBar()->maximum() > 0;
    };
    // The return to page 0 is the important step: the room that page 1 needed must be given back,
    // or the narrow page would keep its scroll bars.
    for (int index : {0, 1, 0}) {
        stack->switchPage(index);
        // The new minimum size reaches the scroll area through events, so the condition is polled
        // instead of being checked once.
        QVERIFY(QTest::qWaitFor([&] { return scrolls() == (index == 1); }));
        QVERIFY(shownWhole(pages.at(index)));
    }
}

// ---- Dialogs and the test seam ----

void TestWidgets::messageboxAnswered_data()
{
    QTest::addColumn<bool>("question");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("oks");
    QTest::addColumn<int>("cancels");

    QTest::newRow("question, ok") << true << int(QDialog::Accepted) << 1 << 0;
    QTest::newRow("question, cancel") << true << int(QDialog::Rejected) << 0 << 1;
    // A notice offers no cancel, so even a Rejected answer has to come out as ok: one okSignal and
    // no cancelSignal.
    QTest::newRow("notice has only ok") << false << int(QDialog::Rejected) << 1 << 0;
}

void TestWidgets::messageboxAnswered()
{
    QFETCH(bool, question);
    QFETCH(int, answer);
    QFETCH(int, oks);
    QFETCH(int, cancels);

    // The answerer has to exist before exec, which blocks until the box is answered.
    DialogAnswerer answerer({answer});
    Messagebox box;
    box.setText("Confirm deletion?");
    box.setCancelVisible(question);
    bool slotRan = false;
    // A real slot beside the spy, to show that a connected receiver has run by the time exec
    // returns.
    connect(&box, &Messagebox::okSignal, this, [&] { slotRan = true; });
    QSignalSpy okSpy(&box, &Messagebox::okSignal);
    QSignalSpy cancelSpy(&box, &Messagebox::cancelSignal);
    box.exec();

    QCOMPARE(okSpy.count(), oks);
    QCOMPARE(cancelSpy.count(), cancels);
    QCOMPARE(slotRan, oks == 1);
    QVERIFY(!box.isVisible());
    QCOMPARE(answerer.texts(), QStringList({"Confirm deletion?"}));
    QCOMPARE(answerer.titles(), QStringList({"Attention"}));
    // The answer was used up, so the box was asked and did not close for some other reason.
    QCOMPARE(answerer.pendingCount(), 0);
}

void TestWidgets::messageboxTakesReturnAndEnter_data()
{
    QTest::addColumn<bool>("question");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("tabToCancel");
    QTest::addColumn<int>("oks");
    QTest::addColumn<int>("cancels");

    QTest::newRow("notice, Return") << false << int(Qt::Key_Return) << false << 1 << 0;
    // Key_Enter is the key on the numeric keypad, which Qt reports apart from Key_Return; both
    // have to work.
    QTest::newRow("notice, Enter") << false << int(Qt::Key_Enter) << false << 1 << 0;
    QTest::newRow("question, Return") << true << int(Qt::Key_Return) << false << 1 << 0;
    QTest::newRow("question, Enter") << true << int(Qt::Key_Enter) << false << 1 << 0;
    // Tab moves the focus from ok to cancel, and Return then has to press the focused button
    // instead of the default one.
    QTest::newRow("question, Return on cancel") << true << int(Qt::Key_Return) << true << 0 << 1;
}

void TestWidgets::messageboxTakesReturnAndEnter()
{
    QFETCH(bool, question);
    QFETCH(int, key);
    QFETCH(bool, tabToCancel);
    QFETCH(int, oks);
    QFETCH(int, cancels);

    // The keys go where a person's keyboard sends them: to the focus of the
    // active window, which must be the box.
    DialogAnswerer answerer;
    bool activeWhenAsked = false;
    // The callback runs inside exec and presses the keys itself, instead of supplying an answer
    // from the queue.
    answerer.answerWith([&](QWidget *dialog) {
        activeWhenAsked = QTest::qWaitForWindowActive(dialog);
        // The cast picks the QWidget overload, since a bare nullptr would fit the QWindow one as
        // well. With no widget given, Qt Test looks up the focus itself.
        if (tabToCancel)
            QTest::keyClick(static_cast<QWidget *>(nullptr), Qt::Key_Tab);
        QTest::keyClick(static_cast<QWidget *>(nullptr), Qt::Key(key));
        // A key that did nothing: closed without an answer.
        if (dialog->isVisible())
            dialog->close();
        // The box is closed by now, and the counts checked below make sure that this 0 adds no
        // cancelSignal of its own.
        return 0;
    });
    Messagebox box;
    box.setText("Confirm deletion?");
    box.setCancelVisible(question);
    QSignalSpy okSpy(&box, &Messagebox::okSignal);
    QSignalSpy cancelSpy(&box, &Messagebox::cancelSignal);
    box.exec();

    QVERIFY(activeWhenAsked);
    QVERIFY(!box.isVisible());
    QCOMPARE(okSpy.count(), oks);
    QCOMPARE(cancelSpy.count(), cancels);
}

void TestWidgets::baseDialogRunsItsOwnLoop()
{
    DialogAnswerer answerer;
    bool execReturned = false;
    bool visibleWhenAsked = false;
    // The first answer is refused with a notice, which takes the next answer
    // in the queue; then the dialog is asked again and closed with choice 2.
    answerer.answerWith([&](QWidget *dialog) {
        // Being visible with exec not yet returned shows that the question arrives from within the
        // dialog's own loop.
        visibleWhenAsked = dialog->isVisible() && !execReturned;
        return 0;
    });
    // The order of the queue matters: Accepted goes to the notice opened by the refused 0, and 2
    // goes to the dialog when it is asked again.
    answerer.answer(QDialog::Accepted);
    answerer.answer(2);

    ChoiceDialog dialog;
    QList<int> choices;
    // QVERIFY leaves only this lambda when it fails, but the failure is still recorded for the
    // test.
    connect(&dialog, &ChoiceDialog::chosen, this, [&](int choice) {
        QVERIFY(!execReturned);
        choices << choice;
    });
    dialog.exec();
    execReturned = true;

    QVERIFY(visibleWhenAsked);
    QCOMPARE(choices, QList<int>({2}));
    // One entry for each question: the dialog, the notice nested in it, then the dialog once more.
    QCOMPARE(answerer.texts(), QStringList({"Choose", "Choose 1 or 2", "Choose"}));
    QCOMPARE(answerer.forcedCloses(), 0);

    // Shown again with another exec, on the same event loop.
    execReturned = false;
    answerer.answer(1);
    dialog.exec();
    QCOMPARE(choices, QList<int>({2, 1}));
}

void TestWidgets::standardWarningAnswered_data()
{
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("result");

    // The button flags are kept as plain int, so that the table needs no column type of its own;
    // the test casts them back.
    const int ok = QMessageBox::Ok;
    const int okCancel = QMessageBox::Ok | QMessageBox::Cancel;
    const int saveCancel = QMessageBox::Save | QMessageBox::Cancel;
    QTest::newRow("notice") << ok << ok << ok;
    QTest::newRow("ok of ok/cancel") << okCancel << ok << ok;
    QTest::newRow("cancel of ok/cancel") << okCancel << int(QMessageBox::Cancel) << int(QMessageBox::Cancel);
    QTest::newRow("save of save/cancel") << saveCancel << int(QMessageBox::Save) << int(QMessageBox::Save);
    // Accepted is 1, which is none of the buttons offered here, so it stands for a box closed
    // without a choice, and the result is Cancel.
    QTest::newRow("closed is cancel") << saveCancel << int(QDialog::Accepted) << int(QMessageBox::Cancel);
}

void TestWidgets::standardWarningAnswered()
{
    QFETCH(int, buttons);
    QFETCH(int, answer);
    QFETCH(int, result);

    DialogAnswerer answerer({answer});
    const QMessageBox::StandardButton pressed = Messagebox::warning(
        nullptr, "Attention", "init base database failed!", QMessageBox::StandardButtons(buttons));
    QCOMPARE(int(pressed), result);
    QCOMPARE(answerer.texts(), QStringList({"init base database failed!"}));
    QCOMPARE(answerer.titles(), QStringList({"Attention"}));
}

void TestWidgets::comDialogAnswered()
{
    ComDialog dialog;
    dialog.setTitle("Edit");
    dialog.resize(320, 200);
    {
        // One answer for each exec. The inner scope ends the answerer's life early, so that the
        // check after it can see that no answerer stays registered with BaseDialog.
        DialogAnswerer answerer({QDialog::Accepted, QDialog::Rejected});
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
        QCOMPARE(dialog.exec(), int(QDialog::Rejected));
        QCOMPARE(answerer.titles(), QStringList({"Edit", "Edit"}));
    }
    QVERIFY(!BaseDialog::testAnswerer());

    // The frame covers the dialog and the title bar its top 30 px.
    const QList<QWidget *> children = dialog.findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    QCOMPARE(children.size(), 2);
    QCOMPARE(children.at(0)->geometry(), dialog.rect());
    QCOMPARE(children.at(1)->geometry(), QRect(0, 0, 320, 30));
}

void TestWidgets::titleBarDrags()
{
    Messagebox box;
    box.move(200, 150);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    // The real position is read back, because the window manager need not honour the move to 200,
    // 150.
    const QPoint start = box.frameGeometry().topLeft();
    QWidget *titleBar = box.findChild<QWidget *>("baseDialogWgt");
    QWidget *content = box.contentWidget();

    // Pressing in the content area moves nothing.
    const QPoint grip = start + QPoint(200, 15);
    const QPoint to = grip + QPoint(70, -40);
    // The same travel as on the title bar later, from (200, 100) to (270, 60), so 70 right and 40
    // up. Only the place of the press differs.
    auto press = mouseAt(content, QEvent::MouseButtonPress, start + QPoint(200, 100), Qt::LeftButton);
    auto drag = mouseAt(content, QEvent::MouseMove, start + QPoint(270, 60), Qt::LeftButton);
    auto release = mouseAt(content, QEvent::MouseButtonRelease, start + QPoint(270, 60), Qt::NoButton);
    QApplication::sendEvent(content, &press);
    QApplication::sendEvent(content, &drag);
    QApplication::sendEvent(content, &release);
    QCOMPARE(box.frameGeometry().topLeft(), start);

    // The title bar moves the box by exactly the mouse's travel.
    auto titlePress = mouseAt(titleBar, QEvent::MouseButtonPress, grip, Qt::LeftButton);
    auto titleDrag = mouseAt(titleBar, QEvent::MouseMove, to, Qt::LeftButton);
    // Built while the box is still at its old place, so after the drag its local position is stale
    // and its screen position is the one that holds.
    auto titleRelease = mouseAt(titleBar, QEvent::MouseButtonRelease, to, Qt::NoButton);
    QApplication::sendEvent(titleBar, &titlePress);
    QApplication::sendEvent(titleBar, &titleDrag);
    QCOMPARE(box.frameGeometry().topLeft(), start + QPoint(70, -40));
    QApplication::sendEvent(titleBar, &titleRelease);
    // A move after the release, with no button held, must not be taken as part of the drag.
    auto after = mouseAt(titleBar, QEvent::MouseMove, QPoint(10, 10), Qt::NoButton);
    QApplication::sendEvent(titleBar, &after);
    QCOMPARE(box.frameGeometry().topLeft(), start + QPoint(70, -40));
    box.close();
}

void TestWidgets::messageboxWrapsLongText()
{
    Messagebox box;
    // Eight repeats make 232 characters, far more than fits on one line of a box 300 wide.
    box.setText(QString("Lis system is not connected! ").repeated(8));
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QCOMPARE(box.size(), QSize(300, 180));
    auto *label = box.findChild<QLabel *>("contentLable");
    QVERIFY(label->wordWrap());
    // The label's geometry is relative to the content widget and the content's is relative to the
    // box, so the label is shifted by the content's position before the two are compared.
    QVERIFY(box.contentWidget()->geometry().contains(label->geometry().translated(box.contentWidget()->pos())));
    // Makes sure that the text really is too wide for one line; otherwise the other checks would
    // pass without any wrapping.
    QVERIFY(label->fontMetrics().horizontalAdvance(label->text()) > label->width());
    QVERIFY(box.findChild<QPushButton *>("cancelBtn")->isHidden());
    box.close();
}

// ---- Validators and the delegate ----

void TestWidgets::validators_data()
{
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("acceptable");

    QTest::newRow("age 0") << "age"
                           << "0" << true;
    QTest::newRow("age 7") << "age"
                           << "7" << true;
    QTest::newRow("age 99") << "age"
                            << "99" << true;
    QTest::newRow("age 999") << "age"
                             << "999" << true;
    QTest::newRow("age 1000") << "age"
                              << "1000" << false;
    // The accepted ages run from 0 to 999 without a leading zero, so 07 is refused although its
    // value is in range.
    QTest::newRow("age 07") << "age"
                            << "07" << false;
    QTest::newRow("age -1") << "age"
                            << "-1" << false;
    QTest::newRow("age empty") << "age"
                               << "" << false;
    QTest::newRow("name 30") << "name" << QString(30, 'n') << true;
    QTest::newRow("name 31") << "name" << QString(31, 'n') << false;
    QTest::newRow("name empty") << "name"
                                << "" << false;
    QTest::newRow("shortcut1 20") << "shortcut1" << QString(20, 's') << true;
    QTest::newRow("shortcut1 21") << "shortcut1" << QString(21, 's') << false;
    QTest::newRow("shortcut2 8 digits") << "shortcut2"
                                        << "12345678" << true;
    QTest::newRow("shortcut2 9 digits") << "shortcut2"
                                        << "123456789" << false;
    QTest::newRow("shortcut2 letters") << "shortcut2"
                                       << "12a" << false;
}

void TestWidgets::validators()
{
    QFETCH(QString, rule);
    QFETCH(QString, text);
    QFETCH(bool, acceptable);

    QLineEdit edit;
    if (rule == "age")
        setAgeValidator(&edit);
    else if (rule == "name")
        setNameValidator(&edit);
    else if (rule == "shortcut1")
        setShortcut1Validator(&edit);
    else
        setShortcut2Validator(&edit);
    QVERIFY(edit.validator());
    // The line edit owns its validator, so no caller has to delete it.
    QCOMPARE(edit.validator()->parent(), &edit);

    // Setting text from code is not blocked by a validator, so the full text is in place and can
    // be judged as a whole.
    edit.setText(text);
    QCOMPARE(edit.hasAcceptableInput(), acceptable);
    // Typing never gets past the rule: what is typed stays acceptable or
    // could still become so.
    QLineEdit typed;
    // The validator is borrowed from the first edit. That works because typed is declared later
    // and is therefore destroyed first.
    typed.setValidator(edit.validator());
    QTest::keyClicks(&typed, text);
    // Refused keys can leave a shorter text that is acceptable, such as 100 when 1000 is typed.
    // For a refused row it is therefore enough that the text is unacceptable or differs from what
    // was typed.
    if (acceptable)
        QCOMPARE(typed.text(), text);
    else
        QVERIFY(!typed.hasAcceptableInput() || typed.text() != text);
}

void TestWidgets::delegateEditor()
{
    RoleLogModel model(2, 1);
    model.setData(model.index(0, 0), "123", Qt::EditRole);
    // The cell carries its own input rule: the delegate reads the pattern from UserRole, here one
    // to eight digits.
    model.setData(model.index(0, 0), "^\\d{1,8}$", Qt::UserRole);
    // Forgets the two writes of the setup, so that the log holds only what the delegate commits.
    model.roles.clear();

    QTableView view;
    LineEditDelegate delegate;
    view.setItemDelegate(&delegate);
    view.setModel(&model);
    view.resize(300, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    const QModelIndex cell = model.index(0, 0);
    view.edit(cell);
    // Views create their editors as children of the viewport, so the search starts there.
    auto *editor = view.viewport()->findChild<QLineEdit *>();
    QVERIFY(editor);
    QCOMPARE(editor->text(), QString("123"));
    QCOMPARE(editor->geometry(), view.visualRect(cell));
    QVERIFY(editor->styleSheet().startsWith("border-radius:0px;"));

    QTest::keyClicks(editor, "ab");
    QCOMPARE(editor->text(), QString("123"));

    // An emptied cell committed (as on leaving it) keeps its old text.
    editor->clear();
    // Called directly, as the view would do on a commit, while the editor stays open for the
    // typing that follows. An empty editor must write no role at all.
    delegate.setModelData(editor, &model, cell);
    QVERIFY(model.roles.isEmpty());
    QCOMPARE(cell.data().toString(), QString("123"));

    QTest::keyClicks(editor, "4567");
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents(); // the view commits through a queued call
    // One commit writes the edit role first and the display role second.
    QCOMPARE(model.roles, QList<int>({Qt::EditRole, Qt::DisplayRole}));
    QCOMPARE(cell.data(Qt::EditRole).toString(), QString("4567"));
}

// ---- Common widgets ----

void TestWidgets::dateEditsShowEmpty()
{
    CusDate date;
    QVERIFY(date.text().isEmpty());
    date.setEmpty(true);
    date.show();
    QVERIFY(QTest::qWaitForWindowExposed(&date));
    QVERIFY(date.text().isEmpty());

    // Typing does not bring an empty edit to life; only the click below does, and it fills in the
    // current date.
    QTest::keyClicks(&date, "2");
    QVERIFY(date.text().isEmpty());

    // The date is taken before and after the click, so the test also holds when midnight falls in
    // between.
    const QDate before = QDate::currentDate();
    // Through the window, so that the press lands on the text area.
    QTest::mouseClick(date.windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(10, date.height() / 2));
    const QDate after = QDate::currentDate();
    QVERIFY(!date.isEmpty());
    QVERIFY(!date.text().isEmpty());
    QVERIFY(date.date() >= before && date.date() <= after);

    CusDateTime dateTime;
    dateTime.setEmpty(true);
    QVERIFY(dateTime.text().isEmpty());
    // A second of slack on both sides keeps the check from depending on fractions of a second.
    const QDateTime from = QDateTime::currentDateTime().addSecs(-1);
    dateTime.setEmpty(false);
    const QDateTime to = QDateTime::currentDateTime().addSecs(1);
    QVERIFY(!dateTime.text().isEmpty());
    QVERIFY(dateTime.dateTime() >= from && dateTime.dateTime() <= to);
}

void TestWidgets::ipInputBoxText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");

    QTest::newRow("address") << "192.168.1.10"
                             << "192.168.1.10";
    QTest::newRow("bounds") << "1.0.0.255"
                            << "1.0.0.255";
    QTest::newRow("three parts") << "10.0.0"
                                 << "127.0.0.1";
    QTest::newRow("empty") << ""
                           << "127.0.0.1";
    // A part that is no number does not refuse the text: x comes out as 1 in the first box, y as 0
    // in the third.
    QTest::newRow("not a number") << "x.2.y.4"
                                  << "1.2.0.4";
    // Parts after the fourth are dropped.
    QTest::newRow("extra part") << "10.1.2.3.4"
                                << "10.1.2.3";
}

void TestWidgets::ipInputBoxText()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);

    IPInputBox box;
    // Gives the box a known address first, so that a refused text can be told from an accepted
    // one.
    box.setText("127.0.0.1");
    QSignalSpy spy(&box, qOverload<QString>(&IPInputBox::ipChanged));
    box.setText(text);
    QCOMPARE(box.text(), shown);
    // Rows that keep the old address are left out, as they need not emit and last() must not be
    // called on an empty spy. The last signal is the one that has to carry the complete address.
    if (shown != "127.0.0.1")
        QCOMPARE(spy.last().at(0).toString(), shown);
}

void TestWidgets::ipInputBoxAdvances_data()
{
    QTest::addColumn<int>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("advances");

    QTest::newRow("192") << 0 << "192" << true;
    QTest::newRow("19 waits") << 0 << "19" << false;
    QTest::newRow("3") << 0 << "3" << true;
    QTest::newRow("2 waits") << 1 << "2" << false;
    // 250 to 255 can still follow, so the box waits; with 26 in the next row a further digit would
    // give at least 260, above 255.
    QTest::newRow("25 waits") << 1 << "25" << false;
    QTest::newRow("26") << 2 << "26" << true;
    // There is no box to go to after the fourth, even when its number is complete.
    QTest::newRow("last box stays") << 3 << "192" << false;
}

void TestWidgets::ipInputBoxAdvances()
{
    QFETCH(int, box);
    QFETCH(QString, typed);
    QFETCH(bool, advances);

    IPInputBox ip;
    ip.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ip));
    // The children come in the order of their creation, which the test takes as the order of the
    // address parts.
    const QList<QSpinBox *> boxes = ip.findChildren<QSpinBox *>();
    QCOMPARE(boxes.size(), 4);
    boxes[box]->setFocus();
    // The typed digits have to replace the number already there, not extend it.
    boxes[box]->selectAll();
    QTest::keyClicks(boxes[box], typed);
    QCOMPARE(boxes[box]->value(), typed.toInt());
    QCOMPARE(ip.focusWidget() == boxes[box], !advances);
    // The index stays in range because the one row for box 3 expects no advance.
    if (advances)
        QCOMPARE(ip.focusWidget(), boxes[box + 1]);
}

void TestWidgets::multiSelectReportsOnCtrlRelease()
{
    QStandardItemModel model(5, 2);
    CusMutiSelectTableView view;
    view.setModel(&model);
    view.resize(300, 300);
    view.setMutiSelect(true);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    QSignalSpy selected(&view, &CusMutiSelectTableView::selectedIndex);
    QSignalSpy clicked(&view, &CusMutiSelectTableView::itemClickedSignal);
    // The result is in viewport coordinates, which is why the clicks go to the viewport and not to
    // the view.
    auto rowCenter = [&](int row) {
        return view.visualRect(model.index(row, 0)).center();
    };

    // The held key is sent to the view, and each click names the modifier again, because a
    // synthetic mouse event carries only the modifiers it is given.
    QTest::keyPress(&view, Qt::Key_Control);
    for (int row : {0, 2, 4})
        QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ControlModifier, rowCenter(row));
    QCOMPARE(selected.count(), 0);
    QCOMPARE(clicked.count(), 0);
    QTest::keyRelease(&view, Qt::Key_Control);

    QCOMPARE(selected.count(), 1);
    QCOMPARE(clicked.count(), 1);
    // A list of indexes can name several cells of one row, so the rows are gathered in a set
    // before they are compared.
    QSet<int> rows;
    for (const QModelIndex &index : selected.at(0).at(0).value<QModelIndexList>())
        rows << index.row();
    QCOMPARE(rows, QSet<int>({0, 2, 4}));
    QVERIFY(clicked.at(0).at(0).value<QModelIndex>().isValid());

    // Arrow keys do not move the current row.
    view.setCurrentIndex(model.index(1, 0));
    QTest::keyClick(&view, Qt::Key_Down);
    QCOMPARE(view.currentIndex().row(), 1);

    // A plain click reports the selection and the clicked cell at once.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, rowCenter(3));
    // The counts go from 1 to 2 with this click alone, so neither setCurrentIndex nor the arrow
    // key before it reported anything.
    QCOMPARE(selected.count(), 2);
    QCOMPARE(clicked.count(), 2);
    QCOMPARE(clicked.at(1).at(0).value<QModelIndex>().row(), 3);
    // Without Control the click replaces the earlier selection instead of adding to it.
    QCOMPARE(view.selectionModel()->selectedRows().size(), 1);
}

void TestWidgets::tableViewSetup()
{
    CusTableView view;
    QCOMPARE(view.property("tableStyle").toString(), QString("qc"));
    QCOMPARE(view.selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(view.selectionMode(), QAbstractItemView::SingleSelection);
    QCOMPARE(view.horizontalHeader()->height(), 33);
    QCOMPARE(view.verticalHeader()->defaultSectionSize(), 33);
    view.setNoScrollBarStyle();
    QCOMPARE(view.property("tableStyle").toString(), QString("no_scroll_bar"));
    view.setNoBorderStyle();
    QCOMPARE(view.property("tableStyle").toString(), QString("no_border"));

    // The model comes before the fixed width, since the header can only set the resize mode of a
    // column that exists.
    QStandardItemModel model(1, 3);
    view.setModel(&model);
    view.setFixedColumnWidth(1, 77);
    QCOMPARE(view.horizontalHeader()->sectionResizeMode(1), QHeaderView::Fixed);
    QCOMPARE(view.columnWidth(1), 77);
}

// ---- Style sheet and images ----

void TestWidgets::styleSheetResources()
{
    // Image name and side length in pixels; every image is square.
    const QList<QPair<QString, int>> images = {
        {"sample_index", 40},
        {"result_index", 40},
        {"qc_index", 40},
        {"setting_index", 40},
        {"minimize", 24},
        {"cancellation", 24},
        {"shutdown", 24},
        {"leftleft", 16},
        {"left", 16},
        {"right", 16},
        {"rightright", 16},
        {"triangle", 16},
        {"net", 20},
        {"tick", 20},
    };
    for (const auto &image : images) {
        const QPixmap pixmap(":/resource/img/" + image.first + ".png");
        // Names the image in the failure message, which a loop over many files would otherwise
        // hide.
        QVERIFY2(!pixmap.isNull(), qPrintable(image.first));
        QCOMPARE(pixmap.size(), QSize(image.second, image.second));
    }
}

void TestWidgets::styleSheetLook()
{
    // Never shown: grabbing it is enough to have it styled and painted.
    BaseContentWidget page;
    page.resize(60, 60);
    QCOMPARE(pixelAt(&page, {30, 30}), QColor("#ebf5f7"));

    Messagebox box;
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    const QImage boxImage = box.grab().toImage();
    QCOMPARE(boxImage.pixelColor(150, 100), QColor("#f4f9fa"));
    QCOMPARE(boxImage.pixelColor(0, 100), QColor("#4b9ea5")); // content border
    // The title bar's gradient runs from left to right.
    const QColor left = boxImage.pixelColor(0, 15);
    // The box is 300 wide, so 299 is its last column, and 15 is half the height of the 30 px title
    // bar.
    const QColor right = boxImage.pixelColor(299, 15);
    // Two steps of tolerance per channel, because a gradient's outermost pixels need not hit the
    // end colours exactly.
    QVERIFY2(qAbs(left.red() - 0x4b) <= 2 && qAbs(left.green() - 0x9e) <= 2, qPrintable(left.name()));
    QVERIFY2(qAbs(right.red() - 0x00) <= 2 && qAbs(right.blue() - 0x8e) <= 2, qPrintable(right.name()));
    QCOMPARE(box.findChild<QLabel *>("baseDialogLableTitle")->palette().color(QPalette::WindowText), QColor(Qt::white));
    box.close();

    // Push buttons keep 100 x 36, disabled too; other sizes come by name or property.
    QWidget holder;
    auto *layout = new QHBoxLayout(&holder);
    auto *button = new QPushButton("ok");
    auto *disabled = new QPushButton("off");
    disabled->setEnabled(false);
    auto *nav = new NegativeBtn;
    nav->setObjectName("sampleBtn");
    auto *menu = new QPushButton("menu");
    // Name and property are set before the first show, because a style sheet does not re-evaluate
    // its selectors by itself when a property changes later.
    menu->setProperty("btnStyle", "three_menu");
    auto *edit = new QLineEdit;
    auto *combo = new QComboBox;
    combo->setEnabled(false);
    auto *cusCombo = new CusComboBox;
    // The layout is installed on the holder, so adding a widget makes the holder its parent, and
    // all of them are deleted with it.
    for (QWidget *w : QList<QWidget *> {button, disabled, nav, menu, edit, combo, cusCombo})
        layout->addWidget(w);
    holder.show();
    QVERIFY(QTest::qWaitForWindowExposed(&holder));
    QCOMPARE(button->size(), QSize(100, 36));
    QCOMPARE(disabled->size(), QSize(100, 36));
    QCOMPARE(nav->size(), QSize(80, 64));
    QCOMPARE(menu->size(), QSize(138, 50));
    QCOMPARE(edit->height(), 30);
    QCOMPARE(disabled->palette().color(QPalette::ButtonText), QColor(Qt::white));
    // The point lies in the middle of the top edge of a button 100 wide, so the pixel belongs to
    // the border and not to the fill.
    QCOMPARE(pixelAt(disabled, {50, 0}), QColor("#6d7473")); // the disabled border
    // A disabled plain combo box shows the grey border; the program's own
    // combo box does not take the plain rules.
    QCOMPARE(pixelAt(combo, {0, combo->height() / 2}), QColor("#aaa8a8"));
    QVERIFY(pixelAt(cusCombo, {0, cusCombo->height() / 2}) != QColor("#888888"));

    // Table rows alternate white and grey-green; the selected row is teal.
    QStandardItemModel model(3, 1);
    CusTableView table;
    table.setModel(&model);
    table.resize(200, 160);
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    table.selectRow(2);
    // The viewport leaves out the header, so y 0 is the top of the first row.
    const QImage tableImage = table.viewport()->grab().toImage();
    QCOMPARE(tableImage.pixelColor(100, 16), QColor("#ffffff"));
    // Rows are 33 high, so row 1 starts at 33 and row 2 at 66; adding 16 lands in the middle of
    // each, away from the grid lines.
    QCOMPARE(tableImage.pixelColor(100, 33 + 16), QColor("#cfdbdd"));
    QCOMPARE(tableImage.pixelColor(100, 66 + 16), QColor("#79b4b8"));
}

// Supplies a main function with the QApplication that qApp refers to. The moc file included after
// it is needed because the Q_OBJECT classes are defined in a source file and not in a header.
QTEST_MAIN(TestWidgets)
#include "tst_widgets.moc"
