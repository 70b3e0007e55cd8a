#pragma once

#include <QMatrix4x4>
#include <QVector3D>

// The eye of a scattergram scene: where it stands, what it looks at and
// which way is up, with the view matrix made from them.
class Camera
{
public:
    Camera(const QVector3D &eye, const QVector3D &center, const QVector3D &up);

    void setCamera(const QVector3D &eye, const QVector3D &center, const QVector3D &up);
    // Recomputes the view matrix: identity, then the look-at matrix.
    void updateView();
    QMatrix4x4 viewMatrix() const { return m_view; }

    QVector3D eye() const { return m_eye; }
    QVector3D center() const { return m_center; }
    QVector3D up() const { return m_up; }

private:
    QVector3D m_up;
    QVector3D m_center;
    QVector3D m_eye;
    QMatrix4x4 m_view;
};
