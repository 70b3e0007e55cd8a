#include "ChildWidgets.h"
#include "DialogAnswerer.h"
#include "HubDatabaseFixture.h"
#include "LisPeer.h"
#include "OperatorChoice.h"
#include "PdfReading.h"
#include "QcTestFiles.h"
#include "charts/ChartQcDisplayItem.h"
#include "charts/CustomPlot.h"
#include "common/ParaIndex.h"
#include "common/SettingFile.h"
#include "common/SetupRecords.h"
#include "common/ValueSets.h"
#include "database/PendingFileRemovals.h"
#include "database/QcLjResultTable.h"
#include "database/QcLjTable.h"
#include "database/QcXbResultTable.h"
#include "lis/LisMonitor.h"
#include "print/PrintManager.h"
#include "print/PrinterLayer.h"
#include "qc/QcBaseData.h"
#include "qc/QcChartItem.h"
#include "qc/QcChartWnd.h"
#include "qc/QcView.h"
#include "qc/QcXbChartWnd.h"
#include "qc/QcXbListWnd.h"
#include "qc/QcXbSetupWnd.h"
#include "resource/CorvaneResources.h"
#include "widgets/Pagination.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A hub on a temporary program folder whose printer is the PDF printer,
// writing into a folder of its own.
class ChartFixture
{
public:
    ChartFixture()
    {
        qputenv("CORVANE_PRINT_DIR", m_pdfDir.path().toLocal8Bit());
        PrintSettingInfo print = m_hub.settings()->printSetting();
        print.Printer = PrinterLayer::pdfPrinterName();
        print.Copies = 1;
        m_ok = m_hub.isValid() && m_pdfDir.isValid() && m_hub.settings()->setPrintSetting(print);
        m_hub.settings()->loadSettings();
    }
    ~ChartFixture()
    {
        m_page.reset();
        qunsetenv("CORVANE_PRINT_DIR");
    }
    ChartFixture(const ChartFixture &) = delete;
    ChartFixture &operator=(const ChartFixture &) = delete;

    bool isValid() const { return m_ok; }
    const HubDatabaseFixture &hub() const { return m_hub; }
    PrintManager *printer() const { return m_hub.hub()->printManager(); }
    SettingInterface *settings() const { return m_hub.settings(); }

    QStringList pdfs() const
    {
        QStringList files = QDir(m_pdfDir.path()).entryList({"*.pdf"}, QDir::Files, QDir::Name);
        for (QString &file : files)
            file = m_pdfDir.filePath(file);
        return files;
    }
    QString lastPdf() const { return pdfs().value(pdfs().size() - 1); }

    // The QC page on this hub, shown and entered.
    QcView *openPage()
    {
        m_page = std::make_unique<QcView>();
        m_page->resize(1600, 900);
        m_page->show();
        m_page->enterPage();
        return m_page.get();
    }
    QcView *page() const { return m_page.get(); }
    QcBaseData *data() const { return m_page->baseData(); }
    // Brings the page to tab `tab` of type 0 (L-J) or 1 (X-B), the type
    // picked with the keyboard as an operator would.
    void showTab(int type, int tab)
    {
        auto *combo = child<QComboBox>(page(), "cbbQcType");
        if (combo->currentIndex() != type)
            QTest::keyClick(combo, type > combo->currentIndex() ? Qt::Key_Down : Qt::Key_Up);
        child<QTabWidget>(page(), type == 0 ? "ljTabWgt" : "xbTabWgt")->setCurrentIndex(tab);
    }

    // Stores a file; returns its Id.
    int addFile(const QcLjInfo &file) const
    {
        QcLjInfo stored = file;
        return QcLjTable(m_hub.db()).insert(stored) ? stored.Id : -1;
    }
    // Stores one run per entry of values (newest first), each run holding
    // its value on every parameter of paras.
    bool addRuns(int ljId, const QVector<QPair<int, QVector<double>>> &paras, int count) const
    {
        QSqlDatabase db = m_hub.db();
        for (int i = 0; i < count; ++i) {
            QcLjResultInfo run;
            run.LjId = ljId;
            run.Result.Para.ValueFlag = QString(STANDARD_PARA_COUNT, QLatin1Char('2'));
            for (const auto &para : paras)
                run.Result.Para.Values[para.first] = para.second.at(i % para.second.size());
            PendingFileRemovals files;
            db.transaction();
            const QDateTime time = runTime(i);
            if (!QcLjResultTable(db).insert(run, time, files) || !files.commit(db))
                return false;
        }
        return true;
    }
    // The time of run i, counted from the newest.
    static QDateTime runTime(int i) { return QDateTime(QDate(2030, 6, 30), QTime(12, 0)).addSecs(-3600 * i); }
    bool addXbRuns(int count) const
    {
        for (int i = 0; i < count; ++i) {
            QcXbResultInfo run;
            run.OperateDate = runTime(i);
            run.MCV = 88.0 + i % 4;
            run.MCH = 30.2;
            run.MCHC = 335.0 + i;
            if (!QcXbResultTable(m_hub.db()).insert(run))
                return false;
        }
        return true;
    }

private:
    QTemporaryDir m_pdfDir;
    HubDatabaseFixture m_hub;
    bool m_ok = false;
    std::unique_ptr<QcView> m_page;
};

QcLjInfo chartFile(int level)
{
    QcLjInfo info;
    info.FileNo = 12;
    info.Level = level;
    info.Mode = BLOOD_MODE_WHOLE_BLOOD;
    info.LotNo = "LOT-77";
    info.SampleId = "CTRL-9";
    info.ExpDate = QDate(2031, 3, 15);
    return info;
}

QPixmap solid(const QColor &colour)
{
    QPixmap picture(1200, 100);
    picture.fill(colour);
    return picture;
}

// rows chart rows of `windows` pictures each; picture w of every row is
// filled with colours[w].
QList<QList<QPixmap>> chartRows(int rows, const QList<QColor> &colours)
{
    QList<QList<QPixmap>> charts;
    for (int i = 0; i < rows; ++i) {
        QList<QPixmap> row;
        for (const QColor &colour : colours)
            row.append(solid(colour));
        charts.append(row);
    }
    return charts;
}

// The colour in the middle of chart slot c of a page rendered at 36 dpi (two
// pixels per 1/18 inch): the slot's box is 8, 41 + 18 c, 130 × 15 units.
QColor slotColour(const QImage &page, int slot)
{
    return QColor(page.pixel(2 * (8 + 65), 2 * (41 + 18 * slot) + 15));
}

bool isColour(const QColor &c, const QColor &expected)
{
    return qAbs(c.red() - expected.red()) < 40 && qAbs(c.green() - expected.green()) < 40
        && qAbs(c.blue() - expected.blue()) < 40;
}

const QString AllValid(STANDARD_PARA_COUNT, QLatin1Char('2'));

void setShown(SettingInterface *settings, int para, bool shown)
{
    QVector<ParaUnitInfo> units = settings->paraUnits();
    for (ParaUnitInfo &unit : units) {
        if (unit.ParaID == para)
            unit.IsShow = shown;
    }
    settings->setParaUnits(units);
}

// Where the mark line of a chart stands; -1 while it is hidden.
double markX(const QcChartItem *row)
{
    QCustomPlot *plot = row->chart()->plot();
    for (int i = 0; i < plot->itemCount(); ++i) {
        auto *line = qobject_cast<QCPItemStraightLine *>(plot->item(i));
        if (line && line->visible() && line->point1->coords().x() == line->point2->coords().x())
            return line->point1->coords().x();
    }
    return -1;
}

QList<double> markXs(const QList<QcChartItem *> &rows)
{
    QList<double> xs;
    for (const QcChartItem *row : rows)
        xs << markX(row);
    return xs;
}

QList<double> repeated(double x, int count)
{
    return QVector<double>(count, x).toList();
}

QString label(const QWidget *row, const char *name)
{
    return child<QLabel>(const_cast<QWidget *>(row), name)->text();
}

// A real click on the dot of run x at value y of a row's chart.
void clickDot(QcChartItem *row, double x, double y)
{
    QCustomPlot *plot = row->chart()->plot();
    plot->replot();
    const QPoint dot(qRound(plot->xAxis->coordToPixel(x)), qRound(plot->yAxis->coordToPixel(y)));
    QTest::mouseClick(plot, Qt::LeftButton, Qt::NoModifier, dot);
}

// Values inside the limits: target 5.0 with limit 1.0.
QVector<QString> normalValues(int runs)
{
    QVector<QString> values;
    for (int i = 0; i < runs; ++i)
        values.append(QString::number(4.6 + (i % 5) * 0.2, 'f', 2));
    return values;
}

// The rightmost column of a picture holding a normal (dark green) dot; -1
// when there is none.
int rightmostDot(const QImage &picture)
{
    for (int x = picture.width() - 1; x >= 0; --x) {
        for (int y = 0; y < picture.height(); ++y) {
            const QColor c(picture.pixel(x, y));
            if (c.green() > 40 && c.green() < 110 && c.red() < 40 && c.blue() < 40)
                return x;
        }
    }
    return -1;
}

} // namespace

class TestQcCharts : public QObject
{
    Q_OBJECT

private slots:
    void chartPrintout_data();
    void chartPrintout();
    void chartPrintoutSlots();
    void chartPrintoutWithoutPictures();
    void rowPrintPictures_data();
    void rowPrintPictures();

    void initTestCase();
    void ljChartRowsAndSelection();
    void ljChartWithoutRuns();
    void ljChartPrintPictures_data();
    void ljChartPrintPictures();
    void ljChartPrintedFromThePage();

    void xbChart();
    void xbChartAfterEveryRunIsDeleted();
    void xbChartQueryFailed();
    void xbSetupSave();
    void xbSetupRefuses_data();
    void xbSetupRefuses();
    void xbSetupDefault();
    void xbSetupInTheUnitInUse();
    void xbList();
};

void TestQcCharts::chartPrintout_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("windows");
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("pages");
    QTest::addColumn<QString>("levelText");
    QTest::newRow("8 rows fill one page") << 8 << 1 << 0 << 1 << "Level : Low";
    QTest::newRow("9 rows take two pages") << 9 << 1 << 1 << 2 << "Level : Mid";
    QTest::newRow("16 rows in two windows") << 16 << 2 << 2 << 4 << "Level : High";
    QTest::newRow("17 rows in three windows") << 17 << 3 << 1 << 9 << "Level : Mid";
    QTest::newRow("a level outside the three") << 1 << 1 << 7 << 1 << "Level :\n";
}

// The fixed header on every page, the pages numbered through the whole job,
// eight charts a page and every window of runs on fresh pages.
void TestQcCharts::chartPrintout()
{
    QFETCH(int, rows);
    QFETCH(int, windows);
    QFETCH(int, level);
    QFETCH(int, pages);
    QFETCH(QString, levelText);
    ChartFixture fixture;
    QVERIFY(fixture.isValid());

    const QList<QColor> colours = QList<QColor>({Qt::blue, Qt::red, Qt::green}).mid(0, windows);
    QVERIFY(fixture.printer()->printQcChart(chartFile(level), chartRows(rows, colours), PRINT_MODE_PRINT));
    const QString pdf = fixture.lastPdf();
    QCOMPARE(pdfPages(pdf), pages);
    QVERIFY(pdfPageSize(pdf).contains("A4"));
    for (int page = 1; page <= pages; ++page) {
        const QString text = pdfText(pdf, page);
        QVERIFY2(text.contains("L-J QC Result Chart"), qPrintable(text));
        QVERIFY2(text.contains(QString("Page : %1/%2").arg(page).arg(pages)), qPrintable(text));
        QVERIFY(text.contains("File No. : 12"));
        QVERIFY(text.contains("Lot No. : LOT-77"));
        QVERIFY(text.contains("Sample ID : CTRL-9"));
        QVERIFY(text.contains("Mode : Whole Blood"));
        QVERIFY(text.contains("Exp.Date : " + fixture.settings()->dateText(QDate(2031, 3, 15))));
        QVERIFY(text.contains("ReportTime : "));
        QVERIFY2((text + "\n").contains(levelText), qPrintable(text));
    }

    // Window w starts on page w × (pages per window) + 1 and shows its own
    // pictures there.
    const int pagesPerWindow = pages / windows;
    for (int w = 0; w < windows; ++w) {
        const QImage page = pdfImage(pdf, w * pagesPerWindow + 1, 36);
        QVERIFY(!page.isNull());
        QVERIFY(isColour(slotColour(page, 0), colours.at(w)));
    }
}

// Slot by slot: nine rows leave page 2 with one chart in slot 0 under the full
// header and slot 1 white; the pictures are framed in black.
void TestQcCharts::chartPrintoutSlots()
{
    ChartFixture fixture;
    QVERIFY(fixture.isValid());
    QVERIFY(fixture.printer()->printQcChart(chartFile(1), chartRows(9, {Qt::blue}), PRINT_MODE_PRINT));
    const QString pdf = fixture.lastPdf();

    const QImage first = pdfImage(pdf, 1, 36);
    for (int slot = 0; slot < 8; ++slot)
        QVERIFY2(isColour(slotColour(first, slot), Qt::blue), qPrintable(QString::number(slot)));
    const QImage second = pdfImage(pdf, 2, 36);
    QVERIFY(isColour(slotColour(second, 0), Qt::blue));
    QCOMPARE(slotColour(second, 1), QColor(Qt::white));
    QVERIFY(pdfText(pdf, 2).contains("File No. : 12"));

    // The frame of slot 0 on the top edge of its box, left of the picture's
    // middle; below the box the page is white.
    const QImage detail = pdfImage(pdf, 1, 180);
    const int top = 10 * 41;
    bool framed = false;
    for (int y = top - 3; y <= top + 3 && !framed; ++y)
        framed = qGray(detail.pixel(10 * 30, y)) < 60;
    QVERIFY(framed);
    QCOMPARE(QColor(detail.pixel(10 * 30, 10 * 57 + 4)), QColor(Qt::white));
}

// A job without rows, or a row short of pictures, prints what there is and
// does not fail.
void TestQcCharts::chartPrintoutWithoutPictures()
{
    ChartFixture fixture;
    QVERIFY(fixture.isValid());
    QVERIFY(fixture.printer()->printQcChart(chartFile(1), {}, PRINT_MODE_PRINT));
    QVERIFY(!pdfText(fixture.lastPdf()).contains("L-J QC Result Chart"));

    QList<QList<QPixmap>> rows = chartRows(2, {Qt::blue, Qt::red});
    rows[1].removeLast();
    QVERIFY(fixture.printer()->printQcChart(chartFile(1), rows, PRINT_MODE_PRINT));
    const QString pdf = fixture.lastPdf();
    QCOMPARE(pdfPages(pdf), 2);
    const QImage second = pdfImage(pdf, 2, 36);
    QVERIFY(isColour(slotColour(second, 0), Qt::red));
    QCOMPARE(slotColour(second, 1), QColor(Qt::white));
}

void TestQcCharts::rowPrintPictures_data()
{
    QTest::addColumn<int>("runs");
    QTest::addColumn<int>("pictures");
    QTest::addColumn<double>("lastLower");
    QTest::addColumn<double>("lastUpper");
    QTest::addColumn<int>("firstRightmost"); // at least
    // Below 40 runs the chart keeps its window of 61 runs, two thirds full.
    QTest::newRow("39 runs") << 39 << 1 << 0.0 << 61.0 << 650;
    QTest::newRow("40 runs") << 40 << 1 << 0.5 << 40.5 << 950;
    QTest::newRow("85 runs") << 85 << 3 << 80.5 << 120.5 << 950;
}

// A row prints as 1200 x 100 pictures on white, one per started window of 40
// runs, each window showing its own runs.
void TestQcCharts::rowPrintPictures()
{
    QFETCH(int, runs);
    QFETCH(int, pictures);
    QFETCH(double, lastLower);
    QFETCH(double, lastUpper);
    QFETCH(int, firstRightmost);
    HubDatabaseFixture hub;
    QVERIFY(hub.isValid());

    QcChartItem row(nullptr, 0);
    row.setData(5.0, 1.0, normalValues(runs));
    row.setResultText("4.80");
    row.setFixedSize(1200, 100);
    const QList<QPixmap> printed = row.printPixmaps();
    QCOMPARE(printed.size(), pictures);
    const QCPRange range = row.chart()->plot()->xAxis->range();
    QCOMPARE(range.lower, lastLower);
    QCOMPARE(range.upper, lastUpper);
    QVERIFY(child<QLabel>(&row, "lbResult")->isHidden());

    const QImage first = printed.first().toImage();
    QCOMPARE(first.size(), QSize(1200, 100));
    QCOMPARE(QColor(first.pixel(5, 5)), QColor(Qt::white));
    // A window of 40 runs reaches its right end; the last window of 85 runs
    // holds runs 81 to 85 only, at its left.
    QVERIFY(rightmostDot(first) >= firstRightmost);
    if (pictures == 3) {
        const int last = rightmostDot(printed.last().toImage());
        QVERIFY(last > 0 && last < 400);
    }
}

// ---- Windows ----

void TestQcCharts::initTestCase()
{
    initCorvaneResources();
    qApp->setStyleSheet(QStringLiteral("file:///:/resource/public.qss"));
}

// One row per controlled parameter that is shown; a click on a point of any
// chart selects that run on every row, in the hub and in the navigator.
void TestQcCharts::ljChartRowsAndSelection()
{
    ChartFixture f;
    QVERIFY(f.isValid());
    setShown(f.settings(), PARA_NLR, false);
    const int id = f.addFile(controlledLjFile(1));
    QVERIFY(f.addRuns(
        id, {{PARA_WBC, {5.0, 5.2, 4.8, 5.4, 4.6}}, {PARA_RBC, {4.5}}, {PARA_PLT, {200, 210, 190, 205, 195}}}, 5));
    f.openPage();
    f.showTab(0, 2);
    auto *window = child<QcChartWnd>(f.page(), "chartWgt");
    QVERIFY(QTest::qWaitForWindowExposed(f.page()));

    const QList<QcChartItem *> rows = window->chartRows();
    QList<int> paras;
    for (const QcChartItem *row : rows)
        paras << row->paraIndex();
    QCOMPARE(paras, (QList<int> {PARA_WBC, PARA_RBC, PARA_PLT}));
    QCOMPARE(child<QListWidget>(window, "listWidget")->count(), 3);
    QCOMPARE(window->pagination()->pageCount(), 5);
    QCOMPARE(window->pagination()->currentPage(), 1);
    QCOMPARE(markXs(rows), repeated(1, 3));
    QCOMPARE(f.data()->selectedRunRow, 0);
    QCOMPARE(label(window->headerRow(), "lbTestDate"), f.settings()->dateTimeText(ChartFixture::runTime(0)));
    for (const char *name : {"outControlBtn", "chartDelBtn", "chartPrintBtn", "chartPreviewBtn"})
        QVERIFY2(button(f.page(), name)->isEnabled(), name);

    // The limits with the decimals of each unit; the statistics of each
    // row's own parameter.
    const SettingInterface *settings = f.settings();
    for (const QcChartItem *row : rows) {
        const int d = settings->currentDecimals(row->paraIndex());
        const QcLjInfo file = controlledLjFile(1);
        const double target
            = settings->formatValue(row->paraIndex(), file.TargetVec.at(row->paraIndex()), AllValid).toDouble();
        QCOMPARE(label(row, "lbRef"), QString::number(target, 'f', d));
    }
    QCOMPARE(label(rows.at(0), "lbMeanValue"), QString("5.0"));
    QCOMPARE(label(rows.at(1), "lbMeanValue"), QString("4.5"));
    QCOMPARE(label(rows.at(1), "lbSDValue"), QString("0.00"));
    QCOMPARE(label(rows.at(1), "lbCVValue"), QString("0.0%"));
    QCOMPARE(label(rows.at(2), "lbMeanValue"), QString("200.0"));
    QCOMPARE(label(rows.at(0), "lbResult"), settings->formatValue(PARA_WBC, 5.0, AllValid));

    // A click on the point of run 3 of the RBC chart.
    clickDot(rows.at(1), 3, 4.5);
    QCOMPARE(markXs(rows), repeated(3, 3));
    QCOMPARE(f.data()->selectedRunRow, 2);
    QCOMPARE(window->pagination()->currentPage(), 3);
    QCOMPARE(label(window->headerRow(), "lbTestDate"), f.settings()->dateTimeText(ChartFixture::runTime(2)));
    QCOMPARE(label(rows.at(0), "lbResult"), settings->formatValue(PARA_WBC, 4.8, AllValid));
    QCOMPARE(label(rows.at(2), "lbResult"), settings->formatValue(PARA_PLT, 190, AllValid));
    QCOMPARE(label(rows.at(0), "lbMeanValue"), QString("5.0"));
    QCOMPARE(label(rows.at(2), "lbMeanValue"), QString("200.0"));

    // The navigator steps on; it is not set again from its own step.
    QSignalSpy steps(window->pagination(), &Pagination::indexChanged);
    child<QPushButton>(window->pagination(), "btnNext")->click();
    QCOMPARE(steps.count(), 1);
    QCOMPARE(window->pagination()->currentPage(), 4);
    QCOMPARE(markXs(rows), repeated(4, 3));
    QCOMPARE(f.data()->selectedRunRow, 3);
    QCOMPARE(label(rows.at(0), "lbResult"), settings->formatValue(PARA_WBC, 5.4, AllValid));

    // The selection survives a refresh.
    f.page()->slotUpdateWindowView();
    QCOMPARE(markXs(window->chartRows()), repeated(4, 3));
    QCOMPARE(window->pagination()->currentPage(), 4);
}

// Without runs the rows stand empty and the chart buttons are disabled; a
// file controlling nothing shows only the header row.
void TestQcCharts::ljChartWithoutRuns()
{
    ChartFixture f;
    QVERIFY(f.isValid());
    setShown(f.settings(), PARA_NLR, true);
    QcLjInfo bare = controlledLjFile(2);
    bare.TargetVec.fill(-1.0);
    QVERIFY(f.addFile(controlledLjFile(1)) > 0);
    QVERIFY(f.addFile(bare) > 0);
    f.openPage();
    f.showTab(0, 2);
    auto *window = child<QcChartWnd>(f.page(), "chartWgt");
    QCOMPARE(window->chartRows().size(), 4);
    QCOMPARE(window->pagination()->pageCount(), 0);
    QCOMPARE(markXs(window->chartRows()), repeated(-1, 4));
    for (const char *name : {"outControlBtn", "chartDelBtn", "chartPrintBtn", "chartPreviewBtn"})
        QVERIFY2(!button(f.page(), name)->isEnabled(), name);
    QVERIFY(window->printPixmaps().size() == 4);

    f.data()->setCurrentFileNo("2");
    QCOMPARE(window->chartRows().size(), 0);
    QVERIFY(window->headerRow()->isVisibleTo(window));
    QVERIFY(window->printPixmaps().isEmpty());
    // Print does nothing without a picture.
    DialogAnswerer answerer;
    button(f.page(), "chartPrintBtn")->setEnabled(true);
    button(f.page(), "chartPrintBtn")->click();
    QVERIFY(f.pdfs().isEmpty());
    QCOMPARE(answerer.shownCount(), 0);
}

void TestQcCharts::ljChartPrintPictures_data()
{
    QTest::addColumn<int>("runs");
    QTest::addColumn<int>("pictures");
    QTest::newRow("39 runs") << 39 << 1;
    QTest::newRow("40 runs") << 40 << 1;
    QTest::newRow("85 runs") << 85 << 3;
}

// The window's printout: one list per chart row, one 1200 x 100 picture per
// started window of 40 runs.
void TestQcCharts::ljChartPrintPictures()
{
    QFETCH(int, runs);
    QFETCH(int, pictures);
    ChartFixture f;
    QVERIFY(f.isValid());
    setShown(f.settings(), PARA_NLR, false);
    const int id = f.addFile(controlledLjFile(1));
    QVERIFY(f.addRuns(id, {{PARA_WBC, {5.0, 5.3}}, {PARA_RBC, {4.5}}, {PARA_PLT, {200}}}, runs));
    f.openPage();
    f.showTab(0, 2);
    auto *window = child<QcChartWnd>(f.page(), "chartWgt");
    const QList<QList<QPixmap>> printed = window->printPixmaps();
    QCOMPARE(printed.size(), 3);
    for (const QList<QPixmap> &row : printed) {
        QCOMPARE(row.size(), pictures);
        for (const QPixmap &picture : row)
            QCOMPARE(picture.size(), QSize(1200, 100));
    }
    // The rows on screen keep their look.
    QVERIFY(child<QLabel>(window->chartRows().first(), "lbResult")->isVisibleTo(window));
}

// Print on the chart tab prints every row, a window of 40 runs at a time.
void TestQcCharts::ljChartPrintedFromThePage()
{
    ChartFixture f;
    QVERIFY(f.isValid());
    setShown(f.settings(), PARA_NLR, true);
    const int id = f.addFile(controlledLjFile(1));
    QVERIFY(f.addRuns(id, {{PARA_WBC, {5.0}}, {PARA_RBC, {4.5}}, {PARA_PLT, {200}}}, 41));
    f.openPage();
    f.showTab(0, 2);
    DialogAnswerer answerer;
    button(f.page(), "chartPrintBtn")->click();
    QCOMPARE(answerer.shownCount(), 0);
    QCOMPARE(f.pdfs().size(), 1);
    const QString pdf = f.lastPdf();
    QCOMPARE(pdfPages(pdf), 2);
    QVERIFY(pdfText(pdf, 2).contains("Page : 2/2"));
    QVERIFY(pdfText(pdf, 1).contains("Lot No. : LOT1"));
    // Four charts on each page (WBC, RBC, PLT, NLR): slot 4 stays empty.
    QCOMPARE(slotColour(pdfImage(pdf, 1, 36), 4), QColor(Qt::white));
    // The charts are drawn straight onto the page, not as pictures: their
    // captions are the page's text and the PDF holds no image.
    const QString text = pdfText(pdf, 1);
    QCOMPARE(text.count("Mean"), 4);
    QVERIFY(text.contains("WBC") && text.contains("PLT"));
#if QT_VERSION >= QT_VERSION_CHECK(5, 14, 0)
    const auto skipEmpty = Qt::SkipEmptyParts;
#else
    const auto skipEmpty = QString::SkipEmptyParts;
#endif
    const QStringList images = QString::fromUtf8(runPdfTool("pdfimages", {"-list", pdf})).split('\n', skipEmpty);
    QCOMPARE(images.size(), 2); // the heading lines
}

// ---- X-B ----

void TestQcCharts::xbChart()
{
    ChartFixture f;
    QVERIFY(f.isValid());
    f.openPage();
    f.showTab(1, 1);
    auto *window = child<QcXbChartWnd>(f.page(), "xbChart");
    const QList<QcChartItem *> rows = window->chartRows();
    QCOMPARE(rows.size(), 3);
    // No runs: no page, nothing marked.
    QCOMPARE(window->pagination()->pageCount(), 0);
    QCOMPARE(markXs(rows), repeated(-1, 3));
    QCOMPARE(f.settings()->currentDecimals(PARA_MCV), 1);
    QCOMPARE(label(rows.at(0), "lbRef"), QString("89.5"));
    QCOMPARE(label(rows.at(0), "lbHigh"), QString("92.2"));
    QCOMPARE(label(rows.at(0), "lbLow"), QString("86.8"));
    QCOMPARE(label(rows.at(0), "lbPara"), QString("MCV"));
    QCOMPARE(label(rows.at(2), "lbPara"), QString("MCHC"));

    QVERIFY(f.addXbRuns(12));
    f.page()->slotUpdateWindowView();
    QCOMPARE(window->pagination()->pageCount(), 12);
    QCOMPARE(window->pagination()->currentPage(), 1);
    QCOMPARE(markXs(rows), repeated(1, 3));
    const QcXbResultInfo first = f.data()->xbResults.first();
    QCOMPARE(label(rows.at(2), "lbResult"), f.settings()->formatValue(PARA_MCHC, first.MCHC, AllValid));
    QCOMPARE(label(rows.at(2), "lbMeanValue"), f.data()->xbStatistics.at(2).Mean);
    QCOMPARE(label(window->headerRow(), "lbTestDate"), f.settings()->dateTimeText(first.OperateDate));

    // The navigator marks the run it steps to.
    window->pagination()->findChild<QPushButton *>("btnEnd")->click();
    QCOMPARE(markXs(rows), repeated(12, 3));
    QCOMPARE(window->pagination()->currentPage(), 12);
    QCOMPARE(
        label(rows.at(2), "lbResult"), f.settings()->formatValue(PARA_MCHC, f.data()->xbResults.at(11).MCHC, AllValid));
    // Every refresh goes back to run 1.
    f.page()->slotUpdateWindowView();
    QCOMPARE(markXs(rows), repeated(1, 3));
}

// Deleting every X-B run from the list leaves nothing of them on the chart
// tab: no result, no statistics, no test date, no mark.
void TestQcCharts::xbChartAfterEveryRunIsDeleted()
{
    ChartFixture f;
    QVERIFY(f.isValid());
    QVERIFY(f.addXbRuns(3));
    f.openPage();
    f.showTab(1, 1);
    auto *window = child<QcXbChartWnd>(f.page(), "xbChart");
    const QList<QcChartItem *> rows = window->chartRows();
    const char *const values[] = {"lbResult", "lbMeanValue", "lbSDValue", "lbCVValue"};
    for (const char *name : values)
        QVERIFY2(!label(rows.at(1), name).isEmpty(), name);
    QVERIFY(!label(window->headerRow(), "lbTestDate").isEmpty());

    f.showTab(1, 2);
    DialogAnswerer answerer;
    answerer.answerWith(chooseRows(true));
    QPushButton *remove = child<QPushButton>(f.page(), "xbDelBtn");
    QVERIFY(remove->isEnabled());
    remove->click();
    QCOMPARE(answerer.texts(), QStringList({"Delete"}));
    QCOMPARE(f.hub().count("E_QcXbResult"), 0);

    f.showTab(1, 1);
    QCOMPARE(window->pagination()->pageCount(), 0);
    QCOMPARE(markXs(rows), repeated(-1, 3));
    for (QcChartItem *row : rows) {
        for (const char *name : values)
            QVERIFY2(label(row, name).isEmpty(), qPrintable(label(row, "lbPara") + " " + name));
        // The targets and limits still show.
        QVERIFY(!label(row, "lbRef").isEmpty());
    }
    QCOMPARE(label(window->headerRow(), "lbTestDate"), QString());
}

void TestQcCharts::xbChartQueryFailed()
{
    ChartFixture f;
    QVERIFY(f.isValid());
    QVERIFY(f.addXbRuns(2));
    f.openPage();
    f.showTab(1, 1);
    auto *window = child<QcXbChartWnd>(f.page(), "xbChart");
    QCOMPARE(window->pagination()->pageCount(), 2);
    QVERIFY(f.hub().exec("drop table E_QcXbResult"));
    DialogAnswerer answerer;
    f.page()->slotUpdateWindowView();
    QCOMPARE(answerer.texts(), QStringList({"Query failed!"}));
    QCOMPARE(window->pagination()->pageCount(), 2);
}

// Typing enables Save; Save stores the values in the base unit.
void TestQcCharts::xbSetupSave()
{
    ChartFixture f;
    QVERIFY(f.isValid());
    f.openPage();
    f.showTab(1, 0);
    auto *window = child<QcXbSetupWnd>(f.page(), "xbSetup");
    QPushButton *save = button(f.page(), "saveBtn");
    QVERIFY(!save->isEnabled());
    QCOMPARE(child<QLineEdit>(window, "mcvTargetEdit")->text(), QString("89.5"));
    QCOMPARE(child<QLineEdit>(window, "mchcLimitEdit")->text(), f.settings()->formatValue(PARA_MCHC, 10, AllValid));

    auto *target = child<QLineEdit>(window, "mcvTargetEdit");
    auto *limit = child<QLineEdit>(window, "mcvLimitEdit");
    target->clear();
    QTest::keyClicks(target, "90");
    QVERIFY(save->isEnabled());
    limit->clear();
    QTest::keyClicks(limit, "3");
    DialogAnswerer answerer;
    save->click();
    QCOMPARE(answerer.shownCount(), 0);
    QVERIFY(SettingFile::readXbTargetList().join("_").startsWith("90_"));
    QVERIFY(SettingFile::readXbLimitList().join("_").startsWith("3_"));
    QVERIFY(!save->isEnabled());

    // Leaving the tab and coming back drops what was typed and not saved.
    target->clear();
    QTest::keyClicks(target, "95");
    f.showTab(1, 1);
    f.showTab(1, 0);
    QCOMPARE(target->text(), QString("90.0"));
    QVERIFY(!save->isEnabled());
}

void TestQcCharts::xbSetupRefuses_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("limit");
    QTest::addColumn<QString>("message");
    QTest::newRow("limit equal to the target") << "2.7"
                                               << "2.7"
                                               << "X-B Target - limit must be greater than 0";
    QTest::newRow("limit above the target") << "80"
                                            << "81"
                                            << "X-B Target - limit must be greater than 0";
    QTest::newRow("limit not a number") << "90"
                                        << "abc"
                                        << "Invalid input";
    QTest::newRow("limit 0") << "90"
                             << "0"
                             << "Invalid input";
    QTest::newRow("limit below 0") << "90"
                                   << "-1"
                                   << "Invalid input";
    QTest::newRow("no limit") << "90"
                              << ""
                              << "Invalid input";
    QTest::newRow("no target") << ""
                               << "2"
                               << "Invalid input";
}

// Refused input is told and nothing is stored; Save stays usable.
void TestQcCharts::xbSetupRefuses()
{
    QFETCH(QString, target);
    QFETCH(QString, limit);
    QFETCH(QString, message);
    ChartFixture f;
    QVERIFY(f.isValid());
    f.openPage();
    f.showTab(1, 0);
    auto *window = child<QcXbSetupWnd>(f.page(), "xbSetup");
    const QString settingFile = f.hub().programPath() + "/config/setting.ini";
    auto *targetEdit = child<QLineEdit>(window, "mchTargetEdit");
    auto *limitEdit = child<QLineEdit>(window, "mchLimitEdit");
    targetEdit->clear();
    QTest::keyClicks(targetEdit, target);
    limitEdit->clear();
    QTest::keyClicks(limitEdit, limit);
    QCOMPARE(targetEdit->text(), target);

    DialogAnswerer answerer;
    button(f.page(), "saveBtn")->click();
    QCOMPARE(answerer.texts(), QStringList({message}));
    QCOMPARE(SettingFile::readXbTargetList(), QStringList({"89.5", "30.5", "340"}));
    QCOMPARE(SettingFile::readXbLimitList(), QStringList({"2.7", "0.9", "10"}));
    QVERIFY(button(f.page(), "saveBtn")->isEnabled());
    QCOMPARE(limitEdit->text(), limit);
}

// Default only while no X-B run is stored; it shows and stores the factory
// values.
void TestQcCharts::xbSetupDefault()
{
    ChartFixture f;
    QVERIFY(f.isValid());
    QVERIFY(SettingFile::writeXbTargetList({"91", "31", "345"}));
    QVERIFY(SettingFile::writeXbLimitList({"3", "1", "12"}));
    QVERIFY(f.addXbRuns(1));
    f.openPage();
    f.showTab(1, 0);
    auto *window = child<QcXbSetupWnd>(f.page(), "xbSetup");
    QCOMPARE(child<QLineEdit>(window, "mcvTargetEdit")->text(), QString("91.0"));
    QVERIFY(!button(f.page(), "defaultBtn")->isEnabled());

    QVERIFY(f.hub().exec("delete from E_QcXbResult"));
    f.page()->slotUpdateWindowView();
    QPushButton *defaults = button(f.page(), "defaultBtn");
    QVERIFY(defaults->isEnabled());
    DialogAnswerer answerer;
    defaults->click();
    QCOMPARE(answerer.shownCount(), 0);
    QCOMPARE(SettingFile::readXbTargetList().join("_"), QString("89.5_30.5_340"));
    QCOMPARE(SettingFile::readXbLimitList().join("_"), QString("2.7_0.9_10"));
    QCOMPARE(child<QLineEdit>(window, "mcvTargetEdit")->text(), QString("89.5"));
    QVERIFY(!button(f.page(), "saveBtn")->isEnabled());

    // Runs that cannot be read may exist: no Default then.
    QVERIFY(f.hub().exec("drop table E_QcXbResult"));
    f.page()->slotUpdateWindowView();
    QVERIFY(!defaults->isEnabled());
}

// Values are shown and typed in the unit in use and stored in the base unit;
// the chart shows them in the unit in use.
void TestQcCharts::xbSetupInTheUnitInUse()
{
    ChartFixture f;
    QVERIFY(f.isValid());
    QVector<ParaUnitInfo> units = f.settings()->paraUnits();
    units[PARA_MCHC].CurrentIndex = 1; // g/dL, a tenth of the base unit g/L
    f.settings()->setParaUnits(units);
    f.openPage();
    f.showTab(1, 0);
    auto *window = child<QcXbSetupWnd>(f.page(), "xbSetup");
    auto *target = child<QLineEdit>(window, "mchcTargetEdit");
    auto *limit = child<QLineEdit>(window, "mchcLimitEdit");
    QCOMPARE(target->text(), QString("34.0"));
    QCOMPARE(limit->text(), QString("1.0"));

    target->clear();
    QTest::keyClicks(target, "35.0");
    limit->clear();
    QTest::keyClicks(limit, "1.5");
    DialogAnswerer answerer;
    button(f.page(), "saveBtn")->click();
    QCOMPARE(answerer.shownCount(), 0);
    QCOMPARE(SettingFile::readXbTargetList().join("_"), QString("89.5_30.5_350"));
    QCOMPARE(SettingFile::readXbLimitList().join("_"), QString("2.7_0.9_15"));

    f.showTab(1, 1);
    const QcChartItem *mchc = child<QcXbChartWnd>(f.page(), "xbChart")->chartRows().at(2);
    QCOMPARE(label(mchc, "lbRef"), QString("35.0"));
    QCOMPARE(label(mchc, "lbHigh"), QString("36.5"));
    QCOMPARE(label(mchc, "lbLow"), QString("33.5"));
}

// The run list: row 0 selected after a refresh, the selected runs deleted in
// one batch or sent to a connected LIS, one message per run.
void TestQcCharts::xbList()
{
    ChartFixture f;
    QVERIFY(f.isValid());
    f.openPage();
    f.showTab(1, 2);
    auto *window = child<QcXbListWnd>(f.page(), "xbList");
    auto *table = child<QTableView>(window, "tableView");
    QCOMPARE(table->model()->rowCount(), 0);
    QVERIFY(!button(f.page(), "xbDelBtn")->isEnabled());
    QVERIFY(!button(f.page(), "xbComBtn")->isEnabled());

    QVERIFY(f.addXbRuns(3));
    f.page()->slotUpdateWindowView();
    QCOMPARE(table->model()->rowCount(), 3);
    QCOMPARE(table->selectionModel()->selectedRows(0).size(), 1);
    QCOMPARE(table->selectionModel()->selectedRows(0).first().row(), 0);
    QVERIFY(button(f.page(), "xbDelBtn")->isEnabled());
    QVERIFY(button(f.page(), "xbComBtn")->isEnabled());
    QCOMPARE(child<QTableView>(window, "tableViewHeader")->height(), 98);

    // Rows 0 and 2, Ctrl held for the second.
    QVERIFY(QTest::qWaitForWindowExposed(f.page()));
    QTest::keyPress(table, Qt::Key_Control);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::ControlModifier,
        table->visualRect(table->model()->index(2, 0)).center());
    QTest::keyRelease(table, Qt::Key_Control);
    QCOMPARE(table->selectionModel()->selectedRows(0).size(), 2);

    // Sent: one ORU^R01 per selected run.
    QSignalSpy states(f.hub().hub(), &SingletonManager::sig_connectStateUpdate);
    LisPeer lis(f.hub().hub()->lisMonitor()->serverListeningPort());
    QVERIFY(lis.waitForConnected());
    QTRY_VERIFY(std::any_of(states.cbegin(), states.cend(), [](const QList<QVariant> &args) {
        return args.at(0).toInt() == LINK_SIDE_SERVER && !args.at(1).toString().isEmpty();
    }));
    {
        DialogAnswerer answerer;
        answerer.answerWith(chooseRows(false));
        button(f.page(), "xbComBtn")->click();
        QCOMPARE(answerer.texts(), QStringList({"Comm"}));
        QTRY_COMPARE(lis.messages().size(), 2);
        for (const QByteArray &message : lis.messages())
            QVERIFY(message.contains("ORU^R01"));
    }

    const int kept = f.data()->xbResults.at(1).XbId;
    DialogAnswerer answerer;
    answerer.answerWith(chooseRows(false));
    button(f.page(), "xbDelBtn")->click();
    QCOMPARE(answerer.texts(), QStringList({"Delete"}));
    QCOMPARE(f.hub().count("E_QcXbResult"), 1);
    QCOMPARE(f.hub().scalar("select XbId from E_QcXbResult").toInt(), kept);
    QCOMPARE(table->model()->rowCount(), 1);
    QCOMPARE(table->selectionModel()->selectedRows(0).first().row(), 0);
}

QTEST_MAIN(TestQcCharts)
#include "tst_qccharts.moc"
