// Owned pop-up windows: transient for their owner, lifted above it when it
// comes to the front, minimised with it; a parentless dialog is owned by the
// main window; a docked child set free becomes a window of its own.
#include "platform/ui/Dialog.h"
#include "platform/ui/Input.h"
#include "platform/ui/Resources.h"
#include "platform/ui/Stacking.h"
#include "platform/ui/UiApp.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/platform/ui/X11Desktop.h"

#include <QCoreApplication>
#include <QWidget>
#include <QWindow>

#include <string>

#include <gtest/gtest.h>

namespace {

constexpr UINT kTemplate = 9401;

QWidget* Widget(CWnd* wnd)
{
    return uitest::WidgetOf(wnd);
}

class OwnedWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        DialogTemplate t;
        t.id = kTemplate;
        t.cx = 100;
        t.cy = 60;
        t.style = WS_POPUP;
        RegisterDialogTemplate(t);
        ASSERT_TRUE(owner.CreateEx(0, nullptr, "owner", WS_POPUP, CRect(0, 0, 600, 400), nullptr, 0));
        owner.ShowWindow(SW_SHOW);
    }
    void TearDown() override
    {
        AfxSetMainWnd(nullptr);
        owner.DestroyWindow();
    }
    CWnd owner;
};

TEST_F(OwnedWindows, AnOwnedPopupIsTransientForItsOwnerAndComesBackAboveIt)
{
    if (xdesk::Running())
        GTEST_SKIP() << "without a window manager only; the test below has it";
    CWnd owned;
    ASSERT_TRUE(owned.CreateEx(0, nullptr, "owned", WS_POPUP, CRect(50, 50, 250, 150), &owner, 0));
    owned.ShowWindow(SW_SHOW);
    ASSERT_TRUE(uitest::PumpUntil([&] { return Widget(&owned)->windowHandle() != nullptr; }));
    EXPECT_EQ(Widget(&owned)->windowHandle()->transientParent(), Widget(&owner)->windowHandle());
    EXPECT_EQ(owned.GetParent(), &owner);

    // The owner brought to the front lifts its owned window (no window
    // manager keeps the order here).
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(Widget(&owner), &activate);
    EXPECT_TRUE(Widget(&owned)->isVisible());

    // Minimised with the owner, back with it.
    Widget(&owner)->showMinimized();
    ASSERT_TRUE(uitest::PumpUntil([&] { return !Widget(&owned)->isVisible(); }));
    Widget(&owner)->showNormal();
    ASSERT_TRUE(uitest::PumpUntil([&] { return Widget(&owned)->isVisible(); }));
    owned.DestroyWindow();
}

// The same under a real window manager (scripts/xvfb-wm): what the server
// and the manager hold is checked, and the owner is clicked as the user does
// it. Minimising with the owner is the manager's own work there; the
// program's scenarios check it with the main window.
TEST_F(OwnedWindows, UnderAWindowManagerAnOwnedWindowIsTransientForItsOwnerAndStaysAboveIt)
{
    XDESK_SKIP_WITHOUT_WINDOW_MANAGER("needs an X display with a window manager");
    CWnd owned;
    ASSERT_TRUE(owned.CreateEx(0, nullptr, "owned", WS_POPUP, CRect(50, 50, 250, 150), &owner, 0));
    owned.ShowWindow(SW_SHOW);
    const xdesk::XWindow top = xdesk::NativeOf(&owner);
    xdesk::XWindow low = 0;
    ASSERT_TRUE(uitest::PumpUntil([&] {
        low = xdesk::NativeOf(&owned);
        return low && xdesk::WmState(low) == xdesk::kNormal && xdesk::WmState(top) == xdesk::kNormal;
    }, 10000)) << "the windows were not managed";
    EXPECT_EQ(xdesk::TransientFor(low), top);
    EXPECT_TRUE(uitest::PumpUntil([&] { return xdesk::IsAbove(low, top); }, 10000));

    // A click on the owner, where the owned window does not cover it.
    ASSERT_TRUE(xdesk::ClickAt(500, 300));
    ASSERT_TRUE(uitest::PumpUntil([&] {
        return ::GetActiveWindow() == owner.m_hWnd && xdesk::ActiveWindow() == top;
    }, 10000)) << "the click did not activate the owner";
    EXPECT_TRUE(uitest::PumpUntil([&] { return xdesk::IsAbove(low, top); }, 10000))
        << "the owned window went behind its owner";

    owned.DestroyWindow();
}

// Two windows of their own lie above the owner, the later on top; an owned
// window shown again (a frame's tab on its edge) goes directly above its
// owner, under both, and they keep their order, also when the program
// hears of an activation of the owner only then (scripts/xvfb-wm).
TEST_F(OwnedWindows, AnOwnedWindowStackedAboveItsOwnerLeavesTheWindowsAboveInTheirOrder)
{
    XDESK_SKIP_WITHOUT_WINDOW_MANAGER("the stacking is the window manager's");
    CWnd first, second, owned;
    ASSERT_TRUE(first.CreateEx(0, nullptr, "first", WS_POPUP, CRect(100, 100, 400, 300), nullptr, 0));
    ASSERT_TRUE(second.CreateEx(0, nullptr, "second", WS_POPUP, CRect(200, 150, 500, 350), nullptr, 0));
    ASSERT_TRUE(owned.CreateEx(0, nullptr, "owned", WS_POPUP, CRect(0, 160, 20, 240), &owner, 0));
    const auto managed = [](CWnd* wnd) {
        const xdesk::XWindow native = xdesk::NativeOf(wnd);
        return native && xdesk::WmState(native) == xdesk::kNormal && xdesk::Viewable(native);
    };
    const xdesk::XWindow ownerNative = xdesk::NativeOf(&owner);
    first.ShowWindow(SW_SHOW);
    ASSERT_TRUE(uitest::PumpUntil([&] { return managed(&owner) && managed(&first); }, 10000));
    second.ShowWindow(SW_SHOW);
    ASSERT_TRUE(uitest::PumpUntil([&] { return managed(&second); }, 10000));
    const xdesk::XWindow a = xdesk::NativeOf(&first), b = xdesk::NativeOf(&second);
    // Every activation the toolkit asked for as the windows mapped is
    // answered, and the program has heard which window is active: one
    // answered later (the owner's) would lift the owned window to the top.
    ASSERT_TRUE(uitest::PumpUntil([&] {
        return Widget(&owner)->windowHandle()->isExposed() && Widget(&first)->windowHandle()->isExposed() &&
               Widget(&second)->windowHandle()->isExposed();
    }, 10000));
    ASSERT_TRUE(xdesk::SyncWithManager());
    ASSERT_TRUE(uitest::PumpUntil([&] {
        const xdesk::XWindow active = xdesk::ActiveWindow();
        return active && ::GetActiveWindow() && xdesk::NativeOf(CWnd::FromHandle(::GetActiveWindow())) == active;
    }, 10000)) << "the program does not know the active window";
    ASSERT_TRUE(uitest::PumpUntil([&] { return xdesk::IsAbove(a, ownerNative) && xdesk::IsAbove(b, a); }, 10000))
        << "the two windows do not lie above the owner in the order they showed";

    owned.ShowWindow(SW_SHOWNOACTIVATE);
    ASSERT_TRUE(uitest::PumpUntil([&] { return managed(&owned); }, 10000));
    StackAboveOwner(owned.m_hWnd);
    const xdesk::XWindow t = xdesk::NativeOf(&owned);
    // A busy program hears late of an activation of the owner that the
    // window manager handled long before: the owned window stays where the
    // manager keeps it.
    QEvent activated(QEvent::WindowActivate);
    QCoreApplication::sendEvent(Widget(&owner), &activated);
    ASSERT_TRUE(xdesk::SyncWithManager());
    const auto order = [&] {
        std::string text;
        for (const xdesk::XWindow w : xdesk::Stacking())
            text += w == ownerNative ? " owner" : w == a ? " first" : w == b ? " second" : w == t ? " owned" : "";
        return text;
    };
    EXPECT_TRUE(uitest::PumpUntil([&] { return order() == " owner owned first second"; }, 10000))
        << "the windows lie as" << order();
    owned.DestroyWindow();
    second.DestroyWindow();
    first.DestroyWindow();
}

// The window manager minimises an owned window with its owner. Hidden
// meanwhile and shown again once the owner is back, it comes up and leaves
// its owner up (scripts/xvfb-wm).
TEST_F(OwnedWindows, AnOwnedWindowShownAgainAfterItsOwnerCameBackLeavesItUp)
{
    XDESK_SKIP_WITHOUT_WINDOW_MANAGER("the minimising is the window manager's");
    CWnd owned;
    ASSERT_TRUE(owned.CreateEx(0, nullptr, "owned", WS_POPUP, CRect(0, 160, 20, 240), &owner, 0));
    owned.ShowWindow(SW_SHOWNOACTIVATE);
    const xdesk::XWindow top = xdesk::NativeOf(&owner);
    const auto state = [](CWnd* wnd) { return xdesk::WmState(xdesk::NativeOf(wnd)); };
    // The toolkit asks for the owner's activation once it has seen the
    // window mapped, before it is exposed; the window manager's answer comes
    // before the minimising, which an activation answered later would undo.
    ASSERT_TRUE(uitest::PumpUntil([&] {
        return state(&owner) == xdesk::kNormal && state(&owned) == xdesk::kNormal &&
               Widget(&owner)->windowHandle()->isExposed() && Widget(&owned)->windowHandle()->isExposed();
    }, 10000)) << "the windows were not managed and shown";
    ASSERT_TRUE(xdesk::SyncWithManager());
    ASSERT_TRUE(uitest::PumpUntil([&] { return xdesk::ActiveWindow() == top; }, 10000)) << "the owner is not active";

    ASSERT_TRUE(xdesk::Minimise(top));
    ASSERT_TRUE(uitest::PumpUntil([&] { return owner.IsIconic() && owned.IsIconic(); }, 10000))
        << "the owned window did not go down with its owner";
    owned.ShowWindow(SW_HIDE);
    ASSERT_TRUE(xdesk::Activate(top));
    ASSERT_TRUE(uitest::PumpUntil([&] { return state(&owner) == xdesk::kNormal && !owner.IsIconic(); }, 10000))
        << "the owner did not come back";
    owned.ShowWindow(SW_SHOWNOACTIVATE);
    ASSERT_TRUE(uitest::PumpUntil([&] { return xdesk::Viewable(xdesk::NativeOf(&owned)); }, 10000))
        << "the owned window did not come up";
    ASSERT_TRUE(xdesk::SyncWithManager());
    EXPECT_EQ(state(&owner), xdesk::kNormal) << "the owned window put its owner back down";
    EXPECT_EQ(state(&owned), xdesk::kNormal);
    EXPECT_TRUE(uitest::PumpUntil([&] { return !owned.IsIconic(); }, 10000)) << "the program holds the owned window minimised";

    owned.DestroyWindow();
}

TEST_F(OwnedWindows, AParentlessDialogIsOwnedByTheMainWindow)
{
    AfxSetMainWnd(&owner);
    CDialog dialog(kTemplate);
    ASSERT_TRUE(dialog.Create(kTemplate, nullptr));
    EXPECT_EQ(dialog.GetParent(), &owner);
    EXPECT_EQ(Widget(&dialog)->parentWidget(), Widget(&owner));
    EXPECT_TRUE(Widget(&dialog)->isWindow());
    dialog.DestroyWindow();
}

TEST_F(OwnedWindows, ADockedChildBecomesAnOwnedPopupAgain)
{
    CWnd panel;
    ASSERT_TRUE(panel.CreateEx(0, nullptr, "panel", WS_CHILD | WS_VISIBLE, CRect(10, 10, 110, 60), &owner, 5));
    ASSERT_FALSE(Widget(&panel)->isWindow());
    panel.ModifyStyle(WS_CHILD, WS_POPUP);
    panel.SetParent(&owner);
    EXPECT_TRUE(Widget(&panel)->isWindow()) << "a pop-up is a window of its own";
    EXPECT_EQ(Widget(&panel)->parentWidget(), Widget(&owner));
    panel.ModifyStyle(WS_POPUP, WS_CHILD);
    panel.SetParent(&owner);
    EXPECT_FALSE(Widget(&panel)->isWindow());
    panel.SetParent(nullptr);
    EXPECT_TRUE(Widget(&panel)->isWindow()) << "a child set free is a top-level window";
    panel.DestroyWindow();
}

}  // namespace
