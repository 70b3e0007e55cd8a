#pragma once

#include <QObject>
#include <QSqlDatabase>
#include <QString>

#include <functional>

class QSqlQuery;

// Opens the base and log databases next to the program as named connections
// ("BaseDB", "LogDB") and creates every missing table from its script. It
// keeps no state of its own: the connections live in the Qt SQL registry and
// stay open for the life of the process.
//
// The base database keeps a write-ahead log with synchronous "NORMAL": a
// commit is in the operating system's hands when it returns, so a program
// that is killed keeps everything it committed, a commit waits for no disk
// flush, and a reader never holds the result intake up. A power cut may
// still take the latest commits: what must survive one asks syncCommitted
// first. SQLite's automatic checkpoint (the log copied into the database
// file, with a sync of each) would run inside the commit that passes its
// threshold, on the committing thread; for the base connection this manager
// opens, a passive checkpoint runs on a worker thread and a connection of
// its own instead, so that a commit of the GUI thread never waits for the
// disk. What is on stable storage when stays as it was. A stored row may
// thus reach the disk before its scatter-data file: the receive spool keeps
// the message until both are synced, and the next start writes the file
// again from it.
//
// A manager made with a connection suffix works on connections of its own
// ("BaseDB<suffix>", "LogDB<suffix>"), for a thread other than the one that
// later opens the named ones; it closes and removes them when it is
// destroyed, on the thread that made them.
class Manager_DataBase : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Manager_DataBase)

public:
    explicit Manager_DataBase(QObject *parent = nullptr);
    explicit Manager_DataBase(const QString &connectionSuffix, QObject *parent = nullptr);
    ~Manager_DataBase() override;

    // Adds and opens the base connection, creates the missing base tables and
    // upgrades a database of the older layout (or one that lacks an index of
    // the table scripts). beforeUpgrade, when given, is called once the
    // upgrade has anything to change, before it begins.
    bool initBaseDatabase(const std::function<void()> &beforeUpgrade = {});
    // Adds and opens the log connection and creates the missing log tables.
    bool initLogDatabase();
    // Adds and opens the connection of that kind read-only, making and
    // upgrading nothing: for a thread that only looks rows up on a database
    // another connection has set up. Fails when the file does not exist.
    bool openReader(int kind);

    // The connection of a database kind (BASE_DATABASE, LOG_DATABASE), opened
    // first when it is not open; any other kind gives an invalid handle.
    static QSqlDatabase getDatabase(int kind);
    // Executes a statement text on a new query of the connection.
    static bool exec(const QString &statement, QSqlDatabase db);
    // The rowid of the last insert of the query's connection, -1 when it
    // cannot be read.
    static int lastInsertRowId(QSqlQuery &query);
    // Whether the connection of that kind has a user table of exactly that
    // name (letter case counts).
    static bool tableExists(const QString &table, int kind);

    // Puts every transaction committed on that database so far on stable
    // storage, whichever connection committed it; any thread may call it,
    // and it needs no connection. False, with error set, when a sync fails.
    static bool syncCommitted(int kind, QString &error);
    // For tests: called after every syncCommitted that succeeded. An empty
    // function removes it.
    static void setAfterSyncForTests(std::function<void()> hook);
    // For tests: called on the checkpoint worker before each checkpoint of
    // the base database. An empty function removes it.
    static void setBeforeCheckpointForTests(std::function<void()> hook);

    // Runs the creation script of every missing table of that database, in
    // ascending table-name order; stops at the first script that fails.
    bool initTables(int kind);
    // Runs one creation script in one transaction: every statement ended by
    // ";" in order, rolled back at the first failure. A missing or unreadable
    // script, or a failed commit, is a failure; an empty script succeeds.
    bool runSqlScript(const QString &scriptName, int kind);
    // Brings a base database of the older layout to the current one (see
    // BaseDbUpgrade); true when it was current or has been upgraded.
    bool upgradeBaseDatabase(QSqlDatabase db, const std::function<void()> &beforeChanges = {});

    // The connection of a database kind as this manager names it.
    QSqlDatabase database(int kind) const;

private:
    bool openDatabase(int kind);
    QString name(int kind) const;

    QString m_connectionSuffix;
};
