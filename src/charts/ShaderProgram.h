#pragma once

#include <QMatrix4x4>
#include <QString>
#include <memory>

class QOpenGLShaderProgram;

// A linked vertex and fragment program read from two resource files. Needs
// a current OpenGL context for its whole life. Compile, link and bind
// failures are written to the debug log only: drawing goes on with whatever
// program the driver has.
class ShaderProgram
{
public:
    ShaderProgram(const QString &vertexFile, const QString &fragmentFile);
    ~ShaderProgram();
    Q_DISABLE_COPY_MOVE(ShaderProgram)

    void bind();
    void release();
    // Offset and stride count floats; reads from the bound vertex buffer and
    // enables the attribute array.
    void setAttributeBuffer(const QString &name, int offset, int tupleSize, int stride);
    void setUniformValue(const QString &name, const QMatrix4x4 &value);

    bool isLinked() const;

private:
    std::unique_ptr<QOpenGLShaderProgram> m_program;
};
