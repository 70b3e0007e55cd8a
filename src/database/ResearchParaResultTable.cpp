/*
 * Moves the research values between a record and its E_ResearchParaResult row with a single list
 * that pairs each column name with a record member. The insert walks that list by position, so its
 * order has to agree with the insert text, whereas the select looks each column up by name. The
 * record gets its new ID only after the row has been stored.
 */
#include "database/ResearchParaResultTable.h"

#include "database/ResultColumns.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include <iterator>

namespace {
// Pairs a column with the record member that holds its value. The member pointer lets one loop
// read or write all the values through info.*column.field.
struct ResearchColumn
{
    const char *name;
    double ResearchParaResultInfo::*field;
};

// The research values in the column order of the insert: each count with its
// percentage, as the parameter index pairs them.
const ResearchColumn kColumns[] = {
    {"Aly", &ResearchParaResultInfo::Aly},
    {"AlyPer", &ResearchParaResultInfo::AlyPer},
    {"Lic", &ResearchParaResultInfo::Lic},
    {"LicPer", &ResearchParaResultInfo::LicPer},
    {"Blast", &ResearchParaResultInfo::Blast},
    {"BlastPer", &ResearchParaResultInfo::BlastPer},
    {"NRBC", &ResearchParaResultInfo::NRBC},
    {"NRBCPer", &ResearchParaResultInfo::NRBCPer},
    {"PLTClump", &ResearchParaResultInfo::PLTClump},
    {"PLTClumpPer", &ResearchParaResultInfo::PLTClumpPer},
    {"Lip", &ResearchParaResultInfo::Lip},
    {"LipPer", &ResearchParaResultInfo::LipPer},
    {"NLR", &ResearchParaResultInfo::NLR},
    {"PLR", &ResearchParaResultInfo::PLR},
    {"NeuX", &ResearchParaResultInfo::NeuX},
    {"NeuY", &ResearchParaResultInfo::NeuY},
    {"NeuZ", &ResearchParaResultInfo::NeuZ},
    {"LymX", &ResearchParaResultInfo::LymX},
    {"LymY", &ResearchParaResultInfo::LymY},
    {"LymZ", &ResearchParaResultInfo::LymZ},
    {"MonX", &ResearchParaResultInfo::MonX},
    {"MonY", &ResearchParaResultInfo::MonY},
    {"MonZ", &ResearchParaResultInfo::MonZ},
    {"MI", &ResearchParaResultInfo::MI},
    {"RDWI", &ResearchParaResultInfo::RDWI},
    {"GKI", &ResearchParaResultInfo::GKI},
};

// Takes 27 values: SampleId, then the 26 of kColumns in the same order. A new column has to be
// added here, with its placeholder, and at the same place in kColumns, or the values after it
// shift into their neighbours' columns.
const QString kInsert = QStringLiteral(
    "insert into E_ResearchParaResult(SampleId, Aly, AlyPer, Lic, LicPer,Blast,BlastPer, NRBC, NRBCPer, PLTClump, "
    "PLTClumpPer, Lip, LipPer, NLR, PLR, NeuX, NeuY, NeuZ, LymX, LymY, LymZ, MonX, MonY, MonZ, MI, RDWI, GKI) "
    "values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?);");
} // namespace

ResearchParaResultTable::ResearchParaResultTable(QSqlDatabase db) : DbTable(db) { }

bool ResearchParaResultTable::insert(ResearchParaResultInfo &info)
{
    // Kept for the life of this object: the intake inserts whole batches.
    QVariantList values;
    values.reserve(1 + int(std::size(kColumns)));
    // SampleId goes first because kInsert names it first.
    values << info.SampleId;
    for (const ResearchColumn &column : kColumns)
        values << info.*column.field;
    qint64 id = -1;
    if (!insertBound(kInsert, values, id))
        return false;
    info.ID = static_cast<int>(id);
    return true;
}

// A sample without a row also gives true, so the return value does not tell whether info was
// filled. Since columns are fetched by name, "select *" does not depend on their order in the
// table.
bool ResearchParaResultTable::selectBySampleId(int sampleId, ResearchParaResultInfo &info)
{
    QSqlQuery query(m_db);
    if (!query.prepare(QStringLiteral("select * from E_ResearchParaResult where SampleId = ?"))) {
        qDebug() << query.lastError();
        return false;
    }
    query.addBindValue(sampleId);
    if (!query.exec()) {
        qDebug() << query.lastError();
        return false;
    }
    while (query.next()) {
        info.ID = columnInt(query.value(QStringLiteral("ID")));
        info.SampleId = columnInt(query.value(QStringLiteral("SampleId")));
        // A NULL column reads as -1.0, the default fallback of columnDouble().
        for (const ResearchColumn &column : kColumns)
            info.*column.field = columnDouble(query.value(QLatin1String(column.name)));
    }
    return true;
}

bool ResearchParaResultTable::deleteBySampleId(int sampleId)
{
    QSqlQuery query(m_db);
    // The delete runs only if it could be prepared, so the one log line below reports the error of
    // whichever step failed. Deleting no row counts as success.
    bool ok = query.prepare(QStringLiteral("delete from E_ResearchParaResult where SampleId = ?"));
    if (ok) {
        query.addBindValue(sampleId);
        ok = query.exec();
    }
    if (!ok)
        qDebug() << query.lastError();
    return ok;
}
