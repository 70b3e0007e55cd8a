#include "common/ReceiveSpool.h"

#include "common/FileSync.h"
#include "common/ProgramDir.h"

#include <QDebug>
#include <QDir>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// The latest failed syncs kept for isDurable(): a caller asks right after
// its own sync.
constexpr int kLostKept = 64;

QMutex beforeSyncLock;
std::function<bool()> beforeSync; // guarded by beforeSyncLock

const char kMagic[4] = {'C', 'V', 'S', 'P'};
constexpr int kHeaderBytes = 4 + 4 + 1 + 8 + 8;

// A 64-bit checksum of the message, eight bytes at a time: a write cut short
// leaves zeros or old bytes behind, which it tells apart from the message.
quint64 checksum(const char *data, int size)
{
    quint64 hash = 0xcbf29ce484222325ULL ^ quint64(size);
    int i = 0;
    for (; i + 8 <= size; i += 8) {
        quint64 word;
        std::memcpy(&word, data + i, 8);
        hash = (hash ^ qFromLittleEndian(word)) * 0x100000001b3ULL;
        hash ^= hash >> 29;
    }
    for (; i < size; ++i)
        hash = (hash ^ uchar(data[i])) * 0x100000001b3ULL;
    return hash;
}

} // namespace

ReceiveSpool::ReceiveSpool(std::function<bool(QString &error)> syncStored) : m_syncStored(std::move(syncStored))
{
    m_worker.setMaxThreadCount(1);
}

ReceiveSpool::~ReceiveSpool()
{
    m_worker.waitForDone();
}

QString ReceiveSpool::folder()
{
    return programPath(QStringLiteral("/spool/"));
}

QString ReceiveSpool::filePath(int file)
{
    return folder() + QStringLiteral("receive-%1.spool").arg(file);
}

QList<int> ReceiveSpool::fileNumbers(bool withSetAside)
{
    static const QRegularExpression name(QStringLiteral("\\Areceive-([0-9]{1,9})\\.spool(\\.unread)?\\z"));
    QList<int> numbers;
    const QStringList files = QDir(folder()).entryList(QDir::Files);
    for (const QString &file : files) {
        const QRegularExpressionMatch match = name.match(file);
        if (match.hasMatch() && (withSetAside || match.captured(2).isEmpty()))
            numbers << match.captured(1).toInt();
    }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

bool ReceiveSpool::openNext()
{
    if (m_nextNo == 0) {
        // Numbers are never used twice, also not those of files set aside.
        const QList<int> numbers = fileNumbers(true);
        m_nextNo = numbers.isEmpty() ? 1 : numbers.last() + 1;
    }
    QString error;
    const bool newFolder = !QDir(folder()).exists();
    if (!QDir().mkpath(folder())) {
        error = QStringLiteral("cannot make the folder ") + folder();
    } else {
        // The new names must reach stable storage with the first entry.
        if (newFolder && !m_unsyncedFolders.contains(programDir()))
            m_unsyncedFolders << programDir();
        if (!QFile::exists(filePath(m_nextNo)) && !m_unsyncedFolders.contains(folder()))
            m_unsyncedFolders << folder();
        m_current.setFileName(filePath(m_nextNo));
        // Unbuffered: each entry goes to the operating system in one write.
        if (!m_current.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
            error = m_current.errorString();
    }
    QMutexLocker locker(&m_lock);
    if (!error.isEmpty()) {
        m_lastError = error;
        return false;
    }
    m_currentNo = m_nextNo++;
    m_currentSize = m_current.size();
    return true;
}

bool ReceiveSpool::append(int kind, const QByteArray &message, qint64 receiveTime, int &file)
{
    quint64 ticket = 0;
    return append(kind, message, receiveTime, file, ticket);
}

bool ReceiveSpool::append(int kind, const QByteArray &message, qint64 receiveTime, int &file, quint64 &ticket)
{
    QMutexLocker io(&m_ioLock);
    file = -1;
    ticket = 0;
    {
        QMutexLocker locker(&m_lock);
        m_lastError.clear();
    }
    if (m_current.isOpen() && m_currentSize >= kFileBytes) {
        m_current.close();
        QMutexLocker locker(&m_lock);
        const int full = m_currentNo;
        m_currentNo = -1;
        retire(full);
    }
    if (!m_current.isOpen() && !openNext())
        return false;

    // The header is laid out in a fixed array, so every write has a known bound.
    char header[kHeaderBytes];
    std::memcpy(header, kMagic, 4);
    qToLittleEndian<quint32>(quint32(message.size()), header + 4);
    header[8] = char(kind);
    qToLittleEndian<qint64>(receiveTime, header + 9);
    qToLittleEndian<quint64>(checksum(message.constData(), message.size()), header + 17);
    QByteArray entry;
    entry.reserve(kHeaderBytes + message.size());
    entry.append(header, kHeaderBytes).append(message);

    const bool written = m_current.write(entry) == entry.size();
    if (written) {
        Unsynced &unsynced = m_unsynced[m_currentNo];
        if (unsynced.Entries == 0)
            unsynced.SyncedSize = m_currentSize;
        ++unsynced.Entries;
        m_currentSize += entry.size();
        QMutexLocker locker(&m_lock);
        ++m_pending[m_currentNo];
        file = m_currentNo;
        ticket = m_nextTicket++;
        return true;
    }
    const QString error = m_current.errorString();
    // A part that was written would end the readable part of the file:
    // cut it off, and begin a new file when that fails too.
    const bool cut = m_current.resize(m_currentSize);
    if (!cut)
        m_current.close();
    QMutexLocker locker(&m_lock);
    m_lastError = error;
    if (!cut) {
        const int damaged = m_currentNo;
        m_currentNo = -1;
        m_damaged.insert(damaged);
        retire(damaged);
    }
    return false;
}

QString ReceiveSpool::lastError() const
{
    QMutexLocker locker(&m_lock);
    return m_lastError;
}

bool ReceiveSpool::sync()
{
    QMutexLocker io(&m_ioLock);
    if (m_unsynced.isEmpty() && m_unsyncedFolders.isEmpty())
        return true;
    QString error;
    bool synced = true;
    {
        QMutexLocker hookLocker(&beforeSyncLock);
        if (beforeSync && !beforeSync()) {
            error = QStringLiteral("the sync was made to fail");
            synced = false;
        }
    }
    // Only m_ioLock is held across the disk's sync: done() and isDurable()
    // of other threads go on meanwhile.
    synced = synced && syncWritten(error);
    if (synced) {
        m_unsyncedFolders.clear();
    } else {
        {
            QMutexLocker locker(&m_lock);
            if (m_nextTicket > m_settledBelow) {
                m_lost.append({m_settledBelow, m_nextTicket - 1});
                if (m_lost.size() > kLostKept)
                    m_lost.removeFirst();
            }
        }
        cutUnsynced();
    }
    m_unsynced.clear();
    QMutexLocker locker(&m_lock);
    m_lastError = error;
    m_settledBelow = m_nextTicket;
    return synced;
}

bool ReceiveSpool::syncWritten(QString &error)
{
    for (auto it = m_unsynced.cbegin(); it != m_unsynced.cend(); ++it) {
        if (it.key() == m_currentNo && m_current.isOpen()) {
            if (!syncFileData(m_current.handle())) {
                error = QStringLiteral("cannot sync %1: %2")
                            .arg(m_current.fileName(), QString::fromLocal8Bit(std::strerror(errno)));
                return false;
            }
            continue;
        }
        // A file that was full and closed since: any handle of it syncs its data.
        QFile file(filePath(it.key()));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)
            || !syncFileData(file.handle())) {
            error = QStringLiteral("cannot sync %1: %2").arg(file.fileName(), file.errorString());
            return false;
        }
    }
    // Folders last: a name is kept with the data it stands for.
    for (const QString &path : qAsConst(m_unsyncedFolders)) {
        if (!syncFolder(path, error))
            return false;
    }
    return true;
}

void ReceiveSpool::cutUnsynced()
{
    // The files first, under m_ioLock only; then what it did to the counts.
    QList<int> uncut;
    for (auto it = m_unsynced.cbegin(); it != m_unsynced.cend(); ++it) {
        const int number = it.key();
        const qint64 size = it.value().SyncedSize;
        bool cut;
        if (number == m_currentNo && m_current.isOpen()) {
            cut = m_current.resize(size);
            if (cut)
                m_currentSize = size;
            else
                m_current.close(); // a new file follows; this one keeps what reads back
        } else {
            cut = QFile::resize(filePath(number), size);
        }
        if (!cut)
            uncut << number;
    }
    QMutexLocker locker(&m_lock);
    if (!m_current.isOpen())
        m_currentNo = -1;
    for (int number : qAsConst(uncut))
        m_damaged.insert(number);
    for (auto it = m_unsynced.cbegin(); it != m_unsynced.cend(); ++it) {
        m_pending[it.key()] -= it.value().Entries;
        retire(it.key());
    }
}

bool ReceiveSpool::isDurable(quint64 ticket) const
{
    QMutexLocker locker(&m_lock);
    if (ticket == 0 || ticket >= m_settledBelow)
        return false;
    for (const QPair<quint64, quint64> &lost : m_lost) {
        if (ticket >= lost.first && ticket <= lost.second)
            return false;
    }
    return true;
}

void ReceiveSpool::setBeforeSyncForTests(std::function<bool()> hook)
{
    QMutexLocker locker(&beforeSyncLock);
    beforeSync = std::move(hook);
}

QList<SpoolEntry> ReceiveSpool::readAll()
{
    QMutexLocker io(&m_ioLock);
    QList<SpoolEntry> entries;
    QHash<int, int> read; // file number -> entries read back
    QList<int> damaged;
    const QList<int> all = fileNumbers(true);
    if (!all.isEmpty())
        m_nextNo = qMax(m_nextNo, all.last() + 1);
    const QList<int> numbers = fileNumbers(false);
    for (int number : numbers) {
        if (number == m_currentNo)
            continue;
        QFile file(filePath(number));
        if (!file.open(QIODevice::ReadOnly)) {
            qWarning() << "Receive spool: cannot read" << file.fileName() << file.errorString();
            continue;
        }
        const QByteArray bytes = file.readAll();
        file.close();
        int pos = 0;
        int &count = read[number];
        while (pos + kHeaderBytes <= bytes.size()) {
            const char *head = bytes.constData() + pos;
            const qint64 size = qFromLittleEndian<quint32>(head + 4);
            if (std::memcmp(head, kMagic, 4) != 0 || pos + kHeaderBytes + size > bytes.size())
                break;
            const char *data = head + kHeaderBytes;
            if (checksum(data, int(size)) != qFromLittleEndian<quint64>(head + 17))
                break;
            SpoolEntry entry;
            entry.File = number;
            entry.Kind = uchar(head[8]);
            entry.ReceiveTime = qFromLittleEndian<qint64>(head + 9);
            entry.Message = QByteArray(data, int(size));
            entries << entry;
            ++count;
            pos += kHeaderBytes + int(size);
        }
        if (pos != bytes.size()) {
            qWarning() << "Receive spool:" << file.fileName() << "does not read back whole after" << count
                       << "messages; the rest is kept unread";
            damaged << number;
        }
    }
    QMutexLocker locker(&m_lock);
    for (int number : qAsConst(damaged))
        m_damaged.insert(number);
    for (auto it = read.cbegin(); it != read.cend(); ++it) {
        m_pending[it.key()] += it.value();
        if (it.value() == 0)
            retire(it.key());
    }
    return entries;
}

void ReceiveSpool::done(int file)
{
    QMutexLocker locker(&m_lock);
    auto it = m_pending.find(file);
    if (it != m_pending.end() && --it.value() <= 0)
        retire(file);
    // Files kept after a failed sync are tried again.
    handOver();
}

void ReceiveSpool::setAside(int file)
{
    {
        QMutexLocker locker(&m_lock);
        m_damaged.insert(file);
    }
    done(file);
}

int ReceiveSpool::pendingCount() const
{
    QMutexLocker locker(&m_lock);
    int count = 0;
    for (int pending : m_pending)
        count += pending;
    return count;
}

void ReceiveSpool::close()
{
    // The worker's job ends first; this thread then does the last sync and
    // removals itself, and keeps the worker out meanwhile.
    for (;;) {
        m_worker.waitForDone();
        QMutexLocker locker(&m_lock);
        if (!m_working) {
            m_working = true;
            break;
        }
    }
    {
        QMutexLocker io(&m_ioLock);
        if (m_current.isOpen()) {
            m_current.close();
            QMutexLocker locker(&m_lock);
            const int last = m_currentNo;
            m_currentNo = -1;
            retire(last);
        }
    }
    QStringList retired;
    {
        QMutexLocker locker(&m_lock);
        retired.swap(m_retired);
    }
    removeRetired(retired, true);
    QMutexLocker locker(&m_lock);
    m_working = false;
    handOver();
}

void ReceiveSpool::waitForRemovals()
{
    m_worker.waitForDone();
}

void ReceiveSpool::retire(int file)
{
    if (file == m_currentNo || m_pending.value(file) > 0)
        return;
    m_pending.remove(file);
    // A file set aside keeps its name apart from the files to read.
    m_retired << (m_damaged.remove(file) ? QStringLiteral("!") : QString()) + filePath(file);
    handOver();
}

void ReceiveSpool::handOver()
{
    if (m_working || m_retired.isEmpty())
        return;
    m_working = true;
    m_worker.start([this] { work(); });
}

void ReceiveSpool::work()
{
    for (;;) {
        QStringList retired;
        {
            QMutexLocker locker(&m_lock);
            if (m_retired.isEmpty()) {
                m_working = false;
                return;
            }
            retired.swap(m_retired);
        }
        if (!removeRetired(retired)) {
            // Tried again when the next entry is done.
            QMutexLocker locker(&m_lock);
            m_working = false;
            return;
        }
    }
}

bool ReceiveSpool::removeRetired(QStringList retired, bool always)
{
    if (retired.isEmpty() && !always)
        return true;
    // No lock is held: the sync takes a while. The records of these files
    // were committed before their entries were done, but a commit may still
    // be in the operating system's hands; a removal made before it is synced
    // could reach the disk first (the link's next spool sync writes the
    // folder out), and a power cut would then leave neither the record nor
    // its message. So: sync, then remove.
    if (m_syncStored) {
        QString error;
        const bool synced = m_syncStored(error);
        QMutexLocker locker(&m_lock);
        if (!synced) {
            if (retired.isEmpty())
                qWarning() << "Receive spool: what was stored cannot be synced:" << error;
            else if (!m_syncStoredFailed)
                qWarning() << "Receive spool:" << retired.size()
                           << "files of stored results are kept until what was stored can be synced:" << error;
            m_syncStoredFailed = true;
            m_retired = retired + m_retired;
            return false;
        }
        m_syncStoredFailed = false;
    }
    for (const QString &name : qAsConst(retired)) {
        if (name.startsWith(QLatin1Char('!'))) {
            const QString path = name.mid(1);
            if (!QFile::rename(path, path + QStringLiteral(".unread")))
                qWarning() << "Receive spool: cannot set aside" << path;
        } else if (!QFile::remove(name) && QFile::exists(name)) {
            qWarning() << "Receive spool: cannot remove" << name;
        }
    }
    return true;
}
