#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The scatter-data files touched by one transaction of a caller, kept apart
// from the database so that a file follows the fate of its row:
// - a delete queues the files of the rows it deleted, and they are removed
//   only once the transaction has committed; a rollback keeps them, so a row
//   that comes back still finds its file;
// - an insert records the file it wrote for its new row, and that file is
//   removed when the transaction is rolled back, so a failed batch leaves no
//   orphan behind (the caller's record never names it, so a retry writes a
//   fresh one).
//
// One object per transaction, on the caller's stack:
//
//     PendingFileRemovals files;
//     db.transaction();
//     if (table.deleteBySampleId(id, files) && ...)
//         files.commit(db);            // commits, then removes the queued files
//     else
//         files.rollback(db);          // rolls back, then removes written files
//
// A statement run without a transaction (autocommit) is settled by calling
// committed() after it succeeded and rolledBack() after it failed. An object
// dropped without either call touches no file: a stray file costs only disk
// space, a missing one loses a result's scattergram.
//
// Only names of the form the program writes (a UUID, see isScatterFileName)
// are ever removed, and only inside the data folder, so a name read from a
// tampered row cannot delete anything else.
class PendingFileRemovals
{
public:
    PendingFileRemovals() = default;
    ~PendingFileRemovals() = default;
    PendingFileRemovals(const PendingFileRemovals &) = delete;
    PendingFileRemovals &operator=(const PendingFileRemovals &) = delete;

    // A file whose row the transaction deleted: removed by committed().
    void removeOnCommit(const QString &fileName);
    void removeOnCommit(const QStringList &fileNames);
    // A file the transaction wrote for a new row: removed by rolledBack().
    void removeOnRollback(const QString &fileName);

    // The transaction committed: removes the files of deleted rows and
    // forgets the written ones, which now belong to their rows.
    void committed();
    // The transaction was rolled back: removes the files written for rows
    // that no longer exist and forgets the queued removals.
    void rolledBack();

    // Commits the connection's transaction and settles the files; when the
    // commit fails the transaction is rolled back and settled as such.
    // Returns whether the commit succeeded.
    bool commit(QSqlDatabase db);
    // Rolls the connection's transaction back and settles the files.
    void rollback(QSqlDatabase db);

    // Nothing is waiting to be settled.
    bool isEmpty() const;
    QStringList removalsOnCommit() const { return m_onCommit; }
    QStringList removalsOnRollback() const { return m_onRollback; }

    // Whether the name is a plain scatter-data file name as the program
    // writes it: a UUID in its text form without braces (8-4-4-4-12
    // hexadecimal digits), no folder part.
    static bool isScatterFileName(const QString &fileName);
    // The path of a scatter-data file in the data folder next to the program.
    static QString scatterFilePath(const QString &fileName);
    // Removes the file when its name passes isScatterFileName; a missing
    // file or a failed removal is passed over.
    static void removeScatterFile(const QString &fileName);
    // Start-up, before anything writes a scatter-data file: removes the
    // files of the data folder that no stored result names, as a program
    // that ended between writing a batch's files and committing it leaves
    // them. Only names of the form the program writes are touched. Returns
    // how many were removed; -1, and nothing removed, when the names in use
    // cannot be read.
    static int removeUnreferencedFiles(QSqlDatabase db);

private:
    QStringList m_onCommit;
    QStringList m_onRollback;
};
