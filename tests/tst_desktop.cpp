// Runs under a window manager (with_window_manager.sh), as the program runs
// on a desktop. The pointer is moved through the X test extension (xdotool)
// as a person's mouse would move it, and window positions are read back from
// the X server (xwininfo): under a window manager Qt's own idea of where a
// window sits can lag behind.

#include "ChildWidgets.h"
#include "DialogAnswerer.h"
#include "HubDatabaseFixture.h"
#include "SystemPickedLisPort.h"
#include "TestProgramDir.h"
#include "app/LoginDialog.h"
#include "app/MainWindow.h"
#include "app/Startup.h"
#include "common/SampleRecords.h"
#include "common/SingletonManager.h"
#include "resource/CorvaneResources.h"
#include "widgets/ComDialog.h"
#include "widgets/ComStackWgt.h"
#include "widgets/Messagebox.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

namespace {

QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(10000))
        qWarning() << program << "did not finish";
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

// The window's place and size as the X server shows them.
QRect shownGeometry(const QWidget *window)
{
    const QString info = run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(window->winId())});
    auto number = [&info](const char *name) {
        const QRegularExpression pattern(QStringLiteral("%1:\\s+(-?\\d+)").arg(QLatin1String(name)));
        return pattern.match(info).captured(1).toInt();
    };
    return QRect(number("Absolute upper-left X"), number("Absolute upper-left Y"), number("Width"), number("Height"));
}

// The top-left corner of the window as the X server shows it.
QPoint shownAt(const QWidget *window)
{
    return shownGeometry(window).topLeft();
}

QRect shownRect(const QWidget *window)
{
    return QRect(shownAt(window), window->size());
}

// Waits until the window is shown and the window manager has placed it: the
// same place read twice in a row.
QPoint placedAt(QWidget *window)
{
    // A window that never shows is caught by the positions compared.
    (void)QTest::qWaitForWindowExposed(window);
    QPoint last = shownAt(window);
    for (int i = 0; i < 100; ++i) {
        QTest::qWait(50);
        const QPoint now = shownAt(window);
        if (now == last)
            return now;
        last = now;
    }
    return last;
}

// Waits until the window manager is done with the window: the same geometry
// read twice in a row.
QRect settledGeometry(QWidget *window)
{
    QRect last = shownGeometry(window);
    for (int i = 0; i < 100; ++i) {
        QTest::qWait(100);
        const QRect now = shownGeometry(window);
        if (now == last)
            return now;
        last = now;
    }
    return last;
}

QString describe(const QRect &rect)
{
    return QStringLiteral("%1x%2 at %3,%4").arg(rect.width()).arg(rect.height()).arg(rect.x()).arg(rect.y());
}

// What of the main window lies outside the screen: the window itself, its
// system buttons and status bar, and the corners of the page on show, each
// corner after scrolling the page's area (if it has one) towards it. Empty
// when everything can be reached.
QString outsideTheScreen(QWidget *window, QWidget *page)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect frame = settledGeometry(window);
    if (!screen.contains(frame))
        return QStringLiteral("window %1 on a screen of %2").arg(describe(frame), describe(screen));
    auto onScreen = [&](QWidget *widget, const QRect &rect) {
        return widget->isVisible()
            && screen.contains(QRect(frame.topLeft() + widget->mapTo(window, rect.topLeft()), rect.size()));
    };
    for (const char *name : {"minBtn", "cancellationBtn", "quitBtn", "bottomInfo"}) {
        QWidget *widget = child<QWidget>(window, name);
        if (!widget || !onScreen(widget, widget->rect()))
            return QStringLiteral("%1 is not on the screen").arg(QLatin1String(name));
    }
    QScrollArea *area = nullptr;
    for (QWidget *up = page->parentWidget(); up && !area; up = up->parentWidget())
        area = qobject_cast<QScrollArea *>(up);
    const QRect corners[]
        = {QRect(page->rect().topLeft(), QSize(1, 1)), QRect(page->rect().bottomRight(), QSize(1, 1))};
    for (const QRect &corner : corners) {
        if (area) {
            const bool end = corner.topLeft() != QPoint(0, 0);
            for (QScrollBar *bar : {area->horizontalScrollBar(), area->verticalScrollBar()})
                bar->setValue(end ? bar->maximum() : bar->minimum());
            QCoreApplication::processEvents();
        }
        const QWidget *clip = area ? area->viewport() : window;
        const QPoint inClip = page->mapTo(clip, corner.topLeft());
        if (!clip->rect().contains(inClip) || !onScreen(page, corner))
            return QStringLiteral("the page corner %1,%2 cannot be brought on the screen")
                .arg(corner.x())
                .arg(corner.y());
    }
    return QString();
}

// Presses the left button at from, moves the pointer to to in two steps and
// lets go.
void drag(const QPoint &from, const QPoint &to)
{
    const QPoint half = (from + to) / 2;
    auto text = [](int value) {
        return QString::number(value);
    };
    run(QStringLiteral("xdotool"),
        {"mousemove", text(from.x()), text(from.y()), "mousedown", "1", "mousemove", text(half.x()), text(half.y()),
            "mousemove", text(to.x()), text(to.y()), "mouseup", "1"});
}

enum DialogKind { Login, Notice, EditDialog };

// Runs a parentless dialog of the kind modally until the answerer closes it.
void runDialog(int kind)
{
    switch (kind) {
    case Login: {
        LoginDialog login;
        BaseDialog::execDialog(&login);
        break;
    }
    case Notice: {
        Messagebox box;
        box.setText(QStringLiteral("A notice"));
        box.exec();
        break;
    }
    default: {
        ComDialog dialog;
        dialog.setTitle(QStringLiteral("Edit"));
        dialog.resize(420, 300);
        dialog.exec();
        break;
    }
    }
}

} // namespace

class TestDesktop : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void dialogFollowsThePointer_data();
    void dialogFollowsThePointer();
    void noticeOpensOnItsWindow_data();
    void noticeOpensOnItsWindow();
    void firstStartNoticeOpensOnTheLogin();
    void boxAfterAFileDialogTakesTheKeyboard_data();
    void boxAfterAFileDialogTakesTheKeyboard();
    void mainWindowFitsTheScreen_data();
    void mainWindowFitsTheScreen();
};

void TestDesktop::initTestCase()
{
    initCorvaneResources();
    qApp->setStyleSheet(QStringLiteral("file:///:/resource/public.qss"));
    QVERIFY2(run(QStringLiteral("xprop"), {"-root", "_NET_SUPPORTING_WM_CHECK"}).contains("window id"),
        "no window manager runs on this display");
}

void TestDesktop::dialogFollowsThePointer_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("login") << int(Login);
    QTest::newRow("message box") << int(Notice);
    QTest::newRow("edit dialog") << int(EditDialog);
}

void TestDesktop::dialogFollowsThePointer()
{
    QFETCH(int, kind);

    // Held on its title bar, clear of the title text, and moved: the dialog
    // moves as far as the pointer, the held point staying under it.
    const QPoint travel(130, 90);
    QPoint placed;
    QPoint moved;
    DialogAnswerer answerer({}, QDialog::Rejected);
    answerer.answerWith([&](QWidget *dialog) {
        placed = placedAt(dialog);
        const QPoint grip = placed + QPoint(dialog->width() - 40, 12);
        drag(grip, grip + travel);
        (void)QTest::qWaitFor([&] { return shownAt(dialog) == placed + travel; }, 10000);
        moved = shownAt(dialog);
        return int(QDialog::Rejected);
    });
    runDialog(kind);
    QCOMPARE(answerer.shownCount(), 1);
    QCOMPARE(moved, placed + travel);
}

void TestDesktop::noticeOpensOnItsWindow_data()
{
    QTest::addColumn<bool>("overLogin");
    QTest::newRow("failed login: on the login") << true;
    QTest::newRow("no window: on the screen") << false;
}

void TestDesktop::noticeOpensOnItsWindow()
{
    QFETCH(bool, overLogin);
    HubDatabaseFixture hub;
    QVERIFY(hub.isValid());

    QRect notice;
    bool loginActive = false;
    DialogAnswerer answerer;
    auto measure = [&notice](QWidget *box) {
        placedAt(box);
        notice = shownRect(box);
        return int(QDialog::Accepted);
    };
    QRect expected = QGuiApplication::primaryScreen()->availableGeometry();
    if (overLogin) {
        answerer.answerWith([&](QWidget *login) {
            placedAt(login);
            loginActive = QTest::qWaitForWindowActive(login);
            expected = shownRect(login);
            // No such account: the notice opens on the login.
            login->findChild<QPushButton *>(QStringLiteral("btn_login"))->click();
            return int(QDialog::Rejected);
        });
        answerer.answerWith(measure);
        // Off the screen's centre, where a box would open anyway.
        LoginDialog login;
        login.move(150, 120);
        BaseDialog::execDialog(&login);
        QVERIFY(loginActive);
    } else {
        answerer.answerWith(measure);
        runDialog(Notice);
    }
    QCOMPARE(answerer.texts().last(),
        overLogin ? QStringLiteral("Please check the name or password and try again") : QStringLiteral("A notice"));
    QVERIFY2((notice.center() - expected.center()).manhattanLength() <= 2,
        qPrintable(QStringLiteral("notice centred at %1,%2, window at %3,%4")
                       .arg(notice.center().x())
                       .arg(notice.center().y())
                       .arg(expected.center().x())
                       .arg(expected.center().y())));
}

// The program's own first start: the login it shows, and the notice that
// the initial password must be changed opens on that login (the start-up
// prepares the login while the databases are made).
void TestDesktop::firstStartNoticeOpensOnTheLogin()
{
    TestProgramDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(useSystemPickedLisPort());
    SingletonManager::resetForTests();

    QRect login;
    QRect notice;
    DialogAnswerer answerer;
    answerer.answerWith([&](QWidget *dialog) {
        placedAt(dialog);
        (void)QTest::qWaitForWindowActive(dialog);
        login = shownRect(dialog);
        child<QLineEdit>(dialog, "lineEdit_name")->setText(QStringLiteral("admin"));
        child<QLineEdit>(dialog, "lineEdit_pwd")->setText(QStringLiteral("admin"));
        child<QPushButton>(dialog, "btn_login")->click();
        return int(QDialog::Rejected); // "Exit" once the change is cancelled
    });
    answerer.answerWith([&](QWidget *box) {
        placedAt(box);
        notice = shownRect(box);
        return int(QDialog::Accepted);
    });
    answerer.answer(QDialog::Rejected); // the new password: cancelled
    QCOMPARE(runCorvaneStartup(), 0);
    SingletonManager::resetForTests();

    QCOMPARE(answerer.texts().value(1), QStringLiteral("The initial password must be changed before first use."));
    QVERIFY2((notice.center() - login.center()).manhattanLength() <= 2,
        qPrintable(QStringLiteral("notice %1, login %2").arg(describe(notice), describe(login))));
}

void TestDesktop::boxAfterAFileDialogTakesTheKeyboard_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("question");
    QTest::newRow("notice, Return") << QStringLiteral("Return") << false;
    QTest::newRow("notice, Enter") << QStringLiteral("KP_Enter") << false;
    QTest::newRow("notice, Space") << QStringLiteral("space") << false;
    QTest::newRow("question, Return") << QStringLiteral("Return") << true;
}

// A box shown just after a file dialog closed (the logo's "Save failed!")
// takes the keyboard although the window manager gives the focus back to
// the window under the file dialog: a key typed on the X keyboard a moment
// later answers the box.
void TestDesktop::boxAfterAFileDialogTakesTheKeyboard()
{
    QFETCH(QString, key);
    QFETCH(bool, question);

    QWidget window;
    window.setWindowTitle(QStringLiteral("Setting"));
    window.resize(900, 700);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    bool fileDialogActive = false;
    bool boxClosedByTheKey = false;
    DialogAnswerer answerer;
    // The file is chosen on the keyboard: its name and Return.
    answerer.answerWith([&](QWidget *dialog) {
        fileDialogActive = QTest::qWaitForWindowActive(dialog);
        run(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("logo.jpg")});
        run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
        (void)QTest::qWaitFor([dialog] { return !dialog->isVisible(); }, 3000);
        return int(QDialog::Rejected);
    });
    answerer.answerWith([&](QWidget *box) {
        // A person reads the box before typing.
        QTest::qWait(600);
        run(QStringLiteral("xdotool"), {QStringLiteral("key"), key});
        boxClosedByTheKey = QTest::qWaitFor([box] { return !box->isVisible(); }, 3000);
        if (box->isVisible())
            box->close();
        return int(QDialog::Rejected);
    });
    QTemporaryDir folder;
    QFile logo(folder.filePath(QStringLiteral("logo.jpg")));
    QVERIFY(logo.open(QIODevice::WriteOnly));
    logo.close();
    QFileDialog dialog(nullptr, QString(), folder.path(), QStringLiteral("jpg (*.jpg)"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    QCOMPARE(BaseDialog::execDialog(&dialog), int(QDialog::Accepted));
    // The dialog keeps its history in the settings home of this test, not in
    // that of the user who runs it.
    const QString history = QSettings(QSettings::UserScope, QStringLiteral("QtProject")).fileName();
    QVERIFY2(history.startsWith(QStringLiteral(CORVANE_TEST_HOMES "/")), qPrintable(history));

    Messagebox box;
    box.setText(QStringLiteral("Save failed!"));
    box.setCancelVisible(question);
    QSignalSpy okSpy(&box, &Messagebox::okSignal);
    box.exec();
    QVERIFY(fileDialogActive);
    QVERIFY(boxClosedByTheKey);
    QCOMPARE(okSpy.count(), 1);
}

void TestDesktop::mainWindowFitsTheScreen_data()
{
    QTest::addColumn<int>("deviceType");
    QTest::addColumn<QString>("pageButton");
    for (int deviceType : {int(DEVICE_MODEL_RV27), int(DEVICE_MODEL_RV64Z)}) {
        for (const char *pageButton : {"sampleBtn", "reviewBtn", "qcBtn", "setBtn"}) {
            QTest::addRow("%s %s", qPrintable(MainWindow::deviceLabel(deviceType)), pageButton)
                << deviceType << QString::fromLatin1(pageButton);
        }
    }
}

void TestDesktop::mainWindowFitsTheScreen()
{
    QFETCH(int, deviceType);
    QFETCH(QString, pageButton);
    HubDatabaseFixture hub({{QStringLiteral("DeviceSetting/DeviceType"), QString::number(deviceType)}});
    QVERIFY(hub.isValid());
    hub.settings()->loadSettings();

    // Maximised under the window manager, on the page chosen in the
    // navigation: the window, its system buttons and status bar lie on the
    // screen and the whole page can be reached, on every tab of the page
    // (and on the QC page for both QC types).
    DialogAnswerer answerer;
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::mouseClick(child<QToolButton>(&window, qPrintable(pageButton)), Qt::LeftButton);
    QWidget *page = child<ComStackWgt>(&window, "stackedWidget")->currentWidget();
    QVERIFY(page);
    QString outside = outsideTheScreen(&window, page);
    QVERIFY2(outside.isEmpty(), qPrintable(outside));

    QComboBox *qcType = page->findChild<QComboBox *>(QStringLiteral("cbbQcType"));
    for (int type = 0; type < (qcType ? qcType->count() : 1); ++type) {
        if (qcType)
            qcType->setCurrentIndex(type);
        for (QTabWidget *tabs : page->findChildren<QTabWidget *>()) {
            if (!tabs->isVisible())
                continue;
            for (int tab = 0; tab < tabs->count(); ++tab) {
                QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(tab).center());
                outside = outsideTheScreen(&window, page);
                QVERIFY2(outside.isEmpty(), qPrintable(QStringLiteral("tab %1: %2").arg(tabs->tabText(tab), outside)));
            }
        }
    }
    QCOMPARE(answerer.shownCount(), 0);
}

QTEST_MAIN(TestDesktop)
#include "tst_desktop.moc"
