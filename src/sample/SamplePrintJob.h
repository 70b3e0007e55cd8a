#pragma once

#include "common/SampleRecords.h"
#include "common/ValueSets.h"
#include "database/SampleCondition.h"

#include <QList>
#include <QVector>

class CustomParaPanel;

// The samples of one print or preview job, each read and given its report
// rows only when the print manager paints it: a job of many samples holds one
// sample's result, rows and pictures at a time instead of every report at
// once. The samples themselves (their E_Sample rows) are chosen when the job
// is made, so the job prints the samples the operator chose even when the
// lists change while a preview is open. GUI thread only.
class SamplePrintJob
{
public:
    // type is OPERATE_PRINT or OPERATE_PRINT_PREVIEW; customPanel may be
    // null (no custom rows).
    SamplePrintJob(OperateType type, const CustomParaPanel *customPanel);

    // The samples with those Ids, in list order, each to be printed with its
    // first result row; an Id whose sample or result cannot be read is left
    // out. False when no Id is given.
    bool selectByIds(const QList<int> &ids);
    // Every sample of the condition (Id descending), each to be printed with
    // its last result row; a sample without a result is left out. False,
    // with no sample, when a read fails.
    bool selectByCondition(const SampleCondition &condition);

    int count() const { return m_samples.size(); }
    // Sample k (0 to count() - 1) as chosen.
    const SampleInfo &sample(int k) const { return m_samples.at(k); }
    // The report rows of sample k, its result read now. False when its
    // result cannot be read or it has none: it is left out of the job.
    bool build(int k, QVector<ResultItemInfo> &rows);
    // The Ids of the samples built so far, in job order.
    QList<int> builtIds() const;
    // Whether reading a result failed (as opposed to a sample without one).
    bool readFailed() const { return m_readFailed; }

private:
    OperateType m_type;
    const CustomParaPanel *m_customPanel = nullptr;
    QList<SampleInfo> m_samples;
    QVector<bool> m_built;
    bool m_lastResult = false;
    bool m_readFailed = false;
};
