// Runs under a window manager (with_window_manager.sh), as the program runs
// on a desktop. The pointer is moved through the X test extension (xdotool)
// as a person's mouse would move it, and window positions are read back from
// the X server (xwininfo): under a window manager Qt's own idea of where a
// window sits can lag behind.

#include "DialogAnswerer.h"
#include "HubDatabaseFixture.h"
#include "app/LoginDialog.h"
#include "widgets/ComDialog.h"
#include "widgets/Messagebox.h"

#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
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

// The top-left corner of the window as the X server shows it.
QPoint shownAt(const QWidget *window)
{
    const QString info = run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(window->winId())});
    auto coordinate = [&info](const char *axis) {
        const QRegularExpression pattern(QStringLiteral("Absolute upper-left %1:\\s+(-?\\d+)").arg(axis));
        return pattern.match(info).captured(1).toInt();
    };
    return QPoint(coordinate("X"), coordinate("Y"));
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
};

void TestDesktop::initTestCase()
{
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

QTEST_MAIN(TestDesktop)
#include "tst_desktop.moc"
