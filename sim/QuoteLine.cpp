#include "QuoteLine.h"

#include <cstdio>

#include "SeededHash.h"

namespace wqsim {
namespace {

class Fields {
public:
    Fields(const DayPath& path, char separator) : path_(path), separator_(separator) {}

    void Text(const std::string& s) { Add(s.c_str()); }
    void Int(long long v) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%lld", v);
        Add(buf);
    }
    void Price(int64_t steps) {
        char buf[48];
        const BreedInfo& b = path_.Breed();
        if (steps <= 0) {
            Add("0");
            return;
        }
        std::snprintf(buf, sizeof buf, "%.*f", b.decimals, static_cast<double>(steps) * b.tick);
        Add(buf);
    }
    void Real(double v, int decimals) {
        char buf[48];
        std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
        Add(buf);
    }
    std::string Take() { return std::move(out_); }

private:
    void Add(const char* s) {
        if (!out_.empty()) out_ += separator_;
        out_ += s;
    }
    const DayPath& path_;
    char separator_;
    std::string out_;
};

}  // namespace

std::string QuoteLine::Format(const DayPath& path, int slot, const LineTag& tag, char separator) {
    const BreedInfo& b = path.Breed();
    const DayLevels& lv = path.Levels();
    const Slot& s = path.At(slot);
    const int64_t ms = path.SlotTimeMs(slot);
    Fields f(path, separator);
    f.Int(path.TradingDay());
    f.Text(tag.exchange);
    f.Text(tag.series);
    f.Text(tag.month);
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
    const double turnover = static_cast<double>(s.turnover) * b.tick * b.unit;
    f.Real(turnover, 0);
    f.Real(s.volume > 0 ? static_cast<double>(s.turnover) * b.tick / s.volume : 0.0, b.decimals + 2);
    f.Int(path.TickVolume(slot));

    // The book sits around the last trade: a rise traded at the ask, a fall at the bid.
    const uint64_t h = HashOf(path.Seed(), static_cast<uint64_t>(slot), 3);
    const int64_t prev = slot > 0 ? path.At(slot - 1).price : s.price;
    int64_t bid = s.price, ask = s.price + 1;
    if (s.price > prev || (s.price == prev && (h & 1))) {
        bid = s.price - 1;
        ask = s.price;
    }
    const uint64_t depth = static_cast<uint64_t>(5 * path.Lots());
    auto level = [&](int64_t p) { return p >= lv.lower && p <= lv.upper ? p : 0; };
    auto lots = [&](int64_t p, int i) {
        return p > 0 ? 1 + static_cast<long long>(HashOf(h, static_cast<uint64_t>(i)) % depth) : 0;
    };
    for (int i = 0; i < 5; ++i) f.Price(level(bid - i));
    for (int i = 0; i < 5; ++i) f.Int(lots(level(bid - i), i));
    for (int i = 0; i < 5; ++i) f.Price(level(ask + i));
    for (int i = 0; i < 5; ++i) f.Int(lots(level(ask + i), 5 + i));
    return f.Take();
}

int QuoteLine::FieldCount(const std::string& line, char separator) {
    if (line.find(separator) == std::string::npos) return 0;
    int count = 1;
    for (char c : line) count += c == separator;
    return count;
}

}  // namespace wqsim
