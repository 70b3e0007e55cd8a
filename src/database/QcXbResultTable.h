#pragma once

#include "common/QcRecords.h"
#include "database/DbTable.h"

#include <QDateTime>
#include <QList>

// Access to E_QcXbResult: one row per X-B run with its date-time and its MCV,
// MCH and MCHC. The rows are read by position (XbId, OperateDate, MCV, MCH,
// MCHC), which the creation script keeps as the first five columns. The
// date-time is bound as a date-time value, so runs are found by equality.
class QcXbResultTable : public DbTable
{
public:
    explicit QcXbResultTable(QSqlDatabase db);

    // The record's XbId is not set from the new row.
    bool insert(const QcXbResultInfo &info);
    // found: whether a run with exactly that date-time is stored.
    bool exists(const QDateTime &dateTime, bool &found);
    // Deletes the listed runs as one batch.
    bool deleteByIds(const QList<int> &xbIds);
    // Empties the list once the statement ran, then appends every run; each
    // carries the all-valid state text, which is not stored.
    bool selectAll(QList<QcXbResultInfo> &runs);
};
