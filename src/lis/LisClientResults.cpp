// The result messages sent to the LIS: one ORU^R01 per sample, L-J run or
// X-B run.

#include "lis/LisClient.h"

#include "common/CommonFunctions.h"
#include "common/SettingFile.h"
#include "common/SettingInterface.h"
#include "common/SingletonManager.h"
#include "lis/Hl7Escape.h"
#include "lis/MllpFrame.h"
#include "lis/TransMethod.h"

#include <QDateTime>
#include <QMutexLocker>

namespace {

// Prefixes of the Base64 values; "Octer-stream" is spelled so on the wire.
const QString kHistogramBinary = QStringLiteral("^Application^Octer-stream^Base64^");
const QString kHistogramPng = QStringLiteral("^Application^Image-PNG^Base64^");
const QString kScatterBinary = QStringLiteral("^Image^Octer-stream^Base64^");
const QString kScatterBmp = QStringLiteral("^Image^BMP^Base64^");
const QString kScatterColour = QStringLiteral("^Image^Octer-stream^Base64^Color");
const QString kDimension = QStringLiteral("256");

// OBX-3 of a result row: the coded text of a table observation, or the
// row's own name, escaped, for a name the table does not have.
QString rowIdentifier(const QString &name)
{
    // The lookup hands back the name itself when the table has no entry, so equality is the test
    // for "not found". Only that fallback is escaped; escaping a coded text would also change any
    // separators that belong to it.
    const QString coded = lisObsCodeTextByName(name);
    return coded == name ? hl7Escape(name) : coded;
}

// Builds one row without touching the client's counters: the caller supplies the set id, so both
// the sample rows and the separately numbered X-B rows can use it. The identifier is written as
// given and must already be coded or escaped.
QString obxText(
    int setId, const QString &valueType, const QString &identifier, const ResultItemInfo &row, bool withRangeAndFlag)
{
    ObxSegment obx;
    obx.SetId = QString::number(setId);
    obx.ValueType = valueType;
    obx.ObservationIdentifier = identifier;
    obx.ObservationValue = row.Result;
    obx.Units = row.Unit;
    // Left out for X-B rows, whose range and flag fields keep the defaults of ObxSegment.
    if (withRangeAndFlag) {
        obx.ReferencesRange = row.Range;
        obx.AbnormalFlags = row.Flag;
    }
    return obx.toString();
}

// The values of the vectors back to back.
QVector<double> joined(std::initializer_list<const QVector<double> *> parts)
{
    QVector<double> all;
    int size = 0;
    for (const QVector<double> *part : parts)
        size += part->size();
    // The total is known before copying, so the appends below need no further reallocation. Parts
    // follow each other in list order with nothing between them: two parts of 3 values give 6, the
    // second starting at index 3.
    all.reserve(size);
    for (const QVector<double> *part : parts)
        all += *part;
    return all;
}

int histogramMethod()
{
    return SingletonManager::instance()->settings()->lisSetting().HistogramTransMethod;
}

int scattergramMethod()
{
    // Looked up through SettingFile on each call, not through the settings object that supplies
    // the histogram method, so the two methods are independent values.
    return SettingFile::readLisSetting().ScattergramTransMethod;
}

} // namespace

// The order of the append calls is the order of the segments in the message. Both transfer methods
// are read before the lock is taken, so no settings lookup happens while other builders wait.
QByteArray LisClient::buildSampleMessage(const SampleData &sample)
{
    const int histograms = histogramMethod();
    const int scattergrams = scattergramMethod();

    // The message buffer and the set id counters are members shared by the builders, so the lock
    // has to span everything from beginMessage to the return. The returned QByteArray is made
    // before the lock is released, and a later message does not alter it.
    QMutexLocker locker(&m_messageLock);
    beginMessage();
    appendMsh(false, QStringLiteral("ORU^R01"));
    appendPid(sample.Info);
    appendPv1(sample.Info);
    appendObr(sample.Info);
    appendParameterObxs(sample.Items);
    appendHistogramObxs(sample.Result, histograms);
    appendScattergramObxs(sample.Result, scattergrams);
    appendFlagWarningObxs(sample.FlagWarnings);
    appendObx(OBS_DEVICE_TYPE, QString::number(sample.Result.Para.DeviceType), QString());
    // BaseType goes out as its number; it is not reduced to yes or no here.
    appendObx(OBS_SAMPLE_IS_QC, QString::number(sample.Result.Para.BaseType), QString());
    appendSampleAttributeObxs(sample.Info);
    finishMessage();
    return m_message;
}

QByteArray LisClient::buildQcMessage(const QcResultData &qc)
{
    // X-B runs carry "QC-XB"; any lot number with the capitals "XB" counts.
    const bool xb = qc.Info.LotNo.contains(QLatin1String("XB"));
    // An X-B message has no charts, so its settings are not read and both methods stay at none.
    const int histograms = xb ? TRANS_METHOD_NONE : histogramMethod();
    const int scattergrams = xb ? TRANS_METHOD_NONE : scattergramMethod();

    QMutexLocker locker(&m_messageLock);
    beginMessage();
    // The flag is true for L-J and X-B runs alike and false for samples.
    appendMsh(true, QStringLiteral("ORU^R01"));
    if (xb) {
        appendSegment(xbPidText());
        appendSegment(xbObrText(hl7DateTimeText(qc.Info.OperateDate)));
        // Each row already carries its own carriage return, so the bytes are added directly. An
        // empty item list adds nothing.
        m_message += xbObxBytes(qc.Items);
    } else {
        appendQcPid(qc.Info);
        appendQcObr(qc.Info);
        appendParameterObxs(qc.Items);
        appendHistogramObxs(qc.Result, histograms);
        appendScattergramObxs(qc.Result, scattergrams);
    }
    finishMessage();
    return m_message;
}

void LisClient::appendQcPid(const QcLjInfo &info)
{
    PidSegment pid;
    // The segment gets the current count and the counter then moves on, ready for the next segment
    // of this kind.
    pid.SetId = QString::number(m_setIds.Pid++);
    pid.PatientIdentifierList = hl7Escape(info.LotNo);
    appendSegment(pid.toString());
}

// The order segment of an L-J run carries the file number as filler order number and the control
// level as collector identifier.
void LisClient::appendQcObr(const QcLjInfo &info)
{
    ObrSegment obr;
    obr.SetId = QString::number(m_setIds.Obr++);
    obr.FillerOrderNumber = QString::number(info.FileNo);
    obr.UniversalServiceId = lisObsCodeTextByName(QStringLiteral("LJ QCR"));
    obr.ObservationDateTime = hl7DateTimeText(info.OperateDate);
    obr.CollectorIdentifier = QString::number(info.Level);
    appendSegment(obr.toString());
}

QString LisClient::xbPidText()
{
    // The X-B segments number themselves and leave the client's counters.
    PidSegment pid;
    // Raised before use, unlike the client's counters: from 0 the id sent is 1.
    pid.SetId = QString::number(++pid.SetIdCounter);
    pid.PatientIdentifierList = QStringLiteral("QC-XB");
    return pid.toString();
}

QString LisClient::xbObrText(const QString &time)
{
    ObrSegment obr;
    obr.SetId = QString::number(++obr.SetIdCounter);
    // A fixed number, where an L-J run sends its file number; the collector identifier is not set
    // either.
    obr.FillerOrderNumber = QStringLiteral("1");
    obr.UniversalServiceId = lisObsCodeTextByName(QStringLiteral("XB QCR"));
    obr.ObservationDateTime = time;
    return obr.toString();
}

// Rows are numbered by position, so three items get the ids 1, 2 and 3. The value type is always
// NM, while sample and L-J rows derive it from the name.
QByteArray LisClient::xbObxBytes(const QVector<ResultItemInfo> &items)
{
    QByteArray bytes;
    for (int i = 0; i < items.size(); ++i) {
        const ResultItemInfo &row = items.at(i);
        bytes += obxText(i + 1, QStringLiteral("NM"), rowIdentifier(row.Name), row, false).toUtf8();
        bytes += kMllpCarriageReturn;
    }
    return bytes;
}

void LisClient::appendParameterObxs(const QVector<ResultItemInfo> &items)
{
    // Picture rows go like the others; a row's edit mark and picture are not sent.
    for (const ResultItemInfo &row : items)
        appendSegment(obxText(m_setIds.Obx++, hl7ValueType(row.Name), rowIdentifier(row.Name), row, true));
}

// With the method none, the eight line values are still sent: four for WBC, two each for RBC and
// PLT. Binary or picture adds one entry per curve, right after the lines of that curve.
void LisClient::appendHistogramObxs(const SampleResultData &result, int method)
{
    // The discriminator lines go with every method; an unset one as -1.
    appendObx(OBS_WBC_LYM_LEFT_LINE, QString::number(result.WbcLd), QString());
    appendObx(OBS_WBC_LYM_MID_LINE, QString::number(result.WbcT1), QString());
    appendObx(OBS_WBC_LYM_GRAN_LINE, QString::number(result.WbcT2), QString());
    appendObx(OBS_WBC_LYM_RIGHT_LINE, QString::number(result.WbcUd), QString());
    // Binary encodes the curve's numbers; picture puts the stored picture text behind its prefix,
    // so an empty picture leaves the prefix alone as the value.
    if (method == TRANS_METHOD_BINARY)
        appendBase64Obx(OBS_WBC_HISTOGRAM_BINARY, kHistogramBinary, doubleVectorToBase64Bytes(result.WbcChart));
    else if (method == TRANS_METHOD_PICTURE)
        appendObx(OBS_WBC_HISTOGRAM_BMP, kHistogramPng + result.WbcChartPix, QString());

    appendObx(OBS_RBC_LEFT_LINE, QString::number(result.RbcLd), QString());
    appendObx(OBS_RBC_RIGHT_LINE, QString::number(result.RbcUd), QString());
    if (method == TRANS_METHOD_BINARY)
        appendBase64Obx(OBS_RBC_HISTOGRAM_BINARY, kHistogramBinary, doubleVectorToBase64Bytes(result.RbcChart));
    else if (method == TRANS_METHOD_PICTURE)
        appendObx(OBS_RBC_HISTOGRAM_BMP, kHistogramPng + result.RbcChartPix, QString());

    appendObx(OBS_PLT_LEFT_LINE, QString::number(result.PltLd), QString());
    appendObx(OBS_PLT_RIGHT_LINE, QString::number(result.PltUd), QString());
    if (method == TRANS_METHOD_BINARY)
        appendBase64Obx(OBS_PLT_HISTOGRAM_BINARY, kHistogramBinary, doubleVectorToBase64Bytes(result.PltChart));
    else if (method == TRANS_METHOD_PICTURE)
        appendObx(OBS_PLT_HISTOGRAM_BMP, kHistogramPng + result.PltChartPix, QString());
}

// Unlike the histograms, the method none sends nothing here.
void LisClient::appendScattergramObxs(const SampleResultData &result, int method)
{
    if (method == TRANS_METHOD_BINARY) {
        // The meta length is the number of equally long arrays packed one
        // after the other; no array length is sent.
        appendObx(OBS_WBC_DIFF_SCATTERGRAM_META_LEN, QStringLiteral("4"), QString());
        appendObx(OBS_WBC_DIFF_SCATTERGRAM_FSC_DIMENSION, kDimension, QString());
        appendObx(OBS_WBC_DIFF_SCATTERGRAM_SSC_DIMENSION, kDimension, QString());
        // The receiver splits the values into four equal parts in this order: with 1000 points
        // there are 4000 values, and DiffY starts at index 1000. The lengths are not checked here,
        // so the arrays must match, and a change of order or number must be matched by the
        // receiver and the meta length.
        appendBase64Obx(OBS_WBC_DIFF_SCATTERGRAM_BIN, kScatterBinary,
            doubleVectorToBase64Bytes(joined({&result.DiffX, &result.DiffY, &result.DiffZ, &result.DiffType})));
        appendObx(OBS_BASO_SCATTERGRAM_META_LEN, QStringLiteral("2"), QString());
        appendObx(OBS_BASO_DIFF_SCATTERGRAM_FSC_DIMENSION, kDimension, QString());
        appendObx(OBS_BASO_DIFF_SCATTERGRAM_SSC_DIMENSION, kDimension, QString());
        appendBase64Obx(OBS_BASO_SCATTERGRAM_BIN, kScatterBinary,
            doubleVectorToBase64Bytes(joined({&result.BasoX, &result.BasoY})));
        // The colours are integers and travel in an entry of their own, so they are not counted in
        // the meta length of 2.
        appendBase64Obx(OBS_BASO_SCATTERGRAM_BIN_COLOR, kScatterColour, intVectorToBase64Bytes(result.BasoColor));
    } else if (method == TRANS_METHOD_PICTURE) {
        // A picture is sent with its dimensions but without a meta length, as there are no packed
        // arrays to split.
        appendObx(OBS_WBC_DIFF_SCATTERGRAM_FSC_DIMENSION, kDimension, QString());
        appendObx(OBS_WBC_DIFF_SCATTERGRAM_SSC_DIMENSION, kDimension, QString());
        appendObx(OBS_WBC_DIFF_SCATTERGRAM_BMP, kScatterBmp + result.DiffChartPix, QString());
        appendObx(OBS_BASO_DIFF_SCATTERGRAM_FSC_DIMENSION, kDimension, QString());
        appendObx(OBS_BASO_DIFF_SCATTERGRAM_SSC_DIMENSION, kDimension, QString());
        appendObx(OBS_BASO_SCATTERGRAM_BMP, kScatterBmp + result.BasoChartPix, QString());
    }
}

// Each warning becomes a row with its name as identifier and the value 1. A warning that is not
// raised has no row, rather than one with 0, and an empty list adds nothing.
void LisClient::appendFlagWarningObxs(const QVector<QString> &names)
{
    for (const QString &name : names) {
        ObxSegment obx;
        // Drawn from the same counter as the parameter rows, so the ids run on through the message
        // instead of starting again.
        obx.SetId = QString::number(m_setIds.Obx++);
        obx.ValueType = QStringLiteral("IS");
        obx.ObservationIdentifier = hl7Escape(name);
        obx.ObservationValue = QStringLiteral("1");
        appendSegment(obx.toString());
    }
}
