// A window the program minimises under a window manager.
#include "platform/ui/Wnd.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/platform/ui/X11Desktop.h"

#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

// The program minimises its window and the window is brought back from
// outside (as from a task bar) before the window manager has dealt with the
// minimise (held up here): the toolkit never hears the window go down, and
// the program has it up once the manager has dealt with both; minimised
// again, it goes down (scripts/xvfb-wm).
TEST(ProgramMinimise, AMinimiseUndoneBeforeTheProgramHearsOfItLeavesTheWindowUp)
{
    XDESK_SKIP_WITHOUT_WINDOW_MANAGER("the minimising is the window manager's");
    CWnd window;
    ASSERT_TRUE(window.CreateEx(0, nullptr, "window", WS_POPUP, CRect(100, 100, 500, 400), nullptr, 0));
    window.ShowWindow(SW_SHOW);
    const auto native = [&] { return xdesk::NativeOf(&window); };
    ASSERT_TRUE(uitest::PumpUntil([&] {
        return xdesk::WmState(native()) == xdesk::kNormal && uitest::WidgetOf(&window)->windowHandle()->isExposed();
    }, 10000)) << "the window was not managed and shown";
    ASSERT_TRUE(xdesk::SyncWithManager());
    {
        const xdesk::ManagerHeldUp held;
        ASSERT_TRUE(held.Held()) << "the window manager's process is not named";
        window.ShowWindow(SW_MINIMIZE);
        EXPECT_TRUE(window.IsIconic()) << "a minimise on its way counts";
        xdesk::ProgramRequestsSent();
        ASSERT_TRUE(xdesk::Activate(native()));
    }
    ASSERT_TRUE(xdesk::SyncWithManager());
    EXPECT_EQ(xdesk::WmState(native()), xdesk::kNormal);
    EXPECT_TRUE(uitest::PumpUntil([&] { return !window.IsIconic(); }, 10000))
        << "the program holds the window minimised";

    window.ShowWindow(SW_MINIMIZE);
    EXPECT_TRUE(uitest::PumpUntil(
        [&] { return xdesk::WmState(native()) == xdesk::kIconic && window.IsIconic(); }, 10000))
        << "minimised again, the window did not go down: on the server it is " << xdesk::WmState(native())
        << ", the toolkit has it " << (uitest::WidgetOf(&window)->isMinimized() ? "minimised" : "up")
        << ", the program " << (window.IsIconic() ? "minimised" : "up");
    window.DestroyWindow();
}

} // namespace
