#pragma once

#include "common/QcRecords.h"
#include "database/DbTable.h"

#include <QDateTime>
#include <QList>
#include <QStringList>

class PendingFileRemovals;

// Access to E_QcLjResult: one row per run of an L-J QC file (LjId = the
// E_QcLj Id), stored like a sample result; its DIFF and BASO points live in a
// scatter-data file of the hub named in the row. The run's date-time is bound
// as a date-time value, so runs are found by equality on it and ordered by
// its stored text. The files written or released by a transaction are
// settled through the caller's PendingFileRemovals.
//
// The sixteen run values (Wbc, Lymper, Midper, Monper, Eosper, Basper,
// Granper, Rbc, Hgb, Hct, Rdwcv, Rdwsd, Plt, Mpv, Pdw, Plcr) are what the edit
// and restore change; the other eleven values are written by the insert only.
class QcLjResultTable : public DbTable
{
public:
    explicit QcLjResultTable(QSqlDatabase db);

    // The parameter indexes of the sixteen run values, in column order.
    static const QVector<int> &runValueIndexes();

    // Writes the scatter-data file of a copy of the run's result and inserts
    // the row with the given date-time (not the record's own). The new file
    // name stays in the copy; the file is recorded in files to be removed if
    // the transaction is rolled back. On success the record's Id becomes the
    // new row's id; false, with no row inserted, when the file cannot be
    // written.
    bool insert(QcLjResultInfo &info, const QDateTime &dateTime, PendingFileRemovals &files);
    // found: whether the file has a run with exactly that date-time.
    bool exists(int ljId, const QDateTime &dateTime, bool &found);
    // Appends the scatter-data file names (empty ones left out) of the runs
    // of the file with E_QcLj Id ljId at that time.
    bool selectFileNamesOfRun(int ljId, const QDateTime &dateTime, QStringList &names);
    // The number of runs of the file.
    bool countByLjId(int ljId, int &count);
    // Sets the sixteen run values and ValueFlag of the run.
    bool updateValues(int runId, const SampleParameter &para);

    // Deletes every run of the file; their scatter-data files are queued in
    // files for removal once the transaction commits.
    bool deleteByLjId(int ljId, PendingFileRemovals &files);
    // Deletes the listed runs as one batch, queuing their files likewise.
    bool deleteByIds(const QList<int> &runIds, PendingFileRemovals &files);
    // Queue the scatter-data files of the file's runs, or of one run, for
    // removal once the transaction commits; the rows stay.
    bool removeDataFilesByLjId(int ljId, PendingFileRemovals &files);
    bool removeDataFileById(int runId, PendingFileRemovals &files);
    // Appends the file name of every run; the list is not emptied first.
    bool listDiffDataFileNames(QStringList &names);
    // Deletes every run, queuing their files.
    bool deleteAll(PendingFileRemovals &files);

    // Reads the run into the caller's result (values, histograms, pictures,
    // lines, file name and points, ValueFlag, DeviceType); true only when the
    // run was found. Fields not stored keep what the caller put in them.
    bool selectById(int runId, SampleResultData &result);
    // Empties the list once the statement ran, then appends the file's runs
    // newest first: ids, date-time, the 27 values, ValueFlag, BaseType and
    // DeviceType only (no histograms, pictures or points).
    bool selectByLjId(int ljId, QList<QcLjResultInfo> &runs);

private:
    // Appends the non-empty file names of the rows a where clause selects,
    // with its bound values.
    bool selectFileNames(const QString &where, const QVariantList &values, QStringList &names);
    // Queues the files of those rows for removal once the transaction
    // commits; the rows stay.
    bool queueFileRemovals(const QString &where, const QVariant &value, PendingFileRemovals &files);
};
