#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariantList>
#include <QVector>

class QSqlQuery;

// Prepares the statement on the query, binds the values to its positional
// placeholders in order and executes it; true when it executed. The query
// stays available for its rows or its last insert id.
bool execBound(QSqlQuery &query, const QString &statement, const QVariantList &values);

// Runs a whole-list update: prepares the statement once, binds one value list
// per placeholder (one entry per row, in row order) and executes it as one
// batch. All rows change or none: the batch runs under a savepoint that is
// rolled back at the first failing row, so a failed save never leaves a list
// half written, also inside a transaction of the caller; outside one, a
// batch that cannot commit is rolled back and no transaction stays open. An empty batch
// executes nothing and succeeds.
bool runBatchUpdate(QSqlDatabase db, const QString &statement, const QVector<QVariantList> &columns);

// Ends the transaction open on db: commits when every write succeeded, rolls
// back otherwise or when the commit fails. True when committed.
bool endTransaction(QSqlDatabase db, bool written);
