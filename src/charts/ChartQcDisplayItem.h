#pragma once

#include <QColor>
#include <QString>
#include <QVector>
#include <QWidget>
#include <memory>

class QCPAbstractPlottable;
class QCPGraph;
class QCPItemStraightLine;
class QCustomPlot;
class QMouseEvent;

namespace Ui {
class ChartQcDisplayItem;
}

// The Levey-Jennings chart of one QC parameter: the runs' values as dots
// against the target and the lines at target ± SD. Values within one SD are
// drawn where they are, in dark green; values outside are red and pinned at
// 1.5 SD from the target, or 1.8 SD when beyond 2 SD. The y range is the
// target ± 2 SD; the x window is 61 runs wide and scrolled by the caller.
// Runs count from 1 along x: the value at list position i is at x i + 1.
class ChartQcDisplayItem : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ChartQcDisplayItem)

public:
    // What a value of the list became.
    enum PointClass : int {
        POINT_NOT_DRAWN = 0, // empty or containing "*"
        POINT_ERROR = 1,
        POINT_NORMAL = 2,
    };

    explicit ChartQcDisplayItem(QWidget *parent = nullptr);
    ~ChartQcDisplayItem() override;

    void setData(double target, double sd, const QVector<QString> &values);
    // Hides the marker, removes the dots and resets the x window to 0 .. 61.
    void clear();
    // Brings run index into the 61-wide window when it lies outside; no replot.
    void scrollToIndex(int index);
    // Sets the x window; no replot (the next drawing shows it).
    void setXRange(double lower, double upper);
    // Shows the marker line at run x.
    void setMarkLine(double x);
    void setTargetLinesVisible(bool visible);
    // White and false for printing.
    void setBackgroundColor(const QColor &colour, bool markVisible);

    // One entry per x position from 0: -1 at 0, then a PointClass per value.
    const QVector<int> &pointClasses() const { return m_pointClasses; }
    QCustomPlot *plot() const;

signals:
    // The run (x position) of the dot clicked; 0 when it cannot be found.
    void sigItemClicked(int index);

public slots:
    void slotItemClicked(QCPAbstractPlottable *plottable, int dataIndex, QMouseEvent *event);

private:
    void updateTargetLines();
    QCPGraph *addSeries(
        const QColor &colour, const QVector<double> &keys, const QVector<double> &values, const QString &name);

    std::unique_ptr<Ui::ChartQcDisplayItem> m_ui;
    QCPItemStraightLine *m_targetLine = nullptr;
    QCPItemStraightLine *m_upperSdLine = nullptr;
    QCPItemStraightLine *m_lowerSdLine = nullptr;
    QCPItemStraightLine *m_markLine = nullptr;
    double m_target = 3.0;
    double m_sd = 1.0;
    QCPGraph *m_normalGraph = nullptr;
    QCPGraph *m_errorGraph = nullptr;
    QVector<int> m_pointClasses;
};
