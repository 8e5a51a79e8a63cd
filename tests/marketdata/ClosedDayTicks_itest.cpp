// Contracts looked at after their day closed (the program started in the
// evening, before any night session), against wqsim's tick file of that day:
// the outer and inner volume are the day's trades as the tick file gives
// them (a trade at the offer or above is outer, at the bid or below inner),
// together the day's whole volume, and the tick list holds the day's trades,
// as a contract looked at while it traded shows them.
#include "marketdata/Tickvault.h"

#include <chrono>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/MarketClock.h"
#include "tests/common/TickFileFold.h"
#include "tests/marketdata/DemoCentre.h"
#include "tests/marketdata/WqsimMinuteFile.h"
#include "tests/marketdata/WqsimServices.h"

namespace {

using namespace std::chrono_literals;

constexpr int kMonday = 20261214;
constexpr const char* kEvening = "2026-12-14 20:56:00";

struct Trade {
    std::int64_t time = 0;
    double last = 0;
    int volume = 0;  // cumulative
    int tick = 0;
};

struct ClassifiedDay {
    std::vector<Trade> trades;
    int outer = 0;
    int inner = 0;
};

// The day's trades of a tick file (field 4 the time, 10 the last price, 15
// the cumulative volume, 20 the bid, 30 the offer), each on its side.
ClassifiedDay Classify(const std::string& packed)
{
    ClassifiedDay day;
    std::istringstream lines(tickfold::Gunzipped(packed));
    int previous = 0;
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> f;
        std::stringstream fields(line);
        for (std::string part; std::getline(fields, part, ',');)
            f.push_back(part);
        if (f.size() < 31 || std::stoi(f[15]) <= previous)
            continue;
        Trade t;
        t.time = std::stoll(f[4]);
        t.last = std::stod(f[10]);
        t.volume = std::stoi(f[15]);
        t.tick = t.volume - previous;
        previous = t.volume;
        const double bid = std::stod(f[20]), ask = std::stod(f[30]);
        if (t.last >= ask - 1e-4)
            day.outer += t.tick;
        else if (t.last <= bid + 1e-4)
            day.inner += t.tick;
        day.trades.push_back(t);
    }
    return day;
}

class TraceListener : public BarNoticeListener {
public:
    void OnTraces(const DC_ContractQuote*) override
    {
        std::lock_guard<std::mutex> guard(lock);
        ++traces;
        changed.notify_all();
    }
    int traces = 0;
};

class ClosedDayTicks : public DemoCentreSuite<TraceListener> {
protected:
    static void SetUpTestSuite() { StartWqsim(31, kEvening); }
    void SetUp() override
    {
        // Held: the night session does not open while the test looks.
        if (started)
            SetClock(kEvening, true);
        DemoCentreSuite::SetUp();
    }
    static std::string TickObject(const DC_Contract& contract)
    {
        const std::string month(contract.Month);
        return std::string("dig/") + contract.Breed->Exchange->Code + "/" + contract.SeriesCode + "/" +
               month.substr(month.size() - 2) + "/" + std::to_string(kMonday) + ".tick";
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
        const std::string packed = FetchWqsimHistoryObject(*sim, TickObject(contract), &error);
        ASSERT_FALSE(packed.empty()) << error;
        const ClassifiedDay day = Classify(packed);
        ASSERT_GT(day.trades.size(), 100u);
        EXPECT_EQ(quote.Quote.TradingDay, kMonday);
        EXPECT_EQ(quote.Quote.Volume, day.trades.back().volume);
        EXPECT_EQ(quote.Quote.OuterVolume, day.outer);
        EXPECT_EQ(quote.Quote.InnerVolume, day.inner);
        EXPECT_EQ(quote.Quote.OuterVolume + quote.Quote.InnerVolume, quote.Quote.Volume);

        // The newest rows, oldest first, are the day's last trades.
        ASSERT_EQ(rows.size(), 100u);
        const std::size_t first = day.trades.size() - rows.size();
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const Trade& t = day.trades[first + i];
            EXPECT_TRUE(rows[i].Time == t.time && rows[i].Volume == t.volume && rows[i].TickVolume == t.tick &&
                        std::fabs(rows[i].LastPrice - t.last) < 1e-6 && rows[i].TradingDay == kMonday)
                << "row " << i << ": " << rows[i].Time << " " << rows[i].LastPrice << " " << rows[i].TickVolume << " "
                << rows[i].Volume << ", the tick file " << t.time << " " << t.last << " " << t.tick << " "
                << t.volume;
        }
    }
}

}  // namespace
