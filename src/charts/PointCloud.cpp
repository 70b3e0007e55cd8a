/*
 * Turns classified points into coloured vertices and draws them as GL points. setData only fills
 * memory and makes no GL calls; draw uploads the result, so initialize must have run before draw
 * but not before setData.
 */
#include "charts/PointCloud.h"

#include "charts/Camera.h"
#include "charts/ScatterScene.h"

namespace {

constexpr int FloatsPerPoint = 6;

} // namespace

PointCloud::PointCloud() = default;

void PointCloud::setData(const QVector<QVector4D> &points, bool raiseOthers)
{
    // Resizes to six floats per point, position then colour, and zeroes them; in monochrome the
    // colour stays 0, 0, 0.
    m_vertices.fill(0.0f, FloatsPerPoint * points.size());
    float *vertex = m_vertices.data();
    for (const QVector4D &point : points) {
        vertex[0] = point.x();
        vertex[1] = point.y();
        vertex[2] = point.z();
        if (!m_monochrome) {
            const ScatterColour colour = scatterClassColour(point.w());
            // Raises points without a class by 1 in z, apart from classified ones at the same
            // height.
            if (!colour.Classified && raiseOthers)
                vertex[2] += 1.0f;
            vertex[3] = colour.Red;
            vertex[4] = colour.Green;
            vertex[5] = colour.Blue;
        }
        vertex += FloatsPerPoint;
    }
}

void PointCloud::initialize()
{
    m_functions.initializeOpenGLFunctions();
    if (!m_vertexArray.isCreated())
        m_vertexArray.create();
    m_vertexArray.bind();
    if (!m_vertexBuffer.isCreated())
        m_vertexBuffer.create();
    m_vertexBuffer.bind();
    m_vertexBuffer.setUsagePattern(QOpenGLBuffer::DynamicDraw);
    if (!m_shader) {
        m_shader = std::make_unique<ShaderProgram>(
            QStringLiteral(":/resource/opengl/vertex.vert"), QStringLiteral(":/resource/opengl/fragment.frag"));
    }
    m_shader->release();
    m_vertexBuffer.release();
    m_vertexArray.release();
}

void PointCloud::draw(Camera *camera, const QMatrix4x4 &projection)
{
    // Uploaded at every paint, so the latest points are always shown.
    m_vertexBuffer.bind();
    // Allocates anew each time, so the number of points may change between paints.
    m_vertexBuffer.allocate(m_vertices.constData(), int(m_vertices.size() * sizeof(float)));
    m_vertexArray.bind();
    m_shader->bind();
    m_shader->setAttributeBuffer(QStringLiteral("aPos"), 0, 3, FloatsPerPoint);
    m_shader->setAttributeBuffer(QStringLiteral("aColor"), 3, 3, FloatsPerPoint);
    setMatrices(camera, projection);
    // The count is in points, not floats: 18 floats make 3 points.
    m_functions.glDrawArrays(GL_POINTS, 0, m_vertices.size() / FloatsPerPoint);
    m_shader->release();
    m_vertexBuffer.release();
    m_vertexArray.release();
}
