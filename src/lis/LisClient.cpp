/*
 * Builds the HL7 v2 replies of the link and the segment helpers that outgoing messages are made
 * of. A message in the shared buffer goes through beginMessage(), a run of append calls in segment
 * order and finishMessage(), all under one hold of m_messageLock, and the builder returns its copy
 * before the lock is released. General acknowledgements skip that path: they echo the received
 * header in a local array, so they need neither the lock nor a control id. Acknowledgements and
 * immediate order errors leave through reply(), while the answer to a finished look-up is written
 * and logged directly.
 */
#include "lis/LisClient.h"

#include "common/CommonFunctions.h"
#include "common/ProgramDir.h"
#include "lis/Hl7Escape.h"
#include "lis/MllpFrame.h"

#include <QDateTime>
#include <QMutexLocker>

// ---- Acknowledgements and order-query answers ----

void LisClient::fillMsa(AckType ackType, ErrorConditionType code, MsaSegment &msa) const
{
    msa.AcknowledgmentCode = ackCodeText(ackType);
    msa.ErrorCondition = QString::number(code);
    msa.TextMessage = errorConditionText(code);
    msa.MessageControlId = m_lastMsh.MessageControlId;
}

void LisClient::sendAck(AckType ackType, ErrorConditionType code)
{
    reply(ackFrame(m_lastMsh, ackType, code));
}

QByteArray LisClient::ackFrame(
    const MshSegment &received, AckType ackType, ErrorConditionType code, const QString &reason)
{
    // The received header goes back as it came (control id, processing id,
    // version), only its time and type are the acknowledgement's own.
    MshSegment header = received;
    header.DateTimeOfMessage = hl7DateTimeText(QDateTime::currentDateTime());
    header.MessageType = QStringLiteral("ACK^R01");
    MsaSegment msa;
    msa.AcknowledgmentCode = ackCodeText(ackType);
    msa.ErrorCondition = QString::number(code);
    // A null and an empty reason are treated alike, so callers may omit it and still get the text
    // of the code.
    msa.TextMessage = reason.isEmpty() ? errorConditionText(code) : reason;
    msa.MessageControlId = received.MessageControlId;

    QByteArray segments = header.toString().toUtf8();
    segments += kMllpCarriageReturn;
    segments += msa.toString().toUtf8();
    segments += kMllpCarriageReturn;
    return mllpFrame(segments);
}

void LisClient::sendOrderError(AckType ackType, ErrorConditionType code)
{
    reply(buildOrderErrorFrame(ackType, code, m_lastMsh.MessageControlId));
}

QByteArray LisClient::buildOrderResponse(const SampleInfo &info, AckType ackType, ErrorConditionType code)
{
    return buildOrderFrame(info, ackType, code, m_lastMsh.MessageControlId);
}

void LisClient::answerOrderQuery(bool isOk, const SampleInfo &orderSample)
{
    answerOrderQuery(isOk, orderSample, m_lastMsh.MessageControlId);
}

void LisClient::answerOrderQuery(bool isOk, const SampleInfo &orderSample, const QString &queryControlId)
{
    const QByteArray frame = isOk
        ? buildOrderFrame(orderSample, ACK_TYPE_ACCEPT, ERROR_CONDITION_MESSAGE_ACCEPTED, queryControlId)
        : buildOrderErrorFrame(ACK_TYPE_ERROR, ERROR_CONDITION_TABLE_VALUE_NOT_FOUND, queryControlId);
    // The builder has already released the message lock here, so the write does not hold up a
    // result message being built on another thread, and resetSetIds() can take the lock again.
    writeToLink(frame);
    resetSetIds();
    logTraffic(frame);
}

QByteArray LisClient::buildOrderFrame(
    const SampleInfo &info, AckType ackType, ErrorConditionType code, const QString &answeredControlId)
{
    // The lock is not recursive: the append helpers rely on it being held and must not take it
    // themselves, so resetSetIds() cannot be called between here and the return. The return value
    // is copied before the locker unlocks.
    QMutexLocker locker(&m_messageLock);
    beginMessage();
    appendMsh(false, QStringLiteral("ORR^O02"));
    appendMsa(ackType, code, answeredControlId);
    appendPid(info);
    appendPv1(info);
    appendOrc(info, true);
    appendObr(info);
    appendSampleAttributeObxs(info);
    finishMessage();
    return m_message;
}

QByteArray LisClient::buildOrderErrorFrame(AckType ackType, ErrorConditionType code, const QString &answeredControlId)
{
    QMutexLocker locker(&m_messageLock);
    beginMessage();
    appendMsh(false, QStringLiteral("ORR^O02"));
    appendMsa(ackType, code, answeredControlId);
    finishMessage();
    return m_message;
}

void LisClient::resetSetIds()
{
    QMutexLocker locker(&m_messageLock);
    m_setIds = SetIdCounters();
}

// ---- Message building ----

void LisClient::beginMessage()
{
    // Every message numbers its segments from 1, also when the previous one
    // has not been written yet.
    m_setIds = SetIdCounters();
    // Room for as much as the last message took: a result message is tens
    // of kilobytes, and growing it segment by segment copies it again and
    // again.
    const int expected = qMin(m_message.size(), kMllpMaxFrameBytes);
    // A fresh array, not a truncated one, because frames returned earlier may still share the old
    // data. The old size has to be read before this line, since it is lost here.
    m_message = QByteArray();
    m_message.reserve(expected);
    m_message += kMllpStartBlock;
}

void LisClient::finishMessage()
{
    // MLLP closes a frame with the end block followed by a carriage return; this return belongs to
    // the frame, not to a segment.
    m_message += kMllpEndBlock;
    m_message += kMllpCarriageReturn;
}

// Adds the text unescaped, so patient and operator texts must be escaped by the caller before they
// are put into a segment.
void LisClient::appendSegment(const QString &text)
{
    m_message += text.toUtf8();
    m_message += kMllpCarriageReturn;
}

void LisClient::appendMsh(bool qc, const QString &messageType)
{
    MshSegment msh;
    msh.SendingApplication = QStringLiteral("");
    msh.SendingFacility = QStringLiteral("");
    msh.DateTimeOfMessage = hl7DateTimeText(QDateTime::currentDateTime());
    msh.MessageType = messageType;
    // The counter yields its value before the increment, so the first message carries "0" and the
    // next "1". Being atomic, it gives messages built on different threads different ids.
    msh.MessageControlId = QString::number(m_controlId.fetchAndAddOrdered(1));
    msh.ProcessingId = qc ? QStringLiteral("Q") : QStringLiteral("P");
    appendSegment(msh.toString());
}

void LisClient::appendMsa(AckType ackType, ErrorConditionType code, const QString &answeredControlId)
{
    MsaSegment msa;
    fillMsa(ackType, code, msa);
    // Replaces the id fillMsa() took from the last received header: a look-up may finish after
    // further messages have arrived, and the answer must still name its own query.
    msa.MessageControlId = answeredControlId;
    appendSegment(msa.toString());
}

void LisClient::appendPid(const SampleInfo &info)
{
    PidSegment pid;
    pid.SetId = QString::number(m_setIds.Pid++);
    pid.PatientIdentifierList = hl7Escape(info.PatientNo);
    pid.PatientName = hl7Escape(info.Name);
    // Without a valid birthday the field keeps the segment's default; a valid one is sent as
    // midnight of that day.
    if (info.BirthDay.isValid())
        pid.DateTimeOfBirth = hl7DateTimeText(QDateTime(info.BirthDay, QTime(0, 0)));
    pid.Sex = hl7Escape(info.Gender);
    appendSegment(pid.toString());
}

void LisClient::appendPv1(const SampleInfo &info)
{
    Pv1Segment pv1;
    pv1.SetId = QString::number(m_setIds.Pv1++);
    pv1.PatientClass = hl7Escape(info.PatientType);
    // Each part is escaped before joining, so the carets added here remain the component
    // separators. Department "ICU", ward "2" and bed "7" give "ICU^2^7"; empty parts keep their
    // carets and thus their positions.
    pv1.AssignedPatientLocation = hl7Escape(info.Department) + QLatin1Char('^') + hl7Escape(info.Ward)
        + QLatin1Char('^') + hl7Escape(info.BedNo);
    appendSegment(pv1.toString());
}

void LisClient::appendObr(const SampleInfo &info)
{
    ObrSegment obr;
    obr.SetId = QString::number(m_setIds.Obr++);
    obr.FillerOrderNumber = hl7Escape(info.SampleNo);
    obr.UniversalServiceId = lisObsCodeTextByName(QStringLiteral("Automated Count"));
    obr.RequestedDateTime = hl7DateTimeText(info.DrawTime);
    obr.ObservationDateTime = hl7DateTimeText(info.OperateTime);
    obr.CollectorIdentifier = hl7Escape(info.Clinician);
    obr.RelevantClinicalInfo = hl7Escape(info.ClinicalDiagnosis);
    obr.SpecimenReceivedDateTime = hl7DateTimeText(info.DeliveryTime);
    appendSegment(obr.toString());
}

void LisClient::appendOrc(const SampleInfo &info, bool placer)
{
    OrcSegment orc;
    orc.OrderControl = QStringLiteral("AF");
    // The sample number stands in exactly one of the two order-number fields: the placer's for
    // order answers, the filler's otherwise.
    if (placer) {
        orc.PlacerOrderNumber = hl7Escape(info.SampleNo);
        orc.FillerOrderNumber = QStringLiteral("");
        orc.PlacerGroupNumber = QStringLiteral("");
    } else {
        orc.PlacerOrderNumber = QStringLiteral("");
        orc.FillerOrderNumber = hl7Escape(info.SampleNo);
        orc.PlacerGroupNumber = QStringLiteral("IP");
    }
    appendSegment(orc.toString());
}

bool LisClient::numberedObx(LisObsId id, ObxSegment &obx)
{
    LisObsCodeInfo entry(OBS_NAME_ONLY, QString(), QString(), QStringList());
    if (!lisObsCodeById(id, entry))
        return false;
    // Counted up after the table look-up succeeded, so an unknown observation leaves no gap in the
    // numbering.
    obx.SetId = QString::number(m_setIds.Obx++);
    obx.ValueType = entry.ValueType;
    obx.ObservationIdentifier = lisObsCodeText(entry);
    return true;
}

void LisClient::appendObx(LisObsId id, const QString &value, const QString &units)
{
    ObxSegment obx;
    if (!numberedObx(id, obx))
        return;
    obx.ObservationValue = value;
    obx.Units = units;
    appendSegment(obx.toString());
}

void LisClient::appendBase64Obx(LisObsId id, const QString &lead, const QByteArray &base64)
{
    ObxSegment obx;
    if (!numberedObx(id, obx))
        return;
    obx.ObservationValue = lead;
    const QByteArray text = obx.toString().toUtf8();
    // The value (OBX-5) ends at the sixth separator; the Base64 bytes go in
    // there, after its lead.
    const QByteArray separator = obx.Separator.toUtf8();
    // Starts one separator length before the text so that the first search begins at 0. In
    // "OBX|1|ED|A||x|u" the separators are at 3, 5, 8, 10, 11 and 13, so the Base64 goes in at 13,
    // right after "x". With fewer than six separators it goes at the end. The lead must not
    // contain a separator, or the count stops too early.
    int valueEnd = -separator.size();
    for (int n = 0; n < 6 && valueEnd < text.size(); ++n) {
        valueEnd = text.indexOf(separator, valueEnd + separator.size());
        if (valueEnd < 0)
            valueEnd = text.size();
    }
    m_message.append(text.constData(), valueEnd);
    m_message += base64;
    m_message.append(text.constData() + valueEnd, text.size() - valueEnd);
    m_message += kMllpCarriageReturn;
}

void LisClient::appendSampleAttributeObxs(const SampleInfo &info)
{
    // An unset mode (-1) goes out as pre-diluted.
    appendObx(
        OBS_BLOOD_MODE, info.Mode == BLOOD_MODE_WHOLE_BLOOD ? QStringLiteral("W") : QStringLiteral("P"), QString());
    // An unset test mode sends no row at all, unlike the blood mode; every set mode other than CBC
    // goes out as "CBC+DIFF".
    if (info.BloodPattern != TEST_MODE_NOT_SET)
        appendObx(OBS_TEST_MODE,
            info.BloodPattern == TEST_MODE_CBC ? QStringLiteral("CBC") : QStringLiteral("CBC+DIFF"), QString());
    // Age 0 is a real value and is sent; a negative one means no row. The units field carries the
    // number of the age type, not a unit name.
    if (info.Age >= 0)
        appendObx(OBS_AGE, QString::number(info.Age), QString::number(info.AgeType));
    // The remark is free text and appendObx() does not escape, so it is done here. The row is sent
    // even when the remark is empty.
    appendObx(OBS_REMARK, hl7Escape(info.Comment), QString());
    appendObx(OBS_REF_GROUP, QString::number(info.RefGroup), QString());
}

void LisClient::logTraffic(const QByteArray &frame)
{
    // A log that cannot be written must not stop the link.
    appendDailyLog(programPath(QStringLiteral("/log")), frame);
}
