#include "charts/ChartDisplayItem.h"
#include "charts/DrawImgWgt.h"
#include "resource/CorvaneResources.h"

#include "charts/CustomPlot.h"
#include <QLabel>
#include <QtTest>

namespace {

// A result whose 29 parameters are all valid, with WBC, RBC and PLT set.
SampleResultData resultWith(double wbc, double rbc, double plt)
{
    SampleResultData result;
    result.Para.ValueFlag = QString(STANDARD_PARA_COUNT, QLatin1Char('2'));
    result.Para.Values[PARA_WBC] = wbc;
    result.Para.Values[PARA_RBC] = rbc;
    result.Para.Values[PARA_PLT] = plt;
    return result;
}

QVector<QPointF> graphPoints(const QCPGraph *graph)
{
    QVector<QPointF> points;
    for (auto it = graph->data()->constBegin(); it != graph->data()->constEnd(); ++it)
        points << QPointF(it->key, it->value);
    return points;
}

QStringList shownTickLabels(const QCustomPlot *plot)
{
    const auto ticker = plot->xAxis->ticker().dynamicCast<QCPAxisTickerText>();
    QStringList labels;
    for (const QString &label : ticker->ticks())
        labels << label;
    labels.removeAll(QString());
    return labels;
}

// Where the item's vertical dashed lines stand, left to right.
QList<double> lineXs(const QCustomPlot *plot)
{
    QList<double> xs;
    for (int i = 0; i < plot->itemCount(); ++i) {
        if (auto *line = qobject_cast<QCPItemStraightLine *>(plot->item(i))) {
            if (line->point1->coords() != line->point2->coords())
                xs << line->point1->coords().x();
        }
    }
    std::sort(xs.begin(), xs.end());
    return xs;
}

bool hasColour(const QImage &image, const QColor &colour)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y).rgb() == colour.rgb())
                return true;
        }
    }
    return false;
}

} // namespace

class TestCharts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void histogramAxis_data();
    void histogramAxis();
    void histogramScale_data();
    void histogramScale();
    void histogramCurve_data();
    void histogramCurve();
    void histogramScaleValueOverridesRecord();
    void countedCurve_data();
    void countedCurve();
    void countedCurveTitle_data();
    void countedCurveTitle();
    void smoothMean();
    void resetAndPictureMode();
    void pixmapOfItemNeverShown();
    void monochromeLook();
    void pictureWidgetPaints();
};

void TestCharts::initTestCase()
{
    initCorvaneResources();
}

void TestCharts::histogramAxis_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("xMaximum");
    QTest::addColumn<int>("tickCount");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QList<double>>("startLines");
    QTest::addColumn<QString>("title");

    QTest::newRow("WBC") << 0 << 400.0 << 9 << QStringList {"0", "100", "200", "300", "400"}
                         << QList<double> {100, 200, 300, 399} << "WBC";
    QTest::newRow("RBC") << 1 << 250.0 << 10 << QStringList {"0", "50", "100", "150", "200"} << QList<double> {10, 30}
                         << "RBC";
    QTest::newRow("PLT") << 2 << 40.0 << 9 << QStringList {"0", "10", "20", "30", "40"} << QList<double> {10, 30}
                         << "PLT";
}

void TestCharts::histogramAxis()
{
    QFETCH(int, type);
    QFETCH(double, xMaximum);
    QFETCH(int, tickCount);
    QFETCH(QStringList, labels);
    QFETCH(QList<double>, startLines);
    QFETCH(QString, title);

    ChartDisplayItem item;
    item.setType(type, false);
    const QCustomPlot *plot = item.plot();
    QCOMPARE(plot->xAxis->range(), QCPRange(0, xMaximum));
    const auto ticker = plot->xAxis->ticker().dynamicCast<QCPAxisTickerText>();
    QVERIFY(ticker);
    QCOMPARE(ticker->ticks().size(), tickCount);
    QCOMPARE(ticker->ticks().firstKey(), 0.0);
    QCOMPARE(shownTickLabels(plot), labels);
    QCOMPARE(lineXs(plot), startLines);
    QCOMPARE(item.findChild<QLabel *>("yLable")->text(), title);
    QCOMPARE(item.findChild<QLabel *>("xLable")->text(), QString("fL"));
}

void TestCharts::histogramScale_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<double>("scale");

    QTest::newRow("WBC 0.5") << 0 << 0.5 << true << 1.0;
    QTest::newRow("WBC 0.49") << 0 << 0.49 << true << 0.1;
    QTest::newRow("WBC 0.1") << 0 << 0.1 << true << 0.1;
    QTest::newRow("WBC 0.09") << 0 << 0.09 << true << 0.0;
    QTest::newRow("WBC not valid") << 0 << 8.0 << false << 0.0;
    QTest::newRow("RBC 0.5") << 1 << 0.5 << true << 1.0;
    QTest::newRow("RBC 0.01") << 1 << 0.01 << true << 0.1;
    QTest::newRow("RBC 0.009") << 1 << 0.009 << true << 0.0;
    QTest::newRow("PLT 10") << 2 << 10.0 << true << 1.0;
    QTest::newRow("PLT 9.9") << 2 << 9.9 << true << 0.1;
    QTest::newRow("PLT 1") << 2 << 1.0 << true << 0.1;
    QTest::newRow("PLT 0.9") << 2 << 0.9 << true << 0.0;
    QTest::newRow("PLT no value") << 2 << -1.0 << true << 0.0;
}

void TestCharts::histogramScale()
{
    QFETCH(int, type);
    QFETCH(double, value);
    QFETCH(bool, valid);
    QFETCH(double, scale);
    QCOMPARE(ChartDisplayItem::heightScale(type, value, valid), scale);
}

void TestCharts::histogramCurve_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QVector<double>>("histogram");
    QTest::addColumn<QVector<QPointF>>("points");
    QTest::addColumn<double>("yUpper");
    QTest::addColumn<QList<double>>("lines");

    const QVector<double> counts {2, 10, 4};
    QTest::newRow("WBC full height") << 0 << 5.0 << true << counts << QVector<QPointF> {{1, 2}, {2, 10}, {3, 4}} << 13.0
                                     << QList<double> {90, 180, 250, 350};
    QTest::newRow("WBC 0.3: a tenth") << 0 << 0.3 << true << counts << QVector<QPointF> {{1, 0.2}, {2, 1}, {3, 0.4}}
                                      << 13.0 << QList<double> {90, 180, 250, 350};
    QTest::newRow("WBC not valid: flat") << 0 << 5.0 << false << counts << QVector<QPointF> {{1, 0}, {2, 0}, {3, 0}}
                                         << 13.0 << QList<double> {90, 180, 250, 350};
    QTest::newRow("RBC") << 1 << 4.5 << true << counts << QVector<QPointF> {{1, 2}, {2, 10}, {3, 4}} << 13.0
                         << QList<double> {20, 200};
    // PLT: an extra point at channel 0, the last element left out of the
    // curve and of the maximum.
    QTest::newRow("PLT") << 2 << 200.0 << true << QVector<double> {2, 4, 30}
                         << QVector<QPointF> {{0, 0.000001}, {1, 2}, {2, 4}} << 5.2 << QList<double> {3, 35};
    QTest::newRow("PLT empty") << 2 << 200.0 << true << QVector<double> {} << QVector<QPointF> {} << -1.0
                               << QList<double> {3, 35};
}

void TestCharts::histogramCurve()
{
    QFETCH(int, type);
    QFETCH(double, value);
    QFETCH(bool, valid);
    QFETCH(QVector<double>, histogram);
    QFETCH(QVector<QPointF>, points);
    QFETCH(double, yUpper);
    QFETCH(QList<double>, lines);

    SampleResultData result = resultWith(value, value, value);
    if (!valid)
        result.Para.ValueFlag.fill(QLatin1Char('0'));
    result.WbcChart = result.RbcChart = result.PltChart = histogram;
    result.WbcLd = 90;
    result.WbcT1 = 180;
    result.WbcT2 = 250;
    result.WbcUd = 350;
    result.RbcLd = 20;
    result.RbcUd = 200;
    result.PltLd = 3;
    result.PltUd = 35;

    ChartDisplayItem item;
    item.setType(type, false);
    const QCPRange before = item.plot()->yAxis->range();
    item.setData(result);
    QCOMPARE(item.plot()->graphCount(), 1);
    const QVector<QPointF> drawn = graphPoints(item.plot()->graph(0));
    QCOMPARE(drawn.size(), points.size());
    for (int i = 0; i < points.size(); ++i) {
        QCOMPARE(drawn.at(i).x(), points.at(i).x());
        QVERIFY2(qFuzzyCompare(1.0 + drawn.at(i).y(), 1.0 + points.at(i).y()), qPrintable(QString::number(i)));
    }
    // No maximum leaves the range as it was (the plot refuses an empty range).
    const QCPRange range = item.plot()->yAxis->range();
    QCOMPARE(range.lower, yUpper < 0 ? before.lower : 0.0);
    QVERIFY(qFuzzyCompare(range.upper, yUpper < 0 ? before.upper : yUpper));
    QCOMPARE(lineXs(item.plot()), lines);

    // A second call replaces the curve.
    item.setData(result);
    QCOMPARE(item.plot()->graphCount(), 1);
}

void TestCharts::histogramScaleValueOverridesRecord()
{
    SampleResultData result = resultWith(8.0, 4.0, 200.0);
    result.WbcChart = {10, 20};
    ChartDisplayItem item;
    item.setType(ChartDisplayItem::TYPE_WBC, false);
    item.setData(result, 0.2);
    QCOMPARE(graphPoints(item.plot()->graph(0)), (QVector<QPointF> {{1, 1}, {2, 2}}));
    item.setData(result, 0.0);
    QCOMPARE(graphPoints(item.plot()->graph(0)), (QVector<QPointF> {{1, 0}, {2, 0}}));
}

void TestCharts::countedCurve_data()
{
    QTest::addColumn<QVector<double>>("values");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("xMaximum");
    QTest::addColumn<QVector<QPointF>>("points");
    QTest::addColumn<double>("xUpper");
    QTest::addColumn<double>("yUpper");

    // 200 cells in one channel count 70; the peak is cut at 80 % of the range.
    QTest::newRow("capped at 70") << QVector<double>(200, 40.7) << 30 << -1 << QVector<QPointF> {{41, 56}} << 40.0
                                  << 70.0;
    QTest::newRow("all below the minimum")
        << QVector<double> {3, 4, 4, 20} << 30 << -1 << QVector<QPointF> {{4, 0}, {5, 0}, {21, 0}} << 20.0 << 10.0;
    // Smoothed twice over the counts in key order: [4, 2] -> [3, 1] -> [2, 0.5].
    QTest::newRow("smoothed") << (QVector<double>(4, 50.0) << 60 << 60.5) << 30 << 255
                              << QVector<QPointF> {{51, 2}, {61, 0.5}} << 255.0 << 10.0;
}

void TestCharts::countedCurve()
{
    QFETCH(QVector<double>, values);
    QFETCH(int, minimum);
    QFETCH(int, xMaximum);
    QFETCH(QVector<QPointF>, points);
    QFETCH(double, xUpper);
    QFETCH(double, yUpper);

    ChartDisplayItem item;
    item.setType(ChartDisplayItem::TYPE_WBC, false);
    item.setCurve({}, minimum, xMaximum, true);
    QCOMPARE(item.plot()->graphCount(), 0);

    item.setCurve(values, minimum, xMaximum, true);
    QCOMPARE(item.plot()->graphCount(), 1);
    QCOMPARE(graphPoints(item.plot()->graph(0)), points);
    QCOMPARE(item.plot()->xAxis->range(), QCPRange(0, xUpper));
    QCOMPARE(item.plot()->yAxis->range(), QCPRange(0, yUpper));
    QCOMPARE(item.plot()->graph(0)->brush().style(), Qt::SolidPattern);

    // A second curve is added beside the first, unfilled on request.
    item.setCurve(values, minimum, xMaximum, false);
    QCOMPARE(item.plot()->graphCount(), 2);
    QCOMPARE(item.plot()->graph(1)->brush().style(), Qt::NoBrush);
}

void TestCharts::countedCurveTitle_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("xMaximum");
    QTest::addColumn<QString>("style");

    QTest::newRow("WBC 280") << 0 << 280 << "color:#ff0000";
    QTest::newRow("WBC 255") << 0 << 255 << "color:#ffffff";
    QTest::newRow("RBC 280") << 1 << 280 << "color:#ffffff";
    QTest::newRow("PLT 280") << 2 << 280 << "color:#ffffff";
}

void TestCharts::countedCurveTitle()
{
    QFETCH(int, type);
    QFETCH(int, xMaximum);
    QFETCH(QString, style);
    ChartDisplayItem item;
    item.setType(type, false);
    item.setCurve({60, 61}, 50, xMaximum, true);
    QCOMPARE(item.findChild<QLabel *>("yLable")->styleSheet(), style);
}

void TestCharts::smoothMean()
{
    QCOMPARE(ChartDisplayItem::smoothMean({4, 2}, 1, 0), (QVector<double> {3, 1}));
    QCOMPARE(ChartDisplayItem::smoothMean({4, 2}, 2, 0), (QVector<double> {2, 0.5}));
    // At least one pass, at most 31.
    QCOMPARE(ChartDisplayItem::smoothMean({4, 2}, 0, 0), (QVector<double> {3, 1}));
    QCOMPARE(ChartDisplayItem::smoothMean({1 << 30}, 40, 0), (QVector<double> {double(1 << 30) / (1u << 31)}));
    QCOMPARE(ChartDisplayItem::smoothMean({}, 2, 0), QVector<double>());
}

void TestCharts::resetAndPictureMode()
{
    ChartDisplayItem item;
    item.setType(ChartDisplayItem::TYPE_WBC, false);
    item.resize(300, 200);
    item.show();
    QVERIFY(QTest::qWaitForWindowExposed(&item));
    auto *picture = item.findChild<DrawImgWgt *>("drawPixWgt");
    auto *plotArea = item.findChild<QWidget *>("bottomWgt");
    auto *title = item.findChild<QWidget *>("widget_2");
    QVERIFY(!picture->isVisible());
    QVERIFY(plotArea->isVisible());

    SampleResultData result = resultWith(5, 4, 200);
    result.WbcChart = {1, 5, 2};
    result.WbcLd = 50;
    result.WbcUd = 300;
    item.setData(result);
    QImage image(10, 10, QImage::Format_RGB32);
    image.fill(Qt::red);
    item.setImage(image);
    QVERIFY(!picture->isVisible()); // handing a picture over changes nothing shown
    item.showImage(true);
    QVERIFY(picture->isVisible());
    QVERIFY(!plotArea->isVisible());
    QVERIFY(!title->isVisible());
    QCOMPARE(picture->image(), image);

    item.reset();
    QVERIFY(!picture->isVisible());
    QVERIFY(plotArea->isVisible());
    QVERIFY(title->isVisible());
    QCOMPARE(item.plot()->graphCount(), 0);
    QVERIFY(lineXs(item.plot()).isEmpty());
}

void TestCharts::pixmapOfItemNeverShown()
{
    ChartDisplayItem item;
    item.setType(ChartDisplayItem::TYPE_RBC, false);
    SampleResultData result = resultWith(5, 4, 200);
    result.RbcChart = QVector<double>(250, 0.0);
    for (int k = 60; k < 120; ++k)
        result.RbcChart[k] = 100;
    item.setData(result);
    const QPixmap pixmap = item.toPixmap(QSize(180, 100));
    QCOMPARE(pixmap.size(), QSize(180, 100));
    const QImage image = pixmap.toImage();
    QVERIFY(hasColour(image, QColor(28, 32, 43)));
    QVERIFY(hasColour(image, QColor(255, 65, 93)));
}

void TestCharts::monochromeLook()
{
    ChartDisplayItem item;
    item.setType(ChartDisplayItem::TYPE_PLT, true);
    SampleResultData result = resultWith(5, 4, 200);
    result.PltChart = QVector<double>(40, 50.0);
    item.setData(result);
    const QCustomPlot *plot = item.plot();
    QCOMPARE(plot->graph(0)->pen().color(), QColor(Qt::black));
    QCOMPARE(plot->graph(0)->brush().color(), QColor(Qt::white));
    QCOMPARE(plot->xAxis->basePen().color(), QColor(Qt::black));
    QCOMPARE(plot->xAxis->tickLabelColor(), QColor(Qt::black));
    const QImage image = item.toPixmap(QSize(180, 100)).toImage();
    QVERIFY(!hasColour(image, QColor(28, 32, 43)));
    QVERIFY(!hasColour(image, QColor(107, 194, 53)));
}

void TestCharts::pictureWidgetPaints()
{
    DrawImgWgt widget;
    widget.resize(40, 30);
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(QColor(0, 200, 0));
    QCOMPARE(widget.grab().toImage().pixelColor(20, 15), QColor(28, 32, 43));
    widget.setImage(image);
    const QImage painted = widget.grab().toImage();
    // Stretched over the whole widget, ignoring the picture's proportions.
    QCOMPARE(painted.pixelColor(0, 0), QColor(0, 200, 0));
    QCOMPARE(painted.pixelColor(39, 29), QColor(0, 200, 0));
}

QTEST_MAIN(TestCharts)
#include "tst_charts.moc"
