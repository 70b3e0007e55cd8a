#include "qc/QcChartItem.h"

#include "charts/ChartQcDisplayItem.h"
#include "charts/CustomPlot.h"
#include "common/SettingInterface.h"
#include "common/SingletonManager.h"

#include "ui_QcChartItem.h"

#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QStyle>

namespace {

const QString PrintStyle = QStringLiteral(
    "QFrame{background-color:white;}QLabel#lbHigh_2,#lbHigh_4,#lbHigh_6,#lbHigh,#lbLow,#lbRef,#lbCVValue,"
    "#lbSDValue,#lbMeanValue,#lbResult { font-size: 15px;font-weight: normal;}QLabel#lbPara{font-size: 16px; "
    "font-weight: normal;}");

// Lays a widget that was never shown out at its present size, and every
// widget in it: without being shown, the widgets inside it would take their
// places only when first drawn.
void layOutNeverShown(QWidget *widget)
{
    widget->ensurePolished();
    if (QLayout *layout = widget->layout()) {
        layout->activate();
        layout->setGeometry(widget->rect());
    }
    const QList<QWidget *> children = widget->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget *child : children)
        layOutNeverShown(child);
}

} // namespace

QcChartItem::QcChartItem(QcBaseData *hub, int paraIndex, QWidget *parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::QcChartItem>()), m_hub(hub), m_paraIndex(paraIndex)
{
    m_ui->setupUi(this);
    setStyleSheet(QStringLiteral("#QcChartItem{border-radius:0px;border-bottom:1px solid #7d99a0;}"));
    m_ui->lbPara->setText(SettingInterface::parameterName(paraIndex));
    setChartMode(true);
    connect(m_ui->chart, &ChartQcDisplayItem::sigItemClicked, this, &QcChartItem::sigItemClicked);
}

QcChartItem::~QcChartItem() = default;

ChartQcDisplayItem *QcChartItem::chart() const
{
    return m_ui->chart;
}

void QcChartItem::setChartMode(bool chart)
{
    m_ui->chart->setTargetLinesVisible(false);
    m_ui->chart->clear();
    m_ui->chart->setVisible(chart);
    m_ui->wgtHeader->setVisible(!chart);
    if (chart)
        return;
    // Setting the style sheet polishes the frame again, with the property.
    m_ui->frame->setProperty("frameStyle", "table_header");
    m_ui->frame->setStyleSheet(QStringLiteral("QLabel{color:white;}"));
    setFixedHeight(110);
    m_ui->lbPara->setText(QObject::tr("Para"));
}

void QcChartItem::setData(double target, double limit, const QVector<QString> &values)
{
    m_target = target;
    m_limit = limit;
    m_valueCount = values.size();
    const int decimals = SingletonManager::instance()->settings()->currentDecimals(m_paraIndex);
    m_ui->lbRef->setText(QString::number(target, 'f', decimals));
    m_ui->lbHigh->setText(QString::number(target + limit, 'f', decimals));
    m_ui->lbLow->setText(QString::number(target - limit, 'f', decimals));
    m_ui->chart->setTargetLinesVisible(true);
    m_ui->chart->setData(target, limit, values);
}

void QcChartItem::setStatistics(const QcStatisticsInfo &statistics)
{
    m_ui->lbMeanValue->setText(statistics.Mean);
    m_ui->lbSDValue->setText(statistics.SD);
    m_ui->lbCVValue->setText(statistics.CV + QLatin1Char('%'));
}

void QcChartItem::clearStatistics()
{
    m_ui->lbMeanValue->clear();
    m_ui->lbSDValue->clear();
    m_ui->lbCVValue->clear();
}

void QcChartItem::setResultText(const QString &text)
{
    m_ui->lbResult->setText(text);
}

void QcChartItem::setMarkIndex(int index)
{
    m_ui->chart->setMarkLine(index);
    m_ui->chart->scrollToIndex(index);
}

void QcChartItem::scrollToIndex(int index)
{
    m_ui->chart->scrollToIndex(index);
}

void QcChartItem::clearChart()
{
    m_ui->chart->clear();
}

void QcChartItem::setTestDate(const QString &text)
{
    m_ui->lbTestDate->clear();
    m_ui->lbTestDate->setText(text);
}

void QcChartItem::preparePrint()
{
    m_ui->lbResult->hide();
    m_ui->chart->setBackgroundColor(Qt::white, false);
    m_ui->frame->setStyleSheet(PrintStyle);
    // A row that was never shown is laid out here, so that its labels and its
    // chart stand where they stand on screen before it is drawn.
    ensurePolished();
    layOutNeverShown(this);
}

int QcChartItem::printWindows() const
{
    if (m_valueCount < RUNS_PER_PICTURE)
        return 1;
    return (m_valueCount + RUNS_PER_PICTURE - 1) / RUNS_PER_PICTURE;
}

void QcChartItem::paintPrint(QCPPainter &painter, int window)
{
    if (m_valueCount >= RUNS_PER_PICTURE)
        m_ui->chart->setXRange(RUNS_PER_PICTURE * window + 0.5, RUNS_PER_PICTURE * (window + 1) + 0.5);
    QCustomPlot *plot = m_ui->chart->plot();
    const QRect plotArea(plot->mapTo(this, QPoint(0, 0)), plot->size());
    // The row's captions and values as the labels show them, drawn as texts:
    // a widget rendered onto a printer would become one large picture. Their
    // sizes are kept in the row's pixels, whatever the page's resolution.
    const QList<QLabel *> labels = findChildren<QLabel *>();
    for (const QLabel *label : labels) {
        if (!label->isVisibleTo(this) || label->text().isEmpty())
            continue;
        QFont font = label->font();
        if (font.pixelSize() <= 0)
            font.setPixelSize(qRound(font.pointSizeF() * logicalDpiY() / 72.0));
        painter.setFont(font);
        const QRect area(label->mapTo(this, label->contentsRect().topLeft()), label->contentsRect().size());
        label->style()->drawItemText(&painter, area, int(label->alignment()), label->palette(), label->isEnabled(),
            label->text(), label->foregroundRole());
    }
    painter.save();
    painter.translate(plotArea.topLeft());
    plot->toPainter(&painter, plotArea.width(), plotArea.height());
    painter.restore();
}

QList<QPixmap> QcChartItem::printPixmaps()
{
    preparePrint();
    QList<QPixmap> pictures;
    for (int window = 0; window < printWindows(); ++window) {
        QPixmap picture(size());
        picture.fill(Qt::white);
        QCPPainter painter(&picture);
        paintPrint(painter, window);
        painter.end();
        pictures.append(picture);
    }
    return pictures;
}
