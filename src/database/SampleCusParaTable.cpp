/*
 * Keeps a sample's custom parameters in E_SampleCusPara, where SampleId and ParaName together pick
 * out a row. Each method prepares its own statement, binds its values and returns false if either
 * preparing or running it fails, without logging. Success means that the statement ran, not that a
 * row matched, which is why the existence test is a separate call.
 */
#include "database/SampleCusParaTable.h"

#include "database/Manager_DataBase.h"

#include <QSqlQuery>
#include <QVariant>

SampleCusParaTable::SampleCusParaTable(QSqlDatabase db) : DbTable(db) { }

bool SampleCusParaTable::insert(SampleCusParaInfo &info)
{
    QSqlQuery query(m_db);
    if (!query.prepare(QStringLiteral("insert into E_SampleCusPara (SampleId, ParaName, Result, Unit, Range) values "
                                      "(:sampleId, :paraName, :result, :unit, :range)")))
        return false;
    query.bindValue(QStringLiteral(":sampleId"), info.SampleId);
    query.bindValue(QStringLiteral(":paraName"), info.ParaName);
    query.bindValue(QStringLiteral(":result"), info.Result);
    query.bindValue(QStringLiteral(":unit"), info.Unit);
    query.bindValue(QStringLiteral(":range"), info.Range);
    if (!query.exec())
        return false;
    // Taken from the query that has just inserted the row; on a failure above, info.Id keeps its
    // old value.
    info.Id = Manager_DataBase::lastInsertRowId(query);
    return true;
}

bool SampleCusParaTable::deleteBySampleId(int sampleId)
{
    QSqlQuery query(m_db);
    if (!query.prepare(QStringLiteral("delete from E_SampleCusPara where SampleId = ?")))
        return false;
    query.addBindValue(sampleId);
    // A sample without rows gives true as well.
    return query.exec();
}

bool SampleCusParaTable::updateResult(int sampleId, const QString &paraName, const QString &result)
{
    QSqlQuery query(m_db);
    if (!query.prepare(QStringLiteral("update E_SampleCusPara set Result = ? where SampleId = ? and ParaName = ?")))
        return false;
    query.addBindValue(result);
    query.addBindValue(sampleId);
    query.addBindValue(paraName);
    // True even when no row has that name, so a caller that skips exists() would not notice that
    // nothing was stored.
    return query.exec();
}

bool SampleCusParaTable::exists(int sampleId, const QString &paraName, bool &found)
{
    QSqlQuery query(m_db);
    if (!query.prepare(QStringLiteral("select * from E_SampleCusPara where SampleId = ? and ParaName = ?")))
        return false;
    query.addBindValue(sampleId);
    query.addBindValue(paraName);
    if (!query.exec())
        return false;
    // The first step already answers the question: next() is false when the result is empty.
    found = query.next();
    return true;
}

bool SampleCusParaTable::selectBySampleId(int sampleId, QVector<SampleCusParaInfo> &infos)
{
    QSqlQuery query(m_db);
    // The columns are named so that positions 0 to 4 below stay fixed whatever the table's own
    // order. SampleId is left out because the caller's argument supplies it.
    if (!query.prepare(
            QStringLiteral("select Id, ParaName, Result, Unit, Range from E_SampleCusPara where SampleId = ?")))
        return false;
    query.addBindValue(sampleId);
    if (!query.exec())
        return false;
    while (query.next()) {
        SampleCusParaInfo info;
        info.Id = query.value(0).toInt();
        info.SampleId = sampleId;
        info.ParaName = query.value(1).toString();
        info.Result = query.value(2).toString();
        info.Unit = query.value(3).toString();
        info.Range = query.value(4).toString();
        infos.append(info);
    }
    return true;
}
