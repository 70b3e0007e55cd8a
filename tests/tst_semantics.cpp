#include "TestProgramDir.h"
#include "common/CalcParameter.h"
#include "common/ParaIndex.h"
#include "common/UnitCatalog.h"

#include <QtTest>

#include <initializer_list>
#include <utility>

namespace {

// A state text of base characters with the listed positions changed.
QString flagsWith(std::initializer_list<std::pair<int, char>> changes, char base = '2')
{
    QString flags(STANDARD_PARA_COUNT, QLatin1Char(base));
    for (const auto &change : changes)
        flags[change.first] = QLatin1Char(change.second);
    return flags;
}

bool near(double a, double b)
{
    return qAbs(a - b) < 1e-9;
}

// A plausible measured result with every value valid and the derived values
// computed.
SampleParameter normalResult()
{
    SampleParameter p;
    p.ValueFlag = flagsWith({});
    p.Values[PARA_WBC] = 6.0;
    p.Values[PARA_LYMPH_PER] = 30.0;
    p.Values[PARA_MID_PER] = 8.0;
    p.Values[PARA_MON_PER] = 6.0;
    p.Values[PARA_EOS_PER] = 3.0;
    p.Values[PARA_BAS_PER] = 1.0;
    p.Values[PARA_NEUT_PER] = 52.0;
    p.Values[PARA_RBC] = 4.5;
    p.Values[PARA_HGB] = 140.0;
    p.Values[PARA_HCT] = 42.0;
    p.Values[PARA_RDW_CV] = 13.0;
    p.Values[PARA_RDW_SD] = 42.0;
    p.Values[PARA_PLT] = 250.0;
    p.Values[PARA_MPV] = 10.0;
    p.Values[PARA_PDW] = 16.0;
    p.Values[PARA_PLCR] = 30.0;
    CalcParameter::calcAllParas(p);
    return p;
}

} // namespace

class TestSemantics : public QObject
{
    Q_OBJECT

private slots:
    // ---- State text and derived parameters ----
    void stateText_data();
    void stateText();
    void setStateNeverResizes();
    void calcPara_data();
    void calcPara();
    void calcAllParasUsesCountsOfSamePass();
    void editedResultRecomputes();
    void updateEditStates_data();
    void updateEditStates();
    void compareValue_data();
    void compareValue();
    void compareParametersMarksEveryDifference();
    void decimalFactor();
};

// ---------------------------------------------------------------------------
// State text and derived parameters

void TestSemantics::stateText_data()
{
    QTest::addColumn<QString>("flags");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<bool>("edited");

    QTest::newRow("0") << flagsWith({{5, '0'}}) << 5 << false << false;
    QTest::newRow("1") << flagsWith({{5, '1'}}) << 5 << false << true;
    QTest::newRow("2") << flagsWith({{5, '2'}}) << 5 << true << false;
    QTest::newRow("3") << flagsWith({{5, '3'}}) << 5 << true << true;
    QTest::newRow("other character") << flagsWith({{5, '*'}}, '3') << 5 << false << false;
    QTest::newRow("past the end") << flagsWith({}, '3') << 29 << false << false;
    QTest::newRow("negative index") << flagsWith({}, '3') << -1 << false << false;
    QTest::newRow("short text") << QString("333") << 5 << false << false;
}

void TestSemantics::stateText()
{
    QFETCH(QString, flags);
    QFETCH(int, index);
    QFETCH(bool, valid);
    QFETCH(bool, edited);
    QCOMPARE(CalcParameter::isValid(flags, index), valid);
    QCOMPARE(CalcParameter::isEdited(flags, index), edited);
}

void TestSemantics::setStateNeverResizes()
{
    QString flags = flagsWith({}, '0');
    CalcParameter::setState(flags, true, true, 29);
    CalcParameter::setState(flags, true, true, -1);
    QCOMPARE(flags, flagsWith({}, '0'));

    CalcParameter::setState(flags, true, false, 28);
    CalcParameter::setState(flags, false, true, 0);
    QCOMPARE(flags, flagsWith({{0, '1'}, {28, '2'}}, '0'));

    QString shortText("00");
    CalcParameter::setState(shortText, true, true, 5);
    QCOMPARE(shortText, QString("00"));
}

void TestSemantics::calcPara_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<QString>("flags");
    QTest::addColumn<double>("out");
    QTest::addColumn<QChar>("state"); // character of index afterwards

    const QString all = flagsWith({});
    // Formulas, all inputs valid.
    QTest::newRow("Lymph#") << 1 << 6.0 << 30.0 << all << 1.8 << QChar('2');
    QTest::newRow("Mid#") << 2 << 6.0 << 10.0 << all << 0.6 << QChar('2');
    QTest::newRow("Mon#") << 3 << 6.0 << 5.0 << all << 0.3 << QChar('2');
    QTest::newRow("Eos#") << 4 << 6.0 << 2.5 << all << 0.15 << QChar('2');
    QTest::newRow("Bas#") << 5 << 6.0 << 0.5 << all << 0.03 << QChar('2');
    QTest::newRow("Neut#") << 6 << 6.0 << 52.0 << all << 3.12 << QChar('2');
    QTest::newRow("MCV") << 16 << 42.0 << 4.5 << all << 42.0 * 10 / 4.5 << QChar('2');
    QTest::newRow("MCH") << 17 << 140.0 << 4.5 << all << 140.0 / 4.5 << QChar('2');
    QTest::newRow("MCHC") << 18 << 140.0 << 42.0 << all << 140.0 * 100 / 42.0 << QChar('2');
    QTest::newRow("PCT") << 24 << 250.0 << 10.0 << all << 0.25 << QChar('2');
    QTest::newRow("PLCC") << 25 << 250.0 << 30.0 << all << 75.0 << QChar('2');
    QTest::newRow("NLR") << 27 << 3.12 << 1.8 << all << 3.12 / 1.8 << QChar('2');
    QTest::newRow("PLR") << 28 << 250.0 << 1.8 << all << 250.0 / 1.8 << QChar('2');

    // Divisor guards: below 0.001 the result is missing whatever the states.
    QTest::newRow("MCV, RBC 0.0005, edit mark kept")
        << 16 << 42.0 << 0.0005 << flagsWith({{16, '3'}}) << -1.0 << QChar('1');
    QTest::newRow("MCV, RBC 0.001 is no guard") << 16 << 42.0 << 0.001 << all << 420000.0 << QChar('2');
    QTest::newRow("MCH, RBC 0") << 17 << 140.0 << 0.0 << all << -1.0 << QChar('0');
    QTest::newRow("MCHC, HCT no value") << 18 << 140.0 << -1.0 << all << -1.0 << QChar('0');
    QTest::newRow("NLR, Lymph# 0.0009") << 27 << 3.0 << 0.0009 << all << -1.0 << QChar('0');
    QTest::newRow("PLR, Lymph# 0") << 28 << 250.0 << 0.0 << all << -1.0 << QChar('0');
    QTest::newRow("PCT, MPV 0 has no guard") << 24 << 250.0 << 0.0 << all << 0.0 << QChar('2');

    // Input states.
    QTest::newRow("Lymph#, WBC not valid") << 1 << 6.0 << 30.0 << flagsWith({{0, '0'}}) << -1.0 << QChar('0');
    QTest::newRow("MCV, HCT edited but not valid")
        << 16 << 42.0 << 4.5 << flagsWith({{15, '1'}, {16, '2'}}) << -1.0 << QChar('0');
    QTest::newRow("NLR, Lymph# not valid") << 27 << 3.12 << 1.8 << flagsWith({{1, '0'}}) << -1.0 << QChar('0');
    QTest::newRow("valid -1 enters the formula") << 1 << -1.0 << 30.0 << all << -0.3 << QChar('2');

    // Not derived: nothing changes (out keeps its value).
    QTest::newRow("measured Lymph%") << 7 << 6.0 << 30.0 << flagsWith({{7, '1'}}) << 123.0 << QChar('1');
    QTest::newRow("research index") << 29 << 6.0 << 30.0 << all << 123.0 << QChar();
}

void TestSemantics::calcPara()
{
    QFETCH(int, index);
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(QString, flags);
    QFETCH(double, out);
    QFETCH(QChar, state);

    const QString before = flags;
    double result = 123.0;
    CalcParameter::calcPara(x, y, result, index, flags);
    QVERIFY2(near(result, out), qPrintable(QString::number(result, 'g', 17)));
    if (index < flags.size())
        QCOMPARE(flags.at(index), state);
    for (int i = 0; i < flags.size(); ++i) {
        if (i != index)
            QCOMPARE(flags.at(i), before.at(i));
    }
}

void TestSemantics::calcAllParasUsesCountsOfSamePass()
{
    SampleParameter p = normalResult();
    // Stale absolute counts must not reach NLR and PLR.
    p.Values[PARA_LYMPH_NUM] = 9.9;
    p.Values[PARA_NEUT_NUM] = 9.9;
    CalcParameter::calcAllParas(p);
    QVERIFY(near(p.Values[PARA_LYMPH_NUM], 1.8));
    QVERIFY(near(p.Values[PARA_NEUT_NUM], 3.12));
    QVERIFY(near(p.Values[PARA_NLR], 3.12 / 1.8));
    QVERIFY(near(p.Values[PARA_PLR], 250.0 / 1.8));
    QVERIFY(near(p.Values[PARA_MCV], 420.0 / 4.5));
    QVERIFY(near(p.Values[PARA_PCT], 0.25));
    QCOMPARE(p.ValueFlag, flagsWith({}));

    // An invalid Lymph% takes Lymph#, NLR and PLR with it.
    CalcParameter::setState(p.ValueFlag, false, false, PARA_LYMPH_PER);
    CalcParameter::calcAllParas(p);
    for (int index : {PARA_LYMPH_NUM, PARA_NLR, PARA_PLR}) {
        QCOMPARE(p.Values[index], -1.0);
        QVERIFY(!CalcParameter::isValid(p.ValueFlag, index));
    }
    QVERIFY(CalcParameter::isValid(p.ValueFlag, PARA_NEUT_NUM));
}

// The save of an operator's edit: detect, mark, recompute, carry the marks.
void TestSemantics::editedResultRecomputes()
{
    const SampleParameter stored = normalResult();
    SampleParameter edited = stored;
    edited.Values[PARA_WBC] = 8.0;

    QVERIFY(!CalcParameter::compareParameters(stored, edited, false));
    QCOMPARE(edited.ValueFlag, stored.ValueFlag); // detection marks nothing
    QVERIFY(!CalcParameter::compareParameters(stored, edited, true));
    QVERIFY(CalcParameter::anyEdited(edited.ValueFlag));
    CalcParameter::calcAllParas(edited);
    CalcParameter::updateEditStates(edited.ValueFlag);

    QVERIFY(near(edited.Values[PARA_LYMPH_NUM], 2.4));
    QVERIFY(near(edited.Values[PARA_NEUT_NUM], 4.16));
    QVERIFY(near(edited.Values[PARA_NLR], 4.16 / 2.4));
    QVERIFY(near(edited.Values[PARA_PLR], 250.0 / 2.4));
    QCOMPARE(edited.ValueFlag,
        flagsWith({{0, '3'}, {1, '3'}, {2, '3'}, {3, '3'}, {4, '3'}, {5, '3'}, {6, '3'}, {27, '3'}, {28, '3'}}));
    QVERIFY(!CalcParameter::anyEdited(stored.ValueFlag));
}

void TestSemantics::updateEditStates_data()
{
    QTest::addColumn<QList<int>>("editedInputs");
    QTest::addColumn<QList<int>>("editedDerived");

    QTest::newRow("none") << QList<int> {} << QList<int> {};
    QTest::newRow("HGB") << QList<int> {14} << QList<int> {17, 18};
    QTest::newRow("WBC") << QList<int> {0} << QList<int> {1, 2, 3, 4, 5, 6, 27, 28};
    QTest::newRow("Lymph%") << QList<int> {7} << QList<int> {1, 27, 28};
    QTest::newRow("Neut%") << QList<int> {12} << QList<int> {6, 27};
    QTest::newRow("RBC") << QList<int> {13} << QList<int> {16, 17};
    QTest::newRow("HCT") << QList<int> {15} << QList<int> {16, 18};
    QTest::newRow("PLT") << QList<int> {21} << QList<int> {24, 25, 28};
    QTest::newRow("MPV") << QList<int> {22} << QList<int> {24};
    QTest::newRow("PLCR") << QList<int> {26} << QList<int> {25};
}

void TestSemantics::updateEditStates()
{
    QFETCH(QList<int>, editedInputs);
    QFETCH(QList<int>, editedDerived);

    // Every derived parameter starts edited, half of them not valid: the old
    // marks must go, the valid bits stay.
    const QList<int> derived = {1, 2, 3, 4, 5, 6, 16, 17, 18, 24, 25, 27, 28};
    QString flags = flagsWith({});
    for (int i = 0; i < derived.size(); ++i)
        flags[derived[i]] = QLatin1Char(i % 2 ? '3' : '1');
    for (int index : editedInputs)
        flags[index] = QLatin1Char('3');

    CalcParameter::updateEditStates(flags);
    for (int i = 0; i < derived.size(); ++i) {
        const int index = derived[i];
        QCOMPARE(CalcParameter::isEdited(flags, index), editedDerived.contains(index));
        QCOMPARE(CalcParameter::isValid(flags, index), i % 2 == 1);
    }
    for (int index = 0; index < STANDARD_PARA_COUNT; ++index) {
        if (!derived.contains(index))
            QCOMPARE(CalcParameter::isEdited(flags, index), editedInputs.contains(index));
    }
}

void TestSemantics::compareValue_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<double>("first");
    QTest::addColumn<double>("second");
    QTest::addColumn<char>("firstState");
    QTest::addColumn<char>("secondState");
    QTest::addColumn<bool>("markEdited");
    QTest::addColumn<bool>("equal");
    QTest::addColumn<char>("secondAfter");

    QTest::newRow("WBC equal at 2 decimals") << 0 << 5.12 << 5.1249 << '2' << '2' << true << true << '2';
    QTest::newRow("WBC differs, marked") << 0 << 5.12 << 5.13 << '2' << '2' << true << false << '3';
    QTest::newRow("WBC differs, unmarked") << 0 << 5.12 << 5.13 << '2' << '2' << false << false << '2';
    QTest::newRow("HGB equal at 0 decimals") << 14 << 135.2 << 134.8 << '2' << '2' << true << true << '2';
    QTest::newRow("RBC 4.524 vs 4.526") << 13 << 4.524 << 4.526 << '2' << '2' << true << false << '3';
    QTest::newRow("PCT equal at 3 decimals") << 24 << 0.2504 << 0.2496 << '2' << '2' << true << true << '2';
    QTest::newRow("valid vs invalid") << 0 << 5.0 << 5.0 << '2' << '0' << true << false << '1';
    QTest::newRow("invalid vs valid") << 0 << 5.0 << 5.0 << '1' << '2' << true << false << '3';
    QTest::newRow("both invalid") << 0 << 5.0 << 9.0 << '0' << '1' << true << true << '1';
}

void TestSemantics::compareValue()
{
    QFETCH(int, index);
    QFETCH(double, first);
    QFETCH(double, second);
    QFETCH(char, firstState);
    QFETCH(char, secondState);
    QFETCH(bool, markEdited);
    QFETCH(bool, equal);
    QFETCH(char, secondAfter);

    const QString firstFlags = flagsWith({{index, firstState}});
    QString secondFlags = flagsWith({{index, secondState}});
    QCOMPARE(CalcParameter::compareValue(first, second, index, firstFlags, secondFlags, markEdited), equal);
    QCOMPARE(secondFlags, flagsWith({{index, secondAfter}}));
}

void TestSemantics::compareParametersMarksEveryDifference()
{
    const SampleParameter first = normalResult();
    SampleParameter second = first;
    second.Values[PARA_WBC] = 6.5;
    second.Values[PARA_PLT] = 251.0;
    second.Values[PARA_MCV] = 1.0; // derived values are never compared

    SampleParameter unmarked = second;
    QVERIFY(!CalcParameter::compareParameters(first, unmarked, false));
    QCOMPARE(unmarked.ValueFlag, first.ValueFlag);

    QVERIFY(!CalcParameter::compareParameters(first, second, true));
    QCOMPARE(second.ValueFlag, flagsWith({{0, '3'}, {21, '3'}}));

    SampleParameter same = first;
    same.Values[PARA_MCV] = 1.0;
    QVERIFY(CalcParameter::compareParameters(first, same, true));
    QCOMPARE(same.ValueFlag, first.ValueFlag);
}

void TestSemantics::decimalFactor()
{
    QCOMPARE(CalcParameter::decimalFactor(0), 1);
    QCOMPARE(CalcParameter::decimalFactor(1), 10);
    QCOMPARE(CalcParameter::decimalFactor(2), 100);
    QCOMPARE(CalcParameter::decimalFactor(3), 1000);
    QCOMPARE(CalcParameter::decimalFactor(4), 1);
}

QTEST_GUILESS_MAIN(TestSemantics)
#include "tst_semantics.moc"
