/*
 * Turns an operator's audit, print or communication mark into a bit mask with its checker and
 * time, and carries it to the database and to loaded rows. A change has to be filled by
 * forOperation first, since the writes and apply rely on its Mask and Type. The commit methods
 * pass their writes as a callback to one shared transaction helper, while apply only alters a row
 * in memory.
 */
#include "database/SampleStateChange.h"

#include "common/SettingInterface.h"
#include "common/SingletonManager.h"
#include "common/SqlScriptMap.h"
#include "common/ValueSets.h"
#include "database/Manager_DataBase.h"
#include "database/SampleTable.h"

#include <functional>

bool SampleStateChange::forOperation(int type, bool set, SampleStateChange &change)
{
    int setMask = 0;
    switch (type) {
    case OPERATE_AUDIT:
        setMask = SAMPLE_STATE_AUDITED;
        break;
    case OPERATE_PRINT:
        setMask = SAMPLE_STATE_PRINTED;
        break;
    case OPERATE_COMM:
        setMask = SAMPLE_STATE_COMMUNICATED;
        break;
    default:
        return false;
    }
    const int allBits = SAMPLE_STATE_AUDITED | SAMPLE_STATE_PRINTED | SAMPLE_STATE_COMMUNICATED;
    // Starting from defaults drops whatever a reused object held; an unsupported type has returned
    // earlier and leaves it untouched.
    change = SampleStateChange();
    change.Type = type;
    change.Set = set;
    // Clearing ands State with the other two bits. With audited as 1 and printed as 2, cancelling
    // the print of State 3 leaves 1.
    change.Mask = set ? setMask : (allBits & ~setMask);
    change.Checker = set ? SingletonManager::instance()->settings()->currentUser().UserName : QStringLiteral("");
    // The stored time has whole seconds; the loaded rows get the same.
    change.Time = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch(), Qt::LocalTime);
    return true;
}

bool SampleStateChange::write(SampleTable &table, int id) const
{
    if (!table.setState(id, Mask, Set ? 1 : 0))
        return false;
    if (Type == OPERATE_AUDIT)
        return table.setChecker(id, Checker);
    // Clearing the print mark keeps the time the report was printed.
    if (Type == OPERATE_PRINT && Set)
        return table.setReportTime(id, SampleTable::toStoredTime(Time));
    return true;
}

bool SampleStateChange::writeWhere(SampleTable &table, const SampleCondition &condition) const
{
    if (!table.setStateWhere(Mask, Set ? 1 : 0, condition))
        return false;
    if (Type == OPERATE_AUDIT)
        return table.setCheckerWhere(Checker, condition);
    if (Type == OPERATE_PRINT && Set)
        return table.setReportTimeWhere(SampleTable::toStoredTime(Time), condition);
    return true;
}

namespace {

// The writes, in one transaction on the base connection; whether it
// committed (a failure rolls everything back).
bool commitWrites(const std::function<bool(SampleTable &)> &writes)
{
    QSqlDatabase db = Manager_DataBase::getDatabase(BASE_DATABASE);
    if (!db.transaction())
        return false;
    bool written = false;
    {
        // The inner scope destroys the table, and the statements it keeps, before the transaction
        // ends.
        SampleTable table(db);
        written = writes(table);
    }
    if (written && db.commit())
        return true;
    // Reached after a failed write and after a failed commit alike.
    db.rollback();
    return false;
}

bool writeEach(const SampleStateChange &change, SampleTable &table, const QList<int> &ids)
{
    // The first failure stops the loop; an empty list counts as success.
    for (int id : ids) {
        if (!change.write(table, id))
            return false;
    }
    return true;
}

} // namespace

bool SampleStateChange::commit(const QList<int> &ids, bool byCondition, const SampleCondition &condition) const
{
    return commitWrites(
        [&](SampleTable &table) { return byCondition ? writeWhere(table, condition) : writeEach(*this, table, ids); });
}

bool SampleStateChange::commitCommunicated(const QList<int> &set, const QList<int> &cleared)
{
    SampleStateChange setting;
    SampleStateChange clearing;
    forOperation(OPERATE_COMM, true, setting);
    forOperation(OPERATE_COMM, false, clearing);
    // Clearing runs second, so an Id in both lists ends up cleared, and it is skipped when setting
    // fails.
    return commitWrites(
        [&](SampleTable &table) { return writeEach(setting, table, set) && writeEach(clearing, table, cleared); });
}

void SampleStateChange::apply(SampleInfo &row) const
{
    row.State = Set ? (row.State | Mask) : (row.State & Mask);
    if (Type == OPERATE_AUDIT)
        row.Checker = Checker;
    else if (Type == OPERATE_PRINT && Set)
        row.ReportTime = Time;
}
