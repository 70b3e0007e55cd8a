#pragma once

#include "print/PrintManager.h"
#include "qc/QcBaseContentWgt.h"

#include <QList>
#include <QPixmap>

#include <memory>

class Pagination;
class QcChartItem;

namespace Ui {
class QcChartWnd;
}

// The L-J QC Chart tab: one chart row per controlled parameter of the current
// file under a header row, and a navigator that steps through the runs. A
// run selected by a click on any chart or by the navigator is marked on
// every chart, its results and test date shown, and it becomes the hub's
// selected run. The window enables the page's chart buttons and makes the
// pictures of the chart printout.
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

    // The pictures of the chart printout: one list per chart row, in row
    // order, each holding one picture per started window of 40 runs (one
    // picture below 40 runs).
    QList<QList<QPixmap>> printPixmaps();
    // The chart printout painted straight onto the pages: the same rows and
    // windows, each chart drawn into its box of the page.
    QcChartPrintout printout();

    QcChartItem *headerRow() const { return m_header; }
    const QList<QcChartItem *> &chartRows() const { return m_items; }
    Pagination *pagination() const { return m_pagination; }

public slots:
    // Selects run index (counted from 1) of the current file.
    void slotUpdateItemMarkLine(int index);

private:
    void rebuildItems();
    // A never-shown copy of chart row `row` at the size of a printed chart,
    // holding every run of the current file.
    std::unique_ptr<QcChartItem> printedRow(const QcChartItem *row);
    void updateTestDate(int run);

    std::unique_ptr<Ui::QcChartWnd> m_form;
    QcChartItem *m_header = nullptr;
    QList<QcChartItem *> m_items; // owned; in list order
    Pagination *m_pagination = nullptr;
    bool m_fromNavigator = false;
};
