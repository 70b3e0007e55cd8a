/*
 * Checks how analyzer results are derived, edited, formatted, converted, flagged and matched to
 * reference groups, comparing CalcParameter and SettingInterface with worked numbers. A result is
 * a list of values plus a state text with one character per standard parameter, and -1 stands for
 * no value. Values are held in the first catalogue unit of their parameter; display multiplies by
 * the factor of the unit in use, input divides by it. The tests share one settings object: init()
 * reloads its cached lists before each test row, while changes to scalar settings must be marked
 * so that cleanup() restores them.
 */
#include "DefaultParaUnits.h"
#include "RefGroupFactory.h"
#include "TestProgramDir.h"
#include "common/CalcParameter.h"
#include "common/ParaIndex.h"
#include "common/SettingFile.h"
#include "common/SettingInterface.h"
#include "common/UnitCatalog.h"

#include <QtTest>

#include <initializer_list>
#include <memory>
#include <tuple>
#include <utility>

namespace {

// A state text of base characters with the listed positions changed.
QString flagsWith(std::initializer_list<std::pair<int, char>> changes, char base = '2')
{
    // A state character is '0' for neither valid nor edited, '1' for edited but not valid, '2' for
    // valid and '3' for both. The default base therefore gives a result in which everything is
    // valid and untouched.
    QString flags(STANDARD_PARA_COUNT, QLatin1Char(base));
    // Positions have to be standard parameter indexes, since the text has no room for research
    // ones. If a position is listed twice, the later change wins.
    for (const auto &change : changes)
        flags[change.first] = QLatin1Char(change.second);
    return flags;
}

// Compares computed values by absolute difference. The tests use it where the expected number
// comes from a formula or a unit factor and cannot be met to the last bit.
bool near(double a, double b)
{
    // The margin is absolute because a relative comparison, as QCOMPARE makes for doubles, becomes
    // useless when one side is 0. The rows for a PCT of 0.0 need this.
    return qAbs(a - b) < 1e-9;
}

// A plausible measured result with every value valid and the derived values
// computed.
SampleParameter normalResult()
{
    SampleParameter p;
    // The states have to be set before calcAllParas() runs, because an input that is not valid
    // turns the values derived from it into -1.
    p.ValueFlag = flagsWith({});
    // The six percentages below add up to 100. With WBC 6.0 they give Lymph# 6.0 × 30 / 100 = 1.8
    // and Neut# 3.12, numbers on which many expectations further down are built.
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
    // With Lymph# 1.8 this gives PLR 250 / 1.8 = 138.9, and with MPV 10 it gives PCT 250 × 10 /
    // 10000 = 0.25.
    p.Values[PARA_PLT] = 250.0;
    p.Values[PARA_MPV] = 10.0;
    p.Values[PARA_PDW] = 16.0;
    p.Values[PARA_PLCR] = 30.0;
    // Fills in the absolute counts, MCV, MCH, MCHC, PCT, PLCC, NLR and PLR, so a test that later
    // changes an input holds stale derived values until it calls this again.
    CalcParameter::calcAllParas(p);
    return p;
}

// The flag-warning rules as a new installation holds them.
QVector<FlagWarningInfo> defaultRules()
{
    struct Row
    {
        int id, category, para;
        // True means that the rule fires below the value and false that it fires above it: id 0
        // fires for WBC under 2.5, id 1 for WBC over 18.
        bool isUpper;
        double value;
    };
    // The position of a row has to equal its id, because flagWarningThresholds() looks a rule up
    // by position using the id, and another test changes rules[16] directly. Row 10 belongs to no
    // single parameter, so the threshold rows leave it out.
    const Row rows[] = {{0, 0, 0, true, 2.5}, {1, 0, 0, false, 18.0}, {2, 0, 1, true, 0.8}, {3, 0, 1, false, 4.0},
        {4, 0, 2, false, 1.8}, {5, 0, 3, false, 1.5}, {6, 0, 4, false, 0.7}, {7, 0, 5, false, 0.2},
        {8, 0, 6, true, 1.0}, {9, 0, 6, false, 11.0}, {10, 0, -1, true, -1.0}, {11, 1, 13, false, 6.5},
        {12, 1, 16, true, 70.0}, {13, 1, 16, false, 110.0}, {14, 1, 14, true, 90.0}, {15, 1, 18, false, 380.0},
        {16, 2, 21, true, 60.0}, {17, 2, 21, false, 600.0}};
    QVector<FlagWarningInfo> rules;
    for (const Row &row : rows) {
        FlagWarningInfo rule;
        rule.ID = row.id;
        rule.FlagCategory = row.category;
        rule.ParaID = row.para;
        rule.IsUpper = row.isUpper;
        rule.Value = row.value;
        rules << rule;
    }
    return rules;
}

// A group with a blank range for every parameter.
RefGroupInfo refGroup(int id, const QString &name, int ageLower, int ageUpper, const QString &gender = QString(),
    bool isDefault = false, bool isDeleted = false)
{
    // Age bounds are passed in hours, see kYear. An empty gender makes the group fit any gender
    // when an age is given.
    RefGroupInfo group = makeRefGroup(id, name, ageLower, ageUpper, gender, isDefault, isDeleted);
    for (int index = 0; index < PARA_COUNT; ++index) {
        RefRangeInfo range;
        // Position and ParaIndex agree, so tests can reach a range as Ranges[PARA_WBC]. The limits
        // stay empty texts, which count as no range.
        range.ParaIndex = index;
        group.Ranges << range;
    }
    return group;
}

// Ages are counted in hours: 365 × 24 = 8760. An age of 30 years is thus 262800, and the limit of
// 14 years is 122640.
constexpr int kYear = 8760;
constexpr int kOld = 150 * kYear;

// A built-in default group, groups by age and gender, and a deleted group
// that fits everyone.
QVector<RefGroupInfo> matchingGroups()
{
    // Ids equal positions, which refGroupLookups() relies on when it edits groups[2] and then asks
    // for id 2. Neighbouring groups share a bound, for example 8760 for Infant and Child, so the
    // matching rows can tell which side of a bound is inclusive. The default group comes first,
    // which makes its change of place visible.
    return {refGroup(0, "General", 0, kOld, QString(), true), refGroup(1, "Infant", 0, kYear),
        refGroup(2, "Child", kYear, 14 * kYear), refGroup(3, "Adult male", 14 * kYear, kOld, "Male"),
        refGroup(4, "Adult female", 14 * kYear, kOld, "Female"),
        refGroup(5, "Retired", 0, kOld, QString(), false, true)};
}

// A result with one valid standard value; every other value is not valid.
SampleParameter singleValue(int index, double value)
{
    // This depends on a new SampleParameter having a state text of full length, since setState()
    // leaves a position outside the text alone. The index must be a standard one for the same
    // reason.
    SampleParameter p;
    p.Values[index] = value;
    CalcParameter::setState(p.ValueFlag, true, false, index);
    return p;
}

// The text shown in place of a value that is missing or not valid. It can also stand for one limit
// inside a range text, as in "*****-10.00".
const QString kNoValue = QStringLiteral("*****");

// Builds a unit list long enough for one parameter. toBaseUnit() reads the name at the parameter's
// own index, so HGB at index 14 needs 15 entries.
QStringList repeated(int count, const QString &text)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << text;
    return list;
}

} // namespace

// Qt Test runs the private slots: initTestCase() once at the start, then init() and cleanup()
// around each data row, and cleanupTestCase() at the end. A slot ending in _data supplies the rows
// of the slot with the same name. Tests may replace cached lists freely, but a scalar setting has
// to be changed with m_scalarsChanged set.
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
    void storedResultDerivation();
    void updateEditStates_data();
    void updateEditStates();
    void compareValue_data();
    void compareValue();
    void compareParametersMarksEveryDifference();
    void decimalFactor();

    // ---- Units and display formats ----
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void formatValue_data();
    void formatValue();
    void catalogueLists_data();
    void catalogueLists();
    void unitInUseFallbacks();
    void missingUnitRows_data();
    void missingUnitRows();
    void toBaseUnit_data();
    void toBaseUnit();
    void displayedValueTypedBack();
    void resultToBaseUnits();

    // ---- Flags, flag-warning rules and reference groups ----
    void flagTexts();
    void flagColors();
    void flagWarningThresholds_data();
    void flagWarningThresholds();
    void flagWarningsOnlyForValidValues();
    void pancytopenia_data();
    void pancytopenia();
    void matchRefGroupNames_data();
    void matchRefGroupNames();
    void noMatchWithoutDefaultGroup();
    void refGroupLookups();

    // ---- Result rows ----
    void resultItemWithLimits_data();
    void resultItemWithLimits();
    void resultItemForGroup_data();
    void resultItemForGroup();
    void sampleAndResearchRows();
    void qcRows();

private:
    // Selects the unit in use by its position in the parameter's catalogue list, and accepts a
    // position beyond that list on purpose.
    void setUnit(int index, int choice);
    // Scalar settings go to the settings file; cleanup() puts the defaults back.
    void setAuxi(const AuxiSettingInfo &auxi);
    void setShowEditFlag(bool show);
    void restoreScalars();

    // Declared before m_settings so that even without cleanupTestCase() the settings object is
    // destroyed first, as members go in reverse order.
    std::unique_ptr<TestProgramDir> m_dir;
    std::unique_ptr<SettingInterface> m_settings;
    // Read once at the start, before a test has changed anything, and written back by
    // restoreScalars().
    AuxiSettingInfo m_defaultAuxi;
    FlagWarningEditInfo m_defaultThresholds;
    // Tells cleanup() that the settings file has to be written. Forgetting to set it would let a
    // changed symbol or threshold leak into the tests that follow.
    bool m_scalarsChanged = false;
};

// ---------------------------------------------------------------------------
// State text and derived parameters

void TestSemantics::stateText_data()
{
    QTest::addColumn<QString>("flags");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<bool>("edited");

    // The digit works as two bits, 2 for valid and 1 for edited, so '3' is both and '0' neither.
    QTest::newRow("0") << flagsWith({{5, '0'}}) << 5 << false << false;
    QTest::newRow("1") << flagsWith({{5, '1'}}) << 5 << false << true;
    QTest::newRow("2") << flagsWith({{5, '2'}}) << 5 << true << false;
    QTest::newRow("3") << flagsWith({{5, '3'}}) << 5 << true << true;
    // The characters around it are '3', so a reader looking at a wrong position would report valid
    // and edited and fail. A character that is no state digit counts as neither.
    QTest::newRow("other character") << flagsWith({{5, '*'}}, '3') << 5 << false << false;
    // Standard indexes run from 0 to 28, so 29 is the first one past the text. Reading there must
    // answer false instead of touching memory outside the text.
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
    // Starts from all '0' so that one write at a wrong position, or an appended character, shows
    // in the comparison.
    QString flags = flagsWith({}, '0');
    CalcParameter::setState(flags, true, true, 29);
    CalcParameter::setState(flags, true, true, -1);
    QCOMPARE(flags, flagsWith({}, '0'));

    // 28 and 0 are the last and first positions that exist, the counterpart to 29 and -1 above.
    // Valid alone is stored as '2', edited alone as '1'.
    CalcParameter::setState(flags, true, false, 28);
    CalcParameter::setState(flags, false, true, 0);
    QCOMPARE(flags, flagsWith({{0, '1'}, {28, '2'}}, '0'));

    QString shortText("00");
    // The limit is the real length of the text, not the parameter count: position 5 exists in a
    // full text but not in this one.
    CalcParameter::setState(shortText, true, true, 5);
    QCOMPARE(shortText, QString("00"));
}

void TestSemantics::calcPara_data()
{
    QTest::addColumn<int>("index");
    // x and y are the two inputs in formula order. Where the formula divides, y is the divisor,
    // such as HCT then RBC for MCV.
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<QString>("flags");
    // The expected value after the call. -1 means the result went missing, and 123 means that
    // calcPara() left the variable as the test had set it.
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
    // The factors bridge the base units of the inputs: HCT 42 % and RBC 4.5 give 42 × 10 / 4.5 =
    // 93.33 fL.
    QTest::newRow("MCV") << 16 << 42.0 << 4.5 << all << 42.0 * 10 / 4.5 << QChar('2');
    QTest::newRow("MCH") << 17 << 140.0 << 4.5 << all << 140.0 / 4.5 << QChar('2');
    QTest::newRow("MCHC") << 18 << 140.0 << 42.0 << all << 140.0 * 100 / 42.0 << QChar('2');
    // PCT divides the product by 10000, 250 × 10 / 10000 = 0.25, while PLCC below divides by 100
    // because PLCR is a percentage.
    QTest::newRow("PCT") << 24 << 250.0 << 10.0 << all << 0.25 << QChar('2');
    QTest::newRow("PLCC") << 25 << 250.0 << 30.0 << all << 75.0 << QChar('2');
    // The ratios take absolute counts, which are themselves derived, so whoever calls this for NLR
    // or PLR has to compute Lymph# and Neut# first.
    QTest::newRow("NLR") << 27 << 3.12 << 1.8 << all << 3.12 / 1.8 << QChar('2');
    QTest::newRow("PLR") << 28 << 250.0 << 1.8 << all << 250.0 / 1.8 << QChar('2');

    // Divisor guards: below 0.001 the result is missing whatever the states.
    QTest::newRow("MCV, RBC 0.0005, edit mark kept")
        << 16 << 42.0 << 0.0005 << flagsWith({{16, '3'}}) << -1.0 << QChar('1');
    // The limit itself still divides: 42 × 10 / 0.001 = 420000, and the result is valid.
    QTest::newRow("MCV, RBC 0.001 is no guard") << 16 << 42.0 << 0.001 << all << 420000.0 << QChar('2');
    QTest::newRow("MCH, RBC 0") << 17 << 140.0 << 0.0 << all << -1.0 << QChar('0');
    // A divisor of -1, meaning no value, is caught by the same guard since it lies below 0.001,
    // even though its state says valid.
    QTest::newRow("MCHC, HCT no value") << 18 << 140.0 << -1.0 << all << -1.0 << QChar('0');
    QTest::newRow("NLR, Lymph# 0.0009") << 27 << 3.0 << 0.0009 << all << -1.0 << QChar('0');
    QTest::newRow("PLR, Lymph# 0") << 28 << 250.0 << 0.0 << all << -1.0 << QChar('0');
    // MPV is multiplied, not divided by, so 0 is an ordinary input and gives a valid PCT of 0.
    QTest::newRow("PCT, MPV 0 has no guard") << 24 << 250.0 << 0.0 << all << 0.0 << QChar('2');

    // Input states.
    QTest::newRow("Lymph#, WBC not valid") << 1 << 6.0 << 30.0 << flagsWith({{0, '0'}}) << -1.0 << QChar('0');
    // An edit mark does not make an input usable. MCV starts as '2' and loses its valid bit,
    // ending as '0'.
    QTest::newRow("MCV, HCT edited but not valid")
        << 16 << 42.0 << 4.5 << flagsWith({{15, '1'}, {16, '2'}}) << -1.0 << QChar('0');
    QTest::newRow("NLR, Lymph# not valid") << 27 << 3.12 << 1.8 << flagsWith({{1, '0'}}) << -1.0 << QChar('0');
    // Validity is decided by the state alone: a -1 marked valid is calculated with, -1 × 30 / 100
    // = -0.3.
    QTest::newRow("valid -1 enters the formula") << 1 << -1.0 << 30.0 << all << -0.3 << QChar('2');

    // Not derived: nothing changes (out keeps its value).
    QTest::newRow("measured Lymph%") << 7 << 6.0 << 30.0 << flagsWith({{7, '1'}}) << 123.0 << QChar('1');
    // No state is expected here, as the text has no position 29 and the test skips that check.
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

    // calcPara() changes the state text in place, so a copy is needed to prove that the other
    // positions stayed the same.
    const QString before = flags;
    // 123 is no expected outcome of a formula in the rows, so finding it afterwards shows that
    // nothing was written.
    double result = 123.0;
    CalcParameter::calcPara(x, y, result, index, flags);
    QVERIFY2(near(result, out), qPrintable(QString::number(result, 'g', 17)));
    // Index 29 lies past the text, and reading the character there would be out of range.
    if (index < flags.size())
        QCOMPARE(flags.at(index), state);
    // The state of the computed parameter may change, but its inputs and all other parameters must
    // keep theirs.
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
    // Had the ratios been taken from these old counts, NLR would come out as 9.9 / 9.9 = 1 instead
    // of 3.12 / 1.8 = 1.733. The counts therefore have to be computed before the ratios.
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
    // Lymph# loses its input first, and NLR and PLR then find Lymph# not valid within the same
    // pass. The -1 spreads over two levels in one call.
    CalcParameter::calcAllParas(p);
    for (int index : {PARA_LYMPH_NUM, PARA_NLR, PARA_PLR}) {
        QCOMPARE(p.Values[index], -1.0);
        QVERIFY(!CalcParameter::isValid(p.ValueFlag, index));
    }
    // Neut# needs WBC and Neut%, neither of which was touched, so a missing lymphocyte percentage
    // must not affect it.
    QVERIFY(CalcParameter::isValid(p.ValueFlag, PARA_NEUT_NUM));
}

// The save of an operator's edit: detect, mark, recompute, carry the marks.
void TestSemantics::editedResultRecomputes()
{
    // Kept constant as the reference for the comparison. The last check of the test makes sure
    // that marking the copy did not reach it.
    const SampleParameter stored = normalResult();
    SampleParameter edited = stored;
    edited.Values[PARA_WBC] = 8.0;

    // The result is true for equal parameters. With false as last argument the call is a pure
    // question, useful for asking whether there is anything to save.
    QVERIFY(!CalcParameter::compareParameters(stored, edited, false));
    QCOMPARE(edited.ValueFlag, stored.ValueFlag); // detection marks nothing
    QVERIFY(!CalcParameter::compareParameters(stored, edited, true));
    QVERIFY(CalcParameter::anyEdited(edited.ValueFlag));
    // Recalculation comes before carrying the marks: calcAllParas() sets values and valid bits,
    // and updateEditStates() then rebuilds the edit marks of derived parameters from those of
    // their inputs.
    CalcParameter::calcAllParas(edited);
    CalcParameter::updateEditStates(edited.ValueFlag);

    // WBC 8.0 with Lymph% 30 gives 2.4, and with Neut% 52 gives 4.16.
    QVERIFY(near(edited.Values[PARA_LYMPH_NUM], 2.4));
    QVERIFY(near(edited.Values[PARA_NEUT_NUM], 4.16));
    QVERIFY(near(edited.Values[PARA_NLR], 4.16 / 2.4));
    QVERIFY(near(edited.Values[PARA_PLR], 250.0 / 2.4));
    // Marks follow the inputs, not the change in value. NLR is 4.16 / 2.4 = 1.733, the same as
    // before the edit, yet it is marked because both of its counts depend on the edited WBC.
    QCOMPARE(edited.ValueFlag,
        flagsWith({{0, '3'}, {1, '3'}, {2, '3'}, {3, '3'}, {4, '3'}, {5, '3'}, {6, '3'}, {27, '3'}, {28, '3'}}));
    QVERIFY(!CalcParameter::anyEdited(stored.ValueFlag));
}

// Loading a stored result: an unedited one keeps the analyzer's derived values
// and gains NLR and PLR; an edited one has them all recomputed and marked.
void TestSemantics::storedResultDerivation()
{
    SampleParameter unedited = normalResult();
    // WBC and Lymph% would give 1.8, so a 2.0 that survives the call proves that the received
    // count was kept.
    unedited.Values[PARA_LYMPH_NUM] = 2.0; // as received, not recomputed
    unedited.Values[PARA_NLR] = -1.0;
    CalcParameter::deriveStoredResult(unedited);
    QVERIFY(near(unedited.Values[PARA_LYMPH_NUM], 2.0));
    // NLR is taken from the counts as stored, 3.12 / 2.0 = 1.56, so it agrees with what the result
    // shows and not with a recalculated Lymph#.
    QVERIFY(near(unedited.Values[PARA_NLR], unedited.Values[PARA_NEUT_NUM] / 2.0));
    QVERIFY(near(unedited.Values[PARA_PLR], 250.0 / 2.0));
    QVERIFY(!CalcParameter::anyEdited(unedited.ValueFlag));

    SampleParameter edited = normalResult();
    edited.Values[PARA_WBC] = 8.0;
    // This mark is what switches deriveStoredResult() to a full recalculation. Without it the
    // changed WBC would leave Lymph# at 1.8.
    CalcParameter::setState(edited.ValueFlag, true, true, PARA_WBC);
    CalcParameter::deriveStoredResult(edited);
    QVERIFY(near(edited.Values[PARA_LYMPH_NUM], 2.4));
    QVERIFY(near(edited.Values[PARA_NLR], 4.16 / 2.4));
    // NLR has no edited input of its own, as WBC reaches it through the counts. The mark has to be
    // passed on by way of Lymph# and Neut#.
    QVERIFY(CalcParameter::isEdited(edited.ValueFlag, PARA_NLR));
}

void TestSemantics::updateEditStates_data()
{
    QTest::addColumn<QList<int>>("editedInputs");
    QTest::addColumn<QList<int>>("editedDerived");

    QTest::newRow("none") << QList<int> {} << QList<int> {};
    // HGB goes into MCH (17) and MCHC (18), and no further value depends on those two.
    QTest::newRow("HGB") << QList<int> {14} << QList<int> {17, 18};
    // WBC marks the six absolute counts and, through Lymph# and Neut#, also NLR (27) and PLR (28).
    QTest::newRow("WBC") << QList<int> {0} << QList<int> {1, 2, 3, 4, 5, 6, 27, 28};
    // Lymph# feeds both ratios, whereas Neut# in the next row feeds NLR alone.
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
    // Inputs start as valid and unedited, so each expected mark can be traced to the inputs named
    // by the row.
    QString flags = flagsWith({});
    // Even list positions get '1' and odd ones '3'. Every derived parameter thus starts with an
    // edit mark that has to be justified anew, and the valid bits form a pattern that would show
    // an overwrite.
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
    // Measured parameters are the source of the marks and must come through unchanged, edited or
    // not.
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
    // True when both values look the same to the operator: they are compared as rounded to the
    // decimals of the base unit, not as stored.
    QTest::addColumn<bool>("equal");
    QTest::addColumn<char>("secondAfter");

    // 5.1249 rounds to 5.12, so the two count as equal and the second state keeps its '2'.
    QTest::newRow("WBC equal at 2 decimals") << 0 << 5.12 << 5.1249 << '2' << '2' << true << true << '2';
    QTest::newRow("WBC differs, marked") << 0 << 5.12 << 5.13 << '2' << '2' << true << false << '3';
    QTest::newRow("WBC differs, unmarked") << 0 << 5.12 << 5.13 << '2' << '2' << false << false << '2';
    // HGB has no decimals in g/L: 135.2 and 134.8 both show as 135. An absolute tolerance could
    // not replace the rounding, as the next row shows.
    QTest::newRow("HGB equal at 0 decimals") << 14 << 135.2 << 134.8 << '2' << '2' << true << true << '2';
    // A difference of just 0.002 counts here, because 4.524 shows as 4.52 and 4.526 as 4.53.
    QTest::newRow("RBC 4.524 vs 4.526") << 13 << 4.524 << 4.526 << '2' << '2' << true << false << '3';
    QTest::newRow("PCT equal at 3 decimals") << 24 << 0.2504 << 0.2496 << '2' << '2' << true << true << '2';
    // Equal numbers still differ when one of them is not valid. The mark adds the edited bit and
    // leaves the valid bit alone, so '0' becomes '1'.
    QTest::newRow("valid vs invalid") << 0 << 5.0 << 5.0 << '2' << '0' << true << false << '1';
    QTest::newRow("invalid vs valid") << 0 << 5.0 << 5.0 << '1' << '2' << true << false << '3';
    // With neither value valid there is nothing to compare, so 5 and 9 count as equal. The edit
    // mark already present is not removed.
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

    // The first state text is the reference and is not changed. Marks go into the second one.
    const QString firstFlags = flagsWith({{index, firstState}});
    QString secondFlags = flagsWith({{index, secondState}});
    QCOMPARE(CalcParameter::compareValue(first, second, index, firstFlags, secondFlags, markEdited), equal);
    // Comparing the whole text also shows that no position other than the index was marked.
    QCOMPARE(secondFlags, flagsWith({{index, secondAfter}}));
}

void TestSemantics::compareParametersMarksEveryDifference()
{
    const SampleParameter first = normalResult();
    SampleParameter second = first;
    second.Values[PARA_WBC] = 6.5;
    second.Values[PARA_PLT] = 251.0;
    second.Values[PARA_MCV] = 1.0; // derived values are never compared

    // Copied before the marking call, so the question without marks runs on the same differences.
    SampleParameter unmarked = second;
    QVERIFY(!CalcParameter::compareParameters(first, unmarked, false));
    QCOMPARE(unmarked.ValueFlag, first.ValueFlag);

    QVERIFY(!CalcParameter::compareParameters(first, second, true));
    // Both WBC and PLT carry a mark: the comparison has to go on after the first difference, or
    // later edits would be saved without one. MCV at position 16 stays unmarked.
    QCOMPARE(second.ValueFlag, flagsWith({{0, '3'}, {21, '3'}}));

    SampleParameter same = first;
    // A difference in a derived value alone is no edit, so the results count as equal and no mark
    // is set.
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
    // The factor is 10 to the power of the decimals for 0 to 3. Other numbers fall back to 1,
    // which rounds to whole numbers.
    QCOMPARE(CalcParameter::decimalFactor(4), 1);
}

// ---------------------------------------------------------------------------
// Units and display formats

void TestSemantics::initTestCase()
{
    // One settings object for the whole run: its scalar settings are written
    // to the settings file, which is slow, so only the tests that change them
    // write, and cleanup() restores them.
    m_dir = std::make_unique<TestProgramDir>();
    // A failed check leaves this function at once, before the settings object is created.
    QVERIFY(m_dir->isValid());
    // Created after the directory and, in cleanupTestCase(), released before it.
    m_settings = std::make_unique<SettingInterface>();
    // The settings file's defaults: symbols "H" and "L", thresholds 4, 3.5
    // and 100, the reference-group priority on.
    m_defaultAuxi = SettingFile::readAuxiSetting();
    m_defaultThresholds = SettingFile::readFlagWarningEdit();
    // The rows of pancytopenia_data() that give no thresholds are built on 4, 3.5 and 100. A
    // different default is reported here, not as a puzzling failure there.
    QCOMPARE(m_defaultThresholds.Plt, QString("100"));
    // Brings the settings object to the same scalar values that cleanup() restores, so the first
    // test starts like all later ones.
    restoreScalars();
}

void TestSemantics::init()
{
    // Unit choices made with setUnit() end here, which is why tests never set them back. The same
    // holds for rules, groups and custom parameters.
    m_settings->setParaUnits(defaultParaUnits());
    m_settings->setFlagWarnings(defaultRules());
    // Tests that need groups load their own. With none cached, the others cannot depend on a range
    // by accident.
    m_settings->setRefGroups({});
    m_settings->setCustomParas({});
}

// Qt Test calls this after a failed test as well, so a test that stops halfway does not spoil the
// next one.
void TestSemantics::cleanup()
{
    if (m_scalarsChanged)
        restoreScalars();
}

void TestSemantics::cleanupTestCase()
{
    // The settings object goes first, so that it never outlives the directory made for it.
    m_settings.reset();
    m_dir.reset();
}

void TestSemantics::restoreScalars()
{
    QVERIFY(m_settings->setAuxiSetting(m_defaultAuxi));
    QVERIFY(m_settings->setFlagWarningEdit(m_defaultThresholds));
    // Unlike the two settings above, this default is written as a fixed value and not read from
    // the file at the start.
    QVERIFY(m_settings->setPriorityMatchCustom(true));
    // Reached only when all three writes succeeded. A failed QVERIFY returns earlier, the mark
    // stays set, and the next cleanup() tries again.
    m_scalarsChanged = false;
}

void TestSemantics::setUnit(int index, int choice)
{
    m_settings->setUnitIndex(index, choice);
    // Reading the choice back proves that a position beyond the list is stored as given, which the
    // fallback tests need. A failure here leaves this helper but not the calling test, which runs
    // on and is still reported as failed.
    QCOMPARE(m_settings->unitIndex(index), choice);
}

void TestSemantics::setAuxi(const AuxiSettingInfo &auxi)
{
    // Set before the write, so the defaults are restored even if the write goes only halfway.
    m_scalarsChanged = true;
    m_settings->setAuxiSetting(auxi);
}

void TestSemantics::setShowEditFlag(bool show)
{
    // Starts from the settings in force, so symbols and colors that a test has already changed are
    // kept.
    AuxiSettingInfo auxi = m_settings->auxiSetting();
    auxi.ShowResultEditFlag = show;
    setAuxi(auxi);
}

void TestSemantics::formatValue_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("choice");
    QTest::addColumn<double>("value");
    QTest::addColumn<char>("state");
    QTest::addColumn<QString>("text");

    struct Row
    {
        const char *name;
        int index, choice;
        double value;
        const char *text;
    };
    // The text is the value times the factor of the unit, rounded to its decimals. HGB 135 in
    // mmol/L is 135 × 0.06181 = 8.34, shown as 8.3, and PLCR 25.55 as a fraction is 0.2555, shown
    // as 0.256. A choice beyond the list has factor 0 and no decimals, which gives "0".
    const Row rows[] = {
        {"WBC 10^9/L", 0, 0, 6.5, "6.50"},
        {"WBC 10^3/uL", 0, 1, 6.5, "6.5"},
        {"WBC 10^2/uL", 0, 2, 6.5, "65"},
        {"WBC /nL", 0, 3, 6.5, "6.5"},
        {"Neut# 10^2/uL rounds", 6, 2, 3.14, "31"},
        {"Lymph% %", 7, 0, 30.0, "30.0"},
        {"Lymph% fraction", 7, 1, 30.0, "0.300"},
        {"PLCR fraction", 26, 1, 25.55, "0.256"},
        {"RBC 10^12/L", 13, 0, 4.52, "4.52"},
        {"RBC 10^6/uL", 13, 1, 4.52, "4.52"},
        {"RBC 10^4/uL", 13, 2, 4.52, "452"},
        {"RBC /pL", 13, 3, 4.52, "4.52"},
        {"HGB g/L", 14, 0, 135.0, "135"},
        {"HGB g/dL", 14, 1, 135.0, "13.5"},
        {"HGB mmol/L", 14, 2, 135.0, "8.3"},
        {"HCT %", 15, 0, 42.0, "42.0"},
        {"HCT L/L", 15, 1, 42.0, "0.420"},
        {"HCT fraction", 15, 2, 42.0, "0.420"},
        {"MCV fL", 16, 0, 93.33, "93.3"},
        {"MCV um^3", 16, 1, 93.33, "93.3"},
        {"MCH pg", 17, 0, 30.0, "30.0"},
        {"MCH fmol", 17, 1, 30.0, "1.87"},
        {"MCH amol", 17, 2, 30.0, "187"},
        {"MCHC g/L", 18, 0, 333.3, "333"},
        {"MCHC g/dL", 18, 1, 333.3, "33.3"},
        {"MCHC mmol/L", 18, 2, 333.0, "206.4"},
        {"RDW-CV %", 19, 0, 13.04, "13.0"},
        {"RDW-SD fL", 20, 0, 42.06, "42.1"},
        {"RDW-SD um^3", 20, 1, 42.06, "42.1"},
        {"PLT 10^9/L", 21, 0, 250.4, "250"},
        {"PLT 10^3/uL", 21, 1, 250.4, "250"},
        {"PLT 10^4/uL", 21, 2, 250.4, "25.0"},
        {"PLT /nL", 21, 3, 250.4, "250"},
        {"MPV fL", 22, 0, 10.04, "10.0"},
        {"MPV um^3", 22, 1, 10.04, "10.0"},
        {"PDW", 23, 0, 16.04, "16.0"},
        {"PCT %", 24, 0, 0.2504, "0.250"},
        {"PCT mL/L", 24, 1, 0.2504, "2.50"},
        {"PLCC 10^4/uL", 25, 2, 75.0, "7.5"},
        {"NLR", 27, 0, 1.7333, "1.73"},
        {"PLR", 28, 0, 138.888, "138.89"},
        {"unit choice beyond the list", 0, 7, 6.5, "0"},
    };
    // These rows test scaling and rounding, so each value is valid. The states have rows of their
    // own below.
    for (const Row &row : rows)
        QTest::newRow(row.name) << row.index << row.choice << row.value << '2' << QString(row.text);

    // State '0' would hide a standard value, but research values have no state character and are
    // shown regardless.
    QTest::newRow("*ALY# 10^9/L") << 29 << 0 << 0.123 << '0' << "0.12";
    QTest::newRow("*ALY# 10^2/uL") << 29 << 2 << 0.123 << '0' << "1";
    QTest::newRow("*ALY% fraction") << 30 << 1 << 1.5 << '0' << "0.015";
    // The research ratio has one decimal, while the standard NLR above shows 1.7333 as 1.73.
    QTest::newRow("*NLR one decimal") << 41 << 0 << 1.73 << '0' << "1.7";
    QTest::newRow("*GKI") << 54 << 0 << 3.0 << '0' << "3.0";
    QTest::newRow("state 0 hides") << 0 << 0 << 6.5 << '0' << kNoValue;
    // An edit mark alone does not make a value visible. It needs the valid bit, as in state '3'.
    QTest::newRow("state 1 hides") << 0 << 0 << 6.5 << '1' << kNoValue;
    QTest::newRow("state 3 shows") << 0 << 0 << 6.5 << '3' << "6.50";
    QTest::newRow("no value") << 0 << 0 << -1.0 << '2' << kNoValue;
    // No value is recognized with a small tolerance, since -1 may come back from storage or
    // arithmetic slightly off.
    QTest::newRow("no value, nearly -1") << 0 << 0 << -0.9999999999999 << '2' << kNoValue;
    QTest::newRow("research no value") << 29 << 0 << -1.0 << '2' << kNoValue;
    // Other negative numbers are not taken for a missing value and are shown as they are, so the
    // tolerance around -1 has to stay narrow.
    QTest::newRow("not -1") << 0 << 0 << -0.99 << '2' << "-0.99";
}

void TestSemantics::formatValue()
{
    QFETCH(int, index);
    QFETCH(int, choice);
    QFETCH(double, value);
    QFETCH(char, state);
    QFETCH(QString, text);

    setUnit(index, choice);
    // The state character sits at index; research indexes have none.
    const QString flags = index < STANDARD_PARA_COUNT ? flagsWith({{index, state}}) : flagsWith({}, state);
    QCOMPARE(m_settings->formatValue(index, value, flags), text);
}

void TestSemantics::catalogueLists_data()
{
    // The lists belong together by position: entry n of names, factors, formats and decimals
    // describes unit choice n. Removing or reordering an entry in one of them would pair units
    // with foreign factors.
    QTest::addColumn<int>("index");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QVector<double>>("factors");
    QTest::addColumn<QStringList>("formats");
    QTest::addColumn<QVector<int>>("decimals");

    const QStringList countNames = {"10^9/L", "10^3/uL", "10^2/uL", "/nL"};
    // Factors convert from the base unit, which comes first and has factor 1. A WBC of 6.5 ×
    // 10^9/L is 65 in 10^2/uL.
    const QVector<double> countFactors = {1.0, 1.0, 10.0, 1.0};
    const QStringList countFormats = {"***.**", "***.*", "****", "***.*"};
    const QVector<int> countDecimals = {2, 1, 0, 1};
    QTest::newRow("WBC") << 0 << countNames << countFactors << countFormats << countDecimals;
    QTest::newRow("Neut#") << 6 << countNames << countFactors << countFormats << countDecimals;
    QTest::newRow("*Lip#") << 39 << countNames << countFactors << countFormats << countDecimals;

    // The second choice is the plain fraction. Its name is empty, so a blank unit name is a real
    // catalogue entry, which toBaseUnit() has to treat with care.
    const QStringList percentNames = {"%", ""};
    const QVector<double> percentFactors = {1.0, 0.01};
    const QStringList percentFormats = {"***.*", "*.***"};
    const QVector<int> percentDecimals = {1, 3};
    QTest::newRow("Lymph%") << 7 << percentNames << percentFactors << percentFormats << percentDecimals;
    QTest::newRow("RDW-CV") << 19 << percentNames << percentFactors << percentFormats << percentDecimals;
    QTest::newRow("PLCR") << 26 << percentNames << percentFactors << percentFormats << percentDecimals;
    QTest::newRow("*Lip%") << 40 << percentNames << percentFactors << percentFormats << percentDecimals;

    QTest::newRow("RBC") << 13 << QStringList {"10^12/L", "10^6/uL", "10^4/uL", "/pL"}
                         << QVector<double> {1.0, 1.0, 100.0, 1.0} << QStringList {"*.**", "*.**", "***", "*.**"}
                         << QVector<int> {2, 2, 0, 2};
    QTest::newRow("HGB") << 14 << QStringList {"g/L", "g/dL", "mmol/L"} << QVector<double> {1.0, 0.1, 0.06181}
                         << QStringList {"***", "**.*", "**.*"} << QVector<int> {0, 1, 1};
    QTest::newRow("HCT") << 15 << QStringList {"%", "L/L", ""} << QVector<double> {1.0, 0.01, 0.01}
                         << QStringList {"**.*", "*.***", "*.***"} << QVector<int> {1, 3, 3};
    QTest::newRow("MCV") << 16 << QStringList {"fL", "um^3"} << QVector<double> {1.0, 1.0}
                         << QStringList {"***.*", "***.*"} << QVector<int> {1, 1};
    QTest::newRow("RDW-SD") << 20 << QStringList {"fL", "um^3"} << QVector<double> {1.0, 1.0}
                            << QStringList {"***.*", "***.*"} << QVector<int> {1, 1};
    // The format limits the whole digits and differs by unit: 30 pg is 186.6 amol, so that unit
    // has four places and no decimals.
    QTest::newRow("MCH") << 17 << QStringList {"pg", "fmol", "amol"} << QVector<double> {1.0, 0.0622, 6.22}
                         << QStringList {"***.*", "**.**", "****"} << QVector<int> {1, 2, 0};
    QTest::newRow("MCHC") << 18 << QStringList {"g/L", "g/dL", "mmol/L"} << QVector<double> {1.0, 0.1, 0.6199}
                          << QStringList {"****", "***.*", "***.*"} << QVector<int> {0, 1, 1};
    QTest::newRow("PLCC") << 25 << QStringList {"10^9/L", "10^3/uL", "10^4/uL", "/nL"}
                          << QVector<double> {1.0, 1.0, 0.1, 1.0} << QStringList {"****", "****", "***.*", "****"}
                          << QVector<int> {0, 0, 1, 0};
    QTest::newRow("MPV") << 22 << QStringList {"fL", "um^3"} << QVector<double> {1.0, 1.0}
                         << QStringList {"**.*", "**.*"} << QVector<int> {1, 1};
    QTest::newRow("PDW") << 23 << QStringList {""} << QVector<double> {1.0} << QStringList {"**.*"} << QVector<int> {1};
    QTest::newRow("PCT") << 24 << QStringList {"%", "mL/L"} << QVector<double> {1.0, 10.0}
                         << QStringList {"*.***", "**.**"} << QVector<int> {3, 2};
    QTest::newRow("PLR") << 28 << QStringList {""} << QVector<double> {1.0} << QStringList {"***.**"}
                         << QVector<int> {2};
    // The digits shown follow from the decimals, not from the format text: a value of 3 appears as
    // 3.0.
    QTest::newRow("*GKI") << 54 << QStringList {""} << QVector<double> {1.0} << QStringList {"***.**"}
                          << QVector<int> {1};
    // An index outside the catalogue has no units, but its decimals fall back to the list used for
    // counts, so a caller cannot rely on the lists having equal lengths there.
    QTest::newRow("55") << 55 << QStringList() << QVector<double>() << QStringList() << countDecimals;
    QTest::newRow("-1") << -1 << QStringList() << QVector<double>() << QStringList() << countDecimals;
}

void TestSemantics::catalogueLists()
{
    QFETCH(int, index);
    QFETCH(QStringList, names);
    QFETCH(QVector<double>, factors);
    QFETCH(QStringList, formats);
    QFETCH(QVector<int>, decimals);

    QCOMPARE(SettingInterface::unitNames(index), names);
    QCOMPARE(SettingInterface::unitFactors(index), factors);
    QCOMPARE(SettingInterface::unitFormats(index), formats);
    QCOMPARE(SettingInterface::unitDecimals(index), decimals);
    // One input pattern per entry of decimals, also for an index outside the catalogue.
    QCOMPARE(SettingInterface::unitRegExps(index).size(), decimals.size());
    for (const QString &pattern : SettingInterface::unitRegExps(index))
        QVERIFY2(QRegExp(pattern).isValid(), qPrintable(pattern));
}

void TestSemantics::unitInUseFallbacks()
{
    const QString countPattern8 = "^[0-9]{0,3}(\\.[0-9]{,2})?$";
    // The input patterns fall back to those of the counts too, in step with the decimals in
    // catalogueLists_data().
    QCOMPARE(SettingInterface::unitRegExps(55),
        QStringList({countPattern8, "^[0-9]{0,3}(\\.[0-9]{0,1})?$", "^\\d{0,4}$", "^[0-9]{0,3}(\\.[0-9]{0,1})?$"}));
    // The two entries are the lowest and highest value of the parameter in its base unit.
    QCOMPARE(SettingInterface::valueRange(24), QVector<double>({0.0, 0.9999}));
    QCOMPARE(SettingInterface::valueRange(19), QVector<double>({0.0, 999.9}));
    QCOMPARE(SettingInterface::valueRange(20), QVector<double>({0.0, 99.9}));
    QCOMPARE(SettingInterface::valueRange(18), QVector<double>({0.0, 9999.0}));
    // An unknown index gives an empty list, so a caller has to check before it takes the second
    // entry.
    QCOMPARE(SettingInterface::valueRange(55), QVector<double>());

    // A choice beyond the parameter's lists.
    setUnit(PARA_HGB, 3);
    // HGB has three units, so choice 3 is the first one past the end. Name and format come back
    // null and the factor is 0, which a caller must not divide by.
    QVERIFY(m_settings->currentUnit(PARA_HGB).isNull());
    QVERIFY(m_settings->currentFormat(PARA_HGB).isNull());
    QCOMPARE(m_settings->currentFactor(PARA_HGB), 0.0);
    QCOMPARE(m_settings->currentDecimals(PARA_HGB), 0);
    // Taken from the first unit of the parameter, so it does not depend on the choice and stays
    // usable when the choice is out of range.
    QCOMPARE(m_settings->baseDecimals(PARA_HGB), 0);
    // With no unit to take a pattern from, a general number pattern is used. Going back to choice
    // 1 below brings the one for g/dL.
    QCOMPARE(m_settings->currentRegExp(PARA_HGB), QString("^(0|[1-9][0-9][0-9]?)(\\.[\\d]{1,3})$"));
    setUnit(PARA_HGB, 1);
    QCOMPARE(m_settings->currentRegExp(PARA_HGB), QString("^[0-9]{0,2}(\\.[0-9]{0,1})?$"));

    // The unit is passed as an argument, so the answer does not depend on which unit is in use.
    const ParaDisplayInfo amol = SettingInterface::paraDisplayInfoByUnit(PARA_MCH, 2);
    QCOMPARE(amol.ParaIndex, int(PARA_MCH));
    QCOMPARE(amol.Name, QString("MCH"));
    QCOMPARE(amol.Unit, QString("amol"));
    QCOMPARE(amol.Format, QString("****"));
    QCOMPARE(amol.Decimals, 0);
    QCOMPARE(amol.Factor, 6.22);
    // One past the last MCH unit behaves like an out-of-range choice in the settings: null unit
    // and factor 0.
    const ParaDisplayInfo beyond = SettingInterface::paraDisplayInfoByUnit(PARA_MCH, 3);
    QVERIFY(beyond.Unit.isNull());
    QCOMPARE(beyond.Factor, 0.0);

    // A parameter without a cached unit row shows in its first unit.
    QVector<ParaUnitInfo> units = m_settings->paraUnits();
    // This row sits at index 16 and is cut off by the resize that follows, so the hidden MCV
    // cannot affect the count of shown parameters below.
    units[PARA_MCV].IsShow = false;
    units.resize(PARA_RBC);
    m_settings->setParaUnits(units);
    // Rows 0 to 12 are left, and all 13 are shown. A parameter that has lost its row is not listed
    // as shown, although its values can still be formatted.
    QCOMPARE(m_settings->shownParaIds().size(), int(PARA_RBC));
    // Earlier in this test HGB was set to choice 1. With its row gone, the choice falls back to 0
    // and name, format, factor and pattern all follow it to g/L.
    QCOMPARE(m_settings->unitIndex(PARA_HGB), 0);
    QCOMPARE(m_settings->currentUnit(PARA_HGB), QString("g/L"));
    QCOMPARE(m_settings->currentFormat(PARA_HGB), QString("***"));
    QCOMPARE(m_settings->currentFactor(PARA_HGB), 1.0);
    QCOMPARE(m_settings->baseDecimals(PARA_HGB), 0);
    QCOMPARE(m_settings->currentRegExp(PARA_HGB), QString("^\\d{0,3}$"));
    QCOMPARE(m_settings->baseDecimals(PARA_WBC), 2);
    QCOMPARE(m_settings->paraDisplayInfo(PARA_WBC).Unit, QString("10^9/L"));

    units[PARA_LYMPH_NUM].IsShow = false;
    m_settings->setParaUnits(units);
    // Hiding one row takes that parameter out of the list and leaves the others in it.
    QVERIFY(!m_settings->shownParaIds().contains(PARA_LYMPH_NUM));
    QVERIFY(m_settings->shownParaIds().contains(PARA_WBC));
}

void TestSemantics::missingUnitRows_data()
{
    QTest::addColumn<QList<int>>("dropped"); // ParaIDs without a row
    // An empty list does not mean that nothing is dropped: the test then clears all rows.
    QTest::newRow("table could not be read") << QList<int>();
    // RBC is in the middle, so each later row moves up by one position. Code that used the
    // position as the parameter index would show HGB with the settings of HCT.
    QTest::newRow("RBC's row missing") << QList<int> {PARA_RBC};
    QTest::newRow("last rows missing") << QList<int> {PARA_RBC, PARA_HGB, PARA_HCT, PARA_GKI};
}

void TestSemantics::missingUnitRows()
{
    QFETCH(QList<int>, dropped);

    // HGB in g/dL and RBC in 10^12/L where they have a row; the rows after a
    // missing one keep their own parameter.
    QVector<ParaUnitInfo> units;
    // Each row is a copy, so changing its unit here affects just the list being built.
    for (ParaUnitInfo unit : defaultParaUnits()) {
        if (unit.ParaID == PARA_HGB)
            unit.CurrentIndex = 1;
        if (!dropped.contains(unit.ParaID))
            units << unit;
    }
    if (dropped.isEmpty())
        units.clear();
    m_settings->setParaUnits(units);
    // Captured by reference, so it answers for the list as given to the settings, including the
    // case where it was cleared.
    auto hasRow = [&units](int index) {
        return std::any_of(units.cbegin(), units.cend(), [index](const ParaUnitInfo &u) { return u.ParaID == index; });
    };

    SampleParameter result = normalResult();
    result.Values[PARA_RBC] = 4.5;
    result.Values[PARA_HGB] = 80.0;
    const QString flags = result.ValueFlag;
    // "4.50" holds with or without a row, because the choice in the row and the fallback are both
    // the first unit.
    QCOMPARE(m_settings->formatValue(PARA_RBC, 4.5, flags), QString("4.50"));
    // With its row HGB is shown in g/dL, 80 × 0.1 = 8.0. Without one it falls back to g/L and no
    // decimals.
    QCOMPARE(m_settings->formatValue(PARA_HGB, 80.0, flags), QString(hasRow(PARA_HGB) ? "8.0" : "80"));
    QCOMPARE(m_settings->formatValue(PARA_HCT, 42.0, flags), QString("42.0"));
    QCOMPARE(m_settings->formatValue(PARA_GKI, 3.0, flags), QString("3.0"));
    // HGB 80 g/L is below the anemia threshold in any unit.
    QVERIFY(m_settings->evaluateFlagWarnings(result).at(1).contains("Anemia"));
}

void TestSemantics::toBaseUnit_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QStringList>("units");
    // Counts only when the unit list is empty. Otherwise the name at the parameter's index
    // decides.
    QTest::addColumn<int>("choice"); // the unit in use
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("base");

    const QStringList none;
    // Conversion divides by the factor of the named unit: 65 / 10 = 6.5.
    QTest::newRow("WBC 10^2/uL") << 0 << QStringList {"10^2/uL"} << 0 << 65.0 << 6.5;
    // The unit in use is 10^2/uL here, but the value was received in the base unit. Following the
    // choice would turn 6.5 into 0.65.
    QTest::newRow("WBC base unit") << 0 << QStringList {"10^9/L"} << 2 << 6.5 << 6.5;
    QTest::newRow("HGB g/dL") << 14 << repeated(15, "g/dL") << 0 << 13.5 << 135.0;
    QTest::newRow("HGB mmol/L") << 14 << repeated(15, "mmol/L") << 0 << 8.3 << 8.3 / 0.06181;
    QTest::newRow("HCT L/L") << 15 << repeated(16, "L/L") << 0 << 0.42 << 42.0;
    QTest::newRow("Lymph% received as %") << 7 << repeated(8, "%") << 0 << 30.0 << 30.0;
    // The catalogue has an entry with an empty name and factor 0.01. A blank name received from
    // outside must not be matched to it, or 30 % would become 3000.
    QTest::newRow("Lymph% without a unit name") << 7 << repeated(8, "") << 0 << 30.0 << 30.0;
    QTest::newRow("HCT without a unit name") << 15 << repeated(16, "") << 0 << 42.0 << 42.0;
    // A name that the parameter does not have leaves the value as it is. Matching is exact, so the
    // next row with a small l is unknown as well.
    QTest::newRow("unknown unit") << 0 << QStringList {"mg"} << 0 << 65.0 << 65.0;
    QTest::newRow("unit names are case-sensitive") << 0 << QStringList {"10^2/ul"} << 0 << 65.0 << 65.0;
    // The list has an entry for WBC only, and RBC at index 13 must not borrow it.
    QTest::newRow("index beyond the list") << 13 << QStringList {"10^2/uL"} << 0 << 452.0 << 452.0;
    // -1 is a marker, not a quantity. Divided by 10 it would become -0.1 and pass for a real
    // value.
    QTest::newRow("no value stays") << 0 << QStringList {"10^2/uL"} << 0 << -1.0 << -1.0;
    QTest::newRow("fraction, no value stays") << 7 << repeated(8, "") << 0 << -1.0 << -1.0;
    // An empty list means that an operator typed the value, so the unit in use applies: 65 / 10 =
    // 6.5.
    QTest::newRow("typed in the unit in use") << 0 << none << 2 << 65.0 << 6.5;
    QTest::newRow("typed HGB in g/dL") << 14 << none << 1 << 13.5 << 135.0;
    QTest::newRow("typed in the base unit") << 0 << none << 0 << 6.5 << 6.5;
    QTest::newRow("typed, no value stays") << 0 << none << 2 << -1.0 << -1.0;
    // The factor for such a choice is 0, and dividing by it would not give a number. The value is
    // left alone.
    QTest::newRow("typed, unit beyond the list") << 0 << none << 7 << 6.5 << 6.5;
}

void TestSemantics::toBaseUnit()
{
    QFETCH(int, index);
    QFETCH(QStringList, units);
    QFETCH(int, choice);
    QFETCH(double, value);
    QFETCH(double, base);

    setUnit(index, choice);
    // Replaces the value in place, so nothing is left of the original for the message below.
    m_settings->toBaseUnit(index, value, units);
    QVERIFY2(near(value, base), qPrintable(QString::number(value, 'g', 17)));
}

void TestSemantics::displayedValueTypedBack()
{
    // Every unit choice of every parameter: a value shown in the choice and
    // typed back in it returns to the stored value within half a display step.
    const QString flags = flagsWith({});
    for (int index = 0; index < PARA_COUNT; ++index) {
        const QVector<double> factors = SettingInterface::unitFactors(index);
        for (int choice = 0; choice < factors.size(); ++choice) {
            setUnit(index, choice);
            // 37 percent of the highest value fits the range of each parameter and is rarely a
            // round number, so that rounding in the display has an effect.
            const double stored = SettingInterface::valueRange(index).at(1) * 0.37;
            double typed = m_settings->formatValue(index, stored, flags).toDouble();
            m_settings->toBaseUnit(index, typed, QStringList());
            // The step is counted in the unit shown and has to be brought back to the base unit.
            // For HGB in g/dL half a step is 0.05, and 0.05 / 0.1 allows 0.5 g/L. The small
            // addition covers floating-point error.
            const double halfStep = 0.5 / CalcParameter::decimalFactor(m_settings->currentDecimals(index));
            QVERIFY2(qAbs(typed - stored) <= halfStep / factors.at(choice) + 1e-9,
                qPrintable(QString("%1 choice %2: %3 -> %4").arg(index).arg(choice).arg(stored).arg(typed)));
        }
    }
}

void TestSemantics::resultToBaseUnits()
{
    // Received in other units; position i of ValueUnit is parameter i.
    QStringList units = repeated(STANDARD_PARA_COUNT, QString());
    units[PARA_WBC] = "10^2/uL";
    units[PARA_LYMPH_NUM] = "10^2/uL";
    units[PARA_HGB] = "g/dL";
    units[PARA_PLT] = "10^4/uL";
    SampleResultData result;
    result.Para.ValueUnit = units.join(',');
    result.Para.Values[PARA_WBC] = 65.0;
    // Missing although it has a unit with factor 10, so it must come through as -1 and not as
    // -0.1.
    result.Para.Values[PARA_LYMPH_NUM] = -1.0;
    result.Para.Values[PARA_LYMPH_PER] = 30.0;
    result.Para.Values[PARA_HGB] = 13.5;
    result.Para.Values[PARA_PLT] = 25.0;
    // Copied before the conversion, so the values not changed below are expected to stay exactly
    // as received.
    SampleResultData expected = result;
    expected.Para.Values[PARA_WBC] = 6.5;
    expected.Para.Values[PARA_HGB] = 135.0;
    expected.Para.Values[PARA_PLT] = 250.0;

    m_settings->resultToBaseUnits(result);
    for (int index = 0; index < STANDARD_PARA_COUNT; ++index)
        QVERIFY2(near(result.Para.Values[index], expected.Para.Values[index]), qPrintable(QString::number(index)));

    QcLjResultInfo run;
    // The copy brings the unit text along with values already converted. HGB 135 is still labelled
    // g/dL, so it is divided by 0.1 once more. Conversion is not repeatable and must run once per
    // received result.
    run.Result = expected;
    run.Result.Para.Values[PARA_WBC] = 65.0;
    m_settings->qcResultToBaseUnits(run);
    QVERIFY(near(run.Result.Para.Values[PARA_WBC], 6.5));
    QVERIFY(near(run.Result.Para.Values[PARA_HGB], 135.0 / 0.1));

    // An empty unit text converts nothing, whatever units are in use.
    setUnit(PARA_WBC, 2);
    // This differs from toBaseUnit() with an empty list, which assumes typed input and uses the
    // unit in use. A whole result without units is taken to be in base units already.
    SampleResultData plain;
    plain.Para.Values[PARA_WBC] = 65.0;
    plain.Para.Values[PARA_LYMPH_PER] = 30.0;
    m_settings->resultToBaseUnits(plain);
    QCOMPARE(plain.Para.Values[PARA_WBC], 65.0);
    QCOMPARE(plain.Para.Values[PARA_LYMPH_PER], 30.0);
}

// ---------------------------------------------------------------------------
// Flags, flag-warning rules and reference groups

void TestSemantics::flagTexts()
{
    // Codes run from 1 to 5: low, high, R, and R combined with low or high. Code 0 and numbers
    // beyond 5 give a null text.
    QVERIFY(m_settings->flagText(0).isNull());
    QCOMPARE(m_settings->flagText(1), QString("L"));
    QCOMPARE(m_settings->flagText(2), QString("H"));
    QCOMPARE(m_settings->flagText(3), QString("R"));
    QCOMPARE(m_settings->flagText(4), QString("RL"));
    QCOMPARE(m_settings->flagText(5), QString("RH"));
    QVERIFY(m_settings->flagText(6).isNull());

    QCOMPARE(m_settings->rangeFlagText(5, 4, 10, 1, 1), QString("R"));
    QCOMPARE(m_settings->rangeFlagText(3, 4, 10, 0, 1), QString("L"));
    // The position of the value against the limits gives the L or H part, and the last two
    // arguments decide about the R. 11 is above 10 and so H, the pair 2, 2 adds the R, and the
    // pair 2, 1 in the next check does not.
    QCOMPARE(m_settings->rangeFlagText(11, 4, 10, 2, 2), QString("RH"));
    QCOMPARE(m_settings->rangeFlagText(11, 4, 10, 2, 1), QString("H"));
    // A value equal to the high limit is still inside the range.
    QVERIFY(m_settings->rangeFlagText(10, 4, 10, 0, 0).isNull());

    AuxiSettingInfo auxi = m_settings->auxiSetting();
    auxi.HighWarningFlag = QStringLiteral("\u2191");
    auxi.LowWarningFlag = QStringLiteral("\u2193");
    setAuxi(auxi);
    // The symbols come from the settings at the time of the call, so a change takes effect without
    // a reload.
    QCOMPARE(m_settings->flagText(1), QString("\u2193"));
    QCOMPARE(m_settings->flagText(2), QString("\u2191"));

    const QString edited = flagsWith({{PARA_HGB, '3'}, {PARA_MCH, '1'}});
    // HGB is marked as edited, but the setting for showing the mark is off by default, and it has
    // the last word.
    QCOMPARE(m_settings->editFlagText(PARA_HGB, edited), QString(""));
    setShowEditFlag(true);
    QCOMPARE(m_settings->editFlagText(PARA_HGB, edited), QString("E"));
    // MCH is edited and not valid. The mark is shown all the same, since it depends on the edited
    // bit alone.
    QCOMPARE(m_settings->editFlagText(PARA_MCH, edited), QString("E"));
    QCOMPARE(m_settings->editFlagText(PARA_WBC, edited), QString(""));
    QCOMPARE(m_settings->editFlagText(29, edited), QString(""));
}

void TestSemantics::flagColors()
{
    // Set before the reload too, so that cleanup() writes the defaults back whatever
    // loadSettings() puts in place.
    m_scalarsChanged = true;
    m_settings->loadSettings(); // fills the symbol lists
    AuxiSettingInfo auxi = m_settings->auxiSetting();
    auxi.LowWarningText = QColor("#0000ff");
    auxi.LowWarningBackground = QColor("#ccccff");
    auxi.HighWarningText = QColor("#ff0000");
    auxi.HighWarningBackground = QColor("#ffcccc");
    setAuxi(auxi);

    // Lists the symbols that can mean low, not just the one in use. Colors can therefore be found
    // for a text written while another symbol was set.
    QCOMPARE(m_settings->flagSymbols(1), QStringList({"L", "\u2193"}));
    QCOMPARE(m_settings->flagSymbols(2), QStringList({"H", "\u2191"}));
    QVERIFY(m_settings->flagSymbols(3).isEmpty());

    QColor text;
    // The background is the return value, and the text color comes back through the second
    // argument. The arrow is recognized although "L" is the symbol in use.
    QCOMPARE(m_settings->flagColorsBySymbol("\u2193", text), QColor("#ccccff"));
    QCOMPARE(text, QColor("#0000ff"));
    QCOMPARE(m_settings->flagColorsBySymbol("H", text), QColor("#ffcccc"));
    QCOMPARE(text, QColor("#ff0000"));
    // A text that is no low or high symbol gives an invalid background, meaning none, and resets
    // the text color to dark grey, so no color of an earlier call remains.
    QVERIFY(!m_settings->flagColorsBySymbol("R", text).isValid());
    QCOMPARE(text, QColor("#333333"));
    QVERIFY(!m_settings->flagColorsBySymbol("h", text).isValid());
}

void TestSemantics::flagWarningThresholds_data()
{
    QTest::addColumn<int>("rule");
    QTest::addColumn<int>("choice"); // unit in use of the rule's parameter
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("fires");

    // Each rule on both sides of its threshold as displayed in the base unit:
    // a value that shows equal to the threshold does not fire, one display
    // step past it does.
    for (const FlagWarningInfo &rule : defaultRules()) {
        if (rule.ParaID < 0)
            continue;
        // One step is the smallest change visible in the base unit: 0.01 for WBC with two
        // decimals, 1 for HGB with none.
        const double step = 1.0 / CalcParameter::decimalFactor(UnitCatalog::decimals(rule.ParaID).first());
        const double towards = rule.IsUpper ? -1.0 : 1.0; // the side the rule fires on
        const QByteArray name = SettingInterface::flagWarningName(rule.ID).toUtf8();
        // 0.4 of a step rounds back to the threshold. For rule 0 with 2.5, a WBC of 2.496 shows as
        // 2.50 and does not fire, 2.49 fires, and 2.51 lies on the other side.
        QTest::newRow(name + ", shown equal") << rule.ID << 0 << rule.Value + towards * 0.4 * step << false;
        QTest::newRow(name + ", one step across") << rule.ID << 0 << rule.Value + towards * step << true;
        QTest::newRow(name + ", one step back") << rule.ID << 0 << rule.Value - towards * step << false;
    }
    // In another unit the display precision of that unit decides.
    QTest::newRow("Leucopenia in 10^2/uL, shown equal") << 0 << 2 << 2.46 << false;
    QTest::newRow("Leucopenia in 10^2/uL, below") << 0 << 2 << 2.44 << true;
    // In g/dL 89.6 becomes 8.96 and shows as 9.0, equal to the threshold of 90, while 89.4 shows
    // as 8.9 and fires. In g/L, 89.4 would show as 89 and fire as well, but 89.6 would show as 90.
    QTest::newRow("Anemia in g/dL, shown equal") << 14 << 1 << 89.6 << false;
    QTest::newRow("Anemia in g/dL, below") << 14 << 1 << 89.4 << true;
    // 600.4 is 60.04 in this unit and shows as 60.0, the threshold itself. 600.6 shows as 60.1 and
    // is above.
    QTest::newRow("Thrombocytosis in 10^4/uL, shown equal") << 17 << 2 << 600.4 << false;
    QTest::newRow("Thrombocytosis in 10^4/uL, above") << 17 << 2 << 600.6 << true;
}

void TestSemantics::flagWarningThresholds()
{
    QFETCH(int, rule);
    QFETCH(int, choice);
    QFETCH(double, value);
    QFETCH(bool, fires);

    const FlagWarningInfo info = defaultRules().at(rule);
    setUnit(info.ParaID, choice);
    // One valid value means that messages can only come from rules about this parameter.
    const QVector<QStringList> messages = m_settings->evaluateFlagWarnings(singleValue(info.ParaID, value));
    // There is one list per message group, present even when it is empty, so callers can use the
    // group number as index.
    QCOMPARE(messages.size(), 3);
    for (int category = 0; category < 3; ++category) {
        QStringList expected;
        // Also checks that the message appears in its own group and in no other.
        if (fires && category == info.FlagCategory)
            expected << SettingInterface::flagWarningName(rule);
        QCOMPARE(messages[category], expected);
    }
}

void TestSemantics::flagWarningsOnlyForValidValues()
{
    QCOMPARE(SettingInterface::flagWarningName(0), QString("Leucopenia"));
    QCOMPARE(SettingInterface::flagWarningName(17), QString("Thrombocytosis"));
    // Names exist for ids 0 to 17. Outside that range the answer is null, not an error.
    QVERIFY(SettingInterface::flagWarningName(18).isNull());
    QVERIFY(SettingInterface::flagWarningName(-1).isNull());

    SampleParameter result = normalResult();
    // The counts below are set by hand and calcAllParas() is not called again, since it would
    // overwrite them with values derived from WBC.
    result.Values[PARA_WBC] = 2.0;
    result.Values[PARA_LYMPH_NUM] = 0.5;
    result.Values[PARA_NEUT_NUM] = 0.5;
    // Above 6.5 for the RBC message. It also keeps Pancytopenia away, which needs RBC below 3.5
    // and would otherwise apply with this WBC and PLT.
    result.Values[PARA_RBC] = 7.0;
    result.Values[PARA_HGB] = 80.0;
    result.Values[PARA_MCV] = 60.0;
    result.Values[PARA_PLT] = 50.0;
    // By parameter index, then rule order: Anemia (HGB) before Microcytosis (MCV).
    QVector<QStringList> expected = {{"Leucopenia", "Lymph decreased", "Gran decreased"},
        {"RBC increased", "Anemia", "Microcytosis"}, {"Thrombopenia"}};
    QCOMPARE(m_settings->evaluateFlagWarnings(result), expected);

    // A value that is not valid is never judged.
    CalcParameter::setState(result.ValueFlag, false, true, PARA_WBC);
    // WBC keeps an edit mark and HGB gets none. Both are not valid, and for the rules that is all
    // that counts.
    CalcParameter::setState(result.ValueFlag, false, false, PARA_HGB);
    expected = {{"Lymph decreased", "Gran decreased"}, {"RBC increased", "Microcytosis"}, {"Thrombopenia"}};
    QCOMPARE(m_settings->evaluateFlagWarnings(result), expected);

    // A rule of an unknown message group goes nowhere.
    QVector<FlagWarningInfo> rules = defaultRules();
    // Rule 16 is the one for PLT below 60. With group 5 its message has no list to go to and must
    // be dropped without disturbing the other groups.
    rules[16].FlagCategory = 5;
    m_settings->setFlagWarnings(rules);
    // The third list is expected to be empty, not absent.
    expected[2].clear();
    QCOMPARE(m_settings->evaluateFlagWarnings(result), expected);
}

void TestSemantics::pancytopenia_data()
{
    QTest::addColumn<double>("wbc");
    QTest::addColumn<double>("rbc");
    // The message needs all three counts below their thresholds. Each row that expects nothing
    // breaks exactly this for at least one of them.
    QTest::addColumn<double>("plt");
    QTest::addColumn<char>("wbcState");
    QTest::addColumn<QStringList>("thresholds"); // empty: the file's defaults 4, 3.5, 100
    QTest::addColumn<QStringList>("wbcMessages");

    const QStringList defaults;
    const QStringList pancytopenia = {"Pancytopenia"};
    QTest::newRow("present") << 3.0 << 3.0 << 90.0 << '2' << defaults << pancytopenia;
    // 100 is not below 100, so equality does not count.
    QTest::newRow("PLT at its threshold") << 3.0 << 3.0 << 100.0 << '2' << defaults << QStringList();
    // 3.496 shows as 3.50 and so equals the threshold of 3.5, whereas 3.49 in the next row is
    // visibly below it.
    QTest::newRow("RBC shown equal") << 3.0 << 3.496 << 90.0 << '2' << defaults << QStringList();
    QTest::newRow("RBC one step below") << 3.0 << 3.49 << 90.0 << '2' << defaults << pancytopenia;
    QTest::newRow("WBC shown equal") << 3.996 << 3.0 << 90.0 << '2' << defaults << QStringList();
    // Thresholds finer than the display are compared as shown: 3.504 shows
    // as 3.50, equal to RBC 3.50.
    QTest::newRow("RBC threshold finer than shown")
        << 3.0 << 3.50 << 90.0 << '2' << QStringList({"4", "3.504", "100"}) << QStringList();
    QTest::newRow("WBC threshold finer than shown")
        << 3.0 << 3.0 << 90.0 << '2' << QStringList({"3.004", "3.5", "100"}) << QStringList();
    // 90.4 shows as 90 without decimals, the same as the PLT value. Compared unrounded, 90 would
    // lie below it and the message would appear.
    QTest::newRow("PLT threshold finer than shown")
        << 3.0 << 3.0 << 90.0 << '2' << QStringList({"4", "3.5", "90.4"}) << QStringList();
    QTest::newRow("WBC not valid") << 3.0 << 3.0 << 90.0 << '1' << defaults << QStringList();
    // WBC 2.0 also fires the rule for WBC under 2.5. Pancytopenia is expected after it, so its
    // place in the list is fixed.
    QTest::newRow("last after Leucopenia")
        << 2.0 << 3.0 << 90.0 << '3' << defaults << QStringList({"Leucopenia", "Pancytopenia"});
    QTest::newRow("edited thresholds, absent")
        << 3.0 << 3.0 << 90.0 << '2' << QStringList({"2", "3", "50"}) << QStringList();
    // WBC 1.9 is below 2, RBC 2.9 below 3 and PLT 49 below 50, so the edited thresholds are all
    // met.
    QTest::newRow("edited thresholds, present")
        << 1.9 << 2.9 << 49.0 << '2' << QStringList({"2", "3", "50"}) << QStringList({"Leucopenia", "Pancytopenia"});
}

void TestSemantics::pancytopenia()
{
    QFETCH(double, wbc);
    QFETCH(double, rbc);
    QFETCH(double, plt);
    QFETCH(char, wbcState);
    QFETCH(QStringList, thresholds);
    QFETCH(QStringList, wbcMessages);

    if (!thresholds.isEmpty()) {
        // Marked before the write, because these thresholds go to the settings file and would
        // otherwise stay for the next row.
        m_scalarsChanged = true;
        m_settings->setFlagWarningEdit({thresholds[0], thresholds[1], thresholds[2]});
    }
    SampleParameter result;
    // All other parameters are not valid, so no rule about lymphocytes or neutrophils can add a
    // message to the first group.
    result.ValueFlag = flagsWith({{PARA_WBC, wbcState}, {PARA_RBC, '2'}, {PARA_PLT, '2'}}, '0');
    result.Values[PARA_WBC] = wbc;
    result.Values[PARA_RBC] = rbc;
    result.Values[PARA_PLT] = plt;
    // Only the WBC group is compared. A PLT of 49 also fires the rule for PLT below 60, but that
    // message belongs to the third group.
    QCOMPARE(m_settings->evaluateFlagWarnings(result).at(0), wbcMessages);
}

void TestSemantics::matchRefGroupNames_data()
{
    // Ages are texts holding hours. Empty means unknown, which is not the same as "0".
    QTest::addColumn<QString>("age");
    QTest::addColumn<QString>("gender");
    QTest::addColumn<bool>("priority");
    QTest::addColumn<QStringList>("names");

    const QString year = QString::number(kYear);
    const QString adult = QString::number(30 * kYear);
    // The lower bound is exclusive, the upper inclusive.
    QTest::newRow("upper bound") << year << "" << true << QStringList({"Infant", "General"});
    // 8761 is past Infant's inclusive upper bound and past Child's exclusive lower one. With 8760,
    // the row above, it is the other way round, so no age falls into two neighbouring groups.
    QTest::newRow("just above a lower bound")
        << QString::number(kYear + 1) << "" << true << QStringList({"Child", "General"});
    // With the priority off the names keep the order of the groups. With it on, the built-in group
    // gives up first place to the next match.
    QTest::newRow("priority off") << year << "" << false << QStringList({"General", "Infant"});
    // 0 is not above the lower bound 0, so even General does not fit by age. It is returned as the
    // fallback for no match, as it is for an age that cannot be read.
    QTest::newRow("age 0 is below every group") << "0"
                                                << "" << true << QStringList({"General"});
    QTest::newRow("age that is no number") << "abc"
                                           << "" << true << QStringList({"General"});
    // With an age given, a group without a gender fits everyone, so General stays in the list
    // beside the male group.
    QTest::newRow("gender fits") << adult << "Male" << true << QStringList({"Adult male", "General"});
    // The matches in group order are General, Adult male and Adult female. Swapping the first two
    // puts one custom group in front and leaves the rest in order.
    QTest::newRow("no gender: only the first two change places")
        << adult << "" << true << QStringList({"Adult male", "General", "Adult female"});
    // Nothing to filter by, so each group that is not deleted is listed, again with the first two
    // swapped.
    QTest::newRow("no age, no gender") << ""
                                       << "" << true
                                       << QStringList({"Infant", "General", "Child", "Adult male", "Adult female"});
    // With a gender but no age, the gender has to be equal, and General has none. As there is one
    // match, the default group is not added.
    QTest::newRow("no age: groups for any gender do not fit") << ""
                                                              << "Female" << true << QStringList({"Adult female"});
    QTest::newRow("no match: the default group") << adult << "Other" << true << QStringList({"General"});
}

void TestSemantics::matchRefGroupNames()
{
    QFETCH(QString, age);
    QFETCH(QString, gender);
    QFETCH(bool, priority);
    QFETCH(QStringList, names);

    // Has to come before the query in every row, since init() has emptied the groups.
    m_settings->setRefGroups(matchingGroups());
    if (!priority) {
        m_scalarsChanged = true;
        m_settings->setPriorityMatchCustom(false);
    }
    QCOMPARE(m_settings->matchRefGroupNames(age, gender), names);
}

void TestSemantics::noMatchWithoutDefaultGroup()
{
    m_settings->setRefGroups({refGroup(1, "Infant", 0, kYear), refGroup(3, "Adult male", 14 * kYear, kOld, "Male")});
    const QStringList names = m_settings->matchRefGroupNames(QString::number(30 * kYear), "Female");
    // The list is never empty, so callers can take the first name without a check. Here that name
    // is null.
    QCOMPARE(names.size(), 1);
    QVERIFY(names.first().isNull());
    // Looking up the null name gives 0, the same number as for any name not found. 0 can also be
    // the id of a real group, so it does not prove a match.
    QCOMPARE(m_settings->refGroupIdByName(names.first()), 0);

    // Without a built-in group nothing changes places.
    QCOMPARE(m_settings->matchRefGroupNames("", ""), QStringList({"Infant", "Adult male"}));
}

void TestSemantics::refGroupLookups()
{
    QVector<RefGroupInfo> groups = matchingGroups();
    groups[2].Ranges[PARA_WBC].Lower = "4";
    groups[2].Ranges[PARA_WBC].Upper = "10";
    // Lower stays an empty text here. Limits that cannot be read as numbers both come out as 0.
    groups[2].Ranges[PARA_LYMPH_NUM].Upper = "abc";
    groups[2].Ranges[PARA_MID_NUM].Lower = "-1";
    groups[2].Ranges[PARA_MID_NUM].Upper = "-1";
    m_settings->setRefGroups(groups);

    // Six groups are loaded and the deleted one is left out.
    QCOMPARE(m_settings->activeRefGroups().size(), 5);
    // A deleted group can still be looked up by id and by name, so results stored with it keep
    // their group name.
    QCOMPARE(m_settings->refGroupNameById(5), QString("Retired"));
    QVERIFY(m_settings->refGroupNameById(99).isNull());
    QCOMPARE(m_settings->refGroupIdByName("Retired"), 5);
    // Names are compared with case: "child" is not "Child", and 0 is the answer for not found.
    QCOMPARE(m_settings->refGroupIdByName("child"), 0);

    // Values that occur in no range, so it can be seen whether refRange() wrote to them.
    double low = 7.0;
    double high = 8.0;
    m_settings->refRange(2, PARA_WBC, low, high);
    QCOMPARE(low, 4.0);
    QCOMPARE(high, 10.0);
    m_settings->refRange(2, PARA_LYMPH_NUM, low, high);
    QCOMPARE(low, 0.0);
    QCOMPARE(high, 0.0);
    m_settings->refRange(2, PARA_MID_NUM, low, high);
    // -1 is passed on as a number. Deciding that it means no limit is left to the code that builds
    // the rows.
    QCOMPARE(low, -1.0);
    QCOMPARE(high, -1.0);
    low = 7.0;
    high = 8.0;
    // An unknown group or an index past the last parameter leaves both variables alone, so callers
    // have to give them a start value.
    m_settings->refRange(99, PARA_WBC, low, high);
    m_settings->refRange(2, PARA_COUNT, low, high);
    QCOMPARE(low, 7.0);
    QCOMPARE(high, 8.0);

    CustomParaInfo para;
    para.ID = 3;
    // Group 2 appears twice, to settle which entry counts, and group 1 comes last, to show that
    // the final entry is not simply taken.
    for (const auto &row : {std::make_tuple(2, "1", "2"), std::make_tuple(2, "3", "4"), std::make_tuple(1, "5", "6")}) {
        CusParaRangeInfo range;
        range.CusParaId = 3;
        range.RefGroupId = std::get<0>(row);
        range.Lower = std::get<1>(row);
        range.Upper = std::get<2>(row);
        para.Ranges << range;
    }
    m_settings->setCustomParas({para});
    QString lower = "x";
    QString upper = "y";
    m_settings->customParaRange(3, 9, lower, upper);
    // Neither an unknown group nor an unknown parameter changes the two texts.
    m_settings->customParaRange(8, 2, lower, upper);
    QCOMPARE(lower + upper, QString("xy"));
    m_settings->customParaRange(3, 2, lower, upper);
    // Of the two entries for group 2 the later one, 3 to 4, wins.
    QCOMPARE(lower + upper, QString("34"));
}

// ---------------------------------------------------------------------------
// Result rows

void TestSemantics::resultItemWithLimits_data()
{
    QTest::addColumn<int>("choice"); // WBC unit in use
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::addColumn<char>("state");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("range"); // null: no range
    QTest::addColumn<QString>("flag"); // null: no flag

    const QString range = "4.00-10.00";
    const QString none;
    QTest::newRow("above") << 0 << 12.0 << 4.0 << 10.0 << '2' << "12.00" << range << "H";
    QTest::newRow("below") << 0 << 3.0 << 4.0 << 10.0 << '2' << "3.00" << range << "L";
    QTest::newRow("inside") << 0 << 5.0 << 4.0 << 10.0 << '2' << "5.00" << range << none;
    QTest::newRow("at the high limit") << 0 << 10.0 << 4.0 << 10.0 << '2' << "10.00" << range << none;
    // The flag compares the stored value, not the text: 10.001 is flagged although it shows as
    // 10.00, the same as the limit. The flag-warning rules work the other way and compare as
    // shown.
    QTest::newRow("above by less than shown") << 0 << 10.001 << 4.0 << 10.0 << '2' << "10.00" << range << "H";
    QTest::newRow("edited, valid") << 0 << 12.0 << 4.0 << 10.0 << '3' << "12.00" << range << "H";
    // The range is still shown for a value that is hidden, but without a value there is nothing to
    // flag.
    QTest::newRow("not valid") << 0 << 12.0 << 4.0 << 10.0 << '1' << kNoValue << range << none;
    QTest::newRow("no value") << 0 << -1.0 << 4.0 << 10.0 << '2' << kNoValue << range << none;
    // In this call a limit of 0 means that no range is set, so 12.0 is not flagged although it is
    // above 10. resultItemForGroup() treats 0 as a real limit.
    QTest::newRow("zero low limit") << 0 << 12.0 << 0.0 << 10.0 << '2' << "12.00" << none << none;
    QTest::newRow("zero high limit") << 0 << 12.0 << 4.0 << 0.0 << '2' << "12.00" << none << none;
    // -1 is not 0, so the range counts as set. It is written with the text for no value, and 12.0
    // is compared with the high limit as usual.
    QTest::newRow("-1 limit") << 0 << 12.0 << -1.0 << 10.0 << '2' << "12.00"
                              << "*****-10.00"
                              << "H";
    // 5 is below the low limit and above the high one at the same time, so neither L nor H would
    // be right.
    QTest::newRow("low above high") << 0 << 5.0 << 10.0 << 4.0 << '2' << "5.00"
                                    << "10.00-4.00"
                                    << "R";
    // Value and limits are converted alike: 12 becomes 120 and 4 to 10 becomes 40 to 100. The
    // comparison itself does not depend on the unit.
    QTest::newRow("unit in use") << 2 << 12.0 << 4.0 << 10.0 << '2' << "120"
                                 << "40-100"
                                 << "H";
}

void TestSemantics::resultItemWithLimits()
{
    QFETCH(int, choice);
    QFETCH(double, value);
    QFETCH(double, low);
    QFETCH(double, high);
    QFETCH(char, state);
    QFETCH(QString, result);
    QFETCH(QString, range);
    QFETCH(QString, flag);

    setUnit(PARA_WBC, choice);
    const ResultItemInfo item = m_settings->resultItem(PARA_WBC, value, low, high, flagsWith({{PARA_WBC, state}}));
    QCOMPARE(item.Kind, 0);
    QCOMPARE(item.ParaIndex, int(PARA_WBC));
    QCOMPARE(item.Name, QString("WBC"));
    QCOMPARE(item.Unit, SettingInterface::unitNames(PARA_WBC).at(choice));
    QCOMPARE(item.Result, result);
    QCOMPARE(item.Range, range);
    // QCOMPARE takes a null text and an empty one for equal, so being null needs its own check,
    // here and for the flag.
    QCOMPARE(item.Range.isNull(), range.isNull());
    QCOMPARE(item.Flag, flag);
    QCOMPARE(item.Flag.isNull(), flag.isNull());
}

void TestSemantics::resultItemForGroup_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("group");
    QTest::addColumn<QString>("range"); // null: no range
    QTest::addColumn<QString>("flag"); // null: no flag

    const QString none;
    // Bas# has the limits "0" and "0.1". For a group the 0 is a limit like any other, and 0.5 is
    // above 0.1.
    QTest::newRow("above a range from 0") << 5 << 0.5 << 1 << "0.00-0.10"
                                          << "H";
    QTest::newRow("inside a range from 0") << 5 << 0.05 << 1 << "0.00-0.10" << none;
    QTest::newRow("at a low limit of 0") << 5 << 0.0 << 1 << "0.00-0.10" << none;
    // Both limits are 0 and set, so even 0.1 is too high. Treating 0 as unset would lose this
    // flag.
    QTest::newRow("range up to 0") << 3 << 0.1 << 1 << "0.00-0.00"
                                   << "H";
    QTest::newRow("both limits set") << 0 << 12.0 << 1 << "4.00-10.00"
                                     << "H";
    QTest::newRow("limits -1") << 1 << 5.0 << 1 << none << none;
    // PLT has -1 to 300. One limit of -1 removes the whole range, so 500 is not flagged, unlike in
    // the rows with limits given directly.
    QTest::newRow("low limit -1") << 21 << 500.0 << 1 << none << none;
    QTest::newRow("empty limits") << 2 << 5.0 << 1 << none << none;
    // A range needs both limits. With "0.02" and an empty text there is none, and 5.0 is not
    // flagged.
    QTest::newRow("one empty limit") << 4 << 5.0 << 1 << none << none;
    QTest::newRow("limit that is no number") << 14 << 200.0 << 1 << none << none;
    QTest::newRow("group not cached") << 0 << 12.0 << 99 << none << none;
    QTest::newRow("group without ranges") << 0 << 12.0 << 2 << none << none;
    // Research parameters have their ranges in the same list as the standard ones, at their own
    // index.
    QTest::newRow("research index") << 29 << 0.2 << 1 << "0.00-0.10"
                                    << "H";
}

void TestSemantics::resultItemForGroup()
{
    QFETCH(int, index);
    QFETCH(double, value);
    QFETCH(int, group);
    QFETCH(QString, range);
    QFETCH(QString, flag);

    RefGroupInfo ranged = refGroup(1, "Adult", 0, kOld);
    // Works on the group above through a reference, so the group has to be complete before it is
    // copied into the settings below.
    const auto setRange = [&](int i, const char *lower, const char *upper) {
        ranged.Ranges[i].Lower = lower;
        ranged.Ranges[i].Upper = upper;
    };
    setRange(PARA_WBC, "4", "10");
    // Each range below belongs to one case in the data rows, which pick it by parameter index.
    // Changing a limit changes the expected range text there.
    setRange(PARA_LYMPH_NUM, "-1", "-1");
    setRange(PARA_MID_NUM, "", "");
    setRange(PARA_MON_NUM, "0", "0");
    setRange(PARA_EOS_NUM, "0.02", "");
    setRange(PARA_BAS_NUM, "0", "0.1");
    setRange(PARA_HGB, "abc", "160");
    setRange(PARA_PLT, "-1", "300");
    setRange(PARA_ALY_NUM, "0", "0.1");
    RefGroupInfo empty = refGroup(2, "Empty", 0, kOld);
    // Leaves the group without a single entry, so a lookup by index has to check the size first.
    empty.Ranges.clear();
    m_settings->setRefGroups({ranged, empty});

    const ResultItemInfo item = m_settings->resultItemForGroup(index, value, group, flagsWith({}));
    QCOMPARE(item.ParaIndex, index);
    QCOMPARE(item.Range, range);
    QCOMPARE(item.Range.isNull(), range.isNull());
    QCOMPARE(item.Flag, flag);
    QCOMPARE(item.Flag.isNull(), flag.isNull());
}

void TestSemantics::sampleAndResearchRows()
{
    RefGroupInfo group = refGroup(1, "Adult", 0, kOld);
    group.Ranges[PARA_WBC].Lower = "4";
    group.Ranges[PARA_WBC].Upper = "10";
    group.Ranges[PARA_ALY_NUM].Lower = "0";
    group.Ranges[PARA_ALY_NUM].Upper = "0.1";
    m_settings->setRefGroups({group});
    setShowEditFlag(true);

    SampleParameter para = normalResult();
    // Set without recalculating, so the derived values still belong to WBC 6.0, which is why NLR
    // is expected as 1.73 below.
    para.Values[PARA_WBC] = 12.0; // an operator's edit
    CalcParameter::setState(para.ValueFlag, true, true, PARA_WBC);
    CalcParameter::setState(para.ValueFlag, false, false, PARA_LYMPH_PER);

    // Starts with three rows to show that the call replaces what is in the list instead of adding
    // to it.
    QVector<ResultItemInfo> items(3);
    m_settings->sampleResultItems(para, items, 1);
    QCOMPARE(items.size(), int(STANDARD_PARA_COUNT));
    for (int index = 0; index < STANDARD_PARA_COUNT; ++index) {
        QCOMPARE(items[index].ParaIndex, index);
        QCOMPARE(items[index].Name, SettingInterface::parameterName(index));
        QCOMPARE(items[index].EditFlag, QString(index == PARA_WBC ? "E" : ""));
    }
    QCOMPARE(items[PARA_WBC].Result, QString("12.00"));
    QCOMPARE(items[PARA_WBC].Range, QString("4.00-10.00"));
    QCOMPARE(items[PARA_WBC].Flag, QString("H"));
    // Lymph% is hidden, but NLR in the next check keeps its state and value, because building rows
    // never recalculates.
    QCOMPARE(items[PARA_LYMPH_PER].Result, kNoValue);
    QCOMPARE(items[PARA_NLR].Result, QString("1.73"));
    // Blank limits in the group count as no range, even though the group itself was found.
    QVERIFY(items[PARA_RBC].Range.isNull());

    ResearchParaResultInfo research;
    research.Aly = 0.12;
    research.AlyPer = 1.5;
    research.Lip = 0.3;
    research.NLR = 1.73;
    research.GKI = 3.0;
    para.ValueFlag = flagsWith({}, '0'); // research values are never hidden
    // Reuses the list that holds the standard rows, so its size has to shrink to the number of
    // research parameters.
    m_settings->researchResultItems(para, research, items, 1);
    QCOMPARE(items.size(), int(RESEARCH_PARA_COUNT));
    for (int i = 0; i < RESEARCH_PARA_COUNT; ++i)
        QCOMPARE(items[i].ParaIndex, STANDARD_PARA_COUNT + i);
    QCOMPARE(items[0].Result, QString("0.12"));
    QCOMPARE(items[0].Range, QString("0.00-0.10"));
    QCOMPARE(items[0].Flag, QString("H"));
    QCOMPARE(items[0].EditFlag, QString(""));
    QCOMPARE(items[1].Result, QString("1.5"));
    // The row of a research parameter is its index minus the number of standard ones, since these
    // rows start at 0 again.
    QCOMPARE(items[PARA_LIP_NUM - STANDARD_PARA_COUNT].Result, QString("0.30"));
    QCOMPARE(items[PARA_NLR_RESEARCH - STANDARD_PARA_COUNT].Result, QString("1.7"));
    QCOMPARE(items[PARA_GKI - STANDARD_PARA_COUNT].Result, QString("3.0"));
    // This value was never set in the structure above, so it starts out as -1 and shows as
    // missing.
    QCOMPARE(items[PARA_MI - STANDARD_PARA_COUNT].Result, kNoValue);
}

void TestSemantics::qcRows()
{
    QcLjInfo file;
    // -1 in the target or the limit means that the parameter is not controlled, so only those set
    // below get a range.
    file.TargetVec = QVector<double>(STANDARD_PARA_COUNT, -1.0);
    file.LimitVec = QVector<double>(STANDARD_PARA_COUNT, -1.0);
    file.TargetVec[PARA_WBC] = 6.0;
    // The limit is a distance from the target: 6.0 ± 1.0 gives 5.00-7.00, and the 7.5 measured
    // below is too high.
    file.LimitVec[PARA_WBC] = 1.0;
    file.TargetVec[PARA_BAS_NUM] = 0.05; // target equal to limit: 0 to 2 × target
    // The low end is 0.05 - 0.05 = 0. It must still count as a range, or the measured 0.2 would
    // not be flagged.
    file.LimitVec[PARA_BAS_NUM] = 0.05;
    file.TargetVec[PARA_PLT] = 250.0; // limit -1: not controlled
    file.TargetVec[PARA_HGB] = 135.0;
    file.LimitVec[PARA_HGB] = 5.0;

    QcLjResultInfo run;
    run.Result.Para = normalResult();
    run.Result.Para.Values[PARA_WBC] = 7.5;
    run.Result.Para.Values[PARA_BAS_NUM] = 0.2;
    // Far from the target of 250, so a missing flag shows that the parameter is really left out
    // and not just within its limits.
    run.Result.Para.Values[PARA_PLT] = 900.0;
    CalcParameter::setState(run.Result.Para.ValueFlag, false, false, PARA_HGB);

    QVector<ResultItemInfo> items;
    m_settings->qcResultItems(run, items, file);
    QCOMPARE(items.size(), int(STORED_RESULT_COUNT));
    // The rows end with PLCR. NLR and PLR come after it and have no place in a control result.
    QCOMPARE(items.last().ParaIndex, int(PARA_PLCR));
    QCOMPARE(items[PARA_WBC].Range, QString("5.00-7.00"));
    QCOMPARE(items[PARA_WBC].Flag, QString("H"));
    QCOMPARE(items[PARA_BAS_NUM].Range, QString("0.00-0.10"));
    QCOMPARE(items[PARA_BAS_NUM].Flag, QString("H"));
    QVERIFY(items[PARA_PLT].Range.isNull());
    QVERIFY(items[PARA_PLT].Flag.isNull());
    QCOMPARE(items[PARA_HGB].Result, kNoValue);
    // A value that is not valid keeps its control range of 135 ± 5 but gets no flag.
    QCOMPARE(items[PARA_HGB].Range, QString("130-140"));
    QVERIFY(items[PARA_HGB].Flag.isNull());

    // A file without targets, and one whose vectors stop early.
    for (int size : {0, 3}) {
        // The limits stay complete while the targets end early, so the code has to check the
        // length of both lists and not of one alone.
        file.TargetVec.resize(size);
        file.LimitVec = QVector<double>(STANDARD_PARA_COUNT, 1.0);
        m_settings->qcResultItems(run, items, file);
        QCOMPARE(items.size(), int(STORED_RESULT_COUNT));
        // Starts at the first parameter without a target. Rows before it have one and are not
        // judged here.
        for (int index = size; index < STORED_RESULT_COUNT; ++index) {
            QVERIFY(items[index].Range.isNull());
            QVERIFY(items[index].Flag.isNull());
        }
    }
}

// Runs without a GUI application, as the tests open no window. The include below is needed because
// a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestSemantics)
#include "tst_semantics.moc"
