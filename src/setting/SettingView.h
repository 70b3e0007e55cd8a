#pragma once

#include "widgets/BaseContentWidget.h"

#include <memory>

namespace Ui {
class SettingView;
}

// The Setting page of the main window: a tab widget with the general setup
// window and the other setting windows. Entering the page always shows the
// general tab; a tab change enters the window that is shown. Tabs that are
// left get no leavePage: the windows only reload when entered.
class SettingView : public BaseContentWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SettingView)

public:
    explicit SettingView(QWidget *parent = nullptr);
    ~SettingView() override;

    void enterPage() override;

private slots:
    void on_tabWidget_currentChanged(int index);

private:
    std::unique_ptr<Ui::SettingView> m_ui;
};
