#pragma once

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QStringList>

// One message read back from the receive spool.
struct SpoolEntry
{
    int File = -1; // the number of the spool file that holds it
    int Kind = 0; // DataUpdateType of the record the message carries
    qint64 ReceiveTime = 0; // milliseconds since 1970
    QByteArray Message; // as received: the bytes between the frame's start and end block
};

// Where the link keeps every result message it is about to acknowledge "AA"
// until the result intake has stored its record: the message is appended to
// a spool file in the folder "/spool/" next to the program, and only once the
// whole entry is with the operating system does the acknowledgement go out.
// A program that ends before the intake stored the record (killed, crashed)
// reads the files again at the next start.
//
// Files are named "receive-<n>.spool", n counting up; the link appends to the
// newest and begins a new one past 8 MiB. An entry is the text "CVSP", then
// the message length (32 bits), the kind (8 bits), the receive time (64 bits),
// a checksum of the message (64 bits), all little-endian, then the message.
// An entry is done once its record was stored (the intake records the
// message's key in the same transaction, so a message read again is stored
// once) or dropped by rule; a file whose entries are all done is deleted,
// except the one being appended to. A file with an entry that does not read
// back whole (a write cut short by a power failure) keeps what precedes it;
// once that is done the file is renamed "receive-<n>.spool.unread" and kept.
//
// One object for the process, owned by the hub: the link thread appends, the
// GUI thread reads back and marks entries done. Every operation is guarded.
class ReceiveSpool
{
public:
    // Beyond this size the next entry begins a new file.
    static constexpr qint64 kFileBytes = 8 * 1024 * 1024;

    ReceiveSpool() = default;
    ~ReceiveSpool() = default;
    ReceiveSpool(const ReceiveSpool &) = delete;
    ReceiveSpool &operator=(const ReceiveSpool &) = delete;

    // Appends the message; true once the whole entry was written. file: the
    // number of the file that holds it, for done(). False, with nothing
    // pending, when the folder or file cannot be made or written (a full
    // disk): lastError() says why.
    bool append(int kind, const QByteArray &message, qint64 receiveTime, int &file);
    QString lastError() const;

    // Start-up, before the link appends: every entry of the folder that reads
    // back whole, oldest first. Each is pending until done() is called for it.
    QList<SpoolEntry> readAll();

    // One entry of that file is done.
    void done(int file);
    // One entry of that file is done without a record (its message holds
    // none): the file is set aside instead of deleted, for a person to read.
    void setAside(int file);
    // The entries appended or read back and not done yet.
    int pendingCount() const;

    // The folder of the spool files, with its trailing slash.
    static QString folder();

private:
    // The numbers of the spool files in the folder, ascending; withSetAside
    // also those of the files set aside.
    static QList<int> fileNumbers(bool withSetAside);
    static QString filePath(int file);
    // A file that has nothing pending goes (or is set aside when part of it
    // did not read back); the file appended to stays. Called under the lock,
    // it only lists the file; removeRetired, without the lock, acts on it.
    void retire(int file, QStringList &retired);
    static void removeRetired(const QStringList &retired);
    bool openNext();

    mutable QMutex m_lock;
    QFile m_current; // the file appended to
    int m_currentNo = -1;
    qint64 m_currentSize = 0;
    int m_nextNo = 0; // 0: the folder has not been looked at yet
    QHash<int, int> m_pending; // file number -> entries not done
    QSet<int> m_damaged; // files with a part that did not read back
    QString m_lastError;
};
