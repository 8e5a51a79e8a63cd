// Space while a modal dialog runs is that dialog's key: with the replay bar's
// date picker or the settings dialog open, Space leaves the replay behind it
// stopped. A day picked then is the start of the stopped bar, and while the
// replay plays the date box opens no picker. Keys go through the X server,
// as the user's keyboard (scripts/xvfb-wm).
#include "tests/app/KeyReleaseProbe.h"
#include "tests/app/MarketClock.h"
#include "tests/app/ReplaySteps.h"

#include "platform/base/CTime.h"
#include "shell/DlgSetting.h"
#include "tests/platform/ui/X11Desktop.h"

#include <string>

namespace {

class ModalKeysScenario : public ReplaySteps {
protected:
    // Today 09:00, the bar's first start, lies before the program's clock.
    ScopedMarketClock m_clock{"2026-12-14 10:00:00"};

    // The keys go through an X display with a window manager; the bar is
    // open, stopped, after the demo login.
    void SetUp() override
    {
        ReplaySteps::SetUp();
        XDESK_SKIP_WITHOUT_WINDOW_MANAGER("the keys go through an X display with a window manager");
        LoginAsDemo();
        bar = OpenReplayBar();
        ASSERT_NE(bar, nullptr);
    }
    CDlgTimeCenter* bar = nullptr;
    KeyReleaseProbe space{Qt::Key_Space};

    // Space on the X server's keyboard once the dialog holds the keyboard
    // (*focused); true once the program has taken it.
    bool PressSpaceIn(const CWnd* dialog, bool* focused)
    {
        space.Reset();
        *focused = dialog && WaitUntil([&] { return HoldsTheKeyboard(dialog); });
        return *focused && xdesk::PressKeys("space") && WaitUntil([&] { return space.Seen(); }, 10000);
    }
    static const char* StateName(int state)
    {
        return state == CDlgTimeCenter::Stopped ? "stopped" : state == CDlgTimeCenter::Paused ? "paused" : "playing";
    }
};

TEST_F(ModalKeysScenario, SpaceInTheReplayDatePickerLeavesTheReplayStoppedAndThePickedDayStartsIt)
{
    // The picker open, Space, then a day and OK, as the user picks it.
    bool shown = false, focused = false, taken = false;
    int stateAtSpace = -1;
    RunWhenShown([] { return uitest::FindVisible<CDlgStartEndTimeCtrl>() != nullptr; },
                 [&] {
                     shown = true;
                     taken = PressSpaceIn(uitest::FindVisible<CDlgStartEndTimeCtrl>(), &focused);
                     stateAtSpace = bar->m_state;
                     PickDay(2026, 12, 10);
                 },
                 "day picker");
    Click(bar, CDlgTimeCenter::TimeBoxRect().CenterPoint());
    ASSERT_TRUE(shown);
    ASSERT_TRUE(focused) << "the window manager never gave the picker the keyboard";
    ASSERT_TRUE(taken) << "the program never got the Space";
    EXPECT_EQ(stateAtSpace, CDlgTimeCenter::Stopped)
        << "Space behind the picker left the replay " << StateName(stateAtSpace);
    EXPECT_EQ(bar->m_state, CDlgTimeCenter::Stopped) << "the replay is " << StateName(bar->m_state);
    // The day picked is the start of a stopped bar, never of a running replay.
    if (bar->m_state == CDlgTimeCenter::Stopped)
        EXPECT_EQ(bar->m_start, CTime(2026, 12, 10, 9, 0, 0).GetTime()) << "the picked day is not the start";
    else
        EXPECT_NE(bar->m_start, CTime(2026, 12, 10, 9, 0, 0).GetTime()) << "the picked day went into the replay";

    // Playing, the date box opens no picker: the start stays what it plays from.
    if (bar->m_state == CDlgTimeCenter::Stopped)
        Click(bar, bar->m_buttons[CDlgTimeCenter::CmdPlay]->m_rect.CenterPoint());
    ASSERT_EQ(bar->m_state, CDlgTimeCenter::Playing);
    const std::int64_t playedFrom = bar->m_start;
    bool pickerWhilePlaying = false;
    {
        uitest::AnswerEach<CDlgStartEndTimeCtrl> cancel([&](CDlgStartEndTimeCtrl* picker) {
            pickerWhilePlaying = true;
            picker->EndDialog(IDCANCEL);
        });
        Click(bar, CDlgTimeCenter::TimeBoxRect().CenterPoint());
        Settle();
    }
    EXPECT_FALSE(pickerWhilePlaying) << "the date box opened its picker while the replay plays";
    EXPECT_EQ(bar->m_start, playedFrom);
}

TEST_F(ModalKeysScenario, SpaceInTheSettingsDialogLeavesTheReplayStopped)
{
    bool focused = false, taken = false;
    int stateAtSpace = -1;
    RunWhenShown([] { return uitest::FindVisible<CDlgSetting>() != nullptr; },
                 [&] {
                     taken = PressSpaceIn(uitest::FindVisible<CDlgSetting>(), &focused);
                     stateAtSpace = bar->m_state;
                     // Space may have pressed the dialog's focused button; else
                     // the user closes it.
                     if (CDlgSetting* dialog = uitest::FindVisible<CDlgSetting>())
                         dialog->EndDialog(IDCANCEL);
                 },
                 "settings dialog");
    ClickSideEntry(CChildView::kSettings);
    ASSERT_TRUE(WaitUntil([] { return uitest::FindVisible<CDlgSetting>() == nullptr; }));
    ASSERT_TRUE(focused) << "the window manager never gave the settings dialog the keyboard";
    ASSERT_TRUE(taken) << "the program never got the Space";
    EXPECT_EQ(stateAtSpace, CDlgTimeCenter::Stopped)
        << "Space behind the settings dialog left the replay " << StateName(stateAtSpace);
    EXPECT_EQ(bar->m_state, CDlgTimeCenter::Stopped) << "the replay is " << StateName(bar->m_state);
}

} // namespace
