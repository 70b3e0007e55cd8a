/*
 * Builds L-J quality control files whose lot and sample id derive from the file number, with dates
 * relative to now.
 */
#include "QcTestFiles.h"

#include "common/ParaIndex.h"

QcLjInfo ljFile(int fileNo, const QMap<int, QPair<double, double>> &controlled, int expiresInDays)
{
    QcLjInfo file;
    file.FileNo = fileNo;
    file.LotNo = QStringLiteral("LOT%1").arg(fileNo);
    file.SampleId = QStringLiteral("S%1").arg(fileNo);
    file.Level = QC_LEVEL_MID;
    file.Mode = BLOOD_MODE_WHOLE_BLOOD;
    // A negative number of days gives a file that has already expired.
    file.ExpDate = QDate::currentDate().addDays(expiresInDays);
    file.OperateDate = QDateTime::currentDateTime();
    // Both vectors are indexed by parameter, and -1 marks one as not controlled. Keys given must
    // be below STANDARD_PARA_COUNT, since indexing does not grow a vector.
    file.TargetVec = QVector<double>(STANDARD_PARA_COUNT, -1.0);
    file.LimitVec = QVector<double>(STANDARD_PARA_COUNT, -1.0);
    for (auto it = controlled.cbegin(); it != controlled.cend(); ++it) {
        file.TargetVec[it.key()] = it.value().first;
        file.LimitVec[it.key()] = it.value().second;
    }
    return file;
}

QcLjInfo controlledLjFile(int fileNo)
{
    return ljFile(fileNo, {{PARA_WBC, {5.0, 1.0}}, {PARA_RBC, {4.5, 0.5}}, {PARA_PLT, {200, 20}}, {PARA_NLR, {2.0, 0.5}}});
}
