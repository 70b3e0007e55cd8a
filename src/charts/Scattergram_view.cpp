#include "charts/Scattergram_view.h"

#include "charts/Camera.h"
#include "charts/CoordinateSystem2D.h"
#include "charts/PointCloud.h"

#include <QTimer>

namespace {

// Camera and projection of one scatter type. The camera looks along the
// negative z axis from z 900 at z 150.
struct ScatterLook
{
    float CenterX = 150.0f;
    float CenterY = 150.0f;
    float FieldOfView = 20.0f;
    float AspectFactor = 1.0f;
};

ScatterLook lookOf(int type)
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

QVector3D eyeAt(const ScatterLook &look)
{
    return QVector3D(look.CenterX, look.CenterY, 900.0f);
}

QVector3D centerAt(const ScatterLook &look)
{
    return QVector3D(look.CenterX, look.CenterY, 150.0f);
}

const QVector3D Up(0.0f, 1.0f, 0.0f);

} // namespace

Scattergram_view::Scattergram_view(QWidget *parent)
    : QOpenGLWidget(parent),
      m_axes(std::make_unique<CoordinateSystem2D>()),
      m_cloud(std::make_unique<PointCloud>()),
      m_camera(std::make_unique<Camera>(eyeAt(ScatterLook()), centerAt(ScatterLook()), Up))
{
    const float aspect = height() > 0 ? float(width()) / float(height()) : 1.0f;
    m_projection.perspective(m_fieldOfView, aspect, 1.0f, 2000.0f);
}

Scattergram_view::~Scattergram_view()
{
    // The drawables release their buffers, vertex arrays and programs in the
    // context that created them.
    const bool current = context() != nullptr;
    if (current)
        makeCurrent();
    m_axes.reset();
    m_cloud.reset();
    if (current)
        doneCurrent();
}

void Scattergram_view::setScatterType(int type)
{
    m_scatterType = type;
    const ScatterLook look = lookOf(type);
    m_camera->setCamera(eyeAt(look), centerAt(look), Up);
    m_fieldOfView = look.FieldOfView;
    updateProjection();
    update();
}

void Scattergram_view::setBackground(const QColor &colour, bool monochrome)
{
    m_background = colour;
    m_cloud->setMonochrome(monochrome);
}

void Scattergram_view::setPoints(const QVector<QVector4D> &points)
{
    m_cloud->setData(points, m_scatterType == 3);
    update();
}

void Scattergram_view::setViewport(int x, int y, int width, int height)
{
    m_viewport = QRect(x, y, width, height);
}

void Scattergram_view::applyViewport()
{
    m_viewportQueued = false;
    if (geometry() != m_viewport)
        setGeometry(m_viewport);
}

void Scattergram_view::keepViewport()
{
    if (geometry() == m_viewport || m_viewportQueued)
        return;
    m_viewportQueued = true;
    QTimer::singleShot(0, this, &Scattergram_view::applyViewport);
}

void Scattergram_view::updateProjection()
{
    const float factor = lookOf(m_scatterType).AspectFactor;
    const float aspect = m_viewport.height() > 0 ? float(m_viewport.width()) / float(m_viewport.height()) : 1.0f;
    m_projection.setToIdentity();
    m_projection.perspective(m_fieldOfView, aspect * factor, 1.0f, 2000.0f);
}

void Scattergram_view::initializeGL()
{
    initializeOpenGLFunctions();
    glClearColor(m_background.redF(), m_background.greenF(), m_background.blueF(), 1.0f);
    keepViewport();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    m_axes->initialize();
    m_cloud->initialize();
}

void Scattergram_view::resizeGL(int width, int height)
{
    // The stored geometry decides the aspect, not the size Qt passes.
    Q_UNUSED(width)
    Q_UNUSED(height)
    updateProjection();
}

void Scattergram_view::paintGL()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    m_axes->draw(m_camera.get(), m_projection);
    m_cloud->draw(m_camera.get(), m_projection);
    keepViewport();
}

void Scattergram_view::moveEvent(QMoveEvent *event)
{
    QOpenGLWidget::moveEvent(event);
    keepViewport();
}

void Scattergram_view::resizeEvent(QResizeEvent *event)
{
    QOpenGLWidget::resizeEvent(event);
    keepViewport();
}
