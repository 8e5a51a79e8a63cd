// A workspace tab dragged out of the quote page near each edge of the screen
// becomes a floating frame that lies inside the work area, its tab strip with
// it, also after the hand moved on a little along the edge, and whose collapsed side list can be brought back with its expand tab:
// the tab shows above the frame, and a click on it through the X server
// expands the list. The drags and clicks are the user's hand on the X server
// (scripts/xvfb-wm), which also says where the windows are and which lies on
// top.
#include "tests/app/AppScenario.h"

#include "platform/ui/Input.h"
#include "quotes/DlgEmptyQuoteBtn.h"
#include "quotes/WndChartContainer.h"
#include "shell/ChildView.h"
#include "shell/DlgFloatFrame.h"
#include "shell/PageQuote.h"
#include "tests/platform/ui/X11Desktop.h"

#include <QGuiApplication>
#include <QScreen>

#include <sstream>
#include <string>

namespace {

using DetachedWorkspaceScenario = AppScenario;

// The tab bar's marks where it paints them.
void LayOut(CWndTabBar& bar)
{
    CRect client;
    bar.GetClientRect(&client);
    bar.LayoutRects(client);
}

CPoint ScreenPoint(const CWnd* wnd, CPoint client)
{
    wnd->ClientToScreen(&client);
    return client;
}

// Where the X server has the window: its top left from the server, its size
// from the program.
CRect OnServer(const CWnd* wnd)
{
    CRect rc;
    wnd->GetWindowRect(&rc);
    int x = 0, y = 0;
    if (!xdesk::ScreenOrigin(xdesk::NativeOf(wnd), &x, &y))
        return CRect();
    return CRect(CPoint(x, y), rc.Size());
}

bool Inside(const CRect& inner, const QRect& work)
{
    return !inner.IsRectEmpty() && inner.left >= work.left() && inner.top >= work.top() &&
           inner.right <= work.left() + work.width() && inner.bottom <= work.top() + work.height();
}

std::string Text(const CRect& r)
{
    std::ostringstream out;
    out << r.left << "," << r.top << " " << r.Width() << "x" << r.Height();
    return out.str();
}

TEST_F(DetachedWorkspaceScenario, DraggedOutNearEachScreenEdgeItLandsInsideTheWorkAreaWithItsExpandTabOnTop)
{
    if (!xdesk::Running()) {
        ASSERT_FALSE(xdesk::Expected()) << "no window manager on the X display";
        GTEST_SKIP() << "the drags go through an X display with a window manager";
    }
    LoginAsDemo();
    CPageQuote* page = MainView().GetQuotePage();
    ASSERT_NE(page, nullptr);
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect work = screen->availableGeometry();
    const QPoint middle = work.center();
    // Where the tab comes off, and where the hand then goes along the edge
    // before it lets go: the frame follows the hand from where it landed
    // (up, since a tall frame lands on the bottom of the work area).
    struct Edge {
        const char* name;
        CPoint at, then;
    };
    const Edge edges[] = {
        {"left", CPoint(work.left() + 2, middle.y()), CPoint(work.left() + 2, middle.y() - 6)},
        {"right", CPoint(work.right() - 2, middle.y()), CPoint(work.right() - 2, middle.y() - 6)},
        {"top", CPoint(middle.x(), work.top() + 2), CPoint(middle.x() + 6, work.top() + 2)},
        {"bottom", CPoint(middle.x(), work.bottom() - 2), CPoint(middle.x() + 6, work.bottom() - 2)},
    };

    for (const Edge& edge : edges) {
        SCOPED_TRACE(std::string("dragged out at the ") + edge.name + " edge");
        LayOut(page->m_tabBar);
        Click(&page->m_tabBar, page->m_tabBar.m_rcAdd.CenterPoint());
        ASSERT_TRUE(WaitUntil([&] { return page->m_workspaces.size() == 2; })) << "no second workspace";
        LayOut(page->m_tabBar);
        ASSERT_EQ(page->m_tabBar.m_tabRects.size(), 2u);
        const CPoint tab = ScreenPoint(&page->m_tabBar, page->m_tabBar.m_tabRects[1].CenterPoint());

        ASSERT_TRUE(xdesk::PressAt(tab.x, tab.y));
        ASSERT_TRUE(xdesk::MoveTo(tab.x + 20, tab.y));
        ASSERT_TRUE(xdesk::MoveTo(edge.at.x, edge.at.y));
        const bool detached = WaitUntil([] { return FloatFrameSet().size() == 1; });
        ASSERT_TRUE(xdesk::MoveTo(edge.then.x, edge.then.y));
        ASSERT_TRUE(xdesk::Release());
        ASSERT_TRUE(detached) << "the tab did not come off";
        CDlgFloatFrame* frame = *FloatFrameSet().begin();
        CWndTabBar& strip = frame->m_page.m_tabBar;
        // The drag is over, and the X server has the frame where the program does.
        ASSERT_TRUE(WaitUntil([&] {
            return frame->IsWindowVisible() && ::GetCapture() != strip.m_hWnd &&
                   xdesk::Viewable(xdesk::NativeOf(frame)) && OnServer(frame) == ScreenRect(frame);
        })) << "the frame is at " << Text(ScreenRect(frame)) << " for the program, at " << Text(OnServer(frame))
            << " on the X server";

        const CRect placed = OnServer(frame);
        // The program and the server agree on the frame: its strip lies where the program has it.
        const CRect tabs = ScreenRect(&strip);
        EXPECT_TRUE(Inside(placed, work)) << "the frame lies at " << Text(placed) << ", out of the work area "
                                          << work.x() << "," << work.y() << " " << work.width() << "x"
                                          << work.height();
        EXPECT_TRUE(Inside(tabs, work)) << "its tab strip lies at " << Text(tabs);

        // The side list's expand tab shows above the frame and brings the list back.
        auto* workspace = dynamic_cast<CWndChartContainer*>(frame->m_page.m_workspaces.at(0).second);
        ASSERT_NE(workspace, nullptr);
        CDlgEmptyQuoteBtn& expand = workspace->EmptyButton;
        ASSERT_TRUE(workspace->SideList.Collapsed);
        const bool onTop = WaitUntil([&] {
            const xdesk::XWindow native = xdesk::NativeOf(&expand);
            return expand.IsWindowVisible() && xdesk::Viewable(native) &&
                   xdesk::IsAbove(native, xdesk::NativeOf(frame)) && Inside(OnServer(&expand), work);
        }, 10000);
        EXPECT_TRUE(onTop) << "the expand tab at " << Text(OnServer(&expand)) << " is "
                           << (expand.IsWindowVisible() ? "shown" : "hidden") << ", "
                           << (xdesk::IsAbove(xdesk::NativeOf(&expand), xdesk::NativeOf(frame)) ? "above" : "not above")
                           << " the frame";
        Screenshot(std::string("DetachedWorkspaceScenario.") + edge.name);
        if (onTop) {
            const CPoint centre = OnServer(&expand).CenterPoint();
            ASSERT_TRUE(xdesk::ClickAt(centre.x, centre.y));
            EXPECT_TRUE(WaitUntil([&] { return !workspace->SideList.Collapsed; }, 10000))
                << "a click on the expand tab did not bring the side list back";
        }

        frame->SendMessage(WM_CLOSE);
        ASSERT_TRUE(WaitUntil([] { return FloatFrameSet().empty(); })) << "the floating frame did not close";
    }
}

} // namespace
