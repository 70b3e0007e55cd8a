#include "setting/SystemSetupWnd.h"

#include "ui_SystemSetupWnd.h"

#include <QButtonGroup>

SystemSetupWnd::SystemSetupWnd(QWidget *parent)
    : BaseContentWidget(parent), m_ui(new Ui::SystemSetupWnd), m_group(new QButtonGroup(this))
{
    m_ui->setupUi(this);

    // Button id, stack index and panel are the same number.
    const QList<QPushButton *> buttons
        = {m_ui->btnAuxi, m_ui->btnPatientInfo, m_ui->btnPrint, m_ui->btnTimeSetup, m_ui->btnLIS, m_ui->btnLocalLIS};
    for (int id = 0; id < buttons.size(); ++id)
        m_group->addButton(buttons.at(id), id);
    for (QAbstractButton *button : m_group->buttons())
        button->setProperty("btnStyle", "three_menu");

    // The button overload of the toggled signal is in every Qt 5 release.
    connect(m_group, QOverload<QAbstractButton *, bool>::of(&QButtonGroup::buttonToggled), this,
        [this](QAbstractButton *button, bool checked) { slotButtonToggled(m_group->id(button), checked); });
    m_ui->stackedWidget->switchPage(0);
}

SystemSetupWnd::~SystemSetupWnd() = default;

void SystemSetupWnd::enterPage()
{
    m_group->button(0)->setChecked(true);
    m_ui->stackedWidget->switchPage(0);
}

void SystemSetupWnd::slotButtonToggled(int index, bool checked)
{
    // The exclusive group also reports the button it unchecks.
    if (checked)
        m_ui->stackedWidget->switchPage(index);
}
