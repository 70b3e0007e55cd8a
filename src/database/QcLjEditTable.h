#pragma once

#include "common/QcRecords.h"
#include "database/DbTable.h"

#include <QString>

// Access to E_QcLjEdit: the sixteen run values and the ValueFlag of an L-J
// run as they stood before its first edit. LjId holds the run's E_QcLjResult
// Id, not the Id of its QC file.
class QcLjEditTable : public DbTable
{
public:
    explicit QcLjEditTable(QSqlDatabase db);

    // Stores the run's values under its Id (info.Id).
    bool insert(const QcLjResultInfo &info);
    bool deleteByLjId(int runId);
    // Replaces the sixteen run values and the (widened) ValueFlag of
    // info.Result with the stored ones of run info.Id; the last row read
    // wins, and with none info is unchanged.
    bool selectByLjId(QcLjResultInfo &info);
    // WBC, RBC, PLT and the state text as stored (not widened); the last row
    // read wins, and with none the outputs are unchanged.
    bool selectWbcRbcPlt(int runId, double &wbc, double &rbc, double &plt, QString &valueFlag);
};
