#include "setting/TimeSetupPanel.h"

#include "common/SettingInterface.h"
#include "common/SingletonManager.h"
#include "widgets/Messagebox.h"

#include "ui_TimeSetupPanel.h"

namespace {
// The date-format indexes the settings object knows.
constexpr int DateFormatCount = 6;
} // namespace

TimeSetupPanel::TimeSetupPanel(QWidget *parent) : BaseContentWidget(parent), m_ui(new Ui::TimeSetupPanel)
{
    m_ui->setupUi(this);
    // CusComboBox has a class name of its own, so the rule names it.
    m_ui->comboBoxFormat->setStyleSheet(QStringLiteral(".CusComboBox{padding-left:30px;}"));

    // The item text is the pattern itself; the index is what is stored.
    for (int index = 0; index < DateFormatCount; ++index)
        m_ui->comboBoxFormat->addItem(SettingInterface::dateFormatString(index));
    m_ui->comboBoxFormat->setCurrentIndex(0);
    const int stored = m_ui->comboBoxFormat->findText(SingletonManager::instance()->settings()->dateFormat());
    if (stored >= 0)
        m_ui->comboBoxFormat->setCurrentIndex(stored);

    connect(m_ui->comboBoxFormat, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
        &TimeSetupPanel::slotBtnStatusChanged);
}

TimeSetupPanel::~TimeSetupPanel() = default;

void TimeSetupPanel::enterPage()
{
    m_ui->btnSave->setEnabled(false);
}

void TimeSetupPanel::on_btnSave_clicked()
{
    if (!SingletonManager::instance()->settings()->setDateFormat(m_ui->comboBoxFormat->currentIndex())) {
        Messagebox::inform(QObject::tr("Save failed!"));
        return;
    }
    m_ui->btnSave->setEnabled(false);
}

void TimeSetupPanel::slotBtnStatusChanged()
{
    m_ui->btnSave->setEnabled(true);
}
