/*
 * Stores and reads L-J QC file records: each method runs one SQL statement on the shared
 * connection and returns false when that statement fails to prepare or run. The targets and limits
 * travel as BLOBs, packed on writing and unpacked row by row on reading. Writing goes through one
 * binding helper, so the column order in the insert and update texts must stay in step with it.
 * The reads go by column name and do not depend on the table's column order.
 */
#include "database/QcLjTable.h"

#include "database/ResultColumns.h"

#include <QByteArray>
#include <QSqlQuery>
#include <QVariant>

namespace {
// Binds the file's columns in the order insert and update both name them;
// the insert alone writes UsedCount, after Mode.
void bindFileColumns(QSqlQuery &query, const QcLjInfo &info, bool withUsedCount)
{
    query.addBindValue(info.FileNo);
    query.addBindValue(info.LotNo);
    query.addBindValue(info.SampleId);
    query.addBindValue(info.Level);
    query.addBindValue(info.Mode);
    // Values are bound by position, so this one must fall between Mode and ExpDate, as in the
    // insert's column list. Bound for an update, it would land on ExpDate and shift each later
    // value by one place.
    if (withUsedCount)
        query.addBindValue(info.UsedCount);
    query.addBindValue(info.ExpDate);
    query.addBindValue(info.OperateDate);
    query.addBindValue(histogramBlob(info.TargetVec));
    query.addBindValue(histogramBlob(info.LimitVec));
}
} // namespace

QcLjTable::QcLjTable(QSqlDatabase db) : DbTable(db) { }

bool QcLjTable::insert(QcLjInfo &info)
{
    QSqlQuery query(m_db);
    if (!query.prepare(QStringLiteral("insert into E_QcLj(FileNo, LotNo, SampleId, Level, Mode, UsedCount, ExpDate, "
                                      "OperateDate, TargetVec, LimitVec) values(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")))
        return false;
    bindFileColumns(query, info, true);
    if (!query.exec())
        return false;
    info.Id = query.lastInsertId().toInt();
    return true;
}

bool QcLjTable::update(const QcLjInfo &info)
{
    QSqlQuery query(m_db);
    if (!query.prepare(QStringLiteral("update E_QcLj set FileNo = ?, LotNo = ?, SampleId = ?, Level = ?, Mode = ?,"
                                      "ExpDate = ?, OperateDate = ?, TargetVec = ?, LimitVec = ? where Id =?")))
        return false;
    bindFileColumns(query, info, false);
    // The helper has filled the nine set placeholders; the Id is the tenth value and belongs to
    // the where clause, so it must be bound last.
    query.addBindValue(info.Id);
    // True means the statement ran, even when no row has this Id and nothing was changed.
    return query.exec();
}

bool QcLjTable::deleteById(int id)
{
    QSqlQuery query(m_db);
    if (!query.prepare(QStringLiteral("delete from E_QcLj where Id = ?")))
        return false;
    query.addBindValue(id);
    return query.exec();
}

bool QcLjTable::findIdByFileNo(int fileNo, int &id)
{
    QSqlQuery query(m_db);
    if (!query.prepare(QStringLiteral("select Id from  E_QcLj where FileNo = ?;")))
        return false;
    query.addBindValue(fileNo);
    if (!query.exec())
        return false;
    // A miss also returns true, so a caller that must detect one has to preset id to a value no
    // row uses.
    while (query.next())
        id = query.value(QStringLiteral("Id")).toInt();
    return true;
}

bool QcLjTable::selectAll(QList<QcLjInfo> &infos)
{
    QSqlQuery query(m_db);
    if (!query.exec(QStringLiteral("select * from E_QcLj")))
        return false;
    infos.clear();
    while (query.next()) {
        QcLjInfo info;
        info.Id = columnInt(query.value(QStringLiteral("Id")), info.Id);
        info.FileNo = columnInt(query.value(QStringLiteral("FileNo")), info.FileNo);
        info.LotNo = query.value(QStringLiteral("LotNo")).toString();
        info.SampleId = query.value(QStringLiteral("SampleId")).toString();
        info.Level = columnInt(query.value(QStringLiteral("Level")), info.Level);
        info.Mode = columnInt(query.value(QStringLiteral("Mode")), info.Mode);
        info.UsedCount = columnInt(query.value(QStringLiteral("UsedCount")), info.UsedCount);
        info.ExpDate = query.value(QStringLiteral("ExpDate")).toDate();
        const QVariant operateDate = query.value(QStringLiteral("OperateDate"));
        // A NULL date-time leaves the record's initial OperateDate in place, whereas a NULL
        // ExpDate above is assigned as a null date.
        if (!operateDate.isNull())
            info.OperateDate = operateDate.toDateTime();
        byteArrayToVector(query.value(QStringLiteral("TargetVec")).toByteArray(), info.TargetVec);
        byteArrayToVector(query.value(QStringLiteral("LimitVec")).toByteArray(), info.LimitVec);
        infos.append(info);
    }
    return true;
}

bool QcLjTable::clearLegacy()
{
    return exec(QStringLiteral("delete from T_QcLj;"));
}

bool QcLjTable::selectLegacy(QVector<QcLjInfo> &infos)
{
    QSqlQuery query(m_db);
    if (!query.exec(QStringLiteral("select * from T_QcLj")))
        return false;
    infos.clear();
    // Only the first row is read, and only its FileNo. The list ends up with exactly one entry:
    // three rows give one record, and an empty table gives one with its initial values.
    QcLjInfo info;
    if (query.next())
        info.FileNo = query.value(QStringLiteral("FileNo")).toInt();
    infos.append(info);
    return true;
}
