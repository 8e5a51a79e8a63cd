// Steps of the replay and recovery scenarios: a start day picked in the
// replay picker's calendar as the user picks it, a replay of a day played from
// the replay bar, a lost quote link, the trading day the quote table shows.
#pragma once

#include <cstdint>
#include <ctime>
#include <map>
#include <string>

#include "include/ITickvault.h"
#include "quotes/QuoteGridCtrl.h"
#include "quotes/QuoteRowItem.h"
#include "replay/DlgTimeCenter.h"
#include "shell/ChildView.h"
#include "tests/app/AppScenario.h"
#include "widgets/DlgStartEndTimeCtrl.h"

class ReplaySteps : public AppScenario {
protected:
    // Picks a day in the picker's calendar: year list, month list, day cell, OK.
    void PickDay(int year, int month, int day)
    {
        CDlgStartEndTimeCtrl* picker = nullptr;
        auto shown = [&](auto ready) {
            return WaitUntil([&] {
                picker = FindVisible<CDlgStartEndTimeCtrl>();
                return picker && ready(picker->m_startCalendar);
            });
        };
        if (!shown([](CalendarPanel& c) { return !c.yearButton.IsRectEmpty(); }))
            return;
        Click(picker, picker->m_startCalendar.yearButton.CenterPoint());
        if (!shown([&](CalendarPanel& c) { return c.yearList && c.yearCells.count(year); }))
            return;
        Click(picker, picker->m_startCalendar.yearCells[year].CenterPoint());
        if (!shown([](CalendarPanel& c) { return !c.yearList && !c.monthButton.IsRectEmpty(); }))
            return;
        Click(picker, picker->m_startCalendar.monthButton.CenterPoint());
        if (!shown([&](CalendarPanel& c) { return c.monthList && c.monthCells.count(month); }))
            return;
        Click(picker, picker->m_startCalendar.monthCells[month].CenterPoint());
        std::tm wanted{};
        wanted.tm_year = year - 1900;
        wanted.tm_mon = month - 1;
        wanted.tm_mday = day;
        wanted.tm_isdst = -1;
        const std::int64_t midnight = std::mktime(&wanted);
        if (!shown([&](CalendarPanel& c) { return !c.monthList && c.dayCells.count(midnight); }))
            return;
        Click(picker, picker->m_startCalendar.dayCells[midnight].CenterPoint());
        Click(picker, picker->m_rcOk.CenterPoint());
    }
    // Opens the replay bar, picks the day as the start and plays it.
    void PlayReplayOf(int year, int month, int day, CDlgTimeCenter** played)
    {
        ClickSideEntry(CChildView::kReplay);
        ASSERT_TRUE(WaitUntil([] { return TimeCenterInstance && TimeCenterInstance->IsWindowVisible(); }));
        CDlgTimeCenter* bar = TimeCenterInstance;
        RunSoon([=, this] { PickDay(year, month, day); });
        Click(bar, CDlgTimeCenter::TimeBoxRect().CenterPoint());
        Click(bar, bar->m_buttons[CDlgTimeCenter::CmdPlay]->m_rect.CenterPoint());
        ASSERT_EQ(bar->m_state, CDlgTimeCenter::Playing);
        *played = bar;
    }
    // The quote link drops while the market trades, wqsim's clock moves on to
    // resumeAt ("2026-12-14+10:44:30") and holds there, and the program
    // reconnects by itself.
    void LoseTheLinkUntil(const std::string& resumeAt)
    {
        Control("/_wqsim/clock?hold=0");
        Control("/_wqsim/fault?quote.unreachable=1");
        ASSERT_TRUE(WaitUntil([] { return !GetTickvault()->IsConnected(); }, 30000)) << "the link never dropped";
        Control("/_wqsim/clock?set=" + resumeAt + "&hold=1");
        Control("/_wqsim/fault?clear=1");
        ASSERT_TRUE(WaitUntil([] { return GetTickvault()->IsConnected(); }, 60000)) << "the program never reconnected";
    }
    // The trading day of the quote table's first row (0 while it has none).
    static int FirstRowDay(CQuoteGridCtrl& table)
    {
        if (table.RowCount() == 0)
            return 0;
        DC_Quote quote;
        std::map<int, COLORREF> flashes;
        table.Rows[0]->GetSnapshot(quote, flashes);
        return quote.TradingDay;
    }
};
