// Contracts looked at after their day closed (the program started in the
// evening, before any night session), against wqsim's tick file of that day:
// the outer and inner volume are the day's trades as the tick file gives
// them (a trade at the offer or above is outer, at the bid or below inner),
// together the day's whole volume, and the tick list holds the day's trades,
// as a contract looked at while it traded shows them.
#include "marketdata/Tickvault.h"

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/MarketClock.h"
#include "tests/common/PrintedSides.h"
#include "tests/common/TickFileFold.h"
#include "tests/marketdata/DemoCentre.h"
#include "tests/marketdata/WqsimMinuteFile.h"
#include "tests/marketdata/WqsimServices.h"

namespace {

using namespace std::chrono_literals;

constexpr int kMonday = 20261214;
constexpr const char* kEvening = "2026-12-14 20:56:00";

// The day's trades of a tick file: its lines whose cumulative volume grew.
std::vector<tickfold::TickLine> TradesOf(const std::vector<tickfold::TickLine>& lines)
{
    std::vector<tickfold::TickLine> trades;
    for (const tickfold::TickLine& line : lines)
        if (line.book && line.volume > (trades.empty() ? 0 : trades.back().volume))
            trades.push_back(line);
    return trades;
}

class ClosedDayTicks : public DemoCentreSuite<BarNoticeListener> {
protected:
    static void SetUpTestSuite() { StartWqsim(31, kEvening); }
    void SetUp() override
    {
        // Held: the night session does not open while the test looks.
        if (started)
            SetClock(kEvening, true);
        DemoCentreSuite::SetUp();
    }
    ScopedMarketClock marketClock{kEvening};
};

TEST_F(ClosedDayTicks, SidesAndTicksOfTheClosedDayAreTheTickFiles)
{
    // A breed with a night session still to come, and one without.
    for (const char* breed : {"CU", "WR"}) {
        SCOPED_TRACE(breed);
        const DC_Contract contract = ChartedMainContract(*centre, "SHFE", breed);
        ASSERT_TRUE(contract.Breed);
        DC_ContractQuote quote{};
        centre->SubscribeQuote(&listener, &contract, &quote, 1);
        std::vector<DC_TraceData> rows;
        if (centre->GetTraces(&listener, &rows, &contract) == DC_ACCEPTED) {
            ASSERT_TRUE(listener.Wait([&] { return listener.traces > 0; }, kUnanswered));
        }
        ASSERT_EQ(centre->GetTraces(nullptr, &rows, &contract), DC_OK);
        ASSERT_EQ(centre->SubscribeQuote(nullptr, &contract, &quote, 1), DC_OK);
        {
            std::lock_guard<std::mutex> guard(listener.lock);
            listener.traces = 0;
        }

        std::string error;
        const std::string packed = FetchWqsimHistoryObject(*sim, TickFileObject(contract, kMonday), &error);
        ASSERT_FALSE(packed.empty()) << error;
        const std::vector<tickfold::TickLine> lines = tickfold::ReadTickLines(packed);
        const std::vector<tickfold::TickLine> trades = TradesOf(lines);
        const tickfold::Sides sides = tickfold::PrintedSides(lines);
        ASSERT_GT(trades.size(), 100u);
        EXPECT_EQ(quote.Quote.TradingDay, kMonday);
        EXPECT_EQ(quote.Quote.Volume, trades.back().volume);
        EXPECT_EQ(quote.Quote.OuterVolume, sides.outer);
        EXPECT_EQ(quote.Quote.InnerVolume, sides.inner);
        EXPECT_EQ(quote.Quote.OuterVolume + quote.Quote.InnerVolume, quote.Quote.Volume);

        // The newest rows, oldest first, are the day's last trades.
        ASSERT_EQ(rows.size(), 100u);
        const std::size_t first = trades.size() - rows.size();
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const tickfold::TickLine& t = trades[first + i];
            const int tick = t.volume - trades[first + i - 1].volume;
            EXPECT_TRUE(rows[i].Time == t.time && rows[i].Volume == t.volume && rows[i].TickVolume == tick &&
                        std::fabs(rows[i].LastPrice - t.last) < 1e-6 && rows[i].TradingDay == kMonday)
                << "row " << i << ": " << rows[i].Time << " " << rows[i].LastPrice << " " << rows[i].TickVolume << " "
                << rows[i].Volume << ", the tick file " << t.time << " " << t.last << " " << tick << " "
                << t.volume;
        }
    }
}

}  // namespace
