/*
 * Marks the owning browser dirty unless only a repaint is asked for, then invalidates its window
 * without erasing.
 */
#include "chart/RectChart.h"

#include "chart/MyStatic.h"
#include "chart/SplitChartBrowser.h"

void CRectChart::Invalidate(bool keepGeometry)
{
    if (!Browser)
        return;
    if (!(keepGeometry && !Browser->Dirty))
        Browser->Dirty = true;
    if (Browser->Window && Browser->Window->GetSafeHwnd())
        Browser->Window->Invalidate(FALSE);
}
