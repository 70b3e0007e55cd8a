#pragma once

#include "common/SampleRecords.h"
#include "database/DbTable.h"

#include <QList>

// Access to E_SampleEdit: the 27 values and the ValueFlag of a sample's
// result as they stood before its first edit, kept so that the result can
// be restored. The pages keep at most one row per sample.
class SampleEditTable : public DbTable
{
public:
    explicit SampleEditTable(QSqlDatabase db);

    bool insert(int sampleId, const SampleParameter &para);
    // Appends one default SampleParameter per row with the stored values and
    // the widened ValueFlag; the restore takes the first.
    bool selectBySampleId(int sampleId, QList<SampleParameter> &params);
    bool deleteBySampleId(int sampleId);
    // WBC, RBC and PLT of the sample's first row, each 0 unless its state
    // marks it valid; all three 0 with no row or a failed statement.
    bool selectWbcRbcPlt(int sampleId, double &wbc, double &rbc, double &plt);
};
