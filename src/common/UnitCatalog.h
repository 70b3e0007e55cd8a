#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// The fixed unit catalogue of the 55 parameters. For each parameter index it
// lists the unit choices in order; choice 0 is the base unit (factor 1.0) that
// every stored value is in. A value shown in a choice is the stored value
// times the choice's factor, and a value typed in a choice is divided by it.
//
// Some factors look odd (MCH "amol" 6.22, MCHC "mmol/L" 0.6199): they are the
// ones stored unit settings and every existing report were made with, and
// are kept as they are.
//
// For an index outside 0 to 54 the names, masks and factors are empty, while
// the decimals and input patterns are those of the counts.
namespace UnitCatalog {

// Unit names; the empty text is a unit without a name.
QStringList names(int index);
// Factor from the base unit to each choice.
QVector<double> factors(int index);
// Display masks: one "*" per digit, "." for the decimal point.
QStringList formats(int index);
// Decimals a value is shown with.
QVector<int> decimals(int index);
// Input patterns of line edits (QRegExp syntax).
QStringList regExps(int index);
// The allowed range [0.0, upper] in the base unit; empty outside 0 to 54.
QVector<double> valueRange(int index);

// The input pattern used when a choice is beyond the pattern list.
QString defaultRegExp();

} // namespace UnitCatalog

// The display data of one parameter in one unit.
struct ParaDisplayInfo
{
    explicit ParaDisplayInfo(int index = -1) : ParaIndex(index) { }

    int ParaIndex = -1;
    QString Name;
    QString Unit;
    QString Format; // display mask
    int Decimals = 0;
    double Factor = 0.0;
};
