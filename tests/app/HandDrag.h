// The user's hand on the X server (scripts/xvfb-wm): the left button held
// while the pointer goes in small steps at a hand's pace, and what the X
// server says of the floating frames it leaves behind.
#pragma once

#include "platform/ui/Wnd.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/platform/ui/X11Desktop.h"

#include <QRect>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>

namespace handdrag {

// A hand moves the pointer about 12 px every 15 ms.
constexpr int kStepPx = 12;
constexpr int kStepMs = 15;

// The pointer from where it is to the point in steps of the hand, the
// program handling what the server tells it meanwhile (the hand's pace:
// what the program makes of each step is not waited for).
inline bool MoveBy(CPoint from, CPoint to)
{
    const double dx = to.x - from.x, dy = to.y - from.y;
    const int steps = std::max(1, static_cast<int>(std::ceil(std::hypot(dx, dy) / kStepPx)));
    for (int i = 1; i <= steps; ++i) {
        if (!xdesk::MoveTo(from.x + static_cast<int>(std::lround(dx * i / steps)),
                           from.y + static_cast<int>(std::lround(dy * i / steps))))
            return false;
        uitest::Pump(kStepMs);
    }
    return true;
}

// Pressed at from, held through every point of the path, released at the
// last; the button goes up even when a step fails.
inline bool Drag(CPoint from, std::initializer_list<CPoint> path)
{
    bool ok = xdesk::PressAt(from.x, from.y);
    CPoint at = from;
    for (const CPoint next : path) {
        ok = ok && MoveBy(at, next);
        at = next;
    }
    uitest::Pump(kStepMs);
    return xdesk::Release() && ok;
}

// Where the X server has the window: its top left from the server, its
// size from the program.
inline CRect OnServer(const CWnd* wnd)
{
    CRect rc;
    wnd->GetWindowRect(&rc);
    int x = 0, y = 0;
    if (!xdesk::ScreenOrigin(xdesk::NativeOf(wnd), &x, &y))
        return CRect();
    return CRect(CPoint(x, y), rc.Size());
}

inline bool Inside(const CRect& inner, const QRect& work)
{
    return !inner.IsRectEmpty() && inner.left >= work.left() && inner.top >= work.top() &&
           inner.right <= work.left() + work.width() && inner.bottom <= work.top() + work.height();
}

inline std::string Text(const CRect& r)
{
    std::ostringstream out;
    out << r.left << "," << r.top << " " << r.Width() << "x" << r.Height();
    return out.str();
}

inline std::string Text(const QRect& r)
{
    return Text(CRect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height()));
}

} // namespace handdrag
