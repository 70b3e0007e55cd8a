#pragma once

#include "common/SetupRecords.h"
#include "database/DbTable.h"

#include <QList>

// E_CusParaRange: the limits of a custom parameter for one reference group.
// A limit that is not set is stored as an empty text, and a NULL reads back
// empty.
class CusParaRangeTable : public DbTable
{
public:
    explicit CusParaRangeTable(QSqlDatabase db);

    // Stores the limits under cusParaId (not the record's CusParaId); the new
    // row's id is not read back.
    bool insert(int cusParaId, const CusParaRangeInfo &range);
    // Writes the two limits of the row with the record's ID.
    bool update(const CusParaRangeInfo &range);
    // Writes the two limits of the row of this parameter and the record's
    // reference group: a range inserted earlier is found although insert
    // does not read its ID back.
    bool updateByGroup(int cusParaId, const CusParaRangeInfo &range);
    bool deleteByRefGroupId(int refGroupId);
    bool deleteByCusParaId(int cusParaId);
    // found tells whether a row holds the pair; the result whether the query ran.
    bool exists(int cusParaId, int refGroupId, bool &found);
    bool selectAll(QList<CusParaRangeInfo> &out);
};
