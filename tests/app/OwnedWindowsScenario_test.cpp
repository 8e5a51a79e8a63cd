// The main window's owned windows in the running program: the floating trade
// panel and the market-replay bar stay above the main window when it is
// clicked, go when it is minimised and come back with it. Under a window
// manager (scripts/xvfb-wm) the server's stacking and transient-for are
// checked and the clicks and restores go through the manager.
#include "tests/app/AppScenario.h"

#include "platform/ui/Input.h"
#include "replay/DlgTimeCenter.h"
#include "shell/ChildView.h"
#include "shell/MainFrame.h"
#include "tests/platform/ui/X11Desktop.h"

#include <QWidget>
#include <QWindow>

#include <vector>

namespace {

using OwnedWindowsScenario = AppScenario;

// On the screen: shown, and under a window manager also in its normal
// (not minimised) state there.
bool Shown(CWnd* wnd)
{
    QWidget* widget = uitest::WidgetOf(wnd);
    if (!widget || !widget->isVisible())
        return false;
    return !xdesk::Running() || xdesk::WmState(xdesk::NativeOf(wnd)) == xdesk::kNormal;
}

// The program has read the window system's news that the window is on the
// screen (mapped), as it has before any click of the user's reaches it.
bool SeenOnScreen(CWnd* wnd)
{
    QWidget* widget = uitest::WidgetOf(wnd);
    return widget && widget->windowHandle() && widget->windowHandle()->isExposed();
}

TEST_F(OwnedWindowsScenario, TradePanelAndReplayBarStayAboveTheMainWindowAndMinimiseWithIt)
{
    const bool wm = xdesk::Running();
    ASSERT_TRUE(wm || !xdesk::Expected()) << "no window manager on the X display";
    LoginAsDemo();
    CDlgTradePanelContainer& panel = MainView().m_tradeHost;
    ClickSideEntry(CChildView::kTrade);
    ASSERT_TRUE(WaitUntil([&] { return panel.IsFloating() && panel.IsWindowVisible(); })) << "no floating trade panel";
    ClickSideEntry(CChildView::kReplay);
    ASSERT_TRUE(WaitUntil([] { return TimeCenterInstance && TimeCenterInstance->IsWindowVisible(); })) << "no replay bar";
    const std::vector<CWnd*> owned = {&panel, TimeCenterInstance};
    for (CWnd* w : owned)
        EXPECT_EQ(w->GetOwner(), MainFrame());

    const xdesk::XWindow main = xdesk::NativeOf(MainFrame());
    auto allAbove = [&] {
        for (CWnd* w : owned)
            if (!Shown(w) || (wm && !xdesk::IsAbove(xdesk::NativeOf(w), main)))
                return false;
        return true;
    };
    if (wm) {
        // The bar goes with the whole program, not with the main window
        // alone (ReplayBarStackingScenario): only the panel is transient for
        // the main window.
        EXPECT_EQ(xdesk::TransientFor(xdesk::NativeOf(&panel)), main);
        EXPECT_TRUE(WaitUntil(allAbove)) << "an owned window lies below the main window";

        // The user clicks the quote page where no owned window covers it.
        CRect page = ScreenRect(MainView().m_pages[0].second);
        CPoint spot;
        bool found = false;
        for (int y = page.top + 40; y < page.bottom && !found; y += 37) {
            for (int x = page.left + 40; x < page.right && !found; x += 53) {
                spot = CPoint(x, y);
                found = true;
                for (CWnd* w : owned)
                    found = found && !ScreenRect(w).PtInRect(spot);
            }
        }
        ASSERT_TRUE(found);
        ASSERT_TRUE(xdesk::ClickAt(spot.x, spot.y));
        ASSERT_TRUE(WaitUntil([&] { return ::GetActiveWindow() == MainFrame()->m_hWnd; }))
            << "the click did not activate the main window";
        EXPECT_TRUE(WaitUntil(allAbove)) << "an owned window went behind the main window";
    }

    // The caption's minimise button. The user's click on it comes after the
    // news that the windows are on the screen, this call does not: the checks
    // above read the server, not the program. Before the program reads that
    // news, the activations it asked for at start-up still wait for their
    // windows to be mapped; they would go out after the minimise, and the
    // window manager would bring the windows back up for them.
    ASSERT_TRUE(WaitUntil([&] {
        return SeenOnScreen(MainFrame()) && SeenOnScreen(&panel) && SeenOnScreen(TimeCenterInstance);
    })) << "the program never saw its windows on the screen";
    MainFrame()->ShowWindow(SW_MINIMIZE);
    EXPECT_TRUE(WaitUntil([&] {
        for (CWnd* w : owned)
            if (Shown(w))
                return false;
        return !wm || xdesk::WmState(main) == xdesk::kIconic;
    })) << "an owned window stayed up while the main window was minimised: main " << xdesk::WmState(main)
        << (uitest::WidgetOf(MainFrame())->isMinimized() ? " minimised" : " up") << ", panel " << Shown(&panel)
        << xdesk::WmState(xdesk::NativeOf(&panel)) << ", bar " << Shown(TimeCenterInstance)
        << xdesk::WmState(xdesk::NativeOf(TimeCenterInstance));

    if (wm) {
        // Back from the task bar, once the program has seen its window go.
        QWidget* frame = uitest::WidgetOf(MainFrame());
        ASSERT_TRUE(WaitUntil([&] { return !frame->windowHandle()->isExposed(); }));
        ASSERT_TRUE(xdesk::Activate(main));
    } else {
        MainFrame()->ShowWindow(SW_SHOWMAXIMIZED);
    }
    EXPECT_TRUE(WaitUntil([&] { return allAbove() && (!wm || xdesk::WmState(main) == xdesk::kNormal); }))
        << "the owned windows did not come back above the main window";
    // The toolkit hears of the maximised state when the window manager's
    // property change reaches it, which may come after the window is up.
    EXPECT_TRUE(WaitUntil([&] { return MainFrame()->IsZoomed() != FALSE; })) << "the main window came back unmaximised";
}

} // namespace
