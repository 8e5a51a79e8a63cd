// The trading account against the real market-data centre and wqsim's live
// quotes: orders on an index future (price step 0.2) fill on the step grid,
// never beyond their limits, and every fill is in the database at once.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <thread>

#include "marketdata/ServerClock.h"
#include "marketdata/Tickvault.h"
#include "tests/common/TestProgramDir.h"
#include "tests/marketdata/RecordingNotify.h"
#include "tests/marketdata/WqsimServices.h"
#include "trade/OrderBatch.h"
#include "trade/SimAccount.h"
#include "trade/TickGrid.h"

namespace {

using namespace std::chrono_literals;

ITickvault* g_centre = nullptr;

}  // namespace

// The trade library binds the centre by this name; here it is the test's.
extern "C" ITickvault* GetTickvault()
{
    return g_centre;
}

namespace {

constexpr const char* kClock = "2026-12-14 10:00:00";  // Monday, inside the index futures' day session

class NoMessages : public IAccontListener {
public:
    void OnMessage(std::string text) override
    {
        std::lock_guard<std::mutex> guard(lock);
        messages.push_back(text);
    }
    void OnOrderChanged(SimOrder*) override {}
    void OnAccountChanged(CSimAccount*) override {}
    std::mutex lock;
    std::vector<std::string> messages;
};

class TradeWqsim : public WqsimSuite {
protected:
    static void SetUpTestSuite() { StartWqsim(14, kClock); }
    void SetUp() override
    {
        ASSERT_TRUE(started) << "wqsim did not start: " << WqsimBinary();
        ClearHttpCookies();
        WriteServices(*sim, dir.path(), 10000);
        centre = std::make_unique<CTickvault>();
        g_centre = centre.get();
        centre->CreateStoreMap();
        centre->AddListener(&listener);
        const DC_LoginInfo user = DemoLogin(sim->Ports().quote);
        centre->Login(user);
        ASSERT_TRUE(listener.WaitStatuses([](const auto& s) { return !s.empty() && s.back().first != 0; }, 30s));
        ASSERT_EQ(listener.Statuses().back().first, 1);
        // Market time is wqsim's clock, inside the day session.
        ASSERT_TRUE(RefreshServerClock());
    }
    void TearDown() override
    {
        if (centre)
            centre->Shutdown();
        SetServerClockOffset(0);
    }
    // Waits for a snapshot with a last price and both best levels.
    bool WaitForMarket(const DC_Contract& contract, DC_ContractQuote& out)
    {
        auto deadline = std::chrono::steady_clock::now() + 30s;
        while (std::chrono::steady_clock::now() < deadline) {
            out = DC_ContractQuote{};
            if (centre->SubscribeQuote(nullptr, &contract, &out, 1) == 0 && out.Quote.LastPrice > 1 &&
                out.Quote.BidPrice[0] > 1 && out.Quote.AskPrice[0] > 1 && out.Quote.AskVolume[0] > 0 &&
                out.Quote.BidVolume[0] > 0)
                return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }
    static bool OnGrid(double price, double tick) { return std::fabs(price / tick - std::round(price / tick)) < 1e-6; }

    TestProgramDir dir;
    RecordingNotify listener;
    std::unique_ptr<CTickvault> centre;
};

TEST_F(TradeWqsim, IndexFutureOrdersFillOnTheStepGridAndAreStored)
{
    DC_Contract contracts[64];
    int n = centre->GetContracts(contracts, 64, "CFFEX", "IF");
    ASSERT_GT(n, 0);
    const DC_Contract contract = contracts[0];
    ASSERT_DOUBLE_EQ(contract.Breed->Tick, 0.2);
    // The market's quotes reach the centre while the account's core listens.
    DC_ContractQuote ignored{};
    ASSERT_GE(centre->SubscribeQuote(&listener, &contract, &ignored, 1), 0);
    DC_ContractQuote snapshot;
    ASSERT_TRUE(WaitForMarket(contract, snapshot));

    NoMessages messages;
    CSimAccount account;
    account.AddListener(&messages);
    account.NewBatch();
    TickGrid grid(contract);
    // Marketable by five steps: fills at once against the snapshot, never
    // above the limit.
    double buyLimit = grid.Price(grid.Nearest(snapshot.Quote.AskPrice[0]) + 5);
    std::string buyId = account.PlaceOrder(SIM_BUY, SIM_OPEN, 1, SIM_LIMIT, contract, buyLimit);
    ASSERT_FALSE(buyId.empty()) << (messages.messages.empty() ? "" : messages.messages.back());
    ASSERT_TRUE(WaitForMarket(contract, snapshot));
    double sellLimit = grid.Price(grid.Nearest(snapshot.Quote.BidPrice[0]) - 5);
    std::string sellId = account.PlaceOrder(SIM_SELL, SIM_CLOSE, 1, SIM_LIMIT, contract, sellLimit);
    ASSERT_FALSE(sellId.empty());

    std::vector<SimOrder*> orders;
    auto filled = [&] {
        CScopeLock core(account.Batch->Core().Lock());
        account.Batch->GetOrders(orders);
        return orders.size() == 2 && orders[0]->Status == SIM_FILLED && orders[1]->Status == SIM_FILLED;
    };
    auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!filled() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(20ms);
    ASSERT_TRUE(filled());
    int fills = 0;
    {
        CScopeLock core(account.Batch->Core().Lock());
        for (const SimFill* fill : orders[0]->Fills) {
            EXPECT_TRUE(OnGrid(fill->Price, 0.2)) << fill->Price;
            EXPECT_LE(fill->Price, buyLimit);
            ++fills;
        }
        for (const SimFill* fill : orders[1]->Fills) {
            EXPECT_TRUE(OnGrid(fill->Price, 0.2)) << fill->Price;
            EXPECT_GE(fill->Price, sellLimit);
            ++fills;
        }
    }
    {
        std::lock_guard<std::mutex> guard(messages.lock);
        for (const std::string& text : messages.messages)
            EXPECT_EQ(text.find("报单成功"), 0u) << text;
    }
    // Stored before the batch closes.
    QueryResult rows;
    account.Database().Query("select price from match", rows);
    EXPECT_EQ(rows["price"].size(), static_cast<size_t>(fills));
    for (const std::string& price : rows["price"])
        EXPECT_TRUE(OnGrid(std::atof(price.c_str()), 0.2)) << price;
    account.RemoveListener(&messages);
}

}  // namespace
