/*
 * Releases the GL objects the drawables share and passes the three matrices to the shader, which
 * must exist and be bound by then.
 */
#include "charts/Model.h"

#include "charts/Camera.h"

Model::Model() = default;

Model::~Model()
{
    m_vertexBuffer.destroy();
    m_vertexArray.destroy();
    m_shader.reset();
}

void Model::setMatrices(Camera *camera, const QMatrix4x4 &projection)
{
    m_shader->setUniformValue(QStringLiteral("projection"), projection);
    m_shader->setUniformValue(QStringLiteral("view"), camera->viewMatrix());
    m_shader->setUniformValue(QStringLiteral("model"), modelMatrix());
}
