/*
 * Qt Test program that checks the chart widgets, the scattergram pictures and the shared helper
 * functions by feeding them small inputs and reading back axis ranges, graph points, vertex
 * arrays, files or pixels. The anonymous namespace holds what the test slots share: builders for
 * results, views and a reference picture, and readers that turn a plot or image into lists that
 * can be compared. Where cases form a table, a slot ending in _data fills the rows and Qt Test
 * runs the slot of the same name once per row. Colour checks compare exact values, so they depend
 * on pixels that are not blended. One slot, withoutOpenGl, starts this same executable again as a
 * child process, and an environment marker makes the child take the other branch.
 */
#include "charts/Camera.h"
#include "charts/ChartDisplayItem.h"
#include "charts/ChartQcDisplayItem.h"
#include "charts/CustomPlot.h"
#include "charts/DrawImgWgt.h"
#include "charts/PointCloud.h"
#include "charts/Scattergram2DView.h"
#include "charts/ScattergramPixmap.h"
#include "charts/Scattergram_view.h"
#include "common/CommonFunctions.h"
#include "common/UtilityFunctions.h"
#include "resource/CorvaneResources.h"

#include <QLabel>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A result whose 29 parameters are all valid, with WBC, RBC and PLT set.
SampleResultData resultWith(double wbc, double rbc, double plt)
{
    SampleResultData result;
    // The flag string has one character per parameter, so it is built at the full
    // STANDARD_PARA_COUNT length. histogramCurve later fills the same string with '0' to make the
    // values count as not valid.
    result.Para.ValueFlag = QString(STANDARD_PARA_COUNT, QLatin1Char('2'));
    result.Para.Values[PARA_WBC] = wbc;
    result.Para.Values[PARA_RBC] = rbc;
    result.Para.Values[PARA_PLT] = plt;
    return result;
}

// QCustomPlot keeps a graph's data sorted by key, so the points come out from left to right
// whatever order they were added in. That lets the tests compare the result with a literal list.
QVector<QPointF> graphPoints(const QCPGraph *graph)
{
    QVector<QPointF> points;
    for (auto it = graph->data()->constBegin(); it != graph->data()->constEnd(); ++it)
        points << QPointF(it->key, it->value);
    return points;
}

QStringList shownTickLabels(const QCustomPlot *plot)
{
    // The cast gives null when the axis uses another ticker class, and the loop below would then
    // dereference null. histogramAxis therefore checks its own cast before it calls this function.
    const auto ticker = plot->xAxis->ticker().dynamicCast<QCPAxisTickerText>();
    QStringList labels;
    for (const QString &label : ticker->ticks())
        labels << label;
    // Ticks without text are still in the ticker's map as empty strings. Removing them separates
    // the number of ticks from the number of labels: the WBC axis is expected to have 9 ticks but
    // only 5 labels.
    labels.removeAll(QString());
    return labels;
}

// Where the item's vertical dashed lines stand, left to right.
QList<double> lineXs(const QCustomPlot *plot)
{
    // A straight line item is defined by two points. When both are the same the line has no
    // direction and nothing to draw, so such an item counts as not standing anywhere.
    // resetAndPictureMode relies on this when it expects an empty list after reset().
    QList<double> xs;
    for (int i = 0; i < plot->itemCount(); ++i) {
        if (auto *line = qobject_cast<QCPItemStraightLine *>(plot->item(i))) {
            if (line->point1->coords() != line->point2->coords())
                xs << line->point1->coords().x();
        }
    }
    // Items are visited by their index in the plot, which need not follow their position on the
    // axis, so the sort is what makes the order left to right.
    std::sort(xs.begin(), xs.end());
    return xs;
}

// The pixels of the colour (alpha ignored).
QList<QPoint> pixelsOf(const QImage &image, const QColor &colour)
{
    // The scan goes row by row, so the points are ordered by y first and then by x. It uses
    // pixel(), which returns the same kind of colour value for each image format, so callers need
    // no conversion.
    QList<QPoint> found;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if ((image.pixel(x, y) & 0xffffff) == (colour.rgb() & 0xffffff))
                found << QPoint(x, y);
        }
    }
    return found;
}

// Only an exact match counts. A pixel blended by antialiasing with its background is not found,
// even if it looks the same to the eye.
bool hasColour(const QImage &image, const QColor &colour)
{
    return !pixelsOf(image, colour).isEmpty();
}

// The class colours of the point cloud.
const QColor Blue(0, 0, 204);
// A lit channel is 204 because the point cloud stores 0.8 per channel and 0.8 x 255 = 204.
// pointColours checks the 0.8 values in the vertex data; the picture tests look for the 204 values
// in pixels.
const QColor Green(0, 204, 0);
const QColor Cyan(0, 204, 204);
const QColor Red(204, 0, 0);
const QColor Magenta(204, 0, 204);
// The dark background. The same values are expected from the histogram item, from the scattergram
// view and from DrawImgWgt before it has a picture.
const QColor Dark(28, 32, 43);

// The distinct colours of an image other than those listed.
QSet<QRgb> otherColours(const QImage &image, const QList<QColor> &known)
{
    // Alpha is forced to 255 both when a colour is inserted and when a known one is removed.
    // Without the same treatment on both sides a listed colour with different alpha would stay in
    // the set and be reported as foreign.
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            colours.insert(image.pixel(x, y) | 0xff000000);
    }
    for (const QColor &colour : known)
        colours.remove(colour.rgb() | 0xff000000);
    return colours;
}

// A view as the report pictures build it, never shown.
std::unique_ptr<Scattergram2DView> reportView(bool printMode, int type)
{
    // The view gets no parent, so the returned pointer is its only owner and destroys it at the
    // end of the caller's scope. A negative type skips setType(), which lets a caller test the
    // state before a type is chosen or choose the type itself.
    auto view = std::make_unique<Scattergram2DView>(nullptr, printMode);
    view->setViewport(-10, 30, 140, 103);
    // Empty titles keep the view's own labels out of a grabbed picture; the report labels are
    // added later on the canvas.
    view->setTitles(QString(), QString(), QString());
    if (type >= 0)
        view->setType(type);
    return view;
}

// A report picture drawn the way the OpenGL view draws it: the view built off
// screen as a report builds it and grabbed at the canvas size, then recoloured
// and labelled on the canvas as the report pictures are. The scenes must look
// the same.
QImage glReportPicture(int kind, const SampleResultData &result, const QStringList &labels, bool secondBasoLook,
    bool dark, const QColor &fill)
{
    // Declared outside the block so the image outlives the view. The view and what it owns are
    // gone before the canvas is composed.
    QImage image;
    {
        // Print mode is the opposite of the dark look. The type is left unset here because it
        // depends on the kind: 1 uses view type 0, and 4 uses type 1 or, for the second look, type
        // 2. Another kind sets neither type nor data.
        const auto view = reportView(!dark, -1);
        if (kind == 1) {
            // Note the argument order of setData() on the next line: y comes before x, then the
            // classes. Swapping the two would mirror the scattergram without any compile error.
            view->setType(0);
            view->setData(result.DiffY, result.DiffX, result.DiffType);
        } else if (kind == 4) {
            view->setType(secondBasoLook ? 2 : 1);
            // The two coordinate vectors may differ in length. The class vector is sized to the
            // shorter one, and the index check below uses the same bound.
            const int count = std::min(result.BasoX.size(), result.BasoY.size());
            // BASO cells carry no class of their own. All start as class 3, drawn cyan, and the
            // highlighted ones become class 4, drawn red.
            QVector<double> classes(count, 3.0);
            // Indices outside the series are skipped. With scatteredResult(), which has 2000
            // cells, the entries 2000 and -3 fall away while 1999, the last cell, is still
            // highlighted.
            for (int index : result.BasoColor) {
                if (index >= 0 && index < count)
                    classes[index] = 4.0;
            }
            view->setData(result.BasoY, result.BasoX, classes);
        }
        view->updateView();
        image = view->grabImage(QSize(180, 150));
    }
    // The fixed 32-bit format matches the conversion that reportPictureIsTheViewsPicture applies
    // to the painted picture, so both sides are compared in the same format.
    return scattergramCanvas(image, labels, dark, fill).toImage().convertToFormat(QImage::Format_RGB32);
}

// A five-part result's scattergrams as an analyzer sends them: 2000 cells of
// five classes in clusters over the channel range, some on the axes (channel
// 0), some beyond the y caps, some with fractional channels; a few BASO cells
// highlighted.
SampleResultData scatteredResult(quint32 seed)
{
    // A fixed seed makes the sequence repeatable: a row that fails can be run again with exactly
    // the same cells.
    QRandomGenerator random(seed);
    SampleResultData result;
    for (int k = 0; k < 2000; ++k) {
        // Clusters run from 0 to 4 and decide both the place and the class. Cluster 2, for
        // example, is centred at x = 40 + 2 * 45 = 130 and y = 30 + 2 * 50 = 130, and its cells
        // spread 20 to each side in x and 30 in y.
        const int cluster = random.bounded(5);
        const double x = std::clamp(40.0 + cluster * 45 + random.bounded(40.0) - 20, 0.0, 300.0);
        // The top cluster is centred at y = 230 and reaches almost 260, so some of its cells pass
        // the 255 cap that the view applies for type 0.
        const double y = std::clamp(30.0 + cluster * 50 + random.bounded(60.0) - 30, 0.0, 300.0);
        const bool edge = k % 97 == 0;
        // The conditions are tried in order. Cell 97 is an edge cell and gets 0, cell 3 keeps its
        // fraction plus 0.37, and cell 4 is rounded to a whole channel. Fractions matter because
        // the two ways of drawing must place them on the same pixel.
        result.DiffX << (edge ? 0.0 : k % 3 == 0 ? x + 0.37 : std::round(x));
        result.DiffY << (k % 89 == 0 ? 0.0 : std::round(y));
        // Every fiftieth cell gets class 0, which is outside the classes 1 to 4 that have their
        // own colours and is drawn magenta like class 5.
        result.DiffType << (k % 50 == 0 ? 0.0 : cluster + 1.0);
        result.BasoX << (edge ? 0.0 : std::round(x));
        // Halving y puts the BASO cells below 130, around the 120 cap of view type 1. Every
        // sixty-first cell is set to 280, which is above the caps of both type 1 and type 2.
        result.BasoY << (k % 61 == 0 ? 280.0 : std::round(y * 0.5));
    }
    // The last two entries are outside the 2000 cells on purpose: 2000 is one past the end and -3
    // is negative. Both must be ignored by the drawing code and by glReportPicture().
    result.BasoColor = {5, 17, 300, 1999, 2000, -3};
    return result;
}

// The pixels in which two pictures of one size differ.
int differingPixels(const QImage &a, const QImage &b)
{
    // The loops use the size of the first picture for both, so a caller has to compare the sizes
    // before it calls this.
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x)
            count += (a.pixel(x, y) & 0xffffff) != (b.pixel(x, y) & 0xffffff) ? 1 : 0;
    }
    return count;
}

// Collects the debug messages written while it lives.
class DebugLog
{
public:
    // Installing the handler replaces the one in place, so messages of all levels go into the list
    // and not to the previous handler until the object is destroyed.
    DebugLog()
    {
        // The list is shared by all instances, so it is emptied first. Otherwise the second log in
        // brokenShaderIsLogged would still hold the errors of the first one and its check for an
        // empty text would fail.
        s_lines.clear();
        m_previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext &, const QString &text) { s_lines << text; });
    }
    // Puts back the handler that was active before. Since construction and destruction must nest,
    // the log belongs in a block of its own.
    ~DebugLog() { qInstallMessageHandler(m_previous); }
    QString text() const { return s_lines.join(QLatin1Char('\n')); }

private:
    // Static because Qt takes a plain function pointer as message handler. Only a lambda without
    // captures converts to one, and such a lambda cannot reach an instance. The consequence is
    // that two logs must not be alive at the same time.
    static QStringList s_lines;
    QtMessageHandler m_previous = nullptr;
};
QStringList DebugLog::s_lines;

// A point cloud that draws with a program built from other shader files.
class CloudWithShader : public PointCloud
{
public:
    // The program is put into the base class member as soon as the base has been constructed,
    // before initialize() is called. Compiling shaders needs a current OpenGL context, so one must
    // be current when this object is created.
    CloudWithShader(const QString &vertexFile, const QString &fragmentFile)
    {
        m_shader = std::make_unique<ShaderProgram>(vertexFile, fragmentFile);
    }
};

// The environment marker under which this program runs its checks without
// OpenGL (see withoutOpenGl).
const char *const NoOpenGlMarker = "CORVANE_CHARTS_WITHOUT_OPENGL";

} // namespace

// Qt Test finds the private slots through the meta-object and runs them in the order of
// declaration. The class has no data members, so the tests pass nothing to each other through it.
// A new table slot must be named exactly like its test plus _data, or the test runs without rows.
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

    void pointColours_data();
    void pointColours();
    void cameraByType_data();
    void cameraByType();
    void scattergramPoints_data();
    void scattergramPoints();
    void grabbedPicture_data();
    void grabbedPicture();
    void printModeIsBlackOnWhite();
    void clearLeavesTheAxes();
    void titlesAndTitleColour();
    void viewKeepsItsGeometryOnScreen();
    void brokenShaderIsLogged();
    void withoutOpenGl();
    void reportPictureIsTheViewsPicture_data();
    void reportPictureIsTheViewsPicture();

    void storedPicture();
    void darkPictureIgnoresStoredPicture();
    void basoHighlight();
    void unknownKindIsEmptyScattergram();
    void rightLabelsStayOnTheCanvas_data();
    void rightLabelsStayOnTheCanvas();

    void utilities_data();
    void utilities();
    void utilityFiles();
    void curvePeaks();

    void ljWorkedExample();
    void ljPointRule_data();
    void ljPointRule();
    void ljWindowAndLines();
    void ljLook();
};

void TestCharts::initTestCase()
{
    // initTestCase runs once before the first test, also in the child process that withoutOpenGl
    // starts for a single test. The shader files are addressed by ":/" paths, which Qt looks up in
    // its resource system.
    initCorvaneResources();
}

void TestCharts::histogramAxis_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("xMaximum");
    // Counts all ticks, with or without text, whereas the labels column lists only those with
    // text. The RBC row shows why both are needed: 10 ticks but 5 labels, the last one at 200 on
    // an axis that ends at 250.
    QTest::addColumn<int>("tickCount");
    QTest::addColumn<QStringList>("labels");
    // Positions of the dashed lines before any result is set. histogramCurve checks how setData()
    // moves them to the limits in the record.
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
    // Stops the test before a null ticker is used, here and inside shownTickLabels().
    QVERIFY(ticker);
    QCOMPARE(ticker->ticks().size(), tickCount);
    // firstKey() may not be called on an empty map; the size comparison above has already ended
    // the test in that case.
    QCOMPARE(ticker->ticks().firstKey(), 0.0);
    QCOMPARE(shownTickLabels(plot), labels);
    QCOMPARE(lineXs(plot), startLines);
    // The labels are found by object name, so these strings must match the names in the widget
    // letter for letter. A renamed label makes findChild() return null and the test crash.
    QCOMPARE(item.findChild<QLabel *>("yLable")->text(), title);
    QCOMPARE(item.findChild<QLabel *>("xLable")->text(), QString("fL"));
}

void TestCharts::histogramScale_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<double>("scale");

    // The rows stand on both sides of each limit. For type 0 a value from 0.5 gives the full
    // height, from 0.1 a tenth, and below that a flat curve; a limit itself belongs to the higher
    // step. The limits are 0.5 and 0.01 for type 1, and 10 and 1 for type 2.
    QTest::newRow("WBC 0.5") << 0 << 0.5 << true << 1.0;
    QTest::newRow("WBC 0.49") << 0 << 0.49 << true << 0.1;
    QTest::newRow("WBC 0.1") << 0 << 0.1 << true << 0.1;
    QTest::newRow("WBC 0.09") << 0 << 0.09 << true << 0.0;
    // A value that is not valid gives 0 however large it is; 8.0 alone would give the full height.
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

    // Element k is drawn at x = k + 1, so these three counts stand at 1, 2 and 3. The top of the y
    // axis is 1.3 times the highest count: 1.3 x 10 = 13.
    const QVector<double> counts {2, 10, 4};
    QTest::newRow("WBC full height") << 0 << 5.0 << true << counts << QVector<QPointF> {{1, 2}, {2, 10}, {3, 4}} << 13.0
                                     << QList<double> {90, 180, 250, 350};
    // 0.3 lies between 0.1 and 0.5, so the curve shrinks to a tenth while the axis still ends at
    // 13. The axis follows the counts before scaling; if it followed the scaled ones, a low result
    // would look as high as a normal one.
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
    // A yUpper of -1 marks a row in which the y range must stay as it was. With no counts the
    // extra point at channel 0 is left out too.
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

    // All three parameters get the same value and all three charts the same counts, so one body
    // serves each type and the type under test decides which of them is read.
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
    // Taken before setData() because the row with empty counts expects exactly this range
    // afterwards.
    const QCPRange before = item.plot()->yAxis->range();
    item.setData(result);
    QCOMPARE(item.plot()->graphCount(), 1);
    const QVector<QPointF> drawn = graphPoints(item.plot()->graph(0));
    // A different size ends the test here, so the loop below cannot read past the end of the drawn
    // points.
    QCOMPARE(drawn.size(), points.size());
    for (int i = 0; i < points.size(); ++i) {
        QCOMPARE(drawn.at(i).x(), points.at(i).x());
        // qFuzzyCompare works relative to the size of the numbers and is of no use around 0, so 1
        // is added to both sides. The small PLT start value of 0.000001 is still told apart from
        // 0, because the tolerance is about 1e-12.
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
    // The record's own WBC of 8.0 would give the full height, so any lower curve below can only
    // come from the second argument of setData().
    SampleResultData result = resultWith(8.0, 4.0, 200.0);
    result.WbcChart = {10, 20};
    ChartDisplayItem item;
    item.setType(ChartDisplayItem::TYPE_WBC, false);
    // The second argument is a parameter value, not the factor itself. 0.2 lies between 0.1 and
    // 0.5 and gives the factor 0.1, so the counts 10 and 20 are drawn as 1 and 2.
    item.setData(result, 0.2);
    QCOMPARE(graphPoints(item.plot()->graph(0)), (QVector<QPointF> {{1, 1}, {2, 2}}));
    // An explicit 0.0 is a real value that flattens the curve. It must not be taken as "not
    // given", which would fall back to the record and draw the full height.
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
    // Channels below the minimum keep their points but with height 0, so three points remain for
    // the channels 3, 4 and 20. The y axis does not shrink below 10, which the next row shows as
    // well.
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
    // An empty list adds no graph at all, not an empty one.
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
    // setCurve() adds a graph with each call, unlike setData(), which replaces the one it drew.
    // Callers that want a fresh plot have to reset the item first.
    QCOMPARE(item.plot()->graphCount(), 2);
    QCOMPARE(item.plot()->graph(1)->brush().style(), Qt::NoBrush);
}

void TestCharts::countedCurveTitle_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("xMaximum");
    QTest::addColumn<QString>("style");

    // Only the combination of type 0 and an x maximum of 280 turns the title red. The other rows
    // change one of the two and expect white.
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
    // The values themselves do not matter here; the title colour is a side effect of calling
    // setCurve() with this x maximum.
    item.setCurve({60, 61}, 50, xMaximum, true);
    QCOMPARE(item.findChild<QLabel *>("yLable")->styleSheet(), style);
}

void TestCharts::smoothMean()
{
    // One pass replaces each element by the mean of itself and its right neighbour, with 0 taken
    // beyond the end: (4 + 2) / 2 = 3 and (2 + 0) / 2 = 1.
    QCOMPARE(ChartDisplayItem::smoothMean({4, 2}, 1, 0), (QVector<double> {3, 1}));
    // The second pass works on the result of the first: (3 + 1) / 2 = 2 and (1 + 0) / 2 = 0.5. The
    // total shrinks with each pass because the last element loses half of its value.
    QCOMPARE(ChartDisplayItem::smoothMean({4, 2}, 2, 0), (QVector<double> {2, 0.5}));
    // At least one pass, at most 31.
    QCOMPARE(ChartDisplayItem::smoothMean({4, 2}, 0, 0), (QVector<double> {3, 1}));
    // A single element is halved by each pass. Of the 40 passes asked for only 31 are made, so
    // 2^30 becomes 2^30 / 2^31 = 0.5. The divisor is unsigned because 1 << 31 does not fit a
    // signed int.
    QCOMPARE(ChartDisplayItem::smoothMean({1 << 30}, 40, 0), (QVector<double> {double(1 << 30) / (1u << 31)}));
    QCOMPARE(ChartDisplayItem::smoothMean({}, 2, 0), QVector<double>());
}

void TestCharts::resetAndPictureMode()
{
    ChartDisplayItem item;
    item.setType(ChartDisplayItem::TYPE_WBC, false);
    item.resize(300, 200);
    // isVisible() is true only when the parents are shown as well, so the checks below would be
    // meaningless on an item that was never shown.
    item.show();
    QVERIFY(QTest::qWaitForWindowExposed(&item));
    auto *picture = item.findChild<DrawImgWgt *>("drawPixWgt");
    auto *plotArea = item.findChild<QWidget *>("bottomWgt");
    auto *title = item.findChild<QWidget *>("widget_2");
    QVERIFY(!picture->isVisible());
    QVERIFY(plotArea->isVisible());

    // A curve and limit lines are set first so that reset() has something to remove at the end.
    SampleResultData result = resultWith(5, 4, 200);
    result.WbcChart = {1, 5, 2};
    result.WbcLd = 50;
    result.WbcUd = 300;
    item.setData(result);
    QImage image(10, 10, QImage::Format_RGB32);
    image.fill(Qt::red);
    item.setImage(image);
    QVERIFY(!picture->isVisible()); // handing a picture over changes nothing shown
    // Showing the picture hides both the plot area and the title row; the two states exclude each
    // other, and reset() switches back.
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
    // After reset() either no line item is left or its two points coincide; lineXs() treats both
    // cases as no line.
    QVERIFY(lineXs(item.plot()).isEmpty());
}

void TestCharts::pixmapOfItemNeverShown()
{
    ChartDisplayItem item;
    item.setType(ChartDisplayItem::TYPE_RBC, false);
    SampleResultData result = resultWith(5, 4, 200);
    // A plateau from index 60 to 119 and zeros elsewhere give the curve a wide filled body, which
    // helps an exact colour match. The RBC value of 4 lies above 0.5, so the plateau is drawn at
    // full height.
    result.RbcChart = QVector<double>(250, 0.0);
    for (int k = 60; k < 120; ++k)
        result.RbcChart[k] = 100;
    item.setData(result);
    // The item has never been shown, so toPixmap() has to bring the plot to the requested size by
    // itself instead of relying on a layout made on screen.
    const QPixmap pixmap = item.toPixmap(QSize(180, 100));
    QCOMPARE(pixmap.size(), QSize(180, 100));
    const QImage image = pixmap.toImage();
    QVERIFY(hasColour(image, QColor(28, 32, 43)));
    QVERIFY(hasColour(image, QColor(255, 65, 93)));
}

void TestCharts::monochromeLook()
{
    ChartDisplayItem item;
    // The second argument selects the monochrome look. It concerns pen, brush, axis and tick
    // labels as well as the background, which is why both the plot's properties and the finished
    // pixels are checked.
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
    // Without a picture the widget paints only the dark background.
    QCOMPARE(widget.grab().toImage().pixelColor(20, 15), QColor(28, 32, 43));
    widget.setImage(image);
    const QImage painted = widget.grab().toImage();
    // Stretched over the whole widget, ignoring the picture's proportions.
    QCOMPARE(painted.pixelColor(0, 0), QColor(0, 200, 0));
    QCOMPARE(painted.pixelColor(39, 29), QColor(0, 200, 0));
}

void TestCharts::pointColours_data()
{
    QTest::addColumn<float>("cls");
    QTest::addColumn<bool>("raise");
    QTest::addColumn<bool>("monochrome");
    QTest::addColumn<float>("z");
    QTest::addColumn<QVector3D>("colour");

    // Classes 1 to 4 have their own colours and stay at z 150 even though raising is on. Any other
    // class, including a fraction such as 2.5, is magenta.
    QTest::newRow("1 blue") << 1.0f << true << false << 150.0f << QVector3D(0, 0, 0.8f);
    QTest::newRow("2 green") << 2.0f << true << false << 150.0f << QVector3D(0, 0.8f, 0);
    QTest::newRow("3 cyan") << 3.0f << true << false << 150.0f << QVector3D(0, 0.8f, 0.8f);
    QTest::newRow("4 red") << 4.0f << true << false << 150.0f << QVector3D(0.8f, 0, 0);
    QTest::newRow("0 magenta") << 0.0f << false << false << 150.0f << QVector3D(0.8f, 0, 0.8f);
    QTest::newRow("2.5 magenta") << 2.5f << false << false << 150.0f << QVector3D(0.8f, 0, 0.8f);
    // Raising adds 1 to z and applies only to points outside the classes 1 to 4. A higher z is
    // nearer to the camera, which looks down from z 900.
    QTest::newRow("5 raised") << 5.0f << true << false << 151.0f << QVector3D(0.8f, 0, 0.8f);
    QTest::newRow("monochrome 4") << 4.0f << true << true << 150.0f << QVector3D(0, 0, 0);
    // In monochrome the raise flag has no effect, so class 5 stays at 150.
    QTest::newRow("monochrome 5 not raised") << 5.0f << true << true << 150.0f << QVector3D(0, 0, 0);
}

void TestCharts::pointColours()
{
    QFETCH(float, cls);
    QFETCH(bool, raise);
    QFETCH(bool, monochrome);
    QFETCH(float, z);
    QFETCH(QVector3D, colour);

    PointCloud cloud;
    cloud.setMonochrome(monochrome);
    cloud.setData({QVector4D(10, 20, 150, cls)}, raise);
    // One point takes six floats, x, y, z and then red, green and blue. They are computed in
    // setData(), so no OpenGL context is needed to read them.
    QCOMPARE(cloud.vertices(), (QVector<float> {10, 20, z, colour.x(), colour.y(), colour.z()}));
    // New data replaces the old, so an empty list must leave no vertices behind.
    cloud.setData({}, raise);
    QVERIFY(cloud.vertices().isEmpty());
}

void TestCharts::cameraByType_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QVector2D>("centre");
    QTest::addColumn<float>("fieldOfView");
    // Widens the picture's proportions. In each row it equals the centre's x divided by its y: 150
    // / 60 = 2.5 for type 1 and 150 / 127.5 = 1.176 for type 2.
    QTest::addColumn<float>("factor");

    QTest::newRow("not set") << -1 << QVector2D(150, 150) << 20.0f << 1.0f;
    QTest::newRow("0 DIFF") << 0 << QVector2D(127.5, 127.5) << 17.0f << 1.0f;
    // Seen from z 900, points at z 0 are visible up to 900 x tan(4 degrees) = 62.9 above and below
    // the centre. Around y = 60 that covers about -3 to 123, so a point capped at 120 is just
    // inside the picture.
    QTest::newRow("1 BASO") << 1 << QVector2D(150, 60) << 8.0f << 2.5f;
    QTest::newRow("2 BASO of QC") << 2 << QVector2D(150, 127.5) << 17.0f << 1.1764706f;
    QTest::newRow("3") << 3 << QVector2D(127.5, 127.5) << 17.0f << 1.0f;
}

void TestCharts::cameraByType()
{
    QFETCH(int, type);
    QFETCH(QVector2D, centre);
    QFETCH(float, fieldOfView);
    QFETCH(float, factor);

    Scattergram_view view;
    // The viewport is set before the type, as reportView() does too, and the projection checked
    // below depends on its proportions.
    view.setViewport(-10, 30, 170, 105);
    if (type >= 0)
        view.setScatterType(type);
    QCOMPARE(view.scatterType(), type);
    QCOMPARE(view.camera()->eye(), QVector3D(centre, 900));
    QCOMPARE(view.camera()->center(), QVector3D(centre, 150));
    QCOMPARE(view.camera()->up(), QVector3D(0, 1, 0));
    QCOMPARE(view.fieldOfView(), fieldOfView);
    QMatrix4x4 view0;
    view0.lookAt(QVector3D(centre, 900), QVector3D(centre, 150), QVector3D(0, 1, 0));
    QCOMPARE(view.camera()->viewMatrix(), view0);
    // Without a type only the camera and the angle are compared. For type 1 the expected aspect is
    // 170 / 105 x 2.5, about 4.05; near and far planes are 1 and 2000.
    if (type >= 0) {
        // The stored viewport, not the widget's size, sets the aspect.
        QMatrix4x4 projection;
        projection.perspective(fieldOfView, 170.0f / 105.0f * factor, 1, 2000);
        QCOMPARE(view.projection(), projection);
    }
}

void TestCharts::scattergramPoints_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QVector<double>>("y");
    QTest::addColumn<QVector<double>>("x");
    QTest::addColumn<QVector<double>>("classes");
    QTest::addColumn<QVector<float>>("vertices");

    // Each cell tests one rule: y = 300 is above every cap, y = 10 is below 15, and class 5 is
    // outside the four coloured classes. The x of 300 is not capped.
    const QVector<double> y {300, 10, 60};
    const QVector<double> x {300, 100, 200};
    const QVector<double> classes {2, 3, 5};
    QTest::newRow("type 1: cap 120, class 1 below 15")
        << 1 << y << x << classes
        << QVector<float> {300, 120, 0, 0, 0.8f, 0, 100, 10, 0, 0, 0, 0.8f, 200, 60, 0, 0.8f, 0, 0.8f};
    QTest::newRow("type 2: cap 255, class 1 below 15")
        << 2 << y << x << classes
        << QVector<float> {300, 255, 0, 0, 0.8f, 0, 100, 10, 0, 0, 0, 0.8f, 200, 60, 0, 0.8f, 0, 0.8f};
    QTest::newRow("type 0 keeps classes")
        << 0 << y << x << classes
        << QVector<float> {300, 255, 0, 0, 0.8f, 0, 100, 10, 0, 0, 0.8f, 0.8f, 200, 60, 0, 0.8f, 0, 0.8f};
    // Only in this type does the class 5 point get z = 1 instead of 0, so it is drawn in front of
    // the others.
    QTest::newRow("type 3 raises other classes")
        << 3 << y << x << classes
        << QVector<float> {300, 255, 0, 0, 0.8f, 0, 100, 10, 0, 0, 0.8f, 0.8f, 200, 60, 1, 0.8f, 0, 0.8f};
    QTest::newRow("type not set: as 0") << -1 << QVector<double> {20} << QVector<double> {5} << QVector<double> {4}
                                        << QVector<float> {5, 20, 0, 0.8f, 0, 0};
    // The vectors hold 10, 8 and 9 entries, and only 8 points can be complete. The empty vertex
    // list tells the test to check only the number of floats, 8 x 6 = 48.
    QTest::newRow("shortest vector") << 0 << QVector<double>(10, 50.0) << QVector<double>(8, 40.0)
                                     << QVector<double>(9, 1.0) << QVector<float>();
}

void TestCharts::scattergramPoints()
{
    QFETCH(int, type);
    QFETCH(QVector<double>, y);
    QFETCH(QVector<double>, x);
    QFETCH(QVector<double>, classes);
    QFETCH(QVector<float>, vertices);

    // Vertices can be read without updateView() or a grab, because setData() fills them at once.
    const auto view = reportView(false, type);
    view->setData(y, x, classes);
    const QVector<float> &drawn = view->glView()->cloud()->vertices();
    if (vertices.isEmpty())
        QCOMPARE(drawn.size(), 8 * 6);
    else
        QCOMPARE(drawn, vertices);
}

void TestCharts::grabbedPicture_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QList<QColor>>("present");
    QTest::addColumn<QList<QColor>>("absent");

    // y 300 lies above type 1's view unless capped at 120.
    QTest::newRow("type 1") << 1 << QList<QColor> {Blue, Green, Magenta} << QList<QColor> {Cyan, Red};
    // The cell at y = 10 keeps its class 3 and is cyan here, whereas in type 1 it becomes class 1
    // and is blue. This is why cyan and blue change places between the two rows.
    QTest::newRow("type 0") << 0 << QList<QColor> {Cyan, Green, Magenta} << QList<QColor> {Blue, Red};
}

void TestCharts::grabbedPicture()
{
    QFETCH(int, type);
    QFETCH(QList<QColor>, present);
    QFETCH(QList<QColor>, absent);

    const auto view = reportView(false, type);
    view->setData({300, 10, 60}, {150, 100, 200}, {2, 3, 5});
    view->updateView();
    const QImage image = view->grabImage(QSize(180, 150));
    QCOMPARE(image.size(), QSize(180, 150));
    // Grabbing must work off screen and must not make the view appear as a window.
    QVERIFY(!view->isVisible());
    for (const QColor &colour : present)
        QVERIFY2(hasColour(image, colour), qPrintable(colour.name()));
    for (const QColor &colour : absent)
        QVERIFY2(!hasColour(image, colour), qPrintable(colour.name()));
    QVERIFY(hasColour(image, Dark));
}

void TestCharts::printModeIsBlackOnWhite()
{
    const auto view = reportView(true, 0);
    view->setData({100, 10, 60}, {150, 100, 200}, {2, 3, 4});
    const QImage image = view->grabImage(QSize(180, 150));
    QCOMPARE(image.size(), QSize(180, 150));
    QVERIFY(hasColour(image, Qt::black));
    // The white axes vanish on the white background.
    QCOMPARE(otherColours(image, {Qt::black, Qt::white}), QSet<QRgb>());
}

void TestCharts::clearLeavesTheAxes()
{
    const auto view = reportView(false, 0);
    view->setData({100, 120}, {150, 100}, {2, 4});
    // Shows that the point really was in the picture; without this, the absence of colours after
    // clear() would prove nothing.
    QVERIFY(hasColour(view->grabImage(QSize(180, 150)), Green));
    view->clear();
    view->updateView();
    const QImage image = view->grabImage(QSize(180, 150));
    for (const QColor &colour : {Blue, Green, Cyan, Red, Magenta})
        QVERIFY(!hasColour(image, colour));
    // The axes: white lines on the dark background.
    QCOMPARE(otherColours(image, {Dark}).size(), 1);
}

void TestCharts::titlesAndTitleColour()
{
    Scattergram2DView view(nullptr);
    auto *title = view.findChild<QLabel *>("titleLabel");
    // These are the labels before setTitles() has been called; the text and the dynamic property
    // come from the view itself.
    QCOMPARE(view.findChild<QLabel *>("xLabel")->text(), QString("MAS"));
    QCOMPARE(view.findChild<QLabel *>("yLabel")->property("lbStyle").toString(), QString("plot_label"));
    view.setTitles("X", "Y", "BASO");
    QCOMPARE(view.findChild<QLabel *>("xLabel")->text(), QString("X"));
    QCOMPARE(view.findChild<QLabel *>("yLabel")->text(), QString("Y"));
    QCOMPARE(title->text(), QString("BASO"));
    // The title colour follows the type and is set again on each change: type 2 gives red, and
    // going back to type 1 must restore white.
    view.setType(2);
    QCOMPARE(title->styleSheet(), QString("color:#ff0000"));
    view.setType(1);
    QCOMPARE(title->styleSheet(), QString("color:#ffffff"));
}

void TestCharts::viewKeepsItsGeometryOnScreen()
{
    // As the result panel holds it: a laid-out frame whose GL view sits at
    // its stored geometry, overlapping the labels.
    QWidget panel;
    // Layout and view belong to the panel and are deleted with it, so the raw pointers need no
    // delete.
    auto *layout = new QVBoxLayout(&panel);
    auto *view = new Scattergram2DView(&panel);
    layout->addWidget(view);
    panel.resize(180, 150);
    view->setTitles("MAS", "LAS", "DIFF");
    view->setViewport(-10, 30, 170, 105);
    view->setData({100, 120}, {150, 100}, {2, 4});
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    // Layouts are applied through events, so the geometry is polled until it settles. The layout
    // must not take over the inner view, which keeps its stored place even at the negative x of
    // -10.
    QTRY_COMPARE(view->glView()->geometry(), QRect(-10, 30, 170, 105));
    QVERIFY(view->glView()->isValid());
    panel.resize(200, 170);
    QTRY_COMPARE(view->glView()->geometry(), QRect(-10, 30, 170, 105));
    const QImage image = view->glView()->grabFramebuffer();
    // grabFramebuffer() returns device pixels, so this comparison expects a screen scale factor of
    // 1.
    QCOMPARE(image.size(), QSize(170, 105));
    QVERIFY(hasColour(image, Green));
    QVERIFY(hasColour(image, Red));
}

void TestCharts::brokenShaderIsLogged()
{
    QTemporaryDir dir;
    const QString broken = dir.filePath("broken.vert");
    QFile file(broken);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The comma between aPos and 1.0 is left out on purpose. This is a syntax error, so the vertex
    // shader fails to compile while the file itself is found and read.
    file.write("attribute vec3 aPos;\nvoid main() { gl_Position = vec4(aPos 1.0); }\n");
    file.close();

    // No widget is involved here, so the test makes its own context. The offscreen surface gets
    // the same format so that the context can be made current on it.
    QOpenGLContext context;
    QVERIFY(context.create());
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    QVERIFY(context.makeCurrent(&surface));
    {
        // Created before the cloud, because the compile messages are written while its program is
        // being built.
        DebugLog log;
        Camera camera(QVector3D(0, 0, 900), QVector3D(0, 0, 150), QVector3D(0, 1, 0));
        // Gives the draw call below a complete framebuffer to draw into.
        QOpenGLFramebufferObject target(64, 64);
        target.bind();
        CloudWithShader cloud(broken, QStringLiteral(":/resource/opengl/fragment.frag"));
        cloud.initialize();
        cloud.setData({QVector4D(0, 0, 0, 2)}, false);
        // Drawing with a program that failed to link must come back without a crash; the picture
        // is not looked at.
        cloud.draw(&camera, QMatrix4x4());
        target.release();
        QVERIFY2(log.text().contains("vertex compile error!"), qPrintable(log.text()));
        QVERIFY(log.text().contains("shaderProgram link error!"));
        // The fragment shader is the regular one, so an error reported for it would mean that the
        // messages are mixed up between the two stages.
        QVERIFY(!log.text().contains("fragment compile error!"));
    }
    {
        // The shipped shaders compile and link.
        DebugLog log;
        // Both programs share the vertex shader and differ only in the fragment shader: one for
        // the points, one for the axes. The program is built in the constructor, so isLinked() can
        // be asked right away.
        ShaderProgram points(
            QStringLiteral(":/resource/opengl/vertex.vert"), QStringLiteral(":/resource/opengl/fragment.frag"));
        ShaderProgram axes(
            QStringLiteral(":/resource/opengl/vertex.vert"), QStringLiteral(":/resource/opengl/fragmentzuobiao.frag"));
        QVERIFY(points.isLinked());
        QVERIFY(axes.isLinked());
        QCOMPARE(log.text(), QString());
    }
    // Released only after both blocks have ended, since the cloud, the programs and the
    // framebuffer object need the current context to free what they hold.
    context.doneCurrent();
}

void TestCharts::withoutOpenGl()
{
    // This branch runs in the child process. It checks that a missing OpenGL leads to empty
    // results instead of a crash, and that the report pictures do not depend on it.
    if (qEnvironmentVariableIsSet(NoOpenGlMarker)) {
        // In the child started below, where the platform offers no OpenGL.
        const auto view = reportView(false, 0);
        view->setData({100}, {150}, {2});
        view->updateView();
        QVERIFY(view->grabImage(QSize(180, 150)).isNull());
        // On screen the view stays empty.
        Scattergram2DView shown(nullptr);
        shown.setData({100}, {150}, {2});
        shown.show();
        QVERIFY(QTest::qWaitForWindowExposed(&shown));
        shown.updateView();
        // Lets the pending paint events run, so a crash while painting without OpenGL would happen
        // inside this test.
        QCoreApplication::processEvents();
        QVERIFY(!shown.glView()->isValid());
        SampleResultData result;
        result.DiffX = {150};
        result.DiffY = {100};
        result.DiffType = {2};
        // The report pictures need no OpenGL: the point is there.
        const QImage light = scattergramPixmap(1, result, {"LAS", "MAS", "DIFF"}, false, false).toImage();
        QCOMPARE(light.size(), QSize(180, 150));
        // The cell at x = 150, y = 100 lands on pixel (100, 90) of the 180 x 150 canvas. The same
        // pixel is black in the light look and green, the colour of class 2, in the dark one.
        QCOMPARE(light.pixelColor(100, 90), QColor(Qt::black));
        const QImage dark = scattergramPixmapDark(1, result, {"LAS", "MAS", "DIFF"}, false).toImage();
        QCOMPARE(dark.pixelColor(100, 90), Green);
        QVERIFY(hasColour(dark, Dark));
        QVERIFY(hasColour(dark, Qt::white));
        // The child has to stop here. Otherwise it would start another child, and so on without
        // end.
        return;
    }
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(NoOpenGlMarker, "1");
    // Tells Qt's xcb platform plugin to offer no OpenGL integration. It must be in the environment
    // before the application object is created, which is why a new process is needed.
    environment.insert("QT_XCB_GL_INTEGRATION", "none");
    child.setProcessEnvironment(environment);
    // Both output channels are merged so that a failure in the child can be shown as one text in
    // the parent's message.
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The argument limits the child to this one test function.
    child.start(QCoreApplication::applicationFilePath(), {"withoutOpenGl"});
    QVERIFY(child.waitForFinished(120000));
    const QString output = QString::fromLocal8Bit(child.readAll());
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, qPrintable(output));
    // An exit code of 0 also results when a test is skipped, so the PASS line itself is required.
    // It contains class and function name and must be changed when either is renamed.
    QVERIFY2(output.contains("PASS   : TestCharts::withoutOpenGl()"), qPrintable(output));
}

void TestCharts::reportPictureIsTheViewsPicture_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("secondBasoLook");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<bool>("darkCanvas");
    QTest::addColumn<quint32>("seed");
    // Gives three pictures in two looks, six rows. A picture keeps its seed in both looks, so
    // light and dark show the same cells.
    for (const bool dark : {false, true}) {
        const char *look = dark ? "dark" : "light";
        // The suffix u matters: the type of each value must match its column, and the seed column
        // is declared as quint32.
        QTest::addRow("DIFF %s", look) << 1 << false << dark << false << 7u;
        QTest::addRow("BASO %s", look) << 4 << false << dark << false << 8u;
        QTest::addRow("BASO second look %s", look) << 4 << true << dark << false << 9u;
    }
    // With darkCanvas set, the picture comes from scattergramPixmapDark() and the reference is put
    // on a black canvas instead of a white one.
    QTest::addRow("DIFF for the LIS") << 1 << false << true << true << 11u;
    QTest::addRow("BASO for the LIS") << 4 << true << true << true << 12u;
}

// The report pictures are painted without OpenGL; side by side with the
// picture the OpenGL view draws of the same points they are the same, point
// for point, in both looks.
void TestCharts::reportPictureIsTheViewsPicture()
{
    QFETCH(int, kind);
    QFETCH(bool, secondBasoLook);
    QFETCH(bool, dark);
    QFETCH(bool, darkCanvas);
    QFETCH(quint32, seed);
    const SampleResultData result = scatteredResult(seed);
    const QStringList labels {"LAS", "MAS", kind == 4 ? "BASO" : "DIFF"};

    const QImage painted = (darkCanvas ? scattergramPixmapDark(kind, result, labels, secondBasoLook)
                                       : scattergramPixmap(kind, result, labels, secondBasoLook, dark))
                               .toImage()
                               .convertToFormat(QImage::Format_RGB32);
    // The reference goes through the OpenGL view and then gets the same labels and look. The
    // result and the labels are the same objects as above, so only the way of drawing differs.
    const QImage drawn
        = glReportPicture(kind, result, labels, secondBasoLook, dark, darkCanvas ? Qt::black : Qt::white);
    QCOMPARE(painted.size(), QSize(180, 150));
    // Has to come before differingPixels(), which reads both pictures with the size of the first.
    QCOMPARE(drawn.size(), painted.size());
    // The view's picture holds the points, so the comparison means something.
    int points = 0;
    for (const QColor &colour : dark ? QList<QColor> {Blue, Green, Cyan, Red, Magenta} : QList<QColor> {Qt::black})
        points += pixelsOf(drawn, colour).size();
    QVERIFY(points > 500);
    // Another OpenGL driver may round a point on a pixel edge the other way.
    const int differing = differingPixels(painted, drawn);
    // Allows 180 x 150 / 500 = 54 differing pixels out of 27000. The number found is printed when
    // the limit is passed.
    QVERIFY2(differing <= painted.width() * painted.height() / 500, qPrintable(QString::number(differing)));
}

void TestCharts::storedPicture()
{
    // The odd size of 20 x 10 shows which path was taken: a picture drawn from the cells would be
    // 180 x 150.
    QImage stored(20, 10, QImage::Format_RGB32);
    stored.fill(Dark);
    stored.setPixelColor(3, 4, QColor(0, 204, 0));
    SampleResultData result;
    result.DiffChartPix = imageToBase64(stored);
    // The result also has a cell to draw, so the test shows that the stored picture wins over the
    // data.
    result.DiffX = {150};
    result.DiffY = {100};
    result.DiffType = {2};

    const QImage light = scattergramPixmap(1, result, {"LAS", "MAS", "DIFF"}, false, false).toImage();
    QCOMPARE(light.size(), QSize(20, 10));
    // In the light look the dark background of the stored picture turns white and the green pixel
    // black. The size stays as stored and no labels are added.
    QCOMPARE(light.pixelColor(0, 0), QColor(Qt::white));
    QCOMPARE(light.pixelColor(3, 4), QColor(Qt::black));
    QCOMPARE(pixelsOf(light, Qt::black).size(), 1); // no labels

    const QImage dark = scattergramPixmap(1, result, {"LAS", "MAS", "DIFF"}, false, true).toImage();
    // In the dark look the stored picture is handed back pixel for pixel.
    QCOMPARE(dark.convertToFormat(QImage::Format_RGB32), stored);

    // A stored BASO picture does not stand in for DIFF, nor the other way round.
    QCOMPARE(scattergramPixmap(4, result, {"LAS", "MAS", "BASO"}, false, false).size(), QSize(180, 150));
    // A stored text that is no picture gives a null picture.
    result.DiffChartPix = "not a picture";
    // A text that cannot be read does not fall back to drawing the cell at x = 150; the caller
    // gets a null pixmap and has to expect it.
    QVERIFY(scattergramPixmap(1, result, {}, false, false).isNull());
}

void TestCharts::darkPictureIgnoresStoredPicture()
{
    QImage stored(20, 10, QImage::Format_RGB32);
    // Yellow is neither a class colour nor part of the dark look, so a single yellow pixel would
    // show that the stored picture was used.
    stored.fill(Qt::yellow);
    SampleResultData result;
    result.DiffChartPix = imageToBase64(stored);
    result.DiffX = {150, 100};
    result.DiffY = {100, 120};
    result.DiffType = {2, 4};
    const QImage image = scattergramPixmapDark(1, result, {"LAS", "MAS", "DIFF"}, false).toImage();
    QCOMPARE(image.size(), QSize(180, 150));
    QVERIFY(!hasColour(image, Qt::yellow));
    QVERIFY(hasColour(image, Green));
    QVERIFY(hasColour(image, Red));
    QVERIFY(hasColour(image, Dark));
    QVERIFY(hasColour(image, Qt::white)); // labels
}

void TestCharts::basoHighlight()
{
    SampleResultData result;
    result.BasoX = {60, 150, 240};
    result.BasoY = {60, 60, 60};
    // Of three cells only index 2 is valid; 7 is past the end and -1 is negative. The cells share
    // y = 60 and differ in x, so red and cyan can be told apart by position.
    result.BasoColor = {2, 7, -1};
    const QImage image = scattergramPixmapDark(4, result, {"LAS", "MAS", "BASO"}, false).toImage();
    const QList<QPoint> red = pixelsOf(image, Red);
    const QList<QPoint> cyan = pixelsOf(image, Cyan);
    // The loops below would pass without comparing anything if one of the lists were empty.
    QVERIFY(!red.isEmpty());
    QVERIFY(!cyan.isEmpty());
    // Point 2 lies right of the other two.
    for (const QPoint &r : red) {
        for (const QPoint &c : cyan)
            QVERIFY(r.x() > c.x());
    }

    // With only invalid indices left no cell may be red.
    result.BasoColor = {7, -1};
    QVERIFY(!hasColour(scattergramPixmapDark(4, result, {}, false).toImage(), Red));
}

void TestCharts::unknownKindIsEmptyScattergram()
{
    SampleResultData result;
    result.DiffX = {150};
    result.DiffY = {100};
    result.DiffType = {2};
    // Kind 2 is neither 1 nor 4. The DIFF cell in the result must not be drawn in its place, but
    // canvas and labels are still there.
    const QImage light = scattergramPixmap(2, result, {"LAS", "MAS", "DIFF"}, false, false).toImage();
    QCOMPARE(light.size(), QSize(180, 150));
    QVERIFY(!hasColour(light, Green));
    // Labels at the top left, top right and bottom right.
    auto inside = [](const QList<QPoint> &pixels, const QRect &area) {
        return std::any_of(pixels.cbegin(), pixels.cend(), [&](const QPoint &p) { return area.contains(p); });
    };
    const QList<QPoint> ink = pixelsOf(light, Qt::black);
    QVERIFY(inside(ink, QRect(0, 0, 40, 14)));
    QVERIFY(inside(ink, QRect(150, 0, 30, 14)));
    QVERIFY(inside(ink, QRect(150, 125, 30, 18)));
    // The middle of the canvas must hold no black pixel, neither a point nor a misplaced label.
    QVERIFY(!inside(ink, QRect(40, 20, 100, 100)));

    const QImage dark = scattergramPixmapDark(7, result, {"LAS", "MAS", "DIFF"}, false).toImage();
    QCOMPARE(dark.size(), QSize(180, 150));
    QVERIFY(!hasColour(dark, Green));
    QVERIFY(hasColour(dark, Dark));
}

void TestCharts::rightLabelsStayOnTheCanvas_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("labels");
    QTest::newRow("DIFF") << 1 << QStringList {"LAS", "MAS", "DIFF"};
    QTest::newRow("BASO") << 4 << QStringList {"LAS", "MAS", "BASO"};
}

void TestCharts::rightLabelsStayOnTheCanvas()
{
    QFETCH(int, kind);
    QFETCH(QStringList, labels);
    // An empty result leaves only the labels as dark pixels, so the counts below measure nothing
    // else.
    const QImage light = scattergramPixmap(kind, SampleResultData(), labels, false, false).toImage();
    auto inkIn = [&light](const QRect &area) {
        int ink = 0;
        // QRect's bottom() and right() are the last row and column inside the area, hence the <=
        // in both loops.
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x)
                ink += qGray(light.pixel(x, y)) < 128 ? 1 : 0;
        }
        return ink;
    };
    // The title at the top right and the axis name at the bottom right are
    // drawn whole: they end before the canvas edge instead of being cut by it.
    QVERIFY(inkIn(QRect(120, 0, 58, 14)) > 0);
    QVERIFY(inkIn(QRect(120, 125, 58, 18)) > 0);
    QCOMPARE(inkIn(QRect(178, 0, 2, 14)), 0);
    QCOMPARE(inkIn(QRect(178, 125, 2, 18)), 0);
}

void TestCharts::utilities_data()
{
    QTest::addColumn<QVariant>("actual");
    QTest::addColumn<QVariant>("expected");

    // The helpers return their result through references. Both are set to -9 first, so a row that
    // expects -9 shows that the function left them untouched.
    auto highest = [](const QList<double> &values) {
        int index = -9;
        double value = -9;
        highestPoint(values, index, value);
        return QVariant(QVariantList {index, value});
    };
    auto lowest = [](const QList<double> &values) {
        int index = -9;
        double value = -9;
        lowestWindow5(values, index, value);
        return QVariant(QVariantList {index, value});
    };
    QTest::newRow("highestPoint: later of equal highs") << highest({0, 5, 5, -2}) << QVariant(QVariantList {2, 5.0});
    QTest::newRow("highestPoint: none positive") << highest({-1, -3}) << QVariant(QVariantList {-9, -9.0});
    QTest::newRow("lowestWindow5: five values") << lowest({1, 2, 3, 4, 5}) << QVariant(QVariantList {2, 3.0});
    QTest::newRow("lowestWindow5: four values") << lowest({1, 2, 3, 4}) << QVariant(QVariantList {-9, -9.0});
    // The index is the middle of the window of five. Seven equal values allow the middles 2, 3 and
    // 4, and the last one wins.
    QTest::newRow("lowestWindow5: later on ties") << lowest({1, 1, 1, 1, 1, 1, 1}) << QVariant(QVariantList {4, 1.0});
    QTest::newRow("lowestWindow5: smallest sum")
        << lowest({9, 9, 1, 1, 1, 1, 1, 9, 9}) << QVariant(QVariantList {4, 1.0});
    QTest::newRow("hexToInt 1F") << QVariant(hexToInt("1F")) << QVariant(31);
    // Text that is not hexadecimal gives -1 rather than 0, which would look like a valid number.
    QTest::newRow("hexToInt xyz") << QVariant(hexToInt("xyz")) << QVariant(-1);
    QTest::newRow("vectorMean") << QVariant(vectorMean({1, 2, 6})) << QVariant(3.0);
    QTest::newRow("vectorMean empty") << QVariant(vectorMean({})) << QVariant(0.0);
    // The second argument is the mean. The squared distances from 5 add up to 32; divided by all 8
    // values this is 4, and the root is 2. Dividing by 7 would give about 2.14.
    QTest::newRow("vectorPopulationSD") << QVariant(vectorPopulationSD({2, 4, 4, 4, 5, 5, 7, 9}, 5)) << QVariant(2.0);
    QTest::newRow("vectorPopulationSD one value") << QVariant(vectorPopulationSD({3}, 3)) << QVariant(0.0);
    // The second number as a percentage of the first: 1 of 4 is 25. A first number as small as
    // 1e-13 counts as zero and gives 0 instead of a huge quotient.
    QTest::newRow("percentRatio") << QVariant(percentRatio(4, 1)) << QVariant(25.0);
    QTest::newRow("percentRatio a 0") << QVariant(percentRatio(1e-13, 1)) << QVariant(0.0);
    QTest::newRow("percentRatio b 0") << QVariant(percentRatio(4, 0)) << QVariant(0.0);
    QTest::newRow("pointDistance") << QVariant(pointDistance({0, 0}, {3, 4})) << QVariant(5.0f);
    QTest::newRow("pointDistanceSquared") << QVariant(pointDistanceSquared({1, 1}, {4, 5})) << QVariant(25.0f);
    // 36 characters are 32 hexadecimal digits and 4 hyphens, without the braces that Qt adds by
    // default.
    QTest::newRow("uuidText") << QVariant(uuidText().size()) << QVariant(36);
    QTest::newRow("uuidText unbraced") << QVariant(uuidText().contains('{')) << QVariant(false);

    QImage image(3, 2, QImage::Format_ARGB32);
    // An alpha of 40 is used so that a round trip which loses transparency is noticed.
    image.fill(QColor(10, 20, 30, 40));
    QTest::newRow("image stream round trip")
        << QVariant(imageFromStreamBase64(imageToStreamBase64(image)) == image) << QVariant(true);
    QTest::newRow("image stream of no image") << QVariant(imageFromStreamBase64("AAAA").isNull()) << QVariant(true);

    // The counts come back in a map ordered by x and then y. It is flattened to x, y, count for
    // each point: (1, 2) once, (1, 5) once and (2, 1) twice.
    const auto counts = countPoints({{2, 1}, {1, 5}, {2, 1}, {1, 2}});
    QVariantList countList;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        countList << it.key().first << it.key().second << it.value();
    QTest::newRow("countPoints") << QVariant(countList) << QVariant(QVariantList {1, 2, 1, 1, 5, 1, 2, 1, 2});
    QTest::newRow("countPoints empty") << QVariant(countPoints({}).size()) << QVariant(0);
    QTest::newRow("reportAnalyzerMemory") << QVariant(reportAnalyzerMemory()) << QVariant("0");
}

void TestCharts::utilities()
{
    QFETCH(QVariant, actual);
    QFETCH(QVariant, expected);
    // The calls were already made while the table was filled, so this only compares. A crash in a
    // helper would therefore appear in utilities_data().
    QCOMPARE(actual, expected);
}

void TestCharts::utilityFiles()
{
    QTemporaryDir dir;
    const QString source = dir.filePath("a.bin");
    QVERIFY(writeFileBytes(source, "abc"));
    // The old content shows that reading replaces the buffer instead of appending to it.
    QByteArray bytes = "old";
    QVERIFY(readFileBytes(source, bytes));
    QCOMPARE(bytes, QByteArray("abc"));
    // The new content is shorter than the old, so leftovers would show if the file were not
    // truncated.
    QVERIFY(writeFileBytes(source, "z"));
    QVERIFY(readFileBytes(source, bytes));
    QCOMPARE(bytes, QByteArray("z"));
    // One missing folder level is created, two are not.
    QVERIFY(writeFileBytes(dir.filePath("new/b.bin"), "b"));
    QVERIFY(!writeFileBytes(dir.filePath("x/y/c.bin"), "c"));
    QVERIFY(!readFileBytes(dir.filePath("missing"), bytes));
    // A failed read empties the buffer, so callers do not go on with the bytes of an earlier file.
    QVERIFY(bytes.isEmpty());

    // Copying a file onto itself counts as success and must not destroy it; the next copy still
    // needs its content.
    QVERIFY(copyFileIntoDir(source, source));
    QVERIFY(copyFileIntoDir(source, dir.filePath("copies")));
    QVERIFY(readFileBytes(dir.filePath("copies/a.bin"), bytes));
    QCOMPARE(bytes, QByteArray("z"));
    // An existing copy is kept: a failure.
    QVERIFY(writeFileBytes(source, "newer"));
    QVERIFY(!copyFileIntoDir(source, dir.filePath("copies")));
    QVERIFY(readFileBytes(dir.filePath("copies/a.bin"), bytes));
    QCOMPARE(bytes, QByteArray("z"));
    QVERIFY(!copyFileIntoDir(dir.filePath("missing"), dir.filePath("copies")));
    QVERIFY(!copyFileIntoDir(source, dir.filePath("p/q")));
    // The failed copy must not leave half of the path behind.
    QVERIFY(!QFileInfo::exists(dir.filePath("p")));
}

void TestCharts::curvePeaks()
{
    // Two humps: the higher first, then a lower one past a valley at 7.
    const QList<double> curve {0, 2, 10, 20, 10, 4, 2, 1, 2, 3, 8, 12, 8, 3, 0};
    // The highest value, 20, is at index 3, the second hump of 12 at index 11, and the lowest
    // value between them, 1, at index 7.
    CurvePeaks peaks = findCurvePeaks(curve);
    QCOMPARE(peaks.FirstIndex, 3);
    QCOMPARE(peaks.FirstHeight, 20.0);
    QCOMPARE(peaks.SecondIndex, 11);
    QCOMPARE(peaks.SecondHeight, 12.0);
    QCOMPARE(peaks.ValleyIndex, 7);

    // The second hump left of the highest: peaks still left to right.
    QList<double> mirrored = curve;
    // The curve has 15 values, so index i moves to 14 - i: the hump of 12 goes from 11 to 3 and
    // the highest one from 3 to 11. First and second are thus ordered by position and not by
    // height.
    std::reverse(mirrored.begin(), mirrored.end());
    peaks = findCurvePeaks(mirrored);
    QCOMPARE(peaks.FirstIndex, 3);
    QCOMPARE(peaks.FirstHeight, 12.0);
    QCOMPARE(peaks.SecondIndex, 11);
    QCOMPARE(peaks.ValleyIndex, 7);

    // These four values give no peak at all even though 5 stands out; -1 marks an index that was
    // not found.
    peaks = findCurvePeaks({1, 5, 1, 0});
    QCOMPARE(peaks.FirstIndex, -1);
    // With a single hump the first peak is set, while the second peak and the valley both stay at
    // -1.
    peaks = findCurvePeaks({0, 3, 9, 3, 0});
    QCOMPARE(peaks.FirstIndex, 2);
    QCOMPARE(peaks.SecondIndex, -1);
    QCOMPARE(peaks.ValleyIndex, -1);
}

void TestCharts::ljWorkedExample()
{
    ChartQcDisplayItem chart;
    chart.resize(555, 109);
    // Target 10 and SD 1. 10.5 is within one SD and keeps its value. 8.5 is more than one SD away
    // and goes to 10 - 1.5 = 8.5. 7 and 12.5 are more than two away and go to 10 - 1.8 = 8.2 and
    // 10 + 1.8 = 11.8. The asterisk and the empty text give no dot.
    chart.setData(10, 1, {"10.5", "8.5", "7", "12.5", "*", ""});
    QCustomPlot *plot = chart.plot();
    QCOMPARE(plot->graphCount(), 2);
    QCOMPARE(plot->graph(0)->name(), QString("Normal"));
    QCOMPARE(graphPoints(plot->graph(0)), (QVector<QPointF> {{1, 10.5}}));
    QCOMPARE(plot->graph(1)->name(), QString("Error"));
    const QVector<QPointF> errors = graphPoints(plot->graph(1));
    QCOMPARE(errors.size(), 3);
    QCOMPARE(errors.at(0), QPointF(2, 8.5));
    QCOMPARE(errors.at(1).x(), 3.0);
    QVERIFY(qFuzzyCompare(errors.at(1).y(), 8.2));
    QCOMPARE(errors.at(2).x(), 4.0);
    QVERIFY(qFuzzyCompare(errors.at(2).y(), 11.8));
    // Entry 0 is a filler of -1, so the index equals the run number. 2 stands for a normal dot, 1
    // for an error dot and 0 for a run without a dot.
    QCOMPARE(chart.pointClasses(), (QVector<int> {-1, 2, 1, 1, 1, 0, 0}));
    // The axis covers the target plus and minus two SD. Dots further out are pulled in to 1.8 SD,
    // which keeps them visible.
    QCOMPARE(plot->yAxis->range(), QCPRange(8, 12));
    QCOMPARE(plot->graph(0)->pen().color(), QColor(5, 69, 5));
    QCOMPARE(plot->graph(1)->pen().color(), QColor(255, 0, 0));

    // A click on the third error dot reports run 4.
    chart.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chart));
    // The pixel positions below depend on the size and ranges of the last layout, so the plot is
    // redrawn after it has been shown.
    plot->replot();
    QSignalSpy clicked(&chart, &ChartQcDisplayItem::sigItemClicked);
    const QPoint dot(qRound(plot->xAxis->coordToPixel(4)), qRound(plot->yAxis->coordToPixel(11.8)));
    QTest::mouseClick(plot, Qt::LeftButton, Qt::NoModifier, dot);
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(clicked.at(0).at(0).toInt(), 4);
    // The normal dot is run 1; an index past the series finds no run.
    chart.slotItemClicked(plot->graph(0), 0, nullptr);
    QCOMPARE(clicked.last().at(0).toInt(), 1);
    chart.slotItemClicked(plot->graph(1), 3, nullptr);
    QCOMPARE(clicked.last().at(0).toInt(), 0);
}

void TestCharts::ljPointRule_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("pointClass");
    QTest::addColumn<double>("drawnAt");

    QTest::newRow("target + SD is normal") << "11" << 2 << 11.0;
    QTest::newRow("target - SD is normal") << "9" << 2 << 9.0;
    // Between one and two SD the exact value is not shown: 11.01 and 12 are both drawn at 11.5.
    // The limits belong to the inner band, so 11 is still normal and 12 not yet beyond two SD.
    QTest::newRow("just above target + SD") << "11.01" << 1 << 11.5;
    QTest::newRow("target + 2 SD: 1.5") << "12" << 1 << 11.5;
    QTest::newRow("beyond target + 2 SD: 1.8") << "12.01" << 1 << 11.8;
    QTest::newRow("below target - 2 SD: 1.8") << "7.99" << 1 << 8.2;
    // Text that cannot be converted becomes 0, which is far below the target of 10 and is drawn at
    // 10 - 1.8 = 8.2.
    QTest::newRow("not a number counts as 0") << "abc" << 1 << 8.2;
    // An asterisk anywhere suppresses the dot, even after a digit. The last column is not used in
    // this row.
    QTest::newRow("asterisk") << "1*" << 0 << 0.0;
}

void TestCharts::ljPointRule()
{
    QFETCH(QString, value);
    QFETCH(int, pointClass);
    QFETCH(double, drawnAt);

    ChartQcDisplayItem chart;
    chart.setData(10, 1, {value});
    QCOMPARE(chart.pointClasses(), (QVector<int> {-1, pointClass}));
    // Both graphs exist even if one has no points. Joining them lets the size check prove that the
    // value appears in exactly one of them.
    QVector<QPointF> drawn = graphPoints(chart.plot()->graph(0)) + graphPoints(chart.plot()->graph(1));
    if (pointClass == 0) {
        QVERIFY(drawn.isEmpty());
        return;
    }
    QCOMPARE(drawn.size(), 1);
    QCOMPARE(drawn.at(0).x(), 1.0);
    QVERIFY(qFuzzyCompare(drawn.at(0).y(), drawnAt));
}

void TestCharts::ljWindowAndLines()
{
    ChartQcDisplayItem chart;
    QCustomPlot *plot = chart.plot();
    QCOMPARE(plot->xAxis->range(), QCPRange(0, 61));
    chart.scrollToIndex(70);
    // The window is 61 wide. A run beyond its right end moves it so that the run stands one before
    // the end: 70 gives 10 to 71.
    QCOMPARE(plot->xAxis->range(), QCPRange(10, 71));
    QCOMPARE(plot->xAxis2->range(), QCPRange(10, 71));
    chart.scrollToIndex(5);
    // Run 5 lies left of the window that starts at 10, so the window moves to begin one before it:
    // 4 to 65.
    QCOMPARE(plot->xAxis->range(), QCPRange(4, 65));
    chart.scrollToIndex(30);
    // Run 30 is already inside 4 to 65, and the window stays where it is.
    QCOMPARE(plot->xAxis->range(), QCPRange(4, 65));
    chart.setXRange(40.5, 80.5);
    QCOMPARE(plot->xAxis2->range(), QCPRange(40.5, 80.5));

    // Empty values keep the lines and the x window and remove the dots.
    chart.setData(10, 1, {"10"});
    chart.setData(20, 2, {});
    QCOMPARE(plot->graphCount(), 0);
    QCOMPARE(plot->xAxis->range(), QCPRange(40.5, 80.5));
    // Target 20 and SD 2 give 20 - 4 = 16 and 20 + 4 = 24.
    QCOMPARE(plot->yAxis->range(), QCPRange(16, 24));

    chart.setData(10, 1, {"10"});
    chart.clear();
    QCOMPARE(plot->graphCount(), 0);
    QCOMPARE(plot->xAxis->range(), QCPRange(0, 61));
    QCOMPARE(plot->xAxis2->range(), QCPRange(0, 61));

    // The marker: hidden until set; printing hides it, a later set shows it.
    auto *marker = qobject_cast<QCPItemStraightLine *>(plot->item(3));
    QVERIFY(marker);
    QVERIFY(!marker->visible());
    chart.setMarkLine(7);
    QVERIFY(marker->visible());
    // The marker spans the y range of the last setData(), 10 minus 2 to 10 plus 2. clear() reset
    // the x window but not this range.
    QCOMPARE(marker->point1->coords(), QPointF(7, 8));
    QCOMPARE(marker->point2->coords(), QPointF(7, 12));
    chart.setBackgroundColor(Qt::white, false);
    QVERIFY(!marker->visible());
    chart.setMarkLine(8);
    QVERIFY(marker->visible());

    chart.setTargetLinesVisible(false);
    // Only the three target lines follow this switch.
    for (int i = 0; i < 3; ++i)
        QVERIFY(!plot->item(i)->visible());
    chart.setTargetLinesVisible(true);
    for (int i = 0; i < 3; ++i)
        QVERIFY(plot->item(i)->visible());
}

void TestCharts::ljLook()
{
    ChartQcDisplayItem chart;
    // One value for each band: within one SD, between one and two, and beyond two. Both dot
    // colours must therefore appear in the picture.
    chart.setData(10, 1, {"10.5", "8.5", "13"});
    chart.setMarkLine(2);
    const QImage image = chart.plot()->toPixmap(555, 109).toImage();
    QVERIFY(hasColour(image, QColor(0xf4, 0xf9, 0xfa)));
    QVERIFY(hasColour(image, QColor(5, 69, 5)));
    QVERIFY(hasColour(image, QColor(255, 0, 0)));
    // The new background replaces the default one completely; no pixel of the old colour may be
    // left in the second picture.
    chart.setBackgroundColor(Qt::white, false);
    const QImage print = chart.plot()->toPixmap(555, 109).toImage();
    QVERIFY(!hasColour(print, QColor(0xf4, 0xf9, 0xfa)));
    QVERIFY(!hasColour(print, QColor(27, 45, 69)));
}

// Creates the application object that widgets need and passes the command line to Qt Test, which
// is how the child process started by withoutOpenGl runs a single function. The include after it
// brings in the meta-object code, needed because the class is declared in a source file and not in
// a header.
QTEST_MAIN(TestCharts)
#include "tst_charts.moc"
