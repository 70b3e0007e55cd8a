#pragma once

#include "common/SampleRecords.h"

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QSharedPointer>
#include <QSize>
#include <QVector>
#include <QWidget>
#include <memory>

class QCPAxisTickerText;
class QCPGraph;
class QCPItemStraightLine;
class QCustomPlot;

namespace Ui {
class ChartDisplayItem;
}

// One blood-cell size histogram of a sample (WBC, RBC or PLT): a curve on a
// plot with the histogram's discriminator lines, or a ready picture of it.
// setType is called once, right after construction; the other operations
// follow in any order. Items built without a parent serve only to render
// report pictures with toPixmap.
class ChartDisplayItem : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ChartDisplayItem)

public:
    enum HistogramType : int {
        TYPE_NOT_SET = -1,
        TYPE_WBC = 0,
        TYPE_RBC = 1,
        TYPE_PLT = 2,
    };

    explicit ChartDisplayItem(QWidget *parent = nullptr);
    ~ChartDisplayItem() override;

    // Chooses the histogram and the look; monochrome is the black-on-white
    // look of a report printed without colour.
    void setType(int type, bool monochrome);
    int type() const { return m_type; }

    // Draws the histogram of the item's type; the record's own value of the
    // controlling parameter (WBC, RBC or PLT) and its valid mark set the
    // height scale.
    void setData(const SampleResultData &result);
    // The same with the value that sets the height scale given by the
    // caller (0 or less draws a flat curve).
    void setData(const SampleResultData &result, double scaleValue);

    // Draws a histogram counted from per-cell values: one key per whole
    // value, counts capped at 70, keys below minimum counted as 0. An x
    // maximum of -1 spans the largest key and leaves the counts unsmoothed.
    // Adds its graph to those already drawn; redraw after reset.
    void setCurve(const QVector<double> &values, int minimum, int xMaximum, bool fill);

    // Empties the plot, hides the discriminator lines and shows the plot.
    void reset();
    // true shows the picture, false the plot with its title strip.
    void showImage(bool picture);
    // Hands the picture over without changing what is shown.
    void setImage(const QImage &image);
    // The plot alone rendered at exactly size, scale 1.
    QPixmap toPixmap(QSize size);

    // The height scale of a histogram type for the controlling value: 1, 0.1
    // or 0 (always 0 when the value is not valid).
    static double heightScale(int type, double value, bool valid);
    // Two-tap mean (0.5, 0.5) applied passes times (1 to 31); the element past
    // the end counts as 0. Kernels other than 0 and 1 are not used.
    static QVector<double> smoothMean(const QVector<double> &values, int passes, int kernel);

    QCustomPlot *plot() const;

private:
    void updateLabels();
    void setupXAxis(double lower, double upper);
    QCPItemStraightLine *createLine(double x);
    void moveLine(QCPItemStraightLine *line, double x);
    QVector<QCPItemStraightLine *> lines() const;

    std::unique_ptr<Ui::ChartDisplayItem> m_ui;
    int m_type = TYPE_NOT_SET;
    QColor m_fillColor;
    QColor m_lineColor;
    bool m_monochrome = false;
    double m_xMaximum = 0.0;
    double m_xMinimum = 0.0;
    QSharedPointer<QCPAxisTickerText> m_ticker;
    QCPItemStraightLine *m_lowerLine = nullptr;
    QCPItemStraightLine *m_upperLine = nullptr;
    QCPItemStraightLine *m_firstInnerLine = nullptr;
    QCPItemStraightLine *m_secondInnerLine = nullptr;
    QCPGraph *m_graph = nullptr;
};
