// Contracts whose day closed, with the info panel (quote and tick list) and
// a one-minute chart open, on every road that leaves a gap in their quotes:
// a workspace hidden past the release grace and shown again (then switched
// to five minutes and to days), a new link, a new login after a lapsed one.
// Each road ends with the server's snapshot of the contract, the day's last
// quote again: it must never become a trade. The reloads that follow every
// gap are held until the snapshot has arrived, so that what a reader sees
// in between is looked at every time: the tick list holds every trade of
// wqsim's tick file once, the outer and inner volume are the file's (or
// none), and the bars of the day add up to the file's volume.
#include "marketdata/Tickvault.h"

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/ContractKey.h"
#include "include/DC_Period.h"
#include "marketdata/BarSeries.h"
#include "marketdata/ContractStore.h"
#include "marketdata/ContractStoreMap.h"
#include "marketdata/HisDataTask.h"
#include "marketdata/RAQutoData.h"
#include "tests/app/MarketClock.h"
#include "tests/common/PrintedSides.h"
#include "tests/common/TickFileFold.h"
#include "tests/marketdata/DemoCentre.h"
#include "tests/marketdata/TickShift.h"
#include "tests/marketdata/WqsimMinuteFile.h"
#include "tests/marketdata/WqsimServices.h"

namespace snapshot_after_gap {

using namespace std::chrono_literals;

constexpr int kMonday = 20261214;
constexpr const char* kAfterTheClose = "2026-12-14 15:20:00";

// Hears quotes and tick lists per contract, and every bar notice.
class PanelAndChart : public BarNoticeListener {
public:
    int OnQuote(int, const DC_ContractQuote* q) override
    {
        DC_Contract contract = q->Contract;
        std::lock_guard<std::mutex> guard(lock);
        ++quotes[GetContractKey(contract)];
        changed.notify_all();
        return 0;
    }
    void OnTraces(const DC_ContractQuote* q) override
    {
        DC_Contract contract = q->Contract;
        std::lock_guard<std::mutex> guard(lock);
        ++tickLists[GetContractKey(contract)];
        changed.notify_all();
    }
    int Quotes(const std::string& key)
    {
        std::lock_guard<std::mutex> guard(lock);
        return quotes[key];
    }
    int TickLists(const std::string& key)
    {
        std::lock_guard<std::mutex> guard(lock);
        return tickLists[key];
    }
    std::map<std::string, int> quotes, tickLists;
};

// What wqsim's tick file of the day gives for a contract.
struct FileDay {
    std::vector<tickfold::TickLine> trades;
    tickfold::Sides sides;
    int volume = 0;
};

struct Opened {
    DC_Contract contract{};
    FileDay file;
};

class SnapshotAfterGap : public DemoCentreSuite<PanelAndChart> {
protected:
    static void SetUpTestSuite() { StartWqsim(41, kAfterTheClose); }
    const char* LoginClock() const override { return nullptr; }
    void SetUp() override
    {
        // Held: nothing trades while the test looks.
        if (started)
            SetClock(kAfterTheClose, true);
        DemoCentreSuite::SetUp();
    }
    void TearDown() override
    {
        CHisDataTask::SetDeliveryHook(nullptr);
        DemoCentreSuite::TearDown();
    }

    // The info panel and a one-minute chart of the breed's main contract,
    // the tick list and the bars loaded.
    void Open(const char* exchange, const char* breed)
    {
        Opened o;
        o.contract = ChartedMainContract(*centre, exchange, breed);
        ASSERT_TRUE(o.contract.Breed) << breed;
        ASSERT_NO_FATAL_FAILURE(Show(o.contract));
        std::string error;
        const std::string packed = FetchWqsimHistoryObject(*sim, TickFileObject(o.contract, kMonday), &error);
        ASSERT_FALSE(packed.empty()) << error;
        const std::vector<tickfold::TickLine> lines = tickfold::ReadTickLines(packed);
        for (const tickfold::TickLine& line : lines)
            if (line.book && line.volume > (o.file.trades.empty() ? 0 : o.file.trades.back().volume))
                o.file.trades.push_back(line);
        ASSERT_GT(o.file.trades.size(), 100u);
        o.file.sides = tickfold::PrintedSides(lines);
        o.file.volume = o.file.trades.back().volume;
        opened[GetContractKey(o.contract)] = o;
    }
    // What a workspace shown does: the panel listens and reads the tick
    // list, the chart asks for its minutes.
    void Show(const DC_Contract& contract)
    {
        DC_ContractQuote quote{};
        centre->SubscribeQuote(&listener, &contract, &quote, 1);
        std::vector<DC_TraceData> rows;
        const auto deadline = std::chrono::steady_clock::now() + kUnanswered;
        while (centre->GetTraces(&listener, &rows, &contract) != DC_OK) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the tick list never came";
            listener.Pause(100ms);
        }
        ASSERT_FALSE(ReadBars(contract, PERIOD_MINUTE, 1).empty()) << "no minutes";
    }
    void Hide(const DC_Contract& contract) { centre->SubscribeQuote(&listener, &contract, nullptr, 0); }

    // Where a reader of the contract sees a trade twice, sides that are no
    // split of the day, or bars of the day with more or fewer lots than it
    // traded; empty when none.
    std::string Misread(const Opened& o)
    {
        CContractStore* store = centre->FindStore(o.contract);
        if (!store)
            return "no store\n";
        std::ostringstream out;
        const std::vector<DC_TraceData> rows = store->RowsCopy();
        const DC_Quote q = store->QuoteCopy().Quote;
        if (q.Volume != o.file.volume)
            out << "总手 " << q.Volume << ", the file " << o.file.volume << "\n";
        if (rows.size() != o.file.trades.size())
            out << rows.size() << " ticks listed, " << o.file.trades.size() << " trades in the file\n";
        for (std::size_t i = 1; i < rows.size(); ++i)
            if (rows[i].Volume <= rows[i - 1].Volume)
                out << "tick " << i << " (" << tickfold::CstText(rows[i].Time, "%H:%M:%S") << " " << rows[i].LastPrice
                    << " " << rows[i].Volume << " " << rows[i].TickVolume << ") repeats a trade\n";
        if (!rows.empty() && rows.back().Volume != o.file.volume)
            out << "the last tick's 总手 " << rows.back().Volume << ", the file " << o.file.volume << "\n";
        const bool none = q.OuterVolume == 0 && q.InnerVolume == 0;
        if (!none && (q.OuterVolume != o.file.sides.outer || q.InnerVolume != o.file.sides.inner))
            out << "外盘 " << q.OuterVolume << " 内盘 " << q.InnerVolume << ", the file " << o.file.sides.outer << " "
                << o.file.sides.inner << "\n";
        for (IStoreSeries* entry : store->SeriesInKeyOrder()) {
            auto* series = static_cast<CBarSeries*>(entry);
            if (series->KeyTag() != 1 || series->IsTickBased())
                continue;
            int volume = 0;
            for (const DC_KData& bar : series->Bars())
                volume += bar.TradingDay >= kMonday ? bar.Volume : 0;
            if (series->BarCount() > 0 && volume != o.file.volume)
                out << series->Key() << ": the day's bars hold " << volume << " lots, the file "
                    << o.file.volume << "\n";
        }
        return out.str();
    }
    std::string MisreadAll()
    {
        std::string out;
        for (const auto& [key, o] : opened)
            if (const std::string m = Misread(o); !m.empty())
                out += key + ": " + m;
        return out;
    }

    // Until disarmed, every answer of the history task (the reloads the gap
    // asks for) waits for the snapshot of its contract after the gap; what
    // the contract's readers see then is checked before the answer lands.
    void HoldReloadsUntilTheSnapshots()
    {
        std::map<std::string, int> seen;
        for (const auto& [key, o] : opened)
            seen[key] = listener.Quotes(key);
        {
            std::lock_guard<std::mutex> guard(holdLock);
            quotesBefore = seen;
            held = 0;
        }
        CHisDataTask::SetDeliveryHook([this](int, const std::string& key, const DC_Quote&) {
            int before = 0;
            {
                std::lock_guard<std::mutex> guard(holdLock);
                auto it = quotesBefore.find(key);
                if (it == quotesBefore.end())
                    return;
                before = it->second;
            }
            if (!listener.Wait([&] { return listener.quotes[key] > before; }, 2min)) {
                ADD_FAILURE() << key << ": no snapshot after the gap";
                return;
            }
            const std::string m = Misread(opened.at(key));
            std::lock_guard<std::mutex> guard(holdLock);
            ++held;
            if (!m.empty())
                misreadWhileHeld += key + ": " + m;
        });
    }
    // The reloads' answers for every contract have landed (a tick list
    // loaded again) after they were held.
    void WaitForTheReloads(const std::map<std::string, int>& tickLists)
    {
        for (const auto& [key, count] : tickLists)
            EXPECT_TRUE(listener.Wait([&] { return listener.tickLists[key] > count; }, kUnanswered))
                << key << ": the tick list was not loaded again";
        {
            std::lock_guard<std::mutex> guard(holdLock);
            EXPECT_GT(held, 0) << "no reload was held";
            EXPECT_EQ(misreadWhileHeld, "") << "before the reloads landed";
            misreadWhileHeld.clear();
        }
        CHisDataTask::SetDeliveryHook(nullptr);
    }
    std::map<std::string, int> TickListsNow()
    {
        std::map<std::string, int> now;
        for (const auto& [key, o] : opened)
            now[key] = listener.TickLists(key);
        return now;
    }

    ScopedMarketClock marketClock{kAfterTheClose};
    std::map<std::string, Opened> opened;
    std::mutex holdLock;
    std::map<std::string, int> quotesBefore;
    int held = 0;
    std::string misreadWhileHeld;
};

TEST_F(SnapshotAfterGap, AWorkspaceShownAgainPastTheReleaseAndSwitchedToOtherPeriodsCountsNoTradeTwice)
{
    TickShift ticks;
    ASSERT_NO_FATAL_FAILURE(Open("SHFE", "CU"));
    ASSERT_NO_FATAL_FAILURE(Open("DCE", "JD"));
    ASSERT_EQ(MisreadAll(), "") << "the day as first loaded";

    for (const auto& [key, o] : opened)
        Hide(o.contract);
    ticks.Advance(CContractStoreMap::kLiveGraceMs + 5000);
    for (const auto& [key, o] : opened) {
        CContractStore* store = centre->FindStore(o.contract);
        ASSERT_NE(store, nullptr);
        ASSERT_TRUE(PollFor([&] { return !store->Subscribed.load(); }, kUnanswered)) << key << " was never released";
    }

    const std::map<std::string, int> tickLists = TickListsNow();
    HoldReloadsUntilTheSnapshots();
    for (const auto& [key, o] : opened)
        ASSERT_NO_FATAL_FAILURE(Show(o.contract));
    WaitForTheReloads(tickLists);
    EXPECT_EQ(MisreadAll(), "") << "after the reloads";

    // The chart switched to five minutes, then to days.
    for (const auto& [key, o] : opened) {
        for (const int type : {PERIOD_MINUTE, PERIOD_DAY}) {
            const int count = type == PERIOD_MINUTE ? 5 : 1;
            const std::vector<DC_KData> bars = ReadBars(o.contract, type, count);
            ASSERT_FALSE(bars.empty()) << key << " " << type << "_" << count;
            if (type == PERIOD_DAY) {
                EXPECT_EQ(bars.back().TradingDay, kMonday) << key;
                EXPECT_EQ(bars.back().Volume, o.file.volume) << key << ": the day bar";
            }
        }
    }
    EXPECT_EQ(MisreadAll(), "") << "after the switch";
}

TEST_F(SnapshotAfterGap, ANewLinkAndANewLoginAfterALapsedOneCountNoTradeTwice)
{
    ASSERT_NO_FATAL_FAILURE(Open("SHFE", "RB"));
    ASSERT_NO_FATAL_FAILURE(Open("SHFE", "AU"));
    ASSERT_EQ(MisreadAll(), "") << "the day as first loaded";

    {
        SCOPED_TRACE("a new link");
        const std::map<std::string, int> tickLists = TickListsNow();
        const std::size_t lost = listener.Lost();
        HoldReloadsUntilTheSnapshots();
        CRAQutoData::Instance()->Connection().GiveUp();
        ASSERT_TRUE(listener.Wait([&] { return listener.lost.size() > lost; }, kUnanswered)) << "no loss told";
        ASSERT_TRUE(listener.ReconnectUntilReady(*centre, kUnanswered)) << "the link never came back";
        WaitForTheReloads(tickLists);
        EXPECT_EQ(MisreadAll(), "") << "after the reloads";
    }
    {
        SCOPED_TRACE("a new login after a lapsed one");
        Control("/_wqsim/forget-sessions");
        Control("/_wqsim/expire-credentials");
        const std::map<std::string, int> tickLists = TickListsNow();
        const std::size_t statuses = listener.Statuses().size();
        HoldReloadsUntilTheSnapshots();
        centre->Login(DemoLogin(sim->Ports().quote));
        ASSERT_TRUE(listener.WaitStatuses(
            [&](const std::vector<RecordingNotify::Entry>& s) {
                return s.size() > statuses && s.back().first == DC_STATUS_READY;
            },
            kUnanswered))
            << "the new login never ended ready";
        WaitForTheReloads(tickLists);
        EXPECT_EQ(MisreadAll(), "") << "after the reloads";
    }
}

}  // namespace snapshot_after_gap
