/*
 * Draws one cell histogram on a QCustomPlot, with dashed vertical lines marking its limits.
 * setType comes first: it stores the type, colours and axis range and creates the lines that the
 * later calls read or move. After that, setData replaces the graph with a result's stored channels
 * and moves the lines, while setCurve counts raw cell values and adds a graph over those already
 * there. reset takes graphs and lines off the plot again, and showImage swaps the plot for a
 * picture widget.
 */
#include "charts/ChartDisplayItem.h"

#include "common/CalcParameter.h"
#include "ui_ChartDisplayItem.h"

#include "charts/CustomPlot.h"
#include <QMap>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const QColor DarkBackground(28, 32, 43);

// What one histogram type reads of a result and how its axis is laid out.
struct HistogramLayout
{
    QColor Color;
    double XMaximum = 0.0;
    // Stays -1 for a type without a layout, which heightScale answers with scale 0.
    int ControllingPara = -1;
    double LowerStart = 0.0;
    double UpperStart = 0.0;
    // Scale 1 from FullFrom on, 0.1 from TenthFrom on, 0 below.
    double FullFrom = 0.0;
    double TenthFrom = 0.0;
};

HistogramLayout layoutOf(int type)
{
    switch (type) {
    case ChartDisplayItem::TYPE_WBC:
        // Read in field order: axis 0 to 400, outer lines first at 100 and 399, full height from
        // 0.5 and a tenth from 0.1.
        return {QColor(235, 235, 235), 400.0, PARA_WBC, 100.0, 399.0, 0.5, 0.1};
    case ChartDisplayItem::TYPE_RBC:
        return {QColor(255, 65, 93), 250.0, PARA_RBC, 10.0, 30.0, 0.5, 0.01};
    case ChartDisplayItem::TYPE_PLT:
        return {QColor(107, 194, 53), 40.0, PARA_PLT, 10.0, 30.0, 10.0, 1.0};
    default:
        return {};
    }
}

void setAxisLook(QCPAxis *axis, const QColor &color)
{
    const QPen pen(color, 1, Qt::SolidLine);
    axis->setBasePen(pen);
    axis->setTickPen(pen);
    axis->setSubTickPen(pen);
    axis->setTickLabelColor(color);
}

// A counted cell value's key: the value truncated to a whole number. Values
// outside the int range, or not numbers at all, have no key.
bool cellKey(double value, int &key)
{
    // The limits lie one beyond the int range because the cast truncates toward zero: 2147483647.9
    // still fits and 3.9 becomes 3. Casting a value outside them, or a NaN, would be undefined
    // behaviour.
    if (!std::isfinite(value) || value <= double(std::numeric_limits<int>::min()) - 1.0
        || value >= double(std::numeric_limits<int>::max()) + 1.0)
        return false;
    key = static_cast<int>(value);
    return true;
}

} // namespace

ChartDisplayItem::ChartDisplayItem(QWidget *parent) : QWidget(parent), m_ui(std::make_unique<Ui::ChartDisplayItem>())
{
    m_ui->setupUi(this);
    m_ui->drawPixWgt->hide();

    QCustomPlot *plot = m_ui->customPlot;
    QFont tickFont;
    tickFont.setPixelSize(12);
    plot->xAxis->setTickLabelFont(tickFont);
    setAxisLook(plot->xAxis, Qt::white);
    setAxisLook(plot->yAxis, Qt::white);
    plot->xAxis->setTickLength(0, 3);
    plot->xAxis->setSubTickLength(0, 3);
    plot->xAxis->grid()->setVisible(false);
    plot->yAxis->grid()->setVisible(false);
    plot->yAxis->setTicks(false);
    plot->yAxis->setSubTicks(false);
    plot->yAxis->setTickLabels(false);
    plot->setBackground(QBrush(DarkBackground));
    // Automatic margins go off first; left on, they would replace the fixed ones set next. The 25
    // pixels at the bottom hold the tick labels.
    plot->axisRect()->setAutoMargins(QCP::msNone);
    plot->axisRect()->setMargins(QMargins(10, 5, 5, 25));
}

ChartDisplayItem::~ChartDisplayItem() = default;

QCustomPlot *ChartDisplayItem::plot() const
{
    return m_ui->customPlot;
}

void ChartDisplayItem::setType(int type, bool monochrome)
{
    QCustomPlot *plot = m_ui->customPlot;
    // Meant to be called once; a second call replaces the lines of the first.
    for (QCPItemStraightLine *line : lines())
        plot->removeItem(line);
    // removeItem deleted the lines, so the pointers are cleared before anything can move them. The
    // inner two stay null unless the type is WBC.
    m_lowerLine = m_upperLine = m_firstInnerLine = m_secondInnerLine = nullptr;

    // Both are stored before the calls below: updateLabels and setupXAxis read the type,
    // createLine takes its pen colour from the monochrome flag.
    m_type = type;
    m_monochrome = monochrome;
    const HistogramLayout layout = layoutOf(type);
    m_fillColor = layout.Color;
    m_lineColor = layout.Color;
    m_xMaximum = layout.XMaximum;
    m_xMinimum = 0.0;
    if (type == TYPE_WBC) {
        // Like the outer lines further down, these stand at starting positions until setData moves
        // them to the limits of a result.
        m_firstInnerLine = createLine(200.0);
        m_secondInnerLine = createLine(300.0);
    }
    if (monochrome) {
        m_fillColor = Qt::white;
        m_lineColor = Qt::black;
        plot->setBackground(QBrush(Qt::white));
        setAxisLook(plot->xAxis, Qt::black);
        setAxisLook(plot->yAxis, Qt::black);
    }
    updateLabels();

    // setupXAxis writes its ticks into this ticker, so it has to exist by then.
    m_ticker = QSharedPointer<QCPAxisTickerText>::create();
    setupXAxis(m_xMinimum, m_xMaximum);
    plot->xAxis->setTicker(m_ticker);
    plot->xAxis->setTickLabelSide(QCPAxis::lsOutside);

    m_lowerLine = createLine(layout.LowerStart);
    m_upperLine = createLine(layout.UpperStart);
}

void ChartDisplayItem::updateLabels()
{
    switch (m_type) {
    case TYPE_WBC:
        m_ui->yLable->setText(QStringLiteral("WBC"));
        break;
    case TYPE_RBC:
        m_ui->yLable->setText(QStringLiteral("RBC"));
        break;
    case TYPE_PLT:
        m_ui->yLable->setText(QStringLiteral("PLT"));
        break;
    default:
        m_ui->yLable->clear();
        m_ui->xLable->clear();
        return;
    }
    m_ui->xLable->setText(QStringLiteral("fL"));
}

void ChartDisplayItem::setupXAxis(double lower, double upper)
{
    m_ui->customPlot->xAxis->setRange(lower, upper);
    // WBC and PLT: nine ticks up to the end; RBC: ten, the last short of it.
    const bool nine = m_type == TYPE_WBC || m_type == TYPE_PLT;
    const int divisions = nine ? 8 : 10;
    const int count = nine ? 9 : 10;
    QVector<double> ticks;
    QVector<QString> labels;
    for (int k = 0; k < count; ++k) {
        // WBC with upper 400 steps by 50 up to 400, PLT with 40 by 5 up to 40, RBC with 250 by 25
        // up to 225. Only even ticks get a number, so WBC reads 0, 100, 200, 300, 400.
        const double value = k * upper / divisions;
        ticks << value;
        labels << (k % 2 == 0 ? QString::number(value, 'g', 6) : QString());
    }
    m_ticker->setTicks(ticks, labels);
}

QCPItemStraightLine *ChartDisplayItem::createLine(double x)
{
    // The constructor registers the line with the plot, which owns it from then on; the members
    // only point to it.
    auto *line = new QCPItemStraightLine(m_ui->customPlot);
    line->setClipToAxisRect(true);
    line->setLayer(QStringLiteral("overlay"));
    line->setPen(QPen(m_monochrome ? Qt::black : Qt::white, 1, Qt::DashLine));
    moveLine(line, x);
    return line;
}

void ChartDisplayItem::moveLine(QCPItemStraightLine *line, double x)
{
    // Types other than WBC have no inner lines, so a null line is accepted here.
    if (!line)
        return;
    const QCPRange range = m_ui->customPlot->yAxis->range();
    // A straight item runs on without end through its two points; the same x in both makes it
    // vertical.
    line->point1->setCoords(x, range.lower);
    line->point2->setCoords(x, range.upper);
}

// Leaves out the lines that do not exist, so callers can use each entry without a null check.
QVector<QCPItemStraightLine *> ChartDisplayItem::lines() const
{
    QVector<QCPItemStraightLine *> all;
    for (QCPItemStraightLine *line : {m_lowerLine, m_upperLine, m_firstInnerLine, m_secondInnerLine}) {
        if (line)
            all << line;
    }
    return all;
}

// Flattens the histogram of a low count. For WBC, 0.7 gives 1, 0.3 gives 0.1 and 0.05 gives 0; a
// threshold itself belongs to the higher step.
double ChartDisplayItem::heightScale(int type, double value, bool valid)
{
    const HistogramLayout layout = layoutOf(type);
    if (!valid || layout.ControllingPara < 0)
        return 0.0;
    if (value >= layout.FullFrom)
        return 1.0;
    if (value >= layout.TenthFrom)
        return 0.1;
    return 0.0;
}

void ChartDisplayItem::setData(const SampleResultData &result)
{
    const int para = layoutOf(m_type).ControllingPara;
    const bool valid = CalcParameter::isValid(result.Para.ValueFlag, para);
    // Not valid scales the curve to 0, as a value below every threshold does.
    setData(result, valid ? CalcParameter::value(para, result.Para) : 0.0);
}

void ChartDisplayItem::setData(const SampleResultData &result, double scaleValue)
{
    QCustomPlot *plot = m_ui->customPlot;
    plot->clearGraphs();
    // clearGraphs deleted the graph this pointed to.
    m_graph = nullptr;

    QVector<double> histogram;
    switch (m_type) {
    case TYPE_WBC:
        histogram = result.WbcChart;
        break;
    case TYPE_RBC:
        histogram = result.RbcChart;
        break;
    case TYPE_PLT:
        histogram = result.PltChart;
        break;
    default:
        break;
    }
    const double scale = heightScale(m_type, scaleValue, true);

    QVector<double> keys;
    QVector<double> values;
    double maximum = 0.0;
    // PLT starts at channel 0 just above the axis and leaves out its last element.
    int drawn = histogram.size();
    if (m_type == TYPE_PLT && !histogram.isEmpty()) {
        // The extra point at key 0 shifts nothing: element k is still drawn at k + 1. Five
        // elements give points at 0 to 4, the fifth being left out.
        keys << 0.0;
        values << scale * 0.000001;
        drawn = histogram.size() - 1;
    }
    for (int k = 0; k < drawn; ++k) {
        keys << k + 1;
        values << histogram.at(k) * scale;
        // Taken before scaling, so that a reduced curve also looks small: a peak of 200 gives an
        // axis up to 260, and at scale 0.1 the curve reaches only 20.
        maximum = std::max(maximum, histogram.at(k));
    }

    m_graph = plot->addGraph();
    m_graph->setLineStyle(QCPGraph::lsLine);
    m_graph->setPen(QPen(m_lineColor));
    m_graph->setBrush(QBrush(m_fillColor));
    // For an empty or all-zero histogram this would be 0 to 0, which QCustomPlot refuses, so the
    // earlier range stays.
    plot->yAxis->setRange(0.0, 1.3 * maximum);
    m_graph->setData(keys, values, false);

    // Moved after the y range is set, because moveLine takes its two heights from that range.
    switch (m_type) {
    case TYPE_WBC:
        moveLine(m_lowerLine, result.WbcLd);
        moveLine(m_upperLine, result.WbcUd);
        moveLine(m_firstInnerLine, result.WbcT1);
        moveLine(m_secondInnerLine, result.WbcT2);
        break;
    case TYPE_RBC:
        moveLine(m_lowerLine, result.RbcLd);
        moveLine(m_upperLine, result.RbcUd);
        break;
    case TYPE_PLT:
        moveLine(m_lowerLine, result.PltLd);
        moveLine(m_upperLine, result.PltUd);
        break;
    default:
        break;
    }
    plot->replot(QCustomPlot::rpQueuedReplot);
}

// Draws the distribution of raw cell values: each value counts under its whole-number key, and the
// counts become the curve. Without a usable value the graphs and axes stay as they were.
void ChartDisplayItem::setCurve(const QVector<double> &values, int minimum, int xMaximum, bool fill)
{
    if (values.isEmpty())
        return;
    m_ui->yLable->setStyleSheet(
        m_type == TYPE_WBC && xMaximum == 280 ? QStringLiteral("color:#ff0000") : QStringLiteral("color:#ffffff"));

    // The map keeps its keys ascending, which makes keys.last() the largest and lets setData below
    // skip sorting.
    QMap<int, int> counts;
    for (double value : values) {
        int key = 0;
        if (cellKey(value, key))
            ++counts[key];
    }
    if (counts.isEmpty())
        return;

    QVector<double> keys;
    QVector<double> heights;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        keys << it.key();
        // Keys below the minimum stay in the curve at height 0 rather than being dropped. Counts
        // are capped at 70, so one crowded key cannot flatten the rest.
        heights << (it.key() < minimum ? 0.0 : double(std::min(it.value(), 70)));
    }

    QCustomPlot *plot = m_ui->customPlot;
    // -1 fits the axis to the largest key and leaves the counts unsmoothed; other values set the
    // axis end and smooth twice.
    if (xMaximum == -1) {
        plot->xAxis->setRange(0.0, keys.last());
    } else {
        plot->xAxis->setRange(0.0, xMaximum);
        heights = smoothMean(heights, 2, 0);
    }

    // The axis reaches at least 10, so a few cells do not fill the plot. Peaks are cut flat at 80
    // percent of it: a tallest height of 70 is cut to 56, while one of 4 stays below the cut of 8.
    const double top = std::max(10.0, *std::max_element(heights.cbegin(), heights.cend()));
    const double cut = 0.8 * top;
    for (int i = 0; i < keys.size(); ++i) {
        keys[i] += 1.0;
        heights[i] = std::min(heights.at(i), cut);
    }

    // Earlier graphs are not cleared, so repeated calls lay curves over each other; m_graph points
    // to the newest.
    m_graph = plot->addGraph();
    m_graph->setLineStyle(QCPGraph::lsLine);
    m_graph->setPen(QPen(m_lineColor));
    if (fill)
        m_graph->setBrush(QBrush(m_fillColor));
    plot->yAxis->setRange(0.0, top);
    m_graph->setData(keys, heights, true);
    plot->replot(QCustomPlot::rpQueuedReplot);
}

// Each pass replaces an entry by the mean of itself and the next, with 0 assumed after the last.
// Two passes turn 4, 8, 0 into 6, 4, 0 and then 5, 2, 0; the length stays the same.
QVector<double> ChartDisplayItem::smoothMean(const QVector<double> &values, int passes, int kernel)
{
    Q_UNUSED(kernel) // only the two-tap mean is in use
    QVector<double> current = values;
    // A count of 0 or less still smooths once.
    const int count = qBound(1, passes, 31);
    for (int pass = 0; pass < count; ++pass) {
        QVector<double> next(current.size());
        for (int i = 0; i < current.size(); ++i) {
            const double following = i + 1 < current.size() ? current.at(i + 1) : 0.0;
            next[i] = 0.5 * (current.at(i) + following);
        }
        current = next;
    }
    return current;
}

void ChartDisplayItem::reset()
{
    QCustomPlot *plot = m_ui->customPlot;
    plot->clearGraphs();
    m_graph = nullptr;
    const double bottom = plot->yAxis->range().lower;
    for (QCPItemStraightLine *line : lines()) {
        // With both points in one place the line has no direction and is not drawn, yet the item
        // stays for the next setData to move.
        line->point1->setCoords(0.0, bottom);
        line->point2->setCoords(0.0, bottom);
    }
    plot->replot(QCustomPlot::rpRefreshHint);
    showImage(false);
}

void ChartDisplayItem::showImage(bool picture)
{
    m_ui->drawPixWgt->setVisible(picture);
    m_ui->widget_2->setVisible(!picture);
    m_ui->bottomWgt->setVisible(!picture);
}

// Only hands the picture over; it becomes visible through showImage(true).
void ChartDisplayItem::setImage(const QImage &image)
{
    m_ui->drawPixWgt->setImage(image);
}

QPixmap ChartDisplayItem::toPixmap(QSize size)
{
    // Scale 1.0 makes the size count in pixels; if width or height is 0, QCustomPlot uses the
    // widget's current size.
    return m_ui->customPlot->toPixmap(size.width(), size.height(), 1.0);
}
