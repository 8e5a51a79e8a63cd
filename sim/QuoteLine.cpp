#include "QuoteLine.h"

#include <charconv>
#include <cmath>
#include <cstdint>

#include "SeededHash.h"

namespace wqsim {
namespace {

constexpr int kMaxExactDecimals = 9;
constexpr int64_t kPow10[kMaxExactDecimals + 1] = {1,      10,      100,      1000,      10000,
                                                   100000, 1000000, 10000000, 100000000, 1000000000};
// Up to here a price's whole number of ten-to-the-decimals is printed from the
// integer: the double the fields are defined by (steps times the price step)
// lies within 2^-12 of a decimal unit of it, so rounding it to the decimals
// gives the same digits.
constexpr int64_t kExactUnits = int64_t{1} << 40;

// Each field is printed as "%lld" or "%.*f" would print it (the shortest
// integer; a double correctly rounded to a number of decimals, ties to even),
// straight into the line.
class Fields {
public:
    Fields(const BreedInfo& breed, char separator) : breed_(breed), separator_(separator) {
        out_.reserve(320);
        // A price step that is a whole number of units of its last decimal
        // (0.2 at one decimal is 2) lets prices be printed from integers.
        if (breed.decimals >= 0 && breed.decimals <= kMaxExactDecimals) {
            const double pow10 = static_cast<double>(kPow10[breed.decimals]);
            const double units = std::round(breed.tick * pow10);
            if (units >= 1 && units < 1e9 && units / pow10 == breed.tick) stepUnits_ = static_cast<int64_t>(units);
        }
    }

    void Text(const std::string& s) {
        Separate();
        out_ += s;
    }
    void Int(long long v) {
        char buf[24];
        Put(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
    }
    void Price(int64_t steps) {
        if (steps <= 0) {
            Separate();
            out_ += '0';
        } else if (stepUnits_ > 0 && steps <= kExactUnits / stepUnits_) {
            Decimal(steps * stepUnits_, breed_.decimals);
        } else {
            Real(static_cast<double>(steps) * breed_.tick, breed_.decimals);
        }
    }
    void Real(double v, int decimals) {
        // Wide enough for any double's whole part and a catalogue's decimals.
        char buf[400];
        const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
        Put(buf, r.ec == std::errc() ? r.ptr : buf);
    }
    std::string Take() { return std::move(out_); }

private:
    // units / 10^decimals, with all its decimals.
    void Decimal(int64_t units, int decimals) {
        char buf[32];
        char* end = std::to_chars(buf, buf + sizeof buf, units / kPow10[decimals]).ptr;
        if (decimals > 0) {
            *end++ = '.';
            int64_t fraction = units % kPow10[decimals];
            for (int i = decimals - 1; i >= 0; --i) {
                end[i] = static_cast<char>('0' + fraction % 10);
                fraction /= 10;
            }
            end += decimals;
        }
        Put(buf, end);
    }
    void Separate() {
        if (!out_.empty()) out_ += separator_;
    }
    void Put(const char* begin, const char* end) {
        Separate();
        out_.append(begin, end);
    }

    const BreedInfo& breed_;
    char separator_;
    int64_t stepUnits_ = 0;
    std::string out_;
};

}  // namespace

std::string QuoteLine::Format(const DayPath& path, int slot, const LineTag& tag, char separator) {
    const BreedInfo& b = path.Breed();
    const DayLevels& lv = path.Levels();
    const Slot& s = path.At(slot);
    const int64_t ms = path.SlotTimeMs(slot);
    Fields f(b, separator);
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
