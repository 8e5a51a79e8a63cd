// The chart control's feed: request sizes, creation order, bars arriving on a
// worker and reaching the chart on the user-interface thread, replay mode,
// older history, the intraday grid and the chart clock.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <cstring>
#include <ctime>
#include <thread>

#include "quotes/ChartMessages.h"
#include "quotes/ChartSessions.h"
#include "quotes/Formula.h"
#include "quotes/TaskRunner.h"
#include "quotes/TimeServer.h"
#include "tests/common/LocalTime.h"
#include "tests/quotes/ChartCtrlFixture.h"

namespace {


void GiveNightSessions(const DC_Contract& contract)
{
    auto* breed = const_cast<DC_Breed*>(contract.Breed);
    breed->Sessions = {{210000, 10000, 'P', 0}, {90000, 101500, 0, 0}, {103000, 113000, 0, 0},
                       {133000, 150000, 0, 0}};
}

TEST(ChartRequestSize, SettersRoundMinutePeriodsDifferently)
{
    struct Case {
        int Kind, Count, ByPeriod, ByContract;
    };
    const Case cases[] = {
        {3, 30, 600, 300}, {3, 15, 900, 600}, {3, 3, 3000, 900}, {3, 31, 300, 300}, {3, 1, 3000, 3000},
        {0, 1, 3000, 8000}, {5, 1, 5000, 5000}, {2, 10, 3000, 3000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RequestSizeForPeriod(c.Kind, c.Count), c.ByPeriod) << c.Kind << "/" << c.Count;
        EXPECT_EQ(RequestSizeForContract(c.Kind, c.Count), c.ByContract) << c.Kind << "/" << c.Count;
    }
}

TEST_F(ChartCtrlFixture, SetPeriodWithTheCurrentPeriodChangesNothing)
{
    EXPECT_TRUE(ctrl.SetPeriod(3, 30));
    EXPECT_EQ(ctrl.RequestSize(), 600);
    ctrl.SetContract(&Cu());
    EXPECT_EQ(ctrl.RequestSize(), 300);
    EXPECT_EQ(ctrl.Contract().KeyTag, 1);
    EXPECT_FALSE(ctrl.SetPeriod(3, 30));
    EXPECT_EQ(ctrl.RequestSize(), 300);
}

TEST_F(ChartCtrlFixture, ContractWithoutBreedKeepsTheOldCopy)
{
    ctrl.SetContract(&Cu());
    DC_Contract broken{};
    ctrl.SetContract(&broken);
    EXPECT_STREQ(ctrl.Contract().Code, "CU2501");
}

TEST_F(ChartCtrlFixture, CreationCallsTheChartSettersInOrder)
{
    ASSERT_TRUE(CreateCtrl());
    const std::vector<std::string> expected = {"Create",           "SetInverted",   "SetMaxButton",
                                               "SetLayout",        "EnableReplayMenu(1)", "SetTimeServer",
                                               "SetShowOption",    "ShowSwitchStrip(0)"};
    EXPECT_EQ(chart()->Calls, expected);
    EXPECT_EQ(chart()->TimeServer, static_cast<IChartTimeServer*>(&ctrl));
    EXPECT_EQ(chart()->LayoutArgs[0], 2);
    EXPECT_TRUE(ctrl.TargetBar().GetSafeHwnd() != nullptr);
    EXPECT_EQ(ctrl.TargetBar().Items().size(), 14u);
}

TEST_F(ChartCtrlFixture, BarsArriveOnAWorkerAndReachTheChartOnTheInterfaceThread)
{
    market.MakeDailyBars(300);
    market.async = true;
    ASSERT_TRUE(CreateCtrl());
    ctrl.SetContract(&Cu());
    market.answers.Hold();
    ctrl.RecreateChart();
    EXPECT_TRUE(chart()->Loading);
    EXPECT_TRUE(ctrl.Loading());
    market.answers.Release();
    market.Join();
    EXPECT_NE(market.deliveryThread, std::this_thread::get_id());
    EXPECT_EQ(ctrl.HeldBarCount(), 300);
    // Stored by the worker, but the chart is touched only by the posted message.
    EXPECT_TRUE(chart()->Bars.empty());
    ASSERT_TRUE(uitest::PumpUntil([&] { return chart()->Bars.size() == 300; }));
    EXPECT_FALSE(chart()->Loading);
    EXPECT_FALSE(ctrl.Loading());
    EXPECT_DOUBLE_EQ(chart()->Reference, market.bars.front().Open);
    EXPECT_EQ(ctrl.FirstBarTime(), market.bars.front().Time);
    EXPECT_TRUE(ctrl.NoMoreHistory());  // 300 bars answered a request of 5000
    EXPECT_NE(chart()->ShapesPath.find("SHFE_CU_2501_5_1.shape"), std::string::npos);
}

TEST_F(ChartCtrlFixture, FailedHistoryIsShownOverTheChartAndAskedAgainAfterAPause)
{
    market.async = true;
    market.deliverFlag = DC_BARS_FAILED;  // the centre's answer to a history request that failed
    ASSERT_TRUE(CreateCtrl());
    ctrl.SetContract(&Cu());
    ctrl.RecreateChart();
    EXPECT_TRUE(chart()->Loading);
    market.Join();
    ASSERT_TRUE(uitest::PumpUntil([&] { return !chart()->Loading && ctrl.HistoryFailed(); }));
    EXPECT_FALSE(ctrl.Loading());
    EXPECT_EQ(ctrl.HeldBarCount(), 0);
    // Shown (the fixture's host window itself is not on screen).
    EXPECT_TRUE(ctrl.LoadNote().GetSafeHwnd() && (ctrl.LoadNote().GetStyle() & WS_VISIBLE));
    EXPECT_EQ(ctrl.RetryDelayMs(), CCChartCtrl::FIRST_RETRY_MS);
    EXPECT_EQ(market.requests.load(), 1) << "not asked again at once";

    // The store answers again: the next try, after the pause, fills the chart.
    market.MakeDailyBars(120);
    market.deliverFlag = DC_BARS_READY;
    ASSERT_TRUE(uitest::PumpUntil([&] { return chart()->Bars.size() == 120; }, 20000));
    market.Join();
    EXPECT_EQ(market.requests.load(), 2);
    EXPECT_FALSE(ctrl.HistoryFailed());
    EXPECT_FALSE(ctrl.LoadNote().GetStyle() & WS_VISIBLE);
}

TEST_F(ChartCtrlFixture, HistoryWithoutTheDayIsShownWithItsNoteUntilTheDayComes)
{
    market.MakeDailyBars(150);
    market.async = true;
    market.deliverFlag = DC_BARS_DAY_MISSING;  // the day's quotes did not come
    ASSERT_TRUE(CreateCtrl());
    ctrl.SetContract(&Cu());
    ctrl.RecreateChart();
    market.Join();
    ASSERT_TRUE(uitest::PumpUntil([&] { return chart()->Bars.size() == 150 && ctrl.DayMissing(); }));
    EXPECT_FALSE(chart()->Loading);
    ASSERT_TRUE(uitest::PumpUntil([&] { return ctrl.LoadNote().GetSafeHwnd() && (ctrl.LoadNote().GetStyle() & WS_VISIBLE); }));
    CString note;
    ctrl.LoadNote().GetWindowText(note);
    EXPECT_EQ(note, CString(CChartLoadNote::kDayMissingText));
    EXPECT_FALSE(ctrl.HistoryFailed()) << "the centre asks again, not the chart";

    // A live quote is no answer for the day; the centre's reload with the day is.
    ctrl.OnHistory(&Cu(), true, nullptr, 0);
    uitest::Pump();  // what the answer queued is handled
    EXPECT_TRUE(ctrl.DayMissing());
    EXPECT_TRUE(ctrl.LoadNote().GetStyle() & WS_VISIBLE);
    market.MakeDailyBars(151);
    ctrl.OnHistory(&Cu(), true, market.bars.data(), 151);
    ASSERT_TRUE(uitest::PumpUntil([&] { return chart()->Bars.size() == 151; }));
    ASSERT_TRUE(uitest::PumpUntil([&] { return !(ctrl.LoadNote().GetStyle() & WS_VISIBLE); }));
    EXPECT_FALSE(ctrl.DayMissing());
    EXPECT_EQ(market.requests.load(), 1);
}

TEST_F(ChartCtrlFixture, AWholeSeriesDeliveredAgainTakesThePlaceOfTheBarsHeld)
{
    market.MakeDailyBars(200);
    const std::vector<DC_KData> whole = market.bars;
    // What the chart got first misses ten days in the middle (an outage).
    market.bars.erase(market.bars.begin() + 150, market.bars.begin() + 160);
    ASSERT_TRUE(CreateCtrl());
    ctrl.SetContract(&Cu());
    ctrl.RecreateChart();
    ASSERT_TRUE(uitest::PumpUntil([&] { return chart()->Bars.size() == 190; }));

    // The centre loaded the series again and tells the chart.
    market.bars = whole;
    ctrl.OnHistory(&Cu(), true, whole.data(), static_cast<int>(whole.size()));
    ASSERT_TRUE(uitest::PumpUntil([&] { return chart()->Bars.size() == 200; }));
    for (std::size_t i = 0; i < whole.size(); ++i)
        ASSERT_EQ(chart()->Bars[i].Time, whole[i].Time) << i;
}

// The first answer after a (re)creation may hold no bars, as the one after
// a market replay's reset does: the drawings wait for the first answer that
// brings bars, without a new creation.
TEST_F(ChartCtrlFixture, DrawingsLoadWithTheFirstBarsAfterAnEmptyFirstAnswer)
{
    ASSERT_TRUE(CreateCtrl());
    ctrl.SetContract(&Cu());
    ctrl.RecreateChart();
    ASSERT_TRUE(uitest::PumpUntil([&] { return !ctrl.Loading() && !chart()->Loading; }));
    uitest::Pump();  // what the empty answer queued is handled
    ASSERT_EQ(ctrl.HeldBarCount(), 0);
    EXPECT_TRUE(chart()->ShapesPath.empty()) << "drawings read onto a chart without bars";

    market.MakeDailyBars(120);
    ctrl.OnHistory(&Cu(), true, market.bars.data(), static_cast<int>(market.bars.size()));
    ASSERT_TRUE(uitest::PumpUntil([&] { return chart()->Bars.size() == 120; }));
    EXPECT_NE(chart()->ShapesPath.find("SHFE_CU_2501_5_1.shape"), std::string::npos) << "the drawings never came";
}

TEST_F(ChartCtrlFixture, RefusedRequestAsksTheCentreDirectly)
{
    market.MakeDailyBars(50);
    market.refuse = -3;
    ASSERT_TRUE(CreateCtrl());
    ctrl.SetContract(&Cu());
    ctrl.RecreateChart();
    EXPECT_EQ(market.requests, 2);  // the history client's, then the direct one
    EXPECT_FALSE(chart()->Loading);
    uitest::Pump(50);
    EXPECT_TRUE(chart()->Bars.empty());
}

TEST_F(ChartCtrlFixture, ReplayModeRequestsNothingAndAnswersWithTheReplayClock)
{
    market.MakeDailyBars(40);
    ctrl.Mode = 2;
    ctrl.ReplayClock = 1704600000;
    ASSERT_TRUE(CreateCtrl());
    ctrl.SetContract(&Cu());
    ctrl.RecreateChart();
    EXPECT_EQ(market.requests, 0);
    EXPECT_EQ(std::count(chart()->Calls.begin(), chart()->Calls.end(), "EnableReplayMenu(0)"), 1);
    EXPECT_EQ(chart()->TimeServer->Now(), 1704600000);
    ctrl.SetBars(market.bars.data(), 40);
    ASSERT_TRUE(uitest::PumpUntil([&] { return chart()->Bars.size() == 40; }));
    EXPECT_EQ(market.requests, 0);
}

TEST_F(ChartCtrlFixture, LiveClockIsTheServerTime)
{
    ASSERT_TRUE(CreateCtrl());
    market.serverTime = 1736480000;
    EXPECT_EQ(ctrl.Now(), 1736480000);
    EXPECT_EQ(CTimeServer::Instance().Now(), 1736480000);
}

TEST_F(ChartCtrlFixture, OlderHistoryGrowsUntilTheProductPassesTheLimit)
{
    market.MakeDailyBars(101000);
    ASSERT_TRUE(CreateCtrl());
    ctrl.SetPeriod(3, 1);
    ctrl.SetContract(&Cu());
    ctrl.RecreateChart();
    EXPECT_EQ(ctrl.RequestSize(), 3000);
    int expected = 3000;
    while (true) {
        const int before = market.requests;
        const LRESULT made = ctrl.SendMessage(UM_CHART_NEED_HISTORY, 0, 0);
        expected += 1000;
        EXPECT_EQ(ctrl.RequestSize(), expected);
        if (expected > 100000) {
            EXPECT_EQ(made, 0);
            EXPECT_EQ(market.requests, before);
            break;
        }
        ASSERT_EQ(made, 1) << expected;
        EXPECT_EQ(market.requestedCount, expected);
    }
    EXPECT_EQ(expected, 101000);
}

TEST_F(ChartCtrlFixture, ThirtyMinuteChartGrowsBy200)
{
    market.MakeDailyBars(4000);
    ASSERT_TRUE(CreateCtrl());
    ctrl.SetPeriod(3, 30);
    ctrl.SetContract(&Cu());
    ctrl.RecreateChart();
    EXPECT_EQ(ctrl.RequestSize(), 300);
    int grown = 0;
    while (ctrl.SendMessage(UM_CHART_NEED_HISTORY, 0, 0) == 1)
        ++grown;
    EXPECT_EQ(ctrl.RequestSize(), 3500);  // 3500 x 30 passes 100000
    EXPECT_EQ(grown, 15);  // 500 ... 3300
}

TEST_F(ChartCtrlFixture, ZoomKeysChangeTheDaysOfALiveIntradayChart)
{
    ASSERT_TRUE(CreateCtrl());
    ctrl.SetPeriod(0, 1);
    ctrl.SetContract(&Cu());
    ctrl.SetIntradayDays(9);
    ctrl.SendMessage(UM_CHART_ZOOM_KEY, 2, 0);
    EXPECT_EQ(ctrl.IntradayDays(), 10);
    ctrl.SendMessage(UM_CHART_ZOOM_KEY, 2, 0);
    EXPECT_EQ(ctrl.IntradayDays(), 10);
    ctrl.SetIntradayDays(0);
    ctrl.SendMessage(UM_CHART_ZOOM_KEY, 1, 0);
    EXPECT_EQ(ctrl.IntradayDays(), 0);
}

TEST_F(ChartCtrlFixture, MondayOfANightBreedStartsOnFridayEvening)
{
    GiveNightSessions(Cu());
    const auto intervals = SessionIntervals(*Cu().Breed, 20250113);
    ASSERT_EQ(intervals.size(), 4u);
    EXPECT_EQ(intervals[0].first, LocalTime(2025, 1, 10, 21, 0));
    EXPECT_EQ(intervals[0].second, LocalTime(2025, 1, 11, 1, 0));
    EXPECT_EQ(intervals[1].first, LocalTime(2025, 1, 11, 9, 0));
    EXPECT_EQ(ChartTradingDayStart(*Cu().Breed, 20250113), LocalTime(2025, 1, 10, 21, 0));
    EXPECT_EQ(ChartTradingDayStart(*Cu().Breed, 20250115), LocalTime(2025, 1, 14, 21, 0));

    IntradayGrid grid;
    DC_KData bar{};
    bar.Time = LocalTime(2025, 1, 13, 9, 0);
    bar.Open = bar.High = bar.Low = bar.Close = 75000;
    bar.TradingDay = 20250113;
    grid.Update(*Cu().Breed, &bar, 1, 1, bar.Time);
    ASSERT_FALSE(grid.Slots.empty());
    EXPECT_EQ(grid.Slots.front().Time, LocalTime(2025, 1, 10, 21, 0));
    // The day session's slots were placed on Saturday and moved to Monday.
    const std::size_t nightSlots = 240;
    EXPECT_EQ(grid.Slots[nightSlots].Time, LocalTime(2025, 1, 13, 9, 0));
    EXPECT_EQ(grid.FilledSlots, static_cast<int>(nightSlots) + 1);
    EXPECT_FLOAT_EQ(grid.Slots[nightSlots].Close, 75000);
}

TEST_F(ChartCtrlFixture, GridOfTwoDaysWithThreeWantedShowsOneDay)
{
    GiveNightSessions(Cu());
    std::vector<DC_KData> bars;
    for (int day : {20250114, 20250115}) {
        DC_KData bar{};
        bar.Time = LocalTime(2025, 1, day % 100, 9, 1);
        bar.Open = bar.High = bar.Low = bar.Close = 75000;
        bar.TradingDay = day;
        bars.push_back(bar);
    }
    IntradayGrid grid;
    grid.Update(*Cu().Breed, bars.data(), 2, 3, bars.back().Time);
    ASSERT_FALSE(grid.Slots.empty());
    EXPECT_EQ(grid.Slots.front().TradingDay, 20250115);
    EXPECT_EQ(grid.Slots.back().TradingDay, 20250115);
    // The slots before the first bar of the day are flat at its open.
    EXPECT_FLOAT_EQ(grid.Slots.front().Close, 75000);
}

// After a lost link the day's minutes come again with those the grid had
// missed: the grid then equals one filled from the whole series at once, and
// every minute shows its own bar (not the flat, volume-less fill of a hole).
TEST_F(ChartCtrlFixture, GridFilledAgainEqualsAFreshGrid)
{
    GiveNightSessions(Cu());
    std::vector<DC_KData> day;
    for (std::int64_t t = LocalTime(2025, 1, 14, 21, 0); t <= LocalTime(2025, 1, 15, 10, 7); t += 60) {
        const bool traded = t < LocalTime(2025, 1, 15, 1, 0) || t >= LocalTime(2025, 1, 15, 9, 0);
        if (!traded)
            continue;
        DC_KData bar{};
        bar.Time = t;
        bar.Open = 75000 + static_cast<float>(day.size() % 7);
        bar.Close = bar.Open + 3;
        bar.High = bar.Close + 2;
        bar.Low = bar.Open - 2;
        bar.Volume = 2000 + static_cast<int>(day.size() % 400);
        bar.OpenInterest = 90000 + static_cast<int>(day.size());
        bar.TradingDay = 20250115;
        day.push_back(bar);
    }
    // Up to 10:00 (its volume still forming), then 10:07 after the link came back.
    std::vector<DC_KData> cut(day.begin(), day.end() - 7);
    cut.back().Volume = 48;
    cut.push_back(day.back());
    IntradayGrid grid;
    grid.Update(*Cu().Breed, cut.data(), static_cast<int>(cut.size() - 1), 1, 0);
    grid.Update(*Cu().Breed, cut.data(), static_cast<int>(cut.size()), 1, 0);
    grid.Update(*Cu().Breed, day.data(), static_cast<int>(day.size()), 1, 0);

    IntradayGrid fresh;
    fresh.Update(*Cu().Breed, day.data(), static_cast<int>(day.size()), 1, 0);
    ASSERT_EQ(grid.Slots.size(), fresh.Slots.size());
    EXPECT_EQ(grid.FilledSlots, fresh.FilledSlots);
    for (std::size_t i = 0; i < fresh.Slots.size(); ++i)
        EXPECT_EQ(std::memcmp(&grid.Slots[i], &fresh.Slots[i], sizeof(DC_KData)), 0) << "slot " << i;
    std::size_t slot = 0;
    for (const DC_KData& bar : day) {
        while (slot < grid.Slots.size() && grid.Slots[slot].Time < bar.Time)
            ++slot;
        ASSERT_LT(slot, grid.Slots.size());
        EXPECT_EQ(grid.Slots[slot].Volume, bar.Volume) << "slot " << slot;
        EXPECT_EQ(grid.Slots[slot].Close, bar.Close) << "slot " << slot;
    }
    EXPECT_EQ(grid.FilledSlots, static_cast<int>(slot) + 1);
}

TEST_F(ChartCtrlFixture, DaySessionsOnlyWhenNoExtraDaysDuringTheDay)
{
    GiveNightSessions(Cu());
    DC_KData bar{};
    bar.Time = LocalTime(2025, 1, 15, 10, 0);
    bar.Open = bar.High = bar.Low = bar.Close = 75000;
    bar.TradingDay = 20250115;
    IntradayGrid day;
    day.Update(*Cu().Breed, &bar, 1, 0, bar.Time);
    EXPECT_EQ(day.Slots.front().Time, LocalTime(2025, 1, 15, 9, 0));
    bar.Time = LocalTime(2025, 1, 14, 22, 0);
    IntradayGrid night;
    night.Update(*Cu().Breed, &bar, 1, 0, bar.Time);
    EXPECT_EQ(night.Slots.front().Time, LocalTime(2025, 1, 14, 21, 0));
}

// A live intraday chart takes its base from the previous settlement of the
// contract's snapshot, and its title the snapshot's update time; the
// snapshot is read without the control's lock held (the centre calls its
// listeners, the control among them, under its own locks).
TEST_F(ChartCtrlFixture, IntradayBaseIsThePreviousSettlementReadOutsideTheLock)
{
    GiveNightSessions(Cu());
    DC_KData bar{};
    bar.Time = LocalTime(2025, 1, 15, 9, 1);
    bar.Open = bar.High = bar.Low = bar.Close = 75000;
    bar.TradingDay = 20250115;
    market.bars = {bar};
    market.serverTime = bar.Time;
    market.snapshot.PreSettlement = 74210;
    market.snapshot.UpdateTime = bar.Time + 30;
    std::atomic<int> reads{0};
    std::atomic<int> lockedReads{0};
    market.onSnapshot = [&] {
        ++reads;
        // Another thread must get the control's lock while the centre runs.
        auto got = std::make_shared<std::atomic<bool>>(false);
        std::thread probe([got, lock = &ctrl.Lock()] {
            CScopeLock held(lock);
            *got = true;
        });
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (!*got && std::chrono::steady_clock::now() < until)
            std::this_thread::yield();
        if (*got) {
            probe.join();
        } else {
            ++lockedReads;
            probe.detach();  // it gets the lock once the reader lets go
        }
    };
    ctrl.SetPeriod(0, 1);
    ASSERT_TRUE(CreateCtrl());
    ctrl.SetContract(&Cu());
    ctrl.RecreateChart();
    ASSERT_TRUE(uitest::PumpUntil([&] { return chart()->Filled > 0; }));
    EXPECT_GT(reads.load(), 0);
    EXPECT_EQ(lockedReads.load(), 0) << "the snapshot was read under the control's lock";
    EXPECT_DOUBLE_EQ(chart()->Reference, 74210);
    EXPECT_EQ(chart()->TitleTime, market.snapshot.UpdateTime);
}

TEST_F(ChartCtrlFixture, FlipReachesTheChartAtOnce)
{
    market.MakeDailyBars(30);
    ASSERT_TRUE(CreateCtrl());
    ctrl.SetContract(&Cu());
    ctrl.RecreateChart();
    ctrl.SetRedGreenBars(true);
    EXPECT_TRUE(chart()->Inverted) << "no re-creation needed";
    ctrl.RecreateChart();
    EXPECT_TRUE(chart()->Inverted) << "a new chart object keeps it";
    ctrl.SetRedGreenBars(false);
    EXPECT_FALSE(chart()->Inverted);
}

// The formulas of a control belong to its task runner; when the control goes,
// the runner destroys every one of them, calculated or not.
TEST_F(ChartCtrlFixture, DestroyedControlLeavesNoLiveTasks)
{
    static std::atomic<int> live{0};
    struct CountedTask : CFormula {
        CountedTask() { ++live; }
        ~CountedTask() override { --live; }
        bool Calc() override { return true; }
    };
    market.MakeDailyBars(60);
    ASSERT_TRUE(CreateCtrl());
    ctrl.SetContract(&Cu());
    ctrl.RecreateChart();
    for (int i = 0; i < 3; ++i)
        ctrl.Runner()->AddTask(new CountedTask);
    EXPECT_EQ(live.load(), 3);
    ctrl.DestroyWindow();
    EXPECT_TRUE(uitest::PumpUntil([] { return live.load() == 0; }));

    // Deleted while its window still exists.
    auto* second = new CCChartCtrl;
    ASSERT_TRUE(second->Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 100, 100), &host, 102));
    second->Runner()->AddTask(new CountedTask);
    second->Runner()->AddTask(new CountedTask);
    delete second;
    EXPECT_TRUE(uitest::PumpUntil([] { return live.load() == 0; }));
}

}  // namespace
