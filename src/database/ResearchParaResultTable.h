#pragma once

#include "common/SampleRecords.h"
#include "database/DbTable.h"

// Access to E_ResearchParaResult: one row per sample with its 26 research
// values (parameters 29 to 54), each in the column of its own name. A failed
// statement also writes the query's error (and, for the insert, the SQL
// text) to the debug log.
class ResearchParaResultTable : public DbTable
{
public:
    explicit ResearchParaResultTable(QSqlDatabase db);

    // On success the record's ID becomes the new row's id.
    bool insert(ResearchParaResultInfo &info);
    // Reads every row of the sample into info (the last row read wins); with
    // no row info keeps what the caller put in it.
    bool selectBySampleId(int sampleId, ResearchParaResultInfo &info);
    bool deleteBySampleId(int sampleId);
};
