// The chart's own drawing routines beside the shared helpers: lines with an
// alpha, curves, arrow lines, marker glyphs, selection handles, the snap ring,
// dotted lines, the segment hit test and the darkening step.
#pragma once

#include "platform/ui/Dc.h"

void DrawChartDropArrow(CDC* dc, int x, int y);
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
