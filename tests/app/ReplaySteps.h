// Steps of the replay and recovery scenarios: a start day picked in the
// replay picker's calendar as the user picks it, a replay of a day played from
// the replay bar, a lost quote link, the trading day the quote table shows.
#pragma once

#include <cstdint>
#include <ctime>
#include <map>
#include <sstream>
#include <string>
#include <typeinfo>

#include <QTest>
#include <QWidget>
#include <QWindow>

#include "include/ITickvault.h"
#include "platform/ui/Input.h"
#include "platform/ui/WndCore.h"
#include "quotes/ChartContainer.h"
#include "quotes/QuoteGridCtrl.h"
#include "quotes/WndChartContainer.h"
#include "quotes/WndQuoteGird.h"
#include "quotes/GridStyle.h"
#include "quotes/QuoteRowItem.h"
#include "replay/DlgTimeCenter.h"
#include "shell/ChildView.h"
#include "shell/PageQuote.h"
#include "tests/app/AppScenario.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "widgets/DlgStartEndTimeCtrl.h"
#include "widgets/PopupList.h"

class ReplaySteps : public AppScenario {
protected:
    // The quote list's first row opened by a double click and set to one
    // minute as the period bar sets it; true once the chart draws every bar
    // it holds, more than `moreThan` of them. (A template, so that only the
    // scenarios that open a chart see the chart's headers.)
    template <class Pane>
    bool OpenFirstRowAsOneMinuteChart(Pane& pane, int moreThan)
    {
        return OpenFirstRowAsChartOf(pane, 3, 1, moreThan);
    }
    // The same with the period of that kind and count.
    template <class Pane>
    bool OpenFirstRowAsChartOf(Pane& pane, int kind, int count, int moreThan)
    {
        CQuoteGridCtrl& table = pane.GridView->Table;
        const int height = GetGridStyle().RowHeight;
        QTest::mouseDClick(uitest::WidgetOf(&table), Qt::LeftButton, {},
                           QPoint(60, (0 - table.TopRow + 1) * height + height / 2));
        if (!WaitUntil([&] { return pane.ViewKind == 1 && pane.ChartView; }))
            return false;
        const int period[2] = {kind, count};
        pane.ChartView->SetPeriod(period, false);
        auto& chart = pane.ChartView->KLineChart;
        return WaitUntil([&] {
            return chart.PeriodKind() == kind && chart.HeldBarCount() > moreThan && !chart.Loading() &&
                   chart.Chart()->GetBarCount() == chart.HeldBarCount();
        }, 60000);
    }
    // Picks a day in the picker's calendar: year list, month list, day cell,
    // OK. A step that does not come fails the scenario and cancels the
    // picker, so that the click that opened it returns.
    void PickDay(int year, int month, int day)
    {
        CDlgStartEndTimeCtrl* picker = nullptr;
        auto shown = [&](const char* what, auto ready) {
            if (WaitUntil([&] {
                    picker = FindVisible<CDlgStartEndTimeCtrl>();
                    return picker && ready(picker->m_startCalendar);
                }))
                return true;
            ADD_FAILURE() << "the day picker never showed " << what << "; " << PickerState();
            if (picker)
                picker->EndDialog(IDCANCEL);
            return false;
        };
        if (!shown("its year button", [](CalendarPanel& c) { return !c.yearButton.IsRectEmpty(); }))
            return;
        Click(picker, picker->m_startCalendar.yearButton.CenterPoint());
        if (!shown("the year", [&](CalendarPanel& c) { return c.yearList && c.yearCells.count(year); }))
            return;
        Click(picker, picker->m_startCalendar.yearCells[year].CenterPoint());
        if (!shown("its month button", [](CalendarPanel& c) { return !c.yearList && !c.monthButton.IsRectEmpty(); }))
            return;
        Click(picker, picker->m_startCalendar.monthButton.CenterPoint());
        if (!shown("the month", [&](CalendarPanel& c) { return c.monthList && c.monthCells.count(month); }))
            return;
        Click(picker, picker->m_startCalendar.monthCells[month].CenterPoint());
        std::tm wanted{};
        wanted.tm_year = year - 1900;
        wanted.tm_mon = month - 1;
        wanted.tm_mday = day;
        wanted.tm_isdst = -1;
        const std::int64_t midnight = std::mktime(&wanted);
        if (!shown("the day", [&](CalendarPanel& c) { return !c.monthList && c.dayCells.count(midnight); }))
            return;
        Click(picker, picker->m_startCalendar.dayCells[midnight].CenterPoint());
        Click(picker, picker->m_rcOk.CenterPoint());
    }
    // What the picker shows and who holds the mouse, for a step that did not come.
    static std::string PickerState()
    {
        std::ostringstream out;
        CDlgStartEndTimeCtrl* picker = uitest::FindVisible<CDlgStartEndTimeCtrl>();
        auto rect = [](const CRect& r) {
            return std::to_string(r.left) + "," + std::to_string(r.top) + "-" + std::to_string(r.right) + "," +
                   std::to_string(r.bottom);
        };
        if (!picker) {
            out << "the picker is closed";
        } else {
            CRect client;
            picker->GetClientRect(&client);
            const CalendarPanel& c = picker->m_startCalendar;
            out << "the picker shows " << (c.yearList ? "its year list" : c.monthList ? "its month list" : "its days")
                << ", client " << rect(client) << ", calendar " << rect(c.area) << ", year button "
                << rect(c.yearButton) << ", " << c.yearCells.size() << " year cells";
            if (WndCore* core = picker->Core()) {
                const QRect invalid = core->invalid.boundingRect();
                QWindow* window = core->widget ? core->widget->windowHandle() : nullptr;
                out << "; painting " << core->inPaint << ", updates " << (core->widget && core->widget->updatesEnabled())
                    << ", exposed " << (window && window->isExposed()) << ", invalid " << invalid.x() << ","
                    << invalid.y() << " " << invalid.width() << "x" << invalid.height();
            }
        }
        CWnd* capture = CWnd::FromHandle(::GetCapture());
        out << "; the mouse is held by " << (capture ? typeid(*capture).name() : "no window");
        return out.str();
    }
    // Opens the bar's day picker with a click on its date box and picks the
    // day there; the bar then starts on that day.
    void ChooseStartDay(CDlgTimeCenter* bar, int year, int month, int day)
    {
        RunWhenShown([] { return uitest::FindVisible<CDlgStartEndTimeCtrl>() != nullptr; },
                     [=, this] { PickDay(year, month, day); }, "day picker");
        Click(bar, CDlgTimeCenter::TimeBoxRect().CenterPoint());
        std::tm start{};
        const std::time_t startTime = static_cast<std::time_t>(bar->m_start);
        localtime_r(&startTime, &start);
        ASSERT_EQ((start.tm_year + 1900) * 10000 + (start.tm_mon + 1) * 100 + start.tm_mday,
                  year * 10000 + month * 100 + day)
            << "the replay bar does not start on the day picked";
    }
    // Opens the replay bar from the side bar; null when it did not show.
    CDlgTimeCenter* OpenReplayBar()
    {
        ClickSideEntry(CChildView::kReplay);
        EXPECT_TRUE(WaitUntil([] { return TimeCenterInstance && TimeCenterInstance->IsWindowVisible(); }))
            << "the replay bar did not show";
        return TimeCenterInstance && TimeCenterInstance->IsWindowVisible() ? TimeCenterInstance : nullptr;
    }
    // Opens the replay bar, picks the day as the start and plays it.
    void PlayReplayOf(int year, int month, int day, CDlgTimeCenter** played)
    {
        CDlgTimeCenter* bar = OpenReplayBar();
        ASSERT_NE(bar, nullptr);
        ASSERT_NO_FATAL_FAILURE(ChooseStartDay(bar, year, month, day));
        Click(bar, bar->m_buttons[CDlgTimeCenter::CmdPlay]->m_rect.CenterPoint());
        ASSERT_EQ(bar->m_state, CDlgTimeCenter::Playing);
        *played = bar;
    }
    // The replay's clock stands at its start while the replay loads its days,
    // which on a busy machine can take minutes: the bound only catches a load
    // that never ends.
    void WaitForTheReplayToLoad(const std::string& what = "its days")
    {
        int loaded = 0;
        ASSERT_TRUE(WaitUntil([&] { return !GetTickvault()->GetReplayState(&loaded); }, 300000))
            << "the replay still loads " << what << ": " << loaded << " %";
    }
    // Picks a speed ("15X", "900X") from the list the bar's speed box drops.
    void ChooseSpeedOf(CDlgTimeCenter* bar, const char* caption)
    {
        ASSERT_TRUE(PickFromDroppedList(bar, CDlgTimeCenter::SpeedBoxRect(), caption))
            << "the speed list has no " << caption;
    }
    // With wqsim's market running, the replay of the day plays at 60X from
    // its start until its clock is `seconds` past it.
    void PlayReplayAt60XFor(int year, int month, int day, int seconds, CDlgTimeCenter** played)
    {
        Control("/_wqsim/clock?hold=0");
        CDlgTimeCenter* bar = nullptr;
        ASSERT_NO_FATAL_FAILURE(PlayReplayOf(year, month, day, &bar));
        *played = bar;
        ASSERT_NO_FATAL_FAILURE(ChooseSpeedOf(bar, "60X"));
        ASSERT_NO_FATAL_FAILURE(WaitForTheReplayToLoad());
        const std::int64_t start = bar->m_start;
        ASSERT_TRUE(WaitUntil([&] { return GetTickvault()->GetServerTime(false) >= start + seconds; }, 120000))
            << "the replay stood still";
    }
    // The market moves on to marketAt ("2026-12-14+10:46:00") and stands
    // still there; the user stops the replay on the bar.
    void StopReplayWithTheMarketAt(CDlgTimeCenter* bar, const std::string& marketAt)
    {
        Control("/_wqsim/clock?set=" + marketAt + "&hold=1");
        Click(bar, bar->m_buttons[CDlgTimeCenter::CmdStop]->m_rect.CenterPoint());
        ASSERT_EQ(bar->m_state, CDlgTimeCenter::Stopped);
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
