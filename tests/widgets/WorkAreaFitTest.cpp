// A floating frame let go low by the hand: its top stays where the hand left
// it while its bottom is cut at the work area's bottom, down to the lowest
// cut; lower still it moves up. A frame shorter than the lowest cut keeps its
// height: it moves up whole.
#include "widgets/WorkAreaFit.h"

#include "platform/ui/Screen.h"
#include "tests/platform/ui/UiTestSupport.h"

#include <gtest/gtest.h>

namespace {

CRect WorkArea()
{
    MONITORINFO info;
    GetMonitorInfo(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTONEAREST), &info);
    return CRect(info.rcWork);
}

TEST(WorkAreaFit, AFrameLetGoLowKeepsItsTopDownToTheLowestCutAndNeverGrows)
{
    uitest::Pump();
    const CRect work = WorkArea();
    ASSERT_GE(work.Height(), 500) << "the cases need a work area of 500 px";
    constexpr int kLowestCut = 300;
    const LONG x = work.left + 40, bottom = work.bottom;
    struct Case {
        const char* what;
        CRect letGo;
        CRect placed;
    };
    const Case cases[] = {
        {"short, its bottom below the work area: moved up whole", CRect(x, bottom - 50, x + 400, bottom + 150),
         CRect(x, bottom - 200, x + 400, bottom)},
        {"short, just over the edge", CRect(x, bottom - 199, x + 400, bottom + 1), CRect(x, bottom - 200, x + 400, bottom)},
        {"tall, its top high enough: cut at the bottom", CRect(x, bottom - 400, x + 400, bottom + 100),
         CRect(x, bottom - 400, x + 400, bottom)},
        {"tall, its top low: cut to the lowest cut and moved up", CRect(x, bottom - 100, x + 400, bottom + 400),
         CRect(x, bottom - kLowestCut, x + 400, bottom)},
        {"inside: stays", CRect(x, work.top + 10, x + 400, work.top + 210), CRect(x, work.top + 10, x + 400, work.top + 210)},
        {"its top above the work area: moved down whole", CRect(x, work.top - 30, x + 400, work.top + 170),
         CRect(x, work.top, x + 400, work.top + 200)},
    };
    for (const Case& c : cases) {
        const CRect placed = InsideWorkAreaKeepingTop(c.letGo, c.letGo.CenterPoint(), kLowestCut);
        EXPECT_EQ(placed, c.placed) << c.what << ": " << placed.left << "," << placed.top << " " << placed.Width()
                                    << "x" << placed.Height();
    }
}

}  // namespace
