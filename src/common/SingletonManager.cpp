#include "common/SingletonManager.h"

#include "common/FileSync.h"
#include "common/ProgramDir.h"
#include "common/ReceiveSpool.h"
#include "common/SettingInterface.h"
#include "common/SqlScriptMap.h"
#include "common/ValueSets.h"
#include "database/Manager_DataBase.h"
#include "database/QcLjResultTable.h"
#include "database/QcLjTable.h"
#include "lis/LisMonitor.h"
#include "print/PrintManager.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QStringList>
#include <QThread>
#include <QUuid>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>
#include <memory>

namespace {
SingletonManager *hubInstance = nullptr;

// The folder of the scatter-data files, with its trailing slash.
QString scatterDataFolder()
{
    return programPath(QStringLiteral("/data/"));
}

// Writes a coordinate as it stands in a scatter-data file at out and returns
// the end: the double truncated toward zero. Values no integer can hold are
// written as 0, which is also what reading makes of a part that is no number.
constexpr int kMaxCoordinateChars = 20; // "-" and 19 digits

// The digits of 0 to 999, four bytes each: the digits from the left, padded,
// and their count in the last byte.
struct SmallNumbers
{
    char text[1000][4];
    constexpr SmallNumbers() : text()
    {
        for (int n = 0; n < 1000; ++n) {
            const int count = n >= 100 ? 3 : n >= 10 ? 2 : 1;
            for (int d = count - 1, rest = n; d >= 0; --d, rest /= 10)
                text[n][d] = char('0' + rest % 10);
            text[n][3] = char(count);
        }
    }
};
constexpr SmallNumbers kSmallNumbers;

char *writeCoordinate(char *out, double value)
{
    // Channels and classes are small whole numbers: their text is copied
    // from a table, several times faster than the general path. out has
    // room for kMaxCoordinateChars, so the four bytes always fit.
    if (value >= 0.0 && value < 1000.0) {
        const char *digits = kSmallNumbers.text[static_cast<int>(value)];
        std::memcpy(out, digits, 4);
        return out + digits[3];
    }
    const qint64 whole = (!std::isfinite(value) || std::fabs(value) >= 9.0e18) ? 0 : static_cast<qint64>(value);
    return std::to_chars(out, out + kMaxCoordinateChars, whole).ptr;
}

QStringList splitKeepingEmpty(const QString &text, QChar separator)
{
#if QT_VERSION >= QT_VERSION_CHECK(5, 14, 0)
    return text.split(separator, Qt::KeepEmptyParts);
#else
    return text.split(separator, QString::KeepEmptyParts);
#endif
}

// A part that is no number reads as 0.
double partValue(const QString &part)
{
    return part.toDouble();
}

// Three lines, each ended by "\n": the DIFF points as x,y,z triples, the BASO
// points as x,y pairs, and the class of each DIFF point. A DIFF point needs
// all four vectors, a BASO point both of its two. The text is built as bytes
// (it is plain ASCII): a result carries thousands of points.
QByteArray scatterDataText(const SampleResultData &result)
{
    const int diffCount
        = std::min({result.DiffX.size(), result.DiffY.size(), result.DiffZ.size(), result.DiffType.size()});
    const int basoCount = std::min(result.BasoX.size(), result.BasoY.size());

    // Room for every coordinate with its separator, cut to size at the end.
    QByteArray text((diffCount * 4 + basoCount * 2) * (kMaxCoordinateChars + 1) + 3, Qt::Uninitialized);
    char *out = text.data();
    // The write position stays in a local of the lambda: through the
    // captured reference, every character written would reload it.
    auto writeList = [&out](int count, std::initializer_list<const QVector<double> *> vectors) {
        const double *columns[3] = {};
        int width = 0;
        for (const QVector<double> *vector : vectors)
            columns[width++] = vector->constData();
        char *at = out;
        for (int i = 0; i < count; ++i) {
            for (int c = 0; c < width; ++c) {
                at = writeCoordinate(at, columns[c][i]);
                *at++ = ',';
            }
        }
        if (count > 0)
            --at; // no separator after the last
        *at++ = '\n';
        out = at;
    };
    writeList(diffCount, {&result.DiffX, &result.DiffY, &result.DiffZ});
    writeList(basoCount, {&result.BasoX, &result.BasoY});
    writeList(diffCount, {&result.DiffType});
    text.truncate(static_cast<int>(out - text.constData()));
    return text;
}

// Appends the points of a scatter-data text to the result. Parts left over
// after the last whole triple or pair are ignored; BASO points in the corner
// below x 20 and y 50 are dropped.
void parseScatterData(const QString &text, SampleResultData &result)
{
    const QStringList lines = splitKeepingEmpty(text, QLatin1Char('\n'));

    if (!lines.isEmpty()) {
        const QStringList parts = splitKeepingEmpty(lines.at(0), QLatin1Char(','));
        if (parts.size() >= 3) {
            for (int i = 0; i + 2 < parts.size(); i += 3) {
                result.DiffX.append(partValue(parts.at(i)));
                result.DiffY.append(partValue(parts.at(i + 1)));
                result.DiffZ.append(partValue(parts.at(i + 2)));
            }
        }
    }
    if (lines.size() > 1) {
        const QStringList parts = splitKeepingEmpty(lines.at(1), QLatin1Char(','));
        if (parts.size() >= 2) {
            for (int i = 0; i + 1 < parts.size(); i += 2) {
                const double x = partValue(parts.at(i));
                const double y = partValue(parts.at(i + 1));
                if (x < 20 && y < 50)
                    continue;
                result.BasoX.append(x);
                result.BasoY.append(y);
            }
        }
    }
    if (lines.size() > 2) {
        const QStringList parts = splitKeepingEmpty(lines.at(2), QLatin1Char(','));
        for (const QString &part : parts)
            result.DiffType.append(partValue(part));
    }
}
// Appends bytes to a file in text mode (replace: in place of what it
// holds), creating its folder (one level); false, with the reason in error,
// when the folder or file cannot be made or written.
bool writeFileBytes(const QString &path, const QByteArray &bytes, QString &error, bool replace = false)
{
    const QString folder = QFileInfo(path).absolutePath();
    // Another writer may make the folder at the same moment.
    if (!QDir(folder).exists() && !QDir().mkdir(folder) && !QDir(folder).exists()) {
        error = QStringLiteral("Failed to mkdir dir. \"%1\"").arg(folder);
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | (replace ? QIODevice::Truncate : QIODevice::Append) | QIODevice::Text)) {
        error = QStringLiteral("Failed to open the file. \"%1\"").arg(path);
        return false;
    }
    // A short write or a failed flush would leave a result without its
    // points while reporting it stored.
    const bool written = file.write(bytes) == bytes.size() && file.flush();
    file.close();
    if (!written)
        error = QStringLiteral("Failed to write the file. \"%1\" \"%2\"").arg(path, file.errorString());
    return written;
}

// A full disk fails every scatter-data file alike, some from each record of
// a batch: the first failure is logged, the next one only once a file was
// written in between. Set from the GUI thread and the intake's writing job.
std::atomic<bool> scatterFailureLogged {false};

// Scatter-data files written since their last sync, by path.
QMutex unsyncedScatterLock;
QStringList unsyncedScatter; // guarded by unsyncedScatterLock
QMutex scatterSyncLock; // held across a sync of scatter-data files

// Writes the scatter-data file under the name the result holds (replace:
// in place of what the file holds) and lists it for the next sync.
bool writeScatterFile(const SampleResultData &result, bool replace)
{
    if (result.DiffDataFileName.isEmpty())
        return false;
    QString error;
    const QString path = scatterDataFolder() + result.DiffDataFileName;
    if (writeFileBytes(path, scatterDataText(result), error, replace)) {
        scatterFailureLogged = false;
        QMutexLocker locker(&unsyncedScatterLock);
        unsyncedScatter << path;
        return true;
    }
    if (!scatterFailureLogged.exchange(true))
        qWarning().noquote() << error;
    return false;
}

} // namespace

SingletonManager *SingletonManager::instance()
{
    // The constructor stores the pointer itself: the LIS threads it starts
    // reach the hub through here.
    if (!hubInstance)
        new SingletonManager();
    return hubInstance;
}

void SingletonManager::resetForTests()
{
    delete hubInstance;
    hubInstance = nullptr;
}

SingletonManager::SingletonManager(QObject *parent) : QObject(parent)
{
    hubInstance = this;
    // Before the LIS monitor starts: the link states are reported on the
    // threads that notice them, from the first connection on.
    connect(
        this, &SingletonManager::sig_connectStateUpdate, this,
        [this](int side, const QString &ip) {
            if (side != LINK_SIDE_OUTBOUND && side != LINK_SIDE_SERVER)
                return;
            QMutexLocker locker(&m_linkLock);
            m_linkPeers[side] = ip;
        },
        Qt::DirectConnection);
    // The order-query sample, the lock and the empty queues exist already as
    // members; the owned objects follow in this order. The link appends to
    // the spool from the moment it runs; a file of stored results goes once
    // the scatter-data files written for them and the base database's
    // commits are on stable storage.
    m_receiveSpool = new ReceiveSpool([](QString &error) {
        return syncWrittenScatterData(error) && Manager_DataBase::syncCommitted(BASE_DATABASE, error);
    });
    m_database = new Manager_DataBase(this);
    // Loaded later by main, once the databases are open.
    m_settings = new SettingInterface(this);
    // The LIS monitor starts its threads and listens at once.
    m_lisMonitor = new LisMonitor(this);
    connect(m_lisMonitor, &LisMonitor::sig_connectStateUpdate, this, &SingletonManager::sig_connectStateUpdate);
    // The print manager comes last.
    m_printManager = new PrintManager(this);
}

SingletonManager::~SingletonManager()
{
    // The LIS threads use the database manager, the settings object and the
    // spool: they end first.
    delete m_lisMonitor;
    delete m_receiveSpool;
}

QString SingletonManager::linkPeerAddress(int side) const
{
    if (side != LINK_SIDE_OUTBOUND && side != LINK_SIDE_SERVER)
        return QString();
    QMutexLocker locker(&m_linkLock);
    return m_linkPeers[side];
}

SampleInfo SingletonManager::orderSampleInfo() const
{
    return m_orderSampleInfo;
}

void SingletonManager::setOrderSampleInfo(const SampleInfo &info)
{
    m_orderSampleInfo = info;
}

bool SingletonManager::deviceFits(int deviceCode, int deviceType)
{
    const int model = deviceModelOfCode(deviceCode);
    return model < 0 || model == deviceType;
}

void SingletonManager::enqueueSample(const SampleData &data)
{
    if (admitsDevice(data.Result.Para.DeviceType, DATA_UPDATE_SAMPLES, data.Info.SampleNo))
        queueSample(SpooledSample {data, -1, {}});
}

void SingletonManager::enqueueQcResult(const QcResultData &data, bool isXb)
{
    if (admitsDevice(data.Result.Para.DeviceType, isXb ? DATA_UPDATE_QC_XB : DATA_UPDATE_QC_LJ,
            QString::number(data.Info.FileNo)))
        queueQcResult(SpooledQcRun {data, -1, {}}, isXb);
}

bool SingletonManager::admitsDevice(int deviceCode, int kind, const QString &recordNo, int *deviceType, bool codeGiven)
{
    QMutexLocker locker(&m_queueLock);
    const int configured = m_settings->deviceType();
    if (deviceType)
        *deviceType = configured;
    if (deviceFits(deviceCode, configured))
        return true;
    emit sig_sendErrorMsg(kind, recordNo, codeGiven ? deviceCode : -1, configured);
    return false;
}

SingletonManager::LjRunAdmission SingletonManager::admitsLjRun(const QcLjInfo &run)
{
    QMutexLocker admitting(&m_ljAdmissionLock);
    // The accepted runs are counted before the stored ones are: a run the
    // intake stores in between is then counted twice, which may refuse a
    // run early, rather than not at all, which would take one too many.
    int waiting = 0;
    bool sentAgain = false;
    {
        QMutexLocker locker(&m_queueLock);
        const auto file = m_acceptedLjRuns.constFind(run.FileNo);
        if (file != m_acceptedLjRuns.constEnd()) {
            waiting = file->size();
            sentAgain = file->contains(run.OperateDate);
        }
    }
    const LjRunAdmission admission = sentAgain ? LjRunAdmission::Taken : ljFileRoom(run, waiting);
    if (admission != LjRunAdmission::Taken) {
        emit sig_ljRunRefused(run.FileNo, admission == LjRunAdmission::FileFull);
        return admission;
    }
    QMutexLocker locker(&m_queueLock);
    countAcceptedLjRun(run.FileNo, run.OperateDate, 1);
    return admission;
}

SingletonManager::LjRunAdmission SingletonManager::ljFileRoom(const QcLjInfo &run, int waiting)
{
    Manager_DataBase *reader = ljFileReader();
    if (!reader)
        return LjRunAdmission::Taken;
    const QSqlDatabase db = reader->database(BASE_DATABASE);
    const auto lookUpFailed = [&run] {
        // The intake decides then, as it does for a run read from the spool.
        qWarning() << "LIS link: QC file" << run.FileNo << "could not be looked up; the run is taken";
        return LjRunAdmission::Taken;
    };
    int ljId = -1;
    if (!QcLjTable(db).findIdByFileNo(run.FileNo, ljId))
        return lookUpFailed();
    if (ljId == -1)
        return LjRunAdmission::NoSuchFile;
    QcLjResultTable results(db);
    int held = 0;
    if (!results.countByLjId(ljId, held))
        return lookUpFailed();
    if (held + waiting < LJ_RUN_CAPACITY)
        return LjRunAdmission::Taken;
    bool stored = false;
    if (!results.exists(ljId, run.OperateDate, stored))
        return lookUpFailed();
    return stored ? LjRunAdmission::Taken : LjRunAdmission::FileFull;
}

Manager_DataBase *SingletonManager::ljFileReader()
{
    // The base connection belongs to the GUI thread; a reader in
    // write-ahead-log mode holds no writer up.
    if (!m_ljFileReaders.hasLocalData()) {
        auto reader = std::make_unique<Manager_DataBase>(
            QStringLiteral("-ljAdmission-%1").arg(reinterpret_cast<quintptr>(QThread::currentThread()), 0, 16));
        if (!reader->openReader(BASE_DATABASE)) {
            qWarning() << "LIS link: the QC files cannot be looked up; L-J runs are taken without the check";
            return nullptr;
        }
        m_ljFileReaders.setLocalData(reader.release());
    }
    return m_ljFileReaders.localData();
}

void SingletonManager::holdLjRuns(const QList<SpooledQcRun> &runs)
{
    QMutexLocker locker(&m_queueLock);
    for (const SpooledQcRun &run : runs)
        countAcceptedLjRun(run.Data.Info.FileNo, run.Data.Info.OperateDate, 1);
}

void SingletonManager::releaseLjRuns(const QList<SpooledQcRun> &runs)
{
    QMutexLocker locker(&m_queueLock);
    for (const SpooledQcRun &run : runs)
        countAcceptedLjRun(run.Data.Info.FileNo, run.Data.Info.OperateDate, -1);
}

void SingletonManager::countAcceptedLjRun(int fileNo, const QDateTime &time, int change)
{
    if (change > 0) {
        m_acceptedLjRuns[fileNo][time] += change;
        return;
    }
    const auto file = m_acceptedLjRuns.find(fileNo);
    if (file == m_acceptedLjRuns.end())
        return;
    const auto accepted = file->find(time);
    if (accepted == file->end())
        return;
    accepted.value() += change;
    if (accepted.value() <= 0)
        file->erase(accepted);
    if (file->isEmpty())
        m_acceptedLjRuns.erase(file);
}

void SingletonManager::queueSample(const SpooledSample &sample)
{
    QMutexLocker locker(&m_queueLock);
    m_sampleQueue.append(sample);
    emit sig_dataUpdate(DATA_UPDATE_SAMPLES);
}

void SingletonManager::queueQcResult(const SpooledQcRun &run, bool isXb)
{
    QMutexLocker locker(&m_queueLock);
    m_qcQueue.append(QueuedQcRun {run, isXb});
    emit sig_dataUpdate(isXb ? DATA_UPDATE_QC_XB : DATA_UPDATE_QC_LJ);
}

QList<SampleData> SingletonManager::takeSampleQueue()
{
    QList<SampleData> taken;
    for (const SpooledSample &sample : takeSpooledSamples())
        taken.append(sample.Data);
    return taken;
}

QList<QcResultData> SingletonManager::takeQcQueue()
{
    QMutexLocker locker(&m_queueLock);
    QList<QueuedQcRun> queued;
    queued.swap(m_qcQueue);
    locker.unlock();
    QList<QcResultData> taken;
    taken.reserve(queued.size());
    for (const QueuedQcRun &run : qAsConst(queued))
        taken.append(run.Run.Data);
    return taken;
}

QList<QcResultData> SingletonManager::takeQcQueue(bool isXb)
{
    QList<QcResultData> taken;
    for (const SpooledQcRun &run : takeSpooledQcRuns(isXb))
        taken.append(run.Data);
    return taken;
}

void SingletonManager::requeueSamples(const QList<SampleData> &samples)
{
    QList<SpooledSample> front;
    for (const SampleData &data : samples)
        front.append(SpooledSample {data, -1, {}});
    requeueSpooledSamples(front);
}

void SingletonManager::requeueQcResults(const QList<QcResultData> &runs, bool isXb)
{
    QList<SpooledQcRun> front;
    for (const QcResultData &run : runs)
        front.append(SpooledQcRun {run, -1, {}});
    requeueSpooledQcRuns(front, isXb);
}

QList<SpooledSample> SingletonManager::takeSpooledSamples()
{
    QMutexLocker locker(&m_queueLock);
    QList<SpooledSample> taken;
    taken.swap(m_sampleQueue);
    return taken;
}

QList<SpooledQcRun> SingletonManager::takeSpooledQcRuns(bool isXb)
{
    QMutexLocker locker(&m_queueLock);
    QList<SpooledQcRun> taken;
    QList<QueuedQcRun> kept;
    for (const QueuedQcRun &run : qAsConst(m_qcQueue)) {
        if (run.IsXb == isXb)
            taken.append(run.Run);
        else
            kept.append(run);
    }
    m_qcQueue.swap(kept);
    return taken;
}

void SingletonManager::requeueSpooledSamples(const QList<SpooledSample> &samples)
{
    QMutexLocker locker(&m_queueLock);
    m_sampleQueue = samples + m_sampleQueue;
}

void SingletonManager::requeueSpooledQcRuns(const QList<SpooledQcRun> &runs, bool isXb)
{
    QList<QueuedQcRun> front;
    front.reserve(runs.size());
    for (const SpooledQcRun &run : runs)
        front.append(QueuedQcRun {run, isXb});
    QMutexLocker locker(&m_queueLock);
    m_qcQueue = front + m_qcQueue;
}

int SingletonManager::queuedCount()
{
    QMutexLocker locker(&m_queueLock);
    return m_sampleQueue.size() + m_qcQueue.size();
}

bool SingletonManager::saveScatterData(SampleResultData &result)
{
    if (!result.DiffDataFileName.isEmpty())
        return true;
    result.DiffDataFileName = newScatterFileName();
    return writeScatterData(result);
}

QString SingletonManager::newScatterFileName()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

bool SingletonManager::writeScatterData(const SampleResultData &result)
{
    return writeScatterFile(result, false);
}

bool SingletonManager::restoreScatterData(const SampleResultData &result, bool &rewritten)
{
    rewritten = false;
    if (result.DiffDataFileName.isEmpty())
        return false;
    // Read in text mode, as written: the text compares alike on every platform.
    QFile file(scatterDataFolder() + result.DiffDataFileName);
    if (file.open(QIODevice::ReadOnly | QIODevice::Text) && file.readAll() == scatterDataText(result))
        return true;
    file.close();
    rewritten = writeScatterFile(result, true);
    return rewritten;
}

bool SingletonManager::syncWrittenScatterData(QString &error)
{
    // More than one thread may sync (the spool's worker, a quit): a call
    // returns only once the files an earlier call took are synced too.
    QMutexLocker syncing(&scatterSyncLock);
    QStringList paths;
    {
        QMutexLocker locker(&unsyncedScatterLock);
        paths.swap(unsyncedScatter);
    }
    if (paths.isEmpty() || syncFilesInFolder(paths, scatterDataFolder(), error))
        return true;
    QMutexLocker locker(&unsyncedScatterLock);
    unsyncedScatter = paths + unsyncedScatter;
    return false;
}

QStringList SingletonManager::unsyncedScatterDataForTests()
{
    QMutexLocker locker(&unsyncedScatterLock);
    return unsyncedScatter;
}

void SingletonManager::loadScatterData(const QString &fileName, SampleResultData &result)
{
    QString text;
    if (!readTextFile(scatterDataFolder() + fileName, text))
        return;
    parseScatterData(text, result);
}

bool SingletonManager::readTextFile(const QString &path, QString &text)
{
    text.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text) && !file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qWarning() << "Failed to open the file." << path;
        return false;
    }
    text = QString::fromUtf8(file.readAll());
    file.close();
    return true;
}

bool SingletonManager::writeTextFile(const QString &path, const QString &text)
{
    QString error;
    if (writeFileBytes(path, text.toUtf8(), error))
        return true;
    qWarning().noquote() << error;
    return false;
}
