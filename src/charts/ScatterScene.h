#pragma once

#include <QColor>
#include <QImage>
#include <QMatrix4x4>
#include <QSize>
#include <QVector3D>
#include <QVector4D>
#include <QVector>

// What a scattergram shows, apart from OpenGL: the camera of each scatter
// type, the points made from a result's values, the class colours, and the
// scene drawn pixel by pixel as the OpenGL view draws it. The view on screen
// and the report pictures share these rules, so a report picture is the
// view's picture without a GL context of its own.

// Camera and projection of one scatter type. The camera looks along the
// negative z axis from z 900 at z 150.
struct ScatterLook
{
    float CenterX = 150.0f;
    float CenterY = 150.0f;
    float FieldOfView = 20.0f;
    float AspectFactor = 1.0f;

    QVector3D eye() const { return QVector3D(CenterX, CenterY, 900.0f); }
    QVector3D center() const { return QVector3D(CenterX, CenterY, 150.0f); }
    static QVector3D up() { return QVector3D(0.0f, 1.0f, 0.0f); }
};

// 0 DIFF in reports, 1 BASO, 2 BASO of a QC sample, 3 like 0; any other type
// (-1, never set) gives the camera the view is built with.
ScatterLook scatterLook(int type);

// The perspective projection of a viewport: the field of view, the
// viewport's width-to-height ratio times the type's factor, planes 1 and 2000.
QMatrix4x4 scatterProjection(float fieldOfView, float aspectFactor, const QSize &viewport);

// Point i = (x[i], y[i], 0, class i), up to the shortest of the three. y is
// capped at 120 for type 1 and at 255 otherwise; for types 1 and 2 a point
// with y below 15 is of class 1.
QVector<QVector4D> scatterPoints(
    int type, const QVector<double> &yValues, const QVector<double> &xValues, const QVector<double> &classes);

// The colour of a cell class, components from 0 to 1: 1 blue, 2 green, 3
// cyan, 4 red, any other magenta (and not classified).
struct ScatterColour
{
    float Red = 0.8f;
    float Green = 0.0f;
    float Blue = 0.8f;
    bool Classified = false;
};
ScatterColour scatterClassColour(double cls);

// The scene of a view of that scatter type whose GL view is `size` large, as
// its framebuffer holds it: the background, the two white axis lines and one
// pixel per point in its class colour (black when monochrome). As with the
// view's depth test, the first point drawn on a pixel keeps it and the axes
// hide the points on them; for type 3 the unclassified points lie in front.
QImage paintScatterScene(
    int type, const QVector<QVector4D> &points, const QSize &size, const QColor &background, bool monochrome);
