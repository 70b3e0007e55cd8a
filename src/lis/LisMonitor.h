#pragma once

#include "common/QcRecords.h"
#include "common/SampleRecords.h"
#include "common/ValueSets.h"

#include <QHash>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QTimer>
#include <QVector>

class LisClient;
class TcpServer;

// What one send to the LIS came to, once every LIS it was handed to has
// reported on it.
struct LisSendReport
{
    // The peer address of each connection whose acknowledgement wait timed
    // out, one entry per connection.
    QStringList TimedOut;
    // The samples of the send (0 for QC runs); those that no LIS took, but
    // for a sample sent again meanwhile (its later send tells of it); the
    // sample numbers of the first of those (up to LisMonitor::kNamedSamples).
    int Total = 0;
    int Untaken = 0;
    QStringList UntakenNos;
    // The communicated mark could not be cleared on a sample not taken, or
    // set on one taken.
    bool ClearFailed = false;
    bool SetFailed = false;
};
Q_DECLARE_METATYPE(LisSendReport)

// Owns both HL7 links and their threads: the outbound client to the analyzer
// software, which it reconnects while the link is down, and the server that
// accepts LIS connections, each with a client in its own thread. It hands
// result lists to the LIS clients, gathers what their send loops learn of
// each sample (taken by some LIS or not) into the sample's communicated
// mark and one report per send, and answers order queries by looking the
// sample up on the GUI thread.
//
// The mark is written from the outcome, never at hand-over, so that the
// database never holds a sample marked that no LIS took, whenever the
// program ends: set as soon as one LIS took the sample, cleared once every
// LIS given it did not. Only a sample's latest send decides its mark.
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
    // shutDown, then the monitor goes.
    ~LisMonitor() override;

    // Ends both links for good, as the program quits while the application
    // object still exists: the reconnect timer stops, every LIS client's
    // send job is stopped and waited for, the threads end, and the marks
    // of the outcomes learned by then are written. Nothing is told to the
    // operator any more. Later calls do nothing.
    void shutDown();

    // Starts the reconnect timer; while the outbound link is down every tick
    // makes one connect attempt.
    void startReconnectTimer(int intervalMs = 5000);

    // Shows the server side not connected, drops every LIS connection and
    // listens on port. Always true.
    bool restartServer(quint16 port);
    // Drops the outbound link and connects to ip and port at once; later
    // ticks use them too. Always true.
    bool reconnectToServer(const QString &ip, quint16 port);

    // Hands the list to every connected LIS; false when none is connected
    // (or after shutDown). The communicated mark of a sample (by its
    // Info.Id; none for -1) follows the outcome of this send unless the
    // sample is sent again meanwhile (sig_communicationMarked); once every
    // LIS has reported, sig_sendReport tells what the send came to. QC runs
    // carry no mark; their sends are reported as well.
    bool sendSamples(const QList<SampleData> &samples);
    bool sendQcData(const QList<QcResultData> &runs);

    // The port the server listens on (0 when it cannot listen, or after
    // shutDown).
    quint16 serverListeningPort() const;
    // The server for the LIS; it lives in the monitor's server thread.
    // Null after shutDown.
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
    // The communicated mark was stored: set on the samples with the Ids of
    // set (a LIS took them), cleared on those of cleared (none did).
    void sig_communicationMarked(QList<int> set, QList<int> cleared);
    // A send (of samples or QC runs) ended at every LIS it was handed to.
    void sig_sendReport(const LisSendReport &report);

public slots:
    void slot_connectState(bool isConnected);
    void slot_selectSampleInfoByOrder(const QString &sampleNo, const QString &queryControlId);
    // A LIS client's outcome of message index of the batch with ticket.
    void slot_sampleOutcome(quint64 ticket, int index, bool taken);
    // A LIS client ended the batch with ticket; timedOut: on peer.
    void slot_sendEnded(quint64 ticket, bool timedOut, const QString &peer);

public:
    // The most sample numbers a LisSendReport names.
    static constexpr int kNamedSamples = 10;

private:
    void reconnectTick();
    // Records the mark a sample's outcome asks for; the marks of outcomes
    // that arrive together are written together.
    void markLater(int id, bool set);
    // Writes the recorded marks in one transaction.
    void writeMarks();

    // A send on its way to the LIS clients that took it.
    struct SentBatch
    {
        QList<int> Ids; // by message index; empty for QC runs
        QStringList SampleNos;
        QVector<int> Waiting; // by message index: clients that have not reported it
        QVector<bool> Taken; // by message index: some client reported it taken
        int Sending = 0; // clients that have not ended the batch
        LisSendReport Report;
    };
    // Records a send that clients LIS clients took.
    void addBatch(quint64 ticket, int clients, const QList<SampleData> &samples);
    QHash<quint64, SentBatch> m_sentBatches;
    quint64 m_lastTicket = 0;
    // By sample Id: the ticket of its latest send while that send's outcome
    // of it is not known.
    QHash<int, quint64> m_latestSend;
    QHash<int, bool> m_pendingMarks; // by sample Id: set (true) or cleared
    bool m_shutDown = false;

    TcpServer *m_server = nullptr; // lives in m_serverThread, released there
    QThread m_serverThread;
    QString m_serverIp;
    quint16 m_serverPort = 0;
    QTimer m_reconnectTimer;
    LisClient *m_client = nullptr; // lives in m_clientThread, released there
    QThread m_clientThread;
    bool m_connected = false;
};
