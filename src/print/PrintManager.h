#pragma once

#include "common/QcRecords.h"
#include "common/SampleRecords.h"

#include <QList>
#include <QObject>
#include <QPixmap>
#include <QPrinter>
#include <QString>
#include <QVector>

#include <memory>

// The one object through which the program prints and previews: sample
// reports and QC lists laid out by the report template files, and the L-J
// chart printout. The hub creates it; the pages reach it through
// SingletonManager::printManager().
//
// Each entry operation checks the configured printer, keeps the job's data
// until the next job of its kind, and then previews it in a modal dialog
// (PRINT_MODE_PREVIEW) or prints it at once (PRINT_MODE_PRINT). It returns
// true when the job was printed, or when the preview was shown; the pages mark
// samples printed only on true.
class QPainter;

class PrintManager : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PrintManager)

public:
    explicit PrintManager(QObject *parent = nullptr);
    ~PrintManager() override;

    // One report per sample; rows.at(i) are the rows of samples.at(i).
    bool printSample(const QList<SampleInfo> &samples, const QList<QVector<ResultItemInfo>> &rows, int mode);
    // One QC list page per run; rows.at(i) are the rows of runs.at(i).
    bool printQc(const QList<QcLjInfo> &runs, const QList<QVector<ResultItemInfo>> &rows, int mode);
    // The L-J charts of one QC file: one list of pictures per chart row.
    bool printQcChart(const QcLjInfo &file, const QList<QList<QPixmap>> &charts, int mode);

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

    // The stored chart job.
    QcLjInfo chartFile() const { return m_chartFile; }
    QList<QList<QPixmap>> chartPictures() const { return m_chartPictures; }

public slots:
    // Paint the stored job of their kind on printer (the preview dialog's
    // requests and its own print command).
    void slot_previewSample(QPrinter *printer);
    void slot_previewQc(QPrinter *printer);
    void slot_previewQcChart(QPrinter *printer);

private:
    // Paint the whole stored job; true when the painting ended well.
    bool paintSampleReport(QPrinter *printer);
    bool paintQcReport(QPrinter *printer);
    bool paintQcChart(QPrinter *printer);
    // The fixed header and footer of chart page `page` of `pages`.
    void paintQcChartPage(QPainter &painter, int page, int pages) const;

    void computeSampleTemplatePath();
    void computeQcTemplatePath();

    // The printer of a job on the configured printer, with the unit scale
    // set from it; null, after the operator was told, when there is none.
    std::unique_ptr<QPrinter> openPrinter(QPrinter::PrinterMode resolution) const;
    // Previews or prints a stored job.
    bool runJob(QPrinter *printer, int mode, void (PrintManager::*preview)(QPrinter *),
        bool (PrintManager::*paint)(QPrinter *));

    QString m_sampleTemplatePath;
    QString m_qcTemplatePath;
    QcLjInfo m_chartFile;
    QList<QList<QPixmap>> m_chartPictures;
    QList<QcLjInfo> m_qcRuns;
    QList<SampleInfo> m_samples;
    QList<QVector<ResultItemInfo>> m_resultRows; // shared by the sample and QC jobs
};
