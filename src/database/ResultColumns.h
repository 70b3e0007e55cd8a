#pragma once

#include "common/SampleRecords.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

class PendingFileRemovals;
class QSqlQuery;

// Column helpers shared by the tables that store a result the way
// E_SampleResult does (sample results, their pre-edit values, L-J runs).

// The result column of stored value 0 to 26 ("Wbc" ... "Plcr").
QString resultValueColumn(int index);
// Its named placeholder in the insert statements (":wbc" ... ":plcr").
QString resultValuePlaceholder(int index);
// The 27 value columns, Wbc to Plcr, joined by ", ".
QString resultValueColumnList();

// The value of a parameter index; -1.0 when the record has no entry for it.
double resultValue(const SampleParameter &para, int index);
// Sets the value of a parameter index, growing a short Values vector with
// -1.0 entries first.
void setResultValue(SampleParameter &para, int index, double value);

// A column read back, NULL giving the fallback.
double columnDouble(const QVariant &value, double fallback = -1.0);
int columnInt(const QVariant &value, int fallback = -1);

// A histogram as the BLOB value bound to its column, and back.
QVariant histogramBlob(const QVector<double> &values);
QVector<double> histogramFromColumn(const QVariant &value);

// A row selected as the 27 value columns followed by ValueFlag: the values
// and the widened state text in a default SampleParameter.
SampleParameter readStoredParameter(const QSqlQuery &query);
// Runs "select <the 27 value columns>, ValueFlag from <table> where
// SampleId = ?" and appends each row as by readStoredParameter.
bool selectStoredParameters(const QSqlDatabase &db, const QString &table, int sampleId, QList<SampleParameter> &params);

// Runs a select whose first column is DiffDataFileName, with the bound
// values in order, and appends every name it returns (empty ones too);
// false, logged, when it does not run.
bool selectDiffDataFileNames(
    const QSqlDatabase &db, const QString &statement, const QVariantList &bound, QStringList &names);
// Runs a delete, with the one bound value when it is valid, and only once it
// ran queues the file names of the deleted rows (read before) in files for
// removal on commit: a failed delete releases no file.
bool deleteReleasingFiles(const QSqlDatabase &db, const QString &statement, const QVariant &bound,
    const QStringList &names, PendingFileRemovals &files);

// Binds the histograms, their pictures and discriminator lines to the named
// placeholders the result inserts share (":wbcchart", ":wbcChartPix",
// ":wbcld", ... ":pltud").
void bindChartColumns(QSqlQuery &query, const SampleResultData &result);
// The values of the same columns, in the same order.
QVariantList chartColumnValues(const SampleResultData &result);
// Reads the same fields back from the columns of the same names.
void readChartColumns(const QSqlQuery &query, SampleResultData &result);

// The BASO channel of a five-part result without BASO points is shown from
// its WBC histogram: BasoX becomes a copy of WbcChart.
void applyBasoFallback(SampleResultData &result);

// Writes the scatter-data file of a row about to be inserted when it names
// none yet: the new name goes into row and is recorded in files to be removed
// if the transaction is rolled back (a partly written file goes with it).
// False when the file cannot be written: the row must not be inserted, or it
// would name a file without its points.
bool writeNewScatterFile(SampleResultData &row, PendingFileRemovals &files);
