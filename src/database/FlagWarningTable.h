#pragma once

#include "common/SetupRecords.h"
#include "database/DbTable.h"

#include <QVector>

// E_FlagWarning: the 18 flag-warning rules with their thresholds.
class FlagWarningTable : public DbTable
{
public:
    explicit FlagWarningTable(QSqlDatabase db);

    bool selectAll(QVector<FlagWarningInfo> &out);
    // Writes the threshold of every record under its ID, all rows or none;
    // category, parameter and direction are never written.
    bool updateAll(const QVector<FlagWarningInfo> &rules);
};
