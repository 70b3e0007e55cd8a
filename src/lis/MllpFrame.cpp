/*
 * Wraps outgoing messages and locates received ones by offset, leaving the buffer uncopied. The
 * cutter finds the first end block, then searches backwards from it for the start block.
 */
#include "lis/MllpFrame.h"

#include <cstring>

int findByte(const QByteArray &data, char c, int from)
{
    if (from < 0 || from >= data.size())
        return -1;
    const void *at = std::memchr(data.constData() + from, c, size_t(data.size() - from));
    return at ? int(static_cast<const char *>(at) - data.constData()) : -1;
}

int findLastByte(const QByteArray &data, char c, int before)
{
    // Clamping keeps both searches inside the data; empty data gives -1 below.
    before = qMin(before, data.size());
    if (before <= 0)
        return -1;
#if defined(__GLIBC__)
    const void *at = memrchr(data.constData(), c, size_t(before));
    return at ? int(static_cast<const char *>(at) - data.constData()) : -1;
#else
    for (int i = before - 1; i >= 0; --i) {
        if (data.at(i) == c)
            return i;
    }
    return -1;
#endif
}

QByteArray mllpFrame(const QByteArray &message)
{
    QByteArray frame;
    frame.reserve(message.size() + 3);
    frame += kMllpStartBlock;
    frame += message;
    frame += kMllpEndBlock;
    frame += kMllpCarriageReturn;
    return frame;
}

MllpCut cutMllpFrame(const QByteArray &buffer, int maxFrameBytes)
{
    MllpCut cut;
    const int end = findByte(buffer, kMllpEndBlock);
    if (end < 0) {
        // A buffer of exactly maxFrameBytes still waits for more.
        if (buffer.size() > maxFrameBytes) {
            cut.status = MllpCut::Bad;
            cut.length = buffer.size();
            cut.overflow = true;
        }
        return cut;
    }

    cut.length = end + 1;
    if (cut.length < buffer.size() && buffer.at(cut.length) == kMllpCarriageReturn)
        ++cut.length;

    // The nearest start block wins: in 0B 41 0B 42 1C, end is 4 and start is 2, leaving the one
    // byte at 3.
    const int start = findLastByte(buffer, kMllpStartBlock, end);
    if (start < 0) {
        cut.status = MllpCut::Bad;
        cut.messageSize = end;
        return cut;
    }
    // Only the content counts towards the limit, not the framing bytes; length still ends at this
    // frame, so later frames survive.
    if (end - start - 1 > maxFrameBytes) {
        cut.status = MllpCut::Bad;
        cut.overflow = true;
        return cut;
    }
    cut.status = MllpCut::Frame;
    cut.messageAt = start + 1;
    cut.messageSize = end - start - 1;
    return cut;
}
