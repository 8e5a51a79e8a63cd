/*
 * Checks that timers fire by id through OnTimer and stop once killed or once their window is
 * destroyed, and that modal loops interact correctly with them. A dialog that calls EndDialog from
 * its own timer makes DoModal return that code. A modal loop run inside a timer handler returns,
 * and the outer loop keeps dispatching timers afterwards. A template id that was never registered
 * makes DoModal return -1. RegisterTestDialog must run before any DoModal on kTestDialog.
 */
#include "platform/ui/Dialog.h"
#include "platform/ui/Messaging.h"
#include "tests/platform/ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// The template id is shared by RegisterTestDialog and SelfEndingDialog; the failure test uses
// 424242, which nothing registers.
constexpr UINT kTestDialog = 9001;

void RegisterTestDialog()
{
    DialogTemplate t;
    t.id = kTestDialog;
    t.cx = 100;
    t.cy = 60;
    t.style = WS_POPUP | WS_CAPTION;
    t.caption = "modal";
    RegisterDialogTemplate(t);
}

class TimerWnd : public CWnd {
public:
    // The key is the timer id and the value is how often it fired. operator[] inserts a zero for
    // an id read before it fires.
    std::map<UINT_PTR, int> fired;

protected:
    void OnTimer(UINT_PTR id) override { ++fired[id]; }
};

// Ends itself from its own timer with the code it was given.
class SelfEndingDialog : public CDialog {
public:
    explicit SelfEndingDialog(int code) : CDialog(kTestDialog), m_code(code) {}

protected:
    BOOL OnInitDialog() override
    {
        // Timer 7 fires after 20 ms and ends the dialog, so DoModal's loop runs until then.
        SetTimer(7, 20);
        return TRUE;
    }
    void OnTimer(UINT_PTR id) override
    {
        if (id == 7)
            EndDialog(m_code);
    }

private:
    int m_code;
};

// Runs a nested modal dialog from inside its own timer handler.
class NestingWnd : public CWnd {
public:
    INT_PTR innerResult = 0;
    int ticksAfter = 0;

protected:
    void OnTimer(UINT_PTR id) override
    {
        if (id == 1) {
            // Killed first so that timer 1 cannot enter this handler again while the inner DoModal
            // pumps messages.
            KillTimer(1);
            SelfEndingDialog inner(5);
            innerResult = inner.DoModal();
            // Set only after DoModal returns, so ticksAfter > 0 proves the outer loop still
            // dispatches timers once the nested loop has ended.
            SetTimer(2, 10);
        } else if (id == 2) {
            ++ticksAfter;
        }
    }
};

} // namespace

TEST(Timers, FireByIdAndStopWhenKilled)
{
    TimerWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, "t", WS_POPUP, CRect(0, 0, 20, 20), nullptr, 0));
    wnd.SetTimer(1, 15);
    wnd.SetTimer(2, 25);
    ASSERT_TRUE(uitest::PumpUntil([&] { return wnd.fired[1] >= 2 && wnd.fired[2] >= 1; }));
    EXPECT_TRUE(wnd.KillTimer(1));
    // A second kill of the same id finds no timer and returns false.
    EXPECT_FALSE(wnd.KillTimer(1));
    int stopped = wnd.fired[1];
    int other = wnd.fired[2];
    // Three periods of timer 2 hold five of the stopped one.
    ASSERT_TRUE(uitest::PumpUntil([&] { return wnd.fired[2] >= other + 3; }));
    EXPECT_EQ(wnd.fired[1], stopped);
    EXPECT_EQ(wnd.fired.count(3), 0u);
    // A second window's timer measures time after wnd is destroyed, since wnd's own counters
    // should stop moving.
    TimerWnd clock;
    ASSERT_TRUE(clock.CreateEx(0, nullptr, "c", WS_POPUP, CRect(0, 0, 20, 20), nullptr, 0));
    clock.SetTimer(1, 25);
    wnd.DestroyWindow();
    int last = wnd.fired[2];
    ASSERT_TRUE(uitest::PumpUntil([&] { return clock.fired[1] >= 3; }));
    EXPECT_EQ(wnd.fired[2], last) << "timers die with their window";
    clock.DestroyWindow();
}

TEST(Modal, LoopEndedFromTimerReturnsItsCode)
{
    RegisterTestDialog();
    SelfEndingDialog dlg(42);
    EXPECT_EQ(dlg.DoModal(), 42);
    // Ending the modal loop also destroys the dialog's window and clears its handle.
    EXPECT_EQ(dlg.m_hWnd, nullptr);
}

TEST(Modal, NestedLoopInsideTimerHandler)
{
    RegisterTestDialog();
    NestingWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, "n", WS_POPUP, CRect(0, 0, 20, 20), nullptr, 0));
    wnd.SetTimer(1, 10);
    ASSERT_TRUE(uitest::PumpUntil([&] { return wnd.ticksAfter > 0; }));
    EXPECT_EQ(wnd.innerResult, 5);
}

TEST(Modal, MissingTemplateFails)
{
    CDialog dlg(424242);
    EXPECT_EQ(dlg.DoModal(), -1);
}
