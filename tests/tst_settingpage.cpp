/*
 * Drives the setting page and its panels through their real widgets and checks what ends up on
 * screen, in the settings file, in the database and in the settings cache. Each test calls
 * openHub() first, because the panels work on the settings that call loads, then builds a view or
 * panel, finds widgets by object name and clicks or types. Dialogs open inside a click, so a
 * DialogAnswerer has to exist before the click that raises one. The fixture is dropped after each
 * test or data row, so no stored value carries over.
 */
#include "ContextTranslator.h"
#include "DialogAnswerer.h"
#include "FileSizeLimit.h"
#include "HubDatabaseFixture.h"
#include "RecordingPage.h"
#include "app/MainWindow.h"
#include "common/ParaIndex.h"
#include "common/SampleRecords.h"
#include "common/SettingFile.h"
#include "lis/LisMonitor.h"
#include "print/PrinterLayer.h"
#include "resource/CorvaneResources.h"
#include "setting/AuxiSettingPanel.h"
#include "setting/LisSetupPanel.h"
#include "setting/LocalLISSetupPanel.h"
#include "setting/PatientInfoSetupPanel.h"
#include "setting/PrintSetupPanel.h"
#include "setting/SettingView.h"
#include "setting/SystemSetupWnd.h"
#include "setting/TimeSetupPanel.h"
#include "widgets/ComStackWgt.h"
#include "widgets/CusTableView.h"
#include "widgets/IPInputBox.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSettings>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

// Searches the whole tree below parent, not just its direct children. Names such as editPort,
// tableView and btnSave occur on more than one panel, so when starting from the full SettingView a
// caller first narrows parent to one page. A missing name gives null after a warning that says
// which one, so a widget renamed in a form can be traced in the test log.
template<typename T> T *child(QObject *parent, const char *name)
{
    T *widget = parent->findChild<T *>(QString::fromLatin1(name));
    if (!widget)
        qWarning("no child %s", name);
    return widget;
}

QPushButton *button(QObject *parent, const char *name)
{
    return child<QPushButton>(parent, name);
}

// The text stored under key in the settings file; "<none>" when missing.
QString stored(const QString &key)
{
    return SettingFile::readValue(QString::fromLatin1(SettingFile::FileName), key, QStringLiteral("<none>"));
}

// A port that nothing listens on right now.
quint16 freePort()
{
    // Listening on port 0 lets the system pick an unused port. The probe is closed before
    // returning so that the code under test can bind the number itself. The result is 0 when no
    // port could be had, which callers that type the port into a panel check first where it
    // matters.
    QTcpServer probe;
    if (!probe.listen(QHostAddress::Any, 0))
        return 0;
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

bool connectsTo(quint16 port)
{
    // Waits at most one second. The system completes the TCP handshake for a listening socket by
    // itself, so the server does not have to accept the connection for this to return true.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    return socket.waitForConnected(1000);
}

// Makes the settings file unwritable: a folder takes its place.
bool breakSettingsFile(const HubDatabaseFixture &fixture)
{
    // The file has to exist, since a failed remove makes the whole call fail. A folder of the same
    // name refuses writing even to an administrator, which read-only permissions would not. Call
    // this after openHub(), as loading the settings needs the real file.
    const QString path = fixture.programPath() + QLatin1String(SettingFile::FileName);
    return QFile::remove(path) && QDir().mkpath(path);
}

QStringList patientIdsBySequence(const HubDatabaseFixture &fixture)
{
    // The order comes from the Sequence column alone, so the list shows the field order as the
    // database has it. A query that fails gives an empty list.
    QStringList ids;
    QSqlQuery query(fixture.db());
    query.exec(QStringLiteral("select ID from E_PatientInfoSetting order by Sequence"));
    while (query.next())
        ids << query.value(0).toString();
    return ids;
}

QStringList cachedPatientIds(SettingInterface *settings)
{
    // Keeps the order of the cached list and turns each ID into text, so the result can be
    // compared directly with patientIdsBySequence().
    QStringList ids;
    for (const PatientInfoSettingInfo &field : settings->patientInfoSettings())
        ids << QString::number(field.ID);
    return ids;
}

} // namespace

namespace {

// Replaces the templates of a folder under print/pt by empty files of these
// names.
bool fillTemplateFolder(const HubDatabaseFixture &fixture, const QString &folder, const QStringList &files)
{
    // The folder is removed with all its content first, so only the given names can turn up in a
    // combo box. removeRecursively() also succeeds when the folder is not there yet. Empty files
    // are enough because these tests look at names and existence, not at template content.
    QDir dir(fixture.programPath() + QStringLiteral("/print/pt/") + folder);
    if (!dir.removeRecursively() || !dir.mkpath(dir.path()))
        return false;
    for (const QString &name : files) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::WriteOnly))
            return false;
    }
    return true;
}

QStringList comboTexts(QComboBox *combo)
{
    // Keeps the order and any empty entry, because both are part of what the tests compare.
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts << combo->itemText(i);
    return texts;
}

// Chooses file in the logo's file dialog; with vanish the file is gone by
// the time the panel reads it.
DialogAnswerer::Action chooseFile(const QString &file, bool vanish = false)
{
    // The action runs later, when the dialog is open, so file and vanish are captured by value. A
    // dialog that is not a file dialog is rejected instead of being handled as one.
    return [file, vanish](QWidget *dialog) {
        auto *files = qobject_cast<QFileDialog *>(dialog);
        if (!files)
            return int(QDialog::Rejected);
        // filesSelected is emitted from within accept(), after the dialog has checked that the
        // file exists and before the panel gets control back. Deleting the file at that point
        // passes the dialog's check and still leaves the panel with nothing to read.
        if (vanish)
            QObject::connect(files, &QFileDialog::filesSelected, [file] { QFile::remove(file); });
        files->selectFile(file);
        // accept() is protected in QFileDialog but public in QDialog, hence the cast. The call is
        // virtual, so QFileDialog's own version still runs.
        static_cast<QDialog *>(files)->accept(); // QFileDialog::accept checks and emits the choice
        return int(QDialog::Accepted);
    };
}

QByteArray jpegBytes(const QColor &colour)
{
    // One plain colour is enough: red and blue encode to different bytes, so comparing file
    // contents tells which of two pictures is in place.
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A write that takes fewer bytes than given counts as failure, so a test does not go on with a
    // cut-off picture.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A missing file and an empty one both give an empty array. Tests that care about the
    // difference ask QFile::exists().
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot whose name ends in _data
// is not a test of its own: it supplies the rows for the slot of the same name without the suffix,
// which then runs once per row. openHub() is private but not a slot, so it is not taken for a
// test.
class TestSettingPage : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void enteringShowsGeneralTabAndAuxiliary();
    void tabsEnterTheirWindowWithoutLeaving();
    void menuCaptionsFitTheirButtons();
    void setupListsShowEveryRow_data();
    void setupListsShowEveryRow();
    void textContexts_data();
    void textContexts();

    void lisPanelShowsStoredSettings_data();
    void lisPanelShowsStoredSettings();
    void lisSaveKeepsStoredPort();
    void lisRestartMovesServerAndStoresPort();
    void leavingWithChangedPortAsks_data();
    void leavingWithChangedPortAsks();
    void analyzerLinkRefusesLowPortAndReconnects();

    void flagSymbolsStayPairedAndStoreCrosswise_data();
    void flagSymbolsStayPairedAndStoreCrosswise();
    void deviceChangeIsAnnouncedBeforeItIsStored();
    void saveKeepsHiddenAndUnknownValues();
    void colourPicking();

    void dateFormatSaved();
    void patientFieldMovedAndSaved();
    void patientFieldSaveFailureChangesNothing();

    void failedSettingsWriteIsReported_data();
    void failedSettingsWriteIsReported();

    void templatesOfTheDeviceFolders_data();
    void templatesOfTheDeviceFolders();
    void printSettingsSaved();
    void missingOrEmptyTemplateIsRefused_data();
    void missingOrEmptyTemplateIsRefused();
    void logoReplacedAndDeleted();
    void logoCopyOnAFullDisk();

private:
    // A fresh hub with the settings loaded; extra settings are written into
    // the file first. Every LIS host port is a free one unless given.
    SettingInterface *openHub(QMap<QString, QString> settings = {});

    // Owns the hub of the running test and is null between tests. Settings pointers handed out by
    // openHub() come from it, so they must not be used after a reset.
    std::unique_ptr<HubDatabaseFixture> m_fixture;
};

SettingInterface *TestSettingPage::openHub(QMap<QString, QString> settings)
{
    // The old hub goes away before the new one is built. Without this line the assignment below
    // would construct the new fixture while the old one still existed, and the two would overlap.
    m_fixture.reset();
    if (!settings.contains(QStringLiteral("LISSetting/HostPort")))
        settings.insert(QStringLiteral("LISSetting/HostPort"), QString::number(freePort()));
    m_fixture = std::make_unique<HubDatabaseFixture>(settings);
    // An unusable fixture is reported as null, which the tests catch with QVERIFY on the returned
    // pointer before they touch a panel.
    if (!m_fixture->isValid())
        return nullptr;
    m_fixture->settings()->loadSettings();
    return m_fixture->settings();
}

void TestSettingPage::cleanup()
{
    // Qt Test calls this after each test function and each data row, also when a check failed.
    // Panels and views are locals of the test, so they are already destroyed by the time the hub
    // goes.
    m_fixture.reset();
}

// ---- Navigation ----

void TestSettingPage::enteringShowsGeneralTabAndAuxiliary()
{
    QVERIFY(openHub());
    SettingView view;
    auto *tabs = child<QTabWidget>(&view, "tabWidget");
    const QStringList tabTexts = {"General Setup", "Para Setup", "User Setup", "Dictionary", "Flag Warning"};
    QCOMPARE(tabs->count(), tabTexts.size());
    for (int i = 0; i < tabs->count(); ++i)
        QCOMPARE(tabs->tabText(i), tabTexts.at(i));
    // The view starts on tab 1. The later check for tab 0 therefore proves that enterPage()
    // switched the tab, not that it was there all along.
    QCOMPARE(tabs->currentIndex(), 1);

    // Panels that record their hooks in place of the six real ones.
    auto *stack = child<ComStackWgt>(child<QWidget>(&view, "tabGeneral"), "stackedWidget");
    QCOMPARE(stack->count(), 6);
    QCOMPARE(stack->currentIndex(), 0);
    QStringList log;
    for (int i = 0; i < 6; ++i) {
        // removeWidget() only takes the panel out of the stack and leaves it alive, so it is
        // deleted by hand. The recorder goes in at the index just freed, which makes the number in
        // its log entries equal to its place in the stack.
        QWidget *old = stack->widget(i);
        stack->removeWidget(old);
        delete old;
        stack->insertWidget(i, new RecordingPage(i, &log));
    }

    // From another tab the general window is entered twice.
    view.enterPage();
    QCOMPARE(tabs->currentIndex(), 0);
    QCOMPARE(stack->currentIndex(), 0);
    // Each of the two entries is logged as a leave followed by an enter, even though panel 0 is
    // the one left and entered both times.
    QCOMPARE(log, QStringList({"leave0", "enter0", "leave0", "enter0"}));

    // The space before "Patient Info Setup" belongs to the caption and is compared as well. The
    // captions stand in the same order as the button names below.
    const QStringList captions
        = {"Auxiliary Setup", " Patient Info Setup", "Print Setup", "Time Setup", "LIS Host Setup", "LIS Setup"};
    // The order is that of the panels in the stack: btnTimeSetup is the fourth name, so its panel
    // has index 3, which the log entry "enter3" relies on.
    const char *names[] = {"btnAuxi", "btnPatientInfo", "btnPrint", "btnTimeSetup", "btnLIS", "btnLocalLIS"};
    for (int i = 0; i < 6; ++i) {
        QCOMPARE(button(&view, names[i])->text(), captions.at(i));
        QCOMPARE(button(&view, names[i])->property("btnStyle").toString(), QStringLiteral("three_menu"));
    }

    QPushButton *time = button(&view, "btnTimeSetup");
    log.clear();
    time->click();
    QCOMPARE(log, QStringList({"leave0", "enter3"}));
    QCOMPARE(stack->currentIndex(), 3);
    QVERIFY(!button(&view, "btnAuxi")->isChecked());

    // A click on the button of the panel already shown must neither reload the panel, which would
    // drop unsaved edits, nor uncheck the button.
    log.clear();
    time->click();
    QVERIFY(log.isEmpty());
    QVERIFY(time->isChecked());

    // Coming back to the page leaves the panel shown and reloads Auxiliary.
    log.clear();
    view.enterPage();
    // The first pass leaves the time panel and enters Auxiliary; the second finds Auxiliary
    // current and leaves and enters it once more. Hence one leave3, one leave0 and two enter0.
    QCOMPARE(log, QStringList({"leave3", "enter0", "leave0", "enter0"}));
    QCOMPARE(stack->currentIndex(), 0);
    QVERIFY(button(&view, "btnAuxi")->isChecked());
}

// The tab texts, menu captions and panel captions come from the forms and
// carry their class's context; the combo-box items, table headers and the
// port warning are set in code and carry the plain object context.
void TestSettingPage::textContexts_data()
{
    // index selects one text of an object that holds several: a tab, a combo-box item or a header
    // column. Buttons and labels have a single text and pass 0. expected is the translation
    // context and the source text with a bar between them, so a text looked up under the wrong
    // context fails even when its words are right.
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("object");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("expected");
    QTest::newRow("tab") << "SettingView"
                         << "tabWidget" << 4 << "SettingView|Flag Warning";
    QTest::newRow("menu button") << "SystemSetupWnd"
                                 << "btnPrint" << 0 << "SystemSetupWnd|Print Setup";
    QTest::newRow("transfer item") << "LisSetupPanel"
                                   << "cbbHistogram" << 1 << "QObject|By Data";
    QTest::newRow("lis panel caption") << "LisSetupPanel"
                                       << "btnSave" << 0 << "LisSetupPanel|Save";
    QTest::newRow("patient field header") << "PatientInfoSetupPanel"
                                          << "tableView" << 1 << "QObject|Patient Info";
    QTest::newRow("unit system item") << "ParaUnitSettingPanel"
                                      << "cbbUnitSystem" << 0 << "QObject|International";
    QTest::newRow("unit system caption") << "ParaUnitSettingPanel"
                                         << "lbDate" << 0 << "ParaUnitSettingPanel|Unit System";
    QTest::newRow("port warning") << "LocalLISSetupPanel"
                                  << "lbTip" << 0 << "QObject|invalid port";
    QTest::newRow("restart caption") << "LocalLISSetupPanel"
                                     << "btnRestart" << 0 << "LocalLISSetupPanel|Restart";
}

void TestSettingPage::textContexts()
{
    QFETCH(QString, form);
    QFETCH(QString, object);
    QFETCH(int, index);
    QFETCH(QString, expected);
    QVERIFY(openHub());
    // Has to exist before the view, because the forms and the panel code look their texts up while
    // they are being built.
    ContextTranslator translator;
    SettingView view;
    QWidget *root = &view;
    // findChildren() does not return the view itself, so for "SettingView" root keeps its starting
    // value. A form name that matches nothing would also leave the view in root, which the
    // comparison after the loop catches.
    for (QWidget *widget : view.findChildren<QWidget *>()) {
        if (form == QLatin1String(widget->metaObject()->className()))
            root = widget;
    }
    QCOMPARE(root->metaObject()->className(), qPrintable(form));
    // The label is empty while the port is acceptable, so a warning has to be provoked first. 1023
    // is the highest port that is refused.
    if (object == "lbTip")
        child<QSpinBox>(root, "editPort")->setValue(1023);
    QCOMPARE(shownText(root, object, index), expected);
}

void TestSettingPage::tabsEnterTheirWindowWithoutLeaving()
{
    QVERIFY(openHub());
    SettingView view;
    auto *tabs = child<QTabWidget>(&view, "tabWidget");
    QStringList log;
    // Tab 0 keeps its real window because enterPage() switches to it. removeTab() does not delete
    // the page, so that is done here, and the recorder takes over both index and caption.
    for (int i = 1; i < 5; ++i) {
        const QString text = tabs->tabText(i);
        QWidget *old = tabs->widget(i);
        tabs->removeTab(i);
        delete old;
        tabs->insertTab(i, new RecordingPage(i, &log), text);
    }
    view.enterPage();
    // Drops whatever was recorded while tabs were replaced and the page was entered, so the list
    // below holds only the three switches that follow.
    log.clear();

    tabs->setCurrentIndex(2);
    tabs->setCurrentIndex(4);
    tabs->setCurrentIndex(2);
    // Switching from 2 to 4 and back logs enters only. Unlike the panels inside the General tab, a
    // tab's window is not told that it is being left.
    QCOMPARE(log, QStringList({"enter2", "enter4", "enter2"}));

    log.clear();
    view.enterPage();
    QCOMPARE(tabs->currentIndex(), 0);
    QVERIFY(log.isEmpty());
}

// ---- The page on screen, in the program's look ----

void TestSettingPage::menuCaptionsFitTheirButtons()
{
    QVERIFY(openHub());
    // The style sheet lives in the program's resources, so these have to be registered before its
    // path can be resolved.
    initCorvaneResources();
    qApp->setStyleSheet(QStringLiteral("file:///:/resource/public.qss"));
    // The style sheet is set on the whole application. The guard takes it off again even when a
    // QVERIFY returns early, so later tests run without it.
    const auto plain = qScopeGuard([] { qApp->setStyleSheet(QString()); });
    SettingView view;
    view.resize(1900, 950);
    view.show();
    // Fonts, paddings and sizes from the style sheet take effect once the window has been laid out
    // and shown; measuring earlier would give the wrong widths.
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    // The menus of the General and Para tabs and the dictionary's categories.
    int menus = 0;
    for (QPushButton *menu : view.findChildren<QPushButton *>()) {
        if (menu->property("btnStyle").toString() != QLatin1String("three_menu"))
            continue;
        ++menus;
        // The caption within the border, a little clear of it at both ends.
        QStyleOptionButton option;
        option.initFrom(menu);
        // The rectangle is what the style leaves for the caption inside border and padding. Taking
        // off 4 keeps 2 pixels free at each end: with 100 pixels of content the caption may need
        // at most 96.
        const int room = menu->style()->subElementRect(QStyle::SE_PushButtonContents, &option, menu).width() - 4;
        const int needed = QFontMetrics(menu->font()).horizontalAdvance(menu->text());
        QVERIFY2(needed <= room,
            qPrintable(QStringLiteral("\"%1\" needs %2 px of %3").arg(menu->text()).arg(needed).arg(room)));
    }
    // Guards the loop against passing with nothing checked. If the property were renamed, the loop
    // would skip every button and only this count would fail.
    QCOMPARE(menus, 11);
}

void TestSettingPage::setupListsShowEveryRow_data()
{
    // menu is empty for tabs whose table can be seen without choosing a panel first. page is
    // needed because several pages call their table "tableView".
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("table");
    QTest::newRow("patient fields") << 0 << "btnPatientInfo"
                                    << "pagePatientInfo"
                                    << "tableView";
    QTest::newRow("reference groups") << 1 << "btnRefGroup"
                                      << "pageRefGroup"
                                      << "tableView";
    QTest::newRow("custom parameters") << 1 << "btnCusPara"
                                       << "pageCusPara"
                                       << "tableViewParaUnit";
    QTest::newRow("custom ranges") << 1 << "btnCusPara"
                                   << "pageCusPara"
                                   << "tableViewRefGroup";
    QTest::newRow("users") << 2 << ""
                           << "tabUser"
                           << "tableView";
    QTest::newRow("dictionary") << 3 << ""
                                << "tabDictionary"
                                << "tableView";
    QTest::newRow("flag warnings") << 4 << ""
                                   << "tabFlagWarning"
                                   << "tableView";
}

void TestSettingPage::setupListsShowEveryRow()
{
    QFETCH(int, tab);
    QFETCH(QString, menu);
    QFETCH(QString, page);
    QFETCH(QString, table);

    QVERIFY(openHub());
    initCorvaneResources();
    qApp->setStyleSheet(QStringLiteral("file:///:/resource/public.qss"));
    const auto plain = qScopeGuard([] { qApp->setStyleSheet(QString()); });
    // As large as the page is in a maximised main window on a 1920 x 1080
    // screen.
    SettingView view;
    view.resize(1900, 950);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // enterPage() goes to the General tab, so it has to come before the tab under test is
    // selected.
    view.enterPage();
    child<QTabWidget>(&view, "tabWidget")->setCurrentIndex(tab);
    if (!menu.isEmpty())
        button(&view, menu.toLatin1().constData())->click();
    auto *list = child<CusTableView>(child<QWidget>(&view, page.toLatin1().constData()), table.toLatin1().constData());
    QVERIFY(list);
    QTRY_VERIFY(list->isVisible());
    // Lets pending layout events run, so that the scroll range and row positions read below match
    // the final size of the table.
    QCoreApplication::processEvents();

    // Every row, filler rows included, is in view without scrolling.
    const int rows = list->model()->rowCount();
    // A table with few rows would fit whatever its row height, so the check means something only
    // with a full list.
    QVERIFY(rows >= 18);
    // A scroll bar whose maximum is 0 has nowhere to go, so the whole table fits. The next line
    // checks the same from the other side: bottom() is the last pixel row of the last table row
    // and has to lie inside the viewport.
    QCOMPARE(list->verticalScrollBar()->maximum(), 0);
    QVERIFY(list->visualRect(list->model()->index(rows - 1, 0)).bottom() < list->viewport()->height());
}

// ---- LIS host settings ----

void TestSettingPage::lisPanelShowsStoredSettings_data()
{
    QTest::addColumn<int>("deviceType");
    QTest::addColumn<bool>("scattergramShown");
    QTest::newRow("RV-27") << int(DEVICE_MODEL_RV27) << false;
    QTest::newRow("RV-64Z") << int(DEVICE_MODEL_RV64Z) << true;
}

void TestSettingPage::lisPanelShowsStoredSettings()
{
    QFETCH(int, deviceType);
    QFETCH(bool, scattergramShown);

    SettingInterface *settings = openHub({{"DeviceSetting/DeviceType", QString::number(deviceType)}});
    QVERIFY(settings);
    // The defaults of a file without the group; the server keeps its port.
    QSettings(m_fixture->programPath() + QLatin1String(SettingFile::FileName), QSettings::IniFormat)
        .remove(QStringLiteral("LISSetting"));
    // The temporary QSettings above is destroyed at the end of its own statement and has written
    // the file by then, so this second load sees no LISSetting group and falls back to the
    // defaults. The values below are those defaults: port 8080 and a timeout of 10 that stays
    // disabled while acknowledgement is off.
    settings->loadSettings();

    LisSetupPanel panel;
    panel.enterPage();
    QCOMPARE(child<QSpinBox>(&panel, "editPort")->value(), 8080);
    QVERIFY(!child<QCheckBox>(&panel, "checkBoxAck")->isChecked());
    QCOMPARE(child<QSpinBox>(&panel, "editAckTimeout")->value(), 10);
    QVERIFY(!child<QSpinBox>(&panel, "editAckTimeout")->isEnabled());
    QVERIFY(child<QCheckBox>(&panel, "checkBoxAutoCommuni")->isChecked());
    QCOMPARE(child<QComboBox>(&panel, "cbbHistogram")->currentText(), QStringLiteral("No Transfer"));
    QCOMPARE(child<QComboBox>(&panel, "cbbScattergram")->currentText(), QStringLiteral("No Transfer"));
    QVERIFY(!button(&panel, "btnSave")->isEnabled());
    // The panel is never shown, so isVisible() would be false for all its children. isHidden()
    // tells whether a widget was hidden explicitly, which is what depends on the device type.
    QCOMPARE(!child<QComboBox>(&panel, "cbbScattergram")->isHidden(), scattergramShown);
    QCOMPARE(!child<QLabel>(&panel, "label")->isHidden(), scattergramShown);
}

void TestSettingPage::lisSaveKeepsStoredPort()
{
    SettingInterface *settings
        = openHub({{"LISSetting/ScattergramTransMethod", "2"}, {"LISSetting/AckTimeout", "150"}});
    QVERIFY(settings);
    const QString hostPort = stored("LISSetting/HostPort");

    LisSetupPanel panel;
    panel.enterPage();
    QCOMPARE(child<QComboBox>(&panel, "cbbScattergram")->currentText(), QStringLiteral("By Bitmap"));
    auto *timeout = child<QSpinBox>(&panel, "editAckTimeout");
    // The file holds 150, but the box shows 99, its upper limit.
    QCOMPARE(timeout->value(), 99);
    QPushButton *save = button(&panel, "btnSave");

    // A port edit alone leaves Save disabled.
    child<QSpinBox>(&panel, "editPort")->setValue(hostPort.toInt() == 9999 ? 9998 : 9999);
    // The typed port is chosen to differ from the stored one, 9999 or else 9998, so the box really
    // has changed and Save is still disabled. The port is stored by Restart, not by Save.
    QVERIFY(!save->isEnabled());

    child<QCheckBox>(&panel, "checkBoxAck")->click();
    QVERIFY(timeout->isEnabled());
    QVERIFY(save->isEnabled());
    timeout->setValue(30);
    child<QCheckBox>(&panel, "checkBoxAutoCommuni")->click();
    child<QComboBox>(&panel, "cbbHistogram")->setCurrentIndex(1);
    save->click();

    QVERIFY(!save->isEnabled());
    QCOMPARE(stored("LISSetting/Ack"), QStringLiteral("1"));
    QCOMPARE(stored("LISSetting/AckTimeout"), QStringLiteral("30"));
    QCOMPARE(stored("LISSetting/AutoCommunication"), QStringLiteral("0"));
    QCOMPARE(stored("LISSetting/HistogramTransMethod"), QStringLiteral("1"));
    // The scattergram method was not touched, and Save writes back the value 2 that was loaded.
    QCOMPARE(stored("LISSetting/ScattergramTransMethod"), QStringLiteral("2"));
    // The box still shows the typed port at this point. Both the file and the cache have to keep
    // the old one, or the stored port would no longer be that of the running server.
    QCOMPARE(stored("LISSetting/HostPort"), hostPort);
    QCOMPARE(settings->lisSetting().HostPort, quint16(hostPort.toUInt()));
}

void TestSettingPage::lisRestartMovesServerAndStoresPort()
{
    SettingInterface *settings = openHub();
    QVERIFY(settings);
    LisSetupPanel panel;
    panel.enterPage();

    const quint16 port = freePort();
    QVERIFY(port);
    child<QSpinBox>(&panel, "editPort")->setValue(port);
    // click() does not return until the message raised by the restart is closed, so the answerer
    // has to be in place beforehand.
    DialogAnswerer answerer;
    button(&panel, "btnRestart")->click();
    QCOMPARE(answerer.texts(), QStringList({"Restart success"}));
    QCOMPARE(stored("LISSetting/HostPort"), QString::number(port));
    QCOMPARE(settings->lisSetting().HostPort, port);
    QTRY_VERIFY(connectsTo(port));

    // The stored port now equals the one shown: leaving asks nothing.
    panel.leavePage();
    // Still one dialog, the restart message itself. A second one would be the question about a
    // changed port.
    QCOMPARE(answerer.shownCount(), 1);
}

void TestSettingPage::leavingWithChangedPortAsks_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("restarted");
    QTest::newRow("cancel") << int(QDialog::Rejected) << false;
    QTest::newRow("ok") << int(QDialog::Accepted) << true;
}

void TestSettingPage::leavingWithChangedPortAsks()
{
    QFETCH(int, answer);
    QFETCH(bool, restarted);

    SettingInterface *settings = openHub();
    QVERIFY(settings);
    const QString oldPort = stored("LISSetting/HostPort");
    SettingView view;
    view.enterPage();
    button(&view, "btnLIS")->click();
    // Looked up below pageLIS because the analyzer link's panel has an editPort too.
    auto *port = child<QSpinBox>(child<QWidget>(&view, "pageLIS"), "editPort");
    QCOMPARE(QString::number(port->value()), oldPort);
    const quint16 newPort = freePort();
    QVERIFY(newPort);
    port->setValue(newPort);

    // Only the question is given an answer here. With "ok" a second message follows it to report
    // the restart.
    DialogAnswerer answerer({answer});
    button(&view, "btnTimeSetup")->click();
    QStringList expected = {"The port has been changed, restart?"};
    if (restarted)
        expected << "Restart success";
    QCOMPARE(answerer.texts(), expected);
    // The panel is left with either answer: cancelling refuses the restart, not the change of
    // panel.
    QCOMPARE(child<ComStackWgt>(child<QWidget>(&view, "tabGeneral"), "stackedWidget")->currentIndex(), 3);
    // After a cancel the old port stays in the file, in the cache and, once the panel is entered
    // again, in the box. After a restart the new port is in all three. Coming back must not raise
    // another dialog, so the count stays at one or two.
    const QString kept = restarted ? QString::number(newPort) : oldPort;
    QCOMPARE(stored("LISSetting/HostPort"), kept);
    QCOMPARE(QString::number(settings->lisSetting().HostPort), kept);
    if (restarted)
        QTRY_VERIFY(connectsTo(newPort));

    button(&view, "btnLIS")->click();
    QCOMPARE(QString::number(port->value()), kept);
    QCOMPARE(answerer.shownCount(), expected.size());
}

// ---- Analyzer link ----

void TestSettingPage::analyzerLinkRefusesLowPortAndReconnects()
{
    SettingInterface *settings = openHub({{"LISSetting/ServerIP", "127.0.0.1"}, {"LISSetting/ServerPort", "5100"}});
    QVERIFY(settings);
    LocalLISSetupPanel panel;
    panel.enterPage();
    auto *ip = child<IPInputBox>(&panel, "editIp");
    auto *port = child<QSpinBox>(&panel, "editPort");
    auto *tip = child<QLabel>(&panel, "lbTip");
    QCOMPARE(ip->text(), QStringLiteral("127.0.0.1"));
    QCOMPARE(port->value(), 5100);
    QCOMPARE(tip->text(), QString());

    // 1023 and 1024 are the two sides of the limit: the first shows the warning and the second
    // clears it.
    port->setValue(1023);
    QCOMPARE(tip->text(), QStringLiteral("invalid port"));
    DialogAnswerer answerer;
    button(&panel, "btnRestart")->click();
    // The restart button repeats the warning as a message and stops there; the file and the cache
    // both keep port 5100.
    QCOMPARE(answerer.texts(), QStringList({"invalid port"}));
    QCOMPARE(stored("LISSetting/ServerPort"), QStringLiteral("5100"));
    QCOMPARE(settings->lisSetting().ServerPort, quint16(5100));
    port->setValue(1024);
    QCOMPARE(tip->text(), QString());

    // A local server plays the analyzer. The system picks its port, and a pending connection at
    // the end shows that the restart really connected to the newly typed address.
    QTcpServer analyzer;
    QVERIFY(analyzer.listen(QHostAddress::LocalHost, 0));
    port->setValue(analyzer.serverPort());
    button(&panel, "btnRestart")->click();
    // The answerer still holds the earlier warning, so only the latest text is compared.
    QCOMPARE(answerer.lastText(), QStringLiteral("Restart success"));
    QCOMPARE(stored("LISSetting/ServerIP"), QStringLiteral("127.0.0.1"));
    QCOMPARE(stored("LISSetting/ServerPort"), QString::number(analyzer.serverPort()));
    QCOMPARE(settings->lisSetting().ServerPort, analyzer.serverPort());
    QTRY_VERIFY(analyzer.hasPendingConnections());
}

// ---- Auxiliary settings ----

void TestSettingPage::flagSymbolsStayPairedAndStoreCrosswise_data()
{
    QTest::addColumn<QString>("storedHigh"); // under FlagSetting/LowWarningFlag
    QTest::addColumn<QString>("storedLow"); // under FlagSetting/HighWarningFlag
    QTest::addColumn<QString>("combo");
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("high");
    QTest::addColumn<QString>("low");

    // Arrows and letters are two styles that must not be mixed. Choosing "L" for low while the
    // arrows are stored turns high into "H", and a file with "H" and a down arrow is shown as two
    // arrows. Rows with empty stored texts start from the default file.
    const QString up = QStringLiteral("\u2191");
    const QString down = QStringLiteral("\u2193");
    QTest::newRow("arrow as high symbol") << QString() << QString() << "cbbHighFlag" << up << up << down;
    QTest::newRow("letter as low symbol") << up << down << "cbbLowFlag"
                                          << "L"
                                          << "H"
                                          << "L";
    QTest::newRow("mixed styles show arrows") << "H" << down << QString() << QString() << up << down;
}

void TestSettingPage::flagSymbolsStayPairedAndStoreCrosswise()
{
    QFETCH(QString, storedHigh);
    QFETCH(QString, storedLow);
    QFETCH(QString, combo);
    QFETCH(QString, choice);
    QFETCH(QString, high);
    QFETCH(QString, low);

    QMap<QString, QString> file;
    if (!storedHigh.isEmpty())
        file = {{"FlagSetting/LowWarningFlag", storedHigh}, {"FlagSetting/HighWarningFlag", storedLow}};
    SettingInterface *settings = openHub(file);
    QVERIFY(settings);

    AuxiSettingPanel panel;
    panel.enterPage();
    auto *highCombo = child<QComboBox>(&panel, "cbbHighFlag");
    auto *lowCombo = child<QComboBox>(&panel, "cbbLowFlag");
    QPushButton *save = button(&panel, "btnSave");
    if (!combo.isEmpty()) {
        auto *changed = child<QComboBox>(&panel, combo.toLatin1().constData());
        // A choice the box does not offer gives index -1 and an empty selection, which the
        // comparisons below would report.
        changed->setCurrentIndex(changed->findText(choice));
    } else {
        // Nothing to change: two clicks enable Save and leave the box as it was.
        QVERIFY(!save->isEnabled());
        child<QCheckBox>(&panel, "checkBoxEditFlag")->click();
        child<QCheckBox>(&panel, "checkBoxEditFlag")->click();
    }
    QCOMPARE(highCombo->currentText(), high);
    QCOMPARE(lowCombo->currentText(), low);
    QVERIFY(save->isEnabled());
    save->click();

    QVERIFY(!save->isEnabled());
    // The keys are crossed on purpose in these checks: the high symbol is kept under
    // LowWarningFlag and the low one under HighWarningFlag. Swapping them here or in the panel
    // alone would exchange the symbols of files already stored.
    QCOMPARE(stored("FlagSetting/LowWarningFlag"), high);
    QCOMPARE(stored("FlagSetting/HighWarningFlag"), low);
    // The cache has to follow the save: code 2 gives the high symbol and code 1 the low one.
    QCOMPARE(settings->flagText(2), high);
    QCOMPARE(settings->flagText(1), low);
}

void TestSettingPage::deviceChangeIsAnnouncedBeforeItIsStored()
{
    SettingInterface *settings = openHub({{"DeviceSetting/DeviceType", "1"}});
    QVERIFY(settings);
    MainWindow window;
    window.switchPage(MainWindow::SettingPage);
    auto *panel = window.findChild<AuxiSettingPanel *>();
    QVERIFY(panel);
    QVERIFY(!button(panel, "btnSave")->isEnabled());

    // Each announcement with the device type the file held at that moment.
    QList<QPair<int, int>> announced;
    connect(settings, &SettingInterface::currentDeviceTypeChanged, panel, [&announced](int type) {
        // Reads the file inside the signal handler, which is the only moment that shows whether
        // the save had already happened.
        announced.append({type, SettingFile::readAuxiSetting().DeviceType});
    });

    auto *device = child<QComboBox>(panel, "comboBox_DeviceType");
    QCOMPARE(device->currentText(), QStringLiteral("RV-64Z"));
    // The device constant serves as the combo-box index, so the items must stay in the order of
    // the constants.
    device->setCurrentIndex(DEVICE_MODEL_RV27);
    button(panel, "btnSave")->click();
    // One announcement, with the new model while the file still held the previous one. A listener
    // can therefore still read the old device type from the file.
    QCOMPARE(announced, (QList<QPair<int, int>>({{DEVICE_MODEL_RV27, DEVICE_MODEL_RV64Z}})));
    QCOMPARE(stored("DeviceSetting/DeviceType"), QStringLiteral("0"));

    auto isShown = [this](int paraId) {
        return m_fixture->scalar(QStringLiteral("select IsShow from E_ParaUnit where ParaID = ?"), paraId).toInt();
    };
    // Saving the device also changes which parameters are shown. For the RV-27 the two MID
    // parameters are switched on and the six MON, EOS and BAS ones off, in the database and, as
    // checked after the loops, in the cached list.
    for (int paraId : {PARA_MID_NUM, PARA_MID_PER})
        QCOMPARE(isShown(paraId), 1);
    for (int paraId : {PARA_MON_NUM, PARA_EOS_NUM, PARA_BAS_NUM, PARA_MON_PER, PARA_EOS_PER, PARA_BAS_PER})
        QCOMPARE(isShown(paraId), 0);
    QVERIFY(settings->shownParaIds().contains(PARA_MID_NUM));
    QVERIFY(!settings->shownParaIds().contains(PARA_MON_NUM));

    // Saving the same model again announces nothing.
    child<QCheckBox>(panel, "checkBoxEditFlag")->click();
    button(panel, "btnSave")->click();
    QCOMPARE(announced.size(), 1);
}

void TestSettingPage::saveKeepsHiddenAndUnknownValues()
{
    // Device type 7 matches no item and 5000 is above the box's limit, so the panel shows RV-64Z
    // and 2000 instead.
    SettingInterface *settings = openHub({{"OtherSetting/GranToNeut", "1"}, {"DeviceSetting/DeviceType", "7"},
        {"NumberSetting/ReviewPageShowNum", "5000"}});
    QVERIFY(settings);
    AuxiSettingPanel panel;
    panel.enterPage();
    QCOMPARE(child<QComboBox>(&panel, "comboBox_DeviceType")->currentText(), QStringLiteral("RV-64Z"));
    QCOMPARE(child<QSpinBox>(&panel, "editSampleNum")->value(), 2000);
    for (const char *hidden : {"checkBoxNeut", "checkBoxFlagWarning", "btnHighWarningBg", "btnPrintedBg", "lbAudited"})
        QVERIFY(child<QWidget>(&panel, hidden)->isHidden());

    // Changes one unrelated setting, since Save is needed to see what happens to the others.
    child<QCheckBox>(&panel, "checkBoxEditFlag")->click();
    button(&panel, "btnSave")->click();
    // A setting whose box is hidden is written back as loaded. The two values that could not be
    // shown are different: the save stores what the panel displayed, so 7 becomes 1 and 5000
    // becomes 2000.
    QCOMPARE(stored("OtherSetting/GranToNeut"), QStringLiteral("1"));
    QCOMPARE(stored("DeviceSetting/DeviceType"), QStringLiteral("1"));
    QCOMPARE(stored("NumberSetting/ReviewPageShowNum"), QStringLiteral("2000"));
    QCOMPARE(stored("FlagSetting/ShowResultEditFlag"), QStringLiteral("1"));
}

void TestSettingPage::colourPicking()
{
    QVERIFY(openHub({{"ColorSetting/HighWarningText", "#aa0000"}}));
    AuxiSettingPanel panel;
    panel.enterPage();
    auto *preview = child<QLabel>(&panel, "lbHighWarning");
    QVERIFY(preview->styleSheet().contains("color:#aa0000;background-color:#ffffff;"));
    QPushButton *save = button(&panel, "btnSave");

    // The answers are used in the order they are added: the first dialog is cancelled, the second
    // runs the action below.
    DialogAnswerer answerer({QDialog::Rejected});
    QColor offered;
    answerer.answerWith([&offered](QWidget *dialog) {
        auto *colours = qobject_cast<QColorDialog *>(dialog);
        if (!colours)
            return int(QDialog::Rejected);
        // Records the colour the dialog opened with, to prove that it starts from the current
        // colour and not from a default.
        offered = colours->currentColor();
        colours->setCurrentColor(QColor(0x12, 0x34, 0x56));
        return int(QDialog::Accepted);
    });

    QPushButton *text = button(&panel, "btnHighWarningText");
    text->click(); // cancelled
    QVERIFY(preview->styleSheet().contains("color:#aa0000;"));
    QVERIFY(!save->isEnabled());

    text->click();
    QCOMPARE(offered, QColor(0xaa, 0, 0));
    QVERIFY(preview->styleSheet().contains("color:#123456;background-color:#ffffff;"));
    QVERIFY(save->isEnabled());
    // The preview follows the dialog at once, but the file keeps the old colour until Save is
    // clicked.
    QCOMPARE(stored("ColorSetting/HighWarningText"), QStringLiteral("#aa0000"));
    save->click();
    QCOMPARE(stored("ColorSetting/HighWarningText"), QStringLiteral("#123456"));
    QCOMPARE(stored("ColorSetting/LowWarningText"), QStringLiteral("#333333"));
}

// ---- Date format and patient fields ----

void TestSettingPage::dateFormatSaved()
{
    SettingInterface *settings = openHub({{"DateSetting/DateFormat", "2"}});
    QVERIFY(settings);
    TimeSetupPanel panel;
    panel.enterPage();
    auto *format = child<QComboBox>(&panel, "comboBoxFormat");
    QCOMPARE(format->count(), 6);
    QCOMPARE(format->currentText(), QStringLiteral("MM-dd-yyyy"));
    QPushButton *save = button(&panel, "btnSave");
    QVERIFY(!save->isEnabled());

    format->setCurrentIndex(format->findText(QStringLiteral("dd-MM-yyyy")));
    QVERIFY(save->isEnabled());
    save->click();
    QVERIFY(!save->isEnabled());
    // The file holds the number of the format, not its text: 2 was MM-dd-yyyy above and 4 is
    // dd-MM-yyyy. The order of the formats must therefore not change, or stored files would get
    // another format.
    QCOMPARE(stored("DateSetting/DateFormat"), QStringLiteral("4"));
    // Day and month differ so that the order shows: the old format would give 03-05-2024.
    QCOMPARE(settings->dateText(QDate(2024, 3, 5)), QStringLiteral("05-03-2024"));
}

void TestSettingPage::patientFieldMovedAndSaved()
{
    SettingInterface *settings = openHub();
    QVERIFY(settings);
    PatientInfoSetupPanel panel;
    panel.enterPage();
    auto *table = child<CusTableView>(&panel, "tableView");
    QAbstractItemModel *model = table->model();
    QPushButton *up = button(&panel, "btnUp");
    QPushButton *down = button(&panel, "btnDown");
    QPushButton *save = button(&panel, "btnSave");
    // The 19 rows are the fields with IDs 0 to 18. The last one has an empty caption but is a row
    // like the others and can be selected.
    QCOMPARE(model->rowCount(), 19);
    QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Patient Info"));
    QCOMPARE(model->index(2, 1).data().toString(), QStringLiteral("Name"));
    QCOMPARE(model->index(18, 1).data().toString(), QString());
    QCOMPARE(table->currentIndex().row(), 0);
    QVERIFY(!up->isEnabled());
    QVERIFY(down->isEnabled());
    QVERIFY(!save->isEnabled());

    // The last row can only move up, just as the first row, checked above, can only move down.
    table->selectRow(18);
    QVERIFY(up->isEnabled());
    QVERIFY(!down->isEnabled());

    table->selectRow(2);
    up->click();
    // The selection travels with the moved field, so repeated clicks keep moving the same one.
    QCOMPARE(table->currentIndex().row(), 1);
    QCOMPARE(model->index(1, 1).data().toString(), QStringLiteral("Name"));
    // Column 0 is the position counted from 1, so row 1 shows 2. It belongs to the place and does
    // not move with the field.
    QCOMPARE(model->index(1, 0).data().toInt(), 2);
    // Unticking a field is a change too.
    QVERIFY(model->setData(model->index(5, 2), Qt::Unchecked, Qt::CheckStateRole));
    QVERIFY(save->isEnabled());
    save->click();
    QVERIFY(!save->isEnabled());

    // Name, ID 2, was moved above ID 1 and the rest stay in place, which gives 0, 2, 1, 3 and so
    // on to 18. Row 5 was not affected by the move, so the field unticked there is ID 5.
    QStringList expected = {"0", "2", "1"};
    for (int id = 3; id < 19; ++id)
        expected << QString::number(id);
    QCOMPARE(patientIdsBySequence(*m_fixture), expected);
    QCOMPARE(cachedPatientIds(settings), expected);
    QCOMPARE(m_fixture->scalar("select IsShow from E_PatientInfoSetting where ID = 5").toInt(), 0);
    QCOMPARE(m_fixture->scalar("select Sequence from E_PatientInfoSetting where ID = 2").toInt(), 1);

    // Entering again drops unsaved moves.
    up->click();
    panel.enterPage();
    // Had the move survived, Name would be able to stand in this row. The list is back in its
    // saved order and Save is disabled, as nothing is left to store.
    QCOMPARE(model->index(0, 1).data().toString(), QStringLiteral("Sample No"));
    QVERIFY(!save->isEnabled());
}

void TestSettingPage::patientFieldSaveFailureChangesNothing()
{
    SettingInterface *settings = openHub();
    QVERIFY(settings);
    // Makes updates of the field table fail while reading goes on working, so the panel loads
    // normally and only its save goes wrong.
    QVERIFY(m_fixture->failOn("refuse_fields", "update", "E_PatientInfoSetting", "1"));
    const QStringList before = patientIdsBySequence(*m_fixture);
    PatientInfoSetupPanel panel;
    panel.enterPage();
    auto *table = child<CusTableView>(&panel, "tableView");
    table->selectRow(2);
    button(&panel, "btnUp")->click();

    DialogAnswerer answerer;
    button(&panel, "btnSave")->click();
    QCOMPARE(answerer.texts(), QStringList({"Save failed!"}));
    // The panel keeps the moved order and Save stays enabled, so the user can try again. The
    // database and the cache both keep the old order; a cache already changed would show an order
    // that was never stored.
    QVERIFY(button(&panel, "btnSave")->isEnabled());
    QCOMPARE(table->model()->index(1, 1).data().toString(), QStringLiteral("Name"));
    QCOMPARE(patientIdsBySequence(*m_fixture), before);
    QCOMPARE(cachedPatientIds(settings), before);
}

// ---- Settings file that cannot be written ----

void TestSettingPage::failedSettingsWriteIsReported_data()
{
    // panel names the branch to run in the test. saveStaysEnabled is checked only when true; false
    // means the button is not looked at, not that it has to be disabled.
    QTest::addColumn<QString>("panel");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<bool>("saveStaysEnabled");
    QTest::newRow("auxiliary") << "auxiliary" << QStringList({"Save failed!"}) << true;
    QTest::newRow("time") << "time" << QStringList({"Save failed!"}) << true;
    QTest::newRow("lis save") << "lis save" << QStringList({"Save failed!"}) << true;
    // The restart itself does not depend on the file, so its success is reported first and the
    // failed save after it. The order of the two texts is part of the check.
    QTest::newRow("lis restart") << "lis restart" << QStringList({"Restart success", "Save failed!"}) << false;
    QTest::newRow("analyzer link") << "analyzer link" << QStringList({"Restart success", "Save failed!"}) << false;
    QTest::newRow("print") << "print" << QStringList({"Save failed!"}) << true;
}

void TestSettingPage::failedSettingsWriteIsReported()
{
    QFETCH(QString, panel);
    QFETCH(QStringList, texts);
    QFETCH(bool, saveStaysEnabled);

    QVERIFY(openHub());
    // Comes after the settings were loaded, so the panels fill from the cache as usual and only
    // writing fails.
    QVERIFY(breakSettingsFile(*m_fixture));
    std::unique_ptr<BaseContentWidget> page;
    const char *action = "btnSave";
    if (panel == QLatin1String("auxiliary")) {
        page = std::make_unique<AuxiSettingPanel>();
        page->enterPage();
        child<QCheckBox>(page.get(), "checkBoxEditFlag")->click();
    } else if (panel == QLatin1String("time")) {
        page = std::make_unique<TimeSetupPanel>();
        page->enterPage();
        child<QComboBox>(page.get(), "comboBoxFormat")->setCurrentIndex(3);
    } else if (panel.startsWith(QLatin1String("lis"))) {
        page = std::make_unique<LisSetupPanel>();
        page->enterPage();
        child<QCheckBox>(page.get(), "checkBoxAck")->click();
        if (panel.endsWith(QLatin1String("restart"))) {
            child<QSpinBox>(page.get(), "editPort")->setValue(freePort());
            action = "btnRestart";
        }
    } else if (panel == QLatin1String("print")) {
        // Both templates have to exist and be chosen. Otherwise the panel would refuse the save
        // for a missing template and never reach the settings file.
        QVERIFY(fillTemplateFolder(*m_fixture, "sample5", {"s.pt"}));
        QVERIFY(fillTemplateFolder(*m_fixture, "qc5", {"q.pt"}));
        page = std::make_unique<PrintSetupPanel>();
        page->enterPage();
        child<QComboBox>(page.get(), "cbbSampleTemplate")->setCurrentIndex(1);
        child<QComboBox>(page.get(), "cbbQcTemplate")->setCurrentIndex(1);
    } else {
        page = std::make_unique<LocalLISSetupPanel>();
        page->enterPage();
        action = "btnRestart";
    }

    DialogAnswerer answerer;
    button(page.get(), action)->click();
    QCOMPARE(answerer.texts(), texts);
    if (saveStaysEnabled)
        QVERIFY(button(page.get(), "btnSave")->isEnabled());
}

// ---- Print settings ----

void TestSettingPage::templatesOfTheDeviceFolders_data()
{
    QTest::addColumn<int>("deviceType");
    QTest::addColumn<QStringList>("sampleNames");
    QTest::addColumn<QStringList>("qcNames");
    // The RV-27 takes its templates from sample and qc, the RV-64Z from sample5 and qc5. Each list
    // starts with an empty entry, drops the .pt suffix and sorts without regard to case, so "A"
    // comes before "b".
    QTest::newRow("RV-27") << int(DEVICE_MODEL_RV27) << QStringList({"", "A", "b"}) << QStringList({"", "qc3"});
    QTest::newRow("RV-64Z") << int(DEVICE_MODEL_RV64Z) << QStringList({"", "five"}) << QStringList({"", "qc5"});
}

void TestSettingPage::templatesOfTheDeviceFolders()
{
    QFETCH(int, deviceType);
    QFETCH(QStringList, sampleNames);
    QFETCH(QStringList, qcNames);

    QVERIFY(openHub({{"DeviceSetting/DeviceType", QString::number(deviceType)}}));
    // "X.PT" could not be opened under the name "X".
    QVERIFY(fillTemplateFolder(*m_fixture, "sample", {"b.pt", "A.pt", "notes.txt", "X.PT"}));
    QVERIFY(fillTemplateFolder(*m_fixture, "sample5", {"five.pt"}));
    QVERIFY(fillTemplateFolder(*m_fixture, "qc", {"qc3.pt"}));
    QVERIFY(fillTemplateFolder(*m_fixture, "qc5", {"qc5.pt"}));

    PrintSetupPanel panel;
    // The names can be asked for before the panel is entered. The combo boxes, compared further
    // down, are filled by enterPage().
    QCOMPARE(panel.templateNames(true), sampleNames);
    QCOMPARE(panel.templateNames(false), qcNames);
    panel.enterPage();
    QCOMPARE(comboTexts(child<QComboBox>(&panel, "cbbSampleTemplate")), sampleNames);
    QCOMPARE(comboTexts(child<QComboBox>(&panel, "cbbQcTemplate")), qcNames);
}

void TestSettingPage::printSettingsSaved()
{
    // The commas are there for a reason: QSettings reads an unquoted comma in an INI file as a
    // list separator. The text has to come through loading and saving in one piece.
    const QString endnote = QStringLiteral("*Valid for this sample only. Questions within 24 hours, please: "
                                           "the laboratory's front desk.");
    SettingInterface *settings = openHub(
        {{"PrintSetting/Printer", "Nowhere"}, {"PrintSetting/Copies", "0"}, {"PrintSetting/SampleReportTemplate", "b"},
            {"PrintSetting/QcReportTemplate", "gone"}, {"PrintSetting/Endnote", endnote}});
    QVERIFY(settings);
    QVERIFY(fillTemplateFolder(*m_fixture, "sample5", {"b.pt", "A.pt"}));
    QVERIFY(fillTemplateFolder(*m_fixture, "qc5", {"q.pt"}));
    PrintSetupPanel panel;
    panel.enterPage();

    auto *printer = child<QComboBox>(&panel, "cbbPrinterDevice");
    // The empty entry in front stands for no printer chosen, and it is what a stored but unknown
    // printer falls back to.
    QCOMPARE(comboTexts(printer), QStringList({QString()}) + PrinterLayer::printerNames());
    QCOMPARE(printer->currentText(), QString()); // the stored printer is not installed
    QCOMPARE(child<QComboBox>(&panel, "cbbSampleTemplate")->currentText(), QStringLiteral("b"));
    // The stored template "gone" has no file in qc5, so the empty entry is shown.
    QCOMPARE(child<QComboBox>(&panel, "cbbQcTemplate")->currentText(), QString());
    QVERIFY(!child<QComboBox>(&panel, "cbbLanguage")->isEnabled());
    // A text longer than the edit shows from its start.
    auto *endnoteEdit = child<QLineEdit>(&panel, "editEndnote");
    QCOMPARE(endnoteEdit->text(), endnote);
    QCOMPARE(endnoteEdit->cursorPosition(), 0);
    auto *copies = child<QLineEdit>(&panel, "editCopies");
    // The stored count of 0 lies outside the range and is shown as 1.
    QCOMPARE(copies->text(), QStringLiteral("1"));
    QPushButton *save = button(&panel, "btnSave");
    QVERIFY(!save->isEnabled());

    // Copies take a whole number from 1 to 99.
    copies->clear();
    // Goes through the keys one by one: "a", "-" and "x" are no digits, 0 cannot come first, so 7
    // and 5 remain. The 3 typed afterwards would make 753 and is refused.
    QTest::keyClicks(copies, "a0-7x5");
    QCOMPARE(copies->text(), QStringLiteral("75"));
    QTest::keyClicks(copies, "3");
    QCOMPARE(copies->text(), QStringLiteral("75"));
    auto *title = child<QLineEdit>(&panel, "editReportTitle");
    title->clear();
    // 61 letters are typed and 60 stay, the limit of the title.
    QTest::keyClicks(title, QString(61, QLatin1Char('t')));
    QCOMPARE(title->text().size(), 60);
    // Index 1 is "q". The empty entry shown so far would make the panel refuse to save.
    child<QComboBox>(&panel, "cbbQcTemplate")->setCurrentIndex(1);
    child<QCheckBox>(&panel, "checkColor")->click();
    child<QComboBox>(&panel, "cbbSampleTemplate")->setCurrentIndex(1);
    QVERIFY(save->isEnabled());
    save->click();
    QVERIFY(!save->isEnabled());

    QCOMPARE(stored("PrintSetting/Copies"), QStringLiteral("75"));
    QCOMPARE(stored("PrintSetting/ReportTitle"), QString(60, QLatin1Char('t')));
    QCOMPARE(stored("PrintSetting/SampleReportTemplate"), QStringLiteral("A"));
    QCOMPARE(stored("PrintSetting/QcReportTemplate"), QStringLiteral("q"));
    QCOMPARE(stored("PrintSetting/ColorPrint"), QStringLiteral("1"));
    // Saving with the empty entry replaces the stored "Nowhere", so an unavailable printer does
    // not stay in the file.
    QCOMPARE(stored("PrintSetting/Printer"), QString());
    QCOMPARE(stored("PrintSetting/Endnote"), endnote);
    QCOMPARE(settings->printSetting().QcReportTemplate, QStringLiteral("q"));

    // An emptied count saves one copy.
    copies->clear();
    save->click();
    QCOMPARE(stored("PrintSetting/Copies"), QStringLiteral("1"));
}

void TestSettingPage::missingOrEmptyTemplateIsRefused_data()
{
    // removed is a path below print/pt, and an empty one means that no file is deleted. Each kind
    // of template is tried twice: chosen and then deleted from disk, and not chosen at all. Both
    // cases have to give the same message.
    QTest::addColumn<QString>("combo");
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("removed");
    QTest::addColumn<QString>("message");
    const QString sampleMissing = QStringLiteral("Sample report template does not exist");
    const QString qcMissing = QStringLiteral("Qc report template does not exist");
    QTest::newRow("sample removed") << "cbbSampleTemplate"
                                    << "s2"
                                    << "sample5/s2.pt" << sampleMissing;
    QTest::newRow("sample empty") << "cbbSampleTemplate" << QString() << QString() << sampleMissing;
    QTest::newRow("qc removed") << "cbbQcTemplate"
                                << "q2"
                                << "qc5/q2.pt" << qcMissing;
    QTest::newRow("qc empty") << "cbbQcTemplate" << QString() << QString() << qcMissing;
}

void TestSettingPage::missingOrEmptyTemplateIsRefused()
{
    QFETCH(QString, combo);
    QFETCH(QString, choice);
    QFETCH(QString, removed);
    QFETCH(QString, message);

    QVERIFY(openHub({{"PrintSetting/SampleReportTemplate", "s1"}, {"PrintSetting/QcReportTemplate", "q1"},
        {"PrintSetting/ReportTitle", "Lab"}}));
    QVERIFY(fillTemplateFolder(*m_fixture, "sample5", {"s1.pt", "s2.pt"}));
    QVERIFY(fillTemplateFolder(*m_fixture, "qc5", {"q1.pt", "q2.pt"}));
    PrintSetupPanel panel;
    panel.enterPage();
    auto *templates = child<QComboBox>(&panel, combo.toLatin1().constData());
    templates->setCurrentIndex(templates->findText(choice));
    QCOMPARE(templates->currentText(), choice);
    // A second, valid change shows that a refused save writes nothing at all; the title in the
    // file has to stay "Lab".
    child<QLineEdit>(&panel, "editReportTitle")->setText("Changed");
    // Deleted after the panel filled its lists, so the name can still be chosen and the save
    // itself has to notice that the file is gone.
    if (!removed.isEmpty())
        QVERIFY(QFile::remove(m_fixture->programPath() + "/print/pt/" + removed));

    DialogAnswerer answerer;
    button(&panel, "btnSave")->click();
    QCOMPARE(answerer.texts(), QStringList({message}));
    QVERIFY(button(&panel, "btnSave")->isEnabled());
    QCOMPARE(stored("PrintSetting/ReportTitle"), QStringLiteral("Lab"));
    QCOMPARE(stored("PrintSetting/SampleReportTemplate"), QStringLiteral("s1"));
    QCOMPARE(stored("PrintSetting/QcReportTemplate"), QStringLiteral("q1"));
}

void TestSettingPage::logoReplacedAndDeleted()
{
    QVERIFY(openHub());
    const QString logo = m_fixture->programPath() + QStringLiteral("/print/pt/icon.jpg");
    const QByteArray old = jpegBytes(Qt::red);
    QVERIFY(QDir().mkpath(m_fixture->programPath() + QStringLiteral("/print/pt")));
    QVERIFY(writeFile(logo, old));
    const QString chosen = m_fixture->programPath() + QStringLiteral("/chosen.jpg");
    const QByteArray replacement = jpegBytes(Qt::blue);
    QVERIFY(writeFile(chosen, replacement));

    PrintSetupPanel panel;
    panel.enterPage();
    QPushButton *icon = button(&panel, "btn_icon");
    QVERIFY(!icon->icon().isNull());
    QCOMPARE(icon->iconSize(), QSize(90, 90));

    // Four answers are queued for three clicks. The first click uses two of them, for the file
    // dialog and for the failure message after it; the second and third click use one each.
    DialogAnswerer answerer;
    answerer.answerWith(chooseFile(chosen, true)); // gone before it is copied
    answerer.answer(QDialog::Accepted);
    answerer.answerWith(chooseFile(chosen));
    answerer.answerWith(chooseFile(logo)); // the logo itself changes nothing

    QTest::mouseClick(icon, Qt::LeftButton);
    // The first text belongs to the file dialog and is skipped; only the message after it matters.
    QCOMPARE(answerer.texts().mid(1), QStringList({"Save failed!"}));
    QCOMPARE(readFile(logo), old);
    QVERIFY(!icon->icon().isNull());

    // The first attempt deleted the chosen file, so it is written again for the second one.
    QVERIFY(writeFile(chosen, replacement));
    QTest::mouseClick(icon, Qt::LeftButton);
    QCOMPARE(readFile(logo), replacement);
    QTest::mouseClick(icon, Qt::LeftButton);
    // No message came up when the logo itself was chosen. Its content is compared next, because
    // copying a file onto itself could easily empty or delete it.
    QCOMPARE(answerer.shownCount(), 4);
    QCOMPARE(readFile(logo), replacement);
    // The logo is replaced as soon as it is chosen. It is no part of what Save stores, so the
    // button stays disabled.
    QVERIFY(!button(&panel, "btnSave")->isEnabled());

    // The right-click menu's "Delete" removes the logo at once.
    QStringList entries;
    // The menu blocks inside the right click below, so the timer is started first and fires while
    // the menu is open. Without a menu the list stays empty and the comparison after the click
    // fails.
    QTimer::singleShot(0, [&entries] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction *action : menu->actions())
            entries << action->text();
        menu->actions().constFirst()->trigger();
        // Triggering an action from code does not close the menu, and the right click would not
        // return while it is open.
        menu->close();
    });
    QTest::mouseClick(icon, Qt::RightButton);
    QCOMPARE(entries, QStringList({"Delete"}));
    QVERIFY(!QFile::exists(logo));
    QVERIFY(icon->icon().isNull());
    // Still four: deleting asks no question and shows no message.
    QCOMPARE(answerer.shownCount(), 4);
}

// A logo that cannot be copied whole keeps the one there was, leaves no part
// of the copy behind, and says so.
void TestSettingPage::logoCopyOnAFullDisk()
{
    QVERIFY(openHub());
    const QString folder = m_fixture->programPath() + QStringLiteral("/print/pt");
    const QString logo = folder + QStringLiteral("/icon.jpg");
    const QByteArray old = jpegBytes(Qt::red);
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(writeFile(logo, old));
    const QString chosen = m_fixture->programPath() + QStringLiteral("/chosen.jpg");
    QVERIFY(writeFile(chosen, jpegBytes(Qt::blue)));
    // Includes hidden files, so a temporary copy left behind under a hidden name would be found
    // too.
    const QStringList before = QDir(folder).entryList(QDir::Files | QDir::Hidden);

    PrintSetupPanel panel;
    panel.enterPage();
    QPushButton *icon = button(&panel, "btn_icon");
    DialogAnswerer answerer;
    answerer.answerWith(chooseFile(chosen));
    {
        // Room for the first few bytes only.
        FileSizeLimit full(64);
        // Without a working limit the copy would succeed and the test would prove nothing. The
        // limit is kept to this block, so that the comparisons and later tests do not run under
        // it.
        QVERIFY(full.isValid());
        QTest::mouseClick(icon, Qt::LeftButton);
    }
    // The size comes first because a difference there makes a cut-off logo plain in the log, where
    // a difference in raw bytes is hard to read.
    QCOMPARE(readFile(logo).size(), old.size());
    QCOMPARE(readFile(logo), old);
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), before);
    QCOMPARE(answerer.texts().mid(1), QStringList({"Save failed!"}));
    QVERIFY(!icon->icon().isNull());
}

// Supplies main() with a QApplication, which the widgets need. The include after it brings in the
// generated meta-object code, as the test class with its Q_OBJECT macro is declared in a source
// file and not in a header.
QTEST_MAIN(TestSettingPage)
#include "tst_settingpage.moc"
