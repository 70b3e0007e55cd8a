#include "lis/MllpReceiver.h"

namespace {
// The room the buffer keeps between frames.
constexpr int kKeptRoomBytes = 256 * 1024;
} // namespace

MllpReceiver::MllpReceiver(int capBytes) : m_capBytes(capBytes) { }

bool MllpReceiver::feed(const QByteArray &bytes)
{
    // The buffer holds no end block between calls, so only new bytes can
    // complete a frame: a stream that trickles in byte by byte is not
    // scanned again and again.
    const bool completesFrame = findByte(bytes, kMllpEndBlock) >= 0;
    if (!completesFrame && qint64(m_buffer.size()) + bytes.size() > m_capBytes) {
        m_buffer.clear();
        return false;
    }
    m_buffer += bytes;
    if (!completesFrame)
        return true;

    int pos = 0;
    while (pos < m_buffer.size()) {
        // The cutter sees the rest of the buffer without a copy of it.
        const QByteArray rest = QByteArray::fromRawData(m_buffer.constData() + pos, m_buffer.size() - pos);
        const MllpCut cut = cutMllpFrame(rest, m_capBytes);
        if (cut.status == MllpCut::NeedMore)
            break;
        if (cut.status == MllpCut::Frame) {
            m_messages.append(cut.message);
        } else if (cut.overflow) {
            m_buffer.clear();
            return false;
        } else {
            m_droppedBytes += cut.length; // an end block with no start block in front of it
        }
        pos += cut.length;
    }
    // The cutter has dropped an unfinished rest beyond the cap, so what stays
    // fits. The room a large frame took is given back once it is cut.
    m_buffer.remove(0, pos);
    if (m_buffer.capacity() > 2 * m_buffer.size() + kKeptRoomBytes)
        m_buffer.squeeze();
    return true;
}

QList<QByteArray> MllpReceiver::takeMessages()
{
    QList<QByteArray> messages;
    messages.swap(m_messages);
    return messages;
}

QList<QByteArray> MllpReceiver::takeMessages(int max)
{
    if (max >= m_messages.size())
        return takeMessages();
    QList<QByteArray> messages = m_messages.mid(0, max);
    m_messages.erase(m_messages.begin(), m_messages.begin() + max);
    return messages;
}

qint64 MllpReceiver::takeDroppedBytes()
{
    const qint64 dropped = m_droppedBytes;
    m_droppedBytes = 0;
    return dropped;
}

void MllpReceiver::clear()
{
    m_buffer.clear();
    m_messages.clear();
    m_droppedBytes = 0;
}
