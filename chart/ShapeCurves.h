// The curved shapes: the half ellipse and the concentric half circles, each
// hit on its handles or on the drawn half.
#pragma once

#include "chart/Shape.h"

// Type 18.
class CArcShape : public CShape {
public:
    void Draw(CDC* dc) override;
    int HitTest(CPoint point) override;

    int Half = 0;  // 1 the lower half, 0 the upper half
    CRect EllipseRect;
};

// Type 19.
class CCircleShape : public CShape {
public:
    void Draw(CDC* dc) override;
    int HitTest(CPoint point) override;

    int Half = 0;  // 1 the upper halves, 0 the lower halves
    std::vector<CRect> Rects;
};
