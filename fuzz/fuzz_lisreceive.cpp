// Two entries, chosen by the first byte of the input:
//
// - The stream: arbitrary bytes, cut into arbitrary reads, through the MLLP
//   receiver, and every message it yields through the message readers.
//   Checked beyond "no crash, no undefined behaviour": the messages cut from
//   a stream, and the bytes dropped outside frames, do not depend on how the
//   stream was split into reads, nor on whether the receiver keeps its large
//   blocks in pages of their own, as on the LIS port; such a receiver gives
//   all its room back to its budget.
// - The whole receive path of a client without a socket: the bytes go through
//   the frame cutter, the readers and the dispatch, the answers are built and
//   logged, received results are spooled and queued, and the result intake
//   stores them into a base database in a program folder of its own.
//   Checked: nothing acknowledged is left behind; every queued record is
//   stored (or dropped by rule) and its spool entry done.

#include "HubDatabaseFixture.h"
#include "app/ResultIntake.h"
#include "common/QcRecords.h"
#include "common/ReceiveSpool.h"
#include "common/SampleRecords.h"
#include "database/QcLjTable.h"
#include "lis/LisClient.h"
#include "lis/MllpReceiver.h"
#include "widgets/BaseDialog.h"

#include <QApplication>
#include <QByteArray>
#include <QDialog>
#include <QDir>
#include <QList>
#include <QString>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <limits>

namespace {

// Small, so that streams reach it.
constexpr int kCapBytes = 4096;
// The same for the size from which blocks live in pages of their own.
constexpr int kPagesFromBytes = 256;
// The receive path's store is emptied every so many inputs, so that a long
// run does not fill the disk.
constexpr int kInputsPerStore = 500;

void readAll(LisClient &client, const QByteArray &message)
{
    // What the link does with a message: the client reads it into its
    // records; then every reader and applier also gets every segment,
    // whatever its name, on records of their own.
    client.readMessage(message);

    // Both forms of every parser: the bytes the link hands over and the text.
    SampleData sample;
    QcResultData qc;
    for (const QByteArray &segment : message.split('\r')) {
        const QString line = QString::fromUtf8(segment);
        LisClient::parsePid(segment, sample.Info);
        LisClient::parsePid(line, sample.Info);
        LisClient::parsePv1(segment, sample.Info);
        LisClient::parsePv1(line, sample.Info);
        LisClient::parseObr(segment, sample.Info);
        LisClient::parseObr(line, sample.Info);
        LisClient::parseOrc(segment, sample.Info);
        LisClient::parseOrc(line, sample.Info);
        LisClient::parseObx(segment, sample.Items);
        LisClient::parseObx(line, sample.Items);
        LisClient::parseQcPid(segment, qc.Info);
        LisClient::parseQcPid(line, qc.Info);
        LisClient::parseQcObr(segment, qc.Info);
        LisClient::parseQcObr(line, qc.Info);
        LisClient::parseObx(segment, qc.Items);
        LisClient::parseObx(line, qc.Items);
    }
    LisClient::applySampleObservations(sample);
    LisClient::applyQcObservations(qc);
}

void fuzzStream(FuzzedDataProvider &input)
{
    // A few bytes of the input choose the read sizes, the rest is the
    // stream.
    const size_t cutCount = input.ConsumeIntegralInRange<size_t>(0, 32);
    QList<int> cuts;
    for (size_t i = 0; i < cutCount; ++i)
        cuts << input.ConsumeIntegralInRange<int>(1, 512);
    const std::string rest = input.ConsumeRemainingBytesAsString();
    const QByteArray stream(rest.data(), int(rest.size()));

    MllpReceiver whole(kCapBytes);
    const bool wholeFits = whole.feed(stream);
    const QList<QByteArray> wholeMessages = whole.takeMessages();
    const qint64 wholeDropped = whole.takeDroppedBytes();

    MllpBudget budget(std::numeric_limits<qint64>::max() / 2);
    MllpReceiver split(kCapBytes);
    MllpReceiver paged(kCapBytes, kPagesFromBytes);
    paged.setBudget(&budget);
    QList<QByteArray> splitMessages;
    QList<QByteArray> pagedMessages;
    bool splitFits = true;
    bool pagedFits = true;
    qint64 splitDropped = 0;
    int pos = 0;
    for (int i = 0; pos < stream.size(); ++i) {
        const int length = cuts.isEmpty() ? 1 : cuts.at(i % cuts.size());
        const QByteArray read = stream.mid(pos, length);
        splitFits = split.feed(read) && splitFits;
        splitMessages += split.takeMessages();
        splitDropped += split.takeDroppedBytes();
        pagedFits = paged.feed(read) && pagedFits;
        // Views of the receiver's pages, valid until they are released.
        for (const QByteArray &message : paged.takeMessages())
            pagedMessages << QByteArray(message.constData(), message.size());
        paged.releaseTaken();
        pos += length;
    }
    if (wholeFits && splitFits && (wholeMessages != splitMessages || wholeDropped != splitDropped))
        std::abort();
    if (splitFits != pagedFits || splitMessages != pagedMessages)
        std::abort();
    paged.clear();
    if (budget.used() != 0)
        std::abort();

    // One client for every input, as a link keeps its client: what one
    // message leaves behind (the last header) meets the next.
    static LisClient client;
    for (const QByteArray &message : splitMessages)
        readAll(client, message);
}

// A program folder with its base database, an L-J file number 1 for QC runs
// to be stored under, the client of the analyzer link and the intake.
struct ReceivePath
{
    ReceivePath()
    {
        if (!fixture.isValid())
            std::abort();
        fixture.settings()->loadSettings();
        addQcFile();
        if (qEnvironmentVariableIsSet("CORVANE_FUZZ_SHOW"))
            qInfo() << "receive path in" << fixture.programPath();
        // A notice of the intake is answered at once.
        BaseDialog::setTestAnswerer([](QWidget *, const QString &) { return int(QDialog::Accepted); });
    }

    void addQcFile()
    {
        QcLjInfo file;
        file.FileNo = 1;
        file.LotNo = QStringLiteral("LOT-1");
        if (!QcLjTable(fixture.db()).insert(file))
            std::abort();
    }

    // Empties what the inputs stored: rows, scatter-data files, the log.
    void emptyStore()
    {
        for (const char *table :
            {"E_Sample", "E_SampleResult", "E_ResearchParaResult", "E_QcLjResult", "E_QcXbResult", "E_ReceivedMessage"})
            fixture.exec(QStringLiteral("delete from %1").arg(QLatin1String(table)));
        QDir(fixture.programPath() + QStringLiteral("/data")).removeRecursively();
        QDir(fixture.programPath() + QStringLiteral("/log")).removeRecursively();
    }

    HubDatabaseFixture fixture;
    LisClient client;
    ResultIntake intake;
    int inputs = 0;
};

void fuzzReceivePath(FuzzedDataProvider &input)
{
    // Released at exit, so that its program folder goes.
    static ReceivePath receivePath;
    ReceivePath *path = &receivePath;
    const std::string rest = input.ConsumeRemainingBytesAsString();
    path->client.receive(QByteArray(rest.data(), int(rest.size())));
    path->intake.storeWaiting();
    // What the link tells the intake through the event loop (the notice of
    // a refused run) is delivered, as the program's loop would.
    QCoreApplication::sendPostedEvents();

    SingletonManager *hub = path->fixture.hub();
    if (hub->queuedCount() != 0 || hub->receiveSpool()->pendingCount() != 0)
        std::abort();
    if (qEnvironmentVariableIsSet("CORVANE_FUZZ_SHOW"))
        qInfo() << "stored samples" << path->fixture.count(QStringLiteral("E_Sample")) << "L-J runs"
                << path->fixture.count(QStringLiteral("E_QcLjResult"));
    if (++path->inputs % kInputsPerStore == 0)
        path->emptyStore();
}

} // namespace

// The intake's notices load the system fonts once, and fontconfig keeps what
// it loaded until the process ends.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig\n";
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Result rows hold a picture and the intake's notices are widgets: the
    // widget application, on the offscreen platform. It is never destroyed:
    // the platform plugin does not free all it allocates.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication *app = new QApplication(*argc, *argv);
    Q_UNUSED(app);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider input(data, size);
    if (input.ConsumeBool())
        fuzzReceivePath(input);
    else
        fuzzStream(input);
    return 0;
}
