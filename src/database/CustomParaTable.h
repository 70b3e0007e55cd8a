#pragma once

#include "common/SetupRecords.h"
#include "database/DbTable.h"

#include <QVector>

// E_CustomPara: the operator's own custom parameters.
class CustomParaTable : public DbTable
{
public:
    explicit CustomParaTable(QSqlDatabase db);

    // On success para.ID is the new row id.
    bool insert(CustomParaInfo &para);
    bool update(const CustomParaInfo &para);
    bool deleteById(int id);
    // Every parameter with an empty range list.
    bool selectAll(QVector<CustomParaInfo> &out);
};
