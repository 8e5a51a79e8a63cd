/*
 * Draws a layout thumbnail as rounded cells of one colour inside the given rectangle. Each cell is
 * inset one pixel on every side, so neighbours keep a gap.
 */
#include "widgets/GridPreview.h"

#include "common/draw/DrawHelpers.h"

namespace {
void Cell(CDC* dc, COLORREF color, int x, int y, int width, int height)
{
    DrawRoundRectAA(dc, x, y, width, height, 4, color, 1, color, TRUE, 255);
}
}  // namespace

void DrawGridPreview(int rows, int cols, CDC* dc, COLORREF color, int left, int top, int right, int bottom)
{
    // Zero or negative counts draw nothing.
    if (rows <= 0 || cols <= 0)
        return;
    // Any three-pane grid, 1 x 3 or 3 x 1, is drawn as one full-width cell over two half-width
    // ones.
    if (rows * cols == 3) {
        const int half = (bottom - top) / 2;
        const int halfWidth = (right - left) / 2;
        Cell(dc, color, left + 1, top + 1, right - left - 2, half - 2);
        Cell(dc, color, left + 1, top + half + 1, halfWidth - 2, half - 2);
        Cell(dc, color, left + halfWidth + 1, top + half + 1, right - left - halfWidth - 2, half - 2);
        return;
    }
    // Each edge comes from the cell index times a fractional size, so rounding never accumulates:
    // 100 pixels in 3 columns gives edges 0, 33, 66 and 100, making the last cell one pixel wider.
    const double width = static_cast<double>(right - left) / cols;
    const double height = static_cast<double>(bottom - top) / rows;
    for (int r = 0; r < rows; ++r) {
        const int y = top + static_cast<int>(r * height);
        const int y2 = top + static_cast<int>((r + 1) * height);
        for (int c = 0; c < cols; ++c) {
            const int x = left + static_cast<int>(c * width);
            const int x2 = left + static_cast<int>((c + 1) * width);
            Cell(dc, color, x + 1, y + 1, x2 - x - 2, y2 - y - 2);
        }
    }
}
