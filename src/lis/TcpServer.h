#pragma once

#include "common/QcRecords.h"
#include "common/SampleRecords.h"
#include "common/ValueSets.h"

#include <QAtomicInteger>
#include <QList>
#include <QMutex>
#include <QTcpServer>

#include <functional>

class LisClient;
class LisMonitor;
class QThread;

// The server for the laboratory information system: it listens on the host
// port on all addresses, gives every accepted connection its own LisClient in
// a thread of its own, and hands lists of results to send to every connected
// client.
//
// It lives in the monitor's server thread: accepting, removing a closed
// connection, restarting and the acknowledgement hook run there. The
// hand-overs run on the caller's (GUI) thread; one lock keeps the list of
// connections consistent between the two.
class TcpServer : public QTcpServer
{
    Q_DISABLE_COPY_MOVE(TcpServer)

public:
    // The most LIS connections at a time. One more takes the place of the
    // connection idle longest (LisClient::lastActivityMs) of those that
    // never acknowledged a result (LisClient::hasAcknowledgedAResult), or of
    // all when every one has.
    static constexpr int kMaxConnections = 32;

    // Starts listening on port at once; monitor carries sig_readySend to the
    // clients.
    TcpServer(LisMonitor *monitor, quint16 port, QObject *parent = nullptr);
    // Stops every client's send job and thread; the clients are released in
    // their threads.
    ~TcpServer() override;

    // Server thread: drops every connection and listens again on port.
    void restart(quint16 port);
    // Server thread: releases the client of the connection with this handle
    // once its send job has ended.
    void removeClient(qintptr handle);

    // Caller's thread: every connected client gets its own copy of the list
    // and starts sending it. Returns how many clients took it: 0 when none
    // is connected, or the only ones are ending. A list with a ticket has
    // each client report the outcome of every sample message and the end of
    // its batch (LisClient::sig_sampleOutcome and sig_sendEnded, to the
    // monitor).
    int sendSamples(const QList<SampleData> &samples, quint64 ticket = 0);
    int sendQcData(const QList<QcResultData> &runs, quint64 ticket = 0);

    // The port listened on, 0 when not listening. Any thread may call it.
    quint16 listeningPort() const { return m_listeningPort.loadAcquire(); }
    // The number of connected LIS clients. Any thread may call it.
    int clientCount() const;
    // The connected clients, oldest first. Any thread may call it; a client
    // may end while the caller holds it.
    QList<LisClient *> clients() const;

protected:
    void incomingConnection(qintptr handle) override;

private:
    struct Connection
    {
        qintptr Handle = 0;
        LisClient *Client = nullptr;
        QThread *Thread = nullptr;
        bool Dropped = false; // told to close to make room; not removed yet
    };

    // Server thread: when every place is taken, tells a connection to close
    // (the longest-idle of those that never acknowledged a result, else the
    // longest-idle of all), so that a new one can take its place; false when
    // as many again are still closing.
    bool dropLongestIdle();

    void listenOn(quint16 port);
    // Ends a connection taken out of the list: its send job first, then its
    // thread, which releases the client.
    static void release(const Connection &connection);
    // Takes every connection out of the list and ends it.
    void releaseAll();
    void onAcknowledged(LisClient *client);
    // Gives every connected client the list, then tells them to send; give
    // returns whether the client took it.
    int handOver(SendDataType type, const std::function<bool(LisClient *)> &give);

    LisMonitor *m_monitor = nullptr;
    mutable QMutex m_lock; // guards m_connections
    QList<Connection> m_connections; // in order of acceptance
    QAtomicInteger<quint16> m_listeningPort = 0;
};
