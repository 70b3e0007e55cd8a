/*
 * Fixes the samples of a job up front and builds the report rows of each one on demand. A select
 * call must come first: it fills the sample list and decides whether the first or the last stored
 * result row is used. build then reads that result anew and passes it through
 * SampleModel::collectSample, and builtIds reports which samples got that far.
 */
#include "sample/SamplePrintJob.h"

#include "common/SqlScriptMap.h"
#include "database/Manager_DataBase.h"
#include "database/SampleResultTable.h"
#include "database/SampleTable.h"
#include "sample/SampleModel.h"

SamplePrintJob::SamplePrintJob(OperateType type, const CustomParaPanel *customPanel)
    : m_type(type), m_customPanel(customPanel)
{ }

namespace {

// Whether the sample has a result row (its values only are read); false in
// `read` when the read fails.
bool hasResult(SampleResultTable &table, int sampleId, bool &read)
{
    QList<SampleParameter> params;
    read = table.selectParamsBySampleId(sampleId, params);
    return read && !params.isEmpty();
}

} // namespace

bool SamplePrintJob::selectByIds(const QList<int> &ids)
{
    m_samples.clear();
    m_built.clear();
    m_lastResult = false;
    if (ids.isEmpty())
        return false;
    QSqlDatabase db = Manager_DataBase::getDatabase(BASE_DATABASE);
    SampleTable table(db);
    SampleResultTable results(db);
    for (int id : ids) {
        QList<SampleInfo> found;
        bool read = false;
        // An Id given twice is listed twice.
        if (table.selectById(id, found) && !found.isEmpty() && hasResult(results, id, read))
            m_samples << found.first();
    }
    // One flag per sample, so the same k indexes both lists in build and builtIds.
    m_built.fill(false, m_samples.size());
    return true;
}

bool SamplePrintJob::selectByCondition(const SampleCondition &condition)
{
    m_samples.clear();
    m_built.clear();
    m_lastResult = true;
    QSqlDatabase db = Manager_DataBase::getDatabase(BASE_DATABASE);
    QList<SampleInfo> found;
    if (!SampleTable(db).selectWhere(condition, found))
        return false;
    SampleResultTable results(db);
    for (const SampleInfo &sample : qAsConst(found)) {
        bool read = false;
        // hasResult is false both for no result and for a failed read; read tells them apart,
        // skipping the sample or ending the selection.
        if (hasResult(results, sample.Id, read))
            m_samples << sample;
        else if (!read)
            return false;
    }
    m_built.fill(false, m_samples.size());
    return true;
}

bool SamplePrintJob::build(int k, QVector<ResultItemInfo> &rows)
{
    if (k < 0 || k >= m_samples.size())
        return false;
    const SampleInfo &sample = m_samples.at(k);
    QList<SampleResultData> stored;
    if (!SampleResultTable(Manager_DataBase::getDatabase(BASE_DATABASE)).selectBySampleId(sample.Id, stored)) {
        m_readFailed = true;
        return false;
    }
    // The result may have gone since the selection; this does not count as a read failure.
    if (stored.isEmpty())
        return false;
    SampleResultData result = m_lastResult ? stored.last() : stored.first();
    QList<QVector<ResultItemInfo>> built;
    SampleModel::collectSample(m_type, sample, result, built, m_customPanel);
    // value(0) gives empty rows if nothing was appended, and the sample still counts as built.
    rows = built.value(0);
    m_built[k] = true;
    return true;
}

QList<int> SamplePrintJob::builtIds() const
{
    QList<int> ids;
    // With Ids 9, 7, 4 and only k 0 and 2 built, this gives 9, 4.
    for (int k = 0; k < m_samples.size(); ++k) {
        if (m_built.at(k))
            ids << m_samples.at(k).Id;
    }
    return ids;
}
