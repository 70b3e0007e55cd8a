// Units and display formats of SettingInterface: the unit catalogue, the unit
// in use of each parameter, conversion to base units and display texts.

#include "common/SettingInterface.h"

#include "common/CalcParameter.h"
#include "common/ParaIndex.h"

namespace {

// The text of a value that is missing or not valid.
const QString kNoValueText = QStringLiteral("*****");

// -1 marks a missing value; received and computed values may carry it with
// some rounding.
bool isNoValue(double value)
{
    return qFuzzyCompare(value, -1.0);
}

// Divides value by factor unless the factor is (nearly) zero.
void divideByFactor(double &value, double factor)
{
    if (qAbs(factor) > 1e-12)
        value /= factor;
}

} // namespace

// ---- Catalogue ----

QStringList SettingInterface::unitNames(int index)
{
    return UnitCatalog::names(index);
}

QVector<double> SettingInterface::unitFactors(int index)
{
    return UnitCatalog::factors(index);
}

QStringList SettingInterface::unitFormats(int index)
{
    return UnitCatalog::formats(index);
}

QVector<int> SettingInterface::unitDecimals(int index)
{
    return UnitCatalog::decimals(index);
}

QStringList SettingInterface::unitRegExps(int index)
{
    return UnitCatalog::regExps(index);
}

QVector<double> SettingInterface::valueRange(int index)
{
    return UnitCatalog::valueRange(index);
}

// ---- The unit in use ----

const ParaUnitInfo *SettingInterface::unitRow(int index) const
{
    // The rows come in ParaID order; a missing row moves the later ones up,
    // so a row is taken by its ParaID, not by its position alone.
    if (index >= 0 && index < m_paraUnits.size() && m_paraUnits.at(index).ParaID == index)
        return &m_paraUnits.at(index);
    for (const ParaUnitInfo &unit : m_paraUnits) {
        if (unit.ParaID == index)
            return &unit;
    }
    return nullptr;
}

// A parameter without a row is shown in its first unit, never with factor 0
// (every value "0", every flag silent).
int SettingInterface::unitIndex(int index) const
{
    const ParaUnitInfo *row = unitRow(index);
    return row ? row->CurrentIndex : 0;
}

QString SettingInterface::currentUnit(int index) const
{
    return unitNames(index).value(unitIndex(index));
}

QString SettingInterface::currentFormat(int index) const
{
    return unitFormats(index).value(unitIndex(index));
}

double SettingInterface::currentFactor(int index) const
{
    return unitFactors(index).value(unitIndex(index), 0.0);
}

int SettingInterface::currentDecimals(int index) const
{
    return unitDecimals(index).value(unitIndex(index), 0);
}

int SettingInterface::baseDecimals(int index) const
{
    return unitDecimals(index).value(0, 0);
}

QString SettingInterface::currentRegExp(int index) const
{
    return unitRegExps(index).value(unitIndex(index), UnitCatalog::defaultRegExp());
}

void SettingInterface::setUnitIndex(int row, int choice)
{
    if (row >= 0 && row < m_paraUnits.size())
        m_paraUnits[row].CurrentIndex = choice;
}

QVector<int> SettingInterface::shownParaIds() const
{
    QVector<int> ids;
    for (const ParaUnitInfo &unit : m_paraUnits) {
        if (unit.IsShow)
            ids << unit.ParaID;
    }
    return ids;
}

ParaDisplayInfo SettingInterface::paraDisplayInfo(int index) const
{
    ParaDisplayInfo info(index);
    info.Name = parameterName(index);
    info.Unit = currentUnit(index);
    info.Format = currentFormat(index);
    info.Decimals = currentDecimals(index);
    info.Factor = currentFactor(index);
    return info;
}

ParaDisplayInfo SettingInterface::paraDisplayInfoByUnit(int index, int choice)
{
    ParaDisplayInfo info(index);
    info.Name = parameterName(index);
    const QStringList names = unitNames(index);
    if (choice >= 0 && choice < names.size())
        info.Unit = names.at(choice);
    const QStringList formats = unitFormats(index);
    if (choice >= 0 && choice < formats.size())
        info.Format = formats.at(choice);
    const QVector<int> decimals = unitDecimals(index);
    if (choice >= 0 && choice < decimals.size())
        info.Decimals = decimals.at(choice);
    const QVector<double> factors = unitFactors(index);
    if (choice >= 0 && choice < factors.size())
        info.Factor = factors.at(choice);
    return info;
}

// ---- Conversion to base units ----

void SettingInterface::toBaseUnit(int index, double &value, const QStringList &unitNames) const
{
    // The missing-value mark stays a mark in every unit.
    if (isNoValue(value))
        return;
    // No list: the value was typed in the unit in use.
    if (unitNames.isEmpty()) {
        divideByFactor(value, currentFactor(index));
        return;
    }
    if (index < 0 || index >= unitNames.size())
        return;
    // A value received without a unit name is taken as it is: several
    // parameters have a nameless choice, and matching it would rescale a
    // value whose sender simply left the unit out.
    const QString &name = unitNames.at(index);
    if (name.isEmpty())
        return;
    const int choice = SettingInterface::unitNames(index).indexOf(name);
    if (choice < 0)
        return;
    const QVector<double> factors = unitFactors(index);
    if (choice >= factors.size())
        return;
    divideByFactor(value, factors.at(choice));
}

void SettingInterface::valuesToBaseUnits(QVector<double> &values, const QStringList &unitNames) const
{
    const int count = qMin(values.size(), int(STANDARD_PARA_COUNT));
    for (int index = 0; index < count; ++index)
        toBaseUnit(index, values[index], unitNames);
}

void SettingInterface::editedValuesToBaseUnits(const SampleParameter &stored, SampleParameter &edited) const
{
    const int count = qMin(edited.Values.size(), int(STANDARD_PARA_COUNT));
    for (int index = 0; index < count; ++index) {
        double &value = edited.Values[index];
        const double kept = stored.Values.value(index, -1.0);
        const bool unchanged = !isNoValue(value) && CalcParameter::isValid(stored.ValueFlag, index)
            && formatValue(index, kept, stored.ValueFlag) == QString::number(value, 'f', currentDecimals(index));
        if (unchanged)
            value = kept;
        else
            toBaseUnit(index, value, QStringList());
    }
}

void SettingInterface::resultToBaseUnits(SampleResultData &result) const
{
    // split() keeps empty parts: position i stays the unit of index i.
    valuesToBaseUnits(result.Para.Values, result.Para.ValueUnit.split(QLatin1Char(',')));
}

void SettingInterface::qcResultToBaseUnits(QcLjResultInfo &result) const
{
    resultToBaseUnits(result.Result);
}

// ---- Value lists ----

QVector<double> SettingInterface::standardValues(const SampleParameter &para)
{
    QVector<double> values(STANDARD_PARA_COUNT, -1.0);
    for (int index = 0; index < STANDARD_PARA_COUNT; ++index)
        values[index] = CalcParameter::value(index, para);
    return values;
}

QVector<double> SettingInterface::researchValues(const ResearchParaResultInfo &r)
{
    return {r.Aly, r.AlyPer, r.Lic, r.LicPer, r.Blast, r.BlastPer, r.NRBC, r.NRBCPer, r.PLTClump, r.PLTClumpPer, r.Lip,
        r.LipPer, r.NLR, r.PLR, r.NeuX, r.NeuY, r.NeuZ, r.LymX, r.LymY, r.LymZ, r.MonX, r.MonY, r.MonZ, r.MI, r.RDWI,
        r.GKI};
}

// ---- Display text ----

QString SettingInterface::formatValue(int index, double value, const QString &flags) const
{
    if (isNoValue(value))
        return kNoValueText;
    // Research values carry no state character and are never hidden.
    if (index < STANDARD_PARA_COUNT && !CalcParameter::isValid(flags, index))
        return kNoValueText;
    const ParaDisplayInfo info = paraDisplayInfo(index);
    return QString::number(value * info.Factor, 'f', info.Decimals);
}
