// The link side of LisClient: the connection, reading and cutting the byte
// stream into frames with its bounds and timers, the read passes that
// dispatch them, and writing to the socket.

#include "common/CommonFunctions.h"
#include "common/ReceiveSpool.h"
#include "common/SingletonManager.h"
#include "lis/LisClient.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QMutexLocker>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <climits>

#ifdef Q_OS_WIN
#include <winsock2.h>
#else
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#endif

namespace {

// An outbound connect attempt gives up after this long.
constexpr int kConnectTimeoutMs = 3000;
// The most bytes read from the socket at once before they are cut.
constexpr qint64 kReadChunkBytes = 64 * 1024;
// What the socket object keeps of received bytes: beyond it the operating
// system holds the peer back.
constexpr qint64 kSocketReadBufferBytes = 1024 * 1024;
// The same on a LIS connection, whose peer sends acknowledgements of some
// hundred bytes: the socket's blocks then stay small enough for the heap
// allocator to keep them in its arenas, as every block of a LIS connection
// (MllpReceiver keeps larger ones in pages of their own).
constexpr qint64 kLisSocketReadBufferBytes = kReadChunkBytes;
// The frames one pass dispatches before the client returns to its event
// loop, where the socket writes the answers.
constexpr int kFramesPerPass = 16;
// The answers a peer may leave unread before it is dropped.
constexpr qint64 kMaxUnsentReplyBytes = 1024 * 1024;

// TCP keep-alive: a connection quiet for a minute is probed every 15 s, and
// one whose peer answers four probes in a row no more is closed, so a peer
// that went away is noticed in about two minutes.
constexpr int kKeepAliveIdleS = 60;
constexpr int kKeepAliveIntervalS = 15;
constexpr int kKeepAliveProbes = 4;
// Memory freed by the LIS connections is handed back to the system once this
// much has come together.
constexpr qint64 kReturnMemoryAfterBytes = 4 * 1024 * 1024;

// The results whose control ids a client remembers for their
// acknowledgements.
constexpr int kSentControlIdsKept = 64;

std::atomic<quint64> emptyReads {0};
std::atomic<int> readTimeoutForTests {0};
std::atomic<int> frameDeadlineForTests {0};

// The bytes all LIS connections hold of frames: anyone who reaches the port
// could otherwise make the program hold the per-connection cap many times.
MllpBudget inboundBudget(LisClient::kInboundBufferBytes);
std::atomic<qint64> freedSinceReturn {0};

void noteFreed(qint64 bytes)
{
    if (bytes <= 0)
        return;
    if (freedSinceReturn.fetch_add(bytes) + bytes < kReturnMemoryAfterBytes)
        return;
    freedSinceReturn.store(0);
    returnFreedMemory();
}

qint64 monotonicMs()
{
    // Counts from an arbitrary start that does not move with the wall clock.
    static const QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return clock.elapsed();
}

QString ipv4Text(const QHostAddress &address)
{
    bool ok = false;
    const quint32 ipv4 = address.toIPv4Address(&ok);
    return QHostAddress(ok ? ipv4 : 0u).toString();
}

} // namespace

LisClient::LisClient(QObject *parent) : QObject(parent)
{
    m_lastActivityMs = monotonicMs();
    // The send job hands its bytes over from a pool thread; they are written
    // on the client's own thread.
    connect(this, &LisClient::sig_writeData, this, &LisClient::slot_writeData, Qt::QueuedConnection);
}

LisClient::~LisClient()
{
    stopSending();
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
        delete m_socket;
    }
}

QString LisClient::peerAddress() const
{
    QMutexLocker locker(&m_peerLock);
    return m_peerAddress;
}

void LisClient::setPeerAddress(const QString &address)
{
    QMutexLocker locker(&m_peerLock);
    m_peerAddress = address;
}

void LisClient::requestDisconnect()
{
    emit sig_disconnectToTcpServer();
}

// ---- Connection ----

void LisClient::linkToTcpLisServer(const QString &ip, quint16 port)
{
    if (!m_socket) {
        m_socket = new QTcpSocket;
        watchSocket();
        connect(this, &LisClient::sig_disconnectToTcpServer, this, &LisClient::slot_disconnected);
        connect(m_socket, &QTcpSocket::connected, this, &LisClient::onConnected);
#if QT_VERSION >= QT_VERSION_CHECK(5, 15, 0)
        connect(m_socket, &QAbstractSocket::errorOccurred, this, &LisClient::onConnectFailed);
#else
        connect(m_socket, QOverload<QAbstractSocket::SocketError>::of(&QAbstractSocket::error), this,
            &LisClient::onConnectFailed);
#endif
        m_connectTimer = new QTimer(this);
        m_connectTimer->setSingleShot(true);
        m_connectTimer->setInterval(kConnectTimeoutMs);
        connect(m_connectTimer, &QTimer::timeout, this, &LisClient::onConnectFailed);
    }

    // A new attempt drops the current connection and whatever it left
    // unfinished in the buffers.
    m_connecting = false;
    m_connectTimer->stop();
    m_socket->abort();
    m_receiver.clear();
    setPeerAddress(QString());

    // The attempt runs in the event loop; the thread is never blocked by it.
    m_connecting = true;
    m_connectTimer->start();
    m_socket->connectToHost(ip, port);
}

void LisClient::onConnected()
{
    if (!m_connecting)
        return;
    m_connecting = false;
    m_connectTimer->stop();
    enableKeepAlive();
    setPeerAddress(ipv4Text(m_socket->peerAddress()));
    emit sig_connectState(true);
}

void LisClient::onConnectFailed()
{
    // Errors of an established connection end in disconnected() instead.
    if (!m_connecting)
        return;
    m_connecting = false;
    m_connectTimer->stop();
    m_socket->abort();
    emit sig_connectState(false);
}

void LisClient::watchSocket()
{
    m_socket->setReadBufferSize(kSocketReadBufferBytes);
    connect(m_socket, &QTcpSocket::disconnected, this, &LisClient::slot_disconnected);
    connect(m_socket, &QTcpSocket::readyRead, this, &LisClient::slot_readyRead);
    connect(m_socket, &QTcpSocket::bytesWritten, this, &LisClient::onBytesWritten);
}

void LisClient::enableKeepAlive()
{
    m_socket->setSocketOption(QAbstractSocket::KeepAliveOption, 1);
#ifdef Q_OS_LINUX
    // The system's own default waits two hours before the first probe.
    const int handle = int(m_socket->socketDescriptor());
    const int idle = kKeepAliveIdleS;
    const int interval = kKeepAliveIntervalS;
    const int probes = kKeepAliveProbes;
    if (::setsockopt(handle, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle) != 0
        || ::setsockopt(handle, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval) != 0
        || ::setsockopt(handle, IPPROTO_TCP, TCP_KEEPCNT, &probes, sizeof probes) != 0)
        qWarning() << "LIS link" << peerAddress() << ": the keep-alive times could not be set";
#endif
}

void LisClient::closeSocketHandle(qintptr handle)
{
#ifdef Q_OS_WIN
    ::closesocket(SOCKET(handle));
#else
    ::close(int(handle));
#endif
}

void LisClient::slot_setSocketDescriptor(qintptr handle)
{
    m_socketHandle = handle;
    m_serverSide = true;
    m_socket = new QTcpSocket;
    if (!m_socket->setSocketDescriptor(handle)) {
        // The socket object did not take the handle over: it is closed here.
        qWarning() << "LIS connection could not be adopted:" << m_socket->errorString();
        delete m_socket;
        m_socket = nullptr;
        closeSocketHandle(handle);
        emit disconnected(m_socketHandle);
        return;
    }
    watchSocket();
    m_socket->setReadBufferSize(kLisSocketReadBufferBytes);
    enableKeepAlive();
    // The budget may need this connection's room while another one's thread
    // feeds: it is dropped here, in this thread.
    m_receiver.setEvictionHandler([this] {
        QMetaObject::invokeMethod(
            this,
            [this] {
                dropConnection(QStringLiteral("it held the most bytes of frames when those of all LIS connections "
                                              "reached %1")
                                   .arg(inboundBudget.limit()));
            },
            Qt::QueuedConnection);
    });
    m_receiver.setBudget(&inboundBudget);
    setPeerAddress(ipv4Text(m_socket->peerAddress()));
    // A LIS may wait quietly for hours; only a frame left unfinished is
    // timed, so that a sender that stalls mid-frame, or trickles it in,
    // does not hold its buffer and its place for ever.
    const int forTests = readTimeoutForTests.load();
    m_readTimeoutMs = forTests > 0 ? forTests : kReadTimeoutMs;
    const int deadlineForTests = frameDeadlineForTests.load();
    m_frameDeadlineMs = deadlineForTests > 0 ? deadlineForTests : kFrameDeadlineMs;
    m_readTimer = new QTimer(this);
    m_readTimer->setSingleShot(true);
    connect(m_readTimer, &QTimer::timeout, this, &LisClient::onReadTimer);
    markActivity();
    emit SingletonManager::instance()->sig_connectStateUpdate(LINK_SIDE_SERVER, peerAddress());
    // Bytes that came before the signals were connected.
    if (m_socket->bytesAvailable() > 0)
        runPass();
}

void LisClient::slot_disconnected()
{
    // Aborting a connected socket reports its disconnection again.
    if (m_closing)
        return;
    m_closing = true;
    if (m_socket) {
        // Messages that arrived whole before the peer closed are still taken.
        while (m_socket->bytesAvailable() > 0 && m_receiver.feed(m_socket->read(kReadChunkBytes))) { }
        dispatch(INT_MAX);
        m_socket->abort();
    }
    m_closing = false;
    m_unsent.clear();
    m_unsentReplyBytes = 0;
    if (m_readTimer)
        m_readTimer->stop();

    if (m_connectTimer)
        m_connectTimer->stop();
    m_connecting = false;
    noteFreed(m_receiver.clear());
    emit disconnected(m_socketHandle);
    emit sig_connectState(false);
}

// ---- Receiving ----

void LisClient::slot_readyRead()
{
    if (!m_socket || m_socket->bytesAvailable() <= 0) {
        emptyReads.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    emit sig_connectState(true);
    if (!m_passScheduled)
        runPass();
}

void LisClient::runPass()
{
    m_passScheduled = false;
    if (!m_socket)
        return;
    bool overflow = false;
    bool grew = false;
    while (!overflow && m_receiver.pendingCount() < kFramesPerPass && m_socket->bytesAvailable() > 0) {
        overflow = !m_receiver.feed(m_socket->read(kReadChunkBytes));
        grew = true;
    }
    const qint64 dropped = m_receiver.takeDroppedBytes();
    if (dropped > 0)
        qWarning() << "LIS link" << peerAddress() << "sent" << dropped << "bytes outside a frame; dropped";
    dispatch(kFramesPerPass);

    if (overflow && m_socket->state() == QAbstractSocket::ConnectedState) {
        switch (m_receiver.failure()) {
        case MllpReceiver::Failure::Budget:
            qWarning() << "LIS link" << peerAddress() << "sent a frame that would take the bytes held for all LIS"
                       << "connections past" << inboundBudget.limit() << "and holds the most of them; disconnected";
            break;
        case MllpReceiver::Failure::Evicted:
            qWarning() << "LIS link" << peerAddress() << "held the most bytes of frames when those of all LIS"
                       << "connections reached" << inboundBudget.limit() << "; disconnected";
            break;
        case MllpReceiver::Failure::Memory:
            qWarning() << "LIS link" << peerAddress() << "sent a frame the system had no memory for; disconnected";
            break;
        default:
            qWarning() << "LIS link" << peerAddress() << "sent more than" << MllpReceiver::kDefaultCapBytes
                       << "bytes without ending its frame; disconnected";
        }
        noteFreed(m_receiver.clear());
        m_socket->abort();
        return;
    }
    watchUnfinishedFrame(grew);
    if (m_socket->state() == QAbstractSocket::ConnectedState
        && (m_receiver.pendingCount() > 0 || m_socket->bytesAvailable() > 0)) {
        m_passScheduled = true;
        QMetaObject::invokeMethod(this, &LisClient::runPass, Qt::QueuedConnection);
    }
}

bool LisClient::receive(const QByteArray &bytes)
{
    const bool fits = m_receiver.feed(bytes);
    const qint64 dropped = m_receiver.takeDroppedBytes();
    if (dropped > 0)
        qWarning() << "LIS link" << peerAddress() << "sent" << dropped << "bytes outside a frame; dropped";
    slot_recieveData();
    return fits;
}

void LisClient::slot_recieveData()
{
    dispatch(INT_MAX);
}

void LisClient::dispatch(int max)
{
    // The messages may be views of the receiver's pages: they are gone
    // before the receiver lets go of those.
    QList<QByteArray> messages = m_receiver.takeMessages(max);
    if (messages.isEmpty())
        return;
    // The answers of the pass go out at its end, after one sync of the
    // spool entries of every result it accepted.
    m_inPass = true;
    if (m_serverSide)
        markActivity();
    for (const QByteArray &message : messages) {
        // Every message is in the log before anything reads it.
        logTraffic(message);
        // A frame must carry its own header: one without it (an empty frame,
        // or the tail of a message cut at a stray start byte) is refused
        // whole, and its answer names no message.
        if (!message.startsWith("MSH")) {
            m_lastMsh = MshSegment();
            m_lastMsh.ProcessingId = QStringLiteral("P");
            sendAck(ACK_TYPE_ERROR, ERROR_CONDITION_REQUIRED_FIELD_MISSING);
            continue;
        }
        // A LIS connection is answered from the header alone.
        bool withinCap = true;
        if (m_serverSide)
            readHeader(message);
        else
            withinCap = readMessage(message);
        actOnMessage(message, withinCap);
        // What was read is not kept until the next message.
        m_receivedSample = SampleData();
        m_receivedQc = QcResultData();
    }
    messages.clear();
    finishPass();
    releaseDispatched();
}

void LisClient::reply(const QByteArray &frame)
{
    if (m_inPass) {
        PassReply queued;
        queued.Frame = frame;
        m_passReplies.append(std::move(queued));
        return;
    }
    writeToLink(frame);
    logTraffic(frame);
}

void LisClient::finishPass()
{
    m_inPass = false;
    QList<PassReply> replies;
    replies.swap(m_passReplies);
    bool accepted = false;
    for (const PassReply &queued : qAsConst(replies))
        accepted = accepted || queued.Kind >= 0;
    SingletonManager *hub = SingletonManager::instance();
    ReceiveSpool *spool = hub->receiveSpool();
    if (accepted && !spool->sync())
        qWarning() << "LIS link: the receive spool could not be synced; its last results are answered AE:"
                   << spool->lastError();

    // Writing may drop the link (a peer that reads no answers) and start a
    // pass of what it left; this one is already taken.
    for (PassReply &queued : replies) {
        QByteArray frame = queued.Frame;
        if (queued.Kind >= 0) {
            if (spool->isDurable(queued.Ticket)) {
                if (queued.Kind == DATA_UPDATE_SAMPLES)
                    hub->queueSample(queued.Sample);
                else
                    hub->queueQcResult(queued.QcRun, queued.Kind == DATA_UPDATE_QC_XB);
                frame = ackFrame(queued.Header, ACK_TYPE_ACCEPT, ERROR_CONDITION_MESSAGE_ACCEPTED);
            } else {
                if (queued.Kind == DATA_UPDATE_QC_LJ)
                    hub->releaseLjRuns({queued.QcRun});
                frame = ackFrame(queued.Header, ACK_TYPE_ERROR, ERROR_CONDITION_APPLICATION_INTERNAL_ERROR);
            }
        }
        writeToLink(frame);
        logTraffic(frame);
    }
}

void LisClient::markActivity()
{
    m_lastActivityMs = monotonicMs();
}

void LisClient::watchUnfinishedFrame(bool grew)
{
    if (!m_readTimer)
        return;
    if (!m_receiver.holdsUnfinishedFrame()) {
        m_readTimer->stop();
        return;
    }
    const qint64 now = monotonicMs();
    if (m_receiver.unfinishedFrameNumber() != m_timedFrame) {
        m_timedFrame = m_receiver.unfinishedFrameNumber();
        m_frameBeganMs = now;
    }
    if (grew || !m_readTimer->isActive())
        m_frameGrewMs = now;
    // The timer wakes for the earlier of both limits; one that was set for
    // an earlier frame wakes early and is set again.
    if (!m_readTimer->isActive())
        m_readTimer->start(int(qBound<qint64>(0, m_frameBeganMs + m_frameDeadlineMs - now, m_readTimeoutMs)));
}

void LisClient::onReadTimer()
{
    if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState || !m_receiver.holdsUnfinishedFrame())
        return;
    const qint64 now = monotonicMs();
    // Bytes that wait for a pass of this client have arrived in time.
    if (m_socket->bytesAvailable() > 0)
        m_frameGrewMs = now;
    const qint64 stalled = now - m_frameGrewMs;
    const qint64 age = now - m_frameBeganMs;
    if (age >= m_frameDeadlineMs) {
        dropConnection(
            QStringLiteral("its frame is not complete %1 s after its first byte").arg(m_frameDeadlineMs / 1000.0));
        return;
    }
    if (stalled >= m_readTimeoutMs) {
        dropConnection(QStringLiteral("its unfinished frame has not grown for %1 s").arg(m_readTimeoutMs / 1000.0));
        return;
    }
    m_readTimer->start(int(qMin(m_readTimeoutMs - stalled, m_frameDeadlineMs - age)));
}

void LisClient::releaseDispatched()
{
    noteFreed(m_receiver.releaseTaken());
}

void LisClient::dropConnection(const QString &reason)
{
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(
            this, [this, reason] { dropConnection(reason); }, Qt::QueuedConnection);
        return;
    }
    noteFreed(m_receiver.clear());
    if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState)
        return;
    qInfo() << "LIS connection" << peerAddress() << "closed:" << qPrintable(reason);
    m_socket->abort();
}

void LisClient::setReadTimeoutForTests(int ms)
{
    readTimeoutForTests = qMax(0, ms);
}

void LisClient::setFrameDeadlineForTests(int ms)
{
    frameDeadlineForTests = qMax(0, ms);
}

void LisClient::setInboundBufferBytesForTests(qint64 bytes)
{
    inboundBudget.setLimit(bytes > 0 ? bytes : kInboundBufferBytes);
}

qint64 LisClient::inboundBufferedBytes()
{
    return inboundBudget.used();
}

// ---- Writing ----

void LisClient::slot_writeData(const QByteArray &data)
{
    // A result sent to a LIS is a message completed on its connection.
    markActivity();
    rememberSentControlId(data);
    const bool written = writeToLink(data, false);
    resetSetIds();
    // The send job learns whether its message reached the connection.
    QMutexLocker locker(&m_sendLock);
    if (m_writeState == WriteState::Pending) {
        m_writeState = written ? WriteState::Written : WriteState::NotWritten;
        m_ackWake.wakeAll();
    }
}

bool LisClient::writeToLink(const QByteArray &frame, bool reply)
{
    if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState)
        return false;
    const qint64 written = m_socket->write(frame);
    if (written <= 0)
        return false;
    m_unsent.append({written, reply});
    if (!reply)
        return true;
    m_unsentReplyBytes += written;
    if (m_unsentReplyBytes > kMaxUnsentReplyBytes) {
        // A peer that sends and never reads its answers would make them pile
        // up without end.
        qWarning() << "LIS link" << peerAddress() << "left more than" << kMaxUnsentReplyBytes
                   << "bytes of answers unread; disconnected";
        m_receiver.clear();
        m_socket->abort();
    }
    return true;
}

void LisClient::onBytesWritten(qint64 bytes)
{
    // The socket writes in the order it was given the frames.
    while (bytes > 0 && !m_unsent.isEmpty()) {
        Unsent &front = m_unsent.first();
        const qint64 part = qMin(bytes, front.Bytes);
        front.Bytes -= part;
        bytes -= part;
        if (front.Reply)
            m_unsentReplyBytes -= part;
        if (front.Bytes == 0)
            m_unsent.removeFirst();
    }
}

QString LisClient::frameControlId(const QByteArray &frame)
{
    const int start = frame.startsWith(kMllpStartBlock) ? 1 : 0;
    const int end = findByte(frame, kMllpCarriageReturn, start);
    MshSegment msh;
    parseMsh(QByteArray::fromRawData(frame.constData() + start, (end < 0 ? frame.size() : end) - start), msh);
    return msh.MessageControlId;
}

void LisClient::rememberSentControlId(const QByteArray &frame)
{
    const QString controlId = frameControlId(frame);
    if (controlId.isEmpty())
        return;
    if (m_sentControlIds.size() < kSentControlIdsKept)
        m_sentControlIds.append(controlId);
    else
        m_sentControlIds[m_nextSentControlId] = controlId;
    m_nextSentControlId = (m_nextSentControlId + 1) % kSentControlIdsKept;
}

void LisClient::noteAcknowledgedResult(const MsaSegment &msa)
{
    if (!msa.MessageControlId.isEmpty() && m_sentControlIds.contains(msa.MessageControlId))
        m_acknowledgedAResult.store(true);
}

quint64 LisClient::emptyReadCount()
{
    return emptyReads.load(std::memory_order_relaxed);
}
