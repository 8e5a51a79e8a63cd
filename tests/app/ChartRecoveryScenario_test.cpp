// Charts that lived through a lost quote link show what a chart opened
// afresh shows: an intraday chart and a 1-minute chart of one contract, slot
// for slot, after the link came back within the day and after it came back
// on the next trading day; a trend line and a note drawn on a 1-minute
// chart stay on their bars after the link came back and after older
// history was loaded, as they lie on a chart opened afresh.
#include "tests/app/ReplaySteps.h"
#include "tests/app/StandaloneChart.h"
#include "tests/app/WqsimDayTicks.h"
#include "tests/common/TickFileFold.h"


#include <algorithm>
#include <cstdlib>
#include <map>
#include <cstring>
#include <ctime>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/CTime.h"
#include "platform/ui/Screenshot.h"
#include "quotes/ChartContainer.h"
#include "quotes/ChartCtrl.h"
#include "quotes/ChartMessages.h"
#include "quotes/GridStyle.h"
#include "quotes/WndChartContainer.h"
#include "quotes/WndKChart.h"
#include "quotes/WndQuoteGird.h"
#include "replay/DlgTimeCenter.h"
#include "shell/PageQuote.h"

namespace {

std::string Clock(std::int64_t t)
{
    const std::time_t tt = static_cast<std::time_t>(t);
    std::tm parts{};
    localtime_r(&tt, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%m-%d %H:%M", &parts);
    return text;
}

// A market minute as the program's clock reads it.
std::int64_t Local(int year, int month, int day, int hour, int minute)
{
    return CTime(year, month, day, hour, minute, 0).GetTime();
}

std::string BarText(const DC_KData& bar)
{
    std::ostringstream out;
    out << Clock(bar.Time) << " close " << bar.Close << " volume " << bar.Volume << " oi " << bar.OpenInterest
        << " day " << bar.TradingDay;
    return out.str();
}

// The first bar or slot where two series differ; empty when they agree.
std::string SeriesDifference(const char* what, const std::vector<DC_KData>& shown,
                             const std::vector<DC_KData>& fresh)
{
    if (fresh.empty())
        return std::string(what) + ": the fresh chart holds nothing";
    for (std::size_t i = 0; i < std::min(shown.size(), fresh.size()); ++i)
        if (std::memcmp(&shown[i], &fresh[i], sizeof(DC_KData)) != 0)
            return std::string(what) + " " + std::to_string(i) + ": " + BarText(shown[i]) + ", fresh " +
                   BarText(fresh[i]);
    if (shown.size() != fresh.size())
        return std::string(what) + ": " + std::to_string(shown.size()) + " shown, " + std::to_string(fresh.size()) +
               " fresh";
    return {};
}

class ChartRecoveryScenario : public ReplaySteps {
protected:
    std::vector<std::string> WqsimOptions() const override
    {
        return {"--seed", "11", "--clock", "2026-12-14 14:50:00"};
    }
    CChartContainer& LoginToTheList() { return *LoginToTheQuoteList(3); }
    // The quote link drops while the market trades, wqsim's clock moves on
    // to resumeAt and runs on, and the program reconnects by itself; once the
    // charts reached the minute after resumeAt, the market stands still.
    // dayQuotesFault is what wqsim does with the asks for the day's quotes
    // meanwhile (by default they come a while after the pushes).
    void LoseTheLinkWhileTrading(const std::string& resumeAt, std::int64_t nextMinute, StandaloneChart& minutes,
                                 const std::string& dayQuotesFault = "quote.delay=6000")
    {
        Control("/_wqsim/clock?hold=0");
        Control("/_wqsim/fault?quote.unreachable=1");
        ASSERT_TRUE(WaitUntil([] { return !GetTickvault()->IsConnected(); }, 30000)) << "the link never dropped";
        Control("/_wqsim/clock?set=" + resumeAt);
        // The day's quotes come a while after the pushes of the market, as
        // from a busy server.
        Control("/_wqsim/fault?clear=1");
        Control("/_wqsim/fault?" + dayQuotesFault);
        ASSERT_TRUE(WaitUntil([] { return GetTickvault()->IsConnected(); }, 60000)) << "the program never reconnected";
        ASSERT_TRUE(WaitUntil([&] { return !minutes.Slots().empty() && minutes.Slots().back().Time >= nextMinute; },
                              90000))
            << "the 1-minute chart never reached " << Clock(nextMinute);
        Control("/_wqsim/clock?hold=1");
        Control("/_wqsim/fault?clear=1");
    }
    // The chart's slots against a chart of the same contract and period
    // opened now; empty when they agree slot for slot.
    std::string AgainstFreshOpen(StandaloneChart& live, const char* what)
    {
        StandaloneChart fresh(live.chart.Contract(), live.chart.PeriodKind(), live.chart.PeriodCount());
        if (!WaitUntil([&] { return fresh.Shown(); }, 60000))
            return std::string(what) + ": the fresh chart shows nothing";
        std::string difference;
        WaitUntil([&] { return (difference = SeriesDifference(what, Shown(live, fresh), fresh.Slots())).empty(); },
                  60000);
        return difference;
    }
    // The chart's 1-minute bars of wqsim's trading day against the fold of
    // the day's quotes wqsim gives a connection of its own; empty when they
    // agree bar for bar.
    std::string AgainstWqsimsDay(StandaloneChart& minutes)
    {
        DC_Contract c = minutes.chart.Contract();
        const std::string month = c.Month;
        const std::string line =
            std::string(c.Breed->Exchange->Code) + "|" + c.Breed->Code + "|" + month.substr(month.size() - 2);
        const WqsimDayTicks day = ReadWqsimDayTicks(Sim().Ports().quote, line);
        if (!day.answered || day.ticks.empty())
            return line + ": wqsim gave no day quotes";
        const std::string difference =
            tickfold::DifferencesFromFold(tickfold::Fold(day.Ticks(), 1 << 30, 60), minutes.Slots(), day.TradingDay());
        return difference.empty() ? difference : line + ": " + difference;
    }
    void AfterAReplayAndALostLink(bool againstWqsim, const std::string& dayQuotesFault = "quote.delay=6000");
    // What the chart shows from the fresh chart's first bar on: a live
    // K-line chart may also hold older bars that a fresh request leaves out.
    static std::vector<DC_KData> Shown(StandaloneChart& live, StandaloneChart& fresh)
    {
        std::vector<DC_KData> shown = live.Slots();
        const std::vector<DC_KData> opened = fresh.Slots();
        if (live.chart.Intraday() || opened.empty())
            return shown;
        auto first = std::find_if(shown.begin(), shown.end(),
                                  [&](const DC_KData& bar) { return bar.Time >= opened.front().Time; });
        shown.erase(shown.begin(), first);
        return shown;
    }
    // Where each point of each drawing lies: the time of the bar under it,
    // read from the chart at the pixel where the chart draws the point.
    static std::string DrawingPlaces(CCChartCtrl& chart)
    {
        std::ostringstream out;
        IKShape* shapes[8] = {};
        const int count = chart.Chart()->GetShapes(shapes, 8);
        CRect client;
        CWnd::FromHandle(chart.Chart()->GetHwnd())->GetClientRect(&client);
        const std::vector<DC_KData> bars = chart.HeldBars();
        for (int s = 0; s < count; ++s) {
            ShapeInfo info{};
            shapes[s]->GetInfo(&info);
            for (int p = 0; p < info.PointCount; ++p) {
                // The point's bar and 60 on either side in view, a few pixels each.
                int bar = 0;
                while (bar + 1 < static_cast<int>(bars.size()) && static_cast<int>(bars[bar].Time) < info.Points[p].Time)
                    ++bar;
                chart.Chart()->SetVisibleRange(std::max(0, bar - 60),
                                               std::min(static_cast<int>(bars.size()) - 1, bar + 60));
                chart.Chart()->Paint();
                // A handle covers the point's pixel and 4 pixels around it;
                // a note's box has the point at its top left corner.
                int left = -1, right = -1, top = -1;
                for (int y = client.top; y < client.bottom && left < 0; ++y)
                    for (int x = client.left; x < client.right; ++x)
                        if (shapes[s]->HitTest(CPoint(x, y)) == p) {
                            if (left < 0)
                                left = x, top = y;
                            right = x;
                        }
                out << "shape " << info.Type << " point " << p << ": ";
                if (left < 0) {
                    out << "not drawn\n";
                    continue;
                }
                const int x = info.Type == 21 ? left : (left + right) / 2;
                ChartHitInfo hit;
                chart.Chart()->HitTest(&hit, x, info.Type == 21 ? top : top + 4);
                out << (hit.BarTime == info.Points[p].Time ? "on its bar"
                                                           : "at " + Clock(info.Points[p].Time) + " on the bar of " +
                                                                 Clock(hit.BarTime))
                    << "\n";
            }
        }
        return out.str();
    }
};

TEST_F(ChartRecoveryScenario, IntradayAndMinuteChartsEqualAFreshOpenAfterALostLinkAndANewTradingDay)
{
    CChartContainer& pane = LoginToTheList();
    const DC_Contract contract = pane.GridView->Table.Rows.at(0)->Contract;
    StandaloneChart intraday(contract, 0, 1);
    StandaloneChart minutes(contract, 3, 1);
    ASSERT_TRUE(WaitUntil([&] { return intraday.Shown() && minutes.Shown(); }, 60000)) << contract.Key;

    // Four minutes of trading go by while the link is lost; the market
    // trades on when it comes back.
    ASSERT_NO_FATAL_FAILURE(LoseTheLinkWhileTrading("2026-12-14+14:54:50", Local(2026, 12, 14, 14, 55), minutes));
    EXPECT_EQ(AgainstFreshOpen(intraday, "intraday slot"), "") << "after the link came back";
    EXPECT_EQ(AgainstFreshOpen(minutes, "1-minute bar"), "") << "after the link came back";

    // The link is lost over the close and comes back on the next trading day.
    ASSERT_NO_FATAL_FAILURE(LoseTheLinkWhileTrading("2026-12-15+09:05:50", Local(2026, 12, 15, 9, 6), minutes));
    EXPECT_EQ(AgainstFreshOpen(intraday, "intraday slot"), "") << "on the next trading day";
    EXPECT_EQ(AgainstFreshOpen(minutes, "1-minute bar"), "") << "on the next trading day";
    Screenshot("ChartRecoveryScenario.NextTradingDay");
}

// Charts open through a replay played and stopped, and charts opened after
// it, live through a lost link: against a fresh open, and with
// againstWqsim, every 1-minute bar of the day against wqsim's day quotes.
void ChartRecoveryScenario::AfterAReplayAndALostLink(bool againstWqsim, const std::string& dayQuotesFault)
{
    CChartContainer& pane = LoginToTheList();
    DC_Contract contract{};
    for (const QG_RowItem* row : pane.GridView->Table.Rows) {
        const std::string breed = row->Contract.Breed ? row->Contract.Breed->Code : "";
        const std::string exchange = row->Contract.Breed ? row->Contract.Breed->Exchange->Code : "";
        if (exchange == "SHFE" || exchange == "DCE") {
            if (breed != "A" && breed != "BU" && breed != "WS") {
                contract = row->Contract;
                break;
            }
        }
    }
    ASSERT_TRUE(contract.Breed) << "no contract of the SHFE or DCE in the list";
    StandaloneChart intraday(contract, 0, 1);
    StandaloneChart minutes(contract, 3, 1);
    ASSERT_TRUE(WaitUntil([&] { return intraday.Shown() && minutes.Shown(); }, 60000)) << contract.Key;

    // Friday is replayed for a while as the market trades on; wqsim pushes
    // nothing more from then on, and the user stops the replay with the
    // market three minutes on: the charts show it as far as they ask for it.
    CDlgTimeCenter* bar = nullptr;
    ASSERT_NO_FATAL_FAILURE(PlayReplayAt60XFor(2026, 12, 11, 600, &bar));
    Control("/_wqsim/fault?quote.hold=1");
    ASSERT_NO_FATAL_FAILURE(StopReplayWithTheMarketAt(bar, "2026-12-14+14:53:10"));
    const std::int64_t stoppedIn = Local(2026, 12, 14, 14, 53);
    ASSERT_TRUE(WaitUntil([&] {
        return intraday.Shown() && minutes.Shown() && minutes.Slots().back().Time >= stoppedIn;
    }, 60000)) << "the charts never showed the market again";
    // Charts opened after the replay too.
    StandaloneChart laterIntraday(contract, 0, 1);
    StandaloneChart laterMinutes(contract, 3, 1);
    ASSERT_TRUE(WaitUntil([&] { return laterIntraday.Shown() && laterMinutes.Shown(); }, 60000));

    // The link drops while the market trades and comes back by itself.
    ASSERT_NO_FATAL_FAILURE(
        LoseTheLinkWhileTrading("2026-12-14+14:55:50", Local(2026, 12, 14, 14, 56), minutes, dayQuotesFault));
    EXPECT_EQ(AgainstFreshOpen(intraday, "intraday slot"), "") << "after the replay and the lost link";
    EXPECT_EQ(AgainstFreshOpen(minutes, "1-minute bar"), "") << "after the replay and the lost link";
    EXPECT_EQ(AgainstFreshOpen(laterIntraday, "intraday slot"), "") << "opened after the replay";
    EXPECT_EQ(AgainstFreshOpen(laterMinutes, "1-minute bar"), "") << "opened after the replay";
    if (!againstWqsim)
        return;
    // The reload that brings the day after the drop retries on the centre's
    // own schedule: each try waits for the day's answer and its lifetime, and
    // the pause between tries doubles up to a minute. A busy machine may need
    // all of it.
    std::string difference;
    for (StandaloneChart* chart : {&minutes, &laterMinutes}) {
        WaitUntil([&] { return (difference = AgainstWqsimsDay(*chart)).empty(); }, 150000);
        EXPECT_EQ(difference, "") << "after the replay and the lost link";
    }
}

TEST_F(ChartRecoveryScenario, AfterAReplayPlayedAndStoppedTheChartsEqualAFreshOpenAfterALostLink)
{
    AfterAReplayAndALostLink(false);
}

// The day's quotes the reload asks for first never come (as from a busy
// server, or on a machine too busy to take them in time); the market trades
// on: the charts still hold wqsim's whole day, not only the minutes after
// the reconnection. (A delay of the answer past the program's wait would
// also hold back wqsim's pushes, which then skip trades no program sees.)
TEST_F(ChartRecoveryScenario, AfterAReplayPlayedAndStoppedTheChartsHoldWqsimsDayAfterALostLink)
{
    AfterAReplayAndALostLink(true, "quote.drop=DRMX");
}

TEST_F(ChartRecoveryScenario, DrawingsStayOnTheirBarsAfterALostLinkAndOlderHistory)
{
    CChartContainer& pane = LoginToTheList();
    ASSERT_TRUE(OpenFirstRowAsOneMinuteChart(pane, 0));
    CWndKChart& view = *pane.ChartView;
    CCChartCtrl& chart = view.KLineChart;
    Settle();

    // A trend line drawn with the mouse, from one press to its release...
    IChartBrowser& browser = *chart.Chart();
    browser.DoCommand(9902);  // no snapping: the points land where the pointer is
    browser.DoCommand(5);
    CRect client;
    CWnd* window = CWnd::FromHandle(browser.GetHwnd());
    window->GetClientRect(&client);
    const CPoint from(client.Width() * 40 / 100, client.Height() * 25 / 100);
    const CPoint to(client.Width() * 70 / 100, client.Height() * 35 / 100);
    uitest::Drag(window, QPoint(from.x, from.y), QPoint(to.x, to.y));
    ASSERT_TRUE(WaitUntil([&] { return browser.GetShapes(nullptr, 0) == 1 && browser.GetDrawState() == 0; }))
        << "the drag drew nothing";
    // ...and a note on the bar 30 minutes before the newest, kept in the chart's drawing file.
    const std::vector<DC_KData> bars = chart.HeldBars();
    ASSERT_GT(bars.size(), 40u);
    ShapeInfo note{};
    note.Type = 21;
    note.Width = 1;
    note.Colour = RGB(255, 255, 0);
    std::strncpy(note.Text, "note", sizeof note.Text - 1);
    note.PointCount = 1;
    note.Points[0].Time = static_cast<int>(bars[bars.size() - 31].Time);
    note.Points[0].Price = bars[bars.size() - 31].Close;
    ASSERT_NE(browser.AddShape(&note), nullptr);
    browser.SaveShapes(chart.DrawingsPath());
    const std::string drawn = DrawingPlaces(chart);
    ASSERT_EQ(drawn.find("not drawn"), std::string::npos) << drawn;
    ASSERT_EQ(drawn.find("the bar of"), std::string::npos) << drawn;

    // Minutes of trading go by while the link is lost: the series comes again.
    ASSERT_NO_FATAL_FAILURE(LoseTheLinkUntil("2026-12-14+14:54:30"));
    const std::int64_t resumed = Local(2026, 12, 14, 14, 54);
    ASSERT_TRUE(WaitUntil([&] {
        const std::vector<DC_KData> held = chart.HeldBars();
        return !held.empty() && held.back().Time >= resumed && browser.GetBarCount() == static_cast<int>(held.size());
    }, 60000)) << "the chart never reached the minute the link came back in";
    {
        StandaloneChart fresh(chart.Contract(), 3, 1);
        ASSERT_TRUE(WaitUntil([&] { return fresh.Shown() && fresh.chart.Chart()->GetShapes(nullptr, 0) == 2; }, 60000));
        EXPECT_EQ(DrawingPlaces(chart), DrawingPlaces(fresh.chart)) << "after the link came back";
    }

    // Scrolled back to its first bar, the chart loads older history.
    const int before = chart.HeldBarCount();
    ASSERT_EQ(chart.SendMessage(UM_CHART_NEED_HISTORY, 0, 0), 1);
    ASSERT_TRUE(WaitUntil([&] {
        return chart.HeldBarCount() > before && !chart.Loading() && browser.GetBarCount() == chart.HeldBarCount();
    }, 60000)) << "no older history came";
    {
        StandaloneChart fresh(chart.Contract(), 3, 1);
        ASSERT_TRUE(WaitUntil([&] { return fresh.Shown() && fresh.chart.Chart()->GetShapes(nullptr, 0) == 2; }, 60000));
        EXPECT_EQ(DrawingPlaces(chart), DrawingPlaces(fresh.chart)) << "after older history";
        EXPECT_EQ(DrawingPlaces(fresh.chart).find("the bar of"), std::string::npos);
    }
}

}  // namespace
