// The straight-line shapes: horizontal and vertical lines, lines, rays,
// segments and arrows, the measuring tool, the parallel channel, equidistant
// parallel lines, the triangle and the rectangle.
#pragma once

#include "chart/Shape.h"

// Types 1 (horizontal) and 2 (vertical).
class CHorizVertLine : public CShape {
public:
    void Draw(CDC* dc) override;
};

// Types 3 (line across the pane), 4 (ray), 5 (segment) and 7 (arrow).
class CNormalLine : public CShape {
public:
    void Draw(CDC* dc) override;
};

// Type 22: a segment with its bar count, price difference and change ratio.
class CCLGJShape : public CNormalLine {
public:
    void Draw(CDC* dc) override;
};

// Type 6: a line through two points and its parallel through the third.
class CChannel : public CShape {
public:
    void Draw(CDC* dc) override;
};

// Type 8: a line and its parallels at multiples of the third point's offset.
class CPXX : public CShape {
public:
    void Draw(CDC* dc) override;
};

class CTriangle : public CShape {
public:
    void Draw(CDC* dc) override;
};

class CRectShape : public CShape {
public:
    void Draw(CDC* dc) override;
};

// "%.3f" (or the given format) of a value without trailing zeros or point.
CString TrimmedNumber(const char* format, double value);
// The foot of p3 on the line p1p2, truncated to whole pixels.
CPoint FootOnLine(CPoint p1, CPoint p2, CPoint p3);
