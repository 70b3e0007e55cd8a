/*
 * Checks the HL7 side of the LIS link byte by byte: segment texts, cutting frames out of a byte
 * stream, escaping of entered texts, and the answers the client sends. The lower layers are tested
 * first as plain functions with data tables. The client tests then store a received header, call
 * an answering method and compare the frames found in the traffic log with expected ones put
 * together here. The message time differs from run to run, so it is masked before whole frames are
 * compared. Control ids continue over the life of one client, which is why the tests make a new
 * client for their fixed numbers.
 */
#include "TestProgramDir.h"
#include "TestSamples.h"
#include "TrafficLog.h"
#include "common/SampleRecords.h"
#include "common/ValueSets.h"
#include "lis/Hl7Codes.h"
#include "lis/Hl7Escape.h"
#include "lis/Hl7Segments.h"
#include "lis/LisClient.h"
#include "lis/MllpFrame.h"

#include <QRegularExpression>
#include <QtTest>

namespace {

// One-byte arrays rather than chars, so that they can start or join a chain of QByteArray
// additions in the tables below.
const QByteArray kVT(1, kMllpStartBlock);
const QByteArray kFS(1, kMllpEndBlock);

// Counts separators, not empty fields: pipes(9) followed by "|2.3.1" puts ten separators after
// MSH-2, so the version lands in MSH-12.
QString pipes(int count)
{
    return QString(count, QLatin1Char('|'));
}

// A frame of the given segment texts, as every builder lays it out.
QByteArray frameOf(const QStringList &segments)
{
    // The last segment gets its own carriage return too, so a frame ends with CR, end block, CR.
    // Leaving out the inner one would make the expected bytes one short.
    QByteArray bytes = kVT;
    for (const QString &segment : segments)
        bytes += segment.toUtf8() + '\r';
    return bytes + kFS + '\r';
}

// Replaces the 14-digit MSH-7 of a frame by "<time>" after checking its form.
QByteArray maskMessageTime(QByteArray frame)
{
    // Five fields are skipped after "MSH|", namely MSH-2 to MSH-6, because MSH-1 is the separator
    // itself. The pattern also needs the start byte, so it matches a whole frame but not a bare
    // segment.
    static const QRegularExpression time(
        QStringLiteral("^(\\x0bMSH\\|[^|]*\\|[^|]*\\|[^|]*\\|[^|]*\\|[^|]*\\|)(\\d{14})\\|"));
    QString text = QString::fromUtf8(frame);
    const QRegularExpressionMatch match = time.match(text);
    // A helper that returns a value cannot use QVERIFY, so a bad time comes back as readable text.
    // It cannot equal an expected frame, and the failed comparison then prints the frame.
    if (!match.hasMatch())
        return "MSH-7 is not a 14-digit time: " + frame;
    text.replace(match.capturedStart(2), match.capturedLength(2), QStringLiteral("<time>"));
    return text.toUtf8();
}

// The header of a received message as the reader keeps it.
MshSegment receivedHeader(const QString &type, const QString &controlId, const QString &processingId)
{
    MshSegment msh;
    msh.SendingApplication = QStringLiteral("RV-64Z");
    msh.SendingFacility = QStringLiteral("LAB");
    msh.DateTimeOfMessage = QStringLiteral("20240301093010");
    msh.MessageType = type;
    msh.MessageControlId = controlId;
    msh.ProcessingId = processingId;
    return msh;
}

// %1 is the control id, and <time> matches what maskMessageTime() leaves. MSH-3 and MSH-4 are
// empty even though the received header names a sender, unlike in an acknowledgement, where both
// come back.
const QString kOrrHeader = QStringLiteral("MSH|^~\\&|||||<time>||ORR^O02|%1|P|2.3.1||||||UNICODE||");

} // namespace

// Qt Test calls the private slots as tests and uses a slot ending in _data to fill the table for
// the test of the same name. That test then runs once per row and reads the columns with QFETCH by
// their exact names and types.
class TestHl7 : public QObject
{
    Q_OBJECT

private slots:
    void segmentText_data();
    void segmentText();
    void frameCutter_data();
    void frameCutter();
    void frameCutterCapsTheBuffer();
    void escapeRoundTrip_data();
    void escapeRoundTrip();
    void unescapeKeepsForeignSequences_data();
    void unescapeKeepsForeignSequences();
    void ackR01_data();
    void ackR01();
    void orderAnswer_data();
    void orderAnswer();
    void orderAnswerEscapesEnteredTexts();
    void controlIdsAndSetIdsAcrossAnswers();
};

// ---- Segments ----

void TestHl7::segmentText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    // The default rows pin two things: which fields are filled without being set, and how many
    // trailing separators are written. Receivers find fields by position, so empty fields at the
    // end are kept and not trimmed.
    QTest::newRow("MSH defaults") << MshSegment().toString()
                                  << QStringLiteral("MSH|^~\\&") + pipes(9) + QStringLiteral("|2.3.1") + pipes(5)
            + QStringLiteral("|UNICODE||");
    QTest::newRow("MSA defaults") << MsaSegment().toString() << QStringLiteral("MSA") + pipes(6);
    QTest::newRow("PID defaults") << PidSegment().toString() << QStringLiteral("PID") + pipes(8);
    QTest::newRow("PV1 defaults") << Pv1Segment().toString() << QStringLiteral("PV1") + pipes(3);
    // RF and IP are only the defaults. The order answers further down expect AF in ORC-1 and an
    // empty ORC-4, so the client has to overwrite both.
    QTest::newRow("ORC defaults") << OrcSegment().toString() << QStringLiteral("ORC|RF|||IP");
    // HM is OBR-24 and eight more separators lead to OBR-32. The last row of this table fills
    // OBR-32 to prove that the count ends there.
    QTest::newRow("OBR defaults") << ObrSegment().toString()
                                  << QStringLiteral("OBR") + pipes(24) + QStringLiteral("HM") + pipes(8);
    QTest::newRow("OBX defaults") << ObxSegment().toString() << QStringLiteral("OBX") + pipes(11) + QStringLiteral("F");

    MshSegment msh;
    msh.DateTimeOfMessage = QStringLiteral("20240301093010");
    msh.MessageType = QStringLiteral("ORU^R01");
    msh.MessageControlId = QStringLiteral("12");
    msh.ProcessingId = QStringLiteral("P");
    msh.SendingApplication = QString(); // null and empty give the same bytes
    msh.SendingFacility = QStringLiteral("");
    QTest::newRow("MSH of a sample message")
        << msh.toString() << QStringLiteral("MSH|^~\\&|||||20240301093010||ORU^R01|12|P|2.3.1||||||UNICODE||");

    PidSegment pid;
    pid.SetId = QStringLiteral("1");
    pid.PatientIdentifierList = QStringLiteral("QC-XB");
    QTest::newRow("PID of an X-B run") << pid.toString() << QStringLiteral("PID|1||QC-XB|||||");

    MsaSegment msa;
    msa.AcknowledgmentCode = QStringLiteral("AA");
    msa.MessageControlId = QStringLiteral("42");
    msa.TextMessage = QStringLiteral("Message Accepted");
    msa.ErrorCondition = QStringLiteral("0");
    // The text is MSA-3 and the error code MSA-6, hence the three separators between them.
    QTest::newRow("MSA") << msa.toString() << QStringLiteral("MSA|AA|42|Message Accepted|||0");

    ObxSegment obx;
    obx.SetId = QStringLiteral("1");
    obx.ValueType = QStringLiteral("NM");
    obx.ObservationIdentifier = QStringLiteral("6690-2^WBC^LN");
    obx.ObservationValue = QStringLiteral("7.5");
    obx.Units = QStringLiteral("10^9/L");
    QTest::newRow("OBX up to the unit") << obx.toString() << QStringLiteral("OBX|1|NM|6690-2^WBC^LN||7.5|10^9/L|||||F");

    ObrSegment obr;
    obr.SetId = QStringLiteral("1");
    obr.PrincipalResultInterpreter = QStringLiteral("admin"); // OBR-32, the last field
    QTest::newRow("OBR last field") << obr.toString()
                                    << QStringLiteral("OBR|1") + pipes(23) + QStringLiteral("HM") + pipes(8)
            + QStringLiteral("admin");
}

void TestHl7::segmentText()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(text, expected);
    QVERIFY(!text.isNull());
}

// ---- Framing ----

void TestHl7::frameCutter_data()
{
    QTest::addColumn<QList<QByteArray>>("chunks");
    // The prefix keeps the two outcomes apart in one list, so their order is compared as well.
    // "B:" alone is a bad cut that holds no bytes.
    QTest::addColumn<QList<QByteArray>>("cuts"); // "F:" frame content, "B:" bad bytes
    QTest::addColumn<QByteArray>("left");

    const QByteArray a = "MSH|a\rPID|1\r";
    const QByteArray b = "MSH|b\r";
    QTest::newRow("one frame") << QList<QByteArray> {kVT + a + kFS + "\r"} << QList<QByteArray> {"F:" + a}
                               << QByteArray();
    QTest::newRow("built frame") << QList<QByteArray> {mllpFrame(a)} << QList<QByteArray> {"F:" + a} << QByteArray();
    // The frame is delivered as soon as the end block is in the second read, without waiting for
    // the carriage return. That byte then arrives alone and stays in the buffer, since nothing has
    // followed it yet.
    QTest::newRow("split in three reads") << QList<QByteArray> {kVT + "MSH|", "a\rPID|1\r" + kFS, "\r"}
                                          << QList<QByteArray> {"F:" + a} << QByteArray("\r");
    QTest::newRow("two frames in one read") << QList<QByteArray> {kVT + a + kFS + "\r" + kVT + b + kFS + "\r"}
                                            << QList<QByteArray> {"F:" + a, "F:" + b} << QByteArray();
    // The leftover carriage return is skipped as part of the next cut: its length covers the stray
    // byte and the frame, while messageAt points behind both the stray byte and the start byte.
    QTest::newRow("late carriage return dropped before the next frame")
        << QList<QByteArray> {kVT + a + kFS, "\r" + kVT + b + kFS + "\r"} << QList<QByteArray> {"F:" + a, "F:" + b}
        << QByteArray();
    QTest::newRow("second frame partial")
        << QList<QByteArray> {kVT + a + kFS + "\r" + kVT + "MSH|"} << QList<QByteArray> {"F:" + a} << kVT + "MSH|";
    // Bytes before a start byte vanish without a "B:" entry. They are reported as bad only when an
    // end block turns up before any start byte, as in the "end without start" row.
    QTest::newRow("garbage before the start byte")
        << QList<QByteArray> {"noise\r\n" + kVT + a + kFS + "\r"} << QList<QByteArray> {"F:" + a} << QByteArray();
    QTest::newRow("missing end") << QList<QByteArray> {kVT + a, b} << QList<QByteArray> {} << kVT + a + b;
    QTest::newRow("empty buffer") << QList<QByteArray> {QByteArray()} << QList<QByteArray> {} << QByteArray();
    QTest::newRow("end without start") << QList<QByteArray> {"noise" + kFS + "\r" + kVT + b + kFS + "\r"}
                                       << QList<QByteArray> {"B:noise", "F:" + b} << QByteArray();
    // The second end block closes an empty message. Its carriage return has to go with the bad
    // cut, because a lone one would remain in the buffer and show up in the last column.
    QTest::newRow("end block twice") << QList<QByteArray> {kVT + a + kFS + "\r" + kFS + "\r"}
                                     << QList<QByteArray> {"F:" + a, "B:"} << QByteArray();
    // A new start byte discards the unfinished text before it, again without a "B:" entry.
    // Otherwise the sender's retry would be glued to the broken first attempt.
    QTest::newRow("abandoned frame restarted")
        << QList<QByteArray> {kVT + "MSH|par", kVT + b + kFS + "\r"} << QList<QByteArray> {"F:" + b} << QByteArray();
    // The carriage return after an end block is optional. The "x" in its place counts as noise
    // before the next start byte.
    QTest::newRow("end block without carriage return") << QList<QByteArray> {kVT + a + kFS + "x" + kVT + b + kFS + "\r"}
                                                       << QList<QByteArray> {"F:" + a, "F:" + b} << QByteArray();
    // The length is given because the text holds a zero byte, at which the plain constructor would
    // stop. The nine bytes are "MSH|", three binary ones, a line feed and a carriage return.
    const QByteArray binary("MSH|\x00\xff\xfe\n\r", 9);
    QTest::newRow("bad bytes inside a frame kept")
        << QList<QByteArray> {kVT + binary + kFS + "\r"} << QList<QByteArray> {"F:" + binary} << QByteArray();
}

void TestHl7::frameCutter()
{
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(QList<QByteArray>, cuts);
    QFETCH(QByteArray, left);

    // Feed the chunks as reads arrive and cut after each, as the link does.
    QByteArray buffer;
    // Collects the cuts of all reads, so a row does not say which read produced which frame.
    QList<QByteArray> seen;
    for (const QByteArray &chunk : chunks) {
        buffer += chunk;
        // One read can complete several frames, so cutting goes on until more bytes are needed.
        // With two frames in one read the loop runs three times: frame, frame, NeedMore.
        for (;;) {
            const MllpCut cut = cutMllpFrame(buffer);
            if (cut.status == MllpCut::NeedMore) {
                QCOMPARE(cut.length, 0);
                break;
            }
            // A finished cut must take at least one byte, or this loop would never end, and no
            // more than the buffer holds.
            QVERIFY(cut.length > 0 && cut.length <= buffer.size());
            // messageAt and messageSize refer to the buffer as it was when cut, so the content is
            // copied out before the bytes are removed.
            seen += (cut.status == MllpCut::Frame ? "F:" : "B:") + buffer.mid(cut.messageAt, cut.messageSize);
            buffer.remove(0, cut.length);
        }
    }
    QCOMPARE(seen, cuts);
    QCOMPARE(buffer, left);
}

void TestHl7::frameCutterCapsTheBuffer()
{
    // Up to the cap an unfinished frame waits; beyond it the buffer is dropped.
    const QByteArray partial = kVT + QByteArray(9, 'x');
    QCOMPARE(cutMllpFrame(partial, 10).status, MllpCut::NeedMore);
    const MllpCut overflow = cutMllpFrame(partial + "x", 10);
    QCOMPARE(overflow.status, MllpCut::Bad);
    QCOMPARE(overflow.length, 11);
    QCOMPARE(overflow.messageSize, 0);

    // A complete frame is judged the same way, however its bytes arrived.
    QCOMPARE(cutMllpFrame(mllpFrame(QByteArray(10, 'x')), 10).status, MllpCut::Frame);
    // Eleven content bytes plus start block, end block and carriage return make the 14 to be
    // removed. The extra start byte is the fifteenth and must stay, so that one oversized message
    // does not damage the one behind it.
    const MllpCut tooLarge = cutMllpFrame(mllpFrame(QByteArray(11, 'x')) + kVT, 10);
    QCOMPARE(tooLarge.status, MllpCut::Bad);
    QCOMPARE(tooLarge.length, 14);
}

// ---- Escaping ----

void TestHl7::escapeRoundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("escaped");

    QTest::newRow("plain") << QStringLiteral("Zhang San 12") << QStringLiteral("Zhang San 12");
    QTest::newRow("non-ASCII") << QStringLiteral("张三 Müller") << QStringLiteral("张三 Müller");
    QTest::newRow("empty") << QStringLiteral("") << QStringLiteral("");
    QTest::newRow("field separator") << QStringLiteral("a|b") << QStringLiteral("a\\F\\b");
    QTest::newRow("component") << QStringLiteral("a^b") << QStringLiteral("a\\S\\b");
    QTest::newRow("repetition") << QStringLiteral("a~b") << QStringLiteral("a\\R\\b");
    QTest::newRow("escape") << QStringLiteral("a\\b") << QStringLiteral("a\\E\\b");
    QTest::newRow("sub-component") << QStringLiteral("a&b") << QStringLiteral("a\\T\\b");
    QTest::newRow("carriage return") << QStringLiteral("a\rb") << QStringLiteral("a\\X0D\\b");
    // The literal is split because a hex escape takes every hex digit that follows: "\x0bb" would
    // be read as one character instead of a block byte and the letter b.
    QTest::newRow("MLLP block bytes") << QStringLiteral("a\x0b"
                                                        "b\x1c")
                                      << QStringLiteral("a\\X0B\\b\\X1C\\");
    // A carriage return in an entered text would otherwise begin a new segment, and the receiver
    // would read 99 as a measured WBC value.
    QTest::newRow("forged segment") << QStringLiteral("x\rOBX|1|NM|6690-2^WBC^LN||99")
                                    << QStringLiteral("x\\X0D\\OBX\\F\\1\\F\\NM\\F\\6690-2\\S\\WBC\\S\\LN\\F\\\\F\\99");
    QTest::newRow("every delimiter at the edges")
        << QStringLiteral("|^~\\&\r") << QStringLiteral("\\F\\\\S\\\\R\\\\E\\\\T\\\\X0D\\");
    QTest::newRow("text that looks escaped")
        << QStringLiteral("\\F\\ and \\X0D\\") << QStringLiteral("\\E\\F\\E\\ and \\E\\X0D\\E\\");
}

void TestHl7::escapeRoundTrip()
{
    QFETCH(QString, text);
    QFETCH(QString, escaped);

    QCOMPARE(hl7Escape(text), escaped);
    QCOMPARE(hl7Unescape(escaped), text);
    // Nothing that splits or ends a field, segment or frame is left.
    for (QChar c : {QChar('|'), QChar('^'), QChar('~'), QChar('&'), QChar('\r'), QChar(0x0b), QChar(0x1c)})
        QVERIFY(!escaped.contains(c));
}

// Tested in one direction only, since escaping the result need not give the input back: "\X0d\"
// becomes a carriage return, which is escaped as "\X0D\" in upper case.
void TestHl7::unescapeKeepsForeignSequences_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("hex data") << QStringLiteral("a\\X0D0A\\b") << QStringLiteral("a\r\nb");
    QTest::newRow("lower-case hex") << QStringLiteral("\\X0d\\") << QStringLiteral("\r");
    // The hex digits are bytes, not characters. C3 and A9 are decoded together as UTF-8 and give
    // one letter.
    QTest::newRow("UTF-8 hex") << QStringLiteral("\\XC3A9\\") << QStringLiteral("é");
    // Sequences that cannot be decoded are passed through with their backslashes, so no received
    // text is lost.
    QTest::newRow("odd hex") << QStringLiteral("\\X0\\") << QStringLiteral("\\X0\\");
    QTest::newRow("non-hex") << QStringLiteral("\\XZZ\\") << QStringLiteral("\\XZZ\\");
    QTest::newRow("formatting") << QStringLiteral("\\H\\bold\\N\\") << QStringLiteral("\\H\\bold\\N\\");
    QTest::newRow("line break then text") << QStringLiteral("\\.br\\F\\") << QStringLiteral("\\.br\\F\\");
    QTest::newRow("unclosed") << QStringLiteral("C:\\temp") << QStringLiteral("C:\\temp");
}

void TestHl7::unescapeKeepsForeignSequences()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(hl7Unescape(text), expected);
}

// ---- Acknowledgements ----

void TestHl7::ackR01_data()
{
    QTest::addColumn<int>("ackType");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("processingId");
    QTest::addColumn<QString>("msa");

    QTest::newRow("AA 0") << int(ACK_TYPE_ACCEPT) << 0 << QStringLiteral("P")
                          << QStringLiteral("MSA|AA|42|Message Accepted|||0");
    QTest::newRow("AA 0 for a QC run") << int(ACK_TYPE_ACCEPT) << 0 << QStringLiteral("Q")
                                       << QStringLiteral("MSA|AA|42|Message Accepted|||0");
    QTest::newRow("AE 101") << int(ACK_TYPE_ERROR) << 101 << QStringLiteral("P")
                            << QStringLiteral("MSA|AE|42|Required Field Missing|||101");
    QTest::newRow("AR 207") << int(ACK_TYPE_REJECT) << 207 << QStringLiteral("P")
                            << QStringLiteral("MSA|AR|42|Application Internal Error|||207");
    // A code without a text still reaches the receiver: MSA-3 stays empty and MSA-6 carries 150.
    QTest::newRow("code outside the table")
        << int(ACK_TYPE_ERROR) << 150 << QStringLiteral("P") << QStringLiteral("MSA|AE|42||||150");
    // An ack type outside the enum leaves MSA-1 empty, while the text still follows from the code
    // alone.
    QTest::newRow("unknown ack type") << 7 << 0 << QStringLiteral("P")
                                      << QStringLiteral("MSA||42|Message Accepted|||0");
}

void TestHl7::ackR01()
{
    QFETCH(int, ackType);
    QFETCH(int, code);
    QFETCH(QString, processingId);
    QFETCH(QString, msa);

    TestProgramDir dir(false);
    QVERIFY(dir.isValid());
    LisClient client;
    // Has to come before sendAck(), which takes the control id, sender and processing id of its
    // answer from this header.
    client.setLastReceivedMsh(receivedHeader(QStringLiteral("ORU^R01"), QStringLiteral("42"), processingId));
    client.sendAck(static_cast<AckType>(ackType), static_cast<ErrorConditionType>(code));

    // The received header comes back with only its time and type changed.
    const QList<QByteArray> frames = loggedEntries();
    // The log is read apart from the client, so a count of one also shows that no entry of an
    // earlier row is left over.
    QCOMPARE(frames.size(), 1);
    QCOMPARE(maskMessageTime(frames.at(0)),
        frameOf({QStringLiteral("MSH|^~\\&|RV-64Z|LAB|||<time>||ACK^R01|42|%1|2.3.1||||||UNICODE||").arg(processingId),
            msa}));
}

// ---- Order-query answers ----

void TestHl7::orderAnswer_data()
{
    QTest::addColumn<bool>("isOk");
    QTest::addColumn<SampleInfo>("sample");
    QTest::addColumn<QStringList>("segments");

    // A new client numbers its own messages from 0. The 7 in the MSA rows is the control id of the
    // query being answered, so the two numbers must not be mixed up.
    const QString header = kOrrHeader.arg(0);
    // The sample number appears twice, in ORC-2 and in OBR-3.
    QTest::newRow("found sample") << true << testPatientInfo()
                                  << QStringList {header, QStringLiteral("MSA|AA|7|Message Accepted|||0"),
                                         QStringLiteral("PID|1||P123||张三||19800517000000|Male"),
                                         QStringLiteral("PV1|1|Inpatient|Hematology^W3^12"),
                                         QStringLiteral("ORC|AF|A001||"),
                                         QStringLiteral("OBR|1||A001|00001^Automated Count^99KTV||20240301081500|"
                                                        "20240301093005|||Dr. Li|||anemia|20240301090000||||||||||HM"
                                                        "||||||||"),
                                         QStringLiteral("OBX|1|IS|08002^Blood Mode^99KTV||W||||||F"),
                                         QStringLiteral("OBX|2|IS|08003^Test Mode^99KTV||CBC+DIFF||||||F"),
                                         QStringLiteral("OBX|3|NM|30525-0^Age^LN||43|0|||||F"),
                                         QStringLiteral("OBX|4|ST|01001^Remark^99KTV||fasting||||||F"),
                                         QStringLiteral("OBX|5|IS|01002^Ref Group^99KTV||2||||||F")};
    // A default SampleInfo is still answered with AA and the full set of segments. Test Mode and
    // Age are left out, but the empty remark is sent, and the set ids close up to 1, 2, 3 instead
    // of keeping gaps.
    QTest::newRow("unknown sample") << true << SampleInfo()
                                    << QStringList {header, QStringLiteral("MSA|AA|7|Message Accepted|||0"),
                                           QStringLiteral("PID|1|||||||"), QStringLiteral("PV1|1||^^"),
                                           QStringLiteral("ORC|AF|||"),
                                           QStringLiteral("OBR|1|||00001^Automated Count^99KTV||||||||||||||||||||HM"
                                                          "||||||||"),
                                           QStringLiteral("OBX|1|IS|08002^Blood Mode^99KTV||P||||||F"),
                                           QStringLiteral("OBX|2|ST|01001^Remark^99KTV||||||||F"),
                                           QStringLiteral("OBX|3|IS|01002^Ref Group^99KTV||-1||||||F")};
    // The sample is filled on purpose: with isOk false none of it may appear, and the answer ends
    // after the MSA segment.
    QTest::newRow("look-up failed") << false << testPatientInfo()
                                    << QStringList {header, QStringLiteral("MSA|AE|7|Table Value Not Found|||103")};
}

void TestHl7::orderAnswer()
{
    QFETCH(bool, isOk);
    QFETCH(SampleInfo, sample);
    QFETCH(QStringList, segments);

    TestProgramDir dir(false);
    QVERIFY(dir.isValid());
    LisClient client;
    client.setLastReceivedMsh(receivedHeader(QStringLiteral("ORM^O01"), QStringLiteral("7"), QStringLiteral("P")));
    client.answerOrderQuery(isOk, sample);

    const QList<QByteArray> frames = loggedEntries();
    QCOMPARE(frames.size(), 1);
    QCOMPARE(maskMessageTime(frames.at(0)), frameOf(segments));
}

void TestHl7::orderAnswerEscapesEnteredTexts()
{
    // No program folder is set up here, because the frame is taken from the return value and not
    // from the log.
    LisClient client;
    SampleInfo info = testPatientInfo();
    info.Name = QStringLiteral("Doe^John|X");
    info.PatientNo = QStringLiteral("P~1");
    info.Department = QStringLiteral("A&B");
    info.BedNo = QStringLiteral("3\\4");
    info.Comment = QStringLiteral("note\rOBX|9|NM|6690-2^WBC^LN||99.9");
    info.SampleNo = QStringLiteral("S|1");
    const QByteArray frame = client.buildOrderResponse(info, ACK_TYPE_ACCEPT, ERROR_CONDITION_MESSAGE_ACCEPTED);

    // Cuts off the start byte in front and the end block and carriage return behind, three bytes
    // in all. The carriage return of the last segment remains and produces the empty last part.
    const QStringList segments = QString::fromUtf8(frame.mid(1, frame.size() - 3)).split(QLatin1Char('\r'));
    // An unescaped carriage return in the comment would split its segment and give 13 parts.
    QCOMPARE(segments.size(), 12); // eleven segments and the empty text after the last CR
    QCOMPARE(segments.at(2), QStringLiteral("PID|1||P\\R\\1||Doe\\S\\John\\F\\X||19800517000000|Male"));
    // The parts are escaped one by one before they are joined. Escaping the joined field would
    // also turn the two real component separators into \S\.
    QCOMPARE(segments.at(3), QStringLiteral("PV1|1|Inpatient|A\\T\\B^W3^3\\E\\4"));
    QCOMPARE(segments.at(4), QStringLiteral("ORC|AF|S\\F\\1||"));
    QVERIFY(segments.at(5).startsWith(QStringLiteral("OBR|1||S\\F\\1|00001^Automated Count^99KTV|")));
    QCOMPARE(segments.at(9),
        QStringLiteral(
            "OBX|4|ST|01001^Remark^99KTV||note\\X0D\\OBX\\F\\9\\F\\NM\\F\\6690-2\\S\\WBC\\S\\LN\\F\\\\F\\99.9"
            "||||||F"));
    // Every field is still where a receiver looks for it.
    QCOMPARE(segments.at(2).split(QLatin1Char('|')).size(), 9);
    // Index 5 is PID-5, as the segment name takes index 0.
    QCOMPARE(hl7Unescape(segments.at(2).split(QLatin1Char('|')).at(5)), info.Name);
}

void TestHl7::controlIdsAndSetIdsAcrossAnswers()
{
    TestProgramDir dir(false);
    QVERIFY(dir.isValid());
    LisClient client;
    client.setLastReceivedMsh(receivedHeader(QStringLiteral("ORM^O01"), QStringLiteral("7"), QStringLiteral("P")));

    // Control ids count the client's own messages only: an acknowledgement
    // reuses the received one. Set ids start at 1 in every message.
    client.answerOrderQuery(true, testPatientInfo());
    client.sendAck(ACK_TYPE_ACCEPT, ERROR_CONDITION_MESSAGE_ACCEPTED);
    client.answerOrderQuery(true, SampleInfo());
    client.answerOrderQuery(false, SampleInfo());
    client.sendOrderError(ACK_TYPE_ERROR, ERROR_CONDITION_REQUIRED_FIELD_MISSING);
    // Building takes a number as well: this frame gets id 4, although nothing is logged for it.
    const QByteArray built = client.buildOrderResponse(SampleInfo(), ACK_TYPE_ACCEPT, ERROR_CONDITION_MESSAGE_ACCEPTED);

    const QList<QByteArray> frames = loggedEntries();
    QCOMPARE(frames.size(), 5); // one log entry per answer; building alone writes nothing
    // In log order: first answer, acknowledgement with the received 7, empty sample, failed
    // look-up, order error. Answers that report an error use up a number like the others.
    const QStringList controlIds = {"0", "7", "1", "2", "3"};
    for (int i = 0; i < frames.size(); ++i) {
        const QStringList header = QString::fromUtf8(frames.at(i)).split(QLatin1Char('|'));
        // Index 9 is MSH-10. In this segment the index is one lower than the field number, because
        // MSH-1 is the separator that split() removes.
        QCOMPARE(header.at(9), controlIds.at(i));
    }
    // The third frame comes after one whose OBX segments ran up to 5, so a counter that was not
    // reset would show here.
    QVERIFY(frames.at(2).contains("\rPID|1|"));
    QVERIFY(frames.at(2).contains("\rOBX|1|IS|08002^"));
    // The id 7 is still there after the acknowledgement and three answers, so answering does not
    // use up or change the stored header.
    QVERIFY(frames.at(4).endsWith("\rMSA|AE|7|Required Field Missing|||101\r" + kFS + "\r"));
    QVERIFY(maskMessageTime(built).startsWith(kVT + kOrrHeader.arg(4).toUtf8() + "\rMSA|AA|7|"));
    QVERIFY(built.contains("\rPID|1|") && built.contains("\rOBX|1|"));
}

// Runs with a core application only, so these tests need no display.
QTEST_GUILESS_MAIN(TestHl7)
#include "tst_hl7.moc"
