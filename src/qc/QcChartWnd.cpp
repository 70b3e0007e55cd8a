#include "qc/QcChartWnd.h"

#include "qc/QcFileInfoWgt.h"

#include "ui_QcView.h"

#include <QVBoxLayout>

QcChartWnd::QcChartWnd(QWidget *parent) : QcBaseContentWgt(parent), m_layout(new QVBoxLayout(this))
{
    m_layout->addStretch(1);
}

QcChartWnd::~QcChartWnd() = default;

void QcChartWnd::setBaseData(QcBaseData *data)
{
    QcBaseContentWgt::setBaseData(data);
    addFileInfoWgt(m_layout);
}

void QcChartWnd::updateWindow()
{
    if (m_fileInfo)
        m_fileInfo->updateFileInfo();
    updateBtnState();
}

void QcChartWnd::updateBtnState()
{
    if (m_ui)
        setButtonsEnabled({m_ui->outControlBtn, m_ui->chartDelBtn, m_ui->chartPrintBtn, m_ui->chartPreviewBtn}, false);
}

QList<QList<QPixmap>> QcChartWnd::printPixmaps()
{
    return {};
}
