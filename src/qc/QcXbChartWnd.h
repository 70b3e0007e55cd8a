#pragma once

#include "qc/QcBaseContentWgt.h"

#include <QList>

#include <memory>

class Pagination;
class QcChartItem;

namespace Ui {
class QcXbChartWnd;
}

// The X-B QC Chart tab: the MCV, MCH and MCHC charts of the X-B runs against
// the X-B targets and limits of the settings, under a header row, with a
// navigator that steps through the runs. A selected run is marked on all
// three charts with its values, test date and the statistics. After every
// refresh run 1 is marked.
class QcXbChartWnd : public QcBaseContentWgt
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QcXbChartWnd)

public:
    explicit QcXbChartWnd(QWidget *parent = nullptr);
    ~QcXbChartWnd() override;

    void updateWindow() override;

    QcChartItem *headerRow() const { return m_header; }
    const QList<QcChartItem *> &chartRows() const { return m_items; }
    Pagination *pagination() const { return m_pagination; }

public slots:
    // Selects X-B run index (counted from 1).
    void slotUpdateItemMarkLine(int index);

private:
    void refreshItems();

    std::unique_ptr<Ui::QcXbChartWnd> m_form;
    QcChartItem *m_header = nullptr;
    QList<QcChartItem *> m_items; // MCV, MCH, MCHC
    Pagination *m_pagination = nullptr;
    bool m_fromNavigator = false;
};
