#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariant>

// The first column of the first row of a query, with one optional bound
// value; an invalid value when the query fails or finds no row.
QVariant queryScalar(QSqlDatabase db, const QString &sql, const QVariant &bound = QVariant());
