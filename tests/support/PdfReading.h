#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

// Reading a printed PDF back with poppler-utils (pdfinfo, pdftotext,
// pdftoppm).

// The standard output of a tool; empty, with a warning, when it failed.
QByteArray runPdfTool(const QString &program, const QStringList &arguments);

int pdfPages(const QString &pdf);
// pdfinfo's "Page size" line, e.g. "595.276 x 841.89 pts (A4)".
QString pdfPageSize(const QString &pdf);
// The text of one page (from 1), or of the whole file for page 0.
QString pdfText(const QString &pdf, int page = 0);

// One word of a page with its box in points.
struct PdfWord
{
    QString Text;
    double XMin = 0;
    double YMin = 0;
    double XMax = 0;
    double YMax = 0;
};

QList<PdfWord> pdfWords(const QString &pdf, int page);
// The first word with that text; an empty word when there is none.
PdfWord findPdfWord(const QList<PdfWord> &words, const QString &text);

// One page (from 1) rendered at dpi dots per inch, without smoothing, so
// that rules and inks keep their own colour.
QImage pdfImage(const QString &pdf, int page, int dpi);
