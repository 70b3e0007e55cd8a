/*
 * Loads and edits the entries of E_Dictionary. selectAll returns entries of every Type in one
 * list, so a caller that wants one kind sorts them out by that field. Changes go by ID, which
 * insert fills in for a new entry; update and updateEntry differ only in whether Key is written
 * too.
 */
#include "database/DictionaryTable.h"

#include "database/BoundStatements.h"

#include <QSqlQuery>
#include <QVariant>

DictionaryTable::DictionaryTable(QSqlDatabase db) : DbTable(db) { }

// No order is asked for, so callers must not rely on the sequence of the entries.
bool DictionaryTable::selectAll(QVector<DictionaryInfo> &out)
{
    QSqlQuery query(m_db);
    if (!query.exec(QStringLiteral("select * from E_Dictionary;")))
        return false;
    out.clear();
    while (query.next()) {
        DictionaryInfo entry;
        entry.ID = query.value(QStringLiteral("ID")).toInt();
        entry.Type = query.value(QStringLiteral("Type")).toInt();
        entry.Key = query.value(QStringLiteral("Key")).toString();
        entry.Value1 = query.value(QStringLiteral("Value1")).toString();
        entry.Value2 = query.value(QStringLiteral("Value2")).toString();
        entry.IsDefault = query.value(QStringLiteral("IsDefault")).toInt() != 0;
        out.append(entry);
    }
    return true;
}

bool DictionaryTable::insert(DictionaryInfo &entry)
{
    QSqlQuery query(m_db);
    // IsDefault is not in the column list, so the new row gets the column's default whatever the
    // record holds.
    if (!execBound(query, QStringLiteral("insert into E_Dictionary(Type, Key, Value1, Value2) values(?,?,?,?);"),
            {entry.Type, entry.Key, entry.Value1, entry.Value2}))
        return false;
    entry.ID = query.lastInsertId().toInt();
    return true;
}

bool DictionaryTable::update(const DictionaryInfo &entry)
{
    QSqlQuery query(m_db);
    return execBound(query, QStringLiteral("update E_Dictionary set Value1 = ?, Value2 = ? where ID = ?;"),
        {entry.Value1, entry.Value2, entry.ID});
}

// Gives true also when no row has the ID, as nothing checks the number of rows changed.
bool DictionaryTable::updateEntry(const DictionaryInfo &entry)
{
    QSqlQuery query(m_db);
    return execBound(query, QStringLiteral("update E_Dictionary set Key = ?, Value1 = ?, Value2 = ? where ID = ?;"),
        {entry.Key, entry.Value1, entry.Value2, entry.ID});
}

bool DictionaryTable::deleteById(int id)
{
    QSqlQuery query(m_db);
    return execBound(query, QStringLiteral("delete from E_Dictionary where ID = ?;"), {id});
}
