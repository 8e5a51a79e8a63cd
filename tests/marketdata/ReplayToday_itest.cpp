// A replay of today held within a minute, against wqsim's own tick file of
// the day (read once the day has ended): a chart opened then, whose history
// is built from the day's quotes the server answers up to its real now,
// holds every trade up to the clock once, the clock's minute included, and
// none after it.
#include "marketdata/Tickvault.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>

#include <gtest/gtest.h>

#include "include/DC_Period.h"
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
    static std::string TickObject(const DC_Contract& contract)
    {
        DC_Contract copy = contract;
        const std::string month(copy.Month);
        return std::string("dig/") + copy.Breed->Exchange->Code + "/" + copy.SeriesCode + "/" +
               month.substr(month.size() - 2) + "/" + std::to_string(kMonday) + ".tick";
    }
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

    // The program's "today" is the market's, whatever day the test runs on.
    ScopedMarketClock marketClock{kMarketClock};
};

TEST_F(ReplayToday, AChartOpenedWhileHeldWithinAMinuteHoldsTheTicksUpToTheClock)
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
    EXPECT_EQ(days.back().Volume, day.begin()->second.volume);
    EXPECT_EQ(days.back().High, day.begin()->second.high);
    EXPECT_EQ(days.back().Low, day.begin()->second.low);
}

}  // namespace
