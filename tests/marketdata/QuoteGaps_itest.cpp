// Quotes a centre never got while the market traded on: a chart and tick
// list whose workspace was hidden longer than the release grace (their
// subscription ended), and a feed that stopped sending with its link left
// open. Once the chart and list listen again, or the stall was told and the
// link came back, the market runs into the next minute and stands still;
// every minute of the day held and every tick of the list must be what
// wqsim's tick file of the day gives, trade for trade.
#include "marketdata/Tickvault.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <json/json.h>

#include "common/ContractKey.h"
#include "include/DC_Period.h"
#include "marketdata/BarSeries.h"
#include "marketdata/ContractStore.h"
#include "marketdata/ContractStoreMap.h"
#include "marketdata/ServerClock.h"
#include "platform/base/Clock.h"
#include "tests/app/WqsimQuoteProbe.h"
#include "tests/common/TickFileFold.h"
#include "tests/marketdata/DemoCentre.h"
#include "tests/marketdata/SeriesNotices.h"
#include "tests/marketdata/SessionFixtures.h"
#include "tests/marketdata/TickShift.h"
#include "tests/marketdata/WqsimMinuteFile.h"

namespace {

using namespace std::chrono_literals;

// A chart or a tick list of one contract, each a listener of its own.
class GapListener : public SeriesNoticeListener {
public:
    void OnTraces(const DC_ContractQuote*) override
    {
        std::lock_guard<std::mutex> guard(lock);
        ++traces;
        changed.notify_all();
    }
    int Traces()
    {
        std::lock_guard<std::mutex> guard(lock);
        return traces;
    }

    int traces = 0;
};

class QuoteGaps : public WqsimCentreSuite {
protected:
    static void SetUpTestSuite() { StartWqsim(29, "2026-12-14 10:43:30"); }
    void StartCentre(const char* at)
    {
        ASSERT_NO_FATAL_FAILURE(LogInCentre(chart, at));
        centre->AddListener(&list);
        copper = ChartedMainContract(*centre, "SHFE", "CU");
        minutes = GetContractKey(copper) + " " + CBarSeries::MakeKey(PERIOD_MINUTE, 1, 1);
    }
    // The chart subscribes and asks for its 1-minute bars until they come,
    // as a chart does; the tick list subscribes and asks for its ticks.
    void Show()
    {
        DC_ContractQuote quote{};
        centre->SubscribeQuote(&chart, &copper, &quote, 1);
        DC_BarRequest io;
        const auto deadline = std::chrono::steady_clock::now() + kUnanswered;
        for (;;) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "no bars for " << minutes;
            const std::size_t from = chart.NoticeCount();
            const int r = centre->RequestBars(&chart, &copper, PERIOD_MINUTE, 1, &io, 300);
            if (r == DC_OK)
                break;
            ASSERT_EQ(r, DC_ACCEPTED);
            ASSERT_NE(chart.WaitNoticeOf(minutes, from, kUnanswered), 1) << minutes << " was never answered";
        }
        centre->SubscribeQuote(&list, &copper, &quote, 1);
        std::vector<DC_TraceData> rows;
        while (centre->GetTraces(&list, &rows, &copper) != 0) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the tick list never came";
            list.Pause(200ms);
        }
    }
    // The first time from `earliest` on that is 20 s before a minute ends:
    // the market runs on from there, so that the minute the chart and list
    // come back in is soon over, and the test need not wait a whole minute
    // of trading for it.
    static std::int64_t TwentySecondsBeforeAMinuteEnds(std::int64_t earliest)
    {
        const std::int64_t second = earliest % 60;
        return earliest + (second <= 40 ? 40 - second : 100 - second);
    }
    // What a hidden workspace does: its chart and its tick list leave.
    void Hide()
    {
        centre->SubscribeQuote(&chart, &copper, nullptr, 0);
        centre->SubscribeQuote(&list, &copper, nullptr, 0);
    }
    // The market trades into the minute after now, then stands still; the
    // centre has wqsim's last quote of the contract.
    void HoldAfterTheNextMinute()
    {
        HoldTheMarketInTheNextMinute(*centre, chart, *sim);
        const std::string line = WqsimLineOf(copper);
        const WqsimQuotes last = ReadWqsimQuotes(sim->Ports().quote, {line});
        ASSERT_EQ(last.count(line), 1u) << line;
        heldVolume = std::stoi(last.at(line)[15]);
        tradingDay = std::stoi(last.at(line)[0]);
        DC_ContractQuote quote{};
        for (int i = 0; i < 300 && quote.Quote.Volume != heldVolume; ++i) {
            chart.Pause(100ms);
            centre->SubscribeQuote(nullptr, &copper, &quote, 1);
        }
        ASSERT_EQ(quote.Quote.Volume, heldVolume) << line << ": the last pushes did not come";
        tickObject = TickFileObject(copper, tradingDay);
    }
    // The chart's minutes and the list's ticks against wqsim's tick file of
    // the day (read on the next day, once the file is whole); empty when
    // they agree trade for trade.
    std::string AgainstWqsimsTickFile()
    {
        CContractStore* store = centre->FindStore(copper);
        if (!store)
            return "the contract has no store";
        auto* series = static_cast<CBarSeries*>(store->FindSeries(CBarSeries::MakeKey(PERIOD_MINUTE, 1, 1)));
        if (!series)
            return "the chart's series is gone";
        const std::vector<DC_KData> bars = series->Bars();
        const std::vector<DC_TraceData> rows = store->RowsCopy();
        StopCentre();

        SetClock("2026-12-15 12:00:00", true);
        std::string error;
        const std::string packed = FetchWqsimHistoryObject(*sim, tickObject, &error);
        if (packed.empty())
            return "no tick file " + tickObject + ": " + error;
        const std::filesystem::path file = std::filesystem::path(dir.path()) / "oracle.tick";
        std::ofstream(file, std::ios::binary) << packed;
        const std::vector<tickfold::Tick> day = tickfold::ReadTickFile(file);

        std::ostringstream out;
        out << tickfold::DifferencesFromFold(tickfold::Fold(day, heldVolume, 60), bars, tradingDay);
        // Every trade of the file up to the held volume is one row of the list.
        std::vector<tickfold::Tick> trades;
        int previous = 0;
        for (const tickfold::Tick& t : day) {
            if (t.volume > previous && t.volume <= heldVolume)
                trades.push_back(t);
            previous = std::max(previous, t.volume);
        }
        std::vector<DC_TraceData> listed;
        for (const DC_TraceData& r : rows)
            if (r.TradingDay == tradingDay)
                listed.push_back(r);
        for (std::size_t i = 0; i < std::min(trades.size(), listed.size()); ++i) {
            const tickfold::Tick& t = trades[i];
            const DC_TraceData& r = listed[i];
            if (r.Time != t.time || r.LastPrice != t.last || r.Volume != t.volume) {
                out << "tick " << i << ": listed " << tickfold::CstText(r.Time, "%H:%M:%S") << " " << r.LastPrice << " total "
                    << r.Volume << ", the file " << tickfold::CstText(t.time, "%H:%M:%S") << " " << t.last << " total "
                    << t.volume << "\n";
                break;
            }
        }
        if (trades.size() != listed.size())
            out << listed.size() << " ticks listed, " << trades.size() << " trades in the file\n";
        return out.str();
    }

    TickShift ticks;
    GapListener chart;
    GapListener list;
    DC_Contract copper{};
    std::string minutes;
    int heldVolume = 0;
    int tradingDay = 0;
    std::string tickObject;
};

}  // namespace

// The workspace of a 1-minute chart and a tick list is hidden for 90 s of
// trading (up to a minute more, so that it comes back late in a minute):
// the contract's subscription is released after its grace. Shown again,
// both hold every trade the market made meanwhile.
TEST_F(QuoteGaps, AChartAndTickListShownAgainAfterNinetySecondsHiddenHoldEveryTradeOfWqsimsTickFile)
{
    ASSERT_NO_FATAL_FAILURE(StartCentre("2026-12-14 10:43:30"));
    ASSERT_NO_FATAL_FAILURE(Show());
    const std::int64_t hiddenAt = WqsimClock();
    Hide();
    CContractStore* store = centre->FindStore(copper);
    ASSERT_NE(store, nullptr);
    // The grace passes on the program's clock, in steps shorter than a
    // stall with the contract's quotes flowing between them; then the
    // housekeeping releases the contract.
    DWORD passed = 0;
    const auto released = std::chrono::steady_clock::now() + kUnanswered;
    while (passed <= CContractStoreMap::kLiveGraceMs) {
        const std::int64_t quoted = store->QuoteCopy().Quote.UpdateTime;
        ticks.Advance(10000);
        passed += 10000;
        while (store->Subscribed.load() && store->QuoteCopy().Quote.UpdateTime == quoted &&
               std::chrono::steady_clock::now() < released)
            chart.Pause(50ms);
    }
    while (store->Subscribed.load() && std::chrono::steady_clock::now() < released)
        chart.Pause(100ms);
    ASSERT_FALSE(store->Subscribed.load()) << "the hidden contract was never released";
    const std::int64_t shownAt = TwentySecondsBeforeAMinuteEnds(hiddenAt + 90);
    ticks.Advance(static_cast<DWORD>(shownAt - hiddenAt) * 1000 - passed);
    MarketRunsFrom(shownAt);

    const std::size_t from = chart.NoticeCount();
    const int traces = list.Traces();
    ASSERT_NO_FATAL_FAILURE(Show());
    EXPECT_TRUE(chart.WaitAllReady(from, {minutes}, kUnanswered)) << "the chart shown again was not given its series again";
    EXPECT_TRUE(list.Wait([&] { return list.traces > traces; }, kUnanswered)) << "the tick list was not loaded again";
    ASSERT_NO_FATAL_FAILURE(HoldAfterTheNextMinute());
    EXPECT_EQ(AgainstWqsimsTickFile(), "");
}

// wqsim's feed stops for 100 s of trading (up to a minute more, so that it
// comes back late in a minute) while the link stays open: the
// centre tells its listeners that the link is lost, as for a broken one, and
// once the feed is back the reconnection brings every minute whole.
TEST_F(QuoteGaps, AFeedPausedWithItsLinkOpenIsToldAsALostLinkAndEveryMinuteComesBackWhole)
{
    ASSERT_NO_FATAL_FAILURE(StartCentre("2026-12-14 09:40:50"));
    ASSERT_NO_FATAL_FAILURE(Show());
    const std::size_t lost = chart.Lost();
    Control("/_wqsim/fault?quote.pause=1");
    const auto paused = std::chrono::steady_clock::now() + kUnanswered;
    while (WqsimState()["quote"]["paused"].asInt() == 0 && std::chrono::steady_clock::now() < paused)
        chart.Pause(50ms);
    ASSERT_GT(WqsimState()["quote"]["paused"].asInt(), 0) << "wqsim's feed never stopped";
    const std::int64_t pausedAt = WqsimClock();
    const std::int64_t resumedAt = TwentySecondsBeforeAMinuteEnds(pausedAt + 100);
    ticks.Advance(static_cast<DWORD>(resumedAt - pausedAt) * 1000);
    MarketRunsFrom(resumedAt);

    ASSERT_TRUE(chart.Wait([&] { return chart.lost.size() > lost; }, kUnanswered)) << "the feed's stall was never told";
    EXPECT_FALSE(centre->IsConnected());
    Control("/_wqsim/fault?clear=1");
    // As the program's status bar does: a reconnection every ten seconds while lost.
    const std::size_t from = chart.NoticeCount();
    const int traces = list.Traces();
    ASSERT_TRUE(chart.ReconnectUntilReady(*centre, kUnanswered)) << "the link never came back";
    EXPECT_TRUE(chart.WaitAllReady(from, {minutes}, kUnanswered)) << "the chart was not given its series again";
    EXPECT_TRUE(list.Wait([&] { return list.traces > traces; }, kUnanswered)) << "the tick list was not loaded again";
    ASSERT_NO_FATAL_FAILURE(HoldAfterTheNextMinute());
    EXPECT_EQ(AgainstWqsimsTickFile(), "");
}
