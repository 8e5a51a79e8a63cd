// Workspaces torn off the quote page and handled as the user's hand does it
// on the X server (scripts/xvfb-wm): the pointer pressed on a tab and moved
// in small steps at a hand's pace. The X server and its window manager say
// where the windows are, which lies on top and which is minimised.
// - Let go in the middle of the screen or near any edge, the floating frame
//   ends inside the work area, its tab strip and its expand tab with it, and
//   the expand tab shows above the frame and brings the side list back.
// - A frame dragged back onto the main strip leaves the page showing the
//   workspace its strip marks.
// - The main window's expand tab never shows above a floating frame.
// - The main window carried by its strip keeps its size inside the work
//   area (one taller than it is cut to it); the frames come back inside a
//   work area that got smaller.
// - A floating frame's minimise mark minimises that frame alone.
// - A window minimised, by its mark or by the window manager, takes its
//   expand tab along, and brought back from outside it stays up with it; the
//   boss key and a forced logout leave no tab of a minimised frame showing.
#include "tests/app/AppScenario.h"
#include "tests/app/HandDrag.h"
#include "tests/common/WaitUntil.h"
#include "tests/marketdata/TickShift.h"

#include "platform/ui/Input.h"
#include "platform/ui/Screen.h"
#include "quotes/DlgEmptyQuoteBtn.h"
#include "quotes/WndChartContainer.h"
#include "shell/ConnectionWatch.h"
#include "widgets/MyMessageBox.h"
#include "shell/ChildView.h"
#include "shell/DlgFloatFrame.h"
#include "shell/MainFrame.h"
#include "shell/PageQuote.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>

namespace {

using handdrag::Inside;
using handdrag::OnServer;
using handdrag::Text;

class DetachedWorkspaceScenario : public AppScenario {
protected:
    void SetUp() override
    {
        AppScenario::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        XDESK_SKIP_WITHOUT_WINDOW_MANAGER("the drags go through an X display with a window manager");
        LoginAsDemo();
        page = MainView().GetQuotePage();
        ASSERT_NE(page, nullptr);
        QScreen* screen = QGuiApplication::primaryScreen();
        ASSERT_NE(screen, nullptr);
        work = screen->availableGeometry();
        ASSERT_TRUE(WaitUntil([&] { return xdesk::Viewable(xdesk::NativeOf(MainFrame())); }));
    }

    static CPoint ScreenPoint(const CWnd* wnd, CPoint client)
    {
        wnd->ClientToScreen(&client);
        return client;
    }
    // The strip's marks where it paints them.
    static void LayOut(CWndTabBar& bar)
    {
        CRect client;
        bar.GetClientRect(&client);
        bar.LayoutRects(client);
    }
    // A new workspace on the main page, by the strip's add button.
    void AddWorkspace()
    {
        const size_t before = page->m_workspaces.size();
        LayOut(page->m_tabBar);
        Click(&page->m_tabBar, page->m_tabBar.m_rcAdd.CenterPoint());
        ASSERT_TRUE(WaitUntil([&] { return page->m_workspaces.size() == before + 1; })) << "no new workspace";
    }
    // The main page's last tab pressed, pulled sideways and down off the
    // strip and on to the point, let go there. The frame it became, once the
    // drag is over and the X server has it where the program does.
    CDlgFloatFrame* TearOffLastTab(CPoint release)
    {
        const std::set<CDlgFloatFrame*> before = FloatFrameSet();
        LayOut(page->m_tabBar);
        const CPoint tab = ScreenPoint(&page->m_tabBar, page->m_tabBar.m_tabRects.back().CenterPoint());
        const bool dragged = handdrag::Drag(tab, {CPoint(tab.x + 2 * handdrag::kStepPx, tab.y), release});
        EXPECT_TRUE(dragged) << "the hand's drag could not be sent";
        if (!WaitUntil([&] { return FloatFrameSet().size() == before.size() + 1; })) {
            ADD_FAILURE() << "the tab did not come off";
            return nullptr;
        }
        CDlgFloatFrame* frame = nullptr;
        for (CDlgFloatFrame* each : FloatFrameSet())
            if (!before.count(each))
                frame = each;
        EXPECT_TRUE(Settled(frame)) << "the frame is at " << Text(ScreenRect(frame)) << " for the program, at "
                                    << Text(OnServer(frame)) << " on the X server";
        return frame;
    }
    // Shown, out of the drag, and where the program has it on the X server
    // once the window manager has answered every move the program asked of
    // it: until then the program and the server may agree on a place the
    // frame is still to leave (the manager's notices of the earlier moves
    // come in after the program's own last move).
    bool Settled(CDlgFloatFrame* frame)
    {
        const auto agree = [&] {
            return frame->IsWindowVisible() && ::GetCapture() != frame->m_page.m_tabBar.m_hWnd &&
                   xdesk::Viewable(xdesk::NativeOf(frame)) && OnServer(frame) == ScreenRect(frame);
        };
        return WaitUntil(agree) && xdesk::SyncWithManager() && WaitUntil(agree);
    }
    // The frame's strip held where no tab or button is and carried by hand
    // until the frame's top left corner is at the point (about: the hand
    // moves on while the press is on its way). Put it low enough that the
    // hand does not come near the main strip, which would take the frame's
    // workspaces in.
    void CarryFrame(CDlgFloatFrame* frame, CPoint topLeft)
    {
        const CPoint grip = Grip(*frame);
        const CPoint from = OnServer(frame).TopLeft();
        const CPoint to(grip.x + topLeft.x - from.x, grip.y + topLeft.y - from.y);
        ASSERT_TRUE(handdrag::Drag(grip, {to}));
        ASSERT_TRUE(Settled(frame)) << "the frame is at " << Text(ScreenRect(frame)) << " for the program, at "
                                    << Text(OnServer(frame)) << " on the X server";
        // The hand's grip on the strip is taken as the press is handled.
        const CPoint at = OnServer(frame).TopLeft();
        ASSERT_TRUE(std::abs(at.x - topLeft.x) <= 20 && std::abs(at.y - topLeft.y) <= 20)
            << "the frame did not follow the hand: it is at " << at.x << "," << at.y;
    }
    static CPoint Grip(CDlgFloatFrame& frame)
    {
        CMultiSelWndTabBar& strip = frame.m_page.m_tabBar;
        LayOut(strip);
        return ScreenPoint(&strip, CPoint((strip.m_rcAdd.right + strip.m_rcMin.left) / 2, 12));
    }
    static CWndChartContainer* Workspace(CPageQuote& of, size_t index)
    {
        return index < of.m_workspaces.size() ? dynamic_cast<CWndChartContainer*>(of.m_workspaces[index].second)
                                              : nullptr;
    }
    void CloseFrames()
    {
        for (CDlgFloatFrame* frame : FloatFrameSet())
            frame->PostMessage(WM_CLOSE);
        ASSERT_TRUE(WaitUntil([] { return FloatFrameSet().empty(); })) << "a floating frame did not close";
    }

    // A third workspace torn off, the main page showing the second: both
    // side lists collapsed, so that both windows show their expand tabs.
    struct TwoTabs {
        CDlgFloatFrame* frame = nullptr;
        CDlgEmptyQuoteBtn* mainTab = nullptr;
        CDlgEmptyQuoteBtn* frameTab = nullptr;
    };
    void TearOffBesideTheMainTab(TwoTabs* out)
    {
        AddWorkspace();
        AddWorkspace();
        CDlgFloatFrame* frame = TearOffLastTab(CPoint(700, 400));
        ASSERT_NE(frame, nullptr);
        CWndChartContainer* mainWorkspace = Workspace(*page, 1);
        CWndChartContainer* frameWorkspace = Workspace(frame->m_page, 0);
        ASSERT_TRUE(mainWorkspace && frameWorkspace);
        ASSERT_TRUE(mainWorkspace->SideList.Collapsed && frameWorkspace->SideList.Collapsed);
        *out = {frame, &mainWorkspace->EmptyButton, &frameWorkspace->EmptyButton};
    }
    static std::string State(xdesk::XWindow window)
    {
        switch (xdesk::WmState(window)) {
        case xdesk::kNormal:
            return "normal";
        case xdesk::kIconic:
            return "minimised";
        case xdesk::kWithdrawn:
            return "withdrawn";
        default:
            return "unmanaged";
        }
    }
    static bool Shown(CDlgEmptyQuoteBtn* tab)
    {
        return tab->IsWindowVisible() && xdesk::Viewable(xdesk::NativeOf(tab));
    }
    // Minimised by the window manager (a task bar, the manager's own menu):
    // the window's tab goes off the screen and the other stays, also through
    // a few of the tab's own looks at its window (its follow tick, run here
    // at once).
    void MinimiseByTheManager(CWnd* window, CDlgEmptyQuoteBtn* tab, CDlgEmptyQuoteBtn* other)
    {
        const xdesk::XWindow native = xdesk::NativeOf(window);
        ASSERT_TRUE(WaitUntil([&] { return Shown(tab) && Shown(other); })) << "the expand tabs do not both show";
        // The server may show the window before the program has handled its
        // map; the activation the toolkit holds back until then would bring
        // a window minimised meanwhile up again. The window is minimised
        // once the program has it on the screen and the manager has what
        // the program asked on the way.
        QWidget* widget = uitest::WidgetOf(window);
        ASSERT_TRUE(widget && WaitUntil([&] { return widget->windowHandle()->isExposed(); }))
            << "the program does not have the window on the screen";
        ASSERT_TRUE(xdesk::SyncWithManager()) << "the window manager does not answer";
        ASSERT_TRUE(xdesk::Minimise(native));
        ASSERT_TRUE(WaitUntil([&] { return xdesk::WmState(native) == xdesk::kIconic && window->IsIconic(); }))
            << "the window was not minimised";
        EXPECT_TRUE(WaitUntil([&] { return !tab->IsWindowVisible() && !xdesk::Viewable(xdesk::NativeOf(tab)); }))
            << "the expand tab stays on the screen";
        for (int look = 0; look < 5; ++look) {
            tab->SendMessage(WM_TIMER, CDlgEmptyQuoteBtn::FOLLOW_TIMER, 0);
            Settle();
        }
        EXPECT_FALSE(tab->IsWindowVisible()) << "the expand tab came back while its window is minimised";
        EXPECT_TRUE(Shown(other)) << "the other window's expand tab left the screen";
    }

    CPageQuote* page = nullptr;
    QRect work;
};

TEST_F(DetachedWorkspaceScenario, LetGoAnywhereByHandItEndsInsideTheWorkAreaWithItsStripAndExpandTab)
{
    const QPoint middle = work.center();
    struct Release {
        const char* where;
        CPoint at;
    };
    const Release releases[] = {
        {"mid-screen", CPoint(700, 400)},
        {"at the left edge", CPoint(work.left() + 2, middle.y())},
        {"at the right edge", CPoint(work.right() - 2, middle.y())},
        {"at the top edge", CPoint(middle.x(), work.top() + 2)},
        {"at the bottom edge", CPoint(middle.x(), work.bottom() - 2)},
    };
    for (const Release& release : releases) {
        SCOPED_TRACE(std::string("let go ") + release.where);
        AddWorkspace();
        CDlgFloatFrame* frame = TearOffLastTab(release.at);
        ASSERT_NE(frame, nullptr);
        const CRect placed = OnServer(frame);
        const CRect strip = ScreenRect(&frame->m_page.m_tabBar);
        EXPECT_TRUE(Inside(placed, work)) << "the frame lies at " << Text(placed) << ", out of the work area "
                                          << Text(work);
        EXPECT_TRUE(Inside(strip, work)) << "its tab strip lies at " << Text(strip);

        // The side list's expand tab shows above the frame, inside the work
        // area, and a click on it through the X server brings the list back.
        CWndChartContainer* workspace = Workspace(frame->m_page, 0);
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
        Screenshot(std::string("DetachedWorkspaceScenario.") + release.where);
        if (onTop) {
            const CPoint centre = OnServer(&expand).CenterPoint();
            ASSERT_TRUE(xdesk::ClickAt(centre.x, centre.y));
            EXPECT_TRUE(WaitUntil([&] { return !workspace->SideList.Collapsed; }, 10000))
                << "a click on the expand tab did not bring the side list back";
        }
        CloseFrames();
    }
}

TEST_F(DetachedWorkspaceScenario, AFrameDraggedBackOntoTheMainStripLeavesTheMarkedWorkspaceShown)
{
    AddWorkspace();
    CDlgFloatFrame* frame = TearOffLastTab(CPoint(700, 400));
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(page->m_workspaces.size(), 1u);
    ASSERT_EQ(page->GetCurrentIndex(), 0);

    // The frame's strip held where no tab or button is, and carried onto
    // the main window's strip.
    const CPoint grip = Grip(*frame);
    LayOut(page->m_tabBar);
    const CPoint onMainStrip =
        ScreenPoint(&page->m_tabBar, CPoint(page->m_tabBar.m_rcAdd.right + 200, 12));
    ASSERT_TRUE(handdrag::Drag(grip, {CPoint(grip.x, grip.y - 40), onMainStrip}));
    ASSERT_TRUE(WaitUntil([&] { return FloatFrameSet().empty() && page->m_workspaces.size() == 2; }))
        << "the frame's workspace did not come back to the main page";

    // The strip still marks 工作区1; the page shows it, and the workspace
    // that came back waits behind its unmarked tab.
    EXPECT_EQ(page->GetCurrentIndex(), 0);
    EXPECT_EQ(page->WorkspaceName(1), CString("工作区2"));
    CWndChartContainer* marked = Workspace(*page, 0);
    CWndChartContainer* back = Workspace(*page, 1);
    ASSERT_TRUE(marked && back);
    EXPECT_TRUE(WaitUntil([&] { return marked->IsWindowVisible() && !back->IsWindowVisible(); }, 10000))
        << "the page shows " << (back->IsWindowVisible() ? "the workspace that came back" : "no workspace")
        << " while its strip marks the first";
    Screenshot("DetachedWorkspaceScenario.DockedBack");
}

TEST_F(DetachedWorkspaceScenario, TheMainWindowsExpandTabNeverShowsAboveAFloatingFrame)
{
    // The main page shows 工作区2, its side list collapsed: its expand tab
    // stands on the main window's left edge. A third workspace torn off is
    // let go over that edge; the main page's tab shows again as the page
    // goes back to 工作区2.
    AddWorkspace();
    AddWorkspace();
    CDlgFloatFrame* frame = TearOffLastTab(CPoint(work.left() + 2, work.center().y()));
    ASSERT_NE(frame, nullptr);
    CWndChartContainer* shown = Workspace(*page, 1);
    ASSERT_NE(shown, nullptr);
    ASSERT_TRUE(shown->SideList.Collapsed);
    CDlgEmptyQuoteBtn& mainTab = shown->EmptyButton;
    ASSERT_TRUE(WaitUntil([&] { return mainTab.IsWindowVisible() && xdesk::Viewable(xdesk::NativeOf(&mainTab)); }))
        << "the main window's expand tab does not show";
    const xdesk::XWindow mainNative = xdesk::NativeOf(&mainTab);
    const CRect mainPlace = OnServer(&mainTab);
    ASSERT_TRUE(OnServer(frame).PtInRect(mainPlace.CenterPoint()))
        << "the frame at " << Text(OnServer(frame)) << " does not cover the main window's expand tab at "
        << Text(mainPlace);

    // The frame's own expand tab shows above it; the main window's lies
    // below the frame.
    CWndChartContainer* frameWorkspace = Workspace(frame->m_page, 0);
    ASSERT_NE(frameWorkspace, nullptr);
    CDlgEmptyQuoteBtn& frameTab = frameWorkspace->EmptyButton;
    ASSERT_TRUE(WaitUntil([&] {
        return frameTab.IsWindowVisible() && xdesk::IsAbove(xdesk::NativeOf(&frameTab), xdesk::NativeOf(frame)) &&
               Inside(OnServer(&frameTab), work) && OnServer(frame).PtInRect(OnServer(&frameTab).TopLeft());
    })) << "the frame's own expand tab does not show above it, on its edge: it is at " << Text(OnServer(&frameTab));
    const CRect frameTabPlace = OnServer(&frameTab);
    ASSERT_FALSE(frameTabPlace.PtInRect(mainPlace.CenterPoint()));
    EXPECT_TRUE(WaitUntil([&] { return xdesk::IsAbove(xdesk::NativeOf(frame), mainNative); }, 10000))
        << "the main window's expand tab shows above the floating frame";
    // The tear-off may show the main window's tab before the frame maps, or
    // after it, as the machine's load has it: the page leaves 工作区2 and
    // comes back while the frame lies over its edge, so that the tab shows
    // again once the frame is up. Its place is the window manager's answer.
    // The tab is gone once the window manager has let it go (its list of
    // windows, read on the server, no longer holds it), so that an old
    // order of that list answers nothing after it shows again.
    const auto managed = [&] {
        const std::vector<xdesk::XWindow> order = xdesk::Stacking();
        return std::find(order.begin(), order.end(), mainNative) != order.end();
    };
    page->OnTabSelect(0);
    ASSERT_TRUE(WaitUntil([&] { return !xdesk::Viewable(mainNative) && !managed(); }))
        << "the main window's tab stays shown";
    page->OnTabSelect(1);
    EXPECT_TRUE(WaitUntil([&] {
        return xdesk::Viewable(mainNative) && xdesk::WmState(mainNative) == xdesk::kNormal &&
               xdesk::IsAbove(xdesk::NativeOf(frame), mainNative);
    }, 10000)) << "the main window's expand tab, shown again, lies above the floating frame";
    Screenshot("DetachedWorkspaceScenario.MainExpandTabUnderFrame");

    // A click where the main window's tab lies reaches the frame, not the
    // main window's side list. (The click on the frame's own tab after it
    // shows that the first one was handled: the server keeps their order.)
    ASSERT_TRUE(xdesk::ClickAt(mainPlace.CenterPoint().x, mainPlace.CenterPoint().y));
    ASSERT_TRUE(xdesk::ClickAt(frameTabPlace.CenterPoint().x, frameTabPlace.CenterPoint().y))
        << "the click at the frame's expand tab, at " << Text(frameTabPlace) << ", could not be sent";
    ASSERT_TRUE(WaitUntil([&] { return !frameWorkspace->SideList.Collapsed; }))
        << "a click on the frame's own expand tab did not bring its side list back";
    EXPECT_TRUE(shown->SideList.Collapsed) << "a click on the frame expanded the main window's side list";
}

TEST_F(DetachedWorkspaceScenario, AFloatingFramesMinimiseMarkHidesThatFrameOnly)
{
    AddWorkspace();
    CDlgFloatFrame* frame = TearOffLastTab(CPoint(700, 400));
    ASSERT_NE(frame, nullptr);
    ASSERT_NO_FATAL_FAILURE(CarryFrame(frame, CPoint(work.left() + 100, work.top() + 130)));
    const xdesk::XWindow frameNative = xdesk::NativeOf(frame);
    const xdesk::XWindow mainNative = xdesk::NativeOf(MainFrame());
    ASSERT_EQ(xdesk::WmState(mainNative), xdesk::kNormal);
    // The frame the hand carried is active once the window manager has
    // answered every activation asked for it: one answered after the
    // minimise would bring the frame back up.
    ASSERT_TRUE(WaitUntil([&] { return xdesk::ActiveWindow() == frameNative; })) << "the carried frame is not active";
    ASSERT_TRUE(xdesk::SyncWithManager()) << "the window manager does not answer";

    CMultiSelWndTabBar& strip = frame->m_page.m_tabBar;
    LayOut(strip);
    const CPoint mark = ScreenPoint(&strip, strip.m_rcMin.CenterPoint());
    ASSERT_TRUE(xdesk::ClickAt(mark.x, mark.y));
    ASSERT_TRUE(WaitUntil([&] { return xdesk::WmState(frameNative) == xdesk::kIconic && frame->IsIconic(); }))
        << "the frame was not minimised";
    EXPECT_EQ(xdesk::WmState(mainNative), xdesk::kNormal) << "the main window went with the frame";
    EXPECT_TRUE(xdesk::Viewable(mainNative)) << "the main window left the screen";
    EXPECT_NE(xdesk::TransientFor(frameNative), mainNative) << "the frame is transient for the main window";
    CWndChartContainer* workspace = Workspace(frame->m_page, 0);
    ASSERT_NE(workspace, nullptr);
    EXPECT_TRUE(WaitUntil([&] {
        return !workspace->EmptyButton.IsWindowVisible() && !xdesk::Viewable(xdesk::NativeOf(&workspace->EmptyButton));
    })) << "the frame's expand tab stays on the screen";
    Screenshot("DetachedWorkspaceScenario.FrameMinimised");
}

// Two workspaces torn off and let go low on the screen, where the frames
// would reach below the work area: each frame's strip stays under the hand
// that let it go, inside the work area, and the two strips do not meet.
TEST_F(DetachedWorkspaceScenario, FramesLetGoLowKeepTheirStripsWhereTheHandLeftThem)
{
    const CPoint releases[] = {CPoint(560, work.top() + work.height() / 2),
                               CPoint(760, work.top() + work.height() / 2 + 90)};
    CRect strips[2];
    for (int i = 0; i < 2; ++i) {
        AddWorkspace();
        CDlgFloatFrame* frame = TearOffLastTab(releases[i]);
        ASSERT_NE(frame, nullptr);
        strips[i] = ScreenRect(&frame->m_page.m_tabBar);
        EXPECT_TRUE(Inside(OnServer(frame), work)) << "the frame lies at " << Text(OnServer(frame));
        EXPECT_TRUE(strips[i].top <= releases[i].y && releases[i].y < strips[i].bottom)
            << "let go at " << releases[i].y << ", the frame's strip lies at " << Text(strips[i]);
    }
    CRect common;
    EXPECT_FALSE(common.IntersectRect(&strips[0], &strips[1]))
        << "the strips lie at " << Text(strips[0]) << " and " << Text(strips[1]);
    Screenshot("DetachedWorkspaceScenario.TwoFramesLetGoLow");
}

// Two frames lie one exactly on the other (as a stored layout may put them),
// both above the main window, so that under the upper one's strip the
// program's topmost other window is the lower frame: a click on the upper
// one's strip, and a carry of it by a few steps, merge nothing into the
// frame whose strip lies hidden under it.
TEST_F(DetachedWorkspaceScenario, AFrameCarriedOffAnotherItHidMergesNothingIntoIt)
{
    AddWorkspace();
    CDlgFloatFrame* lower = TearOffLastTab(CPoint(560, 360));
    ASSERT_NE(lower, nullptr);
    AddWorkspace();
    CDlgFloatFrame* upper = TearOffLastTab(CPoint(760, 640));
    ASSERT_NE(upper, nullptr);
    ASSERT_EQ(FloatFrameSet().size(), 2u);
    upper->MoveWindow(ScreenRect(lower));
    // The click on the main strip's add button brought the main window over
    // the lower frame; the user brings the lower frame up, then the upper.
    const xdesk::XWindow main = xdesk::NativeOf(MainFrame());
    const xdesk::XWindow lowerNative = xdesk::NativeOf(lower), upperNative = xdesk::NativeOf(upper);
    ASSERT_TRUE(xdesk::Activate(lowerNative));
    ASSERT_TRUE(WaitUntil([&] { return xdesk::IsAbove(lowerNative, main); })) << "the lower frame did not come up";
    ASSERT_TRUE(xdesk::Activate(upperNative));
    ASSERT_TRUE(WaitUntil([&] {
        return OnServer(upper) == OnServer(lower) && xdesk::IsAbove(upperNative, lowerNative) &&
               xdesk::IsAbove(lowerNative, main) && xdesk::ActiveWindow() == upperNative;
    })) << "the frame at " << Text(OnServer(upper)) << " does not lie on the one at " << Text(OnServer(lower))
        << ", both above the main window";

    // The frame is read only while it is there: a merge closes it.
    const CPoint grip = Grip(*upper);
    const CPoint from = OnServer(upper).TopLeft();
    // The carry starts away from the click, which it would otherwise make
    // a double click.
    ASSERT_TRUE(xdesk::ClickAt(grip.x + 60, grip.y));
    ASSERT_TRUE(handdrag::Drag(grip, {CPoint(grip.x - 40, grip.y + 20)}));
    ASSERT_TRUE(WaitUntil([&] {
        if (!FloatFrameSet().count(upper))
            return true;
        const CPoint at = OnServer(upper).TopLeft();
        return ::GetCapture() != upper->m_page.m_tabBar.m_hWnd && from.x - at.x >= 20 && at.y - from.y >= 10;
    })) << "the carry did not end: the frame from " << from.x << "," << from.y << " is at "
        << Text(OnServer(upper)) << " on the server, " << Text(ScreenRect(upper)) << " for the program";
    ASSERT_EQ(FloatFrameSet().size(), 2u) << "the frame carried merged into the one under it";
    EXPECT_EQ(lower->m_page.m_workspaces.size(), 1u);
    EXPECT_EQ(upper->m_page.m_workspaces.size(), 1u);
    Screenshot("DetachedWorkspaceScenario.CarriedOffAnother");
}

// The main window restored and carried by its strip until the pointer lies
// over a floating frame's strip: let go there, it keeps its page, and the
// frame its own; the main window is not a frame that merges.
TEST_F(DetachedWorkspaceScenario, TheMainWindowCarriedOntoAFramesStripKeepsItsPage)
{
    AddWorkspace();
    CDlgFloatFrame* frame = TearOffLastTab(CPoint(760, 500));
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(page->m_workspaces.size(), 1u);
    CWnd* main = MainFrame();
    CMultiSelWndTabBar& mainStrip = page->m_tabBar;
    LayOut(mainStrip);
    const CPoint restore = ScreenPoint(&mainStrip, mainStrip.m_rcMax.CenterPoint());
    ASSERT_TRUE(xdesk::ClickAt(restore.x, restore.y));
    ASSERT_TRUE(WaitUntil([&] { return !main->IsZoomed() && OnServer(main) == ScreenRect(main); }))
        << "the main window was not restored";

    LayOut(mainStrip);
    const CPoint grip = ScreenPoint(&mainStrip, CPoint((mainStrip.m_rcAdd.right + mainStrip.m_rcMin.left) / 2, 12));
    const CPoint onFrameStrip = Grip(*frame);
    ASSERT_TRUE(handdrag::Drag(grip, {CPoint(grip.x, grip.y + 40), onFrameStrip}));
    ASSERT_TRUE(WaitUntil([&] { return ::GetCapture() != mainStrip.m_hWnd; }));
    EXPECT_EQ(page->m_workspaces.size(), 1u) << "the main page's workspaces left it";
    EXPECT_EQ(FloatFrameSet().size(), 1u);
    EXPECT_EQ(frame->m_page.m_workspaces.size(), 1u);
    CWndChartContainer* shown = Workspace(*page, 0);
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->IsWindowVisible()) << "the main page shows no workspace";
    Screenshot("DetachedWorkspaceScenario.MainCarriedOntoAFrame");
}

// The main window carried by its strip and let go low, restored or pulled
// down from maximised (which restores it to the size that gesture gives: the
// desktop less 200 px across and 100 px down): it keeps its size and lies
// inside the work area, moved up as far as it must. One taller than the work
// area (kept from a larger screen) lies inside it from its top.
TEST_F(DetachedWorkspaceScenario, TheMainWindowCarriedByItsStripKeepsItsSizeInsideTheWorkArea)
{
    CMainFrame* main = MainFrame();
    CMultiSelWndTabBar& strip = page->m_tabBar;
    const CSize desktop(GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN));
    struct Road {
        const char* name;
        CRect placed;  // restored there; empty: maximised
        int letGoY;    // where the hand lets the strip go
        CSize size;    // the size the window ends with
    };
    const Road roads[] = {
        {"maximised, pulled down", CRect(), work.bottom() - 60, CSize(desktop.cx - 200, desktop.cy - 100)},
        {"restored, let go low", CRect(200, work.top() + 50, 1400, work.top() + 750), work.top() + 650,
         CSize(1200, 700)},
        {"taller than the work area", CRect(200, work.top(), 1400, work.top() + work.height() + 150),
         work.top() + 200, CSize(1200, work.height())},
    };
    const auto clickMaximiseMark = [&] {
        LayOut(strip);
        const CPoint mark = ScreenPoint(&strip, strip.m_rcMax.CenterPoint());
        return xdesk::ClickAt(mark.x, mark.y);
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        const bool maximised = road.placed.IsRectEmpty();
        if ((main->IsZoomed() != FALSE) != maximised)
            ASSERT_TRUE(clickMaximiseMark());
        ASSERT_TRUE(WaitUntil([&] { return (main->IsZoomed() != FALSE) == maximised; }))
            << "the maximise mark did not act";
        if (!maximised)
            main->MoveWindow(road.placed);
        ASSERT_TRUE(WaitUntil([&] {
            return OnServer(main) == ScreenRect(main) && (maximised || ScreenRect(main) == road.placed);
        })) << "the main window lies at " << Text(OnServer(main));

        LayOut(strip);
        const CPoint grip = ScreenPoint(&strip, CPoint((strip.m_rcAdd.right + strip.m_rcMin.left) / 2, 12));
        ASSERT_TRUE(handdrag::Drag(grip, {CPoint(grip.x, grip.y + 40), CPoint(grip.x, road.letGoY)}));
        const auto agree = [&] {
            return ::GetCapture() != strip.m_hWnd && !main->IsZoomed() && OnServer(main) == ScreenRect(main);
        };
        ASSERT_TRUE(WaitUntil(agree) && xdesk::SyncWithManager() && WaitUntil(agree))
            << "the carry did not end: the main window is at " << Text(OnServer(main)) << " on the server, "
            << Text(ScreenRect(main)) << " for the program";
        const CRect placed = OnServer(main);
        EXPECT_EQ(placed.Size(), road.size) << "the main window lies at " << Text(placed);
        EXPECT_TRUE(Inside(placed, work)) << "the main window lies at " << Text(placed) << ", out of the work area "
                                          << Text(work);
        EXPECT_TRUE(Inside(ScreenRect(&strip), work)) << "its strip lies at " << Text(ScreenRect(&strip));
    }
    Screenshot("DetachedWorkspaceScenario.MainCarriedLow");
}

// A panel comes up along the bottom of the screen and the work area gets
// lower, as when the screen gets smaller: a floating frame that lay low
// comes back inside the new work area with its strip and its marks, and one
// minimised by the window manager lies inside it when brought back.
TEST_F(DetachedWorkspaceScenario, FramesComeBackInsideAWorkAreaThatGotSmaller)
{
    AddWorkspace();
    AddWorkspace();
    CDlgFloatFrame* shown = TearOffLastTab(CPoint(700, 400));
    ASSERT_NE(shown, nullptr);
    CDlgFloatFrame* down = TearOffLastTab(CPoint(500, 300));
    ASSERT_NE(down, nullptr);
    const CRect low(500, work.bottom() - 500, 1500, work.bottom() - 20);
    const CRect lowLeft(100, work.bottom() - 420, 900, work.bottom() - 20);
    shown->MoveWindow(low);
    down->MoveWindow(lowLeft);
    ASSERT_TRUE(WaitUntil([&] { return OnServer(shown) == low && OnServer(down) == lowLeft; }))
        << "the frames lie at " << Text(OnServer(shown)) << " and " << Text(OnServer(down));
    const xdesk::XWindow downNative = xdesk::NativeOf(down);
    ASSERT_TRUE(xdesk::Minimise(downNative));
    ASSERT_TRUE(WaitUntil([&] { return xdesk::WmState(downNative) == xdesk::kIconic && down->IsIconic(); }))
        << "the frame was not minimised";

    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect before = work;
    const int panelHeight = 300;
    {
        xdesk::BottomPanel panel(panelHeight);
        ASSERT_TRUE(WaitUntil([&] { return screen->availableGeometry().height() == before.height() - panelHeight; }))
            << "the panel left the work area at " << Text(screen->availableGeometry());
        const QRect smaller = screen->availableGeometry();
        CMultiSelWndTabBar& strip = shown->m_page.m_tabBar;
        const auto marksInside = [&] {
            LayOut(strip);
            const CRect marks(ScreenPoint(&strip, strip.m_rcMin.TopLeft()),
                              ScreenPoint(&strip, strip.m_rcClose.BottomRight()));
            return Inside(marks, smaller);
        };
        EXPECT_TRUE(WaitUntil([&] {
            return Inside(OnServer(shown), smaller) && OnServer(shown) == ScreenRect(shown) && marksInside();
        })) << "the frame lies at " << Text(OnServer(shown)) << ", out of the work area " << Text(smaller);
        EXPECT_EQ(OnServer(shown).Size(), low.Size()) << "the frame that fits changed its size";

        ASSERT_TRUE(xdesk::Activate(downNative));
        EXPECT_TRUE(WaitUntil([&] {
            return xdesk::WmState(downNative) == xdesk::kNormal && !down->IsIconic() &&
                   Inside(OnServer(down), smaller) && OnServer(down) == ScreenRect(down);
        })) << "brought back, the frame is " << State(downNative) << " at " << Text(OnServer(down))
            << ", the work area " << Text(smaller);
        Screenshot("DetachedWorkspaceScenario.FramesInsideASmallerWorkArea");
    }
    // The next test finds the screen as it was.
    ASSERT_TRUE(WaitUntil([&] { return screen->availableGeometry() == before; }))
        << "the work area is " << Text(screen->availableGeometry()) << " after the panel went";
}

// A window minimised by the window manager, the floating frame or the main
// window, takes its expand tab off the screen, and the other keeps its own.
TEST_F(DetachedWorkspaceScenario, AFrameMinimisedByTheWindowManagerTakesItsExpandTabAlong)
{
    TwoTabs tabs;
    ASSERT_NO_FATAL_FAILURE(TearOffBesideTheMainTab(&tabs));
    MinimiseByTheManager(tabs.frame, tabs.frameTab, tabs.mainTab);
    Screenshot("DetachedWorkspaceScenario.FrameMinimisedByTheManager");
}

// Minimised by the window manager and brought back from outside, as a task
// bar asks the window manager or a pager maps the window: the frame stays
// up, its expand tab on its edge above it, also once the window manager has
// handled all that the tab's showing and a few more of its looks at its
// window asked of it.
TEST_F(DetachedWorkspaceScenario, AFrameBroughtBackFromOutsideStaysUpWithItsExpandTab)
{
    struct Road {
        const char* name;
        bool (*bringBack)(xdesk::XWindow);
    };
    const Road roads[] = {{"activated as a task bar does", xdesk::Activate},
                          {"mapped by another client", xdesk::MapFromOutside}};
    TwoTabs tabs;
    ASSERT_NO_FATAL_FAILURE(TearOffBesideTheMainTab(&tabs));
    const xdesk::XWindow native = xdesk::NativeOf(tabs.frame);
    const auto up = [&] {
        return xdesk::WmState(native) == xdesk::kNormal && xdesk::Viewable(native) && !tabs.frame->IsIconic() &&
               Shown(tabs.frameTab) && xdesk::IsAbove(xdesk::NativeOf(tabs.frameTab), native);
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        ASSERT_NO_FATAL_FAILURE(MinimiseByTheManager(tabs.frame, tabs.frameTab, tabs.mainTab));
        ASSERT_TRUE(road.bringBack(native));
        ASSERT_TRUE(WaitUntil(up)) << "brought back, the frame is " << State(native) << ", its expand tab "
                                   << (Shown(tabs.frameTab) ? "shown" : "hidden");
        for (int look = 0; look < 5; ++look) {
            tabs.frameTab->SendMessage(WM_TIMER, CDlgEmptyQuoteBtn::FOLLOW_TIMER, 0);
            Settle();
        }
        ASSERT_TRUE(xdesk::SyncWithManager()) << "the window manager does not answer";
        Settle();
        EXPECT_TRUE(up()) << "the frame brought back went " << State(native) << ", its expand tab "
                          << (Shown(tabs.frameTab) ? "shown" : "hidden");
        EXPECT_TRUE(Shown(tabs.mainTab)) << "the main window's expand tab left the screen";
    }
    Screenshot("DetachedWorkspaceScenario.FrameBackFromOutside");
}

// The main window minimised, by its strip's mark or by the window manager,
// and brought back from the task bar, a floating frame beside it: while it
// is down no expand tab of its own shows and the frame stays up with its
// own; back, every window and tab lies where it lay, each tab above its own
// window and going with it among the others.
TEST_F(DetachedWorkspaceScenario, TheMainWindowMinimisedAndBroughtBackLeavesEveryFrameAndTabAsItLay)
{
    TwoTabs tabs;
    ASSERT_NO_FATAL_FAILURE(TearOffBesideTheMainTab(&tabs));
    CWnd* main = MainFrame();
    const xdesk::XWindow mainNative = xdesk::NativeOf(main);
    const xdesk::XWindow frameNative = xdesk::NativeOf(tabs.frame);
    const auto byMark = [&] {
        LayOut(page->m_tabBar);
        const CPoint mark = ScreenPoint(&page->m_tabBar, page->m_tabBar.m_rcMin.CenterPoint());
        return xdesk::ClickAt(mark.x, mark.y);
    };
    const auto byManager = [&] { return xdesk::Minimise(mainNative); };
    struct Road {
        const char* name;
        std::function<bool()> minimise;
    };
    const Road roads[] = {{"minimised by its strip's mark", byMark}, {"minimised by the window manager", byManager}};
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        ASSERT_TRUE(WaitUntil([&] { return Shown(tabs.mainTab) && Shown(tabs.frameTab); }))
            << "the expand tabs do not both show";
        const CRect places[] = {OnServer(main), OnServer(tabs.mainTab), OnServer(tabs.frame),
                                OnServer(tabs.frameTab)};

        ASSERT_TRUE(road.minimise());
        ASSERT_TRUE(WaitUntil([&] { return xdesk::WmState(mainNative) == xdesk::kIconic && main->IsIconic(); }))
            << "the main window was not minimised";
        EXPECT_TRUE(WaitUntil([&] { return !tabs.mainTab->IsWindowVisible() && !xdesk::Viewable(xdesk::NativeOf(tabs.mainTab)); }))
            << "the main window's expand tab stays on the screen";
        for (int look = 0; look < 5; ++look) {
            tabs.mainTab->SendMessage(WM_TIMER, CDlgEmptyQuoteBtn::FOLLOW_TIMER, 0);
            tabs.frameTab->SendMessage(WM_TIMER, CDlgEmptyQuoteBtn::FOLLOW_TIMER, 0);
            Settle();
        }
        ASSERT_TRUE(xdesk::SyncWithManager()) << "the window manager does not answer";
        EXPECT_FALSE(tabs.mainTab->IsWindowVisible() || xdesk::Viewable(xdesk::NativeOf(tabs.mainTab)))
            << "the main window's expand tab came back while the window is minimised";
        EXPECT_EQ(xdesk::WmState(frameNative), xdesk::kNormal) << "the frame went with the main window";
        EXPECT_TRUE(Shown(tabs.frameTab) && xdesk::IsAbove(xdesk::NativeOf(tabs.frameTab), frameNative))
            << "the frame's expand tab left it";

        ASSERT_TRUE(xdesk::Activate(mainNative));
        ASSERT_TRUE(WaitUntil([&] {
            return xdesk::WmState(mainNative) == xdesk::kNormal && !main->IsIconic() && Shown(tabs.mainTab) &&
                   xdesk::IsAbove(xdesk::NativeOf(tabs.mainTab), mainNative);
        })) << "brought back, the main window is " << State(mainNative) << ", its expand tab "
            << (Shown(tabs.mainTab) ? "shown" : "hidden");
        ASSERT_TRUE(xdesk::SyncWithManager()) << "the window manager does not answer";
        Settle();
        EXPECT_EQ(xdesk::WmState(mainNative), xdesk::kNormal) << "the main window went down again";
        EXPECT_EQ(xdesk::WmState(frameNative), xdesk::kNormal);
        const CRect now[] = {OnServer(main), OnServer(tabs.mainTab), OnServer(tabs.frame), OnServer(tabs.frameTab)};
        const char* names[] = {"the main window", "its expand tab", "the frame", "the frame's expand tab"};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(now[i], places[i]) << names[i] << " lay at " << Text(places[i]) << ", lies at " << Text(now[i]);
        const xdesk::XWindow mainTab = xdesk::NativeOf(tabs.mainTab), frameTab = xdesk::NativeOf(tabs.frameTab);
        EXPECT_TRUE(Shown(tabs.mainTab) && xdesk::IsAbove(mainTab, mainNative));
        EXPECT_TRUE(Shown(tabs.frameTab) && xdesk::IsAbove(frameTab, frameNative));
        EXPECT_EQ(xdesk::IsAbove(mainTab, frameNative), xdesk::IsAbove(mainNative, frameNative))
            << "the main window's expand tab does not go with it over the frame";
        EXPECT_EQ(xdesk::IsAbove(frameTab, mainNative), xdesk::IsAbove(frameNative, mainNative))
            << "the frame's expand tab does not go with it over the main window";
    }
    Screenshot("DetachedWorkspaceScenario.MainBackFromTheTaskBar");
}

// The service ends the session (logged in elsewhere) while a floating frame
// lies minimised by the window manager: no expand tab is on the screen as
// the message shows nor after the program ended, and a click where the
// frame's tab lay acts on nothing of the hidden frame.
TEST_F(DetachedWorkspaceScenario, AForcedLogoutWithAFrameMinimisedByTheManagerLeavesNoExpandTab)
{
    TwoTabs tabs;
    ASSERT_NO_FATAL_FAILURE(TearOffBesideTheMainTab(&tabs));
    auto* frameWorkspace = dynamic_cast<CWndChartContainer*>(tabs.frame->m_page.m_workspaces[0].second);
    ASSERT_NE(frameWorkspace, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return Shown(tabs.frameTab); }));
    const CPoint frameTabAt = OnServer(tabs.frameTab).CenterPoint();
    ASSERT_NO_FATAL_FAILURE(MinimiseByTheManager(tabs.frame, tabs.frameTab, tabs.mainTab));
    const xdesk::XWindow frameNative = xdesk::NativeOf(tabs.frame);
    const auto tabsOnScreen = [&] {
        std::string shown;
        for (CDlgEmptyQuoteBtn* tab : CDlgEmptyQuoteBtn::All())
            if (tab->GetSafeHwnd() && (tab->IsWindowVisible() || xdesk::Viewable(xdesk::NativeOf(tab))))
                shown += std::string(shown.empty() ? "" : ", ") + (tab == tabs.frameTab  ? "the frame's"
                                                                   : tab == tabs.mainTab ? "the main window's"
                                                                                         : "another");
        return shown;
    };

    // The watch asks the service a minute after the program started: the
    // minute passes on the program's tick clock at once.
    TickShift tickClock;
    Control("/_wqsim/fault?session.elsewhere=1");
    tickClock.Advance(CConnectionWatch::kSessionCheckInterval);
    CString text;
    std::string atMessage = "no message";
    int frameStateAtMessage = xdesk::kNoState;
    const auto boxReady = [] {
        CMyMessageBox* box = uitest::FindVisible<CMyMessageBox>();
        return box && !box->m_buttons.empty() && !box->m_buttons.front().rect.IsRectEmpty() &&
               xdesk::Viewable(xdesk::NativeOf(box)) && OnServer(box) == ScreenRect(box);
    };
    RunWhenShown(boxReady, [&] {
        CMyMessageBox* box = FindVisible<CMyMessageBox>();
        text = box->m_strText;
        for (CDlgEmptyQuoteBtn* tab : {tabs.frameTab, tabs.mainTab}) {
            tab->SendMessage(WM_TIMER, CDlgEmptyQuoteBtn::FOLLOW_TIMER, 0);
            Settle();
        }
        EXPECT_TRUE(xdesk::SyncWithManager()) << "the window manager does not answer";
        atMessage = tabsOnScreen();
        frameStateAtMessage = xdesk::WmState(frameNative);
        // Both clicks go through the X server: the one that answers the box
        // is handled after the one where the frame's tab lay.
        EXPECT_TRUE(xdesk::ClickAt(frameTabAt.x, frameTabAt.y));
        const CPoint ok = ScreenPoint(box, box->m_buttons.front().rect.CenterPoint());
        EXPECT_TRUE(xdesk::ClickAt(ok.x, ok.y));
    }, "forced logout message", 120000);
    ASSERT_TRUE(WaitUntil([&] { return ExitCount() > 0; }, 120000)) << "the program was not ended";
    EXPECT_EQ(text, "您的账号已在其他地方登录，您将被迫下线");
    EXPECT_EQ(atMessage, "") << "expand tabs on the screen as the message shows";
    EXPECT_EQ(frameStateAtMessage, xdesk::kIconic) << "the minimised frame came back up";
    ASSERT_TRUE(xdesk::SyncWithManager()) << "the window manager does not answer";
    Settle();
    EXPECT_EQ(tabsOnScreen(), "") << "expand tabs on the screen as the program ends";
    EXPECT_TRUE(frameWorkspace->SideList.Collapsed) << "the click where the tab lay expanded the hidden frame's list";

    // The program ends as main() does: no window of it is left on the
    // screen, minimised or not.
    EndAsMainDoes();
    int left = 0;
    const bool gone = ::WaitUntil([&] {
        left = 0;
        for (const xdesk::XWindow window : xdesk::Stacking())
            left += xdesk::Pid(window) == static_cast<std::uint32_t>(::getpid());
        return left == 0;
    }, kWaitMs);
    EXPECT_TRUE(gone) << left << " windows of the program outlived it, managed by the window manager";
}

// The boss key, twice, while a floating frame lies minimised by the window
// manager: the frame comes back still minimised with its tab off the
// screen, the main window with its own; brought back from the task bar, the
// frame stays up with its tab on it.
TEST_F(DetachedWorkspaceScenario, TheBossKeyKeepsAFrameMinimisedByTheManagerDownWithItsTab)
{
    TwoTabs tabs;
    ASSERT_NO_FATAL_FAILURE(TearOffBesideTheMainTab(&tabs));
    ASSERT_NO_FATAL_FAILURE(MinimiseByTheManager(tabs.frame, tabs.frameTab, tabs.mainTab));
    CWnd* main = MainFrame();
    const xdesk::XWindow mainNative = xdesk::NativeOf(main);
    const xdesk::XWindow frameNative = xdesk::NativeOf(tabs.frame);

    main->PostMessage(WM_HOTKEY, kBossKeyId, 0);
    ASSERT_TRUE(WaitUntil([&] {
        return !xdesk::Viewable(mainNative) && !tabs.mainTab->IsWindowVisible() && !tabs.frame->IsWindowVisible();
    })) << "the boss key left windows on the screen";
    main->PostMessage(WM_HOTKEY, kBossKeyId, 0);
    ASSERT_TRUE(WaitUntil([&] {
        return xdesk::Viewable(mainNative) && Shown(tabs.mainTab) && xdesk::IsAbove(xdesk::NativeOf(tabs.mainTab), mainNative) &&
               tabs.frame->IsWindowVisible() && xdesk::WmState(frameNative) != xdesk::kNoState;
    })) << "the boss key did not bring the windows back";
    for (int look = 0; look < 5; ++look) {
        tabs.frameTab->SendMessage(WM_TIMER, CDlgEmptyQuoteBtn::FOLLOW_TIMER, 0);
        Settle();
    }
    ASSERT_TRUE(xdesk::SyncWithManager()) << "the window manager does not answer";
    Settle();
    EXPECT_EQ(State(frameNative), "minimised") << "the frame minimised before the boss key came back up";
    EXPECT_FALSE(tabs.frameTab->IsWindowVisible() || xdesk::Viewable(xdesk::NativeOf(tabs.frameTab)))
        << "the minimised frame's expand tab is on the screen";

    ASSERT_TRUE(xdesk::Activate(frameNative));
    ASSERT_TRUE(WaitUntil([&] {
        return xdesk::WmState(frameNative) == xdesk::kNormal && Shown(tabs.frameTab) &&
               xdesk::IsAbove(xdesk::NativeOf(tabs.frameTab), frameNative);
    })) << "brought back, the frame is " << State(frameNative) << ", its expand tab "
        << (Shown(tabs.frameTab) ? "shown" : "hidden");
    ASSERT_TRUE(xdesk::SyncWithManager()) << "the window manager does not answer";
    EXPECT_EQ(State(frameNative), "normal") << "the frame brought back went down again";
    EXPECT_EQ(State(mainNative), "normal");
}

TEST_F(DetachedWorkspaceScenario, TheMainWindowMinimisedByTheWindowManagerTakesItsExpandTabAlong)
{
    TwoTabs tabs;
    ASSERT_NO_FATAL_FAILURE(TearOffBesideTheMainTab(&tabs));
    MinimiseByTheManager(MainFrame(), tabs.mainTab, tabs.frameTab);
    Screenshot("DetachedWorkspaceScenario.MainMinimisedByTheManager");
}

} // namespace
