#include "charts/ScattergramPixmap.h"

#include "charts/Scattergram2DView.h"
#include "common/CommonFunctions.h"

#include <QPainter>

#include <algorithm>

namespace {

constexpr int KindDiff = 1;
constexpr int KindBaso = 4;
const QSize CanvasSize(180, 150);

// Draws the result's points of the kind through an off-screen view and puts
// them with the labels on a canvas filled with fill.
QPixmap drawnPicture(int kind, const SampleResultData &result, const QStringList &labels, bool secondBasoLook,
    bool dark, const QColor &fill)
{
    QImage image;
    {
        Scattergram2DView view(nullptr, !dark);
        view.setViewport(-10, 30, 140, 103);
        view.setTitles(QString(), QString(), QString());
        if (kind == KindDiff) {
            view.setType(0);
            view.setData(result.DiffY, result.DiffX, result.DiffType);
        } else if (kind == KindBaso) {
            view.setType(secondBasoLook ? 2 : 1);
            const int count = std::min(result.BasoX.size(), result.BasoY.size());
            QVector<double> classes(count, 3.0);
            for (int index : result.BasoColor) {
                if (index >= 0 && index < count)
                    classes[index] = 4.0;
            }
            view.setData(result.BasoY, result.BasoX, classes);
        }
        view.updateView();
        image = view.grabImage(CanvasSize);
    }
    if (dark)
        whitenBackground(image);

    QPixmap canvas(CanvasSize);
    canvas.fill(fill);
    QPainter painter(&canvas);
    if (!image.isNull())
        painter.drawImage(QPoint(0, 0), image);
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

QPixmap scattergramPixmapDark(int kind, const SampleResultData &result, const QStringList &labels, bool secondBasoLook)
{
    return drawnPicture(kind, result, labels, secondBasoLook, true, Qt::black);
}
