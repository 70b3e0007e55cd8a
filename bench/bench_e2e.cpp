// Samples per second from the analyzer's socket to the database: an analyzer
// peer on 127.0.0.1, in a thread of its own as another process would be,
// sends full sample ORU^R01 messages (about 43 KB each) one at a time, each
// once the acknowledgement of the one before has arrived (or in bursts: a
// number of messages in one write, the next burst once all of them are
// answered); the program's link reads and acknowledges them, and the main
// window's result intake stores them into a real base database. The rate
// runs from the first message sent to the last sample stored; the ACK
// latency of a message from its burst's write to its answer. Then, in the
// same program folder, what the disk itself allows: a raw probe appends a
// message's bytes to a file and syncs its data (fdatasync), as many times as
// there were samples, with no link and no database, which bounds the rate of
// one message at a time. Nothing is asserted. Run a Release build for
// figures worth comparing.
//
// Meanwhile a 50 ms timer on the GUI thread measures how late it fires: the
// longest stall of the event loop, as the window would freeze. With a load
// of G GiB, another process (this program started again with "write")
// writes a file of that size in the program folder over and over, buffered,
// as a program copying a large file would, until the last sample is stored;
// the first message goes once half of it is written, so that the system's
// dirty pages are at their limit and the disk busy writing them out. The
// file is deleted after.
//
// Usage: bench_e2e [samples [burst [load GiB]]]   (default 2000 samples, burst 1, no load)

#include "BenchHub.h"
#include "FullSample.h"
#include "HubDatabaseFixture.h"
#include "app/MainWindow.h"
#include "common/SettingInterface.h"
#include "lis/LisClient.h"
#include "lis/LisMonitor.h"
#include "lis/MllpReceiver.h"
#include "lis/TransMethod.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The analyzer software: listens, takes the program's connection and sends
// its messages one after the other, each after the previous one's answer.
class AnalyzerPeer : public QObject
{
    Q_OBJECT

public:
    AnalyzerPeer(QList<QByteArray> messages, int burst) : m_messages(std::move(messages)), m_burst(burst) { }

    // Peer thread. The port listened on, 0 when listening failed.
    Q_INVOKABLE quint16 listen()
    {
        m_server = new QTcpServer(this);
        connect(m_server, &QTcpServer::newConnection, this, [this] {
            m_socket = m_server->nextPendingConnection();
            connect(m_socket, &QTcpSocket::readyRead, this, &AnalyzerPeer::read);
            emit connected();
        });
        return m_server->listen(QHostAddress::LocalHost, 0) ? m_server->serverPort() : 0;
    }

    // Peer thread: sends the first message; the others follow their answers.
    Q_INVOKABLE void start()
    {
        m_clock.start();
        sendNext();
    }

    // The ACK latency of every message, in microseconds, in answer order.
    QVector<qint64> latenciesUs() const { return m_latenciesUs; }

signals:
    void connected();
    // Every message was answered: how many with "AA", and the milliseconds
    // from the first message to the last answer.
    void answered(int accepted, qint64 elapsedMs);

private:
    void sendNext()
    {
        // One write for the whole burst, as an analyzer that sends what it
        // has stored up would.
        QByteArray burst;
        const int end = qMin(m_sent + m_burst, m_messages.size());
        for (; m_sent < end; ++m_sent)
            burst += m_messages.at(m_sent);
        m_burstSentNs = m_clock.nsecsElapsed();
        m_socket->write(burst);
    }

    void read()
    {
        m_receiver.feed(m_socket->readAll());
        for (const QByteArray &reply : m_receiver.takeMessages()) {
            ++m_answers;
            m_latenciesUs << (m_clock.nsecsElapsed() - m_burstSentNs) / 1000;
            m_accepted += reply.contains("\rMSA|AA|") ? 1 : 0;
            if (m_answers < m_sent)
                continue;
            if (m_sent < m_messages.size())
                sendNext();
            else
                emit answered(m_accepted, m_clock.elapsed());
        }
    }

    QList<QByteArray> m_messages;
    int m_burst = 1;
    qint64 m_burstSentNs = 0;
    QVector<qint64> m_latenciesUs;
    QTcpServer *m_server = nullptr;
    QTcpSocket *m_socket = nullptr;
    MllpReceiver m_receiver;
    QElapsedTimer m_clock;
    int m_sent = 0;
    int m_answers = 0;
    int m_accepted = 0;
};

// The disk's own pace: appends of a message's bytes to a file in the folder,
// each followed by a sync of the file's data. Prints the rate and the time
// of one append and sync (min, median, max).
void rawAppendProbe(const QString &folder, int size, int count)
{
    QFile file(folder + QStringLiteral("/probe.bin"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        std::printf("raw probe: cannot open %s\n", qPrintable(file.fileName()));
        return;
    }
    const QByteArray bytes(size, 'x');
    QVector<qint64> timesUs;
    QElapsedTimer total;
    total.start();
    for (int i = 0; i < count; ++i) {
        QElapsedTimer one;
        one.start();
#ifdef Q_OS_LINUX
        const bool ok = file.write(bytes) == bytes.size() && ::fdatasync(file.handle()) == 0;
#else
        const bool ok = file.write(bytes) == bytes.size() && ::fsync(file.handle()) == 0;
#endif
        if (!ok) {
            std::printf("raw probe: write or sync failed\n");
            return;
        }
        timesUs << one.nsecsElapsed() / 1000;
    }
    const qint64 elapsedMs = qMax<qint64>(1, total.elapsed());
    file.close();
    file.remove();
    std::sort(timesUs.begin(), timesUs.end());
    std::printf("raw probe, %d bytes appended + fdatasync: %.0f /s (ms: min %.2f, median %.2f, max %.2f)\n", size,
        count * 1000.0 / double(elapsedMs), timesUs.first() / 1000.0, timesUs.at(timesUs.size() / 2) / 1000.0,
        timesUs.last() / 1000.0);
}

// The other process: writes the file at path, gib GiB of it in 1 MiB writes,
// then begins it again, until it is killed or 30 minutes have passed.
int writeLoad(const char *path, double gib)
{
    const qint64 size = qint64(gib * 1024 * 1024 * 1024);
    const QByteArray block(1024 * 1024, 'w');
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 30 * 60 * 1000) {
        const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0)
            return 1;
        for (qint64 written = 0; written < size && clock.elapsed() < 30 * 60 * 1000; written += block.size()) {
            if (::write(fd, block.constData(), size_t(block.size())) != block.size()) {
                ::close(fd);
                return 1;
            }
        }
        ::close(fd);
    }
    return 0;
}

// How late a 50 ms timer of the GUI thread fires: the event loop's stalls.
class StallMeter : public QObject
{
public:
    StallMeter()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
            const qint64 now = m_clock.nsecsElapsed() / 1000;
            m_lateUs << qMax<qint64>(0, now - m_lastUs - kIntervalMs * 1000);
            m_lastUs = now;
        });
    }
    void start()
    {
        m_clock.start();
        m_lastUs = 0;
        m_timer.start(kIntervalMs);
    }
    void stop() { m_timer.stop(); }
    void print() const
    {
        QVector<qint64> late = m_lateUs;
        if (late.isEmpty())
            return;
        std::sort(late.begin(), late.end());
        const auto over = [&late](qint64 ms) {
            return int(late.end() - std::upper_bound(late.begin(), late.end(), ms * 1000));
        };
        std::printf("GUI stall (%d ms timer, %d ticks) ms: median %.1f, p99 %.1f, max %.1f; late > 100 ms: %d, "
                    "> 500 ms: %d, > 1.5 s: %d\n",
            kIntervalMs, int(late.size()), late.at(late.size() / 2) / 1000.0,
            late.at(qMin(late.size() - 1, int(0.99 * late.size()))) / 1000.0, late.last() / 1000.0, over(100),
            over(500), over(1500));
    }

private:
    static constexpr int kIntervalMs = 50;
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_lastUs = 0;
    QVector<qint64> m_lateUs;
};

QString pragma(const QString &name)
{
    QSqlQuery query(Manager_DataBase::getDatabase(BASE_DATABASE));
    return query.exec(QStringLiteral("PRAGMA %1").arg(name)) && query.next() ? query.value(0).toString() : QString();
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 4 && QByteArray(argv[1]) == "write")
        return writeLoad(argv[2], QByteArray(argv[3]).toDouble());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int count = argc > 1 ? qMax(1, QByteArray(argv[1]).toInt()) : 2000;
    const int burst = argc > 2 ? qMax(1, QByteArray(argv[2]).toInt()) : 1;
    const double loadGib = argc > 3 ? qMax(0.0, QByteArray(argv[3]).toDouble()) : 0.0;

    // The outbound link is pointed at the peer below; nothing connects
    // before that.
    const std::unique_ptr<HubDatabaseFixture> fixture = openBenchHub([](LisSettingInfo &lis) {
        lis.HistogramTransMethod = TRANS_METHOD_BINARY;
        lis.ScattergramTransMethod = TRANS_METHOD_BINARY;
    });
    if (!fixture)
        return 1;
    SettingInterface *settings = fixture->settings();

    // Distinct sample numbers a minute apart, of the configured analyzer.
    QList<QByteArray> messages;
    {
        LisClient builder;
        SampleData sample = fullSample();
        sample.Result.Para.DeviceType = settings->deviceType() == DEVICE_MODEL_RV27 ? 3 : 5;
        const QDateTime first = sample.Info.OperateTime;
        for (int i = 0; i < count; ++i) {
            sample.Info.SampleNo = QStringLiteral("E%1").arg(i, 5, 10, QLatin1Char('0'));
            sample.Info.OperateTime = first.addSecs(60 * i);
            messages << analyzerSampleMessage(builder, sample);
        }
    }

    QThread peerThread;
    peerThread.start();
    auto *sender = new AnalyzerPeer(messages, burst);
    sender->moveToThread(&peerThread);
    quint16 port = 0;
    QMetaObject::invokeMethod(sender, "listen", Qt::BlockingQueuedConnection, Q_RETURN_ARG(quint16, port));
    if (port == 0) {
        std::fprintf(stderr, "the analyzer peer cannot listen\n");
        return 1;
    }

    MainWindow window;
    {
        QEventLoop wait;
        QObject::connect(sender, &AnalyzerPeer::connected, &wait, &QEventLoop::quit, Qt::QueuedConnection);
        QTimer::singleShot(10000, &wait, &QEventLoop::quit);
        fixture->hub()->lisMonitor()->reconnectToServer(QStringLiteral("127.0.0.1"), port);
        wait.exec();
    }

    int accepted = -1;
    qint64 answeredMs = -1;
    QObject::connect(
        sender, &AnalyzerPeer::answered, &app,
        [&](int ok, qint64 ms) {
            accepted = ok;
            answeredMs = ms;
        },
        Qt::QueuedConnection);

    // The load goes first; the first message once half of it is written.
    QProcess writer;
    const QString loadFile = fixture->programPath() + QStringLiteral("/load.bin");
    if (loadGib > 0) {
        writer.start(
            QCoreApplication::applicationFilePath(), {QStringLiteral("write"), loadFile, QString::number(loadGib)});
        if (!writer.waitForStarted()) {
            std::fprintf(stderr, "the writing process does not start\n");
            return 1;
        }
        QElapsedTimer warmUp;
        warmUp.start();
        while (QFileInfo(loadFile).size() < qint64(loadGib * 512 * 1024 * 1024) && warmUp.elapsed() < 300000)
            QThread::msleep(50);
        std::printf(
            "load: %.1f GiB written in %lld ms before the first message\n", loadGib / 2, (long long)warmUp.elapsed());
    }
    StallMeter stalls;
    stalls.start();
    QElapsedTimer clock;
    clock.start();
    QMetaObject::invokeMethod(sender, "start", Qt::QueuedConnection);
    int stored = 0;
    {
        QEventLoop wait;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &wait, [&] {
            stored = fixture->count(QStringLiteral("E_SampleResult"));
            if ((stored >= count && accepted >= 0) || clock.elapsed() > 600000)
                wait.quit();
        });
        poll.start(20);
        wait.exec();
    }
    const qint64 elapsedMs = clock.elapsed();
    stalls.stop();
    if (loadGib > 0) {
        const bool stillWriting = writer.state() == QProcess::Running;
        writer.kill();
        writer.waitForFinished();
        QFile::remove(loadFile);
        std::printf("load: another process writing %.1f GiB files in the program folder, %s at the end\n", loadGib,
            stillWriting ? "still writing" : "NOT writing");
    }

    if (burst == 1)
        std::printf("%d full samples (%d bytes each), one at a time\n", count, messages.first().size());
    else
        std::printf("%d full samples (%d bytes each), in bursts of %d\n", count, messages.first().size(), burst);
    std::printf("answered AA: %d of %d, last answer after %lld ms\n", accepted, count, (long long)answeredMs);
    std::printf("stored: %d, last stored after %lld ms\n", stored, (long long)elapsedMs);
    std::printf("end-to-end rate: %.0f samples/s\n", stored * 1000.0 / double(qMax<qint64>(1, elapsedMs)));
    QVector<qint64> latencies = sender->latenciesUs();
    if (!latencies.isEmpty()) {
        std::sort(latencies.begin(), latencies.end());
        auto at = [&latencies](double share) {
            return latencies.at(qMin(latencies.size() - 1, int(share * latencies.size()))) / 1000.0;
        };
        std::printf("ACK latency ms: min %.2f, median %.2f, p99 %.2f, max %.2f\n", latencies.first() / 1000.0, at(0.5),
            at(0.99), latencies.last() / 1000.0);
    }
    stalls.print();
    const QStringList spoolFiles = QDir(fixture->programPath() + QStringLiteral("/spool")).entryList(QDir::Files);
    std::printf("receive spool files left: %s\n", qPrintable(spoolFiles.join(QLatin1Char(' '))));
    std::printf("base database: journal_mode %s, synchronous %s\n", qPrintable(pragma("journal_mode")),
        qPrintable(pragma("synchronous")));
    rawAppendProbe(fixture->programPath(), messages.first().size(), count);

    QMetaObject::invokeMethod(sender, "deleteLater", Qt::QueuedConnection);
    peerThread.quit();
    peerThread.wait();
    return stored == count ? 0 : 1;
}

#include "bench_e2e.moc"
