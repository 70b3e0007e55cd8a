#include "app/MainWindow.h"

#include "app/LoginDialog.h"
#include "app/ResultIntake.h"
#include "common/CommonFunctions.h"
#include "common/ParaIndex.h"
#include "common/SampleRecords.h"
#include "common/SettingInterface.h"
#include "common/SingletonManager.h"
#include "common/SqlScriptMap.h"
#include "common/ValueSets.h"
#include "database/Manager_DataBase.h"
#include "database/ParaUnitTable.h"
#include "lis/LisMonitor.h"
#include "qc/QcView.h"
#include "review/ReviewView.h"
#include "sample/SampleView.h"
#include "setting/SettingView.h"
#include "widgets/BaseDialog.h"
#include "widgets/Messagebox.h"

#include "ui_MainWindow.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHash>
#include <QIcon>
#include <QShowEvent>

namespace {
const char *const ProgramVersion = "1.0.1.7";

// The rows a three-part analyzer (RV-27) shows and a five-part one (RV-64Z)
// hides; the five-part rows are the reverse.
constexpr int ThreePartRows[] = {PARA_MID_NUM, PARA_MID_PER, PARA_NLR, PARA_PLR};
constexpr int FivePartRows[] = {PARA_MON_NUM, PARA_EOS_NUM, PARA_BAS_NUM, PARA_MON_PER, PARA_EOS_PER, PARA_BAS_PER};

SettingInterface *settings()
{
    return SingletonManager::instance()->settings();
}
} // namespace

MainWindow::MainWindow(QWidget *parent, OpenMode mode) : QWidget(parent), m_ui(new Ui::MainWindow)
{
    // The window flags are set and the pages made inside the stack while their
    // trees are still empty: under the application style sheet, giving a
    // finished widget tree a new parent or new window flags styles every
    // widget in it again, which took most of the window's construction time.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::MaximizeUsingFullscreenGeometryHint);
    m_ui->setupUi(this);
    ComStackWgt *stack = m_ui->stackedWidget;
    m_sample = new SampleView(stack);
    m_sample->setObjectName(QStringLiteral("sample"));
    stack->addWidget(m_sample);
    for (int index = ReviewPage; index <= SettingPage; ++index)
        stack->addWidget(new QWidget(stack));
    setWindowTitle(tr("Corvane Application"));
    m_ui->label_version->setText(tr("Version:") + QLatin1String(ProgramVersion));
    if (mode == OpenNow)
        open();
}

void MainWindow::open()
{
    if (m_opened)
        return;
    m_opened = true;
    initUi();
    initConnect();
}

MainWindow::~MainWindow() = default;

QString MainWindow::deviceLabel(int deviceType)
{
    return deviceModelName(deviceType);
}

BaseContentWidget *MainWindow::page(int index)
{
    ComStackWgt *stack = m_ui->stackedWidget;
    QWidget *placeholder = stack->widget(index);
    if (!placeholder || isPageBuilt(index))
        return qobject_cast<BaseContentWidget *>(placeholder);

    BaseContentWidget *built = nullptr;
    switch (index) {
    case ReviewPage:
        built = m_review = new ReviewView(stack);
        built->setObjectName(QStringLiteral("review"));
        break;
    case QcPage:
        built = m_qc = new QcView(stack);
        built->setObjectName(QStringLiteral("qc"));
        break;
    case SettingPage:
        built = new SettingView(stack);
        built->setObjectName(QStringLiteral("set"));
        break;
    default:
        return nullptr;
    }
    // The placeholder is never the page on show: a page is built before the
    // stack switches to it.
    stack->insertWidget(index, built);
    stack->removeWidget(placeholder);
    delete placeholder;
    return built;
}

bool MainWindow::isPageBuilt(int index) const
{
    return qobject_cast<BaseContentWidget *>(m_ui->stackedWidget->widget(index)) != nullptr;
}

void MainWindow::initUi()
{
    m_ui->navigateWgt->setMode(0);
    NavigateGeometryInfo geometry;
    fillNavigateGeometry(m_ui->navigateWgt, geometry);
    m_ui->navigateWgt->setGeometryInfo(geometry);

    for (QToolButton *button : {m_ui->sampleBtn, m_ui->reviewBtn, m_ui->qcBtn, m_ui->setBtn})
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    initIcon();

    const QList<QPair<QLabel *, QString>> stateLabels = {{m_ui->netState, tr("Network state")},
        {m_ui->lisState, tr("Lis State")}, {m_ui->printerState, tr("Printer State")}};
    for (const auto &label : stateLabels) {
        label.first->setProperty("state", QStringLiteral("0"));
        label.first->setToolTip(label.second);
        label.first->hide();
    }

    m_ui->sampleBtn->setChecked(true);
    switchPage(SamplePage);

    m_ui->label_userName->setText(settings()->currentUser().UserID);
    m_ui->label_DeviceType->setText(deviceLabel(settings()->deviceType()));
    m_ui->label_serverIP->clear();
    m_ui->label_clientIP->clear();
}

void MainWindow::initIcon()
{
    const QSize navigationIcon(40, 40);
    const QList<QPair<QToolButton *, QString>> navigation
        = {{m_ui->sampleBtn, ":/resource/img/sample_index.png"}, {m_ui->reviewBtn, ":/resource/img/result_index.png"},
            {m_ui->qcBtn, ":/resource/img/qc_index.png"}, {m_ui->setBtn, ":/resource/img/setting_index.png"}};
    for (const auto &button : navigation) {
        button.first->setIcon(QIcon(button.second));
        button.first->setIconSize(navigationIcon);
    }
    m_ui->minBtn->setIcon(QIcon(QStringLiteral(":/resource/img/minimize.png")));
    m_ui->cancellationBtn->setIcon(QIcon(QStringLiteral(":/resource/img/cancellation.png")));
    m_ui->quitBtn->setIcon(QIcon(QStringLiteral(":/resource/img/shutdown.png")));
}

void MainWindow::initConnect()
{
    m_intake = new ResultIntake(this);
    ResultIntake::PageHooks hooks;
    hooks.currentPage = [this] {
        return m_currentIndex;
    };
    hooks.showSample = [this](const QDateTime &time, const QString &sampleNo) {
        m_sample->updateWgt(time, sampleNo);
    };
    // The pages are looked up as each hook runs: they are built late, and a
    // page not built yet reads everything afresh when it is.
    hooks.refreshReview = [this] {
        if (m_review)
            m_review->refreshCurrentTab();
    };
    hooks.ljResultsStored = [this] {
        if (m_qc)
            m_qc->onLjResultsStored();
    };
    hooks.xbResultsStored = [this] {
        if (m_qc)
            m_qc->onXbResultsStored();
    };
    m_intake->setPageHooks(hooks);

    // The hub's signals arrive queued on the GUI thread. The two queue
    // signals are emitted with the hub's queue lock held, so they are queued
    // explicitly: a direct call would take that lock again and hang.
    SingletonManager *hub = SingletonManager::instance();
    // A time-out is told with the rest of its send, once the send has ended.
    LisMonitor *monitor = hub->lisMonitor();
    connect(monitor, &LisMonitor::sig_sendReport, this, &MainWindow::slot_sendReport);
    connect(
        monitor, &LisMonitor::sig_communicationMarked, this, [this](const QList<int> &set, const QList<int> &cleared) {
            for (const auto &change : {qMakePair(set, true), qMakePair(cleared, false)}) {
                if (change.first.isEmpty())
                    continue;
                m_sample->communicationChanged(change.first, change.second);
                if (m_review)
                    m_review->communicationChanged(change.first, change.second);
            }
        });
    connect(hub, &SingletonManager::sig_dataUpdate, this, &MainWindow::slot_dataUpdate, Qt::QueuedConnection);
    connect(hub, &SingletonManager::sig_ackCode, this, &MainWindow::slot_ackCode);
    connect(hub, &SingletonManager::sig_connectStateUpdate, this, &MainWindow::slot_updateConnectState);
    connect(hub->settings(), &SettingInterface::currentDeviceTypeChanged, this, &MainWindow::slot_updateDevice);
    connect(hub, &SingletonManager::sig_sendErrorMsg, this, &MainWindow::slot_showErrorMsg, Qt::QueuedConnection);
    // A link that came up before this window (a LIS connects while the login
    // shows) is shown as well; read after connecting, so that no later
    // change is missed.
    for (int side : {LINK_SIDE_OUTBOUND, LINK_SIDE_SERVER})
        slot_updateConnectState(side, hub->linkPeerAddress(side));

    for (QToolButton *button : {m_ui->sampleBtn, m_ui->reviewBtn, m_ui->qcBtn, m_ui->setBtn})
        connect(button, &QToolButton::clicked, this, &MainWindow::toolBtnClickedSlot);
    for (QPushButton *button : {m_ui->minBtn, m_ui->cancellationBtn, m_ui->quitBtn})
        connect(button, &QPushButton::clicked, this, &MainWindow::btnClickedSlot);
}

void MainWindow::switchPage(int index)
{
    // A switch made by the program checks the page's button as a click would;
    // the buttons are auto-exclusive, so the old one is released.
    const QList<QToolButton *> buttons = {m_ui->sampleBtn, m_ui->reviewBtn, m_ui->qcBtn, m_ui->setBtn};
    if (!m_ui->stackedWidget->mayLeaveCurrentPage()) {
        // The page keeps typing it could not store: it stays, and so does its
        // button.
        if (m_currentIndex >= 0 && m_currentIndex < buttons.size())
            buttons.at(m_currentIndex)->setChecked(true);
        return;
    }
    if (index >= 0 && index < buttons.size())
        buttons.at(index)->setChecked(true);
    m_ui->navigateWgt->setCurrentIndex(index);
    m_currentIndex = index;
    page(index);
    m_ui->stackedWidget->switchPage(index);
}

void MainWindow::toolBtnClickedSlot()
{
    const QObject *button = sender();
    if (button == m_ui->sampleBtn)
        switchPage(SamplePage);
    else if (button == m_ui->reviewBtn)
        switchPage(ReviewPage);
    else if (button == m_ui->qcBtn)
        switchPage(QcPage);
    else if (button == m_ui->setBtn)
        switchPage(SettingPage);
}

void MainWindow::btnClickedSlot()
{
    const QObject *button = sender();
    if (button == m_ui->minBtn)
        showMinimized();
    else if (button == m_ui->cancellationBtn)
        changeUser();
    else if (button == m_ui->quitBtn)
        quit();
}

void MainWindow::quit()
{
    // Typing the page has not stored is asked about first, as on leaving the
    // page; a save that fails keeps the program open with the typing.
    if (!m_ui->stackedWidget->mayLeaveCurrentPage())
        return;
    m_intake->tellWaitingBeforeLeaving();
    QCoreApplication::quit();
}

void MainWindow::changeUser()
{
    m_intake->tellWaitingBeforeLeaving();
    // Kept as on leaving the QC page, so that the file shown last is found
    // again however the session goes on.
    if (m_qc)
        m_qc->saveCurrentFileNo();
    LoginDialog login;
    if (BaseDialog::execDialog(&login) == QDialog::Accepted)
        m_ui->label_userName->setText(settings()->currentUser().UserID);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // Closed from the window system (Alt+F4): the same question as the quit
    // button asks.
    if (event->spontaneous() && !m_ui->stackedWidget->mayLeaveCurrentPage()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void MainWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (windowState() != Qt::WindowMaximized)
        setWindowState(Qt::WindowMaximized);
}

namespace {

// The text of a send report that names the first namedAddresses of the
// addresses that timed out (in the order they did), each with its
// connections, and the first namedSamples of the samples not taken; empty
// when nothing went wrong.
QString sendReportText(const LisSendReport &report, const QStringList &addresses,
    const QHash<QString, int> &connections, int namedAddresses, int namedSamples)
{
    QStringList lines;
    int otherConnections = 0;
    for (int i = 0; i < addresses.size(); ++i) {
        const int count = connections.value(addresses.at(i));
        if (i >= namedAddresses) {
            otherConnections += count;
            continue;
        }
        const QString address
            = count == 1 ? addresses.at(i) : QObject::tr("%1 (%2 connections)").arg(addresses.at(i)).arg(count);
        lines << address + QObject::tr(" Time out!");
    }
    if (otherConnections > 0) {
        lines << (namedAddresses > 0 ? QObject::tr("%n other connection(s)", nullptr, otherConnections)
                                     : QObject::tr("%n connection(s)", nullptr, otherConnections))
                + QObject::tr(" Time out!");
    }
    if (report.Untaken > 0) {
        const QStringList shown = report.UntakenNos.mid(0, namedSamples);
        QString numbers = shown.join(QStringLiteral(", "));
        if (report.Untaken > shown.size() && !shown.isEmpty())
            numbers = QObject::tr("%1 and %2 more").arg(numbers).arg(report.Untaken - shown.size());
        lines << (shown.isEmpty()
                         ? QObject::tr("The LIS did not take %1 of %2 samples.").arg(report.Untaken).arg(report.Total)
                         : QObject::tr("The LIS did not take %1 of %2 samples: %3.")
                               .arg(report.Untaken)
                               .arg(report.Total)
                               .arg(numbers))
                + QLatin1Char(' ')
                + (report.ClearFailed ? QObject::tr("Their results could not be marked No Communicated.")
                                      : QObject::tr("Their results are marked No Communicated."));
    }
    if (report.SetFailed)
        lines << QObject::tr("The results the LIS took could not be marked Communicated.");
    return lines.join(QLatin1Char('\n'));
}

} // namespace

void MainWindow::slot_sendReport(const LisSendReport &report)
{
    // Connections from one address are named once, with how many.
    QStringList addresses;
    QHash<QString, int> connections;
    for (const QString &address : report.TimedOut) {
        if (!connections.contains(address))
            addresses << address;
        ++connections[address];
    }
    // The box keeps its size: where the text would not fit, fewer samples
    // are named, then fewer addresses, so that the counts and what the marks
    // say always show.
    int namedAddresses = addresses.size();
    int namedSamples = report.UntakenNos.size();
    const QString text = sendReportText(report, addresses, connections, namedAddresses, namedSamples);
    if (text.isEmpty())
        return;
    Messagebox box;
    box.setText(text);
    while (!box.showsWholeText() && (namedSamples > 0 || namedAddresses > 0)) {
        if (namedSamples > 0)
            --namedSamples;
        else
            --namedAddresses;
        box.setText(sendReportText(report, addresses, connections, namedAddresses, namedSamples));
    }
    box.exec();
}

void MainWindow::slot_dataUpdate(int type)
{
    m_intake->collect(type);
}

void MainWindow::slot_ackCode(int code)
{
    Q_UNUSED(code)
}

void MainWindow::slot_updateConnectState(int type, QString ip)
{
    if (type == LINK_SIDE_OUTBOUND)
        m_ui->label_serverIP->setText(ip);
    else if (type == LINK_SIDE_SERVER)
        m_ui->label_clientIP->setText(ip);
}

void MainWindow::slot_updateDevice(int type)
{
    m_ui->label_DeviceType->setText(deviceLabel(type));

    QVector<ParaUnitInfo> units = settings()->paraUnits();
    if (type != DEVICE_MODEL_RV27 && type != DEVICE_MODEL_RV64Z)
        return;
    const bool threePart = type == DEVICE_MODEL_RV27;
    auto setShown = [&units](int paraId, bool shown) {
        for (ParaUnitInfo &unit : units) {
            if (unit.ParaID == paraId)
                unit.IsShow = shown;
        }
    };
    for (int paraId : ThreePartRows)
        setShown(paraId, threePart);
    for (int paraId : FivePartRows)
        setShown(paraId, !threePart);

    // The cache follows the database only once the table is written.
    if (ParaUnitTable(Manager_DataBase::getDatabase(BASE_DATABASE)).updateAll(units))
        settings()->setParaUnits(units);
}

void MainWindow::slot_showErrorMsg(int kind, const QString &recordNo, int deviceCode, int deviceType)
{
    // The operator must be able to find the result the analyzer was refused
    // for, and see which setting refused it.
    const QString record = kind == DATA_UPDATE_SAMPLES ? QObject::tr("Sample No.: %1").arg(recordNo)
                                                       : QObject::tr("QC file No.: %1").arg(recordNo);
    const QString devices = deviceCode < 0
        ? QObject::tr("The device type is missing, configured device type: %1").arg(deviceModelName(deviceType))
        : QObject::tr("Received device type: %1, configured device type: %2")
              .arg(deviceModelName(deviceModelOfCode(deviceCode)), deviceModelName(deviceType));
    Messagebox box;
    box.setText(
        QObject::tr("LIS data does not match the device!") + QLatin1Char('\n') + record + QLatin1Char('\n') + devices);
    box.exec();
}
