/*
 * Fits a let-go window rectangle to the work area of the monitor nearest the point, cutting its
 * bottom before handing it to InsideWorkArea.
 */
#include "widgets/WorkAreaFit.h"

#include "platform/ui/Screen.h"

#include <algorithm>

CRect InsideWorkAreaKeepingTop(CRect rc, CPoint point, int minHeight)
{
    MONITORINFO info;
    if (!GetMonitorInfo(MonitorFromPoint(point, MONITOR_DEFAULTTONEAREST), &info))
        return rc;
    const CRect work(info.rcWork);
    // Example: work bottom 1000, rc top 700, height 500, minHeight 200: bottom becomes max(1000,
    // 900) = 1000, so the window is cut to 300 high.
    if (rc.top >= work.top && rc.bottom > work.bottom)
        rc.bottom = std::max(work.bottom, rc.top + std::min(minHeight, rc.Height()));
    return InsideWorkArea(rc, point);
}
