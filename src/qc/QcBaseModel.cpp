/*
 * Answers the views' questions about size, headers, cell texts, colours and selectability for all
 * tables of the QC page, branching on the kind given at construction. The data() call checks the
 * index and the hub once, then hands over to displayData, foregroundData or backgroundData, which
 * rely on that check. Cells of the group tables find their parameter by line, cells of the L-J
 * list tables by column, both from the shown ids in the settings; values come from the hub's
 * lists. Nothing is cached, so after a change in the hub or in the shown parameters refresh() has
 * to run before the views reliably show it.
 */
#include "qc/QcBaseModel.h"

#include "common/CommonFunctions.h"
#include "common/ParaIndex.h"
#include "common/SettingInterface.h"
#include "common/SingletonManager.h"
#include "qc/QcBaseData.h"

#include <QColor>
#include <QDate>

namespace {

// One '2' per standard parameter, passed where a value comes without such a string of its own:
// targets, limits and X-B values.
const QString kAllValid(STANDARD_PARA_COUNT, QLatin1Char('2'));
// Used by the file table only; the other kinds take their text colour from the flag or leave it to
// the view.
const QColor kTextColor(QStringLiteral("#333333"));

// The first parameter index of each group and the one past its end.
constexpr int kGroupBounds[][2] = {{PARA_WBC, PARA_RBC}, {PARA_RBC, PARA_PLT}, {PARA_PLT, STANDARD_PARA_COUNT}};
// Columns before the parameter columns of the list tables.
constexpr int kListLeadColumns = 3;
// Columns of the X-B tables: number, date, time, MCV, MCH, MCHC.
constexpr int kXbColumns = 6;
// The order is shared with the values array in xbItem, with the hub's xbTarget and xbLimit (0 MCV,
// 1 MCH, 2 MCHC) and with columns 3 to 5 of both X-B tables, so it can only change together with
// them.
constexpr int kXbParas[] = {PARA_MCV, PARA_MCH, PARA_MCHC};

SettingInterface *settings()
{
    return SingletonManager::instance()->settings();
}

// Keeps the order of the setting and drops ids outside the standard range. columnCount and
// paraIndexForColumn both use this list, which keeps the number of columns and their parameters in
// step.
QVector<int> shownStandardParas()
{
    QVector<int> ids;
    for (int id : settings()->shownParaIds()) {
        if (id >= 0 && id < STANDARD_PARA_COUNT)
            ids << id;
    }
    return ids;
}

// Must count the same ids that paraIndexForRow accepts for the WBC group, or the table would get
// too few lines or blank ones at its end.
int shownWbcGroupCount()
{
    int count = 0;
    for (int id : settings()->shownParaIds()) {
        if (id >= 0 && id < PARA_RBC)
            ++count;
    }
    return count;
}

// flagColorsBySymbol hands back the text colour through its second argument and returns the
// background, which is dropped here; backgroundData uses the other half.
QColor flagTextColor(const QString &flag)
{
    QColor text;
    settings()->flagColorsBySymbol(flag, text);
    return text;
}

// "flag result edit" for a flagged value, the result alone otherwise.
QString flaggedText(const ResultItemInfo &item, bool withEditFlag)
{
    if (item.Flag.isEmpty())
        return item.Result;
    QString text = item.Flag + QLatin1Char(' ') + item.Result;
    if (withEditFlag)
        text += QLatin1Char(' ') + item.EditFlag;
    return text;
}

// The number, date and time columns of a run line.
QVariant leadColumnText(int row, int column, const QDateTime &time)
{
    // The number is the position in the list, not a stored id, so the runs are renumbered when one
    // is deleted.
    if (column == 0)
        return row + 1;
    if (column == 1)
        return settings()->dateText(time.date());
    if (column == 2)
        return time.time().toString(QStringLiteral("hh:mm:ss"));
    return QVariant();
}

// The limit is a distance from the target, not a bound: target 90 and limit 5 give the range 85 to
// 95. Text and colour of a cell both come through here, so they rest on the same range.
ResultItemInfo xbItem(const QcBaseData *hub, const QcXbResultInfo &run, int i)
{
    const double values[] = {run.MCV, run.MCH, run.MCHC};
    const double target = hub->xbTarget(i);
    const double limit = hub->xbLimit(i);
    return settings()->resultItem(kXbParas[i], values[i], target - limit, target + limit, kAllValid);
}

} // namespace

// The hub is not owned and has to outlive the model. Construction does not register the model;
// until registerModel is called on the hub, resetModels does not reach it.
QcBaseModel::QcBaseModel(int kind, QcBaseData *hub, QObject *parent)
    : QAbstractTableModel(parent), m_kind(kind), m_hub(hub)
{ }

QcBaseModel::~QcBaseModel() = default;

void QcBaseModel::refresh()
{
    // Unlike a model reset, this signal does not make the views drop their selection and current
    // index.
    emit layoutChanged();
}

// Most kinds have a fixed number of lines, filled or not; data() leaves the surplus lines blank
// and flags() makes them unselectable. A valid parent gives 0 because table cells have no
// children.
int QcBaseModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_hub)
        return 0;
    switch (m_kind) {
    case KIND_RUN_WBC:
        // Only the WBC group can need more than GROUP_LINES: it spans 13 parameters, while RBC and
        // PLT span eight each. With 11 shown there are 11 lines, with 5 shown there are still 8.
        return m_hub->runItems.isEmpty() ? GROUP_LINES : qMax(GROUP_LINES, shownWbcGroupCount());
    case KIND_RUN_RBC:
    case KIND_RUN_PLT:
    case KIND_TARGET_RBC:
    case KIND_TARGET_PLT:
        return GROUP_LINES;
    case KIND_FILES:
        return QcBaseData::LJ_FILE_CAPACITY;
    case KIND_LJ_HEADER:
    case KIND_XB_HEADER:
        return 3;
    case KIND_LJ_RUNS:
        return LJ_RUN_CAPACITY;
    case KIND_XB_RUNS:
        // Not padded like the L-J runs: this count follows the hub's list directly.
        return m_hub->xbResults.size();
    case KIND_TARGET_WBC:
        return qMax(GROUP_LINES, shownWbcGroupCount());
    default:
        return 0;
    }
}

int QcBaseModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    switch (m_kind) {
    case KIND_RUN_WBC:
    case KIND_RUN_RBC:
    case KIND_RUN_PLT:
        return 5;
    case KIND_FILES:
        return 7;
    case KIND_LJ_HEADER:
    case KIND_LJ_RUNS:
        // Header and run tables share this count so that their columns line up when one stands
        // above the other.
        return shownStandardParas().size() + kListLeadColumns;
    case KIND_XB_HEADER:
    case KIND_XB_RUNS:
        return kXbColumns;
    case KIND_TARGET_WBC:
    case KIND_TARGET_RBC:
    case KIND_TARGET_PLT:
        return 3;
    default:
        return 0;
    }
}

int QcBaseModel::paraIndexForRow(int row) const
{
    // The subtraction works because the kinds of each trio are consecutive and in the order of
    // kGroupBounds; renumbering the enum would pick the wrong group.
    int group = -1;
    if (m_kind >= KIND_RUN_WBC && m_kind <= KIND_RUN_PLT)
        group = m_kind - KIND_RUN_WBC;
    else if (m_kind >= KIND_TARGET_WBC && m_kind <= KIND_TARGET_PLT)
        group = m_kind - KIND_TARGET_WBC;
    if (group < 0 || row < 0)
        return -1;
    int position = 0;
    for (int id : settings()->shownParaIds()) {
        if (id < kGroupBounds[group][0] || id >= kGroupBounds[group][1])
            continue;
        if (position == row)
            return id;
        ++position;
    }
    return -1;
}

int QcBaseModel::paraIndexForColumn(int column) const
{
    if (m_kind != KIND_LJ_HEADER && m_kind != KIND_LJ_RUNS)
        return -1;
    // Columns 0 to 2 give a negative position, for which value() returns the -1 default, just as
    // it does past the last parameter.
    return shownStandardParas().value(column - kListLeadColumns, -1);
}

QString QcBaseModel::xbHeaderText(int row, int column) const
{
    if (row < 0 || row > 2 || column < 0 || column >= kXbColumns)
        return QString();
    // Columns 3 to 5 become 0 to 2, the index that kXbParas and the hub's targets and limits
    // share.
    if (column >= kListLeadColumns) {
        const int i = column - kListLeadColumns;
        const int index = kXbParas[i];
        if (row == 0)
            return SettingInterface::parameterName(index);
        const double value = row == 1 ? m_hub->xbTarget(i) : m_hub->xbLimit(i);
        return settings()->formatValue(index, value, kAllValid);
    }
    if (row == 0)
        return column == 1 ? QObject::tr("Date") : column == 2 ? QObject::tr("Time") : QString();
    if (column == 0)
        return row == 1 ? QObject::tr("Target") : QObject::tr("Limit");
    // Date and time have no target or limit, so these cells carry a placeholder.
    return QStringLiteral("/");
}

QVariant QcBaseModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Answered before the orientation is checked, so it holds for vertical headers too.
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return QVariant();
    // The list tables get no header texts here, because their headings are the cells of the
    // separate header kinds. The other lists must stay as long as columnCount says: 5, 7 and 3.
    switch (m_kind) {
    case KIND_RUN_WBC:
    case KIND_RUN_RBC:
    case KIND_RUN_PLT: {
        const QStringList texts
            = {QObject::tr("Para"), QString(), QObject::tr("Result"), QObject::tr("Edit Flag"), QObject::tr("Unit")};
        return section >= 0 && section < texts.size() ? QVariant(texts.at(section)) : QVariant();
    }
    case KIND_FILES: {
        const QStringList texts = {QObject::tr("File No."), QObject::tr("Lot No."), QObject::tr("Level"),
            QObject::tr("Exp.Date"), QObject::tr("Mode"), QObject::tr("Sample ID"), QObject::tr("Data/Capacity")};
        return section >= 0 && section < texts.size() ? QVariant(texts.at(section)) : QVariant();
    }
    case KIND_TARGET_WBC:
    case KIND_TARGET_RBC:
    case KIND_TARGET_PLT: {
        const QStringList texts = {QObject::tr("Para"), QObject::tr("Target"), QObject::tr("Limit")};
        return section >= 0 && section < texts.size() ? QVariant(texts.at(section)) : QVariant();
    }
    default:
        return QVariant();
    }
}

Qt::ItemFlags QcBaseModel::flags(const QModelIndex &index) const
{
    if (!index.isValid() || !m_hub || index.row() < 0)
        return Qt::NoItemFlags;
    int rows = 0;
    if (m_kind == KIND_FILES)
        rows = m_hub->ljInfos.size();
    else if (m_kind == KIND_LJ_RUNS)
        rows = m_hub->ljResults.size();
    else if (m_kind == KIND_XB_RUNS)
        rows = m_hub->xbResults.size();
    return index.row() < rows ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

QVariant QcBaseModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !m_hub || index.row() < 0)
        return QVariant();
    switch (role) {
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    case Qt::DisplayRole:
        return displayData(index.row(), index.column());
    case Qt::ForegroundRole:
        return foregroundData(index.row(), index.column());
    case Qt::BackgroundRole:
        return backgroundData(index.row(), index.column());
    default:
        return QVariant();
    }
}

bool QcBaseModel::runItemForRow(int row, int &paraIndex) const
{
    // runItems is indexed by parameter, not by line. It ends at parameter 26, so a line for a
    // higher shown index stays blank.
    paraIndex = paraIndexForRow(row);
    return paraIndex >= 0 && paraIndex < m_hub->runItems.size();
}

QVariant QcBaseModel::limitText(const QVector<double> &values, int paraIndex) const
{
    if (paraIndex < 0 || paraIndex >= values.size())
        return QVariant();
    const double value = values.at(paraIndex);
    // -1 marks a target or limit that is not set and leaves the cell blank; 0 is formatted like
    // any other value.
    if (qFuzzyCompare(value, -1.0))
        return QVariant();
    return settings()->formatValue(paraIndex, value, kAllValid);
}

QVariant QcBaseModel::displayData(int row, int column) const
{
    switch (m_kind) {
    case KIND_RUN_WBC:
    case KIND_RUN_RBC:
    case KIND_RUN_PLT: {
        int p = -1;
        if (!runItemForRow(row, p))
            return QVariant();
        const ResultItemInfo &item = m_hub->runItems.at(p);
        switch (column) {
        case 0:
            return SettingInterface::parameterName(p);
        case 1:
            return item.Flag;
        case 2:
            return item.Result;
        case 3:
            return item.EditFlag;
        case 4:
            return settings()->currentUnit(p);
        default:
            return QVariant();
        }
    }
    case KIND_FILES: {
        if (row >= m_hub->ljInfos.size())
            return QVariant();
        const QcLjInfo &file = m_hub->ljInfos.at(row);
        switch (column) {
        case 0:
            return file.FileNo;
        case 1:
            return file.LotNo;
        case 2:
            return qcLevelText(file.Level);
        case 3:
            return settings()->dateText(file.ExpDate);
        case 4:
            return sampleModeText(file.Mode, file.Spare);
        case 5:
            return file.SampleId;
        // ljResults holds the current file only, so each line loads the runs of its own file from
        // the database whenever this cell is asked for. Twelve runs show as 12/500.
        case 6: {
            QList<QcLjResultInfo> runs;
            m_hub->loadLjResults(file.FileNo, runs);
            return QStringLiteral("%1/%2").arg(runs.size()).arg(LJ_RUN_CAPACITY);
        }
        default:
            return QVariant();
        }
    }
    case KIND_LJ_HEADER: {
        if (column < kListLeadColumns) {
            if (row == 0)
                return column == 1 ? QVariant(QObject::tr("Date"))
                    : column == 2  ? QVariant(QObject::tr("Time"))
                                   : QVariant();
            if (row == 1 || row == 2)
                return column == 0 ? (row == 1 ? QObject::tr("Target") : QObject::tr("Limit")) : QStringLiteral("/");
            return QVariant();
        }
        const QcLjInfo file = m_hub->currentLjInfo();
        const int p = paraIndexForColumn(column);
        // Without a current file the hub returns a record with Id -1; the parameter columns then
        // stay blank, names included, while the lead columns keep their texts.
        if (file.Id == -1 || p < 0)
            return QVariant();
        if (row == 0)
            return SettingInterface::parameterName(p);
        if (row == 1)
            return limitText(file.TargetVec, p);
        if (row == 2)
            return limitText(file.LimitVec, p);
        return QVariant();
    }
    case KIND_LJ_RUNS: {
        if (row >= m_hub->ljResults.size())
            return QVariant();
        if (column < kListLeadColumns)
            return leadColumnText(row, column, m_hub->ljResults.at(row).OperateDate);
        const int p = paraIndexForColumn(column);
        // The items are built anew for each cell and are indexed by parameter, so the column has
        // to be translated first.
        const QVector<ResultItemInfo> items = m_hub->ljResultItems(row);
        if (p < 0 || p >= items.size())
            return QVariant();
        // This table has no edit flag column, so the mark goes into the text.
        return flaggedText(items.at(p), true);
    }
    case KIND_XB_HEADER:
        return xbHeaderText(row, column);
    case KIND_XB_RUNS: {
        if (row >= m_hub->xbResults.size())
            return QVariant();
        const QcXbResultInfo &run = m_hub->xbResults.at(row);
        if (column < kListLeadColumns)
            return leadColumnText(row, column, run.OperateDate);
        if (column < kXbColumns)
            return flaggedText(xbItem(m_hub, run, column - kListLeadColumns), false);
        return QVariant();
    }
    case KIND_TARGET_WBC:
    case KIND_TARGET_RBC:
    case KIND_TARGET_PLT: {
        // These tables follow the file selected in the setup window, which need not be the current
        // file. The windows write selectedFileRow directly, so the row is checked against the list
        // here.
        if (m_hub->selectedFileRow < 0 || m_hub->selectedFileRow >= m_hub->ljInfos.size())
            return QVariant();
        const QcLjInfo &file = m_hub->ljInfos.at(m_hub->selectedFileRow);
        const int p = paraIndexForRow(row);
        if (p < 0)
            return QVariant();
        if (column == 0)
            return SettingInterface::parameterName(p);
        if (column == 1)
            return limitText(file.TargetVec, p);
        if (column == 2)
            return limitText(file.LimitVec, p);
        return QVariant();
    }
    default:
        return QVariant();
    }
}

QVariant QcBaseModel::foregroundData(int row, int column) const
{
    switch (m_kind) {
    case KIND_RUN_WBC:
    case KIND_RUN_RBC:
    case KIND_RUN_PLT: {
        int p = -1;
        // Only the flag and result columns are coloured; name, edit flag and unit keep the view's
        // own colour.
        if ((column != 1 && column != 2) || !runItemForRow(row, p))
            return QVariant();
        return flagTextColor(m_hub->runItems.at(p).Flag);
    }
    case KIND_FILES:
        // The comparison includes today, so a file already turns red on its expiry date, not the
        // day after.
        if (column == 3 && row < m_hub->ljInfos.size() && m_hub->ljInfos.at(row).ExpDate <= QDate::currentDate())
            return QColor(Qt::red);
        return kTextColor;
    case KIND_LJ_RUNS: {
        if (column < kListLeadColumns || row >= m_hub->ljResults.size())
            return QVariant();
        const int p = paraIndexForColumn(column);
        const QVector<ResultItemInfo> items = m_hub->ljResultItems(row);
        if (p < 0 || p >= items.size())
            return QVariant();
        // The colour covers the whole cell, so flag, result and edit mark look alike.
        return flagTextColor(items.at(p).Flag);
    }
    case KIND_XB_RUNS:
        if (column < kListLeadColumns || column >= kXbColumns || row >= m_hub->xbResults.size())
            return QVariant();
        return flagTextColor(xbItem(m_hub, m_hub->xbResults.at(row), column - kListLeadColumns).Flag);
    default:
        return QVariant();
    }
}

QVariant QcBaseModel::backgroundData(int row, int column) const
{
    // Only the run window tables have coloured backgrounds; the range test again needs kinds 0 to
    // 2 to stay together.
    if (m_kind < KIND_RUN_WBC || m_kind > KIND_RUN_PLT || (column != 1 && column != 2))
        return QVariant();
    int p = -1;
    if (!runItemForRow(row, p))
        return QVariant();
    QColor text;
    const QColor background = settings()->flagColorsBySymbol(m_hub->runItems.at(p).Flag, text);
    // A flag without a background colour yields no value, so the view paints its normal
    // background.
    return background.isValid() ? QVariant(background) : QVariant();
}
