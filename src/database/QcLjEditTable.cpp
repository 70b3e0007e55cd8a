/*
 * Keeps a copy of a run's values from before its first edit, one statement per operation. Writing
 * binds by name, while reading goes by column position, so the select lists and the loops over
 * QcLjResultTable::runValueIndexes must stay in the same order. Nothing here begins a transaction
 * or checks for an existing copy; both are left to the caller.
 */
#include "database/QcLjEditTable.h"

#include "database/QcLjResultTable.h"
#include "database/ResultColumns.h"
#include "database/StoredValueFlag.h"

#include <QSqlQuery>
#include <QVariant>

QcLjEditTable::QcLjEditTable(QSqlDatabase db) : DbTable(db) { }

bool QcLjEditTable::insert(const QcLjResultInfo &info)
{
    QSqlQuery query(m_db);
    if (!query.prepare(QStringLiteral(
            "insert into E_QcLjEdit(LjId, Wbc, Lymper, Midper, Monper, Eosper, Basper, Granper, Rbc, Hgb, Hct, Rdwcv, "
            "Rdwsd, Plt, Mpv, Pdw, Plcr, ValueFlag) values (:ljId, :wbc, :lymper, :midper, :monper, :eosper, "
            ":basper, :granper, :rbc, :hgb, :hct, :rdwcv, :rdwsd, :plt, :mpv, :pdw, :plcr, :valueflag)")))
        return false;
    query.bindValue(QStringLiteral(":ljId"), info.Id);
    // Each index gives both the placeholder and the value, so the order of this loop does not
    // matter, but every index needs its placeholder in the statement.
    for (int index : QcLjResultTable::runValueIndexes())
        query.bindValue(resultValuePlaceholder(index), resultValue(info.Result.Para, index));
    query.bindValue(QStringLiteral(":valueflag"), info.Result.Para.ValueFlag);
    return query.exec();
}

bool QcLjEditTable::deleteByLjId(int runId)
{
    QSqlQuery query(m_db);
    if (!query.prepare(QStringLiteral("delete from E_QcLjEdit where LjId = ?")))
        return false;
    query.addBindValue(runId);
    return query.exec();
}

bool QcLjEditTable::selectByLjId(QcLjResultInfo &info)
{
    QSqlQuery query(m_db);
    if (!query.prepare(QStringLiteral("select Wbc, Lymper, Midper, Monper, Eosper, Basper, Granper, Rbc, Hgb, Hct, "
                                      "Rdwcv, Rdwsd, Plt, Mpv, Pdw, Plcr, ValueFlag from E_QcLjEdit where LjId = ?")))
        return false;
    query.addBindValue(info.Id);
    if (!query.exec())
        return false;
    const QVector<int> &indexes = QcLjResultTable::runValueIndexes();
    // Column i of the select belongs to indexes.at(i): column 0 is Wbc and column 15 is Plcr.
    // ValueFlag follows the sixteen values, so indexes.size() is its column, 16. A column added or
    // moved in the select must be matched in runValueIndexes.
    while (query.next()) {
        for (int i = 0; i < indexes.size(); ++i)
            setResultValue(info.Result.Para, indexes.at(i), columnDouble(query.value(i)));
        info.Result.Para.ValueFlag = widenStoredValueFlag(query.value(indexes.size()).toString());
    }
    return true;
}

bool QcLjEditTable::selectWbcRbcPlt(int runId, double &wbc, double &rbc, double &plt, QString &valueFlag)
{
    QSqlQuery query(m_db);
    if (!query.prepare(QStringLiteral("select Wbc, Rbc, Plt, ValueFlag from E_QcLjEdit where LjId = ?")))
        return false;
    query.addBindValue(runId);
    if (!query.exec())
        return false;
    // No row is not an error: the method still returns true, so a caller that must tell the cases
    // apart has to preset the outputs.
    while (query.next()) {
        wbc = columnDouble(query.value(0));
        rbc = columnDouble(query.value(1));
        plt = columnDouble(query.value(2));
        valueFlag = query.value(3).toString();
    }
    return true;
}
