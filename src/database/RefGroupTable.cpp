/*
 * Maintains the reference groups: adding, editing, marking as deleted, moving the default mark and
 * reading them all. Values are passed to the statement helpers as lists whose order must match the
 * placeholders in the SQL text. Removal only sets a flag, so a reader of the full list has to
 * check IsDeleted itself. The default mark is changed by its own method and not by the general
 * update.
 */
#include "database/RefGroupTable.h"

#include "database/BoundStatements.h"

#include <QSqlQuery>
#include <QVariant>

RefGroupTable::RefGroupTable(QSqlDatabase db) : DbTable(db) { }

bool RefGroupTable::insert(RefGroupInfo &group)
{
    QSqlQuery query(m_db);
    // The nine values follow the column list one for one; the two flags are converted to int, so
    // they are stored as 0 or 1, the form selectAll tests for.
    if (!execBound(query,
            QStringLiteral("insert into E_RefGroup(GroupName, IsDefault, AgeLower, AgeLowerUnit, "
                           "AgeUpper,AgeUpperUnit, Gender, IsDeleted, RefRangeID) "
                           "values(?, ?, ?, ?, ?, ?, ?, ?, ?);"),
            {group.GroupName, int(group.IsDefault), group.AgeLower, group.AgeLowerUnit, group.AgeUpper,
                group.AgeUpperUnit, group.Gender, int(group.IsDeleted), group.RefRangeID}))
        return false;
    group.GroupID = query.lastInsertId().toInt();
    return true;
}

bool RefGroupTable::update(const RefGroupInfo &group)
{
    QSqlQuery query(m_db);
    // GroupID comes last in the list because its placeholder is in the where clause, after the six
    // columns being set.
    return execBound(query,
        QStringLiteral("update E_RefGroup set GroupName = ?, AgeLower = ?, AgeLowerUnit = ?, "
                       "AgeUpper = ?, AgeUpperUnit = ?, Gender = ?  where GroupID = ?;"),
        {group.GroupName, group.AgeLower, group.AgeLowerUnit, group.AgeUpper, group.AgeUpperUnit, group.Gender,
            group.GroupID});
}

// Touches the flag alone, so the group's bounds, RefRangeID and even a default mark remain as they
// were.
bool RefGroupTable::markDeleted(int groupId)
{
    QSqlQuery query(m_db);
    return execBound(query, QStringLiteral("update E_RefGroup set IsDeleted = 1 where GroupID = ?;"), {groupId});
}

// The first list holds the marks and the second the ids, paired by position. Moving the default
// from 4 to 9 writes 0 to group 4, then 1 to group 9; with 5 and 5, group 5 gets 0 and then 1.
// Other groups are not touched, so oldDefaultId must be the group that holds the mark now.
bool RefGroupTable::setDefault(int oldDefaultId, int newDefaultId)
{
    // The new mark is written last, so the same id twice stays the default.
    return runBatchUpdate(m_db, QStringLiteral("update E_RefGroup set IsDefault = ? where GroupID = ?;"),
        {QVariantList {0, 1}, QVariantList {oldDefaultId, newDefaultId}});
}

bool RefGroupTable::selectAll(QVector<RefGroupInfo> &out)
{
    QSqlQuery query(m_db);
    if (!query.exec(QStringLiteral("select * from E_RefGroup;")))
        return false;
    // Emptied only after the query has run, so a failure leaves the caller's previous groups
    // intact.
    out.clear();
    while (query.next()) {
        RefGroupInfo group;
        group.GroupID = query.value(QStringLiteral("GroupID")).toInt();
        group.GroupName = query.value(QStringLiteral("GroupName")).toString();
        group.IsDefault = query.value(QStringLiteral("IsDefault")).toInt() != 0;
        group.AgeLower = query.value(QStringLiteral("AgeLower")).toInt();
        group.AgeLowerUnit = query.value(QStringLiteral("AgeLowerUnit")).toInt();
        group.AgeUpper = query.value(QStringLiteral("AgeUpper")).toInt();
        group.AgeUpperUnit = query.value(QStringLiteral("AgeUpperUnit")).toInt();
        group.Gender = query.value(QStringLiteral("Gender")).toString();
        group.IsDeleted = query.value(QStringLiteral("IsDeleted")).toInt() != 0;
        group.RefRangeID = query.value(QStringLiteral("RefRangeID")).toInt();
        out.append(group);
    }
    return true;
}
