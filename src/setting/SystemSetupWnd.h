#pragma once

#include "widgets/BaseContentWidget.h"

#include <memory>

class QButtonGroup;

namespace Ui {
class SystemSetupWnd;
}

// The "General Setup" tab: a column of six menu buttons, one per setup panel,
// beside the stack of the panels. Checking a button leaves the panel shown
// and enters the button's panel; entering the window goes back to the first
// panel.
class SystemSetupWnd : public BaseContentWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SystemSetupWnd)

public:
    explicit SystemSetupWnd(QWidget *parent = nullptr);
    ~SystemSetupWnd() override;

    void enterPage() override;

private slots:
    void slotButtonToggled(int index, bool checked);

private:
    std::unique_ptr<Ui::SystemSetupWnd> m_ui;
    QButtonGroup *m_group = nullptr;
};
