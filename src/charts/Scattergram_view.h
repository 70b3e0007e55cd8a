#pragma once

#include <QColor>
#include <QMatrix4x4>
#include <QOpenGLExtraFunctions>
#include <QOpenGLWidget>
#include <QRect>
#include <QVector4D>
#include <QVector>
#include <memory>

class Camera;
class CoordinateSystem2D;
class PointCloud;

// The OpenGL view of one scattergram: the cells as one-pixel points coloured
// by class over two white axis lines, seen through a perspective camera
// whose position and field of view depend on the scatter type. The view
// places itself at its stored geometry inside its parent, whatever a layout
// gave it.
class Scattergram_view : public QOpenGLWidget, protected QOpenGLExtraFunctions
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Scattergram_view)

public:
    explicit Scattergram_view(QWidget *parent = nullptr);
    ~Scattergram_view() override;

    // 0 DIFF in reports, 1 BASO, 2 BASO of a QC sample, 3 like 0 with
    // unclassified points in front; -1 (as built) keeps the built camera.
    void setScatterType(int type);
    int scatterType() const { return m_scatterType; }
    // The clear colour (taken when the GL state is initialised) and whether
    // every point is drawn black.
    void setBackground(const QColor &colour, bool monochrome);
    void setPoints(const QVector<QVector4D> &points);
    // Stores the geometry inside the parent; x may be negative, which cuts
    // the view's left edge off. Applied at the next initialisation or paint.
    void setViewport(int x, int y, int width, int height);
    QRect viewport() const { return m_viewport; }
    // Moves the view to the stored geometry now.
    void applyViewport();

    const PointCloud *cloud() const { return m_cloud.get(); }
    const Camera *camera() const { return m_camera.get(); }
    QMatrix4x4 projection() const { return m_projection; }
    float fieldOfView() const { return m_fieldOfView; }

protected:
    void initializeGL() override;
    void resizeGL(int width, int height) override;
    void paintGL() override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateProjection();
    // A layout, or a callback that must not resize its own surface, moved
    // the view elsewhere: move it back once control returns to the loop.
    void keepViewport();

    std::unique_ptr<CoordinateSystem2D> m_axes;
    std::unique_ptr<PointCloud> m_cloud;
    std::unique_ptr<Camera> m_camera;
    QMatrix4x4 m_projection;
    float m_fieldOfView = 20.0f;
    QRect m_viewport {5, 15, 130, 120};
    QColor m_background {28, 32, 43};
    int m_scatterType = -1;
    bool m_viewportQueued = false;
};
