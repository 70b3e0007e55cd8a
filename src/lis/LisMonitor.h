#pragma once

#include "common/QcRecords.h"
#include "common/SampleRecords.h"
#include "common/ValueSets.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QThread>
#include <QTimer>

class LisClient;
class TcpServer;

// Owns both HL7 links and their threads: the outbound client to the analyzer
// software, which it reconnects while the link is down, and the server that
// accepts LIS connections, each with a client in its own thread. It hands
// result lists to the LIS clients and answers order queries by looking the
// sample up on the GUI thread.
//
// Created by the hub at start-up on the GUI thread; its operations and slots
// run there.
class LisMonitor : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LisMonitor)

public:
    // Reads the server address, server port and host port from the settings
    // file, starts listening on the host port and creates the outbound client.
    // The reconnect timer is not started here (startReconnectTimer).
    explicit LisMonitor(QObject *parent = nullptr);
    ~LisMonitor() override;

    // Starts the reconnect timer; while the outbound link is down every tick
    // makes one connect attempt.
    void startReconnectTimer(int intervalMs = 5000);

    // Shows the server side not connected, drops every LIS connection and
    // listens on port. Always true.
    bool restartServer(quint16 port);
    // Drops the outbound link and connects to ip and port at once; later
    // ticks use them too. Always true.
    bool reconnectToServer(const QString &ip, quint16 port);

    // Hands the list to every connected LIS; false when none is connected.
    bool sendSamples(const QList<SampleData> &samples);
    bool sendQcData(const QList<QcResultData> &runs);

    // The port the server listens on (0 when it cannot listen).
    quint16 serverListeningPort() const;
    // The server for the LIS; it lives in the monitor's server thread.
    TcpServer *server() const { return m_server; }
    // Whether the reconnect timer runs, i.e. connect attempts are made.
    bool reconnectTimerActive() const { return m_reconnectTimer.isActive(); }
    // Whether the outbound link is up, as last reported.
    bool isConnected() const { return m_connected; }

signals:
    void sig_restartServer(quint16 port);
    void sig_readySend(SendDataType type);
    void sig_connectStateUpdate(int side, QString ip); // LinkSide, peer address or ""
    void sig_connectToTcpServer(QString ip, quint16 port);
    // The outcome of an order query's look-up, with the sample it read and the
    // control id of the query it answers.
    void sig_setSampleByOder(bool isSucessful, SampleInfo info, QString queryControlId);

public slots:
    void slot_connectState(bool isConnected);
    void slot_selectSampleInfoByOrder(const QString &sampleNo, const QString &queryControlId);

private:
    void reconnectTick();

    TcpServer *m_server = nullptr; // lives in m_serverThread, released there
    QThread m_serverThread;
    QString m_serverIp;
    quint16 m_serverPort = 0;
    QTimer m_reconnectTimer;
    LisClient *m_client = nullptr; // lives in m_clientThread, released there
    QThread m_clientThread;
    bool m_connected = false;
};
