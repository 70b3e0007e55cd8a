#pragma once

#include "common/QcRecords.h"
#include "common/SampleRecords.h"

#include <QList>
#include <QObject>
#include <QPixmap>
#include <QPrinter>
#include <QRect>
#include <QString>
#include <QVector>

#include <functional>
#include <memory>
#include <optional>

class QCPPainter;
class QPainter;

// One report of a job: the sample or QC run and its rows.
template<typename Info> struct PrintReport
{
    Info Record;
    QVector<ResultItemInfo> Rows;
};

// The reports of a job: Build makes report k (0 to Count - 1), or nothing
// when it cannot be made, which leaves it out of the job.
template<typename Info> struct PrintReports
{
    int Count = 0;
    std::function<std::optional<PrintReport<Info>>(int k)> Build;
};
using SampleReport = PrintReport<SampleInfo>;
using SampleReports = PrintReports<SampleInfo>;
using QcReport = PrintReport<QcLjInfo>;
using QcReports = PrintReports<QcLjInfo>;

// The charts of an L-J chart printout: Rows chart rows with Windows windows
// of runs each. Paint draws the chart of a row and window into a box of the
// page, with the painter of the charts' plots; false when the row has no chart for that window (its slot stays
// empty and unframed).
struct QcChartPrintout
{
    int Rows = 0;
    int Windows = 0;
    std::function<bool(QCPPainter &painter, const QRect &box, int row, int window)> Paint;
};

// The one object through which the program prints and previews: sample
// reports and QC lists laid out by the report template files, and the L-J
// chart printout. The hub creates it; the pages reach it through
// SingletonManager::printManager().
//
// Each entry operation checks the configured printer, keeps the job's data
// while it runs, and previews it in a modal dialog (PRINT_MODE_PREVIEW) or
// prints it at once (PRINT_MODE_PRINT). It returns true when the job was
// printed, or when the preview was shown; the pages mark samples printed only
// on true.
//
// A job's reports are made one at a time as the painting reaches them (and
// again at every rendering of a preview), so that a long job holds the rows
// and pictures of one report at a time.
class PrintManager : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PrintManager)

public:
    explicit PrintManager(QObject *parent = nullptr);
    ~PrintManager() override;

    // One report per sample; rows.at(i) are the rows of samples.at(i).
    bool printSample(const QList<SampleInfo> &samples, const QList<QVector<ResultItemInfo>> &rows, int mode);
    bool printSampleJob(const SampleReports &reports, int mode);
    // One QC list page per run; rows.at(i) are the rows of runs.at(i).
    bool printQc(const QList<QcLjInfo> &runs, const QList<QVector<ResultItemInfo>> &rows, int mode);
    bool printQcJob(const QcReports &reports, int mode);
    // The L-J charts of one QC file: one list of pictures per chart row, or
    // the charts painted straight onto the pages.
    bool printQcChart(const QcLjInfo &file, const QList<QList<QPixmap>> &charts, int mode);
    bool printQcChartJob(const QcLjInfo &file, const QcChartPrintout &charts, int mode);

    // Device pixels per template unit (1/18 inch) of the last job: the
    // printer's resolution in dots per inch divided by 18, remainder dropped.
    static int unitScale();

    // The template paths of the configured names, as computed for the last
    // painting; empty when the configured name is not a plain file name.
    QString sampleTemplatePath() const { return m_sampleTemplatePath; }
    QString qcTemplatePath() const { return m_qcTemplatePath; }

    // Caption (out) and value of a "Label" key on a sample report and on a QC
    // list page; an unknown key leaves the caption as given and returns "".
    QString sampleLabelValue(const QString &key, const SampleInfo &info, QString &caption) const;
    QString qcLabelValue(const QString &key, const QcLjInfo &info, QString &caption) const;

    // The file of the last chart job.
    QcLjInfo chartFile() const { return m_chartFile; }

public slots:
    // Paint the stored job of their kind on printer (the preview dialog's
    // requests and its own print command).
    void slot_previewSample(QPrinter *printer);
    void slot_previewQc(QPrinter *printer);
    void slot_previewQcChart(QPrinter *printer);

private:
    // What painting a job on a printer came to: nothing painted (no
    // template, after its own message), painted, or failed (the painting
    // could not begin or end).
    enum class Painting {
        Nothing,
        Painted,
        Failed,
    };
    // Paint the whole stored job.
    Painting paintSampleReport(QPrinter *printer);
    Painting paintQcReport(QPrinter *printer);
    Painting paintQcChart(QPrinter *printer);
    // Whether a job painted on printer reached its output. A job that could
    // not be written (a full disk) is a failure: its partial output is
    // removed and the operator told "Print failed!".
    bool finishJob(QPrinter *printer, Painting painting) const;
    // A preview's request to paint: the job painted, and finished as a print
    // when the request prints out (the preview's own Print command).
    void paintRequested(QPrinter *printer, Painting (PrintManager::*paint)(QPrinter *));
    // The fixed header and footer of chart page `page` of `pages`.
    void paintQcChartPage(QPainter &painter, int page, int pages) const;

    void computeSampleTemplatePath();
    void computeQcTemplatePath();

    // The printer of a job on the configured printer, with the unit scale
    // set from it; null, after the operator was told, when there is none.
    std::unique_ptr<QPrinter> openPrinter(QPrinter::PrinterMode resolution) const;
    // Previews or prints job, kept in stored while it runs; then lets go of
    // the job and the printer and hands the memory they held back.
    template<typename Job>
    bool runJob(Job &stored, const Job &job, std::unique_ptr<QPrinter> printer, int mode,
        void (PrintManager::*preview)(QPrinter *), Painting (PrintManager::*paint)(QPrinter *));

    QString m_sampleTemplatePath;
    QString m_qcTemplatePath;
    QcLjInfo m_chartFile;
    // The running jobs; emptied when their entry operation returns, so that
    // nothing of a job is held after it.
    QcChartPrintout m_charts;
    QcReports m_qcReports;
    SampleReports m_sampleReports;
};
