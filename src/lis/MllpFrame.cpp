#include "lis/MllpFrame.h"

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
    const int end = buffer.indexOf(kMllpEndBlock);
    if (end < 0) {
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

    const int start = buffer.lastIndexOf(kMllpStartBlock, end);
    if (start < 0) {
        cut.status = MllpCut::Bad;
        cut.message = QByteArray(buffer.constData(), end);
        return cut;
    }
    if (end - start - 1 > maxFrameBytes) {
        cut.status = MllpCut::Bad;
        cut.overflow = true;
        return cut;
    }
    cut.status = MllpCut::Frame;
    // A copy of its own: the buffer may be raw data the caller changes next.
    cut.message = QByteArray(buffer.constData() + start + 1, end - start - 1);
    return cut;
}
