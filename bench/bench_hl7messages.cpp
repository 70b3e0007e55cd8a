// Messages per second of the HL7 result-message code on one thread:
// reading a full sample ORU^R01 (and a small one: five results, no curves)
// into a SampleData, building the ORU^R01 of a sample, and answering a
// message with ACK^R01. Prints its figures with their targets; nothing is
// asserted. Run a Release build for figures worth comparing.
//
// Usage: bench_hl7messages [read [FILE]] [build] [ack]   (all when none is named)
// "read FILE" reads the MLLP frame in FILE instead of the bench's messages.

#include "FullSample.h"
#include "Hl7Reading.h"
#include "common/ProgramDir.h"
#include "common/SettingFile.h"
#include "common/SettingInterface.h"
#include "common/SingletonManager.h"
#include "lis/LisClient.h"
#include "lis/TransMethod.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// A small measurement: five results, no histograms, no scattergram.
SampleData smallSample()
{
    SampleData sample = fullSample();
    sample.Items = sample.Items.mid(0, 5);
    sample.Result = SampleResultData();
    return sample;
}

// Messages per second: the best of five rounds of about half a second each,
// so that other load on the machine disturbs the figure as little as it can.
double rate(const std::function<void()> &work)
{
    for (int i = 0; i < 100; ++i)
        work();
    double best = 0.0;
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer timer;
        timer.start();
        qint64 count = 0;
        while (timer.nsecsElapsed() < 500000000LL) {
            for (int i = 0; i < 100; ++i)
                work();
            count += 100;
        }
        best = std::max(best, count * 1e9 / double(timer.nsecsElapsed()));
    }
    return best;
}

void report(const char *what, double perSecond, const char *target)
{
    std::printf("%-58s %10.0f msg/s  %8.2f us/msg  (target %s)\n", what, perSecond, 1e6 / perSecond, target);
}

double readRate(LisClient &client, const QByteArray &frame)
{
    return rate([&] {
        SampleData read;
        QcResultData qc;
        readResultFrame(client, frame, read, qc);
    });
}

} // namespace

int main(int argc, char *argv[])
{
    // Result rows carry a pixmap, which needs a GUI application; no display
    // is needed for it.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    // Workloads to run: "read" (optionally with a file), "build", "ack"; all
    // when none is named.
    QStringList chosen = app.arguments().mid(1);
    QString readFile;
    const int readAt = chosen.indexOf(QStringLiteral("read"));
    if (readAt >= 0 && readAt + 1 < chosen.size() && chosen.at(readAt + 1) != QLatin1String("build")
        && chosen.at(readAt + 1) != QLatin1String("ack"))
        readFile = chosen.takeAt(readAt + 1);
    if (chosen.isEmpty())
        chosen = QStringList {QStringLiteral("read"), QStringLiteral("build"), QStringLiteral("ack")};

    QTemporaryDir programFolder;
    if (!programFolder.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    setProgramDir(programFolder.path());
    // The hub's LIS server listens on a port of the system's choosing, never
    // on a fixed one that another program may hold.
    if (!SettingFile::writeValue(
            QString::fromLatin1(SettingFile::FileName), QStringLiteral("LISSetting/HostPort"), QStringLiteral("0"))) {
        std::fprintf(stderr, "cannot write the settings file\n");
        return 1;
    }
    SettingInterface *settings = SingletonManager::instance()->settings();
    LisSettingInfo lis = settings->lisSetting();
    lis.HistogramTransMethod = TRANS_METHOD_BINARY;
    lis.ScattergramTransMethod = TRANS_METHOD_BINARY;
    settings->setLisSetting(lis);

    LisClient client;
    const QByteArray message = analyzerSampleMessage(client, fullSample());
    const QByteArray smallMessage = client.buildSampleMessage(smallSample());
    const SampleData sample = fullSample();

    // Check once that the message reads back whole.
    {
        SampleData read;
        QcResultData qc;
        readResultFrame(client, message, read, qc);
        const bool whole = read.Result.WbcChart == sample.Result.WbcChart && read.Result.DiffX == sample.Result.DiffX
            && read.Result.DiffZ == sample.Result.DiffZ && read.Result.Para.ValueFlag.count(QLatin1Char('2')) == 27
            && read.Info.SampleNo == sample.Info.SampleNo;
        if (!whole) {
            std::fprintf(stderr, "the sample message does not read back whole\n");
            return 1;
        }
    }

    if (chosen.contains(QStringLiteral("read")) && !readFile.isEmpty()) {
        QFile file(readFile);
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(readFile));
            return 1;
        }
        const QByteArray frame = file.readAll();
        std::printf("read %d bytes: %.0f msg/s\n", int(frame.size()), readRate(client, frame));
    } else if (chosen.contains(QStringLiteral("read"))) {
        std::printf("sample ORU^R01: %d bytes, %d segments; small one: %d bytes, %d segments\n", int(message.size()),
            int(message.count('\r')) - 1, int(smallMessage.size()), int(smallMessage.count('\r')) - 1);
        report("read a sample ORU^R01 into a SampleData", readRate(client, message), ">= 20000 msg/s");
        report("read a small ORU^R01 (5 results, no curves)", readRate(client, smallMessage), "-");
    }
    if (chosen.contains(QStringLiteral("build")))
        report("build the ORU^R01 of a sample", rate([&] { client.buildSampleMessage(sample); }), ">= 4000 msg/s");
    if (chosen.contains(QStringLiteral("ack"))) {
        client.parseMsh(QStringLiteral("MSH|^~\\&|RV-64Z||||20240301093010||ORU^R01|17|P|2.3.1||||||UNICODE"));
        report("answer ACK^R01 (built, written, logged)",
            rate([&] { client.sendAck(ACK_TYPE_ACCEPT, ERROR_CONDITION_MESSAGE_ACCEPTED); }), "-");
    }

    SingletonManager::resetForTests();
    setProgramDir(QString());
    return 0;
}
