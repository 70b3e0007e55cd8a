#pragma once

#include "common/SampleRecords.h"
#include "database/DbTable.h"

#include <QString>
#include <QVector>

// Access to E_SampleCusPara: one row per sample and custom parameter, matched
// by the parameter's name. A caller that writes several results tests each
// with exists() and then updates or inserts it, all in one transaction.
class SampleCusParaTable : public DbTable
{
public:
    explicit SampleCusParaTable(QSqlDatabase db);

    // On success the record's Id becomes the new row's id.
    bool insert(SampleCusParaInfo &info);
    bool deleteBySampleId(int sampleId);
    // Sets Result of the sample's row of that parameter; Unit and Range stay.
    bool updateResult(int sampleId, const QString &paraName, const QString &result);
    // found tells whether the sample has a row of that parameter; it is left
    // alone when the statement fails.
    bool exists(int sampleId, const QString &paraName, bool &found);
    // Appends the sample's rows in the table's natural order; the vector is
    // not emptied first.
    bool selectBySampleId(int sampleId, QVector<SampleCusParaInfo> &infos);
};
