// wqsim's quote line writer, which runs for every quote of every session and
// every tick file: the writer against the one that printed each field with
// snprintf (the baseline, kept here), on every slot of a day of several
// breeds. Before timing, both must give the same bytes for every line.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "BreedCatalog.h"
#include "ContractCalendar.h"
#include "MarketModel.h"
#include "QuoteLine.h"
#include "SeededHash.h"

namespace {

using namespace wqsim;

// Joins fields with the separator, putting none before the first, and prints each with snprintf.
class BaselineFields {
public:
    BaselineFields(const DayPath& path, char separator) : path_(path), separator_(separator) {}

    void Text(const std::string& s) { Add(s.c_str()); }
    void Int(long long v)
    {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%lld", v);
        Add(buf);
    }
    void Price(int64_t steps)
    {
        char buf[48];
        const BreedInfo& b = path_.Breed();
        // Non-positive step counts print "0" instead of a price. This covers the 0 that level()
        // below gives outside the limits.
        if (steps <= 0) {
            Add("0");
            return;
        }
        // Price is steps times tick at the breed's decimals: 12345 steps with tick 0.2 and one
        // decimal prints "2469.0".
        std::snprintf(buf, sizeof buf, "%.*f", b.decimals, static_cast<double>(steps) * b.tick);
        Add(buf);
    }
    void Real(double v, int decimals)
    {
        char buf[48];
        std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
        Add(buf);
    }
    std::string Take() { return std::move(out_); }

private:
    void Add(const char* s)
    {
        if (!out_.empty())
            out_ += separator_;
        out_ += s;
    }
    const DayPath& path_;
    char separator_;
    std::string out_;
};

std::string BaselineFormat(const DayPath& path, int slot, const LineTag& tag, char separator)
{
    const BreedInfo& b = path.Breed();
    const DayLevels& lv = path.Levels();
    const Slot& s = path.At(slot);
    const int64_t ms = path.SlotTimeMs(slot);
    BaselineFields f(path, separator);
    f.Int(path.TradingDay());
    f.Text(tag.exchange);
    f.Text(tag.series);
    f.Text(tag.month);
    // The slot time is split into seconds and milliseconds: 36000250 ms gives 36000 and 250.
    f.Int(ms / 1000);
    f.Int(ms % 1000);
    f.Price(lv.preClose);
    f.Price(lv.preSettlement);
    f.Int(lv.preOpenInterest);
    f.Price(path.At(0).price);
    f.Price(s.price);
    f.Price(s.high);
    f.Price(s.low);
    f.Price(lv.upper);
    f.Price(lv.lower);
    f.Int(s.volume);
    f.Int(path.OpenInterest(slot));
    // Turnover is kept in steps, so it is scaled by tick and unit. The average price divides
    // turnover by volume, has two more decimals than prices, and is 0.0 without volume.
    const double turnover = static_cast<double>(s.turnover) * b.tick * b.unit;
    f.Real(turnover, 0);
    f.Real(s.volume > 0 ? static_cast<double>(s.turnover) * b.tick / s.volume : 0.0, b.decimals + 2);
    f.Int(path.TickVolume(slot));
    const uint64_t h = HashOf(path.Seed(), static_cast<uint64_t>(slot), 3);
    const int64_t prev = slot > 0 ? path.At(slot - 1).price : s.price;
    int64_t bid = s.price, ask = s.price + 1;
    // After a rise, or an unchanged price with an odd hash, the bid is one step below the price
    // and the ask is at it. Otherwise the bid is at the price and the ask one step above.
    if (s.price > prev || (s.price == prev && (h & 1))) {
        bid = s.price - 1;
        ask = s.price;
    }
    // Book sizes run from 1 to 5 * Lots(). A level outside the day's limits becomes price 0 with 0
    // lots.
    const uint64_t depth = static_cast<uint64_t>(5 * path.Lots());
    auto level = [&](int64_t p) { return p >= lv.lower && p <= lv.upper ? p : 0; };
    auto lots = [&](int64_t p, int i) {
        return p > 0 ? 1 + static_cast<long long>(HashOf(h, static_cast<uint64_t>(i)) % depth) : 0;
    };
    for (int i = 0; i < 5; ++i)
        f.Price(level(bid - i));
    for (int i = 0; i < 5; ++i)
        f.Int(lots(level(bid - i), i));
    for (int i = 0; i < 5; ++i)
        f.Price(level(ask + i));
    for (int i = 0; i < 5; ++i)
        f.Int(lots(level(ask + i), 5 + i));
    return f.Take();
}

struct Day {
    std::shared_ptr<const DayPath> path;
    LineTag tag;
};

// Whole prices, two decimals, one decimal in half steps, three decimals.
const std::vector<Day>& Days()
{
    // Built once and shared by both benchmarks. Every slot is compared under both separators
    // before any timing, and the process exits with 1 on the first mismatch.
    static const std::vector<Day> days = [] {
        static MarketModel model(17);
        std::vector<Day> out;
        const std::pair<const char*, const char*> breeds[] = {
            {"SHFE", "CU"}, {"SHFE", "AU"}, {"DCE", "I"}, {"ZCE", "SR"}, {"CFFEX", "IF"}, {"CFFEX", "T"}};
        for (const auto& [exchange, code] : breeds) {
            const BreedInfo& b = *BreedCatalog::Find(exchange, code);
            // Every breed uses its main month on one common trading day, and the tag's month keeps
            // the last two digits of that month.
            const int month = ContractCalendar::MainMonth(b, 20180903);
            out.push_back({model.Path(b, month, 20180903), {b.exchange, b.code, std::to_string(month % 100)}});
        }
        for (const Day& d : out) {
            for (int k = 0; k < d.path->Size(); ++k) {
                for (char separator : {'|', ','}) {
                    if (QuoteLine::Format(*d.path, k, d.tag, separator) != BaselineFormat(*d.path, k, d.tag, separator)) {
                        std::fprintf(stderr, "the lines of %s slot %d differ\n", d.tag.series.c_str(), k);
                        std::exit(1);
                    }
                }
            }
        }
        return out;
    }();
    return days;
}

template <class Format>
void FormatDays(benchmark::State& state, Format format)
{
    const std::vector<Day>& days = Days();
    int64_t lines = 0;
    for (auto _ : state) {
        for (const Day& d : days) {
            // Only every seventh slot is formatted, so both formats get the same sample of lines.
            for (int k = 0; k < d.path->Size(); k += 7) {
                std::string line = format(*d.path, k, d.tag, '|');
                benchmark::DoNotOptimize(line.data());
                ++lines;
            }
        }
    }
    // lines counts over all iterations, which makes the reported rate lines per second.
    state.SetItemsProcessed(lines);
}

void BM_QuoteLine(benchmark::State& state) { FormatDays(state, QuoteLine::Format); }
void BM_QuoteLineBaseline(benchmark::State& state) { FormatDays(state, BaselineFormat); }

BENCHMARK(BM_QuoteLineBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuoteLine)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
