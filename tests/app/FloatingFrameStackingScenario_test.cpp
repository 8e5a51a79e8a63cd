// A floating frame keeps its place above the main window while the user
// works in it, also through the program's dialogs that belong to the main
// window, and the boss key brings every window of the program back as it
// lay, minimised ones minimised. Under a window manager (scripts/xvfb-wm) the clicks go through the
// X server, and the server says which window lies on top and which is active.
#include "tests/app/AppScenario.h"
#include "tests/app/HandDrag.h"

#include "platform/ui/Input.h"
#include "quotes/DlgCustomPeriod.h"
#include "quotes/DlgEmptyQuoteBtn.h"
#include "quotes/WndChartContainer.h"
#include "replay/DlgTimeCenter.h"
#include "shell/ChildView.h"
#include "shell/DlgFloatFrame.h"
#include "shell/MainFrame.h"
#include "shell/PageQuote.h"
#include "widgets/PngBtnToolbar.h"
#include "widgets/PopupList.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Messaging.h"
#include "platform/ui/Resources.h"
#include "platform/ui/ShellApi.h"
#include "platform/ui/Stacking.h"
#include "platform/ui/UiApp.h"

#include <QCoreApplication>
#include <QEvent>

#include <unistd.h>

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using handdrag::OnServer;
using handdrag::Text;

class FloatingFrameStackingScenario : public AppScenario {
protected:
    void SetUp() override
    {
        AppScenario::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        XDESK_SKIP_WITHOUT_WINDOW_MANAGER("the stacking is the window manager's");
        LoginAsDemo();
        page = MainView().GetQuotePage();
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(WaitUntil([&] { return xdesk::Viewable(xdesk::NativeOf(MainFrame())); }));
    }
    static void LayOut(CWndTabBar& bar)
    {
        CRect client;
        bar.GetClientRect(&client);
        bar.LayoutRects(client);
    }
    static CPoint OnScreen(const CWnd* wnd, CPoint client)
    {
        wnd->ClientToScreen(&client);
        return client;
    }
    // A second workspace of the main page torn off by hand and let go in
    // the middle of the screen: the floating frame it became, settled.
    CDlgFloatFrame* TearOffASecondWorkspace() { return TearOffANewWorkspace(CPoint(700, 400)); }
    // A new workspace of the main page torn off by hand and let go at the
    // point: the floating frame it became, settled.
    CDlgFloatFrame* TearOffANewWorkspace(CPoint release)
    {
        const size_t workspaces = page->m_workspaces.size();
        const std::set<CDlgFloatFrame*> before = FloatFrameSet();
        LayOut(page->m_tabBar);
        Click(&page->m_tabBar, page->m_tabBar.m_rcAdd.CenterPoint());
        if (!WaitUntil([&] { return page->m_workspaces.size() == workspaces + 1; })) {
            ADD_FAILURE() << "no new workspace";
            return nullptr;
        }
        LayOut(page->m_tabBar);
        const CPoint tab = OnScreen(&page->m_tabBar, page->m_tabBar.m_tabRects.back().CenterPoint());
        EXPECT_TRUE(handdrag::Drag(tab, {CPoint(tab.x + 2 * handdrag::kStepPx, tab.y), release}));
        if (!WaitUntil([&] { return FloatFrameSet().size() == before.size() + 1; })) {
            ADD_FAILURE() << "the tab did not come off";
            return nullptr;
        }
        CDlgFloatFrame* frame = nullptr;
        for (CDlgFloatFrame* each : FloatFrameSet())
            if (!before.count(each))
                frame = each;
        if (!WaitUntil([&] {
                return frame->IsWindowVisible() && ::GetCapture() != frame->m_page.m_tabBar.m_hWnd &&
                       xdesk::Viewable(xdesk::NativeOf(frame)) && OnServer(frame) == ScreenRect(frame);
            })) {
            ADD_FAILURE() << "the frame did not settle: " << Text(OnServer(frame));
            return nullptr;
        }
        return frame;
    }
    // The frame's expand tab, once it shows on the X server above the frame.
    CDlgEmptyQuoteBtn* ExpandTabShown(CDlgFloatFrame* frame)
    {
        auto* workspace = dynamic_cast<CWndChartContainer*>(frame->m_page.m_workspaces[0].second);
        CDlgEmptyQuoteBtn* tab = workspace ? &workspace->EmptyButton : nullptr;
        if (!tab || !WaitUntil([&] {
                return tab->IsWindowVisible() && xdesk::Viewable(xdesk::NativeOf(tab)) &&
                       xdesk::IsAbove(xdesk::NativeOf(tab), xdesk::NativeOf(frame));
            })) {
            ADD_FAILURE() << "the frame's expand tab does not show above it";
            return nullptr;
        }
        return tab;
    }
    // Two new workspaces torn off, one after the other, each frame with its
    // expand tab shown on it; the windows named as the checks name them.
    struct TwoFrames {
        CDlgFloatFrame* first = nullptr;
        CDlgFloatFrame* second = nullptr;
        std::vector<std::pair<xdesk::XWindow, std::string>> windows;
    };
    bool TearOffTwoFrames(TwoFrames* frames)
    {
        std::vector<CDlgFloatFrame*> made;
        if (!TearOffFrames({{CPoint(560, 360), "A"}, {CPoint(760, 440), "B"}}, &made, &frames->windows))
            return false;
        frames->first = made[0];
        frames->second = made[1];
        return true;
    }
    // New workspaces torn off in turn, each let go at its point and named,
    // each frame with its expand tab shown on it: the frames, and the main
    // window, the frames and their tabs ("A", "A's tab") as the checks name
    // them.
    bool TearOffFrames(const std::vector<std::pair<CPoint, std::string>>& releases, std::vector<CDlgFloatFrame*>* made,
                       std::vector<std::pair<xdesk::XWindow, std::string>>* windows)
    {
        windows->assign({{xdesk::NativeOf(MainFrame()), "main"}});
        for (const auto& [release, name] : releases) {
            CDlgFloatFrame* frame = TearOffANewWorkspace(release);
            CDlgEmptyQuoteBtn* tab = frame ? ExpandTabShown(frame) : nullptr;
            if (!tab)
                return false;
            made->push_back(frame);
            windows->push_back({xdesk::NativeOf(frame), name});
            windows->push_back({xdesk::NativeOf(tab), name + "'s tab"});
        }
        return true;
    }
    // The boss key pressed through the X server as a hand does: not within
    // the second in which the program takes a press of a key whose release
    // it missed for a repeat.
    void PressBossKey()
    {
        const DWORD until = GetTickCount() + 1500;
        WaitUntil([&] { return GetTickCount() > until; }, 5000);
        ASSERT_TRUE(xdesk::PressKeys("ctrl+j"));
    }
    // The boss key pressed twice: every window of the program goes off the
    // screen and comes back, and the window that was active is active again
    // (the program has done what it does on the way back before the test's
    // hand goes on).
    void BossKeyTwice(const std::vector<std::pair<xdesk::XWindow, std::string>>& windows)
    {
        const std::string active = ActiveName(windows);
        const auto all = [&](bool viewable) {
            for (const auto& window : windows)
                if (xdesk::Pid(window.first) == static_cast<std::uint32_t>(::getpid()) &&
                    xdesk::Viewable(window.first) != viewable)
                    return false;
            return true;
        };
        ASSERT_NO_FATAL_FAILURE(PressBossKey());
        ASSERT_TRUE(WaitUntil([&] { return all(false); })) << "the boss key left windows on the screen";
        ASSERT_NO_FATAL_FAILURE(PressBossKey());
        ASSERT_TRUE(WaitUntil([&] { return all(true) && !RestoringStacking() && ActiveName(windows) == active; }))
            << "the boss key did not bring the windows back with " << active << " active: " << ActiveName(windows)
            << " is";
    }
    // Brought up as from a task bar, by the window manager alone: the
    // window is active once the program has heard it is.
    bool BringUp(xdesk::XWindow window)
    {
        return xdesk::Activate(window) && WaitUntil([&] { return xdesk::ActiveWindow() == window; }) &&
               xdesk::SyncWithManager();
    }
    static bool EndsWith(const std::string& text, const std::string& end)
    {
        return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
    }
    // The windows in the order the window manager stacks them, bottom first,
    // as the names given to them.
    static std::string Order(const std::vector<std::pair<xdesk::XWindow, std::string>>& windows)
    {
        std::string order;
        for (const xdesk::XWindow window : xdesk::Stacking())
            for (const auto& [native, name] : windows)
                if (native == window)
                    order += (order.empty() ? "" : ", ") + name;
        return order;
    }
    static std::string ActiveName(const std::vector<std::pair<xdesk::XWindow, std::string>>& windows)
    {
        for (const auto& [native, name] : windows)
            if (native == xdesk::ActiveWindow())
                return name;
        return "another window";
    }

    CPageQuote* page = nullptr;
};

// In the frame's workspace the period chooser's "设置" opens the custom
// period dialog (a dialog of the main window's); confirmed, the frame the
// user works in is still on top of the main window and active.
TEST_F(FloatingFrameStackingScenario, TheFrameStaysOnTopOfTheMainWindowThroughADialogOpenedInIt)
{
    CDlgFloatFrame* frame = TearOffASecondWorkspace();
    ASSERT_NE(frame, nullptr);
    const xdesk::XWindow main = xdesk::NativeOf(MainFrame());
    const xdesk::XWindow native = xdesk::NativeOf(frame);
    ASSERT_TRUE(WaitUntil([&] { return xdesk::IsAbove(native, main) && xdesk::ActiveWindow() == native; }))
        << "the frame let go is not the active window on top";

    auto* workspace = dynamic_cast<CWndChartContainer*>(frame->m_page.m_workspaces[0].second);
    ASSERT_NE(workspace, nullptr);
    CPngBtnToolbar& toolbar = workspace->Toolbar;
    toolbar.LayoutButtons();
    const auto chooser = std::find_if(toolbar.m_buttons.begin(), toolbar.m_buttons.end(),
                                      [](const CPngBtnToolbar::Button& b) { return b.id == ID_PERIOD_CHOOSER; });
    ASSERT_NE(chooser, toolbar.m_buttons.end());
    const CPoint button = OnScreen(&toolbar, chooser->rect.CenterPoint());
    // The list and the dialog run modal loops of their own: the hand's
    // clicks on them are sent from inside those loops once they show.
    bool chose = false, confirmed = false;
    RunWhenShown(
        [&] {
            CPopupList* list = FindVisible<CPopupList>();
            return list && xdesk::Viewable(xdesk::NativeOf(list));
        },
        [&] {
            CPopupList* list = FindVisible<CPopupList>();
            list->Layout();
            EXPECT_EQ(list->m_items.back().text, CString("设置"));
            const CPoint settings = OnScreen(list, list->m_items.back().rect.CenterPoint());
            chose = xdesk::ClickAt(settings.x, settings.y);
        },
        "period chooser's list");
    RunWhenShown(
        [&] {
            CDlgCustomPeriod* dialog = FindVisible<CDlgCustomPeriod>();
            return dialog && xdesk::Viewable(xdesk::NativeOf(dialog));
        },
        [&] {
            const CPoint ok = ScreenRect(FindVisible<CDlgCustomPeriod>()->GetDlgItem(IDOK)).CenterPoint();
            confirmed = xdesk::ClickAt(ok.x, ok.y);
        },
        "custom period dialog");
    ASSERT_TRUE(xdesk::ClickAt(button.x, button.y));
    ASSERT_TRUE(WaitUntil([&] { return chose && confirmed; })) << "the hand's clicks were not sent";
    ASSERT_TRUE(WaitUntil([&] { return FindVisible<CDlgCustomPeriod>() == nullptr; })) << "the dialog stayed open";

    EXPECT_TRUE(WaitUntil([&] { return xdesk::IsAbove(native, main) && xdesk::ActiveWindow() == native; }, 10000))
        << "after the dialog the main window is " << (xdesk::IsAbove(native, main) ? "below" : "above")
        << " the floating frame, and the active window is "
        << (xdesk::ActiveWindow() == main ? "the main window" : xdesk::ActiveWindow() == native ? "the frame" : "another");
    Screenshot("FloatingFrameStackingScenario.AfterTheDialog");
}

// The boss key hides every window of the program and, pressed again, brings
// them back as they lay: the floating frame the user worked in above the
// main window, as before.
TEST_F(FloatingFrameStackingScenario, TheBossKeyBringsTheFrameBackAboveTheMainWindow)
{
    CDlgFloatFrame* frame = TearOffASecondWorkspace();
    ASSERT_NE(frame, nullptr);
    const xdesk::XWindow main = xdesk::NativeOf(MainFrame());
    const xdesk::XWindow native = xdesk::NativeOf(frame);
    ASSERT_TRUE(WaitUntil([&] { return xdesk::IsAbove(native, main); })) << "the frame let go is not on top";

    ASSERT_NO_FATAL_FAILURE(PressBossKey());
    ASSERT_TRUE(WaitUntil([&] { return !xdesk::Viewable(native) && !xdesk::Viewable(main); }))
        << "the boss key left windows on the screen";
    ASSERT_NO_FATAL_FAILURE(PressBossKey());
    ASSERT_TRUE(WaitUntil([&] {
        return frame->IsWindowVisible() && MainFrame()->IsWindowVisible() && xdesk::Viewable(native) &&
               xdesk::Viewable(main);
    })) << "the boss key did not bring the windows back";
    EXPECT_TRUE(WaitUntil([&] { return xdesk::IsAbove(native, main); }, 10000))
        << "the floating frame came back under the main window";
    Screenshot("FloatingFrameStackingScenario.AfterTheBossKey");
}

// Two frames torn off, each with its expand tab: the user brings up one and
// then the other, as from a task bar, and a busy program hears that the
// first came up only after the second did. Each frame comes up with its own
// tab on it, and the tab of the frame below stays under the frame brought
// above it, whichever order the frames were made in.
TEST_F(FloatingFrameStackingScenario, AFrameBroughtUpCoversTheExpandTabOfTheFrameBelow)
{
    TwoFrames frames;
    ASSERT_TRUE(TearOffTwoFrames(&frames));
    CDlgFloatFrame* first = frames.first;
    CDlgFloatFrame* second = frames.second;
    const auto& windows = frames.windows;
    const struct {
        std::vector<CDlgFloatFrame*> broughtUp;
        const char* laid;
    } cases[] = {
        {{first, second}, "main, A, A's tab, B, B's tab"},
        {{second, first}, "main, B, B's tab, A, A's tab"},
        {{first, second}, "main, A, A's tab, B, B's tab"},
    };
    for (const auto& each : cases) {
        // The window manager's work is waited for on the server alone: the
        // program runs none of its loop meanwhile.
        for (CDlgFloatFrame* frame : each.broughtUp) {
            ASSERT_TRUE(xdesk::Activate(xdesk::NativeOf(frame)));
            ASSERT_TRUE(xdesk::SyncWithManager() && xdesk::SyncWithManager());
            ASSERT_TRUE(xdesk::ActiveWindow() == xdesk::NativeOf(frame) &&
                        xdesk::IsAbove(xdesk::NativeOf(frame), xdesk::NativeOf(MainFrame())))
                << "the frame did not come up: the windows lie as " << Order(windows);
        }
        // Then the program hears of the first activation, late.
        QEvent activated(QEvent::WindowActivate);
        QCoreApplication::sendEvent(uitest::WidgetOf(each.broughtUp.front()), &activated);
        ASSERT_TRUE(xdesk::SyncWithManager());
        EXPECT_TRUE(WaitUntil([&] { return Order(windows) == each.laid; }))
            << "brought up to lie as " << each.laid << ", the windows lie as " << Order(windows);
    }
}

// Two frames above the main window, the one made first on top and active:
// the boss key pressed twice brings every window back in the order it lay,
// each frame's expand tab on its own frame, and the keys go to the frame
// that was active.
TEST_F(FloatingFrameStackingScenario, TheBossKeyBringsTwoFramesBackInTheirOrderWithTheActiveOne)
{
    TwoFrames frames;
    ASSERT_TRUE(TearOffTwoFrames(&frames));
    CDlgFloatFrame* first = frames.first;
    CDlgFloatFrame* second = frames.second;
    const auto& windows = frames.windows;
    // The tear-off of B went through the main window's strip, which came up
    // then: the user brings B up and then A, as from a task bar, so that the
    // frames lie in the other order than they were made and shown.
    for (CDlgFloatFrame* frame : {second, first}) {
        ASSERT_TRUE(xdesk::Activate(xdesk::NativeOf(frame)));
        ASSERT_TRUE(WaitUntil([&] {
            return xdesk::ActiveWindow() == xdesk::NativeOf(frame) &&
                   xdesk::IsAbove(xdesk::NativeOf(frame), xdesk::NativeOf(MainFrame()));
        })) << "the frame at " << Text(OnServer(frame)) << " did not come up: the windows lie as " << Order(windows)
            << " with " << ActiveName(windows) << " active";
    }
    const std::string laid = "main, B, B's tab, A, A's tab";
    ASSERT_TRUE(WaitUntil([&] { return Order(windows) == laid && ActiveName(windows) == "A"; }))
        << "before the boss key the windows lie as " << Order(windows) << " with " << ActiveName(windows)
        << " active";

    // Back once every window is on the screen again and the manager has
    // handed the activation on; the order is read then.
    ASSERT_NO_FATAL_FAILURE(BossKeyTwice(windows));
    EXPECT_TRUE(WaitUntil([&] { return Order(windows) == laid && ActiveName(windows) == "A"; }, 10000))
        << "after the boss key the windows lie as " << Order(windows) << " with " << ActiveName(windows)
        << " active";
    Screenshot("FloatingFrameStackingScenario.TwoFramesAfterTheBossKey");
}

// Three frames and another program's window: A and B with their tabs lie
// below that window, A lowest, and it lies below the main window; D lies
// above it, active. The boss key pressed twice brings every window back in
// the order it had, A and B below the main window, still under the other
// program's window and in their order, and the keys go to D. Each frame brought up afterwards comes up with its
// expand tab on it (a tab the window manager took while its frame was off
// the screen is no longer kept on that frame).
TEST_F(FloatingFrameStackingScenario, TheBossKeyBringsEveryWindowBackInTheOrderItHad)
{
    std::vector<CDlgFloatFrame*> frames;
    std::vector<std::pair<xdesk::XWindow, std::string>> windows;
    ASSERT_TRUE(TearOffFrames({{CPoint(460, 320), "A"}, {CPoint(620, 380), "B"}, {CPoint(780, 440), "D"}}, &frames,
                              &windows));
    const xdesk::ForeignWindow another(300, 200, 700, 500);
    const xdesk::XWindow other = another.Window();
    ASSERT_NE(other, 0u);
    ASSERT_TRUE(WaitUntil([&] { return xdesk::WmState(other) == xdesk::kNormal; })) << "the other window is not managed";
    windows.push_back({other, "another program"});
    const xdesk::XWindow main = xdesk::NativeOf(MainFrame());
    const xdesk::XWindow a = xdesk::NativeOf(frames[0]), b = xdesk::NativeOf(frames[1]), d = xdesk::NativeOf(frames[2]);
    for (const xdesk::XWindow window : {a, b, other, main, d})
        ASSERT_TRUE(BringUp(window)) << "a window did not come up: the windows lie as " << Order(windows);
    const std::string laid = "A, A's tab, B, B's tab, another program, main, D, D's tab";
    ASSERT_TRUE(WaitUntil([&] { return Order(windows) == laid && ActiveName(windows) == "D"; }))
        << "before the boss key the windows lie as " << Order(windows) << " with " << ActiveName(windows)
        << " active";

    ASSERT_NO_FATAL_FAILURE(BossKeyTwice(windows));
    EXPECT_TRUE(WaitUntil([&] { return Order(windows) == laid && ActiveName(windows) == "D"; }, 10000))
        << "after the boss key the windows lie as " << Order(windows) << " with " << ActiveName(windows)
        << " active";
    Screenshot("FloatingFrameStackingScenario.EveryWindowAfterTheBossKey");

    for (const auto& [frame, name] : {std::pair{b, std::string("B")}, {a, "A"}, {d, "D"}}) {
        ASSERT_TRUE(BringUp(frame)) << name << " did not come up";
        EXPECT_TRUE(WaitUntil([&, &name = name] { return EndsWith(Order(windows), name + ", " + name + "'s tab"); }))
            << name << " brought up, the windows lie as " << Order(windows);
    }
}

// A frame owns two windows that overlap: its expand tab and a dialog. The
// tab lies directly on the frame, under the dialog, also when it hid and
// showed again; the boss key pressed twice brings them back on the frame in
// that order, and they go on following the frame: brought up from below the
// main window, or back from the task bar after a minimise, it comes with
// both in that order.
TEST_F(FloatingFrameStackingScenario, TheBossKeyBringsAFramesTabAndDialogBackInTheirOrder)
{
    CDlgFloatFrame* frame = TearOffASecondWorkspace();
    ASSERT_NE(frame, nullptr);
    CDlgEmptyQuoteBtn* tab = ExpandTabShown(frame);
    ASSERT_NE(tab, nullptr);
    constexpr UINT kFramesDialog = 9731;
    DialogTemplate dialogTemplate;
    dialogTemplate.id = kFramesDialog;
    dialogTemplate.cx = 120;
    dialogTemplate.cy = 60;
    dialogTemplate.style = WS_POPUP;
    RegisterDialogTemplate(dialogTemplate);
    CDialog dialog(kFramesDialog, frame);
    ASSERT_TRUE(dialog.Create(kFramesDialog, frame));
    const CRect tabRect = ScreenRect(tab);
    dialog.MoveWindow(tabRect.left - 40, tabRect.top - 20, 180, 100);
    dialog.ShowWindow(SW_SHOWNOACTIVATE);
    const xdesk::XWindow main = xdesk::NativeOf(MainFrame());
    const xdesk::XWindow native = xdesk::NativeOf(frame);
    const std::vector<std::pair<xdesk::XWindow, std::string>> windows = {
        {main, "main"}, {native, "frame"}, {xdesk::NativeOf(tab), "tab"}, {xdesk::NativeOf(&dialog), "dialog"}};
    const struct {
        const char* how;
        std::function<void()> arrange;
        const char* laid;
    } cases[] = {
        {"the dialog shown last", [] {}, "main, frame, tab, dialog"},
        // Hidden, the tab comes back by its follow timer, on the frame.
        {"the tab shown again", [&] { tab->ShowWindow(SW_HIDE); }, "main, frame, tab, dialog"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.how);
        each.arrange();
        ASSERT_TRUE(WaitUntil([&] { return Order(windows) == each.laid; }))
            << "before the boss key the windows lie as " << Order(windows);
        ASSERT_NO_FATAL_FAILURE(BossKeyTwice(windows));
        EXPECT_TRUE(WaitUntil([&] { return Order(windows) == each.laid; }, 10000))
            << "after the boss key the windows lie as " << Order(windows);
        ASSERT_TRUE(BringUp(main)) << "the main window did not come up: " << ActiveName(windows)
                                   << " is active, the windows lie as " << Order(windows);
        ASSERT_TRUE(BringUp(native)) << "the frame did not come up: " << ActiveName(windows)
                                     << " is active, the windows lie as " << Order(windows);
        EXPECT_TRUE(WaitUntil([&] { return Order(windows) == each.laid; }))
            << "the frame brought up from below the main window, the windows lie as " << Order(windows);
        // Minimised by the window manager and brought back from the task
        // bar, the frame comes with both in that order.
        ASSERT_TRUE(xdesk::Minimise(native));
        ASSERT_TRUE(WaitUntil([&] { return frame->IsIconic() && !xdesk::Viewable(xdesk::NativeOf(&dialog)); }))
            << "the frame did not go down with its dialog";
        ASSERT_TRUE(BringUp(native)) << "the frame did not come back from the task bar";
        EXPECT_TRUE(WaitUntil([&] { return Order(windows) == each.laid && !RestoringStacking(); }))
            << "the frame brought back from the task bar, the windows lie as " << Order(windows);
    }
    dialog.DestroyWindow();
}

// The main window minimised, by its own mark or by the window manager: the
// boss key hides it and, pressed again, shows it still minimised; brought
// back from the task bar, it goes through the boss key up.
TEST_F(FloatingFrameStackingScenario, TheBossKeyBringsAMinimisedMainWindowBackMinimised)
{
    CMainFrame* main = MainFrame();
    const xdesk::XWindow native = xdesk::NativeOf(main);
    const struct {
        const char* how;
        std::function<void()> minimise;
    } cases[] = {
        {"by its mark", [&] { main->SendMessage(WM_SYSCOMMAND, SC_MINIMIZE); }},
        {"by the window manager", [&] { ASSERT_TRUE(xdesk::Minimise(native)); }},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.how);
        each.minimise();
        ASSERT_TRUE(WaitUntil([&] { return xdesk::WmState(native) == xdesk::kIconic && main->IsIconic(); }))
            << "the main window did not go down";
        ASSERT_NO_FATAL_FAILURE(PressBossKey());
        ASSERT_TRUE(WaitUntil([&] { return !main->IsWindowVisible() && !xdesk::Viewable(native); }))
            << "the boss key left the main window";
        ASSERT_NO_FATAL_FAILURE(PressBossKey());
        ASSERT_TRUE(WaitUntil([&] {
            const int state = xdesk::WmState(native);
            return main->IsWindowVisible() && state != xdesk::kNoState && state != xdesk::kWithdrawn;
        })) << "the boss key did not bring the main window back";
        // Whatever the program asks on its way back is dealt with first.
        for (int look = 0; look < 3; ++look) {
            ASSERT_TRUE(xdesk::SyncWithManager());
            Settle();
        }
        EXPECT_EQ(xdesk::WmState(native), xdesk::kIconic) << "the main window came back up";
        EXPECT_TRUE(main->IsIconic());
        ASSERT_TRUE(xdesk::Activate(native));
        ASSERT_TRUE(WaitUntil([&] {
            return xdesk::WmState(native) == xdesk::kNormal && !main->IsIconic() && xdesk::ActiveWindow() == native;
        })) << "the main window did not come back from the task bar";
        // Up again, it goes through the boss key up.
        ASSERT_NO_FATAL_FAILURE(BossKeyTwice({{native, "main"}}));
        ASSERT_TRUE(xdesk::SyncWithManager());
        Settle();
        EXPECT_EQ(xdesk::WmState(native), xdesk::kNormal) << "the main window brought back up came back minimised";
    }
}

// The roads other than the frames' own, run apart from them.
class FloatingFrameRoadsScenario : public FloatingFrameStackingScenario {
protected:
    // The main window's expand tab, once it shows on the X server.
    CDlgEmptyQuoteBtn* MainWindowsTabShown()
    {
        auto* workspace = dynamic_cast<CWndChartContainer*>(page->m_workspaces[0].second);
        CDlgEmptyQuoteBtn* tab = workspace ? &workspace->EmptyButton : nullptr;
        if (!tab || !WaitUntil([&] { return tab->IsWindowVisible() && xdesk::Viewable(xdesk::NativeOf(tab)); })) {
            ADD_FAILURE() << "the main window's expand tab does not show";
            return nullptr;
        }
        return tab;
    }
    // The floating trade panel opened from the side bar, once it shows on
    // the X server.
    CDlgTradePanelContainer* TradePanelShown()
    {
        CDlgTradePanelContainer& trade = MainView().m_tradeHost;
        ClickSideEntry(CChildView::kTrade);
        if (!WaitUntil([&] {
                return trade.IsFloating() && trade.IsWindowVisible() && xdesk::Viewable(xdesk::NativeOf(&trade));
            })) {
            ADD_FAILURE() << "no floating trade panel";
            return nullptr;
        }
        return &trade;
    }
    // The replay bar brought up (or put away) from the side bar, once the X
    // server has it so.
    void ToggleReplayBar(bool up)
    {
        ClickSideEntry(CChildView::kReplay);
        ASSERT_TRUE(WaitUntil([&] {
            return up ? TimeCenterInstance && TimeCenterInstance->IsWindowVisible() &&
                            xdesk::Viewable(xdesk::NativeOf(TimeCenterInstance))
                      : TimeCenterInstance == nullptr;
        })) << "the replay bar did not " << (up ? "come up" : "go");
    }
    // The windows lie as laid; every road that takes the main window off the
    // screen and brings it back leaves them so: minimised by its mark (the
    // window manager quick or busy) or by the window manager (as a task bar
    // does), brought back from the task bar or by the program itself, and,
    // when asked, the boss key.
    void ComeBackInTheirOrderOnEveryRoad(const std::vector<std::pair<xdesk::XWindow, std::string>>& windows,
                                         const std::string& laid, bool bossKey = true)
    {
        CMainFrame* frame = MainFrame();
        const xdesk::XWindow main = xdesk::NativeOf(frame);
        ASSERT_TRUE(WaitUntil([&] { return Order(windows) == laid; })) << "the windows lie as " << Order(windows);
        const auto byMark = [&] { frame->SendMessage(WM_SYSCOMMAND, SC_MINIMIZE); };
        // The window manager busy: whatever hides as soon as the program
        // counts the main window as minimised (the replay bar) is off the
        // screen before the manager takes the main window down.
        const auto byMarkBusy = [&] {
            const xdesk::ManagerHeldUp held;
            ASSERT_TRUE(held.Held()) << "the window manager's process is not named";
            byMark();
            ASSERT_TRUE(WaitUntil([&] { return !TimeCenterInstance || !TimeCenterInstance->IsWindowVisible(); }))
                << "the replay bar stayed up";
        };
        const auto byManager = [&] { ASSERT_TRUE(xdesk::Minimise(main)); };
        const auto fromTaskBar = [&] { return BringUp(main); };
        // As the program does before it asks the user anything.
        const auto byProgram = [&] {
            frame->ShowWindow(frame->IsZoomed() ? SW_MAXIMIZE : SW_RESTORE);
            return ::SetForegroundWindow(frame->GetSafeHwnd()) != FALSE;
        };
        const struct {
            const char* road;
            std::function<void()> away;
            std::function<bool()> back;
        } roads[] = {
            {"minimised by its mark, back from the task bar", byMark, fromTaskBar},
            {"minimised by its mark with the window manager busy, back from the task bar", byMarkBusy, fromTaskBar},
            {"minimised by the window manager, back from the task bar", byManager, fromTaskBar},
            {"minimised by the window manager, brought back by the program", byManager, byProgram},
        };
        for (const auto& each : roads) {
            SCOPED_TRACE(each.road);
            // The program has done what it does as its windows came up (a
            // window it shows meanwhile brings its owner back up).
            for (int look = 0; look < 3; ++look) {
                ASSERT_TRUE(xdesk::SyncWithManager());
                Settle();
            }
            ASSERT_NO_FATAL_FAILURE(each.away());
            // Brought back once the program has heard it went down.
            ASSERT_TRUE(WaitUntil([&] {
                return xdesk::WmState(main) == xdesk::kIconic && uitest::WidgetOf(frame)->isMinimized();
            })) << "the main window did not go down";
            ASSERT_TRUE(each.back()) << "the main window was not asked back";
            ASSERT_TRUE(WaitUntil([&] { return xdesk::WmState(main) == xdesk::kNormal && !frame->IsIconic(); }))
                << "the main window did not come back: its state on the server is " << xdesk::WmState(main)
                << ", the program has it " << (frame->IsIconic() ? "minimised" : "up");
            EXPECT_TRUE(WaitUntil([&] { return Order(windows) == laid && !RestoringStacking(); }))
                << "brought back, the windows lie as " << Order(windows);
            // Whatever the program does as its windows come back is over by
            // now: they stay so.
            for (int look = 0; look < 3; ++look) {
                ASSERT_TRUE(xdesk::SyncWithManager());
                Settle();
            }
            EXPECT_EQ(Order(windows), laid) << "brought back, the windows did not stay in their order";
        }
        if (!bossKey)
            return;
        ASSERT_NO_FATAL_FAILURE(BossKeyTwice(windows));
        EXPECT_TRUE(WaitUntil([&] { return Order(windows) == laid; }, 10000))
            << "after the boss key the windows lie as " << Order(windows);
    }
};

// Another program's window is active over the main window: the boss key
// pressed twice brings the main window back under it, and the keys stay
// with the other program.
TEST_F(FloatingFrameRoadsScenario, TheBossKeyLeavesTheKeysWithAnotherProgramActiveOverTheProgram)
{
    const xdesk::XWindow main = xdesk::NativeOf(MainFrame());
    const xdesk::ForeignWindow another(200, 150, 600, 400);
    const xdesk::XWindow other = another.Window();
    ASSERT_NE(other, 0u);
    ASSERT_TRUE(WaitUntil([&] { return xdesk::WmState(other) == xdesk::kNormal; }))
        << "the other window is not managed";
    const std::vector<std::pair<xdesk::XWindow, std::string>> windows = {{main, "main"}, {other, "another program"}};
    ASSERT_TRUE(BringUp(other)) << "the other window did not come up";
    const std::string laid = "main, another program";
    ASSERT_TRUE(WaitUntil([&] { return Order(windows) == laid && ActiveName(windows) == "another program"; }))
        << "before the boss key the windows lie as " << Order(windows) << " with " << ActiveName(windows)
        << " active";

    ASSERT_NO_FATAL_FAILURE(BossKeyTwice(windows));
    // Whatever the program asks on its way back is dealt with first.
    for (int look = 0; look < 3; ++look) {
        ASSERT_TRUE(xdesk::SyncWithManager());
        Settle();
    }
    EXPECT_EQ(Order(windows), laid);
    EXPECT_EQ(ActiveName(windows), "another program");
    EXPECT_NE(xdesk::KeyboardFocus(), main) << "the main window under another program took the keys";
}

// The main window's expand tab lies on the main window, under the floating
// trade panel above it, and every road that takes the windows off the
// screen and brings them back leaves them in that order.
TEST_F(FloatingFrameRoadsScenario, TheMainWindowsTabComesBackUnderTheTradePanelOnEveryRoad)
{
    CDlgEmptyQuoteBtn* tab = MainWindowsTabShown();
    ASSERT_NE(tab, nullptr);
    CDlgTradePanelContainer* trade = TradePanelShown();
    ASSERT_NE(trade, nullptr);
    const std::vector<std::pair<xdesk::XWindow, std::string>> windows = {
        {xdesk::NativeOf(MainFrame()), "main"}, {xdesk::NativeOf(tab), "main's tab"}, {xdesk::NativeOf(trade), "panel"}};
    ASSERT_NO_FATAL_FAILURE(ComeBackInTheirOrderOnEveryRoad(windows, "main, main's tab, panel"));
    Screenshot("FloatingFrameRoadsScenario.MainWindowsTabUnderThePanel");
}

// The replay bar up with the trade panel, brought up before the panel and
// after it: the main window's tab, the bar and the panel come back in the
// order they lay on every road that minimises the main window and brings
// it back, the bar hidden while the main window is down.
TEST_F(FloatingFrameRoadsScenario, TheReplayBarAndTheMainWindowsTabComeBackInTheirOrderOnEveryRoad)
{
    CDlgEmptyQuoteBtn* tab = MainWindowsTabShown();
    ASSERT_NE(tab, nullptr);
    ASSERT_NO_FATAL_FAILURE(ToggleReplayBar(true));
    CDlgTradePanelContainer* trade = TradePanelShown();
    ASSERT_NE(trade, nullptr);
    // The minimise roads only: the boss key's own road with the bar is
    // taken in the replay bar's scenarios.
    const struct {
        const char* how;
        std::function<void()> arrange;
        const char* laid;
    } cases[] = {
        {"the bar up before the panel", [] {}, "main, main's tab, bar, panel"},
        {"the bar up after the panel",
         [&] {
             ASSERT_NO_FATAL_FAILURE(ToggleReplayBar(false));
             ASSERT_NO_FATAL_FAILURE(ToggleReplayBar(true));
         },
         "main, main's tab, panel, bar"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.how);
        ASSERT_NO_FATAL_FAILURE(each.arrange());
        const std::vector<std::pair<xdesk::XWindow, std::string>> windows = {
            {xdesk::NativeOf(MainFrame()), "main"},
            {xdesk::NativeOf(tab), "main's tab"},
            {xdesk::NativeOf(TimeCenterInstance), "bar"},
            {xdesk::NativeOf(trade), "panel"}};
        ASSERT_NO_FATAL_FAILURE(ComeBackInTheirOrderOnEveryRoad(windows, each.laid));
        Screenshot("FloatingFrameRoadsScenario.ReplayBarAndTabsInTheirOrder");
    }
}

} // namespace
