#pragma once

#include "charts/Model.h"

#include <QVector4D>

// The cells of a scattergram, one pixel each, coloured by cell class.
class PointCloud : public Model
{
public:
    PointCloud();

    // When true every point is drawn black and none is raised.
    void setMonochrome(bool monochrome) { m_monochrome = monochrome; }
    bool isMonochrome() const { return m_monochrome; }
    // x, y, z of each point are its position and w its class: 1 blue, 2
    // green, 3 cyan, 4 red, any other magenta. With raiseOthers a point of
    // any other class moves 1 towards the eye, in front of the classified ones.
    void setData(const QVector<QVector4D> &points, bool raiseOthers);

    void initialize() override;
    void update() override { }
    void draw(Camera *camera, const QMatrix4x4 &projection) override;

private:
    bool m_monochrome = false;
};
