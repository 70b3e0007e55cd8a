/*
 * Holds the rows read by query as one list and shows them as a three-column table in which ticking
 * a row moves the match to it. Row numbers of the view are positions in that list, so a row is
 * tested with isListedRow before the list is indexed. Changes go to the database first and reach
 * the list only after a commit, which keeps the table from showing a state that was not stored.
 * loadResultRows is static and works apart from the list, reading the result of one sample by its
 * Id.
 */
#include "sample/SampleRepeatModel.h"

#include "common/CalcParameter.h"
#include "common/ParaIndex.h"
#include "common/SettingInterface.h"
#include "common/SingletonManager.h"
#include "common/SqlScriptMap.h"
#include "common/ValueSets.h"
#include "database/Manager_DataBase.h"
#include "database/SampleResultTable.h"
#include "database/SampleStateChange.h"
#include "database/SampleTable.h"
#include "widgets/Messagebox.h"

#include <algorithm>

namespace {
void showNotice(const QString &text)
{
    Messagebox box;
    box.setText(text);
    box.exec();
}
} // namespace

SampleRepeatModel::SampleRepeatModel(QObject *parent) : QAbstractTableModel(parent) { }

SampleRepeatModel::~SampleRepeatModel() = default;

int SampleRepeatModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    // Three repeats still give 24 rows, 40 repeats give 40. A row number from the view can
    // therefore lie past the end of the list.
    return std::max(static_cast<int>(m_repeats.size()), MIN_LINES);
}

int SampleRepeatModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant SampleRepeatModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !isListedRow(index.row()))
        return QVariant();
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);

    const SampleInfo &row = m_repeats.at(index.row());
    if (role == Qt::CheckStateRole && index.column() == 0)
        return row.Match == 1 ? Qt::Checked : Qt::Unchecked;
    if (role != Qt::DisplayRole)
        return QVariant();
    if (index.column() == 1)
        return row.SampleNo;
    if (index.column() == 2)
        return row.OperateTime;
    return QVariant();
}

bool SampleRepeatModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // The requested check state is not consulted: a click on an unticked row moves the match
    // there, and a click on the ticked row ends in setMatched without a change.
    Q_UNUSED(value)
    if (!index.isValid() || !isListedRow(index.row()))
        return false;
    if (role == Qt::CheckStateRole && index.column() == 0)
        setMatched(index.row());
    emit layoutChanged();
    return true;
}

QVariant SampleRepeatModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return QVariant();
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    if (role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case 0:
        return QObject::tr("Match");
    case 1:
        return QObject::tr("Sample No");
    case 2:
        return QObject::tr("Inspection Time");
    default:
        return QVariant();
    }
}

Qt::ItemFlags SampleRepeatModel::flags(const QModelIndex &index) const
{
    if (!index.isValid() || !isListedRow(index.row()))
        return Qt::NoItemFlags;
    if (index.column() == 0)
        return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsUserCheckable;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

void SampleRepeatModel::query(const SampleCondition &condition)
{
    // The read appends to the list, so without this the rows of the former condition would stay in
    // front of the new ones.
    m_repeats.clear();
    SampleTable table(Manager_DataBase::getDatabase(BASE_DATABASE));
    // A failed read leaves whatever it appended; nothing is reported.
    table.selectPageWhere(condition, m_repeats, 0, MAX_REPEATS);
    emit layoutChanged();
}

void SampleRepeatModel::clear()
{
    m_repeats.clear();
    emit layoutChanged();
}

void SampleRepeatModel::setMatched(int row)
{
    if (!isListedRow(row) || m_repeats.at(row).Match == 1)
        return;
    // The iterator is not const because the former match is changed through it after the commit.
    // Nothing in between may add or remove list entries, as that would invalidate it.
    const auto current
        = std::find_if(m_repeats.begin(), m_repeats.end(), [](const SampleInfo &r) { return r.Match == 1; });
    // An audited match stays: its audit has to be cancelled first.
    if (current == m_repeats.end() || (current->State & SAMPLE_STATE_AUDITED))
        return;

    QSqlDatabase db = Manager_DataBase::getDatabase(BASE_DATABASE);
    bool moved = db.transaction();
    if (moved) {
        SampleTable table(db);
        // The chain stops at the first failure, so a failed first write skips the second and the
        // commit, and the rollback then undoes what was written.
        moved = table.setMatch(m_repeats.at(row).Id, 1) && table.setMatch(current->Id, 0) && db.commit();
        if (!moved)
            db.rollback();
    }
    if (moved) {
        // Both rows change together and only after the commit, so after a rollback the box stays
        // on the former row.
        current->Match = 0;
        m_repeats[row].Match = 1;
    }
    emit rowChecked(row);
}

bool SampleRepeatModel::setSampleState(const QList<int> &ids, int type, int mode)
{
    if (ids.isEmpty()) {
        showNotice(QObject::tr("Please select the sample before operating"));
        return false;
    }
    SampleStateChange change;
    // An operation that marks nothing leaves here before the write, so neither signal is emitted.
    if (!SampleStateChange::forOperation(type, mode == 1, change))
        return true;

    if (!change.commit(ids, false, SampleCondition())) {
        showNotice(QObject::tr("Update failed!"));
        return false;
    }

    // Ids that are not in the list are passed over: their samples were changed in the database but
    // have no row to update here.
    for (int id : ids) {
        for (SampleInfo &row : m_repeats) {
            if (row.Id == id) {
                change.apply(row);
                break;
            }
        }
    }
    emit auditStateChanged();
    emit layoutChanged();
    return true;
}

void SampleRepeatModel::updateSampleState(const SampleInfo &sample)
{
    for (SampleInfo &row : m_repeats) {
        if (row.Id == sample.Id) {
            row.State = sample.State;
            return;
        }
    }
}

void SampleRepeatModel::matchedSamples(QList<SampleInfo> &out) const
{
    for (const SampleInfo &row : m_repeats) {
        if (row.Match == 1)
            out.append(row);
    }
}

void SampleRepeatModel::loadResultRows(int sampleId, int refGroup, QVector<ResultItemInfo> &out)
{
    QList<SampleParameter> params;
    SampleResultTable table(Manager_DataBase::getDatabase(BASE_DATABASE));
    if (!table.selectParamsBySampleId(sampleId, params) || params.isEmpty())
        return;

    SampleParameter para = params.first();
    // The items below are built from para, so the derived values have to be in place before that
    // call.
    CalcParameter::deriveStoredResult(para);

    const SettingInterface *settings = SingletonManager::instance()->settings();
    QVector<ResultItemInfo> rows;
    settings->sampleResultItems(para, rows, refGroup);
    const QVector<int> shown = settings->shownParaIds();
    // The setting holds positions in rows and decides the order. With 29 rows, 28 is taken and 29
    // is skipped.
    for (int index : shown) {
        if (index >= 0 && index < rows.size())
            out.append(rows.at(index));
    }
}
