#pragma once

#include "common/QcRecords.h"
#include "common/ReceivedMessageKey.h"
#include "common/SampleRecords.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QThreadStorage>

class Manager_DataBase;
class LisMonitor;
class ReceiveSpool;
class PrintManager;
class SettingInterface;

// A received record on its way to the database, with the receive-spool file
// that keeps its message meanwhile (-1: not spooled) and its message's key.
struct SpooledSample
{
    SampleData Data;
    int SpoolFile = -1;
    ReceivedMessageKey Key;
};
struct SpooledQcRun
{
    QcResultData Data;
    int SpoolFile = -1;
    ReceivedMessageKey Key;
};

// The process-wide hub through which the parts of the program reach each
// other. It owns the database manager, the settings object, the LIS monitor
// and the print manager, carries received results from the LIS
// threads to the GUI thread through two queues under one lock, refusing
// results that do not fit the configured analyzer and L-J runs whose QC file
// has no room left for them, holds the sample of the
// last order query, and writes and reads the scatter-data files.
//
// Its members are created once and never replaced; the hub itself lives until
// the process ends.
class SingletonManager : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SingletonManager)

public:
    // The hub, created on the first call. That call is made by main on the
    // GUI thread before any other thread exists, so the pointer needs no guard.
    static SingletonManager *instance();

    // Destroys the hub so that the next instance() builds a fresh one. For
    // tests only: call it on the GUI thread while no other thread uses the hub.
    static void resetForTests();

    Manager_DataBase *database() const { return m_database; }
    SettingInterface *settings() const { return m_settings; }
    LisMonitor *lisMonitor() const { return m_lisMonitor; }
    ReceiveSpool *receiveSpool() const { return m_receiveSpool; }
    PrintManager *printManager() const { return m_printManager; }

    // The sample read by the last order query; defaults before the first.
    SampleInfo orderSampleInfo() const;
    // Stores every field but Id and State (the SampleInfo assignment rule).
    void setOrderSampleInfo(const SampleInfo &info);

    // Called on the LIS client threads. A result of differential kind 3 needs
    // device type 0 and one of kind 5 device type 1 (any other kind passes);
    // a misfit emits sig_sendErrorMsg with the sample number and is dropped,
    // otherwise a copy is queued and sig_dataUpdate is emitted. Both signals
    // go out while the queue lock is held.
    void enqueueSample(const SampleData &data);
    // As enqueueSample, for an X-B run when isXb is set, otherwise an L-J run.
    void enqueueQcResult(const QcResultData &data, bool isXb);

    // The two halves of the enqueue operations, for the link, which spools a
    // record between them. The device gate: whether the configured analyzer
    // takes a result of differential kind deviceCode; a misfit emits
    // sig_sendErrorMsg naming the record (kind a DataUpdateType, recordNo the
    // sample or QC file number). deviceType, when given, receives the device
    // type the decision was made under. codeGiven false: the result carried
    // no device type and deviceCode is its record's default; a misfit then
    // names the code as -1.
    bool admitsDevice(
        int deviceCode, int kind, const QString &recordNo, int *deviceType = nullptr, bool codeGiven = true);

    // The L-J run gate, for the link before it answers a run "AA": whether
    // the run's QC file has room for it. The file's stored runs and the runs
    // accepted for it and not settled yet (stored or left out by the intake)
    // together stay within LJ_RUN_CAPACITY, so that no run is acknowledged
    // and then left out for want of room. A run whose file and time are
    // stored or accepted already is taken: the intake passes it over. A
    // taken run counts as accepted until releaseLjRuns; a refused one emits
    // sig_ljRunRefused. The look-up runs on a read-only connection of the
    // calling thread's own, opened at its first call and closed as the
    // thread ends; a look-up that fails takes the run (the intake decides).
    // LIS client threads only.
    enum class LjRunAdmission { Taken, NoSuchFile, FileFull };
    LjRunAdmission admitsLjRun(const QcLjInfo &run);
    // L-J runs accepted before the link answered (read again from the
    // receive spool at start-up) count as accepted, as admitsLjRun counts
    // the runs it takes.
    void holdLjRuns(const QList<SpooledQcRun> &runs);
    // The runs are settled: the transaction that stored or left them out
    // has committed, or the link answered them "AE" after all. Runs that
    // were never counted are passed over.
    void releaseLjRuns(const QList<SpooledQcRun> &runs);
    // Queues a copy without the gate, with where its message is spooled,
    // and emits sig_dataUpdate.
    void queueSample(const SpooledSample &sample);
    void queueQcResult(const SpooledQcRun &run, bool isXb);

    // Called on the GUI thread: every queued record, oldest first; the queue
    // is left empty.
    QList<SampleData> takeSampleQueue();
    QList<QcResultData> takeQcQueue();
    // The queued QC runs of one kind (X-B runs when isXb, otherwise L-J
    // runs), oldest first; runs of the other kind stay queued in their order.
    QList<QcResultData> takeQcQueue(bool isXb);
    // Put records that could not be stored back at the front of their queue,
    // in the given order and ahead of anything queued meanwhile, for the next
    // intake to take. No signal.
    void requeueSamples(const QList<SampleData> &samples);
    void requeueQcResults(const QList<QcResultData> &runs, bool isXb);
    // The same with where the records' messages are spooled, for the intake.
    QList<SpooledSample> takeSpooledSamples();
    QList<SpooledQcRun> takeSpooledQcRuns(bool isXb);
    void requeueSpooledSamples(const QList<SpooledSample> &samples);
    void requeueSpooledQcRuns(const QList<SpooledQcRun> &runs, bool isXb);
    // How many records wait in the queues.
    int queuedCount();

    // The peer address a link side (LinkSide) last reported through
    // sig_connectStateUpdate, "" while it is not connected: a window made
    // after the link came up shows it too. Any thread may call it.
    QString linkPeerAddress(int side) const;

    // Writes the scatter-data file of a result that has none yet under a new
    // UUID name, which is stored in DiffDataFileName before the file is
    // written (so it stays also when writing fails). True when the result
    // already had a file or the file was written.
    // Static: the files need no hub state, so table code can use them without
    // creating the hub (and its LIS threads).
    static bool saveScatterData(SampleResultData &result);
    // The two halves of saveScatterData, for a caller that names the files
    // of a batch first and writes them on another thread meanwhile: a fresh
    // file name, and the file written under the name the result holds
    // (false when it holds none or the file cannot be written). Safe to call
    // from any thread for distinct files.
    static QString newScatterFileName();
    static bool writeScatterData(const SampleResultData &result);
    // For a stored result whose message is read again: writes its
    // scatter-data file anew, under the name the result holds, unless the
    // file holds the text the result gives (a power cut may have left it
    // missing, empty or cut short). True when the file holds that text now;
    // rewritten says whether it was written.
    static bool restoreScatterData(const SampleResultData &result, bool &rewritten);
    // Puts the scatter-data files written since the last call on stable
    // storage, before a stored record's last other copy (its receive-spool
    // entry) goes: the database row alone would name a file that a power
    // cut emptied. False, with error set and the files kept for the next
    // call, when the sync fails. Any thread; a call returns only once the
    // files of a call on another thread before it are synced too.
    static bool syncWrittenScatterData(QString &error);
    // For tests: the scatter-data files written and not synced yet.
    static QStringList unsyncedScatterDataForTests();
    // Appends the points of a scatter-data file to the result's DIFF and BASO
    // vectors; a file that cannot be read leaves them as they are.
    static void loadScatterData(const QString &fileName, SampleResultData &result);
    // Reads a whole text file (one retry of the opening); false, logged, when
    // it cannot be opened.
    static bool readTextFile(const QString &path, QString &text);
    // Appends text to a file in text mode, creating its folder (one level);
    // false, logged, when the folder or file cannot be made or written.
    static bool writeTextFile(const QString &path, const QString &text);

signals:
    // Every receiver of these signals lives on the GUI thread and must be
    // connected with Qt::QueuedConnection (or AutoConnection across threads),
    // never Qt::DirectConnection: sig_dataUpdate and sig_sendErrorMsg are
    // emitted while the queue lock is held, and a slot that ran in the
    // emitting thread and took a queue would deadlock on that lock.
    void sig_timeOut(QString ip);
    void sig_dataUpdate(int type); // DataUpdateType
    void sig_ackCode(int code);
    void sig_connectStateUpdate(int side, QString ip); // LinkSide, peer address or ""
    void sig_setSocketDescriptor(qintptr handle);
    // A result refused for its device type: its kind (DataUpdateType), its
    // sample or QC file number, the DeviceType code it carried (-1: it
    // carried none) and the configured device type (DeviceModel).
    void sig_sendErrorMsg(int kind, QString recordNo, int deviceCode, int deviceType);
    // A received L-J run refused before it was acknowledged: no QC file has
    // its file number, or (fileFull) the file holds its capacity of runs.
    void sig_ljRunRefused(int fileNo, bool fileFull);

private:
    explicit SingletonManager(QObject *parent = nullptr);
    ~SingletonManager() override;

    // Whether a result of differential kind deviceCode may be taken under
    // deviceType.
    static bool deviceFits(int deviceCode, int deviceType);
    // admitsLjRun's look-up of the run's file, with waiting runs of the file
    // accepted and not settled.
    LjRunAdmission ljFileRoom(const QcLjInfo &run, int waiting);
    // The calling thread's read-only connection for it; null when it cannot
    // be opened.
    Manager_DataBase *ljFileReader();
    // Adds change to how often a run of the file and time was accepted;
    // m_queueLock held.
    void countAcceptedLjRun(int fileNo, const QDateTime &time, int change);

    // Qt children of the hub, in the order the constructor creates them.
    Manager_DataBase *m_database = nullptr;
    SettingInterface *m_settings = nullptr;
    LisMonitor *m_lisMonitor = nullptr;
    ReceiveSpool *m_receiveSpool = nullptr; // owned; released after the LIS monitor
    PrintManager *m_printManager = nullptr;
    SampleInfo m_orderSampleInfo;
    // A queued QC run with the kind the receiving thread gave it.
    struct QueuedQcRun
    {
        SpooledQcRun Run;
        bool IsXb = false;
    };

    mutable QMutex m_linkLock; // guards m_linkPeers
    QString m_linkPeers[2]; // by LinkSide

    QMutex m_queueLock; // guards both queues and m_acceptedLjRuns
    QList<SpooledSample> m_sampleQueue;
    QList<QueuedQcRun> m_qcQueue;
    // The L-J runs accepted and not settled: by file number, their times,
    // each with how often it was accepted (a run sent again).
    QHash<int, QHash<QDateTime, int>> m_acceptedLjRuns;
    // Held by admitsLjRun from its count of the accepted runs until it has
    // counted the run it takes, so that two link threads never take the
    // same place; the GUI thread never takes it.
    QMutex m_ljAdmissionLock;
    QThreadStorage<Manager_DataBase *> m_ljFileReaders; // one per link thread
};
