/*
 * Checks SettingFile, which keeps the program's settings as text in an INI file, from two sides:
 * through its own readers and writers, and through plain QSettings or raw bytes at the same path.
 * Every test builds a TestProgramDir before its first SettingFile call, because those calls take
 * no folder and the file is expected inside that one. Values of different types pass through
 * text(), readAllByKey() or describe(), so whole groups can be compared as strings. The table
 * tests cover defaults and conversions, and the later ones cover round trips, failed writes and
 * parallel writers.
 */
#include "TestProgramDir.h"
#include "common/SettingFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTranslator>
#include <QtConcurrent>
#include <QtTest>

namespace {

// Written out here instead of being taken from SettingFile::FileName, so the direct checks fail if
// SettingFile starts using another place.
const QString IniPath = QStringLiteral("/config/setting.ini");

// A string literal handed to text() would land in this overload, because a pointer converts to
// bool before any class conversion is tried.
QString text(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// A quint16 port also comes here, since promotion to int ranks above conversion to bool.
QString text(int value)
{
    return QString::number(value);
}

QString text(const QColor &color)
{
    // QColor::name() gives "#000000" for an invalid colour, so without the separate word an
    // unreadable colour would look like black.
    return color.isValid() ? color.name() : QStringLiteral("invalid");
}

// The count shows a list of one empty text apart from an empty list.
QString text(const QStringList &list)
{
    // An empty list gives "0:", a list of one empty text gives "1:", and {"1", "2"} gives "2:1,2".
    return QString::number(list.size()) + ":" + list.join(',');
}

// What every reader gives, by the key it reads. Keys read by a group reader
// and by a single-key reader appear twice, the second with " (single)".
QMap<QString, QString> readAllByKey()
{
    // Every call reads all settings again, so a test can call it before and after changing the
    // file. A new row in keys_data() needs an entry here too, or keys() fails on it.
    QMap<QString, QString> seen;
    const LisSettingInfo lis = SettingFile::readLisSetting();
    seen["LISSetting/HostIp"] = lis.HostIp;
    seen["LISSetting/HostPort"] = text(lis.HostPort);
    seen["LISSetting/ServerIP"] = lis.ServerIP;
    seen["LISSetting/ServerPort"] = text(lis.ServerPort);
    seen["LISSetting/Ack"] = text(lis.Ack);
    seen["LISSetting/AckTimeout"] = text(lis.AckTimeout);
    seen["LISSetting/AutoCommunication"] = text(lis.AutoCommunication);
    seen["LISSetting/TransmitAfterModified"] = text(lis.TransmitAfterModified);
    seen["LISSetting/HistogramTransMethod"] = text(lis.HistogramTransMethod);
    seen["LISSetting/ScattergramTransMethod"] = text(lis.ScattergramTransMethod);
    seen["LISSetting/HasEncodeSysID"] = text(lis.HasEncodeSysID);

    const PrintSettingInfo print = SettingFile::readPrintSetting();
    seen["PrintSetting/Printer"] = print.Printer;
    seen["PrintSetting/PaperType"] = text(print.PaperType);
    seen["PrintSetting/ReportTitle"] = print.ReportTitle;
    seen["PrintSetting/SubTitle"] = print.SubTitle;
    seen["PrintSetting/Endnote"] = print.Endnote;
    seen["PrintSetting/SampleReportTemplate"] = print.SampleReportTemplate;
    seen["PrintSetting/QcReportTemplate"] = print.QcReportTemplate;
    seen["PrintSetting/Copies"] = text(print.Copies);
    seen["PrintSetting/AutoPrint"] = text(print.AutoPrint);
    seen["PrintSetting/ColorPrint"] = text(print.ColorPrint);
    seen["PrintSetting/PrintEditFlag"] = text(print.PrintEditFlag);
    seen["PrintSetting/PrintRefRange"] = text(print.PrintRefRange);
    seen["PrintSetting/PrintWarningFlag"] = text(print.PrintWarningFlag);
    seen["PrintSetting/PrintSuspectFlag"] = text(print.PrintSuspectFlag);
    seen["PrintSetting/Language"] = text(print.Language);

    const AuxiSettingInfo auxi = SettingFile::readAuxiSetting();
    seen["ColorSetting/HighWarningText"] = text(auxi.HighWarningText);
    seen["ColorSetting/HighWarningBackground"] = text(auxi.HighWarningBackground);
    seen["ColorSetting/LowWarningText"] = text(auxi.LowWarningText);
    seen["ColorSetting/LowWarningBackground"] = text(auxi.LowWarningBackground);
    seen["ColorSetting/PrintedBackground"] = text(auxi.PrintedBackground);
    seen["ColorSetting/AuditedBackground"] = text(auxi.AuditedBackground);
    seen["ColorSetting/CommunicatedBackground"] = text(auxi.CommunicatedBackground);
    seen["FlagSetting/ShowResultEditFlag"] = text(auxi.ShowResultEditFlag);
    // The group reader fills HighWarningFlag from the key LowWarningFlag and the other field from
    // the other key. The map goes by key, so the fields have to be swapped here as well.
    seen["FlagSetting/LowWarningFlag"] = auxi.HighWarningFlag; // crosswise
    seen["FlagSetting/HighWarningFlag"] = auxi.LowWarningFlag;
    seen["OtherSetting/GranToNeut"] = text(auxi.GranToNeut);
    seen["NumberSetting/ReviewPageShowNum"] = text(auxi.ReviewPageShowNum);
    seen["DeviceSetting/DeviceType"] = text(auxi.DeviceType);

    const FlagWarningEditInfo thresholds = SettingFile::readFlagWarningEdit();
    seen["FlagWarningEdit/wbc"] = thresholds.Wbc;
    seen["FlagWarningEdit/rbc"] = thresholds.Rbc;
    seen["FlagWarningEdit/plt"] = thresholds.Plt;

    seen["RefGroupSetting/PriorityMatchCustom"] = text(SettingFile::readPriorityMatchCustom());
    seen["DateSetting/DateFormat"] = text(SettingFile::readDateFormat());
    seen["NumberSetting/ReviewPageShowNum (single)"] = text(SettingFile::readReviewPageShowNum());
    seen["FlagSetting/ShowResultEditFlag (single)"] = text(SettingFile::readShowResultEditFlag());
    // The single-key readers are not swapped: this one returns what the group reader puts in
    // HighWarningFlag. Their defaults differ too, an empty text here against "H" and "L" in the
    // group.
    seen["FlagSetting/LowWarningFlag (single)"] = SettingFile::readLowWarningFlag();
    seen["FlagSetting/HighWarningFlag (single)"] = SettingFile::readHighWarningFlag();
    seen["FlagSetting/ShowFlagWarning"] = text(SettingFile::readShowFlagWarning());
    seen["QcXbSetting/TargetList"] = text(SettingFile::readXbTargetList());
    seen["QcXbSetting/LimitList"] = text(SettingFile::readXbLimitList());
    seen["QcXbSetting/QcXbSamplesBatch"] = text(SettingFile::readXbSamplesBatch());
    seen["QcXbSetting/XbOpenStatus"] = text(SettingFile::readXbOpenStatus());
    seen["QcXbSetting/UpperList"] = text(SettingFile::readXbUpperList());
    seen["QcXbSetting/LowerList"] = text(SettingFile::readXbLowerList());
    seen["QcLjSetting/FileNo"] = SettingFile::readQcLjFileNo();
    return seen;
}

// The describe() overloads list the fields in a fixed order so that two records can be compared as
// lists. A field left out of its overload would go unchecked in the round trips.
QStringList describe(const LisSettingInfo &r)
{
    return {r.HostIp, text(r.HostPort), r.ServerIP, text(r.ServerPort), text(r.Ack), text(r.AckTimeout),
        text(r.AutoCommunication), text(r.TransmitAfterModified), text(r.HistogramTransMethod),
        text(r.ScattergramTransMethod), text(r.HasEncodeSysID)};
}

QStringList describe(const PrintSettingInfo &r)
{
    return {r.Printer, text(r.PaperType), r.ReportTitle, r.SubTitle, r.Endnote, r.SampleReportTemplate,
        r.QcReportTemplate, text(r.Copies), text(r.AutoPrint), text(r.ColorPrint), text(r.PrintEditFlag),
        text(r.PrintRefRange), text(r.PrintWarningFlag), text(r.PrintSuspectFlag), text(r.Language)};
}

QStringList describe(const AuxiSettingInfo &r)
{
    // The two flags are listed by field, without the swap used in readAllByKey(), because both
    // sides of the comparison are records.
    return {text(r.HighWarningText), text(r.HighWarningBackground), text(r.LowWarningText),
        text(r.LowWarningBackground), text(r.PrintedBackground), text(r.AuditedBackground),
        text(r.CommunicatedBackground), text(r.ShowResultEditFlag), r.HighWarningFlag, r.LowWarningFlag,
        text(r.GranToNeut), text(r.ReviewPageShowNum), text(r.DeviceType)};
}

QStringList describe(const FlagWarningEditInfo &r)
{
    return {r.Wbc, r.Rbc, r.Plt};
}

// Gives the bytes on disk, past anything QSettings may hold in memory. A file that cannot be
// opened gives an empty text, so a check that something is absent also passes when there is no
// file. Latin-1 maps each byte to one character, so search the result for ASCII text only.
QString rawFile(const TestProgramDir &dir)
{
    QFile file(dir.filePath(IniPath));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLatin1(file.readAll());
}

// Answers the report texts in the context the settings file translates them in.
class ContextTranslator : public QTranslator
{
public:
    // A null QString means "no translation", and the caller then falls back to the source text.
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        // A text looked up in any other context stays English, which makes translatedDefaults()
        // fail.
        if (qstrcmp(context, "QObject") != 0)
            return QString();
        if (qstrcmp(sourceText, "Corvane Application Report") == 0)
            return QStringLiteral("Laborbericht");
        // Comparing only the beginning lets the rest of the long endnote change without touching
        // this class.
        if (QByteArray(sourceText).startsWith("*The Report is responsible"))
            return QStringLiteral("Gilt nur für diese Probe.");
        return QString();
    }
    // A QTranslator with no loaded file counts as empty, and installTranslator() returns false for
    // an empty one.
    bool isEmpty() const override { return false; }
};

} // namespace

// Qt Test runs the private slots in the order declared and feeds each test from the slot of the
// same name ending in _data. The tests set up their own folders, so none depends on what an
// earlier one wrote.
class TestSettingFile : public QObject
{
    Q_OBJECT

private slots:
    void keys_data();
    void keys();
    void shippedFileReadsAsDefaults();
    void translatedDefaults();
    void conversions_data();
    void conversions();
    void groupRoundTrips();
    void singleKeyRoundTrips();
    void flagSymbolsCrosswise();
    void writeIsOnDiskAtOnce();
    void writeIntoHandEditedFile();
    void failedWriteIsReported();
    void failedWriteLeavesNoStaleValue();
    void writesFromSeveralThreads();
};

// Every key: its default when missing, and a stored text with what the
// readers make of it. The key texts are written out here on purpose, so that a
// reader looking under a wrong name fails.
void TestSettingFile::keys_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("byDefault");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("readBack");

    // Each row is key, default, stored text and text read back, parted by '|', so none of the four
    // may contain that sign. Nothing between two bars means an empty text, as in the default of
    // PrintSetting/Printer. Lists are stored with '_' between the parts: "90_31_345" reads as
    // "3:90,31,345", and a lone "_" as two empty texts, "2:,". The endnote row is one string made
    // of two adjacent literals.
    const QStringList rows = {
        "LISSetting/HostIp|127.0.0.1|127.0.0.9|127.0.0.9",
        "LISSetting/HostPort|8080|9100|9100",
        "LISSetting/ServerIP|127.0.0.1|127.0.0.8|127.0.0.8",
        "LISSetting/ServerPort|5100|5101|5101",
        "LISSetting/Ack|0|1|1",
        "LISSetting/AckTimeout|10|30|30",
        "LISSetting/AutoCommunication|1|0|0",
        "LISSetting/TransmitAfterModified|0|1|1",
        "LISSetting/HistogramTransMethod|0|1|1",
        "LISSetting/ScattergramTransMethod|0|2|2",
        "LISSetting/HasEncodeSysID|1|0|0",
        "PrintSetting/Printer||Lab printer|Lab printer",
        "PrintSetting/PaperType|0|1|1",
        "PrintSetting/ReportTitle|Corvane Application Report|City Lab|City Lab",
        "PrintSetting/SubTitle||Hematology|Hematology",
        "PrintSetting/Endnote|*The Report is responsible for this sample only. If you have any questions, please "
        "contact us in 24 hours.|Signed|Signed",
        "PrintSetting/SampleReportTemplate|sample_A4_Portrait_EN|sample_A5|sample_A5",
        "PrintSetting/QcReportTemplate|qc_A4_Portrait_EN|qc_A5|qc_A5",
        "PrintSetting/Copies|1|2|2",
        "PrintSetting/AutoPrint|false|1|true",
        "PrintSetting/ColorPrint|false|1|true",
        "PrintSetting/PrintEditFlag|0|1|1",
        "PrintSetting/PrintRefRange|0|1|1",
        "PrintSetting/PrintWarningFlag|0|1|1",
        "PrintSetting/PrintSuspectFlag|0|1|1",
        "PrintSetting/Language|0|2|2",
        "ColorSetting/HighWarningText|#333333|#ff0000|#ff0000",
        "ColorSetting/HighWarningBackground|#ffffff|#ffeeee|#ffeeee",
        "ColorSetting/LowWarningText|#333333|#0000ff|#0000ff",
        "ColorSetting/LowWarningBackground|#ffffff|#eeeeff|#eeeeff",
        "ColorSetting/PrintedBackground|#ffffff|#e0e0e0|#e0e0e0",
        "ColorSetting/AuditedBackground|#ffffff|#e0ffe0|#e0ffe0",
        "ColorSetting/CommunicatedBackground|#ffffff|#e0e0ff|#e0e0ff",
        "FlagSetting/ShowResultEditFlag|false|1|true",
        "FlagSetting/ShowResultEditFlag (single)|false|1|true",
        "FlagSetting/LowWarningFlag|H|^|^",
        "FlagSetting/HighWarningFlag|L|v|v",
        "FlagSetting/LowWarningFlag (single)||^|^",
        "FlagSetting/HighWarningFlag (single)||v|v",
        "FlagSetting/ShowFlagWarning|false|1|true",
        "OtherSetting/GranToNeut|false|1|true",
        "NumberSetting/ReviewPageShowNum|100|20|20",
        "NumberSetting/ReviewPageShowNum (single)|100|20|20",
        "DeviceSetting/DeviceType|1|0|0",
        "RefGroupSetting/PriorityMatchCustom|true|0|false",
        "DateSetting/DateFormat|0|3|3",
        "FlagWarningEdit/wbc|4|2|2",
        "FlagWarningEdit/rbc|3.5|3|3",
        "FlagWarningEdit/plt|100|50|50",
        "QcXbSetting/TargetList|3:89.5,30.5,340|90_31_345|3:90,31,345",
        "QcXbSetting/LimitList|3:2.7,0.9,10|3_1_12|3:3,1,12",
        "QcXbSetting/QcXbSamplesBatch|20|40|40",
        "QcXbSetting/XbOpenStatus|true|0|false",
        "QcXbSetting/UpperList|1:|1_2|2:1,2",
        "QcXbSetting/LowerList|1:|_|2:,",
        "QcLjSetting/FileNo|1|17|17",
    };
    for (const QString &row : rows) {
        // split() keeps empty parts, so a row with three bars gives four parts even when the
        // default is empty. With fewer bars, at(3) would be out of range.
        const QStringList parts = row.split('|');
        QTest::newRow(qPrintable(parts.at(0))) << parts.at(0) << parts.at(1) << parts.at(2) << parts.at(3);
    }
}

void TestSettingFile::keys()
{
    QFETCH(QString, key);
    QFETCH(QString, byDefault);
    QFETCH(QString, stored);
    QFETCH(QString, readBack);

    // With false the folder starts without a settings file, so the first read can only give
    // defaults.
    TestProgramDir dir(false);
    QVERIFY(dir.isValid());
    QMap<QString, QString> seen = readAllByKey();
    // A key unknown to the map would yield an empty text and so pass unnoticed in rows whose
    // default is empty.
    QVERIFY2(seen.contains(key), qPrintable(key));
    QCOMPARE(seen.value(key), byDefault);
    QVERIFY(!QFile::exists(dir.filePath(IniPath))); // reading creates nothing

    {
        // The inner block ends this object before the next read, because its destructor writes the
        // value to the file.
        QSettings plain(dir.filePath(IniPath), QSettings::IniFormat);
        // Cuts the key at the first space, so "FlagSetting/LowWarningFlag (single)" is stored
        // under "FlagSetting/LowWarningFlag", the key both readers use.
        plain.setValue(key.section(' ', 0, 0), stored);
    }
    seen = readAllByKey();
    QCOMPARE(seen.value(key), readBack);
}

void TestSettingFile::shippedFileReadsAsDefaults()
{
    QMap<QString, QString> missing;
    {
        // This folder is gone before the next one is made, so two of them never exist at once.
        TestProgramDir dir(false);
        missing = readAllByKey();
    }
    TestProgramDir dir;
    // Without this check a folder lacking the file would compare defaults with defaults and prove
    // nothing.
    QVERIFY(QFile::exists(dir.filePath(IniPath)));
    QCOMPARE(readAllByKey(), missing);
}

void TestSettingFile::translatedDefaults()
{
    TestProgramDir dir(false);
    ContextTranslator translator;
    // Installed before the read, because the defaults must be translated when they are asked for.
    // A text fixed earlier would still be English.
    QVERIFY(QCoreApplication::installTranslator(&translator));
    const PrintSettingInfo print = SettingFile::readPrintSetting();
    // The record already holds its texts, so the translator can go before they are compared.
    QCoreApplication::removeTranslator(&translator);
    QCOMPARE(print.ReportTitle, QStringLiteral("Laborbericht"));
    QCOMPARE(print.Endnote, QStringLiteral("Gilt nur für diese Probe."));
}

// The conversion rules on texts found in the file.
void TestSettingFile::conversions_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("expected");

    // The row name says which rule is tested, since several rows share a key.
    const auto row = [](const char *name, const char *key, const char *stored, const char *expected) {
        QTest::newRow(name) << QString(key) << QString::fromUtf8(stored) << QString(expected);
    };
    row("int garbage is 0", "PrintSetting/Copies", "abc", "0");
    // An empty stored text counts as a value: the result is 0, not the default of 10.
    row("int empty is 0", "LISSetting/AckTimeout", "", "0");
    // Numbers are parsed in base 10 only, so the "x" makes the whole text unreadable and gives 0.
    row("int decimal only", "PrintSetting/Language", "0x1", "0");
    // Ports keep the low 16 bits: 70000 - 65536 = 4464, and -1 in the next row becomes 65535.
    row("port low 16 bits", "LISSetting/HostPort", "70000", "4464");
    row("port negative", "LISSetting/ServerPort", "-1", "65535");
    row("port garbage", "LISSetting/ServerPort", "port", "0");
    // A bool is read as a number and is true unless that number is 0. The word "true" is no
    // number, so it counts as 0 and reads as false.
    row("bool nonzero", "PrintSetting/AutoPrint", "2", "true");
    row("bool word is no number", "QcXbSetting/XbOpenStatus", "true", "false");
    row("colour short hex", "ColorSetting/HighWarningText", "#f00", "#ff0000");
    row("colour svg name", "ColorSetting/AuditedBackground", "skyblue", "#87ceeb");
    // An unreadable colour is handed on as invalid and not replaced by the default, #ffffff. The
    // empty text in the next row behaves the same way.
    row("colour invalid", "ColorSetting/AuditedBackground", "no colour", "invalid");
    row("colour empty invalid", "ColorSetting/PrintedBackground", "", "invalid");
    // Three separators make four parts, the second and the last of them empty.
    row("list empty parts", "QcXbSetting/UpperList", "a__b_", "4:a,,b,");
    row("list empty is one text", "QcXbSetting/TargetList", "", "1:");
    row("list of one part", "QcXbSetting/LimitList", "1.5", "1:1.5");
    // Leading zeros survive only because this reader returns text and not a number.
    row("file number kept as text", "QcLjSetting/FileNo", "007", "007");
    row("symbol outside Latin-1", "FlagSetting/LowWarningFlag", "↑", "↑");
}

void TestSettingFile::conversions()
{
    QFETCH(QString, key);
    QFETCH(QString, stored);
    QFETCH(QString, expected);

    // The shipped file is in place here, so the stored text replaces one value among the normal
    // ones.
    TestProgramDir dir;
    {
        QSettings plain(dir.filePath(IniPath), QSettings::IniFormat);
        plain.setValue(key, stored);
        // Writes at once and checks the status, so a setup that failed is not mistaken for a wrong
        // conversion.
        plain.sync();
        QCOMPARE(plain.status(), QSettings::NoError);
    }
    const QMap<QString, QString> seen = readAllByKey();
    QCOMPARE(seen.value(key), expected);
    // Of the keys in these rows only FlagSetting/LowWarningFlag has a second reader, and it must
    // give the same text.
    if (seen.contains(key + " (single)"))
        QCOMPARE(seen.value(key + " (single)"), expected);
}

// Nearly all values differ from the defaults, so a field that is not written or not read shows up
// as its default.
void TestSettingFile::groupRoundTrips()
{
    TestProgramDir dir;

    LisSettingInfo lis;
    lis.HostIp = "127.0.0.3";
    // The largest port a quint16 can hold.
    lis.HostPort = 65535;
    lis.ServerIP = "127.0.0.4";
    lis.ServerPort = 5200;
    lis.Ack = 1;
    lis.AckTimeout = 25;
    lis.AutoCommunication = 0;
    lis.TransmitAfterModified = 1;
    lis.HistogramTransMethod = 1;
    lis.ScattergramTransMethod = 2;
    lis.HasEncodeSysID = 0;
    QVERIFY(SettingFile::writeLisSetting(lis));
    QCOMPARE(describe(SettingFile::readLisSetting()), describe(lis));

    PrintSettingInfo print;
    // Comma, quotes, semicolon and equals sign all have a meaning in an INI file. An unquoted
    // comma, for one, would make QSettings read the value as a list.
    print.Printer = "Ward 3, \"HP\"; room=2";
    print.PaperType = 2;
    print.ReportTitle = "血液分析报告";
    print.SubTitle = "";
    // The line break and the final backslash must be escaped in the file, or the value would run
    // into other lines.
    print.Endnote = "Line one\nline two\\";
    print.SampleReportTemplate = "sample_A5_Landscape_CN";
    print.QcReportTemplate = "qc_A5_Landscape_CN";
    print.Copies = 3;
    print.AutoPrint = true;
    print.ColorPrint = true;
    print.PrintEditFlag = 1;
    print.PrintRefRange = 1;
    print.PrintWarningFlag = 1;
    print.PrintSuspectFlag = 1;
    print.Language = 2;
    QVERIFY(SettingFile::writePrintSetting(print));
    QCOMPARE(describe(SettingFile::readPrintSetting()), describe(print));

    AuxiSettingInfo auxi;
    auxi.HighWarningText = QColor("#aa0000");
    auxi.HighWarningBackground = QColor("#ffeeee");
    auxi.LowWarningText = QColor("#0000aa");
    auxi.LowWarningBackground = QColor("#eeeeff");
    auxi.PrintedBackground = QColor("#e0e0e0");
    auxi.AuditedBackground = QColor("#e0ffe0");
    auxi.CommunicatedBackground = QColor("#e0e0ff");
    auxi.ShowResultEditFlag = true;
    auxi.HighWarningFlag = "H";
    auxi.LowWarningFlag = "L";
    auxi.GranToNeut = true;
    auxi.ReviewPageShowNum = 50;
    auxi.DeviceType = 0;
    QVERIFY(SettingFile::writeAuxiSetting(auxi));
    QCOMPARE(describe(SettingFile::readAuxiSetting()), describe(auxi));
    // The single-key readers must see what the group writer stored, since they share its keys.
    QCOMPARE(SettingFile::readReviewPageShowNum(), 50);
    QCOMPARE(SettingFile::readShowResultEditFlag(), true);

    FlagWarningEditInfo thresholds;
    thresholds.Wbc = "2";
    thresholds.Rbc = "3";
    thresholds.Plt = "50";
    QVERIFY(SettingFile::writeFlagWarningEdit(thresholds));
    QCOMPARE(describe(SettingFile::readFlagWarningEdit()), describe(thresholds));

    // Each group kept the others intact.
    QCOMPARE(describe(SettingFile::readLisSetting()), describe(lis));
    QCOMPARE(describe(SettingFile::readPrintSetting()), describe(print));
}

void TestSettingFile::singleKeyRoundTrips()
{
    TestProgramDir dir;
    const QStringList targets = {"90.1", "31", "345.5"};
    // Joined with '_' this is "_1.5_". It comes back as three texts only if empty parts are kept
    // at both ends.
    const QStringList withEmpty = {"", "1.5", ""};

    QVERIFY(SettingFile::writePriorityMatchCustom(false));
    QVERIFY(SettingFile::writeDateFormat(5));
    QVERIFY(SettingFile::writeReviewPageShowNum(25));
    QVERIFY(SettingFile::writeXbTargetList(targets));
    QVERIFY(SettingFile::writeXbLimitList({"3", "1", "12"}));
    // The writer takes a number while the reader returns text, so the check below expects "250".
    QVERIFY(SettingFile::writeQcLjFileNo(250));
    QVERIFY(SettingFile::writeShowResultEditFlag(true));
    // Two different symbols, so a mix-up of the two keys would show in the reads below.
    QVERIFY(SettingFile::writeLowWarningFlag("x"));
    QVERIFY(SettingFile::writeHighWarningFlag("y"));
    QVERIFY(SettingFile::writeShowFlagWarning(true));
    QVERIFY(SettingFile::writeXbSamplesBatch(40));
    QVERIFY(SettingFile::writeXbOpenStatus(false));
    QVERIFY(SettingFile::writeXbUpperList(withEmpty));
    QVERIFY(SettingFile::writeXbLowerList({}));

    QCOMPARE(SettingFile::readPriorityMatchCustom(), false);
    QCOMPARE(SettingFile::readDateFormat(), 5);
    QCOMPARE(SettingFile::readReviewPageShowNum(), 25);
    QCOMPARE(SettingFile::readXbTargetList(), targets);
    QCOMPARE(SettingFile::readXbLimitList(), QStringList({"3", "1", "12"}));
    QCOMPARE(SettingFile::readQcLjFileNo(), QStringLiteral("250"));
    QCOMPARE(SettingFile::readShowResultEditFlag(), true);
    QCOMPARE(SettingFile::readLowWarningFlag(), QStringLiteral("x"));
    QCOMPARE(SettingFile::readHighWarningFlag(), QStringLiteral("y"));
    QCOMPARE(SettingFile::readShowFlagWarning(), true);
    QCOMPARE(SettingFile::readXbSamplesBatch(), 40);
    QCOMPARE(SettingFile::readXbOpenStatus(), false);
    QCOMPARE(SettingFile::readXbUpperList(), withEmpty);
    // An empty list is stored as "" and so reads as one empty text.
    QCOMPARE(SettingFile::readXbLowerList(), QStringList({""}));

    // The generic pair, also through an object.
    SettingFile file;
    QVERIFY(file.writeValue(SettingFile::FileName, "QcLjSetting/FileNo", "12"));
    QCOMPARE(file.readValue(SettingFile::FileName, "QcLjSetting/FileNo", "1"), QStringLiteral("12"));
    // A key that is not in the file returns the fallback given by the caller.
    QCOMPARE(SettingFile::readValue(SettingFile::FileName, "NoSuch/Key", "fallback"), QStringLiteral("fallback"));
}

void TestSettingFile::flagSymbolsCrosswise()
{
    TestProgramDir dir;
    // Starting from the values read keeps the other fields at their defaults, and only the two
    // symbols change.
    AuxiSettingInfo auxi = SettingFile::readAuxiSetting();
    auxi.HighWarningFlag = QString::fromUtf8("↑");
    auxi.LowWarningFlag = QString::fromUtf8("↓");
    QVERIFY(SettingFile::writeAuxiSetting(auxi));

    {
        QSettings plain(dir.filePath(IniPath), QSettings::IniFormat);
        // The up arrow set as HighWarningFlag must sit under the key LowWarningFlag. A round trip
        // alone would not show this, because a reader and writer that both stopped swapping would
        // still agree.
        QCOMPARE(plain.value("FlagSetting/LowWarningFlag").toString(), QString::fromUtf8("↑"));
        QCOMPARE(plain.value("FlagSetting/HighWarningFlag").toString(), QString::fromUtf8("↓"));
    }
    const AuxiSettingInfo back = SettingFile::readAuxiSetting();
    QCOMPARE(back.HighWarningFlag, QString::fromUtf8("↑"));
    QCOMPARE(back.LowWarningFlag, QString::fromUtf8("↓"));
    // The single-key reader goes by the key name and therefore returns the high symbol.
    QCOMPARE(SettingFile::readLowWarningFlag(), QString::fromUtf8("↑"));

    // A file written by an earlier installation holds them the same way.
    {
        QSettings plain(dir.filePath(IniPath), QSettings::IniFormat);
        plain.setValue("FlagSetting/LowWarningFlag", "H");
        plain.setValue("FlagSetting/HighWarningFlag", "L");
    }
    QCOMPARE(SettingFile::readAuxiSetting().HighWarningFlag, QStringLiteral("H"));
    QCOMPARE(SettingFile::readAuxiSetting().LowWarningFlag, QStringLiteral("L"));
}

void TestSettingFile::writeIsOnDiskAtOnce()
{
    TestProgramDir dir(false); // no config folder yet
    QVERIFY(SettingFile::writeValue(SettingFile::FileName, "PrintSetting/Copies", "3"));
    // Looks at the bytes because QSettings objects for the same file share unsaved values within a
    // process, so reading through another one would not prove that the text is on disk.
    QVERIFY(rawFile(dir).contains("[PrintSetting]"));
    QVERIFY(rawFile(dir).contains("Copies=3"));

    FlagWarningEditInfo thresholds;
    thresholds.Wbc = "2";
    thresholds.Rbc = "3";
    thresholds.Plt = "50";
    QVERIFY(SettingFile::writeFlagWarningEdit(thresholds));
    const QString raw = rawFile(dir);
    QVERIFY(raw.contains("[FlagWarningEdit]"));
    QVERIFY(raw.contains("wbc=2"));
    QVERIFY(raw.contains("plt=50"));
    // The second write must leave the value of the first in place.
    QVERIFY(raw.contains("Copies=3"));

    QSettings fresh(dir.filePath(IniPath), QSettings::IniFormat);
    QCOMPARE(fresh.value("FlagWarningEdit/rbc").toString(), QStringLiteral("3"));
}

void TestSettingFile::writeIntoHandEditedFile()
{
    TestProgramDir dir;
    {
        QFile file(dir.filePath(IniPath));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // A byte order mark, a comment, Windows line ends and a line without '=' in one file. The
        // character after \xBF must not be a hex digit, or it would become part of the escape.
        file.write("\xEF\xBB\xBF; edited by hand\r\n[PrintSetting]\r\nCopies=2\r\nstray line\r\n");
    }
    QCOMPARE(SettingFile::readPrintSetting().Copies, 2);
    // The stray line makes QSettings report a format error although the write
    // goes through; that must not count as a failure.
    QVERIFY(SettingFile::writeValue(SettingFile::FileName, "PrintSetting/Copies", "3"));
    // Checked in the raw file as well, so that success is not reported for a value held only in
    // memory.
    QVERIFY(rawFile(dir).contains("Copies=3"));
    QCOMPARE(SettingFile::readPrintSetting().Copies, 3);
}

void TestSettingFile::failedWriteIsReported()
{
    TestProgramDir dir(false);
    // A folder where the file should be: nothing can be written.
    QVERIFY(QDir().mkpath(dir.filePath(IniPath)));

    QVERIFY(!SettingFile::writeValue(SettingFile::FileName, "PrintSetting/Copies", "3"));
    LisSettingInfo lis;
    // Differs from the default 8080, so the read below can tell whether the rejected value was
    // kept.
    lis.HostPort = 9100;
    QVERIFY(!SettingFile::writeLisSetting(lis));
    QVERIFY(!SettingFile::writePrintSetting(PrintSettingInfo()));
    QVERIFY(!SettingFile::writeAuxiSetting(AuxiSettingInfo()));
    QVERIFY(!SettingFile::writeFlagWarningEdit(FlagWarningEditInfo()));
    QVERIFY(!SettingFile::writeDateFormat(2));
    QVERIFY(!SettingFile::writeXbTargetList({"1", "2", "3"}));

    // After the failed writes the readers must give the defaults: copies is 1 and not the 3 that
    // was tried, and the date format is 0 and not 2.
    QCOMPARE(SettingFile::readLisSetting().HostPort, quint16(8080));
    QCOMPARE(SettingFile::readPrintSetting().Copies, 1);
    QCOMPARE(SettingFile::readDateFormat(), 0);
}

void TestSettingFile::failedWriteLeavesNoStaleValue()
{
    TestProgramDir dir;
    // A successful write comes first, so the failure below hits a file that has already been in
    // use.
    QVERIFY(SettingFile::writeDateFormat(2));

    // The file turns into something that cannot be written.
    QVERIFY(QFile::remove(dir.filePath(IniPath)));
    QVERIFY(QDir().mkpath(dir.filePath(IniPath)));
    QVERIFY(!SettingFile::writeDateFormat(4));
    // Either the earlier 2 or the default 0 is acceptable here; only the rejected 4 is not.
    QVERIFY(SettingFile::readDateFormat() != 4);

    // Once writable again, the failed value must not land later on its own.
    QVERIFY(QDir().rmdir(dir.filePath(IniPath)));
    // Reading before the raw check gives a pending value the chance to be written, which is the
    // case to catch.
    QVERIFY(SettingFile::readDateFormat() != 4);
    QVERIFY(!rawFile(dir).contains("DateFormat=4"));
    // One failure must not block later writes.
    QVERIFY(SettingFile::writeDateFormat(5));
    QCOMPARE(SettingFile::readDateFormat(), 5);
}

void TestSettingFile::writesFromSeveralThreads()
{
    TestProgramDir dir;
    const QList<int> writers = {0, 1, 2, 3};
    QList<QFuture<bool>> jobs;
    // Four writers with 20 keys each give 80 different keys, so a write that overwrites another
    // thread's work shows up as a missing key.
    for (int writer : writers) {
        jobs << QtConcurrent::run([writer]() {
            bool ok = true;
            for (int i = 0; i < 20; ++i) {
                const QString key = QString("Writer%1/Key%2").arg(writer).arg(i);
                // The call stands before "&& ok" so that it still runs after an earlier failure;
                // the other way round, the first failure would skip all later writes.
                ok = SettingFile::writeValue(SettingFile::FileName, key, QString::number(i)) && ok;
                SettingFile::readLisSetting(); // the send job reads while the GUI thread saves
            }
            return ok;
        });
    }
    QList<bool> results;
    // result() waits for its job, so all writing is over before the file is checked and the folder
    // goes away.
    for (QFuture<bool> &job : jobs)
        results << job.result();
    QCOMPARE(results, QList<bool>({true, true, true, true}));

    // Opened only after the jobs are done; a lost key would read as an empty text and differ from
    // its number.
    QSettings fresh(dir.filePath(IniPath), QSettings::IniFormat);
    for (int writer : writers) {
        for (int i = 0; i < 20; ++i)
            QCOMPARE(fresh.value(QString("Writer%1/Key%2").arg(writer).arg(i)).toString(), QString::number(i));
    }
}

// Creates a QCoreApplication, which installTranslator() needs, but no GUI application, so the
// tests run without a display.
QTEST_GUILESS_MAIN(TestSettingFile)
#include "tst_settingfile.moc"
