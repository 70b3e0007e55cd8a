#include "sample/SampleModel.h"

#include "common/CommonFunctions.h"
#include "common/SettingInterface.h"
#include "common/SingletonManager.h"
#include "common/SqlScriptMap.h"
#include "database/Manager_DataBase.h"
#include "database/PendingFileRemovals.h"
#include "database/ResearchParaResultTable.h"
#include "database/SampleCusParaTable.h"
#include "database/SampleEditTable.h"
#include "database/SampleResultTable.h"
#include "database/SampleStateChange.h"
#include "database/SampleTable.h"
#include "widgets/Messagebox.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace {
void showNotice(const QString &text)
{
    Messagebox box;
    box.setText(text);
    box.exec();
}

// Deletes what belongs to a sample besides its E_Sample row.
bool deleteDependents(QSqlDatabase db, int sampleId, PendingFileRemovals &files)
{
    SampleResultTable results(db);
    SampleEditTable edits(db);
    SampleCusParaTable customParas(db);
    ResearchParaResultTable research(db);
    return results.deleteBySampleId(sampleId, files) && edits.deleteBySampleId(sampleId)
        && customParas.deleteBySampleId(sampleId) && research.deleteBySampleId(sampleId);
}

// A sample number and day whose match is deleted.
struct MatchDay
{
    QString SampleNo;
    quint32 From = 0;
    quint32 To = 0;
    bool operator==(const MatchDay &other) const
    {
        return SampleNo == other.SampleNo && From == other.From && To == other.To;
    }
};

void addMatchDays(const QList<SampleInfo> &rows, QList<MatchDay> &days)
{
    SampleDayWindows windows;
    for (const SampleInfo &row : rows) {
        MatchDay day;
        day.SampleNo = row.SampleNo;
        // A sample without a day is never paired: nothing stands in for it.
        if (row.Match == 1 && windows.window(row.OperateTime, day.From, day.To) && !days.contains(day))
            days << day;
    }
}

// Gives each sample number and day that lost its match and still has
// measurements a new one, as the intake would have chosen: never passing
// over an audited measurement. The Ids that took the match go to ids.
bool restoreMatches(SampleTable &samples, const QList<MatchDay> &days, QList<int> &ids)
{
    for (const MatchDay &day : days) {
        int id = -1;
        if (!samples.restoreMatch(day.SampleNo, day.From, day.To, id))
            return false;
        if (id != -1)
            ids << id;
    }
    return true;
}
} // namespace

SampleModel::SampleModel(int mode, QObject *parent) : QAbstractTableModel(parent), m_mode(mode) { }

SampleModel::~SampleModel() = default;

int SampleModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    if (m_mode == MODE_SAMPLE_LIST)
        return std::max(static_cast<int>(m_rows.size()), MIN_SAMPLE_LIST_LINES);
    return m_pageSize;
}

int SampleModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    return m_mode == MODE_SAMPLE_LIST ? 6 : 3;
}

QVariant SampleModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !isLoadedRow(index.row()))
        return QVariant();
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    if (role != Qt::DisplayRole)
        return QVariant();

    const SampleInfo &row = m_rows.at(index.row());
    switch (index.column()) {
    case 0:
        return row.SampleNo;
    case 1:
        return sampleModeText(row.Mode, row.BloodPattern);
    default:
        break;
    }
    if (m_mode != MODE_SAMPLE_LIST) {
        if (index.column() == 2)
            return SingletonManager::instance()->settings()->dateTimeText(row.OperateTime);
        return QVariant();
    }
    switch (index.column()) {
    case 2:
        return row.OperateTime.date();
    case 3:
        return (row.State & SAMPLE_STATE_AUDITED) ? QObject::tr("Audited") : QObject::tr("No Audited");
    case 4:
        return (row.State & SAMPLE_STATE_PRINTED) ? QObject::tr("Printed") : QObject::tr("No Printed");
    case 5:
        return (row.State & SAMPLE_STATE_COMMUNICATED) ? QObject::tr("Communicated") : QObject::tr("No Communicated");
    default:
        return QVariant();
    }
}

QVariant SampleModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return QVariant();
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    if (role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case 0:
        return QObject::tr("Sample No");
    case 1:
        return QObject::tr("Mode");
    default:
        break;
    }
    if (m_mode != MODE_SAMPLE_LIST)
        return section == 2 ? QObject::tr("Inspection Time") : QVariant();
    switch (section) {
    case 2:
        return QObject::tr("Inspection Date");
    case 3:
        return QObject::tr("Audit State");
    case 4:
        return QObject::tr("Print State");
    case 5:
        return QObject::tr("Comm State");
    default:
        return QVariant();
    }
}

Qt::ItemFlags SampleModel::flags(const QModelIndex &index) const
{
    if (!index.isValid() || !isLoadedRow(index.row()))
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

void SampleModel::query(const SampleCondition &condition, int offset, bool searchList)
{
    if (searchList && condition.NoRows)
        return;
    // Announced, so that the views count the rows again (the headers keep a
    // size for each line).
    emit layoutAboutToBeChanged();
    m_selectedIds.clear();
    m_rows.clear();
    const PageKey previous = m_pageKey;
    m_pageKey = PageKey();

    SampleTable table(Manager_DataBase::getDatabase(BASE_DATABASE));
    if (m_mode == MODE_SAMPLE_LIST) {
        // The greatest Id first: a later refresh reads what has a greater one.
        int seenId = 0;
        const bool read = table.maxId(seenId) && table.selectWhere(condition, m_rows);
        table.countWhere(condition, m_totalCount);
        m_listCondition = condition;
        m_listSeenId = seenId;
        m_listCurrent = read;
        emit layoutChanged();
        return;
    }
    // While nothing has changed since the page read before, its count
    // stands: a page move reads its rows and counts nothing.
    const DbTable::ChangeStamp stamp = table.changeStamp();
    const bool unchanged = previous.valid && previous.stamp == stamp && previous.condition == condition;
    SampleTable::ListExtent extent = previous.extent;
    if (unchanged || table.measureWhere(condition, extent)) {
        m_totalCount = extent.total;
        if (readPage(table, condition, extent, offset, unchanged ? previous : PageKey()) && !m_rows.isEmpty())
            m_pageKey = {true, condition, stamp, extent, offset, static_cast<int>(m_rows.size()), m_rows.first().Id,
                m_rows.last().Id};
    } else {
        table.selectPageWhere(condition, m_rows, offset, rowCount());
    }
    emit layoutChanged();
}

void SampleModel::refresh(const SampleCondition &condition)
{
    if (m_mode != MODE_SAMPLE_LIST || !isListOf(condition)) {
        query(condition, 0, false);
        return;
    }
    SampleTable table(Manager_DataBase::getDatabase(BASE_DATABASE));
    int newestId = 0;
    if (!table.maxId(newestId)) {
        query(condition, 0, false);
        return;
    }
    if (newestId == m_listSeenId)
        return;

    // Every row stored since, of any day and state: only the listed rows of
    // their sample numbers can have changed (the match moves among the
    // measurements of one number and day). Those and the new rows are read
    // again under the condition; what no longer meets it leaves the list.
    QList<SampleInfo> stored;
    if (!table.selectPageNextTo(
            SampleCondition(), SampleTable::ListExtent(), stored, SampleTable::IdSide::Above, m_listSeenId, 0, -1)) {
        query(condition, 0, false);
        return;
    }
    QSet<QString> numbers;
    QList<int> ids;
    for (const SampleInfo &row : qAsConst(stored)) {
        numbers.insert(row.SampleNo);
        ids << row.Id;
    }
    QList<int> candidateRows;
    for (int i = 0; i < m_rows.size(); ++i) {
        if (numbers.contains(m_rows.at(i).SampleNo)) {
            candidateRows << i;
            ids << m_rows.at(i).Id;
        }
    }
    QList<SampleInfo> current; // newest first
    if (!table.selectWhereIds(condition, ids, current)) {
        query(condition, 0, false);
        return;
    }

    // The new rows have greater Ids than any loaded one and go first; a
    // loaded row read again stays where it is, with what was read, and one
    // not read again has left the list.
    int added = 0;
    while (added < current.size() && current.at(added).Id > m_listSeenId)
        ++added;
    QHash<int, int> reread; // Id -> position in current
    for (int i = added; i < current.size(); ++i)
        reread.insert(current.at(i).Id, i);
    QList<int> leaving;
    for (int row : qAsConst(candidateRows)) {
        if (!reread.contains(m_rows.at(row).Id))
            leaving << row;
    }
    m_listSeenId = newestId;

    // A long list tells its views the rows that go and come: a change of the
    // whole layout has every view go through every line.
    const int remaining = m_rows.size() - leaving.size();
    const bool byRows = remaining >= MIN_SAMPLE_LIST_LINES;
    QModelIndexList held;
    QList<int> heldIds; // of the loaded rows the held indexes point at; -1 a blank line
    if (!byRows) {
        emit layoutAboutToBeChanged();
        held = persistentIndexList();
        for (const QModelIndex &index : qAsConst(held))
            heldIds << (isLoadedRow(index.row()) ? m_rows.at(index.row()).Id : -1);
    }
    for (int i = leaving.size() - 1; i >= 0; --i) {
        const int row = leaving.at(i);
        if (byRows)
            beginRemoveRows(QModelIndex(), row, row);
        m_selectedIds.removeAll(m_rows.at(row).Id);
        m_rows.removeAt(row);
        if (byRows)
            endRemoveRows();
    }
    for (int row = 0; row < m_rows.size(); ++row) {
        const auto found = reread.constFind(m_rows.at(row).Id);
        if (found == reread.cend())
            continue;
        // The whole record: its assignment would keep the old State.
        SampleInfo read = current.at(found.value());
        swap(m_rows[row], read);
        if (byRows)
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    }
    if (added > 0) {
        if (byRows)
            beginInsertRows(QModelIndex(), 0, added - 1);
        // Put before the loaded rows, which are not copied.
        for (int i = added - 1; i >= 0; --i)
            m_rows.prepend(current.at(i));
        if (byRows)
            endInsertRows();
    }
    m_totalCount = m_rows.size();
    if (!byRows) {
        // Indexes the views hold (current row, selection) follow their sample.
        QHash<int, int> rowOfId;
        for (int row = 0; row < m_rows.size(); ++row)
            rowOfId.insert(m_rows.at(row).Id, row);
        QModelIndexList moved;
        for (int i = 0; i < held.size(); ++i) {
            const int row = heldIds.at(i) == -1 ? held.at(i).row() : rowOfId.value(heldIds.at(i), -1);
            moved << (row == -1 || row >= rowCount() ? QModelIndex() : createIndex(row, held.at(i).column()));
        }
        changePersistentIndexList(held, moved);
        emit layoutChanged();
    }
}

bool SampleModel::readPage(SampleTable &table, const SampleCondition &condition, const SampleTable::ListExtent &extent,
    int offset, const PageKey &previous)
{
    // The rows are those of the offset in every case; only the way there
    // differs. A page up to five pages from the one read before starts from
    // that page's first or last Id; any other from the nearer end of the
    // list.
    const int count = rowCount();
    constexpr int nearPages = 5;
    if (previous.valid && count > 0) {
        const int after = offset - (previous.offset + previous.rows);
        if (after >= 0 && after <= nearPages * count)
            return table.selectPageNextTo(
                condition, extent, m_rows, SampleTable::IdSide::Below, previous.oldestId, after, count);
        const int before = previous.offset - (offset + count);
        if (offset >= 0 && before >= 0 && before <= nearPages * count)
            return table.selectPageNextTo(
                condition, extent, m_rows, SampleTable::IdSide::Above, previous.newestId, before, count);
    }
    return table.selectPageAt(condition, extent, m_rows, offset, count);
}

void SampleModel::setPageSize(int rows)
{
    m_pageSize = rows;
    emit layoutChanged();
}

void SampleModel::clear()
{
    m_pageKey = PageKey();
    m_listCurrent = false;
    m_totalCount = 0;
    m_currentPage = 0;
    m_selectedIds.clear();
    m_rows.clear();
}

void SampleModel::setRowInfo(int row, const SampleInfo &info)
{
    if (!isLoadedRow(row))
        return;
    m_rows[row] = info;
    m_listCurrent = false;
    emit layoutChanged();
}

bool SampleModel::updateSample(const SampleInfo &info)
{
    SampleTable table(Manager_DataBase::getDatabase(BASE_DATABASE));
    if (!table.update(info))
        return false;
    for (SampleInfo &row : m_rows) {
        if (row.Id == info.Id)
            row = info;
    }
    return true;
}

bool SampleModel::setSampleState(
    const QList<int> &ids, OperateType type, bool set, bool byCondition, const SampleCondition &condition)
{
    if (!byCondition && ids.isEmpty()) {
        showNotice(QObject::tr("Please select the sample before operating"));
        return false;
    }
    SampleStateChange change;
    if (!SampleStateChange::forOperation(type, set, change))
        return true;

    if (!change.commit(ids, byCondition, condition)) {
        showNotice(QObject::tr("Update failed!"));
        return false;
    }
    applyToLoadedRows(change, ids, byCondition);
    return true;
}

void SampleModel::takeStoredMark(const QList<int> &ids, OperateType type, bool set)
{
    SampleStateChange change;
    if (!ids.isEmpty() && SampleStateChange::forOperation(type, set, change))
        applyToLoadedRows(change, ids, false);
}

void SampleModel::applyToLoadedRows(const SampleStateChange &change, const QList<int> &ids, bool byCondition)
{
    const bool set = change.Set;
    const int type = change.Type;
    // By Id through a set: the LIS monitor hands over the marks of whole
    // sends.
    const QSet<int> marked(ids.cbegin(), ids.cend());
    QSet<int> listed;
    for (SampleInfo &row : m_rows) {
        if (!byCondition && !marked.contains(row.Id))
            continue;
        change.apply(row);
        listed.insert(row.Id);
    }
    // Under a state filter a mark set can take a listed sample out of the
    // list, and one cleared on a sample not listed bring it in: the loaded
    // rows would not show it.
    if (m_mode == MODE_SAMPLE_LIST) {
        const int filtered = m_listCondition.StateClear;
        const bool leaves = set && (change.Mask & filtered) != 0 && !listed.isEmpty();
        const bool comesIn = !set && filtered != 0 && listed.size() < marked.size();
        if (byCondition || leaves || comesIn)
            m_listCurrent = false;
    }

    if (type == OPERATE_AUDIT) {
        emit auditStateChanged();
        emit checkerOrPrintTimeChanged();
    } else if (type == OPERATE_PRINT) {
        emit checkerOrPrintTimeChanged();
    }
    emit layoutChanged();
}

bool SampleModel::deleteSamples(const QList<int> &ids, bool byCondition, const SampleCondition &condition)
{
    if (!byCondition && ids.isEmpty()) {
        showNotice(QObject::tr("Please select the sample before operating"));
        return false;
    }

    QList<SampleInfo> kept = m_rows;
    QSqlDatabase db = Manager_DataBase::getDatabase(BASE_DATABASE);
    if (!db.transaction())
        return false;
    PendingFileRemovals files;
    SampleTable samples(db);

    bool deleted = true;
    QList<MatchDay> matchDays;
    if (byCondition) {
        QList<int> found;
        const bool selected = samples.selectIdsWhere(condition, found);
        if (!selected || found.isEmpty()) {
            files.rollback(db);
            return selected;
        }
        QList<SampleInfo> matched;
        deleted = samples.selectMatchedWhere(condition, matched) && samples.deleteWhere(condition);
        addMatchDays(matched, matchDays);
        kept.clear();
        for (int i = 0; deleted && i < found.size(); ++i)
            deleted = deleteDependents(db, found.at(i), files);
    } else {
        for (int id : ids) {
            QList<SampleInfo> row;
            deleted = samples.selectById(id, row) && samples.deleteById(id) && deleteDependents(db, id, files);
            addMatchDays(row, matchDays);
            if (!deleted)
                break;
            for (int i = 0; i < kept.size(); ++i) {
                if (kept.at(i).Id == id) {
                    kept.removeAt(i);
                    break;
                }
            }
        }
    }
    QList<int> newMatches;
    if (!deleted || !restoreMatches(samples, matchDays, newMatches)) {
        files.rollback(db);
        return false;
    }
    if (!files.commit(db))
        return false;

    for (SampleInfo &row : kept) {
        if (newMatches.contains(row.Id))
            row.Match = 1;
    }
    // A measurement that took the match of a deleted one belongs in the
    // list, which the kept rows do not hold.
    if (byCondition || !newMatches.isEmpty())
        m_listCurrent = false;
    m_rows.swap(kept);
    emit itemDelete();
    emit layoutChanged();
    return true;
}

void SampleModel::updateTableViewSelected(const QModelIndexList &indexLst)
{
    QList<int> rowsSeen;
    QList<int> ids;
    for (const QModelIndex &index : indexLst) {
        const int row = index.row();
        if (!isLoadedRow(row) || rowsSeen.contains(row))
            continue;
        rowsSeen << row;
        ids << m_rows.at(row).Id;
    }
    m_selectedIds = ids;
}
