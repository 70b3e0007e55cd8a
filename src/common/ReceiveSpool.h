#pragma once

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <QVector>

#include <functional>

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
// entry is on stable storage (sync()) does the acknowledgement go out. A
// program that ends before the intake stored the record (killed, crashed, the
// power cut) reads the files again at the next start.
//
// Files are named "receive-<n>.spool", n counting up; the link appends to the
// newest and begins a new one past 8 MiB. An entry is the text "CVSP", then
// the message length (32 bits), the kind (8 bits), the receive time (64 bits),
// a checksum of the message (64 bits), all little-endian, then the message.
// An entry is done once its record was stored (the intake records the
// message's key in the same transaction, so a message read again is stored
// once) or dropped by rule; a file whose entries are all done is deleted,
// except the one being appended to, but only once what was stored is on
// stable storage too: the database may hold a commit in the operating
// system's hands for a while, and a removal that reached the disk before it
// would leave a power cut neither the record nor its message. The function
// the spool is made with (syncStored) puts every commit so far on the disk;
// files wait for it, and are removed after it succeeded. A file with an
// entry that does not read back whole (a write cut short by a power failure)
// keeps what precedes it; once that is done the file is renamed
// "receive-<n>.spool.unread" and kept.
//
// One object for the process, owned by the hub: the link thread appends and
// syncs, the GUI thread reads back and marks entries done. The sync of what
// was stored and the removal of the files it frees run on a worker thread of
// the spool's own, handed over by done(): neither the link nor the window
// waits for them. Two locks: one serialises the link's appends and syncs
// (held across its disk sync), the other guards the counts and the files to
// remove and is never held across a sync, so done() does not wait for the
// link's disk either.
class ReceiveSpool
{
public:
    // Beyond this size the next entry begins a new file.
    static constexpr qint64 kFileBytes = 8 * 1024 * 1024;

    // syncStored: puts every record stored so far on stable storage; false,
    // with error set, when it cannot. Unset: nothing stands behind the
    // spool, and a file goes as soon as its entries are done.
    explicit ReceiveSpool(std::function<bool(QString &error)> syncStored = {});
    // Waits for the worker.
    ~ReceiveSpool();
    ReceiveSpool(const ReceiveSpool &) = delete;
    ReceiveSpool &operator=(const ReceiveSpool &) = delete;

    // Appends the message; true once the whole entry was handed to the
    // operating system. file: the number of the file that holds it, for
    // done(); ticket: the entry's number, for isDurable(). False, with
    // nothing pending, when the folder or file cannot be made or written (a
    // full disk): lastError() says why.
    bool append(int kind, const QByteArray &message, qint64 receiveTime, int &file, quint64 &ticket);
    bool append(int kind, const QByteArray &message, qint64 receiveTime, int &file);
    QString lastError() const;

    // Puts every entry appended so far on stable storage: the data of each
    // file written since the last sync, and the folder when a file was made
    // in it. One call covers every entry before it, whoever appended it.
    // When that fails, the entries it covered are cut off their files again,
    // as after a failed append, and are no longer pending; false then, and
    // lastError() says why.
    bool sync();
    // Whether the entry with that ticket is on stable storage: a sync after
    // its append succeeded.
    bool isDurable(quint64 ticket) const;
    // For tests: called at every sync that has entries to put on stable
    // storage, before the platform's sync; false makes that sync fail. An
    // empty function removes it.
    static void setBeforeSyncForTests(std::function<bool()> hook);

    // Start-up, before the link appends: every entry of the folder that reads
    // back whole, oldest first. Each is pending until done() is called for it.
    QList<SpoolEntry> readAll();

    // One entry of that file is done. Files whose entries are all done by
    // now are handed to the worker, which removes them once syncStored
    // succeeded; when it fails they wait for the next call. Returns at once.
    void done(int file);
    // One entry of that file is done without a record (its message holds
    // none): the file is set aside instead of deleted, for a person to read.
    void setAside(int file);
    // The entries appended or read back and not done yet.
    int pendingCount() const;
    // A clean quit, once the intake is done (it waits for the worker and
    // the disk): the file appended to is closed and, like every file whose
    // entries are all done, removed once syncStored succeeded, so that the
    // next start does not read again what was stored. syncStored runs also
    // when no file goes: what was stored is on stable storage before the
    // program ends. A file with an entry not done stays for the next start;
    // an entry appended later begins a new file.
    void close();
    // Waits until the worker has dealt with the files handed to it so far:
    // removed, or kept after a failed syncStored.
    void waitForRemovals();

    // The folder of the spool files, with its trailing slash.
    static QString folder();

private:
    // The numbers of the spool files in the folder, ascending; withSetAside
    // also those of the files set aside.
    static QList<int> fileNumbers(bool withSetAside);
    static QString filePath(int file);
    // A file that has nothing pending goes (or is set aside when part of it
    // did not read back); the file appended to stays. Called under m_lock,
    // it only lists the file and hands it to the worker.
    void retire(int file);
    // Under m_lock: starts the worker when files wait and it is not running.
    void handOver();
    // The worker: removeRetired until no file waits or a sync failed.
    void work();
    // Syncs what was stored (also with nothing to remove when always), then
    // removes (or sets aside) the files. When the sync fails they go back to
    // the list for the next attempt, and false is returned.
    bool removeRetired(QStringList retired, bool always = false);
    // Under m_ioLock.
    bool openNext();
    // The platform's sync of the files written and folders changed since the
    // last sync, under m_ioLock; false, with error set, when one fails.
    bool syncWritten(QString &error);
    // Cuts the entries of the failed sync off their files again, under m_ioLock.
    void cutUnsynced();

    // Serialises the link's appends and syncs; taken before m_lock.
    mutable QMutex m_ioLock;
    // Guards what done() and the worker share with the link; held briefly.
    mutable QMutex m_lock;

    // Under m_ioLock:
    QFile m_current; // the file appended to
    qint64 m_currentSize = 0;
    int m_nextNo = 0; // 0: the folder has not been looked at yet

    // Under m_lock (m_currentNo is written under both, read under either):
    int m_currentNo = -1;
    QHash<int, int> m_pending; // file number -> entries not done
    QSet<int> m_damaged; // files with a part that did not read back
    QString m_lastError;
    // Files retired and not removed yet; "!" in front: to be set aside.
    QStringList m_retired;
    bool m_working = false; // a job of the worker runs or is queued
    bool m_syncStoredFailed = false; // the last syncStored failed: logged once

    const std::function<bool(QString &)> m_syncStored;

    // Under m_ioLock: entries appended since the last sync, per file: the
    // size the file had at its last sync and how many entries came since.
    struct Unsynced
    {
        qint64 SyncedSize = 0;
        int Entries = 0;
    };
    QHash<int, Unsynced> m_unsynced;
    QStringList m_unsyncedFolders; // folders with a new entry since the last sync
    // Written under both locks, read under either:
    quint64 m_nextTicket = 1;
    // Under m_lock:
    quint64 m_settledBelow = 1; // every ticket below has been synced or cut
    // Tickets of the latest syncs that failed, first and last of each.
    QVector<QPair<quint64, quint64>> m_lost;

    // One thread: the sync and the removals, one job at a time. Last, so
    // that it goes first; the destructor waits for it anyway.
    QThreadPool m_worker;
};
