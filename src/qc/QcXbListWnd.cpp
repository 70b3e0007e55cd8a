#include "qc/QcXbListWnd.h"

#include "ui_QcView.h"

QcXbListWnd::QcXbListWnd(QWidget *parent) : QcBaseContentWgt(parent) { }

QcXbListWnd::~QcXbListWnd() = default;

void QcXbListWnd::updateWindow()
{
    updateBtnState();
}

void QcXbListWnd::updateBtnState()
{
    if (m_ui)
        setButtonsEnabled({m_ui->xbComBtn, m_ui->xbDelBtn}, false);
}

void QcXbListWnd::deleteSelectedRuns() { }

QList<QVector<ResultItemInfo>> QcXbListWnd::allRunRows(QList<QcLjInfo> &infos, QList<SampleResultData> &results)
{
    infos.clear();
    results.clear();
    return {};
}

QList<QVector<ResultItemInfo>> QcXbListWnd::selectedRunRows(QList<QcLjInfo> &infos, QList<SampleResultData> &results)
{
    infos.clear();
    results.clear();
    return {};
}
