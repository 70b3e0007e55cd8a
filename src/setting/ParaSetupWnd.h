#pragma once

#include "widgets/BaseContentWidget.h"

#include <memory>

class QButtonGroup;

namespace Ui {
class ParaSetupWnd;
}

// The "Para Setup" tab: three menu buttons over the unit, reference-group and
// custom-parameter pages. Checking a button leaves the page shown and enters
// the button's page; entering the window goes back to the unit page.
class ParaSetupWnd : public BaseContentWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ParaSetupWnd)

public:
    explicit ParaSetupWnd(QWidget *parent = nullptr);
    ~ParaSetupWnd() override;

    void enterPage() override;

private slots:
    void slotButtonToggled(int index, bool checked);

private:
    std::unique_ptr<Ui::ParaSetupWnd> m_ui;
    QButtonGroup *m_group = nullptr;
};
