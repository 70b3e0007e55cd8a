#pragma once

#include "qc/QcBaseContentWgt.h"

#include <QList>
#include <QPixmap>

class QVBoxLayout;

// The QC Chart tab: the L-J charts of the current file. For now it shows
// only the file selector, and its page buttons stay disabled.
class QcChartWnd : public QcBaseContentWgt
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QcChartWnd)

public:
    explicit QcChartWnd(QWidget *parent = nullptr);
    ~QcChartWnd() override;

    void setBaseData(QcBaseData *data) override;
    void updateWindow() override;
    void updateBtnState() override;

    // The pictures of the chart printout, one list per chart row.
    QList<QList<QPixmap>> printPixmaps();

private:
    QVBoxLayout *m_layout = nullptr;
};
