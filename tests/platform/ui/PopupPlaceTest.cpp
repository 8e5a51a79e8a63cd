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

#include <algorithm>
#include <string>
#include <vector>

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
    XDESK_SKIP_WITHOUT_WINDOW_MANAGER("needs an X display with a window manager");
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

// A pop-up that notes where each press lands: at the point the press
// came with, and at the cursor as a picker finds the row under it (the
// cursor's screen point taken into the pop-up).
class Target : public CWnd {
public:
    struct Press {
        CPoint at, cursor;
    };
    std::vector<Press> presses;
    // The places the window was told it moved to.
    std::vector<CPoint> moves;

protected:
    void OnMove(int x, int y) override
    {
        CWnd::OnMove(x, y);
        moves.emplace_back(x, y);
    }
    void OnLButtonDown(UINT, CPoint point) override
    {
        CPoint cursor;
        ::GetCursorPos(&cursor);
        ScreenToClient(&cursor);
        presses.push_back({point, cursor});
    }
};

std::string Text(CPoint p)
{
    return std::to_string(p.x) + "," + std::to_string(p.y);
}

// A pop-up asked to show partly off the screen: the window manager puts it
// on the screen, moving the frame it holds the pop-up in. A notice that
// comes late says the pop-up is where the program asked (the answer to a
// move made before it showed). The program still has the pop-up where the
// X server does, and a click through the server at a point of it lands on
// that point: as the press brings it, and as the cursor says, where a
// picker finds the row under it.
TEST(PopupPlace, APopupTheWindowManagerMovedTakesClicksWhereTheyAim)
{
    XDESK_SKIP_WITHOUT_WINDOW_MANAGER("needs an X display with a window manager");
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, "owner", WS_OVERLAPPEDWINDOW, CRect(0, 0, 800, 600), nullptr, 0));
    owner.ShowWindow(SW_MAXIMIZE);
    constexpr int kWidth = 200, kHeight = 150;
    const CPoint aim(37, 23);
    for (const CPoint asked : {CPoint(1560, 300), CPoint(600, 860), CPoint(-120, 400)}) {
        SCOPED_TRACE("asked at " + Text(asked));
        Target popup;
        ASSERT_TRUE(popup.CreateEx(0, nullptr, "popup", WS_POPUP, CRect(asked, CSize(kWidth, kHeight)), &owner, 0));
        popup.ShowWindow(SW_SHOW);
        const xdesk::XWindow native = xdesk::NativeOf(&popup);
        ASSERT_TRUE(uitest::PumpUntil([&] {
            return xdesk::Viewable(native) && xdesk::WmState(native) == xdesk::kNormal &&
                   ProgramPlace(popup) == ServerPlace(popup);
        }, 10000)) << "the pop-up was not put on the screen where the program has it";
        const CPoint server = ServerPlace(popup);
        ASSERT_NE(server, asked) << "the window manager left the pop-up where the program asked";

        // The toolkit keeps only the last of the notices about a window that
        // wait together; one the window manager sends at the same time
        // supersedes this one, which then goes again.
        popup.moves.clear();
        bool heard = false;
        for (int tries = 0; tries < 10 && !heard; ++tries) {
            ASSERT_TRUE(xdesk::SendPlaceNotice(native, asked.x, asked.y, kWidth, kHeight));
            heard = uitest::PumpUntil([&] {
                return std::find(popup.moves.begin(), popup.moves.end(), asked) != popup.moves.end();
            }, 3000);
        }
        ASSERT_TRUE(heard) << "the notice did not reach the program; it heard of " << popup.moves.size()
                           << " moves, the last to " << (popup.moves.empty() ? "-" : Text(popup.moves.back()));
        EXPECT_TRUE(uitest::PumpUntil([&] { return ProgramPlace(popup) == server; }, 10000))
            << "the program has the pop-up at " << Text(ProgramPlace(popup)) << ", the server at " << Text(server);
        ASSERT_TRUE(xdesk::ClickAt(server.x + aim.x, server.y + aim.y));
        ASSERT_TRUE(uitest::PumpUntil([&] { return !popup.presses.empty(); }, 10000))
            << "the click on the pop-up did not reach it";
        EXPECT_EQ(popup.presses[0].at, aim) << "the press landed at " << Text(popup.presses[0].at);
        EXPECT_EQ(popup.presses[0].cursor, aim) << "the cursor lies at " << Text(popup.presses[0].cursor);
        popup.DestroyWindow();
    }
    owner.DestroyWindow();
}

} // namespace
