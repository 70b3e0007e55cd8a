#pragma once

#include "database/DbTable.h"

#include <QDateTime>
#include <QString>
#include <QVector>

// One entry of a log table. Texts start empty (stored as "", not NULL).
struct LogInfo
{
    int ID = 0; // assigned by the database on insert
    QDateTime DateTime = QDateTime::currentDateTime(); // when the event happened
    QString Operator = QStringLiteral("");
    QString Summary = QStringLiteral("");
    int Count = 0;
    QString Detail = QStringLiteral("");
};

// Access to the four log tables of the log database (E_LogError,
// E_LogMaintain, E_LogOther, E_LogPara), which share one layout. The table is
// named per call; a name other than those four is refused (false) and never
// reaches a statement. Built on the log connection.
class LogTable : public DbTable
{
public:
    explicit LogTable(QSqlDatabase db);

    // Writes one entry; the database assigns its ID.
    bool insert(const LogInfo &entry, const QString &table);
    bool insertError(const LogInfo &entry);
    bool insertPara(const LogInfo &entry);
    bool insertMaintain(const LogInfo &entry);
    bool insertOther(const LogInfo &entry);

    // The number of entries; out is left alone when the query fails.
    bool count(int &out, const QString &table);
    // Deletes every entry of the table.
    bool clear(const QString &table);
    // Skips offset entries and reads up to count, newest (highest ID) first.
    // out is replaced once the query ran and left alone when it fails.
    bool selectPage(int offset, int count, QVector<LogInfo> &out, const QString &table);
};
