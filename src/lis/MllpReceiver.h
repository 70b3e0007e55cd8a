#pragma once

#include "lis/MllpFrame.h"

#include <QByteArray>
#include <QList>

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

    // Appends bytes and cuts every frame they complete. False when the peer
    // went beyond the cap: everything buffered is dropped, the messages cut
    // before stay available.
    bool feed(const QByteArray &bytes);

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

    // Drops everything buffered and every message not taken.
    void clear();

    int bufferedBytes() const { return m_buffer.size(); }

private:
    int m_capBytes = kDefaultCapBytes;
    QByteArray m_buffer; // never holds an end block between feeds
    QList<QByteArray> m_messages;
    qint64 m_droppedBytes = 0;
};
