#pragma once

#include <QPrinter>
#include <QString>
#include <QStringList>

#include <memory>

// The printers the program may print on. It lists the system's printers and
// makes the QPrinter of one job; nothing else in the program asks the system
// for printers.
//
// Where the system lists no printer (a machine without a print service), or
// when the environment variable CORVANE_PRINT_DIR names an output folder, it
// also offers one printer of its own, "Corvane PDF", which writes each job as
// a numbered PDF file ("job-0001.pdf", ...) into that folder, by default the
// folder "/print/pdf" under the program folder.
class PrinterLayer
{
public:
    // The name of the PDF printer of the program.
    static QString pdfPrinterName();
    // The folder the PDF printer writes into, without a trailing slash.
    static QString pdfFolder();

    // The system's printers in the order the system gives them, followed by
    // the PDF printer when it is offered.
    static QStringList printerNames();
    // Whether name is one of printerNames() (exact, case-sensitive).
    static bool hasPrinter(const QString &name);

    // A printer on the named printer in the given resolution mode; null when
    // the name is not one of printerNames(). A system printer prints in its
    // native format; the PDF printer writes the next numbered file of its
    // folder once something is painted on it.
    static std::unique_ptr<QPrinter> createPrinter(const QString &name, QPrinter::PrinterMode mode);

    // The file the next job of the PDF printer will write.
    static QString nextPdfFile();

    // Whether a job printed on printer reached its output: for the PDF
    // printer a complete PDF file (a full disk leaves it empty or cut short);
    // a system printer's own spooling is taken as it reports.
    static bool outputWritten(const QPrinter &printer);
    // Removes what a failed job of the PDF printer left of its file.
    static void discardOutput(const QPrinter &printer);
};
