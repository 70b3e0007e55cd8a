/*
 * Escapes and unescapes text in one left-to-right pass each, building a new string and never
 * rescanning what was written. Escaping looks up one character at a time; unescaping pairs each
 * backslash with the next one and interprets what lies between, passing hexadecimal bodies to a
 * helper that rejects malformed ones.
 */
#include "lis/Hl7Escape.h"

#include <QByteArray>

namespace {

constexpr QChar kEscape = QLatin1Char('\\');

// The escape sequence of a character, or nothing when it goes in as it is.
const char *escapeSequence(QChar c)
{
    // Compares single UTF-16 units. The cases are all ASCII, so the halves of a surrogate pair
    // fall through to the default and are copied unchanged.
    switch (c.unicode()) {
    case '|':
        return "\\F\\";
    case '^':
        return "\\S\\";
    case '~':
        return "\\R\\";
    case '\\':
        return "\\E\\";
    case '&':
        return "\\T\\";
    case '\r':
        return "\\X0D\\";
    case 0x0B:
        return "\\X0B\\";
    case 0x1C:
        return "\\X1C\\";
    default:
        return nullptr;
    }
}

int hexDigit(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}

// The text of a \X..\ body: pairs of hex digits as UTF-8 bytes. False for an
// empty, odd or non-hex body.
bool decodeHex(const QString &body, QString &out)
{
    // The even length is what keeps body.at(i + 1) in range in the loop below.
    if (body.isEmpty() || body.size() % 2 != 0)
        return false;
    // Bytes are collected first and converted together, because one character may span several
    // pairs: C3A9 is two bytes but one letter.
    QByteArray bytes;
    bytes.reserve(body.size() / 2);
    for (int i = 0; i < body.size(); i += 2) {
        const int high = hexDigit(body.at(i));
        const int low = hexDigit(body.at(i + 1));
        if (high < 0 || low < 0)
            return false;
        bytes.append(static_cast<char>(high * 16 + low));
    }
    // By length: a decoded NUL byte stays in the text.
    out = QString::fromUtf8(bytes.constData(), bytes.size());
    return true;
}

} // namespace

QString hl7Escape(const QString &text)
{
    QString out = text.isNull() ? QString() : QStringLiteral("");
    out.reserve(text.size());
    for (const QChar c : text) {
        if (const char *sequence = escapeSequence(c))
            out += QLatin1String(sequence);
        else
            out += c;
    }
    return out;
}

QString hl7Unescape(const QString &text)
{
    if (!text.contains(kEscape))
        return text;

    QString out;
    out.reserve(text.size());
    int i = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        // A backslash with no partner gives -1 here and is copied as an ordinary character.
        const int close = c == kEscape ? text.indexOf(kEscape, i + 1) : -1;
        if (close < 0) {
            out += c;
            ++i;
            continue;
        }
        const QString body = text.mid(i + 1, close - i - 1);
        QString decoded;
        if (body == QLatin1String("F"))
            out += QLatin1Char('|');
        else if (body == QLatin1String("S"))
            out += QLatin1Char('^');
        else if (body == QLatin1String("R"))
            out += QLatin1Char('~');
        else if (body == QLatin1String("E"))
            out += kEscape;
        else if (body == QLatin1String("T"))
            out += QLatin1Char('&');
        else if (body.startsWith(QLatin1Char('X')) && decodeHex(body.mid(1), decoded))
            out += decoded;
        else
            out += text.midRef(i, close - i + 1); // not ours to interpret: kept whole
        i = close + 1;
    }
    return out;
}
