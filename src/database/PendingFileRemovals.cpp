/*
 * Holds file names until the fate of a transaction is known, then deletes one of two groups: the
 * files of deleted rows after a commit, or newly written files after a rollback. Either outcome
 * empties both lists, so an object can be settled again without repeating a removal. A separate
 * sweep compares the data folder with the names in the database.
 */
#include "database/PendingFileRemovals.h"

#include "common/ProgramDir.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <QVariant>

void PendingFileRemovals::removeOnCommit(const QString &fileName)
{
    // Empty names are dropped, so rows without a file leave isEmpty() true.
    if (!fileName.isEmpty())
        m_onCommit.append(fileName);
}

void PendingFileRemovals::removeOnCommit(const QStringList &fileNames)
{
    for (const QString &name : fileNames)
        removeOnCommit(name);
}

void PendingFileRemovals::removeOnRollback(const QString &fileName)
{
    if (!fileName.isEmpty())
        m_onRollback.append(fileName);
}

void PendingFileRemovals::committed()
{
    const QStringList names = m_onCommit;
    m_onCommit.clear();
    m_onRollback.clear();
    for (const QString &name : names)
        removeScatterFile(name);
}

void PendingFileRemovals::rolledBack()
{
    const QStringList names = m_onRollback;
    m_onCommit.clear();
    m_onRollback.clear();
    for (const QString &name : names)
        removeScatterFile(name);
}

bool PendingFileRemovals::commit(QSqlDatabase db)
{
    if (db.commit()) {
        committed();
        return true;
    }
    // SQLite can leave the transaction open when a commit fails, for example on a busy database,
    // so it is ended before the written files go.
    db.rollback();
    rolledBack();
    return false;
}

void PendingFileRemovals::rollback(QSqlDatabase db)
{
    db.rollback();
    rolledBack();
}

bool PendingFileRemovals::isEmpty() const
{
    return m_onCommit.isEmpty() && m_onRollback.isEmpty();
}

bool PendingFileRemovals::isScatterFileName(const QString &fileName)
{
    // \A and \z tie the match to the whole name; $ would also accept a trailing line break.
    static const QRegularExpression pattern(
        QStringLiteral("\\A[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}\\z"));
    return pattern.match(fileName).hasMatch();
}

QString PendingFileRemovals::scatterFilePath(const QString &fileName)
{
    return programPath(QStringLiteral("/data/")) + fileName;
}

void PendingFileRemovals::removeScatterFile(const QString &fileName)
{
    if (isScatterFileName(fileName))
        QFile::remove(scatterFilePath(fileName));
}

int PendingFileRemovals::removeUnreferencedFiles(QSqlDatabase db)
{
    QSet<QString> named;
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // Both tables count: a file named only by the one left out would be deleted as unreferenced.
    if (!query.exec(QStringLiteral("select DiffDataFileName from E_SampleResult union "
                                   "select DiffDataFileName from E_QcLjResult")))
        return -1;
    while (query.next())
        named.insert(query.value(0).toString());
    query.finish();

    int removed = 0;
    // An empty name makes scatterFilePath give the data folder itself.
    const QStringList files = QDir(scatterFilePath(QString())).entryList(QDir::Files);
    for (const QString &name : files) {
        if (isScatterFileName(name) && !named.contains(name) && QFile::remove(scatterFilePath(name)))
            ++removed;
    }
    return removed;
}
