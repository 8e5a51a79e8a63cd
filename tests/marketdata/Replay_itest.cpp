// Market replay against wqsim: a past day's recorded quotes reach a listener
// through the stores while the centre's clock runs at the replay's speed; a
// backward step and the stop reset the listeners' data, and the centre is
// live again afterwards.
#include "marketdata/Tickvault.h"

#include <chrono>
#include <cstring>
#include <thread>

#include <gtest/gtest.h>

#include "tests/common/TestProgramDir.h"
#include "tests/marketdata/DemoCentre.h"
#include "tests/marketdata/RecordingNotify.h"
#include "tests/marketdata/SessionFixtures.h"
#include "tests/marketdata/WqsimServices.h"

namespace {

using namespace std::chrono_literals;

constexpr const char* kClock = "2026-12-14 09:30:00";  // a Monday inside the day session
constexpr int kFriday = 20261211;
constexpr int kMonday = 20261214;

// Records the quotes and the data resets with their times.
class ReplayListener : public RecordingNotify {
public:
    int OnQuote(int, const DC_ContractQuote* quote) override
    {
        std::lock_guard<std::mutex> guard(lock);
        quotes.push_back(quote->Quote);
        changed.notify_all();
        return 0;
    }
    void OnDataReset(int kind, std::int64_t time) override
    {
        std::lock_guard<std::mutex> guard(lock);
        timedResets.emplace_back(kind, time);
        changed.notify_all();
    }
    // Waits for a quote after the first `from` ones that satisfies pred.
    bool WaitQuote(std::size_t from, const std::function<bool(const DC_Quote&)>& pred, std::chrono::milliseconds bound,
                   DC_Quote* out = nullptr)
    {
        std::unique_lock<std::mutex> guard(lock);
        return changed.wait_for(guard, bound, [&] {
            for (std::size_t i = from; i < quotes.size(); ++i) {
                if (pred(quotes[i])) {
                    if (out)
                        *out = quotes[i];
                    return true;
                }
            }
            return false;
        });
    }
    bool WaitReset(std::size_t count, std::chrono::milliseconds bound)
    {
        std::unique_lock<std::mutex> guard(lock);
        return changed.wait_for(guard, bound, [&] { return timedResets.size() >= count; });
    }
    std::size_t ResetCount()
    {
        std::lock_guard<std::mutex> guard(lock);
        return timedResets.size();
    }
    std::size_t QuoteCount()
    {
        std::lock_guard<std::mutex> guard(lock);
        return quotes.size();
    }
    std::pair<int, std::int64_t> Reset(std::size_t i)
    {
        std::lock_guard<std::mutex> guard(lock);
        return timedResets.at(i);
    }

    std::vector<DC_Quote> quotes;
    std::vector<std::pair<int, std::int64_t>> timedResets;
};

class Replay : public DemoCentreSuite<ReplayListener> {
protected:
    static void SetUpTestSuite() { StartWqsim(11, kClock); }
    DC_Contract ShfeMainContract()
    {
        DC_Contract hot[64];
        int n = centre->GetBlockContracts(hot, 64, "HOT");
        for (int i = 0; i < n; ++i) {
            if (std::strcmp(hot[i].Breed->Exchange->Code, "SHFE") == 0)
                return hot[i];
        }
        return n > 0 ? hot[0] : DC_Contract{};
    }
};

// The whole road in one test: the live quote session is process-wide and
// outlives a centre, so a second centre in this process would meet the first
// one's subscriptions.
TEST_F(Replay, PlaysAPastDayPausesStepsFinishesAndReturnsToLive)
{
    DC_Contract contract = ShfeMainContract();
    ASSERT_TRUE(contract.Breed);
    DC_ContractQuote snapshot;
    ASSERT_GE(centre->SubscribeQuote(&listener, &contract, &snapshot, 1), 0);
    ASSERT_TRUE(listener.WaitQuote(0, [](const DC_Quote& q) { return q.TradingDay == kMonday; }, 30s))
        << "live quotes before the replay";
    EXPECT_FALSE(centre->GetReplayState(nullptr));

    // A negative start changes nothing: no reset, the store keeps its quote.
    centre->SetReplay(-1, 5, 0);
    EXPECT_EQ(listener.ResetCount(), 0u);
    DC_ContractQuote held;
    EXPECT_EQ(centre->SubscribeQuote(nullptr, &contract, &held, 1), DC_OK) << "the live quote is still held";

    // Start: every listener is told, and Friday's quotes come from the clock on.
    const std::int64_t start = At(2026, 12, 11, 9, 5);
    const std::int64_t end = At(2026, 12, 11, 9, 20);
    std::size_t seen = listener.QuoteCount();
    centre->SetReplay(start, 5, end);  // 45 simulated seconds a real second
    ASSERT_TRUE(listener.WaitReset(1, 30s));
    EXPECT_EQ(listener.Reset(0), std::make_pair(0, std::int64_t{0}));
    DC_Quote first;
    ASSERT_TRUE(listener.WaitQuote(seen, [](const DC_Quote& q) { return q.TradingDay == kFriday; }, 30s, &first));
    EXPECT_GE(first.UpdateTime, start);
    EXPECT_LE(first.UpdateTime, end);
    int position = -1;
    EXPECT_FALSE(centre->GetReplayState(&position)) << "the first loads are done";
    EXPECT_EQ(position, 100);

    // A chart opened during the replay shows the replay day up to the clock,
    // from the night session before the replay start on (the clock held meanwhile).
    centre->SetReplay(start, 0, end);
    DC_Contract charted = contract;
    charted.KeyTag = 1;
    DC_BarRequest io;
    int answer = DC_ACCEPTED;
    for (int ask = 0; ask < 100 && answer == DC_ACCEPTED; ++ask) {
        answer = centre->RequestBars(&listener, &charted, 3, 1, &io, 300);
        if (answer == DC_ACCEPTED)
            listener.WaitReset(99, 300ms);  // no such reset: a bounded wait for the history
    }
    ASSERT_EQ(answer, DC_OK);
    ASSERT_FALSE(io.Bars.empty());
    bool replayDayBeforeStart = false;
    for (const DC_KData& bar : io.Bars)
        replayDayBeforeStart |= bar.TradingDay == kFriday && bar.Time < start;
    EXPECT_TRUE(replayDayBeforeStart) << "the last bar is of " << io.Bars.back().TradingDay;
    EXPECT_LE(io.Bars.back().Time, centre->GetServerTime(false));
    centre->SetReplay(start, 5, end);

    // The same start again only changes the speed: 0 holds the clock, and a
    // step moves it by its seconds.
    centre->SetReplay(start, 0, end);
    std::this_thread::sleep_for(300ms);
    const std::int64_t paused = centre->GetServerTime(false);
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(centre->GetServerTime(false), paused);
    centre->StepReplay(30);
    EXPECT_EQ(centre->GetServerTime(false), paused + 30);
    EXPECT_EQ(listener.ResetCount(), 1u) << "the same start resets nothing";
    centre->SetReplay(start, 5, end);

    // The centre's "now" is the replay clock, which runs at about 45 times real
    // time (passes come less often on a loaded machine).
    const std::int64_t before = centre->GetServerTime(false);
    std::this_thread::sleep_for(1s);
    const std::int64_t after = centre->GetServerTime(false);
    EXPECT_GE(after - before, 10);
    EXPECT_LE(after - before, 90);
    EXPECT_GT(centre->GetServerTime(true), At(2026, 12, 14, 9, 0)) << "the real clock stays Monday's";

    // A step back: the listeners read their data again from the new clock.
    const std::int64_t clock = centre->GetServerTime(false);
    centre->StepReplay(-60);
    ASSERT_TRUE(listener.WaitReset(2, 30s));
    std::pair<int, std::int64_t> reset = listener.Reset(1);
    EXPECT_EQ(reset.first, 1);
    EXPECT_LE(reset.second, clock - 60 + 5);
    EXPECT_GE(reset.second, clock - 60);
    seen = listener.QuoteCount();
    ASSERT_TRUE(listener.WaitQuote(seen, [](const DC_Quote& q) { return q.TradingDay == kFriday; }, 30s));

    // The end is reported, and the clock stays there.
    for (int i = 0; i < 600 && !centre->IsReplayFinished(); ++i)
        std::this_thread::sleep_for(100ms);
    ASSERT_TRUE(centre->IsReplayFinished());
    EXPECT_EQ(centre->GetServerTime(false), end);

    // Stop: live again, with Monday's quotes.
    centre->SetReplay(0, 0, 0);
    ASSERT_TRUE(listener.WaitReset(3, 30s));
    EXPECT_EQ(listener.Reset(2), std::make_pair(0, std::int64_t{0}));
    EXPECT_FALSE(centre->IsReplayFinished());
    EXPECT_FALSE(centre->GetReplayState(&position));
    EXPECT_NEAR(static_cast<double>(centre->GetServerTime(false)), static_cast<double>(centre->GetServerTime(true)),
                1.0);
    seen = listener.QuoteCount();
    ASSERT_TRUE(listener.WaitQuote(seen, [](const DC_Quote& q) { return q.TradingDay == kMonday; }, 30s))
        << "live quotes after the replay";
}

}  // namespace
