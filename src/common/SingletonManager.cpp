#include "common/SingletonManager.h"

#include "common/ProgramDir.h"
#include "common/SettingInterface.h"
#include "common/ValueSets.h"
#include "database/Manager_DataBase.h"
#include "lis/LisMonitor.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QStringList>
#include <QUuid>

#include <algorithm>
#include <cmath>

namespace {
SingletonManager *hubInstance = nullptr;

// The folder of the scatter-data files, with its trailing slash.
QString scatterDataFolder()
{
    return programPath(QStringLiteral("/data/"));
}

// A coordinate as written into a scatter-data file: the double truncated
// toward zero. Values no integer can hold are written as 0, which is also
// what reading makes of a part that is no number.
QString coordinateText(double value)
{
    if (!std::isfinite(value) || std::fabs(value) >= 9.0e18)
        return QStringLiteral("0");
    return QString::number(static_cast<qint64>(value));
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
// all four vectors, a BASO point both of its two.
QString scatterDataText(const SampleResultData &result)
{
    const int diffCount
        = std::min({result.DiffX.size(), result.DiffY.size(), result.DiffZ.size(), result.DiffType.size()});
    const int basoCount = std::min(result.BasoX.size(), result.BasoY.size());

    QStringList diff;
    QStringList types;
    diff.reserve(diffCount * 3);
    types.reserve(diffCount);
    for (int i = 0; i < diffCount; ++i) {
        diff << coordinateText(result.DiffX.at(i)) << coordinateText(result.DiffY.at(i))
             << coordinateText(result.DiffZ.at(i));
        types << coordinateText(result.DiffType.at(i));
    }
    QStringList baso;
    baso.reserve(basoCount * 2);
    for (int i = 0; i < basoCount; ++i)
        baso << coordinateText(result.BasoX.at(i)) << coordinateText(result.BasoY.at(i));

    const QString comma = QStringLiteral(",");
    return diff.join(comma) + QLatin1Char('\n') + baso.join(comma) + QLatin1Char('\n') + types.join(comma)
        + QLatin1Char('\n');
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
    // The order-query sample, the lock and the empty queues exist already as
    // members; the owned objects follow in this order.
    m_database = new Manager_DataBase(this);
    // Loaded later by main, once the databases are open.
    m_settings = new SettingInterface(this);
    // The LIS monitor starts its threads and listens at once.
    m_lisMonitor = new LisMonitor(this);
    connect(m_lisMonitor, &LisMonitor::sig_connectStateUpdate, this, &SingletonManager::sig_connectStateUpdate);
    // The print manager comes last.
}

SingletonManager::~SingletonManager()
{
    // The LIS threads use the database manager and the settings object:
    // they end first.
    delete m_lisMonitor;
}

SampleInfo SingletonManager::orderSampleInfo() const
{
    return m_orderSampleInfo;
}

void SingletonManager::setOrderSampleInfo(const SampleInfo &info)
{
    m_orderSampleInfo = info;
}

bool SingletonManager::deviceFits(int deviceCode) const
{
    const int deviceType = m_settings->deviceType();
    if (deviceCode == 3)
        return deviceType == DEVICE_MODEL_RV27;
    if (deviceCode == 5)
        return deviceType == DEVICE_MODEL_RV64Z;
    return true;
}

void SingletonManager::enqueueSample(const SampleData &data)
{
    QMutexLocker locker(&m_queueLock);
    if (!deviceFits(data.Result.Para.DeviceType)) {
        emit sig_sendErrorMsg();
        return;
    }
    m_sampleQueue.append(data);
    emit sig_dataUpdate(DATA_UPDATE_SAMPLES);
}

void SingletonManager::enqueueQcResult(const QcResultData &data, bool isXb)
{
    QMutexLocker locker(&m_queueLock);
    if (!deviceFits(data.Result.Para.DeviceType)) {
        emit sig_sendErrorMsg();
        return;
    }
    m_qcQueue.append(data);
    emit sig_dataUpdate(isXb ? DATA_UPDATE_QC_XB : DATA_UPDATE_QC_LJ);
}

QList<SampleData> SingletonManager::takeSampleQueue()
{
    QMutexLocker locker(&m_queueLock);
    QList<SampleData> taken;
    taken.swap(m_sampleQueue);
    return taken;
}

QList<QcResultData> SingletonManager::takeQcQueue()
{
    QMutexLocker locker(&m_queueLock);
    QList<QcResultData> taken;
    taken.swap(m_qcQueue);
    return taken;
}

bool SingletonManager::saveScatterData(SampleResultData &result)
{
    if (!result.DiffDataFileName.isEmpty())
        return true;
    const QString text = scatterDataText(result);
    result.DiffDataFileName = QUuid::createUuid().toString(QUuid::WithoutBraces);
    return writeTextFile(scatterDataFolder() + result.DiffDataFileName, text);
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
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir(folder).exists() && !QDir().mkdir(folder)) {
        qWarning() << "Failed to mkdir dir." << folder;
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
        qWarning() << "Failed to open the file." << path;
        return false;
    }
    // A short write or a failed flush would leave a result without its
    // points while reporting it stored.
    const QByteArray bytes = text.toUtf8();
    const bool written = file.write(bytes) == bytes.size() && file.flush();
    file.close();
    if (!written)
        qWarning() << "Failed to write the file." << path << file.errorString();
    return written;
}
