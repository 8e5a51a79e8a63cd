#include "widgets/WorkAreaFit.h"

#include "platform/ui/Screen.h"

#include <algorithm>

CRect InsideWorkArea(CRect rc, CPoint point)
{
    MONITORINFO info;
    if (!GetMonitorInfo(MonitorFromPoint(point, MONITOR_DEFAULTTONEAREST), &info))
        return rc;
    const CRect work(info.rcWork);
    rc.right = rc.left + std::min(rc.Width(), work.Width());
    rc.bottom = rc.top + std::min(rc.Height(), work.Height());
    const LONG left = std::clamp(rc.left, work.left, work.right - rc.Width());
    const LONG top = std::clamp(rc.top, work.top, work.bottom - rc.Height());
    rc.OffsetRect(left - rc.left, top - rc.top);
    return rc;
}

CRect InsideWorkAreaKeepingTop(CRect rc, CPoint point, int minHeight)
{
    MONITORINFO info;
    if (!GetMonitorInfo(MonitorFromPoint(point, MONITOR_DEFAULTTONEAREST), &info))
        return rc;
    const CRect work(info.rcWork);
    if (rc.top >= work.top && rc.bottom > work.bottom)
        rc.bottom = std::max(work.bottom, rc.top + std::min(minHeight, rc.Height()));
    return InsideWorkArea(rc, point);
}
