/*
 * Hit-testing and resizing for borderless frames. BorderHitTest maps a window-relative point to an
 * HT code when it lies within kBorder pixels of an edge, BorderCursor and ShowBorderCursor turn
 * that code into a sizing cursor, and DragBorder moves only the edges the code names while keeping
 * a minimum size. CBorderSizer ties these to the mouse: Begin records the border, the screen
 * cursor and the window rectangle and captures the mouse; each Drag recomputes the rectangle from
 * those start values rather than adding up steps; End clears the border and releases capture. Drag
 * and End do nothing until a Begin has succeeded.
 */
#include "shell/BorderSizing.h"

#include <algorithm>

#include "platform/ui/Input.h"
#include "platform/ui/WinUser.h"

namespace {

constexpr int kBorder = 3;
constexpr int kMinWidth = 200;
constexpr int kMinHeight = 100;

bool IsLeft(int s) { return s == HTLEFT || s == HTTOPLEFT || s == HTBOTTOMLEFT; }
bool IsRight(int s) { return s == HTRIGHT || s == HTTOPRIGHT || s == HTBOTTOMRIGHT; }
bool IsTop(int s) { return s == HTTOP || s == HTTOPLEFT || s == HTTOPRIGHT; }
bool IsBottom(int s) { return s == HTBOTTOM || s == HTBOTTOMLEFT || s == HTBOTTOMRIGHT; }

}  // namespace

int BorderHitTest(CSize window, CPoint p)
{
    // Corners win over plain edges, so a point in the top-left 3 x 3 square gives HTTOPLEFT. On a
    // window under 6 pixels tall both flags can hold: the side cases then prefer top, the middle
    // case prefers bottom.
    const bool top = p.y < kBorder, bottom = p.y >= window.cy - kBorder;
    if (p.x < kBorder)
        return top ? HTTOPLEFT : bottom ? HTBOTTOMLEFT : HTLEFT;
    if (p.x >= window.cx - kBorder)
        return top ? HTTOPRIGHT : bottom ? HTBOTTOMRIGHT : HTRIGHT;
    return bottom ? HTBOTTOM : top ? HTTOP : HTCLIENT;
}

const char* BorderCursor(int hitTest)
{
    switch (hitTest) {
    case HTLEFT: case HTRIGHT: return IDC_SIZEWE;
    case HTTOP: case HTBOTTOM: return IDC_SIZENS;
    case HTTOPLEFT: case HTBOTTOMRIGHT: return IDC_SIZENWSE;
    case HTTOPRIGHT: case HTBOTTOMLEFT: return IDC_SIZENESW;
    default: return nullptr;
    }
}

CRect DragBorder(const CRect& start, int s, CSize delta)
{
    CRect rc = start;
    // Each edge is clamped against the opposite edge of the start rectangle. Dragging the left
    // edge of a 300-wide rectangle right by 150 stops at right - 200, which is a move of 100.
    if (IsLeft(s))
        rc.left = std::min(rc.left + delta.cx, rc.right - kMinWidth);
    if (IsRight(s))
        rc.right = std::max(rc.right + delta.cx, rc.left + kMinWidth);
    if (IsTop(s))
        rc.top = std::min(rc.top + delta.cy, rc.bottom - kMinHeight);
    if (IsBottom(s))
        rc.bottom = std::max(rc.bottom + delta.cy, rc.top + kMinHeight);
    return rc;
}

CPoint CursorInWindow(const CWnd& window)
{
    CPoint p;
    GetCursorPos(&p);
    CRect rc;
    window.GetWindowRect(&rc);
    return CPoint(p.x - rc.left, p.y - rc.top);
}

bool ShowBorderCursor(int hitTest)
{
    const char* shape = BorderCursor(hitTest);
    if (!shape)
        return false;
    SetCursor(LoadCursor(nullptr, shape));
    return true;
}

bool CBorderSizer::Begin(CWnd& window, int hitTest)
{
    if (hitTest == HTCLIENT)
        return false;
    m_border = hitTest;
    GetCursorPos(&m_cursorStart);
    window.GetWindowRect(&m_windowStart);
    window.SetCapture();
    return true;
}

bool CBorderSizer::Drag(CWnd& window) const
{
    if (!m_border)
        return false;
    CPoint now;
    GetCursorPos(&now);
    // The delta is measured from the cursor position saved by Begin, so the result does not depend
    // on how many move messages arrived.
    CRect rc = DragBorder(m_windowStart, m_border, CSize(now.x - m_cursorStart.x, now.y - m_cursorStart.y));
    window.MoveWindow(&rc);
    return true;
}

bool CBorderSizer::End()
{
    if (!m_border)
        return false;
    m_border = 0;
    ReleaseCapture();
    return true;
}
