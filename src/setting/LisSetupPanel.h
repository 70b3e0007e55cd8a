#pragma once

#include "widgets/BaseContentWidget.h"

#include <memory>

namespace Ui {
class LisSetupPanel;
}

// "LIS Host Setup": the port the LIS connects to, acknowledgements and how
// pictures travel in result messages. Save stores everything but the port;
// Restart moves the LIS server to the port shown and then stores it. Leaving
// the panel with a port that was neither restarted nor discarded asks whether
// to restart.
class LisSetupPanel : public BaseContentWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LisSetupPanel)

public:
    explicit LisSetupPanel(QWidget *parent = nullptr);
    ~LisSetupPanel() override;

    void enterPage() override;
    void leavePage() override;

private slots:
    void on_btnSave_clicked();
    void on_btnRestart_clicked();
    void on_checkBoxAck_toggled(bool checked);
    void slotBtnStatusChanged();

private:
    std::unique_ptr<Ui::LisSetupPanel> m_ui;
};
