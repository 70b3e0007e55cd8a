#pragma once

#include "database/DbTable.h"

#include <QList>
#include <QString>
#include <QVector>

// The out-of-control reasons recorded for one L-J run (one E_QcOutControl
// row).
struct QcOutControlInfo
{
    int Id = -1;
    int ResultId = -1; // E_QcLjResult Id of the run
    QVector<int> Reason; // indexes of the chosen reasons; stored as a BLOB of 32-bit little-endian ints
    QString OtherReason; // the operator's own text; null when none
};

// Access to E_QcOutControl. A caller keeps one row per run by testing with
// exists() and then updating or inserting, in one transaction. Rows are not
// deleted with their run.
class QcOutControlTable : public DbTable
{
public:
    explicit QcOutControlTable(QSqlDatabase db);

    // found: whether the run has a row.
    bool exists(int resultId, bool &found);
    // No id is read back.
    bool insert(const QcOutControlInfo &info);
    // Writes the reasons into every row of info.ResultId.
    bool update(const QcOutControlInfo &info);
    // Reads the rows of info.ResultId into info (the last row read wins);
    // with none info is unchanged.
    bool selectByResultId(QcOutControlInfo &info);
    // Empties the list once the statement ran, then appends every row.
    bool selectAll(QList<QcOutControlInfo> &infos);
};
