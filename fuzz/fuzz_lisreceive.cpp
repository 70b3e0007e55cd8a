// Feeds arbitrary byte streams, cut into arbitrary reads, through the MLLP
// receiver and every message it yields through the message readers.
//
// Checked beyond "no crash, no undefined behaviour": the messages cut from a
// stream do not depend on how the stream was split into reads.

#include "common/QcRecords.h"
#include "common/SampleRecords.h"
#include "lis/LisClient.h"
#include "lis/MllpReceiver.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QList>
#include <QString>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>

namespace {

// Small, so that streams reach it.
constexpr int kCapBytes = 4096;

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

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Result rows hold a picture, which needs the GUI application. It is
    // never destroyed: the platform plugin does not free all it allocates.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication *app = new QGuiApplication(*argc, *argv);
    Q_UNUSED(app);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider input(data, size);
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

    MllpReceiver split(kCapBytes);
    QList<QByteArray> splitMessages;
    bool splitFits = true;
    int pos = 0;
    for (int i = 0; pos < stream.size(); ++i) {
        const int length = cuts.isEmpty() ? 1 : cuts.at(i % cuts.size());
        splitFits = split.feed(stream.mid(pos, length)) && splitFits;
        splitMessages += split.takeMessages();
        split.takeDroppedBytes();
        pos += length;
    }
    if (wholeFits && splitFits && wholeMessages != splitMessages)
        std::abort();

    // One client for every input, as a link keeps its client: what one
    // message leaves behind (the last header) meets the next.
    static LisClient client;
    for (const QByteArray &message : splitMessages)
        readAll(client, message);
    return 0;
}
