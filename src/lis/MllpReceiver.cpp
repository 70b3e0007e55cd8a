#include "lis/MllpReceiver.h"

#include <QDeadlineTimer>
#include <QMutexLocker>
#include <QVarLengthArray>

#include <cstring>

namespace {
// The room the buffer keeps between frames.
constexpr int kKeptRoomBytes = 256 * 1024;
} // namespace

// ---- MllpBudget ----

qint64 MllpBudget::used() const
{
    QMutexLocker locker(&m_lock);
    return m_used;
}

qint64 MllpBudget::limit() const
{
    QMutexLocker locker(&m_lock);
    return m_limit;
}

void MllpBudget::setLimit(qint64 limit)
{
    QMutexLocker locker(&m_lock);
    m_limit = limit;
}

int MllpBudget::indexOf(const MllpReceiver *receiver) const
{
    for (int i = 0; i < m_members.size(); ++i) {
        if (m_members.at(i).Receiver == receiver)
            return i;
    }
    return -1;
}

void MllpBudget::join(MllpReceiver *receiver, qint64 held)
{
    QMutexLocker locker(&m_lock);
    Member member;
    member.Receiver = receiver;
    member.Held = held;
    m_members.append(member);
    m_used += held;
}

void MllpBudget::leave(MllpReceiver *receiver)
{
    QMutexLocker locker(&m_lock);
    const int index = indexOf(receiver);
    if (index < 0)
        return;
    m_used -= m_members.at(index).Held;
    m_members.remove(index);
    m_freed.wakeAll();
}

MllpBudget::Taken MllpBudget::take(MllpReceiver *receiver, qint64 bytes, bool mayEvict)
{
    QMutexLocker locker(&m_lock);
    const QDeadlineTimer deadline(kEvictionWaitMs);
    for (;;) {
        // Receivers may have left while this one waited.
        const int self = indexOf(receiver);
        if (m_members.at(self).Evicted)
            return Taken::Evicted;
        if (m_used + bytes <= m_limit)
            break;
        if (!mayEvict)
            return Taken::No;
        qint64 comingBack = 0;
        for (const Member &member : qAsConst(m_members))
            comingBack += member.Evicted ? member.Held : 0;
        if (m_used + bytes - comingBack > m_limit) {
            // What evicted receivers give back does not cover it: the one
            // that holds the most goes next, unless that is this one.
            int largest = -1;
            for (int i = 0; i < m_members.size(); ++i) {
                if (i != self && !m_members.at(i).Evicted
                    && (largest < 0 || m_members.at(i).Held > m_members.at(largest).Held))
                    largest = i;
            }
            if (largest < 0 || m_members.at(largest).Held <= m_members.at(self).Held + bytes)
                return Taken::No;
            m_members[largest].Evicted = true;
            if (m_members.at(largest).Receiver->m_evictionHandler)
                m_members.at(largest).Receiver->m_evictionHandler();
            continue;
        }
        if (m_used + bytes <= m_limit + kEvictionSlackBytes)
            break;
        // Beyond the slack: the evicted receivers let go first.
        if (!m_freed.wait(&m_lock, deadline))
            return Taken::No;
    }
    m_used += bytes;
    m_members[indexOf(receiver)].Held += bytes;
    return Taken::Yes;
}

void MllpBudget::settle(MllpReceiver *receiver, qint64 held, bool cleared)
{
    QMutexLocker locker(&m_lock);
    const int index = indexOf(receiver);
    if (index < 0)
        return;
    Member &member = m_members[index];
    const qint64 change = held - member.Held;
    m_used += change;
    member.Held = held;
    if (cleared)
        member.Evicted = false;
    if (change < 0)
        m_freed.wakeAll();
}

// ---- MllpReceiver ----

MllpReceiver::MllpReceiver(int capBytes, int mapFromBytes) : m_capBytes(capBytes), m_mapFromBytes(mapFromBytes) { }

MllpReceiver::~MllpReceiver()
{
    if (m_budget)
        m_budget->leave(this);
}

void MllpReceiver::setBudget(MllpBudget *budget)
{
    if (m_budget)
        m_budget->leave(this);
    m_budget = budget;
    m_counted = 0;
    if (m_budget) {
        // What it holds already counts (no limit can refuse it now).
        m_counted = heldBytes();
        m_budget->join(this, m_counted);
    }
}

void MllpReceiver::setEvictionHandler(std::function<void()> handler)
{
    m_evictionHandler = std::move(handler);
}

qint64 MllpReceiver::bufferRoom() const
{
    return m_pages.data() ? qint64(m_pages.capacity()) : qint64(m_heap.capacity());
}

qint64 MllpReceiver::heldBytes() const
{
    return bufferRoom() + m_pendingRoom + m_takenRoom;
}

qint64 MllpReceiver::settle(bool cleared)
{
    if (!m_budget)
        return 0;
    const qint64 held = heldBytes();
    const qint64 given = m_counted - held;
    m_counted = held;
    m_budget->settle(this, held, cleared);
    return qMax<qint64>(0, given);
}

bool MllpReceiver::fail(Failure failure)
{
    m_failure = failure;
    dropBuffer();
    settle();
    return false;
}

void MllpReceiver::dropBuffer()
{
    m_heap.clear();
    m_pages.release();
    m_size = 0;
}

bool MllpReceiver::makeRoom(int bytes)
{
    const qint64 needed = qint64(m_size) + bytes;
    const qint64 room = bufferRoom();
    if (needed <= room)
        return true;
    const bool toPages = mapped() && needed >= m_mapFromBytes;
    // The buffer grows by half at a time, so that a large frame is not
    // copied over and over, and its room is known before it is taken: never
    // much beyond what the cap lets a frame hold. In the heap it stays below
    // the size that goes to pages. When the budget has no room for that, it
    // grows by what it needs alone.
    qint64 grown = qMax(needed, qMin<qint64>(room + room / 2, qint64(m_capBytes) + kKeptRoomBytes));
    if (mapped() && !toPages)
        grown = qMin<qint64>(grown, m_mapFromBytes - 1);
    const auto roomOf = [toPages](qint64 bytes) {
        return toPages ? qint64(PageBlock::roomFor(size_t(bytes))) : bytes;
    };
    qint64 target = roomOf(grown);
    MllpBudget::Taken taken = m_budget->take(this, target - room, false);
    if (taken == MllpBudget::Taken::No) {
        target = roomOf(needed);
        taken = m_budget->take(this, target - room, true);
    }
    if (taken != MllpBudget::Taken::Yes)
        return fail(taken == MllpBudget::Taken::Evicted ? Failure::Evicted : Failure::Budget);
    m_counted += target - room;

    if (!toPages) {
        m_heap.reserve(int(target));
        return true;
    }
    const bool fromHeap = !m_pages.data();
    if (!m_pages.resize(size_t(target)))
        return fail(Failure::Memory);
    if (fromHeap) {
        if (m_size > 0)
            std::memcpy(m_pages.data(), m_heap.constData(), size_t(m_size));
        m_heap = QByteArray();
    }
    return true;
}

void MllpReceiver::append(const char *bytes, int count)
{
    if (m_pages.data()) {
        std::memcpy(m_pages.data() + m_size, bytes, size_t(count));
        m_size += count;
    } else {
        m_heap.append(bytes, count);
        m_size = m_heap.size();
    }
}

bool MllpReceiver::feed(const QByteArray &bytes)
{
    m_failure = Failure::None;
    int from = 0;
    if (m_returnOwed && !bytes.isEmpty()) {
        m_returnOwed = false;
        if (bytes.at(0) == kMllpCarriageReturn)
            from = 1;
    }
    if (m_size == 0) {
        // No frame has begun: what comes before the next start block is no
        // message, and is not kept.
        const int start = findByte(bytes, kMllpStartBlock, from);
        m_droppedBytes += (start < 0 ? bytes.size() : start) - from;
        if (start < 0)
            return true;
        from = start;
    }
    const int count = bytes.size() - from;
    if (count == 0)
        return true;
    // The buffer holds no end block between calls, so only new bytes can
    // complete a frame: a stream that trickles in byte by byte is not
    // scanned again and again.
    const bool completesFrame = findByte(bytes, kMllpEndBlock, from) >= 0;
    if (!completesFrame && qint64(m_size) + count > m_capBytes)
        return fail(Failure::Cap);
    if (m_budget && !makeRoom(count))
        return false;
    const bool began = m_size == 0;
    append(bytes.constData() + from, count);
    if (!completesFrame) {
        if (began)
            ++m_unfinishedNumber;
        settle();
        return true;
    }

    const char *data = bufferData();
    const QByteArray buffer = QByteArray::fromRawData(data, m_size);
    QVarLengthArray<Cut, 16> cuts;
    int pos = 0;
    while (pos < m_size) {
        // The cutter sees the rest of the buffer without a copy of it.
        const QByteArray rest = QByteArray::fromRawData(data + pos, m_size - pos);
        const MllpCut cut = cutMllpFrame(rest, m_capBytes);
        if (cut.status == MllpCut::NeedMore)
            break;
        if (cut.status == MllpCut::Frame) {
            cuts.append({pos + cut.messageAt, cut.messageSize});
        } else if (cut.overflow) {
            // The frames before it stay.
            keepMessages(cuts.constData(), cuts.size(), m_size);
            return fail(Failure::Cap);
        } else {
            m_droppedBytes += cut.length; // an end block with no start block in front of it
        }
        pos += cut.length;
        m_returnOwed = pos == m_size && data[pos - 1] == kMllpEndBlock;
        // Between frames, too, only a start block begins anything.
        const int start = findByte(buffer, kMllpStartBlock, pos);
        const int until = start < 0 ? m_size : start;
        m_droppedBytes += until - pos;
        pos = until;
    }
    if (!keepMessages(cuts.constData(), cuts.size(), pos))
        return fail(Failure::Memory);
    // Bytes that stay after a cut begin a frame that came with this feed.
    if (m_size > 0 && (began || pos > 0))
        ++m_unfinishedNumber;
    settle();
    return true;
}

bool MllpReceiver::keepMessages(const Cut *cuts, int count, int keepFrom)
{
    const char *data = bufferData();
    // A large message cut from a buffer in pages takes the pages over: its
    // bytes are not copied.
    int handOver = -1;
    for (int i = 0; i < count && m_pages.data() && handOver < 0; ++i) {
        if (cuts[i].Size >= m_mapFromBytes)
            handOver = i;
    }
    const size_t first = m_pending.size();
    for (int i = 0; i < count; ++i) {
        Message message;
        if (i == handOver) {
            // Below, once nothing else is read from the pages.
        } else if (mapped() && cuts[i].Size >= m_mapFromBytes) {
            if (!message.Pages.resize(size_t(cuts[i].Size)))
                return false;
            std::memcpy(message.Pages.data(), data + cuts[i].At, size_t(cuts[i].Size));
            message.Bytes = QByteArray::fromRawData(message.Pages.data(), cuts[i].Size);
        } else {
            message.Bytes = QByteArray(data + cuts[i].At, cuts[i].Size);
        }
        m_pendingRoom += message.room();
        m_pending.push_back(std::move(message));
    }
    if (handOver < 0)
        return keepRest(keepFrom);

    PageBlock pages = std::move(m_pages);
    const int size = m_size;
    m_size = 0;
    const bool restKept = keepFrom >= size || storeRest(pages.data() + keepFrom, size - keepFrom);
    Message &message = m_pending[first + size_t(handOver)];
    message.Pages = std::move(pages);
    message.Bytes = QByteArray::fromRawData(message.Pages.data() + cuts[handOver].At, cuts[handOver].Size);
    m_pendingRoom += message.room();
    return restKept;
}

bool MllpReceiver::keepRest(int from)
{
    if (from == 0)
        return true;
    const int rest = m_size - from;
    if (!m_pages.data()) {
        // The cutter has dropped an unfinished rest beyond the cap, so what
        // stays fits. The room a large frame took is given back once it is
        // cut; a buffer shared with others keeps no room at all while it
        // holds nothing: what it keeps counts against all of them.
        m_heap.remove(0, from);
        m_size = m_heap.size();
        if (m_budget && m_heap.isEmpty())
            m_heap.clear();
        else if (m_heap.capacity() > 2 * m_heap.size() + kKeptRoomBytes)
            m_heap.squeeze();
        return true;
    }
    if (rest < m_mapFromBytes) {
        PageBlock pages = std::move(m_pages);
        m_size = 0;
        return rest == 0 || storeRest(pages.data() + from, rest);
    }
    std::memmove(m_pages.data(), m_pages.data() + from, size_t(rest));
    m_size = rest;
    if (m_pages.capacity() > 2 * size_t(rest) + kKeptRoomBytes)
        m_pages.resize(size_t(rest));
    return true;
}

bool MllpReceiver::storeRest(const char *bytes, int count)
{
    // The buffer is empty here.
    if (mapped() && count >= m_mapFromBytes && !m_pages.resize(size_t(count)))
        return false;
    append(bytes, count);
    return true;
}

QList<QByteArray> MllpReceiver::takeMessages()
{
    return takeMessages(int(m_pending.size()));
}

QList<QByteArray> MllpReceiver::takeMessages(int max)
{
    QList<QByteArray> messages;
    const int count = qMin(max, int(m_pending.size()));
    messages.reserve(count);
    for (int i = 0; i < count; ++i) {
        Message &message = m_pending.front();
        const qint64 room = message.room();
        m_pendingRoom -= room;
        m_takenRoom += room;
        messages.append(std::move(message.Bytes));
        if (message.Pages.data())
            m_takenPages.push_back(std::move(message.Pages));
        m_pending.pop_front();
    }
    return messages;
}

qint64 MllpReceiver::releaseTaken()
{
    m_takenPages.clear();
    m_takenRoom = 0;
    return settle();
}

qint64 MllpReceiver::takeDroppedBytes()
{
    const qint64 dropped = m_droppedBytes;
    m_droppedBytes = 0;
    return dropped;
}

qint64 MllpReceiver::clear()
{
    dropBuffer();
    m_pending.clear();
    m_takenPages.clear();
    m_pendingRoom = 0;
    m_takenRoom = 0;
    m_droppedBytes = 0;
    m_returnOwed = false;
    return settle(true);
}
