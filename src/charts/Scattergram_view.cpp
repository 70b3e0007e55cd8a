/*
 * Runs the OpenGL side of a scattergram: it owns the axes, the points and the camera, and draws
 * with a projection rebuilt when the type or the size changes. The type must be set before the
 * points, because setPoints reads it to decide whether unclassified points are raised. Events and
 * GL callbacks do not resize the view themselves; they call keepViewport, which queues the move
 * back to the stored geometry.
 */
#include "charts/Scattergram_view.h"

#include "charts/Camera.h"
#include "charts/CoordinateSystem2D.h"
#include "charts/PointCloud.h"
#include "charts/ScatterScene.h"

#include <QTimer>

Scattergram_view::Scattergram_view(QWidget *parent)
    : QOpenGLWidget(parent),
      m_axes(std::make_unique<CoordinateSystem2D>()),
      m_cloud(std::make_unique<PointCloud>()),
      m_camera(std::make_unique<Camera>(ScatterLook().eye(), ScatterLook().center(), ScatterLook::up()))
{
    m_projection = scatterProjection(m_fieldOfView, ScatterLook().AspectFactor, size());
}

Scattergram_view::~Scattergram_view()
{
    // The drawables release their buffers, vertex arrays and programs in the
    // context that created them.
    const bool current = context() != nullptr;
    // A view that was never initialised has no context to make current.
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
    const ScatterLook look = scatterLook(type);
    m_camera->setCamera(look.eye(), look.center(), ScatterLook::up());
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
    // Cleared first, since setGeometry can send move and resize events that call keepViewport,
    // which must then be able to queue again.
    m_viewportQueued = false;
    if (geometry() != m_viewport)
        setGeometry(m_viewport);
}

void Scattergram_view::keepViewport()
{
    // One queued move serves all the events and paints that arrive before it runs.
    if (geometry() == m_viewport || m_viewportQueued)
        return;
    m_viewportQueued = true;
    // With the view as context object, the call is dropped if the view is destroyed first.
    QTimer::singleShot(0, this, &Scattergram_view::applyViewport);
}

void Scattergram_view::updateProjection()
{
    m_projection = scatterProjection(m_fieldOfView, scatterLook(m_scatterType).AspectFactor, m_viewport.size());
}

void Scattergram_view::initializeGL()
{
    // Resolves the OpenGL functions, so it comes before the first gl call.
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
    // At equal depth the first one drawn keeps the pixel, so the axes go before the points.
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
