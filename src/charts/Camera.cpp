/*
 * Keeps the view matrix in step with eye, centre and up vector, because constructor and setter
 * both end by recomputing it.
 */
#include "charts/Camera.h"

Camera::Camera(const QVector3D &eye, const QVector3D &center, const QVector3D &up)
    : m_up(up), m_center(center), m_eye(eye)
{
    updateView();
}

void Camera::setCamera(const QVector3D &eye, const QVector3D &center, const QVector3D &up)
{
    m_eye = eye;
    m_center = center;
    m_up = up;
    updateView();
}

void Camera::updateView()
{
    m_view.setToIdentity();
    m_view.lookAt(m_eye, m_center, m_up);
}
