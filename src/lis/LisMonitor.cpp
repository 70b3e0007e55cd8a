#include "lis/LisMonitor.h"

#include "common/SettingFile.h"
#include "common/SingletonManager.h"
#include "database/Manager_DataBase.h"
#include "database/SampleStateChange.h"
#include "database/SampleTable.h"
#include "lis/LisClient.h"
#include "lis/TcpServer.h"

LisMonitor::LisMonitor(QObject *parent) : QObject(parent)
{
    qRegisterMetaType<SendDataType>("SendDataType");
    qRegisterMetaType<ErrorConditionType>("ErrorConditionType");
    qRegisterMetaType<qintptr>("qintptr");
    qRegisterMetaType<SampleInfo>("SampleInfo");
    qRegisterMetaType<quint64>("quint64");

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
    m_reconnectTimer.stop();
    // Each object is released in its own thread as the thread ends; the
    // server stops its clients' jobs and threads first.
    m_serverThread.quit();
    m_serverThread.wait();
    m_clientThread.quit();
    m_clientThread.wait();
}

void LisMonitor::startReconnectTimer(int intervalMs)
{
    m_reconnectTimer.start(intervalMs);
}

void LisMonitor::reconnectTick()
{
    // An attempt ends within 3000 ms, before the next tick.
    if (!m_connected)
        emit sig_connectToTcpServer(m_serverIp, m_serverPort);
}

void LisMonitor::slot_connectState(bool isConnected)
{
    m_connected = isConnected;
    emit sig_connectStateUpdate(LINK_SIDE_OUTBOUND, isConnected ? m_client->peerAddress() : QString());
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
    m_client->requestDisconnect();
    m_connected = false;
    emit sig_connectToTcpServer(ip, port);
    return true;
}

bool LisMonitor::sendSamples(const QList<SampleData> &samples)
{
    // The clients report on this thread, queued, so the batch is known here
    // before any report of it arrives.
    const quint64 ticket = ++m_lastTicket;
    const int clients = m_server->sendSamples(samples, ticket);
    if (clients == 0 || samples.isEmpty())
        return clients > 0;
    SentBatch batch;
    for (const SampleData &sample : samples) {
        batch.Ids << sample.Info.Id;
        batch.SampleNos << sample.Info.SampleNo;
    }
    batch.Waiting.fill(clients, samples.size());
    batch.Taken.fill(false, samples.size());
    batch.Outstanding = clients * samples.size();
    m_sentBatches.insert(ticket, batch);
    return true;
}

void LisMonitor::slot_sampleOutcome(quint64 ticket, int index, bool taken)
{
    auto found = m_sentBatches.find(ticket);
    if (found == m_sentBatches.end() || index < 0 || index >= found->Ids.size())
        return;
    SentBatch &batch = *found;
    // Taken when at least one LIS took it; not taken once every LIS that
    // was given it has said so.
    if (taken)
        batch.Taken[index] = true;
    --batch.Outstanding;
    if (--batch.Waiting[index] == 0 && !batch.Taken.at(index)) {
        ++batch.Untaken;
        if (batch.UntakenNos.size() < kNamedSamples)
            batch.UntakenNos << batch.SampleNos.at(index);
        if (batch.Ids.at(index) >= 0) {
            // The reports of one loop come in a burst: they are written
            // together.
            if (m_untakenIds.isEmpty())
                QTimer::singleShot(0, this, &LisMonitor::clearUntakenMarks);
            m_untakenIds << batch.Ids.at(index);
        }
    }
    if (batch.Outstanding > 0)
        return;
    const SentBatch done = m_sentBatches.take(ticket);
    if (done.Untaken == 0)
        return;
    // The operator learns of the batch once its marks say what is true.
    clearUntakenMarks();
    emit sig_samplesNotTaken(done.Untaken, done.Ids.size(), done.UntakenNos, !m_markClearFailed);
}

void LisMonitor::clearUntakenMarks()
{
    if (m_untakenIds.isEmpty())
        return;
    QList<int> ids;
    ids.swap(m_untakenIds);
    SampleStateChange change;
    SampleStateChange::forOperation(OPERATE_COMM, false, change);
    m_markClearFailed = !change.commit(ids, false, SampleCondition());
    if (m_markClearFailed) {
        qWarning() << "LIS: the communicated mark of" << ids.size()
                   << "samples the LIS did not take could not be cleared";
        return;
    }
    emit sig_communicationUndone(ids);
}

bool LisMonitor::sendQcData(const QList<QcResultData> &runs)
{
    return m_server->sendQcData(runs);
}

quint16 LisMonitor::serverListeningPort() const
{
    return m_server->listeningPort();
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
