/*
 * Stores X-B runs and reads them back, with the date-time serving as the look-up key and XbId as
 * the key for deletion. Inserting does not test for a run already stored at that time; exists()
 * answers that separately. Each method issues a single statement and reports its failure as false.
 */
#include "database/QcXbResultTable.h"

#include "database/ResultColumns.h"

#include <QSqlQuery>
#include <QVariant>
#include <QVariantList>

QcXbResultTable::QcXbResultTable(QSqlDatabase db) : DbTable(db) { }

bool QcXbResultTable::insert(const QcXbResultInfo &info)
{
    QSqlQuery query(m_db);
    if (!query.prepare(QStringLiteral("insert into E_QcXbResult(OperateDate, MCV, MCH, MCHC) values(?, ?, ?, ?)")))
        return false;
    query.addBindValue(info.OperateDate);
    query.addBindValue(info.MCV);
    query.addBindValue(info.MCH);
    query.addBindValue(info.MCHC);
    return query.exec();
}

bool QcXbResultTable::exists(const QDateTime &dateTime, bool &found)
{
    found = false;
    QSqlQuery query(m_db);
    if (!query.prepare(QStringLiteral("select * from E_QcXbResult where OperateDate = ?;")))
        return false;
    query.addBindValue(dateTime);
    if (!query.exec())
        return false;
    found = query.next();
    return true;
}

bool QcXbResultTable::deleteByIds(const QList<int> &xbIds)
{
    QVariantList ids;
    for (int id : xbIds)
        ids << id;
    QSqlQuery query(m_db);
    if (!query.prepare(QStringLiteral("delete from E_QcXbResult where XbId = ?")))
        return false;
    // Binding a list makes execBatch run the delete once per element: ids 3 and 7 give one delete
    // for XbId 3 and one for XbId 7.
    query.addBindValue(ids);
    return query.execBatch();
}

bool QcXbResultTable::selectAll(QList<QcXbResultInfo> &runs)
{
    QSqlQuery query(m_db);
    if (!query.exec(QStringLiteral("select * from E_QcXbResult")))
        return false;
    runs.clear();
    while (query.next()) {
        QcXbResultInfo run;
        // The indexes follow the table's column order, because the query is a select *; a column
        // placed before MCHC would shift the values read here.
        run.XbId = columnInt(query.value(0));
        const QVariant operateDate = query.value(1);
        if (!operateDate.isNull())
            run.OperateDate = operateDate.toDateTime();
        run.MCV = columnDouble(query.value(2));
        run.MCH = columnDouble(query.value(3));
        run.MCHC = columnDouble(query.value(4));
        runs.append(run);
    }
    return true;
}
