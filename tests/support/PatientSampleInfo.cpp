/*
 * Supplies one fixed patient record whose values agree with each other, so tests can compare
 * fields after a round trip.
 */
#include "PatientSampleInfo.h"

#include "common/ValueSets.h"

SampleInfo patientSampleInfo()
{
    SampleInfo info;
    info.SampleNo = QStringLiteral("A001");
    info.PatientNo = QStringLiteral("P123");
    // The non-ASCII name shows whether text encoding survives.
    info.Name = QStringLiteral("张三");
    info.Gender = QStringLiteral("Male");
    info.BirthDay = QDate(1980, 5, 17);
    // The birthday in May is not yet reached on 1 March 2024, so the age is 43 and not 44.
    info.Age = 43;
    info.AgeType = AGE_UNIT_YEAR;
    info.PatientType = QStringLiteral("Inpatient");
    info.Department = QStringLiteral("Hematology");
    info.Ward = QStringLiteral("W3");
    info.BedNo = QStringLiteral("12");
    info.Clinician = QStringLiteral("Dr. Li");
    // Drawn 8:15, delivered 9:00, measured 9:30:05: the times differ, so swapped fields show up.
    info.DrawTime = QDateTime(QDate(2024, 3, 1), QTime(8, 15));
    info.DeliveryTime = QDateTime(QDate(2024, 3, 1), QTime(9, 0));
    info.OperateTime = QDateTime(QDate(2024, 3, 1), QTime(9, 30, 5));
    info.Mode = BLOOD_MODE_WHOLE_BLOOD;
    info.BloodPattern = TEST_MODE_CBC_DIFF;
    info.RefGroup = 2;
    info.Comment = QStringLiteral("fasting");
    info.ClinicalDiagnosis = QStringLiteral("anemia");
    return info;
}
