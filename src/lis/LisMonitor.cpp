#include "lis/LisMonitor.h"

#include "common/SettingFile.h"
#include "common/SingletonManager.h"
#include "database/Manager_DataBase.h"
#include "database/SampleStateChange.h"
#include "database/SampleTable.h"
#include "lis/LisClient.h"
#include "lis/TcpServer.h"

#include <QCoreApplication>
#include <QSet>

LisMonitor::LisMonitor(QObject *parent) : QObject(parent)
{
    qRegisterMetaType<SendDataType>("SendDataType");
    qRegisterMetaType<ErrorConditionType>("ErrorConditionType");
    qRegisterMetaType<qintptr>("qintptr");
    qRegisterMetaType<SampleInfo>("SampleInfo");
    qRegisterMetaType<quint64>("quint64");
    qRegisterMetaType<LisSendReport>();

    // The settings object is loaded only later at start-up.
    const LisSettingInfo setting = SettingFile::readLisSetting();
    m_serverIp = setting.ServerIP;
    m_serverPort = setting.ServerPort;

    m_server = new TcpServer(this, setting.HostPort);
    connect(this, &LisMonitor::sig_restartServer, m_server, &TcpServer::restart);
    m_server->moveToThread(&m_serverThread);
    connect(&m_serverThread, &QThread::finished, m_server, &QObject::deleteLater);
    m_serverThread.start();

    m_client = new LisClient;
    connect(this, &LisMonitor::sig_connectToTcpServer, m_client, &LisClient::linkToTcpLisServer);
    connect(m_client, &LisClient::sig_connectState, this, &LisMonitor::slot_connectState);
    connect(m_client, &LisClient::sig_selectSampleInfoByOrder, this, &LisMonitor::slot_selectSampleInfoByOrder,
        Qt::QueuedConnection);
    connect(this, &LisMonitor::sig_setSampleByOder, m_client, &LisClient::slot_getSampleOrder, Qt::QueuedConnection);
    connect(this, &LisMonitor::sig_readySend, m_client, &LisClient::slot_readySend);
    m_client->moveToThread(&m_clientThread);
    connect(&m_clientThread, &QThread::finished, m_client, &QObject::deleteLater);
    m_clientThread.start();

    connect(&m_reconnectTimer, &QTimer::timeout, this, &LisMonitor::reconnectTick);
}

LisMonitor::~LisMonitor()
{
    shutDown();
}

void LisMonitor::shutDown()
{
    if (m_shutDown)
        return;
    m_shutDown = true;
    m_reconnectTimer.stop();
    // Each object is released in its own thread as the thread ends; the
    // server stops its clients' send jobs and waits for them, and for their
    // threads, first.
    m_serverThread.quit();
    m_serverThread.wait();
    m_server = nullptr;
    m_clientThread.quit();
    m_clientThread.wait();
    m_client = nullptr;
    // What the jobs reported waits in the event queue, which nobody runs any
    // more: it is taken now, and its marks written.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    writeMarks();
}

void LisMonitor::startReconnectTimer(int intervalMs)
{
    m_reconnectTimer.start(intervalMs);
}

void LisMonitor::reconnectTick()
{
    // An attempt ends within 3000 ms, before the next tick.
    if (!m_connected && m_client)
        emit sig_connectToTcpServer(m_serverIp, m_serverPort);
}

void LisMonitor::slot_connectState(bool isConnected)
{
    m_connected = isConnected;
    emit sig_connectStateUpdate(LINK_SIDE_OUTBOUND, isConnected && m_client ? m_client->peerAddress() : QString());
}

bool LisMonitor::restartServer(quint16 port)
{
    emit sig_connectStateUpdate(LINK_SIDE_SERVER, QString());
    emit sig_restartServer(port);
    return true;
}

bool LisMonitor::reconnectToServer(const QString &ip, quint16 port)
{
    m_serverIp = ip;
    m_serverPort = port;
    if (!m_client)
        return true;
    m_client->requestDisconnect();
    m_connected = false;
    emit sig_connectToTcpServer(ip, port);
    return true;
}

bool LisMonitor::sendSamples(const QList<SampleData> &samples)
{
    if (!m_server)
        return false;
    // The clients report on this thread, queued, so the batch is known here
    // before any report of it arrives.
    const quint64 ticket = ++m_lastTicket;
    const int clients = m_server->sendSamples(samples, ticket);
    addBatch(ticket, clients, samples);
    return clients > 0;
}

bool LisMonitor::sendQcData(const QList<QcResultData> &runs)
{
    if (!m_server)
        return false;
    const quint64 ticket = ++m_lastTicket;
    const int clients = m_server->sendQcData(runs, ticket);
    addBatch(ticket, clients, {});
    return clients > 0;
}

void LisMonitor::addBatch(quint64 ticket, int clients, const QList<SampleData> &samples)
{
    if (clients == 0)
        return;
    SentBatch batch;
    for (const SampleData &sample : samples) {
        batch.Ids << sample.Info.Id;
        batch.SampleNos << sample.Info.SampleNo;
        // A send of the sample before this one no longer decides its mark.
        if (sample.Info.Id >= 0)
            m_latestSend.insert(sample.Info.Id, ticket);
    }
    batch.Waiting.fill(clients, samples.size());
    batch.Taken.fill(false, samples.size());
    batch.Sending = clients;
    batch.Report.Total = samples.size();
    m_sentBatches.insert(ticket, batch);
}

void LisMonitor::slot_sampleOutcome(quint64 ticket, int index, bool taken)
{
    auto found = m_sentBatches.find(ticket);
    if (found == m_sentBatches.end() || index < 0 || index >= found->Ids.size() || found->Waiting.at(index) <= 0)
        return;
    SentBatch &batch = *found;
    --batch.Waiting[index];
    // Taken as soon as one LIS took it; not taken once every LIS that was
    // given it has said so. Either decides the mark only while this is the
    // sample's latest send.
    if (batch.Taken.at(index))
        return;
    const bool decided = taken || batch.Waiting.at(index) == 0;
    if (!decided)
        return;
    batch.Taken[index] = taken;
    const int id = batch.Ids.at(index);
    const bool latest = id >= 0 && m_latestSend.value(id) == ticket;
    if (latest) {
        m_latestSend.remove(id);
        markLater(id, taken);
    }
    if (!taken && (latest || id < 0)) {
        LisSendReport &report = batch.Report;
        ++report.Untaken;
        if (report.UntakenNos.size() < kNamedSamples)
            report.UntakenNos << batch.SampleNos.at(index);
    }
}

void LisMonitor::slot_sendEnded(quint64 ticket, bool timedOut, const QString &peer)
{
    auto found = m_sentBatches.find(ticket);
    if (found == m_sentBatches.end())
        return;
    if (timedOut)
        found->Report.TimedOut << peer;
    if (--found->Sending > 0)
        return;
    // The operator learns of the send once the marks say what is true.
    writeMarks();
    const SentBatch done = m_sentBatches.take(ticket);
    if (!m_shutDown)
        emit sig_sendReport(done.Report);
}

void LisMonitor::markLater(int id, bool set)
{
    // Outcomes that arrive together are written together: the write runs
    // after the reports queued by now.
    if (m_pendingMarks.isEmpty())
        QMetaObject::invokeMethod(this, &LisMonitor::writeMarks, Qt::QueuedConnection);
    m_pendingMarks.insert(id, set);
}

void LisMonitor::writeMarks()
{
    if (m_pendingMarks.isEmpty())
        return;
    QList<int> set;
    QList<int> cleared;
    for (auto it = m_pendingMarks.cbegin(); it != m_pendingMarks.cend(); ++it)
        (it.value() ? set : cleared) << it.key();
    m_pendingMarks.clear();
    if (SampleStateChange::commitCommunicated(set, cleared)) {
        if (!m_shutDown)
            emit sig_communicationMarked(set, cleared);
        return;
    }
    qWarning() << "LIS: the communicated mark of" << set.size() << "samples the LIS took and" << cleared.size()
               << "samples it did not take could not be written";
    // The sends still open that asked for those marks say so.
    const QSet<int> notSet(set.cbegin(), set.cend());
    const QSet<int> notCleared(cleared.cbegin(), cleared.cend());
    for (SentBatch &batch : m_sentBatches) {
        for (int id : qAsConst(batch.Ids)) {
            batch.Report.SetFailed = batch.Report.SetFailed || notSet.contains(id);
            batch.Report.ClearFailed = batch.Report.ClearFailed || notCleared.contains(id);
        }
    }
}

quint16 LisMonitor::serverListeningPort() const
{
    return m_server ? m_server->listeningPort() : 0;
}

void LisMonitor::slot_selectSampleInfoByOrder(const QString &sampleNo, const QString &queryControlId)
{
    SampleTable table(Manager_DataBase::getDatabase(0));
    SampleInfo info;
    const bool isOk = table.selectLatestBySampleNo(sampleNo, info);
    SingletonManager::instance()->setOrderSampleInfo(info);
    // The answer takes the record and the query's control id from here, so a
    // query that comes in meanwhile cannot change what this one is answered.
    emit sig_setSampleByOder(isOk, info, queryControlId);
}
