#pragma once

#include "widgets/BaseContentWidget.h"

#include <memory>

namespace Ui {
class LocalLISSetupPanel;
}

// "LIS Setup": the address and port of the analyzer software, which the
// outbound link connects to. Restart stores both and points the running link
// at them; edits not restarted are dropped when the panel is left.
class LocalLISSetupPanel : public BaseContentWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LocalLISSetupPanel)

public:
    explicit LocalLISSetupPanel(QWidget *parent = nullptr);
    ~LocalLISSetupPanel() override;

    void enterPage() override;

private slots:
    void on_btnRestart_clicked();
    void on_editPort_valueChanged(int value);

private:
    std::unique_ptr<Ui::LocalLISSetupPanel> m_ui;
};
