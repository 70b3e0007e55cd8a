#pragma once

#include "common/QcRecords.h"

#include <QList>
#include <QPixmap>
#include <QString>
#include <QVector>
#include <QWidget>

#include <memory>

class ChartQcDisplayItem;
class QCPPainter;
class QcBaseData;

namespace Ui {
class QcChartItem;
}

// One row of an L-J or X-B chart page: the parameter's name and the selected
// run's result, its upper limit, target and lower limit, its chart, and its
// mean, SD and CV. In header mode the row shows the column captions and the
// selected run's test date in place of the chart.
class QcChartItem : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QcChartItem)

public:
    // The runs one print picture shows.
    static constexpr int RUNS_PER_PICTURE = 40;

    // hub may be null for the header row.
    QcChartItem(QcBaseData *hub, int paraIndex, QWidget *parent = nullptr);
    ~QcChartItem() override;

    // true: a parameter row with its chart; false: the header row.
    void setChartMode(bool chart);

    // Shows the limits target + limit, target and target - limit with the
    // decimals of the unit in use and charts the values, the limit serving
    // as the chart's SD.
    void setData(double target, double limit, const QVector<QString> &values);
    void setStatistics(const QcStatisticsInfo &statistics);
    // Empties the mean, SD and CV.
    void clearStatistics();
    void setResultText(const QString &text);
    // Marks run index (from 1) and scrolls the chart to it.
    void setMarkIndex(int index);
    void scrollToIndex(int index);
    void clearChart();
    void setTestDate(const QString &text);

    // Printing: the row on white, without the result or the mark, showing
    // one window of 40 runs at a time once the chart holds 40 runs or more.
    // preparePrint sets the row up (once, before painting a window).
    void preparePrint();
    // The windows the printed row shows: one below 40 runs, otherwise one per
    // started window of 40 runs.
    int printWindows() const;
    // Paints window `window` of the prepared row at the row's size onto the
    // painter, the chart drawn straight onto the painter's device (no picture
    // of it is made).
    void paintPrint(QCPPainter &painter, int window);
    // The row rendered for printing: one picture per window.
    QList<QPixmap> printPixmaps();

    int paraIndex() const { return m_paraIndex; }
    QcBaseData *hub() const { return m_hub; }
    double target() const { return m_target; }
    double limit() const { return m_limit; }
    Ui::QcChartItem *form() const { return m_ui.get(); }
    ChartQcDisplayItem *chart() const;

signals:
    // The run (counted from 1) whose point was clicked.
    void sigItemClicked(int index);

private:
    std::unique_ptr<Ui::QcChartItem> m_ui;
    QcBaseData *m_hub = nullptr; // not owned
    int m_paraIndex = 0;
    double m_target = 0.0;
    double m_limit = 0.0;
    int m_valueCount = 0; // runs given to the chart by the last setData
};
