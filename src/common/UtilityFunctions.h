#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QVector2D>
#include <QVector>

class QSaveFile;

// File, image, statistics and point helpers. They report only through their
// results and the Qt debug log.

// A new random UUID without braces: 36 characters with hyphens.
QString uuidText();

// The image in Qt's data-stream serialisation, as Base64 text.
QString imageToStreamBase64(const QImage &image);
// The reverse; a null image when the text holds no image.
QImage imageFromStreamBase64(const QString &text);

double vectorMean(const QVector<double> &values); // 0 for an empty vector
// sqrt(sum of squared differences from mean / n); 0 below two values.
double vectorPopulationSD(const QVector<double> &values, double mean);
// b / a × 100; 0 when |a| or |b| is at most 1e-12.
double percentRatio(double a, double b);

float pointDistance(const QVector2D &a, const QVector2D &b);
float pointDistanceSquared(const QVector2D &a, const QVector2D &b);

// The text as a hexadecimal integer; -1 when it is not one.
int hexToInt(const QByteArray &text);

// Copies the file into folder under its own name; true at once when the two
// paths are equal. Creates a missing folder (one level only). An existing
// destination is not overwritten: that is a failure.
bool copyFileIntoDir(const QString &sourceFile, const QString &folder);
// Replaces bytes by the whole file; tries a second open before failing.
bool readFileBytes(const QString &path, QByteArray &bytes);
// Replaces the file's contents by bytes, creating a missing folder (one level only).
bool writeFileBytes(const QString &path, const QByteArray &bytes);
// Ends the writing of an open save file: true only when every byte written
// reached the disk and the file took the place of its target. Qt's commit()
// misses a failed flush of the write buffer (a full disk, for one) and would
// put a short or empty file in place, so the buffer is flushed and checked
// first. On any failure the temporary file goes and the target stays as it
// was.
bool commitSaveFile(QSaveFile &file);

// Index and value of the largest positive value, the later one on ties;
// both unchanged when no value is positive.
void highestPoint(const QList<double> &values, int &index, double &value);
// The centre (and its own value) of the five consecutive values with the
// smallest sum, centres n-3 down to 2, the later one on ties; both unchanged
// for fewer than five values.
void lowestWindow5(const QList<double> &values, int &index, double &value);

// Two peaks and the valley between them of a curve; indexes -1 and heights
// 0 for what is not found.
struct CurvePeaks
{
    int FirstIndex = -1;
    double FirstHeight = 0.0;
    int SecondIndex = -1;
    double SecondHeight = 0.0;
    int ValleyIndex = -1;
};
// The first peak is the curve's first highest positive value; the second is
// the higher of the highest points found beyond where the curve first falls
// below half the first peak's height on either side. The peaks are given
// left to right; the valley (an index of the whole curve) is the lowest
// five-value window between them. Nothing is found below five values.
CurvePeaks findCurvePeaks(const QList<double> &curve);

// How often each (x, y) pair occurs, ordered by x, then y. Counted on the
// global thread pool; blocks until done.
QMap<QPair<int, int>, int> countPoints(const QVector<QPair<int, int>> &points);

// Whether "/proc/mounts" lists a file system mounted on "/mnt/usb".
bool isUsbMounted();
// Writes the memory use of the analyzer process ("RV64") to the debug log,
// read from "ps"; always returns "0".
QString reportAnalyzerMemory();
