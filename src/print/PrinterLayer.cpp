/*
 * Decides which printers a job may use, builds the QPrinter for a given name, and afterwards
 * checks or deletes the file that printer wrote. createPrinter looks among the system's printers
 * first and then falls back to the PDF printer, whose file name nextPdfFile works out from the
 * folder's contents. outputWritten and discardOutput read that name back from the QPrinter, so
 * they belong after the painting has ended.
 */
#include "print/PrinterLayer.h"

#include "common/ProgramDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinterInfo>
#include <QRegularExpression>

namespace {

constexpr char PdfFolderVariable[] = "CORVANE_PRINT_DIR";

QString pdfFolderFromEnvironment()
{
    return QString::fromLocal8Bit(qgetenv(PdfFolderVariable));
}

bool pdfPrinterOffered(const QStringList &systemPrinters)
{
    return systemPrinters.isEmpty() || !pdfFolderFromEnvironment().isEmpty();
}

} // namespace

QString PrinterLayer::pdfPrinterName()
{
    return QStringLiteral("Corvane PDF");
}

QString PrinterLayer::pdfFolder()
{
    const QString folder = pdfFolderFromEnvironment();
    if (!folder.isEmpty())
        return QDir::cleanPath(folder);
    return programPath(QStringLiteral("/print/pdf"));
}

QStringList PrinterLayer::printerNames()
{
    QStringList names = QPrinterInfo::availablePrinterNames();
    if (pdfPrinterOffered(names))
        names << pdfPrinterName();
    return names;
}

bool PrinterLayer::hasPrinter(const QString &name)
{
    return !name.isEmpty() && printerNames().contains(name);
}

QString PrinterLayer::nextPdfFile()
{
    // At most nine digits, so toInt cannot fail and last + 1 stays within an int; a file with a
    // longer number is passed over.
    static const QRegularExpression numbered(QStringLiteral("^job-(\\d{1,9})\\.pdf$"));
    const QDir folder(pdfFolder());
    int last = 0;
    const QStringList files = folder.entryList({QStringLiteral("job-*.pdf")}, QDir::Files);
    for (const QString &file : files) {
        const QRegularExpressionMatch match = numbered.match(file);
        if (match.hasMatch())
            last = qMax(last, match.captured(1).toInt());
    }
    // One past the highest number, not the first gap: job-0001 and job-0003 give job-0004. Four
    // digits is a minimum width, so 9999 is followed by job-10000. The name is not reserved until
    // the file exists.
    return folder.filePath(QStringLiteral("job-%1.pdf").arg(last + 1, 4, 10, QLatin1Char('0')));
}

namespace {

// The file a printer writes, when it writes one of its own.
QString outputFile(const QPrinter &printer)
{
    return printer.outputFormat() == QPrinter::PdfFormat ? printer.outputFileName() : QString();
}

} // namespace

bool PrinterLayer::outputWritten(const QPrinter &printer)
{
    const QString path = outputFile(printer);
    if (path.isEmpty())
        return true;
    // A PDF ends with its end-of-file marker.
    QFile file(path);
    // Leaves room for a line end after the marker; a file shorter than this counts as incomplete.
    constexpr qint64 Tail = 32;
    if (!file.open(QIODevice::ReadOnly) || file.size() < Tail || !file.seek(file.size() - Tail))
        return false;
    return file.read(Tail).contains("%%EOF");
}

void PrinterLayer::discardOutput(const QPrinter &printer)
{
    const QString path = outputFile(printer);
    if (!path.isEmpty())
        QFile::remove(path);
}

std::unique_ptr<QPrinter> PrinterLayer::createPrinter(const QString &name, QPrinter::PrinterMode mode)
{
    const QStringList systemPrinters = QPrinterInfo::availablePrinterNames();
    // The system's list comes first, so a system printer bearing the PDF printer's name is the one
    // used.
    if (!name.isEmpty() && systemPrinters.contains(name)) {
        auto printer = std::make_unique<QPrinter>(mode);
        printer->setPrinterName(name);
        printer->setOutputFormat(QPrinter::NativeFormat);
        return printer;
    }
    if (name != pdfPrinterName() || !pdfPrinterOffered(systemPrinters))
        return nullptr;

    auto printer = std::make_unique<QPrinter>(mode);
    printer->setOutputFormat(QPrinter::PdfFormat);
    // A folder that cannot be made shows when the painting cannot begin.
    QDir().mkpath(pdfFolder());
    printer->setOutputFileName(nextPdfFile());
    printer->setDocName(QStringLiteral("Corvane"));
    printer->setCreator(QStringLiteral("Corvane"));
    return printer;
}
