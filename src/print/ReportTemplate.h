#pragma once

#include "common/SampleRecords.h"

#include <QColor>
#include <QMap>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class QFont;
class QPainter;
class QPrinter;

// A report template file ("*.pt"): one page described line by line. Each line
// is split at "," into fields; field 0 names what the line draws. Positions
// and sizes are in template units of 1/18 inch, scaled to device pixels by the
// job's unit scale.
struct ReportTemplate
{
    QVector<QStringList> Lines;

    enum class ReadResult {
        Read,
        Missing, // no file at the path, or no path
        Unreadable, // a file that cannot be opened
    };

    // Reads the file at path into Lines; on failure Lines is left empty.
    ReadResult read(const QString &path);
    // Splits a template text into lines and fields (line ends normalised).
    void parse(const QString &text);

    // Before painting: zero page margins, the number of copies and the page
    // size and orientation of the first "paper" line.
    void preparePrinter(QPrinter *printer, int copies) const;
};

// What a report gives the template for one page.
struct TemplatePageData
{
    QString Title; // the text of "Title" lines, unless TitleFromLine
    bool TitleFromLine = false; // "Title" draws its own field 4
    QString SubTitle;
    bool SubTitleByBounds = false; // centre "SubTitle" by its bounding width
    QString Endnote;
    // Caption (out) and value of a "Label" key.
    std::function<QString(const QString &key, QString &caption)> Label;
    int PageNo = 1;
    QVector<ResultItemInfo> Rows; // the rows of this page's table
    // Pictures by name for "Pic"; null: "Pic" draws nothing on this page.
    const QMap<QString, QPixmap> *Pictures = nullptr;
    // The rows carrying flag messages; null: the flag kinds draw nothing.
    const QVector<ResultItemInfo> *Messages = nullptr;
    bool ColorPrint = false;
    QColor HighText;
    QColor LowText;
};

// Draws the lines of a template on a painter that is active on the page.
class TemplatePainter
{
public:
    // scale: device pixels per template unit.
    TemplatePainter(QPainter &painter, int scale);

    // The pen and brush every line starts with.
    void setDefaultPen();
    // Draws every line of the template in file order.
    void paintPage(const ReportTemplate &report, const TemplatePageData &page);

    // The number in a field: blanks around it ignored, 0 when it is no
    // (finite) number.
    static double number(const QString &field);
    // A font field: "\"family\" size bold italic". False when it has fewer
    // than four parts.
    static bool parseFont(const QString &field, QFont &font);
    // Caption of a table header kind; empty for an unknown kind.
    static QString headerText(int kind);
    // The row field shown in a table column: "Parameter", "Result", "Unit",
    // "Flag", "Edit", "RefRange"; empty for any other key.
    static QString columnText(const QString &key, const ResultItemInfo &row);
    // How many pixels a template length is: value × scale to the nearest
    // pixel, halves upward.
    static int pixels(double units, int scale);

private:
    int px(double units) const { return pixels(units, m_scale); }
    void drawCentred(const QStringList &fields, const QString &text, bool byBounds);
    void drawText(const QStringList &fields, const QString &text);
    void drawIcon(const QStringList &fields);
    void drawPicture(const QStringList &fields, const TemplatePageData &page);
    void drawFlagColumn(double x, double y, const QFont &headingFont, const QFont &messageFont, const QString &heading,
        const QString &messageKey, const QVector<ResultItemInfo> &messages);
    void drawTable(const QStringList &fields, const TemplatePageData &page);
    void drawRow(const ResultItemInfo &row, const QVector<int> &columns, int baseline, const TemplatePageData &page);

    QPainter &m_painter;
    int m_scale = 1;
};
