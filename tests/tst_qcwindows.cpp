#include "ChildWidgets.h"
#include "DialogAnswerer.h"
#include "HubDatabaseFixture.h"
#include "common/ParaIndex.h"
#include "database/QcOutControlTable.h"
#include "qc/QcBaseData.h"
#include "qc/QcOutControlDlg.h"
#include "qc/QcOutControlModel.h"
#include "resource/CorvaneResources.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QtTest>

#include <memory>

namespace {

const QString kAllValid(STANDARD_PARA_COUNT, QLatin1Char('2'));

// A file with the given targets and limits (parameter -> {target, limit});
// every other parameter not controlled.
QcLjInfo makeFile(int fileNo, const QMap<int, QPair<double, double>> &controlled)
{
    QcLjInfo file;
    file.FileNo = fileNo;
    file.LotNo = QStringLiteral("LOT%1").arg(fileNo);
    file.SampleId = QStringLiteral("S%1").arg(fileNo);
    file.Level = QC_LEVEL_MID;
    file.Mode = BLOOD_MODE_WHOLE_BLOOD;
    file.ExpDate = QDate::currentDate().addDays(30);
    file.TargetVec = QVector<double>(STANDARD_PARA_COUNT, -1.0);
    file.LimitVec = QVector<double>(STANDARD_PARA_COUNT, -1.0);
    for (auto it = controlled.cbegin(); it != controlled.cend(); ++it) {
        file.TargetVec[it.key()] = it.value().first;
        file.LimitVec[it.key()] = it.value().second;
    }
    return file;
}

// Clicks a check box where a person would: on its indicator.
void clickBox(QCheckBox *box)
{
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
}

} // namespace

class TestQcWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void outControlTable();
    void outControlSaveAndReopen();
    void outControlSaveFails_data();
    void outControlSaveFails();

private:
    // Makes a file current in the hub, with one listed run of that Id
    // selected (the run need not be stored).
    void selectRun(const QcLjInfo &file, int runId, const SampleParameter &values = {});
    void setShown(int paraIndex, bool shown);
    // Opens the out-of-control dialog as the page does and lets work act on it.
    int runOutControl(const std::function<void(QcOutControlDlg *)> &work, DialogAnswerer &answerer);

    std::unique_ptr<HubDatabaseFixture> m_db;
    std::unique_ptr<QcBaseData> m_hub;
};

void TestQcWindows::initTestCase()
{
    initCorvaneResources();
}

void TestQcWindows::init()
{
    m_db = std::make_unique<HubDatabaseFixture>();
    QVERIFY(m_db->isValid());
    m_db->settings()->loadSettings();
    m_hub = std::make_unique<QcBaseData>();
}

void TestQcWindows::cleanup()
{
    m_hub.reset();
    m_db.reset();
}

void TestQcWindows::selectRun(const QcLjInfo &file, int runId, const SampleParameter &values)
{
    QVERIFY(m_hub->ljInfoNewOrEditSlot(file, 1));
    m_hub->setCurrentFileNo(QString::number(file.FileNo));
    m_hub->updateLjStatistics();
    QcLjResultInfo run;
    run.Id = runId;
    run.Result.Para = values;
    m_hub->ljResults = {run};
    m_hub->selectedRunRow = 0;
}

void TestQcWindows::setShown(int paraIndex, bool shown)
{
    QVector<ParaUnitInfo> units = m_db->settings()->paraUnits();
    for (ParaUnitInfo &unit : units) {
        if (unit.ParaID == paraIndex)
            unit.IsShow = shown;
    }
    m_db->settings()->setParaUnits(units);
}

int TestQcWindows::runOutControl(const std::function<void(QcOutControlDlg *)> &work, DialogAnswerer &answerer)
{
    answerer.answerWith([work](QWidget *dialog) {
        work(qobject_cast<QcOutControlDlg *>(dialog));
        return int(QDialog::Rejected);
    });
    QcOutControlDlg dialog(m_hub.get());
    dialog.loadReasons();
    return dialog.exec();
}

void TestQcWindows::outControlTable()
{
    setShown(PARA_NLR, false);
    SampleParameter values;
    values.Values = QVector<double>(STANDARD_PARA_COUNT, -1.0);
    values.Values[PARA_WBC] = 7.6;
    values.Values[PARA_NLR] = 2.5;
    values.ValueFlag = kAllValid;
    selectRun(makeFile(1, {{PARA_WBC, {7.0, 0.5}}, {PARA_NLR, {2.0, 0.5}}}), 42, values);
    QcOutControlModel model(m_hub.get());

    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(model.columnCount(), 30);
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("WBC"));
    QCOMPARE(model.headerData(0, Qt::Horizontal), QVariant());
    QCOMPARE(model.flags(model.index(0, 1)), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    const QStringList titles = {"Target", "Limit", "Out Control Data"};
    const QStringList wbc = {"7.00", "0.50", "7.60"};
    for (int row = 0; row < 3; ++row) {
        QCOMPARE(model.index(row, 0).data().toString(), titles.at(row));
        QCOMPARE(model.index(row, 1 + PARA_WBC).data().toString(), wbc.at(row));
        for (int column = 2; column < 30; ++column)
            QVERIFY2(model.index(row, column).data().toString().isEmpty(), qPrintable(QString::number(column)));
    }

    // Shown again, NLR fills its column; a run without a selection leaves row 2 empty.
    setShown(PARA_NLR, true);
    QCOMPARE(model.index(0, 1 + PARA_NLR).data().toString(), QStringLiteral("2.00"));
    QCOMPARE(model.index(2, 1 + PARA_NLR).data().toString(), QStringLiteral("2.50"));
    m_hub->selectedRunRow = -1;
    QCOMPARE(model.index(2, 1 + PARA_WBC).data().toString(), QString());
    QCOMPARE(model.index(0, 1 + PARA_WBC).data().toString(), QStringLiteral("7.00"));
}

void TestQcWindows::outControlSaveAndReopen()
{
    selectRun(makeFile(1, {{PARA_WBC, {7.0, 0.5}}}), 42);
    DialogAnswerer answerer;

    bool saveWasOff = false;
    int result = runOutControl(
        [&](QcOutControlDlg *dialog) {
            saveWasOff = !button(dialog, "btnSave")->isEnabled();
            clickBox(child<QCheckBox>(dialog, "checkBoxReagentExpired"));
            clickBox(child<QCheckBox>(dialog, "checkBoxNotMixed"));
            QTest::mouseClick(button(dialog, "btnSave"), Qt::LeftButton);
        },
        answerer);
    QVERIFY(saveWasOff);
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(m_db->count("E_QcOutControl"), 1);
    QCOMPARE(m_db->scalar("select ResultId from E_QcOutControl").toInt(), 42);
    QCOMPARE(m_db->scalar("select hex(Reason) from E_QcOutControl").toString(), QStringLiteral("0000000004000000"));

    // Reopened: the two reasons, Save off, the text field closed; then "Other" with a text.
    QList<bool> checked;
    bool saveOff = false;
    bool textOff = false;
    result = runOutControl(
        [&](QcOutControlDlg *dialog) {
            for (QCheckBox *box : dialog->findChildren<QCheckBox *>(QRegularExpression("^checkBox")))
                checked << box->isChecked();
            saveOff = !button(dialog, "btnSave")->isEnabled();
            auto *text = child<QPlainTextEdit>(dialog, "plainTextEdit");
            textOff = !text->isEnabled();
            clickBox(child<QCheckBox>(dialog, "checkBoxOther"));
            QTest::keyClicks(text, QStringLiteral("  lot mix-up  "));
            QTest::mouseClick(button(dialog, "btnSave"), Qt::LeftButton);
        },
        answerer);
    // In form order: not mixed, deteriorated, expired, contaminated, reagent expired, other.
    QCOMPARE(checked, QList<bool>({true, false, false, false, true, false}));
    QVERIFY(saveOff);
    QVERIFY(textOff);
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(m_db->count("E_QcOutControl"), 1);
    QCOMPARE(
        m_db->scalar("select hex(Reason) from E_QcOutControl").toString(), QStringLiteral("000000000400000005000000"));
    QCOMPARE(m_db->scalar("select OtherReason from E_QcOutControl").toString(), QStringLiteral("lot mix-up"));
    QCOMPARE(answerer.shownCount(), 2);
}

void TestQcWindows::outControlSaveFails_data()
{
    QTest::addColumn<bool>("refused");
    QTest::addColumn<int>("selectedRow");
    QTest::newRow("write refused") << true << 0;
    QTest::newRow("no run selected") << false << -1;
}

void TestQcWindows::outControlSaveFails()
{
    QFETCH(bool, refused);
    QFETCH(int, selectedRow);
    selectRun(makeFile(1, {{PARA_WBC, {7.0, 0.5}}}), 42);
    m_hub->selectedRunRow = selectedRow;
    if (refused)
        QVERIFY(m_db->failOn("refuse", "insert", "E_QcOutControl", "1"));
    DialogAnswerer answerer;

    bool openAfterFailure = false;
    bool stillChecked = false;
    const int result = runOutControl(
        [&](QcOutControlDlg *dialog) {
            auto *box = child<QCheckBox>(dialog, "checkBoxExpired");
            clickBox(box);
            QTest::mouseClick(button(dialog, "btnSave"), Qt::LeftButton);
            openAfterFailure = dialog->isVisible();
            stillChecked = box->isChecked() && button(dialog, "btnSave")->isEnabled();
            QTest::mouseClick(button(dialog, "btnReturn"), Qt::LeftButton);
        },
        answerer);
    QCOMPARE(answerer.texts().value(1), QStringLiteral("Save failed!"));
    QVERIFY(openAfterFailure);
    QVERIFY(stillChecked);
    QCOMPARE(result, int(QDialog::Rejected));
    QCOMPARE(m_db->count("E_QcOutControl"), 0);
}

QTEST_MAIN(TestQcWindows)
#include "tst_qcwindows.moc"
