#include "database/BoundStatements.h"

#include <QSqlQuery>

bool execBound(QSqlQuery &query, const QString &statement, const QVariantList &values)
{
    if (!query.prepare(statement))
        return false;
    for (const QVariant &value : values)
        query.addBindValue(value);
    return query.exec();
}

bool endTransaction(QSqlDatabase db, bool written)
{
    if (written && db.commit())
        return true;
    db.rollback();
    return false;
}

bool runBatchUpdate(QSqlDatabase db, const QString &statement, const QVector<QVariantList> &columns)
{
    if (columns.isEmpty() || columns.first().isEmpty())
        return true;

    QSqlQuery control(db);
    if (!control.exec(QStringLiteral("SAVEPOINT batch_update;")))
        return false;
    QSqlQuery query(db);
    bool ok = query.prepare(statement);
    if (ok) {
        for (const QVariantList &column : columns)
            query.addBindValue(column);
        ok = query.execBatch();
    }
    query.finish();
    if (!ok)
        control.exec(QStringLiteral("ROLLBACK TO SAVEPOINT batch_update;"));
    // Releasing also ends the savepoint after a rollback to it.
    if (control.exec(QStringLiteral("RELEASE SAVEPOINT batch_update;")))
        return ok;
    // Only the release of an outermost savepoint commits, and only a commit
    // can fail here (another connection still reads the file): the savepoint
    // opened that transaction, which would otherwise stay open and hold the
    // rows back from every later commit. It ends with nothing written.
    control.exec(QStringLiteral("ROLLBACK;"));
    return false;
}
