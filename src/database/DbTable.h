#pragma once

#include <QByteArray>
#include <QHash>
#include <QSharedPointer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVector>

// Base of the table-access classes: holds the connection a short-lived table
// object works on. Callers own their transactions.
class DbTable
{
public:
    explicit DbTable(const QSqlDatabase &db);
    ~DbTable();

    // Prepares the statement on a new query of the held connection and runs it.
    bool exec(const QString &statement);

protected:
    // A query of the held connection prepared with the statement, kept for
    // the life of this object: a table object used for a whole batch parses
    // each of its repeated statements once. nullptr when the statement does
    // not prepare. Values are bound anew before each exec.
    QSqlQuery *preparedQuery(const QString &statement);

    QSqlDatabase m_db;

private:
    QHash<QString, QSharedPointer<QSqlQuery>> m_prepared;
};

// BLOB form of a vector column: the elements back to back, little-endian,
// no count; an empty vector gives a null byte array (stored as NULL).
void vectorToByteArray(const QVector<double> &values, QByteArray &out);
void vectorToByteArray(const QVector<int> &values, QByteArray &out);
// Reads size / 8 (doubles) or size / 4 (ints) elements; trailing bytes of an
// incomplete element are ignored.
void byteArrayToVector(const QByteArray &blob, QVector<double> &out);
void byteArrayToVector(const QByteArray &blob, QVector<int> &out);
