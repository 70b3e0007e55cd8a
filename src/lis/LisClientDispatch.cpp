// Dispatch of received messages by LisClient: reading a message's segments
// into its records, acting on it by type, and the admission and spooling of
// a result before it is acknowledged.

#include "common/CommonFunctions.h"
#include "common/ReceiveSpool.h"
#include "common/SettingInterface.h"
#include "common/SingletonManager.h"
#include "lis/LisClient.h"

#include <QDateTime>

namespace {
// The most bytes of a header or acknowledgement segment that are read: one
// holds some hundred, and what is read is copied (and a header answered).
constexpr int kHeaderSegmentBytes = 4096;
} // namespace

void LisClient::readHeader(const QByteArray &message)
{
    int start = 0;
    for (;;) {
        const int end = findByte(message, kMllpCarriageReturn, start);
        const int stop = end < 0 ? message.size() : end;
        const QByteArray segment
            = QByteArray::fromRawData(message.constData() + start, qMin(stop - start, kHeaderSegmentBytes));
        if (segment.startsWith("MSH"))
            parseMsh(segment);
        else if (segment.startsWith("MSA"))
            parseMsa(segment);
        if (end < 0)
            return;
        start = end + 1;
    }
}

bool LisClient::readMessage(const QByteArray &message)
{
    m_receivedSample.Info = SampleInfo();
    m_receivedSample.Result = SampleResultData();
    m_receivedSample.Research = ResearchParaResultInfo();
    m_receivedSample.Items.clear();
    m_receivedQc.Info = QcLjInfo();
    m_receivedQc.Items.clear();
    m_receivedQc.Result = SampleResultData();

    return readSegments(message, m_lastMsh, m_lastMsa, m_receivedSample, m_receivedQc);
}

void LisClient::readSegments(const QByteArray &message, SampleData &sample, QcResultData &qc)
{
    readSegments(message, m_lastMsh, m_lastMsa, sample, qc);
}

namespace {

// obxRows counts the OBX segments of the message; those beyond the cap are
// not read.
void readSegment(
    const QByteArray &segment, MshSegment &msh, MsaSegment &msa, SampleData &sample, QcResultData &qc, int &obxRows)
{
    // Compared in place: a copy of the name for each of some sixty segments
    // costs more than the comparison.
    const QLatin1String name(segment.constData(), qMin(segment.size(), 3));
    // The processing id of the header read last.
    const bool patient = msh.ProcessingId.contains(QLatin1Char('P'));
    const bool control = !patient && msh.ProcessingId.contains(QLatin1Char('Q'));

    if (name == QLatin1String("MSH")) {
        LisClient::parseMsh(segment, msh);
    } else if (name == QLatin1String("PID")) {
        if (patient)
            LisClient::parsePid(segment, sample.Info);
        else if (control)
            LisClient::parseQcPid(segment, qc.Info);
    } else if (name == QLatin1String("PV1")) {
        LisClient::parsePv1(segment, sample.Info);
    } else if (name == QLatin1String("OBR")) {
        if (patient)
            LisClient::parseObr(segment, sample.Info);
        else if (control)
            LisClient::parseQcObr(segment, qc.Info);
    } else if (name == QLatin1String("OBX")) {
        if (++obxRows > LisClient::kMaxObxRows)
            return;
        if (patient)
            LisClient::parseObx(segment, sample.Items);
        else if (control)
            LisClient::parseObx(segment, qc.Items);
    } else if (name == QLatin1String("MSA")) {
        LisClient::parseMsa(segment, msa);
    } else if (name == QLatin1String("ORC")) {
        LisClient::parseOrc(segment, sample.Info);
    }
}

} // namespace

bool LisClient::readSegments(
    const QByteArray &message, MshSegment &msh, MsaSegment &msa, SampleData &sample, QcResultData &qc)
{
    // Each segment is read in place, as a view of the message: the long
    // Base64 values of a result message are not copied before they are read.
    int obxRows = 0;
    int start = 0;
    for (;;) {
        const int end = findByte(message, kMllpCarriageReturn, start);
        const int stop = end < 0 ? message.size() : end;
        readSegment(QByteArray::fromRawData(message.constData() + start, stop - start), msh, msa, sample, qc, obxRows);
        if (end < 0)
            return obxRows <= kMaxObxRows;
        start = end + 1;
    }
}

bool LisClient::readSpooledResult(
    const QByteArray &message, int kind, SampleData &sample, QcResultData &qc, ReceivedMessageKey &key)
{
    MshSegment msh;
    MsaSegment msa;
    if (!readSegments(message, msh, msa, sample, qc) || msh.MessageType != QLatin1String("ORU^R01"))
        return false;
    const bool patient = msh.ProcessingId.contains(QLatin1Char('P'));
    if (kind == DATA_UPDATE_SAMPLES) {
        if (!patient || sample.Info.SampleNo.isEmpty())
            return false;
        applySampleObservations(sample);
    } else {
        if (patient || !msh.ProcessingId.contains(QLatin1Char('Q')) || qc.Info.FileNo == 0
            || (kind == DATA_UPDATE_QC_XB) != qc.Info.LotNo.contains(QLatin1String("XB")))
            return false;
        applyQcObservations(qc);
    }
    key = resultKey(kind, msh.MessageControlId, sample, qc);
    return true;
}

ReceivedMessageKey LisClient::resultKey(
    int kind, const QString &controlId, const SampleData &sample, const QcResultData &qc)
{
    ReceivedMessageKey key;
    key.Kind = kind;
    key.ControlId = controlId;
    QDateTime measured;
    if (kind == DATA_UPDATE_SAMPLES) {
        key.RecordNo = sample.Info.SampleNo;
        measured = sample.Info.OperateTime;
    } else {
        key.RecordNo = qc.Info.LotNo + QLatin1Char('^') + QString::number(qc.Info.FileNo);
        measured = qc.Info.OperateDate;
    }
    key.MeasureTime = measured.isValid() ? measured.toSecsSinceEpoch() : -1;
    return key;
}

void LisClient::actOnMessage(const QByteArray &message, bool withinCap)
{
    const QString &type = m_lastMsh.MessageType;
    const bool patient = m_lastMsh.ProcessingId.contains(QLatin1Char('P'));
    const bool qc = !patient && m_lastMsh.ProcessingId.contains(QLatin1Char('Q'));
    SingletonManager *hub = SingletonManager::instance();

    if (type == QLatin1String("ORU^R01")) {
        // Results come from the analyzer software only; a LIS that sends one
        // is told so, and nothing it sent is kept.
        if (m_serverSide) {
            sendAck(ACK_TYPE_REJECT, ERROR_CONDITION_UNSUPPORTED_MESSAGE_TYPE);
            return;
        }
        // More rows than any result carries: nothing of it is kept.
        if (!withinCap) {
            qWarning() << "LIS link: result message" << m_lastMsh.MessageControlId << "carries more than" << kMaxObxRows
                       << "OBX rows; answered AE";
            sendAck(ACK_TYPE_ERROR, ERROR_CONDITION_SEGMENT_SEQUENCE_ERROR);
            return;
        }
        // A result is on stable storage before it is acknowledged: one that
        // cannot be kept is answered AE, so that the analyzer sends it again.
        // A result the station cannot take (a required field missing, another
        // device type) is refused with AE before anything of it is kept.
        PassReply accepted;
        accepted.Header = m_lastMsh;
        if (patient) {
            if (m_receivedSample.Info.SampleNo.isEmpty()) {
                sendAck(ACK_TYPE_ERROR, ERROR_CONDITION_REQUIRED_FIELD_MISSING);
                return;
            }
            applySampleObservations(m_receivedSample);
            if (!admitDevice(m_receivedSample.Result.Para.DeviceType, carriesDeviceType(m_receivedSample.Items, false),
                    DATA_UPDATE_SAMPLES, m_receivedSample.Info.SampleNo))
                return;
            accepted.Kind = DATA_UPDATE_SAMPLES;
            accepted.Sample.Key
                = resultKey(DATA_UPDATE_SAMPLES, m_lastMsh.MessageControlId, m_receivedSample, m_receivedQc);
            if (!spoolResult(accepted.Kind, message, accepted.Sample.SpoolFile, accepted.Ticket)) {
                sendAck(ACK_TYPE_ERROR, ERROR_CONDITION_APPLICATION_INTERNAL_ERROR);
                return;
            }
            accepted.Sample.Data = std::move(m_receivedSample);
        } else if (qc) {
            // Without its time a run cannot be told from the file's other
            // runs: it would be acknowledged and then dropped as stored.
            if (m_receivedQc.Info.FileNo == 0 || !m_receivedQc.Info.OperateDate.isValid()) {
                sendAck(ACK_TYPE_ERROR, ERROR_CONDITION_REQUIRED_FIELD_MISSING);
                return;
            }
            applyQcObservations(m_receivedQc);
            const bool isXb = m_receivedQc.Info.LotNo.contains(QLatin1String("XB"));
            const int kind = isXb ? DATA_UPDATE_QC_XB : DATA_UPDATE_QC_LJ;
            if (!admitDevice(m_receivedQc.Result.Para.DeviceType, carriesDeviceType(m_receivedQc.Items, true), kind,
                    QString::number(m_receivedQc.Info.FileNo)))
                return;
            if (kind == DATA_UPDATE_QC_LJ && !admitLjRun(m_receivedQc.Info))
                return;
            accepted.Kind = kind;
            accepted.QcRun.Key = resultKey(kind, m_lastMsh.MessageControlId, m_receivedSample, m_receivedQc);
            accepted.QcRun.Data = std::move(m_receivedQc);
            if (!spoolResult(kind, message, accepted.QcRun.SpoolFile, accepted.Ticket)) {
                // Its place in the QC file is free again.
                if (kind == DATA_UPDATE_QC_LJ)
                    hub->releaseLjRuns({accepted.QcRun});
                sendAck(ACK_TYPE_ERROR, ERROR_CONDITION_APPLICATION_INTERNAL_ERROR);
                return;
            }
        } else {
            // Neither a patient result nor a QC run: nothing to keep.
            sendAck(ACK_TYPE_ACCEPT, ERROR_CONDITION_MESSAGE_ACCEPTED);
            return;
        }
        // Answered at the end of the pass, once its entry is synced.
        m_passReplies.append(std::move(accepted));
    } else if (type == QLatin1String("ACK^R01")) {
        if (!withinCap)
            return;
        // Read afresh: an MSA without MSA-2 must not name the message an
        // earlier acknowledgement answered.
        MsaSegment msa;
        const int msaAt = message.indexOf("\rMSA|");
        if (msaAt >= 0) {
            const int end = findByte(message, kMllpCarriageReturn, msaAt + 1);
            const int length = (end < 0 ? message.size() : end) - msaAt - 1;
            parseMsa(QByteArray::fromRawData(message.constData() + msaAt + 1, qMin(length, kHeaderSegmentBytes)), msa);
        }
        noteAcknowledgement(msa);
        noteAcknowledgedResult(msa);
        if (msa.AcknowledgmentCode.contains(QLatin1String("AA")))
            emit sig_recieveAck(ERROR_CONDITION_MESSAGE_ACCEPTED);
        bool isNumber = false;
        const int code = m_lastMsa.ErrorCondition.toInt(&isNumber);
        emit hub->sig_ackCode(isNumber ? code : 0);
    } else if (type == QLatin1String("ORM^O01")) {
        // Order queries come from the analyzer software and are answered on
        // its link only; a LIS connection gets no answer of either form.
        if (!patient || m_serverSide)
            return;
        if (!withinCap)
            sendOrderError(ACK_TYPE_ERROR, ERROR_CONDITION_SEGMENT_SEQUENCE_ERROR);
        else if (m_receivedSample.Info.SampleNo.isEmpty())
            sendOrderError(ACK_TYPE_ERROR, ERROR_CONDITION_REQUIRED_FIELD_MISSING);
        else
            emit sig_selectSampleInfoByOrder(m_receivedSample.Info.SampleNo, m_lastMsh.MessageControlId);
    }
}

bool LisClient::admitDevice(int deviceCode, bool codeGiven, int kind, const QString &recordNo)
{
    SingletonManager *hub = SingletonManager::instance();
    int deviceType = -1;
    if (hub->admitsDevice(deviceCode, kind, recordNo, &deviceType, codeGiven))
        return true;
    // Table 0357 code 103: the device-type observation (an IS value) is not
    // one this station takes. MSA-3 says which; a message without it is
    // told so, rather than given the type a record has by default.
    const QString reason = codeGiven
        ? QStringLiteral("Device type does not match: received %1, configured %2")
              .arg(deviceModelName(deviceModelOfCode(deviceCode)), deviceModelName(deviceType))
        : QStringLiteral("Device type is missing: configured %1").arg(deviceModelName(deviceType));
    qWarning() << "LIS link: result message" << m_lastMsh.MessageControlId << "refused:" << reason;
    reply(ackFrame(m_lastMsh, ACK_TYPE_ERROR, ERROR_CONDITION_TABLE_VALUE_NOT_FOUND, reason));
    return false;
}

bool LisClient::admitLjRun(const QcLjInfo &run)
{
    const SingletonManager::LjRunAdmission admission = SingletonManager::instance()->admitsLjRun(run);
    if (admission == SingletonManager::LjRunAdmission::Taken)
        return true;
    // Answered AE, so that the analyzer keeps the run rather than count it
    // as stored: 204 when no file has the number, 207 when the file is full.
    const bool full = admission == SingletonManager::LjRunAdmission::FileFull;
    const QString reason = full
        ? QStringLiteral("QC file %1 already holds %2 results").arg(run.FileNo).arg(LJ_RUN_CAPACITY)
        : QStringLiteral("No QC file with the number %1").arg(run.FileNo);
    qWarning() << "LIS link: L-J run" << m_lastMsh.MessageControlId << "of" << run.OperateDate << "refused:" << reason;
    reply(ackFrame(m_lastMsh, ACK_TYPE_ERROR,
        full ? ERROR_CONDITION_APPLICATION_INTERNAL_ERROR : ERROR_CONDITION_UNKNOWN_KEY_IDENTIFIER, reason));
    return false;
}

bool LisClient::spoolResult(int kind, const QByteArray &message, int &file, quint64 &ticket)
{
    ReceiveSpool *spool = SingletonManager::instance()->receiveSpool();
    if (spool->append(kind, message, QDateTime::currentMSecsSinceEpoch(), file, ticket))
        return true;
    qWarning() << "LIS link: result message" << m_lastMsh.MessageControlId
               << "could not be kept; answered AE:" << spool->lastError();
    return false;
}

void LisClient::slot_getSampleOrder(bool isOk, const SampleInfo &orderSample, const QString &queryControlId)
{
    answerOrderQuery(isOk, orderSample, queryControlId);
}
