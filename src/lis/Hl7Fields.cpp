#include "lis/Hl7Fields.h"

#include <QtAlgorithms>

#include <cstring>

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#include <emmintrin.h>
#define HL7_FIELDS_SSE2 1
#if defined(__GNUC__)
#include <immintrin.h>
#define HL7_FIELDS_AVX2 1
#endif
#endif

namespace {

#ifdef HL7_FIELDS_AVX2
// Widens plain ASCII thirty-two bytes at a time; returns how many bytes it
// widened, stopping in front of a block with a byte from 0x80 up.
__attribute__((target("avx2"))) int widenAsciiAvx2(const uchar *in, int size, ushort *out)
{
    int i = 0;
    for (; i + 32 <= size; i += 32) {
        const __m256i chunk = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(in + i));
        if (_mm256_movemask_epi8(chunk) != 0)
            break;
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + i), _mm256_cvtepu8_epi16(_mm256_castsi256_si128(chunk)));
        _mm256_storeu_si256(
            reinterpret_cast<__m256i *>(out + i + 16), _mm256_cvtepu8_epi16(_mm256_extracti128_si256(chunk, 1)));
    }
    return i;
}

bool hasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

} // namespace

Hl7Fields::Hl7Fields(const QString &line) : m_text(line.constData())
{
    for (int bar; (bar = line.indexOf(QLatin1Char('|'), start(m_ends.size()))) >= 0;)
        m_ends.append(bar);
    m_ends.append(line.size());
}

Hl7Fields::Hl7Fields(const QByteArray &segment) : m_bytes(segment.constData())
{
    // The fields are read by their length: a NUL byte is a byte of its
    // field like any other. Most segments are short: one pass over their
    // first bytes finds the separators. The long ones (Base64 values) go on
    // by a library search, which passes long data far faster.
    constexpr int kShort = 128;
    const uchar *in = reinterpret_cast<const uchar *>(m_bytes);
    const int size = segment.size();
    int i = 0;
#ifdef HL7_FIELDS_SSE2
    const __m128i bar = _mm_set1_epi8('|');
    for (; i + 16 <= size && i < kShort; i += 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + i));
        for (uint hits = uint(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, bar))); hits != 0; hits &= hits - 1)
            m_ends.append(i + int(qCountTrailingZeroBits(hits)));
    }
#endif
    for (; i < size && i < kShort; ++i) {
        if (in[i] == '|')
            m_ends.append(i);
    }
    const char *end = m_bytes + size;
    if (i < size) {
        for (const char *from = m_bytes + i, *bar;
             (bar = static_cast<const char *>(std::memchr(from, '|', size_t(end - from)))) != nullptr; from = bar + 1)
            m_ends.append(int(bar - m_bytes));
    }
    m_ends.append(size);
}

QString Hl7Fields::text(int n) const
{
    const int from = start(n);
    const int size = m_ends.at(n) - from;
    if (size == 0)
        return QStringLiteral("");
    if (m_bytes != nullptr)
        return hl7TextFromUtf8(m_bytes + from, size);
    return QString(m_text + from, size);
}

QString hl7TextFromUtf8(const char *data, int size)
{
    // Plain ASCII is widened as it is read; anything else goes to Qt's
    // converter, which is several times slower on long values.
    const uchar *in = reinterpret_cast<const uchar *>(data);
    QString text(size, Qt::Uninitialized);
    ushort *out = reinterpret_cast<ushort *>(text.data());
    int i = 0;
#ifdef HL7_FIELDS_AVX2
    if (hasAvx2())
        i = widenAsciiAvx2(in, size, out);
#endif
#ifdef HL7_FIELDS_SSE2
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= size; i += 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + i));
        if (_mm_movemask_epi8(chunk) != 0)
            return QString::fromUtf8(data, size);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i), _mm_unpacklo_epi8(chunk, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i + 8), _mm_unpackhi_epi8(chunk, zero));
    }
#endif
    for (; i < size; ++i) {
        if (in[i] >= 0x80)
            return QString::fromUtf8(data, size);
        out[i] = in[i];
    }
    return text;
}

int hl7LastComponentStart(const QChar *text, int size)
{
    const ushort *units = reinterpret_cast<const ushort *>(text);
    int i = size;
#ifdef HL7_FIELDS_SSE2
    // Thirty-two characters at a time from the end.
    const __m128i caret = _mm_set1_epi16('^');
    for (; i >= 32; i -= 32) {
        const __m128i *block = reinterpret_cast<const __m128i *>(units + i - 32);
        const __m128i found = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(_mm_loadu_si128(block), caret),
                                               _mm_cmpeq_epi16(_mm_loadu_si128(block + 1), caret)),
            _mm_or_si128(_mm_cmpeq_epi16(_mm_loadu_si128(block + 2), caret),
                _mm_cmpeq_epi16(_mm_loadu_si128(block + 3), caret)));
        if (_mm_movemask_epi8(found) != 0)
            break;
    }
#endif
    for (; i > 0; --i) {
        if (units[i - 1] == '^')
            return i;
    }
    return 0;
}
