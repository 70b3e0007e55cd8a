#pragma once

#include "app/PageIndex.h"
#include "common/QcRecords.h"
#include "common/SampleRecords.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>

class DeferredRefresh;
class PendingFileRemovals;
class SampleDayWindows;
struct SpooledQcRun;
struct SpooledSample;

// Stores what the LIS threads queued in the hub: samples into E_Sample,
// E_ResearchParaResult and E_SampleResult (choosing the matched measurement
// of each sample number and day and the patient's reference group), L-J runs
// into E_QcLjResult under their QC file (up to the file's capacity of runs;
// the operator is told which file refused how many), and X-B runs into
// E_QcXbResult;
// then refreshes the page that shows the new data. The main window calls
// collect from its slot for the hub's sig_dataUpdate, on the GUI thread.
//
// Each batch is stored in one transaction, which also records the keys of
// the records' messages, so a record is stored exactly once: a message
// received again, or read again from the receive spool (where the link kept
// it before acknowledging it), finds its key and is not stored twice. Once a
// batch committed its records' spool entries are done, and its L-J runs give
// up the places the link counted for them in their files
// (SingletonManager::releaseLjRuns); at the next start the
// entries not done are read again and stored (restoreSpooled). A batch whose
// transaction fails is stored again record by record, each in its own
// transaction, from untouched copies of what was taken from the queue (not
// when its scatter-data files could not be written, which no record
// changes: a full disk); records that still fail are put back at the front
// of their queue and tried again on a timer that backs off from a few
// seconds to a minute.
// The operator is told once until they are stored, and the log gets one line
// per failed batch. The analyzer has already been acknowledged, so nothing
// taken from a queue is dropped on a database failure.
//
// The match rule (one measurement per sample number and calendar day carries
// Match 1): a new measurement takes the mark from the current one unless
// that one is audited; rows stored earlier in the same batch count.
class ResultIntake : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ResultIntake)

public:
    // What the intake asks of the main window and its pages. An unset hook
    // does nothing; an unset page question answers "no page".
    struct PageHooks
    {
        std::function<int()> currentPage; // PageIndex, or any other value
        // SampleView::updateWgt with the time and number of the last stored sample.
        std::function<void(const QDateTime &, const QString &)> showSample;
        std::function<void()> refreshReview; // ReviewView::refreshCurrentTab
        std::function<void()> ljResultsStored; // QcView::onLjResultsStored
        std::function<void()> xbResultsStored; // QcView::onXbResultsStored
    };

    explicit ResultIntake(QObject *parent = nullptr);
    ~ResultIntake() override;

    // The refresh hooks (showSample, refreshReview, ljResultsStored,
    // xbResultsStored) run only while no modal window is open, otherwise
    // once the last one has closed; the others are asked at once.
    void setPageHooks(const PageHooks &hooks);

    // Stores the queued records of one DataUpdateType (0 samples, 1 L-J
    // runs, 2 X-B runs); any other value does nothing. A call made while
    // another is running (a page refresh or a message box runs a nested
    // event loop) is carried out by the running call once it is done.
    void dataUpdate(int type);
    // The same a moment later, together with whatever else arrives
    // meanwhile: a burst of received results is stored in a few batches
    // rather than one transaction per result. They are spooled meanwhile.
    void collect(int type);
    // Stores the queued records of every kind.
    void storeWaiting();
    // How many received records wait to be stored.
    int waitingCount() const;
    // Before the operator quits or another user logs in: one more attempt,
    // then, when records still wait, a notice of how many and that they are
    // stored at the next start.
    void tellWaitingBeforeLeaving();

    // Start-up, before the link connects: the messages left in the receive
    // spool (acknowledged, but not stored when the program ended) are read
    // again through the link's readers, queued and stored. Also forgets the
    // keys of messages received longer ago than an analyzer resends. Returns
    // how many records it stored: not those found stored already, left out
    // by rule or still waiting.
    int restoreSpooled();

    // The retry interval the timer waits next, in milliseconds; 0 while it
    // is not running.
    int retryIntervalMs() const { return m_retryTimer.isActive() ? m_retryTimer.interval() : 0; }

private:
    void storeSamples();
    void storeLjRuns();
    void storeXbRuns();

    // Each stores its records in one transaction and returns whether it
    // committed.
    bool storeSampleBatch(const QList<SpooledSample> &batch, QSqlDatabase db);
    struct SampleStatements;
    bool storeSampleBatchWith(const QList<SpooledSample> &batch, QSqlDatabase db, SampleStatements &tables);
    bool storeSample(SampleData &data, SampleStatements &tables, SampleDayWindows &days, PendingFileRemovals &files);
    // The runs of an L-J batch that were not stored by rule, as positions
    // in the batch.
    struct LjRunsLeftOut
    {
        QList<int> unknownFile; // no QC file has their number
        QList<int> fileFull; // their file holds its capacity of runs
    };
    bool storeLjBatch(const QList<SpooledQcRun> &runs, QSqlDatabase db, LjRunsLeftOut &leftOut);
    bool storeXbBatch(const QList<SpooledQcRun> &runs, QSqlDatabase db);
    // Puts records that failed back into the queue, logs them in one line
    // and tells the operator once.
    void keepWaiting(const QString &what, int count, const QStringList &names);
    // Tells the operator of an L-J run the link refused (sig_ljRunRefused).
    void tellLjRunRefused(int fileNo, bool fileFull);
    void scheduleRetry();

    int currentPage() const;
    // Queues a notice for the operator; a text already waiting is not added twice.
    void addNotice(const QString &text);
    // Shows the waiting notices one after the other; while one is open, a
    // nested call leaves the new ones to the open loop.
    void showNotices();

    PageHooks m_hooks;
    DeferredRefresh *m_refresh = nullptr; // a child; made with the hooks
    bool m_storing = false;
    bool m_pending[3] = {false, false, false}; // DataUpdateType waiting to be stored
    bool m_noticeOpen = false;
    QStringList m_notices;
    bool m_failedThisRun = false; // a record was put back during the current run
    bool m_waitingTold = false; // the operator knows that records wait
    QString m_lastError; // why the last transaction failed
    bool m_filesUnwritable = false; // the last sample batch failed as its scatter-data files could not be written
    int m_storedCount = 0; // records this intake stored, in transactions that committed
    // The sample tables of the base connection with the statements they
    // prepared, kept from one batch to the next.
    std::unique_ptr<SampleStatements> m_sampleStatements;
    QTimer m_collectTimer; // single shot: the moment collect waits
    QTimer m_retryTimer; // single shot
    int m_nextRetryMs = 0; // doubles after every attempt that fails, up to a minute
};
