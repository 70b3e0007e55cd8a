#pragma once

#include "common/SampleRecords.h"

#include <QString>
#include <QVariant>
#include <QVector>

// Column helpers shared by the tables that store a result the way
// E_SampleResult does (sample results, their pre-edit values, L-J runs).

// The result column of stored value 0 to 26 ("Wbc" ... "Plcr").
QString resultValueColumn(int index);
// Its named placeholder in the insert statements (":wbc" ... ":plcr").
QString resultValuePlaceholder(int index);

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

// The BASO channel of a five-part result without BASO points is shown from
// its WBC histogram: BasoX becomes a copy of WbcChart.
void applyBasoFallback(SampleResultData &result);
