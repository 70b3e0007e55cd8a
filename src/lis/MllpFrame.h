#pragma once

#include <QByteArray>

// MLLP framing of HL7 messages over TCP: one message per frame,
//   0x0B (start block), the segments each ended by 0x0D, 0x1C (end block), 0x0D.

constexpr char kMllpStartBlock = 0x0B;
constexpr char kMllpEndBlock = 0x1C;
constexpr char kMllpCarriageReturn = 0x0D;

// The largest frame a receiver keeps collecting. A message with every
// histogram and scattergram picture stays far below it.
constexpr int kMllpMaxFrameBytes = 32 * 1024 * 1024;

// Where the byte c first stands in data from position from on, or -1; and
// where it last stands before position before, or -1. The frames are long
// (a result message is tens of kilobytes) and searched several times, so
// these take the C library's vectorised searches rather than
// QByteArray::indexOf, which goes byte by byte.
int findByte(const QByteArray &data, char c, int from = 0);
int findLastByte(const QByteArray &data, char c, int before);

// Frames a message: start block, the bytes, end block and carriage return.
// The bytes are the segments, each already ended by its carriage return.
QByteArray mllpFrame(const QByteArray &message);

// What the front of a receive buffer holds.
struct MllpCut
{
    enum Status {
        NeedMore, // no end block yet: keep the bytes and wait for more
        Frame, // a complete frame: message holds its content
        Bad, // bytes that hold no frame: drop them
    };

    Status status = NeedMore;
    // Frame and Bad: how many bytes at the front of the buffer this result
    // covers; the caller removes them and cuts again. 0 for NeedMore.
    int length = 0;
    // Frame: where the message (the bytes between the start block and the
    // end block) stands in the buffer, and its length. Bad: the same of the
    // bytes before an end block that had no start block in front of it
    // (none when the buffer was dropped for its size). The caller copies
    // what it keeps.
    int messageAt = 0;
    int messageSize = 0;
    // Bad: true when the bytes were dropped for their size (a frame, or an
    // unfinished rest, beyond maxFrameBytes), false for bytes before an end
    // block that had no start block in front of it.
    bool overflow = false;
};

// Cuts the first frame off the front of buffer. Pure: it never blocks, and
// the caller keeps its buffer and removes `length` bytes itself.
//
// - Bytes in front of the start block (the carriage return that closed the
//   previous frame, or line noise) are dropped with the frame.
// - A second start block before the end block begins a new frame: the
//   bytes of the abandoned one are dropped with it.
// - The carriage return after the end block belongs to the frame when it has
//   arrived; one that arrives later is dropped in front of the next frame.
// - An end block with no start block in front of it gives Bad.
// - No end block within maxFrameBytes gives Bad for the whole buffer, so a
//   peer that never ends its frame cannot make the buffer grow for ever; a
//   complete frame larger than that is Bad as well.
MllpCut cutMllpFrame(const QByteArray &buffer, int maxFrameBytes = kMllpMaxFrameBytes);
