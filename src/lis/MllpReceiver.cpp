#include "lis/MllpReceiver.h"

namespace {
// The room the buffer keeps between frames.
constexpr int kKeptRoomBytes = 256 * 1024;
} // namespace

bool MllpBudget::take(qint64 bytes)
{
    qint64 used = m_used.load();
    do {
        if (used + bytes > m_limit.load())
            return false;
    } while (!m_used.compare_exchange_weak(used, used + bytes));
    return true;
}

MllpReceiver::MllpReceiver(int capBytes) : m_capBytes(capBytes) { }

MllpReceiver::~MllpReceiver()
{
    if (m_budget)
        m_budget->give(m_takenFromBudget);
}

void MllpReceiver::setBudget(MllpBudget *budget)
{
    if (m_budget)
        m_budget->give(m_takenFromBudget);
    m_takenFromBudget = 0;
    m_budget = budget;
    if (m_budget) {
        // What it holds already counts (no limit can refuse it now).
        m_takenFromBudget = heldBytes();
        m_budget->charge(m_takenFromBudget);
    }
}

qint64 MllpReceiver::heldBytes() const
{
    return qint64(m_buffer.capacity()) + m_pendingBytes + m_takenBytes;
}

qint64 MllpReceiver::settle()
{
    if (!m_budget)
        return 0;
    const qint64 spare = m_takenFromBudget - heldBytes();
    if (spare < 0) {
        // Room the allocator gave beyond what was asked for.
        m_budget->charge(-spare);
        m_takenFromBudget -= spare;
        return 0;
    }
    m_budget->give(spare);
    m_takenFromBudget -= spare;
    return spare;
}

bool MllpReceiver::makeRoom(int bytes)
{
    const qint64 needed = qint64(m_buffer.size()) + bytes;
    if (needed <= m_buffer.capacity())
        return true;
    // The buffer grows by half at a time, so a large frame is not copied
    // over and over, and its room is known before it is taken: never much
    // beyond what the cap lets a frame hold.
    const qint64 grown = m_buffer.capacity() + m_buffer.capacity() / 2;
    const qint64 room = qMax(needed, qMin<qint64>(grown, qint64(m_capBytes) + kKeptRoomBytes));
    const qint64 more = room + m_pendingBytes + m_takenBytes - m_takenFromBudget;
    if (more > 0) {
        if (!m_budget->take(more))
            return false;
        m_takenFromBudget += more;
    }
    m_buffer.reserve(int(room));
    return true;
}

bool MllpReceiver::holdsUnfinishedFrame() const
{
    return findByte(m_buffer, kMllpStartBlock) >= 0;
}

qint64 MllpReceiver::releaseTaken()
{
    m_takenBytes = 0;
    return settle();
}

bool MllpReceiver::feed(const QByteArray &bytes)
{
    m_overBudget = false;
    // The buffer holds no end block between calls, so only new bytes can
    // complete a frame: a stream that trickles in byte by byte is not
    // scanned again and again.
    const bool completesFrame = findByte(bytes, kMllpEndBlock) >= 0;
    if (!completesFrame && qint64(m_buffer.size()) + bytes.size() > m_capBytes) {
        m_buffer.clear();
        settle();
        return false;
    }
    if (m_budget && !makeRoom(bytes.size())) {
        m_overBudget = true;
        m_buffer.clear();
        settle();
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
            m_pendingBytes += cut.message.size();
            // The copy is counted whatever the limit: its bytes were taken
            // in the buffer, which lets them go below.
            if (m_budget) {
                m_budget->charge(cut.message.size());
                m_takenFromBudget += cut.message.size();
            }
        } else if (cut.overflow) {
            m_buffer.clear();
            settle();
            return false;
        } else {
            m_droppedBytes += cut.length; // an end block with no start block in front of it
        }
        pos += cut.length;
    }
    // The cutter has dropped an unfinished rest beyond the cap, so what stays
    // fits. The room a large frame took is given back once it is cut.
    m_buffer.remove(0, pos);
    // A buffer shared with others keeps no room at all while it holds
    // nothing: what it keeps counts against all of them.
    if (m_budget && m_buffer.isEmpty())
        m_buffer.clear();
    else if (m_buffer.capacity() > 2 * m_buffer.size() + kKeptRoomBytes)
        m_buffer.squeeze();
    settle();
    return true;
}

QList<QByteArray> MllpReceiver::takeMessages()
{
    QList<QByteArray> messages;
    messages.swap(m_messages);
    m_takenBytes += m_pendingBytes;
    m_pendingBytes = 0;
    return messages;
}

QList<QByteArray> MllpReceiver::takeMessages(int max)
{
    if (max >= m_messages.size())
        return takeMessages();
    QList<QByteArray> messages = m_messages.mid(0, max);
    m_messages.erase(m_messages.begin(), m_messages.begin() + max);
    for (const QByteArray &message : qAsConst(messages)) {
        m_pendingBytes -= message.size();
        m_takenBytes += message.size();
    }
    return messages;
}

qint64 MllpReceiver::takeDroppedBytes()
{
    const qint64 dropped = m_droppedBytes;
    m_droppedBytes = 0;
    return dropped;
}

qint64 MllpReceiver::clear()
{
    m_buffer.clear();
    m_messages.clear();
    m_droppedBytes = 0;
    m_pendingBytes = 0;
    m_takenBytes = 0;
    return settle();
}
