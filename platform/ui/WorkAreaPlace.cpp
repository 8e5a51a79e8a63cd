#include "platform/ui/WorkAreaPlace.h"

#include "platform/ui/Screen.h"
#include "platform/ui/Wnd.h"

#include <algorithm>

namespace {
// Where a span of the length starts to lie between low and high: where it
// is longer, at low (a window's top left, with its strip, on the screen).
LONG StartInside(LONG start, LONG length, LONG low, LONG high)
{
    return std::max(low, std::min(start, high - length));
}
}  // namespace

CRect InsideWorkArea(CRect rc, CPoint point)
{
    MONITORINFO info;
    if (!GetMonitorInfo(MonitorFromPoint(point, MONITOR_DEFAULTTONEAREST), &info))
        return rc;
    const CRect work(info.rcWork);
    rc.right = rc.left + std::min(rc.Width(), work.Width());
    rc.bottom = rc.top + std::min(rc.Height(), work.Height());
    const LONG left = StartInside(rc.left, rc.Width(), work.left, work.right);
    const LONG top = StartInside(rc.top, rc.Height(), work.top, work.bottom);
    rc.OffsetRect(left - rc.left, top - rc.top);
    return rc;
}

bool KeepWindowInsideWorkArea(CWnd* wnd)
{
    if (!wnd || !wnd->GetSafeHwnd() || (wnd->GetStyle() & WS_CHILD) || wnd->IsZoomed())
        return false;
    CRect rc;
    wnd->GetWindowRect(&rc);
    const CRect inside = InsideWorkArea(rc, rc.CenterPoint());
    if (inside == rc)
        return false;
    wnd->MoveWindow(&inside);
    return true;
}
