#pragma once

#include "common/SetupRecords.h"
#include "database/DbTable.h"

#include <QVector>

// E_RefGroup: the reference groups. A deleted group stays in the table, marked.
class RefGroupTable : public DbTable
{
public:
    explicit RefGroupTable(QSqlDatabase db);

    // On success group.GroupID is the new row id.
    bool insert(RefGroupInfo &group);
    // Writes name, age bounds and gender; IsDefault, IsDeleted and RefRangeID stay.
    bool update(const RefGroupInfo &group);
    bool markDeleted(int groupId);
    // Moves the default mark from one group to another, both rows or neither.
    bool setDefault(int oldDefaultId, int newDefaultId);
    // Every group, deleted ones too, with empty Ranges.
    bool selectAll(QVector<RefGroupInfo> &out);
};
