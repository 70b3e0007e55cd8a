#pragma once

#include "common/SampleRecords.h"
#include "database/DbTable.h"
#include "database/SampleCondition.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QStringList>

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

    // The rows of E_Sample are counted per block of 1024 Ids (Block = Id >>
    // ID_BLOCK_SHIFT) in E_SampleBlock, which triggers on E_Sample keep: the
    // number of all rows, and the block that holds the row at any position
    // of the Id order, are then read without walking the table.
    static constexpr int ID_BLOCK_SHIFT = 10;
    // The statements that (re)make E_SampleBlock from the rows of E_Sample
    // and the triggers that keep it; the start-up runs them, in one
    // transaction, on a base database that lacks any of them.
    static const QStringList &idBlockSchema();
    // Whether E_SampleBlock and all its triggers are there.
    bool hasIdBlocks();

    // A time range of more rows than this is wide: its count is taken from
    // the rows outside it, and its pages may be read along the Id order.
    static constexpr int WIDE_RANGE_ROWS = 2000;
    // How many rows a walk along the Id order may pass for each row of the
    // range and still cost less than the OperateTime index, which sorts the
    // whole range for every page.
    static constexpr int ID_ORDER_RATIO = 8;

    // What reading the pages of a condition needs to know of its rows.
    struct ListExtent
    {
        int total = 0; // the rows of the condition, as countWhere counts them
        // Of a condition that is a wide time range and nothing else: the
        // rows past its end and before its start (-1 for other conditions),
        // and whether its pages are read along the Id order.
        int newer = -1;
        int older = -1;
        bool byIdOrder = false;
        // Every row is selected (the empty condition, or a range that leaves
        // none out) and E_SampleBlock counts them.
        bool idBlocks = false;
    };
    // Counts the rows of the condition (countWhere) and tells how its pages
    // are best read. The count of every row costs a read of the Id blocks;
    // that of a wide time range, a read of the index over the rows outside
    // it.
    bool measureWhere(const SampleCondition &condition, ListExtent &extent);

    // The selects append to the caller's list and never clear it.
    bool selectIdsWhere(const SampleCondition &condition, QList<int> &ids);
    bool selectById(int id, QList<SampleInfo> &rows);
    // Newest first (descending Id).
    bool selectWhere(const SampleCondition &condition, QList<SampleInfo> &rows);
    bool selectPageWhere(const SampleCondition &condition, QList<SampleInfo> &rows, int offset, int count);
    // The rows of the condition among those Ids, newest first.
    bool selectWhereIds(const SampleCondition &condition, const QList<int> &ids, QList<SampleInfo> &rows);

    // The rows of selectPageWhere, read the cheapest way that the extent of
    // the condition (measureWhere, with nothing changed since) allows: from
    // the nearer end of the list, and for every row through the Id blocks,
    // so that a page costs about the same wherever it lies.
    bool selectPageAt(
        const SampleCondition &condition, const ListExtent &extent, QList<SampleInfo> &rows, int offset, int count);
    // Pages of the same order read by key, for a page near one already read:
    // the rows of the condition with an Id below (or above) id, passing over
    // the skip nearest to it, then at most count (every one for a negative
    // count), appended newest first.
    enum class IdSide { Below, Above };
    bool selectPageNextTo(const SampleCondition &condition, const ListExtent &extent, QList<SampleInfo> &rows,
        IdSide side, int id, int skip, int count);

private:
    // The block that holds the row at the position, counted from the newest
    // row (or from the oldest): the rows of the order from the Id bound on
    // (below it from the newest, from it on from the oldest), passing over
    // skip of them, start with that row.
    bool idBlockPosition(int position, bool newest, qint64 &bound, int &skip);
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
