/*
 * Drives the edit-result dialog and the patient, custom-parameter, research-parameter and result
 * panels through their child widgets, and checks what they show, emit and store. One database
 * fixture serves the whole run, and its settings object is the state the tests and the widgets
 * share: a test changes the settings first and then builds or reloads the widget that reads them.
 * Dialogs run modally through exec(), so a DialogAnswerer has to be in place beforehand to click
 * and type while exec() blocks. Records and restore requests from a lone dialog are gathered in
 * m_emitted and m_restores. The result-panel tests wire the dialog to the panel and then compare
 * the panel with the stored rows in E_SampleResult and E_SampleEdit.
 */
#include "ContextTranslator.h"
#include "CustomParaTyping.h"
#include "DefaultParaUnits.h"
#include "DialogAnswerer.h"
#include "HubDatabaseFixture.h"
#include "RefGroupFactory.h"
#include "charts/DrawImgWgt.h"
#include "common/CalcParameter.h"
#include "common/CommonFunctions.h"
#include "common/ParaIndex.h"
#include "common/SetupRecords.h"
#include "database/PendingFileRemovals.h"
#include "database/ResearchParaResultTable.h"
#include "database/SampleCusParaTable.h"
#include "database/SampleResultTable.h"
#include "database/SampleTable.h"
#include "sample/CustomParaModel.h"
#include "sample/CustomParaPanel.h"
#include "sample/EditResultDlg.h"
#include "sample/ParaResultPanel.h"
#include "sample/ParaTableColumns.h"
#include "sample/PatientInfoPanel.h"
#include "sample/ResearchParaModel.h"
#include "sample/ResearchParaPanel.h"
#include "sample/SampleResultModel.h"
#include "widgets/CusDate.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// init() writes both colours into the settings and resultRowsAndColours() compares cells with
// them. They differ from each other, so a mix-up of high and low would show.
const QColor kHighText(QStringLiteral("#d00000"));
const QColor kLowText(QStringLiteral("#0000d0"));
// The reference-group Id that addResult() stores and that most panels are loaded with. A test that
// needs limits has to set up a group under this same Id.
constexpr int kGroup = 5;

// A reference group whose ranges are given per parameter index ("low-high").
RefGroupInfo groupWithRanges(int id, const QString &name, const QMap<int, QString> &ranges)
{
    RefGroupInfo group = makeRefGroup(id, name, 0, 876000);
    for (int index = 0; index < PARA_COUNT; ++index) {
        RefRangeInfo range;
        range.ParaIndex = index;
        // Limits are split at '|': "4|10" gives Lower 4 and Upper 10. An index missing from the
        // map yields an empty string, which splits into one part, so its limits are not set. "|"
        // alone splits into two empty parts and sets both limits to empty text.
        const QStringList limits = ranges.value(index).split(QLatin1Char('|'));
        if (limits.size() == 2) {
            range.Lower = limits.at(0);
            range.Upper = limits.at(1);
        }
        // An entry is added for every parameter, with or without limits, so a lookup by parameter
        // finds a range in any case.
        group.Ranges << range;
    }
    return group;
}

// Searches the whole tree below parent by type and object name. The callers use the result at
// once, so the warning is what tells which widget name no longer matches the form.
template<class T> T *child(QWidget *parent, const char *name)
{
    T *found = parent->findChild<T *>(QString::fromLatin1(name));
    if (!found)
        qWarning() << "no child" << name;
    return found;
}

// Clicks a button of a dialog that the answerer is given.
DialogAnswerer::Action click(const char *button)
{
    // Captures the pointer, not the text, so the name has to outlive the action. The callers pass
    // string literals.
    return [button](QWidget *dialog) {
        child<QPushButton>(dialog, button)->click();
        return 0;
    };
}

// Types into a line edit as a person would, after emptying it.
void retype(QLineEdit *edit, const QString &text)
{
    // Key events pass through the edit's validator one by one and emit textEdited(), which
    // setText() does not. Delete on the selection empties the field first, so the old text takes
    // up none of the digits the validator allows.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

} // namespace

// Qt Test runs the private slots in the order of declaration and calls a slot ending in _data
// first, to get the rows for the slot of the same name.
class TestSamplePanels : public QObject
{
    Q_OBJECT

private slots:
    // The first two run once around the whole set. init() and cleanup() run around each test and
    // also around each data row, so rows cannot build on one another.
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    // Edit-result dialog
    void editSumCheck_data();
    void editSumCheck();
    void editFieldChecks_data();
    void editFieldChecks();
    void editTypingFollowsUnits_data();
    void editTypingFollowsUnits();
    void editCancelAndRestore();
    void editAcceptedRecord();
    void editCbcOnlyOnFivePart();
    void editCbcOnlyOnThreePart();
    void editQcRows();

    // Patient panel
    void patientAgeFromBirthday_data();
    void patientAgeFromBirthday();
    void patientShowCollect();
    void patientLayouts();
    void patientLookupList();
    void patientRefGroupGuard();
    void patientReusedGroupName_data();
    void patientReusedGroupName();

    // Custom-parameter panel
    void customAlarmFlag_data();
    void customAlarmFlag();
    void customLoadAndSave();
    void customSaveFailureKeepsTyping();
    void customPromptOnHide();

    // Research-parameter panel
    void researchRows();

    // Result panel and the edit storage
    void resultRowsAndColours();
    void resultCbcOnlyOnFivePart();
    void resultPicturesAndScattergrams();
    void resultEditAndRestore();
    void resultEditKeepsWhatWasNotChanged();
    void resultEditRefused_data();
    void resultEditRefused();
    void resultCbcOnlyEditKeepsDifferential();

    void textContexts_data();
    void textContexts();

private:
    void setDeviceType(int type);
    // Rows and state text of a typical three-part result, in the units in use.
    QVector<ResultItemInfo> rowsOf(const SampleParameter &para) const;
    static SampleParameter threePartResult();
    // Runs the dialog with the given action on its first showing; records
    // what it emitted.
    void runEditDialog(EditResultDlg &dialog, DialogAnswerer::Action action);
    // A stored sample with one result; returns its Id.
    int addResult(const SampleResultData &result, int bloodPattern = TEST_MODE_CBC_DIFF);
    // The stored value of a result column of the sample.
    double storedValue(int sampleId, const QString &column, const QString &table = "E_SampleResult") const;

    // Created in initTestCase() and released in cleanupTestCase(). The tests in between share this
    // one database and its settings object.
    std::unique_ptr<HubDatabaseFixture> m_db;
    // Copies of the records the dialogs handed out through sampleResultChanged. The signal passes
    // a reference, so the record is copied while the slot runs. init() empties the list.
    QList<SampleParameter> m_emitted;
    // Counts restoreSampleResult signals, so a test can tell a restore request from an edited
    // record. Reset by init().
    int m_restores = 0;
};

// One database for the run: each test starts from the seeded settings and
// leaves no rows or triggers behind.
void TestSamplePanels::initTestCase()
{
    m_db = std::make_unique<HubDatabaseFixture>();
    // A failure in initTestCase() makes Qt Test skip the tests, so none runs without a usable
    // database.
    QVERIFY(m_db->isValid());
}

void TestSamplePanels::cleanupTestCase()
{
    m_db.reset();
}

void TestSamplePanels::init()
{
    // Loading comes before the changes below, which then stand on top of what was loaded. It also
    // takes back groups, units or a device type that the test before had set.
    m_db->settings()->loadSettings();
    m_db->settings()->setParaUnits(defaultParaUnits());
    AuxiSettingInfo auxi = m_db->settings()->auxiSetting();
    auxi.HighWarningFlag = QStringLiteral("H");
    auxi.LowWarningFlag = QStringLiteral("L");
    auxi.HighWarningText = kHighText;
    auxi.LowWarningText = kLowText;
    // The edit marks are shown only while this is on; resultEditAndRestore() turns it off and on
    // again to see the marks go.
    auxi.ShowResultEditFlag = true;
    // The three-part model is the starting point. Tests of the five-part model switch over with
    // setDeviceType().
    auxi.DeviceType = DEVICE_MODEL_RV27;
    m_db->settings()->setAuxiSetting(auxi);
    m_emitted.clear();
    m_restores = 0;
}

void TestSamplePanels::cleanup()
{
    // The trigger has to go before the rows: the case that refuses deletes on E_SampleEdit would
    // otherwise block the delete below. "if exists" covers the tests that never create one.
    m_db->exec("drop trigger if exists refuse");
    for (const char *table : {"E_Sample", "E_SampleResult", "E_SampleEdit", "E_SampleCusPara", "E_ResearchParaResult"})
        QVERIFY(m_db->exec(QStringLiteral("delete from %1").arg(QLatin1String(table))));
}

void TestSamplePanels::setDeviceType(int type)
{
    // Reads the whole record, changes one field and writes it back, so the warning flags and
    // colours from init() stay as they are.
    AuxiSettingInfo auxi = m_db->settings()->auxiSetting();
    auxi.DeviceType = type;
    m_db->settings()->setAuxiSetting(auxi);
}

SampleParameter TestSamplePanels::threePartResult()
{
    SampleParameter para;
    // One character per parameter. In these tests '2' goes with a value that is present and
    // unedited, '3' with one that was edited and '0' with one that is absent.
    para.ValueFlag = QString(STANDARD_PARA_COUNT, QLatin1Char('2'));
    // The values agree with one another, so a recalculation from them changes little: 30 + 10 + 60
    // = 100 %, 6.5 x 30 % = 1.95, 6.5 x 10 % = 0.65 and 6.5 x 60 % = 3.9. Likewise HCT and RBC
    // give MCV, 42.0 / 4.5 x 10 = 93.3. Keep this when changing a number.
    const QMap<int, double> values
        = {{PARA_WBC, 6.5}, {PARA_LYMPH_NUM, 1.95}, {PARA_MID_NUM, 0.65}, {PARA_NEUT_NUM, 3.9}, {PARA_LYMPH_PER, 30.0},
            {PARA_MID_PER, 10.0}, {PARA_NEUT_PER, 60.0}, {PARA_RBC, 4.5}, {PARA_HGB, 140}, {PARA_HCT, 42.0},
            {PARA_MCV, 93.3}, {PARA_MCH, 31.1}, {PARA_MCHC, 333}, {PARA_RDW_CV, 13.0}, {PARA_RDW_SD, 45.0},
            {PARA_PLT, 250}, {PARA_MPV, 9.0}, {PARA_PDW, 16.0}, {PARA_PCT, 0.225}, {PARA_PLCC, 60}, {PARA_PLCR, 24.0}};
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        para.Values[it.key()] = it.value();
    // MON, EOS and BAS have no value in a three-part result. Tests of the five-part model that
    // need them set both the value and the flag.
    for (int index : {PARA_MON_NUM, PARA_EOS_NUM, PARA_BAS_NUM, PARA_MON_PER, PARA_EOS_PER, PARA_BAS_PER})
        para.ValueFlag[index] = QLatin1Char('0');
    return para;
}

QVector<ResultItemInfo> TestSamplePanels::rowsOf(const SampleParameter &para) const
{
    // Callers index the rows by parameter number, as in rows[PARA_WBC], so they count on one row
    // per parameter in that order. The texts depend on the units in the settings, which must be
    // set before this call.
    QVector<ResultItemInfo> rows;
    m_db->settings()->sampleResultItems(para, rows, kGroup);
    return rows;
}

void TestSamplePanels::runEditDialog(EditResultDlg &dialog, DialogAnswerer::Action action)
{
    // Call this once per dialog: a second call would connect again and record each signal twice.
    // The connections end with the dialog, so another dialog in the same test starts fresh.
    connect(&dialog, &EditResultDlg::sampleResultChanged, this, [this](SampleParameter &para) { m_emitted << para; });
    connect(&dialog, &EditResultDlg::restoreSampleResult, this, [this] { ++m_restores; });
    DialogAnswerer answerer;
    // The action is queued before exec(), which does not return until the dialog closes.
    answerer.answerWith(std::move(action));
    dialog.exec();
    // Zero means that the action itself closed the dialog. An action whose OK is refused must
    // therefore click Cancel as well. A failure here returns only from this helper, while the test
    // is still marked as failed.
    QCOMPARE(answerer.forcedCloses(), 0);
}

// ---- Edit-result dialog ----

void TestSamplePanels::editSumCheck_data()
{
    QTest::addColumn<QString>("lym");
    QTest::addColumn<QString>("mid");
    QTest::addColumn<QString>("neut");
    QTest::addColumn<bool>("accepted");
    // The sum is judged at one decimal. 30.0 + 10.0 + 59.96 = 99.96 becomes 100.0 and passes,
    // while 59.94 makes 99.94, which becomes 99.9 and is refused.
    QTest::newRow("100.0") << "30.0"
                           << "10.0"
                           << "60.0" << true;
    QTest::newRow("99.8") << "30.0"
                          << "10.0"
                          << "59.8" << false;
    QTest::newRow("99.96 rounds to 100") << "30.0"
                                         << "10.0"
                                         << "59.96" << true;
    QTest::newRow("99.94 rounds off by 0.1") << "30.0"
                                             << "10.0"
                                             << "59.94" << false;
    QTest::newRow("blanks ignored") << " 30.0 "
                                    << "10.0"
                                    << "60.0" << true;
    // The empty field adds nothing and 40.0 + 60.0 is 100. "accepted" stands for the sum check
    // alone here, since the record is still refused for the empty field.
    QTest::newRow("empty differential field") << ""
                                              << "40.0"
                                              << "60.0" << true;
    // With the stars taken as 0 the sum is 0 + 10.0 + 60.0 = 70, so the message is the one about
    // the sum and not the one about an invalid value.
    QTest::newRow("stars count as 0") << "*****"
                                      << "10.0"
                                      << "60.0" << false;
}

void TestSamplePanels::editSumCheck()
{
    QFETCH(QString, lym);
    QFETCH(QString, mid);
    QFETCH(QString, neut);
    QFETCH(bool, accepted);
    // The rounding rows hold for one decimal only. At two decimals 99.96 would no longer count as
    // 100, so a change of the base unit should fail here first, with a clear cause.
    QCOMPARE(m_db->settings()->baseDecimals(PARA_LYMPH_PER), 1);

    const SampleParameter para = threePartResult();
    QVector<ResultItemInfo> rows = rowsOf(para);
    // The texts go in through the rows and not by typing, because the percentage fields take one
    // decimal and would cut "59.96" short.
    rows[PARA_LYMPH_PER].Result = lym;
    rows[PARA_MID_PER].Result = mid;
    rows[PARA_NEUT_PER].Result = neut;
    EditResultDlg dialog(DEVICE_MODEL_RV27);
    dialog.setResultData(para.ValueFlag, rows, TEST_MODE_CBC_DIFF);

    // runEditDialog() is not used: its check against forced closes suits only a dialog that the
    // click closes, and several rows here end in a refusal.
    DialogAnswerer answerer;
    connect(&dialog, &EditResultDlg::sampleResultChanged, this, [this](SampleParameter &p) { m_emitted << p; });
    answerer.answerWith(click("okBtn"));
    dialog.exec();

    if (accepted && !lym.isEmpty()) {
        // texts() starts with the dialog's title and goes on with the messages raised over it. The
        // title alone therefore means that OK went through without a message.
        QCOMPARE(answerer.texts(), QStringList({"Edit Result"}));
        QCOMPARE(m_emitted.size(), 1);
    } else {
        // The empty field passes the sum and fails the next check.
        const QString message = lym.isEmpty() ? QStringLiteral("Data cannot be null")
                                              : QStringLiteral("Sum of lymph%/mid%/gran% unequal to 100%");
        QCOMPARE(answerer.texts(), QStringList({"Edit Result", message}));
        QCOMPARE(m_emitted.size(), 0);
    }
}

void TestSamplePanels::editFieldChecks_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty WBC") << "wbcEdit"
                               << ""
                               << "Data cannot be null";
    // Stars are what a field shows for an absent value. Outside the differential they are no valid
    // entry and are refused with a message of their own, different from the one for an empty
    // field.
    QTest::newRow("stars in HGB") << "hgbEdit"
                                  << "*****"
                                  << "Please enter a valid value";
    QTest::newRow("emptied PLT") << "pltEdit"
                                 << ""
                                 << "Data cannot be null";
}

void TestSamplePanels::editFieldChecks()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, message);

    const SampleParameter para = threePartResult();
    EditResultDlg dialog(DEVICE_MODEL_RV27);
    dialog.setResultData(para.ValueFlag, rowsOf(para), TEST_MODE_CBC_DIFF);
    DialogAnswerer answerer;
    connect(&dialog, &EditResultDlg::sampleResultChanged, this, [this](SampleParameter &p) { m_emitted << p; });
    // Capturing by reference works because exec() runs the action and returns before the locals of
    // the test go away.
    answerer.answerWith([&](QWidget *shown) {
        QLineEdit *edit = shown->findChild<QLineEdit *>(field);
        // setText() is not held back by a validator, so the text reaches the check behind OK
        // exactly as given.
        edit->setText(text);
        child<QPushButton>(shown, "okBtn")->click();
        // The dialog stays open with the input as it was.
        [&] {
            // On failure QCOMPARE leaves the enclosing function with a bare return, which a lambda
            // returning int does not allow. The inner void lambda takes that return, and the
            // Cancel click below still runs, so exec() ends even then.
            QCOMPARE(edit->text(), text);
        }();
        // The refused OK left the dialog open; without this click exec() would not end by itself.
        child<QPushButton>(shown, "cancelBtn")->click();
        return 0;
    });
    dialog.exec();
    QCOMPARE(answerer.texts(), QStringList({"Edit Result", message}));
    QVERIFY(m_emitted.isEmpty());
}

void TestSamplePanels::editTypingFollowsUnits_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    // A keystroke the field does not allow is dropped and the ones before it stay. "shown" is thus
    // the longest start of "typed" that fits: "1.234" stops at "1.23" with two decimals.
    QTest::newRow("count, two decimals") << "wbcEdit"
                                         << "10^9/L"
                                         << "12.34"
                                         << "12.34";
    QTest::newRow("count, third decimal refused") << "wbcEdit"
                                                  << "10^9/L"
                                                  << "1.234"
                                                  << "1.23";
    // WBC takes three whole digits and drops the fourth. PLT, shown without decimals, takes four,
    // as the last row has it.
    QTest::newRow("count, three digits") << "wbcEdit"
                                         << "10^9/L"
                                         << "1234"
                                         << "123";
    QTest::newRow("percentage, one decimal") << "lymPEdit"
                                             << "%"
                                             << "30.55"
                                             << "30.5";
    QTest::newRow("RBC, two decimals") << "rbcEdit"
                                       << "10^12/L"
                                       << "4.567"
                                       << "4.56";
    QTest::newRow("PLT, whole") << "pltEdit"
                                << "10^9/L"
                                << "12345"
                                << "1234";
}

void TestSamplePanels::editTypingFollowsUnits()
{
    QFETCH(QString, field);
    QFETCH(QString, unit);
    QFETCH(QString, typed);
    QFETCH(QString, shown);

    const SampleParameter para = threePartResult();
    EditResultDlg dialog(DEVICE_MODEL_RV27);
    dialog.setResultData(para.ValueFlag, rowsOf(para), TEST_MODE_CBC_DIFF);
    QLineEdit *edit = dialog.findChild<QLineEdit *>(field);
    QVERIFY(edit);
    // Dropping the four letters of "Edit" gives the stem that names the label: "wbcEdit" becomes
    // "wbcUnitLbl". The unit is checked first because the digits allowed depend on it.
    QCOMPARE(dialog.findChild<QLabel *>(field.chopped(4) + QStringLiteral("UnitLbl"))->text(), unit);
    retype(edit, typed);
    QCOMPARE(edit->text(), shown);
}

void TestSamplePanels::editCancelAndRestore()
{
    SampleParameter para = threePartResult();
    // Unedited: Restore is off; Cancel emits nothing.
    {
        EditResultDlg dialog(DEVICE_MODEL_RV27);
        dialog.setResultData(para.ValueFlag, rowsOf(para), TEST_MODE_CBC_DIFF);
        // Whether Restore is on is decided from the state text given to setResultData(), which
        // holds no '3' here.
        QVERIFY(!child<QPushButton>(&dialog, "restoreBtn")->isEnabled());
        runEditDialog(dialog, click("cancelBtn"));
        QVERIFY(m_emitted.isEmpty());
        QCOMPARE(m_restores, 0);
    }
    // Edited: Restore is on and emits only the restore request.
    para.ValueFlag[PARA_HGB] = QLatin1Char('3');
    // A new dialog gets the changed state text. A single '3', at HGB, is enough to turn Restore
    // on.
    EditResultDlg dialog(DEVICE_MODEL_RV27);
    dialog.setResultData(para.ValueFlag, rowsOf(para), TEST_MODE_CBC_DIFF);
    QVERIFY(child<QPushButton>(&dialog, "restoreBtn")->isEnabled());
    runEditDialog(dialog, click("restoreBtn"));
    QVERIFY(m_emitted.isEmpty());
    QCOMPARE(m_restores, 1);
    QVERIFY(!dialog.isVisible());
}

void TestSamplePanels::editAcceptedRecord()
{
    SampleParameter para = threePartResult();
    // An earlier edit of RBC, set here to see that its mark comes through a later edit of WBC.
    para.ValueFlag[PARA_RBC] = QLatin1Char('3'); // edited before
    EditResultDlg dialog(DEVICE_MODEL_RV27);
    dialog.setResultData(para.ValueFlag, rowsOf(para), TEST_MODE_CBC_DIFF);
    // label_23 is shared by the two models: it reads Mid% on the three-part one and Mon% on the
    // five-part one.
    QCOMPARE(child<QLabel>(&dialog, "label_23")->text(), QStringLiteral("Mid%"));
    // isHidden() tells whether the widget itself was hidden. isVisible() would be false for every
    // child here, since the dialog has not been shown yet.
    QVERIFY(child<QLineEdit>(&dialog, "eosPEdit")->isHidden());
    QVERIFY(child<QLineEdit>(&dialog, "basPEdit")->isHidden());
    QCOMPARE(child<QLineEdit>(&dialog, "hgbEdit")->text(), QStringLiteral("140"));
    QCOMPARE(child<QLabel>(&dialog, "hgbUnitLbl")->text(), QStringLiteral("g/L"));

    runEditDialog(dialog, [](QWidget *shown) {
        retype(shown->findChild<QLineEdit *>("wbcEdit"), "7.3");
        child<QPushButton>(shown, "okBtn")->click();
        return 0;
    });
    QCOMPARE(m_emitted.size(), 1);
    QCOMPARE(m_restores, 0);
    // A value without a field in this dialog leaves as -1.0, which means "not given" and must not
    // be stored as a measurement. The panel's saveEdit() takes the record from here and computes
    // the derived values anew, as resultEditAndRestore() shows for LYMPH#.
    const SampleParameter &record = m_emitted.first();
    QCOMPARE(record.Values.at(PARA_WBC), 7.3);
    QCOMPARE(record.Values.at(PARA_MID_PER), 10.0);
    QCOMPARE(record.Values.at(PARA_PLCR), 24.0);
    // No fields: the derived values and the five-part percentages.
    for (int index : {PARA_LYMPH_NUM, PARA_NEUT_NUM, PARA_MON_PER, PARA_MCV, PARA_MCH, PARA_MCHC, PARA_PCT, PARA_NLR})
        QCOMPARE(record.Values.at(index), -1.0);
    // The state text given, edit marks kept, not marked here.
    QCOMPARE(record.ValueFlag, para.ValueFlag);
    QCOMPARE(record.DeviceType, 3);
}

void TestSamplePanels::editCbcOnlyOnFivePart()
{
    // The settings and the dialog's constructor each take the model, so a test has to give both
    // the same one.
    setDeviceType(DEVICE_MODEL_RV64Z);
    // A CBC-only measurement: no differential values at all.
    SampleParameter para = threePartResult();
    // The loop counts on the differential parameters, counts and percentages, lying next to one
    // another from PARA_LYMPH_NUM to PARA_NEUT_PER. The value -1.0 and the flag '0' go together to
    // say that there is no value.
    for (int index = PARA_LYMPH_NUM; index <= PARA_NEUT_PER; ++index) {
        para.Values[index] = -1.0;
        para.ValueFlag[index] = QLatin1Char('0');
    }
    {
        // With a differential the five-part fields show.
        EditResultDlg dialog(DEVICE_MODEL_RV64Z);
        // The values are just as absent as in the second dialog, and still the fields show: the
        // test mode decides this, not the data.
        dialog.setResultData(para.ValueFlag, rowsOf(para), TEST_MODE_CBC_DIFF);
        QCOMPARE(child<QLabel>(&dialog, "label_23")->text(), QStringLiteral("Mon%"));
        QVERIFY(!child<QLineEdit>(&dialog, "basPEdit")->isHidden());
        QVERIFY(!child<QLineEdit>(&dialog, "eosPEdit")->isHidden());
    }
    EditResultDlg dialog(DEVICE_MODEL_RV64Z);
    dialog.setResultData(para.ValueFlag, rowsOf(para), TEST_MODE_CBC);
    for (const char *name : {"neutPEdit", "lymPEdit", "midPEdit", "eosPEdit", "basPEdit", "granLbl", "basPUnitLbl"})
        QVERIFY2(child<QWidget>(&dialog, name)->isHidden(), name);
    // The hidden fields still hold the stars. OK is accepted below all the same, so neither the
    // sum check nor the field check looks at them; counted as 0 they would miss the 100 %.
    QCOMPARE(child<QLineEdit>(&dialog, "lymPEdit")->text(), QStringLiteral("*****"));

    runEditDialog(dialog, [](QWidget *shown) {
        retype(shown->findChild<QLineEdit *>("wbcEdit"), "8.0");
        child<QPushButton>(shown, "okBtn")->click();
        return 0;
    });
    QCOMPARE(m_emitted.size(), 1);
    const SampleParameter &record = m_emitted.first();
    QCOMPARE(record.Values.at(PARA_WBC), 8.0);
    // What was absent stays absent: the stars come back as -1.0 and not as 0, and the flags stay
    // '0'.
    for (int index = PARA_LYMPH_PER; index <= PARA_NEUT_PER; ++index) {
        QCOMPARE(record.Values.at(index), -1.0);
        QCOMPARE(record.ValueFlag.at(index), QLatin1Char('0'));
    }
}

void TestSamplePanels::editCbcOnlyOnThreePart()
{
    // A CBC-only measurement of the three-part analyzer: no differential.
    SampleParameter para = threePartResult();
    for (int index = PARA_LYMPH_NUM; index <= PARA_NEUT_PER; ++index) {
        para.Values[index] = -1.0;
        para.ValueFlag[index] = QLatin1Char('0');
    }
    {
        // The fields stay in view; a differential typed into them is checked
        // as any other.
        EditResultDlg dialog(DEVICE_MODEL_RV27);
        // The same test mode hides the fields on the five-part model. On this model they stay open
        // for input.
        dialog.setResultData(para.ValueFlag, rowsOf(para), TEST_MODE_CBC);
        QVERIFY(!child<QLineEdit>(&dialog, "lymPEdit")->isHidden());
        QCOMPARE(child<QLineEdit>(&dialog, "midPEdit")->text(), QStringLiteral("*****"));
        DialogAnswerer answerer;
        connect(&dialog, &EditResultDlg::sampleResultChanged, this, [this](SampleParameter &p) { m_emitted << p; });
        // Typing one percentage brings the sum check in: 30.0 with two fields of stars makes 30,
        // not 100. Cancel follows because the refusal keeps the dialog open.
        answerer.answerWith([](QWidget *shown) {
            retype(shown->findChild<QLineEdit *>("lymPEdit"), "30.0");
            child<QPushButton>(shown, "okBtn")->click();
            child<QPushButton>(shown, "cancelBtn")->click();
            return 0;
        });
        dialog.exec();
        QCOMPARE(answerer.texts(), QStringList({"Edit Result", "Sum of lymph%/mid%/gran% unequal to 100%"}));
        QVERIFY(m_emitted.isEmpty());
    }
    // Left as they were, they take part in neither check and the stored
    // differential stays as it was.
    EditResultDlg dialog(DEVICE_MODEL_RV27);
    // A second dialog is needed, since the first one had a percentage typed into it.
    dialog.setResultData(para.ValueFlag, rowsOf(para), TEST_MODE_CBC);
    runEditDialog(dialog, [](QWidget *shown) {
        retype(shown->findChild<QLineEdit *>("wbcEdit"), "8.0");
        child<QPushButton>(shown, "okBtn")->click();
        return 0;
    });
    QCOMPARE(m_emitted.size(), 1);
    const SampleParameter &record = m_emitted.first();
    QCOMPARE(record.Values.at(PARA_WBC), 8.0);
    // These three have fields on this model, so their -1.0 comes from the untouched stars and not
    // from the lack of a field.
    for (int index : {PARA_LYMPH_PER, PARA_MID_PER, PARA_NEUT_PER}) {
        QCOMPARE(record.Values.at(index), -1.0);
        QCOMPARE(record.ValueFlag.at(index), QLatin1Char('0'));
    }
}

void TestSamplePanels::editQcRows()
{
    setDeviceType(DEVICE_MODEL_RV64Z);
    QcLjResultInfo run;
    run.Result.Para = threePartResult();
    // The five percentages add up to 100: 30.0 + 8.0 + 1.5 + 0.5, with 60.0 for NEUT% already in
    // the result. The 10.0 left in MID% would make it 110, so the OK below also shows that MID% is
    // not counted on this model.
    run.Result.Para.Values[PARA_LYMPH_PER] = 30.0;
    run.Result.Para.Values[PARA_MON_PER] = 8.0;
    run.Result.Para.Values[PARA_EOS_PER] = 1.5;
    run.Result.Para.Values[PARA_BAS_PER] = 0.5;
    // threePartResult() marks these as absent; without '2' the values set above would not count as
    // present.
    for (int index : {PARA_MON_PER, PARA_EOS_PER, PARA_BAS_PER})
        run.Result.Para.ValueFlag[index] = QLatin1Char('2');
    QVector<ResultItemInfo> rows;
    m_db->settings()->qcResultItems(run, rows, QcLjInfo());
    // Two rows fewer than the 29 of a sample result. The rows up to PARA_PLCR are still found by
    // parameter number, which the dialog relies on.
    QCOMPARE(rows.size(), 27);

    EditResultDlg dialog(DEVICE_MODEL_RV64Z);
    // A QC run has no test mode. The value -1 is neither of the two modes, and the dialog must
    // then treat the differential as present.
    dialog.setResultData(run.Result.Para.ValueFlag, rows, -1);
    QCOMPARE(child<QLineEdit>(&dialog, "plcrEdit")->text(), rows.at(PARA_PLCR).Result);
    QCOMPARE(child<QLineEdit>(&dialog, "basPEdit")->text(), QStringLiteral("0.5"));
    runEditDialog(dialog, click("okBtn"));
    QCOMPARE(m_emitted.size(), 1);
    QCOMPARE(m_emitted.first().Values.at(PARA_EOS_PER), 1.5);
}

// ---- Patient panel ----

namespace {

QLineEdit *ageEditOf(PatientInfoPanel &panel)
{
    return child<QLineEdit>(&panel, "ageEdit");
}

QComboBox *comboOf(PatientInfoPanel &panel, const char *name)
{
    return child<QComboBox>(&panel, name);
}

// The patient-field rows, every field shown in ID order but `hidden`.
QVector<PatientInfoSettingInfo> patientFields(int hidden = -1)
{
    QVector<PatientInfoSettingInfo> fields;
    for (int id = 0; id < PatientInfoPanel::FIELD_COUNT; ++id) {
        PatientInfoSettingInfo field;
        field.ID = id;
        field.Sequence = id;
        // The default of -1 matches no ID, so every field is shown.
        field.IsShow = id != hidden;
        fields << field;
    }
    return fields;
}

} // namespace

void TestSamplePanels::patientAgeFromBirthday_data()
{
    QTest::addColumn<int>("daysAgo");
    QTest::addColumn<QString>("age");
    QTest::addColumn<int>("unit");
    // The rows fit months of 30 days, counted whole: 719 = 23 x 30 + 29 gives 23 months, and 720 =
    // 24 x 30 gives 24 months, which show as 2 years. Each pair of neighbours sits on the edge
    // between two units.
    QTest::newRow("today") << 0 << "<1" << int(AGE_UNIT_DAY);
    QTest::newRow("29 days") << 29 << "29" << int(AGE_UNIT_DAY);
    QTest::newRow("30 days") << 30 << "1" << int(AGE_UNIT_MONTH);
    QTest::newRow("719 days") << 719 << "23" << int(AGE_UNIT_MONTH);
    QTest::newRow("720 days") << 720 << "2" << int(AGE_UNIT_YEAR);
    // The editor stops at today.
    QTest::newRow("tomorrow") << -1 << "<1" << int(AGE_UNIT_DAY);
}

void TestSamplePanels::patientAgeFromBirthday()
{
    QFETCH(int, daysAgo);
    QFETCH(QString, age);
    QFETCH(int, unit);

    PatientInfoPanel panel;
    panel.reloadLists();
    auto *birth = child<CusDate>(&panel, "birthEdit");
    // A negative daysAgo gives a day in the future: -1 asks for tomorrow, which the editor must
    // pull back to today.
    birth->setDate(QDate::currentDate().addDays(-daysAgo));
    QVERIFY(birth->date() <= QDate::currentDate());
    QCOMPARE(ageEditOf(panel)->text(), age);
    QCOMPARE(comboOf(panel, "ageTypeCbx")->currentIndex(), unit);
    // The editor signals are not blocked here, so a birthday set by code counts as a change just
    // like one that was typed.
    QVERIFY(panel.isModified());
}

void TestSamplePanels::patientShowCollect()
{
    // Two groups, so that showing and collecting has to pick the right one by its Id and cannot
    // succeed with the only entry there is.
    m_db->settings()->setRefGroups({makeRefGroup(kGroup, "Adult", 0, 876000), makeRefGroup(6, "Child", 0, 8760)});
    PatientInfoPanel panel;
    // Filling the lists and showing a sample change the editors too. Each such step is put between
    // blockEditorSignals(true) and (false), or the panel would count as modified before anyone
    // typed.
    panel.blockEditorSignals(true);
    panel.reloadLists();
    panel.blockEditorSignals(false);
    panel.applyLayout(PatientInfoPanel::LAYOUT_LIST);

    SampleInfo info;
    info.SampleNo = "A001";
    info.PatientNo = "P123";
    info.Name = QStringLiteral("张三");
    info.Gender = "Female";
    info.BirthDay = QDate(1980, 5, 17);
    info.Age = 0;
    info.AgeType = AGE_UNIT_YEAR;
    info.Ward = "W3";
    info.Department = "Hematology";
    info.DrawTime = QDateTime(QDate(2024, 3, 1), QTime(8, 15));
    info.Mode = BLOOD_MODE_WHOLE_BLOOD;
    info.BloodPattern = TEST_MODE_CBC_DIFF;
    info.RefGroup = kGroup;
    info.ClinicalDiagnosis = "anemia";

    panel.blockEditorSignals(true);
    panel.showSample(info);
    panel.blockEditorSignals(false);
    QVERIFY(!panel.isModified());
    QCOMPARE(child<QLineEdit>(&panel, "nameEdit")->text(), info.Name);
    QCOMPARE(ageEditOf(panel)->text(), QString()); // age 0 shows empty
    // One text built from two numbers, Mode and BloodPattern. The collected record below must give
    // back both numbers.
    QCOMPARE(child<QLineEdit>(&panel, "modeEdit")->text(), QStringLiteral("Whole Blood-CBC+DIFF"));
    QCOMPARE(comboOf(panel, "refGroupCbx")->currentText(), QStringLiteral("Adult"));
    QCOMPARE(comboOf(panel, "wardCbx")->currentText(), QStringLiteral("W3"));
    // No report time is set in this sample, so the field is off. It turns on further down once a
    // sample with a report time is shown.
    QVERIFY(!child<QWidget>(&panel, "reportTimeEdit")->isEnabled());

    retype(child<QLineEdit>(&panel, "noteEdit"), "fasting");
    QVERIFY(panel.isModified());

    SampleInfo collected;
    // The panel has no field for the Id. It is set to a value of its own to see that
    // collectSample() fills in the fields it knows and leaves this one alone.
    collected.Id = 42;
    panel.collectSample(collected);
    QCOMPARE(collected.Id, 42);
    QCOMPARE(collected.Name, info.Name);
    QCOMPARE(collected.Gender, QStringLiteral("Female"));
    QCOMPARE(collected.BirthDay, info.BirthDay);
    QCOMPARE(collected.DrawTime, info.DrawTime);
    // A time that was never set has to come back as invalid and not as the current time or the
    // start of the calendar.
    QVERIFY(!collected.DeliveryTime.isValid());
    QVERIFY(!collected.ReportTime.isValid());
    QCOMPARE(collected.Mode, int(BLOOD_MODE_WHOLE_BLOOD));
    QCOMPARE(collected.BloodPattern, int(TEST_MODE_CBC_DIFF));
    QCOMPARE(collected.RefGroup, kGroup);
    QCOMPARE(collected.Comment, QStringLiteral("fasting"));
    QCOMPARE(collected.ClinicalDiagnosis, QStringLiteral("anemia"));

    // A birthday of today: "<1" collects as 0 days and shows empty again.
    child<CusDate>(&panel, "birthEdit")->setDate(QDate::currentDate());
    panel.collectSample(collected);
    QCOMPARE(collected.Age, 0);
    QCOMPARE(collected.AgeType, int(AGE_UNIT_DAY));
    // The age collected above is 0 days. Showing it again must give an empty field and not "<1",
    // while the unit still reads Days.
    collected.ReportTime = QDateTime(QDate(2024, 3, 2), QTime(10, 0));
    panel.blockEditorSignals(true);
    panel.showSample(collected);
    panel.blockEditorSignals(false);
    QCOMPARE(ageEditOf(panel)->text(), QString());
    QCOMPARE(comboOf(panel, "ageTypeCbx")->currentText(), QStringLiteral("Days"));
    QVERIFY(child<QWidget>(&panel, "reportTimeEdit")->isEnabled());

    panel.blockEditorSignals(true);
    panel.clearSample();
    panel.blockEditorSignals(false);
    QCOMPARE(comboOf(panel, "wardCbx")->currentText(), QString());
    QCOMPARE(comboOf(panel, "departmentCbx")->currentText(), QString());
    QCOMPARE(child<QLineEdit>(&panel, "nameEdit")->text(), QString());
    SampleInfo cleared;
    panel.collectSample(cleared);
    QVERIFY(cleared.BirthDay.isNull());
    QCOMPARE(cleared.RefGroup, 0);
}

void TestSamplePanels::patientLayouts()
{
    // Field IDs count from 0 and the row widgets from 1, so field 8 sits in widget9.
    const int hiddenField = 8; // Bed No.
    m_db->settings()->setPatientInfoSettings(patientFields(hiddenField));
    PatientInfoPanel panel;
    panel.reloadLists();
    panel.applyLayout(PatientInfoPanel::LAYOUT_LIST);
    panel.resize(420, 1000);
    panel.show();
    // The positions compared below are set when the panel is laid out on showing, so the test
    // waits for that.
    QVERIFY(QTest::qWaitForWindowExposed(&panel));

    // Shown rows top to bottom: the fields in order, the diagnosis last.
    QStringList expected;
    // Number 9 is missing because it is hidden, and 19, the diagnosis, comes after 20 although its
    // number is lower.
    for (int n : {1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15, 16, 17, 18, 20, 19})
        expected << QStringLiteral("widget%1").arg(n);
    QList<QWidget *> rows;
    for (const QString &name : qAsConst(expected))
        rows << panel.findChild<QWidget *>(name);
    QVERIFY(panel.findChild<QWidget *>("widget9")->isHidden());
    for (int i = 1; i < rows.size(); ++i)
        QVERIFY2(rows.at(i - 1)->y() < rows.at(i)->y(), qPrintable(expected.at(i)));
    QVERIFY(rows.at(0)->x() == rows.at(1)->x());

    // Grid: pairs per line, the ward alone in the tenth line, then the diagnosis.
    m_db->settings()->setPatientInfoSettings(patientFields());
    // The new settings, with every field shown, have no effect until the layout is applied again;
    // widget9 then has to come back.
    panel.applyLayout(PatientInfoPanel::LAYOUT_GRID);
    auto *grid = panel.findChild<QGridLayout *>();
    QVERIFY(grid);
    // A cell without a widget gives an empty name, so that a gap in the grid can be compared like
    // any other cell.
    auto at = [grid](int row, int column) {
        QLayoutItem *item = grid->itemAtPosition(row, column);
        return item && item->widget() ? item->widget()->objectName() : QString();
    };
    QCOMPARE(at(0, 0), QStringLiteral("widget1"));
    QCOMPARE(at(0, 1), QStringLiteral("widget2"));
    QCOMPARE(at(1, 0), QStringLiteral("widget3"));
    QCOMPARE(at(4, 0), QStringLiteral("widget9"));
    QCOMPARE(at(9, 0), QStringLiteral("widget20"));
    QCOMPARE(at(9, 1), QString());
    QCOMPARE(at(10, 0), QStringLiteral("widget19"));
    QVERIFY(!panel.findChild<QWidget *>("widget9")->isHidden());
    QCOMPARE(panel.layout()->contentsMargins(), QMargins(10, 10, 400, 10));
}

void TestSamplePanels::patientLookupList()
{
    // A dictionary entry with three texts: the name that is shown and picked, a code of letters
    // and a code of digits.
    auto entry = [](const QString &key, const QString &code, const QString &digits) {
        DictionaryInfo info;
        info.Type = DICTIONARY_DEPARTMENT;
        info.Key = key;
        info.Value1 = code;
        info.Value2 = digits;
        return info;
    };
    // Cardiology has the code AB, which does not occur in its name. Its turning up for "A" shows
    // that the codes are searched and not the names.
    m_db->settings()->setDictionary({{DICTIONARY_DEPARTMENT,
        {entry("Cardiology", "AB", "12"), entry("Anesthesia", "AN", "13"), entry("Acute care", "AC", "24"),
            entry("Neurology", "NE", "15")}}});
    PatientInfoPanel panel;
    panel.reloadLists();
    panel.applyLayout(PatientInfoPanel::LAYOUT_LIST);
    panel.resize(420, 1000);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));

    QComboBox *department = comboOf(panel, "departmentCbx");
    auto *list = panel.findChild<QListWidget *>("lookupList");
    // Gives the texts of the list after typing. A hidden list and an empty one both give no texts.
    auto typed = [&](const QString &text) {
        department->setFocus();
        retype(department->lineEdit(), text);
        QStringList shown;
        if (list->isVisible()) {
            for (int i = 0; i < list->count(); ++i)
                shown << list->item(i)->text();
        }
        return shown;
    };
    // "A" fits AB, AN and AC, in the order of the dictionary and not of the alphabet. "1" fits 12,
    // 13 and 15 but not 24. "a" finds nothing, because case counts, and "Card" finds nothing,
    // because names are not searched.
    QCOMPARE(typed("A"), QStringList({"Cardiology", "Anesthesia", "Acute care"}));
    QCOMPARE(list->height(), 83);
    QCOMPARE(list->width(), department->width());
    // The combo box lies inside a row widget, so its position is mapped up to the panel before it
    // is compared with that of the list.
    QCOMPARE(list->x(), department->mapTo(&panel, QPoint(0, 0)).x());
    QCOMPARE(list->y(), department->parentWidget()->y() + department->height() + 1);
    QCOMPARE(typed("1"), QStringList({"Cardiology", "Anesthesia", "Neurology"}));
    QCOMPARE(typed("a"), QStringList());
    QCOMPARE(typed("Card"), QStringList());
    QCOMPARE(typed("AN"), QStringList({"Anesthesia"}));

    // Picking the entry fills the field; it does not itself count as a change.
    panel.setModified(false);
    // The last typing, "AN", left one entry, so item 0 is Anesthesia. Item views take mouse events
    // on their viewport and not on the view itself.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    QCOMPARE(department->currentText(), QStringLiteral("Anesthesia"));
    QVERIFY(!list->isVisible());
    QVERIFY(!panel.isModified());
}

void TestSamplePanels::patientRefGroupGuard()
{
    m_db->settings()->setRefGroups({makeRefGroup(kGroup, "Adult", 0, 876000), makeRefGroup(6, "Child", 0, 8760)});
    PatientInfoPanel panel;
    panel.reloadLists();
    SampleInfo info;
    info.RefGroup = kGroup;
    panel.blockEditorSignals(true);
    panel.showSample(info);
    panel.blockEditorSignals(false);
    // Created after the sample is shown, so that only what happens from here on is counted.
    QSignalSpy announced(&panel, &PatientInfoPanel::refGroupChanged);

    QComboBox *group = comboOf(panel, "refGroupCbx");
    // Letters that start a group name but do not complete it are put back to the group shown
    // before. The panel counts as modified even so.
    retype(group->lineEdit(), "Ch");
    QCOMPARE(group->currentText(), QStringLiteral("Adult"));
    QVERIFY(panel.isModified());

    // The attempt above may have been announced as well; clearing makes the count of 1 below
    // belong to the choice of Child alone.
    announced.clear();
    group->setCurrentIndex(group->findText("Child"));
    QCOMPARE(announced.count(), 1);
    // The signal carries the name, while collectSample() gives the Id, here 6.
    QCOMPARE(announced.first().first().toString(), QStringLiteral("Child"));
    SampleInfo collected;
    panel.collectSample(collected);
    QCOMPARE(collected.RefGroup, 6);
}

void TestSamplePanels::patientReusedGroupName_data()
{
    QTest::addColumn<int>("shownGroup");
    QTest::addColumn<QString>("picked"); // from the list; empty: none
    QTest::addColumn<int>("collected");

    // Columns: the group stored with the sample, the name picked from the list, and the Id
    // expected afterwards. Where the first and the last are equal, the panel must not count as
    // modified and must announce nothing.
    QTest::newRow("picked: the group in use") << 1 << "X" << 7;
    QTest::newRow("a deleted group stays with its sample") << 5 << "" << 5;
    // The hardest case: the field already reads X for the deleted group 5, so picking X changes no
    // text and must still move the sample to group 7.
    QTest::newRow("its sample moved to the group in use") << 5 << "X" << 7;
    QTest::newRow("a deleted name no group took") << 4 << "" << 4;
    QTest::newRow("a group in use") << 7 << "" << 7;
    QTest::newRow("a group in use picked again") << 7 << "X" << 7;
}

// A deleted group's name given to a new group: choosing that name means the
// new group, and a sample stored under the deleted one keeps it.
void TestSamplePanels::patientReusedGroupName()
{
    QFETCH(int, shownGroup);
    QFETCH(QString, picked);
    QFETCH(int, collected);

    // Groups 4 and 5 are marked as deleted. X names both the deleted 5 and the 7 in use, so the
    // name alone does not tell which one a sample has.
    m_db->settings()->setRefGroups(
        {makeRefGroup(1, "Adult", 0, 876000), makeRefGroup(4, "Old", 0, 876000, QString(), false, true),
            makeRefGroup(5, "X", 0, 876000, QString(), false, true), makeRefGroup(7, "X", 0, 876000)});
    PatientInfoPanel panel;
    panel.reloadLists();
    panel.show();
    QComboBox *group = comboOf(panel, "refGroupCbx");
    // Only Adult and the X in use are on offer. The deleted groups keep their names for samples
    // that have them but cannot be chosen.
    QCOMPARE(group->count(), 2);
    // Picks an entry from the drop-down list as the operator does.
    const auto pick = [group](const QString &name) {
        // A real click is needed: setCurrentIndex() with the entry already shown changes nothing
        // and emits nothing, while a click in the list emits activated() even for the same entry.
        group->showPopup();
        QAbstractItemView *list = group->view();
        QVERIFY(QTest::qWaitForWindowExposed(list->window()));
        const QRect entry = list->visualRect(list->model()->index(group->findText(name), 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, entry.center());
        // The popup has to be closed before the test goes on, or it would still take the input
        // meant for the panel.
        QTRY_VERIFY(!list->isVisible());
    };

    // A group picked for the sample shown before does not stay picked.
    SampleInfo before;
    before.RefGroup = 7;
    panel.blockEditorSignals(true);
    panel.showSample(before);
    panel.blockEditorSignals(false);
    pick("X");

    SampleInfo info;
    info.RefGroup = shownGroup;
    panel.blockEditorSignals(true);
    panel.showSample(info);
    panel.blockEditorSignals(false);
    panel.setModified(false);
    // The field shows the stored group's name even when the list does not offer it, as with Old
    // for group 4.
    QCOMPARE(group->currentText(), m_db->settings()->refGroupNameById(shownGroup));

    QSignalSpy announced(&panel, &PatientInfoPanel::refGroupChanged);
    if (!picked.isEmpty())
        pick(picked);
    // Picking the name the field shows chooses the group in use all the same.
    QCOMPARE(panel.isModified(), collected != shownGroup);
    QCOMPARE(announced.count(), collected != shownGroup ? 1 : 0);
    QCOMPARE(panel.refGroupId(), collected);
    // A change of another field must not make the panel look the group up again by name: a sample
    // of group 5 would then come out as group 7.
    retype(panel.findChild<QLineEdit *>("nameEdit"), "Li Lei");
    SampleInfo out;
    panel.collectSample(out);
    QCOMPARE(out.RefGroup, collected);
}

// ---- Custom-parameter panel ----

namespace {

// An invalid value and an empty text both give an empty string. Tests that must tell them apart
// ask the model directly.
QString cell(QAbstractItemModel *model, int row, int column)
{
    return model->data(model->index(row, column)).toString();
}

} // namespace

void TestSamplePanels::customAlarmFlag_data()
{
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("lower");
    QTest::addColumn<QString>("upper");
    QTest::addColumn<QString>("flag");
    // The limits belong to the range: with 3 to 10, a result of 10 or of 3 gets no flag. H and L
    // are the marks that init() puts into the settings.
    QTest::newRow("above") << "12.5"
                           << "3"
                           << "10"
                           << "H";
    QTest::newRow("below") << "2"
                           << "3"
                           << "10"
                           << "L";
    QTest::newRow("at the upper limit") << "10"
                                        << "3"
                                        << "10"
                                        << "";
    QTest::newRow("at the lower limit") << "3"
                                        << "3"
                                        << "10"
                                        << "";
    // The next three results lie outside 3 to 10 when read as numbers and still get no flag: a
    // sign or a decimal comma keeps the text from being compared.
    QTest::newRow("negative") << "-1"
                              << "3"
                              << "10"
                              << "";
    QTest::newRow("decimal comma") << "12,5"
                                   << "3"
                                   << "10"
                                   << "";
    QTest::newRow("sign") << "+12"
                          << "3"
                          << "10"
                          << "";
    // 12 lies above both limits, but a range with its lower end above its upper end is not used at
    // all.
    QTest::newRow("lower above upper") << "12"
                                       << "10"
                                       << "3"
                                       << "";
    QTest::newRow("no result") << ""
                               << "3"
                               << "10"
                               << "";
    // Both limits have to be given. 12 is above 10, and without a lower limit it is still not
    // flagged.
    QTest::newRow("no lower limit") << "12"
                                    << ""
                                    << "10"
                                    << "";
}

void TestSamplePanels::customAlarmFlag()
{
    QFETCH(QString, result);
    QFETCH(QString, lower);
    QFETCH(QString, upper);
    QFETCH(QString, flag);
    CustomParaResultInfo row;
    row.Result = result;
    row.Lower = lower;
    row.Upper = upper;
    CustomParaPanel panel;
    QCOMPARE(panel.alarmFlag(row), flag);
}

void TestSamplePanels::customLoadAndSave()
{
    // The ranges are given per group as "lower|upper". PCT has one for each of the two groups,
    // which lets the reload further down tell a stored range from a configured one. ESR has none.
    m_db->settings()->setCustomParas({customPara(1, "CRP", "mg/L", {{kGroup, "3|10"}}),
        customPara(2, "PCT", "ng/mL", {{kGroup, "0|0.5"}, {6, "0|1"}}), customPara(3, "ESR", "mm/h", {})});
    SampleInfo sample;
    // insert() puts the new Id into sample, and the rows below are stored under it.
    QVERIFY(SampleTable(m_db->db()).insert(sample));
    // A stored result of a parameter since deleted, and one with a negative limit.
    SampleCusParaInfo old;
    old.SampleId = sample.Id;
    old.ParaName = "OLD";
    old.Result = "1.5";
    old.Unit = "U";
    old.Range = "1-2";
    QVERIFY(SampleCusParaTable(m_db->db()).insert(old));
    old.ParaName = "NEG";
    old.Range = "-1-5";
    QVERIFY(SampleCusParaTable(m_db->db()).insert(old));

    CustomParaPanel panel;
    panel.resize(760, 700);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    QAbstractItemModel *model = panel.model();
    // The table is filled up with blank rows, so the row count says nothing about how much is
    // loaded.
    QCOMPARE(model->rowCount(), CustomParaModel::MIN_ROWS);
    QCOMPARE(model->flags(model->index(0, 2)), Qt::NoItemFlags); // nothing loaded

    panel.loadSample(sample.Id, kGroup);
    QStringList names;
    for (int row = 0; row < 5; ++row)
        names << cell(model, row, 0);
    // The configured parameters come first, in their order, and then the stored rows whose names
    // are no longer configured.
    QCOMPARE(names, QStringList({"CRP", "PCT", "ESR", "OLD", "NEG"}));
    QCOMPARE(cell(model, 0, 4), QStringLiteral("3-10"));
    QCOMPARE(cell(model, 2, 4), QString());
    QCOMPARE(cell(model, 3, 2), QStringLiteral("1.5"));
    QCOMPARE(cell(model, 3, 4), QStringLiteral("1-2"));
    // A range is stored as text with a hyphen between the limits. "-1-5" has one hyphen more, and
    // the panel shows no range for it.
    QCOMPARE(cell(model, 4, 4), QString());
    QCOMPARE(model->flags(model->index(0, 0)), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    // Only the result can be typed; the name beside it can be selected but not changed.
    QVERIFY(model->flags(model->index(0, 2)) & Qt::ItemIsEditable);

    auto *view = child<QTableView>(&panel, "tableView");
    QCOMPARE(view->width(), 530);
    typeCustomResult(view, 0, "12.5");
    QCOMPARE(cell(model, 0, 2), QStringLiteral("12.5"));
    // The flag follows the typing at once, before anything is saved: 12.5 is above 10.
    QCOMPARE(cell(model, 0, 1), QStringLiteral("H"));
    QVERIFY(panel.model()->isModified());

    // Saving raises a message box that blocks until it is answered, so the answerer has to exist
    // before the click.
    DialogAnswerer answerer;
    QTest::mouseClick(child<QPushButton>(&panel, "saveBtn"), Qt::LeftButton);
    QCOMPARE(answerer.texts(), QStringList({"Save successfully"}));
    QVERIFY(!panel.model()->isModified());
    // Joins result and range with a slash, so one comparison covers both: "12.5/3-10".
    auto stored = [this, &sample](const QString &name) {
        return m_db->scalar(QStringLiteral("select Result || '/' || Range from E_SampleCusPara where SampleId = %1 "
                                           "and ParaName = ?")
                                .arg(sample.Id),
            name);
    };
    // The rows without a result are stored too, which fixes their names, units and ranges for this
    // sample.
    QCOMPARE(m_db->count("E_SampleCusPara"), 5);
    QCOMPARE(stored("CRP").toString(), QStringLiteral("12.5/3-10"));
    QCOMPARE(stored("PCT").toString(), QStringLiteral("/0-0.5"));
    // Two empty limits around the hyphen leave "-" as the stored range.
    QCOMPARE(stored("ESR").toString(), QStringLiteral("/-"));
    QCOMPARE(stored("OLD").toString(), QStringLiteral("1.5/1-2"));

    // Saved once, the stored ranges stay whatever the group.
    panel.loadSample(sample.Id, 6);
    // Group 6 has 0-1 configured for PCT, but the range stored under the first group is shown.
    QCOMPARE(cell(model, 1, 4), QStringLiteral("0-0.5"));
    QCOMPARE(panel.customParaRows(sample.Id, 6).size(), 5);
    // The second save must replace the sample's rows; if it added to them there would be ten.
    QTest::mouseClick(child<QPushButton>(&panel, "saveBtn"), Qt::LeftButton);
    QCOMPARE(m_db->count("E_SampleCusPara"), 5);
}

void TestSamplePanels::customSaveFailureKeepsTyping()
{
    m_db->settings()->setCustomParas({customPara(1, "CRP", "mg/L", {}), customPara(2, "PCT", "ng/mL", {})});
    // The trigger refuses only the second of the two rows. CRP is written before it, so the count
    // of 0 below shows that the whole save was taken back.
    QVERIFY(m_db->failOn("refuse", "insert", "E_SampleCusPara", "new.ParaName = 'PCT'"));
    CustomParaPanel panel;
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    // No sample with this Id is stored. The panel needs the number alone.
    panel.loadSample(7, kGroup);
    typeCustomResult(child<QTableView>(&panel, "tableView"), 0, "4.2");

    DialogAnswerer answerer;
    QTest::mouseClick(child<QPushButton>(&panel, "saveBtn"), Qt::LeftButton);
    QCOMPARE(answerer.lastText(), QStringLiteral("Save failed!"));
    // Still modified, so the operator is asked again and can repeat the save without typing anew.
    QVERIFY(panel.model()->isModified());
    QCOMPARE(m_db->count("E_SampleCusPara"), 0); // the CRP row went back too
    QCOMPARE(cell(panel.model(), 0, 2), QStringLiteral("4.2"));

    // Once the store works again the same typing is saved.
    QVERIFY(m_db->exec("drop trigger refuse"));
    QTest::mouseClick(child<QPushButton>(&panel, "saveBtn"), Qt::LeftButton);
    QCOMPARE(answerer.lastText(), QStringLiteral("Save successfully"));
    QCOMPARE(
        m_db->scalar("select Result from E_SampleCusPara where ParaName = 'CRP'").toString(), QStringLiteral("4.2"));
    QVERIFY(!panel.model()->isModified());
}

void TestSamplePanels::customPromptOnHide()
{
    m_db->settings()->setCustomParas({customPara(1, "CRP", "mg/L", {})});
    CustomParaPanel panel;
    // Loading before the first showing works as well: the panel keeps the sample and shows it.
    panel.loadSample(9, kGroup);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    auto *view = child<QTableView>(&panel, "tableView");

    // Cancel: the typing is dropped at the next showing.
    typeCustomResult(view, 0, "8");
    {
        // The answer is for the question that hide() itself raises, so the answerer must exist
        // before the call. The block ends it before the next step sets up its own.
        DialogAnswerer answerer({QDialog::Rejected});
        panel.hide();
        QCOMPARE(answerer.texts(), QStringList({"Whether to save changes?"}));
        QCOMPARE(answerer.titles(), QStringList({"Save?"}));
    }
    QVERIFY(!panel.model()->isModified());
    panel.show();
    QCOMPARE(cell(panel.model(), 0, 2), QString());
    QCOMPARE(m_db->count("E_SampleCusPara"), 0);

    // OK saves.
    typeCustomResult(view, 0, "9");
    {
        // One answer is given and two boxes come up. The question takes it, and the notice that
        // the save worked is left to the answerer's default.
        DialogAnswerer answerer({QDialog::Accepted});
        panel.hide();
        QCOMPARE(answerer.texts(), QStringList({"Whether to save changes?", "Save successfully"}));
    }
    QCOMPARE(m_db->scalar("select Result from E_SampleCusPara where SampleId = 9").toString(), QStringLiteral("9"));

    // Nothing typed: hiding asks nothing.
    panel.show();
    // Created before hide(), so that an unexpected question would be both counted and answered
    // instead of blocking the run.
    DialogAnswerer answerer;
    panel.hide();
    QCOMPARE(answerer.shownCount(), 0);
}

// ---- Research-parameter panel ----

void TestSamplePanels::researchRows()
{
    QVector<ParaUnitInfo> units = defaultParaUnits();
    // One parameter is taken out of view, which is why the row counts below are one less than
    // RESEARCH_PARA_COUNT and LIC# moves up to row 1.
    units[PARA_ALY_PER].IsShow = false;
    m_db->settings()->setParaUnits(units);
    // One real range and three that must be ignored: equal limits, two empty ones, and 0 to 0.
    m_db->settings()->setRefGroups({groupWithRanges(kGroup, "Adult",
        {{PARA_ALY_NUM, "0.1|0.5"}, {PARA_LIC_NUM, "1|1"}, {PARA_LIC_PER, "|"}, {PARA_BLAST_NUM, "0|0"}})});

    ResearchParaResultInfo values;
    values.SampleId = 3;
    // 0.8 is above 0.5 and gets an H. The other values would lie outside their limits if equal or
    // zero limits were taken as a range: 2.0 against 1 to 1 and 0.3 against 0 to 0.
    values.Aly = 0.8;
    values.Lic = 2.0;
    values.LicPer = 5.0;
    values.Blast = 0.3;
    QVERIFY(ResearchParaResultTable(m_db->db()).insert(values));

    ResearchParaPanel panel;
    ResearchParaModel *model = panel.model();
    panel.loadSample(3, kGroup);
    QCOMPARE(model->rows().size(), RESEARCH_PARA_COUNT - 1);
    QCOMPARE(model->rowCount(), RESEARCH_PARA_COUNT - 1);
    QCOMPARE(cell(model, 0, 0), QStringLiteral("*ALY#"));
    QCOMPARE(cell(model, 1, 0), QStringLiteral("*LIC#")); // *ALY% is not shown
    QCOMPARE(cell(model, 0, 1), QStringLiteral("H"));
    QVERIFY(!cell(model, 0, 4).isEmpty());
    for (int row : {1, 2, 3}) { // equal limits, empty limits, 0-0
        QCOMPARE(cell(model, row, 1), QString());
        QCOMPARE(cell(model, row, 4), QString());
    }
    QCOMPARE(model->flags(model->index(0, 2)), Qt::ItemIsSelectable | Qt::ItemIsEnabled);

    // A sample without research values: every shown row "*****", no flag.
    panel.loadSample(4, kGroup);
    // The number of rows comes from the parameters in view and not from the stored values.
    QCOMPARE(model->rows().size(), RESEARCH_PARA_COUNT - 1);
    for (const ResultItemInfo &row : model->rows()) {
        QCOMPARE(row.Result, QStringLiteral("*****"));
        QCOMPARE(row.Flag, QString());
    }
    panel.clearSample();
    // Blank rows fill the table after clearing, and their cells give no value at all instead of
    // empty text.
    QCOMPARE(model->rowCount(), ResearchParaModel::MIN_ROWS);
    QVERIFY(!model->data(model->index(0, 0)).isValid());
}

// ---- Result panel and the edit storage ----

int TestSamplePanels::addResult(const SampleResultData &result, int bloodPattern)
{
    QSqlDatabase db = m_db->db();
    SampleInfo info;
    info.SampleNo = QStringLiteral("R1");
    info.BloodPattern = bloodPattern;
    info.RefGroup = kGroup;
    // The sample goes in first because the result row refers to its Id, which insert() puts into
    // info.
    if (!SampleTable(db).insert(info))
        return -1;
    SampleResultData row = result;
    row.SampleId = info.Id;
    PendingFileRemovals files;
    // The result and the file list are handled within one transaction. An Id is returned only when
    // both steps succeed; -1 tells the caller that there is no usable sample.
    db.transaction();
    if (!SampleResultTable(db).insert(row, files) || !files.commit(db))
        return -1;
    return info.Id;
}

double TestSamplePanels::storedValue(int sampleId, const QString &column, const QString &table) const
{
    // Column and table names cannot be bound in SQL and are put into the text; the Id is bound. A
    // missing row reads as 0, so the tests compare with values other than 0.
    return m_db->scalar(QStringLiteral("select %1 from %2 where SampleId = ?").arg(column, table), sampleId).toDouble();
}

namespace {

// The shown row of a parameter, -1 when it is not shown.
int shownRow(const SampleResultModel *model, int paraIndex)
{
    // Hidden parameters take no row, so a row number differs from the parameter number and has to
    // be looked up each time the units, the model or the test mode change.
    const QVector<ResultItemInfo> &rows = model->shownRows();
    for (int row = 0; row < rows.size(); ++row) {
        if (rows.at(row).ParaIndex == paraIndex)
            return row;
    }
    return -1;
}

QVariant colour(const SampleResultModel *model, int row, int column)
{
    // Without a colour of its own a cell gives an invalid value, which the tests check with
    // isValid().
    return model->data(model->index(row, column), Qt::ForegroundRole);
}

// The parameter-unit table with the differential rows of the device shown.
QVector<ParaUnitInfo> unitsOfDevice(int deviceType)
{
    QVector<ParaUnitInfo> units = defaultParaUnits();
    // Each model lacks some differential parameters: the three-part one MON, EOS and BAS, the
    // other one MID.
    const QList<int> hidden = deviceType == DEVICE_MODEL_RV27
        ? QList<int> {PARA_MON_NUM, PARA_EOS_NUM, PARA_BAS_NUM, PARA_MON_PER, PARA_EOS_PER, PARA_BAS_PER}
        : QList<int> {PARA_MID_NUM, PARA_MID_PER};
    for (int index : hidden)
        units[index].IsShow = false;
    return units;
}

SampleResultData storedResult(const SampleParameter &para)
{
    SampleResultData result;
    result.Para = para;
    return result;
}

// Opens the edit dialog on the panel's result as the Sample page does,
// wired to the panel, and works it with action. What the panel answered
// goes to saved (-1 while it was not asked).
void editThroughDialog(ParaResultPanel &panel, int testMode, int &saved, DialogAnswerer::Action action)
{
    QString flags;
    QVector<ResultItemInfo> rows;
    // Both calls fail while the panel has no result loaded, so load a sample before calling this.
    QVERIFY(panel.valueFlag(flags));
    QVERIFY(panel.copyResultItems(rows));
    // A free function cannot reach m_db and takes the model from the application's settings. It
    // has to be the one the test has set.
    EditResultDlg dialog(SingletonManager::instance()->settings()->deviceType());
    dialog.setResultData(flags, rows, testMode);
    saved = -1;
    // 1 means that the panel accepted the record and 0 that it refused it. The lambdas refer to
    // locals and parameters, which is sound because the dialog, and with it the connections, ends
    // with this function.
    QObject::connect(&dialog, &EditResultDlg::sampleResultChanged,
        [&](SampleParameter &para) { saved = panel.saveEdit(para, kGroup) ? 1 : 0; });
    QObject::connect(
        &dialog, &EditResultDlg::restoreSampleResult, [&] { saved = panel.restoreOriginal(kGroup) ? 1 : 0; });
    DialogAnswerer answerer;
    answerer.answerWith(std::move(action));
    dialog.exec();
}

DialogAnswerer::Action typeAndAccept(const char *field, const QString &text)
{
    // The text is copied into the action, while the field name is kept as a pointer and should be
    // a literal.
    return [field, text](QWidget *shown) {
        retype(shown->findChild<QLineEdit *>(QString::fromLatin1(field)), text);
        child<QPushButton>(shown, "okBtn")->click();
        return 0;
    };
}

} // namespace

void TestSamplePanels::resultRowsAndColours()
{
    m_db->settings()->setParaUnits(unitsOfDevice(DEVICE_MODEL_RV27));
    m_db->settings()->setRefGroups(
        {groupWithRanges(kGroup, "Adult", {{PARA_WBC, "4|10"}, {PARA_LYMPH_PER, "20|40"}, {PARA_PLT, "100|300"}})});
    SampleParameter para = threePartResult();
    // 19.5 is above 10 and 45 below 100, so one value gets the high mark and one the low mark.
    // Both are also far enough out to set off flag-warning rules, which the message tables need.
    para.Values[PARA_WBC] = 19.5;
    para.Values[PARA_PLT] = 45;
    const int sampleId = addResult(storedResult(para));

    ParaResultPanel panel;
    const SampleResultModel *model = panel.model();
    // The table has its full number of rows even before a sample is loaded; valueFlag() is what
    // tells whether there is a result.
    QCOMPARE(model->rowCount(), 29);
    QCOMPARE(model->columnCount(), 5);
    QString flags;
    QVERIFY(!panel.valueFlag(flags));
    QVERIFY(panel.resultItems().isEmpty());

    panel.loadSample(sampleId, kGroup, TEST_MODE_CBC_DIFF);
    QStringList headers;
    for (int column = 0; column < 5; ++column)
        headers << model->headerData(column, Qt::Horizontal).toString();
    QCOMPARE(headers, QStringList({"Para", "Alarm Flag", "Result", "Edit Flag", "Unit"}));
    // 29 parameters less the 6 that unitsOfDevice() hides for this model.
    QCOMPARE(model->shownRows().size(), 23);
    QVERIFY(!model->data(model->index(23, 0)).isValid()); // the rest stay blank
    // resultItems() includes the hidden parameters. The edit dialog needs them all, since it finds
    // its rows by parameter number.
    QCOMPARE(panel.resultItems().size(), 29);
    QVERIFY(panel.valueFlag(flags));
    QVERIFY(CalcParameter::isValid(flags, PARA_NLR)); // NLR computed on loading

    const int wbc = shownRow(model, PARA_WBC);
    QCOMPARE(model->data(model->index(wbc, 1)).toString(), QStringLiteral("H"));
    QCOMPARE(model->data(model->index(wbc, 2)).toString(), QStringLiteral("19.50"));
    // Only the flag and the result are coloured; name, edit mark and unit keep the normal text
    // colour.
    QCOMPARE(colour(model, wbc, 1).value<QColor>(), kHighText);
    QCOMPARE(colour(model, wbc, 2).value<QColor>(), kHighText);
    for (int column : {0, 3, 4})
        QVERIFY(!colour(model, wbc, column).isValid());
    const int plt = shownRow(model, PARA_PLT);
    QCOMPARE(model->data(model->index(plt, 1)).toString(), QStringLiteral("L"));
    QCOMPARE(colour(model, plt, 2).value<QColor>(), kLowText);
    // HGB has no limits in this group, so its value is neither high nor low.
    QVERIFY(!colour(model, shownRow(model, PARA_HGB), 2).isValid());

    // The messages of the flag-warning rules that fire, by category.
    const QVector<QStringList> messages = m_db->settings()->evaluateFlagWarnings(model->loadedResult().Para);
    // Checked first because first() on an empty list is not allowed. The expected texts come from
    // the same rules as the panel's, so the test does not depend on their wording.
    QVERIFY(!messages.at(0).isEmpty());
    QVERIFY(!messages.at(2).isEmpty());
    auto *wbcMessage = child<QTableWidget>(&panel, "wbcMessage");
    QCOMPARE(wbcMessage->rowCount(), 7);
    QCOMPARE(wbcMessage->item(0, 0)->text(), messages.at(0).first());
    QCOMPARE(child<QTableWidget>(&panel, "pltMessage")->item(0, 0)->text(), messages.at(2).first());

    // A sample without a result empties everything.
    panel.loadSample(sampleId + 100, kGroup, TEST_MODE_CBC_DIFF);
    // The rows, the messages and the state text of the sample shown before all have to go, or they
    // would be taken for those of the new one.
    QVERIFY(model->shownRows().isEmpty());
    QVERIFY(!wbcMessage->item(0, 0));
    QVERIFY(!panel.valueFlag(flags));
}

void TestSamplePanels::resultCbcOnlyOnFivePart()
{
    setDeviceType(DEVICE_MODEL_RV64Z);
    m_db->settings()->setParaUnits(unitsOfDevice(DEVICE_MODEL_RV64Z));
    // The stored result does hold differential values. They are left out below because of the test
    // mode and not because they are absent.
    const int sampleId = addResult(storedResult(threePartResult()), TEST_MODE_CBC);
    ParaResultPanel panel;
    panel.loadSample(sampleId, kGroup, TEST_MODE_CBC);
    for (int index = PARA_LYMPH_NUM; index <= PARA_NEUT_PER; ++index)
        QCOMPARE(shownRow(panel.model(), index), -1);
    QCOMPARE(shownRow(panel.model(), PARA_WBC), 0);
    // Without the differential RBC moves up to the row right after WBC.
    QCOMPARE(shownRow(panel.model(), PARA_RBC), 1);

    panel.loadSample(sampleId, kGroup, TEST_MODE_CBC_DIFF);
    QCOMPARE(shownRow(panel.model(), PARA_LYMPH_NUM), 1);
    // The three-part model keeps its differential rows in view in the same test mode, just as its
    // edit dialog keeps the fields.
    setDeviceType(DEVICE_MODEL_RV27);
    panel.loadSample(sampleId, kGroup, TEST_MODE_CBC);
    QCOMPARE(shownRow(panel.model(), PARA_LYMPH_NUM), 1);
}

void TestSamplePanels::resultPicturesAndScattergrams()
{
    SampleResultData withPoints = storedResult(threePartResult());
    // Three points, one element of each array per point; the arrays have to be of equal length.
    withPoints.DiffX = {40, 60, 80};
    withPoints.DiffY = {30, 50, 70};
    withPoints.DiffZ = {0, 0, 0};
    withPoints.DiffType = {1, 2, 3};
    QImage picture(180, 150, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    // This result has pictures but no points, so each sample leaves only one way to show its
    // scattergram.
    SampleResultData withPictures = storedResult(threePartResult());
    withPictures.DiffChartPix = imageToBase64(picture);
    withPictures.BasoChartPix = imageToBase64(picture);

    ParaResultPanel panel;
    auto hidden = [&panel](const char *name) {
        return child<QWidget>(&panel, name)->isHidden();
    };
    QVERIFY(hidden("widget_DIFF") && hidden("Widget_BASO"));

    panel.loadSample(addResult(withPoints), kGroup, TEST_MODE_CBC_DIFF);
    // Points are drawn by the chart widget and the picture widget stays hidden. There is nothing
    // for BASO, so its whole frame is hidden.
    QVERIFY(!hidden("widget_DIFF") && !hidden("diffChart") && hidden("diffImg"));
    QVERIFY(hidden("Widget_BASO"));

    panel.loadSample(addResult(withPictures), kGroup, TEST_MODE_CBC_DIFF);
    // Now the other way round: the stored picture is shown and the chart that the sample before
    // used is hidden again.
    QVERIFY(!hidden("widget_DIFF") && hidden("diffChart") && !hidden("diffImg"));
    QVERIFY(!hidden("Widget_BASO") && hidden("basoChart") && !hidden("basoImg"));
    // The picture has come back from storage with its size of 180 x 150, so it was stored and read
    // as a whole.
    QCOMPARE(panel.findChild<DrawImgWgt *>("basoImg")->image().size(), picture.size());

    panel.clear();
    QVERIFY(hidden("widget_DIFF") && hidden("Widget_BASO"));
    QVERIFY(panel.model()->shownRows().isEmpty());
}

void TestSamplePanels::resultEditAndRestore()
{
    m_db->settings()->setParaUnits(unitsOfDevice(DEVICE_MODEL_RV27));
    const SampleParameter original = threePartResult();
    const int sampleId = addResult(storedResult(original));
    ParaResultPanel panel;
    panel.loadSample(sampleId, kGroup, TEST_MODE_CBC_DIFF);
    const SampleResultModel *model = panel.model();
    int saved = -1;

    // The first edit keeps the unedited values and marks WBC and what derives from it.
    editThroughDialog(panel, TEST_MODE_CBC_DIFF, saved, typeAndAccept("wbcEdit", "7.3"));
    QCOMPARE(saved, 1);
    // The first edit puts the values from before the edit into E_SampleEdit, one row for the
    // sample, and the new ones into E_SampleResult.
    QCOMPARE(m_db->count("E_SampleEdit"), 1);
    QCOMPARE(storedValue(sampleId, "Wbc", "E_SampleEdit"), 6.5);
    QCOMPARE(storedValue(sampleId, "Wbc"), 7.3);
    const QString stored = m_db->scalar("select ValueFlag from E_SampleResult where SampleId = ?", sampleId).toString();
    // Marking is done on saving: the dialog's record still had '2' at WBC. HGB was not changed and
    // keeps its '2'.
    QCOMPARE(stored.at(PARA_WBC), QLatin1Char('3'));
    QCOMPARE(stored.at(PARA_HGB), QLatin1Char('2'));
    const int wbc = shownRow(model, PARA_WBC);
    QCOMPARE(model->data(model->index(wbc, 3)).toString(), QStringLiteral("E"));
    QCOMPARE(model->data(model->index(wbc, 2)).toString(), QStringLiteral("7.30"));
    const int lymph = shownRow(model, PARA_LYMPH_NUM);
    QCOMPARE(model->data(model->index(lymph, 3)).toString(), QStringLiteral("E"));
    QCOMPARE(model->data(model->index(lymph, 2)).toString(), QStringLiteral("2.19")); // 7.3 x 30 %
    QCOMPARE(model->data(model->index(shownRow(model, PARA_HGB), 3)).toString(), QString());

    // A later edit leaves the kept values alone.
    editThroughDialog(panel, TEST_MODE_CBC_DIFF, saved, typeAndAccept("hgbEdit", "150"));
    QCOMPARE(saved, 1);
    // Still one row. It holds the 140 for HGB although HGB was not touched by the first edit, so
    // that edit had kept the whole result and not just WBC.
    QCOMPARE(m_db->count("E_SampleEdit"), 1);
    QCOMPARE(storedValue(sampleId, "Hgb", "E_SampleEdit"), 140.0);
    QCOMPARE(storedValue(sampleId, "Wbc", "E_SampleEdit"), 6.5);
    QCOMPARE(storedValue(sampleId, "Hgb"), 150.0);

    // Equal values write nothing: a refused write would fail the save.
    QVERIFY(m_db->failOn("refuse", "update", "E_SampleResult", "1"));
    // The update trigger is in place, and OK with unchanged fields still succeeds.
    editThroughDialog(panel, TEST_MODE_CBC_DIFF, saved, click("okBtn"));
    QCOMPARE(saved, 1);
    QVERIFY(m_db->exec("drop trigger refuse"));

    // The mark follows the setting at once.
    AuxiSettingInfo auxi = m_db->settings()->auxiSetting();
    auxi.ShowResultEditFlag = false;
    m_db->settings()->setAuxiSetting(auxi);
    // No sample is loaded in between, so the model reads the setting each time it is asked for the
    // mark.
    QVERIFY(!model->data(model->index(wbc, 3)).isValid());
    auxi.ShowResultEditFlag = true;
    m_db->settings()->setAuxiSetting(auxi);

    // Restore brings the values and the unmarked state back and drops the kept row.
    editThroughDialog(panel, TEST_MODE_CBC_DIFF, saved, click("restoreBtn"));
    QCOMPARE(saved, 1);
    QCOMPARE(m_db->count("E_SampleEdit"), 0);
    QCOMPARE(storedValue(sampleId, "Wbc"), 6.5);
    QCOMPARE(storedValue(sampleId, "Hgb"), 140.0);
    const QString restored
        = m_db->scalar("select ValueFlag from E_SampleResult where SampleId = ?", sampleId).toString();
    QVERIFY(!CalcParameter::anyEdited(restored));
    QCOMPARE(model->data(model->index(wbc, 2)).toString(), QStringLiteral("6.50"));
    QCOMPARE(model->data(model->index(wbc, 3)).toString(), QString());
    // Nothing is kept any more.
    QVERIFY(!panel.restoreOriginal(kGroup));
    // Restoring with nothing kept fails and leaves the stored result as it is.
    QCOMPARE(storedValue(sampleId, "Wbc"), 6.5);
}

void TestSamplePanels::resultEditKeepsWhatWasNotChanged()
{
    // WBC shown in 10^2/uL without decimals: 6.53 reads "65".
    QVector<ParaUnitInfo> units = unitsOfDevice(DEVICE_MODEL_RV27);
    // 6.53 in 10^9/L is 65.3 in 10^2/uL and shows as "65". Read back, 65 would become 6.5, so
    // storing every field of the dialog would lose the 0.03.
    units[PARA_WBC].CurrentIndex = 2;
    m_db->settings()->setParaUnits(units);
    SampleParameter original = threePartResult();
    original.Values[PARA_WBC] = 6.53;
    const int sampleId = addResult(storedResult(original));
    ParaResultPanel panel;
    panel.loadSample(sampleId, kGroup, TEST_MODE_CBC_DIFF);
    int saved = -1;

    editThroughDialog(panel, TEST_MODE_CBC_DIFF, saved, typeAndAccept("hgbEdit", "150"));
    QCOMPARE(saved, 1);
    QCOMPARE(storedValue(sampleId, "Hgb"), 150.0);
    // The untouched field must not reach the store: the full 6.53 remains, and WBC gets no edit
    // mark either.
    QCOMPARE(storedValue(sampleId, "Wbc"), 6.53);
    const QString stored = m_db->scalar("select ValueFlag from E_SampleResult where SampleId = ?", sampleId).toString();
    QCOMPARE(stored.at(PARA_WBC), QLatin1Char('2'));
    QCOMPARE(stored.at(PARA_HGB), QLatin1Char('3'));
}

void TestSamplePanels::resultEditRefused_data()
{
    QTest::addColumn<bool>("restore");
    QTest::addColumn<QString>("event");
    QTest::addColumn<QString>("table");
    // Saving and restoring each write to both tables. Each row refuses one of these four writes,
    // so a half-finished save or restore would show.
    QTest::newRow("save, keeping refused") << false << "insert"
                                           << "E_SampleEdit";
    QTest::newRow("save, result refused") << false << "update"
                                          << "E_SampleResult";
    QTest::newRow("restore, dropping refused") << true << "delete"
                                               << "E_SampleEdit";
    QTest::newRow("restore, result refused") << true << "update"
                                             << "E_SampleResult";
}

void TestSamplePanels::resultEditRefused()
{
    QFETCH(bool, restore);
    QFETCH(QString, event);
    QFETCH(QString, table);
    m_db->settings()->setParaUnits(unitsOfDevice(DEVICE_MODEL_RV27));
    const int sampleId = addResult(storedResult(threePartResult()));
    ParaResultPanel panel;
    panel.loadSample(sampleId, kGroup, TEST_MODE_CBC_DIFF);
    int saved = -1;
    // Restoring needs an earlier edit. It is made before the trigger is created, or it would be
    // refused itself.
    if (restore) {
        editThroughDialog(panel, TEST_MODE_CBC_DIFF, saved, typeAndAccept("wbcEdit", "7.3"));
        QCOMPARE(saved, 1);
    }
    // The state just before the refused step: the stored value, the number of kept rows and the
    // text in the first row of the table.
    const double wbcBefore = storedValue(sampleId, "Wbc");
    const int keptBefore = m_db->count("E_SampleEdit");
    const QString shownBefore = panel.model()->data(panel.model()->index(0, 2)).toString();

    // The condition 1 is true for every row, so each write of this kind to the table is refused.
    QVERIFY(m_db->failOn("refuse", event, table, "1"));
    editThroughDialog(
        panel, TEST_MODE_CBC_DIFF, saved, restore ? click("restoreBtn") : typeAndAccept("wbcEdit", "8.4"));
    // 0 says that the panel was asked and refused; -1 would mean that the dialog never sent
    // anything.
    QCOMPARE(saved, 0);
    // Whichever of the two writes failed, the other one must be undone as well, and the panel goes
    // on showing what is stored.
    QCOMPARE(storedValue(sampleId, "Wbc"), wbcBefore);
    QCOMPARE(m_db->count("E_SampleEdit"), keptBefore);
    QCOMPARE(panel.model()->data(panel.model()->index(0, 2)).toString(), shownBefore);
}

void TestSamplePanels::resultCbcOnlyEditKeepsDifferential()
{
    setDeviceType(DEVICE_MODEL_RV64Z);
    m_db->settings()->setParaUnits(unitsOfDevice(DEVICE_MODEL_RV64Z));
    SampleParameter para = threePartResult();
    // These add up to 100: 30.0 + 8.0 + 1.5 + 0.5 + 60.0. The sample was measured in the mode
    // without a differential and still has one stored, which the operator does not see.
    const QMap<int, double> differential = {
        {PARA_LYMPH_PER, 30.0}, {PARA_MON_PER, 8.0}, {PARA_EOS_PER, 1.5}, {PARA_BAS_PER, 0.5}, {PARA_NEUT_PER, 60.0}};
    for (auto it = differential.cbegin(); it != differential.cend(); ++it) {
        para.Values[it.key()] = it.value();
        para.ValueFlag[it.key()] = QLatin1Char('2');
    }
    para.ValueFlag[PARA_MID_PER] = QLatin1Char('0');
    const int sampleId = addResult(storedResult(para), TEST_MODE_CBC);
    ParaResultPanel panel;
    panel.loadSample(sampleId, kGroup, TEST_MODE_CBC);

    int saved = -1;
    // The percentages are hidden in this mode, so the edit cannot have meant them. Saving has to
    // leave them and their flags alone, even where the dialog's record gives no value.
    editThroughDialog(panel, TEST_MODE_CBC, saved, typeAndAccept("wbcEdit", "9.1"));
    QCOMPARE(saved, 1);
    QCOMPARE(storedValue(sampleId, "Wbc"), 9.1);
    const QString flags = m_db->scalar("select ValueFlag from E_SampleResult where SampleId = ?", sampleId).toString();
    QCOMPARE(storedValue(sampleId, "Lymper"), 30.0);
    QCOMPARE(storedValue(sampleId, "Monper"), 8.0);
    QCOMPARE(storedValue(sampleId, "Basper"), 0.5);
    // Only the percentages are compared. The counts derive from WBC, which the edit has changed.
    for (int index = PARA_LYMPH_PER; index <= PARA_NEUT_PER; ++index)
        QCOMPARE(flags.at(index), para.ValueFlag.at(index));
}

// ---- Translation contexts ----

// A form's texts carry the class's context; what the code sets (dialog
// messages, combo-box items, table headers) the plain object context; the
// edit-result title is set with the dialog's own tr.
void TestSamplePanels::textContexts_data()
{
    QTest::addColumn<QString>("panel");
    QTest::addColumn<QString>("object");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("expected");
    // Expected texts read "context|source text". An empty object name stands for the window title.
    QTest::newRow("edit-result title") << "edit"
                                       << "" << 0 << "EditResultDlg|Edit Result";
    QTest::newRow("edit-result button") << "edit"
                                        << "restoreBtn" << 0 << "EditResultDlg|Restore";
    QTest::newRow("edit-result message") << "edit message"
                                         << "" << 0 << "QObject|Data cannot be null";
    QTest::newRow("gender item") << "patient"
                                 << "genderCbx" << 1 << "QObject|Female";
    QTest::newRow("age unit item") << "patient"
                                   << "ageTypeCbx" << 3 << "QObject|Hours";
    QTest::newRow("patient type item") << "patient"
                                       << "patientTypeCbx" << 2 << "QObject|Medical Examination";
    QTest::newRow("patient field label") << "patient"
                                         << "label_1" << 0 << "PatientInfoPanel|Sample No";
    QTest::newRow("message table header") << "result"
                                          << "wbcMessage" << 0 << "QObject|WBC Message";
    QTest::newRow("result table header") << "result"
                                         << "tableView" << 2 << "QObject|Result";
}

void TestSamplePanels::textContexts()
{
    QFETCH(QString, panel);
    QFETCH(QString, object);
    QFETCH(int, index);
    QFETCH(QString, expected);
    // Has to exist before the widgets are built, because they translate their texts while being
    // constructed.
    ContextTranslator translator;
    std::unique_ptr<QWidget> widget;
    QString shown;
    if (panel.startsWith("edit")) {
        auto dialog = std::make_unique<EditResultDlg>(DEVICE_MODEL_RV27);
        const SampleParameter para = threePartResult();
        QVector<ResultItemInfo> rows = rowsOf(para);
        // An empty WBC makes OK raise the message whose context is to be read.
        rows[PARA_WBC].Result.clear();
        dialog->setResultData(para.ValueFlag, rows, TEST_MODE_CBC_DIFF);
        if (panel == "edit message") {
            DialogAnswerer answerer;
            answerer.answerWith(click("okBtn"));
            // The refused OK leaves the dialog open, and this second action closes it.
            answerer.answerWith(click("cancelBtn"));
            dialog->exec();
            // Entry 0 is the dialog's title and entry 1 the message. value() gives an empty string
            // when no message came, which then fails the comparison instead of reading past the
            // end.
            shown = answerer.texts().value(1);
        }
        widget = std::move(dialog);
    } else if (panel == "patient") {
        widget = std::make_unique<PatientInfoPanel>();
    } else {
        widget = std::make_unique<ParaResultPanel>();
    }
    // Only the message case has filled the text by now; in the other cases it is read from the
    // finished widget.
    if (shown.isNull())
        shown = shownText(widget.get(), object, index);
    QCOMPARE(shown, expected);
}

// Runs the tests under a QApplication, which widgets need. The .moc file is included below because
// the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestSamplePanels)

#include "tst_samplepanels.moc"
