// Solid rectangles and straight 1-pixel lines gathered while a series paints
// and filled in one call, in the order they were added: thousands of columns
// and wicks cost one call instead of one each.
#pragma once

#include "platform/ui/Dc.h"

#include <vector>

class CSolidBatch {
public:
    // Room for count rectangles without growing.
    void Reserve(std::size_t count)
    {
        Rects.reserve(count);
        Colours.reserve(count);
    }
    // As FillSolidRect(x, y, cx, cy, colour).
    void Fill(int x, int y, int cx, int cy, COLORREF colour);
    void Fill(const RECT& r, COLORREF colour) { Fill(r.left, r.top, r.right - r.left, r.bottom - r.top, colour); }
    // As MoveTo(from) and LineTo(to) with a solid 1-pixel pen of colour under
    // the copying raster operation: the end pixel is left out. Only
    // horizontal and vertical lines.
    void Line(POINT from, POINT to, COLORREF colour);
    // As Rectangle(l, t, r, b) with a solid 1-pixel pen and a solid brush.
    void Box(int l, int t, int r, int b, COLORREF pen, COLORREF fill);
    // Fills what was gathered and starts afresh; drawing of another kind
    // that must lie over what came before flushes first.
    void Flush(CDC* dc);

private:
    std::vector<RECT> Rects;
    std::vector<COLORREF> Colours;
};
