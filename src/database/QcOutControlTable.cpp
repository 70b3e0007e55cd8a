/*
 * Keeps the reasons noted for out-of-control runs, addressed by the run's ResultId rather than by
 * the row's own Id. The reason indexes are packed into a BLOB on writing and unpacked by the row
 * reader that both selects share. Nothing here stops a second insert for the same run, so a caller
 * asks exists() first and then picks insert or update.
 */
#include "database/QcOutControlTable.h"

#include <QByteArray>
#include <QSqlQuery>
#include <QVariant>

namespace {
// An empty reason list is stored as an empty BLOB rather than NULL.
QVariant reasonBlob(const QVector<int> &reasons)
{
    QByteArray blob;
    vectorToByteArray(reasons, blob);
    if (blob.isNull())
        blob = QByteArray("");
    return blob;
}

void readRow(const QSqlQuery &query, QcOutControlInfo &info)
{
    info.Id = query.value(QStringLiteral("Id")).toInt();
    info.ResultId = query.value(QStringLiteral("ResultId")).toInt();
    byteArrayToVector(query.value(QStringLiteral("Reason")).toByteArray(), info.Reason);
    info.OtherReason = query.value(QStringLiteral("OtherReason")).toString();
}
} // namespace

QcOutControlTable::QcOutControlTable(QSqlDatabase db) : DbTable(db) { }

bool QcOutControlTable::exists(int resultId, bool &found)
{
    // Cleared before the query, so a failed statement leaves false here too; only the return value
    // tells an error from a run without a row.
    found = false;
    QSqlQuery query(m_db);
    if (!query.prepare(QStringLiteral("select * from E_QcOutControl where ResultId = ?;")))
        return false;
    query.addBindValue(resultId);
    if (!query.exec())
        return false;
    found = query.next();
    return true;
}

bool QcOutControlTable::insert(const QcOutControlInfo &info)
{
    QSqlQuery query(m_db);
    if (!query.prepare(QStringLiteral("insert into E_QcOutControl(ResultId,Reason,OtherReason) values(?,?,?);")))
        return false;
    query.addBindValue(info.ResultId);
    query.addBindValue(reasonBlob(info.Reason));
    query.addBindValue(info.OtherReason);
    return query.exec();
}

bool QcOutControlTable::update(const QcOutControlInfo &info)
{
    QSqlQuery query(m_db);
    if (!query.prepare(QStringLiteral("update E_QcOutControl set Reason = ?, OtherReason = ?  where ResultId = ?;")))
        return false;
    query.addBindValue(reasonBlob(info.Reason));
    query.addBindValue(info.OtherReason);
    // ResultId fills the last placeholder, so it is bound after the two new values; info.Id plays
    // no part in choosing the row.
    query.addBindValue(info.ResultId);
    // Also true when the run has no row and nothing was written, so success does not prove that
    // the reasons were stored.
    return query.exec();
}

bool QcOutControlTable::selectByResultId(QcOutControlInfo &info)
{
    QSqlQuery query(m_db);
    if (!query.prepare(QStringLiteral("select * from E_QcOutControl where ResultId = ?")))
        return false;
    query.addBindValue(info.ResultId);
    if (!query.exec())
        return false;
    while (query.next())
        readRow(query, info);
    return true;
}

bool QcOutControlTable::selectAll(QList<QcOutControlInfo> &infos)
{
    QSqlQuery query(m_db);
    if (!query.exec(QStringLiteral("select * from E_QcOutControl")))
        return false;
    infos.clear();
    while (query.next()) {
        QcOutControlInfo info;
        readRow(query, info);
        infos.append(info);
    }
    return true;
}
