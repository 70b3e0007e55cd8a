#pragma once

#include "common/ParaIndex.h"
#include "common/ValueSets.h"

#include <QDate>
#include <QDateTime>
#include <QMetaType>
#include <QPixmap>
#include <QString>
#include <QTime>
#include <QVector>

#include <utility>

// The value records of a measured sample. Texts keep null (no value, bound as
// SQL NULL) apart from empty (bound as ""): each field's default says which
// it starts with, and that decides what a newly inserted row holds.

// The "no time" of every record date-time: a null date at 00:00:00.000 local
// time. It is not valid.
inline QDateTime invalidDateTime()
{
    return QDateTime(QDate(), QTime(0, 0), Qt::LocalTime);
}

// Device type setting.
enum DeviceModel : int {
    DEVICE_MODEL_RV27 = 0, // "RV-27": three-part differential, results carry DeviceType 3
    DEVICE_MODEL_RV64Z = 1, // "RV-64Z": five-part differential with BASO, results carry DeviceType 5
};

// The name of a DeviceModel: "RV-27", "RV-64Z", else empty.
inline QString deviceModelName(int model)
{
    switch (model) {
    case DEVICE_MODEL_RV27:
        return QStringLiteral("RV-27");
    case DEVICE_MODEL_RV64Z:
        return QStringLiteral("RV-64Z");
    default:
        return QString();
    }
}

// The DeviceModel whose results carry the DeviceType code (3 or 5); -1 for
// any other code.
inline int deviceModelOfCode(int deviceCode)
{
    return deviceCode == 3 ? DEVICE_MODEL_RV27 : deviceCode == 5 ? DEVICE_MODEL_RV64Z : -1;
}

// SampleInfo::Mode and QcLjInfo::Mode.
enum BloodMode : int {
    BLOOD_MODE_NOT_SET = -1,
    BLOOD_MODE_WHOLE_BLOOD = 0,
    BLOOD_MODE_PRE_DILUTED = 1,
};

// SampleInfo::BloodPattern.
enum TestMode : int {
    TEST_MODE_NOT_SET = -1,
    TEST_MODE_CBC = 0,
    TEST_MODE_CBC_DIFF = 1,
};

// SampleInfo::AgeType and the age-bound units of a reference group; a year
// counts 8760 hours, a month 720, a day 24.
enum AgeUnit : int {
    AGE_UNIT_YEAR = 0,
    AGE_UNIT_MONTH = 1,
    AGE_UNIT_DAY = 2,
    AGE_UNIT_HOUR = 3,
};

// The stored fields of SampleInfo, in E_Sample column order. SampleInfo adds
// its assignment rule on top; keeping the fields here lets that rule and the
// whole-record swap reuse the member-wise operations of this struct.
struct SampleInfoFields
{
    int Id = -1; // E_Sample row id; -1 until inserted
    QString SampleNo = QStringLiteral("");
    QString PatientNo = QStringLiteral("");
    QString Name = QStringLiteral("");
    QString Gender = QStringLiteral("");
    QDate BirthDay;
    int Age = -1; // in AgeType units
    int AgeType = AGE_UNIT_YEAR; // AgeUnit
    QString PatientType = QStringLiteral("");
    QString Department = QStringLiteral("");
    QString BedNo = QStringLiteral("");
    QString Ward = QStringLiteral("");
    QString Clinician = QStringLiteral("");
    QDateTime DrawTime = invalidDateTime();
    QDateTime DeliveryTime = invalidDateTime();
    QDateTime ReportTime = invalidDateTime();
    QDateTime OperateTime = invalidDateTime(); // its day groups the repeats of a sample number
    int Mode = BLOOD_MODE_NOT_SET; // BloodMode
    int BloodPattern = TEST_MODE_NOT_SET; // TestMode
    QString Operator = QStringLiteral("");
    QString Checker = QStringLiteral("");
    int RefGroup = -1; // GroupID of the assigned reference group; -1 none
    QString Comment = QStringLiteral("");
    int State = 0; // SampleState bits
    int Match = 0; // 1 on the measurement that represents its sample number that day
    QString ClinicalDiagnosis = QStringLiteral("");
};

// One sample and its patient (one E_Sample row).
//
// Assignment takes every field of the source except Id and State, which keep
// the target's values: a list row that takes edited patient data, or another
// repeat of its sample number, stays the same row with its own state bits.
// The rule holds for every source, a temporary included (`info = SampleInfo()`
// resets everything but Id and State). Construction, copy or move, takes all
// fields; swap() exchanges whole records.
//
// Containers: QList keeps each SampleInfo in its own node, and QVector
// relocates them by memory move (the type is declared movable below), so
// inserting, removing, moving and swapping elements never goes through the
// assignment and every record keeps its Id and State. Replacing an element
// (list[i] = x, replace()) is an assignment and follows the rule. Algorithms
// that reorder by move assignment (std::sort, std::stable_sort,
// std::remove_if) would mix records up; sort indexes or pointers instead. No
// operator== is defined, so QVector::removeAll/removeOne (which move-assign)
// do not compile.
struct SampleInfo : SampleInfoFields
{
    SampleInfo() = default;
    SampleInfo(const SampleInfo &) = default;
    SampleInfo(SampleInfo &&) = default;
    ~SampleInfo() = default;

    SampleInfo &operator=(SampleInfo other)
    {
        other.Id = Id;
        other.State = State;
        static_cast<SampleInfoFields &>(*this) = std::move(static_cast<SampleInfoFields &>(other));
        return *this;
    }
};
Q_DECLARE_TYPEINFO(SampleInfo, Q_MOVABLE_TYPE);

inline void swap(SampleInfo &a, SampleInfo &b)
{
    std::swap(static_cast<SampleInfoFields &>(a), static_cast<SampleInfoFields &>(b));
}

// The 29 results of one measurement.
struct SampleParameter
{
    QVector<double> Values = QVector<double>(STANDARD_PARA_COUNT, -1.0); // ParaIndex order; -1.0 no value
    QString ValueFlag = QString(STANDARD_PARA_COUNT, QLatin1Char('0')); // per-parameter state, all "not valid"
    QString RefRange; // reference-range text as stored
    QString ValueUnit; // received unit names, joined by ","
    int BaseType = 0; // QC-sample mark as received; 0 ordinary sample
    int DeviceType = 3; // differential kind of the analyzer: 3 or 5
};

// One stored result (one E_SampleResult row) with its histograms and
// scattergrams. The histogram picture texts start null, the scattergram
// picture texts and the file name empty.
struct SampleResultData
{
    int Id = -1;
    int SampleId = -1;
    SampleParameter Para;
    int WbcLd = -1;
    int WbcT1 = -1;
    int WbcT2 = -1;
    int WbcUd = -1;
    QVector<double> WbcChart;
    QString WbcChartPix; // Base64 picture
    int RbcLd = -1;
    int RbcUd = -1;
    QVector<double> RbcChart;
    QString RbcChartPix;
    int PltLd = -1;
    int PltUd = -1;
    QVector<double> PltChart;
    QString PltChartPix;
    QVector<double> DiffX;
    QVector<double> DiffY;
    QVector<double> DiffZ;
    QVector<double> DiffType; // class of each point
    QString DiffChartPix = QStringLiteral("");
    QVector<double> BasoX;
    QVector<double> BasoY;
    QVector<int> BasoColor; // highlighted points; carried on the HL7 link only, never stored
    QString BasoChartPix = QStringLiteral("");
    QString DiffDataFileName = QStringLiteral(""); // scatter-data file under the data folder
};

// The 26 research values of one sample (one E_ResearchParaResult row). The six
// counts come before the six percentages here; the parameter index pairs each
// count with its percentage (29 Aly, 30 AlyPer, 31 Lic, ...).
struct ResearchParaResultInfo
{
    int ID = -1;
    int SampleId = -1;
    double Aly = -1.0;
    double Lic = -1.0;
    double Blast = -1.0;
    double NRBC = -1.0;
    double PLTClump = -1.0;
    double Lip = -1.0;
    double AlyPer = -1.0;
    double LicPer = -1.0;
    double BlastPer = -1.0;
    double NRBCPer = -1.0;
    double PLTClumpPer = -1.0;
    double LipPer = -1.0;
    double NLR = -1.0;
    double PLR = -1.0;
    double NeuX = -1.0;
    double NeuY = -1.0;
    double NeuZ = -1.0;
    double LymX = -1.0;
    double LymY = -1.0;
    double LymZ = -1.0;
    double MonX = -1.0;
    double MonY = -1.0;
    double MonZ = -1.0;
    double MI = -1.0;
    double RDWI = -1.0;
    double GKI = -1.0;
};

// One result row as shown, printed or sent; as an OBX segment Name, Result,
// Unit, Range and Flag are OBX-3, -5, -6, -7 and -8.
struct ResultItemInfo
{
    int Kind = 0; // 0 parameter row, 1 picture row
    int ParaIndex = -1; // parameter rows only; picture rows leave it -1
    QString Name;
    QString Result;
    QString Unit;
    QString Flag;
    QString EditFlag;
    QString Range; // low limit, "-", high limit
    QPixmap Picture;
};

// Everything about one measured sample: the unit the LIS side queues and
// sends and the intake stores. Assignment is member-wise, so Info follows the
// SampleInfo rule; construction and swap() take whole records, and QVector
// relocates elements by memory move, as for SampleInfo.
struct SampleData
{
    SampleInfo Info;
    SampleResultData Result;
    ResearchParaResultInfo Research;
    QVector<ResultItemInfo> Items;
    QVector<QString> FlagWarnings; // flag-warning names; each is sent as one OBX
};
Q_DECLARE_TYPEINFO(SampleData, Q_MOVABLE_TYPE);

inline void swap(SampleData &a, SampleData &b)
{
    using std::swap;
    swap(a.Info, b.Info);
    swap(a.Result, b.Result);
    swap(a.Research, b.Research);
    swap(a.Items, b.Items);
    swap(a.FlagWarnings, b.FlagWarnings);
}

// One stored custom-parameter result (one E_SampleCusPara row).
struct SampleCusParaInfo
{
    int Id = -1;
    int SampleId = -1;
    int Spare = -1; // neither stored nor used
    QString ParaName = QStringLiteral(""); // matches a result to its custom parameter
    QString Result;
    QString Unit = QStringLiteral("");
    QString Range = QStringLiteral(""); // lower limit, "-", upper limit
};

// One row of the custom-parameter panel: a defined custom parameter with the
// sample's result for it.
struct CustomParaResultInfo
{
    int SampleId = -1;
    int CusParaId = -1; // stays -1 on a stored-only row
    QString ParaName = QStringLiteral("");
    QString Result = QStringLiteral("");
    QString Unit = QStringLiteral("");
    QString Extra = QStringLiteral("");
    QString Lower = QStringLiteral("");
    QString Upper = QStringLiteral("");
    int StoredOnly = 0; // 1 when the custom parameter no longer exists
};

Q_DECLARE_METATYPE(SampleInfo)
Q_DECLARE_METATYPE(SampleParameter)
Q_DECLARE_METATYPE(SampleResultData)
Q_DECLARE_METATYPE(SampleData)
