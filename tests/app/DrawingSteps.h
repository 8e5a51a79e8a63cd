// Steps of the scenarios that draw on a chart with the mouse: a segment
// dragged from a bar into the room right of the chart's last bar, in a
// colour no indicator or bar takes, and the pixels of that colour in the
// chart's picture. A mix-in over the scenario's own steps.
#pragma once

#include <functional>

#include "include/IChartBrowser.h"
#include "platform/ui/Screenshot.h"
#include "tests/platform/ui/UiTestSupport.h"

template <class Steps>
class DrawingSteps : public Steps {
protected:
    static constexpr COLORREF kLineColour = RGB(255, 128, 0);  // a colour no indicator or bar takes

    // The pixels of the colour in the chart's picture.
    static int PixelsOf(IChartBrowser* chart, COLORREF colour)
    {
        const UiImage image = GrabWindow(chart->GetHwnd());
        int n = 0;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                n += image.ColorAt(x, y) == colour;
        return n;
    }

    struct RoomToComeLine {
        ShapeInfo line{};
        int lastTime = 0;  // of the last bar the chart showed when it was drawn
    };
    // On a chart that shows its last bar with room right of it, a segment in
    // kLineColour is dragged from 30 % of the width at fromRow % of the
    // height to three slots right of the last bar at toRow %, with no
    // snapping (the points land where the pointer is); chooseSegment picks
    // the segment tool. Its end lies right of the last bar, it is shown as
    // it is put down, and right of the last bar, where no bar is hit first,
    // it is hit where it runs.
    void DrawIntoTheRoomToCome(IChartBrowser* browser, int fromRow, int toRow,
                               const std::function<void()>& chooseSegment, RoomToComeLine* out)
    {
        // The last bar's columns, read through the hit test.
        CWnd* window = CWnd::FromHandle(browser->GetHwnd());
        CRect client;
        window->GetClientRect(&client);
        const int count = browser->GetBarCount();
        int first = -1, last = -1;
        for (int x = client.left; x < client.right; ++x) {
            ChartHitInfo hit;
            browser->HitTest(&hit, x, client.Height() / 4);
            if (hit.BarIndex == count - 1) {
                first = first < 0 ? x : first;
                last = x;
                out->lastTime = hit.BarTime;
            }
        }
        ASSERT_GE(first, 0) << "the last bar is out of view";
        const int slotWidth = last - first + 1;
        const CPoint from(client.Width() * 30 / 100, client.Height() * fromRow / 100);
        const CPoint to((first + last) / 2 + 3 * slotWidth, client.Height() * toRow / 100);
        ASSERT_LT(to.x, client.Width() - 60) << "no room for three slots right of the last bar";

        browser->DoCommand(9902);
        browser->SetShapeDefaults(kLineColour, 2);
        chooseSegment();
        const int before = PixelsOf(browser, kLineColour);
        uitest::Drag(window, QPoint(from.x, from.y), QPoint(to.x, to.y));
        ASSERT_TRUE(this->WaitUntil([&] { return browser->GetShapes(nullptr, 0) == 1 && browser->GetDrawState() == 0; }))
            << "the drag drew nothing";
        IKShape* drawn = nullptr;
        browser->GetShapes(&drawn, 1);
        drawn->GetInfo(&out->line);
        EXPECT_GT(out->line.Points[1].Time, out->lastTime) << "the end lies right of the last bar";
        uitest::PointerAway();
        browser->Paint();
        EXPECT_GT(PixelsOf(browser, kLineColour), before + 50) << "the line is shown as it is put down";
        const int x = last + slotWidth;
        ChartHitInfo hit;
        browser->HitTest(&hit, x, from.y + (to.y - from.y) * (x - from.x) / (to.x - from.x));
        EXPECT_EQ(hit.Kind, 3) << "the line is hit where it runs";
    }
};
