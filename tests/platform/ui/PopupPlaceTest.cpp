// Under a window manager (scripts/xvfb-wm) a freshly shown pop-up is where
// the X server has it for the program too. The window manager places a
// pop-up by moving the frame it puts the pop-up in, which tells the pop-up
// nothing; what the program last heard of the pop-up's place may be older
// (the notice of a move made while it was hidden, handled late).
#include "platform/ui/Input.h"
#include "platform/ui/Wnd.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/platform/ui/X11Desktop.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace {

CPoint ProgramPlace(const CWnd& wnd)
{
    CRect rc;
    wnd.GetWindowRect(&rc);
    return rc.TopLeft();
}

CPoint ServerPlace(const CWnd& wnd)
{
    CPoint p(-1, -1);
    xdesk::ScreenOrigin(xdesk::NativeOf(&wnd), &p.x, &p.y);
    return p;
}

TEST(PopupPlace, UnderAWindowManagerAShownPopupIsWhereTheServerHasIt)
{
    if (!xdesk::Running()) {
        ASSERT_FALSE(xdesk::Expected()) << "no window manager on the X display";
        GTEST_SKIP() << "needs an X display with a window manager";
    }
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, "owner", WS_OVERLAPPEDWINDOW, CRect(0, 0, 800, 600), nullptr, 0));
    owner.ShowWindow(SW_MAXIMIZE);
    constexpr int kWidth = 200, kHeight = 150;
    // Pop-ups near the top left corner, each shown holding the capture, as
    // a pop-up that closes on a click outside it does.
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE("pop-up " + std::to_string(i));
        const CPoint asked(120 + 9 * i, 60 + 7 * i);
        CWnd popup;
        ASSERT_TRUE(popup.CreateEx(0, nullptr, "popup", WS_POPUP, CRect(0, 0, kWidth, kHeight), &owner, 0));
        // Its window made while hidden and moved before it shows, as a
        // dialog lays itself out before it shows.
        QWidget* widget = uitest::WidgetOf(&popup);
        widget->winId();
        popup.MoveWindow(asked.x, asked.y, kWidth, kHeight);
        popup.ShowWindow(SW_SHOW);
        popup.SetCapture();
        const xdesk::XWindow native = xdesk::NativeOf(&popup);
        ASSERT_TRUE(uitest::PumpUntil([&] {
            return xdesk::Viewable(native) && xdesk::WmState(native) == xdesk::kNormal;
        }, 10000)) << "the pop-up was not put on the screen";
        EXPECT_TRUE(uitest::PumpUntil([&] { return ProgramPlace(popup) == ServerPlace(popup); }, 10000))
            << "the program has the pop-up at " << ProgramPlace(popup).x << "," << ProgramPlace(popup).y
            << ", the server at " << ServerPlace(popup).x << "," << ServerPlace(popup).y;
        const CPoint server = ServerPlace(popup);
        EXPECT_EQ(server, asked) << "the window manager placed the pop-up elsewhere";
        ReleaseCapture();
        popup.DestroyWindow();
    }
    owner.DestroyWindow();
}

} // namespace
