#pragma once

#include <QByteArray>
#include <QChar>
#include <QtGlobal>

// Strict Base64 decoding of a received value: the standard alphabet, with
// "=" padding optional and only at the end. Anything else (a character
// outside the alphabet, padding inside the text, a single character left
// over) is not Base64. Decodes the long curve and point values of a result
// message many times faster than Qt's lenient decoder, which would also
// accept damaged data.

// Bytes the decoder may write beyond the decoded size.
constexpr int kHl7Base64Slack = 16;

// The number of bytes text decodes to; -1 when its length or padding is not
// that of Base64.
int hl7Base64DecodedSize(const QChar *text, int size);

// Decodes text into out, which has room for hl7Base64DecodedSize() plus
// kHl7Base64Slack bytes. False for a text that is not Base64; out then holds
// garbage.
bool hl7DecodeBase64(const QChar *text, int size, uchar *out);

// The same into a byte array: the decoded bytes, or false with out emptied.
bool hl7DecodeBase64(const QChar *text, int size, QByteArray &out);
