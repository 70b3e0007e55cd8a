/*
 * Saves a sample's stored values and state text in E_SampleEdit and reads them back, either as
 * whole records or as the three main counts alone. Column names, placeholders and the handling of
 * absent values come from the shared result-column helpers. The state text is written as given and
 * widened on reading, before its characters are matched to parameter indexes.
 */
#include "database/SampleEditTable.h"

#include "common/ParaIndex.h"
#include "database/ResultColumns.h"
#include "database/StoredValueFlag.h"

#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

namespace {
// A state character is '0' + 2 x valid + edited.
bool flagMarksValid(const QString &flag, int index)
{
    // A text too short to reach the parameter counts as not valid.
    if (index < 0 || index >= flag.size())
        return false;
    const QChar c = flag.at(index);
    // '2' is valid and unedited, '3' valid and edited; '0' and '1' lack the valid part.
    return c == QLatin1Char('2') || c == QLatin1Char('3');
}
} // namespace

SampleEditTable::SampleEditTable(QSqlDatabase db) : DbTable(db) { }

bool SampleEditTable::insert(int sampleId, const SampleParameter &para)
{
    QSqlQuery query(m_db);
    if (!query.prepare(QStringLiteral(
            "insert into E_SampleEdit(SampleId, Wbc, Lym, Mid, Mon, Eos, Bas, Gran, Lymper, Midper, Monper, Eosper, "
            "Basper, Granper, Rbc, Hgb, Hct, Mcv, Mch, Mchc, Rdwcv, Rdwsd, Plt, Mpv, Pdw, Pct, Plcc, Plcr, ValueFlag) "
            "values (:sampleid, :wbc, :lym, :mid, :mon, :eos, :bas, :gran, :lymper, :midper, :monper, :eosper, "
            ":basper, :granper, :rbc, :hgb, :hct, :mcv, :mch, :mchc, :rdwcv, :rdwsd, :plt, :mpv, :pdw, :pct, :plcc, "
            ":plcr, :valueflag)")))
        return false;
    query.bindValue(QStringLiteral(":sampleid"), sampleId);
    // Placeholders are bound by name, and a value missing from the record is stored as -1.0.
    for (int i = 0; i < STORED_RESULT_COUNT; ++i)
        query.bindValue(resultValuePlaceholder(i), resultValue(para, i));
    query.bindValue(QStringLiteral(":valueflag"), para.ValueFlag);
    return query.exec();
}

bool SampleEditTable::selectBySampleId(int sampleId, QList<SampleParameter> &params)
{
    return selectStoredParameters(m_db, QStringLiteral("E_SampleEdit"), sampleId, params);
}

bool SampleEditTable::deleteBySampleId(int sampleId)
{
    QSqlQuery query(m_db);
    if (!query.prepare(QStringLiteral("delete from E_SampleEdit where SampleId = ?")))
        return false;
    query.addBindValue(sampleId);
    return query.exec();
}

bool SampleEditTable::selectWbcRbcPlt(int sampleId, double &wbc, double &rbc, double &plt)
{
    // Set before anything can fail, so the caller never sees old numbers after a false return.
    wbc = 0;
    rbc = 0;
    plt = 0;
    QSqlQuery query(m_db);
    if (!query.prepare(QStringLiteral("select Wbc, Rbc, Plt, ValueFlag from E_SampleEdit where SampleId = ?")))
        return false;
    query.addBindValue(sampleId);
    if (!query.exec())
        return false;
    if (query.next()) {
        // flagMarksValid() looks up one character per parameter index, so the stored text is
        // widened first.
        const QString flag = widenStoredValueFlag(query.value(3).toString());
        // A stored 6.1 is returned for state '2' or '3', but stays 0 for '0' or '1'. A column that
        // is marked valid but NULL gives -1.0.
        if (flagMarksValid(flag, PARA_WBC))
            wbc = columnDouble(query.value(0));
        if (flagMarksValid(flag, PARA_RBC))
            rbc = columnDouble(query.value(1));
        if (flagMarksValid(flag, PARA_PLT))
            plt = columnDouble(query.value(2));
    }
    return true;
}
