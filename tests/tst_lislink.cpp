#include "SystemPickedLisPort.h"
#include "TestConnections.h"
#include "TestProgramDir.h"
#include "TrafficLog.h"
#include "common/ReceiveSpool.h"
#include "common/SettingFile.h"
#include "common/SettingInterface.h"
#include "common/SingletonManager.h"
#include "common/SqlScriptMap.h"
#include "common/ValueSets.h"
#include "database/Manager_DataBase.h"
#include "database/QcLjTable.h"
#include "database/SampleTable.h"
#include "lis/LisClient.h"
#include "lis/LisMonitor.h"
#include "lis/MllpFrame.h"
#include "lis/MllpReceiver.h"
#include "lis/TcpServer.h"

#include <algorithm>

#include <QHostAddress>
#include <QPointer>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <QtTest>

#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

const QByteArray kVT(1, kMllpStartBlock);
const QByteArray kFS(1, kMllpEndBlock);

QByteArray frameOf(const QStringList &segments)
{
    QByteArray message;
    for (const QString &segment : segments)
        message += segment.toUtf8() + '\r';
    return mllpFrame(message);
}

QString header(const QString &type, const QString &controlId, const QString &processingId)
{
    return QStringLiteral("MSH|^~\\&|RV-64Z|LAB|||20240301093010||%1|%2|%3|2.3.1||||||UNICODE||")
        .arg(type, controlId, processingId);
}

// A sample result as the analyzer software sends it.
QByteArray sampleMessage(const QString &controlId, const QString &sampleNo,
    const QString &type = QStringLiteral("ORU^R01"), const QString &processingId = QStringLiteral("P"))
{
    return frameOf({header(type, controlId, processingId), QStringLiteral("PID|1||P1||Zhang||19800517000000|Male"),
        QStringLiteral("PV1|1|Inpatient|Hematology^W3^12"),
        QStringLiteral("OBR|1||%1|00001^Automated Count^99KTV||20240301081500|20240301093005").arg(sampleNo),
        QStringLiteral("OBX|1|NM|6690-2^WBC^LN||5.50|10*9/L|4.00-10.00|||F")});
}

// A QC run with its time in OBR-7 and its level in OBR-10.
QByteArray qcMessage(const QString &controlId, const QString &lotNo, const QString &fileNo,
    const QString &time = QStringLiteral("20240301093005"))
{
    return frameOf({header(QStringLiteral("ORU^R01"), controlId, QStringLiteral("Q")),
        QStringLiteral("PID|1||%1||||20251231").arg(lotNo),
        QStringLiteral("OBR|1||%1|00002^LJ QCR^99KTV|||%2|||1").arg(fileNo, time),
        QStringLiteral("OBX|1|NM|6690-2^WBC^LN||5.50|10*9/L||||F")});
}

// Stores runs into the L-J file with that number, one a minute from
// 2024-01-01 00:01.
bool fillLjFile(int fileNo, int runs)
{
    QSqlDatabase db = Manager_DataBase::getDatabase(BASE_DATABASE);
    if (!db.transaction())
        return false;
    QSqlQuery insert(db);
    if (!insert.prepare(QStringLiteral(
            "insert into E_QcLjResult(LjId, OperateDate) values ((select Id from E_QcLj where FileNo = ?), ?)")))
        return false;
    for (int i = 1; i <= runs; ++i) {
        insert.addBindValue(fileNo);
        insert.addBindValue(QDateTime(QDate(2024, 1, 1), QTime(0, 0)).addSecs(60 * i));
        if (!insert.exec())
            return false;
    }
    return db.commit();
}

// The message with the device-type observation (64-001) added.
QByteArray withDeviceType(const QByteArray &frame, const QString &value)
{
    QByteArray message = frame.mid(1, frame.size() - 3);
    message += QStringLiteral("OBX|9|IS|64-001^Device Type^99KTV||%1||||||F\r").arg(value).toUtf8();
    return mllpFrame(message);
}

QByteArray withDeviceCode(const QByteArray &frame, int deviceCode)
{
    return withDeviceType(frame, QString::number(deviceCode));
}

QByteArray orderQueryMessage(const QString &controlId, const QString &sampleNo)
{
    return frameOf({header(QStringLiteral("ORM^O01"), controlId, QStringLiteral("P")),
        QStringLiteral("ORC|RF||%1|IP").arg(sampleNo)});
}

QByteArray ackMessage(const QString &controlId, const QString &code)
{
    return frameOf({header(QStringLiteral("ACK^R01"), controlId, QStringLiteral("P")),
        QStringLiteral("MSA|%1|%2|||||0").arg(code, controlId)});
}

// The fields of the first segment of a message that starts with name.
QStringList segmentFields(const QByteArray &message, const QString &name)
{
    for (const QString &segment : QString::fromUtf8(message).split(QLatin1Char('\r'))) {
        if (segment.startsWith(name + QLatin1Char('|')))
            return segment.split(QLatin1Char('|'));
    }
    return {};
}

// MSH-9, MSH-10, MSA-1, MSA-2 and MSA-6 of a reply, joined by " ".
QString replySummary(const QByteArray &message)
{
    const QStringList msh = segmentFields(message, QStringLiteral("MSH"));
    const QStringList msa = segmentFields(message, QStringLiteral("MSA"));
    if (msh.size() < 11 || msa.size() < 7)
        return QStringLiteral("malformed: ") + QString::fromUtf8(message);
    return QStringList {msh.at(8), msh.at(9), msa.at(1), msa.at(2), msa.at(6)}.join(QLatin1Char(' '));
}

// The keep-alive idle time (s) of this process's TCP socket from localPort to
// peerPort; 0 when keep-alive is off, -1 when there is no such socket.
int keepAliveIdleOf(quint16 localPort, quint16 peerPort)
{
    DIR *fds = ::opendir("/proc/self/fd");
    if (!fds)
        return -1;
    int idle = -1;
    while (const dirent *entry = ::readdir(fds)) {
        const int fd = std::atoi(entry->d_name);
        // The server listens on both address families.
        sockaddr_in6 local {};
        sockaddr_in6 peer {};
        socklen_t length = sizeof local;
        if (::getsockname(fd, reinterpret_cast<sockaddr *>(&local), &length) != 0
            || (local.sin6_family != AF_INET && local.sin6_family != AF_INET6))
            continue;
        length = sizeof peer;
        if (::getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &length) != 0 || ntohs(local.sin6_port) != localPort
            || ntohs(peer.sin6_port) != peerPort)
            continue;
        int on = 0;
        length = sizeof on;
        ::getsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, &length);
        idle = 0;
        length = sizeof idle;
        if (on)
            ::getsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, &length);
        else
            idle = 0;
        break;
    }
    ::closedir(fds);
    return idle;
}

int countEntries(const QList<QByteArray> &entries, const QByteArray &part)
{
    int count = 0;
    for (const QByteArray &entry : entries)
        count += entry.contains(part) ? 1 : 0;
    return count;
}

// One end of a test connection: the socket and the messages it received.
class Peer
{
public:
    explicit Peer(QTcpSocket *socket) : m_socket(socket)
    {
        QObject::connect(m_socket, &QTcpSocket::readyRead, m_socket, [this] { read(); });
    }
    ~Peer() { delete m_socket.data(); }
    Peer(const Peer &) = delete;
    Peer &operator=(const Peer &) = delete;

    QTcpSocket *socket() const { return m_socket; }
    void send(const QByteArray &bytes)
    {
        m_socket->write(bytes);
        m_socket->flush();
    }
    // Writes every chunk on its own, each after the one before has left,
    // with a pause between them so that the other end reads them apart.
    void sendInChunks(const QList<QByteArray> &chunks, int pauseMs = 20)
    {
        for (const QByteArray &chunk : chunks) {
            m_socket->write(chunk);
            while (m_socket->bytesToWrite() > 0)
                m_socket->waitForBytesWritten(1000);
            if (pauseMs > 0)
                QTest::qWait(pauseMs);
        }
    }
    QList<QByteArray> messages() const { return m_messages; }
    int count() const { return m_messages.size(); }
    // Answers every received message with ACK^R01 "AA" and its control id.
    void setAutoAck(bool on) { m_autoAck = on; }
    // The answers to the first messages, in order, each "AA", "AE" or "AR"
    // naming the message, "" for none, "stale" for an "AA" naming the
    // message before, or "close" to close the connection unanswered; the
    // messages after them are answered as setAutoAck says.
    void setAnswers(const QStringList &answers) { m_answers = answers; }

private:
    void read()
    {
        m_receiver.feed(m_socket->readAll());
        for (const QByteArray &message : m_receiver.takeMessages()) {
            m_messages += message;
            const QString controlId = segmentFields(message, QStringLiteral("MSH")).value(9);
            const int index = m_messages.size() - 1;
            const QString answer
                = index < m_answers.size() ? m_answers.at(index) : (m_autoAck ? QStringLiteral("AA") : QString());
            if (answer == QLatin1String("close")) {
                m_socket->abort();
                return;
            }
            if (answer == QLatin1String("stale"))
                send(ackMessage(m_lastControlId, QStringLiteral("AA")));
            else if (!answer.isEmpty())
                send(ackMessage(controlId, answer));
            m_lastControlId = controlId;
        }
    }

    QPointer<QTcpSocket> m_socket;
    MllpReceiver m_receiver;
    QList<QByteArray> m_messages;
    bool m_autoAck = false;
    QStringList m_answers;
    QString m_lastControlId;
};

SampleData sampleToSend(int index)
{
    SampleData data;
    data.Info.SampleNo = QStringLiteral("S%1").arg(index);
    data.Info.Name = QStringLiteral("Patient %1").arg(index);
    ResultItemInfo row;
    row.Name = QStringLiteral("WBC");
    row.Result = QStringLiteral("5.50");
    data.Items << row;
    return data;
}

QList<SampleData> samplesToSend(int count)
{
    QList<SampleData> samples;
    for (int i = 1; i <= count; ++i)
        samples << sampleToSend(i);
    return samples;
}

// Stores samples "S1"... audited, marked communicated or not; the list to
// send names them by Id.
QList<SampleData> storedSamples(int count, bool communicated)
{
    QList<SampleData> samples = samplesToSend(count);
    SampleTable table(Manager_DataBase::getDatabase(BASE_DATABASE));
    for (int i = 0; i < count; ++i) {
        SampleInfo info;
        info.SampleNo = samples.at(i).Info.SampleNo;
        info.OperateTime = QDateTime(QDate(2024, 3, 1), QTime(8, i));
        info.State = SAMPLE_STATE_AUDITED | (communicated ? SAMPLE_STATE_COMMUNICATED : 0);
        if (!table.insert(info))
            return {};
        samples[i].Info.Id = info.Id;
    }
    return samples;
}

// The sample numbers of the stored samples without the communicated mark,
// in the order they were stored; every sample keeps its audited mark.
QStringList notCommunicated()
{
    QSqlQuery query(Manager_DataBase::getDatabase(BASE_DATABASE));
    query.exec(QStringLiteral("select SampleNo, State from E_Sample order by Id"));
    QStringList numbers;
    while (query.next()) {
        if (!(query.value(1).toInt() & SAMPLE_STATE_AUDITED))
            numbers << QStringLiteral("lost the audit mark");
        if (!(query.value(1).toInt() & SAMPLE_STATE_COMMUNICATED))
            numbers << query.value(0).toString();
    }
    return numbers;
}

} // namespace

class TestLisLink : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    // Cutting the stream
    void receiverCutsAnySplit();
    void receiverCapsUnfinishedFrames();
    void receiversShareABudget();
    void largeLisFramesLiveOutsideTheHeap();

    // The outbound link to the analyzer software
    void framesAcrossReads_data();
    void framesAcrossReads();
    void badStreamsLeaveTheLinkWorking_data();
    void badStreamsLeaveTheLinkWorking();
    void overlongFrameDisconnects();
    void dispatchTable_data();
    void dispatchTable();
    void framesWithoutTheirOwnHeader_data();
    void framesWithoutTheirOwnHeader();
    void qcRunsQueuedByKind();
    void resultOfAnotherDeviceIsRefused_data();
    void resultOfAnotherDeviceIsRefused();
    void ljRunWithoutRoomIsRefused_data();
    void ljRunWithoutRoomIsRefused();
    void answersWaitForTheSpoolSync();
    void failedSyncIsAnsweredAe207();
    void acknowledgementCodeForwarded();
    void orderQuery_data();
    void orderQuery();
    void orderAnswersKeepTheirOwnQuery();
    void reconnectsAfterPeerCloses();
    void addressChangeReconnectsAtOnce();
    void failedAttemptShowsNotConnected();

    // The server for the LIS
    void handOverWithoutLisFails();
    void sendWithoutAcknowledgement();
    void sendWaitsForEachAcknowledgement();
    void silentPeerTimesOutOncePerBatch();
    void lisDisconnectingMidBatch();
    void marksFollowTheOutcome_data();
    void marksFollowTheOutcome();
    void takenWhenAnyLisTookIt();
    void latestSendDecidesTheMark_data();
    void latestSendDecidesTheMark();
    void everyLisGetsTheList();
    void statusFollowsTheLastLis();
    void restartDropsOldConnections();
    void resultFromLisIsRejected();
    void orderQueryFromLisIsNotAnswered();

    // A port that anyone on the network reaches
    void fullServerDropsTheLongestIdle();
    void fullServerKeepsAProvenLis_data();
    void fullServerKeepsAProvenLis();
    void quietLisStaysConnected();
    void silentConnectionsHoldNoSendUp();
    void strayBytesAndTricklesLeaveTheLisServed();
    void stalledFrameIsClosed_data();
    void stalledFrameIsClosed();
    void framesAreBoundedAcrossConnections();
    void idleConnectionsCostNothing();
    void rowsOfOneMessageAreCapped_data();
    void rowsOfOneMessageAreCapped();
    void peerThatReadsNoRepliesIsDropped();
    void handOverToAStoppingClientFails();
    void failedAdoptionClosesTheHandle();
    void acknowledgementBeforeTheWaitCounts();

private:
    SingletonManager *hub() const { return SingletonManager::instance(); }
    LisMonitor *monitor() const { return hub()->lisMonitor(); }
    // The analyzer software's side of the outbound link, connected.
    std::unique_ptr<Peer> connectAnalyzer();
    // A LIS connected to the server, adopted by its client.
    std::unique_ptr<Peer> connectLis();
    // Sends the message on a new analyzer link and checks its one answer:
    // MSH-9, MSH-10, MSA-1, MSA-2 and MSA-6 (replySummary), and MSA-3.
    void checkOneAnswer(const QByteArray &message, const QString &reply, const QString &reason);
    void setAck(bool on, int timeoutSeconds);

    std::unique_ptr<TestProgramDir> m_dir;
    std::unique_ptr<QTcpServer> m_analyzer;
    std::unique_ptr<QObject> m_listener;
    // Server-side states (LinkSide 1) as the GUI thread receives them.
    QStringList m_serverStates;
    QList<int> m_dataUpdates;
    QStringList m_timeOuts;
    QList<int> m_ackCodes;
    QList<LisSendReport> m_reports;
};

void TestLisLink::init()
{
    m_dir = std::make_unique<TestProgramDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(useSystemPickedLisPort());
    SingletonManager::resetForTests();
    removeTestConnections();
    QVERIFY(monitor()->serverListeningPort() != 0);
    // Received results are spooled there before they are acknowledged.
    QVERIFY(hub()->database()->initBaseDatabase());
    // L-J files 1 to 4, for the runs the tests send.
    for (int fileNo = 1; fileNo <= 4; ++fileNo) {
        QcLjInfo file;
        file.FileNo = fileNo;
        file.LotNo = QStringLiteral("L%1").arg(fileNo);
        QVERIFY(QcLjTable(Manager_DataBase::getDatabase(BASE_DATABASE)).insert(file));
    }

    m_serverStates.clear();
    m_dataUpdates.clear();
    m_timeOuts.clear();
    m_ackCodes.clear();
    m_reports.clear();
    // The hub's signals come from the link threads: the test takes them
    // queued on its own thread, as the main window does. The receiver lives
    // for one test, so that nothing still queued reaches the next one.
    m_listener = std::make_unique<QObject>();
    QObject *listener = m_listener.get();
    connect(hub(), &SingletonManager::sig_connectStateUpdate, listener, [this](int side, const QString &ip) {
        if (side == LINK_SIDE_SERVER)
            m_serverStates << ip;
    });
    connect(hub(), &SingletonManager::sig_dataUpdate, listener, [this](int type) { m_dataUpdates << type; });
    connect(hub(), &SingletonManager::sig_timeOut, listener, [this](const QString &ip) { m_timeOuts << ip; });
    connect(hub(), &SingletonManager::sig_ackCode, listener, [this](int code) { m_ackCodes << code; });
    connect(
        monitor(), &LisMonitor::sig_sendReport, listener, [this](const LisSendReport &report) { m_reports << report; });

    m_analyzer = std::make_unique<QTcpServer>();
    QVERIFY(m_analyzer->listen(QHostAddress::LocalHost, 0));
}

void TestLisLink::cleanup()
{
    SingletonManager::resetForTests();
    removeTestConnections();
    m_listener.reset();
    m_analyzer.reset();
    m_dir.reset();
}

std::unique_ptr<Peer> TestLisLink::connectAnalyzer()
{
    monitor()->reconnectToServer(QStringLiteral("127.0.0.1"), m_analyzer->serverPort());
    if (!m_analyzer->waitForNewConnection(5000))
        return nullptr;
    auto peer = std::make_unique<Peer>(m_analyzer->nextPendingConnection());
    if (!QTest::qWaitFor([this] { return monitor()->isConnected(); }, 5000))
        return nullptr;
    return peer;
}

void TestLisLink::checkOneAnswer(const QByteArray &message, const QString &reply, const QString &reason)
{
    const std::unique_ptr<Peer> analyzer = connectAnalyzer();
    QVERIFY(analyzer);
    analyzer->send(message);
    QTRY_COMPARE(analyzer->count(), 1);
    QCOMPARE(replySummary(analyzer->messages().first()), reply);
    QCOMPARE(segmentFields(analyzer->messages().first(), QStringLiteral("MSA")).value(3), reason);
}

std::unique_ptr<Peer> TestLisLink::connectLis()
{
    const int statesBefore = m_serverStates.size();
    auto *socket = new QTcpSocket;
    socket->connectToHost(QHostAddress::LocalHost, monitor()->serverListeningPort());
    if (!socket->waitForConnected(5000)) {
        delete socket;
        return nullptr;
    }
    auto peer = std::make_unique<Peer>(socket);
    // Adopted once its client shows the server side connected.
    if (!QTest::qWaitFor([&] { return m_serverStates.size() > statesBefore; }, 5000))
        return nullptr;
    return peer;
}

void TestLisLink::setAck(bool on, int timeoutSeconds)
{
    LisSettingInfo setting = hub()->settings()->lisSetting();
    setting.Ack = on ? 1 : 0;
    setting.AckTimeout = timeoutSeconds;
    QVERIFY(hub()->settings()->setLisSetting(setting));
}

// ---- Cutting the stream ----

void TestLisLink::receiverCutsAnySplit()
{
    // Noise with an end block, a frame, noise before a start block, a frame
    // whose closing carriage return comes late, and a third frame.
    const QByteArray stream = "noise" + kFS + "\r" + kVT + "A1\r" + kFS + "\r" + "junk" + kVT + "B2\r" + kFS + "\r"
        + kVT + "C3\r" + kFS + "\r";
    const QList<QByteArray> expected = {"A1\r", "B2\r", "C3\r"};

    QRandomGenerator random(20240301);
    for (int round = 0; round < 200; ++round) {
        MllpReceiver receiver;
        QList<QByteArray> messages;
        int pos = 0;
        while (pos < stream.size()) {
            const int length = round == 0 ? 1 : 1 + int(random.bounded(stream.size() - pos));
            QVERIFY(receiver.feed(stream.mid(pos, length)));
            messages += receiver.takeMessages();
            pos += length;
        }
        QCOMPARE(messages, expected);
        // Every byte outside a frame is dropped, none of a frame.
        QCOMPARE(receiver.takeDroppedBytes(), qint64(11));
        QCOMPARE(receiver.bufferedBytes(), 0);
    }
}

void TestLisLink::receiversShareABudget()
{
    MllpBudget budget(1000);
    MllpReceiver first;
    MllpReceiver second;
    int firstEvicted = 0;
    first.setEvictionHandler([&firstEvicted] { ++firstEvicted; });
    first.setBudget(&budget);
    second.setBudget(&budget);

    // A frame that arrives in parts grows within the budget.
    QVERIFY(first.feed(kVT + QByteArray(300, 'a')));
    QVERIFY(first.feed(QByteArray(300, 'b')));
    QVERIFY(first.holdsUnfinishedFrame());
    QVERIFY2(budget.used() >= 601 && budget.used() <= 1000, QByteArray::number(budget.used()));
    // Another one that needs more than is left takes the room of the one
    // that holds the most, which is told to let go and meanwhile fails.
    QVERIFY(second.feed(kVT + QByteArray(500, 'c')));
    QCOMPARE(firstEvicted, 1);
    QVERIFY(!first.feed("more"));
    QCOMPARE(first.failure(), MllpReceiver::Failure::Evicted);
    QCOMPARE(first.bufferedBytes(), 0);
    first.clear();
    QCOMPARE(budget.used(), qint64(501));
    // One that holds the most fails itself and keeps nothing.
    QVERIFY(!second.feed(QByteArray(600, 'c')));
    QCOMPARE(second.failure(), MllpReceiver::Failure::Budget);
    QCOMPARE(second.bufferedBytes(), 0);
    QCOMPARE(budget.used(), qint64(0));
    QCOMPARE(firstEvicted, 1);

    // A message counts until it is released, after it was taken.
    QVERIFY(first.feed(kVT + QByteArray(600, 'a') + kFS + "\r"));
    QVERIFY(!first.holdsUnfinishedFrame());
    const QList<QByteArray> messages = first.takeMessages();
    QCOMPARE(messages, QList<QByteArray> {QByteArray(600, 'a')});
    QCOMPARE(budget.used(), qint64(600));
    QCOMPARE(first.releaseTaken(), qint64(600));
    QCOMPARE(budget.used(), qint64(0));

    // Clearing and ending give the room back.
    QVERIFY(second.feed(kVT + QByteArray(500, 'c')));
    {
        MllpReceiver third;
        third.setBudget(&budget);
        QVERIFY(third.feed(kVT + QByteArray(200, 'd')));
    }
    QVERIFY(budget.used() >= 501);
    second.clear();
    QCOMPARE(budget.used(), qint64(0));
    // Bytes outside a frame are not kept.
    QVERIFY(first.feed("\r\nnoise" + kFS));
    QVERIFY(!first.holdsUnfinishedFrame());
    QCOMPARE(first.takeDroppedBytes(), qint64(8));
    QCOMPARE(budget.used(), qint64(0));
}

void TestLisLink::largeLisFramesLiveOutsideTheHeap()
{
#if !defined(__GLIBC__) || !__GLIBC_PREREQ(2, 33)
    QSKIP("reads the figures of the GNU C library's allocator");
#else
    // The LIS server runs: the allocator still raises its own bound for
    // mapped blocks to the largest one freed, as it does by default, so that
    // the rest of the program keeps its large blocks in the arenas.
    constexpr size_t kProbe = 24 * 1024 * 1024;
    char *probe = static_cast<char *>(std::malloc(kProbe));
    QVERIFY(probe);
    static_cast<volatile char *>(probe)[0] = 1;
    std::free(probe);
    const size_t mappedBefore = mallinfo2().hblkhd;
    char *again = static_cast<char *>(std::malloc(kProbe - 64 * 1024));
    QVERIFY(again);
    static_cast<volatile char *>(again)[0] = 1;
    const size_t mappedAfter = mallinfo2().hblkhd;
    std::free(again);
    QCOMPARE(mappedAfter, mappedBefore);

    // A large frame of a LIS connection, unfinished and cut, is no block of
    // the heap.
    constexpr int kFrame = 4 * 1024 * 1024;
    const auto heapInUse = [] {
        const struct mallinfo2 info = mallinfo2();
        return qint64(info.uordblks + info.hblkhd);
    };
    MllpBudget budget(LisClient::kInboundBufferBytes);
    MllpReceiver receiver;
    receiver.setBudget(&budget);
    const QByteArray chunk(64 * 1024, 'x');
    const qint64 before = heapInUse();
    QVERIFY(receiver.feed(kVT));
    for (int fed = 0; fed < kFrame; fed += chunk.size())
        QVERIFY(receiver.feed(chunk));
    QVERIFY2(heapInUse() - before < kFrame / 8, QByteArray::number(heapInUse() - before));
    QVERIFY(receiver.feed(kFS + "\r"));
    const QList<QByteArray> messages = receiver.takeMessages();
    QVERIFY2(heapInUse() - before < kFrame / 8, QByteArray::number(heapInUse() - before));
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.first().size(), kFrame);
    QCOMPARE(messages.first().count('x'), kFrame);
    QVERIFY(budget.used() >= kFrame);
    receiver.releaseTaken();
    QCOMPARE(budget.used(), qint64(0));
#endif
}

void TestLisLink::receiverCapsUnfinishedFrames()
{
    MllpReceiver receiver(16);
    QVERIFY(receiver.feed(kVT + "0123456789"));
    QVERIFY(!receiver.feed("0123456789"));
    QCOMPARE(receiver.bufferedBytes(), 0);
    // A finished frame beyond the cap is no better than an unfinished one.
    QVERIFY(!receiver.feed(kVT + QByteArray(17, 'x') + kFS + "\r"));
    QVERIFY(receiver.takeMessages().isEmpty());
    // The frames before an overflow stay; what follows is dropped.
    QVERIFY(!receiver.feed(kVT + "ok" + kFS + "\r" + kVT + QByteArray(20, 'y')));
    QCOMPARE(receiver.takeMessages(), QList<QByteArray> {"ok"});
    QVERIFY(receiver.feed(kVT + "again" + kFS));
    QCOMPARE(receiver.takeMessages(), QList<QByteArray> {"again"});
}

// ---- The outbound link ----

void TestLisLink::framesAcrossReads_data()
{
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<int>("pauseMs");
    QTest::addColumn<QStringList>("replies");

    const QByteArray first = sampleMessage(QStringLiteral("11"), QStringLiteral("S1"));
    const QByteArray second = sampleMessage(QStringLiteral("12"), QStringLiteral("S2"));
    const int third = first.size() / 3;
    QTest::newRow("one frame in three reads") << QList<QByteArray> {first.left(third), first.mid(third, third),
        first.mid(2 * third)} << 20 << QStringList {QStringLiteral("ACK^R01 11 AA 11 0")};
    QTest::newRow("two frames in one write")
        << QList<QByteArray> {first + second} << 0
        << QStringList {QStringLiteral("ACK^R01 11 AA 11 0"), QStringLiteral("ACK^R01 12 AA 12 0")};
    QTest::newRow("closing CR with the next frame")
        << QList<QByteArray> {first.left(first.size() - 1), "\r" + second} << 20
        << QStringList {QStringLiteral("ACK^R01 11 AA 11 0"), QStringLiteral("ACK^R01 12 AA 12 0")};
    QList<QByteArray> bytes;
    for (const char byte : first)
        bytes << QByteArray(1, byte);
    QTest::newRow("one byte at a time") << bytes << 1 << QStringList {QStringLiteral("ACK^R01 11 AA 11 0")};
}

void TestLisLink::framesAcrossReads()
{
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(int, pauseMs);
    QFETCH(QStringList, replies);

    const std::unique_ptr<Peer> analyzer = connectAnalyzer();
    QVERIFY(analyzer);
    analyzer->sendInChunks(chunks, pauseMs);
    QTRY_COMPARE(analyzer->count(), replies.size());
    QStringList got;
    for (const QByteArray &reply : analyzer->messages())
        got << replySummary(reply);
    QCOMPARE(got, replies);

    const QList<SampleData> queued = hub()->takeSampleQueue();
    QCOMPARE(queued.size(), replies.size());
    QCOMPARE(queued.first().Info.SampleNo, QStringLiteral("S1"));
    QCOMPARE(queued.first().Info.Name, QStringLiteral("Zhang"));
    QTRY_COMPARE(m_dataUpdates.size(), replies.size());

    // Each message is logged before its answer (the answers of one read
    // pass follow its messages).
    const QList<QByteArray> log = loggedEntries();
    QCOMPARE(log.size(), 2 * replies.size());
    QVERIFY(log.at(0).startsWith("MSH|") && log.at(0).contains("|ORU^R01|11|"));
    for (const QString &expected : replies) {
        const QByteArray id = expected.section(QLatin1Char(' '), 1, 1).toUtf8();
        int message = -1;
        int answer = -1;
        for (int i = 0; i < log.size(); ++i) {
            if (log.at(i).startsWith("MSH|") && log.at(i).contains("|ORU^R01|" + id + "|"))
                message = i;
            else if (log.at(i).startsWith(kVT + "MSH|") && log.at(i).contains("|ACK^R01|" + id + "|"))
                answer = i;
        }
        QVERIFY(message >= 0 && message < answer);
    }
}

void TestLisLink::badStreamsLeaveTheLinkWorking_data()
{
    QTest::addColumn<QByteArray>("bad");
    QTest::addColumn<bool>("closeAfter");

    QByteArray garbage(1024 * 1024, '\0');
    QRandomGenerator random(7);
    for (char &byte : garbage)
        byte = char(random.bounded(256));
    QTest::newRow("1 MiB of garbage") << garbage << false;
    QTest::newRow("no end bytes") << sampleMessage(QStringLiteral("1"), QStringLiteral("X")).chopped(2) << false;
    QTest::newRow("disconnect mid-frame") << sampleMessage(QStringLiteral("1"), QStringLiteral("X")).left(60) << true;
}

void TestLisLink::badStreamsLeaveTheLinkWorking()
{
    QFETCH(QByteArray, bad);
    QFETCH(bool, closeAfter);

    std::unique_ptr<Peer> analyzer = connectAnalyzer();
    QVERIFY(analyzer);
    analyzer->sendInChunks({bad});
    if (closeAfter) {
        analyzer.reset();
        QTRY_VERIFY(!monitor()->isConnected());
        analyzer = connectAnalyzer();
        QVERIFY(analyzer);
    }
    analyzer->send(sampleMessage(QStringLiteral("good"), QStringLiteral("S9")));

    // Whatever the garbage held, the last reply is the good message's.
    QTRY_VERIFY(!analyzer->messages().isEmpty()
        && replySummary(analyzer->messages().last()) == QStringLiteral("ACK^R01 good AA good 0"));
    const QList<SampleData> queued = hub()->takeSampleQueue();
    QVERIFY(!queued.isEmpty());
    QCOMPARE(queued.last().Info.SampleNo, QStringLiteral("S9"));
}

void TestLisLink::overlongFrameDisconnects()
{
    std::unique_ptr<Peer> analyzer = connectAnalyzer();
    QVERIFY(analyzer);
    QSignalSpy closed(analyzer->socket(), &QTcpSocket::disconnected);
    analyzer->send(kVT + QByteArray(MllpReceiver::kDefaultCapBytes + 1024, 'A'));
    QVERIFY(closed.wait(10000));
    QTRY_VERIFY(!monitor()->isConnected());

    // A new connection starts afresh.
    analyzer = connectAnalyzer();
    QVERIFY(analyzer);
    analyzer->send(sampleMessage(QStringLiteral("5"), QStringLiteral("S5")));
    QTRY_COMPARE(analyzer->count(), 1);
    QCOMPARE(replySummary(analyzer->messages().first()), QStringLiteral("ACK^R01 5 AA 5 0"));
}

void TestLisLink::dispatchTable_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QString>("reply"); // empty: no reply
    QTest::addColumn<int>("queued");

    QTest::newRow("sample") << sampleMessage(QStringLiteral("1"), QStringLiteral("S1"))
                            << QStringLiteral("ACK^R01 1 AA 1 0") << 1;
    QTest::newRow("sample number 0") << sampleMessage(QStringLiteral("1"), QStringLiteral("0"))
                                     << QStringLiteral("ACK^R01 1 AA 1 0") << 1;
    QTest::newRow("no sample number") << sampleMessage(QStringLiteral("2"), QString())
                                      << QStringLiteral("ACK^R01 2 AE 2 101") << 0;
    QTest::newRow("neither P nor Q") << sampleMessage(
        QStringLiteral("3"), QStringLiteral("S3"), QStringLiteral("ORU^R01"), QStringLiteral("T"))
                                     << QStringLiteral("ACK^R01 3 AA 3 0") << 0;
    QTest::newRow("third type component")
        << sampleMessage(QStringLiteral("4"), QStringLiteral("S4"), QStringLiteral("ORU^R01^ORU_R01")) << QString()
        << 0;
    QTest::newRow("QC without file number")
        << qcMessage(QStringLiteral("5"), QStringLiteral("L1"), QString()) << QStringLiteral("ACK^R01 5 AE 5 101") << 0;
    // A run without its time could not be told from the file's other runs.
    QTest::newRow("QC without its time") << qcMessage(
        QStringLiteral("8"), QStringLiteral("L1"), QStringLiteral("2"), QString())
                                         << QStringLiteral("ACK^R01 8 AE 8 101") << 0;
    QTest::newRow("QC time unreadable") << qcMessage(
        QStringLiteral("9"), QStringLiteral("L1"), QStringLiteral("2"), QStringLiteral("2024-03-01"))
                                        << QStringLiteral("ACK^R01 9 AE 9 101") << 0;
    QTest::newRow("order query without sample number")
        << orderQueryMessage(QStringLiteral("6"), QString()) << QStringLiteral("ORR^O02 0 AE 6 101") << 0;
    QTest::newRow("unknown type") << frameOf(
        {header(QStringLiteral("QRY^Q02"), QStringLiteral("7"), QStringLiteral("P"))})
                                  << QString() << 0;
}

void TestLisLink::dispatchTable()
{
    QFETCH(QByteArray, message);
    QFETCH(QString, reply);
    QFETCH(int, queued);

    const std::unique_ptr<Peer> analyzer = connectAnalyzer();
    QVERIFY(analyzer);
    // A message that gets no reply shows by the next reply being the
    // follow-up's.
    analyzer->send(message + ackMessage(QStringLiteral("next"), QStringLiteral("AE")));
    analyzer->send(sampleMessage(QStringLiteral("after"), QStringLiteral("S9")));
    QTRY_VERIFY(!analyzer->messages().isEmpty()
        && replySummary(analyzer->messages().last()) == QStringLiteral("ACK^R01 after AA after 0"));

    QStringList replies;
    for (const QByteArray &got : analyzer->messages())
        replies << replySummary(got);
    replies.removeLast();
    QCOMPARE(replies, reply.isEmpty() ? QStringList() : QStringList {reply});
    QCOMPARE(hub()->takeSampleQueue().size(), queued + 1);
    QVERIFY(hub()->takeQcQueue().isEmpty());
}

void TestLisLink::framesWithoutTheirOwnHeader_data()
{
    QTest::addColumn<QByteArray>("frame");

    const QByteArray sample = sampleMessage(QStringLiteral("2"), QStringLiteral("S2"));
    QByteArray strayStart = sample;
    strayStart.insert(strayStart.indexOf("Zhang") + 2, kMllpStartBlock);
    QTest::newRow("empty frame") << mllpFrame(QByteArray());
    QTest::newRow("segments only") << frameOf(
        {QStringLiteral("PID|1||P2||Li"), QStringLiteral("OBR|1||S2|00001^Automated Count^99KTV")});
    QTest::newRow("cut at a stray start byte in a field") << strayStart;
}

void TestLisLink::framesWithoutTheirOwnHeader()
{
    QFETCH(QByteArray, frame);

    // Such a frame follows a good message, whose header it must not borrow.
    const std::unique_ptr<Peer> analyzer = connectAnalyzer();
    QVERIFY(analyzer);
    analyzer->send(sampleMessage(QStringLiteral("1"), QStringLiteral("S1")) + frame);
    QTRY_COMPARE(analyzer->count(), 2);
    QCOMPARE(replySummary(analyzer->messages().at(0)), QStringLiteral("ACK^R01 1 AA 1 0"));
    QCOMPARE(replySummary(analyzer->messages().at(1)), QStringLiteral("ACK^R01  AE  101"));
    const QList<SampleData> queued = hub()->takeSampleQueue();
    QCOMPARE(queued.size(), 1);
    QCOMPARE(queued.first().Info.SampleNo, QStringLiteral("S1"));
    QCOMPARE(hub()->receiveSpool()->pendingCount(), 1);
}

void TestLisLink::qcRunsQueuedByKind()
{
    const std::unique_ptr<Peer> analyzer = connectAnalyzer();
    QVERIFY(analyzer);
    analyzer->send(qcMessage(QStringLiteral("1"), QStringLiteral("L123"), QStringLiteral("3"))
        + qcMessage(QStringLiteral("2"), QStringLiteral("QC-XB"), QStringLiteral("1")));
    QTRY_COMPARE(analyzer->count(), 2);
    // The answer to a QC message keeps its "Q".
    QCOMPARE(segmentFields(analyzer->messages().at(0), QStringLiteral("MSH")).value(10), QStringLiteral("Q"));
    QCOMPARE(replySummary(analyzer->messages().at(1)), QStringLiteral("ACK^R01 2 AA 2 0"));

    const QList<QcResultData> runs = hub()->takeQcQueue();
    QCOMPARE(runs.size(), 2);
    QCOMPARE(runs.at(0).Info.FileNo, 3);
    QCOMPARE(runs.at(1).Info.LotNo, QStringLiteral("QC-XB"));
    QTRY_COMPARE(m_dataUpdates, (QList<int> {DATA_UPDATE_QC_LJ, DATA_UPDATE_QC_XB}));
}

void TestLisLink::resultOfAnotherDeviceIsRefused_data()
{
    QTest::addColumn<int>("deviceType"); // the setting
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("reason"); // MSA-3
    QTest::addColumn<QVariantList>("notice"); // kind, record, code, setting; empty: none

    const QByteArray sample = sampleMessage(QStringLiteral("d1"), QStringLiteral("S-77"));
    const QByteArray qc = qcMessage(QStringLiteral("d1"), QStringLiteral("L123"), QStringLiteral("4"));
    QTest::newRow("five-part sample, RV-27")
        << int(DEVICE_MODEL_RV27) << withDeviceCode(sample, 5) << QStringLiteral("ACK^R01 d1 AE d1 103")
        << QStringLiteral("Device type does not match: received RV-64Z, configured RV-27")
        << QVariantList {int(DATA_UPDATE_SAMPLES), QStringLiteral("S-77"), 5, int(DEVICE_MODEL_RV27)};
    QTest::newRow("three-part sample, RV-64Z")
        << int(DEVICE_MODEL_RV64Z) << withDeviceCode(sample, 3) << QStringLiteral("ACK^R01 d1 AE d1 103")
        << QStringLiteral("Device type does not match: received RV-27, configured RV-64Z")
        << QVariantList {int(DATA_UPDATE_SAMPLES), QStringLiteral("S-77"), 3, int(DEVICE_MODEL_RV64Z)};
    QTest::newRow("five-part QC run, RV-27")
        << int(DEVICE_MODEL_RV27) << withDeviceCode(qc, 5) << QStringLiteral("ACK^R01 d1 AE d1 103")
        << QStringLiteral("Device type does not match: received RV-64Z, configured RV-27")
        << QVariantList {int(DATA_UPDATE_QC_LJ), QStringLiteral("4"), 5, int(DEVICE_MODEL_RV27)};
    QTest::newRow("three-part sample, RV-27")
        << int(DEVICE_MODEL_RV27) << withDeviceCode(sample, 3) << QStringLiteral("ACK^R01 d1 AA d1 0")
        << QStringLiteral("Message Accepted") << QVariantList();
    // A result that carries no device type is not told of a type it never
    // carried.
    QTest::newRow("sample with an empty device type, RV-64Z")
        << int(DEVICE_MODEL_RV64Z) << withDeviceType(sample, QString()) << QStringLiteral("ACK^R01 d1 AE d1 103")
        << QStringLiteral("Device type is missing: configured RV-64Z")
        << QVariantList {int(DATA_UPDATE_SAMPLES), QStringLiteral("S-77"), -1, int(DEVICE_MODEL_RV64Z)};
    QTest::newRow("QC run with an unreadable device type, RV-64Z")
        << int(DEVICE_MODEL_RV64Z) << withDeviceType(qc, QStringLiteral("five"))
        << QStringLiteral("ACK^R01 d1 AE d1 103") << QStringLiteral("Device type is missing: configured RV-64Z")
        << QVariantList {int(DATA_UPDATE_QC_LJ), QStringLiteral("4"), -1, int(DEVICE_MODEL_RV64Z)};
    QTest::newRow("sample without the device-type row, RV-64Z")
        << int(DEVICE_MODEL_RV64Z) << sample << QStringLiteral("ACK^R01 d1 AE d1 103")
        << QStringLiteral("Device type is missing: configured RV-64Z")
        << QVariantList {int(DATA_UPDATE_SAMPLES), QStringLiteral("S-77"), -1, int(DEVICE_MODEL_RV64Z)};
    QTest::newRow("sample with an empty device type, RV-27")
        << int(DEVICE_MODEL_RV27) << withDeviceType(sample, QString()) << QStringLiteral("ACK^R01 d1 AA d1 0")
        << QStringLiteral("Message Accepted") << QVariantList();
}

void TestLisLink::resultOfAnotherDeviceIsRefused()
{
    QFETCH(int, deviceType);
    QFETCH(QByteArray, message);
    QFETCH(QString, reply);
    QFETCH(QString, reason);
    QFETCH(QVariantList, notice);

    AuxiSettingInfo aux = hub()->settings()->auxiSetting();
    aux.DeviceType = deviceType;
    QVERIFY(hub()->settings()->setAuxiSetting(aux));
    QList<QVariantList> notices;
    QObject scope; // ends the connection before the list goes
    connect(hub(), &SingletonManager::sig_sendErrorMsg, &scope,
        [&notices](int kind, const QString &recordNo, int code, int type) {
            notices << QVariantList {kind, recordNo, code, type};
        });

    checkOneAnswer(message, reply, reason);
    if (QTest::currentTestFailed())
        return;
    QTRY_COMPARE(notices, notice.isEmpty() ? QList<QVariantList>() : QList<QVariantList> {notice});

    // A refused result is neither queued nor kept in the spool.
    const bool taken = notice.isEmpty();
    QCOMPARE(hub()->takeSampleQueue().size() + hub()->takeQcQueue().size(), taken ? 1 : 0);
    QCOMPARE(hub()->receiveSpool()->pendingCount(), taken ? 1 : 0);
    qint64 spooled = 0;
    for (const QFileInfo &file : QDir(ReceiveSpool::folder()).entryInfoList(QDir::Files))
        spooled += file.size();
    QCOMPARE(spooled > 0, taken);
}

void TestLisLink::ljRunWithoutRoomIsRefused_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("reason"); // MSA-3
    QTest::addColumn<QVariantList>("notice"); // file number, full; empty: none

    // File 1 holds a run less than its capacity, file 2 its capacity, the
    // run of 2024-01-01 00:05 among them.
    QTest::newRow("no file of that number")
        << qcMessage(QStringLiteral("q1"), QStringLiteral("L9"), QStringLiteral("99"))
        << QStringLiteral("ACK^R01 q1 AE q1 204") << QStringLiteral("No QC file with the number 99")
        << QVariantList {99, false};
    QTest::newRow("file full") << qcMessage(QStringLiteral("q1"), QStringLiteral("L2"), QStringLiteral("2"))
                               << QStringLiteral("ACK^R01 q1 AE q1 207")
                               << QStringLiteral("QC file 2 already holds 500 results") << QVariantList {2, true};
    QTest::newRow("file with room for one more")
        << qcMessage(QStringLiteral("q1"), QStringLiteral("L1"), QStringLiteral("1"))
        << QStringLiteral("ACK^R01 q1 AA q1 0") << QStringLiteral("Message Accepted") << QVariantList();
    // Sent again after it was stored: the intake passes it over.
    QTest::newRow("full file, the run stored before")
        << qcMessage(QStringLiteral("q1"), QStringLiteral("L2"), QStringLiteral("2"), QStringLiteral("20240101000500"))
        << QStringLiteral("ACK^R01 q1 AA q1 0") << QStringLiteral("Message Accepted") << QVariantList();
    QTest::newRow("X-B run") << qcMessage(QStringLiteral("q1"), QStringLiteral("QC-XB"), QStringLiteral("99"))
                             << QStringLiteral("ACK^R01 q1 AA q1 0") << QStringLiteral("Message Accepted")
                             << QVariantList();
}

void TestLisLink::ljRunWithoutRoomIsRefused()
{
    QFETCH(QByteArray, message);
    QFETCH(QString, reply);
    QFETCH(QString, reason);
    QFETCH(QVariantList, notice);

    QVERIFY(fillLjFile(1, LJ_RUN_CAPACITY - 1));
    QVERIFY(fillLjFile(2, LJ_RUN_CAPACITY));
    QList<QVariantList> notices;
    QObject scope; // ends the connection before the list goes
    connect(hub(), &SingletonManager::sig_ljRunRefused, &scope, [&notices](int fileNo, bool full) {
        notices << QVariantList {fileNo, full};
    });

    checkOneAnswer(message, reply, reason);
    if (QTest::currentTestFailed())
        return;
    QTRY_COMPARE(notices, notice.isEmpty() ? QList<QVariantList>() : QList<QVariantList> {notice});

    // A refused run is neither queued nor kept in the spool.
    const bool taken = notice.isEmpty();
    QCOMPARE(hub()->takeQcQueue().size(), taken ? 1 : 0);
    QCOMPARE(hub()->receiveSpool()->pendingCount(), taken ? 1 : 0);
}

void TestLisLink::answersWaitForTheSpoolSync()
{
    // Each sync notes how many answers were logged (each right after it was
    // written) by then; the answers of a pass follow its one sync.
    QList<int> answersAtSync;
    ReceiveSpool::setBeforeSyncForTests([&answersAtSync] {
        answersAtSync << countEntries(loggedEntries(), "ACK^R01");
        return true;
    });
    auto unhook = qScopeGuard([] { ReceiveSpool::setBeforeSyncForTests({}); });

    // A burst read in one pass: one sync before any of its answers.
    {
        LisClient client;
        QVERIFY(client.receive(sampleMessage(QStringLiteral("b1"), QStringLiteral("S1"))
            + sampleMessage(QStringLiteral("b2"), QString())
            + qcMessage(QStringLiteral("b3"), QStringLiteral("L1"), QStringLiteral("2"))
            + sampleMessage(QStringLiteral("b4"), QStringLiteral("S4"))));
    }
    QCOMPARE(answersAtSync, QList<int> {0});
    QStringList answers;
    for (const QByteArray &entry : loggedEntries()) {
        if (entry.contains("ACK^R01"))
            answers << replySummary(entry.mid(1)); // logged with its start block
    }
    QCOMPARE(answers,
        (QStringList {QStringLiteral("ACK^R01 b1 AA b1 0"), QStringLiteral("ACK^R01 b2 AE b2 101"),
            QStringLiteral("ACK^R01 b3 AA b3 0"), QStringLiteral("ACK^R01 b4 AA b4 0")}));
    QCOMPARE(hub()->takeSampleQueue().size(), 2);
    QCOMPARE(hub()->takeQcQueue().size(), 1);

    // One at a time over the link: a sync before each answer; a message
    // that keeps nothing needs none.
    answersAtSync.clear();
    const std::unique_ptr<Peer> analyzer = connectAnalyzer();
    QVERIFY(analyzer);
    for (int i = 1; i <= 3; ++i) {
        analyzer->send(sampleMessage(QStringLiteral("t%1").arg(i), QStringLiteral("T%1").arg(i)));
        QTRY_COMPARE(analyzer->count(), 2 * i - 1);
        analyzer->send(sampleMessage(QStringLiteral("n%1").arg(i), QString()));
        QTRY_COMPARE(analyzer->count(), 2 * i);
    }
    QCOMPARE(answersAtSync, (QList<int> {4, 6, 8}));
}

void TestLisLink::failedSyncIsAnsweredAe207()
{
    bool failSync = true;
    ReceiveSpool::setBeforeSyncForTests([&failSync] { return !failSync; });
    auto unhook = qScopeGuard([] { ReceiveSpool::setBeforeSyncForTests({}); });
    // The run's file has room for one run more.
    QVERIFY(fillLjFile(2, LJ_RUN_CAPACITY - 1));

    const std::unique_ptr<Peer> analyzer = connectAnalyzer();
    QVERIFY(analyzer);
    analyzer->send(sampleMessage(QStringLiteral("f1"), QStringLiteral("S1"))
        + qcMessage(QStringLiteral("f2"), QStringLiteral("L1"), QStringLiteral("2")));
    QTRY_COMPARE(analyzer->count(), 2);
    QCOMPARE(replySummary(analyzer->messages().at(0)), QStringLiteral("ACK^R01 f1 AE f1 207"));
    QCOMPARE(replySummary(analyzer->messages().at(1)), QStringLiteral("ACK^R01 f2 AE f2 207"));
    // Nothing of them is kept: not queued, not pending, cut off the file.
    QVERIFY(hub()->takeSampleQueue().isEmpty());
    QVERIFY(hub()->takeQcQueue().isEmpty());
    QCOMPARE(hub()->receiveSpool()->pendingCount(), 0);
    QCOMPARE(QFileInfo(ReceiveSpool::folder() + QStringLiteral("receive-1.spool")).size(), 0);

    // Sent again once the sync works, it is kept; the refused run's place
    // goes to the next run of its file.
    failSync = false;
    analyzer->send(sampleMessage(QStringLiteral("f1"), QStringLiteral("S1"))
        + qcMessage(QStringLiteral("f3"), QStringLiteral("L1"), QStringLiteral("2"), QStringLiteral("20240301094005")));
    QTRY_COMPARE(analyzer->count(), 4);
    QCOMPARE(replySummary(analyzer->messages().at(2)), QStringLiteral("ACK^R01 f1 AA f1 0"));
    QCOMPARE(replySummary(analyzer->messages().at(3)), QStringLiteral("ACK^R01 f3 AA f3 0"));
    QCOMPARE(hub()->takeSampleQueue().size(), 1);
    QCOMPARE(hub()->takeQcQueue().size(), 1);
    QCOMPARE(hub()->receiveSpool()->pendingCount(), 2);
    ReceiveSpool reread;
    QCOMPARE(reread.readAll().size(), 2);
}

void TestLisLink::acknowledgementCodeForwarded()
{
    const std::unique_ptr<Peer> analyzer = connectAnalyzer();
    QVERIFY(analyzer);
    // A second MSA without MSA-6 repeats the code before; an
    // acknowledgement is never answered.
    analyzer->send(frameOf({header(QStringLiteral("ACK^R01"), QStringLiteral("1"), QStringLiteral("P")),
                       QStringLiteral("MSA|AE|1|Required Field Missing|||101")})
        + frameOf(
            {header(QStringLiteral("ACK^R01"), QStringLiteral("2"), QStringLiteral("P")), QStringLiteral("MSA|AA|2")})
        + frameOf({header(QStringLiteral("ACK^R01"), QStringLiteral("3"), QStringLiteral("P")),
            QStringLiteral("MSA|AA|3||||x")}));
    QTRY_COMPARE(m_ackCodes, (QList<int> {101, 101, 0}));
    QCOMPARE(analyzer->count(), 0);
}

void TestLisLink::orderQuery_data()
{
    QTest::addColumn<QString>("sampleNo");
    QTest::addColumn<bool>("failLookUp");
    QTest::addColumn<QString>("msa");
    QTest::addColumn<QString>("pid");
    QTest::addColumn<QString>("storedPatientNo"); // kept by the hub

    QTest::newRow("stored twice: newest")
        << QStringLiteral("A1") << false << QStringLiteral("MSA|AA|q7|Message Accepted|||0")
        << QStringLiteral("PID|1||P-new||Newer||19800517000000|Male") << QStringLiteral("P-new");
    QTest::newRow("not stored") << QStringLiteral("B2") << false << QStringLiteral("MSA|AA|q7|Message Accepted|||0")
                                << QStringLiteral("PID|1|||||||") << QString();
    QTest::newRow("look-up fails") << QStringLiteral("A1") << true
                                   << QStringLiteral("MSA|AE|q7|Table Value Not Found|||103") << QString() << QString();
}

void TestLisLink::orderQuery()
{
    QFETCH(QString, sampleNo);
    QFETCH(bool, failLookUp);
    QFETCH(QString, msa);
    QFETCH(QString, pid);
    QFETCH(QString, storedPatientNo);

    SampleTable table(Manager_DataBase::getDatabase(0));
    const QDateTime day(QDate(2024, 3, 1), QTime(9, 0));
    for (int i = 0; i < 2; ++i) {
        SampleInfo info;
        info.SampleNo = QStringLiteral("A1");
        info.PatientNo = i == 0 ? QStringLiteral("P-new") : QStringLiteral("P-old");
        info.Name = i == 0 ? QStringLiteral("Newer") : QStringLiteral("Older");
        info.Gender = QStringLiteral("Male");
        info.BirthDay = QDate(1980, 5, 17);
        info.OperateTime = day.addSecs(i == 0 ? 3600 : 0);
        QVERIFY(table.insert(info));
    }
    if (failLookUp)
        QVERIFY(Manager_DataBase::exec(QStringLiteral("DROP TABLE E_Sample"), Manager_DataBase::getDatabase(0)));

    const std::unique_ptr<Peer> analyzer = connectAnalyzer();
    QVERIFY(analyzer);
    analyzer->send(orderQueryMessage(QStringLiteral("q7"), sampleNo));
    QTRY_COMPARE(analyzer->count(), 1);
    const QByteArray answer = analyzer->messages().first();
    QCOMPARE(segmentFields(answer, QStringLiteral("MSH")).value(8), QStringLiteral("ORR^O02"));
    QCOMPARE(segmentFields(answer, QStringLiteral("MSA")).join(QLatin1Char('|')), msa);
    QCOMPARE(segmentFields(answer, QStringLiteral("PID")).join(QLatin1Char('|')), pid);
    QCOMPARE(hub()->orderSampleInfo().PatientNo, storedPatientNo);
    // The query and its answer are in the log.
    QTRY_COMPARE(loggedEntries().size(), 2);
}

void TestLisLink::orderAnswersKeepTheirOwnQuery()
{
    SampleTable table(Manager_DataBase::getDatabase(0));
    for (const QString &no : {QStringLiteral("A1"), QStringLiteral("B2")}) {
        SampleInfo info;
        info.SampleNo = no;
        info.Name = QStringLiteral("Patient ") + no;
        QVERIFY(table.insert(info));
    }
    const std::unique_ptr<Peer> analyzer = connectAnalyzer();
    QVERIFY(analyzer);
    // Both queries are read before the first look-up runs.
    analyzer->send(orderQueryMessage(QStringLiteral("q1"), QStringLiteral("A1"))
        + orderQueryMessage(QStringLiteral("q2"), QStringLiteral("B2")));
    QTRY_COMPARE(analyzer->count(), 2);
    QStringList answers;
    for (const QByteArray &answer : analyzer->messages()) {
        answers << segmentFields(answer, QStringLiteral("MSA")).value(2) + QLatin1Char(' ')
                + segmentFields(answer, QStringLiteral("PID")).value(5);
    }
    QCOMPARE(answers, (QStringList {QStringLiteral("q1 Patient A1"), QStringLiteral("q2 Patient B2")}));
}

void TestLisLink::reconnectsAfterPeerCloses()
{
    std::unique_ptr<Peer> analyzer = connectAnalyzer();
    QVERIFY(analyzer);
    monitor()->startReconnectTimer(100);
    analyzer.reset();
    QTRY_VERIFY(!monitor()->isConnected());
    // The reconnect tick runs on this thread: wait without blocking it.
    QTRY_VERIFY(m_analyzer->hasPendingConnections());
    analyzer = std::make_unique<Peer>(m_analyzer->nextPendingConnection());
    QTRY_VERIFY(monitor()->isConnected());
    // While connected the ticks leave the link alone.
    QTest::qWait(300);
    QVERIFY(!m_analyzer->hasPendingConnections());
    analyzer->send(sampleMessage(QStringLiteral("1"), QStringLiteral("S1")));
    QTRY_COMPARE(analyzer->count(), 1);
}

void TestLisLink::addressChangeReconnectsAtOnce()
{
    QList<QString> outboundStates;
    QObject scope; // ends the connection before the list goes
    connect(hub(), &SingletonManager::sig_connectStateUpdate, &scope, [&outboundStates](int side, const QString &ip) {
        if (side == LINK_SIDE_OUTBOUND)
            outboundStates << ip;
    });
    const std::unique_ptr<Peer> first = connectAnalyzer();
    QVERIFY(first);
    QSignalSpy closed(first->socket(), &QTcpSocket::disconnected);

    QTcpServer other;
    QVERIFY(other.listen(QHostAddress::LocalHost, 0));
    monitor()->reconnectToServer(QStringLiteral("127.0.0.1"), other.serverPort());
    QVERIFY(other.waitForNewConnection(5000));
    const Peer second(other.nextPendingConnection());
    QTRY_COMPARE(closed.size(), 1);
    QTRY_COMPARE(outboundStates.last(), QStringLiteral("127.0.0.1"));
    QVERIFY(outboundStates.contains(QString()));
}

void TestLisLink::failedAttemptShowsNotConnected()
{
    QTcpServer probe; // a port nobody listens on
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    probe.close();

    QList<QString> outboundStates;
    QObject scope; // ends the connection before the list goes
    connect(hub(), &SingletonManager::sig_connectStateUpdate, &scope, [&outboundStates](int side, const QString &ip) {
        if (side == LINK_SIDE_OUTBOUND)
            outboundStates << ip;
    });
    monitor()->reconnectToServer(QStringLiteral("127.0.0.1"), port);
    QTRY_VERIFY(!outboundStates.isEmpty());
    QCOMPARE(outboundStates.last(), QString());
    QVERIFY(!monitor()->isConnected());

    // The next attempt, to a peer that listens, succeeds.
    const std::unique_ptr<Peer> analyzer = connectAnalyzer();
    QVERIFY(analyzer);
}

// ---- The server for the LIS ----

void TestLisLink::handOverWithoutLisFails()
{
    QVERIFY(!monitor()->sendSamples(samplesToSend(1)));
    QVERIFY(!monitor()->sendQcData({QcResultData()}));
    QTest::qWait(50);
    QVERIFY(loggedEntries().isEmpty());
}

void TestLisLink::sendWithoutAcknowledgement()
{
    const std::unique_ptr<Peer> lis = connectLis();
    QVERIFY(lis);
    QVERIFY(monitor()->sendSamples(samplesToSend(5)));
    QTRY_COMPARE(lis->count(), 5);
    for (int i = 0; i < 5; ++i) {
        const QStringList obr = segmentFields(lis->messages().at(i), QStringLiteral("OBR"));
        QCOMPARE(obr.value(3), QStringLiteral("S%1").arg(i + 1));
        QCOMPARE(segmentFields(lis->messages().at(i), QStringLiteral("PID")).value(1), QStringLiteral("1"));
    }
    QTRY_COMPARE(countEntries(loggedEntries(), "ORU^R01"), 5);
    QVERIFY(m_timeOuts.isEmpty());
}

void TestLisLink::sendWaitsForEachAcknowledgement()
{
    setAck(true, 5);
    const std::unique_ptr<Peer> lis = connectLis();
    QVERIFY(lis);
    lis->setAutoAck(true);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(monitor()->sendSamples(samplesToSend(5)));
    QTRY_COMPARE(lis->count(), 5);
    QTRY_COMPARE(countEntries(loggedEntries(), "ORU^R01"), 5);
    // Every message was acknowledged well within its time-out.
    QVERIFY(clock.elapsed() < 5000);
    QVERIFY(m_timeOuts.isEmpty());
    QCOMPARE(countEntries(loggedEntries(), "Failed! Time out!"), 0);
    // The control ids run on across the batch.
    QCOMPARE(segmentFields(lis->messages().at(4), QStringLiteral("MSH")).value(9),
        QString::number(segmentFields(lis->messages().at(0), QStringLiteral("MSH")).value(9).toInt() + 4));
}

void TestLisLink::silentPeerTimesOutOncePerBatch()
{
    setAck(true, 1);
    const std::unique_ptr<Peer> lis = connectLis();
    QVERIFY(lis);
    QVERIFY(monitor()->sendSamples(samplesToSend(5)));
    // The first message waits its full second, the others follow at once.
    QTest::qWait(300);
    QCOMPARE(lis->count(), 1);
    QTRY_COMPARE(lis->count(), 5);
    QTRY_COMPARE(countEntries(loggedEntries(), "ORU^R01"), 5);
    QTRY_COMPARE(m_timeOuts, QStringList {QStringLiteral("127.0.0.1")});

    // The time-out entry comes just before the message it belongs to.
    const QList<QByteArray> log = loggedEntries();
    QCOMPARE(log.at(0), QByteArray("127.0.0.1 Failed! Time out!"));
    QVERIFY(log.at(1).contains("S1"));

    // A new batch waits again.
    QVERIFY(monitor()->sendSamples(samplesToSend(1)));
    QTRY_COMPARE(lis->count(), 6);
    QTRY_COMPARE(m_timeOuts.size(), 2);
}

void TestLisLink::lisDisconnectingMidBatch()
{
    setAck(true, 30);
    std::unique_ptr<Peer> lis = connectLis();
    QVERIFY(lis);
    QVERIFY(monitor()->sendSamples(samplesToSend(5)));
    QTRY_COMPARE(lis->count(), 1);
    // The job waits for an acknowledgement that never comes: the client
    // goes away under it.
    m_serverStates.clear();
    lis.reset();
    QTRY_COMPARE(m_serverStates, QStringList {QString()});
    QTRY_VERIFY(!monitor()->sendSamples(samplesToSend(1)));
    QVERIFY(m_timeOuts.isEmpty());

    // The server goes on accepting.
    const std::unique_ptr<Peer> next = connectLis();
    QVERIFY(next);
    setAck(false, 1);
    QVERIFY(monitor()->sendSamples(samplesToSend(2)));
    QTRY_COMPARE(next->count(), 2);
}

void TestLisLink::marksFollowTheOutcome_data()
{
    QTest::addColumn<bool>("ack");
    QTest::addColumn<bool>("markedBefore");
    QTest::addColumn<QStringList>("answers"); // to the first of five messages; "AA" to the rest
    QTest::addColumn<QStringList>("untaken");
    QTest::addColumn<int>("timeOuts");

    const QStringList none;
    QTest::newRow("disconnect mid-batch")
        << true << false << QStringList {"AA", "AA", "close"} << QStringList {"S3", "S4", "S5"} << 0;
    QTest::newRow("AE") << true << false << QStringList {"AA", "AE"} << QStringList {"S2"} << 0;
    QTest::newRow("AR") << true << false << QStringList {"AA", "AA", "AA", "AR"} << QStringList {"S4"} << 0;
    // A mark an earlier send left goes when this send is not taken.
    QTest::newRow("AE, marked before") << true << true << QStringList {"AA", "AE"} << QStringList {"S2"} << 0;
    // The rest of a timed-out batch is sent without waiting; its "AA"s
    // still count.
    QTest::newRow("time-out") << true << false << QStringList {"AA", ""} << QStringList {"S2"} << 1;
    QTest::newRow("late AA of the message before")
        << true << false << QStringList {"AA", "stale"} << QStringList {"S2"} << 1;
    QTest::newRow("late AA after the time-out")
        << true << false << QStringList {"", "stale"} << QStringList {"S1", "S2"} << 1;
    QTest::newRow("all acknowledged") << true << false << none << none << 0;
    QTest::newRow("no acknowledgement mode: written is taken")
        << false << false << QStringList {"", "AE", "AR"} << none << 0;
    // The job pauses after handing the first message over; meanwhile the
    // LIS closes, and the rest is never written.
    QTest::newRow("no acknowledgement mode: closed before written")
        << false << true << QStringList {"close"} << QStringList {"S2", "S3", "S4", "S5"} << 0;
}

void TestLisLink::marksFollowTheOutcome()
{
    QFETCH(bool, ack);
    QFETCH(bool, markedBefore);
    QFETCH(QStringList, answers);
    QFETCH(QStringList, untaken);
    QFETCH(int, timeOuts);

    setAck(ack, 1);
    if (!ack && answers.value(0) == QLatin1String("close"))
        LisClient::setBeforeAckWaitForTests([] { QThread::msleep(1000); });
    const auto noPause = qScopeGuard([] { LisClient::setBeforeAckWaitForTests({}); });
    const QList<SampleData> samples = storedSamples(5, markedBefore);
    QCOMPARE(samples.size(), 5);
    const std::unique_ptr<Peer> lis = connectLis();
    QVERIFY(lis);
    lis->setAutoAck(true);
    lis->setAnswers(answers);
    QVERIFY(monitor()->sendSamples(samples));

    // The marks are written before the send is reported.
    QTRY_COMPARE_WITH_TIMEOUT(m_reports.size(), 1, 10000);
    QCOMPARE(notCommunicated(), untaken);
    QCOMPARE(m_reports.first().Untaken, untaken.size());
    QCOMPARE(m_reports.first().UntakenNos, untaken);
    QCOMPARE(m_reports.first().Total, 5);
    // Nothing changes once the batch has ended.
    QTest::qWait(300);
    QCOMPARE(notCommunicated(), untaken);
    QCOMPARE(m_timeOuts.size(), timeOuts);
    QCOMPARE(m_reports.first().TimedOut.size(), timeOuts);
}

void TestLisLink::takenWhenAnyLisTookIt()
{
    setAck(true, 30);
    const QList<SampleData> samples = storedSamples(3, false);
    QCOMPARE(samples.size(), 3);
    const std::unique_ptr<Peer> first = connectLis();
    std::unique_ptr<Peer> second = connectLis();
    QVERIFY(first && second);
    first->setAnswers({"AE", "AR", "AA"});
    // The second keeps the last one waiting for its answer.
    second->setAnswers({"AA", "AE", ""});
    QVERIFY(monitor()->sendSamples(samples));
    // Marked as soon as one LIS took it, while the other still waits.
    QTRY_COMPARE_WITH_TIMEOUT(notCommunicated(), QStringList {"S2"}, 10000);
    QCOMPARE(second->count(), 3);
    QVERIFY(m_reports.isEmpty());

    second.reset();
    QTRY_COMPARE_WITH_TIMEOUT(m_reports.size(), 1, 10000);
    QCOMPARE(notCommunicated(), QStringList {"S2"});
    QCOMPARE(m_reports.first().UntakenNos, QStringList {"S2"});
    QVERIFY(m_timeOuts.isEmpty());
}

void TestLisLink::latestSendDecidesTheMark_data()
{
    QTest::addColumn<QStringList>("first"); // the first LIS's answers to the two sends
    QTest::addColumn<QStringList>("second"); // the second LIS's; none without one
    QTest::addColumn<bool>("marked");

    QTest::newRow("one LIS: refused, then taken") << QStringList {"AE", "AA"} << QStringList() << true;
    QTest::newRow("one LIS: taken, then refused") << QStringList {"AA", "AE"} << QStringList() << false;
    // The second LIS decides the first send only after the first LIS took
    // the second send: the older outcome comes last.
    QTest::newRow("two LIS: the older outcome comes last")
        << QStringList {"AE", "AA"} << QStringList {"", "AE"} << true;
}

void TestLisLink::latestSendDecidesTheMark()
{
    QFETCH(QStringList, first);
    QFETCH(QStringList, second);
    QFETCH(bool, marked);

    setAck(true, 1);
    const QList<SampleData> samples = storedSamples(1, false);
    QCOMPARE(samples.size(), 1);
    std::vector<std::unique_ptr<Peer>> peers;
    for (const QStringList &answers : {first, second}) {
        if (answers.isEmpty())
            continue;
        peers.push_back(connectLis());
        QVERIFY(peers.back());
        peers.back()->setAnswers(answers);
    }
    // The same sample, sent twice before the first send has ended.
    QVERIFY(monitor()->sendSamples(samples));
    QVERIFY(monitor()->sendSamples(samples));
    QTRY_COMPARE_WITH_TIMEOUT(m_reports.size(), 2, 10000);
    QCOMPARE(notCommunicated(), marked ? QStringList() : QStringList {"S1"});
    // The older send names no sample: the later one decided it.
    QCOMPARE(m_reports.at(0).Untaken + m_reports.at(1).Untaken, marked ? 0 : 1);
}

void TestLisLink::everyLisGetsTheList()
{
    const std::unique_ptr<Peer> first = connectLis();
    const std::unique_ptr<Peer> second = connectLis();
    QVERIFY(first && second);
    QVERIFY(monitor()->sendSamples(samplesToSend(3)));
    QVERIFY(monitor()->sendQcData({QcResultData()}));
    QTRY_COMPARE(first->count(), 4);
    QTRY_COMPARE(second->count(), 4);
    QCOMPARE(segmentFields(second->messages().at(3), QStringLiteral("MSH")).value(10), QStringLiteral("Q"));
    QCOMPARE(first->socket()->state(), QAbstractSocket::ConnectedState);
}

void TestLisLink::statusFollowsTheLastLis()
{
    std::unique_ptr<Peer> first = connectLis();
    std::unique_ptr<Peer> second = connectLis();
    QVERIFY(first && second);
    QCOMPARE(m_serverStates, (QStringList {QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.1")}));

    // One of two goes: the server side stays shown connected.
    first.reset();
    QTRY_COMPARE(m_serverStates.size(), 3);
    QCOMPARE(m_serverStates.last(), QStringLiteral("127.0.0.1"));
    QVERIFY(monitor()->sendSamples(samplesToSend(1)));
    QTRY_COMPARE(second->count(), 1);

    second.reset();
    QTRY_COMPARE(m_serverStates.size(), 4);
    QCOMPARE(m_serverStates.last(), QString());
}

void TestLisLink::restartDropsOldConnections()
{
    const std::unique_ptr<Peer> old = connectLis();
    QVERIFY(old);
    const quint16 oldPort = monitor()->serverListeningPort();
    QSignalSpy closed(old->socket(), &QTcpSocket::disconnected);

    QTcpServer probe; // a free port for the restart
    QVERIFY(probe.listen(QHostAddress::Any, 0));
    const quint16 newPort = probe.serverPort();
    probe.close();

    m_serverStates.clear();
    QVERIFY(monitor()->restartServer(newPort));
    QTRY_COMPARE(monitor()->serverListeningPort(), newPort);
    QTRY_COMPARE(closed.size(), 1);
    QCOMPARE(m_serverStates.value(0), QString());
    QVERIFY(!monitor()->sendSamples(samplesToSend(1)));

    QTcpSocket stale;
    stale.connectToHost(QHostAddress::LocalHost, oldPort);
    QVERIFY(!stale.waitForConnected(1000));
    const std::unique_ptr<Peer> fresh = connectLis();
    QVERIFY(fresh);
    QVERIFY(monitor()->sendSamples(samplesToSend(1)));
    QTRY_COMPARE(fresh->count(), 1);
}

void TestLisLink::resultFromLisIsRejected()
{
    const std::unique_ptr<Peer> lis = connectLis();
    QVERIFY(lis);
    lis->send(sampleMessage(QStringLiteral("r1"), QStringLiteral("S1"))
        + qcMessage(QStringLiteral("r2"), QStringLiteral("L1"), QStringLiteral("2")));
    QTRY_COMPARE(lis->count(), 2);
    QCOMPARE(replySummary(lis->messages().at(0)), QStringLiteral("ACK^R01 r1 AR r1 200"));
    QCOMPARE(segmentFields(lis->messages().at(0), QStringLiteral("MSA")).value(3),
        QStringLiteral("Unsupported Message Type"));
    QCOMPARE(replySummary(lis->messages().at(1)), QStringLiteral("ACK^R01 r2 AR r2 200"));
    QVERIFY(hub()->takeSampleQueue().isEmpty());
    QVERIFY(hub()->takeQcQueue().isEmpty());
    QVERIFY(m_dataUpdates.isEmpty());
    // Both were logged with their answers.
    QCOMPARE(countEntries(loggedEntries(), "ORU^R01"), 2);
}

void TestLisLink::orderQueryFromLisIsNotAnswered()
{
    // Order queries are answered on the analyzer link only: on a LIS
    // connection neither form of ORR^O02 goes out, the error form included.
    const std::unique_ptr<Peer> lis = connectLis();
    QVERIFY(lis);
    lis->send(orderQueryMessage(QStringLiteral("o1"), QString())
        + orderQueryMessage(QStringLiteral("o2"), QStringLiteral("S1"))
        + sampleMessage(QStringLiteral("r1"), QStringLiteral("S1")));
    QTRY_VERIFY(
        !lis->messages().isEmpty() && replySummary(lis->messages().last()) == QStringLiteral("ACK^R01 r1 AR r1 200"));
    QCOMPARE(lis->count(), 1);
    QCOMPARE(countEntries(loggedEntries(), "ORM^O01"), 2);
}

// ---- A port that anyone on the network reaches ----

void TestLisLink::fullServerDropsTheLongestIdle()
{
    std::vector<std::unique_ptr<Peer>> peers;
    for (int i = 0; i < TcpServer::kMaxConnections; ++i) {
        peers.push_back(connectLis());
        QVERIFY(peers.back());
    }
    // The first has sent a message since: the second is idle longest.
    const int before = loggedEntries().size();
    peers.front()->send(ackMessage(QStringLiteral("a1"), QStringLiteral("AA")));
    QTRY_COMPARE(loggedEntries().size(), before + 1);

    // One more takes the place of the one idle longest; the others stay.
    const std::unique_ptr<Peer> extra = connectLis();
    QVERIFY(extra);
    QTRY_COMPARE(peers.at(1)->socket()->state(), QAbstractSocket::UnconnectedState);
    QTRY_COMPARE(monitor()->server()->clientCount(), TcpServer::kMaxConnections);
    QVERIFY(monitor()->sendSamples(samplesToSend(1)));
    QTRY_COMPARE(extra->count(), 1);
    for (size_t i = 0; i < peers.size(); ++i) {
        if (i != 1)
            QTRY_COMPARE(peers.at(i)->count(), 1);
    }
    QCOMPARE(peers.front()->socket()->state(), QAbstractSocket::ConnectedState);
    QCOMPARE(peers.at(1)->count(), 0);
}

void TestLisLink::fullServerKeepsAProvenLis_data()
{
    QTest::addColumn<bool>("peersSendAMessage");
    QTest::newRow("silent peers") << false;
    // A message of its own proves nothing: only an acknowledgement of a
    // result the station sent does.
    QTest::newRow("each peer sends a message") << true;
}

void TestLisLink::fullServerKeepsAProvenLis()
{
    QFETCH(bool, peersSendAMessage);

    // A LIS that took a result and acknowledged it, then waits quietly: it
    // is idle longer than every connection after it.
    setAck(true, 5);
    const std::unique_ptr<Peer> lis = connectLis();
    QVERIFY(lis);
    lis->setAutoAck(true);
    QVERIFY(monitor()->sendSamples(samplesToSend(1)));
    QTRY_COMPARE(countEntries(loggedEntries(), "ACK^R01"), 1);
    QTest::qWait(20);

    // Other peers fill the port and flood on.
    std::vector<std::unique_ptr<Peer>> peers;
    for (int i = 0; i < TcpServer::kMaxConnections + 1; ++i) {
        peers.push_back(connectLis());
        QVERIFY(peers.back());
        if (peersSendAMessage) {
            peers.back()->send(sampleMessage(QStringLiteral("p%1").arg(i), QStringLiteral("S%1").arg(i)));
            QTRY_COMPARE(peers.back()->count(), 1);
        }
    }
    QTRY_COMPARE(monitor()->server()->clientCount(), TcpServer::kMaxConnections);
    QCOMPARE(lis->socket()->state(), QAbstractSocket::ConnectedState);
    // The two peers idle longest gave their places up; the newest has one.
    QTRY_COMPARE(peers.at(0)->socket()->state(), QAbstractSocket::UnconnectedState);
    QTRY_COMPARE(peers.at(1)->socket()->state(), QAbstractSocket::UnconnectedState);
    QCOMPARE(peers.back()->socket()->state(), QAbstractSocket::ConnectedState);

    // The peers acknowledge nothing: no waits this time.
    setAck(false, 5);
    const int newestHad = peers.back()->count();
    QVERIFY(monitor()->sendSamples(samplesToSend(1)));
    QTRY_COMPARE(lis->count(), 2);
    QTRY_COMPARE(peers.back()->count(), newestHad + 1);
}

void TestLisLink::silentConnectionsHoldNoSendUp()
{
    // More connections that never answer than the shared pool has threads,
    // each given a result: their sends wait out the acknowledgement time-out.
    // The pool is made small, whatever the machine: the connections stay
    // below the server's cap.
    QThreadPool *shared = QThreadPool::globalInstance();
    const int poolSize = shared->maxThreadCount();
    shared->setMaxThreadCount(4);
    const auto restorePool = qScopeGuard([shared, poolSize] { shared->setMaxThreadCount(poolSize); });
    setAck(true, 30);
    const int threads = shared->maxThreadCount();
    std::vector<std::unique_ptr<Peer>> silent;
    for (int i = 0; i <= threads; ++i) {
        silent.push_back(connectLis());
        QVERIFY(silent.back());
    }
    QTRY_COMPARE(monitor()->server()->clientCount(), threads + 1);
    QVERIFY(monitor()->sendSamples(samplesToSend(1)));
    const auto waiting = [&silent] {
        return std::count_if(silent.cbegin(), silent.cend(), [](const auto &peer) { return peer->count() == 1; });
    };
    QTRY_VERIFY(waiting() >= threads);

    // A LIS that answers takes the next batch while they still wait.
    const std::unique_ptr<Peer> lis = connectLis();
    QVERIFY(lis);
    lis->setAutoAck(true);
    QTRY_COMPARE(monitor()->server()->clientCount(), threads + 2);
    QVERIFY(monitor()->sendSamples(samplesToSend(2)));
    QTRY_COMPARE_WITH_TIMEOUT(lis->count(), 2, 15000);
    QTRY_COMPARE(countEntries(loggedEntries(), "ACK^R01"), 2);
    QVERIFY(m_timeOuts.isEmpty());
    // The program's other background work still finds a thread.
    QVERIFY(QtConcurrent::run([] { return true; }).result());
}

void TestLisLink::quietLisStaysConnected()
{
    LisClient::setReadTimeoutForTests(300);
    LisClient::setFrameDeadlineForTests(300);
    auto restore = qScopeGuard([] {
        LisClient::setReadTimeoutForTests(0);
        LisClient::setFrameDeadlineForTests(0);
    });
    setAck(true, 5);
    const std::unique_ptr<Peer> analyzer = connectAnalyzer();
    const std::unique_ptr<Peer> lis = connectLis();
    QVERIFY(analyzer && lis);
    lis->setAutoAck(true);

    // Quiet far longer than the read time-out, with nothing unfinished.
    QTest::qWait(1500);
    QCOMPARE(lis->socket()->state(), QAbstractSocket::ConnectedState);
    QCOMPARE(monitor()->server()->clientCount(), 1);
    QCOMPARE(m_serverStates.last(), QStringLiteral("127.0.0.1"));

    // The next send reaches it and is acknowledged in time.
    QVERIFY(monitor()->sendSamples(samplesToSend(2)));
    QTRY_COMPARE(lis->count(), 2);
    QTRY_COMPARE(countEntries(loggedEntries(), "ACK^R01"), 2);
    QVERIFY(m_timeOuts.isEmpty());
    QCOMPARE(countEntries(loggedEntries(), "Failed! Time out!"), 0);

    // A peer that went away is noticed by TCP keep-alive, on both links.
    QCOMPARE(keepAliveIdleOf(monitor()->serverListeningPort(), lis->socket()->localPort()), 60);
    QCOMPARE(keepAliveIdleOf(analyzer->socket()->peerPort(), analyzer->socket()->localPort()), 60);
}

void TestLisLink::strayBytesAndTricklesLeaveTheLisServed()
{
    // Connections that send bytes outside any frame, and one that trickles
    // a frame in faster than the read time-out, next to a LIS that takes a
    // result after another; the bound of all holds little more than the
    // stray bytes.
    constexpr int kStrays = 4;
    constexpr int kStrayBytes = 4000;
    constexpr int kResults = 20;
    LisClient::setInboundBufferBytesForTests(kStrays * kStrayBytes + 50);
    LisClient::setReadTimeoutForTests(400);
    LisClient::setFrameDeadlineForTests(1200);
    auto restore = qScopeGuard([] {
        LisClient::setInboundBufferBytesForTests(0);
        LisClient::setReadTimeoutForTests(0);
        LisClient::setFrameDeadlineForTests(0);
    });
    setAck(true, 5);
    const std::unique_ptr<Peer> lis = connectLis();
    QVERIFY(lis);
    lis->setAutoAck(true);
    std::vector<std::unique_ptr<Peer>> strays;
    for (int i = 0; i < kStrays; ++i) {
        strays.push_back(connectLis());
        QVERIFY(strays.back());
        strays.back()->send(QByteArray(kStrayBytes - 2, 'x') + "\r\n");
    }
    const std::unique_ptr<Peer> trickler = connectLis();
    QVERIFY(trickler);
    trickler->send(kVT + "MSH|");

    for (int i = 1; i <= kResults; ++i) {
        QVERIFY(monitor()->sendSamples({sampleToSend(i)}));
        QTRY_COMPARE(lis->count(), i);
        if (trickler->socket()->state() == QAbstractSocket::ConnectedState)
            trickler->send("x");
        QTest::qWait(100);
    }
    QTRY_COMPARE(countEntries(loggedEntries(), "ACK^R01"), kResults);
    QVERIFY(m_timeOuts.isEmpty());
    QCOMPARE(lis->socket()->state(), QAbstractSocket::ConnectedState);
    // The trickling frame was closed at its deadline; nothing of the stray
    // bytes was kept, and their connections stay.
    QCOMPARE(trickler->socket()->state(), QAbstractSocket::UnconnectedState);
    for (const std::unique_ptr<Peer> &stray : strays)
        QCOMPARE(stray->socket()->state(), QAbstractSocket::ConnectedState);
    QTRY_COMPARE(LisClient::inboundBufferedBytes(), qint64(0));
}

void TestLisLink::stalledFrameIsClosed_data()
{
    QTest::addColumn<bool>("trickles");
    QTest::addColumn<int>("deadlineMs");
    // A frame that stops growing is closed by the read time-out.
    QTest::newRow("stalled") << false << 0;
    // One that keeps growing, however slowly, by its deadline.
    QTest::newRow("trickling past its deadline") << true << 2000;
}

void TestLisLink::stalledFrameIsClosed()
{
    QFETCH(bool, trickles);
    QFETCH(int, deadlineMs);

    LisClient::setReadTimeoutForTests(400);
    LisClient::setFrameDeadlineForTests(deadlineMs);
    auto restore = qScopeGuard([] {
        LisClient::setReadTimeoutForTests(0);
        LisClient::setFrameDeadlineForTests(0);
    });
    const std::unique_ptr<Peer> slow = connectLis();
    // Bytes outside a frame leave nothing unfinished.
    const std::unique_ptr<Peer> stray = connectLis();
    QVERIFY(slow && stray);
    stray->send("\r\n");

    // A frame that keeps growing within the read time-out is waited for.
    const QByteArray frame = ackMessage(QStringLiteral("a1"), QStringLiteral("AA"));
    const int half = frame.size() / 2;
    QList<QByteArray> chunks;
    for (int at = 0; at < half; at += half / 8)
        chunks << frame.mid(at, qMin(half / 8, half - at));
    QElapsedTimer clock;
    clock.start();
    slow->sendInChunks(chunks, 150);
    QCOMPARE(slow->socket()->state(), QAbstractSocket::ConnectedState);

    // Stalled mid-frame, or trickling on past its deadline, it is closed;
    // the quiet one stays.
    while (slow->socket()->state() == QAbstractSocket::ConnectedState && clock.elapsed() < 10000) {
        if (trickles)
            slow->send("x");
        QTest::qWait(100);
    }
    QCOMPARE(slow->socket()->state(), QAbstractSocket::UnconnectedState);
    QVERIFY(clock.elapsed() >= (trickles ? deadlineMs : 1200) - 100);
    QTRY_COMPARE(monitor()->server()->clientCount(), 1);
    QTest::qWait(500);
    QCOMPARE(stray->socket()->state(), QAbstractSocket::ConnectedState);
}

void TestLisLink::framesAreBoundedAcrossConnections()
{
    auto restore = qScopeGuard([] { LisClient::setInboundBufferBytesForTests(0); });
    setAck(true, 5);
    const std::unique_ptr<Peer> analyzer = connectAnalyzer();
    const std::unique_ptr<Peer> lis = connectLis();
    const std::unique_ptr<Peer> smaller = connectLis();
    const std::unique_ptr<Peer> larger = connectLis();
    QVERIFY(analyzer && lis && smaller && larger);
    lis->setAutoAck(true);

    // Two connections hold unfinished frames, each under the cap of its own;
    // then the bound of all leaves no room for anything more.
    constexpr int kMiB = 1024 * 1024;
    smaller->send(kVT + QByteArray(kMiB, 'A'));
    larger->send(kVT + QByteArray(2 * kMiB, 'B'));
    qint64 held = -1;
    QTRY_VERIFY(std::exchange(held, LisClient::inboundBufferedBytes()) == held && held > 3 * kMiB);
    LisClient::setInboundBufferBytesForTests(held + 10);

    // The LIS's small acknowledgement is taken: the connection that holds
    // the most goes in its place.
    QVERIFY(monitor()->sendSamples(samplesToSend(1)));
    QTRY_COMPARE(lis->count(), 1);
    QTRY_COMPARE(countEntries(loggedEntries(), "ACK^R01"), 1);
    QVERIFY(m_timeOuts.isEmpty());
    QTRY_COMPARE(larger->socket()->state(), QAbstractSocket::UnconnectedState);
    QCOMPARE(smaller->socket()->state(), QAbstractSocket::ConnectedState);
    QCOMPARE(lis->socket()->state(), QAbstractSocket::ConnectedState);
    QTRY_VERIFY(LisClient::inboundBufferedBytes() < 2 * kMiB);

    // The analyzer link is bound by none of it.
    analyzer->send(sampleMessage(QStringLiteral("r1"), QStringLiteral("S1")));
    QTRY_COMPARE(analyzer->count(), 1);
    QCOMPARE(replySummary(analyzer->messages().first()), QStringLiteral("ACK^R01 r1 AA r1 0"));

    // One that holds the most and needs more than the bound leaves is
    // closed itself.
    LisClient::setInboundBufferBytesForTests(LisClient::inboundBufferedBytes() + 10);
    smaller->send(QByteArray(kMiB, 'A'));
    QTRY_COMPARE(smaller->socket()->state(), QAbstractSocket::UnconnectedState);
    QTRY_COMPARE(LisClient::inboundBufferedBytes(), qint64(0));
    QCOMPARE(lis->socket()->state(), QAbstractSocket::ConnectedState);

    // The room of a frame goes back once it is dispatched, and so does that
    // of a connection that leaves with a frame unfinished.
    LisClient::setInboundBufferBytesForTests(0);
    const std::unique_ptr<Peer> another = connectLis();
    QVERIFY(another);
    another->send(kVT + QByteArray(kMiB, 'C'));
    QTRY_VERIFY(LisClient::inboundBufferedBytes() >= kMiB);
    another->send(frameOf({header(QStringLiteral("ACK^R01"), QStringLiteral("a1"), QStringLiteral("P")),
                              QStringLiteral("MSA|AA|a1|||||0")})
                      .mid(1));
    QTRY_COMPARE(LisClient::inboundBufferedBytes(), qint64(0));
    another->send(kVT + QByteArray(kMiB, 'C'));
    QTRY_VERIFY(LisClient::inboundBufferedBytes() >= kMiB);
    another->socket()->abort();
    QTRY_COMPARE(LisClient::inboundBufferedBytes(), qint64(0));
}

void TestLisLink::idleConnectionsCostNothing()
{
    std::vector<std::unique_ptr<Peer>> peers;
    for (int i = 0; i < 4; ++i) {
        peers.push_back(connectLis());
        QVERIFY(peers.back());
    }
    const quint64 before = LisClient::emptyReadCount();
    QTest::qWait(300);
    // Nothing is read while nothing arrives: no client looks on a timer.
    QVERIFY2(
        LisClient::emptyReadCount() - before < 4, qPrintable(QString::number(LisClient::emptyReadCount() - before)));
    peers.front()->send(sampleMessage(QStringLiteral("r1"), QStringLiteral("S1")));
    QTRY_COMPARE(peers.front()->count(), 1);
}

void TestLisLink::rowsOfOneMessageAreCapped_data()
{
    QTest::addColumn<bool>("fromLis");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("reply");

    QTest::newRow("analyzer, at the cap") << false << LisClient::kMaxObxRows << QStringLiteral("AA r1 0");
    QTest::newRow("analyzer, one beyond") << false << LisClient::kMaxObxRows + 1 << QStringLiteral("AE r1 100");
    // A LIS gets its refusal from the header alone.
    QTest::newRow("LIS, far beyond") << true << 20 * LisClient::kMaxObxRows << QStringLiteral("AR r1 200");
}

void TestLisLink::rowsOfOneMessageAreCapped()
{
    QFETCH(bool, fromLis);
    QFETCH(int, rows);
    QFETCH(QString, reply);

    QStringList segments {header(QStringLiteral("ORU^R01"), QStringLiteral("r1"), QStringLiteral("P")),
        QStringLiteral("OBR|1||S1|00001^Automated Count^99KTV||20240301081500|20240301093005")};
    for (int i = 0; i < rows; ++i)
        segments << QStringLiteral("OBX|%1|NM|6690-2^WBC^LN||5.50|10*9/L|4.00-10.00|||F").arg(i + 1);
    const std::unique_ptr<Peer> peer = fromLis ? connectLis() : connectAnalyzer();
    QVERIFY(peer);
    peer->send(frameOf(segments) + sampleMessage(QStringLiteral("r2"), QStringLiteral("S2")));
    QTRY_COMPARE(peer->count(), 2);
    const QStringList msa = segmentFields(peer->messages().at(0), QStringLiteral("MSA"));
    QCOMPARE(QStringList({msa.value(1), msa.value(2), msa.value(6)}).join(QLatin1Char(' ')), reply);

    // Nothing of a refused message is kept; the next one is read afresh.
    const QList<SampleData> queued = hub()->takeSampleQueue();
    if (fromLis) {
        QVERIFY(queued.isEmpty());
        return;
    }
    QCOMPARE(queued.size(), reply.startsWith("AA") ? 2 : 1);
    QCOMPARE(queued.last().Info.SampleNo, QStringLiteral("S2"));
    QCOMPARE(queued.last().Items.size(), 1);
}

void TestLisLink::peerThatReadsNoRepliesIsDropped()
{
    QTcpSocket lis;
    // It reads nothing: what it is sent stays with the operating system.
    lis.setReadBufferSize(1);
    const int statesBefore = m_serverStates.size();
    lis.connectToHost(QHostAddress::LocalHost, monitor()->serverListeningPort());
    QVERIFY(lis.waitForConnected(5000));
    QTRY_VERIFY(m_serverStates.size() > statesBefore);

    // Frames without a header, each answered AE: far more answers than the
    // connection holds.
    const QByteArray empty = mllpFrame(QByteArray());
    QByteArray burst;
    for (int i = 0; i < 20000; ++i)
        burst += empty;
    QElapsedTimer sending;
    sending.start();
    while (lis.state() == QAbstractSocket::ConnectedState && sending.elapsed() < 60000) {
        lis.write(burst);
        lis.waitForBytesWritten(100);
        QCoreApplication::processEvents();
    }
    QTRY_COMPARE_WITH_TIMEOUT(lis.state(), QAbstractSocket::UnconnectedState, 30000);
    QTRY_COMPARE(monitor()->server()->clientCount(), 0);
    // The server goes on.
    QVERIFY(connectLis());
}

void TestLisLink::handOverToAStoppingClientFails()
{
    const std::unique_ptr<Peer> lis = connectLis();
    QVERIFY(lis);
    const QList<LisClient *> clients = monitor()->server()->clients();
    QCOMPARE(clients.size(), 1);
    clients.first()->stopSending();
    QVERIFY(!monitor()->sendSamples(samplesToSend(1)));
    QVERIFY(!monitor()->sendQcData({QcResultData()}));
}

void TestLisLink::failedAdoptionClosesTheHandle()
{
    // The socket layer refuses only handles that are not open, so the
    // closing is checked on the helper the adoption calls.
    int ends[2] = {-1, -1};
    QCOMPARE(::pipe(ends), 0);
    LisClient::closeSocketHandle(ends[0]);
    QCOMPARE(::fcntl(ends[0], F_GETFD), -1);
    ::close(ends[1]);

    // A handle that cannot be adopted is reported gone; nothing is kept.
    LisClient client;
    QSignalSpy gone(&client, &LisClient::disconnected);
    client.slot_setSocketDescriptor(-1);
    QCOMPARE(gone.size(), 1);
    QCOMPARE(client.peerAddress(), QString());
}

void TestLisLink::acknowledgementBeforeTheWaitCounts()
{
    setAck(true, 2);
    const std::unique_ptr<Peer> lis = connectLis();
    QVERIFY(lis);
    lis->setAutoAck(true);
    // The job begins to wait only once the acknowledgement is in.
    LisClient::setBeforeAckWaitForTests([] { QThread::msleep(400); });
    QVERIFY(monitor()->sendSamples(samplesToSend(3)));
    QTRY_COMPARE(lis->count(), 3);
    QTRY_COMPARE(countEntries(loggedEntries(), "ORU^R01"), 3);
    LisClient::setBeforeAckWaitForTests({});
    QVERIFY(m_timeOuts.isEmpty());
    QCOMPARE(countEntries(loggedEntries(), "Failed! Time out!"), 0);
}

// Result rows hold a picture, which needs the GUI application also on the
// link threads.
QTEST_MAIN(TestLisLink)
#include "tst_lislink.moc"
