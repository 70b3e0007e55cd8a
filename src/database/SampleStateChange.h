#pragma once

#include "common/SampleRecords.h"
#include "database/SampleCondition.h"

#include <QDateTime>
#include <QList>
#include <QString>

class SampleTable;

// One change of a SampleState bit as an operator makes it: an audit writes
// the audited bit and Checker (the auditor's name, empty when the audit is
// cancelled), a print the printed bit and ReportTime, a communication the
// communicated bit only. Clearing the printed or communicated bit leaves
// ReportTime alone. The lists of the Sample and Review pages make their
// marks through it, each in one transaction of its own, and so does the LIS
// monitor with the communicated marks of what the LIS took or did not.
struct SampleStateChange
{
    int Type = -1; // OperateType: 0 audit, 1 print, 3 communication
    bool Set = true;
    int Mask = 0; // or-ed in when setting, and-ed when clearing
    QString Checker; // audit only
    QDateTime Time; // print only: ReportTime, whole seconds

    // The change for an operation; false for an OperateType that marks
    // nothing (preview, delete, export). The checker is the current user's
    // name when setting, and the time is now.
    static bool forOperation(int type, bool set, SampleStateChange &change);

    // The writes of one sample, or of every sample of the condition.
    bool write(SampleTable &table, int id) const;
    bool writeWhere(SampleTable &table, const SampleCondition &condition) const;
    // The writes of the samples with those Ids, or (byCondition) of every
    // sample of the condition, in one transaction on the base connection;
    // whether it committed (a failure rolls everything back).
    bool commit(const QList<int> &ids, bool byCondition, const SampleCondition &condition) const;
    // The communicated mark set on the samples with the Ids of set and
    // cleared on those of cleared, in one transaction on the base
    // connection; whether it committed (a failure rolls everything back).
    static bool commitCommunicated(const QList<int> &set, const QList<int> &cleared);
    // The same change on a loaded row.
    void apply(SampleInfo &row) const;
};
