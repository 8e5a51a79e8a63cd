#include "replay/BackPlayChartManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <future>
#include <random>
#include <string>
#include <thread>

#include "platform/base/CTime.h"
#include "platform/base/Thread.h"
#include "quotes/DlgDrawToolbar.h"
#include "replay/KLineCache.h"
#include "replay/ReplayDrawPalette.h"
#include "replay/ReplayChartLayout.h"
#include "replay/ReplayTradingDay.h"
#include "tests/common/StubTickvault.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/replay/ReplayChartFakes.h"
#include "tests/widgets/RecordingWnd.h"

namespace {

std::int64_t At(int y, int mo, int d, int h, int mi, int s)
{
    return CTime(y, mo, d, h, mi, s).GetTime();
}

DC_Breed NightBreed()
{
    DC_Breed breed;
    std::strcpy(breed.Code, "RB");
    breed.Sessions = {{210000, 230000, 'P', 0}, {90000, 101500, 0, 0}, {103000, 113000, 0, 0}, {133000, 150000, 0, 0}};
    return breed;
}

DC_Breed DayBreed()
{
    DC_Breed breed;
    std::strcpy(breed.Code, "IF");
    breed.Sessions = {{93000, 113000, 0, 0}, {130000, 150000, 0, 0}};
    return breed;
}

TEST(ReplayTradingDay, FollowsTheBreedsSessions)
{
    // 2018-09-04 is a Tuesday, 09-07 a Friday.
    const DC_Breed night = NightBreed();
    const DC_Breed day = DayBreed();
    DC_Breed lateEnd;  // a day session first, then one that ends after midnight
    lateEnd.Sessions = {{90000, 113000, 0, 0}, {210000, 23000, 0, 'N'}};
    const DC_Breed none;
    struct Case {
        const char* name;
        const DC_Breed* breed;
        std::int64_t time;
        int expected;
    } cases[] = {
        {"Friday night session counts for Monday", &night, At(2018, 9, 7, 21, 30, 0), 20180910},
        {"Tuesday night counts for Wednesday", &night, At(2018, 9, 4, 21, 30, 0), 20180905},
        {"Tuesday morning is Tuesday", &night, At(2018, 9, 4, 10, 0, 0), 20180904},
        {"Saturday after midnight is Monday", &night, At(2018, 9, 8, 1, 0, 0), 20180910},
        {"Sunday gives the next day", &night, At(2018, 9, 9, 10, 0, 0), 20180910},
        {"Saturday inside the day sessions", &day, At(2018, 9, 8, 10, 0, 0), 20180910},
        {"weekday after the close keeps its date", &day, At(2018, 9, 4, 16, 0, 0), 20180904},
        {"after midnight belongs to the previous day", &lateEnd, At(2018, 9, 5, 1, 0, 0), 20180904},
        {"no sessions keeps the date given", &none, At(2018, 9, 4, 21, 30, 0), 20000101},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReplayTradingDay(c.breed, 20000101, c.time), c.expected) << c.name;
}

class ManagerCentre : public StubTickvault {
public:
    bool LoadHistoryBars(DC_Contract, int, int kind, int, std::vector<DC_KData>* out) override
    {
        *out = kind == 5 ? days : std::vector<DC_KData>();
        return true;
    }
    bool LoadDayTicks(DC_Contract, int, std::vector<DC_Quote>* out) override
    {
        out->assign(ticks.begin(), ticks.end());
        return true;
    }
    std::vector<DC_KData> days;
    std::vector<DC_Quote> ticks;
};

class RecordingListener : public IStaticQuoteListener {
public:
    void OnStaticQuote(const DC_Quote* quote, const std::vector<DC_TraceData>& r) override
    {
        last = *quote;
        rows = r;
        ++calls;
        if (onCall)
            onCall();
    }
    DC_Quote last;
    std::vector<DC_TraceData> rows;
    int calls = 0;
    std::function<void()> onCall;
};

class ChartManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CurrentTestCentre() = &centre;
        ReplayChartLayout::Get() = ReplayChartLayout{};
        breed = NightBreed();
        std::strcpy(contract.Month, "1901");
        contract.Breed = &breed;
        for (int i = 0; i < 10; ++i) {
            DC_KData bar;
            bar.Time = At(2018, 8, 20 + i, 0, 0, 0);
            bar.Open = bar.High = bar.Low = bar.Close = 3000.f + i;
            bar.TradingDay = 20180820 + i;
            centre.days.push_back(bar);
        }
        for (int i = 0; i < 40; ++i) {
            DC_Quote q;
            q.UpdateTime = At(2018, 9, 4, 9, 0, i);
            q.LastPrice = 3100.f + i;
            q.Volume = 10 + i;
            q.TickVolume = 1;
            q.TradingDay = 20180904;
            centre.ticks.push_back(q);
        }
        ASSERT_TRUE(parent.CreateTop(800, 600));
    }
    void TearDown() override
    {
        manager.reset();
        parent.DestroyWindow();
        // The caches' loaders read the centre until they end.
        EXPECT_TRUE(KLineCache::WaitForWorkers(60000)) << "a cache's loader never ended";
        CurrentTestCentre() = nullptr;
        ReplayChartLayout::Get() = ReplayChartLayout{};
    }
    CCChartCtrl* ChartOf(int cell) { return manager->Holders[cell]->Chart(); }
    bool LoadAndWait(std::int64_t time)
    {
        const bool had = manager->Load(20180904, time, time + 30, contract);
        EXPECT_TRUE(uitest::PumpUntil([this] { return !manager->IsCacheLoading(); }));
        return had;
    }

    ManagerCentre centre;
    CellChartScope charts;
    DC_Breed breed;
    DC_Contract contract;
    RecordingWnd parent;
    std::unique_ptr<CBackPlayChartManager> manager = std::make_unique<CBackPlayChartManager>();
};

std::vector<int> CodesOf(const CBackPlayChartManager& m)
{
    std::vector<int> codes;
    for (const auto& cell : m.Holders)
        codes.push_back(cell->Kind * 1000 + cell->Count);
    return codes;
}

TEST_F(ChartManagerTest, GridCellsTakeTheNextFreePeriodsAndLeaveThemWhenRemoved)
{
    manager->Attach(&parent);
    EXPECT_EQ(CodesOf(*manager), (std::vector<int>{5001, 3003, 3005, 3015}));
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(ChartOf(i)->Mode, 2);
        EXPECT_EQ(ChartOf(i)->GetDlgCtrlID(), 101);
        EXPECT_FALSE(ChartOf(i)->IsWindowVisible());
    }
    manager->SetGrid(3, 3);
    EXPECT_EQ(CodesOf(*manager), (std::vector<int>{5001, 3003, 3005, 3015, 3030, 3060, 3001, 6001, 7001}));
    manager->SetGrid(1, 2);
    EXPECT_EQ(CodesOf(*manager), (std::vector<int>{5001, 3003}));
    manager->SetGrid(2, 1);  // same number of cells: only laid out again
    EXPECT_EQ(CodesOf(*manager), (std::vector<int>{5001, 3003}));
    manager->SetGrid(2, 2);
    EXPECT_EQ(CodesOf(*manager), (std::vector<int>{5001, 3003, 3005, 3015}));
    manager->SetGrid(0, 4);
    EXPECT_EQ(manager->Holders.size(), 4u);
}

// Every cell replays the past up to its last bar: its chart is told so, and
// the live drawings it reads wait for their bars.
TEST_F(ChartManagerTest, EveryCellsChartShowsThePastUpToItsLastBar)
{
    manager->Attach(&parent);
    manager->ShowCharts(true);
    LoadAndWait(At(2018, 9, 4, 9, 0, 0));
    ASSERT_FALSE(manager->Holders.empty());
    for (std::size_t cell = 0; cell < manager->Holders.size(); ++cell) {
        const std::vector<int>& told = charts.ObjectOf(ChartOf(static_cast<int>(cell))).Commands;
        EXPECT_NE(std::find(told.begin(), told.end(), CHART_COMMAND_REPLAY_CUT), told.end()) << cell;
        EXPECT_EQ(std::find(told.begin(), told.end(), CHART_COMMAND_LIVE), told.end()) << cell;
    }
}

TEST_F(ChartManagerTest, LayoutPlacesCellsRowByRowAndMaximizesTheActiveOne)
{
    manager->Attach(&parent);
    manager->ShowCharts(true);
    manager->Layout(0, 26, 800, 400);
    const CRect expected[] = {{0, 26, 400, 226}, {400, 26, 800, 226}, {0, 226, 400, 426}, {400, 226, 800, 426}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(manager->Holders[i]->Rect, expected[i]) << i;
        CRect inside;
        ChartOf(i)->GetWindowRect(&inside);
        parent.ScreenToClient(&inside);
        CRect want = expected[i];
        want.DeflateRect(1, 1);
        EXPECT_EQ(inside, want) << i;
    }
    manager->ToggleMaximizeAt(CPoint(500, 300));
    EXPECT_EQ(manager->Active, 3);
    EXPECT_EQ(manager->Holders[3]->Rect, CRect(0, 26, 800, 426));
    EXPECT_TRUE(manager->Holders[0]->Rect.IsRectEmpty());
    manager->ToggleMaximizeAt(CPoint(500, 300));
    EXPECT_EQ(manager->Holders[0]->Rect, expected[0]);
}

TEST_F(ChartManagerTest, LoadsTheTradesDayAndStepsChartsAndListeners)
{
    manager->Attach(&parent);
    RecordingListener panel;
    manager->Listeners.insert(&panel);
    EXPECT_FALSE(LoadAndWait(At(2018, 9, 4, 9, 0, 0)));
    EXPECT_EQ(manager->TradingDay, 20180904);
    EXPECT_EQ(ChartOf(0)->Contract().Breed, &breed);

    const std::int64_t t = At(2018, 9, 4, 9, 0, 35);
    manager->AdvanceTo(t, 0);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(ChartOf(i)->ReplayClock, t) << i;
    // The day chart holds the days before the replayed one and the day so far.
    ASSERT_FALSE(ChartOf(0)->HeldBars().empty());
    EXPECT_EQ(ChartOf(0)->HeldBars().back().Close, 3135.f);
    EXPECT_EQ(panel.calls, 1);
    EXPECT_EQ(panel.last.LastPrice, 3135.f);
    ASSERT_EQ(panel.rows.size(), 30u);  // 36 rows so far: the newest 30, oldest first
    EXPECT_EQ(panel.rows.front().LastPrice, 3106.0);
    EXPECT_EQ(panel.rows.back().LastPrice, 3135.0);

    // The same contract and day later on keeps the cache.
    KLineCache* cache = manager->Cache;
    EXPECT_TRUE(manager->Load(20180904, t + 5, t + 30, contract));
    EXPECT_EQ(manager->Cache, cache);

    // Going back rebuilds the charts and replays from the day's start.
    const int rebuilt = charts.BuildsOf(ChartOf(1));
    manager->AdvanceTo(At(2018, 9, 4, 9, 0, 4), 0);
    EXPECT_EQ(charts.BuildsOf(ChartOf(1)), rebuilt + 1);
    EXPECT_EQ(panel.rows.size(), 5u);
    EXPECT_EQ(panel.last.LastPrice, 3104.f);
}

// A bill of trades on one contract and day, replayed as the replay window
// drives it: each card loads at 15 seconds before its trade, steps half
// seconds near it and jumps between trades, and the user goes to cards back
// and forth and starts the bill again. Wherever the clock stands, the four
// charts, the current quote and the trade rows are those of a manager that
// loads that card afresh and goes straight to that time.
TEST_F(ChartManagerTest, ChartsAfterAnyWayThroughTheBillAreThoseOfAFreshLoad)
{
    centre.ticks.clear();
    std::mt19937 rng(291);
    int volume = 0;
    for (std::int64_t t = At(2018, 9, 4, 9, 0, 0); t < At(2018, 9, 4, 10, 10, 0); t += 1 + rng() % 2) {
        DC_Quote q;
        q.UpdateTime = t;
        q.Milliseconds = static_cast<int>(rng() % 2) * 500;
        q.LastPrice = 3100.f + static_cast<float>(rng() % 80);
        const int traded = static_cast<int>(rng() % 3);
        q.Volume = volume += traded;
        q.TickVolume = traded;
        q.TradingDay = 20180904;
        centre.ticks.push_back(q);
    }
    const std::int64_t trades[] = {At(2018, 9, 4, 9, 3, 10), At(2018, 9, 4, 9, 3, 40), At(2018, 9, 4, 9, 31, 5),
                                   At(2018, 9, 4, 10, 2, 0)};
    manager->Attach(&parent);
    RecordingListener panel;
    manager->Listeners.insert(&panel);
    auto check = [&](int card, std::int64_t time, int millis) {
        SCOPED_TRACE("card " + std::to_string(card) + " at " + CTime(time).Format("%H:%M:%S").GetString());
        CBackPlayChartManager fresh;
        fresh.Attach(&parent);
        RecordingListener freshPanel;
        fresh.Listeners.insert(&freshPanel);
        fresh.Load(20180904, trades[card] - 15, trades[card], contract);
        ASSERT_TRUE(uitest::PumpUntil([&] { return !fresh.IsCacheLoading(); }));
        fresh.AdvanceTo(time, millis);
        for (std::size_t i = 0; i < manager->Holders.size(); ++i) {
            const std::vector<DC_KData> walked = ChartOf(static_cast<int>(i))->HeldBars();
            const std::vector<DC_KData> straight = fresh.Holders[i]->Chart()->HeldBars();
            ASSERT_EQ(walked.size(), straight.size()) << "cell " << i;
            for (std::size_t b = 0; b < walked.size(); ++b) {
                EXPECT_EQ(walked[b].Time, straight[b].Time) << "cell " << i << " bar " << b;
                EXPECT_EQ(walked[b].Close, straight[b].Close) << "cell " << i << " bar " << b;
                EXPECT_EQ(walked[b].High, straight[b].High) << "cell " << i << " bar " << b;
                EXPECT_EQ(walked[b].Low, straight[b].Low) << "cell " << i << " bar " << b;
                EXPECT_EQ(walked[b].Volume, straight[b].Volume) << "cell " << i << " bar " << b;
            }
            EXPECT_EQ(ChartOf(static_cast<int>(i))->ReplayClock, time);
        }
        EXPECT_EQ(panel.last.UpdateTime, freshPanel.last.UpdateTime);
        EXPECT_EQ(panel.last.LastPrice, freshPanel.last.LastPrice);
        ASSERT_EQ(panel.rows.size(), freshPanel.rows.size());
        for (std::size_t r = 0; r < panel.rows.size(); ++r) {
            EXPECT_EQ(panel.rows[r].Time, freshPanel.rows[r].Time) << "row " << r;
            EXPECT_EQ(panel.rows[r].Volume, freshPanel.rows[r].Volume) << "row " << r;
        }
    };
    int card = 0;
    for (int round = 0; round < 12 && !HasFailure(); ++round) {
        // Go to a card: the first again (a new start of the bill) or any other.
        card = rng() % 3 == 0 ? 0 : static_cast<int>(rng() % 4);
        std::int64_t time = trades[card] - 15;
        manager->Load(20180904, time, trades[card], contract);
        ASSERT_TRUE(uitest::PumpUntil([this] { return !manager->IsCacheLoading(); }));
        int millis = 0;
        manager->AdvanceTo(time, millis);
        // Play on through the next trades for a while, near them in half
        // seconds, between them in jumps.
        const int steps = static_cast<int>(rng() % 400);
        int at = card;
        for (int step = 0; step < steps && time < trades[3] + 15; ++step) {
            while (at < 3 && time >= trades[at] + 15)
                ++at;
            const std::int64_t gap = trades[at] - time - 15;
            if (gap > 600)
                time += 60, millis = 0;
            else if (gap > 120)
                time += 2, millis = 0;
            else if (millis == 0)
                millis = 600;
            else
                ++time, millis = 0;
            manager->AdvanceTo(time, millis);
        }
        check(card, time, millis);
    }
}

TEST_F(ChartManagerTest, NothingIsPushedWithoutAContractOrAfterReset)
{
    manager->Attach(&parent);
    RecordingListener panel;
    manager->Listeners.insert(&panel);
    manager->AdvanceTo(At(2018, 9, 4, 9, 0, 10), 0);
    EXPECT_EQ(panel.calls, 0);
    LoadAndWait(At(2018, 9, 4, 9, 0, 0));
    manager->Reset();
    EXPECT_EQ(manager->Cache, nullptr);
    EXPECT_EQ(manager->ReplayTime, 0);
    manager->AdvanceTo(At(2018, 9, 4, 9, 0, 10), 0);
    EXPECT_EQ(panel.calls, 0);
}

TEST_F(ChartManagerTest, ListenersAreCalledUnderTheManagersLockWithTheCacheFree)
{
    manager->Attach(&parent);
    LoadAndWait(At(2018, 9, 4, 9, 0, 0));
    RecordingListener panel;
    bool managerHeld = false, cacheFree = false;
    std::atomic<bool> gotManager{false};
    std::thread other;
    panel.onCall = [&] {
        if (other.joinable())
            return;  // the first call is the one looked at
        other = std::thread([&] {
            CScopeLock lock(manager->Lock);
            gotManager = true;
        });
        // What must not happen cannot be awaited: the other thread is given
        // time to take the manager's lock, which it must not get.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        managerHeld = !gotManager;
        auto cacheLock = std::async(std::launch::async, [&] { CScopeLock lock(manager->Cache->Lock); });
        cacheFree = cacheLock.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    };
    manager->Listeners.insert(&panel);
    manager->AdvanceTo(At(2018, 9, 4, 9, 0, 10), 0);
    EXPECT_TRUE(managerHeld);
    EXPECT_TRUE(cacheFree);
    // The other thread gets through once the listener has returned.
    ASSERT_TRUE(other.joinable());
    other.join();
    EXPECT_TRUE(gotManager);
}

TEST_F(ChartManagerTest, SteppingWhileCachesLoadNeverDeadlocks)
{
    // Enough ticks that each worker holds the cache's lock for a while.
    centre.ticks.clear();
    for (int i = 0; i < 20000; ++i) {
        DC_Quote q;
        q.UpdateTime = At(2018, 9, 4, 9, 0, 0) + i / 10;
        q.Milliseconds = i % 10 * 100;
        q.LastPrice = 3000.f + i % 50;
        q.Volume = i + 1;
        q.TickVolume = 1;
        q.TradingDay = 20180904;
        centre.ticks.push_back(q);
    }
    manager->Attach(&parent);
    RecordingListener panel;
    manager->Listeners.insert(&panel);
    auto run = std::async(std::launch::async, [this] {
        for (int round = 0; round < 30; ++round) {
            // An earlier time on the same day forces a fresh cache each round.
            manager->Load(20180904, At(2018, 9, 4, 9, 0, 0) - round, 0, contract);
            for (int step = 0; step < 20; ++step)
                manager->AdvanceTo(At(2018, 9, 4, 9, 0, step), 0);
        }
    });
    ASSERT_EQ(run.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_TRUE(uitest::PumpUntil([this] { return !manager->IsCacheLoading(); }));
    manager->AdvanceTo(At(2018, 9, 4, 9, 0, 30), 0);
    EXPECT_EQ(panel.last.UpdateTime, At(2018, 9, 4, 9, 0, 30));
}

TEST_F(ChartManagerTest, ToolbarCommandsActOnTheActiveCell)
{
    manager->Attach(&parent);
    manager->PeriodButtons[0] = {0, 1};
    manager->PeriodButtons[3] = {3, 1};
    manager->Layout(0, 26, 800, 400);
    manager->OnToolbarCommand(nullptr, REPLAY_CMD_RED_GREEN);
    EXPECT_FALSE(charts.ObjectOf(ChartOf(0)).Inverted);  // ignored while the charts are hidden
    manager->ShowCharts(true);
    LoadAndWait(At(2018, 9, 4, 9, 0, 0));

    CellChart& first = charts.ObjectOf(ChartOf(0));
    first.VisibleFirst = 0;
    first.VisibleLast = 15;
    manager->OnToolbarCommand(nullptr, REPLAY_CMD_ZOOM_IN);
    EXPECT_EQ(first.VisibleFirst, 5);
    EXPECT_EQ(first.VisibleLast, 15);
    manager->OnToolbarCommand(nullptr, REPLAY_CMD_ZOOM_OUT);
    EXPECT_EQ(first.VisibleFirst, 0);
    manager->OnToolbarCommand(nullptr, REPLAY_CMD_RED_GREEN);
    EXPECT_TRUE(first.Inverted);
    // The palette opens for the replay window, 20 right of and 60 below its
    // corner with its own size, and the same button closes it.
    CDlgDrawToolbar& palette = CDlgDrawToolbar::Instance();
    manager->OnToolbarCommand(nullptr, REPLAY_CMD_DRAW_TOOLS);
    ASSERT_TRUE(palette.GetSafeHwnd());
    EXPECT_EQ(palette.Target(), &parent);
    CRect own, box;
    parent.GetWindowRect(&own);
    palette.GetWindowRect(&box);
    EXPECT_EQ(box.TopLeft(), CPoint(own.left + 20, own.top + 60));
    ReleaseReplayPalette(ChartOf(0));  // another window going away: the palette stays
    EXPECT_EQ(palette.Target(), &parent);
    manager->OnToolbarCommand(nullptr, REPLAY_CMD_DRAW_TOOLS);
    EXPECT_FALSE(palette.GetSafeHwnd());
    EXPECT_EQ(palette.Target(), nullptr);
    manager->OnToolbarCommand(nullptr, REPLAY_CMD_DRAW_TOOLS);
    ReleaseReplayPalette(&parent);  // its own window going away closes it
    EXPECT_FALSE(palette.GetSafeHwnd());
    EXPECT_EQ(palette.Target(), nullptr);
    first.Commands.clear();
    manager->DrawCommand(12);
    EXPECT_EQ(first.Commands, (std::vector<int>{12}));

    // Day to 1 minute stays a K-line chart: the control only changes period.
    manager->SelectAt(CPoint(500, 100));
    CCChartCtrl* second = ChartOf(1);
    manager->OnToolbarCommand(nullptr, 1004);
    EXPECT_EQ(ChartOf(1), second);
    EXPECT_EQ(second->PeriodKind(), 3);
    EXPECT_EQ(ReplayChartLayout::Get().Periods[1], (std::pair<int, int>{3, 1}));

    // K-line to intraday replaces the control in place with the contract kept.
    // (Window handles are never used again: a new one is a new control.)
    const HWND secondWindow = second->GetSafeHwnd();
    const std::size_t made = CellChart::Builds().size();
    manager->OnToolbarCommand(nullptr, 1001);
    CCChartCtrl* replaced = ChartOf(1);
    ASSERT_EQ(CellChart::Builds().size(), made + 1);
    ASSERT_NE(replaced->GetSafeHwnd(), secondWindow);
    EXPECT_EQ(replaced->PeriodKind(), 0);
    EXPECT_EQ(replaced->Mode, 2);
    EXPECT_EQ(replaced->Contract().Breed, &breed);
    EXPECT_GE(charts.BuildsOf(replaced), 2);  // built with the window, then again for the contract
    CRect place;
    replaced->GetWindowRect(&place);
    parent.ScreenToClient(&place);
    EXPECT_EQ(place, CRect(401, 27, 799, 225));
    EXPECT_EQ(replaced->ReplayClock, manager->ReplayTime);
    EXPECT_EQ(ReplayChartLayout::Get().Periods[1], (std::pair<int, int>{0, 1}));
}

} // namespace
