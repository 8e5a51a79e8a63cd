// A 1-minute chart with its quote panel in 工作区1 while the market trades:
// the user clicks 工作区2 through the X server (scripts/xvfb-wm), the market
// trades on for two minutes and a half, long after the program stopped
// taking the hidden contract's quotes, and the user clicks 工作区1 again.
// Once the chart has reloaded it holds every 1-minute bar of the day as
// wqsim's tick file of the day folds it, and the panel lists wqsim's trades
// one by one across the hidden time. The minute of grace and the market's
// two minutes and a half are not waited for: the program's tick clock is
// moved past the grace, then wqsim's market clock and the program's wall
// clock are moved on together.
#include "tests/app/ReplaySteps.h"

#include <QTest>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <json/json.h>

#include "platform/base/CTime.h"
#include "platform/base/Clock.h"
#include "quotes/ChartContainer.h"
#include "quotes/CXGlancerCtrl.h"
#include "quotes/ChartCtrl.h"
#include "quotes/GridStyle.h"
#include "quotes/QuoteGridCtrl.h"
#include "quotes/QuoteRowItem.h"
#include "quotes/WndChartContainer.h"
#include "quotes/WndKChart.h"
#include "quotes/WndQuoteGird.h"
#include "shell/PageQuote.h"
#include "tests/app/PanelTicks.h"
#include "tests/common/TickFileFold.h"
#include "tests/marketdata/TickShift.h"
#include "tests/marketdata/WqsimMinuteFile.h"
#include "tests/marketdata/WqsimServices.h"
#include "tests/platform/ui/X11Desktop.h"

namespace {

constexpr const char* kSeed = "11";
constexpr const char* kContract = "SHFE CU 2701";
constexpr int kTradingDay = 20261214;
constexpr const char* kTickFile = "dig/SHFE/CU/01/20261214.tick";
// Hidden this long the program misses more than a minute and a half of
// trading after its minute of grace: at least one minute's turn.
constexpr std::int64_t kHiddenSeconds = 150;

// The program's wall clock moved on by hand, with wqsim's market clock: the
// program's server time (its wall clock less the time service's offset)
// stays the market's.
class WallShift {
public:
    WallShift()
    {
        SetLocalTimeSource([this] { return static_cast<LONGLONG>(std::time(nullptr)) + m_seconds.load(); });
    }
    ~WallShift() { ResetLocalTimeSource(); }
    void Advance(std::int64_t seconds) { m_seconds += seconds; }

private:
    std::atomic<LONGLONG> m_seconds{0};
};

class HiddenWorkspaceScenario : public ReplaySteps {
protected:
    std::vector<std::string> WqsimOptions() const override
    {
        return {"--seed", kSeed, "--clock", "2026-12-14 10:43:20"};
    }

    void SetUp() override
    {
        AppScenario::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        XDESK_SKIP_WITHOUT_WINDOW_MANAGER("the workspace tabs are clicked through an X display with a window manager");
    }

    // wqsim's market clock as its control endpoint tells it.
    std::int64_t WqsimClock() { return WqsimClockOf(Sim()); }

    // The most subscriptions a quote connection of wqsim holds.
    int WqsimSubscriptions()
    {
        int most = 0;
        for (const Json::Value& count : WqsimStateOf(Sim())["quote"]["subscriptions"])
            most = std::max(most, count.asInt());
        return most;
    }
    // The time of copper's newest trade the program holds (0 for none).
    static std::int64_t NewestTrade(const DC_Contract& contract)
    {
        std::vector<DC_TraceData> rows;
        GetTickvault()->GetTraces(nullptr, &rows, &contract);
        return rows.empty() ? 0 : rows.back().Time;
    }

    // wqsim's tick file of the trading day as a wqsim of the same seed
    // serves it once the day is over. Read before the program logs in: the
    // fetch logs in to that wqsim's web service on the process's cookies.
    void ReadTheDaysTickFile()
    {
        WqsimProcess after;
        ASSERT_TRUE(after.Start({"--seed", kSeed, "--clock", "2026-12-15 12:00:00"})) << "no wqsim after the day";
        std::string error;
        const std::string packed = FetchWqsimHistoryObject(after, kTickFile, &error);
        ASSERT_FALSE(packed.empty()) << "no tick file " << kTickFile << ": " << error;
        const std::filesystem::path file = std::filesystem::path(ProgramDir()) / "oracle.tick";
        std::ofstream(file, std::ios::binary) << packed;
        day = tickfold::ReadTickFile(file);
        int previous = 0;
        for (const tickfold::Tick& t : day) {
            if (t.volume > previous)
                trades.push_back(t);
            previous = std::max(previous, t.volume);
        }
        ASSERT_GT(trades.size(), 1000u) << kTickFile;
    }

    CPageQuote& Page() { return *MainView().GetQuotePage(); }
    CWndChartContainer* Workspace(size_t index)
    {
        return index < Page().m_workspaces.size() ? dynamic_cast<CWndChartContainer*>(Page().m_workspaces[index].second)
                                                  : nullptr;
    }
    // A click through the X server where the page's strip paints the point.
    void ClickStrip(CPoint (*where)(CWndTabBar&, size_t), size_t index)
    {
        CWndTabBar& strip = Page().m_tabBar;
        CRect client;
        strip.GetClientRect(&client);
        strip.LayoutRects(client);
        CPoint at = where(strip, index);
        strip.ClientToScreen(&at);
        ASSERT_TRUE(xdesk::ClickAt(at.x, at.y)) << "the click could not be sent";
    }
    static CPoint AddButton(CWndTabBar& strip, size_t) { return strip.m_rcAdd.CenterPoint(); }
    static CPoint Tab(CWndTabBar& strip, size_t i) { return strip.m_tabRects.at(i).CenterPoint(); }
    void ClickWorkspaceTab(size_t index)
    {
        ASSERT_NO_FATAL_FAILURE(ClickStrip(&Tab, index));
        ASSERT_TRUE(WaitUntil([&] {
            CWndChartContainer* shown = Workspace(index);
            return Page().GetCurrentIndex() == static_cast<int>(index) && shown && shown->IsWindowVisible();
        })) << "a click on tab " << index << " did not show its workspace";
    }

    // The chart's 1-minute bars of the day against the fold of the file's
    // trades up to the day's volume the chart holds; empty when they agree
    // bar for bar.
    std::string ChartAgainstFile(CCChartCtrl& chart)
    {
        const std::vector<DC_KData> bars = chart.HeldBars();
        int volume = 0;
        for (const DC_KData& bar : bars)
            if (bar.TradingDay == kTradingDay)
                volume += static_cast<int>(bar.Volume);
        if (volume == 0)
            return "the chart holds no trade of the day";
        return tickfold::DifferencesFromFold(tickfold::Fold(day, volume, 60), bars, kTradingDay);
    }
    // The panel's tick rows against the file's trades: the newest listed is
    // a trade of the file and every row above it the trade before; empty
    // when they agree row for row.
    std::string TicksAgainstFile(const std::vector<DC_TraceData>& rows)
    {
        if (rows.empty())
            return "the tick list is empty";
        auto newest = std::find_if(trades.begin(), trades.end(),
                                   [&](const tickfold::Tick& t) { return t.volume == rows.back().Volume; });
        std::ostringstream out;
        if (newest == trades.end()) {
            out << "the newest tick lists a total of " << rows.back().Volume << ", which no trade of the file has";
            return out.str();
        }
        const size_t end = static_cast<size_t>(newest - trades.begin()) + 1;
        for (size_t k = 1; k <= rows.size(); ++k) {
            const DC_TraceData& r = rows[rows.size() - k];
            if (k > end) {
                out << rows.size() << " ticks listed, " << end << " trades in the file up to the newest";
                break;
            }
            const tickfold::Tick& t = trades[end - k];
            if (r.Time == t.time && static_cast<float>(r.LastPrice) == t.last && r.Volume == t.volume)
                continue;
            const tickfold::Tick& after = trades[end - k + 1];
            auto listed = std::find_if(trades.begin(), trades.end(),
                                       [&](const tickfold::Tick& f) { return f.volume == r.Volume; });
            out << "before the trade of " << tickfold::CstText(after.time, "%H:%M:%S") << " the list has "
                << tickfold::CstText(r.Time, "%H:%M:%S") << " " << r.LastPrice << " total " << r.Volume << ", the file "
                << tickfold::CstText(t.time, "%H:%M:%S") << " " << t.last << " total " << t.volume;
            if (listed != trades.end() && listed->time == r.Time)
                out << ": the " << (end - k) - static_cast<size_t>(listed - trades.begin())
                    << " trades between are missing";
            break;
        }
        return out.str();
    }

    std::vector<tickfold::Tick> day;
    std::vector<tickfold::Tick> trades;  // the file's ticks whose volume grew
    // Set back to the real clocks after the program has ended.
    TickShift ticks;
    WallShift wall;
};

TEST_F(HiddenWorkspaceScenario, AChartShownAgainAfterItsWorkspaceWasHiddenForMinutesHoldsEveryTradeOfTheDay)
{
    ASSERT_NO_FATAL_FAILURE(ReadTheDaysTickFile());
    CChartContainer* pane = LoginToTheQuoteList(3);
    ASSERT_NE(pane, nullptr);
    // 工作区2 made with the strip's add button; the user goes back to 工作区1.
    ASSERT_NO_FATAL_FAILURE(ClickStrip(&AddButton, 0));
    ASSERT_TRUE(WaitUntil([&] { return Page().m_workspaces.size() == 2 && Page().GetCurrentIndex() == 1; }))
        << "the add button made no second workspace";
    ASSERT_EQ(Page().WorkspaceName(1), CString("工作区2"));
    ASSERT_NO_FATAL_FAILURE(ClickWorkspaceTab(0));

    // Copper opened with a double click on its row shows its chart and its
    // panel; the chart is set to one minute.
    CQuoteGridCtrl& table = pane->GridView->Table;
    int row = 0;
    while (row < table.RowCount() && std::strcmp(table.Rows[static_cast<size_t>(row)]->Contract.Key, kContract) != 0)
        ++row;
    ASSERT_LT(row, table.RowCount()) << "no " << kContract << " in the quote list";
    const int height = GetGridStyle().RowHeight;
    QTest::mouseDClick(uitest::WidgetOf(&table), Qt::LeftButton, {},
                       QPoint(60, (row - table.TopRow + 1) * height + height / 2));
    ASSERT_TRUE(WaitUntil([&] {
        return pane->ViewKind == 1 && pane->ChartView && pane->Glancer && pane->Glancer->Panel &&
               std::strcmp(pane->Contract.Key, kContract) == 0;
    })) << "the double click opened no chart of " << kContract << " with its panel";
    const int oneMinute[2] = {3, 1};
    pane->ChartView->SetPeriod(oneMinute, false);
    CCChartCtrl& chart = pane->ChartView->KLineChart;
    ASSERT_TRUE(WaitUntil([&] {
        return chart.PeriodKind() == 3 && chart.HeldBarCount() > 100 && !chart.Loading() && !PanelTicks(*pane).empty();
    }, 60000)) << "the chart or its tick list never showed";

    // Before it is hidden the chart holds the day as the file has it.
    std::string opened;
    WaitUntil([&] { return (opened = ChartAgainstFile(chart)).empty(); }, 60000);
    ASSERT_EQ(opened, "") << "the chart as opened";

    // The user clicks 工作区2 as the market trades.
    const DC_Contract copper = pane->Contract;
    const std::int64_t hiddenAt = WqsimClock();
    const int subscribedShown = WqsimSubscriptions();
    ASSERT_NO_FATAL_FAILURE(ClickWorkspaceTab(1));
    ASSERT_FALSE(Workspace(0)->IsWindowVisible());
    // The program's minute of grace for what it no longer shows passes on
    // its tick clock, half a minute at a time, each step once a trade of
    // copper came after the last: the quote link never looks silent for the
    // minute that the stall watch gives it. Then the program lets go of the
    // hidden workspace's contracts.
    for (int step = 0; step < 2; ++step) {
        const std::int64_t at = WqsimClock();
        ASSERT_TRUE(WaitUntil([&] { return NewestTrade(copper) > at; }, 60000))
            << "no trade of copper came after " << tickfold::CstText(at, "%H:%M:%S");
        ticks.Advance(31000);
    }
    WaitUntil([&] { return WqsimSubscriptions() < subscribedShown; }, 60000);
    // The market trades on for two minutes and a half from the click: its
    // clock is moved there, and the program's wall clock with it. Once the
    // release grace has passed, the program takes no more of copper's
    // trades (a trade comes every second or two): the newest of its ticks
    // falls behind the market. The link stays up meanwhile; a reconnection
    // would reload everything anyway.
    const std::int64_t resumeAt = hiddenAt + kHiddenSeconds, before = WqsimClock();
    if (resumeAt > before) {
        Control("/_wqsim/clock?set=" + tickfold::CstText(resumeAt, "%Y-%m-%d+%H:%M:%S"));
        wall.Advance(resumeAt - before);
    }
    bool linkLost = false;
    std::int64_t newest = 0, clock = 0;
    ASSERT_TRUE(WaitUntil([&] {
        linkLost = linkLost || !GetTickvault()->IsConnected();
        std::vector<DC_TraceData> rows;
        GetTickvault()->GetTraces(nullptr, &rows, &copper);
        newest = rows.empty() ? 0 : rows.back().Time;
        clock = WqsimClock();
        return clock >= hiddenAt + kHiddenSeconds && newest + 20 <= clock;
    }, 300000)) << "copper's trades still came in at " << tickfold::CstText(clock, "%H:%M:%S") << " (the newest at "
                << tickfold::CstText(newest, "%H:%M:%S") << "), hidden since " << tickfold::CstText(hiddenAt, "%H:%M:%S");
    ASSERT_FALSE(linkLost) << "the quote link dropped while the workspace was hidden";

    // The user clicks 工作区1 again; the market trades on. Once reloaded the
    // chart holds the day as the file has it, and the panel lists the file's
    // trades across the time it was hidden. The list holds the newest 100
    // trades, about 50 s of this market: it is read while they reach back
    // into the hidden time, which a reload of one contract's day does long
    // before.
    const std::int64_t shownAgainAt = WqsimClock();
    ASSERT_NO_FATAL_FAILURE(ClickWorkspaceTab(0));
    std::string bars = "not read", ticks = "not read";
    std::vector<DC_TraceData> listed;
    WaitUntil([&] {
        linkLost = linkLost || !GetTickvault()->IsConnected();
        const std::vector<DC_TraceData> rows = PanelTicks(*pane);
        if (!rows.empty() && rows.front().Time < shownAgainAt && rows.back().Time >= shownAgainAt) {
            listed = rows;
            ticks = TicksAgainstFile(rows);
        }
        bars = ChartAgainstFile(chart);
        return bars.empty() && ticks.empty();
    }, 120000);
    EXPECT_FALSE(linkLost) << "the quote link dropped: its reconnection reloaded the chart";
    const std::string when =
        "hidden from " + tickfold::CstText(hiddenAt, "%H:%M:%S") + " to " + tickfold::CstText(shownAgainAt, "%H:%M:%S");
    EXPECT_EQ(bars, "") << when;
    EXPECT_EQ(ticks, "") << when << "; the list read held " << listed.size() << " ticks"
                         << (listed.empty() ? std::string() : " from " + tickfold::CstText(listed.front().Time, "%H:%M:%S"));
    Screenshot("HiddenWorkspaceScenario.ShownAgain");
}

}  // namespace
