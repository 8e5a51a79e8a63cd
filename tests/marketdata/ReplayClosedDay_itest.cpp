// A trading day that has closed, read at the edges of the market's day
// (after the close, before the night opens, late in the evening, after the
// night's end, on a weekend), against wqsim's own tick file of the day: the
// day's ticks that the replay charts and bill replays load are the file's,
// the day's outer and inner volume are its trades on their sides, and a
// replay of the day played to the present holds every minute of it.
// A tick file that wqsim does not give after the close is told in the log,
// and the replay plays the day's answer instead of nothing.
#include "marketdata/Tickvault.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "include/DC_Period.h"
#include "marketdata/SimRLTServer.h"
#include "tests/app/MarketClock.h"
#include "tests/common/PrintedSides.h"
#include "tests/common/TickFileFold.h"
#include "tests/marketdata/DemoCentre.h"
#include "tests/marketdata/SessionFixtures.h"
#include "tests/marketdata/WqsimMinuteFile.h"
#include "tests/marketdata/WqsimServices.h"

namespace {

using namespace std::chrono_literals;

constexpr auto kUnanswered = 5min;

struct Moment {
    const char* name;
    const char* clock;  // the market's clock, held
    const char* breed;  // of SHFE
    int day;            // the trading day that closed last
    bool sides;         // the contract's last quote is of that day: check its sides
    bool replay;        // also replay the day to the present
};

// A tick file's ticks, and its day's volume on each side.
struct DayFile {
    std::vector<tickfold::Tick> ticks;
    tickfold::Sides sides;
};

void PrintTo(const Moment& moment, std::ostream* out)
{
    *out << moment.name << " (" << moment.clock << ", " << moment.breed << ")";
}

class ClosedDay : public DemoCentreSuite<BarNoticeListener> {
protected:
    static void SetUpTestSuite() { StartWqsim(37, "2026-12-14 15:30:00"); }
    // The centre logs in at the moment, with the program's clock on the market's.
    void StartAt(const char* clock)
    {
        marketClock.emplace(clock);
        SetClock(clock, true);
        DemoCentreSuite::SetUp();
    }
    void SetUp() override {}
    void TearDown() override
    {
        Control("/_wqsim/fault?clear=1");
        DemoCentreSuite::TearDown();
    }

    DayFile ReadDayFile(const std::string& object)
    {
        std::string error;
        const std::string packed = FetchWqsimHistoryObject(*sim, object, &error);
        EXPECT_FALSE(packed.empty()) << error;
        return {tickfold::ReadTicks(packed), tickfold::PrintedSides(tickfold::ReadTickLines(packed))};
    }
    // Empty when the quotes are the file's ticks, one for one.
    static std::string DifferencesFromTicks(const std::vector<DC_Quote>& quotes,
                                            const std::vector<tickfold::Tick>& ticks)
    {
        std::ostringstream out;
        for (std::size_t i = 0; i < std::min(quotes.size(), ticks.size()); ++i) {
            const DC_Quote& q = quotes[i];
            const tickfold::Tick& t = ticks[i];
            if (q.UpdateTime != t.time || q.Volume != t.volume || q.LastPrice != t.last) {
                out << "quote " << i << ": " << q.UpdateTime << " " << q.LastPrice << " " << q.Volume << ", the file "
                    << t.time << " " << t.last << " " << t.volume << "\n";
                break;
            }
        }
        if (quotes.size() != ticks.size())
            out << quotes.size() << " quotes, " << ticks.size() << " ticks in the file\n";
        return out.str();
    }
    // The minutes of the contract's chart, as many as a day holds (a chart
    // wants 400 unless asked for more).
    std::vector<DC_KData> ReadMinutes(const DC_Contract& contract)
    {
        return ReadBars(contract, PERIOD_MINUTE, 1, 1000);
    }
    bool Busy()
    {
        int position = 0;
        return centre->GetReplayState(&position);
    }
    // Replays from 09:00 of the day to the present at the highest speed, the
    // contract's chart opened as the replay starts; its minutes at the end.
    std::vector<DC_KData> ReplayToThePresent(const DC_Contract& contract, int day, DC_ContractQuote* quote)
    {
        centre->SubscribeQuote(&listener, &contract, quote, 1);
        const std::int64_t present = centre->GetServerTime(true);
        const std::int64_t from = At(day / 10000, day / 100 % 100, day % 100, 9, 0);
        centre->SetReplay(from, 0, present);
        EXPECT_TRUE(listener.Wait([&] { return listener.dataResets > 0; }, kUnanswered));
        const auto deadline = std::chrono::steady_clock::now() + kUnanswered;
        while (Busy() && std::chrono::steady_clock::now() < deadline)
            listener.Wait([] { return false; }, 100ms);
        EXPECT_FALSE(Busy()) << "the day never loaded";
        ReadMinutes(contract);
        centre->SetReplay(from, CSimRLTServer::kSpeedCount - 1, present);
        while (!centre->IsReplayFinished() && std::chrono::steady_clock::now() < deadline)
            listener.Wait([] { return false; }, 100ms);
        EXPECT_TRUE(centre->IsReplayFinished()) << "the replay never ended";
        centre->SubscribeQuote(nullptr, &contract, quote, 1);
        return ReadMinutes(contract);
    }
    // The lines of the program's logs that hold text.
    std::string LogLinesWith(const std::string& text)
    {
        std::string found;
        const std::filesystem::path logs = std::filesystem::path(dir.path()) / "log";
        if (!std::filesystem::exists(logs))
            return found;
        for (const auto& entry : std::filesystem::directory_iterator(logs)) {
            std::istringstream lines(TestProgramDir::ReadFile(entry.path()));
            for (std::string line; std::getline(lines, line);)
                if (line.find(text) != std::string::npos)
                    found += line + "\n";
        }
        return found;
    }

    std::optional<ScopedMarketClock> marketClock;
};

class ClosedDayMoments : public ClosedDay, public ::testing::WithParamInterface<Moment> {};

TEST_P(ClosedDayMoments, TheDaysTicksSidesAndReplayAreTheTickFile)
{
    const Moment& m = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartAt(m.clock));
    const DC_Contract contract = ChartedMainContract(*centre, "SHFE", m.breed);
    ASSERT_TRUE(contract.Breed);
    const DayFile file = ReadDayFile(TickFileObject(contract, m.day));
    const std::vector<tickfold::Tick>& ticks = file.ticks;
    ASSERT_GT(ticks.size(), 100u);

    if (m.sides) {
        // As the info panel shows them: its tick list asked for, then the quote read.
        DC_ContractQuote quote{};
        centre->SubscribeQuote(&listener, &contract, &quote, 1);
        std::vector<DC_TraceData> rows;
        if (centre->GetTraces(&listener, &rows, &contract) == DC_ACCEPTED) {
            ASSERT_TRUE(listener.Wait([&] { return listener.traces > 0; }, kUnanswered));
        }
        ASSERT_EQ(centre->GetTraces(nullptr, &rows, &contract), DC_OK);
        centre->SubscribeQuote(nullptr, &contract, &quote, 1);
        EXPECT_EQ(quote.Quote.TradingDay, m.day);
        EXPECT_EQ(quote.Quote.Volume, ticks.back().volume);
        EXPECT_EQ(quote.Quote.OuterVolume, file.sides.outer);
        EXPECT_EQ(quote.Quote.InnerVolume, file.sides.inner);
    }

    // As the replay charts' bar cache and a bill replay load the day.
    std::vector<DC_Quote> quotes;
    ASSERT_TRUE(centre->LoadDayTicks(contract, m.day, &quotes));
    EXPECT_EQ(DifferencesFromTicks(quotes, ticks), "");
    if (!m.replay)
        return;

    DC_ContractQuote quote{};
    const std::vector<DC_KData> minutes = ReplayToThePresent(contract, m.day, &quote);
    EXPECT_EQ(quote.Quote.TradingDay, m.day);
    EXPECT_EQ(quote.Quote.Volume, ticks.back().volume);
    EXPECT_EQ(tickfold::DifferencesFromFold(tickfold::Fold(ticks, ticks.back().volume, 60), minutes, m.day), "");
}

INSTANTIATE_TEST_SUITE_P(
    Edges, ClosedDayMoments,
    ::testing::Values(Moment{"AfterTheClose", "2026-12-14 15:30:00", "CU", 20261214, true, true},
                      Moment{"BeforeTheNightOpens", "2026-12-14 20:10:00", "CU", 20261214, true, true},
                      Moment{"LateEveningWithoutANight", "2026-12-14 23:30:00", "WR", 20261214, true, false},
                      Moment{"AfterTheNightsEnd", "2026-12-15 03:00:00", "CU", 20261214, false, false},
                      Moment{"OnAWeekend", "2026-12-19 11:00:00", "WR", 20261218, true, false}),
    [](const ::testing::TestParamInfo<Moment>& info) { return std::string(info.param.name); });

TEST_F(ClosedDay, AMissingTickFileIsToldAndTheDaysAnswerIsPlayed)
{
    ASSERT_NO_FATAL_FAILURE(StartAt("2026-12-14 15:30:00"));
    const DC_Contract contract = ChartedMainContract(*centre, "SHFE", "CU");
    ASSERT_TRUE(contract.Breed);
    const std::vector<tickfold::Tick> ticks = ReadDayFile(TickFileObject(contract, 20261214)).ticks;
    ASSERT_FALSE(ticks.empty());
    Control("/_wqsim/fault?store.404=20261214.tick");

    std::vector<DC_Quote> quotes;
    ASSERT_TRUE(centre->LoadDayTicks(contract, 20261214, &quotes));
    ASSERT_FALSE(quotes.empty());
    EXPECT_EQ(quotes.back().Volume, ticks.back().volume) << "not the day's answer";
    EXPECT_NE(LogLinesWith("the tick file of the closed day 20261214"), "");

    DC_ContractQuote quote{};
    ReplayToThePresent(contract, 20261214, &quote);
    EXPECT_EQ(quote.Quote.Volume, ticks.back().volume) << "the replay played nothing";
    EXPECT_NE(LogLinesWith("replay: the tick file of the closed day 20261214"), "");
}

}  // namespace
