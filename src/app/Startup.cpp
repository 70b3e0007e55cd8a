#include "app/Startup.h"

#include "app/DatabaseUpdateNotice.h"
#include "app/LoginDialog.h"
#include "app/MainWindow.h"
#include "app/ResultIntake.h"
#include "app/SingleInstance.h"
#include "common/ProgramDir.h"
#include "common/ProgramFiles.h"
#include "common/ReceiveSpool.h"
#include "common/SettingInterface.h"
#include "common/SingletonManager.h"
#include "common/SqlScriptMap.h"
#include "database/Manager_DataBase.h"
#include "database/PendingFileRemovals.h"
#include "database/UserTable.h"
#include "lis/LisMonitor.h"
#include "resource/CorvaneResources.h"
#include "widgets/BaseDialog.h"
#include "widgets/Messagebox.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>
#include <QTranslator>
#include <QWidget>
#include <QtConcurrent>

#include <functional>
#include <memory>

namespace {
const char *const ApplicationId = "Corvane";
const char *const ProgramDirVariable = "CORVANE_PROGRAM_DIR";
// The outbound link's first connection attempt comes with the first tick.
constexpr int ReconnectIntervalMs = 5000;
// The longest start-up waits for the database update notice to paint.
constexpr int NoticePaintWaitMs = 1000;

// The first start's own work, on a worker thread and connections of its own:
// both databases created from their scripts and the initial administrator,
// whose protected password takes a deliberate tenth of a second. Start-up
// then opens the databases as on every start, finds them made, and reports
// any failure itself: a database that could not be made fails there again.
void prepareFirstStart()
{
    Manager_DataBase manager(QStringLiteral("-firstStart"));
    if (manager.initBaseDatabase())
        UserTable(manager.database(BASE_DATABASE)).ensureInitialAdmin();
    manager.initLogDatabase();
}
// Calls a function once, on the event loop's next turn after a window first
// painted: work done meanwhile on the window's behalf does not hold back its
// first appearance. Nothing is called once the object is gone.
class AfterFirstPaint : public QObject
{
public:
    AfterFirstPaint(QWidget *window, std::function<void()> call) : m_window(window), m_call(std::move(call))
    {
        m_window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && event->type() == QEvent::Paint) {
            m_window->removeEventFilter(this);
            QTimer::singleShot(0, this, m_call);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget *m_window = nullptr;
    std::function<void()> m_call;
};

} // namespace

int runCorvane(int argc, char **argv)
{
    QApplication app(argc, argv);

    const QString programDirOverride = qEnvironmentVariable(ProgramDirVariable);
    if (!programDirOverride.isEmpty())
        setProgramDir(programDirOverride);
    // Before the lock file, the databases and the logs are created.
    protectProgramFiles();
    if (!programDirWritable())
        return 1;

    SingleInstance instance(QString::fromLatin1(ApplicationId));
    if (!instance.tryLock())
        return -1;

    return runCorvaneStartup();
}

bool programDirWritable()
{
    if (isWritableFolder(programDir()))
        return true;
    // The box looks and reads as the later start-up boxes do.
    QTranslator translator;
    if (translator.load(programPath(QStringLiteral("/language.qm"))))
        QCoreApplication::installTranslator(&translator);
    initCorvaneResources();
    qApp->setStyleSheet(QStringLiteral("file:///:/resource/public.qss"));
    const QString text
        = QObject::tr("The program folder cannot be written: %1").arg(QDir::toNativeSeparators(programDir()));
    qCritical().noquote() << text;
    Messagebox::warning(nullptr, QObject::tr("Attention"), text);
    return false;
}

int runCorvaneStartup()
{
    qSetMessagePattern(QStringLiteral("[%{type}] %{time yyyy-MM-dd hh:mm:ss.zzz} %{function}: %{line} %{message}"));

    // A missing or unreadable file leaves the program untranslated.
    QTranslator translator;
    if (translator.load(programPath(QStringLiteral("/language.qm"))))
        QCoreApplication::installTranslator(&translator);

    initCorvaneResources();
    qApp->setStyleSheet(QStringLiteral("file:///:/resource/public.qss"));

    QFuture<void> firstStart;
    if (!QFileInfo::exists(programPath(QStringLiteral("/base.db"))))
        firstStart = QtConcurrent::run(prepareFirstStart);

    SingletonManager *hub = SingletonManager::instance();
    // Made meanwhile: the login dialog, and a native window that is never
    // shown, because the first native window loads the window system's
    // OpenGL support, which takes about as long as the first start's work.
    // The dialog's own window is made only as it shows: one made earlier
    // keeps a stale position, and the boxes it opens would centre on that.
    LoginDialog login;
    login.ensurePolished();
    {
        QWidget warmUp;
        warmUp.winId();
    }
    firstStart.waitForFinished();

    // New or changed indexes take seconds on a large database: meanwhile the
    // operator is told so.
    std::unique_ptr<DatabaseUpdateNotice> updating;
    const bool baseOpen = hub->database()->initBaseDatabase([&updating] {
        updating = std::make_unique<DatabaseUpdateNotice>();
        // The notice is on the screen before the work holds the event loop:
        // meanwhile only the window system's events run (the operator's
        // input waits), for a second at most should it never paint.
        QEventLoop painted;
        AfterFirstPaint shown(updating.get(), [&painted] { painted.quit(); });
        QTimer::singleShot(NoticePaintWaitMs, &painted, &QEventLoop::quit);
        BaseDialog::centreOnActiveWindow(updating.get());
        updating->show();
        painted.exec(QEventLoop::ExcludeUserInputEvents);
    });
    updating.reset();
    if (!baseOpen)
        Messagebox::warning(nullptr, QObject::tr("Attention"), QObject::tr("init base database failed!"));
    if (!hub->database()->initLogDatabase())
        Messagebox::warning(nullptr, QObject::tr("Attention"), QObject::tr("init log database failed!"));

    // Before the settings load, so that the user cache holds the account.
    if (baseOpen)
        UserTable(Manager_DataBase::getDatabase(BASE_DATABASE)).ensureInitialAdmin();

    hub->settings()->loadSettings();
    if (baseOpen)
        restoreReceivedResults();

    // The main window's widgets and Sample page are built while the login
    // waits for the operator, once it has painted: building them took most of
    // the time from the login to the main window. The window connects to
    // nothing, enters no page and shows nothing before it is opened, after
    // the login.
    std::unique_ptr<MainWindow> window;
    const auto buildWindow = [&window] {
        if (!window)
            window = std::make_unique<MainWindow>(nullptr, MainWindow::OpenLater);
    };
    bool accepted = false;
    {
        AfterFirstPaint prepare(&login, buildWindow);
        accepted = BaseDialog::execDialog(&login) == QDialog::Accepted;
    }
    if (!accepted) {
        hub->lisMonitor()->shutDown();
        return 0;
    }

    // No connection to the analyzer software is attempted before a login.
    hub->lisMonitor()->startReconnectTimer(ReconnectIntervalMs);
    buildWindow();
    window->open();
    window->show();
    const int exitCode = QApplication::exec();
    // A send in progress ends here, while the application object its jobs
    // use still exists; what the LIS took by now is marked.
    hub->lisMonitor()->shutDown();
    // A clean quit: the spool's files of results that were stored go, once
    // the database synced them, so that the next start does not read them
    // again; what still waits stays for it.
    hub->receiveSpool()->close();
    return exitCode;
}

void restoreReceivedResults()
{
    const int removed = PendingFileRemovals::removeUnreferencedFiles(Manager_DataBase::getDatabase(BASE_DATABASE));
    if (removed < 0)
        qWarning() << "Start-up: the scatter-data files in use cannot be read; none removed";
    else if (removed > 0)
        qInfo() << "Start-up: removed" << removed << "scatter-data files that no result names";
    ResultIntake intake;
    intake.restoreSpooled();
}
