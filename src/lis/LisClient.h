#pragma once

#include "common/LisObsCode.h"
#include "common/QcRecords.h"
#include "common/ReceivedMessageKey.h"
#include "common/SampleRecords.h"
#include "common/SingletonManager.h"
#include "common/ValueSets.h"
#include "lis/Hl7Codes.h"
#include "lis/Hl7Segments.h"
#include "lis/MllpReceiver.h"

#include <QAtomicInt>
#include <QByteArray>
#include <QFuture>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QString>
#include <QWaitCondition>

#include <atomic>
#include <functional>

class QTcpSocket;
class QTimer;

// One end of an HL7 link: it owns the connection, cuts the received byte
// stream into MLLP frames, logs, reads and answers every received message,
// builds the messages it sends (acknowledgements, order-query answers, result
// messages) and sends result lists with their acknowledgement wait.
//
// The same class serves both links. The outbound client connects to the
// analyzer software (linkToTcpLisServer) and runs the full dispatcher. An
// inbound client adopts one connection a LIS made to the program's server
// (slot_setSocketDescriptor); results are sent through it, and a result
// message it receives is rejected, never stored.
//
// Every client lives in a thread of its own; its slots run there.
//
// Messages are built on two threads: result messages on a thread-pool job,
// acknowledgements and order answers on the client's own thread. The
// control-id counter is atomic, and the message buffer with its set-id
// counters is built under one lock by every builder that uses it, each
// message from an empty buffer with its set ids starting at 1. Everything
// else (the received header, acknowledgement and records) belongs to the
// client's own thread.
class LisClient : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LisClient)

public:
    // The most OBX rows one received message may carry: a result has some
    // seventy. Beyond it the message is answered AE with code 100 and
    // nothing of it is kept.
    static constexpr int kMaxObxRows = 512;

    explicit LisClient(QObject *parent = nullptr);
    // Stops and waits for a running send job, then closes the connection.
    ~LisClient() override;

    // ---- Acknowledgements and order-query answers (client thread) ----

    // MSA-1 the code of ackType, MSA-2 the control id (MSH-10) of the last
    // received message, MSA-3 the text of code (empty outside the table),
    // MSA-6 code in decimal. Other fields of msa are left as they are.
    void fillMsa(AckType ackType, ErrorConditionType code, MsaSegment &msa) const;

    // Answers the last received message with ACK^R01: its header as received
    // with MSH-7 the time now and MSH-9 "ACK^R01", then the MSA. Built in a
    // buffer of its own and without a control id of the client; written to
    // the link and logged (while a read pass runs, at its end, in order).
    void sendAck(AckType ackType, ErrorConditionType code);
    // The ACK^R01 frame answering the message with header received; a
    // reason, when given, stands in MSA-3 in place of the code's text.
    static QByteArray ackFrame(
        const MshSegment &received, AckType ackType, ErrorConditionType code, const QString &reason = QString());

    // The error form of ORR^O02: a new header (next control id, "P") and the
    // MSA. Built in the message buffer, which keeps it; written and logged.
    void sendOrderError(AckType ackType, ErrorConditionType code);

    // ORR^O02 with the patient data of info: MSH, MSA, PID, PV1, ORC, OBR and
    // the sample-attribute OBXs. Built in the message buffer; returns a copy
    // of the frame and writes nothing.
    QByteArray buildOrderResponse(const SampleInfo &info, AckType ackType, ErrorConditionType code);

    // Answers the pending order query once the look-up has finished: isOk
    // (the look-up ran, whether or not it found the sample) sends the ORR^O02
    // of orderSample with "AA" and code 0, otherwise the error form with "AE"
    // and code 103. One frame is written and logged either way, and the
    // set-id counters are set back to 1. MSA-2 names the last received
    // message.
    void answerOrderQuery(bool isOk, const SampleInfo &orderSample);
    // The same for the query whose MSH-10 was queryControlId: MSA-2 of the
    // answer names that query, whatever the client has received since.
    void answerOrderQuery(bool isOk, const SampleInfo &orderSample, const QString &queryControlId);

    // Sets the four set-id counters back to 1.
    void resetSetIds();

    // ---- Received state (client thread) ----

    // The header of the last received message; the reader replaces it with
    // every MSH it reads. Acknowledgements answer it.
    const MshSegment &lastReceivedMsh() const { return m_lastMsh; }
    void setLastReceivedMsh(const MshSegment &msh) { m_lastMsh = msh; }

    // The last received acknowledgement.
    const MsaSegment &lastReceivedMsa() const { return m_lastMsa; }

    // ---- Link (connection, receiving, sending) ----

    // The peer's address as dotted IPv4 text ("0.0.0.0" for a peer with no
    // IPv4 form), "" before the first connection. Any thread may call it.
    QString peerAddress() const;

    // Takes bytes as the connection delivers them: cuts the frames they
    // complete and dispatches each (logged, read, acted on and answered).
    // False when the peer went beyond the frame cap; the link then drops the
    // connection. A client without a socket builds and logs its answers and
    // writes them nowhere.
    bool receive(const QByteArray &bytes);

    // Resets the received records and reads the segments of one message
    // (the bytes between start and end block) into them and into the last
    // received header and acknowledgement. Acts on nothing. False when the
    // message carries more than kMaxObxRows OBX rows (those are not read).
    bool readMessage(const QByteArray &message);

    // The segment dispatch of readMessage, into the given records: the
    // message is cut at every carriage return, and each segment goes to its
    // parser (the byte form) by its first three bytes and the processing id
    // of the header read last ("P" sample, else "Q" QC run); MSH and MSA
    // replace the last received header and acknowledgement. The records are
    // filled as given and no applier runs.
    void readSegments(const QByteArray &message, SampleData &sample, QcResultData &qc);
    // The same into the given header and acknowledgement; any thread. False
    // when the message carries more than kMaxObxRows OBX rows.
    static bool readSegments(
        const QByteArray &message, MshSegment &msh, MsaSegment &msa, SampleData &sample, QcResultData &qc);

    // Reads a message that the link spooled back into the record of its kind
    // (DataUpdateType: a sample, or an L-J or X-B run) as the dispatch read
    // it when it arrived, the appliers included, with the message's key.
    // False when the message holds no such record. Any thread.
    static bool readSpooledResult(
        const QByteArray &message, int kind, SampleData &sample, QcResultData &qc, ReceivedMessageKey &key);
    // The key of a result message of that kind with MSH-10 controlId, from
    // its record: the sample number, or lot and file number of a QC run, and
    // the measurement time.
    static ReceivedMessageKey resultKey(
        int kind, const QString &controlId, const SampleData &sample, const QcResultData &qc);

    // Wakes a send job waiting for an acknowledgement, which then looks at
    // what the client recorded of it (noteAcknowledgement). Any thread may
    // call it.
    void wakeAckWaiters();
    // Records a received acknowledgement for the send job. It answers the
    // message awaiting one when its MSA-2 is that message's control id or
    // empty: "AA" takes it, "AE" or "AR" refuses it, and either ends its
    // wait; an answer that comes first, even before the job began to wait,
    // counts. A late answer naming another message leaves the wait alone;
    // one naming a message a timed-out batch sent without waiting decides
    // that message. Any other answer is dropped. Any thread may call it.
    void noteAcknowledgement(const MsaSegment &msa);

    // Disconnects the outbound link in the client's own thread. Called from
    // the GUI thread.
    void requestDisconnect();

    // Hand-over of a list to send (any thread): the list is queued as one
    // batch, sent by the send job started with slot_readySend. False, and
    // nothing queued, once sending has ended (stopSending). A batch with a
    // ticket (not 0) has the outcome of each of its sample messages
    // reported by sig_sampleOutcome, then its end by sig_sendEnded.
    bool handOverSamples(const QList<SampleData> &samples, quint64 ticket = 0);
    bool handOverQcData(const QList<QcResultData> &runs, quint64 ticket = 0);

    // Ends sending for good: drops the queued batches (their messages are
    // reported not taken, and their end), wakes a waiting job and waits
    // until every send job of this client has returned. Any thread but a
    // send job's may call it.
    void stopSending();

    // Closes a socket handle that no socket object took over.
    static void closeSocketHandle(qintptr handle);

    // A LIS connection that holds the start of a frame which has not grown
    // for this long is closed. One with nothing unfinished may stay quiet
    // for as long as it likes: TCP keep-alive notices a peer that went away.
    static constexpr int kReadTimeoutMs = 60000;
    // A LIS connection whose frame is not complete this long after its first
    // byte is closed, however it trickles in. A LIS sends acknowledgements
    // of some hundred bytes, which arrive at once.
    static constexpr int kFrameDeadlineMs = 120000;
    // The most bytes all LIS connections together may hold of frames being
    // received or dispatched. A frame that would pass it closes the
    // connection that holds the most (MllpBudget), and the frame's own only
    // when that is its own. Each connection is capped on its own as well.
    static constexpr qint64 kInboundBufferBytes = 64 * 1024 * 1024;
    // When this client last completed a message, or adopted its connection:
    // milliseconds of the monotonic clock. Any thread may call it.
    qint64 lastActivityMs() const { return m_lastActivityMs.load(); }
    // Whether the peer of this LIS connection has acknowledged a result this
    // client sent it, naming the result's control id (MSA-2 the MSH-10 of a
    // message sent here): it has shown itself a LIS. Any other message,
    // also an acknowledgement without MSA-2, shows nothing. Any thread may
    // call it.
    bool hasAcknowledgedAResult() const { return m_acknowledgedAResult.load(); }
    // Closes the connection in the client's own thread (any thread may call
    // it); the client then reports it closed as if the peer had. What the
    // receiver holds is dropped in any case.
    void dropConnection(const QString &reason);

    // For tests: how often a client looked at its socket and found nothing
    // to read, over all clients.
    static quint64 emptyReadCount();
    // For tests: the read time-out of LIS connections adopted from now on;
    // 0 restores kReadTimeoutMs.
    static void setReadTimeoutForTests(int ms);
    // For tests: the frame deadline of LIS connections adopted from now on;
    // 0 restores kFrameDeadlineMs.
    static void setFrameDeadlineForTests(int ms);
    // For tests: the bound of the bytes all LIS connections hold; 0
    // restores kInboundBufferBytes. And the bytes they hold now.
    static void setInboundBufferBytesForTests(qint64 bytes);
    static qint64 inboundBufferedBytes();
    // For tests: called by every send job after it handed a message over and
    // before it begins to wait for the acknowledgement; an empty function
    // removes it.
    static void setBeforeAckWaitForTests(std::function<void()> hook);

public slots:
    // Aborts the socket, emits disconnected(handle), then sig_connectState(false).
    void slot_disconnected();
    // Reads what the socket holds, cuts frames and dispatches them.
    void slot_readyRead();
    // Starts the send job for the queued batches (type 0 samples, 1 QC
    // runs); any other type sends nothing.
    void slot_readySend(SendDataType type);
    // Connects the outbound link, dropping a current connection. Does not
    // block: the attempt ends with sig_connectState after at most 3000 ms.
    void linkToTcpLisServer(const QString &ip, quint16 port);
    // Adopts a connection accepted by the server: reads it when it reports
    // data and shows the server side connected. A handle that cannot be
    // adopted is closed and reported as disconnected.
    void slot_setSocketDescriptor(qintptr handle);
    // Dispatches every message cut from the stream and not yet dispatched.
    void slot_recieveData();
    // Writes data to the link and sets the set-id counters back to 1.
    void slot_writeData(const QByteArray &data);
    // Answers the order query whose control id was queryControlId with the
    // sample the look-up read (isOk) or the error form with code 103.
    void slot_getSampleOrder(bool isOk, const SampleInfo &orderSample, const QString &queryControlId);

signals:
    void disconnected(qintptr handle);
    // true after a successful connect and each time data is read; false
    // after a failed connect and on disconnection.
    void sig_connectState(bool connected);
    void sig_ackTimeOut(QString ip);
    // The outcome of message index of the sample batch handed over with
    // ticket: taken (with acknowledgements on: answered "AA"; off: written
    // to the connection) or not (refused, timed out, or never written
    // because the connection closed or sending ended). Each message of such
    // a batch is reported exactly once, from the send job or stopSending.
    void sig_sampleOutcome(quint64 ticket, int index, bool taken);
    // The end of the batch handed over with ticket, after the outcomes of
    // its messages: timedOut when an acknowledgement wait of it timed out,
    // peer the address it timed out on. Once for every batch with a ticket,
    // from the send job or stopSending.
    void sig_sendEnded(quint64 ticket, bool timedOut, QString peer);
    // A received ACK^R01 whose MSA-1 contains "AA"; the code is always 0.
    void sig_recieveAck(ErrorConditionType code);
    void sig_disconnectToTcpServer();
    void sig_writeData(QByteArray data);
    // A received order query with its sample number and its MSH-10.
    void sig_selectSampleInfoByOrder(QString sampleNo, QString queryControlId);

private:
    // Set ids of the segments of the message being built; each starts at 1.
    struct SetIdCounters
    {
        int Pid = 1;
        int Pv1 = 1;
        int Obr = 1;
        int Obx = 1;
    };

    // Message building; the caller holds m_messageLock from beginMessage()
    // until it has copied the finished frame.
    void beginMessage();
    void finishMessage();
    void appendSegment(const QString &text);
    void appendMsh(bool qc, const QString &messageType);
    // MSA-2 names the message answered, answeredControlId.
    void appendMsa(AckType ackType, ErrorConditionType code, const QString &answeredControlId);
    void appendPid(const SampleInfo &info);
    void appendPv1(const SampleInfo &info);
    void appendObr(const SampleInfo &info);
    void appendOrc(const SampleInfo &info, bool placer);
    // One OBX of a table observation; nothing when the table has no such id.
    // An OBX of a table observation with its set id, value type and
    // identifier; false (and no set id used) for an id the table lacks.
    bool numberedObx(LisObsId id, ObxSegment &obx);
    void appendObx(LisObsId id, const QString &value, const QString &units);
    // appendObx with the value lead + base64, written as bytes: the long
    // Base64 values of curves and points go into the message without a
    // text copy of their own.
    void appendBase64Obx(LisObsId id, const QString &lead, const QByteArray &base64);
    // Blood Mode, Test Mode, Age, Remark and Ref Group of a sample.
    void appendSampleAttributeObxs(const SampleInfo &info);

    QByteArray buildOrderFrame(
        const SampleInfo &info, AckType ackType, ErrorConditionType code, const QString &answeredControlId);
    QByteArray buildOrderErrorFrame(AckType ackType, ErrorConditionType code, const QString &answeredControlId);

    // Hands a frame to the socket; a client without a connected socket
    // writes nothing. reply: an answer to what the peer sent. A peer that
    // leaves more than 1 MiB of answers unread is dropped.
    // Whether the frame was handed to a connected socket.
    bool writeToLink(const QByteArray &frame, bool reply = true);
    void onBytesWritten(qint64 bytes);
    // Appends a frame to the daily traffic log.
    static void logTraffic(const QByteArray &frame);

    // Received records, filled by the readers while a message is read.
    SampleData m_receivedSample;
    QcResultData m_receivedQc;

    // Next MSH-10 of an outgoing message; never reset.
    QAtomicInt m_controlId = 0;

    QMutex m_messageLock; // guards m_setIds and m_message
    SetIdCounters m_setIds;
    QByteArray m_message; // the frame being built, or the last one built

    MshSegment m_lastMsh;
    MsaSegment m_lastMsa;

    // ---- Link ----

    // One hand-over: the list as it was handed over, sent as one batch.
    struct SendBatch
    {
        SendDataType Type = SEND_DATA_SAMPLES;
        quint64 Ticket = 0; // a batch whose outcomes are reported; 0: none
        QList<SampleData> Samples;
        QList<QcResultData> QcRuns;
    };

    bool queueBatch(const SendBatch &batch);
    void onConnected();
    // Prepares a socket for reading on its signals, its own buffer bounded.
    void watchSocket();
    // Reads what the socket holds while few messages wait, and dispatches a
    // bounded number of them; when more wait, another pass follows from the
    // event loop, where the answers are written meanwhile.
    void runPass();
    // Dispatches up to max of the messages cut and not yet dispatched.
    void dispatch(int max);
    // Reads the header segments (MSH, MSA) alone: what a LIS connection's
    // dispatch needs.
    void readHeader(const QByteArray &message);
    void onConnectFailed();
    void setPeerAddress(const QString &address);
    // message: the message as received, which a result is spooled with;
    // withinCap: it carries no more OBX rows than kMaxObxRows.
    void actOnMessage(const QByteArray &message, bool withinCap);
    // Writes a result message about to be acknowledged to the receive spool;
    // false, logged, when it cannot be kept. file: the spool file; ticket:
    // the entry's, to learn whether it reached stable storage.
    bool spoolResult(int kind, const QByteArray &message, int &file, quint64 &ticket);
    // Whether the configured analyzer takes a result of that device code; a
    // misfit is answered AE and the operator is told. kind and recordNo name
    // the record (DataUpdateType; sample or QC file number); codeGiven: the
    // message carried a readable device type (deviceCode is otherwise the
    // record's default).
    bool admitDevice(int deviceCode, bool codeGiven, int kind, const QString &recordNo);
    // Whether the hub's L-J run gate takes a received run
    // (SingletonManager::admitsLjRun): a run for a file number no file has,
    // or for a file whose stored and accepted runs fill it, is answered AE.
    // A taken run holds its place until the intake settles it, or until the
    // link answers it AE after all and releases it.
    bool admitLjRun(const QcLjInfo &run);
    // A reply of the message just read: written and logged at once, or at
    // the end of the read pass that runs.
    void reply(const QByteArray &frame);
    // Ends a read pass: the spool entries of the results it accepted are put
    // on stable storage, those records are queued, and every reply of the
    // pass is written and logged in order; a result whose entry did not
    // reach stable storage is answered AE 207 and not queued (an L-J run
    // gives up its place in its file).
    void finishPass();
    void markActivity();
    // Keeps the read time-out and the frame deadline running while a frame
    // is unfinished; grew: bytes of the connection were read just now.
    void watchUnfinishedFrame(bool grew);
    void onReadTimer();
    // MSH-10 of a frame the client built.
    static QString frameControlId(const QByteArray &frame);
    // Notes the control id of a result frame written to the link, and
    // whether an acknowledgement names one of those.
    void rememberSentControlId(const QByteArray &frame);
    void noteAcknowledgedResult(const MsaSegment &msa);
    // Turns TCP keep-alive on for the connected socket.
    void enableKeepAlive();
    // Gives the room of the dispatched messages back to the shared bound,
    // and the memory to the system once much has been freed.
    void releaseDispatched();
    bool stopRequested();
    void sendPending();
    void sendBatch(const SendBatch &batch);
    // Emits sig_sampleOutcome for a message of a batch with a ticket.
    void reportOutcome(const SendBatch &batch, int index, bool taken);
    // Emits sig_sendEnded for a batch with a ticket.
    void reportEnd(const SendBatch &batch, bool timedOut, const QString &peer);
    QByteArray buildResultFrame(const SendBatch &batch, int index);

    qintptr m_socketHandle = 0;
    bool m_serverSide = false; // adopted a LIS connection
    QTcpSocket *m_socket = nullptr; // owned, no parent: aborted and deleted by the destructor
    bool m_passScheduled = false; // a pass of runPass waits in the event loop
    QTimer *m_connectTimer = nullptr; // outbound client; ends an attempt after 3000 ms
    bool m_connecting = false; // an outbound attempt is running
    bool m_closing = false; // slot_disconnected is running
    MllpReceiver m_receiver; // also holds the messages cut and not yet dispatched
    // What the socket has not written yet, frame by frame, oldest first,
    // and the part of it that answers the peer.
    struct Unsent
    {
        qint64 Bytes = 0;
        bool Reply = false;
    };
    QList<Unsent> m_unsent;
    qint64 m_unsentReplyBytes = 0;

    // The replies of the read pass that runs, in order. An accepted result
    // waits there with its record for the sync of its spool entry.
    struct PassReply
    {
        QByteArray Frame; // the reply, when it was decided at once
        MshSegment Header; // an accepted result's header, answered at the end
        int Kind = -1; // DataUpdateType of an accepted result, -1 for none
        quint64 Ticket = 0;
        SpooledSample Sample;
        SpooledQcRun QcRun;
    };
    bool m_inPass = false;
    QList<PassReply> m_passReplies;

    QTimer *m_readTimer = nullptr; // LIS connections only
    int m_readTimeoutMs = kReadTimeoutMs;
    int m_frameDeadlineMs = kFrameDeadlineMs;
    qint64 m_frameGrewMs = 0; // when the unfinished frame last grew
    qint64 m_frameBeganMs = 0; // when its first byte came
    quint64 m_timedFrame = 0; // MllpReceiver::unfinishedFrameNumber() of it
    std::atomic<qint64> m_lastActivityMs {0};
    std::atomic<bool> m_acknowledgedAResult {false};
    // MSH-10 of the last results written to the link, the oldest replaced
    // first; client thread.
    QVector<QString> m_sentControlIds;
    int m_nextSentControlId = 0;

    mutable QMutex m_peerLock;
    QString m_peerAddress; // guarded by m_peerLock

    // Everything the send job shares with the other threads.
    QMutex m_sendLock;
    QWaitCondition m_ackWake; // waited on with m_sendLock
    QList<SendBatch> m_batches;
    QList<QFuture<void>> m_sendJobs; // at most one unfinished
    bool m_sendJobRunning = false;
    bool m_stopSending = false;
    bool m_ackAwaited = false; // a message is between hand-over and the end of its wait
    QString m_awaitedControlId; // its MSH-10
    enum class AckAnswer { None, Accepted, Refused };
    AckAnswer m_ackAnswer = AckAnswer::None;
    // Whether the message handed over last reached a connected socket, as
    // the client's own thread found when it wrote it.
    enum class WriteState { Idle, Pending, Written, NotWritten };
    WriteState m_writeState = WriteState::Idle;
    // Messages a timed-out batch sent without waiting, by control id, and
    // those of them answered "AA" since.
    QHash<QString, int> m_unawaited;
    QSet<int> m_lateTaken;

    // ==== Reading received result messages (LisClientReaders.cpp) ====
    //
    // The segment parsers take one segment and copy chosen fields into their
    // target; the appliers then move the collected OBX rows into the fields
    // of the record. Fields are split at "|" and components at "^" first,
    // then each text an operator or a patient record supplies is unescaped.
    // Nothing is reported: a field the line does not have, a text that is not
    // a number, a date-time of another form and a value that is not Base64
    // leave their target as it was; an empty field empties a text.
    //
    // Each parser takes the segment as text or as its UTF-8 bytes (read by
    // their length: a NUL byte stays in its field). The byte form is
    // the fast one: it converts only the fields it reads, and a long Base64
    // value by a fast path for ASCII. The static ones touch nothing of the
    // client and may run on any thread.
public:
    // Replaces the last received MSH by a default header filled from the line.
    void parseMsh(const QString &line);
    void parseMsh(const QByteArray &segment);
    static void parseMsh(const QByteArray &segment, MshSegment &msh);
    // Overwrites MSA-1, MSA-2 and MSA-6 of the last received MSA.
    void parseMsa(const QString &line);
    void parseMsa(const QByteArray &segment);
    static void parseMsa(const QByteArray &segment, MsaSegment &msa);
    // PID-3 PatientNo, PID-5 Name, PID-7 BirthDay (date of a 14-digit
    // date-time), PID-8 Gender.
    static void parsePid(const QString &line, SampleInfo &info);
    static void parsePid(const QByteArray &segment, SampleInfo &info);
    // PV1-2 PatientType; PV1-3 Department^Ward^BedNo.
    static void parsePv1(const QString &line, SampleInfo &info);
    static void parsePv1(const QByteArray &segment, SampleInfo &info);
    // OBR-3 SampleNo, -6 DrawTime, -7 OperateTime, -10 Clinician, -13
    // ClinicalDiagnosis, -14 DeliveryTime, -32 Operator.
    static void parseObr(const QString &line, SampleInfo &info);
    static void parseObr(const QByteArray &segment, SampleInfo &info);
    // ORC-3 SampleNo.
    static void parseOrc(const QString &line, SampleInfo &info);
    static void parseOrc(const QByteArray &segment, SampleInfo &info);
    // PID-3 LotNo, PID-7 ExpDate ("yyyyMMdd").
    static void parseQcPid(const QString &line, QcLjInfo &info);
    static void parseQcPid(const QByteArray &segment, QcLjInfo &info);
    // OBR-3 FileNo, OBR-7 OperateDate, OBR-10 Level.
    static void parseQcObr(const QString &line, QcLjInfo &info);
    static void parseQcObr(const QByteArray &segment, QcLjInfo &info);
    // Appends one row: Name OBX-3, Result OBX-5, Unit OBX-6, Range OBX-7,
    // Flag OBX-8.
    static void parseObx(const QString &line, QVector<ResultItemInfo> &items);
    static void parseObx(const QByteArray &segment, QVector<ResultItemInfo> &items);
    // Move the collected rows into the values, states, units, ranges,
    // histograms, discriminators, pictures, scattergram data and the
    // sample's patient-side observations.
    static void applySampleObservations(SampleData &sample);
    static void applyQcObservations(QcResultData &qc);
    // Whether the rows carry the device-type observation with a whole
    // number; qc: the rows of a QC run.
    static bool carriesDeviceType(const QVector<ResultItemInfo> &rows, bool qc);
    // Replaces values by the little-endian doubles in the Base64 text (a
    // remainder of fewer than 8 bytes is dropped) and returns true; a text
    // that is not Base64 returns false and leaves values as they are.
    static bool base64ToDoubleVector(const QString &text, QVector<double> &values);

    // ==== Result messages to the LIS (LisClientResults.cpp) ====
    //
    // One ORU^R01 per sample or QC run, built whole in the message buffer
    // under the message lock, its set ids starting at 1. Texts a patient
    // record or operator supplies are escaped; program-made texts (types,
    // coded identifiers, unit names, Base64 values) go as they are.
public:
    // The sample form: MSH, PID, PV1, OBR, one OBX per result row, the
    // histogram OBXs (LISSetting/HistogramTransMethod of the settings object),
    // the scattergram OBXs (LISSetting/ScattergramTransMethod of the settings
    // file), one OBX per flag-warning name and the sample attributes. Returns
    // a copy of the frame.
    QByteArray buildSampleMessage(const SampleData &sample);
    // The X-B form when the lot number contains "XB", otherwise the L-J form
    // with the result rows, histograms and scattergrams of the run.
    QByteArray buildQcMessage(const QcResultData &qc);

private:
    void appendQcPid(const QcLjInfo &info);
    void appendQcObr(const QcLjInfo &info);
    static QString xbPidText();
    static QString xbObrText(const QString &time);
    static QByteArray xbObxBytes(const QVector<ResultItemInfo> &items);
    void appendParameterObxs(const QVector<ResultItemInfo> &items);
    void appendHistogramObxs(const SampleResultData &result, int method);
    void appendScattergramObxs(const SampleResultData &result, int method);
    void appendFlagWarningObxs(const QVector<QString> &names);
};
