#pragma once

#include "widgets/BaseContentWidget.h"

#include <memory>

namespace Ui {
class TimeSetupPanel;
}

// "Time Setup": the date format of every date shown on the screens and the
// reports. The choice is loaded once, when the panel is built; entering the
// panel only disables Save.
class TimeSetupPanel : public BaseContentWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TimeSetupPanel)

public:
    explicit TimeSetupPanel(QWidget *parent = nullptr);
    ~TimeSetupPanel() override;

    void enterPage() override;

private slots:
    void on_btnSave_clicked();
    void slotBtnStatusChanged();

private:
    std::unique_ptr<Ui::TimeSetupPanel> m_ui;
};
