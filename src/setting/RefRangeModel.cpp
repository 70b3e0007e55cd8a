/*
 * Shows and edits the limits of one range set. data() multiplies the stored base-unit text by the
 * factor of the unit in use, and setData() converts typed text back through the settings object.
 * Edits stay in m_ranges and nothing here writes to the database, so a caller loads a set with
 * setRanges(), checks it with validate() and fetches the result with ranges().
 */
#include "setting/RefRangeModel.h"

#include "common/SettingInterface.h"
#include "common/SingletonManager.h"

namespace {

// The values are the column positions in the view; ColumnCount must stay one past the last, as
// setData() also uses it as a bound.
enum Column : int {
    ColumnPara = 0,
    ColumnLower = 1,
    ColumnUpper = 2,
    ColumnUnit = 3,
    ColumnCount = 4,
};

constexpr int CentredText = Qt::AlignHCenter | Qt::AlignVCenter;

SettingInterface *settings()
{
    return SingletonManager::instance()->settings();
}

// The mark is compared as text, so only the exact "-1" counts as not set, while "-1.0" would be
// shown as a limit.
bool isLimitSet(const QString &text)
{
    return !text.isEmpty() && text != QLatin1String("-1");
}

} // namespace

RefRangeModel::RefRangeModel(QObject *parent) : QAbstractTableModel(parent) { }

RefRangeModel::~RefRangeModel() = default;

int RefRangeModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_ranges.size();
}

int RefRangeModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant RefRangeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case ColumnPara:
        return QObject::tr("Para");
    case ColumnLower:
        return QObject::tr("Lower");
    case ColumnUpper:
        return QObject::tr("Upper");
    case ColumnUnit:
        return QObject::tr("Unit");
    default:
        return QVariant();
    }
}

QVariant RefRangeModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_ranges.size())
        return QVariant();
    const RefRangeInfo &range = m_ranges.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        if (index.column() == ColumnLower || index.column() == ColumnUpper) {
            const QString &text = index.column() == ColumnLower ? range.Lower : range.Upper;
            // An empty value leaves the cell blank instead of showing the mark -1 multiplied by
            // the factor.
            if (!isLimitSet(text))
                return QVariant();
            const ParaDisplayInfo info = settings()->paraDisplayInfo(range.ParaIndex);
            // With a factor of 10 and one decimal, a stored "4.5" is shown as "45.0".
            return QString::number(text.toDouble() * info.Factor, 'f', info.Decimals);
        }
        if (role != Qt::DisplayRole)
            return QVariant();
        if (index.column() == ColumnPara)
            return SettingInterface::parameterName(range.ParaIndex);
        if (index.column() == ColumnUnit)
            return settings()->currentUnit(range.ParaIndex);
        return QVariant();
    case Qt::TextAlignmentRole:
        return CentredText;
    case Qt::UserRole:
        return settings()->currentRegExp(range.ParaIndex);
    default:
        return QVariant();
    }
}

Qt::ItemFlags RefRangeModel::flags(const QModelIndex &index) const
{
    // An invalid index has row -1, so this test covers it too.
    if (index.row() < 0 || index.row() >= m_ranges.size())
        return Qt::NoItemFlags;
    if (index.column() == ColumnLower || index.column() == ColumnUpper)
        return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

bool RefRangeModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (index.row() < 0 || index.row() >= m_ranges.size() || index.column() >= ColumnCount)
        return false;
    if (role != Qt::EditRole || (index.column() != ColumnLower && index.column() != ColumnUpper))
        return true;
    // The shown text is rounded to the unit's decimals: converting it back
    // would shift a limit that the operator did not change.
    const QString typed = value.toString();
    // A limit that is not set compares as an empty text here, so closing its editor without typing
    // keeps it unset.
    if (typed == data(index, Qt::EditRole).toString())
        return true;
    RefRangeInfo &range = m_ranges[index.row()];
    // Text that is not a number, an emptied field included, enters the conversion as 0.
    double limit = typed.toDouble();
    // Converts limit in place; the value stored below is the base-unit one.
    settings()->toBaseUnit(range.ParaIndex, limit, QStringList());
    emit layoutAboutToBeChanged();
    (index.column() == ColumnLower ? range.Lower : range.Upper) = QString::number(limit, 'g', 6);
    emit layoutChanged();
    return true;
}

void RefRangeModel::setRanges(const RefRangeSetInfo &set)
{
    emit layoutAboutToBeChanged();
    // Replaces all rows, so edits not yet fetched with ranges() are lost.
    m_ranges = set.Ranges;
    emit layoutChanged();
}

bool RefRangeModel::validate() const
{
    const QVector<int> shown = settings()->shownParaIds();
    for (const RefRangeInfo &range : m_ranges) {
        // Equal limits fail, and so does a pair of "-1" marks. A lower "-1" with an upper "5"
        // passes, since the marks are compared as plain numbers. Parameters that are not shown
        // cannot block the result.
        if (!(range.Lower.toDouble() < range.Upper.toDouble()) && shown.contains(range.ParaIndex))
            return false;
    }
    return true;
}
