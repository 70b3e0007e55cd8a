#include "app/ResultIntake.h"

#include "common/CommonFunctions.h"
#include "common/ParaIndex.h"
#include "common/SettingInterface.h"
#include "common/SingletonManager.h"
#include "common/SqlScriptMap.h"
#include "common/ValueSets.h"
#include "database/Manager_DataBase.h"
#include "database/PendingFileRemovals.h"
#include "database/QcLjResultTable.h"
#include "database/QcLjTable.h"
#include "database/QcXbResultTable.h"
#include "database/ResearchParaResultTable.h"
#include "database/SampleCondition.h"
#include "database/SampleResultTable.h"
#include "database/SampleTable.h"
#include "widgets/Messagebox.h"

#include <QDebug>
#include <QFuture>
#include <QMap>
#include <QSqlError>
#include <QtConcurrent>

#include <algorithm>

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
// the others. storeBatch returns whether its transaction committed.
template<typename Record, typename StoreBatch>
StoreSummary storeInTransactions(const QList<Record> &taken, StoreBatch storeBatch)
{
    StoreSummary summary;
    if (storeBatch(taken)) {
        summary.lastStored = taken.size() - 1;
        summary.anyCommitted = true;
        return summary;
    }
    if (taken.size() == 1) {
        summary.failed << 0;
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

// The seconds since 1970 of the measurement's local calendar day, 00:00:00
// to 23:59:59; false when the time is not valid or the day does not fit the
// stored form, and then the measurement is paired with no other.
bool dayWindow(const QDateTime &time, quint32 &from, quint32 &to)
{
    if (!time.isValid() || SampleTable::toStoredTime(time) == SampleTable::NO_TIME)
        return false;
    SampleCondition day;
    day.setDayRange(time.date(), time.date());
    from = SampleTable::toStoredTime(day.OperateFrom);
    to = SampleTable::toStoredTime(day.OperateTo);
    return from != SampleTable::NO_TIME && to != SampleTable::NO_TIME;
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

bool beginTransaction(QSqlDatabase db)
{
    if (db.transaction())
        return true;
    qWarning() << "Result intake: cannot begin a transaction:" << db.lastError().text();
    return false;
}

QString storeFailedText()
{
    return QObject::tr("Some received results could not be saved. They are kept and will be saved again with "
                       "the next received results.");
}
} // namespace

ResultIntake::ResultIntake(QObject *parent) : QObject(parent) { }

ResultIntake::~ResultIntake() = default;

void ResultIntake::setPageHooks(const PageHooks &hooks)
{
    m_hooks = hooks;
}

void ResultIntake::dataUpdate(int type)
{
    if (type < DATA_UPDATE_SAMPLES || type > DATA_UPDATE_QC_XB)
        return;
    m_pending[type] = true;
    if (m_storing)
        return;

    m_storing = true;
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

    // Outside the guard: results that arrive while a notice is open are
    // stored at once.
    showNotices();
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
    const QList<SampleData> taken = hub->takeSampleQueue();
    if (taken.isEmpty())
        return;

    QSqlDatabase db = Manager_DataBase::getDatabase(BASE_DATABASE);
    const StoreSummary summary = storeInTransactions(
        taken, [this, db](const QList<SampleData> &batch) { return storeSampleBatch(batch, db); });

    if (!summary.failed.isEmpty()) {
        const QList<SampleData> failed = pick(taken, summary.failed);
        for (const SampleData &data : failed)
            qWarning() << "Result intake: sample" << data.Info.SampleNo << "measured" << data.Info.OperateTime
                       << "could not be stored; it stays queued";
        hub->requeueSamples(failed);
        addNotice(storeFailedText());
    }
    if (summary.lastStored < 0)
        return;

    const SampleInfo &last = taken.at(summary.lastStored).Info;
    const int page = currentPage();
    if (page == PAGE_SAMPLE && m_hooks.showSample)
        m_hooks.showSample(last.OperateTime, last.SampleNo);
    else if (page == PAGE_REVIEW && m_hooks.refreshReview)
        m_hooks.refreshReview();
}

bool ResultIntake::storeSampleBatch(const QList<SampleData> &batch, QSqlDatabase db)
{
    if (!beginTransaction(db))
        return false;
    PendingFileRemovals files;

    // The scatter-data files are named first and written by one job on the
    // thread pool while the rows go into the database; the batch commits
    // only once every file is on disk, and a rollback removes them.
    QList<SampleData> work = batch;
    QVector<SampleResultData> scatter;
    scatter.reserve(work.size());
    for (SampleData &data : work) {
        if (data.Result.DiffDataFileName.isEmpty()) {
            data.Result.DiffDataFileName = SingletonManager::newScatterFileName();
            files.removeOnRollback(data.Result.DiffDataFileName);
            scatter << data.Result;
        }
    }
    QFuture<bool> written = QtConcurrent::run([scatter] {
        for (const SampleResultData &result : scatter) {
            if (!SingletonManager::writeScatterData(result))
                return false;
        }
        return true;
    });

    bool stored = true;
    {
        SampleTable samples(db);
        ResearchParaResultTable research(db);
        SampleResultTable results(db);
        for (SampleData &data : work) {
            if (!(stored = storeSample(data, samples, research, results, files)))
                break;
        }
    }
    // Settle nothing while the job may still write a file.
    written.waitForFinished();
    if (stored && !written.result()) {
        qWarning() << "Result intake: a scatter-data file of the sample batch could not be written";
        stored = false;
    }
    if (!stored) {
        files.rollback(db);
        return false;
    }
    if (files.commit(db))
        return true;
    qWarning() << "Result intake: the sample batch did not commit:" << db.lastError().text();
    return false;
}

bool ResultIntake::storeSample(SampleData &data, SampleTable &samples, ResearchParaResultTable &research,
    SampleResultTable &results, PendingFileRemovals &files)
{
    SampleInfo &info = data.Info;
    const SettingInterface &settings = *SingletonManager::instance()->settings();

    // The latest measurement takes the match, unless the current one is audited.
    info.Match = 1;
    quint32 from = 0;
    quint32 to = 0;
    if (dayWindow(info.OperateTime, from, to)) {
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
    if (!research.insert(data.Research))
        return false;

    data.Result.SampleId = info.Id;
    settings.resultToBaseUnits(data.Result);
    return results.insert(data.Result, files);
}

// ---- L-J runs ----

void ResultIntake::storeLjRuns()
{
    SingletonManager *hub = SingletonManager::instance();
    const QList<QcResultData> taken = hub->takeQcQueue(false);
    if (taken.isEmpty())
        return;

    QList<int> fileNos;
    for (const QcResultData &run : taken) {
        if (!fileNos.contains(run.Info.FileNo))
            fileNos << run.Info.FileNo;
    }
    if (m_hooks.qcCapacityFull && m_hooks.qcCapacityFull(fileNos)) {
        qWarning() << "Result intake: the QC store is full;" << taken.size() << "L-J runs were not stored";
        addNotice(QObject::tr("Qc result capacity is full"));
        return;
    }

    // File number -> times of its runs that found no QC file.
    QMap<int, QList<QDateTime>> unknownFiles;
    QSqlDatabase db = Manager_DataBase::getDatabase(BASE_DATABASE);
    const StoreSummary summary
        = storeInTransactions(taken, [this, db, &unknownFiles](const QList<QcResultData> &batch) {
              QList<int> unknown;
              const bool committed = storeLjBatch(batch, db, unknown);
              if (committed) {
                  for (int index : qAsConst(unknown)) {
                      QList<QDateTime> &times = unknownFiles[batch.at(index).Info.FileNo];
                      if (!times.contains(batch.at(index).Info.OperateDate))
                          times << batch.at(index).Info.OperateDate;
                  }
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
    if (!summary.failed.isEmpty()) {
        const QList<QcResultData> failed = pick(taken, summary.failed);
        for (const QcResultData &run : failed)
            qWarning() << "Result intake: L-J run of file" << run.Info.FileNo << "at" << run.Info.OperateDate
                       << "could not be stored; it stays queued";
        hub->requeueQcResults(failed, false);
        addNotice(storeFailedText());
    }
    if (summary.anyCommitted && currentPage() == PAGE_QC && m_hooks.ljResultsStored)
        m_hooks.ljResultsStored();
}

bool ResultIntake::storeLjBatch(const QList<QcResultData> &runs, QSqlDatabase db, QList<int> &unknownRuns)
{
    unknownRuns.clear();
    if (!beginTransaction(db))
        return false;
    const SettingInterface &settings = *SingletonManager::instance()->settings();
    PendingFileRemovals files;
    QcLjTable ljFiles(db);
    QcLjResultTable results(db);
    for (int i = 0; i < runs.size(); ++i) {
        const QcResultData &run = runs.at(i);
        QcLjResultInfo info;
        info.Result = run.Result;
        info.OperateDate = run.Info.OperateDate;
        if (!ljFiles.findIdByFileNo(run.Info.FileNo, info.LjId)) {
            files.rollback(db);
            return false;
        }
        // A run belongs to its file; one whose file does not exist is left out.
        if (info.LjId == -1) {
            unknownRuns << i;
            continue;
        }
        bool found = false;
        if (!results.exists(info.LjId, run.Info.OperateDate, found)) {
            files.rollback(db);
            return false;
        }
        if (found)
            continue;
        settings.qcResultToBaseUnits(info);
        if (!results.insert(info, run.Info.OperateDate, files)) {
            files.rollback(db);
            return false;
        }
    }
    if (files.commit(db))
        return true;
    qWarning() << "Result intake: the L-J batch did not commit:" << db.lastError().text();
    return false;
}

// ---- X-B runs ----

void ResultIntake::storeXbRuns()
{
    SingletonManager *hub = SingletonManager::instance();
    const QList<QcResultData> taken = hub->takeQcQueue(true);
    if (taken.isEmpty())
        return;

    QList<QcResultData> runs;
    for (const QcResultData &run : taken) {
        if (run.Info.LotNo == kXbLotNo)
            runs << run;
        else
            qInfo() << "Result intake: X-B run of lot" << run.Info.LotNo << "at" << run.Info.OperateDate
                    << "dropped; only lot" << kXbLotNo << "is stored";
    }

    if (runs.isEmpty()) {
        // Nothing to store and nothing failed: refreshed as after every batch
        // that did not fail.
        if (m_hooks.xbResultsStored)
            m_hooks.xbResultsStored();
        return;
    }

    QSqlDatabase db = Manager_DataBase::getDatabase(BASE_DATABASE);
    const StoreSummary summary
        = storeInTransactions(runs, [this, db](const QList<QcResultData> &batch) { return storeXbBatch(batch, db); });

    if (!summary.failed.isEmpty()) {
        const QList<QcResultData> failed = pick(runs, summary.failed);
        for (const QcResultData &run : failed)
            qWarning() << "Result intake: X-B run at" << run.Info.OperateDate << "could not be stored; it stays queued";
        hub->requeueQcResults(failed, true);
        addNotice(storeFailedText());
    }
    if (summary.anyCommitted && m_hooks.xbResultsStored)
        m_hooks.xbResultsStored();
}

bool ResultIntake::storeXbBatch(const QList<QcResultData> &runs, QSqlDatabase db)
{
    if (!beginTransaction(db))
        return false;
    const SettingInterface &settings = *SingletonManager::instance()->settings();
    QcXbResultTable table(db);
    for (const QcResultData &run : runs) {
        bool found = false;
        if (!table.exists(run.Info.OperateDate, found)) {
            db.rollback();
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
            db.rollback();
            return false;
        }
    }
    if (db.commit())
        return true;
    qWarning() << "Result intake: the X-B batch did not commit:" << db.lastError().text();
    db.rollback();
    return false;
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
