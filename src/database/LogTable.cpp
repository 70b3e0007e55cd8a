/*
 * Writes, counts, pages through and empties four log tables that share one column layout. The
 * table is chosen by name, and since a name cannot be bound as a value it is formatted into the
 * SQL text; each method that does so first asks isLogTable. The four named inserts only supply the
 * table to the general one.
 */
#include "database/LogTable.h"

#include <QSqlQuery>
#include <QVariant>

namespace {
// The table name is the only text formatted into a statement, so it must be
// one of the fixed names.
bool isLogTable(const QString &table)
{
    // The comparison is exact and case-sensitive, although SQLite itself ignores case in table
    // names. A new log table has to be added here before any method accepts it.
    for (const char *name : {"E_LogError", "E_LogMaintain", "E_LogOther", "E_LogPara"}) {
        if (table == QLatin1String(name))
            return true;
    }
    return false;
}
} // namespace

LogTable::LogTable(QSqlDatabase db) : DbTable(db) { }

bool LogTable::insert(const LogInfo &entry, const QString &table)
{
    if (!isLogTable(table))
        return false;
    QSqlQuery query(m_db);
    if (!query.prepare(
            QStringLiteral("insert into %1(DateTime, Operator, Summary, Count, Detail) values(?, ?, ?, ?, ?);")
                .arg(table)))
        return false;
    // Bound by position, so the order must follow the column list above. The ID is left to the
    // database.
    query.addBindValue(entry.DateTime);
    query.addBindValue(entry.Operator);
    query.addBindValue(entry.Summary);
    query.addBindValue(entry.Count);
    query.addBindValue(entry.Detail);
    return query.exec();
}

bool LogTable::insertError(const LogInfo &entry)
{
    return insert(entry, QStringLiteral("E_LogError"));
}

bool LogTable::insertPara(const LogInfo &entry)
{
    return insert(entry, QStringLiteral("E_LogPara"));
}

bool LogTable::insertMaintain(const LogInfo &entry)
{
    return insert(entry, QStringLiteral("E_LogMaintain"));
}

bool LogTable::insertOther(const LogInfo &entry)
{
    return insert(entry, QStringLiteral("E_LogOther"));
}

bool LogTable::count(int &out, const QString &table)
{
    if (!isLogTable(table))
        return false;
    QSqlQuery query(m_db);
    // out is written only after a row was read; on failure it keeps the caller's value.
    if (!query.exec(QStringLiteral("select count(ID) from %1").arg(table)) || !query.next())
        return false;
    out = query.value(0).toInt();
    return true;
}

bool LogTable::clear(const QString &table)
{
    // The name is checked first, and a refused one never reaches the delete, which has no
    // condition and empties the table.
    return isLogTable(table) && exec(QStringLiteral("delete from %1").arg(table));
}

bool LogTable::selectPage(int offset, int count, QVector<LogInfo> &out, const QString &table)
{
    if (!isLogTable(table))
        return false;
    QSqlQuery query(m_db);
    // In this form of limit the offset comes first: offset 40 and count 20 give the 41st to 60th
    // newest entries. SQLite takes a negative count as no limit.
    if (!query.prepare(QStringLiteral("select * from %1 order by ID DESC limit ?, ?").arg(table)))
        return false;
    query.addBindValue(offset);
    query.addBindValue(count);
    if (!query.exec())
        return false;

    // An offset past the last entry gives an empty list and true.
    out.clear();
    while (query.next()) {
        LogInfo entry;
        entry.ID = query.value(QStringLiteral("ID")).toInt();
        entry.DateTime = query.value(QStringLiteral("DateTime")).toDateTime();
        entry.Operator = query.value(QStringLiteral("Operator")).toString();
        entry.Summary = query.value(QStringLiteral("Summary")).toString();
        entry.Count = query.value(QStringLiteral("Count")).toInt();
        entry.Detail = query.value(QStringLiteral("Detail")).toString();
        out.append(entry);
    }
    return true;
}
