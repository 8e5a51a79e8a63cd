// Builds 1-minute and 15-minute bars from a day of ticks for 500 contracts,
// the way a contract store feeds its series (session test with snapping, then
// every series), and prints ticks/s and bars/s.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <random>
#include <vector>

#include "marketdata/BarSeries.h"
#include "marketdata/TradingSessions.h"

namespace {

// Contracts simulated; each gets its own owner and a pair of series, so the work per quote second
// scales with this count.
constexpr int kContracts = 500;
// Quotes per contract per second of the day; the total attempted is times.size() * kTicksPerSecond
// * kContracts.
constexpr int kTicksPerSecond = 1;

// Gives each series a contract whose breed carries the sessions. History requests are accepted and
// dropped, so the series only ever grow from the quotes fed below.
class BenchOwner : public IBarSeriesOwner {
public:
    explicit BenchOwner(const DC_Breed* breed) { m_contract.Breed = breed; }
    const DC_Contract& SeriesContract() const override { return m_contract; }
    void QueueBarHistory(const DC_Contract&, int, int, int, int, bool) override {}
    void QueueTickHistory(const DC_Contract&) override {}

private:
    DC_Contract m_contract;
};

// Builds seconds from local calendar fields through mktime; tm_isdst = -1 lets the library decide
// daylight saving, so the result follows the process's TZ.
std::int64_t LocalTime(int y, int mo, int d, int h, int mi)
{
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

}  // namespace

int main()
{
    DC_Exchange exchange;
    std::strcpy(exchange.Code, "SHFE");
    DC_Breed breed;
    breed.Exchange = &exchange;
    std::strcpy(breed.Code, "CU");
    // Three sessions; the quote times below start two minutes before the first and end two minutes
    // after the last, so some quotes fall outside every session.
    breed.Sessions = {{90000, 101500, 0, 0}, {103000, 113000, 0, 0}, {133000, 150000, 0, 0}};

    // One trading day of quotes a second, a little before and after each session.
    const int day = 20261214;
    // One entry per second over 6 h 4 min, which is 21,840 seconds; with 500 contracts that is
    // 10,920,000 quotes before the session filter.
    std::vector<std::int64_t> times;
    for (std::int64_t t = LocalTime(2026, 12, 14, 8, 58); t < LocalTime(2026, 12, 14, 15, 2); ++t)
        times.push_back(t);

    struct Contract {
        std::unique_ptr<BenchOwner> owner;
        std::unique_ptr<CBarSeries> oneMinute, fifteen;
    };
    std::vector<Contract> contracts(kContracts);
    // One seed bar from an earlier trading day, shared by every contract and merged into both
    // series with a count of 1 before any quote arrives.
    DC_KData seed;
    seed.Time = LocalTime(2026, 12, 11, 14, 59);
    seed.Open = seed.High = seed.Low = seed.Close = 70000;
    seed.TradingDay = 20261211;
    for (Contract& c : contracts) {
        c.owner = std::make_unique<BenchOwner>(&breed);
        // The two series differ only in the second constructor argument, 1 against 15, matching
        // the 1-minute and 15-minute bars being built.
        c.oneMinute = std::make_unique<CBarSeries>(c.owner.get(), 3, 1, 1);
        c.fifteen = std::make_unique<CBarSeries>(c.owner.get(), 3, 15, 1);
        c.oneMinute->MergeHistory(3, 1, 1, &seed, 1);  // live bars extend history
        c.fifteen->MergeHistory(3, 1, 1, &seed, 1);
    }

    // Fixed seed, so every run draws the same price walk and volumes and results stay comparable.
    std::mt19937 rng(7);
    std::vector<float> price(kContracts, 70000);
    std::vector<int> volume(kContracts, 0);
    std::size_t ticks = 0;
    auto start = std::chrono::steady_clock::now();
    for (std::int64_t t : times) {
        for (int rep = 0; rep < kTicksPerSecond; ++rep) {
            for (int i = 0; i < kContracts; ++i) {
                DC_Quote q;
                q.TradingDay = day;
                q.UpdateTime = t;
                // rng() % 3 gives 0, 1 or 2; minus 1 and times 10 moves the price by -10, 0 or
                // +10.
                price[i] += static_cast<float>(static_cast<int>(rng() % 3) - 1) * 10;
                q.LastPrice = price[i];
                // Cumulative volume rises by 1 to 5 each quote and never falls.
                volume[i] += 1 + static_cast<int>(rng() % 5);
                q.Volume = volume[i];
                q.OpenInterest = 100000;
                // IsInSession works on a copy and may rewrite it. A quote it rejects is skipped
                // and not counted; an accepted one reaches both series with the snapped time, not
                // with t.
                std::int64_t snapped = t;
                if (!IsInSession(breed, &snapped, true))
                    continue;
                contracts[i].oneMinute->OnQuote(q, snapped);
                contracts[i].fifteen->OnQuote(q, snapped);
                ++ticks;
            }
        }
    }
    // The timed span also covers quote generation and the session test, not only OnQuote.
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::size_t bars = 0;
    // Sums the bars held in both series of every contract.
    for (Contract& c : contracts)
        bars += static_cast<std::size_t>(c.oneMinute->BarCount() + c.fifteen->BarCount());
    std::printf("contracts: %d, ticks in session: %zu, bars built: %zu\n", kContracts, ticks, bars);
    std::printf("ticks/s: %.0f  bars/s: %.0f  (%.2f s)\n", ticks / seconds, bars / seconds, seconds);
    return 0;
}
