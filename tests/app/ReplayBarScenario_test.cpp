// The market-replay bar in the running program: opened from the side bar, it
// sits at the bottom middle of the main window and follows it; its date box
// picks the day the replay starts on, its speed box the speed the centre
// replays at; Space plays and pauses it instead of opening the key wizard; it
// shows on the quote page only.
#include "tests/app/AppScenario.h"
#include "tests/app/MarketClock.h"

#include "include/ITickvault.h"
#include "quotes/ChartContainer.h"
#include "quotes/WndQuoteGird.h"
#include "platform/ui/ShellApi.h"
#include "quotes/DlgEmptyQuoteBtn.h"
#include "quotes/DlgKeyWizard.h"
#include "replay/DlgTimeCenter.h"
#include "shell/ChildView.h"
#include "widgets/DlgStartEndTimeCtrl.h"
#include "shell/MainFrame.h"
#include "widgets/PopupList.h"

#include <ctime>

namespace {

class ReplayBarScenario : public AppScenario {
protected:
    // The bar's replay starts today at 09:00 by the program's clock: the
    // clock is the market's morning, also when the test runs at night.
    ScopedMarketClock m_clock{"2026-12-14 10:00:00"};
    // Opens the bar from the side bar's replay entry.
    CDlgTimeCenter* OpenBar()
    {
        ClickSideEntry(CChildView::kReplay);
        EXPECT_TRUE(WaitUntil([] { return TimeCenterInstance && TimeCenterInstance->IsWindowVisible(); }))
            << "the replay bar did not show";
        return TimeCenterInstance;
    }
    // Every workspace's side tab sits on its workspace's left edge.
    static bool SideTabsFollowTheirWorkspaces()
    {
        for (CDlgEmptyQuoteBtn* tab : CDlgEmptyQuoteBtn::All()) {
            if (!tab->GetSafeHwnd() || !tab->Owner)
                continue;
            RECT owner{};
            tab->Owner->GetOwnerRect(&owner);
            const int middle = (owner.top + owner.bottom) / 2;
            if (tab->Place != CRect(owner.left, middle - 40, owner.left + 20, middle + 40))
                return false;
        }
        return !CDlgEmptyQuoteBtn::All().empty();
    }
    // The bottom middle of the main window, on the status bar's top edge:
    // the bar covers neither the status bar nor the page.
    CRect ExpectedBarRect(CWnd* frame) const
    {
        const CRect main = ScreenRect(frame);
        const int left = (main.left + main.right) / 2 - 375;
        const int bottom = ScreenRect(&MainView().m_stateBar).top;
        return CRect(left, bottom - 60, left + 750, bottom);
    }
    // The newest weekday two days before the program's today that the
    // picker's calendar shows: the bar refuses a start after its own clock,
    // which is the market's, not the machine's.
    static std::int64_t PastWeekday(const CDlgStartEndTimeCtrl& picker)
    {
        const std::time_t now = static_cast<std::time_t>(GetLocalTime64());
        std::int64_t best = 0;
        for (const auto& [day, cell] : picker.m_startCalendar.dayCells) {
            std::time_t t = static_cast<std::time_t>(day);
            std::tm local{};
            localtime_r(&t, &local);
            const bool weekday = local.tm_wday >= 1 && local.tm_wday <= 5;
            if (weekday && day + 2 * 86400 < now && day > best)
                best = day;
        }
        return best;
    }
};

TEST_F(ReplayBarScenario, DateAndSpeedBoxesStartTheReplayOnTheChosenDayAtTheChosenSpeed)
{
    LoginAsDemo();
    CDlgTimeCenter* bar = OpenBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(ScreenRect(bar), ExpectedBarRect(MainFrame()));

    // The date box opens the one-calendar picker; a click on a day and OK.
    std::int64_t chosenDay = 0;
    bool singleDate = false;
    RunSoon([&] {
        CDlgStartEndTimeCtrl* picker = nullptr;
        if (!WaitUntil([&] {
                picker = FindVisible<CDlgStartEndTimeCtrl>();
                return picker && !picker->m_startCalendar.dayCells.empty() && !picker->m_rcOk.IsRectEmpty();
            }))
            return;
        singleDate = picker->SingleDate == 1 && !picker->m_endCalendar.IsShown();
        chosenDay = PastWeekday(*picker);
        Screenshot("ReplayBarScenario.DatePicker");
        Click(picker, picker->m_startCalendar.dayCells[chosenDay].CenterPoint());
        Click(picker, picker->m_rcOk.CenterPoint());
    });
    Click(bar, CDlgTimeCenter::TimeBoxRect().CenterPoint());
    ASSERT_NE(chosenDay, 0) << "the date picker did not open";
    EXPECT_TRUE(singleDate);
    std::tm start{};
    const std::time_t startTime = static_cast<std::time_t>(bar->m_start);
    localtime_r(&startTime, &start);
    EXPECT_EQ(bar->m_start - start.tm_hour * 3600 - start.tm_min * 60 - start.tm_sec, chosenDay);

    // The speed box drops its list of speeds; 900X is the last entry.
    CString lastText;
    DropList(bar, CDlgTimeCenter::SpeedBoxRect(), [&](CPopupList& list) {
        lastText = list.m_items.back().text;
        Screenshot("ReplayBarScenario.SpeedList");
        Click(&list, list.m_items.back().rect.CenterPoint());
    });
    EXPECT_EQ(lastText, "900X");
    EXPECT_EQ(bar->m_speedIndex, 10);

    // Play: the centre replays from the chosen day, far faster than real time.
    Click(bar, bar->m_buttons[CDlgTimeCenter::CmdPlay]->m_rect.CenterPoint());
    EXPECT_EQ(bar->m_state, CDlgTimeCenter::Playing);
    const std::int64_t from = bar->m_start;
    ASSERT_TRUE(WaitUntil([&] { return GetTickvault()->GetServerTime(false) >= from; }));
    EXPECT_LT(GetTickvault()->GetServerTime(false), chosenDay + 86400);
    // The clock stands while the replay loads its days, which on a busy
    // machine takes as long as it takes; the speed shows once they are in.
    int loaded = 0;
    ASSERT_TRUE(WaitUntil([&] { return !GetTickvault()->GetReplayState(&loaded); }, 300000))
        << "the replay still loads its days: " << loaded << " %";
    EXPECT_TRUE(WaitUntil([&] { return GetTickvault()->GetServerTime(false) >= from + 1800; }, 120000))
        << "half an hour of market did not pass: the speed was not used";
}

TEST_F(ReplayBarScenario, SpacePlaysAndPausesTheReplayAndNoLongerOpensTheKeyWizard)
{
    LoginAsDemo();
    CDlgTimeCenter* bar = OpenBar();
    ASSERT_NE(bar, nullptr);
    Click(bar, bar->m_buttons[CDlgTimeCenter::CmdPlay]->m_rect.CenterPoint());
    ASSERT_EQ(bar->m_state, CDlgTimeCenter::Playing);

    // In the quote list, where a typed character opens the key wizard.
    CChartContainer* pane = nullptr;
    ASSERT_TRUE(WaitUntil([&] {
        pane = ActivePane();
        return pane && pane->GridView && pane->GridView->Table.RowCount() > 3;
    }));
    CWnd* target = &pane->GridView->Table;
    ClickCenter(target);
    Key(target, Qt::Key_Space, " ");
    EXPECT_EQ(bar->m_state, CDlgTimeCenter::Paused);
    Key(target, Qt::Key_Space, " ");
    EXPECT_EQ(bar->m_state, CDlgTimeCenter::Playing);
    Settle();
    EXPECT_FALSE(KeyWizardInstance && KeyWizardInstance->IsWindowVisible()) << "Space opened the key wizard";
}

TEST_F(ReplayBarScenario, ShowsOnTheQuotePageOnlyAndFollowsTheMainWindow)
{
    LoginAsDemo();
    CDlgTimeCenter* bar = OpenBar();
    ASSERT_NE(bar, nullptr);

    ClickPageTab(1);
    EXPECT_TRUE(WaitUntil([&] { return !bar->IsWindowVisible(); })) << "the bar stayed on the user centre";
    ClickPageTab(0);
    EXPECT_TRUE(WaitUntil([&] { return bar->IsWindowVisible() != FALSE; }));

    // The window manager restores, moves and resizes the main window.
    MainFrame()->SendMessage(WM_SYSCOMMAND, SC_RESTORE);
    MainFrame()->MoveWindow(120, 80, 1100, 700);
    EXPECT_TRUE(WaitUntil([&] { return ScreenRect(bar) == ExpectedBarRect(MainFrame()); }))
        << "the bar stayed behind after a move and resize";
    EXPECT_TRUE(WaitUntil(SideTabsFollowTheirWorkspaces)) << "the workspaces' side tabs stayed behind";
    MainFrame()->MoveWindow(200, 100, 1100, 700);
    EXPECT_TRUE(WaitUntil([&] { return ScreenRect(bar) == ExpectedBarRect(MainFrame()); }))
        << "the bar stayed behind after a move";
    EXPECT_TRUE(WaitUntil(SideTabsFollowTheirWorkspaces)) << "the workspaces' side tabs stayed behind";
}

} // namespace
