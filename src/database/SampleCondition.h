#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

// A selection of E_Sample rows. Every part is optional and the parts present
// are joined with AND; an empty condition selects every row. SampleTable
// turns it into a WHERE clause whose values are all bound.
struct SampleCondition
{
    // OperateTime within [OperateFrom, OperateTo], both inclusive; a bound is
    // not used when invalid. A row without an OperateTime is in no range.
    QDateTime OperateFrom;
    QDateTime OperateTo;
    int StateClear = 0; // SampleState bits that must all be clear; 0 not used
    int Match = -1; // Match equal to it; -1 not used
    // Plain equality; an empty text is not used.
    QString SampleNo;
    QString PatientNo;
    QString Name;
    QString BedNo;
    bool NoRows = false; // selects no row, whatever else is set

    // OperateTime from first at 00:00:00 to last at 23:59:59, local time.
    void setDayRange(const QDate &first, const QDate &last)
    {
        OperateFrom = QDateTime(first, QTime(0, 0, 0), Qt::LocalTime);
        OperateTo = QDateTime(last, QTime(23, 59, 59), Qt::LocalTime);
    }

    // No part is set: the condition selects every row.
    bool isEmpty() const
    {
        return !OperateFrom.isValid() && !OperateTo.isValid() && StateClear == 0 && Match == -1 && SampleNo.isEmpty()
            && PatientNo.isEmpty() && Name.isEmpty() && BedNo.isEmpty() && !NoRows;
    }

    bool operator==(const SampleCondition &other) const
    {
        return OperateFrom == other.OperateFrom && OperateTo == other.OperateTo && StateClear == other.StateClear
            && Match == other.Match && SampleNo == other.SampleNo && PatientNo == other.PatientNo && Name == other.Name
            && BedNo == other.BedNo && NoRows == other.NoRows;
    }
    bool operator!=(const SampleCondition &other) const { return !(*this == other); }
};
