#pragma once

#include <QDateTime>
#include <QString>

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
};
