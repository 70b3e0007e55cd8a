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

#include <functional>

class PendingFileRemovals;
class ResearchParaResultTable;
class SampleResultTable;
class SampleTable;

// Stores what the LIS threads queued in the hub: samples into E_Sample,
// E_ResearchParaResult and E_SampleResult (choosing the matched measurement
// of each sample number and day and the patient's reference group), L-J runs
// into E_QcLjResult under their QC file, and X-B runs into E_QcXbResult;
// then refreshes the page that shows the new data. The main window calls
// dataUpdate from its slot for the hub's sig_dataUpdate, on the GUI thread.
//
// Each batch is stored in one transaction. A batch whose transaction fails is
// stored again record by record, each in its own transaction, from untouched
// copies of what was taken from the queue; a record that still fails is
// logged and put back at the front of its queue for the next intake, and the
// operator is told. The analyzer has already been acknowledged, so nothing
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
    // does nothing; an unset capacity question answers "not full" and an
    // unset page question "no page".
    struct PageHooks
    {
        std::function<int()> currentPage; // PageIndex, or any other value
        // SampleView::updateWgt with the time and number of the last stored sample.
        std::function<void(const QDateTime &, const QString &)> showSample;
        std::function<void()> refreshReview; // ReviewView::refreshCurrentTab
        // QcView::isQcCapacityFull with the distinct file numbers of an L-J batch.
        std::function<bool(const QList<int> &)> qcCapacityFull;
        std::function<void()> ljResultsStored; // QcView::onLjResultsStored
        std::function<void()> xbResultsStored; // QcView::onXbResultsStored
    };

    explicit ResultIntake(QObject *parent = nullptr);
    ~ResultIntake() override;

    void setPageHooks(const PageHooks &hooks);

    // Stores the queued records of one DataUpdateType (0 samples, 1 L-J
    // runs, 2 X-B runs); any other value does nothing. A call made while
    // another is running (a page refresh or a message box runs a nested
    // event loop) is carried out by the running call once it is done.
    void dataUpdate(int type);

private:
    void storeSamples();
    void storeLjRuns();
    void storeXbRuns();

    // Each stores its records in one transaction and returns whether it
    // committed.
    bool storeSampleBatch(const QList<SampleData> &batch, QSqlDatabase db);
    bool storeSample(SampleData &data, SampleTable &samples, ResearchParaResultTable &research,
        SampleResultTable &results, PendingFileRemovals &files);
    // unknownRuns: positions in runs of the runs whose file does not exist.
    bool storeLjBatch(const QList<QcResultData> &runs, QSqlDatabase db, QList<int> &unknownRuns);
    bool storeXbBatch(const QList<QcResultData> &runs, QSqlDatabase db);

    int currentPage() const;
    // Queues a notice for the operator; a text already waiting is not added twice.
    void addNotice(const QString &text);
    // Shows the waiting notices one after the other; while one is open, a
    // nested call leaves the new ones to the open loop.
    void showNotices();

    PageHooks m_hooks;
    bool m_storing = false;
    bool m_pending[3] = {false, false, false}; // DataUpdateType waiting to be stored
    bool m_noticeOpen = false;
    QStringList m_notices;
};
