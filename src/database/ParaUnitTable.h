#pragma once

#include "common/SetupRecords.h"
#include "database/DbTable.h"

#include <QVector>

// E_ParaUnit: the unit in use and the shown flag of each of the 55 parameters.
class ParaUnitTable : public DbTable
{
public:
    explicit ParaUnitTable(QSqlDatabase db);

    bool selectAll(QVector<ParaUnitInfo> &out);
    // Writes CurrentIndex and IsShow of every record under its ParaID, all
    // rows or none; the two categories are never written.
    bool updateAll(const QVector<ParaUnitInfo> &units);
};
