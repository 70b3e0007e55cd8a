/*
 * Stores and loads the rows of E_RefRange through one fixed order of column names, built once from
 * the parameter index. The select, insert and update all take their column text from that list, so
 * limits and columns are matched by position alone. Both writes refuse an incomplete record first
 * and then bind the limits in the order of the names, while reading turns positions back into
 * parameters. A failure is logged and returned as false.
 */
#include "database/RefRangeTable.h"

#include "common/ParaIndex.h"
#include "database/BoundStatements.h"
#include "database/RangeLimit.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

namespace {
// The 110 limit columns in the positional layout: the 55 lower limits, then
// the 55 upper ones.
QStringList limitColumns()
{
    QStringList lower, upper;
    for (int k = 0; k < PARA_COUNT; ++k) {
        const QString prefix = QString::fromLatin1(paraIndexEntry(k)->refRangePrefix);
        lower << prefix + QStringLiteral("_Lower");
        upper << prefix + QStringLiteral("_Upper");
    }
    // limitValues() and readRangeInfo() count on this order. Interleaving the pairs here alone
    // would put limits into the wrong columns without any SQL error.
    return lower + upper;
}

const QStringList &columns()
{
    static const QStringList names = limitColumns();
    return names;
}

// A record must carry the limits of all 55 parameters: writing a shorter one
// would store its missing limits as not set and wipe what the row held.
bool isComplete(const RefRangeSetInfo &ranges, const char *operation)
{
    // A longer record passes too; limitValues() takes just its first PARA_COUNT entries.
    if (ranges.Ranges.size() >= PARA_COUNT)
        return true;
    qDebug() << "E_RefRange" << operation << "refused: a record with" << ranges.Ranges.size() << "of" << PARA_COUNT
             << "parameters";
    return false;
}

// The 110 limits in the positional layout.
QVariantList limitValues(const RefRangeSetInfo &ranges)
{
    QVariantList values;
    for (int k = 0; k < PARA_COUNT; ++k)
        values << limitToStore(ranges.Ranges.at(k).Lower);
    for (int k = 0; k < PARA_COUNT; ++k)
        values << limitToStore(ranges.Ranges.at(k).Upper);
    return values;
}

} // namespace

RefRangeTable::RefRangeTable(QSqlDatabase db) : DbTable(db) { }

bool RefRangeTable::selectAll(QVector<RefRangeSetInfo> &out)
{
    QSqlQuery query(m_db);
    if (!query.exec(
            QStringLiteral("select RefRangeID, %1 from E_RefRange;").arg(columns().join(QStringLiteral(", "))))) {
        qDebug() << "E_RefRange select failed:" << query.lastError().text();
        return false;
    }
    // Emptied only once the select has run, so a failure leaves the caller's list as it was.
    out.clear();
    while (query.next()) {
        RefRangeSetInfo set;
        set.RefRangeID = query.value(0).toInt();
        for (int k = 0; k < PARA_COUNT; ++k)
            set.Ranges.append(readRangeInfo(query, k));
        out.append(set);
    }
    return true;
}

bool RefRangeTable::insert(RefRangeSetInfo &ranges)
{
    if (!isComplete(ranges, "insert"))
        return false;
    QStringList placeholders;
    for (int i = 0; i < columns().size(); ++i)
        placeholders << QStringLiteral("?");
    QSqlQuery query(m_db);
    if (!execBound(query,
            QStringLiteral("insert into E_RefRange(%1) values(%2);")
                .arg(columns().join(QStringLiteral(", ")), placeholders.join(QStringLiteral(","))),
            limitValues(ranges))) {
        qDebug() << "E_RefRange insert failed:" << query.lastError().text();
        return false;
    }
    // A refused or failed insert returns earlier and leaves RefRangeID unchanged.
    ranges.RefRangeID = query.lastInsertId().toInt();
    return true;
}

bool RefRangeTable::update(const RefRangeSetInfo &ranges)
{
    if (!isComplete(ranges, "update"))
        return false;
    QSqlQuery query(m_db);
    // The separator completes each column but the last, which the statement text completes:
    // columns A and B give "set A = ?, B = ? where". The row id is appended after the limits
    // because its placeholder comes last.
    if (!execBound(query,
            QStringLiteral("update E_RefRange set %1 = ? where RefRangeID = ?;")
                .arg(columns().join(QStringLiteral(" = ?, "))),
            limitValues(ranges) << ranges.RefRangeID)) {
        qDebug() << "E_RefRange update failed:" << query.lastError().text();
        return false;
    }
    return true;
}

// With 55 parameters, k = 0 reads positions 1 and 56, and k = 54 reads 55 and 110. Position 0 is
// the row id, hence the + 1.
RefRangeInfo RefRangeTable::readRangeInfo(const QSqlQuery &query, int k)
{
    RefRangeInfo info;
    info.ParaIndex = k;
    info.Lower = limitFromColumn(query.value(k + 1));
    info.Upper = limitFromColumn(query.value(k + 1 + PARA_COUNT));
    return info;
}
