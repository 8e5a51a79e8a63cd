// Contracts opened in the info panel at random moments while wqsim's market
// trades, then a lost link: the outer and inner volume add up to the day's
// volume, and each is what wqsim's tick file of the day gives: the trades the
// day's recorded ticks hold on the side they printed at (at the offer or
// above outer, at the bid or below inner), the later ones, which came live,
// by the move of the book's middle against the quote before (the last price
// against an unchanged middle). The history task is held before it hands the
// day's ticks over until live trades newer than them reached the contract, so
// that every load has trades at its seam, as on a busy machine.
#include "marketdata/Tickvault.h"

#include <chrono>
#include <map>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/ContractKey.h"
#include "marketdata/ContractStore.h"
#include "marketdata/HisDataTask.h"
#include "marketdata/RAQutoData.h"
#include "tests/app/WqsimQuoteProbe.h"
#include "tests/common/PrintedSides.h"
#include "tests/common/TickFileFold.h"
#include "tests/marketdata/DemoCentre.h"
#include "tests/marketdata/WqsimMinuteFile.h"

namespace {

using namespace std::chrono_literals;

constexpr auto kUnanswered = 5min;
constexpr int kMonday = 20261214;

// The sides of the trades of a tick file up to the cumulative volume upTo:
// those up to seam by the side they printed at, the later ones by the live
// rule against the line before.
tickfold::Sides SidesOfTickFile(const std::string& packed, int seam, int upTo)
{
    tickfold::Sides s;
    int previous = 0;
    double previousMid = 0;
    for (const tickfold::TickLine& line : tickfold::ReadTickLines(packed)) {
        if (!line.book)
            continue;
        const double last = line.last, bid = line.bid, ask = line.ask;
        const int volume = line.volume;
        if (volume > upTo)
            break;
        const double mid = bid > 1e-5 && ask > 1e-6 ? (bid + ask) / 2 : (previousMid ? previousMid : last);
        if (volume > previous) {
            const int lots = volume - previous;
            if (volume <= seam) {
                s.Add(tickfold::PrintedSide(last, bid, ask), lots);
            } else if (mid - previousMid > 1e-5 || (previousMid - mid <= 1e-5 && last - mid > 1e-6)) {
                s.outer += lots;
            } else if (previousMid - mid > 1e-5 || mid - last > 1e-6) {
                s.inner += lots;
            }
            previous = volume;
        }
        previousMid = mid;
    }
    return s;
}

class PanelListener : public RecordingNotify {
public:
    void OnTraces(const DC_ContractQuote* q) override
    {
        DC_Contract contract = q->Contract;
        std::lock_guard<std::mutex> guard(lock);
        ++traces[GetContractKey(contract)];
        changed.notify_all();
    }
    std::map<std::string, int> traces;
};

class TradeSides : public WqsimSuite {
protected:
    static void SetUpTestSuite() { StartWqsim(67, "2026-12-14 09:31:10"); }
    void SetUp() override { ASSERT_TRUE(started) << "wqsim did not start: " << WqsimBinary(); }
    void TearDown() override
    {
        CHisDataTask::SetDeliveryHook(nullptr);
        if (centre)
            centre->Shutdown();
        Control("/_wqsim/fault?clear=1");
        Control("/_wqsim/clock?hold=0");
    }

    // The day's ticks of a contract wait on the history task until the
    // contract's live quotes passed their last trade; the seam is noted.
    void HoldTicksUntilLiveTradesPassThem()
    {
        CHisDataTask::SetDeliveryHook([this](int kind, const std::string& key, const DC_Quote& newest) {
            if (kind != CHisDataTask::kTicks)
                return;
            CContractStore* store = nullptr;
            {
                std::lock_guard<std::mutex> guard(seamLock);
                auto it = opened.find(key);
                if (it == opened.end())
                    return;
                store = centre->FindStore(it->second);
                seams[key] = newest.Volume;
            }
            const auto deadline = std::chrono::steady_clock::now() + 2min;
            while (store && std::chrono::steady_clock::now() < deadline) {
                const DC_Quote live = store->QuoteCopy().Quote;
                if (live.TradingDay == newest.TradingDay && live.Volume > newest.Volume)
                    return;
                listener.Pause(20ms);
            }
            ADD_FAILURE() << key << ": no live trade after the day's ticks in 2 min";
        });
    }
    // What the info panel does: it listens to the contract's quotes and asks
    // for its tick list, which comes with the day's ticks.
    void Open(const char* exchange, const char* breed)
    {
        DC_Contract contract = ChartedMainContract(*centre, exchange, breed);
        ASSERT_TRUE(contract.Breed) << breed;
        const std::string key = GetContractKey(contract);
        {
            std::lock_guard<std::mutex> guard(seamLock);
            opened[key] = contract;
        }
        DC_ContractQuote quote{};
        centre->SubscribeQuote(&listener, &contract, &quote, 1);
        std::vector<DC_TraceData> rows;
        if (centre->GetTraces(&listener, &rows, &contract) == DC_ACCEPTED) {
            ASSERT_TRUE(listener.Wait([&] { return listener.traces[key] > 0; }, kUnanswered)) << key << ": no tick list";
        }
    }
    // The market trades into the next minute and stands still; every
    // contract holds wqsim's last quote. Their volumes by key.
    std::map<std::string, int> HoldAfterTheNextMinute()
    {
        HoldTheMarketInTheNextMinute(*centre, listener, *sim);
        std::vector<std::string> lines;
        for (const auto& [key, contract] : opened)
            lines.push_back(WqsimLineOf(contract));
        const WqsimQuotes last = ReadWqsimQuotes(sim->Ports().quote, lines);
        std::map<std::string, int> volumes;
        for (const auto& [key, contract] : opened) {
            if (!last.count(WqsimLineOf(contract))) {
                ADD_FAILURE() << key << ": wqsim has no quote";
                continue;
            }
            const int volume = std::stoi(last.at(WqsimLineOf(contract))[15]);
            DC_Contract copy = contract;
            DC_ContractQuote quote{};
            for (int i = 0; i < 600 && quote.Quote.Volume != volume; ++i) {
                listener.Pause(100ms);
                centre->SubscribeQuote(nullptr, &copy, &quote, 1);
            }
            EXPECT_EQ(quote.Quote.Volume, volume) << key << ": the last pushes did not come";
            volumes[key] = volume;
        }
        return volumes;
    }
    // Each contract's sides against its tick file of the day, read once the
    // day has ended; empty when they agree.
    std::string AgainstWqsimsTickFiles(const std::map<std::string, int>& volumes)
    {
        std::map<std::string, DC_Quote> held;
        std::map<std::string, std::string> objects;  // the contracts' records go with the centre
        for (auto& [key, contract] : opened) {
            DC_ContractQuote quote{};
            centre->SubscribeQuote(nullptr, &contract, &quote, 1);
            held[key] = quote.Quote;
            objects[key] = TickFileObject(contract, kMonday);
        }
        CHisDataTask::SetDeliveryHook(nullptr);
        centre->Shutdown();
        centre.reset();
        SetClock("2026-12-15 12:00:00", true);
        std::ostringstream out;
        for (const auto& [key, object] : objects) {
            const DC_Quote& q = held[key];
            std::string error;
            const std::string packed = FetchWqsimHistoryObject(*sim, object, &error);
            if (packed.empty()) {
                out << "no tick file " << object << ": " << error << "\n";
                continue;
            }
            const tickfold::Sides want = SidesOfTickFile(packed, seams[key], volumes.at(key));
            if (q.OuterVolume + q.InnerVolume != q.Volume || q.OuterVolume != want.outer || q.InnerVolume != want.inner)
                out << key << ": outer " << q.OuterVolume << " + inner " << q.InnerVolume << " against volume "
                    << q.Volume << "; the tick file up to " << seams[key] << " then live: outer " << want.outer
                    << " inner " << want.inner << "\n";
        }
        return out.str();
    }

    TestProgramDir dir;
    PanelListener listener;
    std::unique_ptr<CTickvault> centre;
    std::mutex seamLock;
    std::map<std::string, DC_Contract> opened;
    std::map<std::string, int> seams;  // the last trade of the day's ticks each contract was given last
};

}  // namespace

TEST_F(TradeSides, OuterAndInnerAreTheTickFilesForContractsOpenedAtRandomMomentsAndAfterALostLink)
{
    SetClock("2026-12-14 09:31:10", false);
    centre = StartDemoCentre(*sim, dir.path(), listener);
    ASSERT_TRUE(listener.WaitLoginEnd(kUnanswered));
    ASSERT_EQ(listener.Statuses().back().first, DC_STATUS_READY);
    HoldTicksUntilLiveTradesPassThem();

    // Opened one after another, each some seconds of market time after the one before.
    std::mt19937 moments(67);
    for (const auto& [exchange, breed] : std::vector<std::pair<const char*, const char*>>{
             {"SHFE", "AG"}, {"SHFE", "CU"}, {"DCE", "M"}, {"SHFE", "RB"}}) {
        const std::int64_t at = centre->GetServerTime(true) + 2 + static_cast<std::int64_t>(moments() % 9);
        const auto deadline = std::chrono::steady_clock::now() + kUnanswered;
        while (centre->GetServerTime(true) < at && std::chrono::steady_clock::now() < deadline)
            listener.Pause(100ms);
        ASSERT_NO_FATAL_FAILURE(Open(exchange, breed));
    }

    // The link is lost while the market trades on; the reconnection loads
    // every tick list again, with trades at its seam too.
    std::map<std::string, int> reloaded;
    {
        std::lock_guard<std::mutex> guard(listener.lock);
        reloaded = listener.traces;
    }
    const std::size_t lost = listener.lost.size();
    CRAQutoData::Instance()->Connection().GiveUp();
    ASSERT_TRUE(listener.Wait([&] { return listener.lost.size() > lost; }, kUnanswered)) << "the loss was never told";
    ASSERT_TRUE(listener.ReconnectUntilReady(*centre, kUnanswered)) << "the link never came back";
    EXPECT_TRUE(listener.Wait(
        [&] {
            for (const auto& [key, count] : reloaded)
                if (listener.traces[key] <= count)
                    return false;
            return true;
        },
        kUnanswered))
        << "the tick lists were not loaded again";

    const std::map<std::string, int> volumes = HoldAfterTheNextMinute();
    EXPECT_EQ(AgainstWqsimsTickFiles(volumes), "");
}
