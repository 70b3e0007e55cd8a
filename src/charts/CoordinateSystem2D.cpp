/*
 * Uploads the four end points of two lines once in initialize and draws them from the vertex array
 * in draw, which needs the shader made there.
 */
#include "charts/CoordinateSystem2D.h"

#include "charts/Camera.h"

CoordinateSystem2D::CoordinateSystem2D()
{
    // Two pairs of x, y, z points: the first pair is the x axis, the second the y axis.
    m_vertices = {0.0f, 0.0f, 0.0f, 350.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 300.0f, 0.0f};
}

void CoordinateSystem2D::initialize()
{
    m_functions.initializeOpenGLFunctions();
    if (!m_vertexArray.isCreated())
        m_vertexArray.create();
    if (!m_vertexBuffer.isCreated())
        m_vertexBuffer.create();
    if (!m_shader) {
        m_shader = std::make_unique<ShaderProgram>(
            QStringLiteral(":/resource/opengl/vertex.vert"), QStringLiteral(":/resource/opengl/fragmentzuobiao.frag"));
    }

    m_vertexBuffer.bind();
    m_vertexBuffer.setUsagePattern(QOpenGLBuffer::StaticDraw);
    m_vertexBuffer.allocate(m_vertices.constData(), int(m_vertices.size() * sizeof(float)));

    // The vertex array has to be bound while the attribute is set, since it records the layout and
    // buffer that draw relies on.
    m_vertexArray.bind();
    m_shader->bind();
    m_shader->setAttributeBuffer(QStringLiteral("aPos"), 0, 3, 3);
    m_shader->release();
    m_vertexArray.release();
    m_vertexBuffer.release();
}

void CoordinateSystem2D::draw(Camera *camera, const QMatrix4x4 &projection)
{
    m_vertexArray.bind();
    m_shader->bind();
    setMatrices(camera, projection);
    m_functions.glDrawArrays(GL_LINES, 0, 2);
    m_functions.glDrawArrays(GL_LINES, 2, 2);
    m_shader->release();
    m_vertexArray.release();
}
