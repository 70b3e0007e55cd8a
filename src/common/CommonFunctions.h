#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QImage>
#include <QList>
#include <QString>
#include <QVector4D>
#include <QVector>

class QLineEdit;
class QWidget;

// Free helpers shared by every part of the program. Apart from
// setLineEditRegExp, which belongs to the GUI thread, they may be called from
// any thread. Translated texts use the context "QObject".

// ---- Value sets, modes and texts ----

// operation 0: the bit's value (0 or 1); 1: value with the bit set; 2: value
// with the bit cleared; any other operation: 0. bit is taken modulo 32.
unsigned bitOperate(unsigned value, int bit, int operation);

// "Whole Blood" / "Pre-Diluted" (translated) followed by "-CBC" / "-CBC+DIFF";
// an unknown part contributes nothing.
QString sampleModeText(int bloodMode, int testMode);
// 0 when text contains the translated "Whole Blood", 1 for "Pre-Diluted", else -1.
int bloodModeFromText(const QString &text);
// 1 when text contains "DIFF", 0 when it contains "CBC", else -1 (case-sensitive).
int testModeFromText(const QString &text);
QString bloodModeText(int bloodMode); // "Whole Blood", "Pre-Diluted" or empty
QString genderText(int gender); // "Male", "Female" or empty
QString ageUnitText(int ageUnit); // "Years", "Months", "Days", "Hours"; "Years" otherwise
QString qcLevelText(int level); // "Low", "Mid", "High" for any other level
QString parameterKeyName(int paraIndex); // translated key name of 0..28; null text otherwise
bool hasText(const QString &text); // false for an empty text (or one starting with U+0000)

// ---- Ages and dates ----

// Age in hours: years × 8760, months × 720, days × 24, any other unit as is.
// A result beyond the int range is clamped to it.
int ageToHours(int age, int ageUnit);
// Hours back in the unit, truncating towards zero; any other unit as is.
int hoursToAge(int hours, int ageUnit);
// Days from 1900-01-01 to date (negative before it); 0 for a null date.
int daysSince1900(const QDate &date);
QDate dateFromDays1900(int days);

// ---- Statistics ----

double calcMean(const QList<double> &values); // 0 for an empty list
double calcSD(const QList<double> &values, double mean); // sample SD; 0 below two values
double calcCV(double mean, double sd); // sd / mean; 0 when either is within 1e-12 of 0

// ---- Input validation ----

// The pattern of a patient-data input kind 0..7; an empty text otherwise.
QString inputRegExpPattern(int kind);
// Installs a whole-text regular-expression validator owned by the line edit.
void setLineEditRegExp(QLineEdit *lineEdit, const QString &pattern);

// ---- HL7 ----

// The HL7 value type (OBX-2) of an observation name: "IS", "ST", "ED" or "NM".
QString hl7ValueType(const QString &name);
// Removes the last character for as long as text ends with suffix; nothing
// for an empty suffix.
void chopTrailing(const QString &suffix, QString &text);

// ---- Binary data as Base64 ----

// Base64 of the values as little-endian IEEE 754 doubles back to back.
QString doubleVectorToBase64(const QVector<double> &values);
// Base64 of the values as little-endian 32-bit ints back to back.
QString intVectorToBase64(const QVector<int> &values);
// The same Base64 texts as bytes, for a message built as bytes.
QByteArray doubleVectorToBase64Bytes(const QVector<double> &values);
QByteArray intVectorToBase64Bytes(const QVector<int> &values);
// Base64 of the image as PNG; empty for a null image.
QString imageToBase64(const QImage &image);
// The image in the Base64 text (any format Qt reads); a null image otherwise.
QImage imageFromBase64(const QString &text);

// One scattergram point: x, y, z and the point's class in w.
using ScatterPoint = QVector4D;
// Points (x[i], y[i], z[i], classes[i]) up to the shortest of the four vectors.
QVector<ScatterPoint> makeScatterPoints(
    const QVector<double> &x, const QVector<double> &y, const QVector<double> &z, const QVector<double> &classes);

// ---- Report-picture recolouring (in place, RGB compared exactly, alpha ignored) ----

// Black (0,0,0) and (5,5,8) pixels become white; others stay.
void whitenBackground(QImage &image);
// Black (0,0,0) and (28,32,43) pixels become white; every other pixel black.
void toBlackOnWhite(QImage &image);

// ---- Navigation-strip geometry ----

// How the navigation strip paints the join between the checked button and the
// page below it. The defaults are the main window's presets, which a layout
// mode other than 0 or 1 keeps.
struct NavigateGeometryInfo
{
    int Top = 0; // contents margins of the strip's layout
    int Left = 0;
    int Right = 0;
    int Bottom = 0;
    int Spacing = 0; // the layout's spacing
    int ItemWidth = 116; // one navigation button
    int ItemHeight = 50;
    int Inset = 6; // how far the indicator's base line lies above the button's bottom edge
    int Radius = 0; // corner radius of the indicator
};

// Fills info from the strip's layout (margins and spacing; kept when the strip
// has no layout) and its layout mode, the strip's "mode" property: mode 0 gives
// buttons of 80 x 64, mode 1 of 200 x 50, both with inset 8 and radius bottom
// margin + 8; any other mode, or a strip without the property, leaves those
// four fields as the caller set them.
void fillNavigateGeometry(QWidget *strip, NavigateGeometryInfo &info);

// ---- Daily HL7 traffic log ----

// Appends one entry "yyyy-MM-dd hh:mm:ss\r<bytes>\r" (local time) to the file
// named yyyyMMdd (local date) in folder, creating the folder when missing.
// Safe to call from any thread: appends are serialised, so every entry lands
// whole. False when the file cannot be opened or the entry was not fully written.
// The day's file stays open between entries (each is written through at
// once); it is opened anew for another day or folder, after a failed write,
// and when it was moved away.
bool appendDailyLog(const QString &folder, const QByteArray &bytes);
// The same, stamped with the local time at instead of the clock's.
bool appendDailyLog(const QString &folder, const QByteArray &bytes, const QDateTime &at);

// Hands the heap memory freed so far back to the system. The allocator keeps
// freed pages for reuse (each thread's arena its own), so a job that freed
// large buffers would otherwise leave the program that much larger. Any
// thread may call it; it costs a walk over the free lists.
void returnFreedMemory();
