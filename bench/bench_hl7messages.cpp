// Messages per second of the HL7 result-message code on one thread:
// reading a full sample ORU^R01 into a SampleData, building the ORU^R01 of a
// sample, and answering a message with ACK^R01. Prints its figures; nothing
// is asserted. Run a Release build for figures worth comparing.

#include "FullSample.h"
#include "Hl7Reading.h"
#include "common/ProgramDir.h"
#include "common/SettingInterface.h"
#include "common/SingletonManager.h"
#include "lis/LisClient.h"
#include "lis/TransMethod.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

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

void report(const char *what, double perSecond)
{
    std::printf("%-58s %10.0f msg/s  %8.2f us/msg\n", what, perSecond, 1e6 / perSecond);
}

} // namespace

int main(int argc, char *argv[])
{
    // Result rows carry a pixmap, which needs a GUI application; no display
    // is needed for it.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    QTemporaryDir programFolder;
    if (!programFolder.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    setProgramDir(programFolder.path());
    SettingInterface *settings = SingletonManager::instance()->settings();
    LisSettingInfo lis = settings->lisSetting();
    lis.HistogramTransMethod = TRANS_METHOD_BINARY;
    lis.ScattergramTransMethod = TRANS_METHOD_BINARY;
    settings->setLisSetting(lis);

    LisClient client;
    const QByteArray message = analyzerSampleMessage(client, fullSample());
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

    std::printf("sample ORU^R01: %d bytes, %d segments\n", message.size(), int(message.count('\r')) - 1);

    // Workloads to run: "read", "build", "ack"; all when none is named.
    QStringList chosen = app.arguments().mid(1);
    if (chosen.isEmpty())
        chosen = QStringList {QStringLiteral("read"), QStringLiteral("build"), QStringLiteral("ack")};
    if (chosen.contains(QStringLiteral("read"))) {
        report("read a sample ORU^R01 into a SampleData", rate([&] {
            SampleData read;
            QcResultData qc;
            readResultFrame(client, message, read, qc);
        }));
    }
    if (chosen.contains(QStringLiteral("build")))
        report("build the ORU^R01 of a sample", rate([&] { client.buildSampleMessage(sample); }));
    if (chosen.contains(QStringLiteral("ack"))) {
        client.parseMsh(QStringLiteral("MSH|^~\\&|RV-64Z||||20240301093010||ORU^R01|17|P|2.3.1||||||UNICODE"));
        report("answer ACK^R01 (built, written, logged)",
            rate([&] { client.sendAck(ACK_TYPE_ACCEPT, ERROR_CONDITION_MESSAGE_ACCEPTED); }));
    }

    SingletonManager::resetForTests();
    setProgramDir(QString());
    return 0;
}
