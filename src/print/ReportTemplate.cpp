/*
 * Reads a report template of comma-separated lines and paints a page from it. read decodes the
 * file and parse cuts it into Lines, one field list per line with the kind in field 0.
 * preparePrinter takes the paper settings from them, and paintPage walks them in file order,
 * joining each with the values of a TemplatePageData. The painter is shared state: each line that
 * draws text sets its own font, while lines and text take the pen they find.
 */
#include "print/ReportTemplate.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPen>
#include <QPrinter>
#include <QTextCodec>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/ProgramDir.h"

namespace {

// Fields a line of each kind needs, the kind included; a shorter line is
// skipped.
int requiredFields(const QString &kind)
{
    // These counts are the bounds check for paintPage and its helpers, which index with at():
    // Table reads up to field 22, hence 23. A helper that reads a further field needs its count
    // raised here.
    static const QMap<QString, int> counts = {
        {QStringLiteral("Title"), 4},
        {QStringLiteral("SubTitle"), 4},
        {QStringLiteral("Endnote"), 4},
        {QStringLiteral("String"), 5},
        {QStringLiteral("Icon"), 5},
        {QStringLiteral("Label"), 5},
        {QStringLiteral("Table"), 23},
        {QStringLiteral("Line"), 5},
        {QStringLiteral("PageNo"), 4},
        {QStringLiteral("Pic"), 6},
        {QStringLiteral("Flag"), 7},
        {QStringLiteral("WBCFlag"), 5},
        {QStringLiteral("RBCFlag"), 5},
        {QStringLiteral("PLTFlag"), 5},
    };
    // Anything else gives 0, such as a blank line or the "paper" line that preparePrinter reads,
    // and paintPage skips it.
    return counts.value(kind, 0);
}

// Table groups beyond this many would not fit on any paper.
constexpr int MaxTableGroups = 4;

QString translated(const char *text)
{
    // The lookup context is "QObject", so translations have to be filed there; without one the
    // given text is returned.
    return QCoreApplication::translate("QObject", text);
}

} // namespace

// ---- ReportTemplate ----

ReportTemplate::ReadResult ReportTemplate::read(const QString &path)
{
    // Emptied before the checks, so a failed read leaves no lines of an earlier template behind.
    Lines.clear();
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return ReadResult::Missing;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return ReadResult::Unreadable;
    QTextStream stream(&file);
    // The system's encoding, unless a byte-order mark names a Unicode form.
    stream.setCodec(QTextCodec::codecForLocale());
    stream.setAutoDetectUnicode(true);
    const QString text = stream.readAll();
    file.close();
    parse(text);
    return ReadResult::Read;
}

void ReportTemplate::parse(const QString &text)
{
    // CR LF has to go before the lone CR; the other way round each Windows line end would become
    // two line feeds and add a blank line.
    QString normalised = text;
    // Windows (CR LF) and old Mac (CR) line ends both read as a line feed.
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normalised.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    Lines.clear();
    const QStringList lines = normalised.split(QLatin1Char('\n'));
    Lines.reserve(lines.size());
    // split keeps empty parts, so each line has at least a field 0, which the unchecked
    // fields.at(0) elsewhere relies on. There is no quoting: a comma always starts a new field.
    for (const QString &line : lines)
        Lines.append(line.split(QLatin1Char(',')));
}

void ReportTemplate::preparePrinter(QPrinter *printer, int copies) const
{
    printer->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    printer->setCopyCount(copies);
    for (const QStringList &fields : Lines) {
        if (fields.at(0) != QLatin1String("paper"))
            continue;
        // A missing field reads as empty. Text that matches no name exactly leaves the printer's
        // own setting in place.
        const QString size = fields.value(1);
        if (size == QLatin1String("A4"))
            printer->setPageSize(QPageSize(QPageSize::A4));
        else if (size == QLatin1String("A5"))
            printer->setPageSize(QPageSize(QPageSize::A5));
        const QString orientation = fields.value(2);
        if (orientation == QLatin1String("Portrait"))
            printer->setPageOrientation(QPageLayout::Portrait);
        else if (orientation == QLatin1String("Landscape"))
            printer->setPageOrientation(QPageLayout::Landscape);
        break; // only the first "paper" line counts
    }
}

// ---- TemplatePainter ----

TemplatePainter::TemplatePainter(QPainter &painter, int scale) : m_painter(painter), m_scale(scale) { }

double TemplatePainter::number(const QString &field)
{
    bool ok = false;
    const double value = field.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

// Rounds to the nearest pixel, halves upward: 10.5 units at scale 33 are 346.5 and give 347. The
// limit is half the int range, so a position plus a width still fits an int.
int TemplatePainter::pixels(double units, int scale)
{
    // Kept inside the int range, so an absurd template value cannot overflow.
    constexpr double limit = std::numeric_limits<int>::max() / 2;
    return static_cast<int>(std::floor(std::clamp(units * scale, -limit, limit) + 0.5));
}

// The field has four parts split at single spaces: quoted family, point size, bold, italic.
// "Arial" 12 1 0 gives Arial, 12 points, bold, upright. Parts are taken by position, so the family
// must hold no space. With fewer than four parts, font is left untouched and the callers draw
// nothing for the line.
bool TemplatePainter::parseFont(const QString &field, QFont &font)
{
    const QStringList parts = field.split(QLatin1Char(' '));
    if (parts.size() < 4)
        return false;
    font = QFont(parts.at(0).mid(1, parts.at(0).size() - 2));
    const int size = static_cast<int>(number(parts.at(1)));
    if (size > 0)
        font.setPointSize(size);
    font.setWeight(static_cast<int>(number(parts.at(2))) != 0 ? QFont::Bold : QFont::Normal);
    font.setItalic(static_cast<int>(number(parts.at(3))) != 0);
    return true;
}

QString TemplatePainter::headerText(int kind)
{
    switch (kind) {
    case 0:
        return translated("Parameter");
    case 1:
        return translated("Flag");
    case 2:
        return translated("Result");
    case 3:
        return translated("Edit");
    case 4:
        return translated("Unit");
    case 5:
        return translated("Ref.Range");
    default:
        return QString();
    }
}

QString TemplatePainter::columnText(const QString &key, const ResultItemInfo &row)
{
    if (key == QLatin1String("Parameter"))
        return row.Name;
    if (key == QLatin1String("Result"))
        return row.Result;
    if (key == QLatin1String("Unit"))
        return row.Unit;
    if (key == QLatin1String("Flag"))
        return row.Flag;
    if (key == QLatin1String("Edit"))
        return row.EditFlag;
    if (key == QLatin1String("RefRange"))
        return row.Range;
    return QString();
}

void TemplatePainter::setDefaultPen()
{
    // A quarter of a unit by integer division: scale 33 gives 8 pixels. Below scale 4 the width is
    // 0, which Qt draws as a one-pixel line.
    QPen pen(Qt::black, m_scale / 4, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    m_painter.setPen(pen);
    m_painter.setBrush(QBrush(Qt::black, Qt::SolidPattern));
}

void TemplatePainter::paintPage(const ReportTemplate &report, const TemplatePageData &page)
{
    // File order is paint order: a later line covers an earlier one where they overlap, as the
    // white box of an Icon line does.
    for (const QStringList &fields : report.Lines) {
        const QString &kind = fields.at(0);
        const int required = requiredFields(kind);
        if (required == 0 || fields.size() < required)
            continue;
        if (kind == QLatin1String("Title")) {
            // The length check promises only four fields, so field 4 is read with value() and may
            // come out empty.
            drawCentred(fields, page.TitleFromLine ? fields.value(4) : page.Title, false);
        } else if (kind == QLatin1String("SubTitle")) {
            drawCentred(fields, page.SubTitle, page.SubTitleByBounds);
        } else if (kind == QLatin1String("Endnote")) {
            drawText(fields, page.Endnote);
        } else if (kind == QLatin1String("String")) {
            drawText(fields, fields.at(4));
        } else if (kind == QLatin1String("Label")) {
            QString caption;
            // The callback fills in the caption and returns the value: "Name" and "A7" print as
            // "Name:A7". Without a callback both stay empty and only the colon is drawn.
            const QString value = page.Label ? page.Label(fields.at(4), caption) : QString();
            drawText(fields, caption + QLatin1Char(':') + value);
        } else if (kind == QLatin1String("PageNo")) {
            drawText(fields, QString::number(page.PageNo));
        } else if (kind == QLatin1String("Icon")) {
            drawIcon(fields);
        } else if (kind == QLatin1String("Line")) {
            m_painter.drawLine(
                px(number(fields.at(1))), px(number(fields.at(2))), px(number(fields.at(3))), px(number(fields.at(4))));
        } else if (kind == QLatin1String("Pic")) {
            drawPicture(fields, page);
        } else if (kind == QLatin1String("Table")) {
            drawTable(fields, page);
        } else if (page.Messages) {
            // Only the four flag kinds get here, because requiredFields has turned unknown kinds
            // away. A kind added there without a branch above would be taken for a flag column
            // headed "PLT Message".
            QFont heading;
            QFont message;
            if (kind == QLatin1String("Flag")) {
                if (!parseFont(fields.at(5), heading) || !parseFont(fields.at(6), message))
                    continue;
                // One Flag line makes three columns: x in fields 1 to 3, with y and both fonts
                // shared.
                const double y = number(fields.at(4));
                drawFlagColumn(number(fields.at(1)), y, heading, message, translated("WBC Message"),
                    QStringLiteral("WBCMessage"), *page.Messages);
                drawFlagColumn(number(fields.at(2)), y, heading, message, translated("RBC Message"),
                    QStringLiteral("RBCMessage"), *page.Messages);
                drawFlagColumn(number(fields.at(3)), y, heading, message, translated("PLT Message"),
                    QStringLiteral("PLTMessage"), *page.Messages);
                continue;
            }
            if (!parseFont(fields.at(3), heading) || !parseFont(fields.at(4), message))
                continue;
            const QString prefix = kind.left(3); // "WBC", "RBC" or "PLT"
            drawFlagColumn(number(fields.at(1)), number(fields.at(2)), heading, message,
                translated(prefix == QLatin1String("WBC") ? "WBC Message"
                        : prefix == QLatin1String("RBC")  ? "RBC Message"
                                                          : "PLT Message"),
                prefix + QStringLiteral("Message"), *page.Messages);
        }
    }
}

void TemplatePainter::drawCentred(const QStringList &fields, const QString &text, bool byBounds)
{
    QFont font;
    if (!parseFont(fields.at(3), font))
        return;
    m_painter.setFont(font);
    const QFontMetrics metrics = m_painter.fontMetrics();
    const int width = byBounds ? metrics.boundingRect(text).width() : metrics.horizontalAdvance(text);
    const int x = static_cast<int>((420 - width / 2) * m_scale / 6.0);
    m_painter.drawText(x, px(number(fields.at(2))), text);
}

void TemplatePainter::drawText(const QStringList &fields, const QString &text)
{
    QFont font;
    if (!parseFont(fields.at(3), font))
        return;
    m_painter.setFont(font);
    m_painter.drawText(px(number(fields.at(1))), px(number(fields.at(2))), text);
}

void TemplatePainter::drawIcon(const QStringList &fields)
{
    const QRect box(
        px(number(fields.at(1))), px(number(fields.at(2))), px(number(fields.at(3))), px(number(fields.at(4))));
    if (box.isEmpty())
        return;
    // Filled first, so the box is white even when the logo cannot be loaded. The logo is stretched
    // to the box whatever its proportions.
    m_painter.fillRect(box, Qt::white);
    const QImage logo(programPath(QStringLiteral("/print/pt/icon.jpg")));
    if (!logo.isNull())
        m_painter.drawImage(box, logo);
}

void TemplatePainter::drawPicture(const QStringList &fields, const TemplatePageData &page)
{
    if (!page.Pictures)
        return;
    const QPixmap picture = page.Pictures->value(fields.at(5));
    if (picture.isNull())
        return;
    m_painter.drawPixmap(
        QRect(px(number(fields.at(1))), px(number(fields.at(2))), px(number(fields.at(3))), px(number(fields.at(4)))),
        picture);
}

void TemplatePainter::drawFlagColumn(double x, double y, const QFont &headingFont, const QFont &messageFont,
    const QString &heading, const QString &messageKey, const QVector<ResultItemInfo> &messages)
{
    m_painter.setFont(headingFont);
    m_painter.drawText(px(x), px(y), heading);
    m_painter.setFont(messageFont);
    for (const ResultItemInfo &row : messages) {
        if (!row.Name.contains(messageKey))
            continue;
        // The commas separate messages, drawn three units apart below the heading: with y at 100
        // the first stands at 103 and the second at 106.
        const QStringList parts = row.Result.split(QLatin1Char(','));
        for (int i = 0; i < parts.size(); ++i)
            m_painter.drawText(px(x), px(y + 3.0 * (i + 1)), parts.at(i));
    }
}

void TemplatePainter::drawTable(const QStringList &fields, const TemplatePageData &page)
{
    QFont headerFont;
    QFont bodyFont;
    if (!parseFont(fields.at(5), headerFont) || !parseFont(fields.at(7), bodyFont))
        return;
    const double left = number(fields.at(1));
    const double top = number(fields.at(2));
    const double width = number(fields.at(3));
    const double height = number(fields.at(4));
    const double headerHeight = number(fields.at(6));
    // Cut to a whole number from 0 to 4: 2.9 gives 2. An empty field gives 0, which leaves just
    // the three horizontal lines.
    const int groups = static_cast<int>(std::clamp(number(fields.at(8)), 0.0, double(MaxTableGroups)));
    const double firstOffset = number(fields.at(15));
    const double pitch = number(fields.at(16));
    double steps[6] = {0, 0, 0, 0, 0, 0};
    double groupWidth = firstOffset + number(fields.at(22));
    // Field 17 is the step from column 0 to column 1, field 21 the step to column 5. steps[0]
    // stays 0, so column 0 stands at the group's start.
    for (int k = 1; k < 6; ++k) {
        steps[k] = number(fields.at(16 + k));
        groupWidth += steps[k];
    }

    for (double y : {top, top + headerHeight, top + height})
        m_painter.drawLine(px(left), px(y), px(left + width), px(y));

    // Column positions of every group, in pixels.
    QVector<QVector<int>> columns(groups);
    for (int g = 0; g < groups; ++g) {
        double x = left + (g + 1) * firstOffset + g * groupWidth;
        for (int k = 0; k < 6; ++k) {
            x += steps[k];
            columns[g].append(px(x));
        }
    }

    m_painter.setFont(headerFont);
    const int captionBaseline = px(top + headerHeight / 2 + 0.5);
    for (int g = 0; g < groups; ++g) {
        for (int k = 0; k < 6; ++k) {
            const int kind = static_cast<int>(std::floor(number(fields.at(9 + k)) + 0.5));
            m_painter.drawText(columns[g][k], captionBaseline, headerText(kind));
        }
    }

    m_painter.setFont(bodyFont);
    const int count = page.Rows.size();
    if (groups == 0 || count == 0)
        return;
    if (groups <= 2) {
        // Two groups share the rows; with an odd count the first takes one
        // more and the second stands half a pitch lower.
        const double share = double(count) / groups;
        // With 5 rows in two groups, share is 2.5 and start is 3: rows 0 to 2 go into the first
        // group, rows 3 and 4 into the second. Row 0 stands 2.2 pitches below top and row 3 stands
        // 3 - 2.5 + 2.2 = 2.7 pitches below.
        const int start = static_cast<int>(std::floor(share + 0.5));
        for (int g = 0; g < groups; ++g) {
            for (int r = g * start; r < (g + 1) * share && r < count; ++r)
                drawRow(page.Rows.at(r), columns[g], px((r - g * share + 2.2) * pitch + top), page);
        }
        return;
    }
    // Three or more groups: equal shares, the last group taking what is left.
    const int share = (count + groups - 1) / groups;
    // The share is rounded up: 10 rows in 3 groups split 4, 4 and 2. With 5 rows in 4 groups the
    // split is 2, 2, 1 and 0, where r < count keeps the last group empty.
    for (int g = 0; g < groups; ++g) {
        for (int r = g * share; r < (g + 1) * share && r < count; ++r)
            drawRow(page.Rows.at(r), columns[g], px((r - g * share + 2.2) * pitch + top), page);
    }
}

// Values go into the columns in the order of headerText's codes 0 to 5. The caption codes of the
// Table line change the captions only, not which value stands where.
void TemplatePainter::drawRow(
    const ResultItemInfo &row, const QVector<int> &columns, int baseline, const TemplatePageData &page)
{
    QColor flagColour(Qt::black);
    if (page.ColorPrint) {
        if (row.Flag == QLatin1String("H") || row.Flag == QStringLiteral("\u2191"))
            flagColour = page.HighText;
        else if (row.Flag == QLatin1String("L") || row.Flag == QStringLiteral("\u2193"))
            flagColour = page.LowText;
    }
    // Put back after the Flag and Result texts, the two that take the colour; otherwise the
    // remaining columns, later rows and later template lines would be coloured too.
    const QPen black = m_painter.pen();
    m_painter.drawText(columns[0], baseline, columnText(QStringLiteral("Parameter"), row));
    if (flagColour != Qt::black) {
        QPen coloured = black;
        coloured.setColor(flagColour);
        m_painter.setPen(coloured);
    }
    m_painter.drawText(columns[1], baseline, columnText(QStringLiteral("Flag"), row));
    m_painter.drawText(columns[2], baseline, columnText(QStringLiteral("Result"), row));
    m_painter.setPen(black);
    m_painter.drawText(columns[3], baseline, columnText(QStringLiteral("Edit"), row));
    m_painter.drawText(columns[4], baseline, columnText(QStringLiteral("Unit"), row));
    m_painter.drawText(columns[5], baseline, columnText(QStringLiteral("RefRange"), row));
}
