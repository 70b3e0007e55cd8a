/*
 * Composes a report picture by painting the rendered chart first and the label over it.
 */
#include "charts/HistogramPicture.h"

#include "charts/ChartDisplayItem.h"

#include <QFont>
#include <QPainter>

QPixmap histogramReportPicture(
    ChartDisplayItem &chart, const QSize &chartSize, const QSize &pictureSize, const QString &label, int labelPixelSize)
{
    QPixmap picture(pictureSize);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.drawPixmap(picture.rect(), chart.toPixmap(chartSize));
    QFont font = painter.font();
    font.setPixelSize(labelPixelSize);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QPoint(20, 10), label);
    // Painting on the pixmap must be finished before it is returned.
    painter.end();
    return picture;
}
