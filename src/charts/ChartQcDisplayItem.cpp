/*
 * Draws QC runs as dots around a target line and reports which run was clicked. setData gives each
 * value a class, keeps the classes in list order and splits the drawn values over two graphs;
 * slotItemClicked walks the same classes to turn a dot's place in its graph back into a run. The
 * constructor makes the lines once and later calls only move them, while the graphs are thrown
 * away at each setData.
 */
#include "charts/ChartQcDisplayItem.h"

#include "charts/CustomPlot.h"
#include "ui_ChartQcDisplayItem.h"

namespace {

// These names also identify the clicked series in slotItemClicked, so both places have to use the
// same constants.
const QString NormalSeries = QStringLiteral("Normal");
const QString ErrorSeries = QStringLiteral("Error");

// The plot owns the new item, so the pointer is not deleted here; clearGraphs leaves such items in
// place.
QCPItemStraightLine *newLine(QCustomPlot *plot, const QColor &colour, bool clipped)
{
    auto *line = new QCPItemStraightLine(plot);
    line->setPen(QPen(colour, 1, Qt::SolidLine));
    line->setClipToAxisRect(clipped);
    return line;
}

} // namespace

ChartQcDisplayItem::ChartQcDisplayItem(QWidget *parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::ChartQcDisplayItem>())
{
    m_ui->setupUi(this);
    QCustomPlot *plot = m_ui->customPlot;
    plot->setAntialiasedElements(QCP::aeAll);
    plot->clearGraphs();
    plot->xAxis->setVisible(false);
    plot->yAxis->setVisible(false);
    plot->setBackground(QBrush(Qt::white));
    plot->setBackground(QBrush(QColor(0xf4, 0xf9, 0xfa)));

    m_targetLine = newLine(plot, QColor(45, 45, 45), true);
    m_upperSdLine = newLine(plot, QColor(145, 145, 145), true);
    m_lowerSdLine = newLine(plot, QColor(145, 145, 145), true);
    m_markLine = newLine(plot, QColor(27, 45, 69), false);
    m_markLine->point1->setCoords(3, m_target - 2 * m_sd);
    m_markLine->point2->setCoords(3, m_target + 2 * m_sd);
    m_markLine->setVisible(false);

    plot->xAxis->setRange(0, 61);
    plot->xAxis2->setRange(0, 61);
    // Uses the member defaults, target 3 and SD 1, so the y range is 1 to 5 until setData is
    // called.
    updateTargetLines();

    plot->xAxis->setTickLabelSide(QCPAxis::lsOutside);
    plot->axisRect()->setAutoMargins(QCP::msNone);
    plot->axisRect()->setMargins(QMargins(0, 0, 0, 0));
    plot->setInteractions(QCP::iSelectPlottables);

    connect(plot, &QCustomPlot::plottableClick, this, &ChartQcDisplayItem::slotItemClicked);
}

ChartQcDisplayItem::~ChartQcDisplayItem() = default;

QCustomPlot *ChartQcDisplayItem::plot() const
{
    return m_ui->customPlot;
}

void ChartQcDisplayItem::updateTargetLines()
{
    // A straight line runs on without end through its two points; x 0 and 1 only make it
    // horizontal.
    m_targetLine->point1->setCoords(0, m_target);
    m_targetLine->point2->setCoords(1, m_target);
    m_upperSdLine->point1->setCoords(0, m_target + m_sd);
    m_upperSdLine->point2->setCoords(1, m_target + m_sd);
    m_lowerSdLine->point1->setCoords(0, m_target - m_sd);
    m_lowerSdLine->point2->setCoords(1, m_target - m_sd);
    m_ui->customPlot->yAxis->setRange(m_target - 2 * m_sd, m_target + 2 * m_sd);
}

void ChartQcDisplayItem::setData(double target, double sd, const QVector<QString> &values)
{
    QCustomPlot *plot = m_ui->customPlot;
    m_target = target;
    m_sd = sd;
    // Done before the empty check, so an empty list still moves the lines and the y range to the
    // new target.
    updateTargetLines();
    plot->clearGraphs();
    // clearGraphs has deleted both graphs, so the old pointers must not be kept.
    m_normalGraph = m_errorGraph = nullptr;
    if (values.isEmpty()) {
        plot->replot(QCustomPlot::rpQueuedReplot);
        return;
    }

    m_pointClasses.clear();
    // Fills position 0, because runs count from 1; a position in the list then equals the run's x.
    m_pointClasses << -1;
    QVector<double> normalKeys;
    QVector<double> normalValues;
    QVector<double> errorKeys;
    QVector<double> errorValues;
    for (int i = 0; i < values.size(); ++i) {
        const QString &text = values.at(i);
        const double x = i + 1;
        if (text.isEmpty() || text.contains(QLatin1Char('*'))) {
            // The value gets no dot but still uses up its x, so later runs keep their places.
            m_pointClasses << POINT_NOT_DRAWN;
            continue;
        }
        const double v = text.toDouble(); // not a number counts as 0
        // The limits themselves count as normal. With target 10 and SD 2, a value of 12 stays at
        // 12, 13.5 is drawn at 13 and 20 at 13.6, inside the y range of 6 to 14.
        if (v < target - sd) {
            errorKeys << x;
            errorValues << (v < target - 2 * sd ? target - 1.8 * sd : target - 1.5 * sd);
            m_pointClasses << POINT_ERROR;
        } else if (v > target + sd) {
            errorKeys << x;
            errorValues << (v > target + 2 * sd ? target + 1.8 * sd : target + 1.5 * sd);
            m_pointClasses << POINT_ERROR;
        } else {
            normalKeys << x;
            normalValues << v;
            m_pointClasses << POINT_NORMAL;
        }
    }
    m_normalGraph = addSeries(QColor(5, 69, 5), normalKeys, normalValues, NormalSeries);
    m_errorGraph = addSeries(QColor(255, 0, 0), errorKeys, errorValues, ErrorSeries);
    plot->replot(QCustomPlot::rpQueuedReplot);
}

QCPGraph *ChartQcDisplayItem::addSeries(
    const QColor &colour, const QVector<double> &keys, const QVector<double> &values, const QString &name)
{
    QCPGraph *graph = m_ui->customPlot->addGraph();
    const QPen pen(colour, 5, Qt::SolidLine);
    graph->setLineStyle(QCPGraph::lsNone);
    graph->setPen(pen);
    graph->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, 5));
    // True promises keys in ascending order, which holds because setData adds them with rising x.
    graph->setData(keys, values, true);
    graph->setSelectable(QCP::stSingleData);
    // Gives a selected dot the same pen as the others, so a click does not change its colour.
    graph->selectionDecorator()->setPen(pen);
    graph->setName(name);
    return graph;
}

void ChartQcDisplayItem::clear()
{
    QCustomPlot *plot = m_ui->customPlot;
    const QCPRange yRange = plot->yAxis->range();
    // Moves the marker to x -1, left of the window that starts at 0 again below.
    m_markLine->point1->setCoords(-1, yRange.lower);
    m_markLine->point2->setCoords(-1, yRange.upper);
    plot->clearGraphs();
    m_normalGraph = m_errorGraph = nullptr;
    // The queued replot runs only when control is back in the event loop, so it already uses the
    // ranges set after it.
    plot->replot(QCustomPlot::rpQueuedReplot);
    plot->xAxis->setRange(0, 61);
    plot->xAxis2->setRange(0, 61);
}

// A run on the edge counts as outside. From the window 0 to 61, index 61 gives 1 to 62; from 20 to
// 81, index 20 gives 19 to 80, so the run ends up one step inside.
void ChartQcDisplayItem::scrollToIndex(int index)
{
    QCustomPlot *plot = m_ui->customPlot;
    const QCPRange range = plot->xAxis->range();
    QCPRange shown;
    if (index >= range.upper)
        shown = QCPRange(index - 60, index + 1);
    else if (index <= range.lower)
        shown = QCPRange(index - 1, index + 60);
    else
        return;
    plot->xAxis->setRange(shown);
    plot->xAxis2->setRange(shown);
}

void ChartQcDisplayItem::setXRange(double lower, double upper)
{
    QCustomPlot *plot = m_ui->customPlot;
    plot->xAxis->setRange(lower, upper);
    plot->xAxis2->setRange(lower, upper);
}

void ChartQcDisplayItem::setMarkLine(double x)
{
    // Takes the target and SD of the moment; setData does not move the marker.
    m_markLine->point1->setCoords(x, m_target - 2 * m_sd);
    m_markLine->point2->setCoords(x, m_target + 2 * m_sd);
    m_markLine->setVisible(true);
    m_ui->customPlot->replot(QCustomPlot::rpQueuedReplot);
}

void ChartQcDisplayItem::setTargetLinesVisible(bool visible)
{
    m_targetLine->setVisible(visible);
    m_upperSdLine->setVisible(visible);
    m_lowerSdLine->setVisible(visible);
}

void ChartQcDisplayItem::setBackgroundColor(const QColor &colour, bool markVisible)
{
    m_ui->customPlot->setBackground(QBrush(colour));
    m_markLine->setVisible(markVisible);
    m_ui->customPlot->replot(QCustomPlot::rpQueuedReplot);
}

void ChartQcDisplayItem::slotItemClicked(QCPAbstractPlottable *plottable, int dataIndex, QMouseEvent *event)
{
    Q_UNUSED(event)
    int wanted = POINT_NOT_DRAWN;
    if (plottable && plottable->name() == NormalSeries)
        wanted = POINT_NORMAL;
    else if (plottable && plottable->name() == ErrorSeries)
        wanted = POINT_ERROR;

    // The clicked dot is the dataIndex-th (from 0) dot of its series.
    int seen = 0;
    // Counts only entries of the clicked series. With classes -1, 2, 0, 1, the first error dot
    // (dataIndex 0) is found at position 3, which is its run.
    for (int position = 0; position < m_pointClasses.size(); ++position) {
        if (m_pointClasses.at(position) != wanted)
            continue;
        if (seen == dataIndex) {
            emit sigItemClicked(position);
            return;
        }
        ++seen;
    }
    emit sigItemClicked(0);
}
