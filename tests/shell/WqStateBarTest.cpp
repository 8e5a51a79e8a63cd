// The status bar against a centre that is not connected: the connection
// picture's place and the reconnection tip of its timer; what its ticks show
// of a moving clock and a changing connection.
#include "shell/WqStateBar.h"

#include "platform/ui/Screenshot.h"
#include "tests/common/StubTickvault.h"

#include "widgets/ZolvaTipWnd.h"
#include "tests/common/TestProgramDir.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/widgets/RecordingWnd.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

TEST(WqStateBar, DisconnectedCentreShowsTheTipAtTheConnectionPicture)
{
    TestProgramDir dir;
    uitest::Pump();
    RecordingWnd view;
    ASSERT_TRUE(view.CreateTop(1000, 100));
    view.ShowWindow(SW_SHOW);
    CWqStateBar bar;
    ASSERT_TRUE(bar.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 72, 1000, 100), &view, 1003));
    bar.UpdateWindow();
    EXPECT_EQ(bar.m_rcConnection, CRect(700, 8, 726, 24));

    // Sends the tick of timer 1 directly, without waiting for the timer. The tip's anchor is
    // compared in screen coordinates, which is why the picture's rectangle is converted first.
    bar.SendMessage(WM_TIMER, 1);
    EXPECT_TRUE(uitest::PumpUntil([] { return CZolvaTipWnd::Instance().m_strText == "与服务器断开连接，正在自动重连..."; }));
    CRect anchor = bar.m_rcConnection;
    bar.ClientToScreen(&anchor);
    EXPECT_EQ(CZolvaTipWnd::Instance().m_rcAnchor, anchor);
    EXPECT_NE(bar.m_watch->m_lastRelogin, 0u) << "the first tick reloads the web session";
}

// A centre whose clock and connection the test sets.
class ClockCentre : public StubTickvault {
public:
    bool IsConnected() override { return connected; }
    std::int64_t GetServerTime(bool) override { return time; }

    std::atomic<bool> connected{true};
    std::atomic<std::int64_t> time{1736476200};
};

TEST(WqStateBar, EachTickShowsWhatAFullPaintOfTheClockAndTheConnectionShows)
{
    TestProgramDir dir;
    uitest::Pump();
    ClockCentre centre;
    RecordingWnd view;
    ASSERT_TRUE(view.CreateTop(1000, 100));
    view.ShowWindow(SW_SHOW);
    CWqStateBar bar(&centre);
    ASSERT_TRUE(bar.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 72, 1000, 100), &view, 1003));
    bar.UpdateWindow();
    struct Step {
        int Seconds;
        bool Connected;
    };
    // Steps with zero seconds repeat an unchanged state; the others drop the connection, move the
    // clock 59 s, then jump an hour and reconnect.
    const Step steps[] = {{0, true}, {1, true}, {0, true}, {0, false}, {59, false}, {3600, true}, {0, true}};
    for (const Step& step : steps) {
        centre.time += step.Seconds;
        centre.connected = step.Connected;
        bar.SendMessage(WM_TIMER, 1);
        // The first grab is what the tick alone drew; the second comes after the whole bar is
        // invalidated. The two must be equal to the pixel at every step.
        const UiImage shown = GrabWindow(bar.m_hWnd);
        bar.Invalidate(FALSE);
        const UiImage full = GrabWindow(bar.m_hWnd);
        EXPECT_TRUE(shown.pixels == full.pixels) << "after " << step.Seconds << " s, connected " << step.Connected;
    }
}

}  // namespace
