/*
 * Prints, or shows in a preview, three kinds of job: sample reports, lists of QC runs and L-J
 * chart sheets. Each job opens the configured printer, which also sets the unit scale for the
 * painting, and then goes through runJob(). That stores the job in a member, paints it directly or
 * through the slots of the preview dialog, and empties the member again. The paint functions read
 * the job from there, so they have something to paint only while runJob() is running. They answer
 * with a Painting, which finishJob() turns into the result and the failure message.
 */
#include "print/PrintManager.h"

#include "charts/CustomPlot.h"
#include "common/CommonFunctions.h"
#include "common/ProgramDir.h"
#include "common/SettingFile.h"
#include "common/SettingInterface.h"
#include "common/SingletonManager.h"
#include "common/ValueSets.h"
#include "print/PrinterLayer.h"
#include "print/ReportTemplate.h"
#include "widgets/BaseDialog.h"
#include "widgets/Messagebox.h"
#include "widgets/WaitCursor.h"

#include <QDateTime>
#include <QMap>
#include <QPaintEngine>
#include <QPainter>
#include <QPrintPreviewDialog>

namespace {

// Printer dots per layout unit. The whole program shares this one value, so opening another
// printer while a job is still painting would change the size of what follows.
int processUnitScale = 1;

SettingInterface *settings()
{
    return SingletonManager::instance()->settings();
}

void warn(const QString &text)
{
    Messagebox::warning(nullptr, QObject::tr("Attention"), text, QMessageBox::Ok);
}

// A configured template name is used only as a plain file name: a name that
// could lead out of its folder counts as no template at all.
bool isPlainFileName(const QString &name)
{
    // The colon is refused because of drive names: on Windows C:x leaves the folder without any
    // slash. Looking for two dots anywhere also refuses a harmless name such as a..b.
    return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QLatin1Char(':'))
        && !name.contains(QLatin1String(".."));
}

// The path of a template of the given kind ("sample" or "qc").
QString templatePath(const QString &kind, const QString &name)
{
    if (!isPlainFileName(name))
        return QString();
    QString folder = programPath(QStringLiteral("/print/pt/") + kind);
    // This model has template folders of its own: a sample template x is then looked for in
    // /print/pt/sample5/x.pt instead of /print/pt/sample/x.pt.
    if (settings()->auxiSetting().DeviceType == DEVICE_MODEL_RV64Z)
        folder += QLatin1Char('5');
    return folder + QLatin1Char('/') + name + QStringLiteral(".pt");
}

// How many table rows a sample report page takes, by the template's name; a
// page holds one row more than its limit.
struct PageLimits
{
    int First = 99;
    int Later = 99;
};

PageLimits pageLimits(const QString &path)
{
    // Only the end of the path is compared, so the limits hold in either template folder. With
    // {26, 40}, 70 table rows are spread over pages of 27, 41 and 2.
    if (path.endsWith(QLatin1String("sample_A4_Portrait_EN.pt")))
        return {26, 40};
    if (path.endsWith(QLatin1String("sample_A5_Landscape_EN.pt"))
        || path.endsWith(QLatin1String("sample_A4_MicPara_EN.pt")))
        return {24, 24};
    return {};
}

constexpr int MaxPagesPerSample = 99;

// Takes the picture rows out of rows, keyed by name; of two pictures of one
// name the earlier row wins.
QMap<QString, QPixmap> takePictures(QVector<ResultItemInfo> &rows)
{
    QMap<QString, QPixmap> pictures;
    // Runs backwards so that removing row i moves only rows already visited, and so that the
    // earlier row is inserted last: with pictures named X in rows 2 and 5, row 2 replaces row 5.
    for (int i = rows.size() - 1; i >= 0; --i) {
        if (rows.at(i).Kind != 1)
            continue;
        pictures.insert(rows.at(i).Name, rows.at(i).Picture);
        rows.remove(i);
    }
    return pictures;
}

bool isMessageRow(const ResultItemInfo &row)
{
    return row.Name.contains(QLatin1String("WBCMessage")) || row.Name.contains(QLatin1String("RBCMessage"))
        || row.Name.contains(QLatin1String("PLTMessage"));
}

// What every page of a job shares.
TemplatePageData jobPageData()
{
    const PrintSettingInfo print = settings()->printSetting();
    const AuxiSettingInfo aux = settings()->auxiSetting();
    TemplatePageData page;
    page.Title = print.ReportTitle;
    page.SubTitle = print.SubTitle;
    page.Endnote = print.Endnote;
    page.ColorPrint = print.ColorPrint;
    page.HighText = aux.HighWarningText;
    page.LowText = aux.LowWarningText;
    return page;
}

// Reads the template of a painting; false, after the missing-template warning
// where one is due, when there is nothing to paint.
bool readTemplate(ReportTemplate &report, const QString &path, const QString &missingText)
{
    switch (report.read(path)) {
    case ReportTemplate::ReadResult::Read:
        return true;
    case ReportTemplate::ReadResult::Missing:
        warn(missingText);
        return false;
    case ReportTemplate::ReadResult::Unreadable:
        return false;
    }
    return false;
}

// Whether the painting on printer is a job being printed (the preview
// dialog's own Print included) rather than a rendering of the preview.
bool printsOut(QPrinter *printer)
{
    const QPaintEngine *engine = printer->paintEngine();
    return engine && engine->type() != QPaintEngine::Picture;
}

// A job of reports already made: report k is infos.at(k) with rows.value(k).
template<typename Info>
PrintReports<Info> listedReports(const QList<Info> &infos, const QList<QVector<ResultItemInfo>> &rows)
{
    PrintReports<Info> reports;
    reports.Count = infos.size();
    // Build returns a fresh copy at each call, so a painting may take rows out of it and a repaint
    // still finds them all. A report without an entry in rows gets an empty table, as value()
    // allows an index out of range.
    reports.Build = [infos, rows](int k) {
        return std::optional<PrintReport<Info>>({infos.at(k), rows.value(k)});
    };
    return reports;
}

} // namespace

PrintManager::PrintManager(QObject *parent) : QObject(parent) { }

PrintManager::~PrintManager() = default;

int PrintManager::unitScale()
{
    return processUnitScale;
}

// ---- Entry operations ----

std::unique_ptr<QPrinter> PrintManager::openPrinter(QPrinter::PrinterMode resolution) const
{
    const QString name = settings()->printSetting().Printer;
    std::unique_ptr<QPrinter> printer;
    if (!name.isEmpty())
        printer = PrinterLayer::createPrinter(name, resolution);
    if (!printer) {
        // Also for a printer that is no longer installed: the job must not go
        // to another printer unnoticed.
        warn(QObject::tr("Printer is not exist!"));
        return nullptr;
    }
    // One unit is about 1/18 inch in whole dots: 96 dpi gives 5, 1200 dpi gives 66. Below 18 dpi
    // the division gives 0, which would collapse every length, hence the lower bound of 1.
    processUnitScale = qMax(1, printer->resolution() / 18);
    return printer;
}

template<typename Job>
bool PrintManager::runJob(Job &stored, const Job &job, std::unique_ptr<QPrinter> printer, int mode,
    void (PrintManager::*preview)(QPrinter *), Painting (PrintManager::*paint)(QPrinter *))
{
    // The preview slots are handed nothing but the printer, so the job must be in its member
    // before the dialog opens; paint reads it from the same place.
    stored = job;
    bool done = false;
    if (mode == PRINT_MODE_PREVIEW) {
        QPrintPreviewDialog dialog(printer.get());
        dialog.setMinimumSize(1400, 1000);
        // The dialog asks again whenever it has to render anew, and once more for its own Print,
        // so a painting must leave the stored job unchanged.
        connect(&dialog, &QPrintPreviewDialog::paintRequested, this, preview);
        BaseDialog::execDialog(&dialog);
        done = true;
    } else if (mode == PRINT_MODE_PRINT) {
        done = finishJob(printer.get(), (this->*paint)(printer.get()));
    }
    // Gives up the member's share of the reports and pictures that the job's functions hold. This
    // comes ahead of returnFreedMemory(), which can return only what has been freed.
    stored = Job();
    // The printer holds the pages a preview rendered until it goes.
    printer.reset();
    // A preview of hundreds of pages (each held with its pictures while it
    // shows) would otherwise leave the program hundreds of MB larger.
    returnFreedMemory();
    return done;
}

bool PrintManager::finishJob(QPrinter *printer, Painting painting) const
{
    // Nothing means there was no template to paint with. Any message due for that came from
    // readTemplate(), so no second one follows.
    if (painting == Painting::Nothing)
        return false;
    // A painting that ended well is not enough: the written output must pass its check too. Every
    // other outcome falls through to the discard and the failure message.
    if (painting == Painting::Painted && PrinterLayer::outputWritten(*printer))
        return true;
    PrinterLayer::discardOutput(*printer);
    warn(QObject::tr("Print failed!"));
    return false;
}

bool PrintManager::printSample(const QList<SampleInfo> &samples, const QList<QVector<ResultItemInfo>> &rows, int mode)
{
    return printSampleJob(listedReports(samples, rows), mode);
}

bool PrintManager::printSampleJob(const SampleReports &reports, int mode)
{
    std::unique_ptr<QPrinter> printer = openPrinter(QPrinter::ScreenResolution);
    if (!printer)
        return false;
    return runJob(m_sampleReports, reports, std::move(printer), mode, &PrintManager::slot_previewSample,
        &PrintManager::paintSampleReport);
}

bool PrintManager::printQc(const QList<QcLjInfo> &runs, const QList<QVector<ResultItemInfo>> &rows, int mode)
{
    return printQcJob(listedReports(runs, rows), mode);
}

bool PrintManager::printQcJob(const QcReports &reports, int mode)
{
    std::unique_ptr<QPrinter> printer = openPrinter(QPrinter::ScreenResolution);
    if (!printer)
        return false;
    return runJob(
        m_qcReports, reports, std::move(printer), mode, &PrintManager::slot_previewQc, &PrintManager::paintQcReport);
}

bool PrintManager::printQcChart(const QcLjInfo &file, const QList<QList<QPixmap>> &charts, int mode)
{
    // Every row carries one picture per window of runs; the first row tells
    // how many windows there are. A row with fewer pictures leaves its slot
    // empty in the windows it lacks.
    QcChartPrintout printout;
    printout.Rows = charts.size();
    // With rows of 3, 2 and 3 pictures, three windows are printed, and the second row has an empty
    // slot in the third.
    printout.Windows = charts.isEmpty() ? 0 : charts.first().size();
    printout.Paint = [charts](QCPPainter &painter, const QRect &box, int row, int window) {
        const QList<QPixmap> &pictures = charts.at(row);
        if (window >= pictures.size())
            return false;
        painter.drawPixmap(box, pictures.at(window));
        return true;
    };
    return printQcChartJob(file, printout, mode);
}

bool PrintManager::printQcChartJob(const QcLjInfo &file, const QcChartPrintout &charts, int mode)
{
    std::unique_ptr<QPrinter> printer = openPrinter(QPrinter::HighResolution);
    if (!printer)
        return false;
    // No template prepares the printer for a chart sheet, so the paper is set here, before the
    // first painting. The fixed coordinates in paintQcChart() rely on A4 portrait without margins.
    printer->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    printer->setCopyCount(settings()->printSetting().Copies);
    printer->setPageSize(QPageSize(QPageSize::A4));
    printer->setPageOrientation(QPageLayout::Portrait);
    // The heading of every sheet reads this member, and runJob() neither sets nor clears it, so it
    // has to be set before the call.
    m_chartFile = file;
    return runJob(
        m_charts, charts, std::move(printer), mode, &PrintManager::slot_previewQcChart, &PrintManager::paintQcChart);
}

// The preview renders through these slots, and its own Print command prints
// through them: a print that could not be written is reported there too.

void PrintManager::paintRequested(QPrinter *printer, Painting (PrintManager::*paint)(QPrinter *))
{
    const Painting painting = (this->*paint)(printer);
    if (printsOut(printer))
        finishJob(printer, painting);
}

void PrintManager::slot_previewSample(QPrinter *printer)
{
    paintRequested(printer, &PrintManager::paintSampleReport);
}

void PrintManager::slot_previewQc(QPrinter *printer)
{
    paintRequested(printer, &PrintManager::paintQcReport);
}

void PrintManager::slot_previewQcChart(QPrinter *printer)
{
    paintRequested(printer, &PrintManager::paintQcChart);
}

// ---- Template paths ----

void PrintManager::computeSampleTemplatePath()
{
    m_sampleTemplatePath = templatePath(QStringLiteral("sample"), SettingFile::readPrintSetting().SampleReportTemplate);
}

void PrintManager::computeQcTemplatePath()
{
    m_qcTemplatePath = templatePath(QStringLiteral("qc"), SettingFile::readPrintSetting().QcReportTemplate);
}

// ---- Sample report ----

QString PrintManager::sampleLabelValue(const QString &key, const SampleInfo &info, QString &caption) const
{
    const SettingInterface *setting = settings();
    // The first name found anywhere in the key decides, with case respected: a key SampleID_2
    // gives the sample number. A key holding two of the names goes to the one tested first, so
    // mind the order when adding one. A key with none of them leaves caption untouched.
    auto is = [&key](const char *name) {
        return key.contains(QLatin1String(name));
    };
    if (is("SampleID")) {
        caption = QObject::tr("Sample ID");
        return info.SampleNo;
    }
    if (is("PatientID")) {
        caption = QObject::tr("Patient ID");
        return info.PatientNo;
    }
    if (is("SampleName")) {
        caption = QObject::tr("Name");
        return info.Name;
    }
    if (is("Gender")) {
        caption = QObject::tr("Gender");
        return info.Gender;
    }
    if (is("SampleBirthday")) {
        caption = QObject::tr("Birthday");
        return info.BirthDay.toString(Qt::TextDate);
    }
    if (is("Age")) {
        caption = QObject::tr("Age");
        // A negative age means there is none to show: the caption stays and the value is blank. An
        // age of 0 is printed.
        return info.Age < 0 ? QString() : QString::number(info.Age) + ageUnitText(info.AgeType);
    }
    if (is("PatientType")) {
        caption = QObject::tr("Patient Type");
        return info.PatientType;
    }
    if (is("Department")) {
        caption = QObject::tr("Department");
        return info.Department;
    }
    if (is("BedNo")) {
        caption = QObject::tr("BedNo");
        return info.BedNo;
    }
    if (is("Submitter")) {
        caption = QObject::tr("Submitter");
        return info.Clinician;
    }
    if (is("PrintTime")) {
        caption = QObject::tr("PrintTime");
        return setting->dateTimeText(QDateTime::currentDateTime());
    }
    if (is("DrawTime")) {
        caption = QObject::tr("DrawTime");
        return setting->dateTimeText(info.DrawTime);
    }
    if (is("DeliveryTime")) {
        caption = QObject::tr("DeliveryTime");
        return setting->dateTimeText(info.DeliveryTime);
    }
    // Both this and PrintTime show the moment of painting, not a stored time, so a preview and the
    // print made from it can differ.
    if (is("ReportTime")) {
        caption = QObject::tr("ReportTime");
        return setting->dateTimeText(QDateTime::currentDateTime());
    }
    if (is("OperateTime")) {
        caption = QObject::tr("OperateTime");
        return setting->dateTimeText(info.OperateTime);
    }
    if (is("Mode")) {
        caption = QObject::tr("Mode");
        return bloodModeText(info.Mode == BLOOD_MODE_WHOLE_BLOOD ? BLOOD_MODE_WHOLE_BLOOD : BLOOD_MODE_PRE_DILUTED);
    }
    if (is("Operator")) {
        caption = QObject::tr("Operator");
        return setting->currentUser().UserName;
    }
    if (is("Checker")) {
        caption = QObject::tr("Checker");
        return info.Checker;
    }
    if (is("Remark")) {
        caption = QObject::tr("Remark");
        return info.Comment;
    }
    return QString();
}

PrintManager::Painting PrintManager::paintSampleReport(QPrinter *printer)
{
    computeSampleTemplatePath();
    const PageLimits limits = pageLimits(m_sampleTemplatePath);
    ReportTemplate report;
    if (!readTemplate(report, m_sampleTemplatePath, QObject::tr("Sample Template is not exist!")))
        return Painting::Nothing;
    report.preparePrinter(printer, settings()->printSetting().Copies);
    QPainter painter;
    if (!painter.begin(printer))
        return Painting::Failed;
    const WaitCursor busy;
    TemplatePainter templatePainter(painter, processUnitScale);
    templatePainter.setDefaultPen();
    TemplatePageData page = jobPageData();
    page.SubTitleByBounds = true;

    // The reports are made one at a time; one left out takes no number and
    // no page.
    int painted = 0;
    for (int k = 0; k < m_sampleReports.Count; ++k) {
        std::optional<SampleReport> made = m_sampleReports.Build(k);
        if (!made)
            continue;
        const SampleInfo &sample = made->Record;
        QVector<ResultItemInfo> &rows = made->Rows;
        // The painter starts on a first page of its own, so only later reports ask for a new one.
        // The test is on painted and not on k: with report 0 left out, report 1 still begins on
        // the first page.
        if (painted > 0)
            printer->newPage();
        ++painted;
        const QMap<QString, QPixmap> pictures = takePictures(rows);
        QVector<ResultItemInfo> messages;
        for (const ResultItemInfo &row : qAsConst(rows)) {
            if (isMessageRow(row))
                messages.append(row);
        }
        // Label, and the picture and message pointers set below, refer to objects that live only
        // for this turn of the loop. page outlives them, so they must be set again before the next
        // report is painted.
        page.Label = [this, &sample](const QString &key, QString &caption) {
            return sampleLabelValue(key, sample, caption);
        };
        // This numbers the report, not the sheet: every page of the first sample carries 1.
        page.PageNo = painted;

        int next = 0;
        for (int p = 0; p < MaxPagesPerSample; ++p) {
            const int limit = p == 0 ? limits.First : limits.Later;
            QVector<ResultItemInfo> pageRows;
            // next carries on from page to page. Message rows are passed over without counting
            // against the limit; those collected in messages are handed on separately.
            while (next < rows.size()) {
                ResultItemInfo row = rows.at(next++);
                // Research parameters past the first carry no flag or edit mark.
                if (row.ParaIndex > 29) {
                    row.Flag.clear();
                    row.EditFlag.clear();
                }
                if (!row.Name.contains(QLatin1String("Message")))
                    pageRows.append(row);
                if (pageRows.size() > limit)
                    break;
            }
            // No table rows are left. Testing this before newPage() keeps a sample whose rows just
            // fill a page, such as 27 rows with a limit of 26, from being followed by an empty
            // sheet.
            if (pageRows.isEmpty())
                break;
            if (p > 0)
                printer->newPage();
            page.Rows = pageRows;
            // Pictures and messages go with the first page of a sample; later pages only continue
            // the table.
            page.Pictures = p == 0 ? &pictures : nullptr;
            page.Messages = p == 0 ? &messages : nullptr;
            templatePainter.paintPage(report, page);
        }
    }
    return painter.end() ? Painting::Painted : Painting::Failed;
}

// ---- QC list ----

QString PrintManager::qcLabelValue(const QString &key, const QcLjInfo &info, QString &caption) const
{
    const SettingInterface *setting = settings();
    auto is = [&key](const char *name) {
        return key.contains(QLatin1String(name));
    };
    if (is("FileNo")) {
        caption = QObject::tr("File No.");
        return QString::number(info.FileNo);
    }
    if (is("Level")) {
        caption = QObject::tr("Level");
        return QString::number(info.Level);
    }
    if (is("Mode")) {
        caption = QObject::tr("Mode");
        return bloodModeText(info.Mode == BLOOD_MODE_WHOLE_BLOOD ? BLOOD_MODE_WHOLE_BLOOD : BLOOD_MODE_PRE_DILUTED);
    }
    if (is("LotNo")) {
        caption = QObject::tr("Lot No.");
        return info.LotNo;
    }
    if (is("SampleID")) {
        caption = QObject::tr("Sample ID");
        return info.SampleId;
    }
    if (is("ExpDate")) {
        caption = QObject::tr("Exp.Date");
        return setting->dateText(info.ExpDate);
    }
    if (is("OperateTime")) {
        caption = QObject::tr("OperateTime");
        return setting->dateTimeText(info.OperateDate);
    }
    if (is("ReportTime")) {
        caption = QObject::tr("ReportTime");
        return setting->dateTimeText(QDateTime::currentDateTime());
    }
    if (is("PrintTime")) {
        caption = QObject::tr("PrintTime");
        return setting->dateTimeText(QDateTime::currentDateTime());
    }
    return QString();
}

// Paints the runs one after the other, each from a new page and with its whole table handed over
// at once. Unlike paintSampleReport() it does not split a long table over further pages.
PrintManager::Painting PrintManager::paintQcReport(QPrinter *printer)
{
    computeQcTemplatePath();
    ReportTemplate report;
    if (!readTemplate(report, m_qcTemplatePath, QObject::tr("QC Template is not exist!")))
        return Painting::Nothing;
    report.preparePrinter(printer, settings()->printSetting().Copies);
    QPainter painter;
    if (!painter.begin(printer))
        return Painting::Failed;
    const WaitCursor busy;
    TemplatePainter templatePainter(painter, processUnitScale);
    templatePainter.setDefaultPen();
    TemplatePageData page = jobPageData();
    page.TitleFromLine = true;

    int painted = 0;
    for (int k = 0; k < m_qcReports.Count; ++k) {
        std::optional<QcReport> made = m_qcReports.Build(k);
        if (!made)
            continue;
        const QcLjInfo &run = made->Record;
        QVector<ResultItemInfo> &rows = made->Rows;
        if (painted > 0)
            printer->newPage();
        ++painted;
        const QMap<QString, QPixmap> pictures = takePictures(rows);
        page.Label = [this, &run](const QString &key, QString &caption) {
            return qcLabelValue(key, run, caption);
        };
        page.PageNo = painted;
        page.Rows = rows;
        page.Pictures = &pictures;
        templatePainter.paintPage(report, page);
    }
    return painter.end() ? Painting::Painted : Painting::Failed;
}

// ---- L-J chart printout ----

namespace {

// Tied to the box positions in paintQcChart(): a slot takes 18 units from 41 on, so the eighth box
// spans 167 to 182 and stays clear of the foot line at 208.
constexpr int ChartSlotsPerPage = 8;

// The level of a chart file; a level outside Low, Mid and High has no text.
QString chartLevelText(int level)
{
    if (level < QC_LEVEL_LOW || level > QC_LEVEL_HIGH)
        return QString();
    return qcLevelText(level);
}

QString captioned(const QString &caption, const QString &value)
{
    return caption + QStringLiteral(" : ") + value;
}

} // namespace

// Draws what surrounds the charts on one sheet. Positions are in units of about 1/18 inch, in
// which A4 portrait is about 148 wide and 210 high, so the foot line at 208 sits just above the
// paper's edge. The two rules are drawn with the pen set by paintQcChart().
void PrintManager::paintQcChartPage(QPainter &painter, int page, int pages) const
{
    const int s = processUnitScale;
    const QString family = QStringLiteral("Microsoft YaHei");
    QFont titleFont(family);
    titleFont.setPointSize(15);
    titleFont.setWeight(QFont::Normal);
    QFont textFont(family);
    textFont.setPointSize(10);
    textFont.setWeight(QFont::Normal);

    painter.setFont(titleFont);
    painter.drawText(QRect(4 * s, 15 * s, 150 * s, 3 * s), Qt::AlignCenter, QObject::tr("L-J QC Result Chart"));

    painter.setFont(textFont);
    painter.drawLine(QPoint(3 * s, 25 * s), QPoint(145 * s, 25 * s));
    painter.drawLine(QPoint(3 * s, 38 * s), QPoint(145 * s, 38 * s));

    const QcLjInfo &file = m_chartFile;
    auto text = [&painter, s](int x, int y, const QString &line) {
        painter.drawText(QPoint(x * s, y * s), line);
    };
    text(8, 30, captioned(QObject::tr("File No."), QString::number(file.FileNo)));
    text(8, 35, captioned(QObject::tr("Mode"), sampleModeText(file.Mode, file.Spare)));
    text(66, 30, captioned(QObject::tr("Lot No."), file.LotNo));
    text(66, 35, captioned(QObject::tr("Level"), chartLevelText(file.Level)));
    text(116, 30, captioned(QObject::tr("Sample ID"), file.SampleId));
    text(116, 35, captioned(QObject::tr("Exp.Date"), settings()->dateText(file.ExpDate)));

    QString caption;
    const QString reportTime = qcLabelValue(QStringLiteral("ReportTime"), file, caption);
    text(8, 208, captioned(caption, reportTime));
    text(132, 208, captioned(QObject::tr("Page"), QStringLiteral("%1/%2").arg(page).arg(pages)));
}

PrintManager::Painting PrintManager::paintQcChart(QPrinter *printer)
{
    QCPPainter painter;
    if (!painter.begin(printer))
        return Painting::Failed;
    const WaitCursor busy;
    const int s = processUnitScale;
    painter.setPen(QPen(Qt::black, s / 4, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(Qt::NoBrush);

    const int rows = m_charts.Rows;
    const int windows = m_charts.Windows;
    // Rounds up: 9 rows need (9 + 7) / 8 = 2 pages. With 3 windows that makes 6 pages in all, as
    // each window starts on a page of its own.
    const int pagesPerWindow = (rows + ChartSlotsPerPage - 1) / ChartSlotsPerPage;
    const int pages = pagesPerWindow * windows;

    int page = 1;
    for (int w = 0; w < windows; ++w) {
        int slot = 0;
        for (int i = 0; i < rows; ++i) {
            // Every eighth row starts a sheet and draws its heading. The first row of a window
            // asks for no new page, because the painter's first page or the newPage() after the
            // previous window has already provided it.
            if (i % ChartSlotsPerPage == 0) {
                if (i != 0) {
                    printer->newPage();
                    slot = 0;
                }
                paintQcChartPage(painter, page, pages);
                ++page;
            }
            // Slot 0 runs from 41 to 56, just below the rule at 38, and slot 1 from 59 to 74: 15
            // units of chart and 3 of gap.
            const QRect box(8 * s, (41 + 18 * slot) * s, 130 * s, 15 * s);
            // Paint may change the pen, brush or transformation; without the restore the box frame
            // and the next heading would inherit them.
            painter.save();
            const bool drawn = m_charts.Paint(painter, box, i, w);
            painter.restore();
            if (drawn)
                painter.drawRect(box);
            // Counts on even when nothing was drawn, so that a row keeps the same place on the
            // sheet in every window.
            ++slot;
        }
        if (w + 1 < windows)
            printer->newPage();
    }
    return painter.end() ? Painting::Painted : Painting::Failed;
}
