#include "charts/ScattergramPixmap.h"

#include "charts/ScatterScene.h"
#include "common/CommonFunctions.h"

#include <QPainter>

#include <algorithm>
#include <utility>

namespace {

constexpr int KindDiff = 1;
constexpr int KindBaso = 4;
const QSize CanvasSize(180, 150);
// The report's scattergram view: its GL view stands at x -10, y 30 of the
// frame and is 140 x 103 large; its picture is stretched over the canvas.
const QSize ViewSize(140, 103);
const QColor DarkBackground(28, 32, 43);

// Draws the result's points of the kind as the report's scattergram view
// shows them and puts them with the labels on a canvas filled with fill. The
// scene is painted without OpenGL, so a job of many reports needs no GL
// context and no widget.
QPixmap drawnPicture(int kind, const SampleResultData &result, const QStringList &labels, bool secondBasoLook,
    bool dark, const QColor &fill)
{
    // Any other kind leaves the view as built: no type, no points.
    int type = -1;
    QVector<QVector4D> points;
    if (kind == KindDiff) {
        type = 0;
        points = scatterPoints(type, result.DiffY, result.DiffX, result.DiffType);
    } else if (kind == KindBaso) {
        type = secondBasoLook ? 2 : 1;
        const int count = std::min(result.BasoX.size(), result.BasoY.size());
        QVector<double> classes(count, 3.0);
        for (int index : result.BasoColor) {
            if (index >= 0 && index < count)
                classes[index] = 4.0;
        }
        points = scatterPoints(type, result.BasoY, result.BasoX, classes);
    }
    // Light look: the view's print mode, black points on white.
    QImage scene = paintScatterScene(type, points, ViewSize, dark ? DarkBackground : QColor(Qt::white), !dark)
                       .scaled(CanvasSize, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    return scattergramCanvas(std::move(scene), labels, dark, fill);
}

} // namespace

QPixmap scattergramPixmap(
    int kind, const SampleResultData &result, const QStringList &labels, bool secondBasoLook, bool dark)
{
    const QString stored = kind == KindDiff ? result.DiffChartPix : kind == KindBaso ? result.BasoChartPix : QString();
    if (!stored.isEmpty()) {
        QImage image = imageFromBase64(stored);
        if (!dark)
            toBlackOnWhite(image);
        return QPixmap::fromImage(image);
    }
    return drawnPicture(kind, result, labels, secondBasoLook, dark, Qt::white);
}

QPixmap scattergramCanvas(QImage scene, const QStringList &labels, bool dark, const QColor &fill)
{
    if (dark)
        whitenBackground(scene);

    QPixmap canvas(CanvasSize);
    canvas.fill(fill);
    QPainter painter(&canvas);
    if (!scene.isNull())
        painter.drawImage(QPoint(0, 0), scene);
    QFont font;
    font.setPixelSize(14);
    painter.setFont(font);
    painter.setPen(dark ? Qt::white : Qt::black);
    // The right-hand labels start at x 150; one that would run past the
    // canvas edge in the font at hand (such as "BASO") ends 2 px inside it.
    const auto rightX = [&painter](const QString &text) {
        return std::min(150, CanvasSize.width() - 2 - painter.fontMetrics().horizontalAdvance(text));
    };
    painter.drawText(QPoint(2, 10), labels.value(0));
    painter.drawText(QPoint(rightX(labels.value(2)), 10), labels.value(2));
    painter.drawText(QPoint(rightX(labels.value(1)), 140), labels.value(1));
    return canvas;
}

QPixmap scattergramPixmapDark(int kind, const SampleResultData &result, const QStringList &labels, bool secondBasoLook)
{
    return drawnPicture(kind, result, labels, secondBasoLook, true, Qt::black);
}
