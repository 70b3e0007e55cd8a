/*
 * Keeps a working copy of the rules and thresholds and presents it to a table view as readable
 * rule texts. load brings the rules from the database table to the settings object, reload takes
 * rules and thresholds from there, and save sends the copy back to the table and the settings
 * object. The setters touch only the working copy, which isModified compares with what the
 * settings object holds. load does not fill the thresholds, so a model that is to be shown or
 * saved needs reload first.
 */
#include "setting/FlagWarningModel.h"

#include "common/ParaIndex.h"
#include "common/SettingInterface.h"
#include "common/SingletonManager.h"
#include "common/SqlScriptMap.h"
#include "database/FlagWarningTable.h"
#include "database/Manager_DataBase.h"

namespace {

enum Column : int {
    ColumnName = 0,
    ColumnRule = 1,
    ColumnCount = 2,
};

SettingInterface *settings()
{
    return SingletonManager::instance()->settings();
}

// A state text that marks every standard value valid.
const QString &allValid()
{
    static const QString flags(STANDARD_PARA_COUNT, QLatin1Char('2'));
    return flags;
}

} // namespace

FlagWarningModel::FlagWarningModel(QObject *parent) : QAbstractTableModel(parent) { }

FlagWarningModel::~FlagWarningModel() = default;

int FlagWarningModel::rowCount(const QModelIndex &parent) const
{
    // The row count is fixed, even while m_rules is still empty; data answers such rows with an
    // empty value. A valid parent has no rows because a table has no child items.
    return parent.isValid() ? 0 : RuleRows;
}

int FlagWarningModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant FlagWarningModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    // Answered before the row check, so the alignment does not depend on loaded rules.
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignHCenter | Qt::AlignVCenter);
    if (role != Qt::DisplayRole || index.row() < 0 || index.row() >= m_rules.size())
        return QVariant();
    const FlagWarningInfo &rule = m_rules.at(index.row());
    switch (index.column()) {
    case ColumnName:
        return SettingInterface::flagWarningName(rule.ID);
    case ColumnRule:
        // The Pancytopenia text comes from m_thresholds; the Value of that rule is not shown.
        return rule.ID == PancytopeniaRow ? pancytopeniaText() : ruleText(rule);
    default:
        return QVariant();
    }
}

QVariant FlagWarningModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case ColumnName:
        return QObject::tr("FlagName");
    case ColumnRule:
        return QObject::tr("FlagRule");
    default:
        return QVariant();
    }
}

bool FlagWarningModel::load()
{
    FlagWarningTable table(Manager_DataBase::getDatabase(BASE_DATABASE));
    if (!table.selectAll(m_rules))
        return false;
    settings()->setFlagWarnings(m_rules);
    return true;
}

void FlagWarningModel::reload()
{
    // Taken from the settings object, not from the table, so load must have filled that object
    // before.
    m_rules = settings()->flagWarnings();
    m_thresholds = settings()->flagWarningEdit();
    announceLayoutChange();
}

QString FlagWarningModel::ruleText(const FlagWarningInfo &rule)
{
    const SettingInterface *setting = settings();
    QString text = SettingInterface::parameterName(rule.ParaID) + (rule.IsUpper ? " < " : " > ")
        + setting->formatValue(rule.ParaID, rule.Value, allValid());
    // A parameter without a unit gets no empty brackets.
    const QString unit = setting->currentUnit(rule.ParaID);
    if (!unit.isEmpty())
        text += "(" + unit + ")";
    return text;
}

QString FlagWarningModel::pancytopeniaText() const
{
    // Builds a temporary rule to reuse ruleText, which reads only ParaID, IsUpper and Value; the
    // ID can therefore stay unset. IsUpper gives the " < ".
    auto lowerThan = [](int paraId, const QString &threshold) {
        FlagWarningInfo rule;
        rule.ParaID = paraId;
        rule.IsUpper = true;
        rule.Value = threshold.toDouble(); // 0 for a text that is no number
        return ruleText(rule);
    };
    return QStringList({lowerThan(PARA_WBC, m_thresholds.Wbc), lowerThan(PARA_RBC, m_thresholds.Rbc),
                           lowerThan(PARA_PLT, m_thresholds.Plt)})
        .join(QObject::tr(" and "));
}

void FlagWarningModel::setRule(int row, const FlagWarningInfo &rule)
{
    if (row < 0 || row >= m_rules.size())
        return;
    // The ID is not checked against the row, so the caller must pass the rule of that same row:
    // data picks name and text by the ID.
    m_rules[row] = rule;
    announceLayoutChange();
}

void FlagWarningModel::setThresholds(const FlagWarningEditInfo &thresholds)
{
    m_thresholds = thresholds;
    announceLayoutChange();
}

bool FlagWarningModel::isModified() const
{
    const QVector<FlagWarningInfo> held = settings()->flagWarnings();
    for (int i = 0; i < m_rules.size(); ++i) {
        // Only Value is compared, the one field the edit dialog changes. Rows are matched by
        // position, and a row the settings object lacks counts as modified.
        if (i >= held.size() || !qFuzzyCompare(m_rules.at(i).Value, held.at(i).Value))
            return true;
    }
    const FlagWarningEditInfo heldThresholds = settings()->flagWarningEdit();
    // Compared as texts, so "2.5" and "2.50" count as different.
    return m_thresholds.Wbc != heldThresholds.Wbc || m_thresholds.Rbc != heldThresholds.Rbc
        || m_thresholds.Plt != heldThresholds.Plt;
}

bool FlagWarningModel::save()
{
    FlagWarningTable table(Manager_DataBase::getDatabase(BASE_DATABASE));
    // The table goes first: if it fails, the settings object keeps the old rules and isModified
    // still reports the changes.
    if (!table.updateAll(m_rules))
        return false;
    settings()->setFlagWarnings(m_rules);
    // When this fails, the rules are already written and handed over; only the thresholds are
    // reported as not saved.
    return settings()->setFlagWarningEdit(m_thresholds);
}

void FlagWarningModel::announceLayoutChange()
{
    // The pair makes attached views read the texts again. Rows never change place, so no
    // persistent index has to be moved between the signals.
    emit layoutAboutToBeChanged();
    emit layoutChanged();
}
