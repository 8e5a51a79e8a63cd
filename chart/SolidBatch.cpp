/*
 * Rectangles and their colours are kept in two parallel vectors of equal length and handed to
 * FillSolidRects in a single call on Flush. Line and Box only translate their drawing into such
 * rectangles.
 */
#include "chart/SolidBatch.h"

#include <algorithm>

void CSolidBatch::Fill(int x, int y, int cx, int cy, COLORREF colour)
{
    Rects.push_back({x, y, x + cx, y + cy});
    Colours.push_back(colour);
}

void CSolidBatch::Line(POINT from, POINT to, COLORREF colour)
{
    // Upward lines start one row below the end point, so a line from y 10 to y 4 fills rows 5
    // through 10. Diagonal and zero-length lines add nothing.
    if (from.x == to.x && from.y != to.y) {
        const int top = from.y < to.y ? from.y : to.y + 1;
        Fill(from.x, top, 1, std::abs(to.y - from.y), colour);
    } else if (from.y == to.y && from.x != to.x) {
        const int left = from.x < to.x ? from.x : to.x + 1;
        Fill(left, from.y, std::abs(to.x - from.x), 1, colour);
    }
}

void CSolidBatch::Box(int l, int t, int r, int b, COLORREF pen, COLORREF fill)
{
    // The corners are sorted first, so boxes given in any corner order come out the same.
    if (r < l)
        std::swap(l, r);
    if (b < t)
        std::swap(t, b);
    // The context draws nothing for a box narrower or lower than two pixels.
    if (r - l < 2 || b - t < 2)
        return;
    // The interior is shrunk by one pixel on each side, and the edges end at r − 1 and b − 1: box
    // 0,0,4,4 fills a 2 by 2 interior at 1,1.
    Fill(l + 1, t + 1, r - l - 2, b - t - 2, fill);
    Fill(l, t, r - l, 1, pen);
    Fill(l, b - 1, r - l, 1, pen);
    Fill(l, t + 1, 1, b - t - 2, pen);
    Fill(r - 1, t + 1, 1, b - t - 2, pen);
}

void CSolidBatch::Flush(CDC* dc)
{
    // Both vectors are cleared even when nothing was filled.
    if (!Rects.empty())
        dc->FillSolidRects(Rects.data(), Colours.data(), static_cast<int>(Rects.size()));
    Rects.clear();
    Colours.clear();
}
