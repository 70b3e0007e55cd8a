#include "qc/QcListWnd.h"

#include "qc/QcFileInfoWgt.h"

#include "ui_QcView.h"

#include <QVBoxLayout>

QcListWnd::QcListWnd(QWidget *parent) : QcBaseContentWgt(parent), m_layout(new QVBoxLayout(this))
{
    m_layout->addStretch(1);
}

QcListWnd::~QcListWnd() = default;

void QcListWnd::setBaseData(QcBaseData *data)
{
    QcBaseContentWgt::setBaseData(data);
    addFileInfoWgt(m_layout);
}

void QcListWnd::updateWindow()
{
    if (m_fileInfo)
        m_fileInfo->updateFileInfo();
    updateBtnState();
}

void QcListWnd::updateBtnState()
{
    if (m_ui) {
        setButtonsEnabled({m_ui->commBtn, m_ui->exportBtn, m_ui->listPrintBtn, m_ui->listEditBtn, m_ui->listDelBtn,
                              m_ui->listPreviewBtn},
            false);
    }
}

void QcListWnd::editSelectedRun() { }

QList<int> QcListWnd::selectedRows() const
{
    return {};
}

QList<QVector<ResultItemInfo>> QcListWnd::allRunRows(
    QList<QcLjInfo> &infos, QList<SampleResultData> &results, int purpose)
{
    Q_UNUSED(purpose)
    infos.clear();
    results.clear();
    return {};
}

QList<QVector<ResultItemInfo>> QcListWnd::selectedRunRows(
    QList<QcLjInfo> &infos, QList<SampleResultData> &results, int purpose)
{
    Q_UNUSED(purpose)
    infos.clear();
    results.clear();
    return {};
}
