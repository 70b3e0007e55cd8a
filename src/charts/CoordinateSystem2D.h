#pragma once

#include "charts/Model.h"

// The two axis lines of a scattergram, from the origin to x 350 and to y
// 300, drawn white (alpha 0.8) whatever the background.
class CoordinateSystem2D : public Model
{
public:
    CoordinateSystem2D();

    void initialize() override;
    void update() override { }
    void draw(Camera *camera, const QMatrix4x4 &projection) override;
};
