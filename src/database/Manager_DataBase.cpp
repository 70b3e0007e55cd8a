#include "database/Manager_DataBase.h"

#include "database/BaseDbUpgrade.h"
#include "database/DbTable.h"

#include "common/FileSync.h"
#include "common/ProgramDir.h"
#include "common/SqlScriptMap.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTextStream>
#include <QThreadPool>

#include <sqlite3.h>

#include <atomic>

namespace {
QString connectionName(int kind)
{
    if (kind == BASE_DATABASE)
        return QStringLiteral("BaseDB");
    if (kind == LOG_DATABASE)
        return QStringLiteral("LogDB");
    return QString();
}

QString databaseFile(int kind)
{
    return programPath(kind == BASE_DATABASE ? QStringLiteral("/base.db") : QStringLiteral("/log.db"));
}

QMutex afterSyncLock;
std::function<void()> afterSync; // guarded by afterSyncLock

QString scriptFolder(int kind)
{
    return programPath(kind == BASE_DATABASE ? QStringLiteral("/initSql/BaseDB/") : QStringLiteral("/initSql/LogDB/"));
}

// The pages of the log past which a checkpoint is queued: SQLite's own
// threshold for its automatic checkpoint.
constexpr int kCheckpointPages = 1000;

QMutex beforeCheckpointLock;
std::function<void()> beforeCheckpoint; // guarded by beforeCheckpointLock
std::atomic<bool> checkpointQueued {false};

// One thread for the checkpoints.
QThreadPool &checkpointPool()
{
    static QThreadPool pool;
    static const bool sized = [] {
        pool.setMaxThreadCount(1);
        return true;
    }();
    Q_UNUSED(sized)
    return pool;
}

// The checkpoint worker: as much of the log as no reader holds back,
// copied into the database file and synced.
void checkpoint(const QByteArray &file)
{
    // A commit from now on queues the next one.
    checkpointQueued = false;
    {
        QMutexLocker locker(&beforeCheckpointLock);
        if (beforeCheckpoint)
            beforeCheckpoint();
    }
    sqlite3 *db = nullptr;
    int result = sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    // A connection finds the log at its first read.
    if (result == SQLITE_OK)
        result = sqlite3_exec(db, "PRAGMA schema_version", nullptr, nullptr, nullptr);
    if (result == SQLITE_OK)
        result = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    // Busy: another checkpoint runs (a connection closing); the next commit asks again.
    if (result != SQLITE_OK && result != SQLITE_BUSY)
        qWarning() << "base database: checkpoint failed:" << (db ? sqlite3_errmsg(db) : "no connection");
    sqlite3_close(db);
}

// SQLite calls it after each commit of the connection, with the pages the
// log holds; in place of its automatic checkpoint.
int afterCommit(void *, sqlite3 *db, const char *name, int pages)
{
    if (pages >= kCheckpointPages && !checkpointQueued.exchange(true)) {
        const QByteArray file(sqlite3_db_filename(db, name));
        checkpointPool().start([file] { checkpoint(file); });
    }
    return SQLITE_OK;
}
} // namespace

Manager_DataBase::Manager_DataBase(QObject *parent) : QObject(parent) { }

Manager_DataBase::Manager_DataBase(const QString &connectionSuffix, QObject *parent)
    : QObject(parent), m_connectionSuffix(connectionSuffix)
{ }

Manager_DataBase::~Manager_DataBase()
{
    if (m_connectionSuffix.isEmpty())
        return;
    for (const int kind : {BASE_DATABASE, LOG_DATABASE}) {
        if (!QSqlDatabase::contains(name(kind)))
            continue;
        QSqlDatabase::database(name(kind), false).close();
        QSqlDatabase::removeDatabase(name(kind));
    }
}

QString Manager_DataBase::name(int kind) const
{
    return connectionName(kind) + m_connectionSuffix;
}

QSqlDatabase Manager_DataBase::database(int kind) const
{
    return QSqlDatabase::database(name(kind), true);
}

bool Manager_DataBase::openDatabase(int kind)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name(kind));
    db.setDatabaseName(databaseFile(kind));
    return db.open();
}

bool Manager_DataBase::initBaseDatabase(const std::function<void()> &beforeUpgrade)
{
    if (!openDatabase(BASE_DATABASE) || !initTables(BASE_DATABASE))
        return false;
    QSqlDatabase db = database(BASE_DATABASE);
    if (!upgradeBaseDatabase(db, beforeUpgrade))
        return false;
    // After the upgrade, whose backup copies the file as it was. The mode
    // stays with the file; a file system without it keeps the rollback
    // journal, which is slower but as safe.
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("PRAGMA journal_mode = WAL")) || !query.next()
        || query.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
        qWarning() << "base database: no write-ahead log:" << query.lastError().text();
    query.finish();
    if (!query.exec(QStringLiteral("PRAGMA synchronous = NORMAL")))
        qWarning() << "base database: synchronous NORMAL not set:" << query.lastError().text();
    if (m_connectionSuffix.isEmpty()) {
        if (sqlite3 *handle = DbTable::sqliteHandle(db))
            sqlite3_wal_hook(handle, afterCommit, nullptr);
    }
    return true;
}

bool Manager_DataBase::initLogDatabase()
{
    return openDatabase(LOG_DATABASE) && initTables(LOG_DATABASE);
}

bool Manager_DataBase::openReader(int kind)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name(kind));
    db.setDatabaseName(databaseFile(kind));
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    return db.open();
}

QSqlDatabase Manager_DataBase::getDatabase(int kind)
{
    return QSqlDatabase::database(connectionName(kind), true);
}

bool Manager_DataBase::syncCommitted(int kind, QString &error)
{
    const QString file = databaseFile(kind);
    // With the write-ahead log, a commit is appended to the "-wal" file and
    // synced only by the next checkpoint. A commit no longer in that file
    // was copied into the database by a checkpoint that synced the database
    // before the log was begun anew, or before the last connection closed
    // and removed it; so one sync of the log's data covers every commit.
    // The folder comes next: it keeps the log's name, and, without the log,
    // the removal of the rollback journal that ended each commit.
    if (!syncFileIfExists(file + QStringLiteral("-wal"), error) || !syncFolder(QFileInfo(file).absolutePath(), error))
        return false;
    QMutexLocker locker(&afterSyncLock);
    if (afterSync)
        afterSync();
    return true;
}

void Manager_DataBase::setAfterSyncForTests(std::function<void()> hook)
{
    QMutexLocker locker(&afterSyncLock);
    afterSync = std::move(hook);
}

void Manager_DataBase::setBeforeCheckpointForTests(std::function<void()> hook)
{
    QMutexLocker locker(&beforeCheckpointLock);
    beforeCheckpoint = std::move(hook);
}

bool Manager_DataBase::exec(const QString &statement, QSqlDatabase db)
{
    QSqlQuery query(db);
    return query.exec(statement);
}

int Manager_DataBase::lastInsertRowId(QSqlQuery &query)
{
    if (!query.exec(QStringLiteral("SELECT last_insert_rowid()")) || !query.next())
        return -1;
    return query.value(0).toInt();
}

bool Manager_DataBase::tableExists(const QString &table, int kind)
{
    return getDatabase(kind).tables(QSql::Tables).contains(table, Qt::CaseSensitive);
}

bool Manager_DataBase::initTables(int kind)
{
    const QMap<QString, QString> scripts = sqlScriptMap.value(kind);
    // Read once: each script makes the one table it is listed under.
    const QStringList existing = database(kind).tables(QSql::Tables);
    for (auto it = scripts.cbegin(); it != scripts.cend(); ++it) {
        if (it.key().isEmpty() || it.value().isEmpty() || existing.contains(it.key(), Qt::CaseSensitive))
            continue;
        if (!runSqlScript(it.value(), kind))
            return false;
    }
    return true;
}

bool Manager_DataBase::runSqlScript(const QString &scriptName, int kind)
{
    if (scriptName.isEmpty())
        return false;
    qDebug() << scriptName;

    // A missing or unreadable script would leave its table missing while
    // start-up carries on, so it counts as a failure.
    QFile file(scriptFolder(kind) + scriptName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qWarning() << "cannot read table script" << file.fileName() << file.errorString();
        return false;
    }
    QTextStream stream(&file);
    stream.setCodec("UTF-8");
    const QString text = stream.readAll();
    if (stream.status() != QTextStream::Ok || file.error() != QFileDevice::NoError) {
        qWarning() << "cannot read table script" << file.fileName() << file.errorString();
        return false;
    }

    // Every piece before the last ";" is one statement, run as it stands; an
    // empty piece between two ";" is refused by the driver and fails the script.
    QStringList statements = text.split(QLatin1Char(';'));
    statements.removeLast();

    QSqlDatabase db = database(kind);
    if (!db.transaction())
        return false;
    QSqlQuery query(db);
    for (const QString &statement : qAsConst(statements)) {
        if (!query.exec(statement)) {
            qWarning() << "table script" << scriptName << "failed:" << query.lastError().text();
            query.finish();
            db.rollback();
            return false;
        }
    }
    query.finish();
    if (!db.commit()) {
        db.rollback();
        return false;
    }
    return true;
}

bool Manager_DataBase::upgradeBaseDatabase(QSqlDatabase db, const std::function<void()> &beforeChanges)
{
    return BaseDbUpgrade(std::move(db)).run(beforeChanges);
}
