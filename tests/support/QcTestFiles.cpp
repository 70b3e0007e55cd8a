#include "QcTestFiles.h"

#include "common/ParaIndex.h"

QcLjInfo controlledLjFile(int fileNo)
{
    QcLjInfo file;
    file.FileNo = fileNo;
    file.LotNo = QStringLiteral("LOT%1").arg(fileNo);
    file.SampleId = QStringLiteral("S%1").arg(fileNo);
    file.Level = QC_LEVEL_MID;
    file.Mode = BLOOD_MODE_WHOLE_BLOOD;
    file.ExpDate = QDate::currentDate().addDays(30);
    file.OperateDate = QDateTime::currentDateTime();
    file.TargetVec = QVector<double>(STANDARD_PARA_COUNT, -1.0);
    file.LimitVec = QVector<double>(STANDARD_PARA_COUNT, -1.0);
    const QVector<QVector<double>> controlled
        = {{PARA_WBC, 5.0, 1.0}, {PARA_RBC, 4.5, 0.5}, {PARA_PLT, 200, 20}, {PARA_NLR, 2.0, 0.5}};
    for (const QVector<double> &c : controlled) {
        file.TargetVec[int(c[0])] = c[1];
        file.LimitVec[int(c[0])] = c[2];
    }
    return file;
}
