#include "app/ResultIntake.h"

#include "app/DeferredRefresh.h"
#include "common/CommonFunctions.h"
#include "common/ParaIndex.h"
#include "common/ReceiveSpool.h"
#include "common/SettingInterface.h"
#include "common/SingletonManager.h"
#include "common/SqlScriptMap.h"
#include "common/ValueSets.h"
#include "database/Manager_DataBase.h"
#include "database/PendingFileRemovals.h"
#include "database/QcLjResultTable.h"
#include "database/QcLjTable.h"
#include "database/QcXbResultTable.h"
#include "database/ReceivedMessageTable.h"
#include "database/ResearchParaResultTable.h"
#include "database/SampleCondition.h"
#include "database/SampleResultTable.h"
#include "database/SampleTable.h"
#include "lis/LisClient.h"
#include "widgets/Messagebox.h"

#include <QDebug>
#include <QFuture>
#include <QHash>
#include <QMap>
#include <QSqlError>
#include <QtConcurrent>

#include <algorithm>
#include <functional>

namespace {
// The lot number of the X-B runs that are stored.
const QString kXbLotNo = QStringLiteral("QC-XB");

// Which records of a taken list ended up stored.
struct StoreSummary
{
    int lastStored = -1; // index of the last record stored, -1 none
    bool anyCommitted = false; // some transaction committed (possibly storing nothing new)
    QList<int> failed; // indexes of the records that could not be stored
};

// Stores the whole list in one transaction; when that fails, stores each
// record in its own transaction so that one bad record does not hold back
// the others. storeBatch returns whether its transaction committed. When
// failedWhole is given and storeBatch set it, the batch failed for a reason
// no record can change (a scatter-data file could not be written: a full
// disk, a missing folder), and the records are not tried one by one: each
// attempt would fail and log the same.
template<typename Record, typename StoreBatch>
StoreSummary storeInTransactions(const QList<Record> &taken, StoreBatch storeBatch, const bool *failedWhole = nullptr)
{
    StoreSummary summary;
    if (storeBatch(taken)) {
        summary.lastStored = taken.size() - 1;
        summary.anyCommitted = true;
        return summary;
    }
    if (taken.size() == 1 || (failedWhole && *failedWhole)) {
        for (int i = 0; i < taken.size(); ++i)
            summary.failed << i;
        return summary;
    }
    for (int i = 0; i < taken.size(); ++i) {
        if (storeBatch(QList<Record> {taken.at(i)})) {
            summary.lastStored = i;
            summary.anyCommitted = true;
        } else {
            summary.failed << i;
        }
    }
    return summary;
}

template<typename Record> QList<Record> pick(const QList<Record> &records, const QList<int> &indexes)
{
    QList<Record> picked;
    for (int index : indexes)
        picked << records.at(index);
    return picked;
}

// The GroupID of the first reference group that fits the patient; the age
// counts only when it is known (above 0).
int referenceGroup(const SettingInterface &settings, const SampleInfo &info)
{
    const QString ageHours = info.Age > 0 ? QString::number(ageToHours(info.Age, info.AgeType)) : QString();
    const QStringList names = settings.matchRefGroupNames(ageHours, info.Gender);
    if (names.isEmpty() || names.first().isEmpty())
        return -1;
    return settings.refGroupIdByName(names.first());
}

// An X-B run names the units of MCV, MCH and MCHC only: they move to their
// parameter positions. With fewer than three names nothing is converted.
void alignXbUnits(QString &valueUnit)
{
    const QStringList parts = valueUnit.split(QLatin1Char(','));
    if (parts.size() <= 2) {
        valueUnit.clear();
        return;
    }
    QStringList units;
    for (int i = 0; i < STANDARD_PARA_COUNT; ++i)
        units << QString();
    units[PARA_MCV] = parts.at(0);
    units[PARA_MCH] = parts.at(1);
    units[PARA_MCHC] = parts.at(2);
    valueUnit = units.join(QLatin1Char(','));
}

// The first wait before records that failed are tried again, and the
// longest; the wait doubles after every attempt that fails.
constexpr int kRetryFirstMs = 2000;
constexpr int kRetryLongestMs = 60000;
// How long collect waits for more results before it stores them.
constexpr int kCollectMs = 20;
// An analyzer sends a message again within this time when its
// acknowledgement was lost; older keys are forgotten.
constexpr qint64 kResendWindowMs = 30LL * 24 * 3600 * 1000;
// The most record names one log line lists.
constexpr int kLoggedNames = 10;

// One writing transaction of the intake on the base connection. Only a
// transaction that began is rolled back; why one failed is kept for the log.
class IntakeTransaction
{
public:
    IntakeTransaction(QSqlDatabase db, QString &error) : m_db(std::move(db)), m_error(error)
    {
        m_begun = m_db.transaction();
        if (!m_begun)
            m_error = m_db.lastError().text();
    }
    ~IntakeTransaction()
    {
        PendingFileRemovals none;
        rollback(none);
    }
    IntakeTransaction(const IntakeTransaction &) = delete;
    IntakeTransaction &operator=(const IntakeTransaction &) = delete;

    bool begun() const { return m_begun; }

    // Commits and settles the files; a failed commit is rolled back.
    bool commit(PendingFileRemovals &files)
    {
        if (!m_begun)
            return false;
        m_begun = false;
        if (m_db.commit()) {
            files.committed();
            return true;
        }
        m_error = m_db.lastError().text();
        // The failure may have ended the transaction already; a rollback of
        // none fails harmlessly and is not reported.
        m_db.rollback();
        files.rolledBack();
        return false;
    }
    // why: what failed, for the log.
    void rollback(PendingFileRemovals &files, const QString &why = QString())
    {
        if (!m_begun)
            return;
        m_begun = false;
        if (!why.isEmpty())
            m_error = why;
        m_db.rollback();
        files.rolledBack();
    }

private:
    QSqlDatabase m_db;
    QString &m_error;
    bool m_begun = false;
};

QString storeFailedText()
{
    return QObject::tr("Some received results could not be saved yet. They are kept, and saving them is tried again.");
}

QString sampleName(const SpooledSample &sample)
{
    return sample.Data.Info.SampleNo + QLatin1Char('@') + sample.Data.Info.OperateTime.toString(Qt::ISODate);
}

QString runName(const SpooledQcRun &run)
{
    return QString::number(run.Data.Info.FileNo) + QLatin1Char('@') + run.Data.Info.OperateDate.toString(Qt::ISODate);
}

// The spool entries of the records are done: stored, or dropped by rule.
template<typename Record> void spoolDone(const QList<Record> &records)
{
    ReceiveSpool *spool = SingletonManager::instance()->receiveSpool();
    for (const Record &record : records) {
        if (record.SpoolFile >= 0)
            spool->done(record.SpoolFile);
    }
}

// Whether a spooled record is new; false for a message received again, or
// read again from the spool, whose record is stored: its key is recorded in
// the transaction that stores it.
template<typename Record> bool isNewMessage(const Record &record, ReceivedMessageTable &keys, bool &isNew)
{
    isNew = true;
    return record.SpoolFile < 0 || keys.insertNew(record.Key, QDateTime::currentMSecsSinceEpoch(), isNew);
}

// Writes again, from the message's record, each of the scatter-data files
// names lists that does not hold what the record gives; counts those it
// wrote in rewritten. what names the record for the log.
void restoreScatterFiles(
    const SampleResultData &received, const QStringList &names, const QString &what, int &rewritten)
{
    for (const QString &name : names) {
        SampleResultData result = received;
        result.DiffDataFileName = name;
        bool written = false;
        if (!SingletonManager::restoreScatterData(result, written))
            qWarning() << "Result intake: the scatter-data file" << name << "of" << what << "cannot be written again";
        rewritten += written ? 1 : 0;
    }
}

// A result stored by the last run whose message is still spooled: its row
// may have reached the disk (a checkpoint of the database, its close, or the
// system writing the log out on its own) while its scatter-data file had
// not, and a power cut then left the file missing, empty or cut short. Such
// a file is written again from the message; the spool's file goes only
// after the rewrite is synced. Rows of the same sample number and
// measurement time are the same measurement, and so are the runs of one QC
// file at one time; without a time only a single row is taken for the
// message's. Rows deleted since have nothing to restore.
void restoreScatterFiles(const QList<SpooledSample> &samples, const QList<SpooledQcRun> &ljRuns)
{
    QSqlDatabase db = Manager_DataBase::getDatabase(BASE_DATABASE);
    ReceivedMessageTable keys(db);
    int rewritten = 0;
    const auto storedNames = [&keys](const ReceivedMessageKey &key, const QString &what,
                                 const std::function<bool(QStringList &)> &select, QStringList &names) {
        bool stored = false;
        if (keys.contains(key, stored) && (!stored || select(names)))
            return true;
        qWarning() << "Result intake: the stored result of" << what
                   << "cannot be looked up; its scatter-data file is not checked";
        return false;
    };
    SampleResultTable results(db);
    for (const SpooledSample &sample : samples) {
        const SampleInfo &info = sample.Data.Info;
        const QString what = QStringLiteral("sample ") + info.SampleNo;
        QStringList names;
        if (!storedNames(
                sample.Key, what,
                [&](QStringList &found) {
                    return results.selectFileNamesOfMeasurement(info.SampleNo, info.OperateTime, found);
                },
                names))
            continue;
        if (names.size() > 1 && !info.OperateTime.isValid())
            continue;
        restoreScatterFiles(sample.Data.Result, names, what, rewritten);
    }
    QcLjTable files(db);
    QcLjResultTable runs(db);
    for (const SpooledQcRun &run : ljRuns) {
        const QcLjInfo &info = run.Data.Info;
        const QString what = QStringLiteral("the L-J run of QC file %1").arg(info.FileNo);
        QStringList names;
        if (!storedNames(
                run.Key, what,
                [&](QStringList &found) {
                    int ljId = -1;
                    return files.findIdByFileNo(info.FileNo, ljId)
                        && (ljId == -1 || runs.selectFileNamesOfRun(ljId, info.OperateDate, found));
                },
                names))
            continue;
        restoreScatterFiles(run.Data.Result, names, what, rewritten);
    }
    if (rewritten > 0)
        qInfo() << "Result intake:" << rewritten
                << "scatter-data files of stored results were written again from the receive spool";
}

} // namespace

ResultIntake::ResultIntake(QObject *parent) : QObject(parent)
{
    m_retryTimer.setSingleShot(true);
    m_retryTimer.setInterval(kRetryFirstMs);
    m_nextRetryMs = kRetryFirstMs;
    connect(&m_retryTimer, &QTimer::timeout, this, &ResultIntake::storeWaiting);
    m_collectTimer.setSingleShot(true);
    m_collectTimer.setInterval(kCollectMs);
    connect(&m_collectTimer, &QTimer::timeout, this, [this] { dataUpdate(-1); });
    // Records an earlier intake could not store are tried again.
    if (SingletonManager::instance()->queuedCount() > 0)
        m_retryTimer.start();
    // The link refuses an L-J run it can tell has no place before it
    // answers; the operator is told as of the runs the intake leaves out.
    connect(SingletonManager::instance(), &SingletonManager::sig_ljRunRefused, this, &ResultIntake::tellLjRunRefused,
        Qt::QueuedConnection);
}

ResultIntake::~ResultIntake() = default;

void ResultIntake::setPageHooks(const PageHooks &hooks)
{
    if (!m_refresh)
        m_refresh = new DeferredRefresh(this);
    m_hooks = hooks;
    // Keys give the order in which waiting refreshes run.
    DeferredRefresh *refresh = m_refresh;
    if (hooks.showSample) {
        m_hooks.showSample = [refresh, show = hooks.showSample](const QDateTime &time, const QString &sampleNo) {
            refresh->request(0, [show, time, sampleNo] { show(time, sampleNo); });
        };
    }
    const auto deferred = [refresh](int key, const std::function<void()> &call) -> std::function<void()> {
        if (!call)
            return {};
        return [refresh, key, call] {
            refresh->request(key, call);
        };
    };
    m_hooks.refreshReview = deferred(1, hooks.refreshReview);
    m_hooks.ljResultsStored = deferred(2, hooks.ljResultsStored);
    m_hooks.xbResultsStored = deferred(3, hooks.xbResultsStored);
}

void ResultIntake::collect(int type)
{
    if (type < DATA_UPDATE_SAMPLES || type > DATA_UPDATE_QC_XB)
        return;
    m_pending[type] = true;
    if (!m_collectTimer.isActive())
        m_collectTimer.start();
}

void ResultIntake::dataUpdate(int type)
{
    // -1: what collect gathered.
    if (type != -1 && (type < DATA_UPDATE_SAMPLES || type > DATA_UPDATE_QC_XB))
        return;
    if (type != -1)
        m_pending[type] = true;
    if (m_storing)
        return;

    m_storing = true;
    m_failedThisRun = false;
    for (;;) {
        const bool *next = std::find(std::begin(m_pending), std::end(m_pending), true);
        if (next == std::end(m_pending))
            break;
        const int kind = static_cast<int>(next - std::begin(m_pending));
        m_pending[kind] = false;
        if (kind == DATA_UPDATE_SAMPLES)
            storeSamples();
        else if (kind == DATA_UPDATE_QC_LJ)
            storeLjRuns();
        else
            storeXbRuns();
    }
    m_storing = false;
    scheduleRetry();

    // Outside the guard: results that arrive while a notice is open are
    // stored at once.
    showNotices();
}

void ResultIntake::storeWaiting()
{
    m_pending[DATA_UPDATE_QC_LJ] = true;
    m_pending[DATA_UPDATE_QC_XB] = true;
    dataUpdate(DATA_UPDATE_SAMPLES);
}

int ResultIntake::waitingCount() const
{
    return SingletonManager::instance()->queuedCount();
}

void ResultIntake::scheduleRetry()
{
    if (!m_failedThisRun) {
        // Everything taken was stored: the next failure starts afresh.
        m_retryTimer.stop();
        m_nextRetryMs = kRetryFirstMs;
        m_waitingTold = false;
        return;
    }
    if (m_retryTimer.isActive())
        return;
    m_retryTimer.start(m_nextRetryMs);
    m_nextRetryMs = qMin(2 * m_nextRetryMs, kRetryLongestMs);
}

void ResultIntake::keepWaiting(const QString &what, int count, const QStringList &names)
{
    m_failedThisRun = true;
    QStringList shown = names.mid(0, kLoggedNames);
    if (names.size() > kLoggedNames)
        shown << QStringLiteral("...");
    qWarning().noquote() << QStringLiteral("Result intake: %1 %2 could not be stored and stay queued (%3): %4")
                                .arg(count)
                                .arg(what, m_lastError, shown.join(QLatin1Char(' ')));
    if (!m_waitingTold) {
        m_waitingTold = true;
        addNotice(storeFailedText());
    }
}

void ResultIntake::tellWaitingBeforeLeaving()
{
    storeWaiting();
    const int waiting = waitingCount();
    if (waiting == 0)
        return;
    Messagebox box;
    box.setText(QObject::tr("%n received result(s) could not be saved yet. They are kept and will be saved at the "
                            "next start.",
        nullptr, waiting));
    box.exec();
}

int ResultIntake::restoreSpooled()
{
    {
        ReceivedMessageTable keys(Manager_DataBase::getDatabase(BASE_DATABASE));
        if (!keys.removeStoredBefore(QDateTime::currentMSecsSinceEpoch() - kResendWindowMs))
            qWarning() << "Result intake: old received-message keys not pruned:" << keys.lastError();
    }

    ReceiveSpool *spool = SingletonManager::instance()->receiveSpool();
    QList<SpooledSample> samples;
    QList<SpooledQcRun> ljRuns;
    QList<SpooledQcRun> xbRuns;
    const QList<SpoolEntry> entries = spool->readAll();
    for (const SpoolEntry &entry : entries) {
        SampleData sample;
        QcResultData run;
        ReceivedMessageKey key;
        if (!LisClient::readSpooledResult(entry.Message, entry.Kind, sample, run, key)) {
            // Kept as it is: what was acknowledged is never deleted unread.
            qWarning() << "Result intake: a spooled message holds no result; its file is set aside";
            spool->setAside(entry.File);
            continue;
        }
        if (entry.Kind == DATA_UPDATE_SAMPLES)
            samples << SpooledSample {sample, entry.File, key};
        else if (entry.Kind == DATA_UPDATE_QC_LJ)
            ljRuns << SpooledQcRun {run, entry.File, key};
        else
            xbRuns << SpooledQcRun {run, entry.File, key};
    }
    restoreScatterFiles(samples, ljRuns);
    SingletonManager *hub = SingletonManager::instance();
    hub->requeueSpooledSamples(samples);
    // Acknowledged runs hold their places in their QC files until stored.
    hub->holdLjRuns(ljRuns);
    hub->requeueSpooledQcRuns(ljRuns, false);
    hub->requeueSpooledQcRuns(xbRuns, true);
    if (samples.isEmpty() && ljRuns.isEmpty() && xbRuns.isEmpty())
        return 0;
    // A file kept by the last run may hold results it stored already: their
    // keys are found and they are not stored, nor counted, again.
    const int storedBefore = m_storedCount;
    storeWaiting();
    const int stored = m_storedCount - storedBefore;
    if (stored > 0)
        qInfo() << "Result intake:" << stored << "received results left by the last run are stored now";
    return stored;
}

int ResultIntake::currentPage() const
{
    return m_hooks.currentPage ? m_hooks.currentPage() : -1;
}

// ---- Samples ----

void ResultIntake::storeSamples()
{
    SingletonManager *hub = SingletonManager::instance();
    // The records are changed while they are stored; the taken list stays
    // as received for a second attempt and for the queue.
    const QList<SpooledSample> taken = hub->takeSpooledSamples();
    if (taken.isEmpty())
        return;

    QSqlDatabase db = Manager_DataBase::getDatabase(BASE_DATABASE);
    const StoreSummary summary = storeInTransactions(
        taken, [this, db](const QList<SpooledSample> &batch) { return storeSampleBatch(batch, db); },
        &m_filesUnwritable);

    if (!summary.failed.isEmpty()) {
        const QList<SpooledSample> failed = pick(taken, summary.failed);
        QStringList names;
        for (const SpooledSample &sample : failed)
            names << sampleName(sample);
        hub->requeueSpooledSamples(failed);
        keepWaiting(QStringLiteral("samples"), failed.size(), names);
    }
    if (summary.lastStored < 0)
        return;

    const SampleInfo &last = taken.at(summary.lastStored).Data.Info;
    const int page = currentPage();
    if (page == PAGE_SAMPLE && m_hooks.showSample)
        m_hooks.showSample(last.OperateTime, last.SampleNo);
    else if (page == PAGE_REVIEW && m_hooks.refreshReview)
        m_hooks.refreshReview();
}

// Preparing the three inserts and the match look-up cost as much as storing
// ten samples: the tables that hold them are kept between batches.
struct ResultIntake::SampleStatements
{
    explicit SampleStatements(const QSqlDatabase &db) : driver(db.driver()), samples(db), research(db), results(db) { }
    const QSqlDriver *driver; // of the connection the statements belong to
    SampleTable samples;
    ResearchParaResultTable research;
    SampleResultTable results;
};

bool ResultIntake::storeSampleBatch(const QList<SpooledSample> &batch, QSqlDatabase db)
{
    // Statements kept from an earlier batch are void once their connection
    // was closed: a batch that fails with them is tried once more with
    // statements prepared anew.
    const bool kept = m_sampleStatements && m_sampleStatements->driver == db.driver();
    for (int attempt = kept ? 0 : 1; attempt < 2; ++attempt) {
        if (attempt == 1)
            m_sampleStatements = std::make_unique<SampleStatements>(db);
        if (storeSampleBatchWith(batch, db, *m_sampleStatements))
            return true;
        if (m_filesUnwritable)
            break;
    }
    m_sampleStatements.reset();
    return false;
}

bool ResultIntake::storeSampleBatchWith(const QList<SpooledSample> &batch, QSqlDatabase db, SampleStatements &tables)
{
    m_filesUnwritable = false;
    IntakeTransaction transaction(db, m_lastError);
    if (!transaction.begun())
        return false;
    PendingFileRemovals files;

    // A message received again is not stored again.
    QList<SpooledSample> work;
    {
        ReceivedMessageTable keys(db);
        for (const SpooledSample &sample : batch) {
            bool isNew = true;
            if (!isNewMessage(sample, keys, isNew)) {
                transaction.rollback(files, keys.lastError());
                return false;
            }
            if (isNew)
                work << sample;
        }
    }

    // The scatter-data files are named first and written on the thread pool
    // while the rows go into the database, by two jobs when there are
    // several: on a fast disk one job takes longer than the rows. The batch
    // commits only once every file is on disk, and a rollback removes them.
    QVector<SampleResultData> scatter;
    scatter.reserve(work.size());
    for (SpooledSample &sample : work) {
        SampleResultData &result = sample.Data.Result;
        if (result.DiffDataFileName.isEmpty()) {
            result.DiffDataFileName = SingletonManager::newScatterFileName();
            files.removeOnRollback(result.DiffDataFileName);
            scatter << result;
        }
    }
    const auto writeFiles = [](const QVector<SampleResultData> &files) {
        for (const SampleResultData &result : files) {
            if (!SingletonManager::writeScatterData(result))
                return false;
        }
        return true;
    };
    const int half = (scatter.size() + 1) / 2;
    QList<QFuture<bool>> writing {QtConcurrent::run(writeFiles, scatter.mid(0, half))};
    if (scatter.size() > half)
        writing << QtConcurrent::run(writeFiles, scatter.mid(half));

    bool stored = true;
    SampleDayWindows days;
    for (SpooledSample &sample : work) {
        if (!(stored = storeSample(sample.Data, tables, days, files)))
            break;
    }
    // Settle nothing while a job may still write a file. Files that cannot
    // be written fail every record alike, whatever else failed.
    for (QFuture<bool> &job : writing) {
        job.waitForFinished();
        m_filesUnwritable = !job.result() || m_filesUnwritable;
    }
    if (!stored) {
        transaction.rollback(files, QStringLiteral("a statement failed"));
        return false;
    }
    if (m_filesUnwritable) {
        transaction.rollback(files, QStringLiteral("a scatter-data file could not be written"));
        return false;
    }
    if (!transaction.commit(files))
        return false;
    m_storedCount += work.size();
    spoolDone(batch);
    return true;
}

bool ResultIntake::storeSample(
    SampleData &data, SampleStatements &tables, SampleDayWindows &days, PendingFileRemovals &files)
{
    SampleTable &samples = tables.samples;
    SampleInfo &info = data.Info;
    const SettingInterface &settings = *SingletonManager::instance()->settings();

    // The latest measurement takes the match, unless the current one is audited.
    info.Match = 1;
    quint32 from = 0;
    quint32 to = 0;
    // A measurement whose day has no stored form is paired with no other.
    if (days.window(info.OperateTime, from, to)) {
        int matchedId = -1;
        int matchedState = 0;
        if (!samples.findMatched(info.SampleNo, from, to, matchedId, matchedState))
            return false;
        if (matchedId != -1) {
            if (matchedState & SAMPLE_STATE_AUDITED)
                info.Match = 0;
            else if (!samples.setMatch(matchedId, 0))
                return false;
        }
    }

    // A group sent with the message is replaced by the one the settings choose.
    info.RefGroup = referenceGroup(settings, info);
    if (!samples.insert(info))
        return false;

    data.Research.SampleId = info.Id;
    if (!tables.research.insert(data.Research))
        return false;

    data.Result.SampleId = info.Id;
    settings.resultToBaseUnits(data.Result);
    return tables.results.insert(data.Result, files);
}

// ---- L-J runs ----

void ResultIntake::storeLjRuns()
{
    SingletonManager *hub = SingletonManager::instance();
    const QList<SpooledQcRun> taken = hub->takeSpooledQcRuns(false);
    if (taken.isEmpty())
        return;

    // File number -> times of its runs that were left out, by reason.
    QMap<int, QList<QDateTime>> unknownFiles;
    QMap<int, QList<QDateTime>> fullFiles;
    const auto note = [](QMap<int, QList<QDateTime>> &files, const QcLjInfo &info) {
        QList<QDateTime> &times = files[info.FileNo];
        if (!times.contains(info.OperateDate))
            times << info.OperateDate;
    };
    QSqlDatabase db = Manager_DataBase::getDatabase(BASE_DATABASE);
    const StoreSummary summary = storeInTransactions(taken, [&](const QList<SpooledQcRun> &batch) {
        LjRunsLeftOut leftOut;
        const bool committed = storeLjBatch(batch, db, leftOut);
        if (committed) {
            for (int index : qAsConst(leftOut.unknownFile))
                note(unknownFiles, batch.at(index).Data.Info);
            for (int index : qAsConst(leftOut.fileFull))
                note(fullFiles, batch.at(index).Data.Info);
        }
        return committed;
    });

    if (!unknownFiles.isEmpty()) {
        QStringList numbers;
        for (auto it = unknownFiles.cbegin(); it != unknownFiles.cend(); ++it) {
            qWarning() << "Result intake: the L-J runs" << it.value() << "of QC file number" << it.key()
                       << "were not stored: no such file";
            numbers << QString::number(it.key());
        }
        addNotice(QObject::tr("No QC file with the number %1: its QC results were not saved.")
                      .arg(numbers.join(QStringLiteral(", "))));
    }
    if (!fullFiles.isEmpty()) {
        // The analyzer was acknowledged already and does not send these runs
        // again: the operator must know which file to make room in.
        QStringList lines {QObject::tr("Qc result capacity is full")};
        for (auto it = fullFiles.cbegin(); it != fullFiles.cend(); ++it) {
            qWarning() << "Result intake: the L-J runs" << it.value() << "of QC file number" << it.key()
                       << "were not stored: the file holds" << LJ_RUN_CAPACITY << "runs";
            lines << QObject::tr("QC file %1 already holds %2 results; %n received result(s) of this file were not "
                                 "saved.",
                nullptr, int(it.value().size()))
                         .arg(it.key())
                         .arg(LJ_RUN_CAPACITY);
        }
        lines << QObject::tr(
            "The analyzer does not send them again: delete results to make room, then run these controls again.");
        addNotice(lines.join(QLatin1Char('\n')));
    }
    if (!summary.failed.isEmpty()) {
        const QList<SpooledQcRun> failed = pick(taken, summary.failed);
        QStringList names;
        for (const SpooledQcRun &run : failed)
            names << runName(run);
        hub->requeueSpooledQcRuns(failed, false);
        keepWaiting(QStringLiteral("L-J runs"), failed.size(), names);
    }
    if (summary.anyCommitted && currentPage() == PAGE_QC && m_hooks.ljResultsStored)
        m_hooks.ljResultsStored();
}

void ResultIntake::tellLjRunRefused(int fileNo, bool fileFull)
{
    if (fileFull) {
        addNotice(QObject::tr("Qc result capacity is full") + QLatin1Char('\n')
            + QObject::tr("QC file %1 already holds %2 results; a received result of this file was refused and not "
                          "saved.")
                  .arg(fileNo)
                  .arg(LJ_RUN_CAPACITY)
            + QLatin1Char('\n') + QObject::tr("Delete results to make room, then run the control again."));
    } else {
        addNotice(QObject::tr("No QC file with the number %1: its QC results were not saved.").arg(fileNo));
    }
    // A notice raised while a batch is stored is shown when it ends.
    if (!m_storing)
        showNotices();
}

bool ResultIntake::storeLjBatch(const QList<SpooledQcRun> &runs, QSqlDatabase db, LjRunsLeftOut &leftOut)
{
    leftOut = LjRunsLeftOut();
    IntakeTransaction transaction(db, m_lastError);
    if (!transaction.begun())
        return false;
    const SettingInterface &settings = *SingletonManager::instance()->settings();
    PendingFileRemovals files;
    QcLjTable ljFiles(db);
    QcLjResultTable results(db);
    ReceivedMessageTable keys(db);
    // E_QcLj Id -> runs the file holds, those stored by this batch included.
    QHash<int, int> fileRuns;
    int stored = 0;
    for (int i = 0; i < runs.size(); ++i) {
        const QcResultData &run = runs.at(i).Data;
        bool isNew = true;
        if (!isNewMessage(runs.at(i), keys, isNew)) {
            transaction.rollback(files, keys.lastError());
            return false;
        }
        if (!isNew)
            continue;
        QcLjResultInfo info;
        info.Result = run.Result;
        info.OperateDate = run.Info.OperateDate;
        if (!ljFiles.findIdByFileNo(run.Info.FileNo, info.LjId)) {
            transaction.rollback(files, QStringLiteral("the QC file look-up failed"));
            return false;
        }
        // A run belongs to its file; one whose file does not exist is left out.
        if (info.LjId == -1) {
            leftOut.unknownFile << i;
            continue;
        }
        bool found = false;
        if (!results.exists(info.LjId, run.Info.OperateDate, found)) {
            transaction.rollback(files, QStringLiteral("a statement failed"));
            return false;
        }
        if (found)
            continue;
        // A file takes runs up to its capacity; the runs of other files in
        // the batch are stored all the same.
        auto held = fileRuns.find(info.LjId);
        if (held == fileRuns.end()) {
            int count = 0;
            if (!results.countByLjId(info.LjId, count)) {
                transaction.rollback(files, QStringLiteral("the runs of a QC file could not be counted"));
                return false;
            }
            held = fileRuns.insert(info.LjId, count);
        }
        if (held.value() >= LJ_RUN_CAPACITY) {
            leftOut.fileFull << i;
            continue;
        }
        settings.qcResultToBaseUnits(info);
        if (!results.insert(info, run.Info.OperateDate, files)) {
            transaction.rollback(files, QStringLiteral("a statement failed"));
            return false;
        }
        ++held.value();
        ++stored;
    }
    if (!transaction.commit(files))
        return false;
    m_storedCount += stored;
    // Runs left out by rule (no such file, file full, stored before) are
    // done as well; only now may the link give their places to other runs.
    spoolDone(runs);
    SingletonManager::instance()->releaseLjRuns(runs);
    return true;
}

// ---- X-B runs ----

void ResultIntake::storeXbRuns()
{
    SingletonManager *hub = SingletonManager::instance();
    const QList<SpooledQcRun> taken = hub->takeSpooledQcRuns(true);
    if (taken.isEmpty())
        return;

    QList<SpooledQcRun> runs;
    QList<SpooledQcRun> dropped;
    for (const SpooledQcRun &run : taken) {
        if (run.Data.Info.LotNo == kXbLotNo) {
            runs << run;
        } else {
            qInfo() << "Result intake: X-B run of lot" << run.Data.Info.LotNo << "at" << run.Data.Info.OperateDate
                    << "dropped; only lot" << kXbLotNo << "is stored";
            dropped << run;
        }
    }
    spoolDone(dropped);

    if (runs.isEmpty()) {
        // Nothing to store and nothing failed: refreshed as after every batch
        // that did not fail.
        if (m_hooks.xbResultsStored)
            m_hooks.xbResultsStored();
        return;
    }

    QSqlDatabase db = Manager_DataBase::getDatabase(BASE_DATABASE);
    const StoreSummary summary
        = storeInTransactions(runs, [this, db](const QList<SpooledQcRun> &batch) { return storeXbBatch(batch, db); });

    if (!summary.failed.isEmpty()) {
        const QList<SpooledQcRun> failed = pick(runs, summary.failed);
        QStringList names;
        for (const SpooledQcRun &run : failed)
            names << runName(run);
        hub->requeueSpooledQcRuns(failed, true);
        keepWaiting(QStringLiteral("X-B runs"), failed.size(), names);
    }
    if (summary.anyCommitted && m_hooks.xbResultsStored)
        m_hooks.xbResultsStored();
}

bool ResultIntake::storeXbBatch(const QList<SpooledQcRun> &runs, QSqlDatabase db)
{
    IntakeTransaction transaction(db, m_lastError);
    if (!transaction.begun())
        return false;
    const SettingInterface &settings = *SingletonManager::instance()->settings();
    PendingFileRemovals none;
    QcXbResultTable table(db);
    ReceivedMessageTable keys(db);
    int stored = 0;
    for (const SpooledQcRun &spooled : runs) {
        const QcResultData &run = spooled.Data;
        bool isNew = true;
        if (!isNewMessage(spooled, keys, isNew)) {
            transaction.rollback(none, keys.lastError());
            return false;
        }
        if (!isNew)
            continue;
        bool found = false;
        if (!table.exists(run.Info.OperateDate, found)) {
            transaction.rollback(none, QStringLiteral("a statement failed"));
            return false;
        }
        if (found)
            continue;

        QcLjResultInfo work;
        work.Result = run.Result;
        work.OperateDate = run.Info.OperateDate;
        alignXbUnits(work.Result.Para.ValueUnit);
        settings.qcResultToBaseUnits(work);

        QcXbResultInfo xb;
        xb.MCV = work.Result.Para.Values.value(PARA_MCV, -1.0);
        xb.MCH = work.Result.Para.Values.value(PARA_MCH, -1.0);
        xb.MCHC = work.Result.Para.Values.value(PARA_MCHC, -1.0);
        xb.OperateDate = run.Info.OperateDate;
        if (!table.insert(xb)) {
            transaction.rollback(none, QStringLiteral("a statement failed"));
            return false;
        }
        ++stored;
    }
    if (!transaction.commit(none))
        return false;
    m_storedCount += stored;
    spoolDone(runs);
    return true;
}

// ---- Notices ----

void ResultIntake::addNotice(const QString &text)
{
    if (!m_notices.contains(text))
        m_notices << text;
}

void ResultIntake::showNotices()
{
    if (m_noticeOpen)
        return;
    m_noticeOpen = true;
    while (!m_notices.isEmpty()) {
        Messagebox box;
        box.setText(m_notices.takeFirst());
        box.exec();
    }
    m_noticeOpen = false;
}
