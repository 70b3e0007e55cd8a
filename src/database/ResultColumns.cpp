/*
 * Converts between result records and the columns that several result tables share. Values are
 * addressed by index, which yields the column name, the placeholder and the position in a select,
 * and -1.0 stands for a value that is absent. The functions that touch scatter-data files tie them
 * to the transaction: names are collected before a delete and queued after it, and a newly written
 * file is queued for removal on rollback.
 */
#include "database/ResultColumns.h"

#include "common/ParaIndex.h"
#include "common/SingletonManager.h"
#include "database/DbTable.h"
#include "database/PendingFileRemovals.h"
#include "database/StoredValueFlag.h"

#include <QByteArray>
#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

// An index without an entry, or an entry without a column, gives an empty text.
QString resultValueColumn(int index)
{
    const ParaIndexEntry *entry = paraIndexEntry(index);
    return entry && entry->column ? QString::fromLatin1(entry->column) : QString();
}

QString resultValuePlaceholder(int index)
{
    // The insert statements spell these placeholders in lower case: "Wbc" becomes ":wbc".
    return QLatin1Char(':') + resultValueColumn(index).toLower();
}

QString resultValueColumnList()
{
    QStringList columns;
    // readStoredParameter() relies on this order: position i of the select holds value i.
    for (int i = 0; i < STORED_RESULT_COUNT; ++i)
        columns << resultValueColumn(i);
    return columns.join(QStringLiteral(", "));
}

double resultValue(const SampleParameter &para, int index)
{
    return para.Values.value(index, -1.0);
}

void setResultValue(SampleParameter &para, int index, double value)
{
    // A negative index is ignored, as the vector has no such element.
    if (index < 0)
        return;
    // Setting index 3 in an empty vector appends four entries of -1.0 and then overwrites the
    // last.
    while (para.Values.size() <= index)
        para.Values.append(-1.0);
    para.Values[index] = value;
}

double columnDouble(const QVariant &value, double fallback)
{
    return value.isNull() ? fallback : value.toDouble();
}

int columnInt(const QVariant &value, int fallback)
{
    return value.isNull() ? fallback : value.toInt();
}

QVariant histogramBlob(const QVector<double> &values)
{
    QByteArray blob;
    vectorToByteArray(values, blob);
    return blob;
}

QVector<double> histogramFromColumn(const QVariant &value)
{
    QVector<double> values;
    byteArrayToVector(value.toByteArray(), values);
    return values;
}

void applyBasoFallback(SampleResultData &result)
{
    // DeviceType, WbcChart and BasoX must be filled before this call. BASO points already present
    // are kept.
    if (result.Para.DeviceType == 5 && !result.WbcChart.isEmpty() && result.BasoX.isEmpty())
        result.BasoX = result.WbcChart;
}

SampleParameter readStoredParameter(const QSqlQuery &query)
{
    SampleParameter para;
    for (int i = 0; i < STORED_RESULT_COUNT; ++i)
        setResultValue(para, i, columnDouble(query.value(i)));
    // The values take positions 0 to 26, so ValueFlag is at 27.
    para.ValueFlag = widenStoredValueFlag(query.value(STORED_RESULT_COUNT).toString());
    return para;
}

bool selectStoredParameters(const QSqlDatabase &db, const QString &table, int sampleId, QList<SampleParameter> &params)
{
    QSqlQuery query(db);
    // A table name cannot be bound as a value and goes into the text as it is, so it must be a
    // name fixed in the code.
    if (!query.prepare(QStringLiteral("select ") + resultValueColumnList() + QStringLiteral(", ValueFlag from ") + table
            + QStringLiteral(" where SampleId = ?")))
        return false;
    query.addBindValue(sampleId);
    if (!query.exec())
        return false;
    while (query.next())
        params.append(readStoredParameter(query));
    return true;
}

bool selectDiffDataFileNames(
    const QSqlDatabase &db, const QString &statement, const QVariantList &bound, QStringList &names)
{
    QSqlQuery query(db);
    if (!query.prepare(statement)) {
        qDebug() << query.lastError();
        return false;
    }
    for (const QVariant &value : bound)
        query.addBindValue(value);
    if (!query.exec()) {
        qDebug() << query.lastError();
        return false;
    }
    while (query.next())
        names << query.value(0).toString();
    return true;
}

bool deleteReleasingFiles(const QSqlDatabase &db, const QString &statement, const QVariant &bound,
    const QStringList &names, PendingFileRemovals &files)
{
    QSqlQuery query(db);
    if (!query.prepare(statement))
        return false;
    // An invalid variant means a statement without a placeholder, such as a delete of all rows. A
    // bound 0 is valid and is still bound.
    if (bound.isValid())
        query.addBindValue(bound);
    if (!query.exec())
        return false;
    files.removeOnCommit(names);
    return true;
}

// The fourteen histogram columns in the order the insert statements name them.
QVariantList chartColumnValues(const SampleResultData &result)
{
    // Six WBC values, four RBC and four PLT. Statements with positional values and
    // bindChartColumns() both depend on this order.
    return {histogramBlob(result.WbcChart), result.WbcChartPix, result.WbcLd, result.WbcT1, result.WbcT2, result.WbcUd,
        histogramBlob(result.RbcChart), result.RbcChartPix, result.RbcLd, result.RbcUd, histogramBlob(result.PltChart),
        result.PltChartPix, result.PltLd, result.PltUd};
}

void bindChartColumns(QSqlQuery &query, const SampleResultData &result)
{
    // Entry i names value i of chartColumnValues(), so the two lists have to change together. The
    // mixed case of ":wbcChartPix" and its like follows the statement text.
    static const char *const placeholders[] = {":wbcchart", ":wbcChartPix", ":wbcld", ":wbct1", ":wbct2", ":wbcud",
        ":rbcchart", ":rbcChartPix", ":rbcld", ":rbcud", ":pltchart", ":pltChartPix", ":pltld", ":pltud"};
    const QVariantList values = chartColumnValues(result);
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(QLatin1String(placeholders[i]), values.at(i));
}

void readChartColumns(const QSqlQuery &query, SampleResultData &result)
{
    auto column = [&query](const char *name) {
        return query.value(QLatin1String(name));
    };
    // A NULL discriminator line reads as -1, whereas a NULL picture name reads as an empty text.
    result.WbcChart = histogramFromColumn(column("WbcChart"));
    result.WbcChartPix = column("WbcChartPix").toString();
    result.WbcLd = columnInt(column("WbcLd"));
    result.WbcT1 = columnInt(column("WbcT1"));
    result.WbcT2 = columnInt(column("WbcT2"));
    result.WbcUd = columnInt(column("WbcUd"));
    result.RbcChart = histogramFromColumn(column("RbcChart"));
    result.RbcChartPix = column("RbcChartPix").toString();
    result.RbcLd = columnInt(column("RbcLd"));
    result.RbcUd = columnInt(column("RbcUd"));
    result.PltChart = histogramFromColumn(column("PltChart"));
    result.PltChartPix = column("PltChartPix").toString();
    result.PltLd = columnInt(column("PltLd"));
    result.PltUd = columnInt(column("PltUd"));
}

bool writeNewScatterFile(SampleResultData &row, PendingFileRemovals &files)
{
    // A row that already names a file is left alone: nothing is written, and that file is not
    // queued, so a rollback does not remove it.
    if (!row.DiffDataFileName.isEmpty())
        return true;
    const bool written = SingletonManager::saveScatterData(row);
    // Has to follow the save, because the row has no name before it, and to precede the return, so
    // that a failed save is covered as well.
    files.removeOnRollback(row.DiffDataFileName);
    if (!written)
        qWarning() << "The scatter-data file" << row.DiffDataFileName << "could not be written";
    return written;
}
