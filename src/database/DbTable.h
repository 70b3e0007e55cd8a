#pragma once

#include <QByteArray>
#include <QHash>
#include <QSharedPointer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <QVector>

struct sqlite3;
struct sqlite3_stmt;

// Base of the table-access classes: holds the connection a short-lived table
// object works on. Callers own their transactions.
class DbTable
{
public:
    explicit DbTable(const QSqlDatabase &db);
    ~DbTable();
    DbTable(const DbTable &) = delete;
    DbTable &operator=(const DbTable &) = delete;

    // Prepares the statement on a new query of the held connection and runs it.
    bool exec(const QString &statement);

    // What the database held when it was taken: two stamps of the same
    // connection are equal only when no row was inserted, updated or deleted
    // in between, by this connection or by another one. A stamp that could
    // not be taken equals none.
    struct ChangeStamp
    {
        const void *handle = nullptr;
        qint64 changes = -1; // rows changed by this connection since it opened
        qint64 dataVersion = -1; // moves when another connection commits
        bool operator==(const ChangeStamp &other) const
        {
            return handle && handle == other.handle && changes == other.changes && dataVersion == other.dataVersion;
        }
        bool operator!=(const ChangeStamp &other) const { return !(*this == other); }
    };
    ChangeStamp changeStamp() const;

    // The SQLite handle of an open connection of the Qt driver, else nullptr.
    static sqlite3 *sqliteHandle(const QSqlDatabase &db);

protected:
    // A query of the held connection prepared with the statement, kept for
    // the life of this object: a table object used for a whole batch parses
    // each of its repeated statements once. nullptr when the statement does
    // not prepare. Values are bound anew before each exec.
    QSqlQuery *preparedQuery(const QString &statement);

    // Runs an insert with the values bound to its placeholders in order and
    // gives the new row's id; false, with the reason logged, when it did not
    // run. For the inserts a batch repeats: the statement is kept for the
    // life of this object on the connection's SQLite handle and bound
    // through SQLite's own interface, because Qt's binding formats a
    // placeholder name for every value and cost a stored sample as much as
    // its database work. Each value is bound as the Qt driver binds it
    // (a null QVariant as NULL, text, blob, integer, real), so the row is the
    // one a QSqlQuery would store. Other value types are refused.
    bool insertBound(const QString &statement, const QVariantList &values, qint64 &id);

    QSqlDatabase m_db;

private:
    // SQLite refuses to close a handle while statements are open on it, so
    // the kept statements are finalized as soon as the connection's handle
    // is no longer theirs, and with this object.
    void finalizeKept();

    QHash<QString, QSharedPointer<QSqlQuery>> m_prepared;
    struct KeptStatement
    {
        QString sql;
        sqlite3_stmt *statement = nullptr;
    };
    QVector<KeptStatement> m_kept;
    sqlite3 *m_keptOn = nullptr; // the handle m_kept belong to
};

// BLOB form of a vector column: the elements back to back, little-endian,
// no count; an empty vector gives a null byte array (stored as NULL).
void vectorToByteArray(const QVector<double> &values, QByteArray &out);
void vectorToByteArray(const QVector<int> &values, QByteArray &out);
// Reads size / 8 (doubles) or size / 4 (ints) elements; trailing bytes of an
// incomplete element are ignored.
void byteArrayToVector(const QByteArray &blob, QVector<double> &out);
void byteArrayToVector(const QByteArray &blob, QVector<int> &out);
