#pragma once

#include "common/SampleRecords.h"

#include <QObject>
#include <QString>

// The per-parameter state text of a result and the derived parameters.
//
// The state text (SampleParameter::ValueFlag) has one character per standard
// parameter: "0" + 2 × valid + edited, so "0" neither, "1" edited, "2" valid,
// "3" valid and edited. Any other character is neither valid nor edited. A
// position at or past the end of the text reads as neither, and a write to it
// is ignored: nothing here lengthens or shortens a state text.
//
// Measured parameters come from the analyzer and are the ones an operator
// edits; derived parameters (the absolute counts, MCV, MCH, MCHC, PCT, PLCC,
// NLR, PLR) are recomputed from them. The class holds no data: every operation
// is static, and callers that prefer an object build one on the stack.
class CalcParameter : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CalcParameter)

public:
    explicit CalcParameter(QObject *parent = nullptr);

    // Whether index is inside the text and its character is "2" or "3".
    static bool isValid(const QString &flags, int index);
    // Whether index is inside the text and its character is "1" or "3".
    static bool isEdited(const QString &flags, int index);
    // Rewrites character index (when inside the text) with the two bits.
    static void setState(QString &flags, bool valid, bool edited, int index);

    // The record's value of a standard parameter; -1.0 for any other index.
    static double value(int index, const SampleParameter &record);
    // 10, 100 or 1000 for 1, 2 or 3 decimals; 1 otherwise.
    static int decimalFactor(int decimals);

    // Whether the two values of index count as equal: both not valid, or both
    // valid and equal once formatted with the decimals of the base unit. With
    // markEdited a difference marks index edited in secondFlags.
    static bool compareValue(
        double first, double second, int index, const QString &firstFlags, QString &secondFlags, bool markEdited);
    // Whether all measured parameters are equal by compareValue. Without
    // markEdited it stops at the first difference; with it every differing
    // measured parameter is marked edited in second.ValueFlag.
    static bool compareParameters(const SampleParameter &first, SampleParameter &second, bool markEdited);
    // Whether any measured parameter is edited.
    static bool anyEdited(const QString &flags);

    // Computes derived parameter index from x and y into out and rewrites its
    // valid bit, keeping its edited bit. A measured or unknown index changes
    // nothing.
    static void calcPara(double x, double y, double &out, int index, QString &flags);
    // Recomputes every derived parameter of the record; the absolute counts
    // first, so that NLR and PLR use the counts of the same pass.
    static void calcAllParas(SampleParameter &record);
    // Sets the edited bit of each derived parameter when any of its inputs is
    // edited and clears it otherwise, keeping the valid bits.
    static void updateEditStates(QString &flags);

    // Brings a stored result up to date for display, printing or sending.
    // An edited result gets every derived parameter recomputed and its edit
    // marks carried over; any other keeps the analyzer's derived values and
    // gets only NLR and PLR, which are never stored.
    static void deriveStoredResult(SampleParameter &record);
};
