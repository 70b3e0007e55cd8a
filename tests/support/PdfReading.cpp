/*
 * Runs the poppler command-line tools and turns their output into values that tests can compare.
 * The text functions go through runPdfTool and parse what it returns, so a failed tool shows up as
 * zero pages, an empty string or an empty list. Rendering goes through a temporary file instead.
 */
#include "PdfReading.h"

#include <QDebug>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

QByteArray runPdfTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    // The wait is limited to 60 seconds and also returns false when the program could not be
    // started.
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        qWarning() << program << arguments << process.readAllStandardError();
        return QByteArray();
    }
    return process.readAllStandardOutput();
}

int pdfPages(const QString &pdf)
{
    const QString info = QString::fromUtf8(runPdfTool(QStringLiteral("pdfinfo"), {pdf}));
    // Without a match the capture is empty and toInt gives 0.
    return QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info).captured(1).toInt();
}

QString pdfPageSize(const QString &pdf)
{
    const QString info = QString::fromUtf8(runPdfTool(QStringLiteral("pdfinfo"), {pdf}));
    return QRegularExpression(QStringLiteral("Page size:\\s+(.*)\\n")).match(info).captured(1).trimmed();
}

QString pdfText(const QString &pdf, int page)
{
    QStringList arguments;
    // The same number as first and last page limits the output to that page; the final "-" sends
    // the text to standard output.
    if (page > 0)
        arguments << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
    return QString::fromUtf8(runPdfTool(QStringLiteral("pdftotext"), arguments << pdf << QStringLiteral("-")));
}

QList<PdfWord> pdfWords(const QString &pdf, int page)
{
    const QString html = QString::fromUtf8(runPdfTool(QStringLiteral("pdftotext"),
        {QStringLiteral("-bbox"), QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
            QString::number(page), pdf, QStringLiteral("-")}));
    // Captures 1 to 4 are the box and 5 is the word, which goes first below to follow the field
    // order of PdfWord.
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    QList<PdfWord> words;
    auto it = word.globalMatch(html);
    while (it.hasNext()) {
        const auto match = it.next();
        words.append({match.captured(5), match.captured(1).toDouble(), match.captured(2).toDouble(),
            match.captured(3).toDouble(), match.captured(4).toDouble()});
    }
    return words;
}

PdfWord findPdfWord(const QList<PdfWord> &words, const QString &text)
{
    for (const PdfWord &w : words) {
        // The whole word must match, including case.
        if (w.Text == text)
            return w;
    }
    return {};
}

QImage pdfImage(const QString &pdf, int page, int dpi)
{
    // The folder is deleted on return; that is fine because QImage loads the file in its
    // constructor.
    QTemporaryDir dir;
    const QString prefix = dir.filePath(QStringLiteral("page"));
    // With -singlefile the tool adds no page number to the prefix, so the result is page.png. If
    // it fails, the returned image is null.
    runPdfTool(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-aa"), QStringLiteral("no"),
            QStringLiteral("-aaVector"), QStringLiteral("no"), QStringLiteral("-f"), QString::number(page),
            QStringLiteral("-l"), QString::number(page), QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf,
            prefix});
    return QImage(prefix + QStringLiteral(".png"));
}
