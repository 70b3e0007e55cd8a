#pragma once

#include "common/SampleRecords.h"
#include "database/DbTable.h"

#include <QDateTime>
#include <QList>
#include <QStringList>

class PendingFileRemovals;

// Access to E_SampleResult, one row per measured sample (one
// SampleResultData). The DIFF and BASO points live in the result's
// scatter-data file, written by the hub just before the row is inserted and
// read back with the row; the row holds the file's name. Each operation runs
// one statement (or one select and one write) and returns whether it
// executed; transactions belong to the caller, and the files written or
// released by a transaction are settled through its PendingFileRemovals.
class SampleResultTable : public DbTable
{
public:
    explicit SampleResultTable(QSqlDatabase db);

    // Writes the scatter-data file of a copy of the result (when the result
    // names none yet) and inserts the row under that name. The caller's
    // record is not changed: neither its Id nor its file name, so that a
    // retry after a rollback writes a fresh file. The new file is recorded in
    // files to be removed if the transaction is rolled back. False, with no
    // row inserted, when the file cannot be written.
    bool insert(const SampleResultData &result, PendingFileRemovals &files);
    // Sets the 27 values and ValueFlag of the row with that Id.
    bool updateValues(int resultId, const SampleParameter &para);

    // The 27 values and the widened ValueFlag of the sample's rows, appended
    // as SampleParameter records with every other field at its default.
    bool selectParamsBySampleId(int sampleId, QList<SampleParameter> &params);
    // Every stored column of the sample's rows with the points of their
    // scatter-data files, appended in the table's natural order. SampleId is
    // the id asked for; NLR and PLR are -1.
    bool selectBySampleId(int sampleId, QList<SampleResultData> &results);

    // Deletes the sample's rows; their scatter-data files are queued in
    // files for removal once the transaction commits.
    bool deleteBySampleId(int sampleId, PendingFileRemovals &files);
    // Appends the scatter-data file names of the rows of the samples with
    // that number and measurement time (SampleTable's stored form).
    bool selectFileNamesOfMeasurement(const QString &sampleNo, const QDateTime &operateTime, QStringList &names);
    // Appends the file name of every row, newest row first.
    bool listDiffDataFileNames(QStringList &names);
    // Deletes every row; the files are queued as by deleteBySampleId.
    bool deleteAll(PendingFileRemovals &files);
};
