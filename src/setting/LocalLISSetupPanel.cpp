/*
 * Edits the target of the outbound link and applies it with Restart. The port is checked first,
 * then the address and port are stored, then the running link is pointed at them. Storing and
 * reconnecting do not depend on each other: each can fail alone and has its own message.
 */
#include "setting/LocalLISSetupPanel.h"

#include "common/SettingInterface.h"
#include "common/SingletonManager.h"
#include "lis/LisMonitor.h"
#include "widgets/Messagebox.h"

#include "ui_LocalLISSetupPanel.h"

namespace {

// Ports below this are the system's own.
constexpr int LowestPort = 1024;

SettingInterface *settings()
{
    return SingletonManager::instance()->settings();
}

} // namespace

LocalLISSetupPanel::LocalLISSetupPanel(QWidget *parent) : BaseContentWidget(parent), m_ui(new Ui::LocalLISSetupPanel)
{
    m_ui->setupUi(this);
    // The range starts at 0, not at LowestPort, so that low numbers can be typed and answered with
    // the tip. The upper end fits quint16.
    m_ui->editPort->setRange(0, 65535);
}

LocalLISSetupPanel::~LocalLISSetupPanel() = default;

void LocalLISSetupPanel::enterPage()
{
    const LisSettingInfo info = settings()->lisSetting();
    m_ui->editIp->setText(info.ServerIP);
    m_ui->editPort->setValue(info.ServerPort);
}

void LocalLISSetupPanel::on_editPort_valueChanged(int value)
{
    // Follows each change of the number: 1023 shows the tip, 1024 clears it.
    if (value >= LowestPort)
        m_ui->lbTip->clear();
    else
        m_ui->lbTip->setText(QObject::tr("invalid port"));
}

void LocalLISSetupPanel::on_btnRestart_clicked()
{
    // The tip does not disable the button, so the limit is checked again here, before anything is
    // stored or reconnected: port 80 stops at this point.
    if (m_ui->editPort->value() < LowestPort) {
        Messagebox::inform(QObject::tr("invalid port"));
        return;
    }
    // Starting from the held record keeps the fields that LisSetupPanel edits, such as HostPort.
    LisSettingInfo info = settings()->lisSetting();
    info.ServerIP = m_ui->editIp->text();
    info.ServerPort = quint16(m_ui->editPort->value());
    // The new target applies from now on, also when the file keeps the old
    // one; the operator is told so after the restart.
    const bool stored = settings()->setLisSetting(info);
    const bool handedOver
        = SingletonManager::instance()->lisMonitor()->reconnectToServer(info.ServerIP, info.ServerPort);
    Messagebox::inform(handedOver ? QObject::tr("Restart success") : QObject::tr("Restart failed"));
    if (!stored)
        Messagebox::inform(QObject::tr("Save failed!"));
}
