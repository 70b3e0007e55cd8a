#include "database/ResultColumns.h"

#include "common/ParaIndex.h"
#include "database/DbTable.h"

#include <QByteArray>

QString resultValueColumn(int index)
{
    const ParaIndexEntry *entry = paraIndexEntry(index);
    return entry && entry->column ? QString::fromLatin1(entry->column) : QString();
}

QString resultValuePlaceholder(int index)
{
    return QLatin1Char(':') + resultValueColumn(index).toLower();
}

double resultValue(const SampleParameter &para, int index)
{
    return para.Values.value(index, -1.0);
}

void setResultValue(SampleParameter &para, int index, double value)
{
    if (index < 0)
        return;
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
    if (result.Para.DeviceType == 5 && !result.WbcChart.isEmpty() && result.BasoX.isEmpty())
        result.BasoX = result.WbcChart;
}
