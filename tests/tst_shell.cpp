/*
 * Drives the program's shell as an operator would: start-up, instance lock, login, main window,
 * page changes and the notices about the LIS link, on a temporary program folder with real
 * databases. A test first makes its folder and usually a fresh hub, the singleton that start-up,
 * windows and tests share; cleanup drops the hub and then the folder after each run. Whole
 * sessions go through runCorvaneStartup, which returns when the program is left, so a
 * DialogAnswerer and a polling timer are set up before that call to act inside it. Other tests
 * open the hub with openHub and build a window directly. Two tests start the program as a separate
 * process, to check lock ownership and file modes.
 */
#include "ContextTranslator.h"
#include "DialogAnswerer.h"
#include "FullSample.h"
#include "LisPeer.h"
#include "QcTestFiles.h"
#include "RecordingPage.h"
#include "SystemPickedLisPort.h"
#include "TestConnections.h"
#include "TestProgramDir.h"
#include "app/LoginDialog.h"
#include "app/MainWindow.h"
#include "app/NavigateWgt.h"
#include "app/SingleInstance.h"
#include "app/Startup.h"
#include "common/CommonFunctions.h"
#include "common/ParaIndex.h"
#include "common/ProgramDir.h"
#include "common/SettingFile.h"
#include "common/SettingInterface.h"
#include "common/SingletonManager.h"
#include "common/SqlScriptMap.h"
#include "common/ValueSets.h"
#include "database/Manager_DataBase.h"
#include "database/ParaUnitTable.h"
#include "database/QcLjTable.h"
#include "database/SampleTable.h"
#include "database/UserTable.h"
#include "lis/LisClient.h"
#include "lis/LisMonitor.h"
#include "lis/TcpServer.h"
#include "qc/QcBaseData.h"
#include "qc/QcFileInfoWgt.h"
#include "qc/QcView.h"
#include "resource/CorvaneResources.h"
#include "widgets/BaseContentWidget.h"
#include "widgets/ComStackWgt.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLockFile>
#include <QMessageBox>
#include <QPasswordDigestor>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <memory>
#include <thread>

#include <sys/stat.h>

namespace {

// The protected form of a password with few iterations, in the stored format,
// so that logging in costs the tests nothing.
QString cheapProtectedPassword(const QString &password)
{
    // The salt is fixed, so a given password yields the same stored text on each run.
    const QByteArray salt("corvane-test-salt");
    // The 1000 iterations given here are written again into the text below. The two must stay
    // equal, because the text is what tells a reader how to repeat the derivation. The 32 bytes
    // are the full length of a SHA-256 result.
    const QByteArray hash
        = QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, 1000, 32);
    // The fields are scheme, iterations, salt and hash. Base64 has no '$' in its alphabet, so
    // splitting at that character gives back exactly these four.
    return QStringLiteral("pbkdf2-sha256$1000$") + QString::fromLatin1(salt.toBase64()) + QLatin1Char('$')
        + QString::fromLatin1(hash.toBase64());
}

// Writes straight into the account table, past any dialog. The base database must be open with
// E_User made, so openHub calls this after initBaseDatabase. False means the statement failed.
bool seedUser(const QString &loginName, const QString &userName, const QString &password)
{
    QSqlQuery query(Manager_DataBase::getDatabase(BASE_DATABASE));
    // The placeholders are positional, so the bind calls below must keep the order of the column
    // list.
    query.prepare(QStringLiteral("insert into E_User(UserID, UserName, Password, GroupID) values(?,?,?,?);"));
    query.addBindValue(loginName);
    query.addBindValue(userName);
    query.addBindValue(cheapProtectedPassword(password));
    query.addBindValue(1);
    return query.exec();
}

// Searches the whole tree below parent for the object name and type. A missing widget gives null
// after a warning with its name, so the log tells which lookup failed; many callers use the result
// at once and rely on the name being right.
template<typename T> T *child(QWidget *parent, const char *name)
{
    T *widget = parent->findChild<T *>(QString::fromLatin1(name));
    if (!widget)
        qWarning("no child %s", name);
    return widget;
}

// A missing label reads as an empty text, the same as an empty label. Where a test expects an
// empty text, the warning from child is what tells the two apart.
QString labelText(QWidget *window, const char *name)
{
    QLabel *label = child<QLabel>(window, name);
    return label ? label->text() : QString();
}

// Fills the login form and presses "Login".
void logIn(QWidget *dialog, const QString &name, const QString &password)
{
    // setText replaces what the field held, so this can be called again on a dialog whose earlier
    // attempt was refused.
    child<QLineEdit>(dialog, "lineEdit_name")->setText(name);
    child<QLineEdit>(dialog, "lineEdit_pwd")->setText(password);
    // click() runs the connected slots before it returns, including any message box or further
    // dialog they open and wait for. Callers can therefore look at the outcome on their next line.
    child<QPushButton>(dialog, "btn_login")->click();
}

// The process id written into a lock file; 0 when there is none.
qint64 lockOwner(const QString &path)
{
    // This object does not try to take the lock, so its destruction leaves the file and its real
    // owner alone.
    QLockFile lock(path);
    qint64 pid = 0;
    QString host;
    QString application;
    // getLockInfo fails when the file is missing or cannot be read. That gives 0, which equals no
    // running process's id, so a test can poll this until the expected owner appears.
    return lock.getLockInfo(&pid, &host, &application) ? pid : 0;
}

// The visible main window, if one is shown.
MainWindow *shownMainWindow()
{
    // The top-level widgets include hidden ones. Start-up may build the main window hidden while
    // the login shows, so finding a MainWindow is not enough and its visibility is tested too.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *window = qobject_cast<MainWindow *>(widget); window && window->isVisible())
            return window;
    }
    return nullptr;
}

// Polls for the main window while a start-up runs: once it shows, seen runs
// on it (and ends the session).
void whenMainWindowShown(QTimer &poll, const std::function<void(MainWindow *)> &seen)
{
    // The timer is captured by reference and is also the sender, so the connection ends with it.
    // The callback is copied, since the caller's function object may be a temporary that is gone
    // by the first tick.
    QObject::connect(&poll, &QTimer::timeout, [&poll, seen] {
        MainWindow *window = shownMainWindow();
        if (!window)
            return;
        // The timer is stopped before seen runs. A callback that waits or opens a dialog spins an
        // event loop, where a timer still running would call seen again from within itself.
        poll.stop();
        seen(window);
    });
    // Ticks arrive only while an event loop runs. Starting the timer before runCorvaneStartup is
    // therefore fine: nothing happens until start-up processes events.
    poll.start(10);
}

// As whenMainWindowShown; the window is then left through its quit button.
void quitMainWindowOnceShown(QTimer &poll, const std::function<void(MainWindow *)> &seen)
{
    whenMainWindowShown(poll, [seen](MainWindow *window) {
        seen(window);
        // The click follows even when seen gave up early with a return, so a failed step inside a
        // callback still ends the session and lets runCorvaneStartup return to the checks.
        child<QPushButton>(window, "quitBtn")->click();
    });
}

// One line per widget of the page that the operator can see, in order: its
// kind, name and enabled state and what it shows (texts, checks, current
// items and every row of a table with its selection).
QStringList seenOnPage(QWidget *page)
{
    QStringList seen;
    for (QWidget *widget : page->findChildren<QWidget *>()) {
        // isVisibleTo asks whether the widget would show if the page did. What lies on a tab not
        // picked is left out, so seenAfter goes through the tabs one by one.
        if (!widget->isVisibleTo(page))
            continue;
        QString line = QStringLiteral("%1 %2%3:")
                           .arg(QLatin1String(widget->metaObject()->className()), widget->objectName(),
                               widget->isEnabled() ? QString() : QStringLiteral(" (disabled)"));
        // A widget of a kind not listed in this chain still gets its line with class, name and
        // enabled state, so a difference in the page's make-up shows in the comparison even
        // without content.
        if (auto *label = qobject_cast<QLabel *>(widget)) {
            line += label->text();
        } else if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
            line += button->text() + (button->isChecked() ? QStringLiteral(" (checked)") : QString());
        } else if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
            line += edit->text();
        } else if (auto *combo = qobject_cast<QComboBox *>(widget)) {
            // The number of entries is added because two lists may show the same current text and
            // still differ. A box showing "1" with two entries gives "1 of 2".
            line += QStringLiteral("%1 of %2").arg(combo->currentText()).arg(combo->count());
        } else if (auto *tabs = qobject_cast<QTabWidget *>(widget)) {
            line += QString::number(tabs->currentIndex());
        } else if (auto *view = qobject_cast<QAbstractItemView *>(widget); view && view->model()) {
            const QAbstractItemModel *model = view->model();
            for (int row = 0; row < model->rowCount(); ++row) {
                QStringList cells;
                // Cells are read from the model, not from the painted view, so rows scrolled out
                // of sight are compared as well.
                for (int column = 0; column < model->columnCount(); ++column)
                    cells << model->index(row, column).data().toString();
                // isRowSelected holds only when the whole row is selected. The selection model is
                // tested first because a view may have none.
                const bool selected = view->selectionModel() && view->selectionModel()->isRowSelected(row, {});
                // Each row goes on a line of its own: a selected row with the cells A and B adds
                // "A|B (selected)", indented by two blanks, below the view's line.
                line += QStringLiteral("\n  %1%2").arg(cells.join(QLatin1Char('|')), selected ? " (selected)" : "");
            }
        }
        seen << line;
    }
    return seen;
}

} // namespace

// QTest runs the private slots as tests, in the order they are declared. A slot ending in _data
// fills the table for the slot of the same name, which then runs once per row, with cleanup after
// each run.
class TestShell : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void secondInstanceExitsAndStaleLockIsTakenOver();
    void programFilesAreForItsUserOnly();
    void programFolderThatCannotBeWrittenIsNamed_data();
    void programFolderThatCannotBeWrittenIsNamed();
    void startupWarnsAndEndsWhenLoginIsLeft();
    void startupLogsInAndRunsMainWindowUntilQuit_data();
    void startupLogsInAndRunsMainWindowUntilQuit();
    void firstStartWarnsOfAFailedTableBeforeTheLogin_data();
    void firstStartWarnsOfAFailedTableBeforeTheLogin();
    void startupTellsOfDatabaseUpdates_data();
    void startupTellsOfDatabaseUpdates();
    void analyzerLinkWaitsForTheLogin();
    void quitLeavesNoStoredResultToReadAgain();
    void lisConnectedDuringTheLoginIsShown_data();
    void lisConnectedDuringTheLoginIsShown();
    void initialPasswordMustBeChangedBeforeUse_data();
    void initialPasswordMustBeChangedBeforeUse();
    void qcFileShownLastIsKeptWhenTheSessionEnds_data();
    void qcFileShownLastIsKeptWhenTheSessionEnds();
    void quitInTheMiddleOfASendEndsIt();

    void loginChecksNameAndPassword();
    void textContexts_data();
    void textContexts();
    void navigateGeometry_data();
    void navigateGeometry();

    void statusBarShowsUserDeviceAndVersion();
    void hubSignalsUpdateLinksAndShowMessages();
    void oneNoticePerSend_data();
    void oneNoticePerSend();
    void sendReportFitsItsBox_data();
    void sendReportFitsItsBox();
    void switchingPagesLeavesThenEnters();
    void changeUserKeepsOldUserWhenLeft();
    void deviceTypeChangeRewritesShownParameters_data();
    void deviceTypeChangeRewritesShownParameters();
    void deviceTypeChangeKeepsCacheWhenTableFails();
    void pageBuiltLateShowsAsBuiltEarly_data();
    void pageBuiltLateShowsAsBuiltEarly();
    void mainWindowLooksAsBound();
    void navigationJoinSitsUnderEachButton_data();
    void navigationJoinSitsUnderEachButton();

private:
    // A program folder whose LIS server takes a port of the system's choosing.
    void makeProgramDir();
    // The same, with the analyzer link pointed at analyzer (made to listen
    // on a port of the system's choosing) and a fresh hub whose first login
    // is "admin" with that password.
    void makeProgramDirLinkedTo(QTcpServer &analyzer, const QByteArray &adminPassword);
    // Both databases open, two users seeded, the settings loaded and "tech"
    // the current user.
    void openHub();
    // Looked up on each call and not kept in a member, because tests reset the hub midway and a
    // kept pointer would still refer to the one before the reset.
    SingletonManager *hub() const { return SingletonManager::instance(); }
    // What a page shows, with each of its tabs, in a main window on a fresh
    // hub (openHub and one L-J file) after events on the Sample page: the
    // page either built with the window or first built to be shown.
    void seenAfter(const QStringList &events, int page, bool builtEarly, QStringList &seen);

    // Owns the temporary program folder. It is null until makeProgramDir runs and again after
    // cleanup or seenAfter. The databases, settings and lock file of a test live in it, so it has
    // to outlast the hub.
    std::unique_ptr<TestProgramDir> m_dir;
};

void TestShell::initTestCase()
{
    // The resources are registered first, because the style sheet in the next line is read from
    // them.
    initCorvaneResources();
    qApp->setStyleSheet(QStringLiteral("file:///:/resource/public.qss"));
}

void TestShell::cleanup()
{
    // A password left in the environment would give the next test's administrator that password.
    // initialPasswordMustBeChangedBeforeUse sets none and needs the variable to be absent.
    qunsetenv(UserTable::AdminPasswordVariable);
    // The hub goes before the folder, since the database files it works on lie inside that folder.
    SingletonManager::resetForTests();
    m_dir.reset();
}

void TestShell::makeProgramDir()
{
    m_dir = std::make_unique<TestProgramDir>();
    QVERIFY(m_dir->isValid());
    // This comes after the folder is made and before a test resets the hub, so that the fresh hub
    // starts with the port setting in place.
    QVERIFY(useSystemPickedLisPort());
}

void TestShell::makeProgramDirLinkedTo(QTcpServer &analyzer, const QByteArray &adminPassword)
{
    // With port 0 the system picks a free port, which serverPort() knows only once listen has
    // succeeded. So the analyzer listens before its address is written into the settings below.
    QVERIFY(analyzer.listen(QHostAddress::LocalHost, 0));
    makeProgramDir();
    const QString settingsFile = QString::fromLatin1(SettingFile::FileName);
    QVERIFY(SettingFile::writeValue(settingsFile, "LISSetting/ServerIP", "127.0.0.1"));
    QVERIFY(SettingFile::writeValue(settingsFile, "LISSetting/ServerPort", QString::number(analyzer.serverPort())));
    qputenv(UserTable::AdminPasswordVariable, adminPassword);
    // The reset comes last: a hub made before the settings were written could still hold the old
    // link address.
    SingletonManager::resetForTests();
}

void TestShell::openHub()
{
    // The steps build on one another: the folder for the database files, a fresh hub, the tables,
    // the users in them, and then the settings, which read those users.
    makeProgramDir();
    SingletonManager::resetForTests();
    QVERIFY(hub()->database()->initBaseDatabase());
    QVERIFY(hub()->database()->initLogDatabase());
    QVERIFY(seedUser(QStringLiteral("tech"), QStringLiteral("Lab Tech"), QStringLiteral("Tech pass")));
    QVERIFY(seedUser(QStringLiteral("chief"), QStringLiteral("Chief"), QStringLiteral("chief1")));
    // Loaded after the two users are inserted, because the loop below looks for "tech" in the list
    // of users that the settings hold.
    hub()->settings()->loadSettings();
    for (const UserInfo &user : hub()->settings()->users()) {
        // setCurrentUser takes the row's ID, which the insert did not choose, so it is looked up
        // by the login name.
        if (user.UserID == QLatin1String("tech"))
            hub()->settings()->setCurrentUser(user.ID);
    }
    // If "tech" was not in the list, the loop above changed nothing and ended silently. This check
    // turns that into a failure here and not in a later test step.
    QCOMPARE(hub()->settings()->currentUser().UserID, QStringLiteral("tech"));
}

void TestShell::secondInstanceExitsAndStaleLockIsTakenOver()
{
    makeProgramDir();
    const QString lockPath = SingleInstance::lockFilePath(QStringLiteral("Corvane"));
    // Pins the place of the lock file, since the waits below would otherwise look at a path that
    // the started programs do not use.
    QCOMPARE(lockPath, m_dir->filePath("/Corvane.lock"));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A started process does not share this one's program folder setting. The environment variable
    // gives it the test folder.
    env.insert(QStringLiteral("CORVANE_PROGRAM_DIR"), m_dir->path());
    auto start = [&env](QProcess &process) {
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral(CORVANE_BINARY), QStringList());
        return process.waitForStarted(10000);
    };

    // The first instance takes the lock and waits at the login.
    QProcess first;
    QVERIFY(start(first));
    // The wait is for the process id inside the lock file, not for the file's existence, so it
    // ends only when this very process holds the lock.
    QTRY_COMPARE_WITH_TIMEOUT(lockOwner(lockPath), first.processId(), 30000);

    QProcess second;
    QVERIFY(start(second));
    QVERIFY(second.waitForFinished(30000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 255); // -1 as a process exit status
    QCOMPARE(first.state(), QProcess::Running);
    // The refused start must not have touched the lock: the first process still runs and still
    // owns it.
    QCOMPARE(lockOwner(lockPath), first.processId());

    // A crash leaves the lock file behind; the next start takes it over.
    first.kill();
    // Waiting also reaps the killed process. Until then its process id still exists, and the lock
    // could look as if its owner were alive when the third instance starts.
    QVERIFY(first.waitForFinished(10000));
    // kill() gives the program no chance to clean up, so the file is still there. Without it, the
    // third start would meet no stale lock and prove nothing.
    QVERIFY(QFile::exists(lockPath));

    QProcess third;
    QVERIFY(start(third));
    QTRY_COMPARE_WITH_TIMEOUT(lockOwner(lockPath), third.processId(), 30000);
    QCOMPARE(third.state(), QProcess::Running);
    third.kill();
    QVERIFY(third.waitForFinished(10000));
}

void TestShell::programFilesAreForItsUserOnly()
{
    makeProgramDir();
    // What an earlier start left readable by every local user.
    const QStringList written
        = {"/base_20240101_101010.db", "/data/20240101101010_1.txt", "/log/20240101", "/spool/receive-1.spool.unread"};
    for (const QString &relative : written) {
        // Makes the parent folder where there is none yet. For an entry directly in the program
        // folder, mkpath finds the folder existing and still succeeds.
        QVERIFY(QDir().mkpath(QFileInfo(m_dir->filePath(relative)).path()));
        QFile file(m_dir->filePath(relative));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // Kept apart from the files above because its mode is expected to stay at 0644, while theirs
    // are expected to be narrowed to 0600.
    QFile translation(m_dir->filePath("/language.qm"));
    QVERIFY(translation.open(QIODevice::WriteOnly));
    const QStringList opened = QStringList(written) << "/data"
                                                    << "/log"
                                                    << "/spool"
                                                    << "/config"
                                                    << "/config/setting.ini"
                                                    << "/language.qm";
    // The modes are set explicitly, since those of newly made files depend on the umask of whoever
    // runs the tests. Folders get 0755 and files 0644, readable by everyone on the machine.
    for (const QString &relative : opened)
        QVERIFY(::chmod(QFile::encodeName(m_dir->filePath(relative)).constData(),
                    QFileInfo(m_dir->filePath(relative)).isDir() ? 0755 : 0644)
            == 0);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("CORVANE_PROGRAM_DIR"), m_dir->path());
    QProcess program;
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QStringLiteral(CORVANE_BINARY), QStringList());
    QVERIFY(program.waitForStarted(10000));
    // Both databases exist once the program waits at the login.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(m_dir->filePath("/log.db")), 30000);
    // Holds three groups: files the program makes itself, such as base.db and the lock; files and
    // folders that were opened up above and must be narrowed; and shipped files that keep their
    // mode.
    const QList<QPair<QString, int>> expected
        = {{"/base.db", 0600}, {"/log.db", 0600}, {"/Corvane.lock", 0600}, {"/base_20240101_101010.db", 0600},
            {"/config", 0700}, {"/config/setting.ini", 0600}, {"/data", 0700}, {"/data/20240101101010_1.txt", 0600},
            {"/log", 0700}, {"/log/20240101", 0600}, {"/spool", 0700}, {"/spool/receive-1.spool.unread", 0600},
            // Shipped files stay as installed.
            {"/language.qm", 0644}, {"/initSql/BaseDB/E_User.sql", 0644}};
    for (const auto &entry : expected) {
        struct stat status = {};
        QVERIFY2(
            ::stat(QFile::encodeName(m_dir->filePath(entry.first)).constData(), &status) == 0, qPrintable(entry.first));
        // The path is part of both texts, so a failure names the entry. Masking with 0777 drops
        // the file type: a folder with mode 0700 compares as "/config 700", written in octal.
        QCOMPARE(entry.first + " " + QString::number(status.st_mode & 0777, 8),
            entry.first + " " + QString::number(entry.second, 8));
    }
    // The program waits at its login and would not end by itself.
    program.kill();
    QVERIFY(program.waitForFinished(10000));
}

void TestShell::programFolderThatCannotBeWrittenIsNamed_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("a folder that can be written") << 0;
    QTest::newRow("a file in place of the folder") << 1;
    QTest::newRow("a read-only file system") << 2;
}

// A program folder that cannot be written is said at start-up, with its
// path, before the instance lock: the administrator's account (as the tests
// run) writes a folder whatever its permission bits say, so the folders here
// are ones nobody can write.
void TestShell::programFolderThatCannotBeWrittenIsNamed()
{
    QFETCH(int, kind);
    makeProgramDir();
    QString folder = m_dir->path();
    // Takes the mount away again on whichever path the test leaves, also after a failed check,
    // which returns from the function at once. It runs before cleanup removes the folder that
    // holds the mount point.
    struct Unmount
    {
        QString path;
        ~Unmount()
        {
            if (!path.isEmpty())
                QProcess::execute(QStringLiteral("umount"), {path});
        }
    } unmount;
    if (kind == 1) {
        // A regular file stands where the folder should be, so nothing can be created beneath it,
        // whatever the account.
        folder = m_dir->filePath("/program");
        QFile file(folder);
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else if (kind == 2) {
        folder = m_dir->filePath("/program");
        QVERIFY(QDir().mkpath(folder));
        QProcess mount;
        mount.start(QStringLiteral("mount"),
            {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"), QStringLiteral("ro,size=64k"),
                QStringLiteral("tmpfs"), folder});
        // Mounting needs rights that the test run may lack. The test is then skipped, and
        // unmount.path is still empty, so no unmount is tried.
        if (!mount.waitForFinished(10000) || mount.exitStatus() != QProcess::NormalExit || mount.exitCode() != 0)
            QSKIP("a read-only file system cannot be mounted here");
        unmount.path = folder;
    }
    // Points the program folder at the prepared place for the call below; the path is set back to
    // the test folder afterwards.
    setProgramDir(folder);

    DialogAnswerer answerer({QMessageBox::Ok});
    // The warning opens inside this call, so the answerer has to exist before it. Only kind 0 is a
    // folder that can be written.
    QCOMPARE(programDirWritable(), kind == 0);
    setProgramDir(m_dir->path());
    if (kind == 0) {
        QCOMPARE(answerer.shownCount(), 0);
        // The probe leaves nothing behind.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("probe")), QStringList());
        return;
    }
    QCOMPARE(answerer.texts(), QStringList({QStringLiteral("The program folder cannot be written: ") + folder}));
    QCOMPARE(answerer.titles(), QStringList({QStringLiteral("Attention")}));
}

void TestShell::startupWarnsAndEndsWhenLoginIsLeft()
{
    makeProgramDir();
    // A folder where the base database file should be: it cannot be opened.
    QVERIFY(QDir().mkpath(m_dir->filePath("/base.db")));
    // The obstacle is in place before the fresh hub is made, so this start-up meets it when it
    // first opens the database.
    SingletonManager::resetForTests();

    // The answers are used in the order the dialogs show: Ok for the warning, then Rejected for
    // the login.
    DialogAnswerer answerer({QMessageBox::Ok, QDialog::Rejected});
    QCOMPARE(runCorvaneStartup(), 0);
    // The order of the texts is checked along with their wording: the operator is told of the
    // failure before being asked to log in.
    QCOMPARE(answerer.texts(), QStringList({"init base database failed!", "Corvane Application"}));
    QCOMPARE(answerer.titles().first(), QStringLiteral("Attention"));
    QVERIFY(!shownMainWindow());
    QCOMPARE(hub()->settings()->currentUser().UserID, QString());
}

void TestShell::startupLogsInAndRunsMainWindowUntilQuit_data()
{
    QTest::addColumn<bool>("typingTakesAWhile");
    QTest::newRow("login answered at once") << false;
    QTest::newRow("login answered once the window is built") << true;
}

void TestShell::startupLogsInAndRunsMainWindowUntilQuit()
{
    QFETCH(bool, typingTakesAWhile);
    makeProgramDir();
    SingletonManager::resetForTests();

    // While the login waits for the operator the main window is built, but
    // hidden, without a user and without a page entered; the login then opens
    // that window.
    MainWindow *built = nullptr;
    // This text and the -2 below are values the window does not give. A callback that did not run
    // leaves them in place, and the comparisons with an empty name and page -1 then fail.
    QString builtUser = QStringLiteral("(none)");
    int builtPage = -2;
    auto hiddenMainWindow = [] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *window = qobject_cast<MainWindow *>(widget); window && !window->isVisible())
                return window;
        }
        // The cast gives both returns of the lambda the same type, which its deduced return type
        // requires.
        return static_cast<MainWindow *>(nullptr);
    };

    // The login with the administrator account that start-up creates in an
    // empty user table, its password given by the environment: nothing more
    // is asked.
    qputenv(UserTable::AdminPasswordVariable, "Start 1-up");
    DialogAnswerer answerer;
    answerer.answerWith([&](QWidget *dialog) {
        // The wait runs the event loop while the login is open, which gives start-up the chance to
        // build the window. In the other row the login is answered at once, without looking for
        // that window.
        if (typingTakesAWhile && QTest::qWaitFor([&] { return hiddenMainWindow() != nullptr; }, 10000)) {
            built = hiddenMainWindow();
            builtUser = labelText(built, "label_userName");
            // Read before logging in. An entered index of -1 means that no page has been entered
            // yet, although the window and its stack exist.
            builtPage = child<ComStackWgt>(built, "stackedWidget")->enteredIndex();
        }
        logIn(dialog, QStringLiteral("admin"), QStringLiteral("Start 1-up"));
        return int(QDialog::Accepted);
    });

    // What the window shows is copied out while it is open, because the checks run after
    // runCorvaneStartup has returned and the window has been left.
    QString shownUser;
    QString shownVersion;
    int shownPage = -2;
    MainWindow *shown = nullptr;
    QTimer poll;
    quitMainWindowOnceShown(poll, [&](MainWindow *window) {
        shown = window;
        shownUser = labelText(window, "label_userName");
        shownVersion = labelText(window, "label_version");
        shownPage = window->currentPageIndex();
    });

    QCOMPARE(runCorvaneStartup(), 0);
    QCOMPARE(answerer.texts(), QStringList({"Corvane Application"}));
    QCOMPARE(shownUser, QStringLiteral("admin"));
    QCOMPARE(shownVersion, QStringLiteral("Version:1.0.1.7"));
    QCOMPARE(shownPage, int(MainWindow::SamplePage));
    QCOMPARE(hub()->settings()->currentUser().UserID, QStringLiteral("admin"));
    QVERIFY(!shownMainWindow());
    if (typingTakesAWhile) {
        QVERIFY(built);
        // The two pointers are only compared, not followed, so it does not matter whether the
        // window still exists. Equality shows that the login opened the window built earlier and
        // no second one.
        QCOMPARE(shown, built);
        QCOMPARE(builtUser, QString());
        QCOMPARE(builtPage, -1);
    }
}

void TestShell::firstStartWarnsOfAFailedTableBeforeTheLogin_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("warning");
    QTest::addColumn<bool>("admitted");
    // E_UserGroup comes after E_User: the account table exists, the database
    // is still not made.
    QTest::newRow("base table fails: nobody admitted") << "/initSql/BaseDB/E_UserGroup.sql"
                                                       << "init base database failed!" << false;
    QTest::newRow("log table fails: the administrator admitted") << "/initSql/LogDB/E_LogPara.sql"
                                                                 << "init log database failed!" << true;
}

void TestShell::firstStartWarnsOfAFailedTableBeforeTheLogin()
{
    QFETCH(QString, script);
    QFETCH(QString, warning);
    QFETCH(bool, admitted);
    // A fresh program folder, so a first start, with one script that fails.
    makeProgramDir();
    QFile broken(m_dir->filePath(script));
    QVERIFY(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The statement lacks a table name, so the database refuses it. The truncation above makes it
    // the whole content of the script.
    QVERIFY(broken.write("create table;") > 0);
    // Closing writes the text out, so start-up finds the broken script and not an empty file.
    broken.close();
    SingletonManager::resetForTests();

    qputenv(UserTable::AdminPasswordVariable, "First 3-start");
    // The first answer is for the warning. The login comes second and gets the callback added
    // below.
    DialogAnswerer answerer({QMessageBox::Ok});
    answerer.answerWith([](QWidget *login) {
        logIn(login, QStringLiteral("admin"), QStringLiteral("First 3-start"));
        return int(QDialog::Rejected); // "Exit" when still open
    });
    bool mainWindowShown = false;
    QTimer poll;
    quitMainWindowOnceShown(poll, [&](MainWindow *) { mainWindowShown = true; });

    QCOMPARE(runCorvaneStartup(), 0);
    QStringList expected = {warning, "Corvane Application"};
    // With the base database not made, the right name and password are refused too, which shows as
    // a third dialog after the login.
    if (!admitted)
        expected << "Please check the name or password and try again";
    QCOMPARE(answerer.texts(), expected);
    QCOMPARE(mainWindowShown, admitted);
    QCOMPARE(hub()->settings()->currentUser().UserID, admitted ? QStringLiteral("admin") : QString());
}

namespace {
// The indexes of a base database with their definitions.
QStringList indexDefinitions(QSqlDatabase db)
{
    QStringList indexes;
    QSqlQuery query(db);
    // Indexes that SQLite makes by itself for unique or primary keys have no sql text and are left
    // out. Ordering by name makes two lists comparable whatever order the indexes were built in.
    query.exec(QStringLiteral("select sql from sqlite_master where type = 'index' and sql is not null order by name"));
    while (query.next())
        indexes << query.value(0).toString();
    return indexes;
}

// Notes what the start-up's update notice shows when it first paints, and
// the base database's indexes at that moment.
class UpdateNoticeWatch : public QObject
{
public:
    explicit UpdateNoticeWatch(const QString &baseFile)
    {
        // A connection of its own, so the watch does not depend on the one start-up opens and sees
        // what is in the file. addDatabase does not open it; that happens when
        // QSqlDatabase::database first asks for it.
        QSqlDatabase probe = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("Probe"));
        probe.setDatabaseName(baseFile);
        // A filter on the application object sees the events of the widgets in this thread. The
        // notice can thus be caught although it does not exist yet and start-up hands out no
        // pointer to it.
        qApp->installEventFilter(this);
    }
    ~UpdateNoticeWatch() override { qApp->removeEventFilter(this); }
    Q_DISABLE_COPY_MOVE(UpdateNoticeWatch)

    int paintedCount = 0;
    // Both lists are filled at the first paint and stay empty when the notice was not painted.
    QStringList textsAtPaint;
    QStringList indexesAtPaint;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->objectName() == QLatin1String("databaseUpdateNotice")) {
            // Later paints are counted but not recorded, since the indexes may have been built by
            // then.
            if (++paintedCount == 1) {
                for (const QLabel *label : watched->findChildren<QLabel *>())
                    textsAtPaint << label->text();
                // The filter runs before the notice handles its paint event. If the list read here
                // still equals the changed one, the work had not begun when the notice came up.
                indexesAtPaint = indexDefinitions(QSqlDatabase::database(QStringLiteral("Probe")));
            }
        }
        // The base class lets the event through, so the notice paints as it would without the
        // watch.
        return QObject::eventFilter(watched, event);
    }
};

bool updateNoticeVisible()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String("databaseUpdateNotice") && widget->isVisible())
            return true;
    }
    return false;
}
} // namespace

void TestShell::startupTellsOfDatabaseUpdates_data()
{
    QTest::addColumn<QStringList>("changes"); // made to the base database before the start
    QTest::addColumn<bool>("told");

    QTest::newRow("nothing to build") << QStringList() << false;
    QTest::newRow("an index missing") << QStringList {"DROP INDEX E_Sample_OperateTime"} << true;
    // The name exists, so a check by name alone would find nothing to do. The test expects the
    // differing definition to be noticed and the index rebuilt.
    QTest::newRow("an index of another definition")
        << QStringList {"DROP INDEX E_Sample_Name", "CREATE INDEX E_Sample_Name ON E_Sample (Name)"} << true;
}

// When start-up has indexes to build on the base database, which takes
// seconds on a large one, a window says so: painted before the work begins,
// closed before the login shows. With nothing to build nothing is shown.
void TestShell::startupTellsOfDatabaseUpdates()
{
    QFETCH(QStringList, changes);
    QFETCH(bool, told);
    makeProgramDir();
    SingletonManager::resetForTests();
    // A first run builds the tables and indexes as they should be. The list taken from it is what
    // start-up must arrive at in each row.
    QVERIFY(hub()->database()->initBaseDatabase());
    QSqlDatabase db = Manager_DataBase::getDatabase(BASE_DATABASE);
    const QStringList made = indexDefinitions(db);
    for (const QString &change : qAsConst(changes))
        QVERIFY(QSqlQuery(db).exec(change));
    const QStringList changed = indexDefinitions(db);
    // Lets go of the handle, because a connection still held by a QSqlDatabase object cannot be
    // removed without Qt warning that it is in use.
    db = QSqlDatabase();
    SingletonManager::resetForTests();
    // With the hub reset and the connections gone, start-up opens the changed file afresh, as a
    // new run of the program would.
    removeTestConnections();

    // Starts as true, so the final check also fails if the login never showed and the callback did
    // not run.
    bool noticeAtLogin = true;
    DialogAnswerer answerer;
    answerer.answerWith([&noticeAtLogin](QWidget *) {
        noticeAtLogin = updateNoticeVisible();
        return int(QDialog::Rejected);
    });
    {
        // The inner block ends the watch, and with it the event filter, before the connection
        // named Probe is removed below.
        UpdateNoticeWatch watch(m_dir->filePath("/base.db"));
        QCOMPARE(runCorvaneStartup(), 0);
        // Holds in both directions: a notice with nothing to build fails the test just as a
        // missing one does.
        QCOMPARE(watch.paintedCount > 0, told);
        if (told) {
            QCOMPARE(watch.textsAtPaint, QStringList({"Attention", "Updating the database, please wait..."}));
            QCOMPARE(watch.indexesAtPaint, changed);
        }
        // Checked in each row: after start-up the definitions are those of a new database, whether
        // one was missing, differed or was right all along.
        QCOMPARE(indexDefinitions(QSqlDatabase::database(QStringLiteral("Probe"))), made);
    }
    removeTestConnections({QStringLiteral("Probe")});
    QCOMPARE(answerer.texts(), QStringList({"Corvane Application"}));
    QVERIFY(!noticeAtLogin);
}

void TestShell::analyzerLinkWaitsForTheLogin()
{
    // The analyzer software listens on a port the settings name.
    QTcpServer analyzer;
    makeProgramDirLinkedTo(analyzer, "Link wait 2");
    // Asking for the hub here creates the one that start-up then uses, so the spy is in place
    // before start-up can make a link attempt.
    QSignalSpy attempts(hub()->lisMonitor(), &LisMonitor::sig_connectToTcpServer);

    // While the login shows: no attempt made, none due, no connection.
    int attemptsAtLogin = -1;
    // This value and its neighbours start as the opposite of what is expected, so the checks fail
    // if the callback did not run.
    bool timerAtLogin = true;
    bool connectedAtLogin = true;
    DialogAnswerer answerer;
    answerer.answerWith([&](QWidget *dialog) {
        attemptsAtLogin = attempts.count();
        timerAtLogin = hub()->lisMonitor()->reconnectTimerActive();
        connectedAtLogin = analyzer.hasPendingConnections();
        logIn(dialog, QStringLiteral("admin"), QStringLiteral("Link wait 2"));
        return int(QDialog::Accepted);
    });

    // After it, the link comes up with the first tick; the main window is
    // left once it has (or after a generous wait, failing below).
    bool connectedAfterLogin = false;
    QElapsedTimer waited;
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [&] {
        MainWindow *window = shownMainWindow();
        if (!window)
            return;
        // The time is taken from the first tick that finds the window, so a slow start-up does not
        // use up the 30 seconds allowed for the link.
        if (!waited.isValid())
            waited.start();
        connectedAfterLogin = analyzer.hasPendingConnections();
        // The window is left after the time limit too. Otherwise a link that does not come up
        // would keep runCorvaneStartup from returning, and the test would hang instead of failing.
        if (connectedAfterLogin || waited.elapsed() > 30000) {
            poll.stop();
            child<QPushButton>(window, "quitBtn")->click();
        }
    });
    poll.start(20);

    QCOMPARE(runCorvaneStartup(), 0);
    // The login was the one dialog of the session, so the link coming up is not announced by a
    // message.
    QCOMPARE(answerer.shownCount(), 1);
    QCOMPARE(attemptsAtLogin, 0);
    QVERIFY(!timerAtLogin);
    QVERIFY(!connectedAtLogin);
    QVERIFY(connectedAfterLogin);
}

void TestShell::quitLeavesNoStoredResultToReadAgain()
{
    QTcpServer analyzer;
    makeProgramDirLinkedTo(analyzer, "Spool quit 5");
    DialogAnswerer answerer;
    answerer.answerWith([](QWidget *dialog) {
        logIn(dialog, QStringLiteral("admin"), QStringLiteral("Spool quit 5"));
        return int(QDialog::Accepted);
    });

    // Once the link is up the analyzer sends a result; the window is left
    // once it was stored (or after a generous wait, failing below).
    std::unique_ptr<QTcpSocket> link;
    QByteArray answers;
    int stored = 0;
    QElapsedTimer waited;
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [&] {
        MainWindow *window = shownMainWindow();
        if (!window)
            return;
        if (!waited.isValid())
            waited.start();
        // The first pending connection is taken once and its result sent once. Without the test of
        // link, a reconnect would send a second result.
        if (!link && analyzer.hasPendingConnections()) {
            // The socket handed out is a child of the server, and the pointer owns it as well. As
            // link is declared after analyzer, it is destroyed first and takes itself off the
            // server's list, so it is not deleted twice.
            link.reset(analyzer.nextPendingConnection());
            LisClient builder;
            SampleData sample = fullSample();
            // The result has to carry the kind of the configured device: 3 goes with RV-27 and 5
            // with RV-64Z. A result of the other kind is one the program reports as not matching
            // the device.
            sample.Result.Para.DeviceType = hub()->settings()->deviceType() == DEVICE_MODEL_RV27 ? 3 : 5;
            link->write(analyzerSampleMessage(builder, sample));
        }
        // The answer may arrive in pieces over several ticks, so what has come is added up and
        // searched after the session.
        if (link)
            answers += link->readAll();
        QSqlQuery count(Manager_DataBase::getDatabase(BASE_DATABASE));
        // A failed query gives -1, so it is not taken for an empty table; the polling then goes on
        // until the time limit.
        stored = count.exec("select count(*) from E_Sample") && count.next() ? count.value(0).toInt() : -1;
        if (stored == 1 || waited.elapsed() > 30000) {
            poll.stop();
            child<QPushButton>(window, "quitBtn")->click();
        }
    });
    poll.start(20);

    QCOMPARE(runCorvaneStartup(), 0);
    // In HL7 an MSA segment with AA is the acceptance of a message, and the carriage return before
    // it ends the preceding segment.
    QVERIFY2(answers.contains("\rMSA|AA|"), answers.constData());
    QCOMPARE(stored, 1);
    // The result was stored: the next start has nothing to read again.
    QCOMPARE(QDir(m_dir->filePath("/spool")).entryList(QDir::Files), QStringList());
}

void TestShell::lisConnectedDuringTheLoginIsShown_data()
{
    QTest::addColumn<bool>("leaves");
    QTest::addColumn<QString>("shown");
    QTest::newRow("stays connected") << false << "127.0.0.1";
    QTest::newRow("connected and left") << true << "";
}

void TestShell::lisConnectedDuringTheLoginIsShown()
{
    QFETCH(bool, leaves);
    QFETCH(QString, shown);
    makeProgramDir();
    qputenv(UserTable::AdminPasswordVariable, "Lis host 3");
    SingletonManager::resetForTests();
    // Made after the reset, since a spy belongs to the hub it was connected to and would see
    // nothing of a later one.
    QSignalSpy states(hub(), &SingletonManager::sig_connectStateUpdate);

    // The LIS connects to the server (and leaves again) while the login
    // shows, before the main window exists.
    std::unique_ptr<LisPeer> lis;
    bool reported = false;
    DialogAnswerer answerer;
    answerer.answerWith([&](QWidget *dialog) {
        // The server already listens while the login shows, and its port is asked for here because
        // the system picked it.
        lis = std::make_unique<LisPeer>(hub()->lisMonitor()->serverListeningPort());
        // Waits for the first report before going on, so the connection falls within the login.
        // The report of the departure below is the second, which is why the counts are 1 and then
        // 2.
        reported = QTest::qWaitFor([&] { return states.count() == 1; }, 10000);
        if (leaves) {
            lis.reset();
            reported = reported && QTest::qWaitFor([&] { return states.count() == 2; }, 10000);
        }
        logIn(dialog, QStringLiteral("admin"), QStringLiteral("Lis host 3"));
        return int(QDialog::Accepted);
    });

    // Neither row expects this text, so a main window that did not show cannot pass for an empty
    // address.
    QString clientIp = QStringLiteral("(no main window)");
    QTimer poll;
    quitMainWindowOnceShown(poll, [&](MainWindow *window) { clientIp = labelText(window, "label_clientIP"); });
    QCOMPARE(runCorvaneStartup(), 0);
    QVERIFY(reported);
    QCOMPARE(states.count(), leaves ? 2 : 1);
    // The reports were made before the window was opened. It must show the latest state, so a LIS
    // that has left again gives an empty label and not its old address.
    QCOMPARE(clientIp, shown);
}

void TestShell::initialPasswordMustBeChangedBeforeUse_data()
{
    QTest::addColumn<bool>("change");
    QTest::newRow("change cancelled: login stays, nothing opened") << false;
    QTest::newRow("changed: main window, only the new password admits") << true;
}

void TestShell::initialPasswordMustBeChangedBeforeUse()
{
    QFETCH(bool, change);
    makeProgramDir();
    SingletonManager::resetForTests();

    // Start-up creates "admin" with the initial password; the login with it
    // asks for a new one before anything opens.
    bool oldPasswordAsked = true;
    bool loginOpenAfterCancel = false;
    DialogAnswerer answerer;
    answerer.answerWith([&](QWidget *login) {
        // The notice and the password dialog open inside this click. Their answers, queued below,
        // are used up while this callback is still running, and only then does the next line look
        // at the login.
        logIn(login, QStringLiteral("admin"), QStringLiteral("admin"));
        loginOpenAfterCancel = login->isVisible();
        return int(QDialog::Rejected); // "Exit" when still open
    });
    answerer.answer(QDialog::Accepted); // the notice
    answerer.answerWith([&](QWidget *dialog) {
        // Asked relative to the dialog, so it tells whether the field is part of the form shown.
        // The operator has just typed the old password at the login and is not asked for it again.
        oldPasswordAsked = child<QLineEdit>(dialog, "editOld")->isVisibleTo(dialog);
        if (!change) {
            child<QPushButton>(dialog, "btnCancel")->click();
            return int(QDialog::Rejected);
        }
        // The initial password again is refused, then a new one is taken.
        for (const QString &typed : {QStringLiteral("admin"), QStringLiteral("Fresh 7x")}) {
            // The first pass with "admin" brings up the refusal that is the fourth text expected
            // below, and the dialog stays open for the second pass.
            child<QLineEdit>(dialog, "editNew")->setText(typed);
            child<QLineEdit>(dialog, "editConfirm")->setText(typed);
            child<QPushButton>(dialog, "btnSave")->click();
        }
        return int(QDialog::Accepted);
    });

    bool mainWindowShown = false;
    QTimer poll;
    quitMainWindowOnceShown(poll, [&](MainWindow *) { mainWindowShown = true; });

    QCOMPARE(runCorvaneStartup(), 0);
    QStringList expected
        = {"Corvane Application", "The initial password must be changed before first use.", "Modify password"};
    if (change)
        expected << "The new password cannot be the initial password!";
    QCOMPARE(answerer.texts(), expected);
    QVERIFY(!oldPasswordAsked);
    QCOMPARE(mainWindowShown, change);
    // A login still open after the click means that it was not accepted: cancelling the change
    // counts as not being logged in.
    QCOMPARE(loginOpenAfterCancel, !change);
    QCOMPARE(hub()->settings()->currentUser().UserID, change ? QStringLiteral("admin") : QString());

    UserTable table(Manager_DataBase::getDatabase(BASE_DATABASE));
    UserInfo admitted;
    // Asked of the account table itself. After a cancelled change the initial password is still
    // the stored one; after a completed change it is refused and the new one admits.
    QCOMPARE(table.checkLogin(QStringLiteral("admin"), QStringLiteral("admin"), admitted), !change);
    QCOMPARE(table.checkLogin(QStringLiteral("admin"), QStringLiteral("Fresh 7x"), admitted), change);
}

void TestShell::qcFileShownLastIsKeptWhenTheSessionEnds_data()
{
    QTest::addColumn<QString>("ending");
    QTest::addColumn<bool>("qcShown");
    QTest::addColumn<QString>("kept");
    QTest::newRow("quit button") << "quit" << true << "2";
    QTest::newRow("main window closed") << "close" << true << "2";
    QTest::newRow("change of user") << "changeUser" << true << "2";
    QTest::newRow("QC page never shown") << "quit" << false << "1";
}

// The L-J file the QC page shows is kept for the next start however the
// session ends, also while the page is still showing; a page never shown
// changes nothing.
void TestShell::qcFileShownLastIsKeptWhenTheSessionEnds()
{
    QFETCH(QString, ending);
    QFETCH(bool, qcShown);
    QFETCH(QString, kept);
    makeProgramDir();
    // The setting starts at file 1, so a kept value of 2 can only come from the pick on the QC
    // page, and 1 shows that nothing was written over it.
    QVERIFY(SettingFile::writeValue(QString::fromLatin1(SettingFile::FileName), "QcLjSetting/FileNo", "1"));
    SingletonManager::resetForTests();
    qputenv(UserTable::AdminPasswordVariable, "Qc file 4-kept");
    // Rejected is the answer for dialogs without one of their own. In the row with the change of
    // user it leaves the second login.
    DialogAnswerer answerer({}, QDialog::Rejected);
    answerer.answerWith([](QWidget *dialog) {
        logIn(dialog, QStringLiteral("admin"), QStringLiteral("Qc file 4-kept"));
        return int(QDialog::Accepted);
    });

    // Files 1 and 2, file 2 picked on the QC page; the session ends in any
    // case, so that a failed step cannot leave the program running.
    bool picked = false;
    QString keptBeforeQuit;
    QTimer poll;
    whenMainWindowShown(poll, [&](MainWindow *window) {
        if (qcShown) {
            QcLjTable files(Manager_DataBase::getDatabase(BASE_DATABASE));
            QcLjInfo first = ljFile(1, {{PARA_WBC, {7.0, 0.5}}});
            QcLjInfo second = ljFile(2, {{PARA_WBC, {7.0, 0.5}}});
            if (files.insert(first) && files.insert(second)) {
                child<QToolButton>(window, "qcBtn")->click();
                auto *page = window->findChild<QcView *>();
                auto *shown = page ? page->findChild<QWidget *>(QStringLiteral("testWgt")) : nullptr;
                // Each lookup on the way to the selector is tested for null. A missing step leaves
                // picked false, which is checked after the session, and the code below still ends
                // the program.
                if (auto *selector = shown ? shown->findChild<QcFileInfoWgt *>() : nullptr) {
                    // Index 1 is the second entry of the list, which is file 2. The next line
                    // confirms that the page took it over.
                    child<QComboBox>(selector, "cbbFileNo")->setCurrentIndex(1);
                    picked = page->baseData()->currentFileNo == 2;
                }
            }
        }
        if (ending == QLatin1String("close")) {
            window->close();
            // The session is already ending, so the quit button further down must not be pressed
            // as well.
            return;
        }
        if (ending == QLatin1String("changeUser")) {
            child<QPushButton>(window, "cancellationBtn")->click(); // the login left with "Exit"
            // Read before the quit button is pressed, because quitting keeps the file number too
            // and would hide a change of user that did not.
            keptBeforeQuit = SettingFile::readQcLjFileNo();
        }
        child<QPushButton>(window, "quitBtn")->click();
    });

    QCOMPARE(runCorvaneStartup(), 0);
    QCOMPARE(picked, qcShown);
    if (ending == QLatin1String("changeUser"))
        QCOMPARE(keptBeforeQuit, kept);
    QCOMPARE(SettingFile::readQcLjFileNo(), kept);
}

void TestShell::quitInTheMiddleOfASendEndsIt()
{
    makeProgramDir();
    const QString settingsFile = QString::fromLatin1(SettingFile::FileName);
    QVERIFY(SettingFile::writeValue(settingsFile, "LISSetting/Ack", "1"));
    // Longer than the waits of up to 10 seconds in the callback, so the third sample is still
    // waiting for its answer when the program is left and has not timed out.
    QVERIFY(SettingFile::writeValue(settingsFile, "LISSetting/AckTimeout", "30"));
    qputenv(UserTable::AdminPasswordVariable, "Send quit 7");
    SingletonManager::resetForTests();
    DialogAnswerer answerer;
    answerer.answerWith([](QWidget *dialog) {
        logIn(dialog, QStringLiteral("admin"), QStringLiteral("Send quit 7"));
        return int(QDialog::Accepted);
    });

    // A LIS that takes the first two samples of five and keeps the third
    // waiting for its answer: the program is left then.
    std::unique_ptr<LisPeer> lis;
    auto marked = [] {
        QSqlQuery query(Manager_DataBase::getDatabase(BASE_DATABASE));
        // Ordered by Id, so the list follows the order in which the samples were inserted and can
        // be compared with S1, S2 directly.
        query.exec(QStringLiteral("select SampleNo from E_Sample where State & 4 order by Id"));
        QStringList numbers;
        while (query.next())
            numbers << query.value(0).toString();
        return numbers;
    };
    QStringList markedWhileSending;
    QTimer poll;
    quitMainWindowOnceShown(poll, [&](MainWindow *) {
        QList<SampleData> samples;
        SampleTable table(Manager_DataBase::getDatabase(BASE_DATABASE));
        for (int i = 1; i <= 5; ++i) {
            SampleData sample;
            sample.Info.SampleNo = QStringLiteral("S%1").arg(i);
            // The five samples are a minute apart, from 08:01 to 08:05.
            sample.Info.OperateTime = QDateTime(QDate(2024, 3, 1), QTime(8, i));
            if (!table.insert(sample.Info))
                return;
            samples << sample;
        }
        LisMonitor *monitor = hub()->lisMonitor();
        lis = std::make_unique<LisPeer>(monitor->serverListeningPort());
        lis->setAutoAck(true);
        lis->answerFirst(2);
        // The server must have counted the LIS before the send starts, or there would be nobody to
        // send to. Leaving early here keeps markedWhileSending empty, and the checks after the
        // session fail.
        if (!QTest::qWaitFor([monitor] { return monitor->server()->clientCount() == 1; }, 10000)
            || !monitor->sendSamples(samples))
            return;
        (void)QTest::qWaitFor([&] { return lis->messages().size() == 3 && marked().size() == 2; }, 10000);
        // Taken whether or not the wait succeeded. The comparison after the session decides, so a
        // time-out shows as a wrong list.
        markedWhileSending = marked();
    });

    QCOMPARE(runCorvaneStartup(), 0);
    // lis is set only after the five inserts succeeded, so this fails when the callback stopped
    // before that and protects the uses below.
    QVERIFY(lis);
    QCOMPARE(markedWhileSending, QStringList({"S1", "S2"}));
    // The links ended with the program: the LIS was let go, and no send job
    // outlived the application object its traffic log needs.
    QCOMPARE(hub()->lisMonitor()->serverListeningPort(), quint16(0));
    QTRY_COMPARE(lis->state(), QAbstractSocket::UnconnectedState);
    // Still three after the program has gone: S4 and S5 were not sent on the way out.
    QCOMPARE(lis->messages().size(), 3);
    // What the LIS took is marked, and nothing else.
    QCOMPARE(marked(), QStringList({"S1", "S2"}));
}

void TestShell::loginChecksNameAndPassword()
{
    openHub();
    LoginDialog dialog;
    dialog.show();
    QVERIFY(dialog.windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(child<QWidget>(&dialog, "baseDialogWgt")->height(), 40);
    QVERIFY(child<QWidget>(&dialog, "baseDialogContentWgt"));

    auto *name = child<QLineEdit>(&dialog, "lineEdit_name");
    auto *password = child<QLineEdit>(&dialog, "lineEdit_pwd");
    QCOMPARE(password->echoMode(), QLineEdit::Password);
    // Only letters and digits can be typed into the name.
    QTest::keyClicks(name, QStringLiteral("ch ie-f!"));
    // The blank, the hyphen and the exclamation mark were dropped from the keys typed, which
    // leaves "chief".
    QCOMPARE(name->text(), QStringLiteral("chief"));

    DialogAnswerer answerer;
    const QString failure = QStringLiteral("Please check the name or password and try again");
    // The password is compared as typed: blanks count, letter case counts.
    for (const QString &typed : {QStringLiteral("chief1 "), QStringLiteral("CHIEF1"), QString()}) {
        // The two typed variants each differ from "chief1" in one respect, a trailing blank or the
        // letter case; the last entry is an empty password.
        password->setText(typed);
        child<QPushButton>(&dialog, "btn_login")->click();
        QCOMPARE(answerer.lastText(), failure);
        QVERIFY(dialog.isVisible());
        QCOMPARE(name->text(), QStringLiteral("chief"));
        QCOMPARE(password->text(), typed);
        // A refused attempt leaves the user set by openHub in place, and the dialog keeps what was
        // typed.
        QCOMPARE(hub()->settings()->currentUser().UserID, QStringLiteral("tech"));
    }
    // The field labelled "User Name" holds the login name, not the user's name.
    logIn(&dialog, QStringLiteral("Chief"), QStringLiteral("chief1"));
    // Three refusals in the loop and this one make four.
    QCOMPARE(answerer.shownCount(), 4);
    QVERIFY(dialog.isVisible());

    QSignalSpy changed(hub()->settings(), &SettingInterface::currentUserChanged);
    logIn(&dialog, QStringLiteral("chief"), QStringLiteral("chief1"));
    // Still four: a successful login shows no message.
    QCOMPARE(answerer.shownCount(), 4);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(!dialog.isVisible());
    // One signal per login. Listeners such as the status bar would otherwise be updated more than
    // once for a single change.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(hub()->settings()->currentUser().UserID, QStringLiteral("chief"));
    QCOMPARE(hub()->settings()->currentUser().UserName, QStringLiteral("Chief"));
}

// The login dialog's and the main window's titles are named with their own
// class's context, like their forms' texts; the login failure message is set
// in code and carries the plain object context.
void TestShell::textContexts_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("expected");
    QTest::newRow("login title") << "login"
                                 << ""
                                 << "LoginDialog|Corvane Application";
    QTest::newRow("login caption") << "login"
                                   << "btn_login"
                                   << "LoginDialog|Login";
    QTest::newRow("login failure message") << "login"
                                           << "message"
                                           << "QObject|Please check the name or password and try again";
    QTest::newRow("main window title") << "main"
                                       << ""
                                       << "MainWindow|Corvane Application";
}

void TestShell::textContexts()
{
    QFETCH(QString, window);
    QFETCH(QString, object);
    QFETCH(QString, expected);
    openHub();
    // Made before the windows, since their texts are translated while they are being built. The
    // expected texts have the form context, bar, source text.
    ContextTranslator translator;
    if (window == "main") {
        MainWindow main;
        QCOMPARE(shownText(&main, object), expected);
        return;
    }
    LoginDialog dialog;
    if (object == "message") {
        DialogAnswerer answerer;
        logIn(&dialog, QStringLiteral("chief"), QStringLiteral("wrong"));
        QCOMPARE(answerer.lastText(), expected);
    } else {
        QCOMPARE(shownText(&dialog, object), expected);
    }
}

void TestShell::navigateGeometry_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QList<int>>("expected"); // item width, item height, inset, radius

    QTest::newRow("mode 0") << 0 << QList<int> {80, 64, 8, 13};
    QTest::newRow("mode 1") << 1 << QList<int> {200, 50, 8, 13};
    QTest::newRow("other mode keeps presets") << 7 << QList<int> {116, 50, 6, 0};
}

void TestShell::navigateGeometry()
{
    QFETCH(int, mode);
    QFETCH(QList<int>, expected);

    NavigateWgt strip;
    auto *layout = new QHBoxLayout(&strip);
    layout->setContentsMargins(4, 4, 4, 5);
    layout->setSpacing(4);
    strip.setMode(mode);

    NavigateGeometryInfo info;
    fillNavigateGeometry(&strip, info);
    // Taken from the layout, in the order top, left, right, bottom, spacing. Only the bottom
    // margin, 5, differs, so a mix-up with another side would show.
    QCOMPARE(QList<int>({info.Top, info.Left, info.Right, info.Bottom, info.Spacing}), QList<int>({4, 4, 4, 5, 4}));
    QCOMPARE(QList<int>({info.ItemWidth, info.ItemHeight, info.Inset, info.Radius}), expected);

    // A widget that is no navigation strip has no mode: only the layout's
    // values are taken.
    QWidget plain;
    new QHBoxLayout(&plain);
    NavigateGeometryInfo other;
    // A width that none of the modes gives, so a preset written by mistake would be noticed.
    other.ItemWidth = 1;
    fillNavigateGeometry(&plain, other);
    QCOMPARE(other.ItemWidth, 1);
    QCOMPARE(other.Spacing, plain.layout()->spacing());
}

void TestShell::statusBarShowsUserDeviceAndVersion()
{
    openHub();
    MainWindow window;
    // The label carries the login name and not the user's full name, which openHub set to "Lab
    // Tech".
    QCOMPARE(labelText(&window, "label_userName"), QStringLiteral("tech"));
    // The settings file of the test folder has no device type: RV-64Z.
    QCOMPARE(labelText(&window, "label_DeviceType"), QStringLiteral("RV-64Z"));
    QCOMPARE(labelText(&window, "label_version"), QStringLiteral("Version:1.0.1.7"));
    QCOMPARE(labelText(&window, "label_serverIP"), QString());
    QCOMPARE(labelText(&window, "label_clientIP"), QString());
    QVERIFY(window.windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(window.currentPageIndex(), int(MainWindow::SamplePage));
    for (const char *name : {"netState", "lisState", "printerState"}) {
        QLabel *label = child<QLabel>(&window, name);
        // The state labels exist but stay hidden, with their state property at "0", as no link has
        // been reported.
        QVERIFY(label->isHidden());
        QCOMPARE(label->property("state").toString(), QStringLiteral("0"));
    }
}

void TestShell::hubSignalsUpdateLinksAndShowMessages()
{
    openHub();
    MainWindow window;
    DialogAnswerer answerer;

    // The hub emits on the LIS threads.
    auto emitOnWorker = [](std::function<void()> emitSignal) {
        // join() means the signals have been emitted when this returns. The window lives in
        // another thread, so its slots run later, from its event loop, and the checks therefore
        // poll.
        std::thread(std::move(emitSignal)).join();
    };
    // The local name hides the member function of the same name, so that the lambdas can capture
    // the pointer by value.
    SingletonManager *hub = this->hub();

    emitOnWorker([hub] {
        emit hub->sig_connectStateUpdate(LINK_SIDE_OUTBOUND, QStringLiteral("10.1.2.3"));
        emit hub->sig_connectStateUpdate(LINK_SIDE_SERVER, QStringLiteral("10.9.8.7"));
        // Side 2 is neither the outbound link nor the server, so its address must appear in
        // neither label.
        emit hub->sig_connectStateUpdate(2, QStringLiteral("10.0.0.1"));
    });
    // The client address is polled although it was sent second. Queued signals arrive in order, so
    // once it shows, the server address has arrived too and needs no polling.
    QTRY_COMPARE(labelText(&window, "label_clientIP"), QStringLiteral("10.9.8.7"));
    QCOMPARE(labelText(&window, "label_serverIP"), QStringLiteral("10.1.2.3"));

    emitOnWorker([hub] { emit hub->sig_connectStateUpdate(LINK_SIDE_OUTBOUND, QString()); });
    QTRY_COMPARE(labelText(&window, "label_serverIP"), QString());
    // Clearing one side leaves the other as it was.
    QCOMPARE(labelText(&window, "label_clientIP"), QStringLiteral("10.9.8.7"));

    // A time-out is told with the rest of its send (oneNoticePerSend), not
    // on its own.
    emitOnWorker([hub] {
        emit hub->sig_timeOut(QStringLiteral("10.9.8.7"));
        // The received kind is 5, which is named RV-64Z, against a configured RV-27. The next
        // signal has it the other way round, with kind 3.
        emit hub->sig_sendErrorMsg(DATA_UPDATE_SAMPLES, QStringLiteral("S-12"), 5, DEVICE_MODEL_RV27);
        emit hub->sig_sendErrorMsg(DATA_UPDATE_QC_LJ, QStringLiteral("3"), 3, DEVICE_MODEL_RV64Z);
        // A kind of -1 stands for a result that carried none, which gives the third wording below.
        emit hub->sig_sendErrorMsg(DATA_UPDATE_SAMPLES, QStringLiteral("S-13"), -1, DEVICE_MODEL_RV64Z);
        emit hub->sig_ackCode(0);
        // This signal, the acknowledgement above and the time-out open no dialog. Exactly three
        // texts are expected, so one too many would fail the comparison.
        emit hub->sig_dataUpdate(DATA_UPDATE_SAMPLES);
    });
    // The notice names the refused record and both device types, or that
    // the result carried none.
    const QString mismatch = QStringLiteral("LIS data does not match the device!\n");
    QTRY_COMPARE(answerer.texts(),
        QStringList({mismatch + "Sample No.: S-12\nReceived device type: RV-64Z, configured device type: RV-27",
            mismatch + "QC file No.: 3\nReceived device type: RV-27, configured device type: RV-64Z",
            mismatch + "Sample No.: S-13\nThe device type is missing, configured device type: RV-64Z"}));
    QCOMPARE(answerer.titles().first(), QStringLiteral("Attention"));
}

void TestShell::oneNoticePerSend_data()
{
    QTest::addColumn<bool>("qc");
    QTest::addColumn<int>("silent"); // LIS connections that never answer
    QTest::addColumn<bool>("answering"); // and one that answers every message
    QTest::addColumn<QStringList>("notices");

    // Thirty connections from the same address are told as one line with their number. One LIS
    // that answers is enough for the samples to count as taken, so no line about samples follows.
    QTest::newRow("samples: thirty silent, one answering")
        << false << 30 << true << QStringList {"127.0.0.1 (30 connections) Time out!"};
    QTest::newRow("samples: one silent")
        << false << 1 << false
        << QStringList {"127.0.0.1 Time out!\nThe LIS did not take 2 of 2 samples: S1, S2. Their results are marked No "
                        "Communicated."};
    // The notice for QC runs has the time-out line only, without a list of what was not taken.
    QTest::newRow("QC runs: two silent") << true << 2 << false << QStringList {"127.0.0.1 (2 connections) Time out!"};
    QTest::newRow("samples: all taken") << false << 0 << true << QStringList();
}

void TestShell::oneNoticePerSend()
{
    QFETCH(bool, qc);
    QFETCH(int, silent);
    QFETCH(bool, answering);
    QFETCH(QStringList, notices);
    openHub();
    LisSettingInfo lisSetting = hub()->settings()->lisSetting();
    // Waiting for an answer is switched on here, with a short time-out below. Without the wait a
    // silent LIS could not be told from one that took the data.
    lisSetting.Ack = 1;
    lisSetting.AckTimeout = 1;
    QVERIFY(hub()->settings()->setLisSetting(lisSetting));
    MainWindow window;
    DialogAnswerer answerer;

    LisMonitor *monitor = hub()->lisMonitor();
    std::vector<std::unique_ptr<LisPeer>> peers;
    // The answering LIS comes last, which is why it is found at the back of the list. The first
    // row makes 30 + 1 = 31 connections.
    for (int i = 0; i < silent + (answering ? 1 : 0); ++i) {
        peers.push_back(std::make_unique<LisPeer>(monitor->serverListeningPort()));
        QVERIFY(peers.back()->waitForConnected());
    }
    if (answering)
        peers.back()->setAutoAck(true);
    // The send must find every connection in place. One still on its way would be missing from the
    // number in the notice.
    QTRY_COMPARE(monitor->server()->clientCount(), int(peers.size()));

    // Made before the send, so that a report which comes quickly is counted as well.
    QSignalSpy reports(monitor, &LisMonitor::sig_sendReport);
    if (qc) {
        QVERIFY(monitor->sendQcData({QcResultData(), QcResultData()}));
    } else {
        QList<SampleData> samples;
        for (const QString &sampleNo : {QStringLiteral("S1"), QStringLiteral("S2")}) {
            SampleData sample;
            sample.Info.SampleNo = sampleNo;
            samples << sample;
        }
        QVERIFY(monitor->sendSamples(samples));
    }
    // Told once every LIS has had its say.
    QTRY_COMPARE_WITH_TIMEOUT(reports.count(), 1, 15000);
    QCOMPARE(answerer.texts(), notices);
}

void TestShell::sendReportFitsItsBox_data()
{
    QTest::addColumn<int>("addresses"); // that timed out, two connections each
    QTest::addColumn<int>("numberLength"); // of the sample numbers not taken
    QTest::addColumn<bool>("marksFailed");
    QTest::addColumn<QString>("firstLine");
    QTest::addColumn<bool>("namesSamples"); // some of them, where they fit

    QTest::newRow("barcodes not taken") << 1 << 20 << false << "10.0.0.1 (2 connections) Time out!" << true;
    QTest::newRow("barcodes, marks not written") << 1 << 20 << true << "10.0.0.1 (2 connections) Time out!" << false;
    QTest::newRow("many addresses") << 9 << 4 << true << "18 connection(s) Time out!" << false;
    QTest::newRow("nothing taken, no time-out")
        << 0 << 20 << false << "The LIS did not take 1146 of 1146 samples: " << true;
}

void TestShell::sendReportFitsItsBox()
{
    QFETCH(int, addresses);
    QFETCH(int, numberLength);
    QFETCH(bool, marksFailed);
    QFETCH(QString, firstLine);
    QFETCH(bool, namesSamples);
    openHub();
    MainWindow window;

    LisSendReport report;
    // Each address is entered twice, once per connection. Nine addresses make 18 entries, which
    // the row with many addresses expects as one total and not as a list.
    for (int i = 1; i <= addresses; ++i)
        report.TimedOut << QStringLiteral("10.0.0.%1").arg(i) << QStringLiteral("10.0.0.%1").arg(i);
    report.Total = 1146;
    report.Untaken = 1146;
    // The list holds at most kNamedSamples numbers while the total is 1146, so the notice can name
    // only some. The numbers are filled up with sevens from the left: 0 becomes 7770 at length 4.
    for (int i = 0; i < LisMonitor::kNamedSamples; ++i)
        report.UntakenNos << QStringLiteral("%1").arg(i, numberLength, 10, QLatin1Char('7'));
    report.ClearFailed = marksFailed;
    report.SetFailed = marksFailed;

    // The box has its fixed size: its text says what went wrong within it,
    // naming fewer samples or connections where all do not fit.
    bool fits = false;
    DialogAnswerer answerer;
    answerer.answerWith([&fits](QWidget *dialog) {
        auto *label = dialog->findChild<QLabel *>("contentLable");
        // Measured while the dialog is open: the height that the wrapped text needs at the label's
        // width must not exceed the height the label has.
        fits = label && label->heightForWidth(label->width()) <= label->height();
        return int(QDialog::Accepted);
    });
    // Called directly and in this thread, so the dialog has been shown and answered when it
    // returns and fits is set.
    window.slot_sendReport(report);
    QCOMPARE(answerer.shownCount(), 1);
    QVERIFY2(fits, qPrintable(answerer.lastText()));
    const QString text = answerer.lastText();
    QVERIFY2(text.startsWith(firstLine), qPrintable(text));
    // Without an address that timed out, the time-out must not be mentioned at all.
    QVERIFY2(text.contains("Time out!") == (addresses > 0), qPrintable(text));
    QVERIFY2(text.contains("The LIS did not take 1146 of 1146 samples"), qPrintable(text));
    // As many numbers as fit are named, the first first.
    QVERIFY2(text.contains(report.UntakenNos.first() + ", ") == namesSamples, qPrintable(text));
    QVERIFY2(text.contains("could not be marked No Communicated.") == marksFailed, qPrintable(text));
    // The two failures are separate sentences, one for the samples not taken and one for those
    // taken, and both must survive the shortening.
    QVERIFY2(text.contains("could not be marked Communicated.") == marksFailed, qPrintable(text));
}

void TestShell::switchingPagesLeavesThenEnters()
{
    openHub();
    MainWindow window;
    auto *stack = child<ComStackWgt>(&window, "stackedWidget");
    QCOMPARE(stack->count(), 4);
    QCOMPARE(stack->currentIndex(), 0);
    // Only the Sample page is built with the window; each other page is built
    // in its place as it is first shown, the page on show staying as it is.
    const QStringList names = {"sample", "review", "qc", "set"};
    QCOMPARE(stack->widget(0)->objectName(), names.at(0));
    for (int i = 1; i < 4; ++i)
        QVERIFY(!window.isPageBuilt(i));
    // Out of order on purpose of the check: a page built later must go into its own place and not
    // behind those built before it. Page 0 comes last and exists already.
    for (int i : {2, 1, 3, 0}) {
        window.switchPage(i);
        QCOMPARE(stack->currentIndex(), i);
        QCOMPARE(stack->currentWidget()->objectName(), names.at(i));
        QCOMPARE(window.page(i), stack->currentWidget());
    }
    // Still four, so each page replaced its empty place and did not add to the stack.
    QCOMPARE(stack->count(), 4);
    for (int i = 0; i < 4; ++i)
        QCOMPARE(stack->widget(i)->objectName(), names.at(i));
    // An index past the last page gives null and builds nothing.
    QCOMPARE(window.page(4), nullptr);

    // Pages that record their hooks in place of the four empty slots.
    QStringList log;
    for (int i = 0; i < 4; ++i) {
        QWidget *old = stack->widget(i);
        // removeWidget takes the page out of the stack without deleting it, so it is deleted here.
        // The new page goes in at the same index, which keeps the numbering of the others.
        stack->removeWidget(old);
        delete old;
        stack->insertWidget(i, new RecordingPage(i, &log));
    }

    auto *navigate = child<NavigateWgt>(&window, "navigateWgt");
    // The Review button comes twice. A click on the page already shown is expected to leave and
    // enter it again, with the same two entries.
    const QList<QPair<const char *, int>> clicks
        = {{"qcBtn", 2}, {"setBtn", 3}, {"reviewBtn", 1}, {"reviewBtn", 1}, {"sampleBtn", 0}};
    for (const auto &click : clicks) {
        auto *button = child<QToolButton>(&window, click.first);
        // Cleared before each click, so that the size of two counts the hooks of this click alone.
        log.clear();
        button->click();
        QVERIFY(button->isChecked());
        QCOMPARE(window.currentPageIndex(), click.second);
        QCOMPARE(stack->currentIndex(), click.second);
        QCOMPARE(navigate->currentIndex(), click.second);
        QCOMPARE(log.size(), 2);
        // Leaving comes before entering. Only the beginning of the first entry is checked, so the
        // test does not say which page was left.
        QVERIFY(log.at(0).startsWith("leave"));
        QCOMPARE(log.at(1), QStringLiteral("enter%1").arg(click.second));
    }

    // A switch made by the program marks its page's button, as a click does.
    const QStringList buttons = {"sampleBtn", "reviewBtn", "qcBtn", "setBtn"};
    // Starts with a page other than the Sample page, which the last click left on show, so each
    // step is a real change.
    for (int page : {MainWindow::QcPage, MainWindow::ReviewPage, MainWindow::SettingPage, MainWindow::SamplePage}) {
        window.switchPage(page);
        QCOMPARE(navigate->currentIndex(), page);
        for (int i = 0; i < buttons.size(); ++i)
            QCOMPARE(child<QToolButton>(&window, qPrintable(buttons.at(i)))->isChecked(), i == page);
    }
}

void TestShell::changeUserKeepsOldUserWhenLeft()
{
    openHub();
    MainWindow window;
    auto *changeUser = child<QPushButton>(&window, "cancellationBtn");

    {
        // Each answerer lives in its own block, so its answers and recorded texts belong to that
        // one change of user.
        DialogAnswerer answerer({QDialog::Rejected});
        changeUser->click();
        QCOMPARE(answerer.texts(), QStringList({"Corvane Application"}));
    }
    QCOMPARE(labelText(&window, "label_userName"), QStringLiteral("tech"));
    QCOMPARE(hub()->settings()->currentUser().UserID, QStringLiteral("tech"));

    {
        DialogAnswerer answerer;
        answerer.answerWith([](QWidget *dialog) {
            // The new user is taken over without a restart: the same window's label and the hub's
            // current user both change.
            logIn(dialog, QStringLiteral("chief"), QStringLiteral("chief1"));
            return int(QDialog::Accepted);
        });
        changeUser->click();
    }
    QCOMPARE(labelText(&window, "label_userName"), QStringLiteral("chief"));
    QCOMPARE(hub()->settings()->currentUser().UserID, QStringLiteral("chief"));

    // An account admitted with the initial password whose change is
    // cancelled: no switch.
    QVERIFY(seedUser(QStringLiteral("night"), QStringLiteral("Night"), QStringLiteral("admin")));
    {
        DialogAnswerer answerer({}, QDialog::Rejected);
        answerer.answerWith([](QWidget *dialog) {
            // The notice and the password dialog open inside this login, as at start-up. The
            // notice gets the answer queued below and the password dialog the default, Rejected.
            logIn(dialog, QStringLiteral("night"), QStringLiteral("admin"));
            return int(QDialog::Rejected);
        });
        answerer.answer(QDialog::Accepted);
        changeUser->click();
        QCOMPARE(answerer.texts(),
            QStringList(
                {"Corvane Application", "The initial password must be changed before first use.", "Modify password"}));
    }
    QCOMPARE(labelText(&window, "label_userName"), QStringLiteral("chief"));
    QCOMPARE(hub()->settings()->currentUser().UserID, QStringLiteral("chief"));
}

void TestShell::deviceTypeChangeRewritesShownParameters_data()
{
    QTest::addColumn<int>("deviceType");
    QTest::addColumn<QString>("label");
    QTest::newRow("RV-27") << int(DEVICE_MODEL_RV27) << QStringLiteral("RV-27");
    QTest::newRow("RV-64Z") << int(DEVICE_MODEL_RV64Z) << QStringLiteral("RV-64Z");
}

void TestShell::deviceTypeChangeRewritesShownParameters()
{
    QFETCH(int, deviceType);
    QFETCH(QString, label);

    openHub();
    MainWindow window;
    SettingInterface *settings = hub()->settings();
    // Start from the other device, with every row shown.
    AuxiSettingInfo aux = settings->auxiSetting();
    // Relies on the two device models having the values 0 and 1, so that 1 minus one of them is
    // the other. The change made below is then a real one in both rows.
    aux.DeviceType = 1 - deviceType;
    settings->setAuxiSetting(aux);
    QVector<ParaUnitInfo> units = settings->paraUnits();
    QCOMPARE(units.size(), PARA_COUNT);
    for (ParaUnitInfo &unit : units)
        unit.IsShow = true;
    // The table and the cached settings are both set to show every parameter, because both are
    // compared after the change and each has to be rewritten.
    QVERIFY(ParaUnitTable(Manager_DataBase::getDatabase(BASE_DATABASE)).updateAll(units));
    settings->setParaUnits(units);

    aux.DeviceType = deviceType;
    settings->setAuxiSetting(aux);
    QCOMPARE(labelText(&window, "label_DeviceType"), label);

    const bool threePart = deviceType == DEVICE_MODEL_RV27;
    QVector<ParaUnitInfo> stored;
    QVERIFY(ParaUnitTable(Manager_DataBase::getDatabase(BASE_DATABASE)).selectAll(stored));
    QCOMPARE(stored.size(), PARA_COUNT);
    const QVector<ParaUnitInfo> cached = settings->paraUnits();
    for (int id = 0; id < PARA_COUNT; ++id) {
        // Parameters in neither group below keep being shown, so a change that hid too much is
        // caught as well.
        bool expected = true;
        if (id == PARA_MID_NUM || id == PARA_MID_PER || id == PARA_NLR || id == PARA_PLR)
            expected = threePart;
        else if (id == PARA_MON_NUM || id == PARA_EOS_NUM || id == PARA_BAS_NUM || id == PARA_MON_PER
            || id == PARA_EOS_PER || id == PARA_BAS_PER)
            expected = !threePart;
        // The table is read in the order of the parameter ids, which lets the id serve as the
        // index into both lists.
        QCOMPARE(stored.at(id).ParaID, id);
        QCOMPARE(stored.at(id).IsShow, expected);
        QCOMPARE(cached.at(id).IsShow, expected);
    }
}

void TestShell::deviceTypeChangeKeepsCacheWhenTableFails()
{
    openHub();
    MainWindow window;
    SettingInterface *settings = hub()->settings();
    const QVector<ParaUnitInfo> before = settings->paraUnits();
    // With the table gone, the rewrite that follows a device type change has nothing to write to.
    QVERIFY(Manager_DataBase::exec(QStringLiteral("drop table E_ParaUnit;"), Manager_DataBase::getDatabase(0)));

    AuxiSettingInfo aux = settings->auxiSetting();
    QCOMPARE(aux.DeviceType, int(DEVICE_MODEL_RV64Z));
    aux.DeviceType = DEVICE_MODEL_RV27;
    DialogAnswerer answerer;
    settings->setAuxiSetting(aux);
    // The device type itself has changed although the parameters could not be rewritten.
    QCOMPARE(labelText(&window, "label_DeviceType"), QStringLiteral("RV-27"));
    const QVector<ParaUnitInfo> after = settings->paraUnits();
    QCOMPARE(after.size(), before.size());
    // The cached parameters stay as they were. Had they been changed alone, the program would show
    // something else than the table holds.
    for (int i = 0; i < before.size(); ++i)
        QCOMPARE(after.at(i).IsShow, before.at(i).IsShow);
    // The failure is not told in a dialog.
    QCOMPARE(answerer.shownCount(), 0);
}

void TestShell::seenAfter(const QStringList &events, int page, bool builtEarly, QStringList &seen)
{
    openHub();
    // The file's lot number is needed again below, so that the L-J run belongs to this file.
    QcLjInfo file = controlledLjFile(1);
    QVERIFY(QcLjTable(Manager_DataBase::getDatabase(BASE_DATABASE)).insert(file));
    auto count = [](const char *table) {
        QSqlQuery query(Manager_DataBase::getDatabase(BASE_DATABASE));
        query.exec(QStringLiteral("select count(*) from %1").arg(QLatin1String(table)));
        // A failed query gives -1, which differs from the count of 1 that the waits below look
        // for.
        return query.next() ? query.value(0).toInt() : -1;
    };
    // Of the configured analyzer (RV-64Z): differential kind 5.
    auto result = [] {
        SampleResultData result;
        result.Para.Values = QVector<double>(STANDARD_PARA_COUNT, 5.0);
        result.Para.DeviceType = 5;
        // One flag character per value, so the flag text and the list of values have the same
        // length.
        result.Para.ValueFlag = QString(STANDARD_PARA_COUNT, QLatin1Char('2'));
        return result;
    };

    DialogAnswerer answerer;
    {
        // The window has its own block so that it is gone before the hub it works with is reset at
        // the end.
        MainWindow window;
        if (builtEarly) {
            // Asking for a page builds it when it is not there yet, which makes the early case. In
            // the late case no page but the Sample page is asked for until the events are over.
            for (int index : {MainWindow::ReviewPage, MainWindow::QcPage, MainWindow::SettingPage})
                QVERIFY(window.page(index));
        }
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // The events run with the Sample page on show, so a page built early receives the changes
        // while hidden. A page built late has to find the same state in the hub and the databases.
        for (const QString &event : events) {
            if (event == QLatin1String("device type")) {
                AuxiSettingInfo aux = hub()->settings()->auxiSetting();
                aux.DeviceType = DEVICE_MODEL_RV27;
                QVERIFY(hub()->settings()->setAuxiSetting(aux));
            } else if (event == QLatin1String("user")) {
                answerer.answerWith([](QWidget *dialog) {
                    logIn(dialog, QStringLiteral("chief"), QStringLiteral("chief1"));
                    return int(QDialog::Accepted);
                });
                child<QPushButton>(&window, "cancellationBtn")->click();
                QCOMPARE(hub()->settings()->currentUser().UserID, QStringLiteral("chief"));
            } else if (event == QLatin1String("L-J run")) {
                QcResultData run;
                run.Info.FileNo = 1;
                run.Info.LotNo = file.LotNo;
                run.Info.OperateDate = QDateTime(QDate(2024, 3, 1), QTime(10, 0));
                run.Result = result();
                // The flag tells the two kinds of run apart: false for L-J here, true for X-B
                // below.
                hub()->enqueueQcResult(run, false);
                // Queuing returns before the result is stored. Waiting for the row keeps the
                // events in their order and makes sure that a page built later finds the data.
                QTRY_COMPARE_WITH_TIMEOUT(count("E_QcLjResult"), 1, 10000);
            } else if (event == QLatin1String("X-B run")) {
                QcResultData run;
                run.Info.LotNo = QStringLiteral("QC-XB");
                run.Info.OperateDate = QDateTime(QDate(2024, 3, 1), QTime(10, 0));
                run.Result = result();
                hub()->enqueueQcResult(run, true);
                QTRY_COMPARE_WITH_TIMEOUT(count("E_QcXbResult"), 1, 10000);
            } else if (event == QLatin1String("sample")) {
                SampleData sample;
                sample.Info.SampleNo = QStringLiteral("S-1");
                sample.Info.OperateTime = QDateTime(QDate(2024, 3, 1), QTime(8, 0));
                sample.Result = result();
                hub()->enqueueSample(sample);
                QTRY_COMPARE_WITH_TIMEOUT(count("E_SampleResult"), 1, 10000);
            } else if (event == QLatin1String("parameter units")) {
                // RDW_SD hidden, as the Setting page's unit panel stores it.
                QVector<ParaUnitInfo> units = hub()->settings()->paraUnits();
                units[PARA_RDW_SD].IsShow = false;
                QVERIFY(ParaUnitTable(Manager_DataBase::getDatabase(BASE_DATABASE)).updateAll(units));
                hub()->settings()->setParaUnits(units);
            }
        }
        // Confirms that the two cases really differ: no event may have built the page on the side.
        QCOMPARE(window.isPageBuilt(page), builtEarly);

        const QStringList buttons = {"sampleBtn", "reviewBtn", "qcBtn", "setBtn"};
        // A mouse click as the operator makes it. In the late case, this is what builds the page.
        QTest::mouseClick(child<QToolButton>(&window, qPrintable(buttons.at(page))), Qt::LeftButton);
        QWidget *shown = window.page(page);
        QCOMPARE(child<ComStackWgt>(&window, "stackedWidget")->currentWidget(), shown);
        // As the operator sees it once laid out.
        QTest::qWait(50);
        seen = seenOnPage(shown);
        // Each tab as the operator picks it.
        for (QTabWidget *tabs : shown->findChildren<QTabWidget *>()) {
            if (!tabs->isVisibleTo(shown))
                continue;
            // Picking a tab changes which widgets count as visible, so the page is read again for
            // each tab, under a line with the tab's title.
            for (int tab = 0; tab < tabs->count(); ++tab) {
                tabs->setCurrentIndex(tab);
                QTest::qWait(50);
                seen << QStringLiteral("-- tab %1").arg(tabs->tabText(tab)) << seenOnPage(shown);
            }
        }
    }
    // The change of user shows one login. No other event may have opened a dialog, such as a
    // complaint about results that no longer fit the device.
    QCOMPARE(
        answerer.texts().join(QLatin1Char('/')), events.contains(QStringLiteral("user")) ? "Corvane Application" : "");
    // cleanup runs only after the whole test, which calls this twice. The hub and folder are
    // dropped here so that the second call starts from nothing.
    SingletonManager::resetForTests();
    m_dir.reset();
}

void TestShell::pageBuiltLateShowsAsBuiltEarly_data()
{
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<int>("page");
    // Received results first: after the device type changes they no longer fit.
    const QStringList events = {"L-J run", "X-B run", "sample", "parameter units", "user", "device type"};
    QTest::newRow("Review page") << events << int(MainWindow::ReviewPage);
    QTest::newRow("QC page") << events << int(MainWindow::QcPage);
    QTest::newRow("Setting page") << events << int(MainWindow::SettingPage);
}

void TestShell::pageBuiltLateShowsAsBuiltEarly()
{
    QFETCH(QStringList, events);
    QFETCH(int, page);
    QStringList early;
    seenAfter(events, page, true, early);
    // A failed check inside seenAfter returns from that function alone. Without this test the
    // comparison would go on with a list that is incomplete.
    if (QTest::currentTestFailed())
        return;
    QStringList late;
    seenAfter(events, page, false, late);
    if (QTest::currentTestFailed())
        return;
    // Two empty lists would be equal, so a minimum of lines is asked for before they are compared.
    QVERIFY(early.size() > 10);
    QCOMPARE(late.join(QLatin1Char('\n')), early.join(QLatin1Char('\n')));
}

void TestShell::mainWindowLooksAsBound()
{
    openHub();
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    auto *navigate = child<NavigateWgt>(&window, "navigateWgt");
    const NavigateGeometryInfo geometry = navigate->geometryInfo();
    QCOMPARE(QList<int>({geometry.Top, geometry.Left, geometry.Right, geometry.Bottom, geometry.Spacing,
                 geometry.ItemWidth, geometry.ItemHeight, geometry.Inset, geometry.Radius}),
        QList<int>({4, 4, 4, 5, 4, 80, 64, 8, 13}));
    QCOMPARE(navigate->height(), 72);

    const QColor bar(0x12, 0x6f, 0x76);
    const QColor checked(0x96, 0xC3, 0xC7);
    const QColor page(0xeb, 0xf5, 0xf7);
    auto *sampleBtn = child<QToolButton>(&window, "sampleBtn");
    auto *reviewBtn = child<QToolButton>(&window, "reviewBtn");
    QCOMPARE(sampleBtn->size(), QSize(80, 64));

    auto colourAt = [&window](QWidget *widget, QPoint point) {
        // The window is painted anew for each call, so a colour read after a click shows the state
        // after it. The point is given in the widget's own coordinates and mapped to the window's.
        const QImage image = window.grab().toImage();
        return image.pixelColor(widget->mapTo(&window, point));
    };
    // Inside a button, clear of its icon and text; below a button, in the
    // strip between the button's bottom edge and the page area.
    auto insideButton = [](QWidget *button) {
        // In a button of 80 by 64 this is four pixels from the left edge at half the height.
        return button->rect().topLeft() + QPoint(4, 32);
    };
    auto belowButton = [navigate](QWidget *button) {
        // The strip is 72 high, so this is row 70, below the middle of the button.
        return QPoint(button->geometry().center().x(), navigate->height() - 2);
    };
    auto *systemWgt = child<QWidget>(&window, "systemWgt");

    QCOMPARE(colourAt(systemWgt, QPoint(10, 36)), bar);
    QCOMPARE(colourAt(sampleBtn, insideButton(sampleBtn)), checked);
    // The checked button's colour goes on below it, down to the page area, while the strip below
    // the others keeps the colour of the bar.
    QCOMPARE(colourAt(navigate, belowButton(sampleBtn)), checked);
    QCOMPARE(colourAt(navigate, belowButton(reviewBtn)), bar);
    QVERIFY(colourAt(reviewBtn, insideButton(reviewBtn)) != checked);
    auto *stack = child<ComStackWgt>(&window, "stackedWidget");
    // Right of the Sample page's buttons, near the right edge of what shows
    // of the page area.
    QCOMPARE(colourAt(stack, QPoint(stack->visibleRegion().boundingRect().right() - 20, 20)), page);

    reviewBtn->click();
    QCOMPARE(colourAt(reviewBtn, insideButton(reviewBtn)), checked);
    QCOMPARE(colourAt(navigate, belowButton(reviewBtn)), checked);
    // The join moved with the click: nothing of it is left under the Sample button.
    QCOMPARE(colourAt(navigate, belowButton(sampleBtn)), bar);
}

void TestShell::navigationJoinSitsUnderEachButton_data()
{
    QTest::addColumn<QString>("button");
    for (const char *name : {"sampleBtn", "reviewBtn", "qcBtn", "setBtn"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestShell::navigationJoinSitsUnderEachButton()
{
    QFETCH(QString, button);
    openHub();
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *navigate = child<NavigateWgt>(&window, "navigateWgt");
    auto *checked = child<QToolButton>(&window, qPrintable(button));
    checked->click();

    // The row between the buttons' bottom edge and the page area: the join
    // is the run of the checked button's colour under the button. It reaches
    // as far beyond the button's left edge as beyond its right edge.
    const QImage shot = navigate->grab().toImage();
    const QRect under = checked->geometry();
    // bottom() of a QRect is the last row inside it, so adding one gives the first row below the
    // button.
    const int y = under.bottom() + 1;
    auto isJoin = [&shot, y](int x) {
        const QColor pixel = shot.pixelColor(x, y);
        const QColor join(0x96, 0xC3, 0xC7);
        // The differences of the three colour parts are added, and less than 30 counts as equal,
        // which allows for smoothed edges. The bar's colour, 12 6f 76 in hex, is 132 + 84 + 81 =
        // 297 away and so ends the run.
        return qAbs(pixel.red() - join.red()) + qAbs(pixel.green() - join.green()) + qAbs(pixel.blue() - join.blue())
            < 30;
    };
    // The search below starts at the button's centre and would measure nothing if the join did not
    // pass there.
    QVERIFY(isJoin(under.center().x()));
    int left = under.center().x();
    // Steps outwards while the next pixel still has the colour, so left ends on the last pixel of
    // the run or at the edge of the picture.
    while (left > 0 && isJoin(left - 1))
        --left;
    int right = under.center().x();
    while (right < shot.width() - 1 && isJoin(right + 1))
        ++right;
    // For a button in columns 88 to 167 with a join from 80 to 175, this is 88 - 80 = 8 and the
    // next line gives 175 - 167 = 8.
    const int overLeft = under.left() - left;
    const int overRight = right - under.right();
    // One pixel of difference is allowed for rounding. The join must be at least as wide as the
    // button, and on the left it may reach no further than the corner radius.
    QVERIFY2(qAbs(overLeft - overRight) <= 1 && overLeft >= 0 && overLeft <= navigate->geometryInfo().Radius,
        qPrintable(
            QStringLiteral("button %1-%2, join %3-%4").arg(under.left()).arg(under.right()).arg(left).arg(right)));
}

// Supplies main() with a QApplication, which the widgets need. The moc output is included below it
// because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestShell)
#include "tst_shell.moc"
