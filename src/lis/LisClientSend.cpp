// The send job of LisClient: result lists handed over by the server, one
// message at a time, with the acknowledgement wait and the outcome of each
// message.

#include "common/CommonFunctions.h"
#include "common/SettingInterface.h"
#include "common/SingletonManager.h"
#include "lis/LisClient.h"
#include "lis/TcpServer.h"

#include <QDeadlineTimer>
#include <QMutexLocker>
#include <QThreadPool>
#include <QtConcurrent>

#include <algorithm>

namespace {

QMutex beforeAckWaitLock;
std::function<void()> beforeAckWait; // guarded by beforeAckWaitLock

// Send jobs wait for acknowledgements, up to the time-out for each message,
// so each runs on a thread of its own: a connection that never answers then
// holds up neither the sends to another LIS nor the work of the shared
// pool. At most one job runs per client, and clients are bounded by the
// server's cap (those being closed included) and the analyzer link.
QThreadPool &sendJobPool()
{
    static QThreadPool pool;
    static const bool sized = [] {
        pool.setMaxThreadCount(2 * TcpServer::kMaxConnections + 1);
        return true;
    }();
    Q_UNUSED(sized)
    return pool;
}

} // namespace

// ---- Sending result lists ----

bool LisClient::handOverSamples(const QList<SampleData> &samples, quint64 ticket)
{
    SendBatch batch;
    batch.Type = SEND_DATA_SAMPLES;
    batch.Ticket = ticket;
    batch.Samples = samples;
    return queueBatch(batch);
}

bool LisClient::handOverQcData(const QList<QcResultData> &runs, quint64 ticket)
{
    SendBatch batch;
    batch.Type = SEND_DATA_QC;
    batch.Ticket = ticket;
    batch.QcRuns = runs;
    return queueBatch(batch);
}

bool LisClient::queueBatch(const SendBatch &batch)
{
    // Each hand-over is sent as it was handed over, after the batches
    // before it: a running job never sees its list change.
    QMutexLocker locker(&m_sendLock);
    if (m_stopSending)
        return false;
    m_batches.append(batch);
    return true;
}

void LisClient::setBeforeAckWaitForTests(std::function<void()> hook)
{
    QMutexLocker locker(&beforeAckWaitLock);
    beforeAckWait = std::move(hook);
}

void LisClient::slot_readySend(SendDataType type)
{
    if (type != SEND_DATA_SAMPLES && type != SEND_DATA_QC)
        return;
    QMutexLocker locker(&m_sendLock);
    // One job per client at a time; a running job takes the new batch
    // after its current one.
    if (m_sendJobRunning || m_stopSending || m_batches.isEmpty())
        return;
    m_sendJobRunning = true;
    m_sendJobs.erase(
        std::remove_if(m_sendJobs.begin(), m_sendJobs.end(), [](const QFuture<void> &job) { return job.isFinished(); }),
        m_sendJobs.end());
    m_sendJobs.append(QtConcurrent::run(&sendJobPool(), [this] { sendPending(); }));
}

void LisClient::stopSending()
{
    QList<QFuture<void>> jobs;
    QList<SendBatch> dropped;
    {
        QMutexLocker locker(&m_sendLock);
        m_stopSending = true;
        dropped.swap(m_batches);
        jobs = m_sendJobs;
        m_ackWake.wakeAll();
    }
    // Never sent: not taken.
    for (const SendBatch &batch : qAsConst(dropped)) {
        for (int i = 0; i < batch.Samples.size(); ++i)
            reportOutcome(batch, i, false);
        reportEnd(batch, false, QString());
    }
    for (QFuture<void> &job : jobs)
        job.waitForFinished();
}

void LisClient::wakeAckWaiters()
{
    QMutexLocker locker(&m_sendLock);
    m_ackWake.wakeAll();
}

void LisClient::noteAcknowledgement(const MsaSegment &msa)
{
    const QString &code = msa.AcknowledgmentCode;
    const bool accepted = code.contains(QLatin1String("AA"));
    if (!accepted && !code.contains(QLatin1String("AE")) && !code.contains(QLatin1String("AR")))
        return;
    const QString &answered = msa.MessageControlId;
    QMutexLocker locker(&m_sendLock);
    if (m_ackAwaited && m_ackAnswer == AckAnswer::None && (answered.isEmpty() || answered == m_awaitedControlId)) {
        m_ackAnswer = accepted ? AckAnswer::Accepted : AckAnswer::Refused;
    } else if (!answered.isEmpty() && m_unawaited.contains(answered)) {
        const int index = m_unawaited.take(answered);
        if (accepted)
            m_lateTaken.insert(index);
    } else {
        return;
    }
    m_ackWake.wakeAll();
}

bool LisClient::stopRequested()
{
    QMutexLocker locker(&m_sendLock);
    return m_stopSending;
}

void LisClient::sendPending()
{
    for (;;) {
        SendBatch batch;
        {
            QMutexLocker locker(&m_sendLock);
            if (m_stopSending || m_batches.isEmpty()) {
                m_sendJobRunning = false;
                return;
            }
            batch = m_batches.takeFirst();
        }
        sendBatch(batch);
    }
}

void LisClient::sendBatch(const SendBatch &batch)
{
    // After the first time-out of a batch the rest is sent without waiting;
    // an "AA" naming one of those messages still counts when it comes
    // before the batch ends, which waits for them once more at its end.
    bool timedOut = false;
    QString timedOutPeer;
    QList<int> unawaited;
    int next = 0; // the first message whose outcome is not known
    const int count = batch.Type == SEND_DATA_SAMPLES ? batch.Samples.size() : batch.QcRuns.size();
    int ackTimeoutMs = 0;
    for (; next < count; ++next) {
        const QByteArray frame = buildResultFrame(batch, next);
        const QString controlId = frameControlId(frame);
        {
            QMutexLocker locker(&m_sendLock);
            if (m_stopSending)
                break;
            // From here an acknowledgement counts for this message, also one
            // that comes before the wait begins.
            m_ackAnswer = AckAnswer::None;
            m_ackAwaited = !timedOut;
            m_awaitedControlId = controlId;
            if (timedOut)
                m_unawaited.insert(controlId, next);
            m_writeState = WriteState::Pending;
        }
        emit sig_writeData(frame);

        // Read after each hand-over, so that a change applies from the next
        // message on.
        const LisSettingInfo setting = SingletonManager::instance()->settings()->lisSetting();
        const bool ackOn = setting.Ack != 0;
        ackTimeoutMs = qMax(0, setting.AckTimeout) * 1000;
        {
            QMutexLocker locker(&beforeAckWaitLock);
            if (beforeAckWait)
                beforeAckWait();
        }
        bool written = false;
        bool waited = false;
        AckAnswer answer = AckAnswer::None;
        {
            QMutexLocker locker(&m_sendLock);
            // A message that did not reach a connection is not waited for.
            while (m_writeState == WriteState::Pending && !m_stopSending)
                m_ackWake.wait(&m_sendLock);
            written = m_writeState == WriteState::Written;
            m_writeState = WriteState::Idle;
            waited = written && m_ackAwaited && ackOn;
            if (waited) {
                const QDeadlineTimer deadline(ackTimeoutMs);
                while (m_ackAnswer == AckAnswer::None && !m_stopSending) {
                    if (!m_ackWake.wait(&m_sendLock, deadline))
                        break;
                }
            }
            answer = m_ackAnswer;
            m_ackAwaited = false;
            m_awaitedControlId.clear();
            if (timedOut && (!written || !ackOn))
                m_unawaited.remove(controlId);
        }
        const bool stopped = stopRequested();
        if (waited && answer == AckAnswer::None && !stopped) {
            timedOut = true;
            timedOutPeer = peerAddress();
            emit sig_ackTimeOut(timedOutPeer);
            logTraffic((timedOutPeer + QStringLiteral(" Failed! Time out!")).toUtf8());
        }
        // The message had been handed to the link, also when the link went
        // away during the wait.
        logTraffic(frame);
        if (timedOut && !waited && written && ackOn) {
            unawaited << next;
        } else {
            const bool taken = ackOn ? answer == AckAnswer::Accepted : written;
            reportOutcome(batch, next, taken);
        }
        if (stopped) {
            ++next;
            break;
        }
    }

    // The messages sent without waiting have had the time of one
    // acknowledgement since the last of them.
    QSet<int> lateTaken;
    {
        QMutexLocker locker(&m_sendLock);
        if (!unawaited.isEmpty()) {
            const QDeadlineTimer deadline(ackTimeoutMs);
            while (!m_unawaited.isEmpty() && !m_stopSending) {
                if (!m_ackWake.wait(&m_sendLock, deadline))
                    break;
            }
        }
        lateTaken.swap(m_lateTaken);
        m_unawaited.clear();
    }
    for (int index : qAsConst(unawaited))
        reportOutcome(batch, index, lateTaken.contains(index));
    // Never sent: sending ended under the batch.
    for (; next < count; ++next)
        reportOutcome(batch, next, false);
    reportEnd(batch, timedOut, timedOutPeer);
}

void LisClient::reportOutcome(const SendBatch &batch, int index, bool taken)
{
    if (batch.Ticket != 0 && batch.Type == SEND_DATA_SAMPLES)
        emit sig_sampleOutcome(batch.Ticket, index, taken);
}

void LisClient::reportEnd(const SendBatch &batch, bool timedOut, const QString &peer)
{
    if (batch.Ticket != 0)
        emit sig_sendEnded(batch.Ticket, timedOut, peer);
}

QByteArray LisClient::buildResultFrame(const SendBatch &batch, int index)
{
    if (batch.Type == SEND_DATA_SAMPLES)
        return buildSampleMessage(batch.Samples.at(index));
    return buildQcMessage(batch.QcRuns.at(index));
}
