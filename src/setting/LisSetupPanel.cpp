/*
 * Fills the panel from the LIS settings and writes it back on two separate routes, Save for all
 * fields but the port and Restart for the port. Each route reads the held settings anew and
 * replaces only its own fields, so neither stores pending edits of the other. Filling the widgets
 * fires the same change signals as typing, which is why enterPage disables Save after it has set
 * them. On leaving, the port shown is compared with the held one to find a restart that is still
 * due.
 */
#include "setting/LisSetupPanel.h"

#include "common/SampleRecords.h"
#include "common/SettingInterface.h"
#include "common/SingletonManager.h"
#include "lis/LisMonitor.h"
#include "widgets/Messagebox.h"

#include "ui_LisSetupPanel.h"

namespace {

SettingInterface *settings()
{
    return SingletonManager::instance()->settings();
}

} // namespace

LisSetupPanel::LisSetupPanel(QWidget *parent) : BaseContentWidget(parent), m_ui(new Ui::LisSetupPanel)
{
    m_ui->setupUi(this);
    // Port 0 cannot be entered, and the upper end fits quint16, so the cast in the restart slot
    // loses nothing.
    m_ui->editPort->setRange(1, 65535);
    // The index is the TransMethod value.
    for (QComboBox *combo : {m_ui->cbbHistogram, m_ui->cbbScattergram})
        combo->addItems({QObject::tr("No Transfer"), QObject::tr("By Data"), QObject::tr("By Bitmap")});

    // The port is stored by Restart only, so editing it leaves Save alone.
    connect(
        m_ui->editAckTimeout, QOverload<int>::of(&QSpinBox::valueChanged), this, &LisSetupPanel::slotBtnStatusChanged);
    // clicked is emitted for the operator's clicks but not for setChecked. The Ack box is not
    // connected here: setupUi connects on_checkBoxAck_toggled by its name.
    connect(m_ui->checkBoxAutoCommuni, &QCheckBox::clicked, this, &LisSetupPanel::slotBtnStatusChanged);
    // Connected after the items were added, so filling the lists does not reach the slot.
    for (QComboBox *combo : {m_ui->cbbHistogram, m_ui->cbbScattergram})
        connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &LisSetupPanel::slotBtnStatusChanged);
}

LisSetupPanel::~LisSetupPanel() = default;

void LisSetupPanel::enterPage()
{
    const LisSettingInfo info = settings()->lisSetting();
    m_ui->editPort->setValue(info.HostPort);
    m_ui->checkBoxAutoCommuni->setChecked(info.AutoCommunication != 0);
    m_ui->checkBoxAck->setChecked(info.Ack != 0);
    m_ui->editAckTimeout->setValue(info.AckTimeout);
    m_ui->cbbHistogram->setCurrentIndex(info.HistogramTransMethod);
    m_ui->cbbScattergram->setCurrentIndex(info.ScattergramTransMethod);

    // Set directly because toggled is emitted only when the box changes: with the box already
    // clear and Ack 0, the slot would not run.
    m_ui->editAckTimeout->setEnabled(info.Ack != 0);
    // Must follow the setters above, whose signals may have enabled Save.
    m_ui->btnSave->setEnabled(false);

    // Only the five-part analyzer has scattergrams to send.
    const int device = settings()->auxiSetting().DeviceType;
    // Hiding affects the display only: Save still writes the index of the hidden list, which was
    // loaded from the settings. Another device type leaves the visibility as it is.
    if (device == DEVICE_MODEL_RV27) {
        m_ui->label->hide();
        m_ui->cbbScattergram->hide();
    } else if (device == DEVICE_MODEL_RV64Z) {
        m_ui->label->show();
        m_ui->cbbScattergram->show();
    }
}

void LisSetupPanel::leavePage()
{
    if (m_ui->editPort->value() == settings()->lisSetting().HostPort)
        return;
    Messagebox box;
    box.setText(QObject::tr("The port has been changed, restart?"));
    box.setCancelVisible(true);
    // OK runs the same slot as the Restart button, so the port is handed over and stored in one
    // place. Otherwise the typed port is replaced when the panel is entered again.
    connect(&box, &Messagebox::okSignal, this, &LisSetupPanel::on_btnRestart_clicked);
    box.exec();
}

void LisSetupPanel::on_checkBoxAck_toggled(bool checked)
{
    m_ui->editAckTimeout->setEnabled(checked);
    slotBtnStatusChanged();
}

void LisSetupPanel::on_btnSave_clicked()
{
    // Starting from the held record keeps HostPort and the server address and port, which this
    // route does not edit.
    LisSettingInfo info = settings()->lisSetting();
    info.AutoCommunication = m_ui->checkBoxAutoCommuni->isChecked() ? 1 : 0;
    info.Ack = m_ui->checkBoxAck->isChecked() ? 1 : 0;
    info.AckTimeout = m_ui->editAckTimeout->value();
    info.HistogramTransMethod = m_ui->cbbHistogram->currentIndex();
    info.ScattergramTransMethod = m_ui->cbbScattergram->currentIndex();
    // After a failure Save stays enabled and the edits stay in place for another try.
    if (!settings()->setLisSetting(info)) {
        Messagebox::inform(QObject::tr("Save failed!"));
        return;
    }
    m_ui->btnSave->setEnabled(false);
}

void LisSetupPanel::on_btnRestart_clicked()
{
    const auto port = quint16(m_ui->editPort->value());
    // The request is handed to the server's thread; whether the server
    // listens again shows in the main window's link display.
    const bool handedOver = SingletonManager::instance()->lisMonitor()->restartServer(port);
    Messagebox::inform(handedOver ? QObject::tr("Restart success") : QObject::tr("Restart failed"));
    // The port is not stored unless the monitor took the request, so leavePage still sees the
    // difference and asks again.
    if (!handedOver)
        return;

    // Read from the settings, not from the widgets: other edits stay pending and Save keeps its
    // state.
    LisSettingInfo info = settings()->lisSetting();
    info.HostPort = port;
    if (!settings()->setLisSetting(info))
        Messagebox::inform(QObject::tr("Save failed!"));
}

void LisSetupPanel::slotBtnStatusChanged()
{
    m_ui->btnSave->setEnabled(true);
}
