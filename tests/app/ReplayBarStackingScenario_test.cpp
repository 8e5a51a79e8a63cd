// The market-replay bar among the windows on the desktop, under a window
// manager (scripts/xvfb-wm): it lies above the program's own windows, the
// main window, the trade panel's owner and a floating frame brought up, and
// below the program's dialogs; a window of another program that the user
// brings up covers it as it covers the rest of the program, and the program
// brought back brings the bar with it. The X server and its window manager
// say how the windows lie; the other program's window is a plain X window
// made on a connection of its own.
#include "tests/app/AppScenario.h"
#include "tests/app/HandDrag.h"

#include <cstring>
#include <set>

#include "replay/DlgTimeCenter.h"
#include "shell/ChildView.h"
#include "shell/DlgFloatFrame.h"
#include "shell/MainFrame.h"
#include "shell/PageQuote.h"
#include "widgets/MyMessageBox.h"

namespace {

class ReplayBarStackingScenario : public AppScenario {
protected:
    void SetUp() override
    {
        AppScenario::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        XDESK_SKIP_WITHOUT_WINDOW_MANAGER("the stacking is the window manager's");
        LoginAsDemo();
        main = xdesk::NativeOf(MainFrame());
        ClickSideEntry(CChildView::kReplay);
        ASSERT_TRUE(WaitUntil([] { return TimeCenterInstance && TimeCenterInstance->IsWindowVisible(); }));
        bar = xdesk::NativeOf(TimeCenterInstance);
        ASSERT_TRUE(WaitUntil([&] { return xdesk::Viewable(bar) && xdesk::IsAbove(bar, main); }))
            << "the bar does not show above the main window";
    }
    // Brought up as from a task bar; true once it is the active window.
    bool BringUp(xdesk::XWindow window)
    {
        return xdesk::Activate(window) && WaitUntil([&] { return xdesk::ActiveWindow() == window; });
    }
    // A new workspace of the quote page torn off by hand and let go in the
    // middle of the screen: the floating frame it became, settled.
    CDlgFloatFrame* TearOffAWorkspace()
    {
        CPageQuote* page = MainView().GetQuotePage();
        const std::set<CDlgFloatFrame*> before = FloatFrameSet();
        const size_t workspaces = page->m_workspaces.size();
        CRect client;
        page->m_tabBar.GetClientRect(&client);
        page->m_tabBar.LayoutRects(client);
        Click(&page->m_tabBar, page->m_tabBar.m_rcAdd.CenterPoint());
        if (!WaitUntil([&] { return page->m_workspaces.size() == workspaces + 1; }))
            return nullptr;
        page->m_tabBar.LayoutRects(client);
        CPoint tab = page->m_tabBar.m_tabRects.back().CenterPoint();
        page->m_tabBar.ClientToScreen(&tab);
        if (!handdrag::Drag(tab, {CPoint(tab.x + 2 * handdrag::kStepPx, tab.y), CPoint(700, 400)}) ||
            !WaitUntil([&] { return FloatFrameSet().size() == before.size() + 1; }))
            return nullptr;
        CDlgFloatFrame* frame = nullptr;
        for (CDlgFloatFrame* each : FloatFrameSet())
            if (!before.count(each))
                frame = each;
        const bool settled = WaitUntil([&] {
            return frame->IsWindowVisible() && ::GetCapture() != frame->m_page.m_tabBar.m_hWnd &&
                   xdesk::Viewable(xdesk::NativeOf(frame));
        });
        return settled ? frame : nullptr;
    }

    xdesk::XWindow main = 0;
    xdesk::XWindow bar = 0;
};

TEST_F(ReplayBarStackingScenario, AnotherProgramsWindowCoversTheBarAsItCoversTheProgram)
{
    CDlgTradePanelContainer& trade = MainView().m_tradeHost;
    ClickSideEntry(CChildView::kTrade);
    ASSERT_TRUE(WaitUntil([&] { return trade.IsFloating() && trade.IsWindowVisible(); })) << "no floating trade panel";
    const xdesk::XWindow panel = xdesk::NativeOf(&trade);
    ASSERT_TRUE(WaitUntil([&] { return xdesk::Viewable(panel) && xdesk::IsAbove(panel, main); }));

    const CRect place = ScreenRect(MainFrame());
    const xdesk::ForeignWindow other(place.left, place.top, place.Width(), place.Height());
    ASSERT_NE(other.Window(), 0u) << "no connection for the other program";
    ASSERT_TRUE(WaitUntil([&] { return xdesk::WmState(other.Window()) == xdesk::kNormal; }))
        << "the window manager did not take the other program's window";
    ASSERT_TRUE(BringUp(other.Window())) << "the other program's window did not come up";
    EXPECT_TRUE(WaitUntil([&] {
        return xdesk::IsAbove(other.Window(), main) && xdesk::IsAbove(other.Window(), panel) &&
               xdesk::IsAbove(other.Window(), bar);
    })) << "a window of the program stays above another program's window brought up: bar "
        << xdesk::IsAbove(bar, other.Window()) << ", trade panel " << xdesk::IsAbove(panel, other.Window());

    // The user brings the program back: the bar comes with it.
    ASSERT_TRUE(BringUp(main)) << "the main window did not come up";
    EXPECT_TRUE(WaitUntil([&] {
        return xdesk::IsAbove(main, other.Window()) && xdesk::IsAbove(bar, main) && xdesk::IsAbove(panel, main);
    })) << "the bar or the trade panel did not come back above the main window";

    // A dialog of the program's is not covered by the bar.
    bool dialogAbove = false, answered = false;
    RunWhenShown(
        [] {
            CMyMessageBox* box = uitest::FindVisible<CMyMessageBox>();
            return box && !box->m_buttons.empty() && xdesk::Viewable(xdesk::NativeOf(box));
        },
        [&] {
            CMyMessageBox* box = uitest::FindVisible<CMyMessageBox>();
            xdesk::SyncWithManager();
            dialogAbove = xdesk::IsAbove(xdesk::NativeOf(box), bar);
            Screenshot("ReplayBarStackingScenario.Dialog");
            Click(box, box->m_buttons.front().rect.CenterPoint());
            answered = true;
        },
        "message box");
    ::MyMessageBox("行情回放", "提示", 0);
    ASSERT_TRUE(answered);
    EXPECT_TRUE(dialogAbove) << "the bar covers the program's dialog";
}

TEST_F(ReplayBarStackingScenario, TheBarStaysAboveAFloatingFrameAndComesBackFromTheBossKey)
{
    CDlgFloatFrame* torn = TearOffAWorkspace();
    ASSERT_NE(torn, nullptr) << "no floating frame";
    const xdesk::XWindow frame = xdesk::NativeOf(torn);
    for (const xdesk::XWindow up : {frame, main, frame}) {
        ASSERT_TRUE(BringUp(up)) << (up == main ? "the main window" : "the frame") << " did not come up";
        EXPECT_TRUE(WaitUntil([&] { return xdesk::IsAbove(bar, up); }))
            << "the bar lies under the " << (up == main ? "main window" : "floating frame") << " brought up";
    }

    ASSERT_TRUE(xdesk::PressKeys("ctrl+j"));
    ASSERT_TRUE(WaitUntil([&] { return !xdesk::Viewable(bar) && !xdesk::Viewable(main); }))
        << "the boss key left the bar or the main window on the screen";
    // Pressed again as a hand does, not within the second in which the
    // program takes a press of a key whose release it missed for a repeat.
    const DWORD until = GetTickCount() + 1500;
    WaitUntil([&] { return GetTickCount() > until; }, 5000);
    ASSERT_TRUE(xdesk::PressKeys("ctrl+j"));
    ASSERT_TRUE(WaitUntil([&] { return xdesk::Viewable(bar) && xdesk::Viewable(main) && xdesk::Viewable(frame); }))
        << "the boss key did not bring the windows back";
    EXPECT_TRUE(WaitUntil([&] { return xdesk::IsAbove(bar, frame) && xdesk::IsAbove(bar, main); }))
        << "after the boss key the bar lies under the program's windows";
    Screenshot("ReplayBarStackingScenario.AfterTheBossKey");
}

} // namespace
