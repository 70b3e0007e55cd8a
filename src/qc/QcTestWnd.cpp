#include "qc/QcTestWnd.h"

#include "qc/QcFileInfoWgt.h"

#include "ui_QcView.h"

#include <QVBoxLayout>

QcTestWnd::QcTestWnd(QWidget *parent) : QcBaseContentWgt(parent), m_layout(new QVBoxLayout(this))
{
    m_layout->addStretch(1);
}

QcTestWnd::~QcTestWnd() = default;

void QcTestWnd::setBaseData(QcBaseData *data)
{
    QcBaseContentWgt::setBaseData(data);
    addFileInfoWgt(m_layout);
}

void QcTestWnd::updateWindow()
{
    if (m_fileInfo)
        m_fileInfo->updateFileInfo();
    updateBtnState();
}

void QcTestWnd::updateBtnState()
{
    if (m_ui)
        setButtonsEnabled({m_ui->testEditBtn, m_ui->testPrintBtn, m_ui->testPreviewBtn}, false);
}

QList<QVector<ResultItemInfo>> QcTestWnd::printRows(QcLjInfo &info, SampleResultData &result, int purpose)
{
    Q_UNUSED(info)
    Q_UNUSED(result)
    Q_UNUSED(purpose)
    return {};
}
