/*
 * Keeps the rows of one sample as a flat table, padded with blank lines to a minimum height. load
 * replaces the rows and clear drops them, and both then emit layoutChanged so that the views read
 * everything anew. The other methods only read the rows and must tell real rows from the padding.
 */
#include "sample/ResearchParaModel.h"

#include "common/ParaIndex.h"
#include "common/SettingInterface.h"
#include "common/SingletonManager.h"
#include "common/SqlScriptMap.h"
#include "database/Manager_DataBase.h"
#include "database/ResearchParaResultTable.h"
#include "sample/ParaTableColumns.h"

#include <algorithm>
#include <cmath>

namespace {

// Equal limits (both 0 included) make no range.
bool sameLimit(double low, double high)
{
    return std::fabs(low - high) * 1e12 <= std::min(std::fabs(low), std::fabs(high));
}

} // namespace

ResearchParaModel::ResearchParaModel(QObject *parent) : QAbstractTableModel(parent) { }

ResearchParaModel::~ResearchParaModel() = default;

// Five real rows still give 23 lines, so a line number can lie beyond m_rows.
int ResearchParaModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : std::max(static_cast<int>(m_rows.size()), MIN_ROWS);
}

int ResearchParaModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : PARA_COLUMN_COUNT;
}

QVariant ResearchParaModel::data(const QModelIndex &index, int role) const
{
    // Keeps the padding lines away from m_rows.at below, which needs a valid position.
    if (!index.isValid() || !isRealRow(index.row()))
        return QVariant();
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    if (role != Qt::DisplayRole)
        return QVariant();

    const ResultItemInfo &row = m_rows.at(index.row());
    switch (index.column()) {
    case PARA_COLUMN_NAME:
        return row.Name;
    case PARA_COLUMN_FLAG:
        return row.Flag;
    case PARA_COLUMN_RESULT:
        return row.Result;
    case PARA_COLUMN_UNIT:
        return row.Unit;
    case PARA_COLUMN_RANGE:
        return row.Range;
    default:
        return QVariant();
    }
}

QVariant ResearchParaModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    return paraTableHeaderData(section, orientation, role);
}

Qt::ItemFlags ResearchParaModel::flags(const QModelIndex &index) const
{
    if (!index.isValid() || !isRealRow(index.row()))
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

void ResearchParaModel::load(int sampleId, int refGroupId)
{
    m_rows.clear();
    ResearchParaResultInfo values;
    ResearchParaResultTable table(Manager_DataBase::getDatabase(BASE_DATABASE));
    if (table.selectBySampleId(sampleId, values)) {
        const SettingInterface *settings = SingletonManager::instance()->settings();
        // The rows with the group's ranges, as the report prints them.
        QVector<ResultItemInfo> all;
        settings->researchResultItems(SampleParameter(), values, all, refGroupId);
        const QVector<int> shown = settings->shownParaIds();
        for (const ResultItemInfo &item : qAsConst(all)) {
            if (!shown.contains(item.ParaIndex))
                continue;
            ResultItemInfo row = item;
            double low = 0.0;
            double high = 0.0;
            // The limits start at 0, so if they are left unset they count as no range.
            settings->refRange(refGroupId, row.ParaIndex, low, high);
            if (sameLimit(low, high)) {
                row.Range.clear();
                // A flag means nothing without a range to compare with.
                row.Flag.clear();
            }
            m_rows << row;
        }
    }
    // Sent after a failed read too, so that the old rows vanish from the views.
    emit layoutChanged();
}

void ResearchParaModel::clear()
{
    m_rows.clear();
    emit layoutChanged();
}
