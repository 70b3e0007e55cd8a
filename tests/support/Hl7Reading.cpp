/*
 * Takes a frame through receiver, segment reader and applier in that order; the applier runs after
 * all messages of the frame are read.
 */
#include "Hl7Reading.h"

#include "lis/LisClient.h"
#include "lis/MllpReceiver.h"

void readResultFrame(LisClient &client, const QByteArray &frame, SampleData &sample, QcResultData &qc)
{
    MllpReceiver receiver;
    receiver.feed(frame);
    for (const QByteArray &message : receiver.takeMessages())
        client.readSegments(message, sample, qc);

    // An id containing P is taken as a sample even if Q is present; with neither, no applier runs.
    const QString processing = client.lastReceivedMsh().ProcessingId;
    if (processing.contains(QLatin1Char('P')))
        LisClient::applySampleObservations(sample);
    else if (processing.contains(QLatin1Char('Q')))
        LisClient::applyQcObservations(qc);
}
