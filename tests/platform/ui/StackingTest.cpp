// Windows held off the desktop while the program hides from it, an owned
// window stacked directly above its owner among the owner's other windows,
// and windows put back in the order they lay.
#include "platform/ui/HeldWindows.h"
#include "platform/ui/Input.h"
#include "platform/ui/Stacking.h"
#include "platform/ui/Wnd.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/platform/ui/X11Desktop.h"

#include <QWidget>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

bool OnDesktop(CWnd* wnd)
{
    QWidget* widget = uitest::WidgetOf(wnd);
    return widget && widget->isVisible();
}

// The windows as the window manager stacks them, bottom first, each by its
// name.
std::string StackedNames(const std::vector<std::pair<CWnd*, const char*>>& names)
{
    std::string text;
    for (const xdesk::XWindow w : xdesk::Stacking())
        for (const auto& [each, name] : names)
            if (w == xdesk::NativeOf(each))
                text += name;
    return text;
}

// Fades run on timers: a window not held, faded out for as long as the
// program's fades last, goes only after every fade asked before it ended.
void AwaitFadesAskedSoFar()
{
    CWnd mark;
    ASSERT_TRUE(mark.CreateEx(WS_EX_TOOLWINDOW, nullptr, "mark", WS_POPUP, CRect(200, 10, 240, 30), nullptr, 0));
    mark.ShowWindow(SW_SHOWNOACTIVATE);
    ::AnimateWindow(mark.m_hWnd, 50, AW_BLEND | AW_HIDE);
    EXPECT_TRUE(uitest::PumpUntil([&] { return !OnDesktop(&mark); }, 10000));
    mark.DestroyWindow();
}

// What the program does to a held window while it is held, and whether the
// window is meant to show when the hold ends.
TEST(HeldWindows, OnlyAWindowStillMeantToShowComesBack)
{
    const struct {
        const char* meanwhile;
        std::function<void(CWnd&)> act;
        bool back;
    } cases[] = {
        {"nothing", [](CWnd&) {}, true},
        {"hidden", [](CWnd& w) { w.ShowWindow(SW_HIDE); }, false},
        {"hidden, then shown", [](CWnd& w) { w.ShowWindow(SW_HIDE); w.ShowWindow(SW_SHOWNOACTIVATE); }, true},
        {"shown, then hidden", [](CWnd& w) { w.ShowWindow(SW_SHOW); w.ShowWindow(SW_HIDE); }, false},
        {"faded out", [](CWnd& w) { ::AnimateWindow(w.m_hWnd, 50, AW_BLEND | AW_HIDE); }, false},
        {"faded out, then in",
         [](CWnd& w) {
             ::AnimateWindow(w.m_hWnd, 50, AW_BLEND | AW_HIDE);
             ::AnimateWindow(w.m_hWnd, 50, AW_BLEND);
         },
         true},
        {"moved and placed", [](CWnd& w) { w.SetWindowPos(nullptr, 30, 30, 90, 50, SWP_NOZORDER | SWP_SHOWWINDOW); },
         true},
        {"placed and hidden",
         [](CWnd& w) { w.SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_HIDEWINDOW); }, false},
        {"destroyed", [](CWnd& w) { w.DestroyWindow(); }, false},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.meanwhile);
        CWnd held, other;
        ASSERT_TRUE(held.CreateEx(WS_EX_TOOLWINDOW, nullptr, "held", WS_POPUP, CRect(10, 10, 110, 60), nullptr, 0));
        ASSERT_TRUE(other.CreateEx(WS_EX_TOOLWINDOW, nullptr, "other", WS_POPUP, CRect(10, 70, 110, 120), nullptr, 0));
        held.ShowWindow(SW_SHOWNOACTIVATE);
        other.ShowWindow(SW_SHOWNOACTIVATE);
        const HWND heldHandle = held.m_hWnd;
        held.ShowWindow(SW_HIDE);
        other.ShowWindow(SW_HIDE);
        HoldOff({{heldHandle, true}, {other.m_hWnd, true}});
        EXPECT_TRUE(HeldOff(heldHandle));
        each.act(held);
        AwaitFadesAskedSoFar();
        // Whatever it asked, the window stays off the desktop while held.
        EXPECT_FALSE(held.m_hWnd && (held.IsWindowVisible() || OnDesktop(&held)));
        const std::vector<HWND> back = LetGo();
        EXPECT_FALSE(HeldOff(heldHandle));
        const std::vector<HWND> expected =
            each.back ? std::vector<HWND>{heldHandle, other.m_hWnd} : std::vector<HWND>{other.m_hWnd};
        EXPECT_EQ(back, expected);
        // Let go, the window obeys again.
        if (held.m_hWnd) {
            held.ShowWindow(SW_SHOWNOACTIVATE);
            EXPECT_TRUE(held.IsWindowVisible());
            held.DestroyWindow();
        }
        other.DestroyWindow();
    }
}

// A window held while it was not meant to show waits for the end of the
// hold when shown meanwhile; a window not held is not touched by a hold.
TEST(HeldWindows, AHiddenWindowShownMeanwhileWaitsAndOneNotHeldShowsAsAsked)
{
    CWnd held, hidden, free;
    ASSERT_TRUE(held.CreateEx(WS_EX_TOOLWINDOW, nullptr, "held", WS_POPUP, CRect(10, 10, 110, 60), nullptr, 0));
    ASSERT_TRUE(hidden.CreateEx(WS_EX_TOOLWINDOW, nullptr, "hidden", WS_POPUP, CRect(10, 70, 110, 120), nullptr, 0));
    ASSERT_TRUE(free.CreateEx(WS_EX_TOOLWINDOW, nullptr, "free", WS_POPUP, CRect(10, 130, 110, 180), nullptr, 0));
    HoldOff({{held.m_hWnd, true}, {hidden.m_hWnd, false}});
    free.ShowWindow(SW_SHOWNOACTIVATE);
    EXPECT_TRUE(free.IsWindowVisible());
    EXPECT_TRUE(uitest::PumpUntil([&] { return OnDesktop(&free); }, 10000));
    free.ShowWindow(SW_HIDE);
    EXPECT_FALSE(free.IsWindowVisible());
    EXPECT_EQ(LetGo(), std::vector<HWND>{held.m_hWnd});

    HoldOff({{held.m_hWnd, true}, {hidden.m_hWnd, false}});
    hidden.ShowWindow(SW_SHOWNOACTIVATE);
    AwaitFadesAskedSoFar();
    EXPECT_FALSE(hidden.IsWindowVisible() || OnDesktop(&hidden));
    EXPECT_EQ(LetGo(), (std::vector<HWND>{held.m_hWnd, hidden.m_hWnd}));
    for (CWnd* each : {&free, &hidden, &held})
        each->DestroyWindow();
}

// Without a window manager nothing says which window the desktop has
// active: the program's own word stands.
TEST(ActiveOnDesktop, WithoutAWindowManagerIsTheProgramsActiveWindow)
{
    if (xdesk::Running())
        GTEST_SKIP() << "without a window manager only";
    CWnd window;
    ASSERT_TRUE(window.CreateEx(0, nullptr, "window", WS_POPUP, CRect(10, 10, 210, 110), nullptr, 0));
    window.ShowWindow(SW_SHOW);
    ASSERT_TRUE(uitest::PumpUntil([&] { return ::GetActiveWindow() == window.m_hWnd; }, 10000));
    EXPECT_EQ(ActiveOnDesktop(), window.m_hWnd);
    window.DestroyWindow();
}

// The owner's own window (a floating trade panel) lies above it and a
// window of the program's lies above that; the owner's tab shown again
// goes directly above the owner, under both, which keep their order
// (scripts/xvfb-wm).
TEST(StackAboveOwner, TheOwnersOtherWindowsStayAboveTheOneShownAgain)
{
    XDESK_SKIP_WITHOUT_WINDOW_MANAGER("the stacking is the window manager's");
    CWnd owner, panel, bar, tab;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, "owner", WS_POPUP, CRect(0, 0, 600, 400), nullptr, 0));
    ASSERT_TRUE(panel.CreateEx(0, nullptr, "panel", WS_POPUP, CRect(0, 100, 300, 300), &owner, 0));
    ASSERT_TRUE(bar.CreateEx(0, nullptr, "bar", WS_POPUP, CRect(0, 250, 500, 310), nullptr, 0));
    ASSERT_TRUE(tab.CreateEx(WS_EX_TOOLWINDOW, nullptr, "tab", WS_POPUP, CRect(0, 160, 20, 240), &owner, 0));
    const auto managed = [](CWnd* wnd) {
        const xdesk::XWindow native = xdesk::NativeOf(wnd);
        return native && xdesk::WmState(native) == xdesk::kNormal && xdesk::Viewable(native);
    };
    const auto order = [&] {
        return StackedNames({{&owner, " owner"}, {&panel, " panel"}, {&bar, " bar"}, {&tab, " tab"}});
    };
    for (CWnd* each : {&owner, &tab, &panel, &bar}) {
        each->ShowWindow(SW_SHOWNOACTIVATE);
        ASSERT_TRUE(uitest::PumpUntil([&] { return managed(each); }, 10000));
        ASSERT_TRUE(xdesk::SyncWithManager());
    }
    ASSERT_TRUE(uitest::PumpUntil([&] { return order() == " owner tab panel bar"; }, 10000)) << order();

    tab.ShowWindow(SW_HIDE);
    ASSERT_TRUE(uitest::PumpUntil([&] { return !xdesk::Viewable(xdesk::NativeOf(&tab)); }, 10000));
    tab.ShowWindow(SW_SHOWNOACTIVATE);
    ASSERT_TRUE(uitest::PumpUntil([&] { return managed(&tab); }, 10000));
    StackAboveOwner(tab.m_hWnd);
    ASSERT_TRUE(xdesk::SyncWithManager());
    EXPECT_TRUE(uitest::PumpUntil([&] { return order() == " owner tab panel bar"; }, 10000))
        << "the tab shown again lies as" << order();
    for (CWnd* each : {&tab, &bar, &panel, &owner})
        each->DestroyWindow();
}

// The owner was minimised with its panel and the tab hid meanwhile; the
// owner is brought back and the tab shown again while the window manager
// has yet to deal with either (held up here): the tab goes directly above
// the owner, under the panel that came back with it (scripts/xvfb-wm).
TEST(StackAboveOwner, ATabShownAsItsOwnerComesBackGoesUnderTheOwnersOtherWindows)
{
    XDESK_SKIP_WITHOUT_WINDOW_MANAGER("the stacking is the window manager's");
    CWnd owner, panel, tab;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, "owner", WS_POPUP, CRect(0, 0, 600, 400), nullptr, 0));
    ASSERT_TRUE(panel.CreateEx(0, nullptr, "panel", WS_POPUP, CRect(0, 100, 300, 300), &owner, 0));
    ASSERT_TRUE(tab.CreateEx(WS_EX_TOOLWINDOW, nullptr, "tab", WS_POPUP, CRect(0, 160, 20, 240), &owner, 0));
    const auto order = [&] { return StackedNames({{&owner, " owner"}, {&panel, " panel"}, {&tab, " tab"}}); };
    const auto state = [](CWnd* wnd) { return xdesk::WmState(xdesk::NativeOf(wnd)); };
    for (CWnd* each : {&owner, &tab, &panel}) {
        each->ShowWindow(SW_SHOWNOACTIVATE);
        ASSERT_TRUE(uitest::PumpUntil([&] { return state(each) == xdesk::kNormal; }, 10000));
        ASSERT_TRUE(xdesk::SyncWithManager());
    }
    ASSERT_TRUE(uitest::PumpUntil([&] { return order() == " owner tab panel"; }, 10000)) << order();
    tab.ShowWindow(SW_HIDE);
    ASSERT_TRUE(xdesk::Minimise(xdesk::NativeOf(&owner)));
    ASSERT_TRUE(uitest::PumpUntil([&] {
        return owner.IsIconic() && panel.IsIconic() && state(&panel) == xdesk::kIconic &&
               !xdesk::Viewable(xdesk::NativeOf(&tab));
    }, 10000)) << "the owner did not go down with its panel";
    {
        const xdesk::ManagerHeldUp held;
        ASSERT_TRUE(held.Held()) << "the window manager's process is not named";
        owner.ShowWindow(SW_RESTORE);
        tab.ShowWindow(SW_SHOWNOACTIVATE);
        StackAboveOwner(tab.m_hWnd);
    }
    EXPECT_TRUE(uitest::PumpUntil([&] { return state(&owner) == xdesk::kNormal && order() == " owner tab panel"; },
                                  10000))
        << "the tab shown again lies as" << order();
    ASSERT_TRUE(xdesk::SyncWithManager());
    EXPECT_EQ(order(), " owner tab panel");
    for (CWnd* each : {&tab, &panel, &owner})
        each->DestroyWindow();
}

// The window manager carries out a raise the program asked (as it does
// before it asks the user anything) only after the restore has looked at
// the stacking (held up here by stopping it): the windows end in the order
// recorded all the same, once it has carried out what was asked before the
// restore (scripts/xvfb-wm).
TEST(RestoreStacking, TheWindowsEndAsTheyLayAfterWhatTheManagerWasAskedBefore)
{
    XDESK_SKIP_WITHOUT_WINDOW_MANAGER("the stacking is the window manager's");
    CWnd low, high;
    ASSERT_TRUE(low.CreateEx(0, nullptr, "low", WS_POPUP, CRect(0, 0, 400, 300), nullptr, 0));
    ASSERT_TRUE(high.CreateEx(0, nullptr, "high", WS_POPUP, CRect(100, 100, 500, 400), nullptr, 0));
    const auto order = [&] { return StackedNames({{&low, " low"}, {&high, " high"}}); };
    for (CWnd* each : {&low, &high}) {
        each->ShowWindow(SW_SHOWNOACTIVATE);
        ASSERT_TRUE(uitest::PumpUntil(
            [&] { return xdesk::WmState(xdesk::NativeOf(each)) == xdesk::kNormal; }, 10000));
        ASSERT_TRUE(xdesk::SyncWithManager());
    }
    ASSERT_TRUE(uitest::PumpUntil([&] { return order() == " low high"; }, 10000)) << order();
    const StackingRecord record = TakeStacking();
    {
        const xdesk::ManagerHeldUp held;
        ASSERT_TRUE(held.Held()) << "the window manager's process is not named";
        ::SetForegroundWindow(low.m_hWnd);
        RestoreStacking(record);
    }
    EXPECT_TRUE(uitest::PumpUntil([&] { return !RestoringStacking() && order() == " low high"; }, 10000))
        << "put back, the windows lie as" << order();
    // And they stay so.
    ASSERT_TRUE(xdesk::SyncWithManager());
    EXPECT_EQ(order(), " low high");
    for (CWnd* each : {&low, &high})
        each->DestroyWindow();
}

} // namespace
