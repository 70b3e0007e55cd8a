#include "common/CalcParameter.h"

#include "common/ParaIndex.h"
#include "common/UnitCatalog.h"

#include <QtGlobal>

namespace {

// The measured parameters, in the order they are compared.
const int kMeasured[] = {PARA_WBC, PARA_LYMPH_PER, PARA_MID_PER, PARA_MON_PER, PARA_EOS_PER, PARA_BAS_PER,
    PARA_NEUT_PER, PARA_RBC, PARA_HGB, PARA_HCT, PARA_RDW_CV, PARA_RDW_SD, PARA_PLT, PARA_MPV, PARA_PDW, PARA_PLCR};

// One derived parameter: its two formula arguments, which are also the
// inputs whose valid bits are tested, in that order.
struct Derivation
{
    int index;
    int x;
    int y;
    bool guardY; // y below 0.001 makes the result invalid
};

// In the order of a full recomputation: the absolute counts first, so that
// NLR and PLR use the counts of the same pass.
const Derivation kDerivations[] = {
    {PARA_LYMPH_NUM, PARA_WBC, PARA_LYMPH_PER, false},
    {PARA_MID_NUM, PARA_WBC, PARA_MID_PER, false},
    {PARA_MON_NUM, PARA_WBC, PARA_MON_PER, false},
    {PARA_EOS_NUM, PARA_WBC, PARA_EOS_PER, false},
    {PARA_BAS_NUM, PARA_WBC, PARA_BAS_PER, false},
    {PARA_NEUT_NUM, PARA_WBC, PARA_NEUT_PER, false},
    {PARA_MCV, PARA_HCT, PARA_RBC, true},
    {PARA_MCH, PARA_HGB, PARA_RBC, true},
    {PARA_MCHC, PARA_HGB, PARA_HCT, true},
    {PARA_PCT, PARA_PLT, PARA_MPV, false},
    {PARA_PLCC, PARA_PLT, PARA_PLCR, false},
    {PARA_NLR, PARA_NEUT_NUM, PARA_LYMPH_NUM, true},
    {PARA_PLR, PARA_PLT, PARA_LYMPH_NUM, true},
};

const Derivation *derivation(int index)
{
    for (const Derivation &d : kDerivations) {
        if (d.index == index)
            return &d;
    }
    return nullptr;
}

// Which inputs' edit marks carry to a derived parameter. NLR and PLR follow
// the measured parameters they come from (WBC and the percentages, PLT), not
// the intermediate counts.
struct EditSource
{
    int index;
    int inputs[3];
    int count;
};

const EditSource kEditSources[] = {
    {PARA_LYMPH_NUM, {PARA_WBC, PARA_LYMPH_PER}, 2},
    {PARA_MID_NUM, {PARA_WBC, PARA_MID_PER}, 2},
    {PARA_MON_NUM, {PARA_WBC, PARA_MON_PER}, 2},
    {PARA_EOS_NUM, {PARA_WBC, PARA_EOS_PER}, 2},
    {PARA_BAS_NUM, {PARA_WBC, PARA_BAS_PER}, 2},
    {PARA_NEUT_NUM, {PARA_WBC, PARA_NEUT_PER}, 2},
    {PARA_MCV, {PARA_HCT, PARA_RBC}, 2},
    {PARA_MCH, {PARA_HGB, PARA_RBC}, 2},
    {PARA_MCHC, {PARA_HGB, PARA_HCT}, 2},
    {PARA_PCT, {PARA_PLT, PARA_MPV}, 2},
    {PARA_PLCC, {PARA_PLT, PARA_PLCR}, 2},
    {PARA_NLR, {PARA_WBC, PARA_LYMPH_PER, PARA_NEUT_PER}, 3},
    {PARA_PLR, {PARA_WBC, PARA_LYMPH_PER, PARA_PLT}, 3},
};

double formula(int index, double x, double y)
{
    switch (index) {
    case PARA_MCV:
        return x * 10 / y;
    case PARA_MCH:
    case PARA_NLR:
    case PARA_PLR:
        return x / y;
    case PARA_MCHC:
        return x * 100 / y;
    case PARA_PCT:
        return y * x / 10000;
    default: // the absolute counts and PLCC: a percentage of a count
        return y * x * 0.01;
    }
}

// The value as shown with the given decimals, read back.
double atDecimals(double value, int decimals)
{
    return QString::number(value, 'f', decimals).toDouble();
}

} // namespace

CalcParameter::CalcParameter(QObject *parent) : QObject(parent) { }

bool CalcParameter::isValid(const QString &flags, int index)
{
    if (index < 0 || index >= flags.size())
        return false;
    const QChar c = flags.at(index);
    return c == QLatin1Char('2') || c == QLatin1Char('3');
}

bool CalcParameter::isEdited(const QString &flags, int index)
{
    if (index < 0 || index >= flags.size())
        return false;
    const QChar c = flags.at(index);
    return c == QLatin1Char('1') || c == QLatin1Char('3');
}

void CalcParameter::setState(QString &flags, bool valid, bool edited, int index)
{
    if (index < 0 || index >= flags.size())
        return;
    flags[index] = QLatin1Char(char('0' + 2 * int(valid) + int(edited)));
}

double CalcParameter::value(int index, const SampleParameter &record)
{
    if (index < 0 || index >= STANDARD_PARA_COUNT || index >= record.Values.size())
        return -1.0;
    return record.Values.at(index);
}

int CalcParameter::decimalFactor(int decimals)
{
    switch (decimals) {
    case 1:
        return 10;
    case 2:
        return 100;
    case 3:
        return 1000;
    default:
        return 1;
    }
}

bool CalcParameter::compareValue(
    double first, double second, int index, const QString &firstFlags, QString &secondFlags, bool markEdited)
{
    const bool firstValid = isValid(firstFlags, index);
    const bool secondValid = isValid(secondFlags, index);
    bool equal = false;
    if (firstValid != secondValid) {
        equal = false;
    } else if (!firstValid) {
        return true; // two missing values are the same whatever their numbers
    } else {
        // Compared as shown in the base unit, so that a difference below the
        // display precision is no edit.
        const QVector<int> decimals = UnitCatalog::decimals(index);
        const int d = decimals.isEmpty() ? 0 : decimals.first();
        equal = qAbs(atDecimals(first, d) - atDecimals(second, d)) < 1e-6;
    }
    if (!equal && markEdited)
        setState(secondFlags, isValid(secondFlags, index), true, index);
    return equal;
}

bool CalcParameter::compareParameters(const SampleParameter &first, SampleParameter &second, bool markEdited)
{
    bool allEqual = true;
    for (int index : kMeasured) {
        if (compareValue(
                value(index, first), value(index, second), index, first.ValueFlag, second.ValueFlag, markEdited))
            continue;
        allEqual = false;
        if (!markEdited)
            break;
    }
    return allEqual;
}

bool CalcParameter::anyEdited(const QString &flags)
{
    for (int index : kMeasured) {
        if (isEdited(flags, index))
            return true;
    }
    return false;
}

void CalcParameter::calcPara(double x, double y, double &out, int index, QString &flags)
{
    const Derivation *d = derivation(index);
    if (!d)
        return;
    bool valid = false;
    if (d->guardY && y < 0.001) {
        out = -1.0;
    } else if (!isValid(flags, d->x) || !isValid(flags, d->y)) {
        out = -1.0;
    } else {
        out = formula(index, x, y);
        valid = true;
    }
    setState(flags, valid, isEdited(flags, index), index);
}

void CalcParameter::calcAllParas(SampleParameter &record)
{
    for (const Derivation &d : kDerivations) {
        double out = value(d.index, record);
        calcPara(value(d.x, record), value(d.y, record), out, d.index, record.ValueFlag);
        if (d.index < record.Values.size())
            record.Values[d.index] = out;
    }
}

void CalcParameter::updateEditStates(QString &flags)
{
    for (const EditSource &source : kEditSources) {
        bool edited = false;
        for (int i = 0; i < source.count; ++i)
            edited = edited || isEdited(flags, source.inputs[i]);
        setState(flags, isValid(flags, source.index), edited, source.index);
    }
}

void CalcParameter::deriveStoredResult(SampleParameter &record)
{
    if (anyEdited(record.ValueFlag)) {
        calcAllParas(record);
        updateEditStates(record.ValueFlag);
        return;
    }
    calcPara(record.Values.at(PARA_NEUT_NUM), record.Values.at(PARA_LYMPH_NUM), record.Values[PARA_NLR], PARA_NLR,
        record.ValueFlag);
    calcPara(record.Values.at(PARA_PLT), record.Values.at(PARA_LYMPH_NUM), record.Values[PARA_PLR], PARA_PLR,
        record.ValueFlag);
}
