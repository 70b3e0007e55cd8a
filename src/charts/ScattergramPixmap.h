#pragma once

#include "common/SampleRecords.h"

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QStringList>

// The small report pictures of a result's scattergrams, kind 1 DIFF or 4
// BASO (any other kind draws an empty scattergram). Labels: entry 0 at the
// top left, entry 2 at the top right, entry 1 at the bottom right.
// They are painted without a widget or an OpenGL context.

// The stored picture of the kind when the result carries one (recoloured
// black on white in the light look, unchanged in the dark look, in its own
// size and without labels); otherwise the points drawn on a 180 x 150
// canvas with the labels. secondBasoLook draws BASO as scatter type 2
// instead of 1.
QPixmap scattergramPixmap(
    int kind, const SampleResultData &result, const QStringList &labels, bool secondBasoLook, bool dark);
// Always the points, drawn in the dark look on a black canvas; stored
// pictures are not looked at.
QPixmap scattergramPixmapDark(int kind, const SampleResultData &result, const QStringList &labels, bool secondBasoLook);
// The report picture of a scene of the points already drawn at the canvas
// size: its background whitened in the dark look, put on a 180 x 150 canvas
// filled with fill, with the labels.
QPixmap scattergramCanvas(QImage scene, const QStringList &labels, bool dark, const QColor &fill);
