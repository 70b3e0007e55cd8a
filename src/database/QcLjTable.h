#pragma once

#include "common/QcRecords.h"
#include "database/DbTable.h"

#include <QList>
#include <QVector>

// Access to E_QcLj: one row per L-J QC file with its targets and limits.
// ExpDate is bound as a date and OperateDate as a date-time value, kept in the
// SQLite driver's text form.
class QcLjTable : public DbTable
{
public:
    explicit QcLjTable(QSqlDatabase db);

    // On success the record's Id becomes the new row's id.
    bool insert(QcLjInfo &info);
    // Writes every field but UsedCount into the row of info.Id.
    bool update(const QcLjInfo &info);
    // Deletes the file's row only; its runs and edit rows have their own
    // deletes.
    bool deleteById(int id);
    // The Id of the file with that number (the last row read wins); id keeps
    // the caller's value when no row has the number.
    bool findIdByFileNo(int fileNo, int &id);
    // Empties the list once the statement ran, then appends every file.
    bool selectAll(QList<QcLjInfo> &infos);

    // The table of an older layout, which no creation script makes: both
    // fail unless an old database still holds it.
    bool clearLegacy();
    bool selectLegacy(QVector<QcLjInfo> &infos);
};
