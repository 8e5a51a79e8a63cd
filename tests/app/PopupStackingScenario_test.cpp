// The program's pop-ups among the windows on the desktop, under a window
// manager (scripts/xvfb-wm): the replay's loading dialog and the shared tip
// lie above the main window, below the program's dialogs and below another
// program's window that the user brings up; the boss key brings one back
// only while the program still means it to show. The X server and its
// window manager say how the windows lie.
#include "tests/app/AppScenario.h"
#include "tests/app/HandDrag.h"

#include "platform/base/Clock.h"
#include "platform/ui/Stacking.h"
#include "replay/DlgBackPlayBuffing.h"
#include "shell/MainFrame.h"
#include "widgets/MyMessageBox.h"
#include "widgets/ZolvaTipWnd.h"

#include <functional>

namespace {

constexpr const char* kTipText = "连接已断开";

class PopupStackingScenario : public AppScenario {
protected:
    void SetUp() override
    {
        AppScenario::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        XDESK_SKIP_WITHOUT_WINDOW_MANAGER("the stacking is the window manager's");
        LoginAsDemo();
        main = xdesk::NativeOf(MainFrame());
        ASSERT_TRUE(WaitUntil([&] { return xdesk::Viewable(main); }));
    }
    void TearDown() override
    {
        CZolvaTipWnd::HideStateTip(kTipText);
        AppScenario::TearDown();
    }
    // Brought up as from a task bar; true once it is the active window.
    bool BringUp(xdesk::XWindow window)
    {
        return xdesk::Activate(window) && WaitUntil([&] { return xdesk::ActiveWindow() == window; });
    }
    // The boss key pressed through the X server as a hand does, not within
    // the second in which the program takes a press of a key whose release
    // it missed for a repeat; true once the main window went or came.
    bool PressBossKey(bool hides)
    {
        const DWORD until = GetTickCount() + 1500;
        WaitUntil([&] { return GetTickCount() > until; }, 5000);
        return xdesk::PressKeys("ctrl+j") && WaitUntil([&] {
                   return xdesk::Viewable(main) != hides && MainFrame()->IsWindowVisible() != (hides ? TRUE : FALSE) &&
                          !RestoringStacking();
               });
    }
    // The program's window shows on the X server, or not, and stays so
    // while the program goes through whatever it has to do meanwhile.
    bool StaysViewable(xdesk::XWindow window, bool viewable)
    {
        for (int look = 0; look < 3; ++look) {
            if (!xdesk::SyncWithManager())
                return false;
            Settle();
        }
        return xdesk::Viewable(window) == viewable;
    }
    // The pop-up lies above the main window, another program's window
    // brought up covers it, and it comes back above the main window with it.
    void CoveredByAnotherProgram(xdesk::XWindow popup)
    {
        ASSERT_TRUE(WaitUntil([&] { return xdesk::Viewable(popup) && xdesk::IsAbove(popup, main); }))
            << "the pop-up does not show above the main window";
        const CRect place = ScreenRect(MainFrame());
        const xdesk::ForeignWindow other(place.left, place.top, place.Width(), place.Height());
        ASSERT_NE(other.Window(), 0u) << "no connection for the other program";
        ASSERT_TRUE(WaitUntil([&] { return xdesk::WmState(other.Window()) == xdesk::kNormal; }))
            << "the window manager did not take the other program's window";
        ASSERT_TRUE(BringUp(other.Window())) << "the other program's window did not come up";
        EXPECT_TRUE(WaitUntil([&] { return xdesk::IsAbove(other.Window(), popup); }))
            << "the pop-up stays above another program's window brought up";
        ASSERT_TRUE(BringUp(main)) << "the main window did not come up";
        EXPECT_TRUE(WaitUntil([&] { return xdesk::IsAbove(main, other.Window()) && xdesk::IsAbove(popup, main); }))
            << "the pop-up did not come back above the main window";
    }
    // A message box of the program's comes over the pop-up.
    void UnderTheProgramsDialog(xdesk::XWindow popup)
    {
        bool dialogAbove = false, answered = false;
        RunWhenShown(
            [] {
                CMyMessageBox* box = uitest::FindVisible<CMyMessageBox>();
                return box && !box->m_buttons.empty() && xdesk::Viewable(xdesk::NativeOf(box));
            },
            [&] {
                CMyMessageBox* box = uitest::FindVisible<CMyMessageBox>();
                xdesk::SyncWithManager();
                dialogAbove = xdesk::IsAbove(xdesk::NativeOf(box), popup);
                Click(box, box->m_buttons.front().rect.CenterPoint());
                answered = true;
            },
            "message box");
        ::MyMessageBox("您确实要退出系统吗?", "提示", 0);
        ASSERT_TRUE(answered);
        EXPECT_TRUE(dialogAbove) << "the pop-up covers the program's dialog";
    }

    xdesk::XWindow main = 0;
};

// The loading dialog over the main window (its polling left out, so that it
// stays as long as the test needs): another program's window covers it, the
// program's confirmation comes over it, and once loading ended while the
// boss key had it off the screen it does not come back.
TEST_F(PopupStackingScenario, TheLoadingDialogLiesWithTheProgramAndStaysGoneOnceLoaded)
{
    ShowBuffingDialog();
    CDlgBackPlayBuffing& dialog = BuffingDialog();
    ASSERT_NE(dialog.GetSafeHwnd(), nullptr);
    // No replay loads: the test stands for the polling.
    dialog.KillTimer(1);
    const xdesk::XWindow popup = xdesk::NativeOf(&dialog);
    ASSERT_NO_FATAL_FAILURE(CoveredByAnotherProgram(popup));
    ASSERT_NO_FATAL_FAILURE(UnderTheProgramsDialog(popup));

    const struct {
        const char* meanwhile;
        std::function<void()> act;
        bool back;
    } cases[] = {
        {"still loading", [] {}, true},
        // What the polling does when the data centre stops buffering.
        {"loading ended", [&] { dialog.OnCancel(); }, false},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.meanwhile);
        ShowBuffingDialog();
        dialog.KillTimer(1);
        ASSERT_TRUE(WaitUntil([&] { return xdesk::Viewable(popup); }));
        ASSERT_TRUE(PressBossKey(true)) << "the boss key left the main window";
        EXPECT_TRUE(StaysViewable(popup, false)) << "the boss key left the loading dialog";
        each.act();
        EXPECT_TRUE(StaysViewable(popup, false)) << "the loading dialog showed while the program was hidden";
        ASSERT_TRUE(PressBossKey(false)) << "the boss key did not bring the main window back";
        EXPECT_TRUE(StaysViewable(popup, each.back))
            << "the boss key brought the loading dialog back " << (each.back ? "not" : "") << " shown";
        EXPECT_EQ(dialog.IsWindowVisible() != FALSE, each.back);
        if (each.back)
            EXPECT_TRUE(xdesk::IsAbove(popup, main)) << "the loading dialog came back under the main window";
    }
    dialog.OnCancel();
    Screenshot("PopupStackingScenario.LoadingDialog");
}

// A tip that stays (the lost connection's) lies with the program as the
// loading dialog does; the boss key brings it back only while it is still
// meant to show: taken away meanwhile it stays away, shown meanwhile it
// waits for the program to come back.
TEST_F(PopupStackingScenario, TheTipLiesWithTheProgramAndComesBackOnlyWhileMeantToShow)
{
    const CRect anchor = ScreenRect(MainFrame());
    CZolvaTipWnd::ShowStateTip(kTipText, CRect(anchor.CenterPoint(), CSize(40, 20)));
    CZolvaTipWnd& tip = CZolvaTipWnd::Instance();
    const xdesk::XWindow popup = xdesk::NativeOf(&tip);
    ASSERT_NO_FATAL_FAILURE(CoveredByAnotherProgram(popup));

    const struct {
        const char* meanwhile;
        std::function<void()> act;
        bool back;
    } cases[] = {
        {"nothing", [] {}, true},
        {"taken away", [] { CZolvaTipWnd::HideStateTip(kTipText); }, false},
        {"shown", [&] { CZolvaTipWnd::ShowStateTip(kTipText, CRect(anchor.CenterPoint(), CSize(40, 20))); }, true},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.meanwhile);
        ASSERT_TRUE(PressBossKey(true)) << "the boss key left the main window";
        EXPECT_TRUE(StaysViewable(popup, false)) << "the boss key left the tip";
        each.act();
        EXPECT_TRUE(StaysViewable(popup, false)) << "the tip showed while the program was hidden";
        ASSERT_TRUE(PressBossKey(false)) << "the boss key did not bring the main window back";
        EXPECT_TRUE(StaysViewable(popup, each.back))
            << "the boss key brought the tip back " << (each.back ? "not" : "") << " shown";
        if (each.back)
            EXPECT_TRUE(xdesk::IsAbove(popup, main)) << "the tip came back under the main window";
    }
    Screenshot("PopupStackingScenario.Tip");
}

} // namespace
