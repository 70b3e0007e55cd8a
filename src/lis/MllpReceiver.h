#pragma once

#include "lis/MllpFrame.h"

#include <QByteArray>
#include <QList>

#include <atomic>

// Bytes that several receivers share: each takes the room its buffers hold
// before it grows them and gives it back when it lets go, so that all of
// them together never hold more than the limit. Any thread may use it.
class MllpBudget
{
public:
    explicit MllpBudget(qint64 limit) : m_limit(limit) { }

    // Takes bytes when they fit under the limit; false, and nothing taken,
    // when they would pass it.
    bool take(qint64 bytes);
    // Takes bytes whatever the limit: room already in use that is counted
    // from now on.
    void charge(qint64 bytes) { m_used.fetch_add(bytes); }
    void give(qint64 bytes) { m_used.fetch_sub(bytes); }
    qint64 used() const { return m_used.load(); }
    qint64 limit() const { return m_limit.load(); }
    // Takes effect for what is taken from now on.
    void setLimit(qint64 limit) { m_limit.store(limit); }

private:
    std::atomic<qint64> m_used {0};
    std::atomic<qint64> m_limit {0};
};

// The receive side of one MLLP connection: collects the bytes as they arrive,
// however the stream is split, and cuts every complete frame off the front.
//
// Bytes that end in an end block without a start block in front of them are
// no message and are dropped (counted in droppedBytes()). The unfinished rest
// of the stream, and every single frame, is capped: a peer that goes beyond
// the cap has overflowed, and the connection is expected to drop it.
class MllpReceiver
{
public:
    // The most bytes one frame, or the unfinished rest of the stream, may hold.
    static constexpr int kDefaultCapBytes = 16 * 1024 * 1024;

    explicit MllpReceiver(int capBytes = kDefaultCapBytes);
    // Gives back to the budget everything taken from it.
    ~MllpReceiver();
    MllpReceiver(const MllpReceiver &) = delete;
    MllpReceiver &operator=(const MllpReceiver &) = delete;

    // Appends bytes and cuts every frame they complete. False when the peer
    // went beyond the cap, or the bytes would take the receivers sharing the
    // budget past its limit (overBudget()): everything buffered is dropped,
    // the messages cut before stay available.
    bool feed(const QByteArray &bytes);
    // Whether the last feed failed for the shared budget.
    bool overBudget() const { return m_overBudget; }

    // Shares budget with other receivers from now on; nullptr for none. The
    // room of the buffer, of the messages cut and of those taken is counted
    // until releaseTaken() or clear().
    void setBudget(MllpBudget *budget);
    // The messages taken so far are done with: their room goes back to the
    // budget, and so does room the buffer no longer holds. Returns the bytes
    // given back.
    qint64 releaseTaken();
    // Whether the buffer holds the start of a frame whose end has not come.
    bool holdsUnfinishedFrame() const;

    // The messages (the bytes between start and end block) cut so far, in
    // order of arrival; the list is left empty.
    QList<QByteArray> takeMessages();
    // The first max of them; the others stay, in order.
    QList<QByteArray> takeMessages(int max);
    // How many messages are cut and not taken.
    int pendingCount() const { return m_messages.size(); }

    // Bytes dropped since the last call because no start block preceded
    // them; the count is reset.
    qint64 takeDroppedBytes();

    // Drops everything buffered and every message not taken, and gives the
    // room of it, and of the messages taken, back to the budget. Returns
    // the bytes given back.
    qint64 clear();

    int bufferedBytes() const { return m_buffer.size(); }

private:
    // Grows the buffer for bytes more, its room taken from the budget first;
    // false when the budget has no room for it.
    bool makeRoom(int bytes);
    // Gives back what the budget holds beyond the room in use; the bytes
    // given back.
    qint64 settle();
    qint64 heldBytes() const;

    int m_capBytes = kDefaultCapBytes;
    MllpBudget *m_budget = nullptr;
    qint64 m_takenFromBudget = 0; // what m_budget holds for this receiver
    qint64 m_pendingBytes = 0; // of m_messages
    qint64 m_takenBytes = 0; // of the messages taken and not released
    bool m_overBudget = false;
    QByteArray m_buffer; // never holds an end block between feeds
    QList<QByteArray> m_messages;
    qint64 m_droppedBytes = 0;
};
