// Under a window manager (scripts/xvfb-wm): a hot key grabbed from the X
// server, pressed through the server as the user's keyboard does it, toggles
// a window the way the boss key does. Every press toggles, however quickly
// it follows the one before (the window it hid or showed never sees the
// release); a key held down toggles once, whatever the server repeats.
#include "platform/ui/ShellApi.h"
#include "platform/ui/UiApp.h"
#include "platform/ui/Wnd.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/platform/ui/X11Desktop.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QProcess>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr int kToggleId = 101;

// Hides itself when shown and shows itself when hidden at each hot key.
class ToggledWnd : public CWnd {
public:
    int toggles = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_HOTKEY && static_cast<int>(wParam) == kToggleId) {
            ++toggles;
            ShowWindow(IsWindowVisible() ? SW_HIDE : SW_SHOW);
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// Counts the key presses (first presses and the server's repeats) that reach
// this program, before the hot keys' own filter takes them.
class PressCounter : public QAbstractNativeEventFilter {
public:
    int presses = 0;
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type == "xcb_generic_event_t" &&
            (static_cast<xcb_generic_event_t*>(message)->response_type & 0x7F) == XCB_KEY_PRESS)
            ++presses;
        return false;
    }
};

class HotKey : public ::testing::Test {
protected:
    void SetUp() override
    {
        XDESK_SKIP_WITHOUT_WINDOW_MANAGER("hot keys are grabbed from an X server with a window manager");
        ASSERT_TRUE(window.CreateEx(0, nullptr, "toggled", WS_POPUP, CRect(100, 100, 500, 400), nullptr, 0));
        window.ShowWindow(SW_SHOW);
        ASSERT_TRUE(uitest::PumpUntil([&] { return xdesk::Viewable(xdesk::NativeOf(&window)); }))
            << "the window did not come on the screen";
        ASSERT_TRUE(RegisterHotKey(window.GetSafeHwnd(), kToggleId, MOD_CONTROL | MOD_NOREPEAT, 'J'));
        QCoreApplication::instance()->installNativeEventFilter(&counter);
    }
    void TearDown() override
    {
        QCoreApplication::instance()->removeNativeEventFilter(&counter);
        if (window.GetSafeHwnd()) {
            UnregisterHotKey(window.GetSafeHwnd(), kToggleId);
            window.DestroyWindow();
        }
    }
    // Runs xdotool with the arguments while this program handles its events.
    static bool Xdotool(const QStringList& arguments)
    {
        QProcess tool;
        tool.start("xdotool", arguments);
        if (!tool.waitForStarted(30000))
            return false;
        uitest::PumpUntil([&] { return tool.state() == QProcess::NotRunning; }, 60000);
        return tool.state() == QProcess::NotRunning && tool.exitStatus() == QProcess::NormalExit &&
               tool.exitCode() == 0;
    }
    // The window as the program and the X server have it once the toggles
    // reached the count.
    bool ToggledTo(int count)
    {
        const bool shown = count % 2 == 0;
        return uitest::PumpUntil([&] {
            return window.toggles == count && (window.IsWindowVisible() != FALSE) == shown &&
                   xdesk::Viewable(xdesk::NativeOf(&window)) == shown;
        });
    }

    ToggledWnd window;
    PressCounter counter;
};

// Three presses in a row at a hand's quick pace and quicker: each one
// toggles the window, the third hides it again.
TEST_F(HotKey, EachQuickPressToggles)
{
    int toggles = 0;
    for (const char* spacingMs : {"100", "250", "500"}) {
        SCOPED_TRACE(std::string(spacingMs) + " ms apart");
        ASSERT_TRUE(Xdotool({"key", "--clearmodifiers", "--delay", spacingMs, "ctrl+j", "ctrl+j", "ctrl+j"}));
        toggles += 3;
        EXPECT_TRUE(ToggledTo(toggles)) << window.toggles << " toggles of " << toggles << " presses";
        toggles = window.toggles;
        // Shown again for the next pace.
        if (toggles % 2 == 1) {
            ASSERT_TRUE(Xdotool({"key", "--clearmodifiers", "ctrl+j"}));
            ++toggles;
            ASSERT_TRUE(ToggledTo(toggles)) << "a single press did not toggle";
        }
    }
}

// Held down while the server repeats it, the key toggles once; let go and
// pressed again, it toggles again.
TEST_F(HotKey, AKeyHeldDownTogglesOnce)
{
    ASSERT_TRUE(Xdotool({"keydown", "ctrl+j"}));
    const bool repeated = uitest::PumpUntil([&] { return counter.presses >= 6; });
    ASSERT_TRUE(Xdotool({"keyup", "j", "ctrl"}));
    ASSERT_TRUE(repeated) << "the server did not repeat the held key: " << counter.presses << " presses";
    EXPECT_TRUE(ToggledTo(1)) << window.toggles << " toggles of a key held down";
    const int afterHold = counter.presses;
    ASSERT_TRUE(Xdotool({"key", "--clearmodifiers", "ctrl+j"}));
    ASSERT_TRUE(uitest::PumpUntil([&] { return counter.presses > afterHold; })) << "the press did not come";
    EXPECT_TRUE(ToggledTo(2)) << window.toggles << " toggles after one more press";
}

}  // namespace
