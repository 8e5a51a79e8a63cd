// The simulated exchange under load: 1,000 working limit orders over 50
// contracts, each quote evaluated against the orders of its contract, and the
// cost of storing a fill on the quote-dispatch thread.
// Prints order evaluations per second (target at least 1,000,000) with the
// cost of the same quotes reaching a core without working orders, and the
// time a fill spends in the database, measured against the same fills with
// the database closed (target under 1 ms per fill).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "tests/trade/TradeCentre.h"
#include "trade/OrderBatch.h"

namespace {

constexpr int kContracts = 50;
constexpr int kOrdersPerContract = 20;
constexpr int kQuotes = 200000;
constexpr int kFills = 2000;
constexpr int kRuns = 3;

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

struct Market {
    explicit Market(TradeCentre& centre)
    {
        centre.breed.Tick = 0.2;
        centre.breed.Decimals = 1;
        centre.breed.MarginRate = 0.01;  // a thousand orders fit the account
        for (int i = 0; i < kContracts; ++i) {
            char month[8];
            std::snprintf(month, sizeof(month), "%d", 1901 + i);
            contracts.push_back(centre.Contract(month));
        }
        // Every quote trades a little between the best bid and the best
        // offer, which show long queues at 3499.6 and 3500.4.
        for (int i = 0; i < kQuotes; ++i) {
            const DC_Contract& c = contracts[i % kContracts];
            double last = 3500 + 0.2 * ((i / kContracts) % 5 - 2);
            quotes.push_back(TradeCentre::Quote(c, last, 3499.6, 1000000000, 3500.4, 1000000000, 3));
        }
    }
    std::vector<DC_Contract> contracts;
    std::vector<DC_ContractQuote> quotes;
};

// Orders that stay working: far from the market on both sides, and at the
// best bid and offer behind queues that no quote in the run trades away.
void PlaceWorkingOrders(CSimAccount& account, TradeCentre& centre, const Market& market)
{
    for (const DC_Contract& c : market.contracts) {
        centre.SetSnapshot(TradeCentre::Quote(c, 3500, 3499.6, 1000000000, 3500.4, 1000000000, 1));
        for (int k = 0; k < kOrdersPerContract; ++k) {
            // k % 4: 0 a buy at the lowest last, 1 a sell at the highest, 2 and 3 far away.
            const double prices[] = {3499.6, 3500.4, 3000 - 0.2 * k, 4000 + 0.2 * k};
            double price = prices[k % 4];
            int direction = k % 4 == 0 || k % 4 == 2 ? SIM_BUY : SIM_SELL;
            account.PlaceOrder(direction, SIM_OPEN, 1, SIM_LIMIT, c, price);
        }
    }
}

double FeedQuotes(CSimTradeCore& core, const Market& market)
{
    auto start = std::chrono::steady_clock::now();
    for (const DC_ContractQuote& q : market.quotes)
        core.OnQuote(0, &q);
    return Seconds(start);
}

// Each round rests a buy and fills it with the next quote, then closes it at
// once: two fills, one of them booked inside the quote's matching pass.
double FillRounds(CSimAccount& account, TradeCentre& centre, const DC_Contract& c)
{
    DC_ContractQuote resting = TradeCentre::Quote(c, 3510, 3509.8, 5, 3510.2, 5, 1);
    DC_ContractQuote through = TradeCentre::Quote(c, 3499.8, 3499.6, 5, 3500, 5, 1);
    double inMatching = 0;
    for (int i = 0; i < kFills; ++i) {
        centre.SetSnapshot(resting);
        account.PlaceOrder(SIM_BUY, SIM_OPEN, 1, SIM_LIMIT, c, 3500);
        auto start = std::chrono::steady_clock::now();
        account.Batch->Core().OnQuote(0, &through);
        inMatching += Seconds(start);
        account.PlaceOrder(SIM_SELL, SIM_CLOSE, 1, SIM_IMMEDIATE, c, 3500);
    }
    return inMatching;
}

}  // namespace

int main()
{
    std::string folder = (std::filesystem::temp_directory_path() / "wqbench.XXXXXX").string();
    if (!mkdtemp(folder.data()))
        return 1;
    setenv("WQ_PROGRAM_DIR", folder.c_str(), 1);
    TradeCentre centre;
    Market market(centre);

    double withOrders = 1e9;
    double withoutOrders = 1e9;
    size_t working = 0;
    for (int run = 0; run < kRuns; ++run) {
        CSimAccount account;
        account.NewBatch();
        withoutOrders = std::min(withoutOrders, FeedQuotes(account.Batch->Core(), market));
        PlaceWorkingOrders(account, centre, market);
        working = account.Batch->Core().WorkingCount();
        withOrders = std::min(withOrders, FeedQuotes(account.Batch->Core(), market));
        if (account.Batch->Core().WorkingCount() != working)
            std::printf("warning: orders filled during the run\n");
    }
    double evaluations = static_cast<double>(kQuotes) * kOrdersPerContract;
    std::printf("matching: %zu working orders over %d contracts, %d quotes, best of %d runs\n", working, kContracts,
                kQuotes, kRuns);
    std::printf("matching: %.0f order evaluations/s (target at least 1000000), %.2f us per quote\n",
                evaluations / withOrders, withOrders / kQuotes * 1e6);
    std::printf("baseline, no working orders: %.2f us per quote; matching adds %.1f ns per evaluation\n",
                withoutOrders / kQuotes * 1e6, (withOrders - withoutOrders) / evaluations * 1e9);

    double stored = 1e9;
    double unstored = 1e9;
    for (int run = 0; run < kRuns; ++run) {
        {
            CSimAccount account;
            account.NewBatch();
            stored = std::min(stored, FillRounds(account, centre, market.contracts[0]));
        }
        CSimAccount account;
        account.Database().Close();
        account.NewBatch();
        unstored = std::min(unstored, FillRounds(account, centre, market.contracts[0]));
    }
    std::printf("fill in a quote's matching pass: %.3f ms stored, %.3f ms with the database closed (baseline)\n",
                stored / kFills * 1e3, unstored / kFills * 1e3);
    std::printf("storing one fill on the dispatch thread: %.3f ms (target under 1 ms)\n",
                (stored - unstored) / kFills * 1e3);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return 0;
}
