// Result rows of SettingInterface: one display, report or message row per
// parameter value.

#include "common/SettingInterface.h"

#include "common/ParaIndex.h"

namespace {

const QString kNoValueText = QStringLiteral("*****");

// The state text under which every standard value counts as valid: limits
// are always shown as numbers.
const QString kAllValid(STANDARD_PARA_COUNT, QLatin1Char('2'));

// Rows of a QC run: the stored values 0 to 26 (NLR and PLR are recomputed).
constexpr int kQcRowCount = STORED_RESULT_COUNT;

bool isNonZero(double limit)
{
    return qAbs(limit) > 1e-12;
}

// A limit text of a reference group that sets no limit: empty, or -1 (the
// mark of "none"), or no number at all.
bool isUnsetLimitText(const QString &text)
{
    bool ok = false;
    const double limit = text.trimmed().toDouble(&ok);
    return !ok || qFuzzyCompare(limit, -1.0);
}

} // namespace

ResultItemInfo SettingInterface::resultItem(
    int index, double value, double low, double high, const QString &flags) const
{
    // Without a word from the caller a limit of 0 means "no range".
    return resultItem(index, value, low, high, flags, isNonZero(low) && isNonZero(high));
}

ResultItemInfo SettingInterface::resultItem(
    int index, double value, double low, double high, const QString &flags, bool rangeSet) const
{
    ResultItemInfo item;
    item.ParaIndex = index;
    const ParaDisplayInfo info = paraDisplayInfo(index);
    item.Name = info.Name;
    item.Unit = info.Unit;
    item.Result = formatValue(index, value, flags);
    item.EditFlag = editFlagText(index, flags);
    if (!rangeSet)
        return item;

    item.Range = formatValue(index, low, kAllValid) + QLatin1Char('-') + formatValue(index, high, kAllValid);
    if (item.Result != kNoValueText) {
        // The stored value against the limits, both in the base unit.
        int kind = 0;
        if (value < low)
            kind += 1;
        if (value > high)
            kind += 2;
        item.Flag = flagText(kind);
    }
    return item;
}

ResultItemInfo SettingInterface::resultItemForGroup(int index, double value, int groupId, const QString &flags) const
{
    // A range is set when the group holds both limit texts, even when a limit
    // is 0: a basophil count above 0-0.10 must be flagged.
    bool rangeSet = false;
    const RefGroupInfo *group = cachedRefGroup(groupId);
    if (group && index >= 0 && index < group->Ranges.size()) {
        const RefRangeInfo &range = group->Ranges.at(index);
        rangeSet = !isUnsetLimitText(range.Lower) && !isUnsetLimitText(range.Upper);
    }
    double low = 0.0;
    double high = 0.0;
    refRange(groupId, index, low, high);
    return resultItem(index, value, low, high, flags, rangeSet);
}

void SettingInterface::sampleResultItems(const SampleParameter &para, QVector<ResultItemInfo> &items, int groupId) const
{
    items.clear();
    const QVector<double> values = standardValues(para);
    for (int index = 0; index < STANDARD_PARA_COUNT; ++index)
        items << resultItemForGroup(index, values.at(index), groupId, para.ValueFlag);
}

void SettingInterface::researchResultItems(const SampleParameter &para, const ResearchParaResultInfo &research,
    QVector<ResultItemInfo> &items, int groupId) const
{
    items.clear();
    const QVector<double> values = researchValues(research);
    for (int i = 0; i < values.size(); ++i)
        items << resultItemForGroup(STANDARD_PARA_COUNT + i, values.at(i), groupId, para.ValueFlag);
}

void SettingInterface::qcResultItems(
    const QcLjResultInfo &result, QVector<ResultItemInfo> &items, const QcLjInfo &file) const
{
    items.clear();
    const QVector<double> values = standardValues(result.Result.Para);
    for (int index = 0; index < kQcRowCount; ++index) {
        // A parameter the file does not control (-1, or no entry) has no range;
        // any other target and limit give one, also target == limit (0 to 2 × target).
        double low = 0.0;
        double high = 0.0;
        bool rangeSet = false;
        if (index < file.TargetVec.size() && index < file.LimitVec.size()) {
            const double target = file.TargetVec.at(index);
            const double limit = file.LimitVec.at(index);
            low = target - limit;
            high = target + limit;
            rangeSet = !qFuzzyCompare(target, -1.0) && !qFuzzyCompare(limit, -1.0);
        }
        items << resultItem(index, values.at(index), low, high, result.Result.Para.ValueFlag, rangeSet);
    }
}
