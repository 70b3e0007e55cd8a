/*
 * Drives the parameter setup window and its three pages for units, reference groups and custom
 * parameters, then checks what reached the table models, the database and the cached settings. A
 * test first calls openHub(), which replaces the shared fixture and loads the settings, then
 * builds a window or page and calls enterPage() to fill it. Rows that a test adds through SQL must
 * be followed by loadSettings() before a page is entered, or the cache does not know them. Answers
 * to dialogs are queued on a DialogAnswerer before the click that opens them, because click()
 * returns only after the dialog has closed. Write failures are provoked by triggers placed in the
 * database, so rollback can be checked together with the message shown.
 */
#include "ChildWidgets.h"
#include "DialogAnswerer.h"
#include "HubDatabaseFixture.h"
#include "RecordingPage.h"
#include "common/ParaIndex.h"
#include "common/SampleRecords.h"
#include "common/SettingFile.h"
#include "setting/CusParaPanel.h"
#include "setting/ParaSetupWnd.h"
#include "setting/ParaUnitSettingPanel.h"
#include "setting/RefGroupSetupPanel.h"
#include "widgets/ComStackWgt.h"
#include "widgets/CusTableView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include <memory>

namespace {

// The default name fits the unit page, the group page and the group dialog; the custom parameter
// page has two tables and passes their names.
CusTableView *table(QObject *parent, const char *name = "tableView")
{
    return child<CusTableView>(parent, name);
}

QString stored(const QString &key)
{
    // The fallback text differs from both stored values that the tests expect, so a missing key
    // cannot pass for "0" or "1".
    return SettingFile::readValue(QString::fromLatin1(SettingFile::FileName), key, QStringLiteral("<none>"));
}

// The texts of one column over the rows that hold data (display text not
// empty in column 1 or 0), top to bottom.
QStringList columnTexts(const QAbstractItemModel *model, int column)
{
    QStringList texts;
    for (int row = 0; row < model->rowCount(); ++row) {
        // The first row whose column 0 cell is not enabled ends the data. A table with a fixed
        // number of rows therefore yields just its filled ones: the 20-row parameter table gives
        // two texts when two parameters exist.
        if (!model->flags(model->index(row, 0)).testFlag(Qt::ItemIsEnabled))
            break;
        texts << model->index(row, column).data().toString();
    }
    return texts;
}

// Position in the list equals the model row because columnTexts() starts at row 0 and skips
// nothing. The match is exact and case-sensitive, the first of several equal texts wins, and a
// missing text gives -1.
int rowOf(const QAbstractItemModel *model, const QString &text, int column = 0)
{
    return columnTexts(model, column).indexOf(text);
}

// Clicks a cell as the operator would.
void clickCell(QAbstractItemView *view, const QModelIndex &index)
{
    // A cell scrolled out of view has a rectangle outside the viewport, so the click would miss it
    // without this step.
    view->scrollTo(index);
    // visualRect() is in viewport coordinates, so the event has to go to the viewport and not to
    // the view.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
}

// Opens the cell's editor, replaces its text by typing and presses Return;
// the delegate commits what its validator accepts.
bool typeIntoCell(QAbstractItemView *view, const QModelIndex &index, const QString &text)
{
    view->setCurrentIndex(index);
    view->edit(index);
    // indexWidget() hands back the editor that edit() has just opened. The result is null when the
    // cell is not editable or its editor is not a line edit.
    auto *editor = qobject_cast<QLineEdit *>(view->indexWidget(index));
    if (!editor)
        return false;
    // Selecting and deleting first lets an empty text blank the cell, since keyClicks() then types
    // nothing.
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_Delete);
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents(); // the delegate commits queued
    // True tells that an editor was opened, not that the delegate accepted the text; callers check
    // the stored or shown value for that.
    return true;
}

// Gives each custom range as "parameter/group:lower-upper" in order of ID, so one list comparison
// covers count, owner and limits. Limits 0 and 10 of parameter 1 in group 1 read "1/1:0-10"; blank
// limits read "1/1:-".
QStringList rangeRows(const HubDatabaseFixture &fixture)
{
    QStringList rows;
    QSqlQuery query(fixture.db());
    query.exec(QStringLiteral("select CusParaId, RefGroupId, Lower, Upper from E_CusParaRange order by ID"));
    while (query.next()) {
        rows << QStringLiteral("%1/%2:%3-%4")
                    .arg(query.value(0).toString(), query.value(1).toString(), query.value(2).toString(),
                        query.value(3).toString());
    }
    return rows;
}

} // namespace

// Qt Test runs each private slot as a test, except cleanup() and the slots ending in _data, which
// supply the rows for the test of the same name.
class TestParaSetup : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void menuSwitchesPagesAndEnteringShowsUnits();

    void unitRowsFollowDeviceType_data();
    void unitRowsFollowDeviceType();
    void unitChoiceShowsAtOnceAndIsSavedWithTheCache();
    void unitSaveFailureChangesNothing();

    void newGroupChecksInOrderThenSaves();
    void copyKeepsLimitsAndNeedsItsOwnName();
    void editKeepsNamesUniqueAndBuiltInGroupFixed();
    void returnAsksOnlyAfterAChange_data();
    void returnAsksOnlyAfterAChange();
    void rangeRowsFollowDeviceType_data();
    void rangeRowsFollowDeviceType();
    void limitTypedAsShownKeepsStoredText();

    void groupButtonRules();
    void deleteMarksGroupAndDropsItsCustomRanges();
    void defaultSwitchIsAllOrNothing();
    void priorityCheckBoxStoredAtOnce();

    void newParameterNamesAndLimit();
    void rangeInsertedOnceThenUpdatedInPlace();
    void refusedSaveKeepsPreviousRowAndEdits();
    void newWithEditsPendingKeepsSave();
    void deleteRemovesParameterWithRanges();

private:
    SettingInterface *openHub(int deviceType = DEVICE_MODEL_RV64Z);
    // Adds a group "Child" (1 to 12 years) with the limits of the default
    // group, through SQL, and reloads the settings.
    int addChildGroup();
    // Adds custom parameters through SQL and reloads the settings.
    void addCustomParas(const QStringList &names);

    // Owns the database and the settings object that openHub() returns, so that pointer is valid
    // until the next openHub() or cleanup().
    std::unique_ptr<HubDatabaseFixture> m_fixture;
};

// Returns null when the fixture could not be set up, which is why callers wrap the result in
// QVERIFY before using it. The settings object stays owned by the fixture.
SettingInterface *TestParaSetup::openHub(int deviceType)
{
    // The old fixture has to be gone before the new one is built; plain assignment would construct
    // the second while the first is still alive.
    m_fixture.reset();
    m_fixture = std::make_unique<HubDatabaseFixture>(
        QMap<QString, QString> {{"DeviceSetting/DeviceType", QString::number(deviceType)}});
    if (!m_fixture->isValid())
        return nullptr;
    m_fixture->settings()->loadSettings();
    return m_fixture->settings();
}

// Returns the GroupID of the new group. Going through a temporary table copies the whole range row
// without naming its many limit columns.
int TestParaSetup::addChildGroup()
{
    // A copy of range row 2 under a new id.
    m_fixture->exec(QStringLiteral("create temp table rangecopy as select * from E_RefRange where RefRangeID = 2"));
    // With a null id the insert below gets a fresh key instead of colliding with row 2.
    m_fixture->exec(QStringLiteral("update rangecopy set RefRangeID = null"));
    m_fixture->exec(QStringLiteral("insert into E_RefRange select * from rangecopy"));
    // The temporary table would otherwise last as long as the connection and make a second create
    // fail.
    m_fixture->exec(QStringLiteral("drop table rangecopy"));
    // The row just inserted has the highest id, which ties the new group to its own limits.
    const int rangeId = m_fixture->scalar(QStringLiteral("select max(RefRangeID) from E_RefRange")).toInt();
    // Ages are stored in hours: 1 year is 365 * 24 = 8760 and 12 years are 12 * 8760 = 105120.
    m_fixture->exec(QStringLiteral("insert into E_RefGroup(GroupName, IsDefault, AgeLower, AgeLowerUnit, AgeUpper, "
                                   "AgeUpperUnit, Gender, IsDeleted, RefRangeID) "
                                   "values('Child', 0, 8760, 0, 105120, 0, '', 0, %1)")
                        .arg(rangeId));
    // The rows were written past the settings object, so its cache must be read again before a
    // page uses it.
    m_fixture->settings()->loadSettings();
    return m_fixture->scalar(QStringLiteral("select GroupID from E_RefGroup where GroupName = 'Child'")).toInt();
}

void TestParaSetup::addCustomParas(const QStringList &names)
{
    for (const QString &name : names) {
        QSqlQuery query(m_fixture->db());
        query.prepare(QStringLiteral("insert into E_CustomPara(ParaName, ParaUnit) values(?, '')"));
        query.addBindValue(name);
        // A failed insert marks the test as failed and leaves this helper at once, before the
        // settings are reloaded.
        QVERIFY(query.exec());
    }
    m_fixture->settings()->loadSettings();
}

// Runs after each test function and each data row. The pages are locals of the tests, so they are
// already destroyed when the fixture goes.
void TestParaSetup::cleanup()
{
    m_fixture.reset();
}

// ---- Window ----

void TestParaSetup::menuSwitchesPagesAndEnteringShowsUnits()
{
    QVERIFY(openHub());
    ParaSetupWnd window;
    auto *stack = child<ComStackWgt>(&window, "stackedWidget");
    QCOMPARE(stack->count(), 3);
    QVERIFY(qobject_cast<ParaUnitSettingPanel *>(stack->widget(0)));
    QVERIFY(qobject_cast<RefGroupSetupPanel *>(stack->widget(1)));
    QVERIFY(qobject_cast<CusParaPanel *>(stack->widget(2)));

    // Button names, captions and stack pages share one index, so the order of both lists must
    // follow the order of the pages.
    const char *names[] = {"btnParaUnit", "btnRefGroup", "btnCusPara"};
    const QStringList captions = {"Para Unit", "Ref Group", "Custom Para"};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(button(&window, names[i])->text(), captions.at(i));
        QCOMPARE(button(&window, names[i])->property("btnStyle").toString(), QStringLiteral("three_menu"));
    }

    // The real pages are swapped for recording ones at the same positions, so the log shows which
    // page was left or entered and in what order.
    QStringList log;
    for (int i = 0; i < 3; ++i) {
        QWidget *old = stack->widget(i);
        stack->removeWidget(old);
        // removeWidget() takes the page out of the stack without destroying it, so it is deleted
        // here.
        delete old;
        stack->insertWidget(i, new RecordingPage(i, &log));
    }
    button(&window, "btnCusPara")->click();
    QCOMPARE(log, QStringList({"leave0", "enter2"}));
    // Clicking the button of the page already shown neither leaves nor enters it, so the log stays
    // at two entries.
    button(&window, "btnCusPara")->click();
    QCOMPARE(log.size(), 2);

    // Checking the first button enters the unit page, and entering the
    // window switches to it once more.
    log.clear();
    window.enterPage();
    QCOMPARE(log, QStringList({"leave2", "enter0", "leave0", "enter0"}));
    QCOMPARE(stack->currentIndex(), 0);
    QVERIFY(button(&window, "btnParaUnit")->isChecked());
}

// ---- Units ----

void TestParaSetup::unitRowsFollowDeviceType_data()
{
    QTest::addColumn<int>("deviceType");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QStringList>("first");
    // Columns are the model, the number of rows listed and the names expected at the top. The
    // second model has a single Mid# where the first has Mon#, Eos# and Bas#.
    QTest::newRow("RV-64Z") << int(DEVICE_MODEL_RV64Z) << 51
                            << QStringList({"WBC", "Lymph#", "Mon#", "Eos#", "Bas#", "Neut#", "Lymph%", "Mon%"});
    QTest::newRow("RV-27") << int(DEVICE_MODEL_RV27) << 47
                           << QStringList({"WBC", "Lymph#", "Mid#", "Neut#", "Lymph%", "Mid%", "Neut%"});
}

void TestParaSetup::unitRowsFollowDeviceType()
{
    QFETCH(int, deviceType);
    QFETCH(int, rows);
    QFETCH(QStringList, first);

    QVERIFY(openHub(deviceType));
    ParaUnitSettingPanel panel;
    panel.enterPage();
    const QStringList names = columnTexts(table(&panel)->model(), 0);
    QCOMPARE(names.size(), rows);
    // Compares just the leading names, as many as the data row gives; the total is covered by the
    // row count.
    QCOMPARE(names.mid(0, first.size()), first);
    QVERIFY(!names.contains("NLR") && !names.contains("PLR"));
    // Id 54 is the last of the 55 stored parameters, so the list runs to the end of the table even
    // though some rows are left out.
    QCOMPARE(names.last(), SettingInterface::parameterName(54));
    QVERIFY(!button(&panel, "btnSave")->isEnabled());

    // WBC is selected with its four count units offered.
    QCOMPARE(table(&panel)->currentIndex().row(), 0);
    auto *first4 = child<QRadioButton>(&panel, "radioBtn4");
    // isHidden() is used because the panel is not shown here: isVisible() would be false for its
    // children whatever the page had set.
    QVERIFY(!first4->isHidden());
    QVERIFY(child<QRadioButton>(&panel, "radioBtn1")->isChecked());
    QCOMPARE(child<QRadioButton>(&panel, "radioBtn1")->text(), QStringLiteral("10^9/L"));
}

void TestParaSetup::unitChoiceShowsAtOnceAndIsSavedWithTheCache()
{
    SettingInterface *settings = openHub();
    QVERIFY(settings);
    ParaUnitSettingPanel panel;
    // Clicking a cell relies on the geometry of a laid-out view, so the panel must be on screen
    // first.
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    panel.enterPage();

    CusTableView *view = table(&panel);
    QAbstractItemModel *model = view->model();
    const int hgb = rowOf(model, "HGB");
    // Greater than 0 rules out a missing row (-1) and also row 0, which is selected on entry and
    // where a click would change nothing.
    QVERIFY(hgb > 0);
    clickCell(view, model->index(hgb, 0));
    auto *gL = child<QRadioButton>(&panel, "radioBtn1");
    auto *gdL = child<QRadioButton>(&panel, "radioBtn2");
    QCOMPARE(gL->text() + " " + gdL->text() + " " + child<QRadioButton>(&panel, "radioBtn3")->text(),
        QStringLiteral("g/L g/dL mmol/L"));
    QVERIFY(child<QRadioButton>(&panel, "radioBtn4")->isHidden());
    QVERIFY(gL->isChecked());

    gdL->click();
    // The unit in column 1 and the number format in column 2 follow the radio button at once,
    // while the settings object still reports g/L until Save.
    QCOMPARE(model->index(hgb, 1).data().toString(), QStringLiteral("g/dL"));
    QCOMPARE(model->index(hgb, 2).data().toString(), QStringLiteral("**.*"));
    QVERIFY(button(&panel, "btnSave")->isEnabled());
    QCOMPARE(settings->currentUnit(PARA_HGB), QStringLiteral("g/L"));

    // A hidden research parameter shown as well.
    const int aly = rowOf(model, SettingInterface::parameterName(PARA_ALY_NUM));
    // Column 3 carries the check box that decides whether the parameter is shown.
    QVERIFY(model->setData(model->index(aly, 3), Qt::Checked, Qt::CheckStateRole));

    button(&panel, "btnSave")->click();
    QVERIFY(!button(&panel, "btnSave")->isEnabled());
    QCOMPARE(settings->currentUnit(PARA_HGB), QStringLiteral("g/dL"));
    QVERIFY(settings->shownParaIds().contains(PARA_ALY_NUM));
    // Unit indexes count from 0, so the second radio button, g/dL, is stored as 1.
    QCOMPARE(m_fixture->scalar("select CurrentIndex from E_ParaUnit where ParaID = 14").toInt(), 1);
    QCOMPARE(m_fixture->scalar("select IsShow from E_ParaUnit where ParaID = 29").toInt(), 1);
    // Rows not listed are written back as cached: Mid# stays hidden.
    QCOMPARE(m_fixture->scalar("select IsShow from E_ParaUnit where ParaID = 2").toInt(), 0);
    // Saving updates the existing rows and adds none.
    QCOMPARE(m_fixture->count("E_ParaUnit"), 55);

    // Unsaved choices are dropped when the page is entered again.
    clickCell(view, model->index(hgb, 0));
    // Picks mmol/L without saving; entering the page again must bring back the saved g/dL and
    // disable Save.
    child<QRadioButton>(&panel, "radioBtn3")->click();
    panel.enterPage();
    QCOMPARE(model->index(hgb, 1).data().toString(), QStringLiteral("g/dL"));
    QVERIFY(!button(&panel, "btnSave")->isEnabled());
}

void TestParaSetup::unitSaveFailureChangesNothing()
{
    SettingInterface *settings = openHub();
    QVERIFY(settings);
    // The last of the 55 row updates fails.
    QVERIFY(m_fixture->failOn("refuse", "update", "E_ParaUnit", "new.ParaID = 54"));
    ParaUnitSettingPanel panel;
    panel.enterPage();
    QAbstractItemModel *model = table(&panel)->model();
    const int hgb = rowOf(model, "HGB");
    table(&panel)->selectRow(hgb);
    child<QRadioButton>(&panel, "radioBtn2")->click();

    DialogAnswerer answerer;
    button(&panel, "btnSave")->click();
    QCOMPARE(answerer.texts(), QStringList({"Save failed!"}));
    // Save stays enabled, so the choice is still pending and can be tried again.
    QVERIFY(button(&panel, "btnSave")->isEnabled());
    // No row may keep a changed index, which shows that the HGB update was undone along with the
    // rest.
    QCOMPARE(m_fixture->scalar("select count(*) from E_ParaUnit where CurrentIndex <> 0").toInt(), 0);
    QCOMPARE(settings->currentUnit(PARA_HGB), QStringLiteral("g/L"));
}

// ---- Reference-group dialog ----

void TestParaSetup::newGroupChecksInOrderThenSaves()
{
    SettingInterface *settings = openHub();
    QVERIFY(settings);
    // With g/dL in force, limits are typed in g/dL but stored in g/L, a factor of 10: 9.5 becomes
    // 95 and 16 becomes 160.
    settings->setUnitIndex(PARA_HGB, 1); // g/dL
    RefGroupSetupPanel panel;
    panel.enterPage();

    bool savedOnce = false;
    DialogAnswerer answerer;
    // This callback returns int, so QVERIFY, which expands to a bare return, cannot be used in it.
    // A failed check returns early instead and shows up afterwards as savedOnce being false.
    answerer.answerWith([&](QWidget *dialog) {
        QPushButton *save = button(dialog, "btnSave");
        if (!save->isEnabled())
            return int(QDialog::Rejected);
        auto *name = child<QLineEdit>(dialog, "editRefGroupName");
        auto *low = child<QLineEdit>(dialog, "editAgeLow");
        auto *high = child<QLineEdit>(dialog, "editAgeHigh");
        auto *lowUnit = child<QComboBox>(dialog, "cbbAgeLower");
        auto *highUnit = child<QComboBox>(dialog, "cbbAgeUpper");

        QTest::keyClicks(name, "   ");
        save->click(); // blanks only
        name->clear();
        QTest::keyClicks(name, "Adult");
        save->click();
        name->clear();
        // The surrounding blanks are trimmed on saving; the queries below find the group as
        // 'Child'.
        QTest::keyClicks(name, " Child ");
        // keyClicks() adds to the text already in the field, so the field is emptied first.
        low->clear();
        QTest::keyClicks(low, "1");
        high->clear();
        QTest::keyClicks(high, "12");
        // A month counts as 30 days: 12 * 30 * 24 = 8640 hours, which is below the 1 * 365 * 24 =
        // 8760 of the low age, so the band is refused.
        highUnit->setCurrentIndex(AGE_UNIT_MONTH);
        save->click(); // 8760 against 8640 hours
        high->setText("365");
        // 365 days are 365 * 24 = 8760 hours, the same as one year. The low age must be strictly
        // less, so equality is refused too.
        highUnit->setCurrentIndex(AGE_UNIT_DAY);
        save->click(); // equal bounds
        high->setText("12");
        highUnit->setCurrentIndex(AGE_UNIT_YEAR);
        lowUnit->setCurrentIndex(AGE_UNIT_YEAR);
        // Name and ages pass now, so the check reaches the limits, which are still blank and are
        // refused.
        save->click(); // no limits

        CusTableView *view = table(dialog);
        QAbstractItemModel *ranges = view->model();
        const int hgb = rowOf(ranges, "HGB");
        // The HGB limits go through the real editor and its delegate; the remaining rows are set
        // directly in the model below.
        if (!typeIntoCell(view, ranges->index(hgb, 1), "9.5") || !typeIntoCell(view, ranges->index(hgb, 2), "16"))
            return int(QDialog::Rejected);
        for (int row = 0; row < ranges->rowCount(); ++row) {
            if (row == hgb)
                continue;
            // Blank limits are refused, so the other rows get a lower value below the upper one
            // before the last save.
            ranges->setData(ranges->index(row, 1), "1", Qt::EditRole);
            ranges->setData(ranges->index(row, 2), "2", Qt::EditRole);
        }
        save->click();
        savedOnce = true;
        return int(QDialog::Rejected);
    });
    button(&panel, "btnNew")->click();

    QVERIFY(savedOnce);
    // The first text is the title of the dialog itself. The other five match the five refused
    // saves in order, and the sixth save adds no message.
    QCOMPARE(answerer.texts(),
        QStringList({"Custom reference group", "The reference group name cannot be empty",
            "The reference group name already exists", "The low age must be less than the high age",
            "The low age must be less than the high age", "Reference range lower must be less than upper"}));

    // The group and its range row were written together.
    QCOMPARE(m_fixture
                 ->scalar("select AgeLower || '/' || AgeUpper || '/' || IsDefault from E_RefGroup where "
                          "GroupName = 'Child'")
                 .toString(),
        QStringLiteral("8760/105120/0"));
    const int rangeId = m_fixture->scalar("select RefRangeID from E_RefGroup where GroupName = 'Child'").toInt();
    // Two range rows exist from the start; the new group brings its own third one.
    QCOMPARE(m_fixture->count("E_RefRange"), 3);
    QCOMPARE(m_fixture->scalar("select HGB_Lower from E_RefRange where RefRangeID = ?", rangeId).toString(),
        QStringLiteral("95"));
    QCOMPARE(m_fixture->scalar("select HGB_Upper from E_RefRange where RefRangeID = ?", rangeId).toString(),
        QStringLiteral("160"));
    // Rows the family does not show are stored as not set.
    QCOMPARE(
        m_fixture->scalar("select Mid_Lower from E_RefRange where RefRangeID = ?", rangeId).toString(), QString(""));
    QCOMPARE(settings->refGroupIdByName("Child"),
        m_fixture->scalar("select GroupID from E_RefGroup where GroupName = 'Child'").toInt());
    // Column 1 holds the group name. The new group comes after General and Adult, hence row 2.
    QCOMPARE(rowOf(table(&panel)->model(), "Child", 1), 2);
}

void TestParaSetup::copyKeepsLimitsAndNeedsItsOwnName()
{
    SettingInterface *settings = openHub();
    QVERIFY(settings);
    RefGroupSetupPanel panel;
    panel.enterPage();
    table(&panel)->selectRow(1); // Adult, the default group

    DialogAnswerer answerer;
    answerer.answerWith([&](QWidget *dialog) {
        auto *name = child<QLineEdit>(dialog, "editRefGroupName");
        // The dialog opens with the source group's name and with Save already enabled, as a copy
        // is worth saving without further edits.
        if (name->text() != "Adult" || !button(dialog, "btnSave")->isEnabled())
            return int(QDialog::Rejected);
        // The unchanged name still belongs to the source group, so this first save is refused.
        button(dialog, "btnSave")->click();
        name->setText("Adult copy");
        button(dialog, "btnSave")->click();
        return int(QDialog::Rejected);
    });
    button(&panel, "btnCopy")->click();
    QCOMPARE(answerer.texts(), QStringList({"Custom reference group", "The reference group name already exists"}));

    const QString where = QStringLiteral(" from E_RefGroup where GroupName = 'Adult copy'");
    // The source is the default group, yet the copy must not become a second default.
    QCOMPARE(m_fixture->scalar("select IsDefault" + where).toInt(), 0);
    const int rangeId = m_fixture->scalar("select RefRangeID" + where).toInt();
    // An id above 2 proves that the copy has a range row of its own, so later edits to it cannot
    // alter the limits of Adult.
    QVERIFY(rangeId > 2);
    // Every limit copied, those of rows not shown included.
    for (const QString column : {"WBC_Lower", "HGB_Upper", "Mid_Lower", "NLR_Upper"}) {
        QCOMPARE(m_fixture->scalar("select " + column + " from E_RefRange where RefRangeID = ?", rangeId),
            m_fixture->scalar("select " + column + " from E_RefRange where RefRangeID = 2"));
    }
    QCOMPARE(settings->activeRefGroups().size(), 3);
    // The cached group carries a range for every parameter id, not just for the rows the dialog
    // lists.
    QCOMPARE(settings->activeRefGroups().last().Ranges.size(), PARA_COUNT);
}

void TestParaSetup::editKeepsNamesUniqueAndBuiltInGroupFixed()
{
    SettingInterface *settings = openHub();
    QVERIFY(settings);
    addChildGroup();
    RefGroupSetupPanel panel;
    panel.enterPage();

    // Adult may not take the name of Child; its own name is fine.
    table(&panel)->selectRow(1);
    DialogAnswerer answerer;
    answerer.answerWith([&](QWidget *dialog) {
        auto *name = child<QLineEdit>(dialog, "editRefGroupName");
        name->setText("Child");
        button(dialog, "btnSave")->click();
        // The group's own name passes because the uniqueness check leaves out the group being
        // edited.
        name->setText("Adult");
        child<QComboBox>(dialog, "cbbGender")->setCurrentText("Female");
        button(dialog, "btnSave")->click();
        return int(QDialog::Rejected);
    });
    button(&panel, "btnEdit")->click();
    QCOMPARE(answerer.texts(), QStringList({"Custom reference group", "The reference group name already exists"}));
    QCOMPARE(m_fixture->scalar("select Gender from E_RefGroup where GroupID = 1").toString(), QStringLiteral("Female"));
    // Still the two initial rows and the one of Child: editing rewrites the group's range row in
    // place.
    QCOMPARE(m_fixture->count("E_RefRange"), 3);
    QCOMPARE(settings->refGroupNameById(1), QStringLiteral("Adult"));

    // The built-in group keeps name, band and gender; its limits can change.
    table(&panel)->selectRow(0);
    answerer.answerWith([&](QWidget *dialog) {
        // The container "wgt" holds the fields that are fixed for this group. Save starts disabled
        // here, since nothing has been edited yet.
        if (child<QWidget>(dialog, "wgt")->isEnabled() || button(dialog, "btnSave")->isEnabled())
            return int(QDialog::Rejected);
        QAbstractItemModel *ranges = table(dialog)->model();
        ranges->setData(ranges->index(rowOf(ranges, "WBC"), 1), "3.5", Qt::EditRole);
        button(dialog, "btnSave")->click();
        return int(QDialog::Rejected);
    });
    button(&panel, "btnEdit")->click();
    // Two dialogs and one refusal so far, so the second edit was saved without any message.
    QCOMPARE(answerer.shownCount(), 3);
    QCOMPARE(
        m_fixture->scalar("select WBC_Lower from E_RefRange where RefRangeID = 1").toString(), QStringLiteral("3.5"));
    // Name and upper age joined in one text: 8751240 hours are 999 * 8760, that is 999 years,
    // unchanged by the edit.
    QCOMPARE(m_fixture->scalar("select GroupName || AgeUpper from E_RefGroup where GroupID = 0").toString(),
        QStringLiteral("General8751240"));
}

void TestParaSetup::returnAsksOnlyAfterAChange_data()
{
    QTest::addColumn<bool>("change");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QString>("storedName");
    const QStringList asked = {"Custom reference group", "Save?"};
    // No question is expected in this row, so its answer value is not used.
    QTest::newRow("unchanged") << false << int(QMessageBox::Ok) << QStringList({"Custom reference group"}) << "Adult";
    QTest::newRow("cancel") << true << int(QMessageBox::Cancel) << asked << "Adult";
    QTest::newRow("ok") << true << int(QMessageBox::Ok) << asked << "Grown-up";
}

void TestParaSetup::returnAsksOnlyAfterAChange()
{
    QFETCH(bool, change);
    QFETCH(int, answer);
    QFETCH(QStringList, texts);
    QFETCH(QString, storedName);

    QVERIFY(openHub());
    RefGroupSetupPanel panel;
    panel.enterPage();
    table(&panel)->selectRow(1);
    bool closed = false;
    DialogAnswerer answerer;
    // Answers are used in the order they are queued: this callback takes the group dialog, and the
    // answer queued after it takes the question raised by Return.
    answerer.answerWith([&](QWidget *dialog) {
        if (change)
            child<QLineEdit>(dialog, "editRefGroupName")->setText("Grown-up");
        const QPointer<QWidget> guard(dialog);
        button(dialog, "btnReturn")->click();
        closed = !guard->isVisible();
        return int(QDialog::Rejected);
    });
    // Queued just for the rows that raise the question; a leftover answer would be taken by the
    // next dialog.
    if (change)
        answerer.answer(answer);
    button(&panel, "btnEdit")->click();
    QVERIFY(closed);
    QCOMPARE(answerer.texts(), texts);
    // Cancel closes the dialog without saving, so the stored name is still Adult; OK saves it
    // first.
    QCOMPARE(m_fixture->scalar("select GroupName from E_RefGroup where GroupID = 1").toString(), storedName);

    // OK with an entry that is refused leaves the dialog open.
    answerer.answerWith([&](QWidget *dialog) {
        // General belongs to the built-in group, so the save behind OK fails the uniqueness check.
        // The earlier closed == true is overwritten here, which makes the check below meaningful.
        child<QLineEdit>(dialog, "editRefGroupName")->setText("General");
        button(dialog, "btnReturn")->click();
        closed = !dialog->isVisible();
        return int(QDialog::Rejected);
    });
    answerer.answer(QMessageBox::Ok);
    button(&panel, "btnEdit")->click();
    QVERIFY(!closed);
    QCOMPARE(answerer.lastText(), QStringLiteral("The reference group name already exists"));
}

void TestParaSetup::rangeRowsFollowDeviceType_data()
{
    QTest::addColumn<int>("deviceType");
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("ratios");
    QTest::newRow("RV-64Z") << int(DEVICE_MODEL_RV64Z) << 51 << false;
    // The RV-27 row count is two above that of the unit page, 49 against 47, because this list
    // also has ratio rows such as NLR.
    QTest::newRow("RV-27") << int(DEVICE_MODEL_RV27) << 49 << true;
}

void TestParaSetup::rangeRowsFollowDeviceType()
{
    QFETCH(int, deviceType);
    QFETCH(int, rows);
    QFETCH(bool, ratios);

    SettingInterface *settings = openHub(deviceType);
    QVERIFY(settings);
    settings->setUnitIndex(PARA_HGB, 1); // g/dL
    RefGroupSetupPanel panel;
    panel.enterPage();
    table(&panel)->selectRow(1);
    QStringList names;
    QString hgbLimits;
    DialogAnswerer answerer;
    answerer.answerWith([&](QWidget *dialog) {
        QAbstractItemModel *ranges = table(dialog)->model();
        // Names and limits are copied out here because the dialog and its model can be relied on
        // only while it is open.
        names = columnTexts(ranges, 0);
        const int hgb = rowOf(ranges, "HGB");
        hgbLimits = ranges->index(hgb, 1).data().toString() + "-" + ranges->index(hgb, 2).data().toString() + " "
            + ranges->index(hgb, 3).data().toString();
        return int(QDialog::Rejected);
    });
    button(&panel, "btnEdit")->click();
    QCOMPARE(names.size(), rows);
    QCOMPARE(names.contains("NLR"), ratios);
    // The two models list different white cell parts: Mid# for the one, Mon# for the other.
    QCOMPARE(names.contains("Mid#"), deviceType == DEVICE_MODEL_RV27);
    QCOMPARE(names.contains("Mon#"), deviceType == DEVICE_MODEL_RV64Z);
    // Stored 110 to 160 g/L, shown in g/dL with its one decimal.
    QCOMPARE(hgbLimits, QStringLiteral("11.0-16.0 g/dL"));
}

void TestParaSetup::limitTypedAsShownKeepsStoredText()
{
    SettingInterface *settings = openHub();
    QVERIFY(settings);
    // One fmol corresponds to about 16.077 pg here (33.7621 / 2.1). Turning the shown 1.68 back
    // would give about 27.01, so the stored 27 would drift if an unchanged text were converted.
    settings->setUnitIndex(PARA_MCH, 1); // fmol: 27 pg shows as 1.68
    RefGroupSetupPanel panel;
    panel.enterPage();
    table(&panel)->selectRow(1);
    DialogAnswerer answerer;
    answerer.answerWith([&](QWidget *dialog) {
        CusTableView *view = table(dialog);
        QAbstractItemModel *ranges = view->model();
        const int mch = rowOf(ranges, "MCH");
        if (ranges->index(mch, 1).data().toString() != "1.68")
            return int(QDialog::Rejected);
        typeIntoCell(view, ranges->index(mch, 1), "1.68");
        // Typing the text already shown does not count as an edit, so Save has to remain disabled.
        if (button(dialog, "btnSave")->isEnabled())
            return int(QDialog::Rejected);
        // A real change is converted back to the stored unit, 2.1 fmol becoming 33.7621 pg, while
        // the untouched lower limit keeps its text.
        typeIntoCell(view, ranges->index(mch, 2), "2.1");
        button(dialog, "btnSave")->click();
        return int(QDialog::Rejected);
    });
    button(&panel, "btnEdit")->click();
    QCOMPARE(answerer.shownCount(), 1);
    QCOMPARE(
        m_fixture->scalar("select MCH_Lower from E_RefRange where RefRangeID = 2").toString(), QStringLiteral("27"));
    QCOMPARE(m_fixture->scalar("select MCH_Upper from E_RefRange where RefRangeID = 2").toString(),
        QStringLiteral("33.7621"));
}

// ---- Reference-group page ----

void TestParaSetup::groupButtonRules()
{
    QVERIFY(openHub());
    addChildGroup();
    RefGroupSetupPanel panel;
    panel.enterPage();
    const char *names[] = {"btnCopy", "btnNew", "btnEdit", "btnDelete", "btnDefault"};
    // One digit per button in the order of names: copy, new, edit, delete, default. "11101" thus
    // means that everything but Delete is enabled.
    auto states = [&] {
        QString s;
        for (const char *name : names)
            s += button(&panel, name)->isEnabled() ? "1" : "0";
        return s;
    };
    QCOMPARE(states(), QStringLiteral("11101")); // the built-in first row
    table(&panel)->selectRow(1);
    QCOMPARE(states(), QStringLiteral("11100")); // the default group
    table(&panel)->selectRow(2);
    // A group that is neither built-in nor the default may be deleted and made the default.
    QCOMPARE(states(), QStringLiteral("11111"));
    QVERIFY(child<QCheckBox>(&panel, "checkBoxMatch")->isChecked());

    // At 100 groups no new group and no copy.
    QVERIFY(m_fixture->db().transaction());
    // 97 groups on top of General, Adult and Child make exactly 100. They can all point to range
    // row 2, as their limits are not looked at.
    for (int i = 0; i < 97; ++i)
        m_fixture->exec(QStringLiteral("insert into E_RefGroup(GroupName, RefRangeID) values('G%1', 2)").arg(i));
    QVERIFY(m_fixture->db().commit());
    m_fixture->settings()->loadSettings();
    panel.enterPage();
    table(&panel)->selectRow(2);
    QCOMPARE(states(), QStringLiteral("00111"));
}

void TestParaSetup::deleteMarksGroupAndDropsItsCustomRanges()
{
    SettingInterface *settings = openHub();
    QVERIFY(settings);
    // The local variable hides the child<>() helper in this function, so widgets are reached
    // through table() and button().
    const int child = addChildGroup();
    m_fixture->exec("insert into E_CustomPara(ParaName, ParaUnit) values('CRP', 'mg/L')");
    // Parameter id 1 is the CRP row just inserted into an empty table. It gets one range for Child
    // and one for Adult, so the deletion can be seen to hit the first and spare the second.
    m_fixture->exec(QStringLiteral("insert into E_CusParaRange(CusParaId, RefGroupId, Lower, Upper) values(1, %1, "
                                   "'0', '5'), (1, 1, '0', '10')")
                        .arg(child));
    settings->loadSettings();
    RefGroupSetupPanel panel;
    panel.enterPage();
    table(&panel)->selectRow(2);

    // A failure of either write leaves both undone.
    QVERIFY(m_fixture->failOn("refuse", "update", "E_RefGroup", "new.IsDeleted = 1"));
    DialogAnswerer answerer;
    button(&panel, "btnDelete")->click();
    QCOMPARE(answerer.texts(), QStringList({"Delete failed!"}));
    QCOMPARE(m_fixture->count("E_CusParaRange"), 2);
    QCOMPARE(settings->activeRefGroups().size(), 3);

    // Without the trigger the same click succeeds; the row is still selected after the failure, so
    // it is not chosen again.
    QVERIFY(m_fixture->exec("drop trigger refuse"));
    button(&panel, "btnDelete")->click();
    QCOMPARE(answerer.shownCount(), 1);
    // The group row is kept and only marked as deleted, and its limits in E_RefRange stay as well.
    QCOMPARE(m_fixture->scalar("select IsDeleted from E_RefGroup where GroupID = ?", child).toInt(), 1);
    QCOMPARE(rangeRows(*m_fixture), QStringList({"1/1:0-10"}));
    QCOMPARE(m_fixture->count("E_RefRange"), 3);
    QCOMPARE(columnTexts(table(&panel)->model(), 1), QStringList({"General", "Adult"}));
    QCOMPARE(table(&panel)->currentIndex().row(), 0);
    QCOMPARE(settings->activeRefGroups().size(), 2);
    // A deleted group leaves the active list but can still be looked up by id, so its name remains
    // available.
    QCOMPARE(settings->refGroupNameById(child), QStringLiteral("Child"));
}

void TestParaSetup::defaultSwitchIsAllOrNothing()
{
    SettingInterface *settings = openHub();
    QVERIFY(settings);
    const int child = addChildGroup();
    RefGroupSetupPanel panel;
    panel.enterPage();
    table(&panel)->selectRow(2);
    QAbstractItemModel *model = table(&panel)->model();
    // Reads the check marks of column 0 for the three groups, top to bottom: "010" means that
    // Adult is the default.
    auto defaults = [&] {
        QString marks;
        for (int row = 0; row < 3; ++row)
            marks += model->index(row, 0).data(Qt::CheckStateRole).toInt() == Qt::Checked ? "1" : "0";
        return marks;
    };
    QCOMPARE(defaults(), QStringLiteral("010"));

    // The second of the two updates fails: the first is undone.
    QVERIFY(m_fixture->failOn("refuse", "update", "E_RefGroup", "new.IsDefault = 1"));
    DialogAnswerer answerer;
    button(&panel, "btnDefault")->click();
    QCOMPARE(answerer.texts(), QStringList({"Setup failed!"}));
    QCOMPARE(m_fixture->scalar("select group_concat(IsDefault, '') from E_RefGroup").toString(), QStringLiteral("010"));
    // The cached groups must agree with the database after the failure, with Adult still the
    // default.
    QVERIFY(settings->refGroups().at(1).IsDefault);

    QVERIFY(m_fixture->exec("drop trigger refuse"));
    button(&panel, "btnDefault")->click();
    QCOMPARE(answerer.shownCount(), 1);
    QCOMPARE(defaults(), QStringLiteral("001"));
    QCOMPARE(m_fixture->scalar("select GroupID from E_RefGroup where IsDefault = 1").toInt(), child);
    // The selected row has become the default group, which can be neither made the default again
    // nor deleted.
    QVERIFY(!button(&panel, "btnDefault")->isEnabled());
    QVERIFY(!button(&panel, "btnDelete")->isEnabled());
}

void TestParaSetup::priorityCheckBoxStoredAtOnce()
{
    SettingInterface *settings = openHub();
    QVERIFY(settings);
    RefGroupSetupPanel panel;
    panel.enterPage();
    auto *box = child<QCheckBox>(&panel, "checkBoxMatch");
    QVERIFY(box->isChecked());
    // A click writes the settings file and the cached value directly; no Save button is involved.
    box->click();
    QCOMPARE(stored("RefGroupSetting/PriorityMatchCustom"), QStringLiteral("0"));
    QVERIFY(!settings->priorityMatchCustom());
    box->click();
    QCOMPARE(stored("RefGroupSetting/PriorityMatchCustom"), QStringLiteral("1"));
    QVERIFY(settings->priorityMatchCustom());

    // A settings file that cannot be written is reported.
    const QString path = m_fixture->programPath() + QLatin1String(SettingFile::FileName);
    // A directory in place of the file makes writing fail.
    QVERIFY(QFile::remove(path) && QDir().mkpath(path));
    DialogAnswerer answerer;
    box->click();
    QCOMPARE(answerer.texts(), QStringList({"Save failed!"}));
}

// ---- Custom parameters ----

void TestParaSetup::newParameterNamesAndLimit()
{
    SettingInterface *settings = openHub();
    QVERIFY(settings);
    CusParaPanel panel;
    panel.enterPage();
    QVERIFY(!button(&panel, "btnDelete")->isEnabled());
    QVERIFY(!button(&panel, "btnSave")->isEnabled());
    // The table has 20 rows from the start, one for each parameter that may exist, so filled rows
    // are counted with columnTexts() and not with rowCount().
    QCOMPARE(table(&panel, "tableViewParaUnit")->model()->rowCount(), 20);

    // Starts as true so that the test fails if the callback for the blank name is not reached.
    bool okWhileBlank = true;
    DialogAnswerer answerer;
    auto typeName = [&](const QString &name) {
        // The name is captured by value because the returned callback runs after typeName() has
        // returned; the other captures refer to locals of the test.
        return [&, name](QWidget *dialog) {
            auto *edit = child<QLineEdit>(dialog, "editParaName");
            QTest::keyClicks(edit, name);
            if (name.trimmed().isEmpty()) {
                // A blank name cannot be confirmed, so the state of the OK button is read instead
                // of clicking it.
                okWhileBlank = button(dialog, "btnOk")->isEnabled();
                return int(QDialog::Rejected);
            }
            button(dialog, "btnOk")->click();
            return int(QDialog::Rejected);
        };
    };
    // In turn: accepted, refused because trimming makes it the same name, accepted because case
    // counts, and blank. That leaves two parameters and a single message between the dialog
    // titles.
    for (const char *name : {"WBC", "WBC ", "wbc", "   "}) {
        answerer.answerWith(typeName(QString::fromLatin1(name)));
        button(&panel, "btnNew")->click();
    }
    QVERIFY(!okWhileBlank);
    QCOMPARE(answerer.texts(), QStringList({"New", "New", "The custom para. name has existed!", "New", "New"}));
    QCOMPARE(columnTexts(table(&panel, "tableViewParaUnit")->model(), 1), QStringList({"WBC", "wbc"}));
    QCOMPARE(m_fixture->count("E_CustomPara"), 2);
    QCOMPARE(settings->customParas().size(), 2);
    // The first parameter is selected with one empty range per active group.
    QCOMPARE(columnTexts(table(&panel, "tableViewRefGroup")->model(), 0), QStringList({"General", "Adult"}));
    // The empty ranges are shown without being stored; rows appear in the table once limits are
    // saved.
    QCOMPARE(m_fixture->count("E_CusParaRange"), 0);

    QStringList names;
    // P3 to P20 are 18 names, which with the two created above reach the limit of 20.
    for (int i = 3; i <= 20; ++i)
        names << QStringLiteral("P%1").arg(i);
    addCustomParas(names);
    panel.enterPage();
    answerer.answer(QDialog::Accepted);
    button(&panel, "btnNew")->click();
    // At the limit the message takes the place of the name dialog, and nothing is inserted.
    QCOMPARE(answerer.lastText(), QStringLiteral("A maximum of 20 custom para accounts are supported!"));
    QCOMPARE(m_fixture->count("E_CustomPara"), 20);
}

void TestParaSetup::rangeInsertedOnceThenUpdatedInPlace()
{
    SettingInterface *settings = openHub();
    QVERIFY(settings);
    addCustomParas({"CRP"});
    const int id = m_fixture->scalar("select ID from E_CustomPara").toInt();
    CusParaPanel panel;
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    panel.enterPage();
    CusTableView *paras = table(&panel, "tableViewParaUnit");
    CusTableView *ranges = table(&panel, "tableViewRefGroup");
    QPushButton *save = button(&panel, "btnSave");

    DialogAnswerer answerer;
    // Column 2 holds the unit. The blanks around it are trimmed on saving, so "mg/L" is stored.
    QVERIFY(typeIntoCell(paras, paras->model()->index(0, 2), " mg/L "));
    // Row 1 is the group Adult with id 1, column 1 the lower and column 2 the upper limit. One
    // limit without the other is refused and no range is written.
    QVERIFY(typeIntoCell(ranges, ranges->model()->index(1, 1), "0"));
    QVERIFY(save->isEnabled());
    save->click();
    QCOMPARE(answerer.texts(), QStringList({"Please fill in the complete range"}));
    QVERIFY(save->isEnabled());
    QCOMPARE(m_fixture->count("E_CusParaRange"), 0);

    QVERIFY(typeIntoCell(ranges, ranges->model()->index(1, 2), " 10 "));
    save->click();
    QCOMPARE(answerer.shownCount(), 1);
    QVERIFY(!save->isEnabled());
    // The new row carries group id 1, and the typed " 10 " has been trimmed to 10.
    QCOMPARE(rangeRows(*m_fixture), QStringList({QStringLiteral("%1/1:0-10").arg(id)}));
    QCOMPARE(m_fixture->scalar("select ParaUnit from E_CustomPara").toString(), QStringLiteral("mg/L"));

    // Edited in the same visit: the row written above is updated.
    QVERIFY(typeIntoCell(ranges, ranges->model()->index(1, 1), "0.5"));
    QVERIFY(typeIntoCell(ranges, ranges->model()->index(1, 2), "8"));
    save->click();
    QCOMPARE(rangeRows(*m_fixture), QStringList({QStringLiteral("%1/1:0.5-8").arg(id)}));
    QString low, high;
    // Fills low and high from the settings object, which shows that the cache follows the saved
    // row.
    settings->customParaRange(id, 1, low, high);
    QCOMPARE(low + "-" + high, QStringLiteral("0.5-8"));

    // Blanked texts are stored blank; the row stays.
    QVERIFY(typeIntoCell(ranges, ranges->model()->index(1, 1), ""));
    // Blanks alone count as empty, so both limits are blank and the check for a complete range
    // lets them through.
    QVERIFY(typeIntoCell(ranges, ranges->model()->index(1, 2), "  "));
    save->click();
    QCOMPARE(rangeRows(*m_fixture), QStringList({QStringLiteral("%1/1:-").arg(id)}));
    QCOMPARE(answerer.shownCount(), 1);
}

void TestParaSetup::refusedSaveKeepsPreviousRowAndEdits()
{
    QVERIFY(openHub());
    addCustomParas({"CRP", "SAA"});
    CusParaPanel panel;
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    panel.enterPage();
    CusTableView *paras = table(&panel, "tableViewParaUnit");
    CusTableView *ranges = table(&panel, "tableViewRefGroup");
    // Just the lower limit is entered, so any attempt to save this parameter will be refused.
    QVERIFY(typeIntoCell(ranges, ranges->model()->index(0, 1), "1"));

    // One answer serves the question "Save?" raised by choosing another row; the refusal that
    // follows is a second dialog without a queued answer of its own.
    DialogAnswerer answerer({QMessageBox::Save});
    clickCell(paras, paras->model()->index(1, 1));
    QCoreApplication::processEvents(); // the selection returns queued
    QCOMPARE(answerer.texts(), QStringList({"Save?", "Please fill in the complete range"}));
    QCOMPARE(paras->currentIndex().row(), 0);
    // Current index and selection are separate in Qt, so both must be back on the first parameter.
    // value(0) gives row -1 if nothing is selected.
    QCOMPARE(paras->selectionModel()->selectedRows().value(0).row(), 0);
    QCOMPARE(ranges->model()->index(0, 1).data().toString(), QStringLiteral("1"));
    QVERIFY(button(&panel, "btnSave")->isEnabled());
    QCOMPARE(m_fixture->count("E_CusParaRange"), 0);

    // Cancel drops the edits and moves on.
    answerer.answer(QMessageBox::Cancel);
    clickCell(paras, paras->model()->index(1, 1));
    QCoreApplication::processEvents();
    // Two dialogs from the refused attempt and one more question: Cancel raises no further
    // message.
    QCOMPARE(answerer.shownCount(), 3);
    QCOMPARE(paras->currentIndex().row(), 1);
    QCOMPARE(ranges->model()->index(0, 1).data().toString(), QString());
    QVERIFY(!button(&panel, "btnSave")->isEnabled());

    // Save writes the previous parameter before moving.
    QVERIFY(typeIntoCell(ranges, ranges->model()->index(0, 1), "1"));
    QVERIFY(typeIntoCell(ranges, ranges->model()->index(0, 2), "2"));
    answerer.answer(QMessageBox::Save);
    clickCell(paras, paras->model()->index(0, 1));
    QCoreApplication::processEvents();
    QCOMPARE(paras->currentIndex().row(), 0);
    // The range belongs to parameter 2, the one being left, although the first is selected by now.
    // Group id 0 is General, the first row.
    QCOMPARE(rangeRows(*m_fixture), QStringList({"2/0:1-2"}));
}

void TestParaSetup::newWithEditsPendingKeepsSave()
{
    QVERIFY(openHub());
    addCustomParas({"CRP"});
    CusParaPanel panel;
    panel.enterPage();
    CusTableView *ranges = table(&panel, "tableViewRefGroup");
    ranges->model()->setData(ranges->model()->index(0, 1), "1", Qt::EditRole);
    ranges->model()->setData(ranges->model()->index(0, 2), "3", Qt::EditRole);

    // Rejected closes the name dialog without adding a parameter, so the pending limits must
    // survive it.
    DialogAnswerer answerer({QDialog::Rejected});
    button(&panel, "btnNew")->click();
    QVERIFY(button(&panel, "btnSave")->isEnabled());
    QCOMPARE(ranges->model()->index(0, 2).data().toString(), QStringLiteral("3"));
    // Saving after the cancelled dialog still writes the pending limits to the parameter they were
    // entered for.
    button(&panel, "btnSave")->click();
    QCOMPARE(rangeRows(*m_fixture), QStringList({"1/0:1-3"}));
}

void TestParaSetup::deleteRemovesParameterWithRanges()
{
    SettingInterface *settings = openHub();
    QVERIFY(settings);
    // Both tables start empty, so CRP gets id 1 and SAA id 2, which the ranges below refer to.
    m_fixture->exec("insert into E_CustomPara(ParaName, ParaUnit) values('CRP', 'mg/L'), ('SAA', '')");
    m_fixture->exec("insert into E_CusParaRange(CusParaId, RefGroupId, Lower, Upper) values(1, 0, '0', '5'), "
                    "(1, 1, '0', '10'), (2, 1, '1', '2')");
    settings->loadSettings();
    CusParaPanel panel;
    panel.enterPage();
    QCOMPARE(table(&panel, "tableViewRefGroup")->model()->index(1, 2).data().toString(), QStringLiteral("10"));

    // The condition "1" holds for every row, so each delete from E_CustomPara is refused. The
    // ranges must then still be there, all three of them.
    QVERIFY(m_fixture->failOn("refuse", "delete", "E_CustomPara", "1"));
    DialogAnswerer answerer;
    button(&panel, "btnDelete")->click();
    QCOMPARE(answerer.texts(), QStringList({"Delete failed!"}));
    QCOMPARE(m_fixture->count("E_CusParaRange"), 3);
    QCOMPARE(settings->customParas().size(), 2);

    QVERIFY(m_fixture->exec("drop trigger refuse"));
    button(&panel, "btnDelete")->click();
    // The ranges of the deleted parameter went with it, while the one of SAA stays.
    QCOMPARE(rangeRows(*m_fixture), QStringList({"2/1:1-2"}));
    QCOMPARE(columnTexts(table(&panel, "tableViewParaUnit")->model(), 1), QStringList({"SAA"}));
    QCOMPARE(settings->customParas().size(), 1);
    // SAA is now the selected parameter, so Delete remains available and the next click removes
    // it.
    QVERIFY(button(&panel, "btnDelete")->isEnabled());

    // Deleting the last one clears the ranges and disables Delete.
    button(&panel, "btnDelete")->click();
    QCOMPARE(m_fixture->count("E_CustomPara"), 0);
    QCOMPARE(columnTexts(table(&panel, "tableViewRefGroup")->model(), 0), QStringList());
    QVERIFY(!button(&panel, "btnDelete")->isEnabled());
    QCOMPARE(answerer.shownCount(), 1);
}

// The class with Q_OBJECT is defined in this .cpp, so its moc file has to be included after it for
// the test to link.
QTEST_MAIN(TestParaSetup)
#include "tst_parasetup.moc"
