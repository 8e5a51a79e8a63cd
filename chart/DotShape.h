// The icon (type 20) and the text note (type 21): one point, drawn at it and
// hit anywhere in the box that the last draw covered.
#pragma once

#include "chart/Shape.h"

class CDotShape : public CShape {
public:
    void Draw(CDC* dc) override;
    int HitTest(CPoint point) override;
};
