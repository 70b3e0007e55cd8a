#pragma once

#include "qc/QcBaseContentWgt.h"

// The X-B QC Setup tab: the X-B targets and limits. For now it is empty, and
// its page buttons stay disabled.
class QcXbSetupWnd : public QcBaseContentWgt
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QcXbSetupWnd)

public:
    explicit QcXbSetupWnd(QWidget *parent = nullptr);
    ~QcXbSetupWnd() override;

    void updateWindow() override;
    void updateBtnState() override;

    // The page's Save and Default buttons.
    void saveSettings();
    void restoreDefaults();
};
