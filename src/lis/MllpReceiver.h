#pragma once

#include "lis/MllpFrame.h"
#include "lis/PageBlock.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QVector>
#include <QWaitCondition>

#include <deque>
#include <functional>
#include <vector>

class MllpReceiver;

// Bytes that several receivers share, each receiver known to it with what it
// holds: a receiver takes the room its buffer needs before it grows it and
// gives back what it lets go, so that all of them together stay within the
// limit. Any thread may use it.
//
// When a receiver needs room that would pass the limit, the receiver holding
// the most (of a frame unfinished, or cut and not yet done with) goes: it is evicted (its eviction
// handler asks its owner to drop it), and the receiver that asked takes its
// room. The one that asked fails only when it holds the most itself. While an
// evicted receiver has not let go yet, the others may take up to
// kEvictionSlackBytes beyond the limit on the strength of the room it gives
// back; beyond that a receiver waits for it, up to kEvictionWaitMs. So the
// bytes held pass the limit by at most kEvictionSlackBytes, plus, for a
// moment while a receiver cuts frames, the copies of the small messages it
// cuts (at most the bytes of that one feed).
class MllpBudget
{
public:
    static constexpr qint64 kEvictionSlackBytes = 1024 * 1024;
    static constexpr int kEvictionWaitMs = 2000;

    explicit MllpBudget(qint64 limit) : m_limit(limit) { }
    MllpBudget(const MllpBudget &) = delete;
    MllpBudget &operator=(const MllpBudget &) = delete;

    qint64 used() const;
    qint64 limit() const;
    // Takes effect for what is taken from now on.
    void setLimit(qint64 limit);

private:
    friend class MllpReceiver;

    struct Member
    {
        MllpReceiver *Receiver = nullptr;
        qint64 Held = 0; // everything counted for it
        bool Evicted = false; // told to let go; not done yet
    };
    enum class Taken { Yes, No, Evicted };

    void join(MllpReceiver *receiver, qint64 held);
    void leave(MllpReceiver *receiver);
    // Takes bytes more for receiver. mayEvict: evicts (and waits) as the
    // class says when they do not fit; otherwise No.
    Taken take(MllpReceiver *receiver, qint64 bytes, bool mayEvict);
    // What receiver holds now, whatever the limit: bytes already in use.
    // cleared: it has let go of everything, an eviction included.
    void settle(MllpReceiver *receiver, qint64 held, bool cleared);
    int indexOf(const MllpReceiver *receiver) const;

    mutable QMutex m_lock; // guards everything below
    QWaitCondition m_freed; // woken when bytes are given back
    QVector<Member> m_members;
    qint64 m_used = 0;
    qint64 m_limit = 0;
};

// The receive side of one MLLP connection: collects the bytes as they arrive,
// however the stream is split, and cuts every complete frame off the front.
//
// While no frame has begun, every byte before the next start block is no
// message and is dropped as it arrives (counted in droppedBytes()), but for
// the carriage return that closes a frame. The unfinished frame, and every
// single frame, is capped: a peer that goes beyond the cap has overflowed,
// and the connection is expected to drop it.
//
// A receiver that shares a budget keeps every block of mapFromBytes or more
// (its buffer, and each message cut from it that large) in pages of its own
// (PageBlock): the messages it hands out then are views of those pages, valid
// until releaseTaken() or clear().
class MllpReceiver
{
public:
    // The most bytes one frame, or the unfinished rest of the stream, may hold.
    static constexpr int kDefaultCapBytes = 16 * 1024 * 1024;
    // Blocks from this size on live in pages of their own.
    static constexpr int kDefaultMapFromBytes = 64 * 1024;

    enum class Failure {
        None,
        Cap, // the frame went beyond the cap
        Budget, // the budget has no room, and this receiver holds the most
        Evicted, // the budget needs the room of this receiver
        Memory, // the system gave no pages
    };

    explicit MllpReceiver(int capBytes = kDefaultCapBytes, int mapFromBytes = kDefaultMapFromBytes);
    // Gives back to the budget everything taken from it.
    ~MllpReceiver();
    MllpReceiver(const MllpReceiver &) = delete;
    MllpReceiver &operator=(const MllpReceiver &) = delete;

    // Appends bytes and cuts every frame they complete. False when the bytes
    // could not be kept (failure() says why): everything buffered is
    // dropped, the messages cut before stay available.
    bool feed(const QByteArray &bytes);
    // Why the last feed failed.
    Failure failure() const { return m_failure; }

    // Shares budget with other receivers from now on; nullptr for none. The
    // room of the buffer, of the messages cut and of those taken is counted
    // until releaseTaken() or clear().
    void setBudget(MllpBudget *budget);
    // Called, on the thread of another receiver's feed and under the
    // budget's lock, when the budget needs this receiver's room: the owner
    // is to clear() it on its own thread soon (the handler must not touch
    // the budget or block). Until then every feed that needs room fails.
    void setEvictionHandler(std::function<void()> handler);
    // The messages taken so far are done with: their room goes back to the
    // budget, and so does room the buffer no longer holds. Returns the bytes
    // given back.
    qint64 releaseTaken();
    // Whether the buffer holds the start of a frame whose end has not come.
    bool holdsUnfinishedFrame() const { return m_size > 0; }
    // Counts up each time the buffer begins to hold an unfinished frame anew,
    // so that the owner can tell when the one it holds began.
    quint64 unfinishedFrameNumber() const { return m_unfinishedNumber; }

    // The messages (the bytes between start and end block) cut so far, in
    // order of arrival; the list is left empty.
    QList<QByteArray> takeMessages();
    // The first max of them; the others stay, in order.
    QList<QByteArray> takeMessages(int max);
    // How many messages are cut and not taken.
    int pendingCount() const { return int(m_pending.size()); }

    // Bytes dropped since the last call because no frame had begun; the
    // count is reset.
    qint64 takeDroppedBytes();

    // Drops everything buffered and every message not taken, and gives the
    // room of it, and of the messages taken, back to the budget. Returns
    // the bytes given back.
    qint64 clear();

    int bufferedBytes() const { return m_size; }

private:
    friend class MllpBudget; // calls the eviction handler

    // A message cut: a copy of its own, or a view of the pages it lives in.
    struct Message
    {
        QByteArray Bytes;
        PageBlock Pages;
        qint64 room() const { return Pages.data() ? qint64(Pages.capacity()) : Bytes.size(); }
    };

    // Where a message stands in the buffer, and its length.
    struct Cut
    {
        int At = 0;
        int Size = 0;
    };

    bool mapped() const { return m_budget && m_mapFromBytes > 0; }
    const char *bufferData() const { return m_pages.data() ? m_pages.data() : m_heap.constData(); }
    qint64 bufferRoom() const;
    // Grows the buffer for bytes more, its room taken from the budget first;
    // false, failure() set, when there is no room for it.
    bool makeRoom(int bytes);
    void append(const char *bytes, int count);
    // Keeps the count messages cut from the buffer as pending, and the bytes
    // from keepFrom on as the new buffer; false when the system gave no
    // pages for them.
    bool keepMessages(const Cut *cuts, int count, int keepFrom);
    // Keeps the bytes from the buffer's position from on as the new buffer.
    bool keepRest(int from);
    // Puts bytes into the empty buffer.
    bool storeRest(const char *bytes, int count);
    // Drops the buffer.
    void dropBuffer();
    bool fail(Failure failure);
    // Tells the budget what is held now; the bytes given back.
    qint64 settle(bool cleared = false);
    qint64 heldBytes() const;

    int m_capBytes = kDefaultCapBytes;
    int m_mapFromBytes = kDefaultMapFromBytes;
    MllpBudget *m_budget = nullptr;
    std::function<void()> m_evictionHandler;
    qint64 m_counted = 0; // what the budget holds for this receiver
    Failure m_failure = Failure::None;
    // The buffer: its bytes in m_pages once it is large (a receiver with a
    // budget), else in m_heap. It holds no end block between feeds, and
    // begins with a start block whenever it holds anything.
    QByteArray m_heap;
    PageBlock m_pages;
    int m_size = 0;
    quint64 m_unfinishedNumber = 0;
    // The last frame ended with its end block as the last byte received: a
    // carriage return that comes next still belongs to it.
    bool m_returnOwed = false;
    std::deque<Message> m_pending;
    std::vector<PageBlock> m_takenPages; // of the messages taken, until releaseTaken()
    qint64 m_pendingRoom = 0;
    qint64 m_takenRoom = 0;
    qint64 m_droppedBytes = 0;
};
