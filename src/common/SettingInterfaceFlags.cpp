// Flags, flag-warning rules and reference groups of SettingInterface.

#include "common/SettingInterface.h"

#include "common/CalcParameter.h"
#include "common/ParaIndex.h"

#include <QCoreApplication>

#include <utility>

namespace {

// Indexed by the ID of a flag-warning rule.
const char *const kFlagWarningNames[] = {
    QT_TRANSLATE_NOOP("QObject", "Leucopenia"),
    QT_TRANSLATE_NOOP("QObject", "Leucocytosis"),
    QT_TRANSLATE_NOOP("QObject", "Lymph decreased"),
    QT_TRANSLATE_NOOP("QObject", "Lymph increased"),
    QT_TRANSLATE_NOOP("QObject", "Mid increased"),
    QT_TRANSLATE_NOOP("QObject", "Monocytosis"),
    QT_TRANSLATE_NOOP("QObject", "Eosinophilia"),
    QT_TRANSLATE_NOOP("QObject", "Basophilia"),
    QT_TRANSLATE_NOOP("QObject", "Gran decreased"),
    QT_TRANSLATE_NOOP("QObject", "Gran increased"),
    QT_TRANSLATE_NOOP("QObject", "Pancytopenia"),
    QT_TRANSLATE_NOOP("QObject", "RBC increased"),
    QT_TRANSLATE_NOOP("QObject", "Microcytosis"),
    QT_TRANSLATE_NOOP("QObject", "Macrocytosis"),
    QT_TRANSLATE_NOOP("QObject", "Anemia"),
    QT_TRANSLATE_NOOP("QObject", "HGB Abnormal"),
    QT_TRANSLATE_NOOP("QObject", "Thrombopenia"),
    QT_TRANSLATE_NOOP("QObject", "Thrombocytosis"),
};
// Taken from the table, so the range check in flagWarningName follows when a name is added.
constexpr int kFlagWarningCount = int(sizeof(kFlagWarningNames) / sizeof(kFlagWarningNames[0]));
// The position of "Pancytopenia" in kFlagWarningNames; the two have to change together, or the
// combined rule reports another name.
constexpr int kPancytopeniaRule = 10;
constexpr int kFlagCategoryCount = 3; // WBC, RBC, PLT

// Flag kinds of flagText.
constexpr int kFlagLow = 1;
// The low and high kinds are also the keys of m_flagSymbols, so their numbers must match those
// that loadSettings inserts.
constexpr int kFlagHigh = 2;
// Added to the low or high kind rather than replacing it. Being above both, it keeps the sums 4
// and 5 distinct from the plain kinds 0 to 2.
constexpr int kFlagRerun = 3;

// The state text under which every standard value counts as valid, so that
// formatting depends on the number alone.
const QString kAllValid(STANDARD_PARA_COUNT, QLatin1Char('2'));

const QColor kPlainTextColor(QStringLiteral("#333333"));

} // namespace

// ---- Flags ----

QString SettingInterface::flagText(int kind) const
{
    // Only the plain low and high symbols are configurable; the kinds with the rerun part use
    // fixed letters. Kind 0, a value in range with no state bit set, ends in the default branch
    // and gives a null text.
    switch (kind) {
    case kFlagLow:
        return auxiSetting().LowWarningFlag;
    case kFlagHigh:
        return auxiSetting().HighWarningFlag;
    case kFlagRerun:
        return QStringLiteral("R");
    case kFlagRerun + kFlagLow:
        return QStringLiteral("RL");
    case kFlagRerun + kFlagHigh:
        return QStringLiteral("RH");
    default:
        return QString();
    }
}

// The kind is built as a sum: value 3.1 with limits 4.0 and 10.0 and a state bit inside mask gives
// 3 + 1 = 4, thus "RL". A value equal to a limit is in range. low must not exceed high, since a
// value between swapped limits would add both 1 and 2 and read as kind 3.
QString SettingInterface::rangeFlagText(double value, double low, double high, int state, int mask) const
{
    int kind = (state & mask) > 0 ? kFlagRerun : 0;
    if (value < low)
        kind += kFlagLow;
    if (value > high)
        kind += kFlagHigh;
    return flagText(kind);
}

QString SettingInterface::editFlagText(int index, const QString &flags) const
{
    if (auxiSetting().ShowResultEditFlag && CalcParameter::isEdited(flags, index))
        return QStringLiteral("E");
    return QStringLiteral("");
}

QStringList SettingInterface::flagSymbols(int kind) const
{
    if (kind != kFlagLow && kind != kFlagHigh)
        return QStringList();
    // Gives an empty list as long as loadSettings has not filled the map.
    return m_flagSymbols.value(kind);
}

QColor SettingInterface::flagColorsBySymbol(const QString &symbol, QColor &text) const
{
    // One copy serves both branches, so text and background come from the same record even if the
    // settings change meanwhile.
    const AuxiSettingInfo auxi = auxiSetting();
    QColor background;
    bool matched = false;
    if (flagSymbols(kFlagLow).contains(symbol)) {
        text = auxi.LowWarningText;
        background = auxi.LowWarningBackground;
        matched = true;
    }
    // Tested after the low list, so a symbol present in both lists would take the high colours.
    if (flagSymbols(kFlagHigh).contains(symbol)) {
        text = auxi.HighWarningText;
        background = auxi.HighWarningBackground;
        matched = true;
    }
    // The caller's text colour is set on every path. Symbols such as "R" or "RL" are in neither
    // list and end here with an invalid background.
    if (!matched)
        text = kPlainTextColor;
    return background;
}

// ---- Flag-warning rules ----

QString SettingInterface::flagWarningName(int index)
{
    if (index < 0 || index >= kFlagWarningCount)
        return QString();
    return QCoreApplication::translate("QObject", kFlagWarningNames[index]);
}

// Formats the number and parses it back, which rounds it to the decimals of the unit in use. The
// result is in that unit, not the base unit, so it may only be compared with another result for
// the same index.
double SettingInterface::displayedValue(int index, double value) const
{
    // "*****" (a value of -1) reads as 0.
    return formatValue(index, value, kAllValid).toDouble();
}

QVector<QStringList> SettingInterface::evaluateFlagWarnings(const SampleParameter &result) const
{
    // All three lists exist from the start, so a caller can index 0 to 2 even when no rule fires.
    QVector<QStringList> messages(kFlagCategoryCount);
    const QVector<double> values = standardValues(result);
    const QVector<FlagWarningInfo> rules = m_flagWarnings;

    // Values and thresholds are compared as they are displayed, so a value
    // that shows equal to its threshold never fires.
    for (int index = 0; index < STANDARD_PARA_COUNT; ++index) {
        if (!CalcParameter::isValid(result.ValueFlag, index))
            continue;
        const double value = displayedValue(index, values.at(index));
        for (const FlagWarningInfo &rule : rules) {
            // The category is checked because it indexes messages below; a rule outside 0 to 2 is
            // skipped.
            if (rule.ParaID != index || rule.FlagCategory < 0 || rule.FlagCategory >= kFlagCategoryCount)
                continue;
            // The threshold is stored in the base unit like the value and takes the same
            // conversion. With one decimal and factor 1, a value of 3.96 against a threshold of
            // 4.0 compares as 4.0 with 4.0 and does not fire.
            const double threshold = displayedValue(index, rule.Value);
            // IsUpper marks the rules that fire below their threshold.
            const bool fires = rule.IsUpper ? value < threshold : value > threshold;
            if (fires)
                messages[rule.FlagCategory] << flagWarningName(rule.ID);
        }
    }

    const QString &flags = result.ValueFlag;
    // This rule needs three parameters at once, so it cannot be one of the single-parameter rules
    // above. It is judged only when all three values are valid, and all three must lie below their
    // thresholds. An empty threshold text reads as 0.
    if (CalcParameter::isValid(flags, PARA_WBC) && CalcParameter::isValid(flags, PARA_RBC)
        && CalcParameter::isValid(flags, PARA_PLT)) {
        const FlagWarningEditInfo thresholds = m_flagWarningEdit;
        const bool low
            = displayedValue(PARA_WBC, values.at(PARA_WBC)) < displayedValue(PARA_WBC, thresholds.Wbc.toDouble())
            && displayedValue(PARA_RBC, values.at(PARA_RBC)) < displayedValue(PARA_RBC, thresholds.Rbc.toDouble())
            && displayedValue(PARA_PLT, values.at(PARA_PLT)) < displayedValue(PARA_PLT, thresholds.Plt.toDouble());
        if (low)
            messages[0] << flagWarningName(kPancytopeniaRule);
    }
    return messages;
}

// ---- Reference groups ----

const RefGroupInfo *SettingInterface::cachedRefGroup(int groupId) const
{
    // The returned pointer refers into m_refGroups and is good only until the cache is replaced,
    // so callers use it at once and do not keep it.
    for (const RefGroupInfo &group : m_refGroups) {
        if (group.GroupID == groupId)
            return &group;
    }
    return nullptr;
}

// The cached order is kept, which matters to matchRefGroupNames, where the first match is the
// group to use.
QVector<RefGroupInfo> SettingInterface::activeRefGroups() const
{
    QVector<RefGroupInfo> groups;
    for (const RefGroupInfo &group : m_refGroups) {
        if (!group.IsDeleted)
            groups << group;
    }
    return groups;
}

QString SettingInterface::refGroupNameById(int groupId) const
{
    const RefGroupInfo *group = cachedRefGroup(groupId);
    return group ? group->GroupName : QString();
}

int SettingInterface::refGroupIdByName(const QString &name) const
{
    int deletedId = 0;
    // A separate flag is needed because 0 can itself be a group ID, so deletedId alone cannot tell
    // whether a deleted group was found.
    bool deletedFound = false;
    for (const RefGroupInfo &group : m_refGroups) {
        if (group.GroupName != name)
            continue;
        // A group in use ends the search at once, while a deleted one is only remembered until the
        // whole list has been seen. With "Child" deleted as 4 and in use as 9 the result is 9;
        // with it deleted as 4 and then 6 it is 4.
        if (!group.IsDeleted)
            return group.GroupID;
        if (!deletedFound) {
            deletedFound = true;
            deletedId = group.GroupID;
        }
    }
    return deletedId;
}

QStringList SettingInterface::matchRefGroupNames(const QString &ageHours, const QString &gender) const
{
    const QVector<RefGroupInfo> candidates = activeRefGroups();
    const bool hasAge = !ageHours.isEmpty();
    const int age = ageHours.toInt(); // a text that is no number reads as 0

    QStringList names;
    QString defaultName;
    QString builtInName;
    bool hasBuiltIn = false;
    for (const RefGroupInfo &group : candidates) {
        bool matches = false;
        // With an age, a group without a gender fits any patient: age 24 falls in the group from 0
        // to 24, not in the one from 24 to 48. Without an age the gender alone decides and must be
        // equal; with neither known, every active group matches.
        if (hasAge) {
            // The lower bound belongs to the group below.
            matches = group.AgeLower < age && age <= group.AgeUpper
                && (gender.isEmpty() || group.Gender.isEmpty() || group.Gender == gender);
        } else {
            matches = gender.isEmpty() || group.Gender == gender;
        }
        if (matches)
            names << group.GroupName;
        if (group.IsDefault)
            defaultName = group.GroupName;
        if (group.GroupID == 0) {
            builtInName = group.GroupName;
            hasBuiltIn = true;
        }
    }

    // The result always has at least one entry; it is a null text when no active group is marked
    // as default.
    if (names.isEmpty())
        return QStringList {defaultName};
    // A matching group of the operator's own goes ahead of the built-in one.
    if (m_priorityMatchCustom && names.size() > 1 && hasBuiltIn && names.first() == builtInName)
        std::swap(names[0], names[1]);
    return names;
}

void SettingInterface::refRange(int groupId, int index, double &low, double &high) const
{
    const RefGroupInfo *group = cachedRefGroup(groupId);
    // Ranges is indexed by parameter index. Leaving early keeps the caller's limits, so the caller
    // must have set them beforehand.
    if (!group || index < 0 || index >= group->Ranges.size())
        return;
    const RefRangeInfo &range = group->Ranges.at(index);
    low = range.Lower.toDouble();
    high = range.Upper.toDouble();
}

void SettingInterface::customParaRange(int cusParaId, int refGroupId, QString &low, QString &high) const
{
    for (const CustomParaInfo &para : m_customParas) {
        if (para.ID != cusParaId)
            continue;
        for (const CusParaRangeInfo &range : para.Ranges) {
            if (range.RefGroupId == refGroupId) {
                low = range.Lower;
                high = range.Upper;
            }
        }
        // The first parameter with the ID ends the search even when none of its ranges fits the
        // group. The limits are handed over as stored texts, without conversion to numbers.
        return;
    }
}
