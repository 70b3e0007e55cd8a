/*
 * Prepares, binds and runs one statement; an invalid bound value means the statement has no
 * placeholder.
 */
#include "QueryScalar.h"

#include <QSqlQuery>

QVariant queryScalar(QSqlDatabase db, const QString &sql, const QVariant &bound)
{
    QSqlQuery query(db);
    query.prepare(sql);
    if (bound.isValid())
        query.addBindValue(bound);
    if (!query.exec() || !query.next())
        return QVariant();
    return query.value(0);
}
