#include "database/SampleResultTable.h"

#include "common/ParaIndex.h"
#include "common/SingletonManager.h"
#include "database/PendingFileRemovals.h"
#include "database/ResultColumns.h"
#include "database/SampleTable.h"
#include "database/StoredValueFlag.h"

#include <QSqlQuery>
#include <QVariant>

namespace {
// The columns of a full row: Id, the 27 values, RefRange, the histograms
// with their pictures and lines, ValueFlag, ValueUnit, the scattergram
// pictures, the file name, BaseType and DeviceType. They are named, and read
// by name, so the order of the table's own columns (which an upgraded
// database extends at its end) does not matter.
QString fullRowColumns()
{
    return QStringLiteral("Id, ") + resultValueColumnList()
        + QStringLiteral(", RefRange, WbcChart, WbcChartPix, WbcLd, WbcT1, WbcT2, WbcUd, RbcChart, RbcChartPix, "
                         "RbcLd, RbcUd, PltChart, PltChartPix, PltLd, PltUd, ValueFlag, ValueUnit, DiffChartPix, "
                         "BasoChartPix, DiffDataFileName, BaseType, DeviceType");
}

SampleResultData readFullRow(const QSqlQuery &query, int sampleId)
{
    auto column = [&query](const char *name) {
        return query.value(QLatin1String(name));
    };
    SampleResultData result;
    result.Id = columnInt(column("Id"));
    result.SampleId = sampleId;
    for (int i = 0; i < STORED_RESULT_COUNT; ++i)
        setResultValue(result.Para, i, columnDouble(query.value(resultValueColumn(i))));
    result.Para.RefRange = column("RefRange").toString();
    readChartColumns(query, result);
    result.Para.ValueFlag = widenStoredValueFlag(column("ValueFlag").toString());
    result.Para.ValueUnit = column("ValueUnit").toString();
    result.DiffChartPix = column("DiffChartPix").toString();
    result.BasoChartPix = column("BasoChartPix").toString();
    result.DiffDataFileName = column("DiffDataFileName").toString();
    if (!result.DiffDataFileName.isEmpty())
        SingletonManager::loadScatterData(result.DiffDataFileName, result);
    result.Para.BaseType = columnInt(column("BaseType"), 0);
    result.Para.DeviceType = columnInt(column("DeviceType"), 3);
    applyBasoFallback(result);
    return result;
}
} // namespace

SampleResultTable::SampleResultTable(QSqlDatabase db) : DbTable(db) { }

bool SampleResultTable::insert(const SampleResultData &result, PendingFileRemovals &files)
{
    // The new file name stays in this copy and in the row only: when the
    // transaction is rolled back the file goes, and the caller's record does
    // not point at it.
    SampleResultData row = result;
    if (!writeNewScatterFile(row, files))
        return false;

    // Kept for the life of this object: the intake inserts whole batches.
    static const QString statement = QStringLiteral(
        "insert into E_SampleResult(SampleId, Wbc, Lym, Mid, Mon, Eos, Bas, Gran, Lymper, Midper, Monper, Eosper, "
        "Basper, Granper, Rbc, Hgb, Hct, Mcv, Mch, Mchc, Rdwcv, Rdwsd, Plt, Mpv, Pdw, Pct, Plcc, Plcr, RefRange, "
        "WbcChart, WbcChartPix, WbcLd, WbcT1, WbcT2, WbcUd, RbcChart, RbcChartPix, RbcLd, RbcUd, PltChart, "
        "PltChartPix, PltLd, PltUd, ValueFlag, ValueUnit,DiffChartPix,BasoChartPix,DiffDataFileName,BaseType,"
        "DeviceType) values (:sampleid, :wbc, :lym, :mid, :mon, :eos, :bas, :gran, :lymper, :midper, :monper, "
        ":eosper, :basper, :granper, :rbc, :hgb, :hct, :mcv, :mch, :mchc, :rdwcv, :rdwsd, :plt, :mpv, :pdw, "
        ":pct, :plcc, :plcr, :refRange, :wbcchart, :wbcChartPix, :wbcld, :wbct1, :wbct2, :wbcud, :rbcchart, "
        ":rbcChartPix, :rbcld, :rbcud, :pltchart, :pltChartPix, :pltld, :pltud, :valueflag, :valueunit, "
        ":diffChartPix, :basoChartPix, :diffDataFileName, :baseType, :deviceType)");
    // In the order of the placeholders.
    QVariantList values;
    values.reserve(50);
    values << row.SampleId;
    for (int i = 0; i < STORED_RESULT_COUNT; ++i)
        values << resultValue(row.Para, i);
    values << row.Para.RefRange;
    values << chartColumnValues(row);
    values << row.Para.ValueFlag << row.Para.ValueUnit << row.DiffChartPix << row.BasoChartPix << row.DiffDataFileName
           << row.Para.BaseType << row.Para.DeviceType;
    qint64 id = -1;
    return insertBound(statement, values, id);
}

bool SampleResultTable::updateValues(int resultId, const SampleParameter &para)
{
    QStringList assignments;
    for (int i = 0; i < STORED_RESULT_COUNT; ++i)
        assignments << resultValueColumn(i) + QStringLiteral(" = ?");
    QSqlQuery query(m_db);
    if (!query.prepare(QStringLiteral("update E_SampleResult set ") + assignments.join(QStringLiteral(", "))
            + QStringLiteral(", ValueFlag = ? where Id = ?")))
        return false;
    for (int i = 0; i < STORED_RESULT_COUNT; ++i)
        query.addBindValue(resultValue(para, i));
    query.addBindValue(para.ValueFlag);
    query.addBindValue(resultId);
    return query.exec();
}

bool SampleResultTable::selectParamsBySampleId(int sampleId, QList<SampleParameter> &params)
{
    return selectStoredParameters(m_db, QStringLiteral("E_SampleResult"), sampleId, params);
}

bool SampleResultTable::selectBySampleId(int sampleId, QList<SampleResultData> &results)
{
    QSqlQuery query(m_db);
    if (!query.prepare(
            QStringLiteral("select ") + fullRowColumns() + QStringLiteral(" from E_SampleResult where SampleId = ?")))
        return false;
    query.addBindValue(sampleId);
    if (!query.exec())
        return false;
    while (query.next())
        results.append(readFullRow(query, sampleId));
    return true;
}

bool SampleResultTable::deleteBySampleId(int sampleId, PendingFileRemovals &files)
{
    // The names are read first, while the rows still hold them, and queued
    // only once the rows are gone: a failed delete releases no file.
    QStringList names;
    if (!selectDiffDataFileNames(
            m_db, QStringLiteral("select DiffDataFileName from E_SampleResult where SampleId = ?"), {sampleId}, names))
        return false;
    return deleteReleasingFiles(
        m_db, QStringLiteral("delete from E_SampleResult where SampleId = ?"), sampleId, names, files);
}

bool SampleResultTable::selectFileNamesOfMeasurement(
    const QString &sampleNo, const QDateTime &operateTime, QStringList &names)
{
    return selectDiffDataFileNames(m_db,
        QStringLiteral("select r.DiffDataFileName from E_SampleResult r join E_Sample s on s.Id = r.SampleId "
                       "where s.SampleNo = ? and s.OperateTime = ?"),
        {sampleNo, static_cast<qint64>(SampleTable::toStoredTime(operateTime))}, names);
}

bool SampleResultTable::listDiffDataFileNames(QStringList &names)
{
    return selectDiffDataFileNames(
        m_db, QStringLiteral("select DiffDataFileName from E_SampleResult order by Id desc"), {}, names);
}

bool SampleResultTable::deleteAll(PendingFileRemovals &files)
{
    QStringList names;
    if (!listDiffDataFileNames(names))
        return false;
    return deleteReleasingFiles(m_db, QStringLiteral("delete from E_SampleResult"), QVariant(), names, files);
}
