/*
 * Wraps a Qt shader program that is compiled and linked in the constructor. To draw, call bind
 * first, then set the uniforms, and have the vertex buffer bound when setting attributes. A failed
 * step is logged and the code goes on, so isLinked is the way to learn whether the program was
 * built.
 */
#include "charts/ShaderProgram.h"

#include <QDebug>
#include <QOpenGLShaderProgram>

ShaderProgram::ShaderProgram(const QString &vertexFile, const QString &fragmentFile)
    : m_program(std::make_unique<QOpenGLShaderProgram>())
{
    // The shader objects go when this constructor returns; the linked
    // program keeps working without them.
    QOpenGLShader vertex(QOpenGLShader::Vertex);
    if (!vertex.compileSourceFile(vertexFile))
        qDebug().noquote().nospace() << "vertex compile error!\n" << vertex.log();
    QOpenGLShader fragment(QOpenGLShader::Fragment);
    if (!fragment.compileSourceFile(fragmentFile))
        qDebug().noquote().nospace() << "fragment compile error!\n" << fragment.log();
    m_program->addShader(&vertex);
    m_program->addShader(&fragment);
    if (!m_program->link())
        qDebug().noquote().nospace() << "shaderProgram link error!\n" << m_program->log();
}

ShaderProgram::~ShaderProgram() = default;

void ShaderProgram::bind()
{
    if (!m_program->bind())
        qDebug().noquote().nospace() << "shaderProgram bind error!\n" << m_program->log();
}

void ShaderProgram::release()
{
    m_program->release();
}

void ShaderProgram::setAttributeBuffer(const QString &name, int offset, int tupleSize, int stride)
{
    // The bytes stay in a variable because both calls below read the name through a pointer into
    // them.
    const QByteArray attribute = name.toLatin1();
    const int floatSize = int(sizeof(float));
    // OpenGL counts in bytes: an offset of 3 and a stride of 7 floats become 12 and 28.
    m_program->setAttributeBuffer(attribute.constData(), GL_FLOAT, offset * floatSize, tupleSize, stride * floatSize);
    m_program->enableAttributeArray(attribute.constData());
}

void ShaderProgram::setUniformValue(const QString &name, const QMatrix4x4 &value)
{
    // A name that is not an active uniform gives -1, and setting a value there has no effect.
    const int location = m_program->uniformLocation(name);
    m_program->setUniformValue(location, value);
}

bool ShaderProgram::isLinked() const
{
    return m_program->isLinked();
}
