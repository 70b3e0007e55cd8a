/*
 * Keeps the program's settings as texts in INI files found through programPath(), and converts
 * them to numbers, switches, ports, colours and lists on the way in and out. A group read opens
 * one FileReader, takes each key from it with a default, and fills a plain struct; a single-key
 * read opens a FileReader for just that key. Writes turn their value into text and end in
 * SettingFile::writeValue(), which opens the file, syncs it and reports whether the value arrived.
 * Group writes chain such single writes with &&, so they are not one atomic step. No setting is
 * held here between calls, so a reader sees what earlier writes stored.
 */
#include "common/SettingFile.h"

#include "common/ProgramDir.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QSettings>
#include <QVariant>

namespace {

// Conversions of stored texts. A text that is no number reads as 0, and so
// does the empty default.
int toInt(const QString &text)
{
    // The base is fixed at 10, so "010" reads as 10 and not as octal. "0x10", "1.5" and a number
    // outside the int range are conversion failures and read as 0; the null first argument means
    // the caller is not told.
    return text.toInt(nullptr, 10);
}

// The settings file opened once for every key of one read: a group read
// parses the file once instead of once per key.
class FileReader
{
public:
    // QSettings reads the file on opening, and a missing file is no error: each key then yields
    // its default.
    FileReader() : m_file(programPath(QLatin1String(SettingFile::FileName)), QSettings::IniFormat) { }

    // The default stands in only for a key that is absent. A key that is present but empty gives
    // the empty text, so with "AckTimeout=" in the file integer() returns 0 and not the default of
    // 10.
    QString text(const char *key, const QString &defaultValue) const
    {
        // QSettings reads an unquoted INI value with commas, as a hand edit may leave it, as a
        // string list, and toString() of a list with several entries is empty. Values stored
        // through setValue() are quoted where needed and come back whole.
        return m_file.value(QLatin1String(key), defaultValue).toString();
    }
    // The default passes through the same conversion as a stored text, which is why number
    // defaults are given as texts.
    int integer(const char *key, const QString &defaultValue) const { return toInt(text(key, defaultValue)); }
    // Goes by the number and not by words: "1" and "2" are true, while "true" and "yes" are no
    // numbers, read as 0 and so give false. writeBool() therefore stores "1" or "0".
    bool boolean(const char *key, const QString &defaultValue) const { return integer(key, defaultValue) != 0; }
    // Ports keep the low 16 bits of the stored number.
    quint16 port(const char *key, const QString &defaultValue) const
    {
        // The cast wraps and does not clamp: a stored 70000 becomes 70000 - 65536 = 4464, and -1
        // becomes 65535. A text that is no number gives port 0.
        return static_cast<quint16>(integer(key, defaultValue));
    }
    // A text that is no colour name gives an invalid colour.
    QColor color(const char *key, const QString &defaultValue) const
    {
        // Accepts the forms QColor knows, such as "#fff", "#333333" or a colour name. Callers that
        // need a usable colour have to check isValid().
        QColor color;
        color.setNamedColor(text(key, defaultValue));
        return color;
    }
    // Empty parts are kept, so "" is a list of one empty text.
    QStringList list(const char *key, const QString &defaultValue) const
    {
#if QT_VERSION >= QT_VERSION_CHECK(5, 14, 0)
        // Keeping empty parts preserves positions: "1__3" gives "1", "" and "3", so the third
        // entry stays third. Qt 5.14 moved the split flag into the Qt namespace, hence the two
        // spellings with the same result.
        return text(key, defaultValue).split(QLatin1Char('_'), Qt::KeepEmptyParts, Qt::CaseSensitive);
#else
        return text(key, defaultValue).split(QLatin1Char('_'), QString::KeepEmptyParts, Qt::CaseSensitive);
#endif
    }

private:
    // QSettings cannot be copied, so neither can FileReader; each read makes its own and drops it
    // at the end.
    QSettings m_file;
};

// Reads of one key.
QString readKey(const char *key, const QString &defaultValue)
{
    // The temporary reader lives until the end of the statement, and the text is returned by
    // value, so nothing refers to the closed file.
    return FileReader().text(key, defaultValue);
}

int readInt(const char *key, const QString &defaultValue)
{
    return FileReader().integer(key, defaultValue);
}

bool readBool(const char *key, const QString &defaultValue)
{
    return FileReader().boolean(key, defaultValue);
}

QStringList readList(const char *key, const QString &defaultValue)
{
    return FileReader().list(key, defaultValue);
}

bool writeKey(const char *key, const QString &value)
{
    // Each call opens and syncs the file anew, so a group write does this once per key.
    return SettingFile::writeValue(SettingFile::FileName, QLatin1String(key), value);
}

bool writeInt(const char *key, int value)
{
    return writeKey(key, QString::number(value, 10));
}

bool writeBool(const char *key, bool value)
{
    return writeKey(key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool writeColor(const char *key, const QColor &color)
{
    // name() gives "#rrggbb" without alpha, so a transparent colour loses its transparency. An
    // invalid colour is stored as "#000000" and reads back as valid black.
    return writeKey(key, color.name());
}

bool writeList(const char *key, const QStringList &list)
{
    // Entries are not escaped: one that contains "_" reads back as two. An empty list and a list
    // of one empty text are both stored as "", which list() reads as one empty text.
    return writeKey(key, list.join(QLatin1Char('_')));
}

QString loopbackAddress()
{
    // Gives the IPv4 loopback address as text, the default for both the host and the server
    // address.
    return QHostAddress(QHostAddress::LocalHost).toString();
}

// Whether the file, opened again, holds key = value. Asked after a write that
// QSettings reported with a format error: that status stays from reading a
// malformed (hand-edited) file even when the write went through.
bool holdsValue(const QString &path, const QString &key, const QString &value)
{
    QSettings check(path, QSettings::IniFormat);
    // contains() is needed for empty values: value() of a missing key is an invalid variant whose
    // text compares equal to "", so a lost write of "" would otherwise pass as stored.
    return check.status() == QSettings::NoError && check.contains(key) && check.value(key).toString() == value;
}

// The part before the slash is the INI section and the rest the key in it: HostIp under
// [LISSetting]. These spellings are the format of existing files; after a rename the stored value
// is no longer found and the default takes its place.
const char *const KeyLisHostIp = "LISSetting/HostIp";
const char *const KeyLisHostPort = "LISSetting/HostPort";
const char *const KeyLisServerIp = "LISSetting/ServerIP";
const char *const KeyLisServerPort = "LISSetting/ServerPort";
const char *const KeyLisAck = "LISSetting/Ack";
const char *const KeyLisAckTimeout = "LISSetting/AckTimeout";
const char *const KeyLisAutoCommunication = "LISSetting/AutoCommunication";
const char *const KeyLisTransmitAfterModified = "LISSetting/TransmitAfterModified";
const char *const KeyLisHistogramTransMethod = "LISSetting/HistogramTransMethod";
const char *const KeyLisScattergramTransMethod = "LISSetting/ScattergramTransMethod";
const char *const KeyLisHasEncodeSysId = "LISSetting/HasEncodeSysID";

const char *const KeyPrintPrinter = "PrintSetting/Printer";
const char *const KeyPrintPaperType = "PrintSetting/PaperType";
const char *const KeyPrintReportTitle = "PrintSetting/ReportTitle";
const char *const KeyPrintSubTitle = "PrintSetting/SubTitle";
const char *const KeyPrintEndnote = "PrintSetting/Endnote";
const char *const KeyPrintSampleReportTemplate = "PrintSetting/SampleReportTemplate";
const char *const KeyPrintQcReportTemplate = "PrintSetting/QcReportTemplate";
const char *const KeyPrintCopies = "PrintSetting/Copies";
const char *const KeyPrintAutoPrint = "PrintSetting/AutoPrint";
const char *const KeyPrintColorPrint = "PrintSetting/ColorPrint";
const char *const KeyPrintEditFlag = "PrintSetting/PrintEditFlag";
const char *const KeyPrintRefRange = "PrintSetting/PrintRefRange";
const char *const KeyPrintWarningFlag = "PrintSetting/PrintWarningFlag";
const char *const KeyPrintSuspectFlag = "PrintSetting/PrintSuspectFlag";
const char *const KeyPrintLanguage = "PrintSetting/Language";

const char *const KeyColorHighWarningText = "ColorSetting/HighWarningText";
const char *const KeyColorHighWarningBackground = "ColorSetting/HighWarningBackground";
const char *const KeyColorLowWarningText = "ColorSetting/LowWarningText";
const char *const KeyColorLowWarningBackground = "ColorSetting/LowWarningBackground";
const char *const KeyColorPrintedBackground = "ColorSetting/PrintedBackground";
const char *const KeyColorAuditedBackground = "ColorSetting/AuditedBackground";
const char *const KeyColorCommunicatedBackground = "ColorSetting/CommunicatedBackground";
const char *const KeyFlagShowResultEditFlag = "FlagSetting/ShowResultEditFlag";
const char *const KeyFlagLowWarningFlag = "FlagSetting/LowWarningFlag";
const char *const KeyFlagHighWarningFlag = "FlagSetting/HighWarningFlag";
const char *const KeyFlagShowFlagWarning = "FlagSetting/ShowFlagWarning";
const char *const KeyOtherGranToNeut = "OtherSetting/GranToNeut";
const char *const KeyNumberReviewPageShowNum = "NumberSetting/ReviewPageShowNum";
const char *const KeyDeviceType = "DeviceSetting/DeviceType";

const char *const KeyFlagWarningWbc = "FlagWarningEdit/wbc";
const char *const KeyFlagWarningRbc = "FlagWarningEdit/rbc";
const char *const KeyFlagWarningPlt = "FlagWarningEdit/plt";

const char *const KeyRefGroupPriorityMatchCustom = "RefGroupSetting/PriorityMatchCustom";
const char *const KeyDateFormat = "DateSetting/DateFormat";

const char *const KeyXbTargetList = "QcXbSetting/TargetList";
const char *const KeyXbLimitList = "QcXbSetting/LimitList";
const char *const KeyXbSamplesBatch = "QcXbSetting/QcXbSamplesBatch";
const char *const KeyXbOpenStatus = "QcXbSetting/XbOpenStatus";
const char *const KeyXbUpperList = "QcXbSetting/UpperList";
const char *const KeyXbLowerList = "QcXbSetting/LowerList";
const char *const KeyLjFileNo = "QcLjSetting/FileNo";

// These QString objects are constructed during static initialisation, so the functions that use
// them as defaults must not be called from a static initialiser of another source file, which may
// run earlier.
const QString EmptyText = QStringLiteral("");
const QString White = QStringLiteral("#fff");
const QString DarkGrey = QStringLiteral("#333333");

} // namespace

// Works on a file of the caller's choice, while the typed readers are tied to FileName. The
// default is returned only when the key is absent, not when it is empty.
QString SettingFile::readValue(const QString &fileName, const QString &key, const QString &defaultValue)
{
    QSettings settings(programPath(fileName), QSettings::IniFormat);
    return settings.value(key, defaultValue).toString();
}

// Returns true only once the value is in the file. On failure it tries to put the earlier state
// back, so a caller can go on with the old setting.
bool SettingFile::writeValue(const QString &fileName, const QString &key, const QString &value)
{
    const QString path = programPath(fileName);
    QSettings settings(path, QSettings::IniFormat);
    // Has to be taken before setValue(). It is an invalid variant when the key did not exist,
    // which tells the roll-back below whether to restore a value or remove the key.
    const QVariant previous = settings.value(key);
    settings.setValue(key, value);
    // setValue() changes only memory. Without this sync the write would wait for the destructor or
    // the event loop, and the status below would say nothing about it.
    settings.sync();
    if (settings.status() == QSettings::NoError)
        return true;
    // Only a format error gets this second look. An access error means the file could not be read
    // or written, so it goes straight to the roll-back.
    if (settings.status() == QSettings::FormatError && holdsValue(path, key, value))
        return true;
    // QSettings keeps a change it could not write in a process-wide cache and
    // retries it whenever the file is opened again: reads would show a value
    // that is not on disk, and it could land later although this call failed.
    // Putting the previous value back makes the cache agree with the file.
    if (previous.isValid())
        settings.setValue(key, previous);
    else
        settings.remove(key);
    // The status is not looked at again: the requested value was not stored, so the answer is
    // false however this sync ends.
    settings.sync();
    return false;
}

// Values are converted but not checked for range, so a zero or negative timeout in the file
// reaches the caller. The defaults apply key by key, so a file that holds only some of the keys
// works.
LisSettingInfo SettingFile::readLisSetting()
{
    const FileReader file;
    LisSettingInfo info;
    info.HostIp = file.text(KeyLisHostIp, loopbackAddress());
    info.HostPort = file.port(KeyLisHostPort, QStringLiteral("8080"));
    info.ServerIP = file.text(KeyLisServerIp, loopbackAddress());
    info.ServerPort = file.port(KeyLisServerPort, QStringLiteral("5100"));
    info.Ack = file.integer(KeyLisAck, EmptyText);
    info.AckTimeout = file.integer(KeyLisAckTimeout, QStringLiteral("10"));
    info.AutoCommunication = file.integer(KeyLisAutoCommunication, QStringLiteral("1"));
    info.TransmitAfterModified = file.integer(KeyLisTransmitAfterModified, EmptyText);
    info.HistogramTransMethod = file.integer(KeyLisHistogramTransMethod, EmptyText);
    info.ScattergramTransMethod = file.integer(KeyLisScattergramTransMethod, EmptyText);
    info.HasEncodeSysID = file.integer(KeyLisHasEncodeSysId, QStringLiteral("1"));
    return info;
}

// The && chain stops at the first key that fails. Keys before it keep their new values and keys
// after it their old ones: if AckTimeout fails, both addresses, both ports and Ack are already
// changed. On false, read the group again to see what is stored.
bool SettingFile::writeLisSetting(const LisSettingInfo &info)
{
    return writeKey(KeyLisHostIp, info.HostIp) && writeInt(KeyLisHostPort, info.HostPort)
        && writeKey(KeyLisServerIp, info.ServerIP) && writeInt(KeyLisServerPort, info.ServerPort)
        && writeInt(KeyLisAck, info.Ack) && writeInt(KeyLisAckTimeout, info.AckTimeout)
        && writeInt(KeyLisAutoCommunication, info.AutoCommunication)
        && writeInt(KeyLisTransmitAfterModified, info.TransmitAfterModified)
        && writeInt(KeyLisHistogramTransMethod, info.HistogramTransMethod)
        && writeInt(KeyLisScattergramTransMethod, info.ScattergramTransMethod)
        && writeInt(KeyLisHasEncodeSysId, info.HasEncodeSysID);
}

PrintSettingInfo SettingFile::readPrintSetting()
{
    const FileReader file;
    PrintSettingInfo info;
    info.Printer = file.text(KeyPrintPrinter, EmptyText);
    info.PaperType = file.integer(KeyPrintPaperType, EmptyText);
    // The default title is translated when the read runs, so it follows the language installed at
    // that moment. Once writePrintSetting() has stored the text, it is a plain value and no longer
    // changes with the language; the endnote behaves the same way.
    info.ReportTitle
        = file.text(KeyPrintReportTitle, QCoreApplication::translate("QObject", "Corvane Application Report"));
    info.SubTitle = file.text(KeyPrintSubTitle, EmptyText);
    info.Endnote = file.text(KeyPrintEndnote,
        QCoreApplication::translate("QObject",
            "*The Report is responsible for this sample only. If you have any questions, please contact us in 24 "
            "hours."));
    // Default template names; whether such a template exists is not checked here.
    info.QcReportTemplate = file.text(KeyPrintQcReportTemplate, QStringLiteral("qc_A4_Portrait_EN"));
    info.SampleReportTemplate = file.text(KeyPrintSampleReportTemplate, QStringLiteral("sample_A4_Portrait_EN"));
    info.Copies = file.integer(KeyPrintCopies, QStringLiteral("1"));
    info.AutoPrint = file.boolean(KeyPrintAutoPrint, QStringLiteral("0"));
    info.ColorPrint = file.boolean(KeyPrintColorPrint, QStringLiteral("0"));
    info.PrintEditFlag = file.integer(KeyPrintEditFlag, EmptyText);
    info.PrintRefRange = file.integer(KeyPrintRefRange, EmptyText);
    info.PrintWarningFlag = file.integer(KeyPrintWarningFlag, EmptyText);
    info.PrintSuspectFlag = file.integer(KeyPrintSuspectFlag, EmptyText);
    info.Language = file.integer(KeyPrintLanguage, QStringLiteral("0"));
    return info;
}

// Stores every field, including those that still held a default from the read, so after one
// successful save a later change of a default in readPrintSetting() no longer affects this file.
bool SettingFile::writePrintSetting(const PrintSettingInfo &info)
{
    return writeKey(KeyPrintPrinter, info.Printer) && writeInt(KeyPrintPaperType, info.PaperType)
        && writeKey(KeyPrintReportTitle, info.ReportTitle) && writeKey(KeyPrintSubTitle, info.SubTitle)
        && writeKey(KeyPrintEndnote, info.Endnote) && writeKey(KeyPrintSampleReportTemplate, info.SampleReportTemplate)
        && writeKey(KeyPrintQcReportTemplate, info.QcReportTemplate) && writeInt(KeyPrintCopies, info.Copies)
        && writeBool(KeyPrintAutoPrint, info.AutoPrint) && writeBool(KeyPrintColorPrint, info.ColorPrint)
        && writeInt(KeyPrintEditFlag, info.PrintEditFlag) && writeInt(KeyPrintRefRange, info.PrintRefRange)
        && writeInt(KeyPrintWarningFlag, info.PrintWarningFlag) && writeInt(KeyPrintSuspectFlag, info.PrintSuspectFlag)
        && writeInt(KeyPrintLanguage, info.Language);
}

// Collects keys from five INI sections. The result edit flag and the review page size also have
// functions of their own on the same keys, so a default changed here has to be changed there too.
AuxiSettingInfo SettingFile::readAuxiSetting()
{
    const FileReader file;
    AuxiSettingInfo info;
    info.HighWarningText = file.color(KeyColorHighWarningText, DarkGrey);
    info.HighWarningBackground = file.color(KeyColorHighWarningBackground, White);
    info.LowWarningText = file.color(KeyColorLowWarningText, DarkGrey);
    info.LowWarningBackground = file.color(KeyColorLowWarningBackground, White);
    info.PrintedBackground = file.color(KeyColorPrintedBackground, White);
    info.AuditedBackground = file.color(KeyColorAuditedBackground, White);
    info.CommunicatedBackground = file.color(KeyColorCommunicatedBackground, White);
    info.ShowResultEditFlag = file.boolean(KeyFlagShowResultEditFlag, EmptyText);
    // Crosswise, as stored files hold them.
    info.HighWarningFlag = file.text(KeyFlagLowWarningFlag, QStringLiteral("H"));
    // The crossing must match in writeAuxiSetting(). With "H" as HighWarningFlag, the write stores
    // "H" under FlagSetting/LowWarningFlag and the read takes it from there again; uncrossing only
    // one side would exchange the two symbols on every load and save.
    info.LowWarningFlag = file.text(KeyFlagHighWarningFlag, QStringLiteral("L"));
    info.GranToNeut = file.boolean(KeyOtherGranToNeut, EmptyText);
    info.ReviewPageShowNum = file.integer(KeyNumberReviewPageShowNum, QStringLiteral("100"));
    // Counts as DeviceModel does, 0 or 1, and not as the DeviceType code 3 or 5 that results
    // carry; the default 1 is DEVICE_MODEL_RV64Z. Other numbers are passed on unchanged.
    info.DeviceType = file.integer(KeyDeviceType, QStringLiteral("1"));
    return info;
}

// Stops at the first failed key like the other group writes. The colours come first, so a failure
// among them leaves the flags, page size and device type as they were.
bool SettingFile::writeAuxiSetting(const AuxiSettingInfo &info)
{
    return writeColor(KeyColorHighWarningText, info.HighWarningText)
        && writeColor(KeyColorHighWarningBackground, info.HighWarningBackground)
        && writeColor(KeyColorLowWarningText, info.LowWarningText)
        && writeColor(KeyColorLowWarningBackground, info.LowWarningBackground)
        && writeColor(KeyColorPrintedBackground, info.PrintedBackground)
        && writeColor(KeyColorAuditedBackground, info.AuditedBackground)
        && writeColor(KeyColorCommunicatedBackground, info.CommunicatedBackground)
        && writeBool(KeyFlagShowResultEditFlag, info.ShowResultEditFlag)
        // Crosswise, as stored files hold them.
        && writeKey(KeyFlagLowWarningFlag, info.HighWarningFlag)
        && writeKey(KeyFlagHighWarningFlag, info.LowWarningFlag) && writeBool(KeyOtherGranToNeut, info.GranToNeut)
        && writeInt(KeyNumberReviewPageShowNum, info.ReviewPageShowNum) && writeInt(KeyDeviceType, info.DeviceType);
}

// The limits stay texts because toInt() would turn "3.5" into 0. Callers convert them and deal
// with a text that is no number.
FlagWarningEditInfo SettingFile::readFlagWarningEdit()
{
    const FileReader file;
    FlagWarningEditInfo info;
    info.Wbc = file.text(KeyFlagWarningWbc, QStringLiteral("4"));
    info.Rbc = file.text(KeyFlagWarningRbc, QStringLiteral("3.5"));
    info.Plt = file.text(KeyFlagWarningPlt, QStringLiteral("100"));
    return info;
}

bool SettingFile::writeFlagWarningEdit(const FlagWarningEditInfo &info)
{
    return writeKey(KeyFlagWarningWbc, info.Wbc) && writeKey(KeyFlagWarningRbc, info.Rbc)
        && writeKey(KeyFlagWarningPlt, info.Plt);
}

// Custom matching has priority unless the file says otherwise: a missing key gives true, a stored
// "0" or a text that is no number gives false.
bool SettingFile::readPriorityMatchCustom()
{
    return readBool(KeyRefGroupPriorityMatchCustom, QStringLiteral("1"));
}

bool SettingFile::writePriorityMatchCustom(bool priority)
{
    return writeBool(KeyRefGroupPriorityMatchCustom, priority);
}

// Returns the stored index unchecked, so it can be negative or past the end of the caller's list
// of formats.
int SettingFile::readDateFormat()
{
    return readInt(KeyDateFormat, EmptyText);
}

bool SettingFile::writeDateFormat(int index)
{
    return writeInt(KeyDateFormat, index);
}

// Reads the key that also fills ReviewPageShowNum in readAuxiSetting(), with the same default of
// 100; keep the two defaults equal.
int SettingFile::readReviewPageShowNum()
{
    return readInt(KeyNumberReviewPageShowNum, QStringLiteral("100"));
}

bool SettingFile::writeReviewPageShowNum(int count)
{
    return writeInt(KeyNumberReviewPageShowNum, count);
}

// Without a stored value the list is "89.5", "30.5", "340". The number of entries is not checked,
// so a shortened text in the file gives a shorter list; test the size before indexing.
QStringList SettingFile::readXbTargetList()
{
    return readList(KeyXbTargetList, QStringLiteral("89.5_30.5_340"));
}

bool SettingFile::writeXbTargetList(const QStringList &targets)
{
    return writeList(KeyXbTargetList, targets);
}

// The default splits into "2.7", "0.9" and "10", as many entries as the default target list. The
// two lists are stored under separate keys and can differ in length.
QStringList SettingFile::readXbLimitList()
{
    return readList(KeyXbLimitList, QStringLiteral("2.7_0.9_10"));
}

bool SettingFile::writeXbLimitList(const QStringList &limits)
{
    return writeList(KeyXbLimitList, limits);
}

// Returns text although the writer takes an int, so a stored text that is no number reaches the
// caller as it stands instead of turning into 0.
QString SettingFile::readQcLjFileNo()
{
    return readKey(KeyLjFileNo, QStringLiteral("1"));
}

bool SettingFile::writeQcLjFileNo(int fileNo)
{
    return writeInt(KeyLjFileNo, fileNo);
}

bool SettingFile::readShowResultEditFlag()
{
    return readBool(KeyFlagShowResultEditFlag, EmptyText);
}

bool SettingFile::writeShowResultEditFlag(bool show)
{
    return writeBool(KeyFlagShowResultEditFlag, show);
}

// Takes the key by its own name, without the crossing of the group read: the text stored under it
// is the one readAuxiSetting() returns as HighWarningFlag.
QString SettingFile::readLowWarningFlag()
{
    return readKey(KeyFlagLowWarningFlag, EmptyText);
}

bool SettingFile::writeLowWarningFlag(const QString &symbol)
{
    return writeKey(KeyFlagLowWarningFlag, symbol);
}

QString SettingFile::readHighWarningFlag()
{
    return readKey(KeyFlagHighWarningFlag, EmptyText);
}

bool SettingFile::writeHighWarningFlag(const QString &symbol)
{
    return writeKey(KeyFlagHighWarningFlag, symbol);
}

// This switch is not part of AuxiSettingInfo, so saving that group leaves it alone and only this
// pair of functions reaches it.
bool SettingFile::readShowFlagWarning()
{
    return readBool(KeyFlagShowFlagWarning, EmptyText);
}

bool SettingFile::writeShowFlagWarning(bool show)
{
    return writeBool(KeyFlagShowFlagWarning, show);
}

// 20 applies only when the key is missing. A stored "0" or a text that is no number gives 0, so
// check the count before dividing by it.
int SettingFile::readXbSamplesBatch()
{
    return readInt(KeyXbSamplesBatch, QStringLiteral("20"));
}

bool SettingFile::writeXbSamplesBatch(int count)
{
    return writeInt(KeyXbSamplesBatch, count);
}

bool SettingFile::readXbOpenStatus()
{
    return readBool(KeyXbOpenStatus, QStringLiteral("1"));
}

bool SettingFile::writeXbOpenStatus(bool open)
{
    return writeBool(KeyXbOpenStatus, open);
}

// A key stored as empty text gives a list with one empty entry, so isEmpty() on the list does not
// tell that no limits are set; look at the entries.
QStringList SettingFile::readXbUpperList()
{
    return readList(KeyXbUpperList, EmptyText);
}

bool SettingFile::writeXbUpperList(const QStringList &list)
{
    return writeList(KeyXbUpperList, list);
}

QStringList SettingFile::readXbLowerList()
{
    return readList(KeyXbLowerList, EmptyText);
}

// Upper and lower lists are saved by separate calls, so one can be stored while the other fails;
// check both results when they belong together.
bool SettingFile::writeXbLowerList(const QStringList &list)
{
    return writeList(KeyXbLowerList, list);
}
