/*
 * Reads the unit settings into records and writes two of their columns back as one batch keyed by
 * ParaID.
 */
#include "database/ParaUnitTable.h"

#include "database/BoundStatements.h"

#include <QSqlQuery>
#include <QVariant>

ParaUnitTable::ParaUnitTable(QSqlDatabase db) : DbTable(db) { }

bool ParaUnitTable::selectAll(QVector<ParaUnitInfo> &out)
{
    QSqlQuery query(m_db);
    if (!query.exec(QStringLiteral("select * from E_ParaUnit;")))
        return false;
    // Cleared only after the query ran, so a failed read leaves the caller's list as it was.
    out.clear();
    while (query.next()) {
        ParaUnitInfo unit;
        unit.ParaID = query.value(QStringLiteral("ParaID")).toInt();
        unit.CurrentIndex = query.value(QStringLiteral("CurrentIndex")).toInt();
        unit.IsShow = query.value(QStringLiteral("IsShow")).toInt() != 0;
        unit.ParaCategory = query.value(QStringLiteral("ParaCategory")).toInt();
        unit.UnitCategory = query.value(QStringLiteral("UnitCategory")).toInt();
        out.append(unit);
    }
    return true;
}

bool ParaUnitTable::updateAll(const QVector<ParaUnitInfo> &units)
{
    // Entry i of each list belongs to units[i]. The lists are passed below in placeholder order,
    // so ParaID comes last, for the where clause.
    QVariantList currentIndexes, shown, ids;
    for (const ParaUnitInfo &unit : units) {
        currentIndexes << unit.CurrentIndex;
        shown << int(unit.IsShow);
        ids << unit.ParaID;
    }
    return runBatchUpdate(m_db, QStringLiteral("update E_ParaUnit set CurrentIndex = ?, IsShow = ? where ParaID = ?;"),
        {currentIndexes, shown, ids});
}
