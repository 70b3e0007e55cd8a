#include "lis/TcpServer.h"

#include "common/SingletonManager.h"
#include "lis/LisClient.h"
#include "lis/LisMonitor.h"

#include <QMutexLocker>
#include <QTcpSocket>
#include <QThread>

TcpServer::TcpServer(LisMonitor *monitor, quint16 port, QObject *parent) : QTcpServer(parent), m_monitor(monitor)
{
    listenOn(port);
}

TcpServer::~TcpServer()
{
    releaseAll();
}

void TcpServer::releaseAll()
{
    QList<Connection> connections;
    {
        QMutexLocker locker(&m_lock);
        connections.swap(m_connections);
    }
    for (const Connection &connection : connections)
        release(connection);
}

void TcpServer::listenOn(quint16 port)
{
    // A port that cannot be listened on leaves the server without
    // connections, so every hand-over fails.
    if (!listen(QHostAddress::Any, port))
        qWarning() << "LIS server cannot listen on port" << port << ":" << errorString();
    m_listeningPort.storeRelease(isListening() ? serverPort() : 0);
}

bool TcpServer::dropLongestIdle()
{
    QMutexLocker locker(&m_lock);
    int open = 0;
    int longestIdle = -1; // of all open connections
    int longestIdleUnproven = -1; // of those that never acknowledged a result
    auto idler = [this](int candidate, int than) {
        return than < 0
            || m_connections.at(candidate).Client->lastActivityMs() < m_connections.at(than).Client->lastActivityMs();
    };
    for (int i = 0; i < m_connections.size(); ++i) {
        const Connection &connection = m_connections.at(i);
        if (connection.Dropped)
            continue;
        ++open;
        if (idler(i, longestIdle))
            longestIdle = i;
        if (!connection.Client->hasAcknowledgedAResult() && idler(i, longestIdleUnproven))
            longestIdleUnproven = i;
    }
    if (open < kMaxConnections)
        return true;
    // Connections told to close hold their threads until they have; a flood
    // of new ones must not outrun that.
    if (m_connections.size() >= 2 * kMaxConnections)
        return false;
    // A LIS that waits quietly for results has shown itself one by
    // acknowledging one; a connection that never did goes before it, whatever
    // else it sent.
    const bool unproven = longestIdleUnproven >= 0;
    const int dropped = unproven ? longestIdleUnproven : longestIdle;
    m_connections[dropped].Dropped = true;
    const QString reason = unproven ? QStringLiteral("it is the longest idle of those that acknowledged no result")
                                    : QStringLiteral("it was idle longest");
    m_connections.at(dropped).Client->dropConnection(
        QStringLiteral("%1 connections are open and %2").arg(kMaxConnections).arg(reason));
    return true;
}

void TcpServer::incomingConnection(qintptr handle)
{
    // Connections that send nothing must not keep a LIS out: one of them
    // gives its place up. Removing it follows when it has closed.
    if (!dropLongestIdle()) {
        // Anyone who reaches the port could otherwise open connections, each
        // with a thread, until the program runs out of handles.
        QTcpSocket refused;
        if (refused.setSocketDescriptor(handle)) {
            qWarning() << "LIS server: a connection from" << refused.peerAddress().toString() << "was closed;"
                       << clientCount() << "are open or closing";
            refused.abort();
        } else {
            qWarning() << "LIS server: a connection was closed;" << clientCount() << "are open or closing";
            LisClient::closeSocketHandle(handle);
        }
        return;
    }
    SingletonManager *hub = SingletonManager::instance();
    auto *client = new LisClient;
    connect(client, &LisClient::disconnected, this, &TcpServer::removeClient);
    connect(client, &LisClient::sig_recieveAck, this, [this, client](ErrorConditionType code) {
        if (code == ERROR_CONDITION_MESSAGE_ACCEPTED)
            onAcknowledged(client);
    });
    connect(client, &LisClient::sig_ackTimeOut, hub, &SingletonManager::sig_timeOut);
    connect(client, &LisClient::sig_sampleOutcome, m_monitor, &LisMonitor::slot_sampleOutcome, Qt::QueuedConnection);
    connect(client, &LisClient::sig_sendEnded, m_monitor, &LisMonitor::slot_sendEnded, Qt::QueuedConnection);
    connect(m_monitor, &LisMonitor::sig_readySend, client, &LisClient::slot_readySend);

    auto *thread = new QThread;
    client->moveToThread(thread);
    // The client is released in its own thread when that thread ends.
    connect(thread, &QThread::finished, client, &QObject::deleteLater);
    thread->start();
    {
        QMutexLocker locker(&m_lock);
        m_connections.append({handle, client, thread});
    }

    // The handle goes to this client alone.
    const QMetaObject::Connection handOver
        = connect(hub, &SingletonManager::sig_setSocketDescriptor, client, &LisClient::slot_setSocketDescriptor);
    emit hub->sig_setSocketDescriptor(handle);
    disconnect(handOver);
}

void TcpServer::onAcknowledged(LisClient *client)
{
    // The acknowledgement may come from a client that has just been removed.
    QMutexLocker locker(&m_lock);
    for (const Connection &connection : qAsConst(m_connections)) {
        if (connection.Client == client) {
            client->wakeAckWaiters();
            return;
        }
    }
}

void TcpServer::removeClient(qintptr handle)
{
    Connection removed;
    QString shownPeer;
    bool othersConnecting = false;
    {
        QMutexLocker locker(&m_lock);
        for (int i = 0; i < m_connections.size(); ++i) {
            if (m_connections.at(i).Handle == handle) {
                removed = m_connections.takeAt(i);
                break;
            }
        }
        // The server side stays shown connected, with the address of the
        // newest connection, while any LIS is still connected.
        othersConnecting = !m_connections.isEmpty();
        for (int i = m_connections.size() - 1; i >= 0 && shownPeer.isEmpty(); --i)
            shownPeer = m_connections.at(i).Client->peerAddress();
    }
    // A client that has not adopted its connection yet reports it itself.
    if (!shownPeer.isEmpty() || !othersConnecting)
        emit SingletonManager::instance()->sig_connectStateUpdate(LINK_SIDE_SERVER, shownPeer);
    if (removed.Client)
        release(removed);
}

void TcpServer::release(const Connection &connection)
{
    connection.Client->stopSending();
    connection.Thread->quit();
    connection.Thread->wait();
    delete connection.Thread;
}

void TcpServer::restart(quint16 port)
{
    if (isListening())
        close();
    m_listeningPort.storeRelease(0);
    releaseAll();
    listenOn(port);
}

int TcpServer::sendSamples(const QList<SampleData> &samples, quint64 ticket)
{
    return handOver(
        SEND_DATA_SAMPLES, [&samples, ticket](LisClient *client) { return client->handOverSamples(samples, ticket); });
}

int TcpServer::sendQcData(const QList<QcResultData> &runs, quint64 ticket)
{
    return handOver(SEND_DATA_QC, [&runs, ticket](LisClient *client) { return client->handOverQcData(runs, ticket); });
}

int TcpServer::handOver(SendDataType type, const std::function<bool(LisClient *)> &give)
{
    // A client that is ending takes nothing: the monitor waits for the
    // reports of exactly the clients that took the list.
    int taken = 0;
    {
        QMutexLocker locker(&m_lock);
        for (const Connection &connection : qAsConst(m_connections))
            taken += give(connection.Client) ? 1 : 0;
    }
    if (taken > 0)
        emit m_monitor->sig_readySend(type);
    return taken;
}

int TcpServer::clientCount() const
{
    QMutexLocker locker(&m_lock);
    return m_connections.size();
}

QList<LisClient *> TcpServer::clients() const
{
    QMutexLocker locker(&m_lock);
    QList<LisClient *> clients;
    for (const Connection &connection : m_connections)
        clients << connection.Client;
    return clients;
}
