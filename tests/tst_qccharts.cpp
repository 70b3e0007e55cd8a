#include "DialogAnswerer.h"
#include "HubDatabaseFixture.h"
#include "PdfReading.h"
#include "common/SetupRecords.h"
#include "common/ValueSets.h"
#include "print/PrintManager.h"
#include "print/PrinterLayer.h"

#include <QDir>
#include <QImage>
#include <QPixmap>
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
    }
    ~ChartFixture() { qunsetenv("CORVANE_PRINT_DIR"); }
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

private:
    QTemporaryDir m_pdfDir;
    HubDatabaseFixture m_hub;
    bool m_ok = false;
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

} // namespace

class TestQcCharts : public QObject
{
    Q_OBJECT

private slots:
    void chartPrintout_data();
    void chartPrintout();
    void chartPrintoutSlots();
    void chartPrintoutWithoutPictures();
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

QTEST_MAIN(TestQcCharts)
#include "tst_qccharts.moc"
