#include "qc/QcXbSetupWnd.h"

#include "ui_QcView.h"

QcXbSetupWnd::QcXbSetupWnd(QWidget *parent) : QcBaseContentWgt(parent) { }

QcXbSetupWnd::~QcXbSetupWnd() = default;

void QcXbSetupWnd::updateWindow()
{
    updateBtnState();
}

void QcXbSetupWnd::updateBtnState()
{
    if (m_ui)
        setButtonsEnabled({m_ui->defaultBtn, m_ui->saveBtn}, false);
}

void QcXbSetupWnd::saveSettings() { }

void QcXbSetupWnd::restoreDefaults() { }
