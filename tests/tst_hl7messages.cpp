/*
 * Checks LisClient's HL7 messages in both directions: the exact segments it builds for sample and
 * quality control results, and the values it reads back from such segments. The building tests
 * compare a frame, split by segmentsOf(), with a written list. The reading tests wrap segments
 * with receivedFrame(), or call the static parsers directly, and look at the filled records. The
 * round-trip tests send fullSample() or ljRun() from one client to another. Settings are shared
 * singleton state, so they are reset around each test, and a test that depends on the transfer
 * methods sets them before it builds.
 */
#include "Hl7Reading.h"
#include "TestProgramDir.h"
#include "TestSamples.h"
#include "common/CommonFunctions.h"
#include "common/QcRecords.h"
#include "common/SampleRecords.h"
#include "common/SettingInterface.h"
#include "common/SingletonManager.h"
#include "lis/Hl7Base64.h"
#include "lis/LisClient.h"
#include "lis/MllpFrame.h"
#include "lis/MllpReceiver.h"
#include "lis/TransMethod.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QtTest>

#include <memory>

namespace {

// The segments of a frame, after checking its start and end bytes. MSH-7 of
// the first segment is replaced by "<time>" once its 14 digits are checked.
QStringList segmentsOf(const QByteArray &frame)
{
    // A bad frame comes back as a one-element list holding the reason. The caller's comparison
    // then fails and prints it, so callers need no check of their own.
    if (!frame.startsWith(kMllpStartBlock) || !frame.endsWith(QByteArray("\r\x1c\r")))
        return {QStringLiteral("bad frame: ") + QString::fromUtf8(frame)};
    // Drops the start byte and the closing 0x1C and carriage return, three bytes in all. The last
    // segment keeps its own carriage return, so the split ends with an empty string: segments A
    // and B give "A", "B", "". Expected lists therefore end with an empty QString.
    QStringList segments = QString::fromUtf8(frame.mid(1, frame.size() - 3)).split(QLatin1Char('\r'));
    // MSH-1 is the separator itself, so MSH-7 follows the sixth bar. Group 1 takes everything up
    // to and including that bar, and its length is the offset of the time.
    static const QRegularExpression time(QStringLiteral("^(MSH(\\|[^|]*){5}\\|)\\d{14}\\|"));
    const QRegularExpressionMatch match = time.match(segments.value(0));
    if (!match.hasMatch())
        return {QStringLiteral("MSH-7 is not a 14-digit time: ") + segments.value(0)};
    // With the header the client builds, group 1 is the 8 characters of "MSH" and its delimiters
    // plus five bars, so the 14 digits at offset 13 are replaced. Comparisons then do not depend
    // on the clock.
    segments[0].replace(match.capturedLength(1), 14, QStringLiteral("<time>"));
    return segments;
}

// Unit, range and flag default to null strings, which the building tests expect to be sent as
// empty fields.
ResultItemInfo row(const QString &name, const QString &result, const QString &unit = QString(),
    const QString &range = QString(), const QString &flag = QString())
{
    ResultItemInfo item;
    item.Name = name;
    item.Result = result;
    item.Unit = unit;
    item.Range = range;
    item.Flag = flag;
    return item;
}

// Valid Base64 texts standing for stored pictures.
const QString kPngText = QStringLiteral("iVBORw0KGgo=");
// Differs from kPngText, so a curve picture and a scattergram picture cannot be mistaken for each
// other in the round trip.
const QString kBmpText = QStringLiteral("Qk0eAAAA");

// A sample with curves, points, pictures and flag warnings all present, so the transfer method
// alone decides which of them a message carries. Tests count on its sizes: 5 rows, 2 warnings and
// one point per DIFF series.
SampleData fullSample()
{
    SampleData sample;
    sample.Info = testPatientInfo();

    // The rows cover the different cases of a result: a coded value with a flag, two names that
    // share code 10029, a starred value that is no number, and a research value that has no place
    // among the standard parameters.
    sample.Items = {row(QStringLiteral("WBC"), QStringLiteral("12.50"), QStringLiteral("10^9/L"),
                        QStringLiteral("4.00-10.00"), QStringLiteral("H")),
        row(QStringLiteral("Neut#"), QStringLiteral("4.20"), QStringLiteral("10^9/L"), QStringLiteral("2.00-7.00")),
        row(QStringLiteral("Mid%"), QStringLiteral("8.1"), QStringLiteral("%"), QStringLiteral("3.0-10.0")),
        row(QStringLiteral("HGB"), QStringLiteral("*****"), QStringLiteral("g/L"), QStringLiteral("130-175")),
        row(QStringLiteral("*ALY#"), QStringLiteral("0.05"), QStringLiteral("10^9/L"))};

    SampleResultData &result = sample.Result;
    result.Para.DeviceType = 5;
    // Within one curve the lines have different values, so two swapped lines would fail the
    // comparison.
    result.WbcLd = 12;
    result.WbcT1 = 40;
    result.WbcT2 = 80;
    result.WbcUd = 200;
    result.WbcChart = {1.0, 2.0};
    result.WbcChartPix = kPngText;
    result.RbcLd = 30;
    result.RbcUd = 220;
    result.RbcChart = {0.5};
    result.RbcChartPix = kPngText;
    result.PltLd = 2;
    result.PltUd = 30;
    // PltChart stays empty although its picture is set. In binary form this gives a histogram
    // segment with an empty payload, and the reader must return an empty curve from it.
    result.PltChartPix = kPngText;
    result.DiffX = {1.0};
    result.DiffY = {2.0};
    result.DiffZ = {3.0};
    result.DiffType = {4.0};
    result.DiffChartPix = kBmpText;
    result.BasoX = {5.0};
    result.BasoY = {6.0};
    // The negative number checks that the sign survives the way through Base64 and back.
    result.BasoColor = {7, -1};
    result.BasoChartPix = kBmpText;

    sample.FlagWarnings = {QStringLiteral("WBC Abnormal"), QStringLiteral("Anemia")};
    return sample;
}

// A control run whose lot number has no "XB" in it, so it is sent in the L-J form. Only WbcLd is
// set among the discriminator lines; the others keep -1 and are sent as -1.
QcResultData ljRun()
{
    QcResultData qc;
    qc.Info.FileNo = 7;
    qc.Info.Level = QC_LEVEL_MID;
    qc.Info.LotNo = QStringLiteral("LOT-2403");
    qc.Info.OperateDate = QDateTime(QDate(2024, 3, 2), QTime(10, 0));
    qc.Items
        = {row(QStringLiteral("WBC"), QStringLiteral("7.10"), QStringLiteral("10^9/L"), QStringLiteral("6.50-7.50")),
            row(QStringLiteral("RBC"), QStringLiteral("4.50"), QStringLiteral("10^12/L"), QStringLiteral("4.20-4.80"))};
    qc.Result.WbcChart = {3.0, 4.0};
    qc.Result.WbcLd = 9;
    qc.Result.DiffX = {1.0, 2.0};
    qc.Result.DiffY = {3.0, 4.0};
    qc.Result.DiffZ = {5.0, 6.0};
    qc.Result.DiffType = {7.0, 8.0};
    return qc;
}

// A message as the analyzer software sends it: its header with processing
// id "P" or "Q", then the given segments.
QByteArray receivedFrame(const QStringList &segments, const QString &processingId = QStringLiteral("P"))
{
    // The header is fixed, with control id 5 and a constant time. Segments are added as they are
    // given, without escaping, so a test can put raw or escaped bytes into a field. An empty list
    // gives a frame with the header alone.
    QByteArray frame(1, kMllpStartBlock);
    frame += "MSH|^~\\&|RV-64Z||||20240301093010||ORU^R01|5|" + processingId.toUtf8() + "|2.3.1||||||UNICODE\r";
    for (const QString &segment : segments)
        frame += segment.toUtf8() + '\r';
    return frame + "\x1c\r";
}

// Uses a new client for each call, so no header from an earlier frame can influence the reading.
// The QC record is needed only for the call and is dropped.
SampleData readSample(const QStringList &segments)
{
    LisClient client;
    SampleData sample;
    QcResultData qc;
    readResultFrame(client, receivedFrame(segments), sample, qc);
    return sample;
}

// Sends the same kind of frame with processing id "Q" in MSH-11, which makes the reader fill the
// QC record instead of the sample.
QcResultData readQc(const QStringList &segments)
{
    LisClient client;
    SampleData sample;
    QcResultData qc;
    readResultFrame(client, receivedFrame(segments, QStringLiteral("Q")), sample, qc);
    return qc;
}

// Puts the identifier in OBX-3, the value in OBX-5 and the unit in OBX-6. The set id is 1 and the
// type NM whatever the value is, so the tests that use this also show that reading does not depend
// on them.
QString obx(const QString &identifier, const QString &value, const QString &unit = QString())
{
    // The three texts go in with a single arg() call, which replaces the placeholders in one pass.
    // With chained calls, a percent sign and digit in an identifier or value could be taken for a
    // placeholder.
    return QStringLiteral("OBX|1|NM|%1||%2|%3|||||F").arg(identifier, value, unit);
}

// Each value equals its position, 0 to count - 1, so a test can tell from the values alone whether
// the order was kept after splitting.
QString base64Doubles(int count)
{
    QVector<double> values;
    for (int i = 0; i < count; ++i)
        values.append(i);
    return doubleVectorToBase64(values);
}

// The value of parameter i and its state character.
QString valueAndState(const SampleParameter &para, int i)
{
    // QString::number() gives at most six significant digits and drops trailing zeros: "7.10" in
    // state 2 becomes "7.1/2". In these tests state 2 marks a valid value and 0 one that was not
    // read, whose number stays -1.
    return QString::number(para.Values.at(i)) + QLatin1Char('/') + para.ValueFlag.at(i);
}

} // namespace

// Each slot is one test; a slot ending in _data supplies the rows for the slot of the same name.
// The tests keep their clients and records as local variables, so beyond the settings only the
// program directory outlives a test.
class TestHl7Messages : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls these four by name: initTestCase and cleanupTestCase once around the whole
    // run, init and cleanup around every test and again around every data row.
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    // Building.
    void sampleMessageBytes();
    void ljMessageBytes();
    void xbMessageBytes();
    void controlIdsAndSetIds();

    // Building, then reading.
    void transferMethodsRoundTrip_data();
    void transferMethodsRoundTrip();
    void ljRunRoundTrip();
    void enteredTextsRoundTrip();

    // Reading.
    void observationCodes_data();
    void observationCodes();
    void laterRowsAndStarredValues();
    void numbersThatAreNoNumbers_data();
    void numbersThatAreNoNumbers();
    void sampleAttributes();
    void deviceAndBaseTypeNumbers_data();
    void deviceAndBaseTypeNumbers();
    void nulBytesInFields_data();
    void nulBytesInFields();
    void qcObservations();
    void base64Values_data();
    void base64Values();
    void base64DecoderOnEveryLength();
    void scattergramSeries_data();
    void scattergramSeries();
    void dateTimes_data();
    void dateTimes();
    void shortAndMissingFields();
    void textAndByteFormsAgree_data();
    void textAndByteFormsAgree();
    void headerAndAcknowledgement();
    void cutFramesReadTheSame_data();
    void cutFramesReadTheSame();

private:
    // Stands outside the slots section because Qt Test would otherwise look at it as a test.
    void setTransferMethods(int histogram, int scattergram);

    // Lives from initTestCase() to cleanupTestCase(), so all tests work in the same directory.
    std::unique_ptr<TestProgramDir> m_dir;
};

void TestHl7Messages::initTestCase()
{
    m_dir = std::make_unique<TestProgramDir>();
    // A failure here stops the run: Qt Test executes no test function after a failed
    // initTestCase().
    QVERIFY(m_dir->isValid());
}

// Discards the singletons left by an earlier test or data row, so the next access to the settings
// starts from a new state.
void TestHl7Messages::init()
{
    SingletonManager::resetForTests();
}

// Runs after a failed test too, so a failure halfway leaves no singleton behind for the next one.
void TestHl7Messages::cleanup()
{
    SingletonManager::resetForTests();
}

void TestHl7Messages::cleanupTestCase()
{
    // By now the last cleanup() has reset the singletons, so the directory goes after the objects
    // that may have used it.
    m_dir.reset();
}

void TestHl7Messages::setTransferMethods(int histogram, int scattergram)
{
    // The histogram method is read from the settings object, the scattergram
    // method from the settings file; the setter writes both.
    SettingInterface *settings = SingletonManager::instance()->settings();
    // Starts from the current settings and changes two members, so the other LIS settings are
    // written back as they were.
    LisSettingInfo lis = settings->lisSetting();
    lis.HistogramTransMethod = histogram;
    lis.ScattergramTransMethod = scattergram;
    // A failing QVERIFY returns from this helper only. The test is marked as failed, but its
    // caller goes on to the next statement.
    QVERIFY(settings->setLisSetting(lis));
}

// ---- Building ----

void TestHl7Messages::sampleMessageBytes()
{
    // Binary for both gives the form with the most segments, 34 OBX in all: 5 result rows, 8
    // discriminator lines, 3 curves, 9 scattergram segments, 2 flag warnings and 7 attributes.
    setTransferMethods(TRANS_METHOD_BINARY, TRANS_METHOD_BINARY);
    LisClient client;
    // The order of the segments is part of the check. Each curve follows its own discriminator
    // lines, and the WBC lines go out as left, mid, gran, right, which is Ld, T1, T2, Ud. The 4
    // and 2 in the "Meta" segments are the number of series joined in the points that follow. The
    // colour list carries the word "Color" directly before its Base64 text. The age has its unit
    // number in OBX-6.
    const QStringList expected = {
        QStringLiteral("MSH|^~\\&|||||<time>||ORU^R01|0|P|2.3.1||||||UNICODE||"),
        QStringLiteral("PID|1||P123||张三||19800517000000|Male"), QStringLiteral("PV1|1|Inpatient|Hematology^W3^12"),
        QStringLiteral("OBR|1||A001|00001^Automated Count^99KTV||20240301081500|20240301093005|||Dr. Li|||anemia|"
                       "20240301090000||||||||||HM||||||||"),
        QStringLiteral("OBX|1|NM|6690-2^WBC^LN||12.50|10^9/L|4.00-10.00|H|||F"),
        QStringLiteral("OBX|2|NM|10029^Neut#^99KTV||4.20|10^9/L|2.00-7.00||||F"),
        QStringLiteral("OBX|3|NM|10029^Mid%^99KTV||8.1|%|3.0-10.0||||F"),
        QStringLiteral("OBX|4|NM|718-7^HGB^LN||*****|g/L|130-175||||F"),
        QStringLiteral("OBX|5|NM|26477-0^*ALY#^LN||0.05|10^9/L|||||F"),
        QStringLiteral("OBX|6|NM|15001^WBC Lym Left line^99KTV||12||||||F"),
        QStringLiteral("OBX|7|NM|15003^WBC Lym Mid line^99KTV||40||||||F"),
        QStringLiteral("OBX|8|NM|15004^WBC Lym Gran line^99KTV||80||||||F"),
        QStringLiteral("OBX|9|NM|15002^WBC Lym Right line^99KTV||200||||||F"),
        QStringLiteral("OBX|10|ED|15000^WBC Histogram Binary^99KTV||^Application^Octer-stream^Base64^"
                       "AAAAAAAA8D8AAAAAAAAAQA==||||||F"),
        QStringLiteral("OBX|11|NM|15051^RBC Left line^99KTV||30||||||F"),
        QStringLiteral("OBX|12|NM|15052^RBC Right line^99KTV||220||||||F"),
        QStringLiteral(
            "OBX|13|ED|15050^RBC Histogram Binary^99KTV||^Application^Octer-stream^Base64^AAAAAAAA4D8=||||||F"),
        QStringLiteral("OBX|14|NM|15111^PLT Left line^99KTV||2||||||F"),
        QStringLiteral("OBX|15|NM|15112^PLT Right line^99KTV||30||||||F"),
        QStringLiteral("OBX|16|ED|15100^PLT Histogram Binary^99KTV||^Application^Octer-stream^Base64^||||||F"),
        QStringLiteral("OBX|17|NM|15203^WBC DIFF Scattergram. Meta len^99KTV||4||||||F"),
        QStringLiteral("OBX|18|NM|15205^WBC DIFF Scattergram. Fsc dimension^99KTV||256||||||F"),
        QStringLiteral("OBX|19|NM|15206^WBC DIFF Scattergram. Ssc dimension^99KTV||256||||||F"),
        QStringLiteral("OBX|20|ED|15201^WBC DIFF Scattergram. BIN^99KTV||^Image^Octer-stream^Base64^"
                       "AAAAAAAA8D8AAAAAAAAAQAAAAAAAAAhAAAAAAAAAEEA=||||||F"),
        QStringLiteral("OBX|21|NM|15253^Baso Scattergram. Meta Len^99KTV||2||||||F"),
        QStringLiteral("OBX|22|NM|15255^BASO DIFF Scattergram. Fsc dimension^99KTV||256||||||F"),
        QStringLiteral("OBX|23|NM|15256^BASO DIFF Scattergram. Ssc dimension^99KTV||256||||||F"),
        QStringLiteral(
            "OBX|24|NM|15251^Baso Scattergram. BIN^99KTV||^Image^Octer-stream^Base64^AAAAAAAAFEAAAAAAAAAYQA==||||||F"),
        QStringLiteral(
            "OBX|25|NM|15252^Baso Scattergram. BIN Color^99KTV||^Image^Octer-stream^Base64^ColorBwAAAP////8=||||||F"),
        QStringLiteral("OBX|26|IS|WBC Abnormal||1||||||F"), QStringLiteral("OBX|27|IS|Anemia||1||||||F"),
        QStringLiteral("OBX|28|IS|64-001^DeviceType^99KTV||5||||||F"),
        QStringLiteral("OBX|29|IS|64-002^SampleIsQC^99KTV||0||||||F"),
        QStringLiteral("OBX|30|IS|08002^Blood Mode^99KTV||W||||||F"),
        QStringLiteral("OBX|31|IS|08003^Test Mode^99KTV||CBC+DIFF||||||F"),
        QStringLiteral("OBX|32|NM|30525-0^Age^LN||43|0|||||F"),
        QStringLiteral("OBX|33|ST|01001^Remark^99KTV||fasting||||||F"),
        QStringLiteral("OBX|34|IS|01002^Ref Group^99KTV||2||||||F"),
        QString(), // after the last segment's carriage return
    };
    // Comparing whole lists also catches missing and additional segments, and a failure names the
    // first index that differs.
    QCOMPARE(segmentsOf(client.buildSampleMessage(fullSample())), expected);
}

void TestHl7Messages::ljMessageBytes()
{
    // Neither curves nor points may appear, although ljRun() has both, so this shows what a
    // control run sends regardless of the transfer method.
    setTransferMethods(TRANS_METHOD_NONE, TRANS_METHOD_NONE);
    LisClient client;
    // A control run has no PV1 segment and no attribute rows, and some fields change their
    // meaning: PID-3 holds the lot number, OBR-3 the file number 7, and OBR-10 the level, where 1
    // is QC_LEVEL_MID. In a sample message OBR-10 holds the clinician.
    const QStringList expected = {
        QStringLiteral("MSH|^~\\&|||||<time>||ORU^R01|0|Q|2.3.1||||||UNICODE||"),
        QStringLiteral("PID|1||LOT-2403|||||"),
        QStringLiteral("OBR|1||7|01003^LJ QCR^99KTV|||20240302100000|||1||||||||||||||HM||||||||"),
        QStringLiteral("OBX|1|NM|6690-2^WBC^LN||7.10|10^9/L|6.50-7.50||||F"),
        QStringLiteral("OBX|2|NM|789-8^RBC^LN||4.50|10^12/L|4.20-4.80||||F"),
        // Method 0 still sends the discriminator lines, and no scattergram.
        QStringLiteral("OBX|3|NM|15001^WBC Lym Left line^99KTV||9||||||F"),
        QStringLiteral("OBX|4|NM|15003^WBC Lym Mid line^99KTV||-1||||||F"),
        QStringLiteral("OBX|5|NM|15004^WBC Lym Gran line^99KTV||-1||||||F"),
        QStringLiteral("OBX|6|NM|15002^WBC Lym Right line^99KTV||-1||||||F"),
        QStringLiteral("OBX|7|NM|15051^RBC Left line^99KTV||-1||||||F"),
        QStringLiteral("OBX|8|NM|15052^RBC Right line^99KTV||-1||||||F"),
        QStringLiteral("OBX|9|NM|15111^PLT Left line^99KTV||-1||||||F"),
        QStringLiteral("OBX|10|NM|15112^PLT Right line^99KTV||-1||||||F"),
        QString(),
    };
    QCOMPARE(segmentsOf(client.buildQcMessage(ljRun())), expected);
}

void TestHl7Messages::xbMessageBytes()
{
    // The X-B form reads no transfer method.
    LisClient client;
    // File number and level are left at their defaults. The expected message still has 1 in OBR-3
    // and leaves OBR-10 empty, so in this form neither field shows what the record holds.
    QcResultData qc;
    qc.Info.LotNo = QStringLiteral("QC-XB");
    qc.Info.OperateDate = QDateTime(QDate(2024, 3, 3), QTime(11, 22, 33));
    // Ranges and flags are not sent in the X-B form.
    qc.Items = {row(QStringLiteral("MCV"), QStringLiteral("89.5"), QStringLiteral("fL"), QStringLiteral("80-100"),
                    QStringLiteral("H")),
        row(QStringLiteral("MCH"), QStringLiteral("30.1"), QStringLiteral("pg")),
        row(QStringLiteral("MCHC"), QStringLiteral("338"), QStringLiteral("g/L"))};
    // Filled on purpose: with an empty result the test could not show that curves, points and
    // discriminator lines are left out.
    qc.Result = fullSample().Result; // no histogram or scattergram in the X-B form
    const QStringList expected = {
        QStringLiteral("MSH|^~\\&|||||<time>||ORU^R01|0|Q|2.3.1||||||UNICODE||"),
        QStringLiteral("PID|1||QC-XB|||||"),
        QStringLiteral("OBR|1||1|01004^XB QCR^99KTV|||20240303112233|||||||||||||||||HM||||||||"),
        QStringLiteral("OBX|1|NM|787-2^MCV^LN||89.5|fL|||||F"),
        QStringLiteral("OBX|2|NM|785-6^MCH^LN||30.1|pg|||||F"),
        QStringLiteral("OBX|3|NM|786-4^MCHC^LN||338|g/L|||||F"),
        QString(),
    };
    QCOMPARE(segmentsOf(client.buildQcMessage(qc)), expected);

    // Any lot number with the capitals XB takes the X-B form; "xb" does not.
    qc.Info.LotNo = QStringLiteral("LOTXB7");
    // PID-3 has the fixed text "QC-XB". The lot number "LOTXB7" only selects the form and is not
    // sent itself.
    QCOMPARE(segmentsOf(client.buildQcMessage(qc)).value(1), QStringLiteral("PID|1||QC-XB|||||"));
    qc.Info.LotNo = QStringLiteral("lotxb7");
    // In the L-J form the lot number is sent as entered. Only PID is compared, because the rest of
    // this form depends on transfer methods that this test does not set.
    QCOMPARE(segmentsOf(client.buildQcMessage(qc)).value(1), QStringLiteral("PID|1||lotxb7|||||"));
}

void TestHl7Messages::controlIdsAndSetIds()
{
    // Control ids count on over every message of a client, whatever its
    // kind; set ids start at 1 in every message, written or not.
    setTransferMethods(TRANS_METHOD_NONE, TRANS_METHOD_NONE);
    LisClient client;
    QcResultData xb;
    xb.Info.LotNo = QStringLiteral("QC-XB");
    // Not const, because replaceInStrings() below changes the list in place.
    QStringList first = segmentsOf(client.buildSampleMessage(fullSample()));
    const QStringList second = segmentsOf(client.buildQcMessage(xb));
    const QStringList third = segmentsOf(client.buildQcMessage(ljRun()));
    const QStringList fourth = segmentsOf(client.buildSampleMessage(fullSample()));
    // section() counts from 0 and MSH-1 is the separator, so section 9 is MSH-10, the control id.
    QCOMPARE(first.value(0).section(QLatin1Char('|'), 9, 9), QStringLiteral("0"));
    QCOMPARE(second.value(0).section(QLatin1Char('|'), 9, 9), QStringLiteral("1"));
    QCOMPARE(third.value(0).section(QLatin1Char('|'), 9, 9), QStringLiteral("2"));
    QCOMPARE(fourth.value(0).section(QLatin1Char('|'), 9, 9), QStringLiteral("3"));
    // The same sample sent first and fourth differs in the control id alone, 0 against 3. Nothing
    // else from the two control messages between them may leak into it.
    QCOMPARE(fourth, first.replaceInStrings(QStringLiteral("|ORU^R01|0|"), QStringLiteral("|ORU^R01|3|")));
    QVERIFY(third.value(1).startsWith(QStringLiteral("PID|1|")));
    // Index 3 is the first OBX here, because a control message has three segments before it: MSH,
    // PID and OBR.
    QVERIFY(third.value(3).startsWith(QStringLiteral("OBX|1|")));
}

// ---- Building, then reading ----

void TestHl7Messages::transferMethodsRoundTrip_data()
{
    QTest::addColumn<int>("histogram");
    QTest::addColumn<int>("scattergram");
    // Four values on each side give 16 combinations, which shows that the two methods do not
    // influence each other. The values 7 and -1 lie outside the range 0 to 2. The test compares
    // with the binary and picture constants, so a value that equals neither must send neither
    // curves nor points.
    for (int histogram : {0, 1, 2, 7}) {
        for (int scattergram : {0, 1, 2, -1}) {
            QTest::addRow("histogram %d, scattergram %d", histogram, scattergram) << histogram << scattergram;
        }
    }
}

void TestHl7Messages::transferMethodsRoundTrip()
{
    QFETCH(int, histogram);
    QFETCH(int, scattergram);
    setTransferMethods(histogram, scattergram);

    const SampleData sent = fullSample();
    LisClient sender;
    // A second client does the reading, so everything it returns must have come through the frame
    // and not from the sender's state.
    LisClient receiver;
    SampleData read;
    QcResultData unusedQc;
    readResultFrame(receiver, sender.buildSampleMessage(sent), read, unusedQc);

    // Patient and order fields.
    const SampleInfo &in = read.Info;
    const SampleInfo &out = sent.Info;
    QCOMPARE(in.SampleNo, out.SampleNo);
    QCOMPARE(in.PatientNo, out.PatientNo);
    QCOMPARE(in.Name, out.Name);
    QCOMPARE(in.Gender, out.Gender);
    QCOMPARE(in.BirthDay, out.BirthDay);
    QCOMPARE(in.Age, out.Age);
    QCOMPARE(in.AgeType, out.AgeType);
    QCOMPARE(in.PatientType, out.PatientType);
    QCOMPARE(in.Department, out.Department);
    QCOMPARE(in.Ward, out.Ward);
    QCOMPARE(in.BedNo, out.BedNo);
    QCOMPARE(in.Clinician, out.Clinician);
    QCOMPARE(in.DrawTime, out.DrawTime);
    QCOMPARE(in.DeliveryTime, out.DeliveryTime);
    QCOMPARE(in.OperateTime, out.OperateTime);
    QCOMPARE(in.Mode, out.Mode);
    QCOMPARE(in.BloodPattern, out.BloodPattern);
    QCOMPARE(in.RefGroup, out.RefGroup);
    QCOMPARE(in.Comment, out.Comment);
    QCOMPARE(in.ClinicalDiagnosis, out.ClinicalDiagnosis);

    // Values with their states, units and ranges; HGB came as "*****".
    const SampleParameter &para = read.Result.Para;
    // Starts with every parameter at -1, the value of one that was not read, and then sets the
    // three that arrive as numbers. A value written to a wrong place fails the comparison as well.
    // HGB is left at -1 because stars are no number.
    QVector<double> values(STANDARD_PARA_COUNT, -1.0);
    values[PARA_WBC] = 12.5;
    values[PARA_NEUT_NUM] = 4.2;
    values[PARA_MID_PER] = 8.1;
    QCOMPARE(para.Values, values);
    QString states(STANDARD_PARA_COUNT, QLatin1Char('0'));
    states[PARA_WBC] = states[PARA_NEUT_NUM] = states[PARA_MID_PER] = QLatin1Char('2');
    QCOMPARE(para.ValueFlag, states);
    QStringList units;
    QStringList ranges;
    // Units and ranges are kept as one comma-separated text with a place for each parameter. The
    // empty entries matter, since a parameter is found by the number of commas before it.
    for (int i = 0; i < STANDARD_PARA_COUNT; ++i) {
        units.append(QString());
        ranges.append(QString());
    }
    units[PARA_WBC] = units[PARA_NEUT_NUM] = QStringLiteral("10^9/L");
    units[PARA_MID_PER] = QStringLiteral("%");
    // HGB has no valid value, yet its unit and range are stored. They do not depend on the number
    // being readable.
    units[PARA_HGB] = QStringLiteral("g/L");
    ranges[PARA_WBC] = QStringLiteral("4.00-10.00");
    ranges[PARA_NEUT_NUM] = QStringLiteral("2.00-7.00");
    ranges[PARA_MID_PER] = QStringLiteral("3.0-10.0");
    ranges[PARA_HGB] = QStringLiteral("130-175");
    QCOMPARE(para.ValueUnit, units.join(QLatin1Char(',')));
    QCOMPARE(para.RefRange, ranges.join(QLatin1Char(',')));
    QCOMPARE(para.DeviceType, 5);
    // Comes from the SampleIsQC row, which the sender writes as 0 for this sample.
    QCOMPARE(para.BaseType, 0);
    // The *ALY# row is none of the standard parameters, so its value must arrive here and leave
    // the list above untouched.
    QCOMPARE(read.Research.Aly, 0.05);

    // Discriminators go with every method.
    const SampleResultData &r = read.Result;
    const SampleResultData &s = sent.Result;
    // Comparing the eight lines as one list checks their order too, so a left line read into a
    // right line is noticed.
    QCOMPARE(QVector<int>({r.WbcLd, r.WbcT1, r.WbcT2, r.WbcUd, r.RbcLd, r.RbcUd, r.PltLd, r.PltUd}),
        QVector<int>({s.WbcLd, s.WbcT1, s.WbcT2, s.WbcUd, s.RbcLd, s.RbcUd, s.PltLd, s.PltUd}));

    const bool binaryCurves = histogram == TRANS_METHOD_BINARY;
    const bool pngCurves = histogram == TRANS_METHOD_PICTURE;
    QCOMPARE(r.WbcChart, binaryCurves ? s.WbcChart : QVector<double>());
    QCOMPARE(r.RbcChart, binaryCurves ? s.RbcChart : QVector<double>());
    // Empty with every method, because the sample has no PLT curve to send.
    QCOMPARE(r.PltChart, QVector<double>());
    QCOMPARE(r.WbcChartPix, pngCurves ? s.WbcChartPix : QString());
    QCOMPARE(r.RbcChartPix, pngCurves ? s.RbcChartPix : QString());
    // The picture setting sends the picture texts of all three curves, the PLT picture included,
    // although that curve has no points.
    QCOMPARE(r.PltChartPix, pngCurves ? s.PltChartPix : QString());

    const bool binaryPoints = scattergram == TRANS_METHOD_BINARY;
    const bool bmpPoints = scattergram == TRANS_METHOD_PICTURE;
    QCOMPARE(r.DiffX, binaryPoints ? s.DiffX : QVector<double>());
    QCOMPARE(r.DiffY, binaryPoints ? s.DiffY : QVector<double>());
    QCOMPARE(r.DiffZ, binaryPoints ? s.DiffZ : QVector<double>());
    QCOMPARE(r.DiffType, binaryPoints ? s.DiffType : QVector<double>());
    QCOMPARE(r.BasoX, binaryPoints ? s.BasoX : QVector<double>());
    QCOMPARE(r.BasoY, binaryPoints ? s.BasoY : QVector<double>());
    QCOMPARE(r.BasoColor, binaryPoints ? s.BasoColor : QVector<int>());
    // A null and an empty QString are equal in this comparison, so the test does not fix which of
    // the two the reader leaves.
    QCOMPARE(r.DiffChartPix, bmpPoints ? s.DiffChartPix : QStringLiteral(""));
    QCOMPARE(r.BasoChartPix, bmpPoints ? s.BasoChartPix : QStringLiteral(""));

    // One row per OBX; the flag-warning names come back as rows.
    QCOMPARE(read.Items.size(),
        sent.Items.size() + 8 + (binaryCurves || pngCurves ? 3 : 0)
            + (binaryPoints     ? 9
                    : bmpPoints ? 6
                                : 0)
            + 2 + 7);
    // The same sum without the warnings and attributes is the index of the first warning. With
    // binary for both it is 5 + 8 + 3 + 9 = 25, the row of OBX 26.
    QCOMPARE(read.Items
                 .at(sent.Items.size() + 8 + (binaryCurves || pngCurves ? 3 : 0)
                     + (binaryPoints     ? 9
                             : bmpPoints ? 6
                                         : 0))
                 .Name,
        QStringLiteral("WBC Abnormal"));
}

void TestHl7Messages::ljRunRoundTrip()
{
    setTransferMethods(TRANS_METHOD_BINARY, TRANS_METHOD_BINARY);
    const QcResultData sent = ljRun();
    LisClient sender;
    LisClient receiver;
    SampleData unusedSample;
    QcResultData read;
    // Both records are passed in. The "Q" that the sender puts into MSH-11 decides that the QC
    // record is filled.
    readResultFrame(receiver, sender.buildQcMessage(sent), unusedSample, read);

    QCOMPARE(read.Info.LotNo, sent.Info.LotNo);
    QCOMPARE(read.Info.FileNo, sent.Info.FileNo);
    QCOMPARE(read.Info.Level, sent.Info.Level);
    QCOMPARE(read.Info.OperateDate, sent.Info.OperateDate);
    QCOMPARE(valueAndState(read.Result.Para, PARA_WBC), QStringLiteral("7.1/2"));
    QCOMPARE(valueAndState(read.Result.Para, PARA_RBC), QStringLiteral("4.5/2"));
    // The unit text has one place per parameter, so the section with the parameter's number is its
    // unit.
    QCOMPARE(read.Result.Para.ValueUnit.section(QLatin1Char(','), PARA_RBC, PARA_RBC), QStringLiteral("10^12/L"));
    QCOMPARE(read.Result.WbcLd, 9);
    QCOMPARE(read.Result.WbcChart, sent.Result.WbcChart);
    // The eight numbers of the four series travel as one value and are cut apart again by the
    // series count. Checking the first and the last series covers both ends.
    QCOMPARE(read.Result.DiffX, sent.Result.DiffX);
    QCOMPARE(read.Result.DiffType, sent.Result.DiffType);
    // A control run must leave the sample record alone, its rows included.
    QCOMPARE(unusedSample.Items.size(), 0);
}

void TestHl7Messages::enteredTextsRoundTrip()
{
    // Every delimiter, a carriage return, both block bytes and non-ASCII text.
    const QString hostile = QStringLiteral("a|b^c~d\\e&f\rg\x0bh\x1ci \u00e9\u5f20");
    setTransferMethods(TRANS_METHOD_NONE, TRANS_METHOD_NONE);

    SampleData sent;
    SampleInfo &info = sent.Info;
    // Every text that a user can enter gets the same hostile content, so a single field written
    // without escaping breaks one of the checks below.
    info.SampleNo = info.PatientNo = info.Name = info.Gender = info.PatientType = hostile;
    info.Department = info.Ward = info.BedNo = info.Clinician = info.ClinicalDiagnosis = info.Comment = hostile;
    sent.Items = {row(hostile, QStringLiteral("5.2"), QStringLiteral("mmol/L"))};
    sent.FlagWarnings = {hostile};

    LisClient sender;
    const QByteArray frame = sender.buildSampleMessage(sent);
    // The block bytes inside the texts must be escaped. A raw 0x1C in a name would end the message
    // early for the receiver, and a raw 0x0B would look like the start of a new one.
    QCOMPARE(frame.count(kMllpStartBlock), 1);
    QCOMPARE(frame.count(kMllpEndBlock), 1);
    // MSH, PID, PV1, OBR, the row, 8 discriminator lines, the flag warning and
    // 5 attributes (no Test Mode, no Age): nothing split off into a segment of
    // its own.
    const QStringList segments = segmentsOf(frame);
    // 4 segments before the rows, 1 row, 8 lines, 1 warning and 5 attributes make 19. The
    // additional one is the empty string after the last carriage return.
    QCOMPARE(segments.size(), 19 + 1);
    // Stops before the last entry, which is that empty string and would not match the pattern.
    for (int i = 0; i + 1 < segments.size(); ++i)
        QVERIFY2(QRegularExpression(QStringLiteral("^(MSH|PID|PV1|OBR|OBX)\\|")).match(segments.at(i)).hasMatch(),
            qPrintable(segments.at(i)));
    // Eight bars are exactly the separators up to PID-8. A bar from a name or patient number would
    // raise the count and shift the fields after it.
    QCOMPARE(segments.at(1).count(QLatin1Char('|')), 8);
    // Two carets separate department, ward and bed within PV1-3. A caret from one of the texts
    // would add a component.
    QCOMPARE(segments.at(2).count(QLatin1Char('^')), 2);

    LisClient receiver;
    SampleData read;
    QcResultData unusedQc;
    readResultFrame(receiver, frame, read, unusedQc);
    QCOMPARE(read.Info.SampleNo, hostile);
    QCOMPARE(read.Info.PatientNo, hostile);
    QCOMPARE(read.Info.Name, hostile);
    QCOMPARE(read.Info.Gender, hostile);
    QCOMPARE(read.Info.PatientType, hostile);
    QCOMPARE(read.Info.Department, hostile);
    QCOMPARE(read.Info.Ward, hostile);
    QCOMPARE(read.Info.BedNo, hostile);
    QCOMPARE(read.Info.Clinician, hostile);
    QCOMPARE(read.Info.ClinicalDiagnosis, hostile);
    QCOMPARE(read.Info.Comment, hostile);
    // The row name is hostile text with no known code, so it must come back as it was entered.
    QCOMPARE(read.Items.value(0).Name, hostile);
    // Index 9, because the one result row and the 8 discriminator lines come first.
    QCOMPARE(read.Items.value(9).Name, hostile); // the flag-warning name

    // The lot number of an L-J run.
    QcResultData run = ljRun();
    // Contains no "XB", so the run keeps the L-J form and its lot number is really sent.
    run.Info.LotNo = QStringLiteral("L|1^2\r");
    SampleData unusedSample;
    QcResultData readRun;
    // Reuses both clients on purpose: after a sample message the receiver must follow the new
    // header and read a control run.
    readResultFrame(receiver, sender.buildQcMessage(run), unusedSample, readRun);
    QCOMPARE(readRun.Info.LotNo, run.Info.LotNo);
    QCOMPARE(readRun.Info.FileNo, 7);
}

// ---- Reading ----

void TestHl7Messages::observationCodes_data()
{
    QTest::addColumn<QString>("identifier");
    QTest::addColumn<int>("parameter"); // -1: no parameter takes the value

    // Neut# and Mid% share code 10029, so the code alone cannot decide and the name has to be
    // found as well. Without a name, as two rows below, no parameter takes the value.
    QTest::newRow("Neut# by 10029 and its name") << QStringLiteral("10029^Neut#^99KTV") << int(PARA_NEUT_NUM);
    QTest::newRow("Mid% by 10029 and its name") << QStringLiteral("10029^Mid%^99KTV") << int(PARA_MID_PER);
    QTest::newRow("10029 without a name") << QStringLiteral("10029^^99KTV") << -1;
    // Gran# and Neut# are two names for one parameter, as are Gran% and Neut%. A message with both
    // writes the same place twice.
    QTest::newRow("Gran#") << QStringLiteral("10028^Gran#^99KTV") << int(PARA_NEUT_NUM);
    QTest::newRow("Gran%") << QStringLiteral("10030^Gran%^99KTV") << int(PARA_NEUT_PER);
    QTest::newRow("Neut%") << QStringLiteral("10031^Neut%^99KTV") << int(PARA_NEUT_PER);
    QTest::newRow("Mid#") << QStringLiteral("10027^Mid#^99KTV") << int(PARA_MID_NUM);
    // The name MCHC contains MCH, so a search for the shorter name first would put this value into
    // the wrong parameter.
    QTest::newRow("MCHC before MCH") << QStringLiteral("786-4^MCHC^LN") << int(PARA_MCHC);
    QTest::newRow("P-LCR") << QStringLiteral("10014^P-LCR^99KTV") << int(PARA_PLCR);
    // The code counts wherever it stands in OBX-3, not only as the first component.
    QTest::newRow("code anywhere in OBX-3") << QStringLiteral("x^HGB 718-7^y") << int(PARA_HGB);
    QTest::newRow("code is case-sensitive, name too") << QStringLiteral("10029^neut#^99KTV") << -1;
    QTest::newRow("unknown code") << QStringLiteral("99999^Glucose^L") << -1;
    QTest::newRow("research code") << QStringLiteral("26477-0^*ALY#^LN") << -1;
    // The identifier contains the code of WBC and that of the WBC histogram. The histogram takes
    // precedence, so the text is not stored as the WBC value.
    QTest::newRow("histogram code first") << QStringLiteral("6690-2^WBC 15000^LN") << -1;
}

void TestHl7Messages::observationCodes()
{
    QFETCH(QString, identifier);
    QFETCH(int, parameter);
    const SampleData sample = readSample({obx(identifier, QStringLiteral("3.25"), QStringLiteral("u"))});
    // A default record is what reading must leave when no parameter matches, so one comparison
    // serves both kinds of row.
    SampleParameter expected;
    if (parameter >= 0) {
        expected.Values[parameter] = 3.25;
        expected.ValueFlag[parameter] = QLatin1Char('2');
    }
    QCOMPARE(sample.Result.Para.Values, expected.Values);
    QCOMPARE(sample.Result.Para.ValueFlag, expected.ValueFlag);
    // The unit is a single letter, so its index equals the number of commas before it, which is
    // the parameter's number. Parameter 3 gives ",,,u" and index 3.
    QCOMPARE(sample.Result.Para.ValueUnit.indexOf(QLatin1Char('u')), parameter < 0 ? -1 : parameter);
    QCOMPARE(sample.Items.size(), 1); // every OBX stays a result row
}

void TestHl7Messages::laterRowsAndStarredValues()
{
    // Two rows for one parameter: the later value wins, an earlier valid
    // mark stays; a starred number is kept but not valid.
    SampleData sample = readSample({obx(QStringLiteral("10028^Gran#^99KTV"), QStringLiteral("4.0")),
        obx(QStringLiteral("10029^Neut#^99KTV"), QStringLiteral("3.5")),
        obx(QStringLiteral("10030^Gran%^99KTV"), QStringLiteral("61.0")),
        obx(QStringLiteral("10031^Neut%^99KTV"), QStringLiteral("*****")),
        obx(QStringLiteral("718-7^HGB^LN"), QStringLiteral("*****")),
        obx(QStringLiteral("789-8^RBC^LN"), QStringLiteral("-4.5e0*"))});
    QCOMPARE(valueAndState(sample.Result.Para, PARA_NEUT_NUM), QStringLiteral("3.5/2"));
    // The starred Neut% row comes after the Gran% row for the same parameter. Since it holds no
    // number, both 61 and its mark stay.
    QCOMPARE(valueAndState(sample.Result.Para, PARA_NEUT_PER), QStringLiteral("61/2"));
    QCOMPARE(valueAndState(sample.Result.Para, PARA_HGB), QStringLiteral("-1/0"));
    QCOMPARE(valueAndState(sample.Result.Para, PARA_RBC), QStringLiteral("-1/0"));

    // No OBX at all: 28 commas each.
    sample = readSample({});
    // 28 commas separate 29 places. They are there even when nothing was read, so a lookup by
    // parameter number works on an empty record too.
    QCOMPARE(sample.Result.Para.ValueUnit, QString(28, QLatin1Char(',')));
    QCOMPARE(sample.Result.Para.RefRange, QString(28, QLatin1Char(',')));
}

void TestHl7Messages::numbersThatAreNoNumbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected"); // value/state of HGB

    QTest::newRow("number") << QStringLiteral("135") << QStringLiteral("135/2");
    // Blanks around a number are accepted, unlike a blank inside Base64 text.
    QTest::newRow("blanks around") << QStringLiteral(" 135.5 ") << QStringLiteral("135.5/2");
    QTest::newRow("stars") << QStringLiteral("*****") << QStringLiteral("-1/0");
    QTest::newRow("empty") << QString() << QStringLiteral("-1/0");
    QTest::newRow("text") << QStringLiteral("high") << QStringLiteral("-1/0");
    // Numbers are read with a point, whatever the decimal sign of the user's language is.
    QTest::newRow("comma decimal") << QStringLiteral("13,5") << QStringLiteral("-1/0");
    QTest::newRow("not a number") << QStringLiteral("nan") << QStringLiteral("-1/0");
    QTest::newRow("infinite") << QStringLiteral("inf") << QStringLiteral("-1/0");
    QTest::newRow("overflow") << QStringLiteral("1e999") << QStringLiteral("-1/0");
}

void TestHl7Messages::numbersThatAreNoNumbers()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    const SampleData sample = readSample({obx(QStringLiteral("718-7^HGB^LN"), text)});
    QCOMPARE(valueAndState(sample.Result.Para, PARA_HGB), expected);
}

void TestHl7Messages::sampleAttributes()
{
    SampleData sample = readSample({obx(QStringLiteral("30525-0^Age^LN"), QStringLiteral("7"), QStringLiteral("1")),
        obx(QStringLiteral("08002^Blood Mode^99KTV"), QStringLiteral("P")),
        obx(QStringLiteral("08003^Test Mode^99KTV"), QStringLiteral("CBC")),
        obx(QStringLiteral("64-001^DeviceType^99KTV"), QStringLiteral("3")),
        obx(QStringLiteral("64-002^SampleIsQC^99KTV"), QStringLiteral("1")),
        obx(QStringLiteral("01002^Ref Group^99KTV"), QStringLiteral("4")),
        obx(QStringLiteral("01001^Remark^99KTV"), QStringLiteral("two\\F\\three")),
        obx(QStringLiteral("15001^WBC Lym Left line^99KTV"), QStringLiteral("17")),
        obx(QStringLiteral("15112^PLT Right line^99KTV"), QStringLiteral("x"))});
    QCOMPARE(sample.Info.Age, 7);
    // The age unit is a number in OBX-6: here 1 is months, and further down 2 is days.
    QCOMPARE(sample.Info.AgeType, int(AGE_UNIT_MONTH));
    QCOMPARE(sample.Info.Mode, int(BLOOD_MODE_PRE_DILUTED));
    // "CBC" is also the beginning of "CBC+DIFF", so the two modes have to be told apart by more
    // than their first letters.
    QCOMPARE(sample.Info.BloodPattern, int(TEST_MODE_CBC));
    QCOMPARE(sample.Result.Para.DeviceType, 3);
    QCOMPARE(sample.Result.Para.BaseType, 1);
    QCOMPARE(sample.Info.RefGroup, 4);
    // "\F\" is the HL7 escape for the field separator and becomes a bar once the fields have been
    // split.
    QCOMPARE(sample.Info.Comment, QStringLiteral("two|three"));
    QCOMPARE(sample.Result.WbcLd, 17);
    // "x" is no number, so the line keeps -1, the mark for not set.
    QCOMPARE(sample.Result.PltUd, -1);

    // An empty age is no age; an age that is no number leaves it.
    sample = readSample({obx(QStringLiteral("30525-0^Age^LN"), QString()),
        obx(QStringLiteral("08002^Blood Mode^99KTV"), QStringLiteral("W"))});
    QCOMPARE(sample.Info.Age, -1);
    QCOMPARE(sample.Info.Mode, int(BLOOD_MODE_WHOLE_BLOOD));
    sample = readSample({obx(QStringLiteral("30525-0^Age^LN"), QStringLiteral("12"), QStringLiteral("2")),
        obx(QStringLiteral("30525-0^Age^LN"), QStringLiteral("old"), QStringLiteral("?"))});
    // The second age row has neither a usable number nor a known unit. Age and unit are both kept
    // from the first row, so a bad row cannot combine an old age with a new unit.
    QCOMPARE(sample.Info.Age, 12);
    QCOMPARE(sample.Info.AgeType, int(AGE_UNIT_DAY));
}

void TestHl7Messages::deviceAndBaseTypeNumbers_data()
{
    QTest::addColumn<QString>("text");
    // -1 is only a mark in this table for "the record keeps its default". No row expects -1 to be
    // stored.
    QTest::addColumn<int>("expected"); // DeviceType and BaseType; the defaults are 3 and 0

    QTest::newRow("whole number") << QStringLiteral("5") << 5;
    // A decimal form is accepted when the number is whole, so "5.0" reads as 5 while "5.5" is
    // rejected and not rounded.
    QTest::newRow("written as a decimal") << QStringLiteral("5.0") << 5;
    QTest::newRow("blanks around") << QStringLiteral(" 5 ") << 5;
    QTest::newRow("leading zero and sign") << QStringLiteral("+05.00") << 5;
    QTest::newRow("not whole") << QStringLiteral("5.5") << -1;
    QTest::newRow("text") << QStringLiteral("five") << -1;
    QTest::newRow("empty") << QString() << -1;
    // A whole number, but outside the range of an int. Converting it without a range check would
    // give an undefined result.
    QTest::newRow("beyond an int") << QStringLiteral("1e12") << -1;
}

void TestHl7Messages::deviceAndBaseTypeNumbers()
{
    QFETCH(QString, text);
    QFETCH(int, expected);
    const SampleData sample = readSample(
        {obx(QStringLiteral("64-001^DeviceType^99KTV"), text), obx(QStringLiteral("64-002^SampleIsQC^99KTV"), text)});
    // A text that is no whole number keeps what the record had.
    QCOMPARE(sample.Result.Para.DeviceType, expected < 0 ? 3 : expected);
    QCOMPARE(sample.Result.Para.BaseType, expected < 0 ? 0 : expected);
    // The same field is read through the separate path for control runs, which must follow the
    // same number rules.
    const QcResultData qc = readQc({QStringLiteral("OBR|1||12"), obx(QStringLiteral("64-001^DeviceType^99KTV"), text)});
    QCOMPARE(qc.Result.Para.DeviceType, expected < 0 ? 3 : expected);
}

void TestHl7Messages::nulBytesInFields_data()
{
    QTest::addColumn<QString>("pid");
    QTest::addColumn<QString>("obr");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("sampleNo");

    // Built from a QChar, because a character literal containing a NUL would be taken as an empty
    // string when converted.
    const QString nul(QChar(0));
    QTest::newRow("in a name") << "PID|1||P1||Nu" + nul + "ll||19800517000000|Male"
                               << "OBR|1||S1|00001^Automated Count^99KTV||20240301081500|20240301093005"
                               << "Nu" + nul + "ll"
                               << "S1";
    QTest::newRow("in the sample number") << "PID|1||P1||Zhang||19800517000000|Male"
                                          << "OBR|1||S" + nul
            + "1|00001^Automated Count^99KTV||20240301081500|"
              "20240301093005"
                                          << "Zhang"
                                          << "S" + nul + "1";
    // The HL7 hex escape gives the same character as the raw byte, so both ways of sending it must
    // fill the name alike.
    QTest::newRow("escaped") << "PID|1||P1||Nu\\X00\\ll||19800517000000|Male"
                             << "OBR|1||S1|00001^Automated Count^99KTV||20240301081500|20240301093005"
                             << "Nu" + nul + "ll"
                             << "S1";
}

void TestHl7Messages::nulBytesInFields()
{
    QFETCH(QString, pid);
    QFETCH(QString, obr);
    QFETCH(QString, name);
    QFETCH(QString, sampleNo);

    // A NUL is a byte of its field like any other: the field keeps its other
    // bytes and the fields after it are read.
    const SampleData sample = readSample({pid, obr, obx(QStringLiteral("718-7^HGB^LN"), QStringLiteral("135"))});
    QCOMPARE(sample.Info.Name, name);
    // Gender and birthday stand after the name in PID. They show that the segment was not cut off
    // at the NUL.
    QCOMPARE(sample.Info.Gender, QStringLiteral("Male"));
    QCOMPARE(sample.Info.BirthDay, QDate(1980, 5, 17));
    QCOMPARE(sample.Info.SampleNo, sampleNo);
    QCOMPARE(sample.Info.OperateTime, QDateTime(QDate(2024, 3, 1), QTime(9, 30, 5)));
    QCOMPARE(valueAndState(sample.Result.Para, PARA_HGB), QStringLiteral("135/2"));
}

void TestHl7Messages::qcObservations()
{
    // In a control run PID-7 is the expiry date of the lot with 8 digits, where a sample has a
    // birthday of 14 digits. The level is in OBR-10, and 2 is the high one.
    const QcResultData qc = readQc({QStringLiteral("PID|1||LOT9||||20251231|"),
        QStringLiteral("OBR|1||12|01003^LJ QCR^99KTV|||20240302100000|||2"),
        obx(QStringLiteral("08002^Blood Mode^99KTV"), QStringLiteral("W")),
        obx(QStringLiteral("08003^Test Mode^99KTV"), QStringLiteral("CBC+DIFF")),
        obx(QStringLiteral("6690-2^WBC^LN"), QStringLiteral("7.1"), QStringLiteral("10^9/L")),
        // No reference group, remark, age or research values in a QC run.
        obx(QStringLiteral("01002^Ref Group^99KTV"), QStringLiteral("4")),
        obx(QStringLiteral("01001^Remark^99KTV"), QStringLiteral("x")),
        obx(QStringLiteral("30525-0^Age^LN"), QStringLiteral("7")),
        obx(QStringLiteral("26477-0^*ALY#^LN"), QStringLiteral("0.5")),
        obx(QStringLiteral("10029^Neut#^99KTV"), QStringLiteral("4.4"))});
    QCOMPARE(qc.Info.LotNo, QStringLiteral("LOT9"));
    QCOMPARE(qc.Info.ExpDate, QDate(2025, 12, 31));
    QCOMPARE(qc.Info.FileNo, 12);
    QCOMPARE(qc.Info.Level, int(QC_LEVEL_HIGH));
    QCOMPARE(qc.Info.OperateDate, QDateTime(QDate(2024, 3, 2), QTime(10, 0)));
    QCOMPARE(qc.Info.Mode, int(BLOOD_MODE_WHOLE_BLOOD));
    // A control record keeps the test mode in Spare.
    QCOMPARE(qc.Info.Spare, int(TEST_MODE_CBC_DIFF));
    // Only WBC and Neut# may differ from a default record. A research, age or group value written
    // to a parameter would show here.
    SampleParameter expected;
    expected.Values[PARA_WBC] = 7.1;
    expected.Values[PARA_NEUT_NUM] = 4.4;
    expected.ValueFlag[PARA_WBC] = expected.ValueFlag[PARA_NEUT_NUM] = QLatin1Char('2');
    QCOMPARE(qc.Result.Para.Values, expected.Values);
    QCOMPARE(qc.Result.Para.ValueFlag, expected.ValueFlag);
    // All eight observations stay as rows, including those that a control run does not evaluate.
    QCOMPARE(qc.Items.size(), 8);

    // A file number that is no number stays 0, so the run is answered as
    // one without a file number.
    QCOMPARE(readQc({QStringLiteral("OBR|1||7a")}).Info.FileNo, 0);
    // Seven digits are no date, so ExpDate stays null.
    QCOMPARE(readQc({QStringLiteral("PID|1||LOT9||||2025123|")}).Info.ExpDate, QDate());
}

void TestHl7Messages::base64Values_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QVector<double>>("curve"); // the WBC curve after reading {9.0}

    // The curve holds this value before reading. Finding it again means the text was rejected and
    // the old curve kept, so the table also uses it as the mark for bad Base64.
    const QVector<double> untouched = {9.0};
    QTest::newRow("binary") << QStringLiteral("^Application^Octer-stream^Base64^AAAAAAAA8D8AAAAAAAAAQA==")
                            << QVector<double>({1.0, 2.0});
    QTest::newRow("no prefix") << QStringLiteral("AAAAAAAA4D8=") << QVector<double>({0.5});
    // The payload is what follows the last caret, so the number of components before it does not
    // matter.
    QTest::newRow("without padding") << QStringLiteral("^^^AAAAAAAA4D8") << QVector<double>({0.5});
    // 16 characters with two padding signs are 10 bytes: one complete double of 8 bytes and 2 left
    // over, which are dropped without rejecting the value.
    QTest::newRow("incomplete last double") << QStringLiteral("^^^AAAAAAAA4D8AAA==") << QVector<double>({0.5});
    // Empty text is valid Base64 and clears the curve, while text that is not Base64 keeps the old
    // one.
    QTest::newRow("empty") << QStringLiteral("^Application^Octer-stream^Base64^") << QVector<double>();
    QTest::newRow("character outside the alphabet") << QStringLiteral("^^^AAAA*AAA4D8=") << untouched;
    QTest::newRow("padding inside") << QStringLiteral("^^^AA==AAAA") << untouched;
    // A single character after the last group of four carries 6 bits, too few for a byte, so the
    // text must be cut or damaged.
    QTest::newRow("one character left over") << QStringLiteral("^^^AAAAA") << untouched;
    QTest::newRow("too much padding") << QStringLiteral("^^^AAAAAAAA4D8===") << untouched;
    // The low byte of U+0141 is 0x41, the letter A. A decoder that narrowed characters to bytes
    // before checking them would accept this text.
    QTest::newRow("non-Latin-1 character") << QStringLiteral("^^^AAAA\u0141AAA") << untouched;
    // QByteArray::fromBase64() skips foreign characters by default and would give shifted data
    // here without an error, so the strict check is needed.
    QTest::newRow("blank inside") << QStringLiteral("^^^AAAA AAAA") << untouched;
}

void TestHl7Messages::base64Values()
{
    QFETCH(QString, value);
    QFETCH(QVector<double>, curve);

    SampleData sample;
    sample.Result.WbcChart = {9.0};
    sample.Result.WbcChartPix = QStringLiteral("old");
    // Feeds one value in as a curve and as a picture. parseObx() only appends rows;
    // applySampleObservations() then takes the rows and fills the result, so it must come last.
    LisClient::parseObx(obx(QStringLiteral("15000^WBC Histogram Binary^99KTV"), value), sample.Items);
    LisClient::parseObx(obx(QStringLiteral("15008^WBC Histogram BMP^99KTV"), value), sample.Items);
    LisClient::applySampleObservations(sample);
    QCOMPARE(sample.Result.WbcChart, curve);
    // A picture is kept as its Base64 text when the text is Base64.
    const QString text = value.section(QLatin1Char('^'), -1);
    // A curve that is still {9.0} means the text was rejected, and the picture must then keep its
    // old content as well.
    QCOMPARE(sample.Result.WbcChartPix, curve == QVector<double>({9.0}) ? QStringLiteral("old") : text);

    QVector<double> direct = {9.0};
    // The direct call gets the text without its prefix. It returns false for bad text and leaves
    // the vector alone, and returns true for empty text, which gives an empty vector.
    QCOMPARE(LisClient::base64ToDoubleVector(text, direct), curve != QVector<double>({9.0}));
    QCOMPARE(direct, curve);
}

void TestHl7Messages::base64DecoderOnEveryLength()
{
    // Long values go through blocks of 32 and 16 characters and the exact
    // path for the rest: every length, with and without padding, decodes to
    // its bytes, and one foreign character anywhere makes the value bad.
    QRandomGenerator random(7);
    // Besides ordinary characters, the list has the two signs of the URL form of Base64, a NUL,
    // and characters whose low byte is an alphabet letter. The last ones would pass a check made
    // on single bytes.
    const QString foreign = QStringLiteral("*^|- _.\x00\u00ff\u0141\u8041\uff21");
    // 150 bytes are 200 characters, enough for several large blocks with a rest after them, and
    // successive lengths go through every kind of padding.
    for (int length = 0; length <= 150; ++length) {
        QByteArray bytes(length, Qt::Uninitialized);
        for (char &byte : bytes)
            byte = char(random.bounded(256));
        // Lengths divisible by 3 need no padding, so both forms are then the same text.
        for (const QByteArray &encoded : {bytes.toBase64(), bytes.toBase64(QByteArray::OmitTrailingEquals)}) {
            const QString text = QString::fromLatin1(encoded);
            QByteArray decoded;
            QVERIFY2(hl7DecodeBase64(text.constData(), text.size(), decoded), encoded.constData());
            QCOMPARE(decoded, bytes);
            for (int at = 0; at < text.size(); ++at) {
                QString damaged = text;
                // The character changes with position and length, so different ones reach each
                // part of the decoder without trying all of them everywhere. With length 10 and
                // position 9, 19 % 12 selects index 7, the NUL.
                damaged[at] = foreign.at((at + length) % foreign.size());
                QVERIFY2(!hl7DecodeBase64(damaged.constData(), damaged.size(), decoded),
                    qPrintable(QStringLiteral("%1 at %2").arg(text).arg(at)));
                // A failed call must also empty the output. On the first damaged position it still
                // holds the bytes of the good text, so a decoder that merely returned early would
                // fail here.
                QVERIFY(decoded.isEmpty());
            }
        }
    }
}

void TestHl7Messages::scattergramSeries_data()
{
    QTest::addColumn<QStringList>("segments");
    QTest::addColumn<QVector<int>>("sizes"); // DiffX, DiffY, DiffZ, DiffType, BasoX, BasoY, BasoColor

    const QString diffCount = QStringLiteral("15203^WBC DIFF Scattergram. Meta len^99KTV");
    const QString diffPoints = QStringLiteral("15201^WBC DIFF Scattergram. BIN^99KTV");
    const QString basoCount = QStringLiteral("15253^Baso Scattergram. Meta Len^99KTV");
    const QString basoPoints = QStringLiteral("15251^Baso Scattergram. BIN^99KTV");
    const QString basoColours = QStringLiteral("15252^Baso Scattergram. BIN Color^99KTV");
    const QString prefix = QStringLiteral("^Image^Octer-stream^Base64^");
    // Forty values, 0 to 39, so the expected sizes follow from dividing 40 by the series count.
    const QString fortyPoints = prefix + base64Doubles(40);

    QTest::newRow("four series of ten") << QStringList {obx(diffCount, QStringLiteral("4")),
        obx(diffPoints, fortyPoints)} << QVector<int>({10, 10, 10, 10, 0, 0, 0});
    // 40 / 3 is 13, so X, Y and Z get 13 values each and the remaining one goes to the type
    // series. The points stand before their count here, which shows that the order of the two rows
    // does not matter.
    QTest::newRow("three series: the rest to the classes") << QStringList {obx(diffPoints, fortyPoints),
        obx(diffCount, QStringLiteral("3"))} << QVector<int>({13, 13, 13, 1, 0, 0, 0});
    // 40 / 50 is 0, so the first three series are empty and the rest, all forty values, goes to
    // the type series.
    QTest::newRow("more series than points") << QStringList {obx(diffCount, QStringLiteral("50")),
        obx(diffPoints, fortyPoints)} << QVector<int>({0, 0, 0, 40, 0, 0, 0});
    QTest::newRow("no series count") << QStringList {obx(diffPoints, fortyPoints)}
                                     << QVector<int>({0, 0, 0, 0, 0, 0, 0});
    // A count of 0 cannot be used as a divisor. It is treated like a missing count, and no series
    // is filled.
    QTest::newRow("series count 0") << QStringList {obx(diffCount, QStringLiteral("0")), obx(diffPoints, fortyPoints)}
                                    << QVector<int>({0, 0, 0, 0, 0, 0, 0});
    QTest::newRow("series count no number") << QStringList {obx(diffCount, QStringLiteral("four")),
        obx(diffPoints, fortyPoints)} << QVector<int>({0, 0, 0, 0, 0, 0, 0});
    QTest::newRow("points not Base64") << QStringList {obx(diffCount, QStringLiteral("4")),
        obx(diffPoints, prefix + QStringLiteral("AA!A"))}
                                       << QVector<int>({0, 0, 0, 0, 0, 0, 0});
    // 9 / 2 is 4, so X gets four values and Y the remaining five. The colours are a list of their
    // own and are not divided.
    QTest::newRow("BASO with colours") << QStringList {obx(basoCount, QStringLiteral("2")),
        obx(basoPoints, prefix + base64Doubles(9)),
        obx(basoColours, prefix + QStringLiteral("Color") + intVectorToBase64({1, 2, 3}))}
                                       << QVector<int>({0, 0, 0, 0, 4, 5, 3});
    // The word before the colours is optional. Its letters all belong to the Base64 alphabet, so
    // when present it has to be removed before decoding, or it would be decoded as data.
    QTest::newRow("BASO colours without the word")
        << QStringList {obx(basoCount, QStringLiteral("1")), obx(basoColours, prefix + intVectorToBase64({1, 2}))}
        << QVector<int>({0, 0, 0, 0, 0, 0, 2});
    // Colours are accepted only together with a series count, as the points are.
    QTest::newRow("BASO colours without a count")
        << QStringList {obx(basoColours, prefix + QStringLiteral("Color") + intVectorToBase64({1, 2}))}
        << QVector<int>({0, 0, 0, 0, 0, 0, 0});
}

void TestHl7Messages::scattergramSeries()
{
    QFETCH(QStringList, segments);
    QFETCH(QVector<int>, sizes);
    const SampleResultData r = readSample(segments).Result;
    QCOMPARE(QVector<int>({r.DiffX.size(), r.DiffY.size(), r.DiffZ.size(), r.DiffType.size(), r.BasoX.size(),
                 r.BasoY.size(), r.BasoColor.size()}),
        sizes);
    // The values keep their order across the series.
    QVector<double> all = r.DiffX + r.DiffY + r.DiffZ + r.DiffType;
    for (int i = 0; i < all.size(); ++i)
        QCOMPARE(all.at(i), double(i));
    if (!r.BasoColor.isEmpty())
        QCOMPARE(r.BasoColor.first(), 1);
}

void TestHl7Messages::dateTimes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("birthDay"); // before reading: 2000-01-01
    QTest::addColumn<QDateTime>("operateTime"); // before reading: 2000-01-01 12:00

    const QDate before(2000, 1, 1);
    const QDateTime beforeTime(before, QTime(12, 0));
    QTest::newRow("date and time") << QStringLiteral("19800517063000") << QDate(1980, 5, 17)
                                   << QDateTime(QDate(1980, 5, 17), QTime(6, 30));
    // An empty field means there is no date and clears the target. The rows below hold text that
    // is no valid date, and those keep the old value.
    QTest::newRow("empty") << QString() << QDate() << invalidDateTime();
    // A full 14-digit time is required even for the birthday, which uses the date part alone.
    QTest::newRow("date only") << QStringLiteral("19800517") << before << beforeTime;
    QTest::newRow("no such day") << QStringLiteral("19800231000000") << before << beforeTime;
    QTest::newRow("no such hour") << QStringLiteral("19800517250000") << before << beforeTime;
    QTest::newRow("separators") << QStringLiteral("1980-05-17 06:30") << before << beforeTime;
    // Has the right length of 14, so counting characters does not reject it. Number conversion
    // would accept a sign, so each character must be checked to be a digit.
    QTest::newRow("signs") << QStringLiteral("+980051706300-") << before << beforeTime;
}

void TestHl7Messages::dateTimes()
{
    QFETCH(QString, text);
    QFETCH(QDate, birthDay);
    QFETCH(QDateTime, operateTime);
    SampleInfo info;
    info.BirthDay = QDate(2000, 1, 1);
    info.OperateTime = QDateTime(QDate(2000, 1, 1), QTime(12, 0));
    // The six bars after the set id put the text into field 7, which is the birthday in PID and
    // the time of the run in OBR.
    LisClient::parsePid(QStringLiteral("PID|1||||||") + text, info);
    LisClient::parseObr(QStringLiteral("OBR|1||||||") + text, info);
    QCOMPARE(info.BirthDay, birthDay);
    QCOMPARE(info.OperateTime, operateTime);
}

void TestHl7Messages::shortAndMissingFields()
{
    // Fields the line does not have leave their targets; empty ones empty
    // text targets.
    SampleInfo info;
    info.PatientNo = QStringLiteral("keep");
    info.Name = QStringLiteral("keep");
    info.Department = QStringLiteral("keep");
    LisClient::parsePid(QStringLiteral("PID|1||"), info);
    // PID-3 is present but empty, so it clears the number, while the line ends before PID-5 and
    // the name is kept.
    QCOMPARE(info.PatientNo, QStringLiteral(""));
    QCOMPARE(info.Name, QStringLiteral("keep"));
    LisClient::parsePid(QStringLiteral("PID"), info);
    LisClient::parsePv1(QStringLiteral("PV1|1"), info);
    QCOMPARE(info.Department, QStringLiteral("keep"));
    LisClient::parsePv1(QStringLiteral("PV1|1|OUT|Surgery"), info);
    QCOMPARE(info.PatientType, QStringLiteral("OUT"));
    QCOMPARE(info.Department, QStringLiteral("Surgery"));
    // PV1-3 is present with one component. Ward and bed count as empty then, not as missing, so
    // values from an earlier patient cannot stay beside a new department.
    QCOMPARE(info.Ward, QStringLiteral(""));
    QCOMPARE(info.BedNo, QStringLiteral(""));
    LisClient::parseObr(QStringLiteral("OBR|1||B7"), info);
    QCOMPARE(info.SampleNo, QStringLiteral("B7"));
    LisClient::parseOrc(QStringLiteral("ORC|AF||C9"), info);
    // ORC-3 writes the same sample number as OBR-3, so whichever segment is read later decides it.
    QCOMPARE(info.SampleNo, QStringLiteral("C9"));
    // 31 bars after the set id lead to OBR-32, the operator. "\T\" is the HL7 escape for the
    // ampersand.
    LisClient::parseObr(
        QStringLiteral("OBR|1") + QString(31, QLatin1Char('|')) + QStringLiteral("op\\T\\1|extra"), info);
    QCOMPARE(info.Operator, QStringLiteral("op&1"));

    QVector<ResultItemInfo> rows;
    LisClient::parseObx(QStringLiteral("OBX"), rows);
    LisClient::parseObx(QString(), rows);
    LisClient::parseObx(QStringLiteral("OBX|1|NM|6690-2^WBC^LN"), rows);
    // Even an empty line appends a row, which keeps the number of rows equal to the number of OBX
    // segments.
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows.at(2).Name, QStringLiteral("6690-2^WBC^LN"));
    // A null result tells a missing field from one sent empty. As the last check of these rows
    // shows, the parameter then stays at -1 and state 0.
    QVERIFY(rows.at(2).Result.isNull());
    SampleData sample;
    sample.Items = rows;
    LisClient::applySampleObservations(sample);
    QCOMPARE(valueAndState(sample.Result.Para, PARA_WBC), QStringLiteral("-1/0"));

    // A QC line that is cut short.
    QcLjInfo qc;
    LisClient::parseQcPid(QStringLiteral("PID|1"), qc);
    LisClient::parseQcObr(QStringLiteral("OBR|1||"), qc);
    // Too short for a number in OBR-3, so the file number keeps its default.
    QCOMPARE(qc.FileNo, 0);
    QCOMPARE(qc.LotNo, QStringLiteral(""));
}

void TestHl7Messages::textAndByteFormsAgree_data()
{
    QTest::addColumn<QByteArray>("segment");

    // Longer than 200 bytes with one three-byte character in the middle, so a parser that handles
    // long fields in pieces must not split that character.
    const QByteArray longText = QByteArray(200, 'x') + "\xe5\xbc\xa0" + QByteArray(40, 'y');
    QTest::newRow("ASCII") << QByteArray("OBX|1|NM|6690-2^WBC^LN||7.5|10^9/L|4-10|H|||F");
    QTest::newRow("UTF-8 name") << QByteArray("OBX|1|ST|\xe5\xbc\xa0\xe4\xb8\x89||v\xc3\xa9|u");
    // Holds bytes that cannot occur in UTF-8 and sequences that a field separator cuts short. Both
    // forms must replace them alike and still find the separators.
    QTest::newRow("invalid UTF-8") << QByteArray("OBX|1|ST|a\xff\xfe|b\xc3|\xe5\xbc||F");
    // The length is given because the constructor would otherwise stop at the NUL and the test
    // would lose the fields after it.
    QTest::newRow("NUL in a field") << QByteArray("OBX|1|NM|718-7^HGB^LN||135\0|g/L|130-175", 40);
    QTest::newRow("NUL in a long segment") << QByteArray("OBX|1|ED|x||" + longText + "|" + QByteArray("u\0|r", 4));
    QTest::newRow("fields beyond the first bytes")
        << QByteArray("OBX|1|ST|" + longText + "|" + longText + "|" + longText + "|u|r|f|||F");
    QTest::newRow("empty") << QByteArray();
}

void TestHl7Messages::textAndByteFormsAgree()
{
    // The byte form reads what the text form reads when the text is the
    // whole segment converted from UTF-8, NUL bytes included.
    QFETCH(QByteArray, segment);
    // The size is passed so that the conversion covers the whole segment and does not end at a
    // NUL.
    const QString line = QString::fromUtf8(segment.constData(), segment.size());
    QVector<ResultItemInfo> fromBytes;
    QVector<ResultItemInfo> fromText;
    LisClient::parseObx(segment, fromBytes);
    LisClient::parseObx(line, fromText);
    QCOMPARE(fromBytes.size(), 1);
    QCOMPARE(fromText.size(), 1);
    const ResultItemInfo &a = fromBytes.first();
    const ResultItemInfo &b = fromText.first();
    QCOMPARE(QStringList({a.Name, a.Result, a.Unit, a.Range, a.Flag}),
        QStringList({b.Name, b.Result, b.Unit, b.Range, b.Flag}));
    // Equal strings are not enough, because a null and an empty QString compare as equal. The two
    // forms must also agree on which fields are missing and which are empty.
    QCOMPARE(QVector<bool>({a.Name.isNull(), a.Result.isNull(), a.Unit.isNull(), a.Range.isNull(), a.Flag.isNull()}),
        QVector<bool>({b.Name.isNull(), b.Result.isNull(), b.Unit.isNull(), b.Range.isNull(), b.Flag.isNull()}));

    SampleInfo byBytes;
    SampleInfo byText;
    // The parser takes fields by position, so the same bytes serve as a PID line for this
    // comparison.
    LisClient::parsePid(segment, byBytes);
    LisClient::parsePid(line, byText);
    QCOMPARE(byBytes.PatientNo, byText.PatientNo);
    QCOMPARE(byBytes.Name, byText.Name);
}

void TestHl7Messages::headerAndAcknowledgement()
{
    LisClient client;
    client.parseMsh(QStringLiteral("MSH|^~\\&|APP|FAC|RCV||20240301093010||ORU^R01|42|Q|2.3.1||||||UTF-8"));
    QCOMPARE(client.lastReceivedMsh().SendingApplication, QStringLiteral("APP"));
    QCOMPARE(client.lastReceivedMsh().ReceivingApplication, QStringLiteral("RCV"));
    QCOMPARE(client.lastReceivedMsh().MessageControlId, QStringLiteral("42"));
    QCOMPARE(client.lastReceivedMsh().ProcessingId, QStringLiteral("Q"));
    QCOMPARE(client.lastReceivedMsh().CharacterSet, QStringLiteral("UTF-8"));
    // A new header replaces the old one whole.
    client.parseMsh(QStringLiteral("MSH|^~\\&|X"));
    QCOMPARE(client.lastReceivedMsh().SendingApplication, QStringLiteral("X"));
    QCOMPARE(client.lastReceivedMsh().MessageControlId, QString());
    // Version and character set return to their defaults instead of staying at the earlier
    // header's values. UTF-8 from the first header must not apply to a message that does not name
    // it.
    QCOMPARE(client.lastReceivedMsh().VersionId, QStringLiteral("2.3.1"));
    QCOMPARE(client.lastReceivedMsh().CharacterSet, QStringLiteral("UNICODE"));

    // An acknowledgement overwrites only the fields it carries.
    client.parseMsa(QStringLiteral("MSA|AA|17|Message Accepted|||0"));
    client.parseMsa(QStringLiteral("MSA|AE|18"));
    QCOMPARE(client.lastReceivedMsa().AcknowledgmentCode, QStringLiteral("AE"));
    QCOMPARE(client.lastReceivedMsa().MessageControlId, QStringLiteral("18"));
    // The second acknowledgement ends after MSA-2, so the error condition in MSA-6 is still that
    // of the first one.
    QCOMPARE(client.lastReceivedMsa().ErrorCondition, QStringLiteral("0"));
    QVERIFY(client.lastReceivedMsa().TextMessage.isEmpty());
}

namespace {
// What a read sample holds, as texts to compare.
QStringList readContent(const SampleData &sample)
{
    // Joins the fields into lines so that two samples can be compared with a single ==. The rows
    // and curves are added below, and as every observation is a row, the discriminator lines are
    // covered by them.
    QStringList lines = {sample.Info.SampleNo, sample.Info.PatientNo, sample.Info.Name, sample.Info.Gender,
        sample.Info.OperateTime.toString(Qt::ISODate), QString::number(sample.Info.Age), sample.Info.Comment,
        sample.Result.Para.ValueFlag, sample.Result.Para.ValueUnit, sample.Result.Para.RefRange};
    for (const ResultItemInfo &item : sample.Items)
        lines << QStringList({item.Name, item.Result, item.Unit, item.Range, item.Flag}).join('|');
    // The loop goes over pointers, so the curves are not copied into the list.
    for (const QVector<double> *curve : {&sample.Result.WbcChart, &sample.Result.RbcChart, &sample.Result.PltChart,
             &sample.Result.DiffX, &sample.Result.DiffY, &sample.Result.DiffZ, &sample.Result.DiffType,
             &sample.Result.BasoX, &sample.Result.BasoY, &sample.Result.Para.Values}) {
        QStringList values;
        for (double value : *curve)
            values << QString::number(value, 'g', 17);
        lines << values.join(',');
    }
    return lines;
}
} // namespace

void TestHl7Messages::cutFramesReadTheSame_data()
{
    QTest::addColumn<QString>("where");

    QTest::newRow("frame edges") << "edges";
    QTest::newRow("around every segment end") << "segments";
    QTest::newRow("inside the long values") << "values";
}

// A frame that arrives in two pieces, cut anywhere, reads as the whole frame.
void TestHl7Messages::cutFramesReadTheSame()
{
    QFETCH(QString, where);
    setTransferMethods(TRANS_METHOD_BINARY, TRANS_METHOD_BINARY);
    LisClient sender;
    const QByteArray frame = sender.buildSampleMessage(fullSample());
    // Guards the cuts below: the frame must be long enough for them to fall into many different
    // fields.
    QVERIFY(frame.size() > 2000);

    QList<int> cuts;
    if (where == "edges") {
        cuts = {1, 2, 3, 4, frame.size() - 3, frame.size() - 2, frame.size() - 1};
    } else if (where == "segments") {
        // For each carriage return, cuts before it, after it and one byte into the next segment.
        for (int at = frame.indexOf('\r'); at >= 0; at = frame.indexOf('\r', at + 1))
            cuts << at << at + 1 << at + 2;
    } else {
        // Steps of 61 bytes spread the cuts over the whole frame, so many of them fall inside
        // fields and Base64 texts.
        for (int at = 5; at < frame.size() - 5; at += 61)
            cuts << at;
    }

    LisClient whole;
    SampleData expected;
    QcResultData unusedQc;
    readResultFrame(whole, frame, expected, unusedQc);
    // Makes sure that the reference itself was read. Otherwise two equally empty samples would
    // pass as equal.
    QCOMPARE(expected.Info.SampleNo, fullSample().Info.SampleNo);
    const QStringList expectedContent = readContent(expected);

    for (const int cut : qAsConst(cuts)) {
        // The cuts after the final carriage return lie at or beyond the end of the frame and would
        // leave no second piece.
        if (cut <= 0 || cut >= frame.size())
            continue;
        LisClient reader;
        MllpReceiver receiver;
        QVERIFY(receiver.feed(frame.left(cut)));
        const QList<QByteArray> early = receiver.takeMessages();
        // No message may come out of an incomplete frame. The one exception is a cut before the
        // very last byte, since 0x1C has then arrived and only the closing carriage return is
        // missing.
        QVERIFY2(early.isEmpty() || cut == frame.size() - 1, qPrintable(QString::number(cut)));
        QVERIFY(receiver.feed(frame.mid(cut)));
        // Joins what came out after each piece, so the check for exactly one message holds in both
        // cases and a message delivered twice is noticed.
        const QList<QByteArray> messages = early + receiver.takeMessages();
        QCOMPARE(messages.size(), 1);
        SampleData read;
        QcResultData qc;
        // The receiver delivers the message without its frame, so the segments are read directly.
        // The observations are applied afterwards because they are taken from the rows this call
        // leaves.
        reader.readSegments(messages.first(), read, qc);
        LisClient::applySampleObservations(read);
        // Reports the cut position, which a plain comparison of the lists would not show.
        QVERIFY2(readContent(read) == expectedContent, qPrintable(QStringLiteral("cut at %1").arg(cut)));
    }
}

// Supplies main(). The .moc file below has to be included because the class with Q_OBJECT is
// defined in a source file and not in a header.
QTEST_MAIN(TestHl7Messages)

#include "tst_hl7messages.moc"
