// A listener that unsubscribed is told nothing more: one thread subscribes
// and unsubscribes a listener over and over while another reloads a series
// again and again (as after a lost link: the store's quote listeners are
// handed to the series and told of its new bars) and a third applies live
// quotes. Once the unsubscribe has returned, no quote, bar
// or tick notice may reach the listener: a chart window closing during a
// reconnection is gone by then.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "include/DC_Period.h"
#include "marketdata/BarSeries.h"
#include "marketdata/StoreSeriesLink.h"
#include "tests/marketdata/QuoteFixtures.h"
#include "tests/marketdata/StoreFakes.h"

namespace {

// Counts the notices that come while it is not subscribed.
class LeavingListener : public IDataCenterNotify {
public:
    int OnQuote(int, const DC_ContractQuote*) override
    {
        Count();
        return 0;
    }
    int OnBars(int, const DC_BarsNotice*) override
    {
        Count();
        return 0;
    }
    void OnStatus(int, const char*) override {}
    void OnConnectionLost(const char*) override {}
    void OnTraces(const DC_ContractQuote*) override { Count(); }
    void OnDataReset(int, std::int64_t) override {}
    void OnHistoryBars(const DC_Contract*, int, const DC_KData*, int, bool) override {}
    bool IsAlive() override { return true; }
    bool WantsEarlyQuotes() override { return false; }

    std::atomic<bool> gone{true};
    std::atomic<long> afterLeaving{0};
    std::atomic<long> notices{0};

private:
    void Count()
    {
        ++notices;
        if (gone.load())
            ++afterLeaving;
    }
};

std::vector<DC_Quote> DayTicks(int count)
{
    std::vector<DC_Quote> day;
    for (int i = 0; i < count; ++i) {
        DC_Quote q{};
        q.TradingDay = 20181203;
        q.UpdateTime = At(2018, 12, 3, 9, 0, i);
        q.LastPrice = 50000.0f + static_cast<float>(i);
        q.Volume = 10 * (i + 1);
        q.BidPrice[0] = q.LastPrice - 10;
        q.AskPrice[0] = q.LastPrice + 10;
        day.push_back(q);
    }
    return day;
}

TEST(ListenerLeaveTest, NoNoticeReachesAListenerAfterItsUnsubscribeReturned)
{
    RecordingRouter router;
    FakeMapHost host;
    CContractStoreMap map(&router, &host, false);
    QuoteMarket market;
    DC_Contract contract = market.Contract("1901");
    CContractStore* store = map.FindOrCreate(&contract);
    ASSERT_NE(store, nullptr);
    store->AddSeries(CBarSeries::MakeKey(PERIOD_TICK, 1, 1),
                     std::make_unique<CBarSeries>(std::make_unique<CStoreSeriesLink>(*store), PERIOD_TICK, 1, 1));
    const std::vector<DC_Quote> day = DayTicks(8);

    constexpr int kReloads = 2000000;
    LeavingListener listener;
    std::atomic<bool> reloading{true};
    std::vector<std::thread> threads;
    threads.emplace_back([&] {
        // The day's ticks once, then the reloads of the bar series as a
        // reconnection delivers them: every quote listener of the store
        // joins the series' waiting listeners, which are told of the bars.
        store->DeliverTickHistory(false, day);
        IStoreSeries* series = store->FindSeries(CBarSeries::MakeKey(PERIOD_TICK, 1, 1));
        for (int i = 0; i < kReloads; ++i) {
            store->AddQuoteListenersTo(*series);
            series->NotifyListeners(0);
        }
        reloading = false;
    });
    threads.emplace_back([&] {
        LineValues v;
        v.time = At(2018, 12, 3, 10, 0, 0);
        v.last = 50000;
        v.bid = 49990;
        v.ask = 50010;
        while (reloading.load()) {
            ++v.volume;
            ++v.time;
            FieldSet line(QuoteText(v));
            map.ApplyQuoteFields(store->Key(), line.fields);
        }
    });
    long cycles = 0;
    while (reloading.load()) {
        DC_ContractQuote out{};
        listener.gone = false;
        map.SubscribeQuote(&listener, &contract, &out, 1);
        map.SubscribeQuote(&listener, &contract, nullptr, 0);
        listener.gone = true;
        ++cycles;
    }
    for (std::thread& thread : threads)
        thread.join();

    EXPECT_EQ(listener.afterLeaving.load(), 0) << "over " << cycles << " subscriptions and " << kReloads
                                               << " reloads, " << listener.notices.load() << " notices";
    EXPECT_GT(cycles, 0);
}

}  // namespace
