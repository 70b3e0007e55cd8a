#include "lis/Hl7Base64.h"

#include <QtEndian>

// Blocks of characters are decoded with byte shuffles on x86 processors that
// have them (SSSE3, AVX2), chosen at run time; GCC and Clang build such code
// for a chosen processor. Everything else, and every block with a character
// outside the alphabet, takes the exact path of four table look-ups a group.
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#define HL7_BASE64_SIMD 1
#endif

namespace {

// One table per position in a group of four characters, each value already
// shifted into place, so a group decodes with four look-ups and three ORs.
// A character outside the alphabet sets bit 24.
struct DecodeTables
{
    quint32 shifted[4][256];

    constexpr DecodeTables() : shifted()
    {
        const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        for (int position = 0; position < 4; ++position) {
            for (int c = 0; c < 256; ++c)
                shifted[position][c] = kBad;
            for (int v = 0; v < 64; ++v)
                shifted[position][static_cast<uchar>(alphabet[v])] = quint32(v) << (18 - 6 * position);
        }
    }

    static constexpr quint32 kBad = 1u << 24;
};
constexpr DecodeTables kTables;

// Characters without their padding, or -1 when length or padding is wrong.
int unpaddedLength(const QChar *text, int size)
{
    const ushort *units = reinterpret_cast<const ushort *>(text);
    int length = size;
    int padding = 0;
    while (length > 0 && padding < 2 && units[length - 1] == '=') {
        --length;
        ++padding;
    }
    if ((padding > 0 && size % 4 != 0) || length % 4 == 1)
        return -1;
    return length;
}

#ifdef HL7_BASE64_SIMD
// Blocks of sixteen characters into twelve bytes each, by byte shuffles.
// Returns the groups decoded: it stops in front of a block with a character
// outside the alphabet and leaves that block to the exact path. Validity: the
// low nibble of a character selects the set of high nibbles that make it a
// Base64 character, the high nibble its bit in that set. Value: the high
// nibble selects the offset from character to value ("/" has its own).
__attribute__((target("ssse3"))) int decodeBlocksSsse3(const ushort *src, int groups, uchar *dst)
{
    const __m128i validHighNibbles = _mm_setr_epi8(char(0xA8), char(0xF8), char(0xF8), char(0xF8), char(0xF8),
        char(0xF8), char(0xF8), char(0xF8), char(0xF8), char(0xF8), char(0xF0), 0x54, 0x50, 0x50, 0x50, 0x54);
    const __m128i highNibbleBit
        = _mm_setr_epi8(0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, char(0x80), 0, 0, 0, 0, 0, 0, 0, 0);
    const __m128i offsets
        = _mm_setr_epi8(0, 0, 62 - '+', 52 - '0', -'A', -'A', 26 - 'a', 26 - 'a', 0, 0, 0, 0, 0, 0, 0, 0);
    const __m128i nibble = _mm_set1_epi8(0x0F);
    const __m128i slash = _mm_set1_epi8('/');
    const __m128i slashOffset = _mm_set1_epi8(63 - '/');
    const __m128i merge12 = _mm_set1_epi32(0x01400140);
    const __m128i merge24 = _mm_set1_epi32(0x00011000);
    const __m128i pack = _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
    int done = 0;
    for (; done + 4 <= groups; done += 4, src += 16, dst += 12) {
        // A character above Latin-1 saturates to a byte outside the alphabet.
        const __m128i in = _mm_packus_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(src)),
            _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + 8)));
        const __m128i high = _mm_and_si128(_mm_srli_epi32(in, 4), nibble);
        const __m128i low = _mm_and_si128(in, nibble);
        const __m128i allowed
            = _mm_and_si128(_mm_shuffle_epi8(validHighNibbles, low), _mm_shuffle_epi8(highNibbleBit, high));
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(allowed, _mm_setzero_si128())) != 0)
            break;
        const __m128i isSlash = _mm_cmpeq_epi8(in, slash);
        const __m128i offset = _mm_or_si128(
            _mm_andnot_si128(isSlash, _mm_shuffle_epi8(offsets, high)), _mm_and_si128(isSlash, slashOffset));
        const __m128i values = _mm_add_epi8(in, offset);
        const __m128i merged = _mm_madd_epi16(_mm_maddubs_epi16(values, merge12), merge24);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(dst), _mm_shuffle_epi8(merged, pack));
    }
    return done;
}

bool hasSsse3()
{
    static const bool has = __builtin_cpu_supports("ssse3");
    return has;
}

// The byte-shuffle method on thirty-two characters at a time, each half of
// the registers working as one sixteen-character block.
__attribute__((target("avx2"))) int decodeBlocksAvx2(const ushort *src, int groups, uchar *dst)
{
    const __m256i validHighNibbles = _mm256_setr_epi8(char(0xA8), char(0xF8), char(0xF8), char(0xF8), char(0xF8),
        char(0xF8), char(0xF8), char(0xF8), char(0xF8), char(0xF8), char(0xF0), 0x54, 0x50, 0x50, 0x50, 0x54,
        char(0xA8), char(0xF8), char(0xF8), char(0xF8), char(0xF8), char(0xF8), char(0xF8), char(0xF8), char(0xF8),
        char(0xF8), char(0xF0), 0x54, 0x50, 0x50, 0x50, 0x54);
    const __m256i highNibbleBit = _mm256_setr_epi8(0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, char(0x80), 0, 0, 0, 0, 0,
        0, 0, 0, 0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, char(0x80), 0, 0, 0, 0, 0, 0, 0, 0);
    const __m256i offsets = _mm256_setr_epi8(0, 0, 62 - '+', 52 - '0', -'A', -'A', 26 - 'a', 26 - 'a', 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 62 - '+', 52 - '0', -'A', -'A', 26 - 'a', 26 - 'a', 0, 0, 0, 0, 0, 0, 0, 0);
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    const __m256i slash = _mm256_set1_epi8('/');
    const __m256i slashOffset = _mm256_set1_epi8(63 - '/');
    const __m256i merge12 = _mm256_set1_epi32(0x01400140);
    const __m256i merge24 = _mm256_set1_epi32(0x00011000);
    const __m256i pack = _mm256_setr_epi8(
        2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1, 2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
    const __m256i compact = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7);
    int done = 0;
    for (; done + 8 <= groups; done += 8, src += 32, dst += 24) {
        const __m256i *units = reinterpret_cast<const __m256i *>(src);
        // Packing works within each half; the permutation restores the order.
        const __m256i in = _mm256_permute4x64_epi64(
            _mm256_packus_epi16(_mm256_loadu_si256(units), _mm256_loadu_si256(units + 1)), 0xD8);
        const __m256i high = _mm256_and_si256(_mm256_srli_epi32(in, 4), nibble);
        const __m256i low = _mm256_and_si256(in, nibble);
        const __m256i allowed
            = _mm256_and_si256(_mm256_shuffle_epi8(validHighNibbles, low), _mm256_shuffle_epi8(highNibbleBit, high));
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi8(allowed, _mm256_setzero_si256())) != 0)
            break;
        const __m256i isSlash = _mm256_cmpeq_epi8(in, slash);
        const __m256i offset = _mm256_or_si256(
            _mm256_andnot_si256(isSlash, _mm256_shuffle_epi8(offsets, high)), _mm256_and_si256(isSlash, slashOffset));
        const __m256i values = _mm256_add_epi8(in, offset);
        const __m256i merged = _mm256_madd_epi16(_mm256_maddubs_epi16(values, merge12), merge24);
        const __m256i packed = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(merged, pack), compact);
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(dst), packed);
    }
    return done;
}

bool hasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

int decodeBlocks(const ushort *src, int groups, uchar *dst)
{
#ifdef HL7_BASE64_SIMD
    if (hasAvx2()) {
        // The rest (fewer than eight groups, or from a bad block on) below.
        const int done = decodeBlocksAvx2(src, groups, dst);
        if (done == groups)
            return done;
        return done + decodeBlocksSsse3(src + 4 * done, groups - done, dst + 3 * done);
    }
    if (hasSsse3())
        return decodeBlocksSsse3(src, groups, dst);
#endif
    Q_UNUSED(src);
    Q_UNUSED(groups);
    Q_UNUSED(dst);
    return 0;
}

} // namespace

int hl7Base64DecodedSize(const QChar *text, int size)
{
    const int length = unpaddedLength(text, size);
    if (length < 0)
        return -1;
    const int tail = length % 4;
    return length / 4 * 3 + (tail > 0 ? tail - 1 : 0);
}

bool hl7DecodeBase64(const QChar *text, int size, uchar *out)
{
    const int length = unpaddedLength(text, size);
    if (length < 0)
        return false;
    const ushort *src = reinterpret_cast<const ushort *>(text);
    const int groups = length / 4;
    const int tail = length % 4;

    int g = decodeBlocks(src, groups, out);
    src += 4 * g;
    uchar *dst = out + 3 * g;
    quint64 high = 0; // the high bytes of every character: not Latin-1 when set
    quint32 bad = 0;
    for (; g < groups; ++g, src += 4, dst += 3) {
        const quint64 four = qFromLittleEndian<quint64>(src);
        high |= four;
        const quint32 bits = kTables.shifted[0][four & 0xFF] | kTables.shifted[1][(four >> 16) & 0xFF]
            | kTables.shifted[2][(four >> 32) & 0xFF] | kTables.shifted[3][(four >> 48) & 0xFF];
        bad |= bits;
        qToBigEndian<quint32>(bits << 8, dst);
    }
    if (tail > 0) {
        quint32 bits = 0;
        for (int i = 0; i < tail; ++i) {
            high |= src[i];
            bits |= kTables.shifted[i][src[i] & 0xFF];
        }
        bad |= bits;
        qToBigEndian<quint32>(bits << 8, dst);
    }
    return (high & Q_UINT64_C(0xFF00FF00FF00FF00)) == 0 && (bad & DecodeTables::kBad) == 0;
}

bool hl7DecodeBase64(const QChar *text, int size, QByteArray &out)
{
    const int bytes = hl7Base64DecodedSize(text, size);
    if (bytes >= 0) {
        out.resize(bytes + kHl7Base64Slack);
        if (hl7DecodeBase64(text, size, reinterpret_cast<uchar *>(out.data()))) {
            out.resize(bytes);
            return true;
        }
    }
    out.clear();
    return false;
}
