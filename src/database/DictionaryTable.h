#pragma once

#include "common/SetupRecords.h"
#include "database/DbTable.h"

#include <QVector>

// E_Dictionary: the department and clinician entries offered while patient
// data is typed.
class DictionaryTable : public DbTable
{
public:
    explicit DictionaryTable(QSqlDatabase db);

    bool selectAll(QVector<DictionaryInfo> &out);
    // On success entry.ID is the new row id. IsDefault is never written.
    bool insert(DictionaryInfo &entry);
    // Changes the two shortcut codes only; Type and Key of a stored entry stay.
    bool update(const DictionaryInfo &entry);
    // Changes the name and the two shortcut codes; Type and IsDefault stay.
    bool updateEntry(const DictionaryInfo &entry);
    bool deleteById(int id);
};
