/*
 * Runs print jobs through PrintManager into a folder of PDF files and reads those files back as
 * text, word positions and pixels. A PrintFixture sets up a temporary program folder and print
 * settings; a test then writes a small template, names it in the settings, starts a job and
 * compares the resulting PDF, the return value and the dialogs caught by a DialogAnswerer.
 * Positions are given in template units and turned into pixels by the unit scale, the printer's
 * resolution divided by 18. The output folder is passed through a process-wide environment
 * variable, so one fixture is meant to live at a time, and each test builds its own.
 */
#include "ContextTranslator.h"
#include "DialogAnswerer.h"
#include "FileSizeLimit.h"
#include "HubDatabaseFixture.h"
#include "PdfReading.h"
#include "common/SetupRecords.h"
#include "common/ValueSets.h"
#include "print/PrintManager.h"
#include "print/PrinterLayer.h"

#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

bool isDark(QRgb pixel)
{
    // qGray weighs the channels, so pure red (about 87) and pure blue (about 39) count as dark,
    // and coloured text is found as well as black.
    return qGray(pixel) < 128;
}

// Whether a dark pixel lies in the rows y0..y1 of column x.
bool darkInColumn(const QImage &image, int x, int y0, int y1)
{
    // Both ends are included, so a caller that passes y - 1 and y looks at two pixels and accepts
    // a rule that falls on either.
    for (int y = y0; y <= y1; ++y) {
        if (isDark(image.pixel(x, y)))
            return true;
    }
    return false;
}

// The most saturated dark pixel in a box: its colour tells what the text was
// drawn in.
QColor inkIn(const QImage &image, const QRect &box)
{
    // White is what comes back when nothing in the box is dark enough, so a box without text
    // cannot pass for black ink.
    QColor ink(Qt::white);
    int best = -1;
    // Clipping to the image keeps pixel() within its valid range when a box reaches over the edge
    // of the page.
    const QRect area = box.intersected(image.rect());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c(image.pixel(x, y));
            // Saturation counts double so that coloured ink beats black: pure red scores 0 + 2 *
            // 255 = 510, black scores 255 + 0 = 255. The grey limit of 200 drops the pale edge
            // pixels of smoothed letters.
            const int score = (255 - c.value()) + 2 * c.saturation();
            if (qGray(c.rgb()) < 200 && score > best) {
                best = score;
                ink = c;
            }
        }
    }
    return ink;
}

// ---- Report data ----

QVector<ResultItemInfo> parameterRows(int count, const QString &prefix = "P")
{
    QVector<ResultItemInfo> rows;
    for (int i = 0; i < count; ++i) {
        ResultItemInfo row;
        // The index follows the row number, so lists of more than 30 rows run into the research
        // range above 29. These rows carry neither flag nor edit mark, so nothing is lost from
        // them on the page.
        row.ParaIndex = i;
        row.Name = prefix + QString::number(i);
        // Row 0 gives "0.50" and row 3 gives "3.50"; the prefix keeps the names of two samples in
        // one job apart, as in P0 and Q0.
        row.Result = QString::number(i + 0.5, 'f', 2);
        row.Unit = "U" + QString::number(i);
        row.Range = "1.00-9.00";
        rows.append(row);
    }
    return rows;
}

// Kind 1 makes the row a picture, and its name ties it to the template's Pic line of the same
// name. The solid fill lets a test recognise the picture by a single pixel.
ResultItemInfo pictureRow(const QString &name, const QColor &colour)
{
    ResultItemInfo row;
    row.Kind = 1;
    row.Name = name;
    QPixmap picture(60, 40);
    picture.fill(colour);
    row.Picture = picture;
    return row;
}

// Messages travel in the Result field as one comma-separated text, which the report splits into
// lines. The parameter index keeps its default value.
ResultItemInfo messageRow(const QString &name, const QString &messages)
{
    ResultItemInfo row;
    row.Name = name;
    row.Result = messages;
    return row;
}

// The age and its unit are what labels() later expects as "Age:35Years".
SampleInfo sampleInfo(const QString &sampleNo)
{
    SampleInfo info;
    info.SampleNo = sampleNo;
    info.Age = 35;
    info.AgeType = AGE_UNIT_YEAR;
    info.Mode = BLOOD_MODE_WHOLE_BLOOD;
    return info;
}

// Several callers pass an invalid QDateTime as the run time; those jobs must still print, so the
// time is optional here.
QcLjInfo qcFile(int level, const QDateTime &runTime)
{
    QcLjInfo info;
    info.FileNo = 7;
    info.Level = level;
    info.Mode = BLOOD_MODE_WHOLE_BLOOD;
    info.LotNo = "LOT-42";
    info.SampleId = "CTRL-1";
    info.ExpDate = QDate(2030, 1, 31);
    info.OperateDate = runTime;
    return info;
}

} // namespace

// A hub on a temporary program folder whose print settings name the PDF
// printer, which writes into a folder of its own.
class PrintFixture
{
public:
    PrintFixture()
    {
        // The PDF printer takes its folder from this variable, so it has to be set before a job
        // runs. The temporary folder already exists, because members are built before the
        // constructor body.
        qputenv("CORVANE_PRINT_DIR", m_pdfDir.path().toLocal8Bit());
        PrintSettingInfo print = m_hub.settings()->printSetting();
        print.Printer = PrinterLayer::pdfPrinterName();
        print.ReportTitle = "Corvane Test Report";
        print.SubTitle = "Haematology";
        print.Endnote = "End of report";
        print.SampleReportTemplate = "sample_A4_Portrait_EN";
        print.QcReportTemplate = "qc_A4_Portrait_EN";
        print.Copies = 1;
        // The settings are stored only when the hub and the folder are both usable; isValid()
        // reports the combined result, and the tests check it first.
        m_ok = m_hub.isValid() && m_pdfDir.isValid() && m_hub.settings()->setPrintSetting(print);
        setDeviceType(DEVICE_MODEL_RV27);
    }
    // The variable outlives the object unless it is cleared, and would then name a folder that
    // m_pdfDir is about to delete.
    ~PrintFixture() { qunsetenv("CORVANE_PRINT_DIR"); }
    // A copy would clear the shared variable when it goes, while the first fixture still needs it.
    PrintFixture(const PrintFixture &) = delete;
    PrintFixture &operator=(const PrintFixture &) = delete;

    bool isValid() const { return m_ok; }
    PrintManager *manager() const { return m_hub.hub()->printManager(); }
    SettingInterface *settings() const { return m_hub.settings(); }

    // Reads the current settings, lets the caller alter them and stores the whole record, so
    // fields the caller leaves alone keep the constructor's values.
    void setPrint(const std::function<void(PrintSettingInfo &)> &change)
    {
        PrintSettingInfo print = settings()->printSetting();
        change(print);
        settings()->setPrintSetting(print);
    }
    // Sets the warning colours along with the type: high is red and low is blue. colorPrint()
    // relies on exactly these two when it compares ink.
    void setDeviceType(int type)
    {
        AuxiSettingInfo aux = settings()->auxiSetting();
        aux.DeviceType = type;
        aux.HighWarningText = QColor(Qt::red);
        aux.LowWarningText = QColor(Qt::blue);
        settings()->setAuxiSetting(aux);
    }
    // Writes a template file under the program folder ("sample/x.pt").
    bool writeTemplate(const QString &relative, const QByteArray &text) const
    {
        const QString path = m_hub.programPath() + "/print/pt/" + relative;
        // Creates folders such as "sample5" on demand; opening the file afterwards would fail
        // without them. An existing template of the same name is overwritten.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
    }
    QString programPath() const { return m_hub.programPath(); }

    QStringList pdfs() const
    {
        // The job numbers are padded with zeros to four digits, so sorting by name puts job-0009
        // before job-0010 and the newest job last.
        QStringList files = QDir(m_pdfDir.path()).entryList({"*.pdf"}, QDir::Files, QDir::Name);
        for (QString &file : files)
            file = m_pdfDir.filePath(file);
        return files;
    }
    // With no PDF at all the index is -1, for which value() returns an empty string instead of
    // failing.
    QString lastPdf() const { return pdfs().value(pdfs().size() - 1); }

    // The resolution the reports are painted in.
    static int resolution()
    {
        // Some tests ask for the resolution before they call lastPdf(), so creating a printer must
        // not put a file in the folder. Without a printer the result is 0.
        const auto printer = PrinterLayer::createPrinter(PrinterLayer::pdfPrinterName(), QPrinter::ScreenResolution);
        return printer ? printer->resolution() : 0;
    }

private:
    // Declared before the hub and so destroyed after it: the output folder is still there while
    // the hub shuts down.
    QTemporaryDir m_pdfDir;
    HubDatabaseFixture m_hub;
    bool m_ok = false;
};

// Qt Test calls the slots in the order of their declaration and runs a slot once for each row of
// its _data partner. No state is kept in the class, so tests can be added or moved freely as long
// as each makes its own fixture.
class TestPrinting : public QObject
{
    Q_OBJECT

private slots:
    void printerLayer();
    void printerMissing_data();
    void printerMissing();
    void templateMissing_data();
    void templateMissing();
    void deviceTypeFolder_data();
    void deviceTypeFolder();
    void tableAndLineExample();
    void samplePaging_data();
    void samplePaging();
    void firstPageOnlyParts();
    void colorPrint_data();
    void colorPrint();
    void labels();
    void hugeGroupCount();
    void qcList();
    void preview();
    void reportsMadeOneAtATime_data();
    void reportsMadeOneAtATime();
    void fullDiskPrintFails_data();
    void fullDiskPrintFails();
    void lineEnds_data();
    void lineEnds();
    void unreadableTemplate();
    void researchRowsLoseMarks();
    void twoGroupTable();
    void centredTitlesAndEndnote();
    void iconBox_data();
    void iconBox();
    void textsTranslatedAsObjectTexts_data();
    void textsTranslatedAsObjectTexts();
};

// Works on the printer layer alone, without a hub, and so sets and clears the folder variable
// itself.
void TestPrinting::printerLayer()
{
    QTemporaryDir dir;
    qputenv("CORVANE_PRINT_DIR", dir.path().toLocal8Bit());
    QVERIFY(PrinterLayer::printerNames().contains("Corvane PDF"));
    QVERIFY(PrinterLayer::hasPrinter("Corvane PDF"));
    QVERIFY(!PrinterLayer::hasPrinter("No Such Printer"));
    // An unknown name yields no printer object, which is why callers such as resolution() test the
    // pointer before using it.
    QVERIFY(!PrinterLayer::createPrinter("No Such Printer", QPrinter::ScreenResolution));

    // Each job gets the next number, after the highest one present.
    QCOMPARE(PrinterLayer::nextPdfFile(), dir.filePath("job-0001.pdf"));
    // Leaves a gap from 1 to 40: the next number must be 42, one above the highest, and not the
    // first free one. The file notes.pdf does not follow the job pattern and must not disturb the
    // count.
    QFile(dir.filePath("job-0041.pdf")).open(QIODevice::WriteOnly);
    QFile(dir.filePath("notes.pdf")).open(QIODevice::WriteOnly);
    const auto printer = PrinterLayer::createPrinter("Corvane PDF", QPrinter::ScreenResolution);
    QVERIFY(printer);
    QCOMPARE(printer->outputFormat(), QPrinter::PdfFormat);
    QCOMPARE(printer->outputFileName(), dir.filePath("job-0042.pdf"));
    qunsetenv("CORVANE_PRINT_DIR");
}

// Crosses an empty and an unknown printer name with three jobs, which gives six rows. Job 0 is the
// sample report, 1 the QC list and 2 the L-J chart.
void TestPrinting::printerMissing_data()
{
    QTest::addColumn<QString>("printer");
    QTest::addColumn<int>("job");
    for (const QString &printer : {QString(), QString("Unknown Printer")}) {
        for (int job = 0; job < 3; ++job) {
            const QByteArray name = (printer.isEmpty() ? "no printer" : "unknown printer") + QByteArray(" job ")
                + QByteArray::number(job);
            QTest::newRow(name.constData()) << printer << job;
        }
    }
}

// Without a usable printer nothing is stored, previewed or written, and the
// operator is told once per job.
void TestPrinting::printerMissing()
{
    QFETCH(QString, printer);
    QFETCH(int, job);
    PrintFixture fixture;
    QVERIFY(fixture.isValid());
    fixture.setPrint([&](PrintSettingInfo &p) { p.Printer = printer; });

    DialogAnswerer answerer;
    // Printing and preview both run within one row, so the answerer must have collected exactly
    // two warnings by the end.
    for (int mode : {PRINT_MODE_PRINT, PRINT_MODE_PREVIEW}) {
        bool printed = true;
        if (job == 0)
            printed = fixture.manager()->printSample({sampleInfo("S1")}, {parameterRows(3)}, mode);
        else if (job == 1)
            printed = fixture.manager()->printQc({qcFile(1, QDateTime::currentDateTime())}, {parameterRows(3)}, mode);
        else
            printed = fixture.manager()->printQcChart(qcFile(1, QDateTime()), {{QPixmap(10, 10)}}, mode);
        QVERIFY(!printed);
    }
    QCOMPARE(answerer.texts(), QStringList({"Printer is not exist!", "Printer is not exist!"}));
    QCOMPARE(answerer.titles().value(0), QString("Attention"));
    QVERIFY(fixture.pdfs().isEmpty());
    // The chart file passed in carries the lot "LOT-42"; an empty lot number here shows that the
    // refused chart job did not store it.
    QCOMPARE(fixture.manager()->chartFile().LotNo, QString());
}

void TestPrinting::templateMissing_data()
{
    QTest::addColumn<bool>("qc");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("deviceType");
    QTest::addColumn<QString>("warning");
    const QString sampleWarning = "Sample Template is not exist!";
    QTest::newRow("no such sample template") << false << "nothere" << 0 << sampleWarning;
    QTest::newRow("empty name") << false << "" << 0 << sampleWarning;
    // The file is written to "sample", but device type 1 looks in "sample5", and there is no
    // falling back from one to the other.
    QTest::newRow("only in the folder of device type 0") << false << "only_plain" << 1 << sampleWarning;
    // Pasted after ".../pt/sample/", this name would reach the outside.pt that the test writes one
    // folder higher.
    QTest::newRow("name leading out of the folder") << false << "../outside" << 0 << sampleWarning;
    // A placeholder: the test replaces it with a path in a temporary folder, which is known only
    // at run time.
    QTest::newRow("absolute name") << false << "ABSOLUTE" << 0 << sampleWarning;
    QTest::newRow("backslash") << false << "..\\outside" << 0 << sampleWarning;
    QTest::newRow("no such QC template") << true << "nothere" << 0 << "QC Template is not exist!";
    QTest::newRow("QC name leading out") << true << "../outside" << 0 << "QC Template is not exist!";
}

// A template that is not there, or a name that is no plain file name, prints
// nothing: a warning, no file, and false so that nothing is marked printed.
void TestPrinting::templateMissing()
{
    QFETCH(bool, qc);
    QFETCH(QString, name);
    QFETCH(int, deviceType);
    QFETCH(QString, warning);
    PrintFixture fixture;
    QVERIFY(fixture.isValid());
    // A complete, printable template, so that a job which does reach one of these files would
    // succeed and be noticed.
    const QByteArray valid = "paper,A4,Portrait\nString,10,20,\"Arial\" 10 0 0,PRINTED\n";
    // Files the names could reach if they were pasted into the path.
    QVERIFY(fixture.writeTemplate("outside.pt", valid));
    QVERIFY(fixture.writeTemplate("sample/only_plain.pt", valid));
    QTemporaryDir elsewhere;
    QFile absolute(elsewhere.filePath("abs.pt"));
    QVERIFY(absolute.open(QIODevice::WriteOnly) && absolute.write(valid) > 0);
    // Closing writes the buffered text to disk, so the file is complete if the job should open it.
    absolute.close();
    if (name == "ABSOLUTE")
        name = elsewhere.filePath("abs");
    fixture.setDeviceType(deviceType);
    // The choice between the two fields yields a reference, so the assignment changes the one that
    // belongs to the job being tested.
    fixture.setPrint([&](PrintSettingInfo &p) { (qc ? p.QcReportTemplate : p.SampleReportTemplate) = name; });

    DialogAnswerer answerer;
    const bool printed = qc
        ? fixture.manager()->printQc({qcFile(2, QDateTime::currentDateTime())}, {parameterRows(3)}, PRINT_MODE_PRINT)
        : fixture.manager()->printSample({sampleInfo("S1")}, {parameterRows(3)}, PRINT_MODE_PRINT);
    QVERIFY(!printed);
    QCOMPARE(answerer.texts(), QStringList({warning}));
    QVERIFY(fixture.pdfs().isEmpty());
    // A name with a slash or backslash gives no path at all, while a plain name gives one even if
    // no such file exists. For "nothere" the path must be non-empty, for "../outside" empty.
    QCOMPARE(qc ? fixture.manager()->qcTemplatePath().isEmpty() : fixture.manager()->sampleTemplatePath().isEmpty(),
        name.contains('/') || name.contains('\\'));
}

// The folder is told apart by the printed words: each folder holds a template of the same name
// with its own text.
void TestPrinting::deviceTypeFolder_data()
{
    QTest::addColumn<int>("deviceType");
    QTest::addColumn<QString>("printed");
    QTest::newRow("RV-27") << 0 << "PLAIN FOLDER";
    QTest::newRow("RV-64Z") << 1 << "FIVE FOLDER";
}

// Device type 1 takes both templates from the folders whose names end in 5,
// read afresh for every job.
void TestPrinting::deviceTypeFolder()
{
    QFETCH(int, deviceType);
    QFETCH(QString, printed);
    PrintFixture fixture;
    QVERIFY(fixture.isValid());
    // Writes four files, in sample, sample5, qc and qc5. They have no paper line, so a template
    // must also print without one.
    for (const QString &kind : {QString("sample"), QString("qc")}) {
        QVERIFY(fixture.writeTemplate(kind + "/probe.pt", "String,10,20,\"Arial\" 10 0 0,PLAIN FOLDER\n"));
        QVERIFY(fixture.writeTemplate(kind + "5/probe.pt", "String,10,20,\"Arial\" 10 0 0,FIVE FOLDER\n"));
    }
    fixture.setPrint([](PrintSettingInfo &p) { p.SampleReportTemplate = p.QcReportTemplate = "probe"; });
    fixture.setDeviceType(deviceType);
    QVERIFY(fixture.manager()->printSample({sampleInfo("S1")}, {parameterRows(1)}, PRINT_MODE_PRINT));
    QVERIFY(pdfText(fixture.lastPdf()).contains(printed));
    QVERIFY(fixture.manager()->printQc({qcFile(0, QDateTime())}, {parameterRows(1)}, PRINT_MODE_PRINT));
    QVERIFY(pdfText(fixture.lastPdf()).contains(printed));
    // One file per job: the second job took a new number and did not overwrite the first.
    QCOMPARE(fixture.pdfs().size(), 2);
}

// The worked table of the template format and its line, at the unit scale of
// the printer actually used. Line ends are Windows ones.
void TestPrinting::tableAndLineExample()
{
    PrintFixture fixture;
    QVERIFY(fixture.isValid());
    // The table starts at left 10 and top 60 and is 120 wide and 100 high, with a header of 4.
    // After the column numbers come the first offset 2, the row pitch 4, the steps 20, 10, 10, 10,
    // 10 and a trailing 10. The columns therefore start at 12, 32, 42, 52, 62 and 72.
    QVERIFY(fixture.writeTemplate("sample/example.pt",
        "paper,A4,Portrait\r\n"
        "Table,10,60,120,100,\"Arial\" 10 0 0,4,\"Arial\" 10 0 0,1,0,1,2,3,4,5,2,4,20,10,10,10,10,10\r\n"
        "Line,10,20,110,20\r\n"
        "String,10,150,\"Arial\" 10 0 0,Reference\r\n"));
    fixture.setPrint([](PrintSettingInfo &p) { p.SampleReportTemplate = "example"; });

    QVector<ResultItemInfo> rows;
    // Each cell gets a text of its own, such as "F1" for the flag of row 1, so that a word found
    // on the page identifies both row and column.
    for (int r = 0; r < 2; ++r) {
        ResultItemInfo row;
        row.ParaIndex = r;
        row.Name = QString("Name%1").arg(r);
        row.Flag = QString("F%1").arg(r);
        row.Result = QString("R%1").arg(r);
        row.EditFlag = QString("E%1").arg(r);
        row.Unit = QString("U%1").arg(r);
        row.Range = QString("G%1").arg(r);
        rows << row;
    }
    QVERIFY(fixture.manager()->printSample({sampleInfo("S1")}, {rows}, PRINT_MODE_PRINT));
    const QString pdf = fixture.lastPdf();
    QCOMPARE(pdfPages(pdf), 1);
    QVERIFY(pdfPageSize(pdf).contains("A4"));

    const int dpi = PrintFixture::resolution();
    const int s = PrintManager::unitScale();
    // An integer division: at 96 dots per inch it gives 5 pixels a unit, with the remainder
    // dropped. Expected positions must use this cut value, not the exact quotient.
    QCOMPARE(s, dpi / 18);
    // Word boxes are measured in points, 72 to the inch, while the report is laid out in printer
    // pixels.
    const double toPixels = dpi / 72.0;
    const QList<PdfWord> words = pdfWords(pdf, 1);
    // Texts in one font share their descent: baselines compare through the
    // reference text drawn on baseline 150 units.
    const PdfWord reference = findPdfWord(words, "Reference");
    QVERIFY(!reference.Text.isEmpty());
    // A word's box ends at its baseline plus the descent. Subtracting the reference's box removes
    // the descent, which works only because captions, cells and reference share one font and size.
    auto baseline = [&](const PdfWord &w) {
        return 150 * s + (w.YMax - reference.YMax) * toPixels;
    };
    // Checks the left edge of the reference first, since the vertical positions below are all
    // measured from this word.
    QVERIFY(qAbs(reference.XMin * toPixels - 10.0 * s) < 0.6);

    // Rounds halves upwards, as the painted baselines are expected to be: 62.5 units at scale 5
    // are 312.5 pixels and become 313.
    auto half = [](double v) {
        return std::floor(v + 0.5);
    };
    const QStringList captions = {"Parameter", "Flag", "Result", "Edit", "Unit", "Ref.Range"};
    const QList<double> columns = {12, 32, 42, 52, 62, 72}; // units: left + first offset + steps
    for (int k = 0; k < 6; ++k) {
        const PdfWord caption = findPdfWord(words, captions.at(k));
        QVERIFY2(!caption.Text.isEmpty(), qPrintable(captions.at(k)));
        QVERIFY(qAbs(caption.XMin * toPixels - columns.at(k) * s) < 0.6);
        QVERIFY(qAbs(baseline(caption) - half(62.5 * s)) < 0.6); // 313 at scale 5
        for (int r = 0; r < 2; ++r) {
            const QString prefix = QStringList({"Name", "F", "R", "E", "U", "G"}).at(k);
            const PdfWord cell = findPdfWord(words, prefix + QString::number(r));
            QVERIFY2(!cell.Text.isEmpty(), qPrintable(prefix));
            QVERIFY(qAbs(cell.XMin * toPixels - columns.at(k) * s) < 0.6);
            QVERIFY(qAbs(baseline(cell) - half((60 + (r + 2.2) * 4) * s)) < 0.6); // 344 and 364 at scale 5
        }
    }

    // The line from (10, 20) to (110, 20) units, and the table's three rules.
    const QImage page = pdfImage(pdf, 1, dpi);
    QVERIFY(!page.isNull());
    // The separate line at 20, the table's top at 60 and the rule under its header at 60 + 4 = 64.
    // The pixels a little above and below must be light, which shows that these are thin rules and
    // not filled areas.
    for (int y : {20 * s, 60 * s, 64 * s}) {
        QVERIFY(darkInColumn(page, 60 * s, y - 1, y));
        QVERIFY(!darkInColumn(page, 60 * s, y - 4, y - 3));
        QVERIFY(!darkInColumn(page, 60 * s, y + 2, y + 3));
    }
    // One pixel inside each end must be dark and three pixels outside must be light, so the line
    // is neither cut short nor drawn too long.
    QVERIFY(darkInColumn(page, 10 * s + 1, 20 * s - 1, 20 * s));
    QVERIFY(darkInColumn(page, 110 * s - 1, 20 * s - 1, 20 * s));
    QVERIFY(!darkInColumn(page, 10 * s - 3, 20 * s - 1, 20 * s));
    QVERIFY(!darkInColumn(page, 110 * s + 3, 20 * s - 1, 20 * s));
    // The bottom rule lies at top + height = 60 + 100 = 160.
    QVERIFY(darkInColumn(page, 125 * s, 160 * s - 1, 160 * s)); // bottom rule, left + width = 130
    QVERIFY(!darkInColumn(page, 132 * s, 160 * s - 1, 160 * s));
}

// Each template name is tried with the last count that still fits and with one row more, which
// must open a new page.
void TestPrinting::samplePaging_data()
{
    QTest::addColumn<QString>("templateName");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("pages");
    QTest::newRow("A4 portrait, 68 rows: 27 and 41") << "sample_A4_Portrait_EN" << 68 << 2;
    QTest::newRow("A4 portrait, 69 rows: 27, 41 and 1") << "sample_A4_Portrait_EN" << 69 << 3;
    // The content is the same as that of the standard template, so the different limit, 100 rows a
    // page, comes from the file's name alone.
    QTest::newRow("another name, 100 rows") << "sample_site" << 100 << 1;
    QTest::newRow("another name, 101 rows") << "sample_site" << 101 << 2;
}

void TestPrinting::samplePaging()
{
    QFETCH(QString, templateName);
    QFETCH(int, rows);
    QFETCH(int, pages);
    PrintFixture fixture;
    QVERIFY(fixture.isValid());
    // Copies the standard template from the fixture's program folder under a second name; with the
    // text identical, a difference in paging can come only from the name.
    QFile standard(fixture.programPath() + "/print/pt/sample/sample_A4_Portrait_EN.pt");
    QVERIFY(standard.open(QIODevice::ReadOnly));
    QVERIFY(fixture.writeTemplate("sample/sample_site.pt", standard.readAll()));
    fixture.setPrint([&](PrintSettingInfo &p) { p.SampleReportTemplate = templateName; });

    QVERIFY(fixture.manager()->printSample({sampleInfo("S1")}, {parameterRows(rows)}, PRINT_MODE_PRINT));
    QCOMPARE(fixture.pdfs().size(), 1);
    QCOMPARE(pdfPages(fixture.lastPdf()), pages);
    // Every row is on some page, once.
    const QString text = pdfText(fixture.lastPdf());
    // The word boundaries keep P1 from also matching P10 or P100. A count of exactly 1 catches
    // rows lost at a page break as well as rows printed twice.
    for (int i = 0; i < rows; ++i)
        QCOMPARE(text.count(QRegularExpression(QString("\\bP%1\\b").arg(i))), 1);
}

// Pictures and flag messages belong to a sample's first page; every page of a
// sample shows the sample's place in the job.
void TestPrinting::firstPageOnlyParts()
{
    PrintFixture fixture;
    QVERIFY(fixture.isValid());
    // The name's end sets the page limit: 25 rows a page.
    QVERIFY(fixture.writeTemplate("sample/parts_sample_A5_Landscape_EN.pt",
        "paper,A4,Portrait\n"
        "Table,8,20,130,60,\"Arial\" 9 1 0,4,\"Arial\" 9 0 0,1,0,1,2,3,4,5,2,3,14,4,10,3,11,14\n"
        "Pic,100,120,20,20,WBC\n"
        "Flag,8,60,100,150,\"Arial\" 9 1 0,\"Arial\" 8 0 0\n"
        "String,100,200,\"Arial\" 8 0 0,Sample\n"
        "PageNo,115,200,\"Arial\" 8 0 0\n"));
    fixture.setPrint([](PrintSettingInfo &p) { p.SampleReportTemplate = "parts_sample_A5_Landscape_EN"; });

    // Sample 1 has 30 parameters and sample 2 has 5. At 25 rows a page that makes two pages and
    // one page, three in all.
    QVector<ResultItemInfo> first = parameterRows(30);
    // The message row stands in the middle of the parameters, so it must be sorted out by its name
    // and not by its place.
    first.insert(3, messageRow("WBCMessage", "Leucopenia,Lymph decreased"));
    first << pictureRow("WBC", Qt::green) << pictureRow("WBC", Qt::magenta) << messageRow("PLTMessage", "Thrombopenia");
    QVector<ResultItemInfo> second = parameterRows(5, "Q");
    second << pictureRow("WBC", Qt::green);
    QVERIFY(fixture.manager()->printSample({sampleInfo("S1"), sampleInfo("S2")}, {first, second}, PRINT_MODE_PRINT));
    const QString pdf = fixture.lastPdf();
    QCOMPARE(pdfPages(pdf), 3);

    // PageNo counts samples, not sheets: both pages of the first sample show 1, and the third
    // sheet shows 2.
    const QStringList pageNumbers = {"1", "1", "2"};
    const int dpi = PrintFixture::resolution();
    const int s = dpi / 18;
    for (int page = 1; page <= 3; ++page) {
        const QString text = pdfText(pdf, page);
        // Page 2 is the continuation of sample 1; pages 1 and 3 each begin a sample.
        const bool firstOfSample = page != 2;
        QVERIFY(QRegularExpression("Sample\\s+" + pageNumbers.at(page - 1) + "\\b").match(text).hasMatch());
        // The headings belong to each first page, even for the second sample, which has no
        // messages. The messages themselves appear on page 1 alone.
        QCOMPARE(text.contains("WBC Message"), firstOfSample);
        QCOMPARE(text.contains("RBC Message"), firstOfSample);
        QCOMPARE(text.contains("Leucopenia"), page == 1);
        QCOMPARE(text.contains("Thrombopenia"), page == 1);
        QVERIFY(!text.contains("WBCMessage")); // message rows never reach the table
        // The picture fills its box on first pages; the first of two of one
        // name wins.
        const QImage image = pdfImage(pdf, page, dpi);
        // The middle of the picture's box: 100 + 20 / 2 across and 120 + 20 / 2 down. Green means
        // the first picture won; the second would be magenta.
        const QColor centre(image.pixel(110 * s, 130 * s));
        const QColor expected = firstOfSample ? QColor(Qt::green) : QColor(Qt::white);
        // The sum of the three channel differences leaves room for small rendering errors, while
        // green and magenta lie far more than 12 apart.
        QVERIFY2(qAbs(centre.red() - expected.red()) + qAbs(centre.green() - expected.green())
                    + qAbs(centre.blue() - expected.blue())
                < 12,
            qPrintable(centre.name()));
    }
    // The messages stand 3 units apart below their heading.
    const QList<PdfWord> words = pdfWords(pdf, 1);
    const double toPixels = dpi / 72.0;
    // "decreased" ends the second message, "Lymph decreased", so its distance from "Leucopenia" is
    // exactly one line of messages.
    QVERIFY(
        qAbs((findPdfWord(words, "decreased").YMax - findPdfWord(words, "Leucopenia").YMax) * toPixels - 3 * s) < 0.6);
    QVERIFY(qAbs(findPdfWord(words, "Thrombopenia").XMin * toPixels - 100 * s) < 0.6);
}

void TestPrinting::colorPrint_data()
{
    QTest::addColumn<bool>("colorPrint");
    QTest::newRow("colour") << true;
    QTest::newRow("black") << false;
}

// Colour marks only the flag and the result of a flagged row.
void TestPrinting::colorPrint()
{
    QFETCH(bool, colorPrint);
    PrintFixture fixture;
    QVERIFY(fixture.isValid());
    // With left 8 and first offset 2, the steps 20, 8, 20, 8 and 20 put the columns at 10, 30, 38,
    // 58, 66 and 86. The large bold type gives enough solid pixels to judge a colour.
    QVERIFY(fixture.writeTemplate("sample/colour.pt",
        "paper,A4,Portrait\n"
        "Table,8,20,130,60,\"Arial\" 12 1 0,4,\"Arial\" 14 1 0,1,0,1,2,3,4,5,2,5,20,8,20,8,20,14\n"));
    fixture.setPrint([&](PrintSettingInfo &p) {
        p.SampleReportTemplate = "colour";
        p.ColorPrint = colorPrint;
    });
    QVector<ResultItemInfo> rows;
    // One row is flagged high by a letter, one low by a down arrow, and the third has no mark.
    for (const QString &flag : {QString("H"), QString("\u2193"), QString()}) {
        ResultItemInfo row;
        row.ParaIndex = rows.size();
        row.Name = "WBC";
        row.Flag = flag.isEmpty() ? "N" : flag;
        row.Result = "88.8";
        row.EditFlag = "E";
        row.Unit = "UNIT";
        row.Range = "1-2";
        rows << row;
    }
    // The third row ends up without a flag and serves as the control: its result must stay black
    // even with colour printing on.
    rows[2].Flag.clear();
    QVERIFY(fixture.manager()->printSample({sampleInfo("S1")}, {rows}, PRINT_MODE_PRINT));

    const int dpi = PrintFixture::resolution();
    const int s = dpi / 18;
    const QImage page = pdfImage(fixture.lastPdf(), 1, dpi);
    const QList<int> columns = {10, 30, 38, 58, 66, 86}; // units
    const QList<QColor> rowInk = {colorPrint ? QColor(Qt::red) : QColor(Qt::black),
        colorPrint ? QColor(Qt::blue) : QColor(Qt::black), QColor(Qt::black)};
    for (int r = 0; r < 3; ++r) {
        // With top 20 and pitch 5, row 0 has its baseline at 20 + 2.2 * 5 = 31 units, and the next
        // two at 36 and 41.
        const int baseline = qRound((20 + (r + 2.2) * 5) * s);
        for (int k = 0; k < 6; ++k) {
            // The cell is empty, so inkIn() would return white and the comparison with black would
            // fail.
            if (k == 1 && r == 2)
                continue; // no flag
            // Reaches 3 units up from the baseline, less than the pitch of 5, so that ink from the
            // row above does not fall into the box.
            const QRect box(columns.at(k) * s, baseline - 3 * s, 6 * s, 3 * s);
            const QColor ink = inkIn(page, box);
            const QColor expected = (k == 1 || k == 2) ? rowInk.at(r) : QColor(Qt::black);
            // Black has no hue and reports -1, which is within 20 of red's 0. Only the saturation,
            // 0 against 255, tells black from red.
            QVERIFY2(qAbs(ink.hue() - expected.hue()) < 20 && qAbs(ink.saturation() - expected.saturation()) < 100,
                qPrintable(QString("row %1 column %2: %3").arg(r).arg(k).arg(ink.name())));
        }
    }
}

void TestPrinting::labels()
{
    PrintFixture fixture;
    QVERIFY(fixture.isValid());
    // The keyword is found even inside other letters, as in "xSampleIDx", and the extra field
    // after it is ignored. "Nothing" matches no keyword and prints as a bare colon.
    QVERIFY(fixture.writeTemplate("sample/labels.pt",
        "paper,A4,Portrait\n"
        "Label,10,20,\"Arial\" 10 0 0,xSampleIDx,unused\n"
        "Label,10,30,\"Arial\" 10 0 0,Age\n"
        "Label,10,40,\"Arial\" 10 0 0,Operator\n"
        "Label,10,50,\"Arial\" 10 0 0,Nothing\n"
        "Label,10,60,\"Arial\" 10 0 0,PrintTime\n"
        "Table,8,70,130,60,\"Arial\" 9 1 0,4,\"Arial\" 9 0 0,1,0,1,2,3,4,5,2,3,14,4,10,3,11,14\n"));
    fixture.setPrint([](PrintSettingInfo &p) { p.SampleReportTemplate = "labels"; });
    UserInfo user;
    user.ID = 3;
    user.UserID = "alice";
    user.UserName = "Alice";
    fixture.settings()->setUsers({user});
    fixture.settings()->setCurrentUser(3);

    SampleInfo sample = sampleInfo("S-0042");
    // The sample names another operator than the user logged in; the report must show the current
    // user, Alice.
    sample.Operator = "Somebody Else";
    // Two moments one second outside the job on either side enclose the printed time.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    QVERIFY(fixture.manager()->printSample({sample}, {parameterRows(2)}, PRINT_MODE_PRINT));
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);

    const QStringList lines = pdfText(fixture.lastPdf(), 1).split('\n');
    QVERIFY(lines.contains("Sample ID:S-0042"));
    QVERIFY(lines.contains("Age:35Years"));
    QVERIFY(lines.contains("Operator:Alice"));
    QVERIFY(lines.contains(":"));
    // If the line is not there, value(0) gives an empty text, the date becomes invalid, and the
    // next check reports it.
    const QString printLine = lines.filter("PrintTime:").value(0);
    // "PrintTime:" has ten characters, so the date starts at index 10.
    const QDateTime printed = QDateTime::fromString(printLine.mid(10), "yyyy-MM-dd hh:mm:ss");
    QVERIFY2(printed.isValid(), qPrintable(printLine));
    // The printed time has no milliseconds, so the lower limit loses them too. If the job starts
    // at 10:00:05.700, the limit is 10:00:04.700 and then 10:00:04.000.
    QVERIFY(printed >= before.addMSecs(-before.time().msec()) && printed <= after);
}

// A template cannot keep the painting busy: the group count is bounded.
void TestPrinting::hugeGroupCount()
{
    PrintFixture fixture;
    QVERIFY(fixture.isValid());
    // Besides the million groups, a Line with too few numbers and a String with an incomplete font
    // stand in the way. Both are passed over, and the valid String after them must still print.
    QVERIFY(fixture.writeTemplate("sample/groups.pt",
        "paper,A4,Portrait\n"
        "Table,8,20,130,60,\"Arial\" 9 1 0,4,\"Arial\" 9 0 0,1000000,0,1,2,3,4,5,2,3,14,4,10,3,11,14\n"
        "Line,1,2\n"
        "String,10,150,\"Arial\" 10,cut short\n"
        "String,10,160,\"Arial\" 10 0 0,Still printed\n"));
    fixture.setPrint([](PrintSettingInfo &p) { p.SampleReportTemplate = "groups"; });
    QVERIFY(fixture.manager()->printSample({sampleInfo("S1")}, {parameterRows(50)}, PRINT_MODE_PRINT));
    // The template's name gives it the limit of 100 rows a page, so the 50 rows need one page.
    QCOMPARE(pdfPages(fixture.lastPdf()), 1);
    const QString text = pdfText(fixture.lastPdf());
    QVERIFY(text.contains("Still printed"));
    QVERIFY(!text.contains("cut short"));
    // Four groups of 13 rows; the first stands on the page.
    for (int i = 0; i < 13; ++i)
        QCOMPARE(text.count(QRegularExpression(QString("\\bP%1\\b").arg(i))), 1);
}

void TestPrinting::qcList()
{
    PrintFixture fixture;
    QVERIFY(fixture.isValid());
    QVERIFY(fixture.writeTemplate("qc/list.pt",
        "paper,A5,Landscape\n"
        "Title,0,10,\"Arial\" 14 1 0,QC LIST TITLE\n"
        "Label,10,20,\"Arial\" 10 0 0,Level\n"
        "Label,10,25,\"Arial\" 10 0 0,OperateTime\n"
        "Table,8,30,130,40,\"Arial\" 9 1 0,4,\"Arial\" 9 0 0,1,0,1,2,3,4,5,2,3,14,4,10,3,11,14\n"
        "Flag,8,60,100,90,\"Arial\" 9 1 0,\"Arial\" 8 0 0\n"
        "String,100,100,\"Arial\" 8 0 0,Run\n"
        "PageNo,110,100,\"Arial\" 8 0 0\n"));
    fixture.setPrint([](PrintSettingInfo &p) {
        p.QcReportTemplate = "list";
        // QC lists take their title from the template's own Title line. Sample reports do the
        // reverse: they print this setting and ignore the template's text.
        p.ReportTitle = "NOT THE QC TITLE";
    });
    const QVector<ResultItemInfo> rows = parameterRows(4);
    const QDateTime t1(QDate(2024, 3, 1), QTime(8, 15, 0));
    const QDateTime t2(QDate(2024, 3, 2), QTime(9, 30, 0));
    // Three runs with differing levels and times, the last one without any rows. Each must take
    // one page, in the order given.
    QVERIFY(
        fixture.manager()->printQc({qcFile(2, t1), qcFile(0, t2), qcFile(1, t2)}, {rows, rows, {}}, PRINT_MODE_PRINT));
    const QString pdf = fixture.lastPdf();
    QCOMPARE(pdfPages(pdf), 3);
    QVERIFY(pdfPageSize(pdf).contains("A5"));
    const QStringList levels = {"Level:2", "Level:0", "Level:1"};
    const QStringList times = {"2024-03-01 08:15:00", "2024-03-02 09:30:00", "2024-03-02 09:30:00"};
    for (int page = 1; page <= 3; ++page) {
        const QString text = pdfText(pdf, page);
        QVERIFY(text.contains("QC LIST TITLE"));
        QVERIFY(!text.contains("NOT THE QC TITLE"));
        QVERIFY(text.contains(levels.at(page - 1)));
        QVERIFY(text.contains("OperateTime:" + times.at(page - 1)));
        // On a QC list the number counts the runs, and here each run fills exactly one page.
        QVERIFY(QRegularExpression("Run\\s+" + QString::number(page) + "\\b").match(text).hasMatch());
        QVERIFY(!text.contains("Message")); // the template's flag line draws nothing
        // P3 is the last of the four rows, so finding it means that the table was printed to its
        // end.
        QCOMPARE(text.contains("P3"), page != 3);
        QVERIFY(text.contains("Ref.Range")); // the empty run keeps its table frame
    }
}

// The preview shows the painted pages in a large modal dialog, prints nothing
// and reports true.
void TestPrinting::preview()
{
    PrintFixture fixture;
    QVERIFY(fixture.isValid());
    QSize shownSize;
    // Stays at -1 if the dialog holds no preview widget, so the page check below fails instead of
    // passing on a stale value.
    int shownPages = -1;
    DialogAnswerer answerer;
    // The job waits inside the modal dialog, so the test has to look at it from this callback and
    // close it there; without the reject() call the dialog would stay open.
    answerer.answerWith([&](QWidget *dialog) {
        shownSize = dialog->size();
        if (auto *widget = dialog->findChild<QPrintPreviewWidget *>())
            shownPages = widget->pageCount();
        static_cast<QDialog *>(dialog)->reject();
        return QDialog::Rejected;
    });
    QVERIFY(fixture.manager()->printSample(
        {sampleInfo("S1"), sampleInfo("S2")}, {parameterRows(30), parameterRows(5)}, PRINT_MODE_PREVIEW));
    QCOMPARE(answerer.shownCount(), 1);
    QVERIFY(shownSize.width() >= 1400 && shownSize.height() >= 1000);
    // The standard portrait template holds 27 rows on a first page, so 30 rows take two pages and
    // the second sample takes one.
    QCOMPARE(shownPages, 3);
    QVERIFY(fixture.pdfs().isEmpty());

    // A mode that is neither preview nor print does nothing and says so.
    QVERIFY(!fixture.manager()->printSample({sampleInfo("S1")}, {parameterRows(3)}, 0));
    QVERIFY(!fixture.manager()->printQc({qcFile(0, QDateTime())}, {parameterRows(3)}, 3));
    // Still one dialog, the earlier preview: an unknown mode is reported by the return value
    // alone.
    QCOMPARE(answerer.shownCount(), 1);
    QVERIFY(fixture.pdfs().isEmpty());
}

void TestPrinting::reportsMadeOneAtATime_data()
{
    QTest::addColumn<bool>("qc");
    QTest::newRow("sample reports") << false;
    QTest::newRow("QC list") << true;
}

// A job's reports are made as the painting reaches them, in order: a report
// is let go before the next one is made, and one that cannot be made is left
// out, taking neither a page nor a number.
void TestPrinting::reportsMadeOneAtATime()
{
    QFETCH(bool, qc);
    PrintFixture fixture;
    QVERIFY(fixture.isValid());
    // One text serves both jobs. It has a label for the sample number and one for the lot, so each
    // kind of job shows its own identification.
    const QByteArray lines = "paper,A5,Landscape\n"
                             "Label,10,20,\"Arial\" 10 0 0,SampleID\n"
                             "Label,10,30,\"Arial\" 10 0 0,LotNo\n"
                             "Table,8,40,130,40,\"Arial\" 9 1 0,4,\"Arial\" 9 0 0,1,0,1,2,3,4,5,2,3,14,4,10,3,11,14\n"
                             "Pic,100,90,20,20,WBC\n"
                             "String,100,100,\"Arial\" 8 0 0,Report\n"
                             "PageNo,115,100,\"Arial\" 8 0 0\n";
    QVERIFY(fixture.writeTemplate("sample/job.pt", lines));
    QVERIFY(fixture.writeTemplate("qc/job.pt", lines));
    fixture.setPrint([](PrintSettingInfo &p) {
        p.SampleReportTemplate = "job";
        p.QcReportTemplate = "job";
    });

    // The test keeps one reference to each report's picture: once the job has
    // let the report go, the picture is the test's alone again.
    QList<QPixmap> pictures;
    QList<int> made;
    bool heldTwo = false;
    // Called from both Build functions. Before it makes the next report, it checks whether the
    // previous one's picture is still shared, which would mean that the job holds two reports at
    // once.
    auto rowsOf = [&](int k) {
        // QPixmap shares its data between copies, and isDetached() is true when a single copy is
        // left. The test's own copy is that last one after the report has been destroyed.
        if (!pictures.isEmpty() && !pictures.last().isDetached())
            heldTwo = true;
        made << k;
        QVector<ResultItemInfo> rows = parameterRows(3, QStringLiteral("K%1_").arg(k));
        rows << pictureRow("WBC", Qt::green);
        pictures << rows.last().Picture;
        return rows;
    };
    bool printed = false;
    if (qc) {
        QcReports reports;
        reports.Count = 4;
        reports.Build = [&](int k) -> std::optional<QcReport> {
            // Returns before rowsOf() is called, so the report that cannot be made is not recorded
            // in the list either.
            if (k == 1)
                return std::nullopt;
            QcLjInfo run = qcFile(0, QDateTime());
            run.LotNo = QStringLiteral("LOT%1").arg(k);
            return QcReport {run, rowsOf(k)};
        };
        printed = fixture.manager()->printQcJob(reports, PRINT_MODE_PRINT);
    } else {
        SampleReports reports;
        reports.Count = 4;
        reports.Build = [&](int k) -> std::optional<SampleReport> {
            if (k == 1)
                return std::nullopt;
            return SampleReport {sampleInfo(QStringLiteral("S%1").arg(k)), rowsOf(k)};
        };
        printed = fixture.manager()->printSampleJob(reports, PRINT_MODE_PRINT);
    }
    QVERIFY(printed);
    // Proves three things together: the reports were asked for in order, each was made once, and
    // report 1 was skipped without ending the job.
    QCOMPARE(made, (QList<int> {0, 2, 3}));
    QVERIFY(!heldTwo);
    const QString pdf = fixture.lastPdf();
    QCOMPARE(pdfPages(pdf), 3);
    const QStringList names = {"0", "2", "3"};
    for (int page = 1; page <= 3; ++page) {
        const QString text = pdfText(pdf, page);
        const QString name = (qc ? "LOT" : "S") + names.at(page - 1);
        QVERIFY2(text.contains(name), qPrintable(text));
        // Ends in _2, the last of the three rows, so the report was painted in full before it was
        // let go.
        QVERIFY(text.contains("K" + names.at(page - 1) + "_2"));
        // The numbers run 1, 2, 3 although the reports are 0, 2 and 3: the one left out leaves no
        // gap.
        QVERIFY(QRegularExpression("Report\\s+" + QString::number(page) + "\\b").match(text).hasMatch());
    }
}

void TestPrinting::fullDiskPrintFails_data()
{
    QTest::addColumn<int>("job");
    QTest::newRow("sample report") << 0;
    QTest::newRow("QC list") << 1;
    QTest::newRow("L-J chart printout") << 2;
}

// A job that cannot be written (a full disk) is a failure: the entry reports
// false, the operator is told, and no empty or cut PDF is left behind.
void TestPrinting::fullDiskPrintFails()
{
    QFETCH(int, job);
    PrintFixture fixture;
    QVERIFY(fixture.isValid());
    // The same job is run twice, once with no room and once with room, so its input cannot be the
    // cause of the failure.
    const auto print = [&] {
        switch (job) {
        case 0:
            return fixture.manager()->printSample({sampleInfo("S1")}, {parameterRows(5)}, PRINT_MODE_PRINT);
        case 1:
            return fixture.manager()->printQc({qcFile(0, QDateTime())}, {parameterRows(5)}, PRINT_MODE_PRINT);
        default: {
            QPixmap chart(120, 10);
            chart.fill(Qt::blue);
            return fixture.manager()->printQcChart(qcFile(0, QDateTime()), {{chart}}, PRINT_MODE_PRINT);
        }
        }
    };

    DialogAnswerer answerer;
    {
        // The limit lasts as long as this object, so the inner block ends it before the files are
        // examined and the job is repeated.
        FileSizeLimit full(0);
        QVERIFY(full.isValid());
        QVERIFY(!print());
    }
    QCOMPARE(answerer.texts(), QStringList({"Print failed!"}));
    QCOMPARE(fixture.pdfs(), QStringList());

    // With room again the same job prints.
    QVERIFY(print());
    // Exactly one file: the failed attempt left none behind, and the second attempt wrote its own.
    QCOMPARE(fixture.pdfs().size(), 1);
    QCOMPARE(answerer.shownCount(), 1);
}

void TestPrinting::lineEnds_data()
{
    QTest::addColumn<QByteArray>("lineEnd");
    QTest::newRow("line feed") << QByteArray("\n");
    QTest::newRow("Windows") << QByteArray("\r\n");
    QTest::newRow("carriage return alone") << QByteArray("\r");
}

// Every line end a text editor saves reads as one.
void TestPrinting::lineEnds()
{
    QFETCH(QByteArray, lineEnd);
    PrintFixture fixture;
    QVERIFY(fixture.isValid());
    // If the line end were not recognised, the text would run together as one paper line and
    // neither String would appear.
    QVERIFY(fixture.writeTemplate("sample/ends.pt",
        "paper,A5,Landscape" + lineEnd + "String,10,20,\"Arial\" 10 0 0,FIRSTLINE" + lineEnd
            + "String,10,40,\"Arial\" 10 0 0,SECONDLINE" + lineEnd));
    fixture.setPrint([](PrintSettingInfo &p) { p.SampleReportTemplate = "ends"; });
    QVERIFY(fixture.manager()->printSample({sampleInfo("S1")}, {parameterRows(1)}, PRINT_MODE_PRINT));
    const QString text = pdfText(fixture.lastPdf());
    QVERIFY2(text.contains("FIRSTLINE") && text.contains("SECONDLINE"), qPrintable(text));
    // The paper name has to be read correctly with each line end too, so the page size is checked
    // besides the texts.
    QVERIFY(pdfPageSize(fixture.lastPdf()).contains("A5"));
}

// A template that is there but cannot be read prints nothing and shows
// nothing; the job is not done, so nothing is marked printed.
void TestPrinting::unreadableTemplate()
{
    PrintFixture fixture;
    QVERIFY(fixture.isValid());
    QVERIFY(fixture.writeTemplate("sample/locked.pt", "String,10,20,\"Arial\" 10 0 0,PRINTED\n"));
    const QString path = fixture.programPath() + "/print/pt/sample/locked.pt";
    QVERIFY(QFile::setPermissions(path, QFileDevice::Permissions()));
    // Opening the file is the real test here, since a superuser can read it in spite of its
    // permissions.
    if (QFile(path).open(QIODevice::ReadOnly)) {
        // Permissions do not stop the superuser: a kernel file that nobody
        // may read stands in for the template.
        const QString unreadable = "/proc/sys/vm/drop_caches";
        QVERIFY(QFile::remove(path));
        // Where the link cannot be made or can be read after all, the condition cannot be
        // produced, and the test is skipped rather than failed.
        if (!QFile::link(unreadable, path) || QFile(path).open(QIODevice::ReadOnly))
            QSKIP("no file here is unreadable for this user");
    }
    // The path must still count as a file; otherwise the job would take the route for a template
    // that does not exist, which does show a warning.
    QVERIFY(QFileInfo(path).isFile());
    fixture.setPrint([](PrintSettingInfo &p) { p.SampleReportTemplate = "locked"; });

    DialogAnswerer answerer;
    QVERIFY(!fixture.manager()->printSample({sampleInfo("S1")}, {parameterRows(3)}, PRINT_MODE_PRINT));
    QCOMPARE(answerer.shownCount(), 0);
    QVERIFY(fixture.pdfs().isEmpty());
}

// Research rows (parameter index above 29) print without flag and edit mark;
// index 29 and rows without an index keep both.
void TestPrinting::researchRowsLoseMarks()
{
    PrintFixture fixture;
    QVERIFY(fixture.isValid());
    QVERIFY(fixture.writeTemplate("sample/marks.pt",
        "paper,A4,Portrait\n"
        "Table,8,20,130,60,\"Arial\" 9 1 0,4,\"Arial\" 9 0 0,1,0,1,2,3,4,5,2,4,20,12,12,12,12,10\n"));
    fixture.setPrint([](PrintSettingInfo &p) { p.SampleReportTemplate = "marks"; });
    QVector<ResultItemInfo> rows;
    // The values lie on both sides of the limit: 28 and 29 below it, 30 and 54 above it, and -1
    // for a row without an index.
    for (int index : {28, 29, 30, 54, -1}) {
        const QString tag = index < 0 ? QString("X") : QString::number(index);
        ResultItemInfo row;
        row.ParaIndex = index;
        // Each field has its own two letters in front of the tag, so a plain text search can tell
        // which cell of which row was printed.
        row.Name = "NM" + tag;
        row.Flag = "FL" + tag;
        row.Result = "RS" + tag;
        row.EditFlag = "ED" + tag;
        rows << row;
    }
    QVERIFY(fixture.manager()->printSample({sampleInfo("S1")}, {rows}, PRINT_MODE_PRINT));
    const QString text = pdfText(fixture.lastPdf());
    for (const QString tag : {"28", "29", "30", "54", "X"}) {
        const bool keeps = tag != QLatin1String("30") && tag != QLatin1String("54");
        // Name and result must be there for all rows, so the marks are dropped from the row and
        // not the row from the table.
        QVERIFY2(text.contains("NM" + tag) && text.contains("RS" + tag), qPrintable(tag));
        QCOMPARE(text.contains("FL" + tag), keeps);
        QCOMPARE(text.contains("ED" + tag), keeps);
    }
}

// Two column groups side by side: 27 rows give 14 to the first group and 13
// to the second, which stands half a pitch lower; each group repeats the
// captions, its columns shifted by one group width plus the first offset.
void TestPrinting::twoGroupTable()
{
    PrintFixture fixture;
    QVERIFY(fixture.isValid());
    // left 10, top 60, header 4, two groups, first offset 2, steps 16, 10,
    // 10, 10 and 12, trailing 10: a group is 70 units wide.
    QVERIFY(fixture.writeTemplate("sample/groups2.pt",
        "paper,A4,Portrait\n"
        "Table,10,60,140,70,\"Arial\" 7 0 0,4,\"Arial\" 7 0 0,2,0,1,2,3,4,5,2,4,16,10,10,10,12,10\n"
        "String,10,200,\"Arial\" 7 0 0,Reference\n"));
    fixture.setPrint([](PrintSettingInfo &p) { p.SampleReportTemplate = "groups2"; });
    QVERIFY(fixture.manager()->printSample({sampleInfo("S1")}, {parameterRows(27, "N")}, PRINT_MODE_PRINT));
    const QString pdf = fixture.lastPdf();
    QCOMPARE(pdfPages(pdf), 1);

    const int dpi = PrintFixture::resolution();
    const int s = PrintManager::unitScale();
    const double toPixels = dpi / 72.0;
    const QList<PdfWord> words = pdfWords(pdf, 1);
    const PdfWord reference = findPdfWord(words, "Reference");
    QVERIFY(!reference.Text.isEmpty());
    auto baseline = [&](const PdfWord &w) {
        return 200 * s + (w.YMax - reference.YMax) * toPixels;
    };
    auto half = [](double v) {
        return std::floor(v + 0.5);
    };
    // The second group starts at 12 + 70 + 2 = 84, and the steps 16, 10, 10, 10 and 12 lead from
    // there to 142.
    const QList<double> groupColumns[2] = {{12, 28, 38, 48, 58, 70}, {84, 100, 110, 120, 130, 142}};

    // Captions of both groups.
    QList<PdfWord> captions;
    // The caption occurs twice, once for each group, so the matches are collected here instead of
    // looking up a single word. The loop below expects the left group's first.
    for (const PdfWord &w : words) {
        if (w.Text == QLatin1String("Parameter"))
            captions << w;
    }
    QCOMPARE(captions.size(), 2);
    for (int g = 0; g < 2; ++g) {
        QVERIFY(qAbs(captions.at(g).XMin * toPixels - groupColumns[g].at(0) * s) < 0.6);
        QVERIFY(qAbs(baseline(captions.at(g)) - half(62.5 * s)) < 0.6);
    }
    for (int r = 0; r < 27; ++r) {
        const int g = r < 14 ? 0 : 1;
        // Row 0 lies 2.2 pitches below the top. Row 14, the first of the second group, lies 14 -
        // 13.5 + 2.2 = 2.7 pitches below it, which is the half pitch of shift.
        const double pitches = r - g * 13.5 + 2.2;
        const PdfWord name = findPdfWord(words, QString("N%1").arg(r));
        const PdfWord unit = findPdfWord(words, QString("U%1").arg(r));
        QVERIFY2(!name.Text.isEmpty() && !unit.Text.isEmpty(), qPrintable(QString::number(r)));
        QVERIFY2(qAbs(name.XMin * toPixels - groupColumns[g].at(0) * s) < 0.6, qPrintable(QString::number(r)));
        // The unit is the fifth column, so together with the name it checks the steps within a
        // group as well as the group's start.
        QVERIFY2(qAbs(unit.XMin * toPixels - groupColumns[g].at(4) * s) < 0.6, qPrintable(QString::number(r)));
        QVERIFY2(qAbs(baseline(name) - half((60 + pitches * 4) * s)) < 0.6, qPrintable(QString::number(r)));
    }
}

// Title and subtitle are centred on the page by their widths in the printer's
// font; the endnote stands where its line puts it.
void TestPrinting::centredTitlesAndEndnote()
{
    PrintFixture fixture;
    QVERIFY(fixture.isValid());
    // The Title line carries a text of its own, which a sample report must replace by the title
    // from the settings. The reference has the title's font so that their baselines can be
    // compared.
    QVERIFY(fixture.writeTemplate("sample/titles.pt",
        "paper,A4,Portrait\n"
        "Title,0,20,\"Arial\" 16 1 0,NOTTHETITLE\n"
        "SubTitle,0,30,\"Arial\" 11 0 1\n"
        "Endnote,15,180,\"Arial\" 9 0 0\n"
        "String,10,200,\"Arial\" 16 1 0,Reference\n"));
    fixture.setPrint([](PrintSettingInfo &p) {
        p.SampleReportTemplate = "titles";
        p.ReportTitle = "Wide Report Title";
        p.SubTitle = "Haematology Unit";
        p.Endnote = "Signed below";
    });
    QVERIFY(fixture.manager()->printSample({sampleInfo("S1")}, {parameterRows(1)}, PRINT_MODE_PRINT));
    const QString pdf = fixture.lastPdf();
    const QList<PdfWord> words = pdfWords(pdf, 1);
    QVERIFY(findPdfWord(words, "NOTTHETITLE").Text.isEmpty());

    // Text widths depend on the device, so they are measured on a printer made in the same way as
    // the one that painted the report, not on the screen.
    const auto printer = PrinterLayer::createPrinter(PrinterLayer::pdfPrinterName(), QPrinter::ScreenResolution);
    QVERIFY(printer);
    const int s = PrintManager::unitScale();
    const double toPixels = printer->resolution() / 72.0;
    QFont titleFont("Arial");
    // The size and weight follow the template's font, where "16 1 0" is bold upright type and "11
    // 0 1" is regular italic.
    titleFont.setPointSize(16);
    titleFont.setWeight(QFont::Bold);
    QFont subTitleFont("Arial");
    subTitleFont.setPointSize(11);
    subTitleFont.setItalic(true);
    const int titleWidth = QFontMetrics(titleFont, printer.get()).horizontalAdvance("Wide Report Title");
    // The subtitle is measured by its bounding box and the title by its advance. The two can
    // differ by some pixels, so each check must keep its own measure.
    const int subTitleWidth = QFontMetrics(subTitleFont, printer.get()).boundingRect("Haematology Unit").width();

    const PdfWord title = findPdfWord(words, "Wide");
    const PdfWord subTitle = findPdfWord(words, "Haematology");
    const PdfWord endnote = findPdfWord(words, "Signed");
    const PdfWord reference = findPdfWord(words, "Reference");
    QVERIFY(!title.Text.isEmpty() && !subTitle.Text.isEmpty() && !endnote.Text.isEmpty());
    // Half the width is cut to a whole number, and so is the final position. A title 200 pixels
    // wide at scale 5 starts at (420 - 100) * 5 / 6 = 266.67, cut to 266.
    QVERIFY2(qAbs(title.XMin * toPixels - int((420 - titleWidth / 2) * s / 6.0)) < 1.0,
        qPrintable(QString::number(title.XMin * toPixels)));
    QVERIFY2(qAbs(subTitle.XMin * toPixels - int((420 - subTitleWidth / 2) * s / 6.0)) < 1.0,
        qPrintable(QString::number(subTitle.XMin * toPixels)));
    // The title's baseline, through the reference in the same font.
    QVERIFY(qAbs((title.YMax - reference.YMax) * toPixels - (20 - 200) * s) < 0.6);
    QVERIFY(qAbs(endnote.XMin * toPixels - 15 * s) < 0.6);
    QVERIFY(pdfText(pdf).contains("Signed below"));
}

void TestPrinting::iconBox_data()
{
    QTest::addColumn<QString>("logo");
    QTest::addColumn<QColor>("inside");
    QTest::newRow("logo") << "red" << QColor(Qt::red);
    QTest::newRow("no logo") << "" << QColor(Qt::white);
    QTest::newRow("logo that is no picture") << "garbage" << QColor(Qt::white);
}

// The logo fills its box, stretched; without a readable logo the box stays
// white. Either way the box covers what was drawn before it.
void TestPrinting::iconBox()
{
    QFETCH(QString, logo);
    QFETCH(QColor, inside);
    PrintFixture fixture;
    QVERIFY(fixture.isValid());
    const QString logoPath = fixture.programPath() + "/print/pt/icon.jpg";
    // Clears a logo that may already be in the program folder, so that the row without a logo
    // really has none.
    QFile::remove(logoPath);
    if (logo == QLatin1String("red")) {
        // The logo is three times as wide as high and the box only twice, so it fills the box only
        // if it is stretched without keeping its proportions.
        QImage red(30, 10, QImage::Format_RGB32);
        red.fill(Qt::red);
        QVERIFY(red.save(logoPath, "JPG", 100));
    } else if (logo == QLatin1String("garbage")) {
        QFile file(logoPath);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("not a picture") > 0);
    }
    // The line runs at height 40 straight through the box, which covers 20 to 60 across and 30 to
    // 50 down. It comes first in the template, so the box is painted over it.
    QVERIFY(fixture.writeTemplate("sample/icon.pt",
        "paper,A4,Portrait\n"
        "Line,10,40,100,40\n"
        "Icon,20,30,40,20\n"));
    fixture.setPrint([](PrintSettingInfo &p) { p.SampleReportTemplate = "icon"; });
    QVERIFY(fixture.manager()->printSample({sampleInfo("S1")}, {parameterRows(1)}, PRINT_MODE_PRINT));

    const int dpi = PrintFixture::resolution();
    const int s = dpi / 18;
    const QImage page = pdfImage(fixture.lastPdf(), 1, dpi);
    QVERIFY(!page.isNull());
    // The wide tolerance allows for the slight colour shift of JPEG compression; red and white
    // differ by 510 and stay well apart.
    auto near = [](const QColor &a, const QColor &b) {
        return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue()) < 40;
    };
    // The whole box, the line under it included.
    for (const QPoint &unit : {QPoint(21, 31), QPoint(40, 40), QPoint(59, 49)}) {
        const QColor seen(page.pixel(unit * s));
        QVERIFY2(near(seen, inside), qPrintable(seen.name()));
    }
    // The line outside the box.
    QVERIFY(darkInColumn(page, 15 * s, 40 * s - 1, 40 * s));
    // Right of the box the line must still be dark, so the box covers its own area and no more.
    QVERIFY(darkInColumn(page, 80 * s, 40 * s - 1, 40 * s));
    QVERIFY(!darkInColumn(page, 80 * s, 52 * s, 53 * s));
}

// Supplies main() with an application object, which has to exist before the tests create pixmaps,
// fonts and dialogs.
QTEST_MAIN(TestPrinting)
// The reports' captions, headings and warnings are translated in code, so
// they use the plain object context.
void TestPrinting::textsTranslatedAsObjectTexts_data()
{
    QTest::addColumn<int>("job");
    QTest::addColumn<QStringList>("texts");
    // With the translator installed, a translated text appears with its context and a bar in
    // front. Data such as the sample number S-7 follows unmarked, since it is not translated.
    QTest::newRow("sample report") << 0
                                   << QStringList {"QObject|Sample ID:S-7", "QObject|Parameter", "QObject|Ref.Range",
                                          "QObject|WBC Message", "QObject|PLT Message"};
    QTest::newRow("QC list") << 1 << QStringList {"QObject|Level:1", "QObject|Result"};
    // The level's name is translated on its own and then put into the line, so the context appears
    // twice there.
    QTest::newRow("L-J chart") << 2
                               << QStringList {"QObject|L-J QC Result Chart", "QObject|Lot No. : LOT-42",
                                      "QObject|Level : QObject|Mid"};
    QTest::newRow("no printer") << 3 << QStringList {"QObject|Attention", "QObject|Printer is not exist!"};
    QTest::newRow("no template") << 4 << QStringList {"QObject|Attention", "QObject|Sample Template is not exist!"};
}

void TestPrinting::textsTranslatedAsObjectTexts()
{
    QFETCH(int, job);
    QFETCH(QStringList, texts);
    PrintFixture fixture;
    QVERIFY(fixture.isValid());
    // Wide columns, so that no two texts run into each other on the page.
    const QByteArray lines = "paper,A4,Landscape\n"
                             "Label,10,20,\"Arial\" 9 0 0,SampleID\n"
                             "Label,10,25,\"Arial\" 9 0 0,Level\n"
                             "Table,8,40,180,30,\"Arial\" 9 1 0,4,\"Arial\" 9 0 0,1,0,1,2,3,4,5,2,4,30,30,30,30,30,2\n"
                             "Flag,10,80,150,90,\"Arial\" 9 1 0,\"Arial\" 8 0 0\n";
    QVERIFY(fixture.writeTemplate("sample/wide.pt", lines));
    QVERIFY(fixture.writeTemplate("qc/wide.pt", lines));
    // Jobs 3 and 4 are ordinary sample reports stopped by one wrong setting, an empty printer name
    // or a template that does not exist.
    fixture.setPrint([&](PrintSettingInfo &p) {
        p.SampleReportTemplate = job == 4 ? "missing" : "wide";
        p.QcReportTemplate = "wide";
        if (job == 3)
            p.Printer.clear();
    });

    ContextTranslator translator;
    DialogAnswerer answerer;
    bool printed = false;
    if (job == 1)
        printed = fixture.manager()->printQc(
            {qcFile(1, QDateTime::currentDateTime())}, {parameterRows(2)}, PRINT_MODE_PRINT);
    else if (job == 2)
        printed = fixture.manager()->printQcChart(qcFile(1, QDateTime()), {{QPixmap(10, 10)}}, PRINT_MODE_PRINT);
    else
        printed = fixture.manager()->printSample({sampleInfo("S-7")}, {parameterRows(2)}, PRINT_MODE_PRINT);

    // A printed job is judged by the text of its first page, a refused one by the titles and texts
    // of its dialogs.
    const QString seen
        = printed ? pdfText(fixture.lastPdf(), 1) : answerer.titles().join('\n') + '\n' + answerer.texts().join('\n');
    // Jobs 0 to 2 must print and jobs 3 and 4 must be refused, so the text to search comes from
    // the intended source.
    QCOMPARE(printed, job < 3);
    for (const QString &text : texts)
        QVERIFY2(seen.contains(text), qPrintable(text + " not in:\n" + seen));
    // Catches texts translated in the class's own context, which would carry this prefix and find
    // no entry under the plain object context.
    QVERIFY2(!seen.contains("PrintManager|"), qPrintable(seen));
}

#include "tst_printing.moc"
