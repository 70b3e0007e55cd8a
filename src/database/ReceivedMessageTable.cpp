/*
 * Remembers which received messages have been stored, so that a repeat can be recognised by its
 * four-part key. Recording and look-up use prepared statements obtained from the base class and
 * bind the key through one helper, so both compare the same values. On failure a method returns
 * false and leaves a text in m_lastError, which a later success does not clear.
 */
#include "database/ReceivedMessageTable.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

ReceivedMessageTable::ReceivedMessageTable(QSqlDatabase db) : DbTable(db) { }

bool ReceivedMessageTable::failed(const QSqlQuery &query)
{
    m_lastError = query.lastError().text();
    return false;
}

namespace {
// Binds the four parts of the key in their column order. Null texts would be
// bound as NULL, which the columns refuse.
void bindKey(QSqlQuery &query, const ReceivedMessageKey &key)
{
    query.addBindValue(key.Kind);
    // A NULL would do harm silently: insert or ignore would skip the row as if it were a repeat,
    // and in the look-up a comparison with NULL matches nothing.
    query.addBindValue(key.ControlId.isNull() ? QStringLiteral("") : key.ControlId);
    query.addBindValue(key.RecordNo.isNull() ? QStringLiteral("") : key.RecordNo);
    query.addBindValue(key.MeasureTime);
}
} // namespace

bool ReceivedMessageTable::insertNew(const ReceivedMessageKey &key, qint64 storeTime, bool &isNew)
{
    isNew = false;
    // A batch records one key per record: the statement is prepared once.
    QSqlQuery *query = preparedQuery(
        QStringLiteral("insert or ignore into E_ReceivedMessage(Kind, ControlId, RecordNo, MeasureTime, StoreTime) "
                       "values(?, ?, ?, ?, ?)"));
    if (!query) {
        m_lastError = QStringLiteral("the key statement does not prepare");
        return false;
    }
    bindKey(*query, key);
    query->addBindValue(storeTime);
    if (!query->exec())
        return failed(*query);
    // A repeated key is ignored without an error and affects 0 rows, a new one affects 1; both
    // cases return true, so the caller must look at isNew.
    isNew = query->numRowsAffected() == 1;
    return true;
}

bool ReceivedMessageTable::contains(const ReceivedMessageKey &key, bool &found)
{
    found = false;
    QSqlQuery *query = preparedQuery(QStringLiteral(
        "select 1 from E_ReceivedMessage where Kind = ? and ControlId = ? and RecordNo = ? and MeasureTime = ?"));
    if (!query) {
        m_lastError = QStringLiteral("the key look-up does not prepare");
        return false;
    }
    bindKey(*query, key);
    if (!query->exec())
        return failed(*query);
    found = query->next();
    // The statement outlives this call, so it is reset here; left on its row, it would stay active
    // and hold its read open.
    query->finish();
    return true;
}

bool ReceivedMessageTable::removeStoredBefore(qint64 time)
{
    QSqlQuery query(m_db);
    if (!query.prepare(QStringLiteral("delete from E_ReceivedMessage where StoreTime < ?")))
        return failed(query);
    // The comparison is strict: with a time of 1000, a key stored at 999 goes and one stored at
    // 1000 stays.
    query.addBindValue(time);
    return query.exec() || failed(query);
}
