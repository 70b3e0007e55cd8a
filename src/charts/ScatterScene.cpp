/*
 * Turns a result's values into classed points and paints them into a QImage without OpenGL.
 * scatterLook and scatterProjection fix what part of the plane is visible, and scatterPoints caps
 * the values and settles the classes. paintScatterScene projects the points to window pixels and
 * hands them to SceneRaster, which keeps the first colour a pixel gets. No depths are compared
 * here, so the order of drawing alone decides what hides what.
 */
#include "charts/ScatterScene.h"

#include "charts/Camera.h"
#include "common/CommonFunctions.h"

#include <algorithm>
#include <cmath>
#include <vector>

// The field of view is vertical, and points at z 0 lie 900 from the eye. For types 0 and 3 half
// the visible height is 900 * tan(8.5 degrees), about 134.5, so y runs from -7 to 262 and holds
// the cap of 255. Type 1 sees about 63 either side of 60, from -3 to 123, which holds its cap of
// 120.
ScatterLook scatterLook(int type)
{
    switch (type) {
    case 0:
    case 3:
        return {127.5f, 127.5f, 17.0f, 1.0f};
    case 1:
        return {150.0f, 60.0f, 8.0f, 2.5f};
    case 2:
        return {150.0f, 127.5f, 17.0f, 1.1764706f};
    default:
        return {};
    }
}

QMatrix4x4 scatterProjection(float fieldOfView, float aspectFactor, const QSize &viewport)
{
    // A viewport without height would divide by zero, so it counts as square.
    const float aspect = viewport.height() > 0 ? float(viewport.width()) / float(viewport.height()) : 1.0f;
    QMatrix4x4 projection;
    projection.perspective(fieldOfView, aspect * aspectFactor, 1.0f, 2000.0f);
    return projection;
}

QVector<QVector4D> scatterPoints(
    int type, const QVector<double> &yValues, const QVector<double> &xValues, const QVector<double> &classes)
{
    const bool baso = type == 1 || type == 2;
    QVector<double> basoClasses = classes;
    // The classes are changed in a copy, so the caller's stay as they are. The shorter length
    // keeps the index inside both vectors when there are more values than classes.
    const int classified = std::min(yValues.size(), classes.size());
    for (int i = 0; i < classified; ++i) {
        if (yValues.at(i) < 15.0)
            basoClasses[i] = 1.0;
    }
    const double cap = type == 1 ? 120.0 : 255.0;
    QVector<double> capped;
    capped.reserve(yValues.size());
    for (double y : yValues)
        capped << std::min(cap, y);
    const QVector<double> z(capped.size(), 0.0);
    return makeScatterPoints(xValues, capped, z, baso ? basoClasses : classes);
}

ScatterColour scatterClassColour(double cls)
{
    if (qFuzzyCompare(cls, 1.0))
        return {0.0f, 0.0f, 0.8f, true};
    if (qFuzzyCompare(cls, 2.0))
        return {0.0f, 0.8f, 0.0f, true};
    if (qFuzzyCompare(cls, 3.0))
        return {0.0f, 0.8f, 0.8f, true};
    if (qFuzzyCompare(cls, 4.0))
        return {0.8f, 0.0f, 0.0f, true};
    return {};
}

namespace {

// The scene's pixels: the framebuffer of the view, rows from the top, and
// which pixels a fragment has already reached (the depth test keeps the first
// one at equal depth).
class SceneRaster
{
public:
    SceneRaster(QImage &image) : m_image(image), m_taken(size_t(image.width()) * size_t(image.height()), false) { }

    // A fragment at window pixel (x, y), y counted upwards as OpenGL counts it.
    void put(int x, int y, QRgb colour)
    {
        const int width = m_image.width();
        const int height = m_image.height();
        if (x < 0 || x >= width || y < 0 || y >= height)
            return;
        // Image rows run downwards: in an image 103 high, y 0 is row 102.
        const int row = height - 1 - y;
        const size_t at = size_t(row) * size_t(width) + size_t(x);
        if (m_taken[at])
            return;
        m_taken[at] = true;
        reinterpret_cast<QRgb *>(m_image.scanLine(row))[x] = colour;
    }

private:
    QImage &m_image;
    std::vector<bool> m_taken;
};

// The first pixel whose centre lies at or after a window coordinate.
int firstCentreFrom(float coordinate)
{
    // Pixel n has its centre at n + 0.5: 3.2 gives 3 (centre 3.5), 3.6 gives 4 (centre 4.5), and
    // 3.5 itself gives 3.
    return int(std::ceil(coordinate - 0.5f));
}

QRgb pointColour(const QVector4D &point, bool monochrome)
{
    if (monochrome)
        return qRgb(0, 0, 0);
    const ScatterColour colour = scatterClassColour(point.w());
    // Components are rounded to the nearest step, so 0.8 becomes 204.
    const auto channel = [](float value) {
        return int(value * 255.0f + 0.5f);
    };
    return qRgb(channel(colour.Red), channel(colour.Green), channel(colour.Blue));
}

} // namespace

QImage paintScatterScene(
    int type, const QVector<QVector4D> &points, const QSize &size, const QColor &background, bool monochrome)
{
    QImage image(size, QImage::Format_RGB32);
    if (image.isNull())
        return image;
    image.fill(background.rgb());

    const ScatterLook look = scatterLook(type);
    const Camera camera(look.eye(), look.center(), ScatterLook::up());
    const QMatrix4x4 transform = scatterProjection(look.FieldOfView, look.AspectFactor, size) * camera.viewMatrix();
    const float halfWidth = size.width() * 0.5f;
    const float halfHeight = size.height() * 0.5f;
    // Window coordinates of a scene position; false when it lies outside the
    // view, where OpenGL clips a point away.
    const auto toWindow = [&](const QVector3D &position, float &x, float &y) {
        const QVector4D clip = transform * QVector4D(position, 1.0f);
        // A w of 0 or less is not in front of the eye; dividing by it would fail or mirror the
        // position into the view.
        if (clip.w() <= 0.0f)
            return false;
        const float nx = clip.x() / clip.w();
        const float ny = clip.y() / clip.w();
        // The range -1 to 1 becomes 0 to the full size: across 140 pixels nx 0 gives 70, and nx 1
        // gives 140, one past the last column, which put drops.
        x = nx * halfWidth + halfWidth;
        y = ny * halfHeight + halfHeight;
        return nx >= -1.0f && nx <= 1.0f && ny >= -1.0f && ny <= 1.0f;
    };

    SceneRaster raster(image);
    const auto drawPoint = [&](const QVector4D &point, float z) {
        float x = 0.0f;
        float y = 0.0f;
        if (toWindow(QVector3D(point.x(), point.y(), z), x, y))
            raster.put(int(std::floor(x)), int(std::floor(y)), pointColour(point, monochrome));
    };

    // A raised point lies nearer than everything else and wins its pixel.
    const bool raiseOthers = type == 3 && !monochrome;
    const auto raised = [&](const QVector4D &point) {
        return raiseOthers && !scatterClassColour(point.w()).Classified;
    };
    // These go first because the raster keeps the first colour; drawn later they would lose their
    // pixels to the axes and the other points.
    for (const QVector4D &point : points) {
        if (raised(point))
            drawPoint(point, point.z() + 1.0f);
    }

    // The axes, from the origin to x 350 and to y 300, white whatever the
    // background: pixels whose centres the lines pass.
    float originX = 0.0f;
    float originY = 0.0f;
    float xEnd = 0.0f;
    float unused = 0.0f;
    float yEnd = 0.0f;
    // An axis end outside the view still counts: its coordinate is written although the result is
    // false, and the loops below cut the line at the image edge.
    toWindow(QVector3D(0.0f, 0.0f, 0.0f), originX, originY);
    toWindow(QVector3D(350.0f, 0.0f, 0.0f), xEnd, unused);
    toWindow(QVector3D(0.0f, 300.0f, 0.0f), unused, yEnd);
    const QRgb white = qRgb(255, 255, 255);
    const int axisRow = int(std::floor(originY));
    // The end is exclusive: a line from 10.2 to 14.6 covers the pixels 10 to 14.
    for (int x = std::max(0, firstCentreFrom(originX)); x < std::min(size.width(), firstCentreFrom(xEnd)); ++x)
        raster.put(x, axisRow, white);
    const int axisColumn = int(std::floor(originX));
    for (int y = std::max(0, firstCentreFrom(originY)); y < std::min(size.height(), firstCentreFrom(yEnd)); ++y)
        raster.put(axisColumn, y, white);

    for (const QVector4D &point : points) {
        if (!raised(point))
            drawPoint(point, point.z());
    }
    return image;
}
