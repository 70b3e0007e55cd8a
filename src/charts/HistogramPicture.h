#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>

class ChartDisplayItem;

// The report picture of a histogram: a picture of pictureSize filled white,
// the chart's plot rendered at chartSize and drawn stretched over all of it,
// and the label written in black, labelPixelSize pixels high, with its
// baseline starting at (20, 10).
QPixmap histogramReportPicture(ChartDisplayItem &chart, const QSize &chartSize, const QSize &pictureSize,
    const QString &label, int labelPixelSize);
