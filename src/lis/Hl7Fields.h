#pragma once

#include <QByteArray>
#include <QString>
#include <QVarLengthArray>

// The fields of one received segment, split at "|" with empty parts kept:
// part n is field n of the segment (part 0 its name; for MSH, whose first
// field is the separator itself, part n is MSH-(n + 1)).
//
// Built on the segment's text or on its UTF-8 bytes, which are read by their
// length: a NUL byte stays in its field. A field becomes text only when it is taken, so the
// long Base64 values of a result message are converted once, by the fast
// path for ASCII, and fields nobody reads are never converted. The object
// refers into the line or bytes it was built on and must not outlive them.
class Hl7Fields
{
public:
    explicit Hl7Fields(const QString &line);
    explicit Hl7Fields(const QByteArray &segment);

    bool has(int n) const { return n < m_ends.size(); }
    bool isEmpty(int n) const { return start(n) == m_ends.at(n); }
    // Field n (which must exist) as text; empty, never null, when empty.
    QString text(int n) const;

private:
    int start(int n) const { return n == 0 ? 0 : m_ends.at(n - 1) + 1; }

    const QChar *m_text = nullptr;
    const char *m_bytes = nullptr;
    QVarLengthArray<int, 40> m_ends; // where each part ends
};

// UTF-8 bytes as text, fast for plain ASCII.
QString hl7TextFromUtf8(const char *data, int size);

// The position after the last "^" of text (0 when it has none): the start of
// its last component.
int hl7LastComponentStart(const QChar *text, int size);
