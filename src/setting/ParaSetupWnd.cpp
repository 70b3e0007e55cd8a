#include "setting/ParaSetupWnd.h"

#include "ui_ParaSetupWnd.h"

#include <QButtonGroup>

ParaSetupWnd::ParaSetupWnd(QWidget *parent)
    : BaseContentWidget(parent), m_ui(new Ui::ParaSetupWnd), m_group(new QButtonGroup(this))
{
    m_ui->setupUi(this);

    // Button id and stack index are the same number.
    const QList<QPushButton *> buttons = {m_ui->btnParaUnit, m_ui->btnRefGroup, m_ui->btnCusPara};
    for (int id = 0; id < buttons.size(); ++id) {
        m_group->addButton(buttons.at(id), id);
        buttons.at(id)->setProperty("btnStyle", "three_menu");
    }

    // The button overload of the toggled signal is in every Qt 5 release.
    connect(m_group, QOverload<QAbstractButton *, bool>::of(&QButtonGroup::buttonToggled), this,
        [this](QAbstractButton *button, bool checked) { slotButtonToggled(m_group->id(button), checked); });
    m_ui->stackedWidget->switchPage(0);
}

ParaSetupWnd::~ParaSetupWnd() = default;

void ParaSetupWnd::enterPage()
{
    m_group->button(0)->setChecked(true);
    m_ui->stackedWidget->switchPage(0);
}

void ParaSetupWnd::slotButtonToggled(int index, bool checked)
{
    // The exclusive group also reports the button it unchecks.
    if (checked)
        m_ui->stackedWidget->switchPage(index);
}
