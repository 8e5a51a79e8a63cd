/*
 * Draws the replay bar's transport glyphs: each button's draw finds its centre from m_rect and
 * paints filled triangles or rounded rectangles in the colour DrawColor picks from the button's
 * flags.
 */
#include "replay/GidButton.h"

#include "common/draw/DrawHelpers.h"

namespace {

// Shifts all three corners by dx, so one set of corners can be drawn twice side by side.
void Triangle(CDC* dc, POINT a, POINT b, POINT c, int dx, COLORREF color)
{
    FillTriangle(dc, {a.x + dx, a.y}, {b.x + dx, b.y}, {c.x + dx, c.y}, color);
}

}  // namespace

COLORREF CGidButton::DrawColor() const
{
    // The checks run disabled, then pressed, then hover, so a disabled button stays grey even
    // while pressed.
    if (!m_enabled)
        return m_disabled;
    if (m_pressed)
        return m_pressedColor;
    return m_hover ? m_hovered : m_normal;
}

void CButtonPlay::draw(CDC* dc)
{
    const CPoint c = Centre();
    Triangle(dc, {c.x - 5, c.y - 9}, {c.x - 5, c.y + 9}, {c.x + 4, c.y}, 0, DrawColor());
}

void CButtonPause::draw(CDC* dc)
{
    const CPoint c = Centre();
    DrawRoundRectAA(dc, c.x - 5, c.y - 8, 3, 16, 1, DrawColor(), 1, DrawColor(), TRUE, 255);
    DrawRoundRectAA(dc, c.x + 2, c.y - 8, 3, 16, 1, DrawColor(), 1, DrawColor(), TRUE, 255);
}

void CButtonStop::draw(CDC* dc)
{
    const CPoint c = Centre();
    DrawRoundRectAA(dc, c.x - 7, c.y - 7, 14, 14, 2, DrawColor(), 1, DrawColor(), TRUE, 255);
}

void CButtonForward::draw(CDC* dc)
{
    const CPoint c = Centre();
    // Offsets 0 and 7 give two triangles: x from c.x-5 to c.x+4, then c.x+2 to c.x+11, overlapping
    // by 2 pixels.
    for (int dx : {0, 7})
        Triangle(dc, {c.x - 5, c.y - 9}, {c.x - 5, c.y + 9}, {c.x + 4, c.y}, dx, DrawColor());
}

void CButtonBackward::draw(CDC* dc)
{
    const CPoint c = Centre();
    // Mirrors forward: the tips point left and the second copy moves 7 pixels left.
    for (int dx : {0, -7})
        Triangle(dc, {c.x + 6, c.y - 9}, {c.x + 6, c.y + 9}, {c.x - 3, c.y}, dx, DrawColor());
}
