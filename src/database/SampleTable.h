#pragma once

#include "common/SampleRecords.h"
#include "database/DbTable.h"
#include "database/SampleCondition.h"

#include <QDate>
#include <QHash>
#include <QList>

// Access to E_Sample, one row per measured sample (one SampleInfo). Each
// operation runs one statement on the held connection and returns whether it
// executed (true also when no row matched); transactions belong to the caller.
//
// Storage: BirthDay as days since 1900-01-01, -1 for none; the four times as
// unsigned 32-bit seconds since 1970, NO_TIME for none (read back through
// their low 32 bits, so a stored -1 also means none).
class SampleTable : public DbTable
{
public:
    static constexpr quint32 NO_TIME = 0xFFFFFFFFu;

    explicit SampleTable(QSqlDatabase db);

    // The stored form of a time: NO_TIME for an invalid one and for one that
    // 32 unsigned bits of seconds since 1970 cannot hold.
    static quint32 toStoredTime(const QDateTime &time);
    // A local date-time, invalid when the low 32 bits are all set.
    static QDateTime fromStoredTime(qint64 stored);
    // The stored bounds of the local calendar day of time, both included;
    // false for a time that has no stored form (such a sample has no day).
    static bool dayWindow(const QDateTime &time, quint32 &from, quint32 &to);

    // Inserts every field but Id; on success sets the record's Id.
    bool insert(SampleInfo &info);
    // Writes every column but Id, State and Match into the row of info.Id.
    bool update(const SampleInfo &info);
    bool deleteById(int id);
    bool deleteWhere(const SampleCondition &condition);
    bool setChecker(int id, const QString &checker);
    bool setCheckerWhere(const QString &checker, const SampleCondition &condition);
    bool setReportTime(int id, quint32 seconds);
    bool setReportTimeWhere(quint32 seconds, const SampleCondition &condition);
    // mode 1: State |= mask; any other mode: State &= mask.
    bool setState(int id, int mask, int mode);
    bool setStateWhere(int mask, int mode, const SampleCondition &condition);
    bool setMatch(int id, int match);

    // Id and State of a row of that sample number with OperateTime in
    // [from, to] and Match 1; id and state are left alone when none matches.
    bool findMatched(const QString &sampleNo, quint32 from, quint32 to, int &id, int &state);
    // When no row of the sample number with OperateTime in [from, to] has
    // Match 1 but some remain, gives Match 1 to the newest audited one, or to
    // the newest when none is audited (greatest OperateTime, then Id), and
    // sets id to it; id is left alone when nothing changes.
    bool restoreMatch(const QString &sampleNo, quint32 from, quint32 to, int &id);
    // Appends the sample number and OperateTime of every row of the
    // condition that has Match 1.
    bool selectMatchedWhere(const SampleCondition &condition, QList<SampleInfo> &rows);
    // Reads the newest row of the sample number (greatest OperateTime, rows
    // without a time last) over info; info is left alone when none matches.
    bool selectLatestBySampleNo(const QString &sampleNo, SampleInfo &info);
    bool countWhere(const SampleCondition &condition, int &count);
    // The greatest Id stored, 0 for an empty table. Ids only grow: a row
    // stored later has a greater one.
    bool maxId(int &id);

    // The selects append to the caller's list and never clear it.
    bool selectIdsWhere(const SampleCondition &condition, QList<int> &ids);
    bool selectById(int id, QList<SampleInfo> &rows);
    // Newest first (descending Id).
    bool selectWhere(const SampleCondition &condition, QList<SampleInfo> &rows);
    bool selectPageWhere(const SampleCondition &condition, QList<SampleInfo> &rows, int offset, int count);
    // The rows of the condition among those Ids, newest first.
    bool selectWhereIds(const SampleCondition &condition, const QList<int> &ids, QList<SampleInfo> &rows);

    // Pages of the same order read by key, for a page next to one already
    // read: at most count selected rows with an Id below (or above) id, the
    // nearest to it, appended newest first. Each costs the page, wherever it
    // lies in the list.
    enum class IdSide { Below, Above };
    bool selectPageNextTo(const SampleCondition &condition, QList<SampleInfo> &rows, IdSide side, int id, int count);
    // The page of selectPageWhere counted from the other end: rows
    // [offset, offset + count) of the selected rows, oldest first, appended
    // newest first. The older half of a long list reads faster this way.
    bool selectPageFromOldest(const SampleCondition &condition, QList<SampleInfo> &rows, int offset, int count);
};

// The day windows of a short run of measurements (one stored batch), each
// calendar day worked out once: every local-time conversion has the C
// library look at the system's zone file again, and a batch mostly falls on
// one day. Kept for one batch only, so that a change of the zone is seen.
class SampleDayWindows
{
public:
    // As SampleTable::dayWindow.
    bool window(const QDateTime &time, quint32 &from, quint32 &to);

private:
    struct Day
    {
        bool known = false;
        quint32 from = 0;
        quint32 to = 0;
    };
    QHash<QDate, Day> m_days;
};
