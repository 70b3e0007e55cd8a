#include "Hl7Reading.h"

#include "lis/LisClient.h"
#include "lis/MllpFrame.h"

#include <cstring>

void readResultFrame(LisClient &client, const QByteArray &frame, SampleData &sample, QcResultData &qc)
{
    // The bytes between the start block and the end block.
    const char *data = frame.constData();
    const char *start = static_cast<const char *>(std::memchr(data, kMllpStartBlock, size_t(frame.size())));
    start = start ? start + 1 : data;
    const char *end = static_cast<const char *>(std::memchr(start, kMllpEndBlock, size_t(data + frame.size() - start)));
    if (!end)
        end = data + frame.size();
    QByteArray line; // refers to each segment's bytes in turn
    while (start < end) {
        const char *cr = static_cast<const char *>(std::memchr(start, kMllpCarriageReturn, size_t(end - start)));
        if (!cr)
            cr = end;
        // The parsers read the bytes up to the first NUL themselves.
        line.setRawData(start, uint(cr - start));
        start = cr + 1;

        // A segment is chosen by its first three bytes.
        const auto is = [&line](const char *name) {
            return line.size() >= 3 && std::memcmp(line.constData(), name, 3) == 0;
        };
        const QString processing = client.lastReceivedMsh().ProcessingId;
        const bool patient = processing.contains(QLatin1Char('P'));
        const bool control = !patient && processing.contains(QLatin1Char('Q'));
        if (is("MSH"))
            client.parseMsh(line);
        else if (is("MSA"))
            client.parseMsa(line);
        else if (is("PV1"))
            LisClient::parsePv1(line, sample.Info);
        else if (is("ORC"))
            LisClient::parseOrc(line, sample.Info);
        else if (is("PID") && patient)
            LisClient::parsePid(line, sample.Info);
        else if (is("PID") && control)
            LisClient::parseQcPid(line, qc.Info);
        else if (is("OBR") && patient)
            LisClient::parseObr(line, sample.Info);
        else if (is("OBR") && control)
            LisClient::parseQcObr(line, qc.Info);
        else if (is("OBX") && patient)
            LisClient::parseObx(line, sample.Items);
        else if (is("OBX") && control)
            LisClient::parseObx(line, qc.Items);
    }
    const QString processing = client.lastReceivedMsh().ProcessingId;
    if (processing.contains(QLatin1Char('P')))
        LisClient::applySampleObservations(sample);
    else if (processing.contains(QLatin1Char('Q')))
        LisClient::applyQcObservations(qc);
}
