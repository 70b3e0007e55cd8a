#include "common/CommonFunctions.h"

#include "common/ParaIndex.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLatin1String>
#include <QLayout>
#include <QLineEdit>
#include <QMutex>
#include <QMutexLocker>
#include <QRegExp>
#include <QRegExpValidator>
#include <QVariant>
#include <QWidget>
#include <QtEndian>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Texts of the small value sets; all translated in the "QObject" context.
const char *const kWholeBlood = QT_TRANSLATE_NOOP("QObject", "Whole Blood");
const char *const kPreDiluted = QT_TRANSLATE_NOOP("QObject", "Pre-Diluted");
const char *const kMale = QT_TRANSLATE_NOOP("QObject", "Male");
const char *const kFemale = QT_TRANSLATE_NOOP("QObject", "Female");
const char *const kYears = QT_TRANSLATE_NOOP("QObject", "Years");
const char *const kMonths = QT_TRANSLATE_NOOP("QObject", "Months");
const char *const kDays = QT_TRANSLATE_NOOP("QObject", "Days");
const char *const kHours = QT_TRANSLATE_NOOP("QObject", "Hours");
const char *const kLow = QT_TRANSLATE_NOOP("QObject", "Low");
const char *const kMid = QT_TRANSLATE_NOOP("QObject", "Mid");
const char *const kHigh = QT_TRANSLATE_NOOP("QObject", "High");

QString trObject(const char *source)
{
    return QCoreApplication::translate("QObject", source);
}

constexpr int kHoursPerYear = 8760;
constexpr int kHoursPerMonth = 720;
constexpr int kHoursPerDay = 24;

int hourFactor(int ageUnit)
{
    switch (ageUnit) {
    case 0:
        return kHoursPerYear;
    case 1:
        return kHoursPerMonth;
    case 2:
        return kHoursPerDay;
    default:
        return 1;
    }
}

int clampToInt(qint64 value)
{
    return static_cast<int>(qBound<qint64>(std::numeric_limits<int>::min(), value, std::numeric_limits<int>::max()));
}

// Observation names sent with a value type other than "NM".
const char *const kIsNames[] = {
    "Take Mode",
    "Blood Mode",
    "Test Mode",
    "Ref Group",
    "Qc Level",
    "Recheck flag",
    "RBC Histogram. Left Line Adjusted",
    "RBC Histogram. Right Line Adjusted",
    "PLT Histogram. Left Line Adjusted",
    "PLT Histogram. Right Line Adjusted",
    "WBC Abnormal",
    "Imm Granulocytes?",
    "Atypical Lymphs?",
    "RBC Abnormal distribution",
    "Anemia",
    "HGB Interfere",
    "PLT Abnormal Distribution",
    "Multiple alerts",
    "Lym left region alert",
    "Mid gran region alert",
    "Gran right region alert",
    "Plt rbc boundary blur",
    "Micro plt over aboundce",
    "Macro plt over aboundce",
};

const char *const kEdNames[] = {
    "WBC Histogram Binary",
    "WBC Histogram BMP",
    "RBC Histogram Binary",
    "PLT Histogram Binary",
    "WBC DIFF Scattergram. BMP",
    "WBC DIFF Scattergram. BIN",
    "WBC DIFF Scattergram. BIN type data",
};

template<size_t N> bool isOneOf(const QString &name, const char *const (&names)[N])
{
    for (const char *candidate : names) {
        if (name == QLatin1String(candidate))
            return true;
    }
    return false;
}

// Brings the image to a 32-bit layout with unpremultiplied colours, so that
// every pixel can be compared by its red, green and blue values, then replaces
// each pixel by what recolour returns for it.
template<typename Recolour> void recolourPixels(QImage &image, Recolour recolour)
{
    if (image.isNull())
        return;
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32)
        image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = recolour(line[x]);
    }
}

bool hasRgb(QRgb pixel, int red, int green, int blue)
{
    return qRed(pixel) == red && qGreen(pixel) == green && qBlue(pixel) == blue;
}

} // namespace

unsigned bitOperate(unsigned value, int bit, int operation)
{
    const unsigned shift = static_cast<unsigned>(bit) % 32u;
    switch (operation) {
    case 0:
        return (value >> shift) & 1u;
    case 1:
        return value | (1u << shift);
    case 2:
        return value & ~(1u << shift);
    default:
        return 0;
    }
}

QString sampleModeText(int bloodMode, int testMode)
{
    QString text = bloodModeText(bloodMode);
    if (testMode == 0)
        text += QLatin1String("-CBC");
    else if (testMode == 1)
        text += QLatin1String("-CBC+DIFF");
    return text;
}

int bloodModeFromText(const QString &text)
{
    if (text.contains(trObject(kWholeBlood)))
        return 0;
    if (text.contains(trObject(kPreDiluted)))
        return 1;
    return -1;
}

int testModeFromText(const QString &text)
{
    if (text.contains(QLatin1String("DIFF")))
        return 1;
    if (text.contains(QLatin1String("CBC")))
        return 0;
    return -1;
}

QString bloodModeText(int bloodMode)
{
    switch (bloodMode) {
    case 0:
        return trObject(kWholeBlood);
    case 1:
        return trObject(kPreDiluted);
    default:
        return QString();
    }
}

QString genderText(int gender)
{
    switch (gender) {
    case 0:
        return trObject(kMale);
    case 1:
        return trObject(kFemale);
    default:
        return QString();
    }
}

QString ageUnitText(int ageUnit)
{
    switch (ageUnit) {
    case 1:
        return trObject(kMonths);
    case 2:
        return trObject(kDays);
    case 3:
        return trObject(kHours);
    default:
        return trObject(kYears);
    }
}

QString qcLevelText(int level)
{
    switch (level) {
    case 0:
        return trObject(kLow);
    case 1:
        return trObject(kMid);
    default:
        return trObject(kHigh);
    }
}

QString parameterKeyName(int paraIndex)
{
    if (paraIndex < 0 || paraIndex >= STANDARD_PARA_COUNT)
        return QString();
    const ParaIndexEntry *entry = paraIndexEntry(paraIndex);
    if (!entry || !entry->keyName)
        return QString();
    return trObject(entry->keyName);
}

bool hasText(const QString &text)
{
    return !text.isEmpty() && text.at(0) != QChar(0);
}

int ageToHours(int age, int ageUnit)
{
    return clampToInt(static_cast<qint64>(age) * hourFactor(ageUnit));
}

int hoursToAge(int hours, int ageUnit)
{
    return hours / hourFactor(ageUnit);
}

int daysSince1900(const QDate &date)
{
    if (!date.isValid())
        return 0;
    return clampToInt(QDate(1900, 1, 1).daysTo(date));
}

QDate dateFromDays1900(int days)
{
    return QDate(1900, 1, 1).addDays(days);
}

double calcMean(const QList<double> &values)
{
    if (values.isEmpty())
        return 0.0;
    double sum = 0.0;
    for (double value : values)
        sum += value;
    return sum / values.size();
}

double calcSD(const QList<double> &values, double mean)
{
    if (values.size() < 2)
        return 0.0;
    double sum = 0.0;
    for (double value : values)
        sum += (value - mean) * (value - mean);
    return std::sqrt(sum / (values.size() - 1));
}

double calcCV(double mean, double sd)
{
    if (std::fabs(mean) <= 1e-12 || std::fabs(sd) <= 1e-12)
        return 0.0;
    return sd / mean;
}

QString inputRegExpPattern(int kind)
{
    switch (kind) {
    case 0:
    case 1:
        return QStringLiteral(".{1,20}");
    case 2:
        return QStringLiteral(".{0,20}");
    case 3:
        return QStringLiteral("0|[1-9][0-9]{0,2}");
    case 4:
    case 6:
    case 7:
        return QStringLiteral(".{0,10}");
    case 5:
        return QStringLiteral(".{1,10}");
    default:
        return QString();
    }
}

void setLineEditRegExp(QLineEdit *lineEdit, const QString &pattern)
{
    if (!lineEdit)
        return;
    // The patterns (the unit catalogue's among them) are written in QRegExp
    // syntax, where "{,2}" means "{0,2}"; read as Perl syntax it is literal
    // text. The validator matches the whole text and dies with its line edit.
    lineEdit->setValidator(new QRegExpValidator(QRegExp(pattern), lineEdit));
}

QString hl7ValueType(const QString &name)
{
    if (isOneOf(name, kIsNames))
        return QStringLiteral("IS");
    if (name == QLatin1String("Remark"))
        return QStringLiteral("ST");
    if (isOneOf(name, kEdNames))
        return QStringLiteral("ED");
    return QStringLiteral("NM");
}

void chopTrailing(const QString &suffix, QString &text)
{
    // Every text ends with the empty suffix; chopping on it would eat the text.
    if (suffix.isEmpty())
        return;
    while (!text.isEmpty() && text.endsWith(suffix))
        text.chop(1);
}

QByteArray doubleVectorToBase64Bytes(const QVector<double> &values)
{
    static_assert(sizeof(double) == sizeof(quint64), "doubles are 64-bit IEEE 754");
    QByteArray raw(values.size() * static_cast<int>(sizeof(quint64)), Qt::Uninitialized);
    for (int i = 0; i < values.size(); ++i) {
        quint64 bits;
        std::memcpy(&bits, &values.at(i), sizeof bits);
        qToLittleEndian<quint64>(bits, raw.data() + i * sizeof bits);
    }
    return raw.toBase64();
}

QString doubleVectorToBase64(const QVector<double> &values)
{
    return QString::fromLatin1(doubleVectorToBase64Bytes(values));
}

QByteArray intVectorToBase64Bytes(const QVector<int> &values)
{
    QByteArray raw(values.size() * static_cast<int>(sizeof(qint32)), Qt::Uninitialized);
    for (int i = 0; i < values.size(); ++i)
        qToLittleEndian<qint32>(values.at(i), raw.data() + i * sizeof(qint32));
    return raw.toBase64();
}

QString intVectorToBase64(const QVector<int> &values)
{
    return QString::fromLatin1(intVectorToBase64Bytes(values));
}

QString imageToBase64(const QImage &image)
{
    if (image.isNull())
        return QString();
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        return QString();
    return QString::fromLatin1(png.toBase64());
}

QImage imageFromBase64(const QString &text)
{
    const QByteArray data = QByteArray::fromBase64(text.toUtf8());
    if (data.isEmpty())
        return QImage();
    return QImage::fromData(data);
}

QVector<ScatterPoint> makeScatterPoints(
    const QVector<double> &x, const QVector<double> &y, const QVector<double> &z, const QVector<double> &classes)
{
    const int count = std::min({x.size(), y.size(), z.size(), classes.size()});
    QVector<ScatterPoint> points;
    points.reserve(count);
    for (int i = 0; i < count; ++i) {
        points.append(ScatterPoint(static_cast<float>(x.at(i)), static_cast<float>(y.at(i)),
            static_cast<float>(z.at(i)), static_cast<float>(classes.at(i))));
    }
    return points;
}

void whitenBackground(QImage &image)
{
    recolourPixels(image, [](QRgb pixel) {
        if (hasRgb(pixel, 0, 0, 0) || hasRgb(pixel, 5, 5, 8))
            return qRgb(255, 255, 255);
        return pixel;
    });
}

void toBlackOnWhite(QImage &image)
{
    recolourPixels(image, [](QRgb pixel) {
        if (hasRgb(pixel, 0, 0, 0) || hasRgb(pixel, 28, 32, 43))
            return qRgb(255, 255, 255);
        return qRgb(0, 0, 0);
    });
}

void fillNavigateGeometry(QWidget *strip, NavigateGeometryInfo &info)
{
    if (!strip)
        return;
    if (const QLayout *layout = strip->layout()) {
        const QMargins margins = layout->contentsMargins();
        info.Top = margins.top();
        info.Left = margins.left();
        info.Right = margins.right();
        info.Bottom = margins.bottom();
        info.Spacing = layout->spacing();
    }

    // The mode is read as a property so that this helper needs no widget
    // class of the shell.
    const QVariant modeProperty = strip->property("mode");
    if (!modeProperty.isValid())
        return;
    switch (modeProperty.toInt()) {
    case 0:
        info.ItemWidth = 80;
        info.ItemHeight = 64;
        break;
    case 1:
        info.ItemWidth = 200;
        info.ItemHeight = 50;
        break;
    default:
        return;
    }
    info.Inset = 8;
    info.Radius = info.Bottom + 8;
}

namespace {
// The day's log file, kept open between entries: opening and closing it and
// reading the local time for every entry took a quarter of a busy link
// thread. The link threads log concurrently; one lock for the whole process
// keeps each entry in one piece and the entries of a file in time order.
class DailyLogFile
{
public:
    // Entries up to this size are written in one piece.
    static constexpr int kWholeEntryBytes = 64 * 1024;

    QMutex mutex;

    // The stamp and file name of the current second, read from the local
    // clock only when the second changes.
    void stampNow(QByteArray &stamp, QString &name)
    {
        const qint64 second = QDateTime::currentMSecsSinceEpoch() / 1000;
        if (second != m_second) {
            const QDateTime now = QDateTime::fromSecsSinceEpoch(second, Qt::LocalTime);
            m_stamp = now.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toUtf8();
            m_name = now.toString(QStringLiteral("yyyyMMdd"));
            m_second = second;
        }
        stamp = m_stamp;
        name = m_name;
    }

    bool append(const QString &folder, const QString &name, const QByteArray &stamp, const QByteArray &bytes)
    {
        // Another day, another folder, a failed write before, or a file that
        // was moved away: the entry goes to a file opened anew.
        const QString path = folder + QLatin1Char('/') + name;
        if (!m_file.isOpen() || path != m_file.fileName() || !QFileInfo::exists(path)) {
            m_file.close();
            if (!QDir(folder).exists())
                QDir().mkpath(folder);
            m_file.setFileName(path);
            // Unbuffered: each entry reaches the system as it is written, so
            // nothing is lost when the program ends.
            if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
                return false;
        }
        bool written = false;
        if (bytes.size() <= kWholeEntryBytes) {
            QByteArray entry;
            entry.reserve(stamp.size() + bytes.size() + 2);
            entry += stamp;
            entry += '\r';
            entry += bytes;
            entry += '\r';
            written = m_file.write(entry) == entry.size();
        } else {
            // A large entry is written from the caller's bytes: a copy of it
            // would be a large block of the heap (they may live in pages of
            // their own).
            written = m_file.write(stamp + '\r') == stamp.size() + 1 && m_file.write(bytes) == bytes.size()
                && m_file.write("\r", 1) == 1;
        }
        if (written)
            return true;
        m_file.close();
        return false;
    }

private:
    QFile m_file;
    qint64 m_second = std::numeric_limits<qint64>::min();
    QByteArray m_stamp;
    QString m_name;
};

DailyLogFile &dailyLogFile()
{
    static DailyLogFile file;
    return file;
}
} // namespace

bool appendDailyLog(const QString &folder, const QByteArray &bytes)
{
    DailyLogFile &log = dailyLogFile();
    QMutexLocker locker(&log.mutex);
    // One clock reading names the file and stamps the entry, so an entry
    // written at midnight cannot land in the other day's file.
    QByteArray stamp;
    QString name;
    log.stampNow(stamp, name);
    return log.append(folder, name, stamp, bytes);
}

bool appendDailyLog(const QString &folder, const QByteArray &bytes, const QDateTime &at)
{
    DailyLogFile &log = dailyLogFile();
    QMutexLocker locker(&log.mutex);
    return log.append(folder, at.toString(QStringLiteral("yyyyMMdd")),
        at.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toUtf8(), bytes);
}

void returnFreedMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}
