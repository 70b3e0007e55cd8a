/*
 * Keeps a lower and an upper text for each active reference group and lets a view edit them in
 * place. Both setters go through fill(), which rebuilds the whole list from the groups held by the
 * settings object, so edits not fetched with ranges() before a refill are lost. Nothing is written
 * to storage here. rowCount() also reports filler rows past the end of m_ranges, so data(),
 * flags() and setData() check the row against the list before they touch it.
 */
#include "setting/CusParaRangeModel.h"

#include "common/SettingInterface.h"
#include "common/SingletonManager.h"

namespace {

enum Column : int {
    ColumnGroup = 0,
    ColumnLower = 1,
    ColumnUpper = 2,
    ColumnCount = 3,
};

constexpr int MinimumRows = 20;
constexpr int CentredText = Qt::AlignHCenter | Qt::AlignVCenter;
// Range texts: up to 20 characters of any kind.
const char *const kRangePattern = "^.{0,20}$";

SettingInterface *settings()
{
    return SingletonManager::instance()->settings();
}

} // namespace

CusParaRangeModel::CusParaRangeModel(QObject *parent) : QAbstractTableModel(parent) { }

CusParaRangeModel::~CusParaRangeModel() = default;

int CusParaRangeModel::rowCount(const QModelIndex &parent) const
{
    // A flat table has no children, hence 0 under a valid parent. With 3 groups 20 rows are
    // reported, with 25 groups 25.
    return parent.isValid() ? 0 : qMax(int(m_ranges.size()), MinimumRows);
}

int CusParaRangeModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant CusParaRangeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case ColumnGroup:
        return QObject::tr("Ref Group");
    case ColumnLower:
        return QObject::tr("Lower");
    case ColumnUpper:
        return QObject::tr("Upper");
    default:
        return QVariant();
    }
}

QVariant CusParaRangeModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_ranges.size())
        return QVariant();
    const CusParaRangeInfo &range = m_ranges.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        if (index.column() == ColumnGroup)
            return settings()->refGroupNameById(range.RefGroupId);
        if (index.column() == ColumnLower)
            return range.Lower;
        if (index.column() == ColumnUpper)
            return range.Upper;
        return QVariant();
    case Qt::TextAlignmentRole:
        return CentredText;
    case Qt::UserRole:
        // The pattern is only handed out here; setData() does not check a text against it.
        return QString::fromLatin1(kRangePattern);
    default:
        return QVariant();
    }
}

Qt::ItemFlags CusParaRangeModel::flags(const QModelIndex &index) const
{
    if (!index.isValid() || index.row() >= m_ranges.size())
        return Qt::NoItemFlags;
    if (index.column() == ColumnLower || index.column() == ColumnUpper)
        return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

bool CusParaRangeModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (index.row() < 0 || index.row() >= m_ranges.size())
        return false;
    // A request for another role or for the group column stores nothing but still returns true.
    if (role != Qt::EditRole || (index.column() != ColumnLower && index.column() != ColumnUpper))
        return true;
    QString &text = index.column() == ColumnLower ? m_ranges[index.row()].Lower : m_ranges[index.row()].Upper;
    const QString typed = value.toString();
    // Committing an unchanged text emits nothing, so a listener of layoutChanged does not take it
    // for an edit.
    if (typed != text) {
        emit layoutAboutToBeChanged();
        text = typed;
        emit layoutChanged();
    }
    return true;
}

void CusParaRangeModel::clear()
{
    emit layoutAboutToBeChanged();
    m_ranges.clear();
    emit layoutChanged();
}

void CusParaRangeModel::setEmptyRanges(int cusParaId)
{
    fill(cusParaId, {});
}

void CusParaRangeModel::setRanges(const CustomParaInfo &para)
{
    fill(para.ID, para.Ranges);
}

void CusParaRangeModel::fill(int cusParaId, const QList<CusParaRangeInfo> &stored)
{
    emit layoutAboutToBeChanged();
    m_ranges.clear();
    // The groups drive the loop, so a stored range whose group is not active gets no row and is
    // missing from ranges(). With active groups 1 and 3 and stored ranges for 3 and 5, the rows
    // are an empty one for 1 and the stored one for 3.
    for (const RefGroupInfo &group : settings()->activeRefGroups()) {
        CusParaRangeInfo row;
        row.CusParaId = cusParaId;
        row.RefGroupId = group.GroupID;
        for (const CusParaRangeInfo &range : stored) {
            if (range.RefGroupId == group.GroupID) {
                row = range;
                break;
            }
        }
        m_ranges.append(row);
    }
    emit layoutChanged();
}
