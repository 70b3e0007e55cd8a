/*
 * Holds the custom parameters of one sample as an editable table, merging the parameters of the
 * settings with the results stored for that sample. load builds m_rows, setData changes results in
 * memory only, and save writes every row in one transaction. The view may show more rows than
 * m_rows holds, so access by row number is guarded by isRealRow. Flags are worked out from result
 * and limits when they are asked for and are not stored.
 */
#include "sample/CustomParaModel.h"

#include "common/SettingInterface.h"
#include "common/SingletonManager.h"
#include "common/SqlScriptMap.h"
#include "database/Manager_DataBase.h"
#include "database/SampleCusParaTable.h"
#include "sample/ParaTableColumns.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// flagText kinds.
constexpr int kFlagLow = 1;
constexpr int kFlagHigh = 2;

const SettingInterface *settings()
{
    return SingletonManager::instance()->settings();
}

} // namespace

CustomParaModel::CustomParaModel(QObject *parent) : QAbstractTableModel(parent) { }

CustomParaModel::~CustomParaModel() = default;

int CustomParaModel::rowCount(const QModelIndex &parent) const
{
    // Blank rows fill the table up to MIN_ROWS. The cast gives std::max two arguments of the same
    // type, whatever type size() returns.
    return parent.isValid() ? 0 : std::max(static_cast<int>(m_rows.size()), MIN_ROWS);
}

int CustomParaModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : PARA_COLUMN_COUNT;
}

QVariant CustomParaModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !isRealRow(index.row()))
        return QVariant();
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    if (role != Qt::DisplayRole)
        return QVariant();

    const CustomParaResultInfo &row = m_rows.at(index.row());
    switch (index.column()) {
    case PARA_COLUMN_NAME:
        return row.ParaName;
    case PARA_COLUMN_FLAG:
        return alarmFlagOf(row);
    case PARA_COLUMN_RESULT:
        return row.Result;
    case PARA_COLUMN_UNIT:
        return row.Unit;
    case PARA_COLUMN_RANGE:
        // A range is shown only when both limits are present: "3.5" and "9.5" give "3.5-9.5",
        // while one limit alone gives an empty cell.
        if (!row.Lower.isEmpty() && !row.Upper.isEmpty())
            return row.Lower + QLatin1Char('-') + row.Upper;
        return QStringLiteral("");
    default:
        return QVariant();
    }
}

QVariant CustomParaModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    return paraTableHeaderData(section, orientation, role);
}

Qt::ItemFlags CustomParaModel::flags(const QModelIndex &index) const
{
    // The filler rows get no flags, so they can be neither selected nor edited.
    if (!index.isValid() || !isRealRow(index.row()))
        return Qt::NoItemFlags;
    if (index.column() == PARA_COLUMN_RESULT)
        return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

bool CustomParaModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || !isRealRow(index.row()) || role != Qt::EditRole)
        return false;
    if (index.column() == PARA_COLUMN_RESULT) {
        m_rows[index.row()].Result = value.toString();
        // Set by any edit of a result, even when the new text equals the old one.
        m_modified = true;
    }
    // The flag cell depends on the result, so more than the edited cell must be redrawn.
    emit layoutChanged();
    return true;
}

void CustomParaModel::load(int sampleId, int refGroupId)
{
    m_rows.clear();
    m_modified = false;
    const QVector<CustomParaInfo> paras = settings()->customParas();
    // The rows of the settings come first and fix the order; results without a matching parameter
    // are appended after them.
    for (const CustomParaInfo &para : paras) {
        CustomParaResultInfo row;
        row.SampleId = sampleId;
        row.CusParaId = para.ID;
        row.ParaName = para.ParaName;
        row.Unit = para.ParaUnit;
        settings()->customParaRange(para.ID, refGroupId, row.Lower, row.Upper);
        m_rows << row;
    }

    // A failed read leaves the rows of the settings with empty results.
    QVector<SampleCusParaInfo> stored;
    SampleCusParaTable table(Manager_DataBase::getDatabase(BASE_DATABASE));
    if (table.selectBySampleId(sampleId, stored)) {
        for (const SampleCusParaInfo &result : qAsConst(stored)) {
            // "lower-upper"; a negative limit gives more parts and no range.
            const QStringList parts = result.Range.split(QLatin1Char('-'));
            // "3.5-9.5" splits into two limits. The bare "-" that save() writes for a row without
            // limits splits into two empty parts and so reads back as no range.
            const QString lower = parts.size() == 2 ? parts.at(0) : QString();
            const QString upper = parts.size() == 2 ? parts.at(1) : QString();
            // Matched by name, the key save() uses as well. A parameter renamed in the settings
            // therefore gets an empty row, and its old result appears in a row of its own.
            auto found = std::find_if(m_rows.begin(), m_rows.end(),
                [&result](const CustomParaResultInfo &row) { return row.ParaName == result.ParaName; });
            if (found == m_rows.end()) {
                // The parameter was deleted from the settings; its result stays.
                CustomParaResultInfo row;
                row.SampleId = sampleId;
                row.ParaName = result.ParaName;
                row.StoredOnly = 1;
                m_rows << row;
                // Appending can move the rows in memory, which invalidates the earlier iterator,
                // so it is taken again.
                found = m_rows.end() - 1;
            }
            // The stored unit and limits replace those of the settings, so later changes there do
            // not alter how a stored result is shown or flagged.
            found->Result = result.Result;
            found->Unit = result.Unit;
            found->Lower = lower;
            found->Upper = upper;
        }
    }
    emit layoutChanged();
}

bool CustomParaModel::save()
{
    QSqlDatabase db = Manager_DataBase::getDatabase(BASE_DATABASE);
    // One transaction covers all rows: either every row is written or, after any failure, none is.
    if (!db.transaction())
        return false;
    SampleCusParaTable table(db);
    bool saved = true;
    for (const CustomParaResultInfo &row : qAsConst(m_rows)) {
        bool found = false;
        // The return value tells whether the query worked, and found carries its answer. Without
        // the distinction a failed query would look like a missing row and lead to an insert.
        if (!table.exists(row.SampleId, row.ParaName, found)) {
            saved = false;
            break;
        }
        if (found) {
            // Only the result is handed over for an existing row; unit and range are passed just
            // once, with the insert.
            saved = table.updateResult(row.SampleId, row.ParaName, row.Result);
        } else {
            SampleCusParaInfo info;
            info.SampleId = row.SampleId;
            info.ParaName = row.ParaName;
            info.Result = row.Result;
            info.Unit = row.Unit;
            // Joined in the "lower-upper" form that load() splits again.
            info.Range = row.Lower + QLatin1Char('-') + row.Upper;
            saved = table.insert(info);
        }
        if (!saved)
            break;
    }
    // A failed commit is rolled back like a failed row. The typed results stay in m_rows, so the
    // save can be tried again.
    if (!saved || !db.commit()) {
        db.rollback();
        return false;
    }
    emit layoutChanged();
    return true;
}

void CustomParaModel::clear()
{
    m_rows.clear();
    m_modified = false;
    emit layoutChanged();
}

QString CustomParaModel::alarmFlag(int row) const
{
    return isRealRow(row) ? alarmFlagOf(m_rows.at(row)) : QString();
}

QString CustomParaModel::alarmFlagOf(const CustomParaResultInfo &row)
{
    // Empty text is not a number, so a row without a result or without both limits has no flag.
    if (!isNumber(row.Result) || !isNumber(row.Lower) || !isNumber(row.Upper))
        return QString();
    const double value = row.Result.toDouble();
    const double lower = row.Lower.toDouble();
    const double upper = row.Upper.toDouble();
    // Reversed limits give no flag, as a value between them would be both too high and too low.
    if (lower > upper)
        return QString();
    // The limits themselves count as normal: with 3.5 to 9.5, the value 9.5 has no flag, 9.6 is
    // high and 3.4 is low.
    if (value > upper)
        return settings()->flagText(kFlagHigh);
    if (value < lower)
        return settings()->flagText(kFlagLow);
    return QString();
}

bool CustomParaModel::isNumber(const QString &text)
{
    // Needs a leading digit and allows one point: "5", "5." and "5.2" match, while ".5", "-1",
    // "1e3" and empty text do not. Being static, the pattern is built once, not for each cell
    // drawn.
    static const QRegularExpression pattern(QStringLiteral("^\\d+\\.?\\d*$"));
    return pattern.match(text).hasMatch();
}
