#include "setting/SettingView.h"

#include "ui_SettingView.h"

SettingView::SettingView(QWidget *parent) : BaseContentWidget(parent), m_ui(new Ui::SettingView)
{
    // The form leaves tab 1 selected before its slots are connected, so no
    // window is entered while the page is built.
    m_ui->setupUi(this);
}

SettingView::~SettingView() = default;

void SettingView::enterPage()
{
    // When another tab was current, the selection below enters the general
    // window already; it is entered once more here in any case.
    m_ui->tabWidget->setCurrentIndex(0);
    m_ui->tabGeneral->enterPage();
}

void SettingView::on_tabWidget_currentChanged(int index)
{
    if (index < 0 || index > 4)
        return;
    if (auto *window = qobject_cast<BaseContentWidget *>(m_ui->tabWidget->widget(index)))
        window->enterPage();
}
