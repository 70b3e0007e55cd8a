/*
 * Keeps the rows of E_CusParaRange, with a fresh query on the held connection for each call.
 * Limits go through limitToStore on the way in and limitFromColumn on the way out, so a change to
 * one has to be matched in the other. A row is reached by its ID, by the pair of parameter and
 * group, or together with others by one half of the pair.
 */
#include "database/CusParaRangeTable.h"

#include "database/BoundStatements.h"
#include "database/RangeLimit.h"

#include <QSqlQuery>
#include <QVariant>

CusParaRangeTable::CusParaRangeTable(QSqlDatabase db) : DbTable(db) { }

// Looks for no earlier row of the same pair; exists answers that question, and updateByGroup
// changes a row already there.
bool CusParaRangeTable::insert(int cusParaId, const CusParaRangeInfo &range)
{
    QSqlQuery query(m_db);
    return execBound(query,
        QStringLiteral("insert into E_CusParaRange(CusParaId, RefGroupId, Lower, Upper) values(?,?,?,?);"),
        {cusParaId, range.RefGroupId, limitToStore(range.Lower), limitToStore(range.Upper)});
}

bool CusParaRangeTable::update(const CusParaRangeInfo &range)
{
    QSqlQuery query(m_db);
    return execBound(query, QStringLiteral("update E_CusParaRange set Lower = ?, Upper = ?  where ID = ?;"),
        {limitToStore(range.Lower), limitToStore(range.Upper), range.ID});
}

// An update that matches no row still executes, so true does not prove that the pair had a row.
bool CusParaRangeTable::updateByGroup(int cusParaId, const CusParaRangeInfo &range)
{
    QSqlQuery query(m_db);
    return execBound(query,
        QStringLiteral("update E_CusParaRange set Lower = ?, Upper = ? where CusParaId = ? and RefGroupId = ?;"),
        {limitToStore(range.Lower), limitToStore(range.Upper), cusParaId, range.RefGroupId});
}

bool CusParaRangeTable::deleteByRefGroupId(int refGroupId)
{
    QSqlQuery query(m_db);
    return execBound(query, QStringLiteral("delete from E_CusParaRange where RefGroupId = ?;"), {refGroupId});
}

bool CusParaRangeTable::deleteByCusParaId(int cusParaId)
{
    QSqlQuery query(m_db);
    return execBound(query, QStringLiteral("delete from E_CusParaRange where CusParaId = ?;"), {cusParaId});
}

// found is cleared first, so a failed query cannot leave an earlier answer standing.
bool CusParaRangeTable::exists(int cusParaId, int refGroupId, bool &found)
{
    found = false;
    QSqlQuery query(m_db);
    if (!execBound(query, QStringLiteral("select * from E_CusParaRange where CusParaId = ? and RefGroupId =?;"),
            {cusParaId, refGroupId}))
        return false;
    found = query.next();
    return true;
}

bool CusParaRangeTable::selectAll(QList<CusParaRangeInfo> &out)
{
    QSqlQuery query(m_db);
    if (!query.exec(QStringLiteral("select * from E_CusParaRange")))
        return false;
    // Cleared only once the query has run: after a failure the caller keeps the former list.
    out.clear();
    while (query.next()) {
        CusParaRangeInfo range;
        range.ID = query.value(QStringLiteral("ID")).toInt();
        range.Lower = limitFromColumn(query.value(QStringLiteral("Lower")));
        range.Upper = limitFromColumn(query.value(QStringLiteral("Upper")));
        range.CusParaId = query.value(QStringLiteral("CusParaId")).toInt();
        range.RefGroupId = query.value(QStringLiteral("RefGroupId")).toInt();
        out.append(range);
    }
    return true;
}
