#pragma once

#include "common/SampleRecords.h"

#include <QDate>
#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QVector>

// Level of the control material of an L-J QC file.
enum QcLevel : int {
    QC_LEVEL_LOW = 0,
    QC_LEVEL_MID = 1,
    QC_LEVEL_HIGH = 2,
};

// The most runs an L-J QC file holds (shown as "n/500"): the intake stores
// no run beyond it, and the link refuses a run that would pass it.
constexpr int LJ_RUN_CAPACITY = 500;

// One L-J QC file (one E_QcLj row).
struct QcLjInfo
{
    int Id = -1;
    int FileNo = 0; // 1 to 250 once set up
    int Level = -1; // QcLevel
    int Mode = BLOOD_MODE_NOT_SET; // BloodMode of the runs
    int Spare = -1; // test mode of a received run (1 CBC+DIFF, 0 CBC); not stored
    int UsedCount = 0;
    QString LotNo = QStringLiteral("");
    QString SampleId = QStringLiteral(""); // sample id of the control material
    QDate ExpDate;
    QDateTime OperateDate = invalidDateTime();
    QVector<double> TargetVec; // once set up: 29 targets in ParaIndex order, -1.0 not controlled
    QVector<double> LimitVec; // once set up: 29 allowed deviations, -1.0 not controlled
};

// One run of an L-J QC file (one E_QcLjResult row).
struct QcLjResultInfo
{
    SampleResultData Result;
    QDateTime OperateDate; // time of the run; null until set
    int Id = -1;
    int LjId = -1; // Id of the E_QcLj file
};

// One received or sent QC run, L-J or X-B (the hub tells them apart by the
// lot number).
struct QcResultData
{
    QcLjInfo Info;
    QVector<ResultItemInfo> Items;
    SampleResultData Result;
};

// One X-B QC run (one E_QcXbResult row).
struct QcXbResultInfo
{
    int XbId = -1;
    double MCV = -1.0;
    double MCH = -1.0;
    double MCHC = -1.0;
    QDateTime OperateDate = QDateTime::currentDateTime(); // a reader overwrites it with the stored time
    QString ValueFlag = QString(STANDARD_PARA_COUNT, QLatin1Char('2')); // all valid; never stored
};

// Statistics of one QC parameter as display texts.
struct QcStatisticsInfo
{
    QString Mean = QStringLiteral(""); // 1 decimal
    QString SD = QStringLiteral(""); // 2 decimals
    QString CV = QStringLiteral(""); // percent, 1 decimal
};

Q_DECLARE_METATYPE(QcLjInfo)
Q_DECLARE_METATYPE(QcResultData)
