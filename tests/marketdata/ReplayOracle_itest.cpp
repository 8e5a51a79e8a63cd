// Market replay against wqsim's own tick files: at replay clocks in the night
// and the day session (the first minute of each, and within a minute), held
// and while the replay plays, every minute, five-minute and daily bar of the
// replayed day that a chart holds is the fold of the day's tick file up to the
// last quote the replay applied, and nothing after the clock. A contract
// charted while the replay runs, at a low and the highest speed, has the same.
#include "marketdata/Tickvault.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "common/ContractKey.h"
#include "include/DC_Period.h"
#include "tests/common/TestProgramDir.h"
#include "tests/common/TickFileFold.h"
#include "tests/marketdata/DemoCentre.h"
#include "tests/marketdata/RecordingNotify.h"
#include "tests/marketdata/SessionFixtures.h"
#include "tests/marketdata/WqsimServices.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// How long a test waits for what the centre owes (an answer, the end of a
// load) before it takes it as never coming, however busy the machine.
constexpr auto kUnanswered = 5min;

using tickfold::Describe;
using tickfold::Fold;
using tickfold::FoldBar;
using tickfold::ReadTickFile;
using tickfold::Tick;
using tickfold::VolumeBefore;

std::string Describe(const DC_KData& b)
{
    std::ostringstream out;
    out << b.Time << " o " << b.Open << " h " << b.High << " l " << b.Low << " c " << b.Close << " v " << b.Volume
        << " oi " << b.OpenInterest << " turnover " << b.Turnover;
    return out.str();
}

// The tick file's turnover (field 17) reaches no bar: bars read from history
// files carry none, and a quote's running turnover is filled by no field of
// the line, so every bar's turnover is 0 whichever way it was built.
bool Same(const DC_KData& held, const FoldBar& fold)
{
    return held.Open == fold.open && held.High == fold.high && held.Low == fold.low && held.Close == fold.close &&
           held.Volume == fold.volume && held.OpenInterest == fold.openInterest && held.Turnover == 0;
}

bool SameBars(const std::vector<DC_KData>& a, const std::vector<DC_KData>& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const DC_KData& x, const DC_KData& y) {
               return x.Time == y.Time && x.Volume == y.Volume && x.Close == y.Close;
           });
}

class ChartListener : public BarNoticeListener {
public:
    int OnQuote(int, const DC_ContractQuote* quote) override
    {
        std::lock_guard<std::mutex> guard(lock);
        DC_Contract contract = quote->Contract;
        volumes[GetContractKey(contract)] = quote->Quote.Volume;
        changed.notify_all();
        return 0;
    }
    std::map<std::string, int> volumes;
};

struct Period {
    int type;
    int count;
    std::int64_t span;  // of the fold; 0 for days
};
const Period kPeriods[] = {{PERIOD_MINUTE, 1, 60}, {PERIOD_MINUTE, 5, 300}, {PERIOD_DAY, 1, 0}};

class ReplayOracle : public DemoCentreSuite<ChartListener> {
protected:
    static void SetUpTestSuite() { StartWqsim(11, "2026-12-14 09:30:00"); }
    DC_Contract MainContract(const char* exchange, const char* breed)
    {
        return ChartedMainContract(*centre, exchange, breed);
    }
    // Starts a replay at start with the speed index and waits for its first loads.
    void StartReplay(std::int64_t start, int speed)
    {
        int resets = 0;
        {
            std::lock_guard<std::mutex> guard(listener.lock);
            resets = listener.dataResets;
        }
        centre->SetReplay(start, speed, start + 6 * 3600);
        ASSERT_TRUE(listener.Wait([&] { return listener.dataResets > resets; }, kUnanswered));
        WaitNotBusy();
    }
    void WaitNotBusy()
    {
        int position = 0;
        const auto deadline = std::chrono::steady_clock::now() + kUnanswered;
        while (centre->GetReplayState(&position) && std::chrono::steady_clock::now() < deadline)
            listener.Wait([] { return false; }, 100ms);
        ASSERT_FALSE(centre->GetReplayState(&position)) << "still loading at " << position;
    }
    // Charts the contract as the chart control does: subscribed, then each period asked for until it is there.
    void Chart(const DC_Contract& contract)
    {
        DC_ContractQuote quote;
        centre->SubscribeQuote(&listener, &contract, &quote, 1);
        for (const Period& p : kPeriods)
            ASSERT_FALSE(Read(contract, p).empty()) << p.type << "_" << p.count;
    }
    std::vector<DC_KData> Read(const DC_Contract& contract, const Period& p) { return ReadBars(contract, p.type, p.count); }
    DC_Quote Snapshot(const DC_Contract& contract)
    {
        DC_ContractQuote quote{};
        centre->SubscribeQuote(nullptr, &contract, &quote, 1);
        return quote.Quote;
    }
    std::vector<Tick> DayTicks(const DC_Contract& contract, int day)
    {
        DC_Contract copy = contract;
        const std::string month(copy.Month);
        const fs::path file = fs::path(dir.path()) / "data" / "dig" / copy.Breed->Exchange->Code / copy.SeriesCode /
                              month.substr(month.size() - 2) / (std::to_string(day) + ".tick");
        EXPECT_TRUE(fs::exists(file)) << file;
        return fs::exists(file) ? ReadTickFile(file) : std::vector<Tick>{};
    }
    // Every bar of the day in each period equals the fold of the day's ticks
    // up to the last quote applied; read while the replay may play, a series
    // counts once two reads around the quote agree.
    void ExpectFoldOfTicks(const DC_Contract& contract, int day, const std::string& what)
    {
        const std::vector<Tick> ticks = DayTicks(contract, day);
        ASSERT_FALSE(ticks.empty()) << what;
        for (const Period& p : kPeriods) {
            std::vector<DC_KData> held;
            DC_Quote quote{};
            bool settled = false;
            for (int attempt = 0; attempt < 200 && !settled; ++attempt) {
                held = Read(contract, p);
                quote = Snapshot(contract);
                settled = quote.TradingDay == day && SameBars(Read(contract, p), held);
            }
            ASSERT_TRUE(settled) << what << ": the bars did not hold still long enough to read";
            const std::int64_t clock = centre->GetServerTime(false);
            EXPECT_LE(quote.UpdateTime, clock) << what;
            const auto fold = Fold(ticks, quote.Volume, p.span);
            std::map<std::int64_t, DC_KData> mine;
            for (const DC_KData& bar : held) {
                if (bar.TradingDay == day)
                    mine[p.span ? bar.Time : 0] = bar;
            }
            EXPECT_EQ(mine.size(), fold.size()) << what << " period " << p.type << "_" << p.count;
            for (const auto& [time, bar] : fold) {
                auto it = mine.find(time);
                if (it == mine.end()) {
                    ADD_FAILURE() << what << " period " << p.type << "_" << p.count << ": no bar at " << time
                                  << ", the ticks give " << Describe(bar);
                    continue;
                }
                EXPECT_TRUE(Same(it->second, bar)) << what << " period " << p.type << "_" << p.count << " at " << time
                                                   << ": held " << Describe(it->second) << ", ticks " << Describe(bar);
            }
        }
    }

};

// Held at a clock, the chart holds every trade before it.
TEST_F(ReplayOracle, HeldAtTheFirstMinuteOfEachSessionAndWithinAMinute)
{
    const DC_Contract copper = MainContract("SHFE", "CU");
    ASSERT_TRUE(copper.Breed);
    Chart(copper);
    const struct {
        std::int64_t clock;
        const char* what;
    } clocks[] = {{At(2026, 12, 10, 21, 0, 0), "night session's first minute"},
                  {At(2026, 12, 11, 9, 0, 0), "day session's first minute"},
                  {At(2026, 12, 11, 10, 5, 20), "within a minute"}};
    constexpr int kFriday = 20261211;
    for (const auto& c : clocks) {
        StartReplay(c.clock, 0);
        Chart(copper);
        const std::vector<Tick> ticks = DayTicks(copper, kFriday);
        const int before = VolumeBefore(ticks, c.clock);
        const std::string key = GetContractKey(const_cast<DC_Contract&>(copper));
        ASSERT_TRUE(listener.Wait([&] { return listener.volumes[key] >= before; }, kUnanswered))
            << c.what << ": the trades before the clock did not all come";
        ExpectFoldOfTicks(copper, kFriday, c.what);
    }
}

// Charts opened while the replay is held and then played, and a contract
// charted while it plays fast, show every trade from the clock on.
TEST_F(ReplayOracle, WhilePlayingAndForAContractThatJoins)
{
    const DC_Contract copper = MainContract("SHFE", "CU");
    ASSERT_TRUE(copper.Breed);
    Chart(copper);
    constexpr int kFriday = 20261211;
    const std::int64_t start = At(2026, 12, 11, 13, 35, 10);
    const std::int64_t end = At(2026, 12, 11, 14, 55, 10);  // the day session's quotes only
    StartReplay(start, 0);
    Chart(copper);
    centre->SetReplay(start, 5, end);  // 45 simulated seconds a real second
    ASSERT_TRUE(listener.Wait([&] { return centre->GetServerTime(false) > start + 240; }, 60s));
    ExpectFoldOfTicks(copper, kFriday, "played from a held start");

    // A low speed and the highest: 15 and 900 simulated seconds a real second.
    for (auto [speed, breed] : {std::pair{3, "M"}, std::pair{10, "Y"}}) {
        const DC_Contract joining = MainContract("DCE", breed);
        ASSERT_TRUE(joining.Breed);
        centre->SetReplay(start, speed, end);
        const std::int64_t joined = centre->GetServerTime(false);
        Chart(joining);
        WaitNotBusy();
        ASSERT_TRUE(listener.Wait([&] { return centre->GetServerTime(false) > joined + 180; }, 60s));
        ExpectFoldOfTicks(joining, kFriday, std::string("charted while playing at speed ") + std::to_string(speed));
    }
}

}  // namespace
