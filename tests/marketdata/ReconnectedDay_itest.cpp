// Today's quotes of a contract kept current for the charts, read over and
// over by another thread while the quote link is lost and opened again, with
// the reconnecting thread held, once the new link is open, until the new
// link's first lines have reached the centre (as a busy machine holds it).
// Every day served must be a beginning of wqsim's own day, quote for quote:
// none may join the new link's lines to a day kept from the old one across
// the trades in between.
#include "marketdata/Tickvault.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "common/ContractKey.h"
#include "marketdata/ContractStore.h"
#include "marketdata/HisDataCenter.h"
#include "marketdata/RAQutoData.h"
#include "marketdata/TradingSessions.h"
#include "tests/app/WqsimDayTicks.h"
#include "tests/marketdata/DemoCentre.h"

namespace {

using namespace std::chrono_literals;

// Time and cumulative volume of each quote of a day, oldest first.
using DayShape = std::vector<std::pair<std::int64_t, int>>;

// A day without a quote repeated in place: a subscription's snapshot pushed
// again after the day's answer held it lands in the day twice, a fault of
// its own that says nothing about a gap.
DayShape Collapsed(const DayShape& day)
{
    DayShape out;
    out.reserve(day.size());
    for (const auto& quote : day)
        if (out.empty() || out.back() != quote)
            out.push_back(quote);
    return out;
}

class ReconnectedDay : public WqsimCentreSuite {
protected:
    static void SetUpTestSuite() { StartWqsim(76, "2026-12-14 10:00:00"); }
    void TearDown() override
    {
        CTickvault::SetLinkRenewalHook(nullptr);
        StopReader();
        WqsimCentreSuite::TearDown();
    }

    // Reads the contract's day as the charts' loads do, again and again,
    // keeping each different day it was served.
    void StartReader(const DC_Contract& contract, int day)
    {
        reader = std::thread([this, contract, day] {
            while (!stopReading) {
                DC_DayTicks quotes;
                if (CHisDataCenter::Instance()->GetDayQuotes(contract, &quotes, day) == 0 && !quotes.empty()) {
                    DayShape shape;
                    shape.reserve(quotes.size());
                    for (const DC_Quote& q : quotes)
                        shape.emplace_back(q.UpdateTime, q.Volume);
                    std::lock_guard<std::mutex> guard(servedLock);
                    served[{shape.size(), shape.back().first, shape.back().second}] = std::move(shape);
                }
                ++reads;
                std::this_thread::sleep_for(5ms);
            }
        });
    }
    void StopReader()
    {
        stopReading = true;
        if (reader.joinable())
            reader.join();
    }
    // The newest quote the store of the contract holds.
    DC_Quote Held(const DC_Contract& contract)
    {
        CContractStore* store = centre->FindStore(contract);
        return store ? store->QuoteCopy().Quote : DC_Quote{};
    }
    template <class Pred>
    bool PollFor(Pred pred, std::chrono::steady_clock::duration bound)
    {
        return listener.PollFor(pred, bound, 20ms);
    }

    RecordingNotify listener;
    std::thread reader;
    std::atomic<bool> stopReading{false};
    std::atomic<long> reads{0};
    std::mutex servedLock;
    std::map<std::tuple<std::size_t, std::int64_t, int>, DayShape> served;
};

}  // namespace

TEST_F(ReconnectedDay, NoReaderIsServedADaySpanningTheGapOfAReconnection)
{
    ASSERT_NO_FATAL_FAILURE(LogInCentre(listener, "2026-12-14 10:00:00"));
    DC_Contract contract = ChartedMainContract(*centre, "SHFE", "RB");
    ASSERT_TRUE(contract.Breed);
    const std::string line = WqsimLineOf(contract);
    const int day = TradingDayOf(*contract.Breed, centre->GetServerTime(true));
    DC_ContractQuote quote{};
    centre->SubscribeQuote(&listener, &contract, &quote, 1);
    CHisDataCenter* days = CHisDataCenter::Instance();
    days->RequestDayQuotes(contract);  // as a chart's load keeps the day current
    ASSERT_TRUE(PollFor(
        [&] {
            DC_DayTicks quotes;
            return days->GetDayQuotes(contract, &quotes, day) == 0;
        },
        kUnanswered))
        << "the day never came";
    StartReader(contract, day);

    // The link is lost while the market trades on past the quote held.
    const DC_Quote before = Held(contract);
    const std::size_t lost = listener.Lost();
    CRAQutoData::Instance()->Connection().GiveUp();
    ASSERT_TRUE(listener.Wait([&] { return listener.lost.size() > lost; }, kUnanswered)) << "the loss was never told";
    ASSERT_TRUE(PollFor(
        [&] {
            // Two quotes at least: the new link's first line is the newest.
            const WqsimDayTicks now = ReadWqsimDayTicks(sim->Ports().quote, line);
            int later = 0;
            for (const std::vector<std::string>& f : now.ticks)
                later += std::atoll(f[4].c_str()) > before.UpdateTime;
            return later >= 2;
        },
        kUnanswered))
        << "the market never quoted in the gap";

    // The reconnecting thread is held once the new link is open until two of
    // its batches reached the contract (the first then wholly handled) and
    // the reader read the day twice more.
    bool held = false;
    CTickvault::SetLinkRenewalHook([&] {
        held = PollFor(
            [&] {
                const DC_Quote now = Held(contract);
                return now.Volume > before.Volume;
            },
            kUnanswered);
        const DC_Quote first = Held(contract);
        held = held && PollFor([&] { return Held(contract).UpdateTime != first.UpdateTime; }, kUnanswered);
        const long seen = reads.load();
        held = held && PollFor([&] { return reads.load() >= seen + 2; }, kUnanswered);
    });
    const std::size_t statuses = listener.Statuses().size();
    centre->Reconnect();
    CTickvault::SetLinkRenewalHook(nullptr);
    EXPECT_TRUE(held) << "the new link's quotes never reached the contract";
    ASSERT_TRUE(listener.WaitStatuses(
        [&](const std::vector<RecordingNotify::Entry>& s) {
            return s.size() > statuses && s.back().first == DC_STATUS_READY;
        },
        kUnanswered))
        << "the reconnection never ended";

    // A chart's reload asks for the day again; its answer makes it whole.
    const int afterGap = Held(contract).Volume;
    days->RequestDayQuotes(contract);
    ASSERT_TRUE(PollFor(
        [&] {
            std::lock_guard<std::mutex> guard(servedLock);
            for (const auto& [key, shape] : served)
                if (shape.back().second >= afterGap)
                    return true;
            return false;
        },
        kUnanswered))
        << "the day was never served again after the reconnection";
    StopReader();

    const WqsimDayTicks answer = ReadWqsimDayTicks(sim->Ports().quote, line);
    ASSERT_TRUE(answer.answered);
    DayShape wqsim;
    for (const std::vector<std::string>& f : answer.ticks)
        wqsim.emplace_back(std::atoll(f[4].c_str()), std::atoi(f[15].c_str()));
    wqsim = Collapsed(wqsim);
    std::ostringstream torn;
    int servedDays = 0;
    for (const auto& [key, kept] : served) {
        ++servedDays;
        const DayShape shape = Collapsed(kept);
        std::size_t i = 0;
        while (i < shape.size() && i < wqsim.size() && shape[i] == wqsim[i])
            ++i;
        if (i == shape.size())
            continue;
        torn << "a day of " << shape.size() << " quotes up to volume " << shape.back().second
             << " parts from wqsim's at quote " << i << " (held before the gap: " << before.Volume
             << "); time/volume served|wqsim's:";
        for (std::size_t j = i > 3 ? i - 3 : 0; j < std::min(shape.size(), i + 3); ++j) {
            torn << " " << shape[j].first << "/" << shape[j].second << "|";
            if (j < wqsim.size())
                torn << wqsim[j].first << "/" << wqsim[j].second;
        }
        torn << "\n";
    }
    EXPECT_GE(servedDays, 2);
    EXPECT_EQ(torn.str(), "");
}

// The quote server can no longer be reached: the link is lost and the
// reconnections the status bar tries fail. Each contract's day, kept up to
// the loss, is served at once to every reader meanwhile (a chart's load and
// the replay cells' LoadDayTicks) as it stood: a beginning of wqsim's own
// day. A reconnection that succeeds, held once its link is open until its
// lines reached the contracts, still serves it unchanged; the reload after
// it makes the day whole, up to wqsim's day past the gap.
TEST_F(ReconnectedDay, WhileReconnectionsFailTheDayUpToTheLossIsServedAtOnce)
{
    ASSERT_NO_FATAL_FAILURE(LogInCentre(listener, "2026-12-14 10:00:00"));
    CHisDataCenter* days = CHisDataCenter::Instance();
    std::vector<DC_Contract> contracts{ChartedMainContract(*centre, "SHFE", "CU"),
                                       ChartedMainContract(*centre, "SHFE", "RB")};
    const int day = TradingDayOf(*contracts[0].Breed, centre->GetServerTime(true));
    auto shapeOf = [](const auto& quotes) {
        DayShape shape;
        for (const DC_Quote& q : quotes)
            shape.emplace_back(q.UpdateTime, q.Volume);
        return shape;
    };
    std::vector<DC_ContractQuote> quotes(contracts.size());
    for (std::size_t i = 0; i < contracts.size(); ++i) {
        ASSERT_TRUE(contracts[i].Breed);
        centre->SubscribeQuote(&listener, &contracts[i], &quotes[i], 1);
        days->RequestDayQuotes(contracts[i]);  // as a chart's load keeps the day current
    }
    for (const DC_Contract& contract : contracts) {
        ASSERT_TRUE(PollFor(
            [&] {
                DC_DayTicks day0;
                return days->GetDayQuotes(contract, &day0, day) == 0 && !day0.empty();
            },
            kUnanswered))
            << contract.Code << ": the day never came";
    }

    const std::size_t lost = listener.Lost();
    Control("/_wqsim/fault?quote.unreachable=1");
    ASSERT_TRUE(listener.Wait([&] { return listener.lost.size() > lost; }, kUnanswered)) << "the loss was never told";
    std::vector<DayShape> atTheLoss;
    for (const DC_Contract& contract : contracts) {
        DC_DayTicks kept;
        ASSERT_EQ(days->GetDayQuotes(contract, &kept, day), 0) << contract.Code << ": the day up to the loss";
        atTheLoss.push_back(shapeOf(kept));
    }
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE("after failed reconnection " + std::to_string(attempt));
        centre->Reconnect();
        ASSERT_FALSE(centre->IsConnected());
        for (std::size_t i = 0; i < contracts.size(); ++i) {
            DC_DayTicks kept;
            ASSERT_EQ(days->GetDayQuotes(contracts[i], &kept, day), 0) << contracts[i].Code;
            EXPECT_EQ(shapeOf(kept), atTheLoss[i]) << contracts[i].Code;
            std::vector<DC_Quote> replayed;
            ASSERT_TRUE(centre->LoadDayTicks(contracts[i], day, &replayed)) << contracts[i].Code;
            EXPECT_EQ(shapeOf(replayed), atTheLoss[i]) << contracts[i].Code;
        }
    }

    // The server is back; the reconnection is held once its link is open
    // until the new link's quotes reached both contracts.
    Control("/_wqsim/fault?quote.unreachable=0");
    std::vector<int> heldVolumes;
    for (const DC_Contract& contract : contracts)
        heldVolumes.push_back(Held(contract).Volume);
    bool held = false;
    std::vector<DayShape> servedWhileHeld(contracts.size());
    CTickvault::SetLinkRenewalHook([&] {
        held = PollFor(
            [&] {
                for (std::size_t i = 0; i < contracts.size(); ++i)
                    if (Held(contracts[i]).Volume <= heldVolumes[i])
                        return false;
                return true;
            },
            kUnanswered);
        for (std::size_t i = 0; i < contracts.size(); ++i) {
            DC_DayTicks kept;
            if (days->GetDayQuotes(contracts[i], &kept, day) == 0)
                servedWhileHeld[i] = shapeOf(kept);
        }
    });
    ASSERT_TRUE(listener.ReconnectUntilReady(*centre, kUnanswered)) << "the reconnection never ended";
    CTickvault::SetLinkRenewalHook(nullptr);
    EXPECT_TRUE(held) << "the new link's quotes never reached the contracts";

    for (std::size_t i = 0; i < contracts.size(); ++i) {
        SCOPED_TRACE(contracts[i].Code);
        EXPECT_EQ(servedWhileHeld[i], atTheLoss[i]) << "the day served while the new link was held";
        // The reconnection's reload asks for the day again; its answer replaces the day held.
        const int afterGap = Held(contracts[i]).Volume;
        DC_DayTicks whole;
        ASSERT_TRUE(PollFor(
            [&] {
                whole = DC_DayTicks();
                return days->GetDayQuotes(contracts[i], &whole, day) == 0 && !whole.empty() &&
                       whole.back().Volume >= afterGap;
            },
            kUnanswered))
            << "the day was never made whole after the reconnection";
        const WqsimDayTicks answer = ReadWqsimDayTicks(sim->Ports().quote, WqsimLineOf(contracts[i]));
        ASSERT_TRUE(answer.answered);
        DayShape wqsim;
        for (const std::vector<std::string>& f : answer.ticks)
            wqsim.emplace_back(std::atoll(f[4].c_str()), std::atoi(f[15].c_str()));
        wqsim = Collapsed(wqsim);
        for (const DayShape& served : {atTheLoss[i], shapeOf(whole)}) {
            const DayShape shape = Collapsed(served);
            ASSERT_LE(shape.size(), wqsim.size());
            EXPECT_TRUE(std::equal(shape.begin(), shape.end(), wqsim.begin()))
                << "a day of " << shape.size() << " quotes up to volume " << shape.back().second
                << " is no beginning of wqsim's";
        }
        EXPECT_GT(Collapsed(shapeOf(whole)).size(), Collapsed(atTheLoss[i]).size());
    }
}
