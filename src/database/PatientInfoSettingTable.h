#pragma once

#include "common/SetupRecords.h"
#include "database/DbTable.h"

#include <QVector>

// E_PatientInfoSetting: whether and in which position each patient field is
// shown.
class PatientInfoSettingTable : public DbTable
{
public:
    explicit PatientInfoSettingTable(QSqlDatabase db);

    // The fields in ascending Sequence.
    bool selectAll(QVector<PatientInfoSettingInfo> &out);
    // Writes IsShow and Sequence of every record under its ID, all rows or
    // none; DefaultShow is never written.
    bool updateAll(const QVector<PatientInfoSettingInfo> &fields);
};
