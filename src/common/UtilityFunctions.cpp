/*
 * Turns images into text and back, computes simple statistics, moves bytes to and from disk,
 * analyses curves, counts points and queries the running system. Nothing is kept between calls.
 * The curve functions build on each other: findCurvePeaks locates the main peak itself, then
 * passes slices of the curve to highestPoint and lowestWindow5 and adds each slice's offset to the
 * index it gets back. Those two leave their outputs untouched when they find nothing, so a caller
 * has to preset the index to -1 to recognise that case.
 */
#include "common/UtilityFunctions.h"

#include "common/CommonFunctions.h"

#include <QDataStream>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QSysInfo>
#include <QUuid>
#include <QtConcurrent>
#include <cmath>
#include <limits>
#include <numeric>

QString uuidText()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QString imageToStreamBase64(const QImage &image)
{
    // No stream version is set here or in imageFromStreamBase64, so both use Qt's default;
    // changing one side alone could make stored text unreadable.
    QByteArray data;
    QDataStream stream(&data, QIODevice::WriteOnly);
    stream << image;
    return QString::fromLatin1(data.toBase64());
}

QImage imageFromStreamBase64(const QString &text)
{
    const QByteArray data = QByteArray::fromBase64(text.toLocal8Bit());
    QDataStream stream(data);
    QImage image;
    stream >> image;
    // Reading past the end of the data, as with empty text, sets the status, so a failed read
    // gives a null image.
    if (stream.status() != QDataStream::Ok)
        return QImage();
    return image;
}

double vectorMean(const QVector<double> &values)
{
    return calcMean(values.toList());
}

double vectorPopulationSD(const QVector<double> &values, double mean)
{
    if (values.size() < 2)
        return 0.0;
    // The caller supplies the mean, and the divisor is n rather than n - 1: for 2, 4, 6 with mean
    // 4 the squares sum to 8, and sqrt(8 / 3) is about 1.63.
    const double squares = std::accumulate(values.cbegin(), values.cend(), 0.0,
        [mean](double sum, double value) { return sum + (value - mean) * (value - mean); });
    return std::sqrt(squares / values.size());
}

double percentRatio(double a, double b)
{
    // The first argument is the divisor: a = 50 and b = 20 give 40. The tolerance also keeps a
    // near-zero divisor from producing a huge result.
    if (std::fabs(a) <= 1e-12 || std::fabs(b) <= 1e-12)
        return 0.0;
    return b / a * 100.0;
}

float pointDistance(const QVector2D &a, const QVector2D &b)
{
    return std::sqrt(pointDistanceSquared(a, b));
}

float pointDistanceSquared(const QVector2D &a, const QVector2D &b)
{
    const float dx = a.x() - b.x();
    const float dy = a.y() - b.y();
    return dx * dx + dy * dy;
}

int hexToInt(const QByteArray &text)
{
    bool ok = false;
    // "1F" gives 31. A number too large for int, such as "FFFFFFFF", clears ok and so also gives
    // -1.
    const int value = text.toInt(&ok, 16);
    return ok ? value : -1;
}

bool copyFileIntoDir(const QString &sourceFile, const QString &folder)
{
    if (sourceFile == folder)
        return true;
    if (!QFile::exists(sourceFile)) {
        qDebug() << "File does not exist" << sourceFile;
        return false;
    }
    QDir dir(folder);
    if (!dir.exists() && !QDir().mkdir(folder)) {
        qDebug() << "Failed to mkdir" << folder;
        return false;
    }
    // The name is what follows the last forward slash: "/data/a.db" copied into "/mnt/usb" becomes
    // "/mnt/usb/a.db".
    const QString destination = folder + QLatin1Char('/') + sourceFile.section(QLatin1Char('/'), -1);
    if (!QFile::copy(sourceFile, destination)) {
        qDebug() << "Failed to copy file" << sourceFile << destination;
        return false;
    }
    return true;
}

bool readFileBytes(const QString &path, QByteArray &bytes)
{
    bytes.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        file.setFileName(path);
        if (!file.open(QIODevice::ReadOnly)) {
            qDebug() << "Failed to open the file." << path;
            return false;
        }
    }
    bytes = file.readAll();
    return true;
}

bool writeFileBytes(const QString &path, const QByteArray &bytes)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir(folder).exists() && !QDir().mkdir(folder)) {
        qDebug() << "Failed to mkdir dir." << folder;
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qDebug() << "Failed to open the file." << path;
        return false;
    }
    return file.write(bytes) == bytes.size();
}

bool commitSaveFile(QSaveFile &file)
{
    if (!file.isOpen())
        return false;
    if (file.error() != QFileDevice::NoError || !file.flush()) {
        // Logged before cancelWriting(), which sets an error of its own and would hide the real
        // cause.
        qDebug() << "Failed to write the file." << file.fileName() << file.errorString();
        file.cancelWriting();
        file.commit(); // removes the temporary file
        return false;
    }
    if (!file.commit()) {
        qDebug() << "Failed to save the file." << file.fileName() << file.errorString();
        return false;
    }
    return true;
}

void highestPoint(const QList<double> &values, int &index, double &value)
{
    double highest = 0.0;
    // Scanning backwards with a strict comparison is what makes the later of equal values win: 3,
    // 7, 7, 2 gives index 2.
    for (int i = values.size() - 1; i >= 0; --i) {
        if (values.at(i) > highest) {
            highest = values.at(i);
            index = i;
            value = highest;
        }
    }
}

void lowestWindow5(const QList<double> &values, int &index, double &value)
{
    double lowest = std::numeric_limits<int>::max();
    // A centre needs two neighbours on each side. For 9, 4, 3, 2, 5, 8, 9 the sums at centres 4, 3
    // and 2 are 27, 22 and 23, so index is 3 and value is 2, the centre's own value and not an
    // average.
    for (int centre = values.size() - 3; centre >= 2; --centre) {
        double sum = 0.0;
        for (int i = centre - 2; i <= centre + 2; ++i)
            sum += values.at(i);
        if (sum < lowest) {
            lowest = sum;
            index = centre;
            value = values.at(centre);
        }
    }
}

// Example: 0, 2, 10, 4, 1, 1, 3, 6, 2 has its main peak 10 at index 2, so half is 5. The right
// walk stops at index 3, and the search from index 4 finds 6 at index 7. The slice from 2 to 7 has
// its lowest window at slice index 3, which makes the valley index 5.
CurvePeaks findCurvePeaks(const QList<double> &curve)
{
    CurvePeaks peaks;
    if (curve.size() < 5)
        return peaks;

    int first = -1;
    double height = 0.0;
    for (int i = 0; i < curve.size(); ++i) {
        if (curve.at(i) > height) {
            height = curve.at(i);
            first = i;
        }
    }
    if (first < 0)
        return peaks;

    // Beyond the point where the curve falls below half the peak, on each side.
    const double half = height / 2.0;
    int secondIndex = -1;
    double secondHeight = 0.0;
    int left = first - 1;
    while (left >= 0 && curve.at(left) >= half)
        --left;
    // The point where the walk stopped is itself left out of the search, here and on the right, so
    // at least one more point must lie beyond it.
    if (left > 0)
        highestPoint(curve.mid(0, left), secondIndex, secondHeight);
    int right = first + 1;
    while (right < curve.size() && curve.at(right) >= half)
        ++right;
    if (right + 1 < curve.size()) {
        int index = -1;
        double value = 0.0;
        highestPoint(curve.mid(right + 1), index, value);
        // The index is relative to the slice, hence the offset below. On equal heights the left
        // candidate stays.
        if (index >= 0 && value > secondHeight) {
            secondIndex = right + 1 + index;
            secondHeight = value;
        }
    }

    peaks.FirstIndex = first;
    peaks.FirstHeight = height;
    if (secondIndex < 0)
        return peaks;
    peaks.SecondIndex = secondIndex;
    peaks.SecondHeight = secondHeight;
    // Index and height must be swapped together, and before the valley search, whose slice starts
    // at FirstIndex and needs a positive length.
    if (peaks.SecondIndex < peaks.FirstIndex) {
        std::swap(peaks.FirstIndex, peaks.SecondIndex);
        std::swap(peaks.FirstHeight, peaks.SecondHeight);
    }
    int valley = -1;
    double valleyValue = 0.0;
    lowestWindow5(curve.mid(peaks.FirstIndex, peaks.SecondIndex - peaks.FirstIndex + 1), valley, valleyValue);
    // Peaks so close that the slice holds fewer than five points have no window, and ValleyIndex
    // stays -1.
    if (valley >= 0)
        peaks.ValleyIndex = peaks.FirstIndex + valley;
    return peaks;
}

namespace {

using PointCounts = QMap<QPair<int, int>, int>;
using CountedPoint = QPair<QPair<int, int>, int>;

CountedPoint countOnce(const QPair<int, int> &point)
{
    return qMakePair(point, 1);
}

void addCount(PointCounts &counts, const CountedPoint &one)
{
    // A point not yet in the map starts at 0. No lock is needed, because QtConcurrent lets only
    // one thread at a time run the reduce function.
    counts[one.first] += one.second;
}

} // namespace

QMap<QPair<int, int>, int> countPoints(const QVector<QPair<int, int>> &points)
{
    // Each point is mapped to a count of 1 and the counts are summed: (1,2), (3,4), (1,2) gives 2
    // for (1,2) and 1 for (3,4). The order of the additions does not matter.
    return QtConcurrent::blockingMappedReduced<PointCounts>(points, countOnce, addCount);
}

bool isUsbMounted()
{
    QFile mounts(QStringLiteral("/proc/mounts"));
    if (!mounts.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qDebug() << "/proc/mounts open failed!";
        return false;
    }
    // /proc files report no size: read line by line until the end.
    const QList<QByteArray> lines = mounts.readAll().split('\n');
    for (const QByteArray &line : lines) {
        const QList<QByteArray> fields = line.split(' ');
        // The second field is the mount point and must match exactly, so "/mnt/usb1" does not
        // count. The size check covers the empty piece after the last newline.
        if (fields.size() > 1 && fields.at(1) == "/mnt/usb")
            return true;
    }
    qDebug() << "/proc/mounts file data error!";
    return false;
}

QString reportAnalyzerMemory()
{
    if (QSysInfo::productType() == QLatin1String("windows"))
        return QStringLiteral("0");
    QProcess ps;
    ps.start(QStringLiteral("ps"), {QStringLiteral("-eo"), QStringLiteral("pid,comm,rsz,vsz")});
    // Blocks the calling thread until ps ends, for at most 30 seconds.
    ps.waitForFinished(30000);
    const QStringList lines = QString::fromLocal8Bit(ps.readAllStandardOutput()).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        // ps pads its columns with spaces; simplified() reduces each run to one, so that field 1
        // is the command name.
        const QStringList fields = line.simplified().split(QLatin1Char(' '));
        if (fields.size() > 1 && fields.at(1) == QLatin1String("RV64"))
            qDebug().noquote() << QStringLiteral("当前进程内存占用:") + line;
    }
    return QStringLiteral("0");
}
