// A replay of today against wqsim's own tick file of the day (read once the
// day has ended): held within a minute, a chart opened then, whose history is
// built from the day's quotes the server answers up to its real now, holds
// every trade up to the clock once, the clock's minute included, and none
// after it, also on a machine whose clock is a day ahead of the market's or
// days behind it; played at the highest speed after a chart was open for
// minutes, it plays the day up to the present, also the trades the server had
// not yet pushed. Both hold when the server's answer of the day comes later
// than the centre waits for it.
#include "marketdata/Tickvault.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>

#include <gtest/gtest.h>

#include "include/DC_Period.h"
#include "marketdata/HisDataCenter.h"
#include "marketdata/ServerClock.h"
#include "marketdata/SimRLTServer.h"
#include "tests/app/MarketClock.h"
#include "tests/common/TestProgramDir.h"
#include "tests/common/TickFileFold.h"
#include "tests/marketdata/DemoCentre.h"
#include "tests/marketdata/RecordingNotify.h"
#include "tests/marketdata/SessionFixtures.h"
#include "tests/marketdata/WqsimMinuteFile.h"
#include "tests/marketdata/WqsimServices.h"

namespace {

using namespace std::chrono_literals;

constexpr auto kUnanswered = 5min;
constexpr int kMonday = 20261214;

class ReplayToday : public DemoCentreSuite<BarNoticeListener> {
protected:
    static constexpr const char* kMarketClock = "2026-12-14 10:00:00";
    static void SetUpTestSuite() { StartWqsim(23, kMarketClock); }
    bool Busy()
    {
        int position = 0;
        return centre->GetReplayState(&position);
    }
    std::vector<DC_KData> Read(const DC_Contract& contract, int type) { return ReadBars(contract, type, 1); }
    // The name of the contract's tick file of the day.
    static std::string TickObject(const DC_Contract& contract) { return TickFileObject(contract, kMonday); }
    // The day's ticks from wqsim's tick file, read once the day has ended.
    std::vector<tickfold::Tick> DayTicks(const std::string& object)
    {
        std::string error;
        const std::string packed = FetchWqsimHistoryObject(*sim, object, &error);
        EXPECT_FALSE(packed.empty()) << error;
        const std::filesystem::path file = std::filesystem::path(dir.path()) / "oracle.tick";
        std::ofstream(file, std::ios::binary) << packed;
        return tickfold::ReadTickFile(file);
    }

    // A replay of today held within a minute: a chart opened then holds the
    // day's trades up to the clock, every minute and the day as the day's tick
    // file folds them, and the day's bar stands at the day's start.
    void ExpectHeldChartHoldsTheTicksUpToTheClock()
    {
        const DC_Contract copper = ChartedMainContract(*centre, "SHFE", "CU");
        ASSERT_TRUE(copper.Breed);
        const std::int64_t clock = At(2026, 12, 14, 9, 40, 20);
        centre->SetReplay(clock, 0, clock + 3600);
        ASSERT_TRUE(listener.Wait([&] { return listener.dataResets > 0; }, kUnanswered));

        DC_ContractQuote quote{};
        centre->SubscribeQuote(&listener, &copper, &quote, 1);
        const auto deadline = std::chrono::steady_clock::now() + kUnanswered;
        while (Busy() && std::chrono::steady_clock::now() < deadline)
            listener.Wait([] { return false; }, 100ms);
        ASSERT_FALSE(Busy()) << "the day never loaded";
        // Held: once the clock's minute has a quote, every quote up to the clock has come.
        while (quote.Quote.UpdateTime < clock - clock % 60 && std::chrono::steady_clock::now() < deadline) {
            listener.Wait([] { return false; }, 100ms);
            centre->SubscribeQuote(nullptr, &copper, &quote, 1);
        }
        // The bars and the quote as they stand once the last release is whole:
        // two reads in a row agree.
        std::vector<DC_KData> minutes, days;
        bool settled = false;
        for (int attempt = 0; attempt < 200 && !settled; ++attempt) {
            if (attempt > 0)
                listener.Wait([] { return false; }, 100ms);
            const int volume = quote.Quote.Volume;
            const std::vector<DC_KData> m = Read(copper, PERIOD_MINUTE), d = Read(copper, PERIOD_DAY);
            centre->SubscribeQuote(nullptr, &copper, &quote, 1);
            settled = !m.empty() && !d.empty() && quote.Quote.Volume == volume && m.size() == minutes.size() &&
                      m.back().Volume == minutes.back().Volume && d.back().Volume == days.back().Volume;
            minutes = m;
            days = d;
        }
        ASSERT_TRUE(settled) << "the bars did not hold still";
        ASSERT_EQ(quote.Quote.TradingDay, kMonday);
        ASSERT_LE(quote.Quote.UpdateTime, clock);
        const std::string tickObject = TickObject(copper);  // the breed goes with the centre
        centre->Shutdown();
        centre.reset();

        SetClock("2026-12-15 12:00:00", true);
        const std::vector<tickfold::Tick> ticks = DayTicks(tickObject);
        ASSERT_FALSE(ticks.empty());
        ASSERT_GE(quote.Quote.Volume, tickfold::VolumeBefore(ticks, clock)) << "not every trade before the clock came";
        EXPECT_EQ(tickfold::DifferencesFromFold(tickfold::Fold(ticks, quote.Quote.Volume, 60), minutes, kMonday), "");
        const auto day = tickfold::Fold(ticks, quote.Quote.Volume, 0);
        ASSERT_EQ(day.size(), 1u);
        EXPECT_EQ(days.back().TradingDay, kMonday);
        EXPECT_EQ(days.back().Time, At(2026, 12, 14, 0, 0, 0)) << "the day's bar stands at the day's start";
        EXPECT_EQ(days.back().Volume, day.begin()->second.volume);
        EXPECT_EQ(days.back().High, day.begin()->second.high);
        EXPECT_EQ(days.back().Low, day.begin()->second.low);
    }

    // Played at the highest speed from the day's start to the present after
    // a chart of the contract was open for minutes of the market.
    void ExpectPlayedFastToThePresentHoldsTheDay()
    {
        const DC_Contract copper = ChartedMainContract(*centre, "SHFE", "CU");
        ASSERT_TRUE(copper.Breed);
        DC_ContractQuote quote{};
        centre->SubscribeQuote(&listener, &copper, &quote, 1);
        ASSERT_FALSE(Read(copper, PERIOD_MINUTE).empty());
        // Minutes of the market pass with the chart open. The program's idea of
        // the server's clock runs a second ahead of it (the offset is kept in
        // whole seconds): an answer asked for at the replay's end lacks the
        // trades of the end's last second.
        SetClock("2026-12-14 10:06:00", false);
        SetServerClockOffset(GetServerClockOffset() - 1);
        const auto deadline = std::chrono::steady_clock::now() + kUnanswered;
        while (quote.Quote.UpdateTime < At(2026, 12, 14, 10, 6, 0) && std::chrono::steady_clock::now() < deadline) {
            listener.Wait([] { return false; }, 100ms);
            centre->SubscribeQuote(nullptr, &copper, &quote, 1);
        }
        ASSERT_GE(quote.Quote.UpdateTime, At(2026, 12, 14, 10, 6, 0)) << "the chart's quotes stopped";

        // The server's last pushes have not come when play is pressed (a busy
        // server, a slow link): the chart's day lacks the seconds before it.
        Control("/_wqsim/fault?quote.hold=1");
        const std::int64_t held = centre->GetServerTime(true);
        while (centre->GetServerTime(true) < held + 5 && std::chrono::steady_clock::now() < deadline)
            listener.Wait([] { return false; }, 100ms);
        ASSERT_GE(centre->GetServerTime(true), held + 5) << "the market's clock stood still";

        // Played from the day's start to the present, as the replay bar asks:
        // the chart is open from the start, then the clock runs.
        const std::int64_t started = centre->GetServerTime(true);
        const std::int64_t dayStart = At(2026, 12, 14, 9, 0, 0);
        centre->SetReplay(dayStart, 0, started);
        ASSERT_TRUE(listener.Wait([&] { return listener.dataResets > 0; }, kUnanswered));
        centre->SubscribeQuote(&listener, &copper, &quote, 1);
        const auto loaded = std::chrono::steady_clock::now() + kUnanswered;
        while (Busy() && std::chrono::steady_clock::now() < loaded)
            listener.Wait([] { return false; }, 100ms);
        ASSERT_FALSE(Busy()) << "the day never loaded";
        Read(copper, PERIOD_MINUTE);
        centre->SetReplay(dayStart, CSimRLTServer::kSpeedCount - 1, started);
        const auto ended = std::chrono::steady_clock::now() + kUnanswered;
        while (!centre->IsReplayFinished() && std::chrono::steady_clock::now() < ended)
            listener.Wait([] { return false; }, 100ms);
        ASSERT_TRUE(centre->IsReplayFinished()) << "the replay never ended";
        Control("/_wqsim/fault?clear=1");
        EXPECT_GE(centre->GetServerTime(false), started) << "the replay ended before the present";
        const std::vector<DC_KData> minutes = Read(copper, PERIOD_MINUTE);
        centre->SubscribeQuote(nullptr, &copper, &quote, 1);
        ASSERT_FALSE(minutes.empty());
        const std::string tickObject = TickObject(copper);
        centre->Shutdown();
        centre.reset();

        SetClock("2026-12-15 12:00:00", true);
        const std::vector<tickfold::Tick> ticks = DayTicks(tickObject);
        ASSERT_FALSE(ticks.empty());
        EXPECT_EQ(quote.Quote.TradingDay, kMonday);
        ASSERT_GT(tickfold::VolumeBefore(ticks, started), tickfold::VolumeBefore(ticks, held))
            << "nothing traded while the pushes were held: the test shows nothing";
        // Every trade before the replay's end, those never pushed included.
        EXPECT_GE(quote.Quote.Volume, tickfold::VolumeBefore(ticks, started))
            << "the trades up to the replay's start did not all come: it ended at " << quote.Quote.UpdateTime
            << ", started at " << started;
        EXPECT_LE(quote.Quote.Volume, tickfold::VolumeBefore(ticks, started + 1)) << "trades after its end were played";
        EXPECT_EQ(tickfold::DifferencesFromFold(tickfold::Fold(ticks, quote.Quote.Volume, 60), minutes, kMonday), "");
    }

    // The program's "today" is the market's, whatever day the test runs on.
    ScopedMarketClock marketClock{kMarketClock};
};

TEST_F(ReplayToday, AChartOpenedWhileHeldWithinAMinuteHoldsTheTicksUpToTheClock)
{
    ExpectHeldChartHoldsTheTicksUpToTheClock();
}

// A replay of today started after a chart of the contract had been open for
// minutes of the market, played at the highest speed to the present: it
// plays the day up to where it was started, not where the chart's day had
// been loaded, every minute as the day's tick file folds it.
// A wqsim of its own: the test before held the market on the next day.
class ReplayTodayToThePresent : public ReplayToday {};

TEST_F(ReplayTodayToThePresent, PlayedFastAfterAChartWasOpenForMinutes)
{
    ExpectPlayedFastToThePresentHoldsTheDay();
}

// A machine whose clock is a day ahead of the market's (a user abroad, a
// clock past midnight while the market's day has not turned) replays the
// market's today, not its own.
class ReplayTodayAheadClock : public ReplayToday {
protected:
    // Set after the market's clock, so it is the one the program reads.
    ScopedMarketClock machineClock{"2026-12-15 10:00:00"};
};

TEST_F(ReplayTodayAheadClock, ReplaysTheMarketsDay)
{
    ExpectHeldChartHoldsTheTicksUpToTheClock();
}

// A machine whose clock is days behind the market's (a clock that was never
// set, a user's own date): a contract that joins the replay of the market's
// today plays that day, not one the machine's clock calls today.
class ReplayTodayBehindClock : public ReplayToday {
protected:
    ScopedMarketClock machineClock{"2026-12-11 10:00:00"};
};

TEST_F(ReplayTodayBehindClock, ReplaysTheMarketsDay)
{
    ExpectHeldChartHoldsTheTicksUpToTheClock();
}

// The server's answer of the day comes later than the centre waits for it
// (a busy server, a slow line): a replay of today started meanwhile, and the
// chart opened in it, wait for the day instead of playing its last trades.
class ReplayTodayLateAnswer : public ReplayToday {
protected:
    static constexpr DWORD kLateMs = CHisDataCenter::kDayQuotesWaitMs + 2000;
    void SetUp() override
    {
        ReplayToday::SetUp();
        Control("/_wqsim/fault?quote.delay=" + std::to_string(kLateMs));
    }
    void TearDown() override
    {
        Control("/_wqsim/fault?clear=1");
        ReplayToday::TearDown();
    }
};

TEST_F(ReplayTodayLateAnswer, AChartOpenedWhileHeldHoldsTheTicksUpToTheClock)
{
    ExpectHeldChartHoldsTheTicksUpToTheClock();
}

class ReplayTodayToThePresentLateAnswer : public ReplayTodayLateAnswer {};

TEST_F(ReplayTodayToThePresentLateAnswer, PlayedFastAfterAChartWasOpenForMinutes)
{
    ExpectPlayedFastToThePresentHoldsTheDay();
}

}  // namespace
