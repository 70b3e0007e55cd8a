#include "database/SampleResultTable.h"

#include "common/ParaIndex.h"
#include "common/SingletonManager.h"
#include "database/PendingFileRemovals.h"
#include "database/ResultColumns.h"
#include "database/StoredValueFlag.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {
// The 27 value columns, Wbc to Plcr, joined by ", ".
QString valueColumnList()
{
    QStringList columns;
    for (int i = 0; i < STORED_RESULT_COUNT; ++i)
        columns << resultValueColumn(i);
    return columns.join(QStringLiteral(", "));
}

// A full row in the order readFullRow takes it: Id, the 27 values, RefRange,
// the histograms with their pictures and lines, ValueFlag, ValueUnit, the
// scattergram pictures, the file name, BaseType and DeviceType (positions 0
// to 49). The columns are named, so the order of the table's own columns
// (which an upgraded database extends at its end) does not matter.
QString fullRowColumns()
{
    return QStringLiteral("Id, ") + valueColumnList()
        + QStringLiteral(", RefRange, WbcChart, WbcChartPix, WbcLd, WbcT1, WbcT2, WbcUd, RbcChart, RbcChartPix, "
                         "RbcLd, RbcUd, PltChart, PltChartPix, PltLd, PltUd, ValueFlag, ValueUnit, DiffChartPix, "
                         "BasoChartPix, DiffDataFileName, BaseType, DeviceType");
}

SampleResultData readFullRow(const QSqlQuery &query, int sampleId)
{
    SampleResultData result;
    result.Id = columnInt(query.value(0));
    result.SampleId = sampleId;
    for (int i = 0; i < STORED_RESULT_COUNT; ++i)
        setResultValue(result.Para, i, columnDouble(query.value(1 + i)));
    result.Para.RefRange = query.value(28).toString();
    result.WbcChart = histogramFromColumn(query.value(29));
    result.WbcChartPix = query.value(30).toString();
    result.WbcLd = columnInt(query.value(31));
    result.WbcT1 = columnInt(query.value(32));
    result.WbcT2 = columnInt(query.value(33));
    result.WbcUd = columnInt(query.value(34));
    result.RbcChart = histogramFromColumn(query.value(35));
    result.RbcChartPix = query.value(36).toString();
    result.RbcLd = columnInt(query.value(37));
    result.RbcUd = columnInt(query.value(38));
    result.PltChart = histogramFromColumn(query.value(39));
    result.PltChartPix = query.value(40).toString();
    result.PltLd = columnInt(query.value(41));
    result.PltUd = columnInt(query.value(42));
    result.Para.ValueFlag = widenStoredValueFlag(query.value(43).toString());
    result.Para.ValueUnit = query.value(44).toString();
    result.DiffChartPix = query.value(45).toString();
    result.BasoChartPix = query.value(46).toString();
    result.DiffDataFileName = query.value(47).toString();
    if (!result.DiffDataFileName.isEmpty())
        SingletonManager::instance()->loadScatterData(result.DiffDataFileName, result);
    result.Para.BaseType = columnInt(query.value(48), 0);
    result.Para.DeviceType = columnInt(query.value(49), 3);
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
    const bool hadFile = !row.DiffDataFileName.isEmpty();
    SingletonManager::instance()->saveScatterData(row);
    if (!hadFile)
        files.removeOnRollback(row.DiffDataFileName);

    QSqlQuery query(m_db);
    if (!query.prepare(QStringLiteral(
            "insert into E_SampleResult(SampleId, Wbc, Lym, Mid, Mon, Eos, Bas, Gran, Lymper, Midper, Monper, Eosper, "
            "Basper, Granper, Rbc, Hgb, Hct, Mcv, Mch, Mchc, Rdwcv, Rdwsd, Plt, Mpv, Pdw, Pct, Plcc, Plcr, RefRange, "
            "WbcChart, WbcChartPix, WbcLd, WbcT1, WbcT2, WbcUd, RbcChart, RbcChartPix, RbcLd, RbcUd, PltChart, "
            "PltChartPix, PltLd, PltUd, ValueFlag, ValueUnit,DiffChartPix,BasoChartPix,DiffDataFileName,BaseType,"
            "DeviceType) values (:sampleid, :wbc, :lym, :mid, :mon, :eos, :bas, :gran, :lymper, :midper, :monper, "
            ":eosper, :basper, :granper, :rbc, :hgb, :hct, :mcv, :mch, :mchc, :rdwcv, :rdwsd, :plt, :mpv, :pdw, "
            ":pct, :plcc, :plcr, :refRange, :wbcchart, :wbcChartPix, :wbcld, :wbct1, :wbct2, :wbcud, :rbcchart, "
            ":rbcChartPix, :rbcld, :rbcud, :pltchart, :pltChartPix, :pltld, :pltud, :valueflag, :valueunit, "
            ":diffChartPix, :basoChartPix, :diffDataFileName, :baseType, :deviceType)")))
        return false;
    query.bindValue(QStringLiteral(":sampleid"), row.SampleId);
    for (int i = 0; i < STORED_RESULT_COUNT; ++i)
        query.bindValue(resultValuePlaceholder(i), resultValue(row.Para, i));
    query.bindValue(QStringLiteral(":refRange"), row.Para.RefRange);
    query.bindValue(QStringLiteral(":wbcchart"), histogramBlob(row.WbcChart));
    query.bindValue(QStringLiteral(":wbcChartPix"), row.WbcChartPix);
    query.bindValue(QStringLiteral(":wbcld"), row.WbcLd);
    query.bindValue(QStringLiteral(":wbct1"), row.WbcT1);
    query.bindValue(QStringLiteral(":wbct2"), row.WbcT2);
    query.bindValue(QStringLiteral(":wbcud"), row.WbcUd);
    query.bindValue(QStringLiteral(":rbcchart"), histogramBlob(row.RbcChart));
    query.bindValue(QStringLiteral(":rbcChartPix"), row.RbcChartPix);
    query.bindValue(QStringLiteral(":rbcld"), row.RbcLd);
    query.bindValue(QStringLiteral(":rbcud"), row.RbcUd);
    query.bindValue(QStringLiteral(":pltchart"), histogramBlob(row.PltChart));
    query.bindValue(QStringLiteral(":pltChartPix"), row.PltChartPix);
    query.bindValue(QStringLiteral(":pltld"), row.PltLd);
    query.bindValue(QStringLiteral(":pltud"), row.PltUd);
    query.bindValue(QStringLiteral(":valueflag"), row.Para.ValueFlag);
    query.bindValue(QStringLiteral(":valueunit"), row.Para.ValueUnit);
    query.bindValue(QStringLiteral(":diffChartPix"), row.DiffChartPix);
    query.bindValue(QStringLiteral(":basoChartPix"), row.BasoChartPix);
    query.bindValue(QStringLiteral(":diffDataFileName"), row.DiffDataFileName);
    query.bindValue(QStringLiteral(":baseType"), row.Para.BaseType);
    query.bindValue(QStringLiteral(":deviceType"), row.Para.DeviceType);
    return query.exec();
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
    QSqlQuery query(m_db);
    if (!query.prepare(QStringLiteral("select ") + valueColumnList()
            + QStringLiteral(", ValueFlag from E_SampleResult where SampleId = ?")))
        return false;
    query.addBindValue(sampleId);
    if (!query.exec())
        return false;
    while (query.next()) {
        SampleParameter para;
        for (int i = 0; i < STORED_RESULT_COUNT; ++i)
            setResultValue(para, i, columnDouble(query.value(i)));
        para.ValueFlag = widenStoredValueFlag(query.value(STORED_RESULT_COUNT).toString());
        params.append(para);
    }
    return true;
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
    QSqlQuery select(m_db);
    if (!select.prepare(QStringLiteral("select DiffDataFileName from E_SampleResult where SampleId = ?")))
        return false;
    select.addBindValue(sampleId);
    if (!select.exec())
        return false;
    while (select.next())
        names << select.value(0).toString();

    QSqlQuery query(m_db);
    if (!query.prepare(QStringLiteral("delete from E_SampleResult where SampleId = ?")))
        return false;
    query.addBindValue(sampleId);
    if (!query.exec())
        return false;
    files.removeOnCommit(names);
    return true;
}

bool SampleResultTable::listDiffDataFileNames(QStringList &names)
{
    QSqlQuery query(m_db);
    if (!query.exec(QStringLiteral("select DiffDataFileName from E_SampleResult order by Id desc"))) {
        qDebug() << query.lastError();
        return false;
    }
    while (query.next())
        names << query.value(0).toString();
    return true;
}

bool SampleResultTable::deleteAll(PendingFileRemovals &files)
{
    QStringList names;
    if (!listDiffDataFileNames(names))
        return false;
    QSqlQuery query(m_db);
    if (!query.exec(QStringLiteral("delete from E_SampleResult")))
        return false;
    files.removeOnCommit(names);
    return true;
}
