#pragma once

#include "common/ReceivedMessageKey.h"
#include "database/DbTable.h"

#include <QString>

// Access to E_ReceivedMessage: the keys of the received result messages
// whose records the intake has stored, each recorded in the transaction that
// stores its record. A message sent again, or read again from the receive
// spool after its record was stored, finds its key and is not stored twice.
// Keys older than an analyzer resends are pruned at start-up.
class ReceivedMessageTable : public DbTable
{
public:
    explicit ReceivedMessageTable(QSqlDatabase db);

    // The error of the last statement that failed.
    QString lastError() const { return m_lastError; }

    // Records the key; isNew is false when it was recorded before, and then
    // nothing changes.
    bool insertNew(const ReceivedMessageKey &key, qint64 storeTime, bool &isNew);
    // Whether the key was recorded, in found.
    bool contains(const ReceivedMessageKey &key, bool &found);
    // Deletes the keys stored before the time (milliseconds since 1970).
    bool removeStoredBefore(qint64 time);

private:
    bool failed(const QSqlQuery &query);

    QString m_lastError;
};
