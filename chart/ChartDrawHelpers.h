// The chart's own drawing routines beside the shared helpers: lines with an
// alpha, curves, arrow lines, marker glyphs, selection handles, the snap ring,
// dotted lines, the segment hit test and the darkening step.
#pragma once

#include "platform/ui/Dc.h"

#include <vector>

void DrawChartDropArrow(CDC* dc, int x, int y);
// The outline a Rectangle with a 1-pixel solid pen of the colour draws,
// without a painter call; the context's background colour stays.
void DrawSolidFrame(CDC* dc, const CRect& frame, COLORREF colour);
// A box filled and outlined with one alpha, as FillRectAlpha with a 1-pixel
// border draws it.
void FillBoxAlpha(CDC* dc, const CRect& box, COLORREF fill, COLORREF border, int alpha);
void DrawLineAlpha(CDC* dc, POINT from, POINT to, COLORREF colour, int width, int alpha);
// Fewer than two points draw nothing; two points a 1-pixel line; more a
// cardinal spline, anti-aliased only when the tension is above 0.
void DrawChartCurve(CDC* dc, COLORREF colour, int width, const POINT* points, int count, float tension);
void DrawArrowLine(CDC* dc, POINT from, POINT to, COLORREF colour, int width, int headSize);
// A 6-pixel XOR square: drawing it twice removes it.
void DrawXorHandle(CDC* dc, POINT point);
void DrawRingMarker(CDC* dc, int x, int y);
void FillDiscAlpha(CDC* dc, int x, int y, COLORREF colour, int alpha);
// Glyph kinds 0..15 (block arrows, triangles, dots, crosses, diamond...); the
// fill colour 1 means hollow.
void DrawChartGlyph(CDC* dc, int x, int y, COLORREF pen, COLORREF fill, int kind, int halfWidth, int halfHeight,
                    bool solid);
void DrawDottedLineW(CDC* dc, int x1, int y1, int x2, int y2, COLORREF colour, int width);
bool HitSegment(POINT p, POINT a, POINT b);
void DarkenColour(COLORREF& colour);

// Relative polygons: the first point is absolute, every following one the
// step from the previous point.
void FillRelPolygonGradient(CDC* dc, const POINT* relative, int count, COLORREF upperStart, COLORREF upperEnd,
                            COLORREF lowerStart, COLORREF lowerEnd);
void FillRectVerticalGradient(CDC* dc, const RECT& rect, COLORREF start, COLORREF end);
void DrawRelPolyline(CDC* dc, const POINT* relative, int count, COLORREF colour);
void DrawLineXY(CDC* dc, int x1, int y1, int x2, int y2, COLORREF colour, int width);
// An anti-aliased half arc of the ellipse in the box, from the start angle
// (degrees) sweeping 180 degrees.
void DrawHalfArc(CDC* dc, COLORREF colour, int x, int y, int width, int height, float startAngle, int penWidth = 1);
// The double-ring handle drawn around the points of a hovered or moved shape.
void DrawTargetCircle(CDC* dc, int x, int y, int width, int height);
void DrawCrossAA(CDC* dc, COLORREF colour, int left, int top, int right, int bottom);
// A box 4 pixels shorter than the rectangle with a pointer at the middle of
// its bottom edge reaching the rectangle's bottom.
void DrawCallout(CDC* dc, const RECT& rect, COLORREF fill, COLORREF border);
void FillRoundRectAlpha(CDC* dc, int x, int y, int width, int height, int radius, COLORREF pen, COLORREF fill,
                        int alpha);
// Turns a relative polygon into absolute points by running sums.
std::vector<POINT> AbsolutePolygon(const POINT* relative, int count);
// A 1-pixel GDI frame (right and bottom edges left out), not filled.
void DrawHollowRect(CDC* dc, const RECT& rect, COLORREF colour);
