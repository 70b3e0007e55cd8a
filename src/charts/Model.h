#pragma once

#include "charts/ShaderProgram.h"

#include <QMatrix4x4>
#include <QOpenGLBuffer>
#include <QOpenGLExtraFunctions>
#include <QOpenGLVertexArrayObject>
#include <QVector>
#include <memory>

class Camera;

// A drawable of the scattergram scene: its vertex data with the buffer,
// vertex array and shader program that draw it. Initialised and drawn only
// from the OpenGL widget's callbacks; destroyed with that widget's context
// current, so the GL objects are released in the right context.
class Model
{
public:
    Model();
    virtual ~Model();
    Q_DISABLE_COPY_MOVE(Model)

    // Creates the GL objects and the shader program; uploads or prepares the data.
    virtual void initialize() = 0;
    virtual void update() = 0;
    virtual void draw(Camera *camera, const QMatrix4x4 &projection) = 0;

    // There is no model transform.
    QMatrix4x4 modelMatrix() const { return QMatrix4x4(); }
    // Tightly packed floats, as uploaded.
    const QVector<float> &vertices() const { return m_vertices; }

protected:
    // Sets the three matrices of the bound program.
    void setMatrices(Camera *camera, const QMatrix4x4 &projection);

    QOpenGLExtraFunctions m_functions;
    QVector<float> m_vertices;
    QOpenGLBuffer m_vertexBuffer {QOpenGLBuffer::VertexBuffer};
    QOpenGLVertexArrayObject m_vertexArray;
    std::unique_ptr<ShaderProgram> m_shader;
};
