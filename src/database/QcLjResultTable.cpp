/*
 * Stores L-J runs and keeps each run's scatter file in step with its row. An insert writes the
 * file before the row that names it. A delete reads the names first, removes the rows and then
 * queues the names in the caller's PendingFileRemovals, which touches the disk only when the
 * caller settles it. No method here begins or commits a transaction. For reading, selectByLjId
 * lists the runs of a QC file without charts or points, and selectById fills one record with them.
 */
#include "database/QcLjResultTable.h"

#include "common/ParaIndex.h"
#include "common/SingletonManager.h"
#include "database/PendingFileRemovals.h"
#include "database/ResultColumns.h"
#include "database/StoredValueFlag.h"

#include <QSqlQuery>
#include <QVariant>
#include <QVariantList>

QcLjResultTable::QcLjResultTable(QSqlDatabase db) : DbTable(db) { }

// The order is part of the contract. updateValues binds these values to positional placeholders,
// and QcLjEditTable::selectByLjId reads its columns by the same positions, so a reordered entry
// would put one parameter's value into another's column without any error. The list is built once
// and shared by reference.
const QVector<int> &QcLjResultTable::runValueIndexes()
{
    static const QVector<int> indexes
        = {PARA_WBC, PARA_LYMPH_PER, PARA_MID_PER, PARA_MON_PER, PARA_EOS_PER, PARA_BAS_PER, PARA_NEUT_PER, PARA_RBC,
            PARA_HGB, PARA_HCT, PARA_RDW_CV, PARA_RDW_SD, PARA_PLT, PARA_MPV, PARA_PDW, PARA_PLCR};
    return indexes;
}

bool QcLjResultTable::insert(QcLjResultInfo &info, const QDateTime &dateTime, PendingFileRemovals &files)
{
    // A copy takes the name of the new file, so the caller's record never names a file that a
    // rollback removes. The file is recorded in files, which lets the caller's rollback delete it
    // if the insert below fails.
    SampleResultData row = info.Result;
    if (!writeNewScatterFile(row, files))
        return false;

    QSqlQuery query(m_db);
    if (!query.prepare(QStringLiteral(
            "insert into E_QcLjResult(LjId, OperateDate, Wbc, Lymper, Midper,Monper,Eosper,Basper, Granper, Rbc, Hgb, "
            "Hct, Rdwcv, Rdwsd, Plt, Mpv, Pdw, Plcr, WbcChart, WbcChartPix, WbcLd, WbcT1, WbcT2, WbcUd, RbcChart, "
            "RbcChartPix, RbcLd, RbcUd, PltChart, PltChartPix, PltLd, PltUd, ValueFlag,Lym, Mid, Mon, Eos,Bas,Gran, "
            "Mcv, Mch, Mchc, Pct, Plcc,DiffChartPix,BasoChartPix,DiffDataFileName,BaseType,DeviceType) values (:ljid, "
            ":operateDate, :wbc, :lymper, :midper,:monper,:eosper,:basper, :granper, :rbc, :hgb, :hct, :rdwcv, "
            ":rdwsd, :plt, :mpv, :pdw, :plcr, :wbcchart, :wbcChartPix, :wbcld, :wbct1, :wbct2, :wbcud, :rbcchart, "
            ":rbcChartPix, :rbcld, :rbcud, :pltchart, :pltChartPix, :pltld, :pltud, :valueflag,:lym, :mid, :mon, "
            ":eos, :bas, :gran, :mcv, :mch, :mchc, :pct, :plcc, :diffChart, :basoChart, :diffFile, :baseType, "
            ":deviceType);")))
        return false;
    query.bindValue(QStringLiteral(":ljid"), info.LjId);
    query.bindValue(QStringLiteral(":operateDate"), dateTime);
    // Runs over all stored results, not just the sixteen of runValueIndexes, so the counts such as
    // :lym and further values such as :mcv are bound here too.
    for (int i = 0; i < STORED_RESULT_COUNT; ++i)
        query.bindValue(resultValuePlaceholder(i), resultValue(row.Para, i));
    bindChartColumns(query, row);
    query.bindValue(QStringLiteral(":valueflag"), row.Para.ValueFlag);
    query.bindValue(QStringLiteral(":diffChart"), row.DiffChartPix);
    query.bindValue(QStringLiteral(":basoChart"), row.BasoChartPix);
    query.bindValue(QStringLiteral(":diffFile"), row.DiffDataFileName);
    query.bindValue(QStringLiteral(":baseType"), row.Para.BaseType);
    query.bindValue(QStringLiteral(":deviceType"), row.Para.DeviceType);
    if (!query.exec())
        return false;
    // The Id is set only after the row exists; on failure the caller's record is unchanged.
    info.Id = query.lastInsertId().toInt();
    return true;
}

bool QcLjResultTable::exists(int ljId, const QDateTime &dateTime, bool &found)
{
    // Reset first, so found is false on failure as well; only the return value tells a failed
    // query from a run that is not there.
    found = false;
    QSqlQuery query(m_db);
    if (!query.prepare(QStringLiteral("select * from E_QcLjResult where LjId = ? and OperateDate = ?;")))
        return false;
    query.addBindValue(ljId);
    // Bound as a QDateTime just as insert binds it, so both pass through the same conversion and
    // an equal time can match.
    query.addBindValue(dateTime);
    if (!query.exec())
        return false;
    found = query.next();
    return true;
}

bool QcLjResultTable::selectFileNamesOfRun(int ljId, const QDateTime &dateTime, QStringList &names)
{
    return selectFileNames(QStringLiteral("LjId = ? and OperateDate = ?"), {ljId, dateTime}, names);
}

bool QcLjResultTable::countByLjId(int ljId, int &count)
{
    count = 0;
    QSqlQuery query(m_db);
    if (!query.prepare(QStringLiteral("select count(*) from E_QcLjResult where LjId = ?;")))
        return false;
    query.addBindValue(ljId);
    // count(*) gives one row even when nothing matches, so a QC file without runs yields 0 and
    // true, while a missing row is a failure.
    if (!query.exec() || !query.next())
        return false;
    count = query.value(0).toInt();
    return true;
}

bool QcLjResultTable::updateValues(int runId, const SampleParameter &para)
{
    QSqlQuery query(m_db);
    if (!query.prepare(QStringLiteral("update E_QcLjResult set Wbc=?, Lymper=?, Midper=?, Monper=?, Eosper=?, "
                                      "Basper=?, Granper=?, Rbc=?, Hgb=?, Hct=?, Rdwcv=?,Rdwsd=?, Plt=?, Mpv=?,Pdw=?, "
                                      "Plcr=?, ValueFlag=? where Id = ?;")))
        return false;
    // The sixteen values fill the first sixteen placeholders in order; ValueFlag and then the Id
    // must follow as the 17th and 18th.
    for (int index : runValueIndexes())
        query.addBindValue(resultValue(para, index));
    query.addBindValue(para.ValueFlag);
    query.addBindValue(runId);
    // An Id that matches no row still returns true, since an update of zero rows is no SQL error.
    return query.exec();
}

// Appends the non-empty names to the caller's list rather than replacing it. They are gathered in
// a list of their own first, so a failed select adds nothing. The where text becomes part of the
// statement, so values belong in the bound list and not in the text.
bool QcLjResultTable::selectFileNames(const QString &where, const QVariantList &values, QStringList &names)
{
    QStringList selected;
    if (!selectDiffDataFileNames(
            m_db, QStringLiteral("select DiffDataFileName from E_QcLjResult where ") + where, values, selected))
        return false;
    for (const QString &name : qAsConst(selected)) {
        if (!name.isEmpty())
            names << name;
    }
    return true;
}

// Queues the files but deletes no row. It must run before the rows are deleted, because afterwards
// the select finds no names.
bool QcLjResultTable::queueFileRemovals(const QString &where, const QVariant &value, PendingFileRemovals &files)
{
    QStringList names;
    if (!selectFileNames(where, {value}, names))
        return false;
    files.removeOnCommit(names);
    return true;
}

bool QcLjResultTable::removeDataFilesByLjId(int ljId, PendingFileRemovals &files)
{
    return queueFileRemovals(QStringLiteral("LjId = ?"), ljId, files);
}

bool QcLjResultTable::removeDataFileById(int runId, PendingFileRemovals &files)
{
    return queueFileRemovals(QStringLiteral("Id = ?"), runId, files);
}

bool QcLjResultTable::deleteByLjId(int ljId, PendingFileRemovals &files)
{
    // The names are read while the rows still hold them and queued only once
    // the rows are gone: a failed delete releases no file.
    QStringList names;
    if (!selectFileNames(QStringLiteral("LjId = ?"), {ljId}, names))
        return false;
    return deleteReleasingFiles(m_db, QStringLiteral("delete from E_QcLjResult where LjId = ?;"), ljId, names, files);
}

bool QcLjResultTable::deleteByIds(const QList<int> &runIds, PendingFileRemovals &files)
{
    // The names are read with one prepared select while the rows still hold
    // them, and queued only once the rows are gone.
    QStringList names;
    QVariantList ids;
    QSqlQuery select(m_db);
    if (!select.prepare(QStringLiteral("select DiffDataFileName from E_QcLjResult where Id = ?")))
        return false;
    // All names are read before the first delete, so a failure in this loop leaves both the rows
    // and the queue untouched.
    for (int id : runIds) {
        ids << id;
        // Each exec starts the positional binding over, so this fills the single placeholder again
        // for the next Id.
        select.addBindValue(id);
        if (!select.exec())
            return false;
        while (select.next()) {
            const QString name = select.value(0).toString();
            if (!name.isEmpty())
                names << name;
        }
    }
    // Ends the read statement before the delete runs on the same connection.
    select.finish();
    QSqlQuery query(m_db);
    if (!query.prepare(QStringLiteral("delete from E_QcLjResult where Id = ?;")))
        return false;
    // The whole list is bound to the one placeholder, and execBatch runs the delete once per
    // entry: runIds 4 and 9 give two deletes. If one fails, nothing is queued, but rows deleted
    // before it come back only when the caller rolls back. An Id given twice queues its file
    // twice, which is harmless because removing a missing file is passed over.
    query.addBindValue(ids);
    if (!query.execBatch())
        return false;
    files.removeOnCommit(names);
    return true;
}

bool QcLjResultTable::listDiffDataFileNames(QStringList &names)
{
    // Empty names are not filtered here, unlike in selectFileNames; PendingFileRemovals drops them
    // when they are queued.
    return selectDiffDataFileNames(m_db, QStringLiteral("select DiffDataFileName from E_QcLjResult"), {}, names);
}

bool QcLjResultTable::deleteAll(PendingFileRemovals &files)
{
    QStringList names;
    if (!listDiffDataFileNames(names))
        return false;
    // The statement has no placeholder, so an invalid QVariant stands in for the bound value.
    return deleteReleasingFiles(m_db, QStringLiteral("delete from E_QcLjResult;"), QVariant(), names, files);
}

bool QcLjResultTable::selectById(int runId, SampleResultData &result)
{
    QSqlQuery query(m_db);
    if (!query.prepare(QStringLiteral("select * from E_QcLjResult where Id = ?")))
        return false;
    query.addBindValue(runId);
    // Here a missing row is a failure, unlike in the list reads, and result is still untouched at
    // this point.
    if (!query.exec() || !query.next())
        return false;

    auto column = [&query](const char *name) {
        return query.value(QLatin1String(name));
    };
    result.Id = runId;
    // Only the sixteen run values are read into Para here; columns such as Lym or Mcv are read by
    // selectByLjId.
    for (int index : runValueIndexes())
        setResultValue(result.Para, index, columnDouble(query.value(resultValueColumn(index))));
    readChartColumns(query, result);
    result.DiffChartPix = column("DiffChartPix").toString();
    result.BasoChartPix = column("BasoChartPix").toString();
    result.DiffDataFileName = column("DiffDataFileName").toString();
    // The points are read from the run's file, replacing whatever the
    // caller's record held.
    result.DiffX.clear();
    result.DiffY.clear();
    result.DiffZ.clear();
    result.DiffType.clear();
    result.BasoX.clear();
    result.BasoY.clear();
    // A run without a file name keeps the empty point lists from above and still loads
    // successfully.
    if (!result.DiffDataFileName.isEmpty())
        SingletonManager::loadScatterData(result.DiffDataFileName, result);
    result.Para.ValueFlag = widenStoredValueFlag(column("ValueFlag").toString());
    result.Para.DeviceType = columnInt(column("DeviceType"), 3);
    applyBasoFallback(result);
    return true;
}

bool QcLjResultTable::selectByLjId(int ljId, QList<QcLjResultInfo> &runs)
{
    QSqlQuery query(m_db);
    // Leaves out the chart columns and DiffDataFileName to keep the list light; a caller that
    // needs them loads the run with selectById.
    if (!query.prepare(QStringLiteral(
            "select Id, OperateDate, Wbc, Lymper, Midper, Monper, Eosper, Basper, Granper, Rbc, Hgb, Hct, Rdwcv, "
            "Rdwsd, Plt, Mpv, Pdw, Plcr, ValueFlag, Lym, Mid, Mon, Eos, Bas, Gran, Mcv, Mch, Mchc, Pct, Plcc, "
            "BaseType, DeviceType from E_QcLjResult where LjId = ? order by OperateDate desc")))
        return false;
    query.addBindValue(ljId);
    if (!query.exec())
        return false;
    // Cleared only after the query ran, so a failed read keeps the caller's list; no matching run
    // gives an empty list and true.
    runs.clear();
    while (query.next()) {
        QcLjResultInfo run;
        // Set before the column is read, so a NULL OperateDate leaves the run with this marker
        // rather than a date that looks real.
        run.OperateDate = invalidDateTime();
        run.Id = columnInt(query.value(QStringLiteral("Id")));
        const QVariant operateDate = query.value(QStringLiteral("OperateDate"));
        if (!operateDate.isNull())
            run.OperateDate = operateDate.toDateTime();
        // LjId is not among the selected columns; the where clause fixes it to the argument.
        run.LjId = ljId;
        // The columns are found by name, so this loop does not depend on the order of the select
        // list, but every stored result must appear in it.
        for (int i = 0; i < STORED_RESULT_COUNT; ++i)
            setResultValue(run.Result.Para, i, columnDouble(query.value(resultValueColumn(i))));
        run.Result.Para.ValueFlag = widenStoredValueFlag(query.value(QStringLiteral("ValueFlag")).toString());
        run.Result.Para.BaseType = columnInt(query.value(QStringLiteral("BaseType")), 0);
        run.Result.Para.DeviceType = columnInt(query.value(QStringLiteral("DeviceType")), 3);
        runs.append(run);
    }
    return true;
}
