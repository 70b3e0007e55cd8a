/*
 * Exercises the shared helper functions, the observation code table and the daily log with Qt
 * Test. A slot ending in _data builds a table of rows, and the slot of the same name without that
 * ending runs once per row, reading its columns with QFETCH; other slots hold their cases inline.
 * Several slots carry the name of the function they check, so the call inside needs a leading ::
 * to reach the global function. The log tests each work in their own TestProgramDir and read the
 * written files back byte by byte. A failed check returns from its slot at once, so later lines
 * may rely on what earlier checks established.
 */
#include "TestProgramDir.h"
#include "common/CommonFunctions.h"
#include "common/LisObsCode.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScopeGuard>
#include <QSet>
#include <QThread>
#include <QTranslator>
#include <QtTest>

#include <atomic>
#include <climits>
#include <memory>
#include <utility>
#include <vector>

// Read by a static initialiser of this file, before main: the table must be
// usable then, whatever order the translation units are initialised in.
static const int kObsRowsAtStaticInit = lisObsCodeTable().size();

namespace {

// Marks every text of the "QObject" context, so a test sees which texts went
// through the translator and with which context.
class MarkingTranslator : public QTranslator
{
public:
    // A null result means "no translation here", so texts of other contexts fall back to their
    // source text and stay unmarked. In the QObject context "Female" becomes "<Female>".
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        if (qstrcmp(context, "QObject") == 0)
            return QStringLiteral("<") + QString::fromLatin1(sourceText) + QStringLiteral(">");
        return QString();
    }
    // A QTranslator counts as empty until it has loaded data. This one loads no file but does
    // supply texts, so it has to say so itself.
    bool isEmpty() const override { return false; }
};

// Builds the smallest image that can show a recolouring. The format matters: RGB32 drops the alpha
// of the given colour, while ARGB32 keeps it.
QImage onePixel(QImage::Format format, QRgb colour)
{
    QImage image(1, 1, format);
    image.setPixel(0, 0, colour);
    return image;
}

// Gives the name of the log file for a day, which has no extension: 1 March 2024 becomes 20240301.
// It must follow the naming in appendDailyLog, or the log tests look for the wrong file.
QString logName(const QDateTime &at)
{
    return at.toString(QStringLiteral("yyyyMMdd"));
}

// Matches the whole time stamp, 19 characters long. The \z anchor, unlike $, does not let a
// trailing newline through. It checks the shape alone, so an impossible month such as 13 would
// still match.
const QRegularExpression kStamp(QStringLiteral("\\A\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}\\z"));

} // namespace

// Qt Test finds the tests through the private slots, so a new test must be declared here to run. A
// _data slot is not run as a test of its own; its name must equal the test's name plus _data, or
// the test gets no rows.
class TestCommon : public QObject
{
    Q_OBJECT

private slots:
    void bitOperate_data();
    void bitOperate();
    void ageHours_data();
    void ageHours();
    void days1900_data();
    void days1900();
    void valueTexts();
    void textsGoThroughQObjectContext();
    void testModeFromText_data();
    void testModeFromText();
    void statistics();
    void inputPatterns_data();
    void inputPatterns();
    void lineEditValidator();
    void hl7ValueType_data();
    void hl7ValueType();
    void chopTrailing_data();
    void chopTrailing();
    void vectorsToBase64_data();
    void vectorsToBase64();
    void imageBase64();
    void makeScatterPoints_data();
    void makeScatterPoints();
    void recolouring_data();
    void recolouring();

    void obsTableShape();
    void obsTableRows_data();
    void obsTableRows();
    void obsById();
    void obsTextByName_data();
    void obsTextByName();

    void dailyLogAppendsEntries();
    void dailyLogReportsOpenFailure();
    void dailyLogConcurrentEntriesStayWhole();
    void dailyLogFollowsDateAndRecovers();
};

// Operation 0 reads a bit as 0 or 1, 1 sets it and 2 clears it, the last two returning the whole
// changed value. From 5 (binary 101), setting bit 1 gives 7 and clearing bit 0 gives 4. An unknown
// operation returns 0, not the unchanged value.
void TestCommon::bitOperate_data()
{
    QTest::addColumn<uint>("value");
    QTest::addColumn<int>("bit");
    QTest::addColumn<int>("operation");
    QTest::addColumn<uint>("expected");

    QTest::newRow("read set bit") << 5u << 2 << 0 << 1u;
    QTest::newRow("read clear bit") << 5u << 1 << 0 << 0u;
    QTest::newRow("set") << 5u << 1 << 1 << 7u;
    QTest::newRow("clear") << 5u << 0 << 2 << 4u;
    QTest::newRow("unknown operation") << 5u << 0 << 3 << 0u;
    QTest::newRow("bit 31") << 0u << 31 << 1 << 0x80000000u;
    // The bit number wraps at 32: 33 addresses bit 1, and setting it in 0 gives 2.
    QTest::newRow("bit modulo 32") << 0u << 33 << 1 << 2u;
    // By the same wrapping -1 addresses bit 31, which is set in 0x80000000.
    QTest::newRow("negative bit wraps") << 0x80000000u << -1 << 0 << 1u;
}

void TestCommon::bitOperate()
{
    QFETCH(uint, value);
    QFETCH(int, bit);
    QFETCH(int, operation);
    QFETCH(uint, expected);
    // Without the leading :: the name would find this slot, which takes no arguments, and the call
    // would not compile.
    QCOMPARE(::bitOperate(value, bit, operation), expected);
}

// Units are 0 for years, 1 for months, 2 for days and 3 for hours. A year counts as 8760 hours and
// a month as 720, that is 30 days, so 3 months are 2160 hours. Any unit outside this range leaves
// the value as it is.
void TestCommon::ageHours_data()
{
    QTest::addColumn<bool>("toHours");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("unit");
    QTest::addColumn<int>("expected");

    QTest::newRow("years") << true << 2 << 0 << 17520;
    QTest::newRow("months") << true << 3 << 1 << 2160;
    QTest::newRow("days") << true << 5 << 2 << 120;
    QTest::newRow("hours") << true << 7 << 3 << 7;
    QTest::newRow("unknown unit") << true << 7 << 9 << 7;
    // 1000000 years are 8760000000 hours, too many for an int. The result stops at the limit of
    // int instead of overflowing, and the next row shows the same at the negative end.
    QTest::newRow("huge age clamps") << true << 1000000 << 0 << INT_MAX;
    QTest::newRow("huge negative clamps") << true << -1000000 << 0 << INT_MIN;
    QTest::newRow("below a year") << false << 8759 << 0 << 0;
    QTest::newRow("one year") << false << 8760 << 0 << 1;
    // 2159 hours are one short of 3 months (2160), and the division drops the fraction, leaving 2.
    QTest::newRow("months back") << false << 2159 << 1 << 2;
    QTest::newRow("days back") << false << 120 << 2 << 5;
    // -25 / 24 gives -1; rounding down instead would give -2.
    QTest::newRow("truncates towards zero") << false << -25 << 2 << -1;
    QTest::newRow("hours back") << false << 7 << 3 << 7;
    QTest::newRow("unknown unit back") << false << 7 << -1 << 7;
}

void TestCommon::ageHours()
{
    QFETCH(bool, toHours);
    QFETCH(int, value);
    QFETCH(int, unit);
    QFETCH(int, expected);
    // One table serves both directions, with toHours choosing the function. The directions are not
    // exact inverses, because hoursToAge drops what does not fill a whole unit.
    QCOMPARE(toHours ? ageToHours(value, unit) : hoursToAge(value, unit), expected);
}

// Day 0 is 1 January 1900 and earlier dates are negative.
void TestCommon::days1900_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<int>("days");

    QTest::newRow("epoch") << QDate(1900, 1, 1) << 0;
    QTest::newRow("next day") << QDate(1900, 1, 2) << 1;
    QTest::newRow("day before") << QDate(1899, 12, 31) << -1;
    // January and February 1900 have 31 + 28 = 59 days, so 1 March is day 59. Counting 1900 as a
    // leap year would give 60 and shift every later date by one.
    QTest::newRow("1900 is no leap year") << QDate(1900, 3, 1) << 59;
    // The 124 years from 1900 to 2023 have 124 * 365 + 30 leap days = 45290 days; 31 days of
    // January and 28 of February bring it to 45349.
    QTest::newRow("leap day 2024") << QDate(2024, 2, 29) << 45349;
}

void TestCommon::days1900()
{
    QFETCH(QDate, date);
    QFETCH(int, days);
    QCOMPARE(daysSince1900(date), days);
    QCOMPARE(dateFromDays1900(days), date);
    // An invalid date also yields 0, the number of 1 January 1900, so a caller who must tell the
    // two apart has to check the date first.
    QCOMPARE(daysSince1900(QDate()), 0);
}

// Pins the text for each code and what happens outside the known range. The fallback differs by
// function: some return an empty text, others a default entry, so callers cannot treat unknown
// codes alike.
void TestCommon::valueTexts()
{
    QCOMPARE(sampleModeText(0, 1), QStringLiteral("Whole Blood-CBC+DIFF"));
    QCOMPARE(sampleModeText(1, 0), QStringLiteral("Pre-Diluted-CBC"));
    // An unknown blood mode leaves its part empty but keeps the dash. An unknown test mode, as in
    // the next line, drops the dash together with its part.
    QCOMPARE(sampleModeText(2, 0), QStringLiteral("-CBC"));
    QCOMPARE(sampleModeText(0, 2), QStringLiteral("Whole Blood"));
    QCOMPARE(bloodModeText(1), QStringLiteral("Pre-Diluted"));
    QCOMPARE(bloodModeText(-1), QString());
    QCOMPARE(bloodModeFromText(QStringLiteral("Pre-Diluted-CBC")), 1);
    // The mode text is found anywhere in the input, not just at its start, which lets a combined
    // text such as "Pre-Diluted-CBC" be mapped back. Case has to match, as the next line shows.
    QCOMPARE(bloodModeFromText(QStringLiteral("x Whole Blood")), 0);
    QCOMPARE(bloodModeFromText(QStringLiteral("whole blood")), -1);
    QCOMPARE(genderText(0), QStringLiteral("Male"));
    QCOMPARE(genderText(1), QStringLiteral("Female"));
    QCOMPARE(genderText(2), QString());
    QCOMPARE(ageUnitText(0), QStringLiteral("Years"));
    QCOMPARE(ageUnitText(1), QStringLiteral("Months"));
    QCOMPARE(ageUnitText(2), QStringLiteral("Days"));
    QCOMPARE(ageUnitText(3), QStringLiteral("Hours"));
    // Unknown age units read as years, unlike the empty text that genderText gives for an unknown
    // code.
    QCOMPARE(ageUnitText(7), QStringLiteral("Years"));
    QCOMPARE(qcLevelText(0), QStringLiteral("Low"));
    QCOMPARE(qcLevelText(1), QStringLiteral("Mid"));
    // Any level used here other than 0 and 1 reads as "High"; 5 stands for the out-of-range case.
    QCOMPARE(qcLevelText(5), QStringLiteral("High"));
    QCOMPARE(parameterKeyName(0), QStringLiteral("WBC"));
    QCOMPARE(parameterKeyName(6), QStringLiteral("GRAN"));
    // 28 is the last valid index. On either side of 0 to 28 the result is a null string, which
    // isNull tells apart from a merely empty one.
    QCOMPARE(parameterKeyName(28), QStringLiteral("PLR"));
    QVERIFY(parameterKeyName(29).isNull());
    QVERIFY(parameterKeyName(-1).isNull());
    QVERIFY(hasText(QStringLiteral("a")));
    QVERIFY(!hasText(QString()));
    QVERIFY(!hasText(QStringLiteral("")));
}

void TestCommon::textsGoThroughQObjectContext()
{
    MarkingTranslator translator;
    QCoreApplication::installTranslator(&translator);
    // A failed QCOMPARE leaves the slot early, so the removal sits in a guard. Declared after the
    // translator, the guard runs before the translator is destroyed, and later tests see plain
    // texts again.
    const auto restore = qScopeGuard([&] { QCoreApplication::removeTranslator(&translator); });

    // Just the blood mode is marked: the dash and "CBC+DIFF" do not pass through the translator,
    // so they read the same in every language.
    QCOMPARE(sampleModeText(0, 1), QStringLiteral("<Whole Blood>-CBC+DIFF"));
    QCOMPARE(genderText(1), QStringLiteral("<Female>"));
    QCOMPARE(ageUnitText(9), QStringLiteral("<Years>"));
    QCOMPARE(qcLevelText(1), QStringLiteral("<Mid>"));
    QCOMPARE(parameterKeyName(7), QStringLiteral("<LYMPER>"));
    // The mode is recognised by its translated text only.
    QCOMPARE(bloodModeFromText(QStringLiteral("<Pre-Diluted>-CBC")), 1);
    // With a translation active the source text is no longer recognised. A mode text produced
    // under one language therefore does not map back under another.
    QCOMPARE(bloodModeFromText(QStringLiteral("Pre-Diluted-CBC")), -1);
}

void TestCommon::testModeFromText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("mode");

    QTest::newRow("CBC") << "CBC" << 0;
    QTest::newRow("lower case") << "cbc" << -1;
    // The text holds both "CBC" and "DIFF". DIFF has to decide, since testing for CBC first would
    // give 0 here.
    QTest::newRow("DIFF wins") << "Whole Blood-CBC+DIFF" << 1;
    QTest::newRow("neither") << "Whole Blood" << -1;
}

void TestCommon::testModeFromText()
{
    QFETCH(QString, text);
    QFETCH(int, mode);
    QCOMPARE(::testModeFromText(text), mode);
}

// Empty and too short input yields 0 instead of a division by zero. calcSD takes the mean from its
// caller and divides by the count less one, so a single value has no spread: {2, 4} around 3 gives
// (1 + 1) / 1 = 2 under the root.
void TestCommon::statistics()
{
    QCOMPARE(calcMean({}), 0.0);
    QCOMPARE(calcMean({2.0, 4.0, 9.0}), 5.0);
    QCOMPARE(calcSD({}, 0.0), 0.0);
    QCOMPARE(calcSD({7.0}, 7.0), 0.0);
    QCOMPARE(calcSD({2.0, 4.0}, 3.0), std::sqrt(2.0));
    QCOMPARE(calcSD({2.0, 4.0, 9.0}, 5.0), std::sqrt(13.0)); // (9 + 1 + 16) / 2
    QCOMPARE(calcCV(0.0, 5.0), 0.0);
    // A deviation this small counts as zero. The comparison is relative and leaves no slack
    // against 0.0, so the plain quotient 2e-14 would fail here.
    QCOMPARE(calcCV(5.0, 1e-13), 0.0);
    QCOMPARE(calcCV(4.0, 1.0), 0.25);
    // The result is a ratio, not a percentage, and it keeps the sign of the mean.
    QCOMPARE(calcCV(-4.0, 1.0), -0.25);
}

// Row names start with the kind of pattern, 0 to 7. The rows sit at the edges of what a kind
// accepts: empty text, the longest accepted text, or one character too many. Kind 3 takes a whole
// number from 0 to 999 without a leading zero, so "0" passes and "012" does not.
void TestCommon::inputPatterns_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("0 needs a character") << 0 << "" << false;
    QTest::newRow("0 twenty") << 0 << QString(20, 'a') << true;
    QTest::newRow("1 too long") << 1 << QString(21, 'a') << false;
    QTest::newRow("2 may be empty") << 2 << "" << true;
    QTest::newRow("3 zero") << 3 << "0" << true;
    QTest::newRow("3 three digits") << 3 << "120" << true;
    QTest::newRow("3 leading zero") << 3 << "012" << false;
    QTest::newRow("3 four digits") << 3 << "1000" << false;
    QTest::newRow("3 not a number") << 3 << "1a" << false;
    QTest::newRow("4 ten") << 4 << QString(10, 'b') << true;
    QTest::newRow("5 needs a character") << 5 << "" << false;
    QTest::newRow("6 eleven") << 6 << QString(11, 'b') << false;
    QTest::newRow("7 empty") << 7 << "" << true;
}

void TestCommon::inputPatterns()
{
    QFETCH(int, kind);
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    // The patterns are tested as whole-text matches, the way a validator applies them. Unanchored,
    // "1000" would pass kind 3 because its first three digits match.
    const QRegularExpression re(QRegularExpression::anchoredPattern(inputRegExpPattern(kind)));
    QVERIFY(re.isValid());
    QCOMPARE(re.match(text).hasMatch(), accepted);
    // Kinds beyond 0 to 7 give an empty pattern. An empty pattern is itself valid, so isValid
    // would not reveal an unknown kind.
    QVERIFY(inputRegExpPattern(8).isEmpty());
    QVERIFY(inputRegExpPattern(-1).isEmpty());
}

void TestCommon::lineEditValidator()
{
    // QPointer turns null when its object is destroyed, which lets the check after the inner block
    // see the validator's end without touching freed memory.
    QPointer<const QValidator> validator;
    {
        QLineEdit edit;
        setLineEditRegExp(&edit, inputRegExpPattern(3));
        validator = edit.validator();
        QVERIFY(validator);
        // The line edit as parent owns the validator, so callers need not delete it.
        QCOMPARE(validator->parent(), &edit);
        QString text = QStringLiteral("120");
        int pos = 0;
        QCOMPARE(validator->validate(text, pos), QValidator::Acceptable);
        text = QStringLiteral("1200"); // whole-text match: a prefix match is not enough
        // Invalid rather than Intermediate: no further typing can turn four digits into a match,
        // so a line edit refuses the key that would lead here.
        QCOMPARE(validator->validate(text, pos), QValidator::Invalid);
        edit.setText(QStringLiteral("12"));
        // Typed after "12", the 3 gives the acceptable "123". The 4 would give "1234", so the line
        // edit drops it.
        QTest::keyClicks(&edit, QStringLiteral("34"));
        QCOMPARE(edit.text(), QStringLiteral("123"));
    }
    QVERIFY(!validator); // destroyed with its line edit
    // A null line edit must be tolerated; the test passes here by returning from the call.
    setLineEditRegExp(nullptr, inputRegExpPattern(0));
}

// "Remark" gives ST, the names of two fixed lists give IS or ED, and everything else, the empty
// name included, falls back to NM. The first and last names of the IS list are both covered, so an
// entry lost at either end shows. Names are matched exactly, case included.
void TestCommon::hl7ValueType_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("type");

    QTest::newRow("Remark") << "Remark"
                            << "ST";
    QTest::newRow("remark is case-sensitive") << "remark"
                                              << "NM";
    QTest::newRow("parameter") << "WBC"
                               << "NM";
    QTest::newRow("flag") << "Anemia"
                          << "IS";
    QTest::newRow("first IS") << "Take Mode"
                              << "IS";
    QTest::newRow("last IS") << "Macro plt over aboundce"
                             << "IS";
    QTest::newRow("histogram binary") << "RBC Histogram Binary"
                                      << "ED";
    QTest::newRow("last ED") << "WBC DIFF Scattergram. BIN type data"
                             << "ED";
    QTest::newRow("not in the ED list") << "RBC Histogram BMP"
                                        << "NM";
    QTest::newRow("empty") << ""
                           << "NM";
}

void TestCommon::hl7ValueType()
{
    QFETCH(QString, name);
    QFETCH(QString, type);
    QCOMPARE(::hl7ValueType(name), type);
}

void TestCommon::chopTrailing_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("one comma") << ","
                               << ","
                               << "";
    QTest::newRow("every trailing comma") << ","
                                          << "a,b,,"
                                          << "a,b";
    QTest::newRow("empty text") << ","
                                << ""
                                << "";
    QTest::newRow("no suffix") << ","
                               << "a,b"
                               << "a,b";
    QTest::newRow("case-sensitive") << "X"
                                    << "ax"
                                    << "ax";
    // The suffix is matched as a whole, but a pass removes a single character. "a,;,;" ends with
    // ",;" and loses the ";", leaving "a,;,", which no longer ends with ",;", so the loop stops
    // there.
    QTest::newRow("longer suffix one char a pass") << ",;"
                                                   << "a,;,;"
                                                   << "a,;,";
    // Every text ends with an empty suffix, so without separate treatment the loop would eat the
    // whole text.
    QTest::newRow("empty suffix keeps text") << ""
                                             << "abc"
                                             << "abc";
}

void TestCommon::chopTrailing()
{
    QFETCH(QString, suffix);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    ::chopTrailing(suffix, text);
    // The function changes its second argument in place, so the fetched text itself holds the
    // result.
    QCOMPARE(text, expected);
}

// The helpers already run here, while the rows are built; the test merely compares. The expected
// bytes fix the layout as little-endian, 8 bytes per double and 4 per int, so 0x01020304 is stored
// as 04 03 02 01.
void TestCommon::vectorsToBase64_data()
{
    QTest::addColumn<QString>("base64");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("no doubles") << doubleVectorToBase64({}) << QByteArray();
    QTest::newRow("1.0") << doubleVectorToBase64({1.0}) << QByteArray::fromHex("000000000000F03F");
    QTest::newRow("two doubles") << doubleVectorToBase64({1.0, -2.5})
                                 << QByteArray::fromHex("000000000000F03F00000000000004C0");
    QTest::newRow("no ints") << intVectorToBase64({}) << QByteArray();
    QTest::newRow("ints") << intVectorToBase64({1, -1, 0x01020304}) << QByteArray::fromHex("01000000FFFFFFFF04030201");
}

void TestCommon::vectorsToBase64()
{
    QFETCH(QString, base64);
    QFETCH(QByteArray, bytes);
    QCOMPARE(base64, QString::fromLatin1(bytes.toBase64()));
    QVERIFY(!base64.contains('\n'));
}

// A round trip through PNG has to keep every pixel, including partly and fully transparent ones;
// the two pixels set here cover those cases.
void TestCommon::imageBase64()
{
    QImage image(3, 2, QImage::Format_ARGB32);
    image.fill(qRgba(10, 20, 30, 255));
    image.setPixel(1, 0, qRgba(255, 0, 0, 128));
    image.setPixel(2, 1, qRgba(0, 0, 0, 0));

    const QString text = imageToBase64(image);
    QVERIFY(text.startsWith(QStringLiteral("iVBORw0KGgo"))); // the PNG signature
    const QImage back = imageFromBase64(text);
    QCOMPARE(back.size(), image.size());
    // The PNG reader may choose another pixel format than the source had, so the format is aligned
    // before the images are compared.
    QCOMPARE(back.convertToFormat(QImage::Format_ARGB32), image);

    QVERIFY(imageToBase64(QImage()).isEmpty());
    QVERIFY(imageFromBase64(QString()).isNull());
    // Sound base64 that holds no image and text that is no base64 at all both give a null image,
    // so callers need a single isNull check.
    QVERIFY(imageFromBase64(QStringLiteral("aGVsbG8gd29ybGQ=")).isNull()); // "hello world"
    QVERIFY(imageFromBase64(QStringLiteral("*** not base64 ***")).isNull());
}

// The number of points follows the shortest of the four series. With lengths 10, 10, 9 and 10
// there are 9 points, and one empty series leaves none.
void TestCommon::makeScatterPoints_data()
{
    QTest::addColumn<int>("xs");
    QTest::addColumn<int>("ys");
    QTest::addColumn<int>("zs");
    QTest::addColumn<int>("classes");
    QTest::addColumn<int>("points");

    QTest::newRow("equal") << 4 << 4 << 4 << 4 << 4;
    QTest::newRow("shortest z") << 10 << 10 << 9 << 10 << 9;
    QTest::newRow("shortest class") << 5 << 6 << 7 << 2 << 2;
    QTest::newRow("one empty") << 0 << 3 << 3 << 3 << 0;
}

void TestCommon::makeScatterPoints()
{
    QFETCH(int, xs);
    QFETCH(int, ys);
    QFETCH(int, zs);
    QFETCH(int, classes);
    QFETCH(int, points);

    // Bases 0, 100, 200 and 300 keep the four series apart, so swapped coordinates would show:
    // point 1 is (1.5, 101.5, 201.5, 301.5). Halves like these survive the step from double to
    // float exactly.
    auto series = [](int count, double base) {
        QVector<double> values;
        for (int i = 0; i < count; ++i)
            values.append(base + i + 0.5);
        return values;
    };
    const QVector<ScatterPoint> result
        = ::makeScatterPoints(series(xs, 0), series(ys, 100), series(zs, 200), series(classes, 300));
    QCOMPARE(result.size(), points);
    for (int i = 0; i < result.size(); ++i)
        QCOMPARE(result.at(i), ScatterPoint(i + 0.5f, 100.5f + i, 200.5f + i, 300.5f + i));
}

// The two functions treat different colours as background. whitenBackground turns black and (5, 5,
// 8) white and leaves other colours alone; toBlackOnWhite turns black and (28, 32, 43) white and
// everything else black.
void TestCommon::recolouring_data()
{
    QTest::addColumn<QImage>("image");
    QTest::addColumn<QRgb>("whitened");
    QTest::addColumn<QRgb>("blackOnWhite");

    const QRgb white = qRgb(255, 255, 255);
    const QRgb black = qRgb(0, 0, 0);
    const QRgb other = qRgb(5, 5, 9);
    QTest::newRow("black") << onePixel(QImage::Format_RGB32, black) << white << white;
    QTest::newRow("dark background") << onePixel(QImage::Format_RGB32, qRgb(5, 5, 8)) << white << black;
    QTest::newRow("panel colour") << onePixel(QImage::Format_RGB32, qRgb(28, 32, 43)) << qRgb(28, 32, 43) << white;
    // One step of blue away from (5, 5, 8) is enough to miss, so the colours are compared exactly,
    // without tolerance.
    QTest::newRow("near miss") << onePixel(QImage::Format_RGB32, other) << other << black;
    QTest::newRow("white") << onePixel(QImage::Format_RGB32, white) << white << black;
    // Fully transparent black is still treated as black, and the result is opaque white.
    QTest::newRow("alpha ignored") << onePixel(QImage::Format_ARGB32, qRgba(0, 0, 0, 0)) << white << white;
    // Pixels here take three bytes instead of four, so code that walks the image as 32-bit values
    // has to convert it first. The results equal those of the 32-bit panel colour row.
    QTest::newRow("24-bit image") << onePixel(QImage::Format_RGB888, qRgb(28, 32, 43)) << qRgb(28, 32, 43) << white;
}

void TestCommon::recolouring()
{
    QFETCH(QImage, image);
    QFETCH(QRgb, whitened);
    QFETCH(QRgb, blackOnWhite);

    // Both functions change their argument in place, so each gets its own copy; the second would
    // otherwise see the first one's output.
    QImage first = image;
    whitenBackground(first);
    QCOMPARE(first.pixel(0, 0), whitened);
    QImage second = image;
    toBlackOnWhite(second);
    QCOMPARE(second.pixel(0, 0), blackOnWhite);
    QCOMPARE(second.size(), image.size());
}

// Guards the table's overall shape. Of the 139 rows, 19 share the id OBS_NAME_ONLY; the other 120
// spread over 116 ids, so some ids occur in more than one row. Adding or removing a row means
// changing these counts.
void TestCommon::obsTableShape()
{
    const QList<LisObsCodeInfo> &table = lisObsCodeTable();
    QCOMPARE(table.size(), 139);
    // A smaller number here would mean the table was read before it had been filled.
    QCOMPARE(kObsRowsAtStaticInit, 139);

    QSet<int> ids;
    QSet<QString> upperNames;
    int nameOnlyRows = 0;
    for (const LisObsCodeInfo &row : table) {
        QVERIFY2(row.Id >= OBS_TAKE_MODE && row.Id <= OBS_NAME_ONLY, qPrintable(row.Name));
        ids.insert(row.Id);
        // Lookup by name ignores case, so two names that differ in case alone would hide one of
        // the rows. Collecting them in upper case exposes such a pair.
        upperNames.insert(row.Name.toUpper());
        nameOnlyRows += row.Id == OBS_NAME_ONLY;
        // This has to come before the access to element 1, which is out of range for a shorter
        // list.
        QCOMPARE(row.Code.size(), 2);
        QVERIFY(row.Code.at(1) == QLatin1String("LN") || row.Code.at(1) == QLatin1String("99KTV"));
    }
    QCOMPARE(ids.size(), 117); // every id from 0 to 116 occurs
    QCOMPARE(upperNames.size(), table.size());
    QCOMPARE(nameOnlyRows, 19);
}

// Pins single rows by position: both ends of the table and the entries that look like slips, such
// as codes with a trailing blank, odd spellings or a code used twice. Tidying one of them in the
// table changes the texts built from it, and this test fails.
void TestCommon::obsTableRows_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("system");

    QTest::newRow("first") << 0 << int(OBS_TAKE_MODE) << "Take Mode"
                           << "IS"
                           << "08001"
                           << "99KTV";
    QTest::newRow("universal service") << 10 << int(OBS_AUTOMATED_COUNT) << "Automated Count"
                                       << ""
                                       << "00001"
                                       << "99KTV";
    QTest::newRow("research") << 22 << int(OBS_ALY_NUM) << "*ALY#"
                              << "NM"
                              << "26477-0"
                              << "LN";
    QTest::newRow("name only") << 52 << int(OBS_NAME_ONLY) << "WBC Histogram. Left Line Adjusted"
                               << "NM"
                               << "15005"
                               << "99KTV";
    QTest::newRow("baso BMP is NM") << 67 << int(OBS_BASO_SCATTERGRAM_BMP) << "Baso Scattergram. BMP"
                                    << "NM"
                                    << "15250"
                                    << "99KTV";
    QTest::newRow("Macrocytes blank") << 85 << int(OBS_MACROCYTES) << "Macrocytes"
                                      << "IS"
                                      << "15198-5 "
                                      << "LN";
    QTest::newRow("Microcytes blank") << 86 << int(OBS_MICROCYTES) << "Microcytes"
                                      << "IS"
                                      << "15199-3 "
                                      << "LN";
    // This row shares its id with an earlier one, so the order of rows matters: a lookup by id
    // returns the earlier row.
    QTest::newRow("Lymph# repeats 18") << 90 << int(OBS_LYM_NUM) << "Lymph#"
                                       << "NM"
                                       << "731-0"
                                       << "LN";
    // "Neut#" and "Mid%" carry the same code, so the code alone does not identify a row.
    QTest::newRow("Neut# 10029") << 93 << int(OBS_NEU_NUM) << "Neut#"
                                 << "NM"
                                 << "10029"
                                 << "99KTV";
    QTest::newRow("Mid% 10029") << 95 << int(OBS_MID_PER) << "Mid%"
                                << "NM"
                                << "10029"
                                << "99KTV";
    QTest::newRow("P-LCR") << 111 << int(OBS_P_LCR) << "P-LCR"
                           << "NM"
                           << "10014"
                           << "99KTV";
    QTest::newRow("odd spelling") << 131 << int(OBS_NAME_ONLY) << "Micro plt over aboundce"
                                  << "IS"
                                  << "12051"
                                  << "99KTV";
    QTest::newRow("trailing dot") << 133 << int(OBS_NAME_ONLY) << "WBC Lym left line."
                                  << "NM"
                                  << "15010"
                                  << "99KTV";
    QTest::newRow("last") << 138 << int(OBS_SAMPLE_IS_QC) << "SampleIsQC"
                          << "IS"
                          << "64-002"
                          << "99KTV";
}

void TestCommon::obsTableRows()
{
    QFETCH(int, row);
    QFETCH(int, id);
    QFETCH(QString, name);
    QFETCH(QString, type);
    QFETCH(QString, code);
    QFETCH(QString, system);

    const LisObsCodeInfo &info = lisObsCodeTable().at(row);
    QCOMPARE(info.Id, id);
    QCOMPARE(info.Name, name);
    QCOMPARE(info.ValueType, type);
    // Code holds the code first and the coding system second, the order lisObsCodeText depends on.
    QCOMPARE(info.Code, QStringList({code, system}));
}

void TestCommon::obsById()
{
    // Starts with placeholder values; a successful lookup overwrites the record.
    LisObsCodeInfo info(OBS_NAME_ONLY, QString(), QString(), QStringList());
    QVERIFY(lisObsCodeById(OBS_NEU_NUM, info));
    QCOMPARE(info.Name, QStringLiteral("NEU#")); // the earlier row, never "Neut#"
    QCOMPARE(info.Code, QStringList({"751-8", "LN"}));
    // The name goes between the two parts of Code, giving code, name and system separated by
    // carets.
    QCOMPARE(lisObsCodeText(info), QStringLiteral("751-8^NEU#^LN"));

    // All name-only rows share this id, so the lookup reaches just the first of them, row 52. The
    // rest can be told apart by name alone.
    QVERIFY(lisObsCodeById(OBS_NAME_ONLY, info));
    QCOMPARE(info.Name, QStringLiteral("WBC Histogram. Left Line Adjusted"));

    QVERIFY(lisObsCodeById(OBS_AGE, info));
    QCOMPARE(lisObsCodeText(info), QStringLiteral("30525-0^Age^LN"));
    QVERIFY(lisObsCodeById(OBS_AUTOMATED_COUNT, info));
    QCOMPARE(info.ValueType, QString());
    QCOMPARE(lisObsCodeText(info), QStringLiteral("00001^Automated Count^99KTV"));

    // 117 is one past the highest id in the table.
    QVERIFY(!lisObsCodeById(117, info));
    QVERIFY(!lisObsCodeById(-1, info));
    QCOMPARE(info.Id, int(OBS_AUTOMATED_COUNT)); // a miss leaves the record alone
    QCOMPARE(info.Name, QStringLiteral("Automated Count"));

    // Without a system the second caret is dropped too, and without a code the text is empty even
    // though the name is set.
    QCOMPARE(lisObsCodeText(LisObsCodeInfo(1, "Name", "NM", {"C"})), QStringLiteral("C^Name"));
    QCOMPARE(lisObsCodeText(LisObsCodeInfo(1, "Name", "NM", {})), QString());
}

// Rows are found regardless of case, but the text carries the caller's spelling, not the table's:
// "wbc" gives "6690-2^wbc^LN". A name that is not in the table comes back unchanged, so the result
// has no caret.
void TestCommon::obsTextByName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");

    QTest::newRow("caller's spelling") << "wbc"
                                       << "6690-2^wbc^LN";
    QTest::newRow("Mid%") << "Mid%"
                          << "10029^Mid%^99KTV";
    // By name this row is reachable with its own code, while a lookup by its id yields "NEU#" and
    // 751-8.
    QTest::newRow("Neut#") << "Neut#"
                           << "10029^Neut#^99KTV";
    QTest::newRow("first of two rows") << "lym#"
                                       << "731-0^lym#^LN";
    // The trailing blank of the code is part of the table and goes into the text unchanged.
    QTest::newRow("blank before caret") << "Macrocytes"
                                        << "15198-5 ^Macrocytes^LN";
    QTest::newRow("name only row") << "Multiple alerts"
                                   << "12045^Multiple alerts^99KTV";
    // The table spells this name "P-LCR". Differences other than case are not bridged, so the
    // input is returned as it is.
    QTest::newRow("display name differs") << "PLCR"
                                          << "PLCR";
    QTest::newRow("unknown") << "Nonsense"
                             << "Nonsense";
    QTest::newRow("empty") << ""
                           << "";
}

void TestCommon::obsTextByName()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QCOMPARE(lisObsCodeTextByName(name), text);
}

// An entry is the stamp, a carriage return, the bytes as given and a closing carriage return. The
// folder does not exist beforehand, so the first call also has to create it.
void TestCommon::dailyLogAppendsEntries()
{
    TestProgramDir dir(false);
    QVERIFY(dir.isValid());
    const QString folder = dir.path() + "/log/";
    QVERIFY(!QDir(folder).exists());

    const QDateTime before = QDateTime::currentDateTime();
    // The entry contains carriage returns of its own, as does the log format, so the file below is
    // cut by lengths and not at separators.
    const QByteArray first("MSH|^~\\&|A\rPID|1\r");
    // A large entry is written in pieces; it lands whole all the same.
    const QByteArray second = QByteArray("ACK timeout \xE2\x9C\x93") + QByteArray(256 * 1024, 'B');
    QVERIFY(appendDailyLog(folder, first));
    QVERIFY(appendDailyLog(folder, second));
    const QDateTime after = QDateTime::currentDateTime();

    // The two readings name the file; they differ only across midnight.
    QFile file(folder + "/" + logName(after));
    if (!file.exists())
        file.setFileName(folder + "/" + logName(before));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();

    const int stamp = 19;
    // Two entries add 21 bytes each for the stamp and two carriage returns. With 17 and 262159
    // bytes of content the file has 262218 bytes, so anything lost or added shows.
    QCOMPARE(content.size(), 2 * (stamp + 2) + first.size() + second.size());
    const QByteArray firstEntry = content.left(stamp + 2 + first.size());
    const QByteArray secondEntry = content.mid(firstEntry.size());
    for (const auto &[entry, bytes] : {std::make_pair(firstEntry, first), std::make_pair(secondEntry, second)}) {
        const QString time = QString::fromUtf8(entry.left(stamp));
        QVERIFY2(kStamp.match(time).hasMatch(), qPrintable(time));
        const QDateTime at = QDateTime::fromString(time, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        // The stamp has whole seconds, so the lower bound is cut down to them: an entry written at
        // 12:00:00.800 reads 12:00:00, which is before a start at 12:00:00.700.
        QVERIFY(at >= before.addMSecs(-before.time().msec()) && at <= after);
        QCOMPARE(entry.mid(stamp), QByteArray("\r") + bytes + "\r");
    }
}

void TestCommon::dailyLogReportsOpenFailure()
{
    TestProgramDir dir(false);
    // A plain file where the folder should be: the folder cannot be made.
    QFile blocker(dir.filePath("/log"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QVERIFY(!appendDailyLog(dir.filePath("/log/"), "MSH|"));
    // The failed call must leave the blocking file untouched as well as return false.
    QCOMPARE(QFileInfo(blocker.fileName()).size(), 0);
}

// The day's file stays open between entries: an entry after midnight still
// goes to the new day's file, and after a failed write (the folder gone and
// blocked) the next entries land in a file opened anew.
void TestCommon::dailyLogFollowsDateAndRecovers()
{
    TestProgramDir dir(false);
    const QString folder = dir.filePath("/log");
    // Two seconds before midnight, handed to appendDailyLog explicitly so the change of day does
    // not depend on the clock. at(1) is still 23:59:59, at(2) is 00:00:00 on 2 March.
    const QDateTime evening(QDate(2024, 3, 1), QTime(23, 59, 58), Qt::LocalTime);
    const auto at = [&](int seconds) {
        return evening.addSecs(seconds);
    };
    const auto content = [&](const QString &name) {
        QFile file(folder + "/" + name);
        // The word "missing" tells a file that cannot be opened from one that is empty.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("missing");
    };

    QVERIFY(appendDailyLog(folder, "one", at(0)));
    QVERIFY(appendDailyLog(folder, "two", at(1)));
    QVERIFY(appendDailyLog(folder, "three", at(2)));
    QVERIFY(appendDailyLog(folder, "four", at(3)));
    // The stamp and the file name come from the same time, so the entry at 00:00:00 opens the new
    // day's file and the old one gains nothing more.
    QCOMPARE(content("20240301"), QByteArray("2024-03-01 23:59:58\rone\r2024-03-01 23:59:59\rtwo\r"));
    QCOMPARE(content("20240302"), QByteArray("2024-03-02 00:00:00\rthree\r2024-03-02 00:00:01\rfour\r"));

    // The folder goes away and a plain file takes its place.
    QVERIFY(QDir(folder).removeRecursively());
    QFile blocker(folder);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The file opened for "four" belongs to a folder that is gone, so writing cannot simply go on
    // with it; the call has to report that the entry was not stored.
    QVERIFY(!appendDailyLog(folder, "lost", at(4)));
    QCOMPARE(QFileInfo(folder).size(), 0);

    QVERIFY(blocker.remove());
    QVERIFY(appendDailyLog(folder, "five", at(5)));
    QVERIFY(appendDailyLog(folder, "six", at(6)));
    // The new file starts with "five". "three" and "four" vanished with the folder, and "lost" is
    // not written later, so a caller that gets false must repeat the entry itself.
    QCOMPARE(content("20240302"), QByteArray("2024-03-02 00:00:03\rfive\r2024-03-02 00:00:04\rsix\r"));
}

// Eight threads append 150 entries each to the same folder. Every entry must arrive unbroken, and
// the entries of one thread in the order it wrote them; the order between threads is left open.
void TestCommon::dailyLogConcurrentEntriesStayWhole()
{
    TestProgramDir dir(false);
    const QString folder = dir.filePath("/log/");
    constexpr int threadCount = 8;
    constexpr int entriesPerThread = 150;

    // Large entries of one letter per thread, so two entries mixed within
    // one another would show.
    auto payload = [](int thread, int entry) {
        // The length grows with the entry number, from 4000 to 18453 letters, so cut or swapped
        // entries do not match. The content holds no carriage return, which the splitting below
        // depends on.
        const QByteArray body(4000 + 97 * entry, char('A' + thread));
        return QByteArray("MSH|") + QByteArray::number(thread) + '|' + QByteArray::number(entry) + '|' + body + "|END";
    };

    const QDateTime before = QDateTime::currentDateTime();
    // A check macro inside the lambda would leave the lambda but not the test, so the threads just
    // count failures and the main thread checks the total.
    std::atomic<int> failures {0};
    std::vector<std::unique_ptr<QThread>> threads;
    for (int t = 0; t < threadCount; ++t) {
        // t is captured by value because the loop variable changes while the thread runs. folder,
        // payload and failures are shared by reference and must outlive the threads.
        threads.emplace_back(QThread::create([&, t] {
            for (int i = 0; i < entriesPerThread; ++i) {
                if (!appendDailyLog(folder, payload(t, i)))
                    ++failures;
            }
        }));
        threads.back()->start();
    }
    // Every thread must have finished before the file is read, and before its QThread object is
    // destroyed.
    for (auto &thread : threads)
        QVERIFY(thread->wait());
    const QDateTime after = QDateTime::currentDateTime();
    QCOMPARE(failures.load(), 0);

    QByteArray content;
    // If midnight passed during the run, the entries are spread over two files, joined here in
    // date order so that each thread's sequence still holds. With equal names the loop stops after
    // one round, or the file would be counted twice.
    for (const QString &name : {logName(before), logName(after)}) {
        QFile file(folder + "/" + name);
        if (file.open(QIODevice::ReadOnly))
            content += file.readAll();
        if (logName(before) == logName(after))
            break;
    }

    // The file splits at its carriage returns into stamp, payload, stamp, ...
    QList<QByteArray> parts = content.split('\r');
    QCOMPARE(parts.takeLast(), QByteArray()); // after the closing carriage return
    // A stamp and a payload for each of 8 * 150 entries make 2400 parts.
    QCOMPARE(parts.size(), 2 * threadCount * entriesPerThread);
    // Holds the entry number expected next from each thread.
    QVector<int> nextEntry(threadCount, 0);
    for (int p = 0; p < parts.size(); p += 2) {
        QVERIFY2(kStamp.match(QString::fromLatin1(parts.at(p))).hasMatch(), parts.at(p).left(40).constData());
        const QByteArray &bytes = parts.at(p + 1);
        const QList<QByteArray> fields = bytes.split('|');
        QCOMPARE(fields.size(), 5);
        const int t = fields.at(1).toInt();
        // The number comes from the file's content, so it is checked before it serves as an index.
        QVERIFY(t >= 0 && t < threadCount);
        // Each thread's entries arrive whole and in the order it wrote them.
        QCOMPARE(fields.at(2).toInt(), nextEntry[t]);
        // Building the payload again compares every byte, which catches a foreign letter in the
        // body as well as a wrong length.
        QCOMPARE(bytes, payload(t, nextEntry[t]));
        ++nextEntry[t];
    }
    // Confirms that each thread reached its full 150 entries, so a surplus in one cannot make up
    // for a gap in another.
    QCOMPARE(nextEntry, QVector<int>(threadCount, entriesPerThread));
}

// QTEST_MAIN creates the application object before the slots run; the translator and line edit
// tests need it. The moc output is included below because the Q_OBJECT class is defined in a
// source file and not in a header.
QTEST_MAIN(TestCommon)
#include "tst_common.moc"
