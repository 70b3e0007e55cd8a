// Resident memory of the program while peers on the LIS port send frames
// just under the per-connection cap, and after they have gone: a flood
// process (this program started again with "flood") opens up to 32
// connections to the hub's LIS server at once and writes 40 frames of 15 MB
// in all, one frame a connection, the next on a new connection. Meanwhile an
// analyzer peer sends a small result every 100 ms on the outbound link and a
// well-behaved LIS is sent a result every 200 ms, which it acknowledges; both
// are counted with their slowest answer. Resident memory (VmRSS) is read
// every 20 ms. Each round prints the idle figure before the flood, the peak
// while it runs and the figure 2 s after every flood peer has gone. The
// memory figures are not asserted; the LIS is: the bench fails (exit code 2)
// when the LIS was closed or did not take every result it was sent. Run a
// Release build for figures worth comparing.
//
// Usage: bench_lisflood [rounds [frames [peers [megabytes]]]]
//        (default 3 rounds of 40 frames from 32 peers, 15 MB each)

#include "BenchHub.h"
#include "HubDatabaseFixture.h"
#include "ProcessMemory.h"
#include "common/SettingInterface.h"
#include "common/SingletonManager.h"
#include "lis/LisClient.h"
#include "lis/LisMonitor.h"
#include "lis/MllpFrame.h"
#include "lis/MllpReceiver.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {

QByteArray header(const QString &type, const QString &controlId)
{
    return QStringLiteral("MSH|^~\\&|RV-64Z|LAB|||20240301093010||%1|%2|P|2.3.1||||||UNICODE||\r")
        .arg(type, controlId)
        .toUtf8();
}

// ---- The flood process ----

// Writes `frames` frames of `bytes` bytes from up to `peers` connections at
// once; every frame on a connection of its own. Returns 0 when every frame
// was either written whole or cut off by the program.
int flood(quint16 port, int frames, int peers, int bytes)
{
    QByteArray frame = header(QStringLiteral("ORU^R01"), QStringLiteral("F1"));
    frame += "OBX|1|ED|99-999^Picture^99KTV||";
    frame += QByteArray(qMax(0, bytes - frame.size() - 8), 'A');
    frame += "||||||F\r";
    frame = mllpFrame(frame);

    std::atomic<int> next {0};
    std::atomic<int> whole {0};
    std::atomic<int> cut {0};
    std::vector<std::thread> threads;
    for (int p = 0; p < peers; ++p) {
        threads.emplace_back([&] {
            while (next.fetch_add(1) < frames) {
                const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
                timeval limit {30, 0};
                ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
                timeval answer {5, 0};
                ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &answer, sizeof answer);
                sockaddr_in to {};
                to.sin_family = AF_INET;
                to.sin_port = htons(port);
                to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
                bool sent = ::connect(fd, reinterpret_cast<sockaddr *>(&to), sizeof to) == 0;
                qint64 done = 0;
                while (sent && done < frame.size()) {
                    const ssize_t n = ::send(fd, frame.constData() + done, size_t(frame.size() - done), MSG_NOSIGNAL);
                    if (n <= 0)
                        sent = false;
                    else
                        done += n;
                }
                if (sent) {
                    // Waits for the answer (or the close) before it leaves.
                    char reply[4096];
                    (void)::recv(fd, reply, sizeof reply, 0);
                    ++whole;
                } else {
                    ++cut;
                }
                ::close(fd);
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    std::printf("%d %d\n", whole.load(), cut.load());
    return whole + cut == frames ? 0 : 1;
}

// ---- The well-behaved peers, in a thread of their own ----

class Peers : public QObject
{
    Q_OBJECT

public:
    // Peer thread. The analyzer's listening port, 0 when listening failed.
    Q_INVOKABLE quint16 listen()
    {
        m_analyzerServer = new QTcpServer(this);
        connect(m_analyzerServer, &QTcpServer::newConnection, this, [this] {
            m_analyzer = m_analyzerServer->nextPendingConnection();
            connect(m_analyzer, &QTcpSocket::readyRead, this, &Peers::readAnalyzer);
        });
        return m_analyzerServer->listen(QHostAddress::LocalHost, 0) ? m_analyzerServer->serverPort() : 0;
    }

    // Peer thread: the LIS connects; the analyzer begins to send.
    Q_INVOKABLE bool start(quint16 lisPort, int deviceCode)
    {
        m_deviceCode = deviceCode;
        m_lis = new QTcpSocket(this);
        connect(m_lis, &QTcpSocket::readyRead, this, &Peers::readLis);
        connect(m_lis, &QTcpSocket::disconnected, this, [this] { m_lisClosed = true; });
        m_lis->connectToHost(QHostAddress::LocalHost, lisPort);
        if (!m_lis->waitForConnected(5000) || !m_analyzer)
            return false;
        m_clock.start();
        auto *timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, &Peers::sendAnalyzer);
        timer->start(100);
        return true;
    }

    // Peer thread: the counts since the last call, and the slowest answer.
    Q_INVOKABLE QString takeCounts()
    {
        const QString text
            = QStringLiteral("analyzer %1 of %2 answered, %3 AA (slowest %4 ms), LIS took %5 results (%6)")
                  .arg(m_analyzerAnswered)
                  .arg(m_analyzerSent)
                  .arg(m_analyzerAccepted)
                  .arg(m_slowestMs)
                  .arg(m_lisReceived)
                  .arg(m_lis->state() == QAbstractSocket::ConnectedState ? QStringLiteral("connected")
                                                                         : QStringLiteral("closed"));
        m_analyzerSent -= m_analyzerAnswered;
        m_analyzerAnswered = m_analyzerAccepted = m_lisReceived = 0;
        m_slowestMs = 0;
        return text;
    }

    // Peer thread: the results the LIS took in all, and whether it was
    // closed at any time.
    Q_INVOKABLE int lisTaken() const { return m_lisTaken; }
    Q_INVOKABLE bool lisClosed() const { return m_lisClosed; }

private:
    void sendAnalyzer()
    {
        // One at a time: a message still unanswered counts as slow.
        if (m_analyzerSent > m_analyzerAnswered) {
            m_slowestMs = qMax(m_slowestMs, m_clock.elapsed() - m_sentAtMs);
            return;
        }
        ++m_serial;
        QByteArray message = header(QStringLiteral("ORU^R01"), QStringLiteral("A%1").arg(m_serial));
        message += QStringLiteral("OBR|1||F%1|00001^Automated Count^99KTV||20240301081500|20240301093005\r")
                       .arg(m_serial, 6, 10, QLatin1Char('0'))
                       .toUtf8();
        message += "OBX|1|NM|6690-2^WBC^LN||5.50|10*9/L|4.00-10.00|||F\r";
        message += "OBX|2|IS|64-001^Device Type^99KTV||" + QByteArray::number(m_deviceCode) + "||||||F\r";
        m_sentAtMs = m_clock.elapsed();
        ++m_analyzerSent;
        m_analyzer->write(mllpFrame(message));
    }
    void readAnalyzer()
    {
        m_analyzerReceiver.feed(m_analyzer->readAll());
        for (const QByteArray &reply : m_analyzerReceiver.takeMessages()) {
            m_slowestMs = qMax(m_slowestMs, m_clock.elapsed() - m_sentAtMs);
            ++m_analyzerAnswered;
            m_analyzerAccepted += reply.contains("\rMSA|AA|") ? 1 : 0;
        }
    }
    void readLis()
    {
        m_lisReceiver.feed(m_lis->readAll());
        for (const QByteArray &message : m_lisReceiver.takeMessages()) {
            ++m_lisReceived;
            ++m_lisTaken;
            const QByteArray controlId = message.split('|').value(9);
            m_lis->write(mllpFrame(header(QStringLiteral("ACK^R01"), QString::fromLatin1(controlId)) + "MSA|AA|"
                + controlId + "|||||0\r"));
        }
    }

    QTcpServer *m_analyzerServer = nullptr;
    QTcpSocket *m_analyzer = nullptr;
    QTcpSocket *m_lis = nullptr;
    MllpReceiver m_analyzerReceiver;
    MllpReceiver m_lisReceiver;
    QElapsedTimer m_clock;
    qint64 m_sentAtMs = 0;
    qint64 m_slowestMs = 0;
    int m_serial = 0;
    int m_deviceCode = 0;
    int m_analyzerSent = 0;
    int m_analyzerAnswered = 0;
    int m_analyzerAccepted = 0;
    int m_lisReceived = 0;
    int m_lisTaken = 0;
    bool m_lisClosed = false;
};

// Runs the event loop for ms, reading the resident memory every 20 ms; the
// highest reading.
double waitReading(int ms, const std::function<void()> &tick = {})
{
    double peak = statusMiB("VmRSS");
    QEventLoop wait;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &wait, [&] {
        peak = qMax(peak, statusMiB("VmRSS"));
        if (tick)
            tick();
    });
    poll.start(20);
    QTimer::singleShot(ms, &wait, &QEventLoop::quit);
    wait.exec();
    return peak;
}

void printSpread(const char *what, std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    std::printf(
        "%s: min %.0f, median %.0f, max %.0f MiB\n", what, values.front(), values.at(values.size() / 2), values.back());
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 6 && QByteArray(argv[1]) == "flood")
        return flood(quint16(QByteArray(argv[2]).toInt()), QByteArray(argv[3]).toInt(), QByteArray(argv[4]).toInt(),
            QByteArray(argv[5]).toInt());

    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? qMax(1, QByteArray(argv[1]).toInt()) : 3;
    const int frames = argc > 2 ? qMax(1, QByteArray(argv[2]).toInt()) : 40;
    const int peers = argc > 3 ? qMax(1, QByteArray(argv[3]).toInt()) : 32;
    const int megabytes = argc > 4 ? qMax(1, QByteArray(argv[4]).toInt()) : 15;

    const std::unique_ptr<HubDatabaseFixture> fixture = openBenchHub([](LisSettingInfo &lis) {
        lis.Ack = 1;
        lis.AckTimeout = 5;
    });
    if (!fixture)
        return 1;
    LisMonitor *monitor = fixture->hub()->lisMonitor();
    int timeOuts = 0;
    QObject::connect(fixture->hub(), &SingletonManager::sig_timeOut, &app, [&] { ++timeOuts; });

    QThread peerThread;
    peerThread.start();
    auto *well = new Peers;
    well->moveToThread(&peerThread);
    quint16 analyzerPort = 0;
    QMetaObject::invokeMethod(well, "listen", Qt::BlockingQueuedConnection, Q_RETURN_ARG(quint16, analyzerPort));
    monitor->reconnectToServer(QStringLiteral("127.0.0.1"), analyzerPort);
    waitReading(500);
    bool started = false;
    QMetaObject::invokeMethod(well, "start", Qt::BlockingQueuedConnection, Q_RETURN_ARG(bool, started),
        Q_ARG(quint16, monitor->serverListeningPort()),
        Q_ARG(int, fixture->settings()->deviceType() == DEVICE_MODEL_RV27 ? 3 : 5));
    if (analyzerPort == 0 || !started) {
        std::fprintf(stderr, "the analyzer or the LIS peer did not connect\n");
        return 1;
    }

    std::printf("%d rounds: %d frames of %d MB from %d peers on the LIS port\n", rounds, frames, megabytes, peers);
    std::vector<double> idles, peaks, afters, peakRises, afterRises;
    int serial = 0;
    int handedOver = 0;
    auto sendResult = [&] {
        SampleData sample;
        sample.Info.SampleNo = QStringLiteral("L%1").arg(++serial);
        ResultItemInfo row;
        row.Name = QStringLiteral("WBC");
        row.Result = QStringLiteral("5.50");
        sample.Items << row;
        // A list no LIS took is one the LIS missed.
        if (monitor->sendSamples({sample}))
            ++handedOver;
    };
    int ticks = 0;
    auto traffic = [&] {
        if (++ticks % 10 == 0)
            sendResult();
    };
    for (int round = 1; round <= rounds; ++round) {
        waitReading(1000, traffic);
        const double idle = statusMiB("VmRSS");
        QString counts;
        QMetaObject::invokeMethod(well, "takeCounts", Qt::BlockingQueuedConnection, Q_RETURN_ARG(QString, counts));
        timeOuts = 0;

        QProcess flooder;
        flooder.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("flood"), QString::number(monitor->serverListeningPort()), QString::number(frames),
                QString::number(peers), QString::number(megabytes * 1000 * 1000)});
        double peak = idle;
        QElapsedTimer clock;
        clock.start();
        while (flooder.state() != QProcess::NotRunning && clock.elapsed() < 300000)
            peak = qMax(peak, waitReading(100, traffic));
        const qint64 floodMs = clock.elapsed();
        flooder.waitForFinished(1000);
        const QList<QByteArray> floodCounts = flooder.readAllStandardOutput().trimmed().split(' ');
        peak = qMax(peak, waitReading(2000, traffic));
        const double after = statusMiB("VmRSS");
        QMetaObject::invokeMethod(well, "takeCounts", Qt::BlockingQueuedConnection, Q_RETURN_ARG(QString, counts));

        std::printf("round %d: idle %.0f MiB, peak %.0f MiB (+%.0f) while they arrive, %.0f MiB (+%.0f) 2 s after "
                    "they left; %s frames taken whole, %s cut off, in %lld ms; %s; %d result time-outs\n",
            round, idle, peak, peak - idle, after, after - idle, floodCounts.value(0).constData(),
            floodCounts.value(1).constData(), (long long)floodMs, qPrintable(counts), timeOuts);
        std::fflush(stdout);
        idles.push_back(idle);
        peaks.push_back(peak);
        afters.push_back(after);
        peakRises.push_back(peak - idles.front());
        afterRises.push_back(after - idles.front());
    }
    printSpread("idle", idles);
    printSpread("peak while they arrive", peaks);
    printSpread("2 s after they left", afters);
    printSpread("peak above the first idle figure", peakRises);
    printSpread("after, above the first idle figure", afterRises);
    std::printf("targets: peak within 150 MB of idle, after within 50 MB of idle\n");

    // The results on their way reach the LIS.
    const auto lisTaken = [well] {
        int taken = 0;
        QMetaObject::invokeMethod(well, "lisTaken", Qt::BlockingQueuedConnection, Q_RETURN_ARG(int, taken));
        return taken;
    };
    QElapsedTimer draining;
    draining.start();
    while (lisTaken() < serial && draining.elapsed() < 10000)
        waitReading(100);
    const int taken = lisTaken();
    bool closed = false;
    QMetaObject::invokeMethod(well, "lisClosed", Qt::BlockingQueuedConnection, Q_RETURN_ARG(bool, closed));
    QMetaObject::invokeMethod(well, "deleteLater", Qt::QueuedConnection);
    peerThread.quit();
    peerThread.wait();
    if (closed || taken != serial || handedOver != serial) {
        std::printf("FAILED: the LIS %s and took %d of the %d results sent (%d handed over to a LIS)\n",
            closed ? "was closed" : "stayed connected", taken, serial, handedOver);
        return 2;
    }
    std::printf("the LIS stayed connected and took all %d results\n", serial);
    return 0;
}

#include "bench_lisflood.moc"
