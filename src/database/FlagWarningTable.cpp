/*
 * Loads the flag-warning rules and writes their thresholds back. A rule must keep the ID that
 * selectAll gave it, since updateAll finds its row by that alone.
 */
#include "database/FlagWarningTable.h"

#include "database/BoundStatements.h"

#include <QSqlQuery>
#include <QVariant>

FlagWarningTable::FlagWarningTable(QSqlDatabase db) : DbTable(db) { }

bool FlagWarningTable::selectAll(QVector<FlagWarningInfo> &out)
{
    QSqlQuery query(m_db);
    if (!query.exec(QStringLiteral("select * from E_FlagWarning")))
        return false;
    out.clear();
    while (query.next()) {
        FlagWarningInfo rule;
        rule.ID = query.value(QStringLiteral("ID")).toInt();
        rule.FlagCategory = query.value(QStringLiteral("FlagCategory")).toInt();
        rule.ParaID = query.value(QStringLiteral("ParaID")).toInt();
        // The multi-parameter rule stores -1 here, which reads as true.
        rule.IsUpper = query.value(QStringLiteral("IsUpper")).toInt() != 0;
        rule.Value = query.value(QStringLiteral("Value")).toDouble();
        out.append(rule);
    }
    return true;
}

bool FlagWarningTable::updateAll(const QVector<FlagWarningInfo> &rules)
{
    // Two parallel lists, one per placeholder in statement order: rules 3 and 7 with thresholds
    // 1.5 and 2.0 give {1.5, 2.0} and {3, 7}. Filling both in the same pass keeps each threshold
    // beside its ID.
    QVariantList values, ids;
    for (const FlagWarningInfo &rule : rules) {
        values << rule.Value;
        ids << rule.ID;
    }
    return runBatchUpdate(m_db, QStringLiteral("update E_FlagWarning set Value = ? where ID = ?;"), {values, ids});
}
