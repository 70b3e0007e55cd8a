#pragma once

#include "common/SetupRecords.h"
#include "database/DbTable.h"

#include <QVector>

class QSqlQuery;

// E_RefRange: the lower and upper limit of each of the 55 parameters for one
// reference group. Limits are the operator's texts; a limit that is not set is
// stored as an empty text, never as NULL or 0, and a NULL reads back empty.
// Positional layout of a row: 0 RefRangeID, 1 to 55 the lower limits and 56 to
// 110 the upper limits of parameters 0 to 54.
class RefRangeTable : public DbTable
{
public:
    explicit RefRangeTable(QSqlDatabase db);

    bool selectAll(QVector<RefRangeSetInfo> &out);
    // On success ranges.RefRangeID is the new row id.
    bool insert(RefRangeSetInfo &ranges);
    bool update(const RefRangeSetInfo &ranges);

    // The limits of parameter k from a query positioned on a row of the layout.
    static RefRangeInfo readRangeInfo(const QSqlQuery &query, int k);
};
