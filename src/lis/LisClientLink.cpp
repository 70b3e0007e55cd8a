// The link side of LisClient: the connection, reading and cutting the byte
// stream, the dispatch of received messages, and the send job with its
// acknowledgement wait.

#include "common/CommonFunctions.h"
#include "common/ReceiveSpool.h"
#include "common/SettingInterface.h"
#include "common/SingletonManager.h"
#include "common/SqlScriptMap.h"
#include "database/Manager_DataBase.h"
#include "database/QcLjResultTable.h"
#include "database/QcLjTable.h"
#include "lis/LisClient.h"
#include "lis/TcpServer.h"
#include "qc/QcBaseData.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QMutexLocker>
#include <QTcpSocket>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent>

#include <algorithm>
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

std::atomic<quint64> emptyReads {0};
std::atomic<int> readTimeoutForTests {0};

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

QMutex beforeAckWaitLock;
std::function<void()> beforeAckWait; // guarded by beforeAckWaitLock

// MSH-10 of a frame the client built.
QString frameControlId(const QByteArray &frame)
{
    const int start = frame.startsWith(kMllpStartBlock) ? 1 : 0;
    const int end = findByte(frame, kMllpCarriageReturn, start);
    MshSegment msh;
    LisClient::parseMsh(frame.mid(start, end < 0 ? -1 : end - start), msh);
    return msh.MessageControlId;
}

// Send jobs wait for acknowledgements, up to the time-out for each message,
// so each runs on a thread of its own: a connection that never answers then
// holds up neither the sends to another LIS nor the work of the shared
// pool. At most one job runs per client, and clients are bounded by the
// server's cap (those being closed included) and the analyzer link.
QThreadPool &sendJobPool()
{
    static QThreadPool pool;
    static const bool sized = [] {
        pool.setMaxThreadCount(2 * TcpServer::kMaxConnections + 1);
        return true;
    }();
    Q_UNUSED(sized)
    return pool;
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
    enableKeepAlive();
    m_receiver.setBudget(&inboundBudget);
    setPeerAddress(ipv4Text(m_socket->peerAddress()));
    // A LIS may wait quietly for hours; only a frame left unfinished is
    // timed, so that a sender that stalls mid-frame does not hold its
    // buffer and its place for ever.
    const int forTests = readTimeoutForTests.load();
    m_readTimeoutMs = forTests > 0 ? forTests : kReadTimeoutMs;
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
        if (m_receiver.overBudget())
            qWarning() << "LIS link" << peerAddress() << "sent a frame that would take the bytes held for all LIS"
                       << "connections past" << inboundBudget.limit() << "; disconnected";
        else
            qWarning() << "LIS link" << peerAddress() << "sent more than" << MllpReceiver::kDefaultCapBytes
                       << "bytes without ending its frame; disconnected";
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
    const QList<QByteArray> messages = m_receiver.takeMessages(max);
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
        m_completedMessage.store(true);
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
    if (grew || !m_readTimer->isActive())
        m_frameGrewMs = monotonicMs();
    if (!m_readTimer->isActive())
        m_readTimer->start(m_readTimeoutMs);
}

void LisClient::onReadTimer()
{
    if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState || !m_receiver.holdsUnfinishedFrame())
        return;
    // Bytes that wait for a pass of this client have arrived in time.
    if (m_socket->bytesAvailable() > 0)
        m_frameGrewMs = monotonicMs();
    const qint64 stalled = monotonicMs() - m_frameGrewMs;
    if (stalled < m_readTimeoutMs) {
        m_readTimer->start(int(m_readTimeoutMs - stalled));
        return;
    }
    dropConnection(QStringLiteral("its unfinished frame has not grown for %1 s").arg(m_readTimeoutMs / 1000.0));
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
    if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState)
        return;
    qInfo() << "LIS connection" << peerAddress() << "closed:" << qPrintable(reason);
    noteFreed(m_receiver.clear());
    m_socket->abort();
}

void LisClient::setReadTimeoutForTests(int ms)
{
    readTimeoutForTests = qMax(0, ms);
}

void LisClient::setInboundBufferBytesForTests(qint64 bytes)
{
    inboundBudget.setLimit(bytes > 0 ? bytes : kInboundBufferBytes);
}

qint64 LisClient::inboundBufferedBytes()
{
    return inboundBudget.used();
}

void LisClient::readHeader(const QByteArray &message)
{
    int start = 0;
    for (;;) {
        const int end = findByte(message, kMllpCarriageReturn, start);
        const int stop = end < 0 ? message.size() : end;
        const QByteArray segment = QByteArray::fromRawData(message.constData() + start, stop - start);
        if (segment.startsWith("MSH"))
            parseMsh(segment);
        else if (segment.startsWith("MSA"))
            parseMsa(segment);
        if (end < 0)
            return;
        start = end + 1;
    }
}

bool LisClient::readMessage(const QByteArray &message)
{
    m_receivedSample.Info = SampleInfo();
    m_receivedSample.Result = SampleResultData();
    m_receivedSample.Research = ResearchParaResultInfo();
    m_receivedSample.Items.clear();
    m_receivedQc.Info = QcLjInfo();
    m_receivedQc.Items.clear();
    m_receivedQc.Result = SampleResultData();

    return readSegments(message, m_lastMsh, m_lastMsa, m_receivedSample, m_receivedQc);
}

void LisClient::readSegments(const QByteArray &message, SampleData &sample, QcResultData &qc)
{
    readSegments(message, m_lastMsh, m_lastMsa, sample, qc);
}

namespace {

// obxRows counts the OBX segments of the message; those beyond the cap are
// not read.
void readSegment(
    const QByteArray &segment, MshSegment &msh, MsaSegment &msa, SampleData &sample, QcResultData &qc, int &obxRows)
{
    // Compared in place: a copy of the name for each of some sixty segments
    // costs more than the comparison.
    const QLatin1String name(segment.constData(), qMin(segment.size(), 3));
    // The processing id of the header read last.
    const bool patient = msh.ProcessingId.contains(QLatin1Char('P'));
    const bool control = !patient && msh.ProcessingId.contains(QLatin1Char('Q'));

    if (name == QLatin1String("MSH")) {
        LisClient::parseMsh(segment, msh);
    } else if (name == QLatin1String("PID")) {
        if (patient)
            LisClient::parsePid(segment, sample.Info);
        else if (control)
            LisClient::parseQcPid(segment, qc.Info);
    } else if (name == QLatin1String("PV1")) {
        LisClient::parsePv1(segment, sample.Info);
    } else if (name == QLatin1String("OBR")) {
        if (patient)
            LisClient::parseObr(segment, sample.Info);
        else if (control)
            LisClient::parseQcObr(segment, qc.Info);
    } else if (name == QLatin1String("OBX")) {
        if (++obxRows > LisClient::kMaxObxRows)
            return;
        if (patient)
            LisClient::parseObx(segment, sample.Items);
        else if (control)
            LisClient::parseObx(segment, qc.Items);
    } else if (name == QLatin1String("MSA")) {
        LisClient::parseMsa(segment, msa);
    } else if (name == QLatin1String("ORC")) {
        LisClient::parseOrc(segment, sample.Info);
    }
}

} // namespace

bool LisClient::readSegments(
    const QByteArray &message, MshSegment &msh, MsaSegment &msa, SampleData &sample, QcResultData &qc)
{
    // Each segment is read in place, as a view of the message: the long
    // Base64 values of a result message are not copied before they are read.
    int obxRows = 0;
    int start = 0;
    for (;;) {
        const int end = findByte(message, kMllpCarriageReturn, start);
        const int stop = end < 0 ? message.size() : end;
        readSegment(QByteArray::fromRawData(message.constData() + start, stop - start), msh, msa, sample, qc, obxRows);
        if (end < 0)
            return obxRows <= kMaxObxRows;
        start = end + 1;
    }
}

bool LisClient::readSpooledResult(
    const QByteArray &message, int kind, SampleData &sample, QcResultData &qc, ReceivedMessageKey &key)
{
    MshSegment msh;
    MsaSegment msa;
    if (!readSegments(message, msh, msa, sample, qc) || msh.MessageType != QLatin1String("ORU^R01"))
        return false;
    const bool patient = msh.ProcessingId.contains(QLatin1Char('P'));
    if (kind == DATA_UPDATE_SAMPLES) {
        if (!patient || sample.Info.SampleNo.isEmpty())
            return false;
        applySampleObservations(sample);
    } else {
        if (patient || !msh.ProcessingId.contains(QLatin1Char('Q')) || qc.Info.FileNo == 0
            || (kind == DATA_UPDATE_QC_XB) != qc.Info.LotNo.contains(QLatin1String("XB")))
            return false;
        applyQcObservations(qc);
    }
    key = resultKey(kind, msh.MessageControlId, sample, qc);
    return true;
}

ReceivedMessageKey LisClient::resultKey(
    int kind, const QString &controlId, const SampleData &sample, const QcResultData &qc)
{
    ReceivedMessageKey key;
    key.Kind = kind;
    key.ControlId = controlId;
    QDateTime measured;
    if (kind == DATA_UPDATE_SAMPLES) {
        key.RecordNo = sample.Info.SampleNo;
        measured = sample.Info.OperateTime;
    } else {
        key.RecordNo = qc.Info.LotNo + QLatin1Char('^') + QString::number(qc.Info.FileNo);
        measured = qc.Info.OperateDate;
    }
    key.MeasureTime = measured.isValid() ? measured.toSecsSinceEpoch() : -1;
    return key;
}

void LisClient::actOnMessage(const QByteArray &message, bool withinCap)
{
    const QString &type = m_lastMsh.MessageType;
    const bool patient = m_lastMsh.ProcessingId.contains(QLatin1Char('P'));
    const bool qc = !patient && m_lastMsh.ProcessingId.contains(QLatin1Char('Q'));
    SingletonManager *hub = SingletonManager::instance();

    if (type == QLatin1String("ORU^R01")) {
        // Results come from the analyzer software only; a LIS that sends one
        // is told so, and nothing it sent is kept.
        if (m_serverSide) {
            sendAck(ACK_TYPE_REJECT, ERROR_CONDITION_UNSUPPORTED_MESSAGE_TYPE);
            return;
        }
        // More rows than any result carries: nothing of it is kept.
        if (!withinCap) {
            qWarning() << "LIS link: result message" << m_lastMsh.MessageControlId << "carries more than" << kMaxObxRows
                       << "OBX rows; answered AE";
            sendAck(ACK_TYPE_ERROR, ERROR_CONDITION_SEGMENT_SEQUENCE_ERROR);
            return;
        }
        // A result is on stable storage before it is acknowledged: one that
        // cannot be kept is answered AE, so that the analyzer sends it again.
        // A result the station cannot take (a required field missing, another
        // device type) is refused with AE before anything of it is kept.
        PassReply accepted;
        accepted.Header = m_lastMsh;
        if (patient) {
            if (m_receivedSample.Info.SampleNo.isEmpty()) {
                sendAck(ACK_TYPE_ERROR, ERROR_CONDITION_REQUIRED_FIELD_MISSING);
                return;
            }
            applySampleObservations(m_receivedSample);
            if (!admitDevice(m_receivedSample.Result.Para.DeviceType, carriesDeviceType(m_receivedSample.Items, false),
                    DATA_UPDATE_SAMPLES, m_receivedSample.Info.SampleNo))
                return;
            accepted.Kind = DATA_UPDATE_SAMPLES;
            accepted.Sample.Key
                = resultKey(DATA_UPDATE_SAMPLES, m_lastMsh.MessageControlId, m_receivedSample, m_receivedQc);
            if (!spoolResult(accepted.Kind, message, accepted.Sample.SpoolFile, accepted.Ticket)) {
                sendAck(ACK_TYPE_ERROR, ERROR_CONDITION_APPLICATION_INTERNAL_ERROR);
                return;
            }
            accepted.Sample.Data = std::move(m_receivedSample);
        } else if (qc) {
            // Without its time a run cannot be told from the file's other
            // runs: it would be acknowledged and then dropped as stored.
            if (m_receivedQc.Info.FileNo == 0 || !m_receivedQc.Info.OperateDate.isValid()) {
                sendAck(ACK_TYPE_ERROR, ERROR_CONDITION_REQUIRED_FIELD_MISSING);
                return;
            }
            applyQcObservations(m_receivedQc);
            const bool isXb = m_receivedQc.Info.LotNo.contains(QLatin1String("XB"));
            const int kind = isXb ? DATA_UPDATE_QC_XB : DATA_UPDATE_QC_LJ;
            if (!admitDevice(m_receivedQc.Result.Para.DeviceType, carriesDeviceType(m_receivedQc.Items, true), kind,
                    QString::number(m_receivedQc.Info.FileNo)))
                return;
            if (kind == DATA_UPDATE_QC_LJ && !admitLjRun(m_receivedQc.Info))
                return;
            accepted.Kind = kind;
            accepted.QcRun.Key = resultKey(kind, m_lastMsh.MessageControlId, m_receivedSample, m_receivedQc);
            if (!spoolResult(kind, message, accepted.QcRun.SpoolFile, accepted.Ticket)) {
                sendAck(ACK_TYPE_ERROR, ERROR_CONDITION_APPLICATION_INTERNAL_ERROR);
                return;
            }
            accepted.QcRun.Data = std::move(m_receivedQc);
        } else {
            // Neither a patient result nor a QC run: nothing to keep.
            sendAck(ACK_TYPE_ACCEPT, ERROR_CONDITION_MESSAGE_ACCEPTED);
            return;
        }
        // Answered at the end of the pass, once its entry is synced.
        m_passReplies.append(std::move(accepted));
    } else if (type == QLatin1String("ACK^R01")) {
        if (!withinCap)
            return;
        // Read afresh: an MSA without MSA-2 must not name the message an
        // earlier acknowledgement answered.
        MsaSegment msa;
        const int msaAt = message.indexOf("\rMSA|");
        if (msaAt >= 0) {
            const int end = findByte(message, kMllpCarriageReturn, msaAt + 1);
            parseMsa(message.mid(msaAt + 1, end < 0 ? -1 : end - msaAt - 1), msa);
        }
        noteAcknowledgement(msa);
        if (msa.AcknowledgmentCode.contains(QLatin1String("AA")))
            emit sig_recieveAck(ERROR_CONDITION_MESSAGE_ACCEPTED);
        bool isNumber = false;
        const int code = m_lastMsa.ErrorCondition.toInt(&isNumber);
        emit hub->sig_ackCode(isNumber ? code : 0);
    } else if (type == QLatin1String("ORM^O01")) {
        // Order queries come from the analyzer software and are answered on
        // its link only; a LIS connection gets no answer of either form.
        if (!patient || m_serverSide)
            return;
        if (!withinCap)
            sendOrderError(ACK_TYPE_ERROR, ERROR_CONDITION_SEGMENT_SEQUENCE_ERROR);
        else if (m_receivedSample.Info.SampleNo.isEmpty())
            sendOrderError(ACK_TYPE_ERROR, ERROR_CONDITION_REQUIRED_FIELD_MISSING);
        else
            emit sig_selectSampleInfoByOrder(m_receivedSample.Info.SampleNo, m_lastMsh.MessageControlId);
    }
}

bool LisClient::admitDevice(int deviceCode, bool codeGiven, int kind, const QString &recordNo)
{
    SingletonManager *hub = SingletonManager::instance();
    int deviceType = -1;
    if (hub->admitsDevice(deviceCode, kind, recordNo, &deviceType, codeGiven))
        return true;
    // Table 0357 code 103: the device-type observation (an IS value) is not
    // one this station takes. MSA-3 says which; a message without it is
    // told so, rather than given the type a record has by default.
    const QString reason = codeGiven
        ? QStringLiteral("Device type does not match: received %1, configured %2")
              .arg(deviceModelName(deviceModelOfCode(deviceCode)), deviceModelName(deviceType))
        : QStringLiteral("Device type is missing: configured %1").arg(deviceModelName(deviceType));
    qWarning() << "LIS link: result message" << m_lastMsh.MessageControlId << "refused:" << reason;
    reply(ackFrame(m_lastMsh, ACK_TYPE_ERROR, ERROR_CONDITION_TABLE_VALUE_NOT_FOUND, reason));
    return false;
}

bool LisClient::admitLjRun(const QcLjInfo &run)
{
    // The link thread looks the file up on a read-only connection of its
    // own: the base connection belongs to the GUI thread, and a reader in
    // write-ahead-log mode holds no writer up.
    if (!m_qcFileReader) {
        auto reader = std::make_unique<Manager_DataBase>(
            QStringLiteral("-link-%1").arg(reinterpret_cast<quintptr>(this), 0, 16));
        if (!reader->openReader(BASE_DATABASE)) {
            qWarning() << "LIS link: the QC files cannot be looked up; L-J runs are taken without the check";
            return true;
        }
        m_qcFileReader = std::move(reader);
    }
    const QSqlDatabase db = m_qcFileReader->database(BASE_DATABASE);
    const auto lookUpFailed = [&run] {
        // The intake decides then, as it does for a run read from the spool.
        qWarning() << "LIS link: QC file" << run.FileNo << "could not be looked up; the run is taken";
        return true;
    };
    QcLjTable files(db);
    int ljId = -1;
    if (!files.findIdByFileNo(run.FileNo, ljId))
        return lookUpFailed();
    if (ljId != -1) {
        // Only stored runs are counted: runs accepted and not stored yet are
        // left to the intake, which counts them as it stores them.
        QcLjResultTable results(db);
        int held = 0;
        if (!results.countByLjId(ljId, held))
            return lookUpFailed();
        if (held < QcBaseData::LJ_RUN_CAPACITY)
            return true;
        // A run sent again after it was stored is passed over by the intake.
        bool stored = false;
        if (!results.exists(ljId, run.OperateDate, stored))
            return lookUpFailed();
        if (stored)
            return true;
    }

    // Answered AE, so that the analyzer keeps the run rather than count it
    // as stored: 204 when no file has the number, 207 when the file is full.
    const bool full = ljId != -1;
    const QString reason = full
        ? QStringLiteral("QC file %1 already holds %2 results").arg(run.FileNo).arg(QcBaseData::LJ_RUN_CAPACITY)
        : QStringLiteral("No QC file with the number %1").arg(run.FileNo);
    qWarning() << "LIS link: L-J run" << m_lastMsh.MessageControlId << "of" << run.OperateDate << "refused:" << reason;
    emit SingletonManager::instance()->sig_ljRunRefused(run.FileNo, full);
    reply(ackFrame(m_lastMsh, ACK_TYPE_ERROR,
        full ? ERROR_CONDITION_APPLICATION_INTERNAL_ERROR : ERROR_CONDITION_UNKNOWN_KEY_IDENTIFIER, reason));
    return false;
}

bool LisClient::spoolResult(int kind, const QByteArray &message, int &file, quint64 &ticket)
{
    ReceiveSpool *spool = SingletonManager::instance()->receiveSpool();
    if (spool->append(kind, message, QDateTime::currentMSecsSinceEpoch(), file, ticket))
        return true;
    qWarning() << "LIS link: result message" << m_lastMsh.MessageControlId
               << "could not be kept; answered AE:" << spool->lastError();
    return false;
}

void LisClient::slot_getSampleOrder(bool isOk, const SampleInfo &orderSample, const QString &queryControlId)
{
    answerOrderQuery(isOk, orderSample, queryControlId);
}

// ---- Writing ----

void LisClient::slot_writeData(const QByteArray &data)
{
    // A result sent to a LIS is a message completed on its connection.
    markActivity();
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

// ---- Sending result lists ----

bool LisClient::handOverSamples(const QList<SampleData> &samples, quint64 ticket)
{
    SendBatch batch;
    batch.Type = SEND_DATA_SAMPLES;
    batch.Ticket = ticket;
    batch.Samples = samples;
    return queueBatch(batch);
}

bool LisClient::handOverQcData(const QList<QcResultData> &runs)
{
    SendBatch batch;
    batch.Type = SEND_DATA_QC;
    batch.QcRuns = runs;
    return queueBatch(batch);
}

bool LisClient::queueBatch(const SendBatch &batch)
{
    // Each hand-over is sent as it was handed over, after the batches
    // before it: a running job never sees its list change.
    QMutexLocker locker(&m_sendLock);
    if (m_stopSending)
        return false;
    m_batches.append(batch);
    return true;
}

quint64 LisClient::emptyReadCount()
{
    return emptyReads.load(std::memory_order_relaxed);
}

void LisClient::setBeforeAckWaitForTests(std::function<void()> hook)
{
    QMutexLocker locker(&beforeAckWaitLock);
    beforeAckWait = std::move(hook);
}

void LisClient::slot_readySend(SendDataType type)
{
    if (type != SEND_DATA_SAMPLES && type != SEND_DATA_QC)
        return;
    QMutexLocker locker(&m_sendLock);
    // One job per client at a time; a running job takes the new batch
    // after its current one.
    if (m_sendJobRunning || m_stopSending || m_batches.isEmpty())
        return;
    m_sendJobRunning = true;
    m_sendJobs.erase(
        std::remove_if(m_sendJobs.begin(), m_sendJobs.end(), [](const QFuture<void> &job) { return job.isFinished(); }),
        m_sendJobs.end());
    m_sendJobs.append(QtConcurrent::run(&sendJobPool(), [this] { sendPending(); }));
}

void LisClient::stopSending()
{
    QList<QFuture<void>> jobs;
    QList<SendBatch> dropped;
    {
        QMutexLocker locker(&m_sendLock);
        m_stopSending = true;
        dropped.swap(m_batches);
        jobs = m_sendJobs;
        m_ackWake.wakeAll();
    }
    // Never sent: not taken.
    for (const SendBatch &batch : qAsConst(dropped)) {
        for (int i = 0; i < batch.Samples.size(); ++i)
            reportOutcome(batch, i, false);
    }
    for (QFuture<void> &job : jobs)
        job.waitForFinished();
}

void LisClient::wakeAckWaiters()
{
    QMutexLocker locker(&m_sendLock);
    m_ackWake.wakeAll();
}

void LisClient::noteAcknowledgement(const MsaSegment &msa)
{
    const QString &code = msa.AcknowledgmentCode;
    const bool accepted = code.contains(QLatin1String("AA"));
    if (!accepted && !code.contains(QLatin1String("AE")) && !code.contains(QLatin1String("AR")))
        return;
    const QString &answered = msa.MessageControlId;
    QMutexLocker locker(&m_sendLock);
    if (m_ackAwaited && m_ackAnswer == AckAnswer::None && (answered.isEmpty() || answered == m_awaitedControlId)) {
        m_ackAnswer = accepted ? AckAnswer::Accepted : AckAnswer::Refused;
    } else if (!answered.isEmpty() && m_unawaited.contains(answered)) {
        const int index = m_unawaited.take(answered);
        if (accepted)
            m_lateTaken.insert(index);
    } else {
        return;
    }
    m_ackWake.wakeAll();
}

bool LisClient::stopRequested()
{
    QMutexLocker locker(&m_sendLock);
    return m_stopSending;
}

void LisClient::sendPending()
{
    for (;;) {
        SendBatch batch;
        {
            QMutexLocker locker(&m_sendLock);
            if (m_stopSending || m_batches.isEmpty()) {
                m_sendJobRunning = false;
                return;
            }
            batch = m_batches.takeFirst();
        }
        sendBatch(batch);
    }
}

void LisClient::sendBatch(const SendBatch &batch)
{
    // After the first time-out of a batch the rest is sent without waiting;
    // an "AA" naming one of those messages still counts when it comes
    // before the batch ends, which waits for them once more at its end.
    bool timedOut = false;
    QList<int> unawaited;
    int next = 0; // the first message whose outcome is not known
    const int count = batch.Type == SEND_DATA_SAMPLES ? batch.Samples.size() : batch.QcRuns.size();
    int ackTimeoutMs = 0;
    for (; next < count; ++next) {
        const QByteArray frame = buildResultFrame(batch, next);
        const QString controlId = frameControlId(frame);
        {
            QMutexLocker locker(&m_sendLock);
            if (m_stopSending)
                break;
            // From here an acknowledgement counts for this message, also one
            // that comes before the wait begins.
            m_ackAnswer = AckAnswer::None;
            m_ackAwaited = !timedOut;
            m_awaitedControlId = controlId;
            if (timedOut)
                m_unawaited.insert(controlId, next);
            m_writeState = WriteState::Pending;
        }
        emit sig_writeData(frame);

        // Read after each hand-over, so that a change applies from the next
        // message on.
        const LisSettingInfo setting = SingletonManager::instance()->settings()->lisSetting();
        const bool ackOn = setting.Ack != 0;
        ackTimeoutMs = qMax(0, setting.AckTimeout) * 1000;
        {
            QMutexLocker locker(&beforeAckWaitLock);
            if (beforeAckWait)
                beforeAckWait();
        }
        bool written = false;
        bool waited = false;
        AckAnswer answer = AckAnswer::None;
        {
            QMutexLocker locker(&m_sendLock);
            // A message that did not reach a connection is not waited for.
            while (m_writeState == WriteState::Pending && !m_stopSending)
                m_ackWake.wait(&m_sendLock);
            written = m_writeState == WriteState::Written;
            m_writeState = WriteState::Idle;
            waited = written && m_ackAwaited && ackOn;
            if (waited) {
                const QDeadlineTimer deadline(ackTimeoutMs);
                while (m_ackAnswer == AckAnswer::None && !m_stopSending) {
                    if (!m_ackWake.wait(&m_sendLock, deadline))
                        break;
                }
            }
            answer = m_ackAnswer;
            m_ackAwaited = false;
            m_awaitedControlId.clear();
            if (timedOut && (!written || !ackOn))
                m_unawaited.remove(controlId);
        }
        const bool stopped = stopRequested();
        if (waited && answer == AckAnswer::None && !stopped) {
            timedOut = true;
            const QString peer = peerAddress();
            emit sig_ackTimeOut(peer);
            logTraffic((peer + QStringLiteral(" Failed! Time out!")).toUtf8());
        }
        // The message had been handed to the link, also when the link went
        // away during the wait.
        logTraffic(frame);
        if (timedOut && !waited && written && ackOn) {
            unawaited << next;
        } else {
            const bool taken = ackOn ? answer == AckAnswer::Accepted : written;
            reportOutcome(batch, next, taken);
        }
        if (stopped) {
            ++next;
            break;
        }
    }

    // The messages sent without waiting have had the time of one
    // acknowledgement since the last of them.
    QSet<int> lateTaken;
    {
        QMutexLocker locker(&m_sendLock);
        if (!unawaited.isEmpty()) {
            const QDeadlineTimer deadline(ackTimeoutMs);
            while (!m_unawaited.isEmpty() && !m_stopSending) {
                if (!m_ackWake.wait(&m_sendLock, deadline))
                    break;
            }
        }
        lateTaken.swap(m_lateTaken);
        m_unawaited.clear();
    }
    for (int index : qAsConst(unawaited))
        reportOutcome(batch, index, lateTaken.contains(index));
    // Never sent: sending ended under the batch.
    for (; next < count; ++next)
        reportOutcome(batch, next, false);
}

void LisClient::reportOutcome(const SendBatch &batch, int index, bool taken)
{
    if (batch.Ticket != 0 && batch.Type == SEND_DATA_SAMPLES)
        emit sig_sampleOutcome(batch.Ticket, index, taken);
}

QByteArray LisClient::buildResultFrame(const SendBatch &batch, int index)
{
    if (batch.Type == SEND_DATA_SAMPLES)
        return buildSampleMessage(batch.Samples.at(index));
    return buildQcMessage(batch.QcRuns.at(index));
}
