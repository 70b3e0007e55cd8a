/*
 * Answers, for a parameter index, which units a value can be shown in, and how it is scaled,
 * formatted and typed in each. Constant tables hold one row per unit; choices() picks the table
 * for an index, and the public functions each copy one column of it into a list. For a known index
 * these lists run in parallel, so one position means the same unit in all of them. Value limits
 * come from a separate chain of conditions that does not consult the tables. No state changes
 * after start-up.
 */
#include "common/UnitCatalog.h"

#include "common/ParaIndex.h"

namespace {

// Input patterns of line edits, by number.
const char *const kPattern1 = "^\\d{0,3}$";
const char *const kPattern2 = "^\\d{0,4}$";
// Whole part and fraction are both optional, so a half-typed entry passes: "", "5." and ".25"
// match, while "12.5" and "1.234" do not.
const char *const kPattern3 = "^[0-9]{0,1}(\\.[0-9]{0,2})?$";
const char *const kPattern4 = "^[0-9]{0,1}(\\.[0-9]{0,3})?$";
const char *const kPattern5 = "^[0-9]{0,2}(\\.[0-9]{0,1})?$";
const char *const kPattern6 = "^[0-9]{0,2}(\\.[0-9]{0,2})?$";
const char *const kPattern7 = "^[0-9]{0,3}(\\.[0-9]{0,1})?$";
const char *const kPattern8 = "^[0-9]{0,3}(\\.[0-9]{,2})?$";

// One unit on offer for a parameter. The first row of each table has factor 1.0, and the other
// factors are relative to it: an HGB of 150 g/L becomes 150 * 0.1 = 15.0 g/dL.
struct UnitChoice
{
    const char *name;
    double factor;
    const char *mask;
    int decimals;
    const char *pattern;
};

const UnitChoice kCount[] = {
    {"10^9/L", 1.0, "***.**", 2, kPattern8},
    {"10^3/uL", 1.0, "***.*", 1, kPattern7},
    {"10^2/uL", 10.0, "****", 0, kPattern2},
    {"/nL", 1.0, "***.*", 1, kPattern7},
};
const UnitChoice kPercent[] = {
    {"%", 1.0, "***.*", 1, kPattern7},
    {"", 0.01, "*.***", 3, kPattern4},
};
const UnitChoice kRbc[] = {
    {"10^12/L", 1.0, "*.**", 2, kPattern3},
    {"10^6/uL", 1.0, "*.**", 2, kPattern3},
    {"10^4/uL", 100.0, "***", 0, kPattern1},
    {"/pL", 1.0, "*.**", 2, kPattern3},
};
const UnitChoice kHgb[] = {
    {"g/L", 1.0, "***", 0, kPattern1},
    {"g/dL", 0.1, "**.*", 1, kPattern5},
    {"mmol/L", 0.06181, "**.*", 1, kPattern5},
};
const UnitChoice kHct[] = {
    {"%", 1.0, "**.*", 1, kPattern5},
    {"L/L", 0.01, "*.***", 3, kPattern4},
    {"", 0.01, "*.***", 3, kPattern4},
};
const UnitChoice kVolume[] = {
    // MCV, RDW-SD
    {"fL", 1.0, "***.*", 1, kPattern7},
    {"um^3", 1.0, "***.*", 1, kPattern7},
};
const UnitChoice kMch[] = {
    {"pg", 1.0, "***.*", 1, kPattern7},
    {"fmol", 0.0622, "**.**", 2, kPattern6},
    {"amol", 6.22, "****", 0, kPattern2},
};
const UnitChoice kMchc[] = {
    {"g/L", 1.0, "****", 0, kPattern2},
    {"g/dL", 0.1, "***.*", 1, kPattern7},
    {"mmol/L", 0.6199, "***.*", 1, kPattern7},
};
// 10^4/uL is ten times coarser than 10^3/uL, so 250 becomes 25.0 and needs the decimal that the
// other rows do without.
const UnitChoice kPlt[] = {
    // PLT, PLCC
    {"10^9/L", 1.0, "****", 0, kPattern2},
    {"10^3/uL", 1.0, "****", 0, kPattern2},
    {"10^4/uL", 0.1, "***.*", 1, kPattern7},
    {"/nL", 1.0, "****", 0, kPattern2},
};
const UnitChoice kMpv[] = {
    {"fL", 1.0, "**.*", 1, kPattern5},
    {"um^3", 1.0, "**.*", 1, kPattern5},
};
const UnitChoice kPdw[] = {
    {"", 1.0, "**.*", 1, kPattern7},
};
const UnitChoice kPct[] = {
    {"%", 1.0, "*.***", 3, kPattern4},
    {"mL/L", 10.0, "**.**", 2, kPattern6},
};
const UnitChoice kRatio[] = {
    // NLR, PLR
    {"", 1.0, "***.**", 2, kPattern8},
};
// The research indexes from *NLR on: the mask shows two decimals while one
// is used for formatting; both are kept so.
const UnitChoice kResearchIndex[] = {
    {"", 1.0, "***.**", 1, kPattern7},
};

// A view of one table without ownership. The default, null with count 0, stands for an index
// without choices.
struct ChoiceList
{
    const UnitChoice *begin = nullptr;
    int count = 0;
};

// N is deduced from the array, so a row added to a table is counted without further edits. The
// pointer stays valid because the tables have static storage.
template<int N> ChoiceList list(const UnitChoice (&choices)[N])
{
    return {choices, N};
}

// From PARA_ALY_NUM to PARA_LIP_PER, counts and percentages alternate: offset 0 is a count, offset
// 1 a percentage. A single index inserted into that range would swap the two kinds for those after
// it.
bool isResearchCount(int index)
{
    return index >= PARA_ALY_NUM && index <= PARA_LIP_PER && (index - PARA_ALY_NUM) % 2 == 0;
}

bool isResearchPercent(int index)
{
    return index >= PARA_ALY_NUM && index <= PARA_LIP_PER && (index - PARA_ALY_NUM) % 2 == 1;
}

// The range tests rely on the numeric order of the PARA_ constants, so renumbering them can move a
// parameter to another table without a compile error.
ChoiceList choices(int index)
{
    if ((index >= PARA_WBC && index <= PARA_NEUT_NUM) || isResearchCount(index))
        return list(kCount);
    if ((index >= PARA_LYMPH_PER && index <= PARA_NEUT_PER) || index == PARA_RDW_CV || index == PARA_PLCR
        || isResearchPercent(index))
        return list(kPercent);
    if (index >= PARA_NLR_RESEARCH && index <= PARA_GKI)
        return list(kResearchIndex);
    switch (index) {
    case PARA_RBC:
        return list(kRbc);
    case PARA_HGB:
        return list(kHgb);
    case PARA_HCT:
        return list(kHct);
    case PARA_MCV:
    case PARA_RDW_SD:
        return list(kVolume);
    case PARA_MCH:
        return list(kMch);
    case PARA_MCHC:
        return list(kMchc);
    case PARA_PLT:
    case PARA_PLCC:
        return list(kPlt);
    case PARA_MPV:
        return list(kMpv);
    case PARA_PDW:
        return list(kPdw);
    case PARA_PCT:
        return list(kPct);
    case PARA_NLR:
    case PARA_PLR:
        return list(kRatio);
    default:
        return {};
    }
}

bool isKnown(int index)
{
    return index >= 0 && index < PARA_COUNT;
}

// One column of a choice list.
template<typename List, typename Get> List column(const ChoiceList &l, Get get)
{
    List result;
    // Row order is kept, which is what lines the columns up; with count 0 the null pointer is
    // never read.
    for (int i = 0; i < l.count; ++i)
        result << get(l.begin[i]);
    return result;
}

// Decimals and patterns are defined for every index: those of the counts
// stand in outside the catalogue.
ChoiceList choicesOrCounts(int index)
{
    // Index -1 therefore gives the decimals 2, 1, 0, 1, although names(-1) has no entries to match
    // them.
    return isKnown(index) ? choices(index) : list(kCount);
}

} // namespace

namespace UnitCatalog {

// A parameter without a unit still yields one entry, the empty string, so test the list's size and
// not its text.
QStringList names(int index)
{
    return column<QStringList>(choices(index), [](const UnitChoice &c) { return QString::fromUtf8(c.name); });
}

QVector<double> factors(int index)
{
    return column<QVector<double>>(choices(index), [](const UnitChoice &c) { return c.factor; });
}

QStringList formats(int index)
{
    return column<QStringList>(choices(index), [](const UnitChoice &c) { return QString::fromUtf8(c.mask); });
}

QVector<int> decimals(int index)
{
    return column<QVector<int>>(choicesOrCounts(index), [](const UnitChoice &c) { return c.decimals; });
}

QStringList regExps(int index)
{
    return column<QStringList>(
        choicesOrCounts(index), [](const UnitChoice &c) { return QString::fromUtf8(c.pattern); });
}

// Lower and upper limit, or an empty list for an unknown index, so check before reading them. No
// factor is applied: the 300 for HGB goes with g/L and corresponds to 30 in g/dL.
QVector<double> valueRange(int index)
{
    if (!isKnown(index))
        return {};
    double upper = 999.99; // counts, NLR, PLR, *NLR to *GKI
    // RDW-CV shares the percentage units but not this limit; it falls to the next branch and gets
    // 999.9.
    if ((index >= PARA_LYMPH_PER && index <= PARA_NEUT_PER) || index == PARA_RDW_SD || index == PARA_MPV
        || index == PARA_PDW || index == PARA_PLCR || isResearchPercent(index))
        upper = 99.9;
    else if (index == PARA_MCH || index == PARA_RDW_CV)
        upper = 999.9;
    else if (index == PARA_RBC)
        upper = 18.0;
    else if (index == PARA_HGB)
        upper = 300.0;
    else if (index == PARA_HCT)
        upper = 80.0;
    else if (index == PARA_MCV)
        upper = 250.0;
    else if (index == PARA_MCHC || index == PARA_PLT || index == PARA_PLCC)
        upper = 9999.0;
    else if (index == PARA_PCT)
        upper = 0.9999;
    return {0.0, upper};
}

QString defaultRegExp()
{
    return QStringLiteral("^(0|[1-9][0-9][0-9]?)(\\.[\\d]{1,3})$");
}

} // namespace UnitCatalog
