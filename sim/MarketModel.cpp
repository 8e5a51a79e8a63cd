/*
 * Derives every price from hashes of the seed, breed, contract month and date rather than from
 * stored data. A slow per-breed walk of levels, one value per weekday since an anchor, feeds
 * RawClose for each contract month; Levels turns those closes into a day's limits, open, close and
 * open interest; Path builds the intraday DayPath from those levels, and DayBar, LevelBar and
 * MinuteBars condense paths or levels into bars. The level walks, an LRU list of paths and the
 * day-bar map are shared across threads, each under its own mutex.
 */
#include "MarketModel.h"

#include <algorithm>
#include <cmath>

#include "ContractCalendar.h"
#include "CstTime.h"
#include "SeededHash.h"
#include "TradingCalendar.h"

namespace wqsim {
namespace {

constexpr int kAnchorDay = 20150105;  // a Monday; the walks start here
// Paths kept in the LRU list before the least recently used one is dropped.
constexpr size_t kPathCacheSize = 48;

int TradingDayIndex(int ymd) {
    // Counts weekdays from the anchor Monday, with noon on both dates keeping the difference whole
    // days: Friday 20150109 is 4 days on, index 4; Monday 20150112 is 7 days on, 7 / 7 * 5 + 0 =
    // 5; Saturday 20150110 also gives min(5, 5) = 5. Holidays are counted, and dates before the
    // anchor give 0.
    const int64_t days = (YmdToEpoch(ymd, 120000) - YmdToEpoch(kAnchorDay, 120000)) / 86400;
    if (days < 0) return 0;
    return static_cast<int>(days / 7 * 5 + std::min<int64_t>(days % 7, 5));
}

double DailySigma(const BreedInfo& breed) { return breed.limitRate / 5.0; }

}  // namespace

MarketModel::MarketModel(uint64_t seed) : seed_(seed) {}

int MarketModel::FirstHistoryDay() { return 20160104; }

uint64_t MarketModel::ContractSeed(const BreedInfo& breed, int yyyymm) const {
    return HashOf(seed_, HashText(breed.exchange + "." + breed.code), static_cast<uint64_t>(yyyymm));
}

double MarketModel::BreedLevel(const BreedInfo& breed, int tradingDay) {
    const size_t index = static_cast<size_t>(TradingDayIndex(tradingDay));
    std::lock_guard<std::mutex> lock(levelMutex_);
    // Keyed by the BreedInfo's address, so a breed must stay the same object; the walk grows
    // lazily up to the highest index asked for.
    std::vector<double>& walk = levels_[&breed];
    const uint64_t breedSeed = HashOf(seed_, HashText(breed.exchange + "." + breed.code));
    if (walk.empty()) walk.push_back(breed.basePrice * (1.0 + 0.1 * NormalOf(breedSeed)));
    const double sigma = DailySigma(breed);
    while (walk.size() <= index) {
        const double last = walk.back();
        // Each step hashes its own position, so a value does not depend on which days were asked
        // for first; the -0.01 * log(last / basePrice) term pulls the level back toward basePrice.
        const double z = NormalOf(HashOf(breedSeed, walk.size()));
        walk.push_back(last * std::exp(sigma * z - 0.01 * std::log(last / breed.basePrice)));
    }
    return walk[index];
}

int64_t MarketModel::RawClose(const BreedInfo& breed, int yyyymm, int tradingDay) {
    const uint64_t cs = ContractSeed(breed, yyyymm);
    // Months from the trading day's month to the contract month, at least 0: contract 202405 on
    // 20240115 gives 0 * 12 + 5 - 1 = 4.
    const int monthsAhead = std::max(0, (yyyymm / 100 - tradingDay / 10000) * 12 + yyyymm % 100 - tradingDay / 100 % 100);
    // A hash bit of the breed code picks a carry of +0.3 % or -0.2 % per month ahead.
    const double carry = (HashOf(seed_, HashText(breed.code), 7) & 1) ? 0.003 : -0.002;
    const double level = BreedLevel(breed, tradingDay) * (1.0 + carry * monthsAhead) *
                         (1.0 + 0.003 * NormalOf(HashOf(cs, 3))) *
                         (1.0 + 0.1 * DailySigma(breed) * NormalOf(HashOf(cs, 4, static_cast<uint64_t>(tradingDay))));
    // The close is in tick steps and never below 1.
    return std::max<int64_t>(1, std::llround(level / breed.tick));
}

int MarketModel::OpenInterestOn(const BreedInfo& breed, int yyyymm, int tradingDay) {
    // Positions move to a new main contract over days, not at once.
    double activity = 0;
    // The mean of Activity over the day and its four previous trading days.
    for (int i = 0, d = tradingDay; i < 5; ++i, d = TradingCalendar::PrevTradingDay(d))
        activity += ContractCalendar::Activity(breed, yyyymm, d) / 5.0;
    const double noise = 1.0 + 0.05 * NormalOf(HashOf(ContractSeed(breed, yyyymm), 5, static_cast<uint64_t>(tradingDay)));
    return std::max(100, static_cast<int>(breed.liquidity * 12000.0 * activity * noise));
}

DayLevels MarketModel::Levels(const BreedInfo& breed, int yyyymm, int tradingDay) {
    const int prev = TradingCalendar::PrevTradingDay(tradingDay);
    DayLevels lv;
    lv.preClose = RawClose(breed, yyyymm, prev);
    lv.preSettlement = lv.preClose;
    // Limits are rounded inward: preSettlement 4000 with limitRate 0.05 gives 4200 and 3800; 4001
    // gives floor(4201.05) = 4201 and ceil(3800.95) = 3801.
    lv.upper = static_cast<int64_t>(std::floor(static_cast<double>(lv.preSettlement) * (1.0 + breed.limitRate)));
    lv.lower = static_cast<int64_t>(std::ceil(static_cast<double>(lv.preSettlement) * (1.0 - breed.limitRate)));
    const double gap = 0.2 * DailySigma(breed) * static_cast<double>(lv.preClose) *
                       NormalOf(HashOf(ContractSeed(breed, yyyymm), 6, static_cast<uint64_t>(tradingDay)));
    // The opening gap is sized at a fifth of the daily sigma and, like the close, is clamped
    // inside the limits.
    lv.open = std::clamp<int64_t>(lv.preClose + std::llround(gap), lv.lower, lv.upper);
    lv.close = std::clamp(RawClose(breed, yyyymm, tradingDay), lv.lower, lv.upper);
    lv.preOpenInterest = OpenInterestOn(breed, yyyymm, prev);
    lv.closeOpenInterest = OpenInterestOn(breed, yyyymm, tradingDay);
    return lv;
}

std::shared_ptr<const DayPath> MarketModel::Path(const BreedInfo& breed, int yyyymm, int tradingDay) {
    const Key key{&breed, yyyymm, tradingDay};
    {
        std::lock_guard<std::mutex> lock(pathMutex_);
        // Linear scan of at most 48 entries; a hit is moved to the front.
        for (auto it = lru_.begin(); it != lru_.end(); ++it) {
            if (it->first == key) {
                lru_.splice(lru_.begin(), lru_, it);
                return lru_.front().second;
            }
        }
    }
    // The lock is not held while the path is built, so other lookups go on meanwhile.
    PathInputs in;
    in.breed = &breed;
    in.yyyymm = yyyymm;
    in.tradingDay = tradingDay;
    in.levels = Levels(breed, yyyymm, tradingDay);
    in.seed = HashOf(ContractSeed(breed, yyyymm), static_cast<uint64_t>(tradingDay));
    in.activity = ContractCalendar::Activity(breed, yyyymm, tradingDay);
    in.dailySigma = DailySigma(breed);
    auto path = std::make_shared<const DayPath>(in);
    std::lock_guard<std::mutex> lock(pathMutex_);
    lru_.emplace_front(key, path);
    if (lru_.size() > kPathCacheSize) lru_.pop_back();
    return path;
}

Bar MarketModel::DayBar(const BreedInfo& breed, int yyyymm, int tradingDay) {
    const Key key{&breed, yyyymm, tradingDay};
    {
        std::lock_guard<std::mutex> lock(barMutex_);
        auto it = dayBars_.find(key);
        // Day bars are kept for the life of the model, unlike paths.
        if (it != dayBars_.end()) return it->second;
    }
    const std::shared_ptr<const DayPath> path = Path(breed, yyyymm, tradingDay);
    // The last slot's high, low and volume stand for the whole day; the open is the first slot's
    // price.
    const Slot& last = path->At(path->Size() - 1);
    Bar bar;
    bar.tradingDay = tradingDay;
    bar.time = YmdToEpoch(tradingDay, 0);
    bar.open = path->At(0).price;
    bar.high = last.high;
    bar.low = last.low;
    bar.close = last.price;
    bar.volume = last.volume;
    bar.openInterest = path->OpenInterest(path->Size() - 1);
    std::lock_guard<std::mutex> lock(barMutex_);
    dayBars_[key] = bar;
    return bar;
}

Bar MarketModel::LevelBar(const BreedInfo& breed, int yyyymm, int tradingDay) {
    const DayLevels lv = Levels(breed, yyyymm, tradingDay);
    const uint64_t h = HashOf(ContractSeed(breed, yyyymm), 8, static_cast<uint64_t>(tradingDay));
    const double range = DailySigma(breed) * static_cast<double>(lv.preClose);
    Bar bar;
    bar.tradingDay = tradingDay;
    bar.time = YmdToEpoch(tradingDay, 0);
    bar.open = lv.open;
    bar.close = lv.close;
    // High and low reach out from the open-close body by 0.3 of a day's sigma times |z|, never
    // past the limits.
    bar.high = std::min<int64_t>(lv.upper, std::max(lv.open, lv.close) + std::llround(range * 0.3 * std::fabs(NormalOf(h))));
    bar.low = std::max<int64_t>(lv.lower, std::min(lv.open, lv.close) - std::llround(range * 0.3 * std::fabs(NormalOf(h + 1))));
    // Volume is a third of the closing open interest, at least 1.
    bar.volume = std::max(1, lv.closeOpenInterest / 3);
    bar.openInterest = lv.closeOpenInterest;
    return bar;
}

std::vector<Bar> MarketModel::MinuteBars(const DayPath& path) {
    std::vector<Bar> bars;
    for (int k = 0; k < path.Size(); ++k) {
        const int lots = path.TickVolume(k);
        if (lots <= 0) continue;
        const Slot& s = path.At(k);
        // The slot time floored to its minute in epoch seconds: 1704160530123 ms / 60000 =
        // 28402675, then * 60 = 1704160500.
        const int64_t minute = path.SlotTimeMs(k) / 60000 * 60;
        // A bar starts whenever the minute differs from the last bar's; slots without lots were
        // skipped above and so never start one.
        if (bars.empty() || bars.back().time != minute) {
            Bar bar;
            bar.tradingDay = path.TradingDay();
            bar.time = minute;
            bar.open = bar.high = bar.low = s.price;
            bars.push_back(bar);
        }
        Bar& bar = bars.back();
        bar.high = std::max<int64_t>(bar.high, s.price);
        bar.low = std::min<int64_t>(bar.low, s.price);
        bar.close = s.price;
        // Volume sums the lots of the minute; close and open interest come from its last slot.
        bar.volume += lots;
        bar.openInterest = path.OpenInterest(k);
    }
    return bars;
}

}  // namespace wqsim
