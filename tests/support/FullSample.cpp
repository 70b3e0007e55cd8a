/*
 * Produces a deterministic, fully filled sample and the framed message built from it. Results,
 * ranges and curves are computed from their index, so every run gives the same values and a test
 * can work out what to expect at any position.
 */
#include "FullSample.h"

#include "common/ParaIndex.h"
#include "lis/LisClient.h"

#include <cmath>

namespace {

// The 29 results, each with a unit and a range. PLCC and PLCR go by the
// observation names of the HL7 table.
QVector<ResultItemInfo> resultRows()
{
    QVector<ResultItemInfo> rows;
    for (int i = 0; i < STANDARD_PARA_COUNT; ++i) {
        ResultItemInfo row;
        row.ParaIndex = i;
        row.Name = QString::fromLatin1(paraIndexEntry(i)->name);
        if (i == PARA_PLCC)
            row.Name = QStringLiteral("P-LCC");
        else if (i == PARA_PLCR)
            row.Name = QStringLiteral("P-LCR");
        // Each value lies inside its own range: index 10 gives "4.70" with the range "1.00-20.00".
        row.Result = QString::number(1.0 + i * 0.37, 'f', 2);
        row.Unit = QStringLiteral("10^9/L");
        row.Range = QStringLiteral("%1-%2").arg(i * 0.1, 0, 'f', 2).arg(10.0 + i, 0, 'f', 2);
        rows.append(row);
    }
    return rows;
}

// A sine with a step of 0.05 per point, rounded to three decimals: with scale 120, point 10 is
// 57.531. The values go below zero too, since 256 points cover about two periods.
QVector<double> curve(int size, double scale)
{
    QVector<double> values(size);
    for (int i = 0; i < size; ++i)
        values[i] = std::round(scale * std::sin(i * 0.05) * 1000.0) / 1000.0;
    return values;
}

} // namespace

SampleData fullSample()
{
    SampleData sample;
    sample.Info.SampleNo = QStringLiteral("20240301-0001");
    sample.Info.PatientNo = QStringLiteral("P0001");
    sample.Info.Name = QStringLiteral("Zhang San");
    sample.Info.Gender = QStringLiteral("Male");
    sample.Info.BirthDay = QDate(1980, 5, 17);
    sample.Info.Age = 43;
    sample.Info.OperateTime = QDateTime(QDate(2024, 3, 1), QTime(9, 30, 5));
    sample.Info.Mode = BLOOD_MODE_WHOLE_BLOOD;
    sample.Info.BloodPattern = TEST_MODE_CBC_DIFF;
    sample.Items = resultRows();
    SampleResultData &result = sample.Result;
    result.Para.DeviceType = 5;
    result.WbcLd = 10;
    result.WbcT1 = 60;
    result.WbcT2 = 100;
    result.WbcUd = 250;
    result.WbcChart = curve(256, 120.0);
    result.RbcChart = curve(256, 900.0);
    result.PltChart = curve(256, 45.0);
    result.DiffX = curve(1000, 255.0);
    result.DiffY = curve(1000, 128.0);
    result.DiffZ = curve(1000, 64.0);
    return sample;
}

QByteArray analyzerSampleMessage(LisClient &client, const SampleData &sample)
{
    // The client builds the whole frame and a single value in it is then changed from 4 to 3. One
    // digit replaces another, so the frame keeps its length. The search text must match the
    // client's output exactly, because replace leaves the frame as it is when nothing matches.
    QByteArray frame = client.buildSampleMessage(sample);
    frame.replace("15203^WBC DIFF Scattergram. Meta len^99KTV||4|", "15203^WBC DIFF Scattergram. Meta len^99KTV||3|");
    return frame;
}
