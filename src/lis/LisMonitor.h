#pragma once

#include "common/QcRecords.h"
#include "common/SampleRecords.h"
#include "common/ValueSets.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QTimer>
#include <QVector>

class LisClient;
class TcpServer;

// Owns both HL7 links and their threads: the outbound client to the analyzer
// software, which it reconnects while the link is down, and the server that
// accepts LIS connections, each with a client in its own thread. It hands
// result lists to the LIS clients, gathers what their send loops learn of
// each sample (taken by some LIS or not) and answers order queries by
// looking the sample up on the GUI thread.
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
    // The page marks the samples communicated at once; the mark of a sample
    // (by its Info.Id) that no LIS took is cleared again as soon as its
    // send loops have learned it (sig_communicationUndone), and at the end
    // of the batch the operator is told (sig_samplesNotTaken).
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
    // The communicated mark of the samples with those Ids was cleared: no
    // LIS took them.
    void sig_communicationUndone(QList<int> ids);
    // A sample batch ended with untaken of its total samples not taken by
    // any LIS; sampleNos: the sample numbers of the first of them (up to
    // kNamedSamples); marked: whether their marks were cleared.
    void sig_samplesNotTaken(int untaken, int total, QStringList sampleNos, bool marked);

public slots:
    void slot_connectState(bool isConnected);
    void slot_selectSampleInfoByOrder(const QString &sampleNo, const QString &queryControlId);
    // A LIS client's outcome of message index of the batch with ticket.
    void slot_sampleOutcome(quint64 ticket, int index, bool taken);

public:
    // The most sample numbers sig_samplesNotTaken names.
    static constexpr int kNamedSamples = 10;

private:
    void reconnectTick();
    // Clears the communicated mark of the samples found not taken since the
    // last call, in one transaction.
    void clearUntakenMarks();

    // A sample batch on its way to the LIS clients that took it.
    struct SentBatch
    {
        QList<int> Ids; // by message index
        QStringList SampleNos;
        QVector<int> Waiting; // by message index: clients that have not reported it
        QVector<bool> Taken; // by message index: some client reported it taken
        int Outstanding = 0; // reports still to come, over all messages and clients
        QStringList UntakenNos;
        int Untaken = 0;
    };
    QHash<quint64, SentBatch> m_sentBatches;
    quint64 m_lastTicket = 0;
    QList<int> m_untakenIds; // waiting for clearUntakenMarks
    bool m_markClearFailed = false; // the last clearUntakenMarks failed

    TcpServer *m_server = nullptr; // lives in m_serverThread, released there
    QThread m_serverThread;
    QString m_serverIp;
    quint16 m_serverPort = 0;
    QTimer m_reconnectTimer;
    LisClient *m_client = nullptr; // lives in m_clientThread, released there
    QThread m_clientThread;
    bool m_connected = false;
};
