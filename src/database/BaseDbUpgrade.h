#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>

// Brings a base database of the older layout to the current one: results,
// edits, samples, reference ranges and QC runs get the columns the table
// classes now use, patient field 18 is added, and the parameter-unit and
// flag-warning tables are reset to their defaults. A database counts as old
// when E_SampleResult has no DeviceType column; a current one is not touched.
// Any index of the table scripts that the database lacks (an older file, or
// one made before the index was added) is created, and one it has with
// another definition (made by an older script) is dropped and made anew; the
// count of the sample rows per block of Ids (SampleTable::idBlockSchema) is
// made when it is missing; all inside the same transaction. A database with
// all of them as they are made is not written to.
//
// The file is copied to "/base_<yyyy-MM-dd_hhmmss>.db" beside it first, and
// every change runs in one transaction that is rolled back at the first
// failure (the statement is written to the log), so a failed run leaves the
// database as it was and the next start tries again.
class BaseDbUpgrade
{
public:
    explicit BaseDbUpgrade(QSqlDatabase db);

    // True when the database is current or has been upgraded and committed.
    // beforeChanges, when given, is called once there is anything to change,
    // before the first change (the backup included).
    bool run(const std::function<void()> &beforeChanges = {});

    // Whether E_SampleResult has the DeviceType column.
    bool isCurrent() const;

private:
    bool applyChanges();
    // The statements that make the indexes the database lacks, and make
    // anew those it has with another definition.
    bool indexChanges(QStringList &statements);
    bool exec(const QString &statement);
    bool columnsOf(const QString &table, QStringList &names);
    void makeBackup() const;

    QSqlDatabase m_db;
};
