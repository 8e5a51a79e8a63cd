/*
 * Builds a day's slots in three passes. The constructor sizes the slot array from the trading
 * intervals, then Walk fills prices. Trade, which needs those prices, fills the cumulative volume,
 * high, low and turnover. offsets_ maps each interval to its first slot, and SlotTimeMs and
 * LastSlotAtOrBefore use it to convert between slots and milliseconds.
 */
#include "DayPath.h"

#include <algorithm>
#include <cmath>

#include "SeededHash.h"

namespace wqsim {

DayPath::DayPath(const PathInputs& inputs) : inputs_(inputs) {
    intervals_ = TradingCalendar::Intervals(*inputs_.breed, inputs_.tradingDay);
    int count = 0;
    for (const Interval& iv : intervals_) {
        offsets_.push_back(count);
        // Each interval gets two slots per second.
        count += static_cast<int>(2 * (iv.end - iv.start));
    }
    slots_.resize(static_cast<size_t>(count));
    // Lots per trade scale with activity but never fall below one.
    lots_ = std::max(1, static_cast<int>(std::lround(inputs_.breed->liquidity * inputs_.activity)));
    Walk();
    Trade();
}

void DayPath::Walk() {
    const DayLevels& lv = inputs_.levels;
    const int n = Size();
    // Enough step moves that the day's spread matches the breed's daily volatility.
    const double sigmaSteps = inputs_.dailySigma * static_cast<double>(lv.preClose) * 0.8;
    // A walk with move chance p over n slots has variance n·p, so p = σ²/n. With preClose 4000, σ
    // 0.01 and 28800 slots, σ is 32 steps and p is about 0.036.
    const double p = std::min(0.4, sigmaSteps * sigmaSteps / std::max(1, n));
    int64_t w = 0;
    std::vector<int64_t> walk(static_cast<size_t>(n));
    const uint64_t walkSeed = Mix64(inputs_.seed ^ 0x5A17);
    // The first slot is the opening trade; the walk starts after it.
    for (int k = 1; k < n; ++k) {
        const double u = UnitOf(Mix64(walkSeed + static_cast<uint64_t>(k) * 0x9E3779B97F4A7C15ULL));
        if (u < p * 0.5) --w;
        else if (u < p) ++w;
        walk[static_cast<size_t>(k)] = w;
    }
    // drift is how far the raw walk overshoots the wanted net move of close − open.
    const int64_t drift = (n > 0 ? walk.back() : 0) - (lv.close - lv.open);
    const double perSlot = n > 1 ? static_cast<double>(drift) / (n - 1) : 0.0;
    for (int k = 0; k < n; ++k) {
        // The first slot keeps the open and the last takes the whole drift, so the day ends on its close.
        const int64_t correction = k == n - 1 ? drift : static_cast<int64_t>(k * perSlot);
        const int64_t price = std::clamp(lv.open + walk[static_cast<size_t>(k)] - correction, lv.lower, lv.upper);
        slots_[static_cast<size_t>(k)].price = static_cast<int32_t>(price);
    }
}

void DayPath::Trade() {
    const double tradeChance = 0.15 + 0.8 * inputs_.activity;
    int32_t volume = 0, high = 0, low = 0;
    int64_t turnover = 0;
    const uint64_t tradeSeed = Mix64(inputs_.seed ^ 0x7EAD);
    for (int k = 0; k < Size(); ++k) {
        Slot& s = slots_[static_cast<size_t>(k)];
        const uint64_t h = Mix64(tradeSeed + static_cast<uint64_t>(k) * 0x9E3779B97F4A7C15ULL);
        const bool moved = k > 0 && s.price != slots_[static_cast<size_t>(k - 1)].price;
        const bool traded = k == 0 || moved || UnitOf(h) < tradeChance;
        // The low 16 bits scale to between 1 and 2·lots_ lots. With lots_ of 3, a trade is 1 to 6
        // lots.
        const int lots = traded ? 1 + static_cast<int>(((h & 0xFFFF) * static_cast<uint64_t>(2 * lots_)) >> 16) : 0;
        if (k == 0) high = low = s.price;
        if (lots > 0) {
            high = std::max(high, s.price);
            low = std::min(low, s.price);
        }
        volume += lots;
        turnover += static_cast<int64_t>(lots) * s.price;
        s.volume = volume;
        s.high = high;
        s.low = low;
        s.turnover = turnover;
    }
    // Spreads the open interest change evenly over the day's lots. The floor of 1 covers a day
    // without slots.
    interestPerLot_ = static_cast<double>(inputs_.levels.closeOpenInterest - inputs_.levels.preOpenInterest) / std::max<int32_t>(1, volume);
}

int DayPath::TickVolume(int k) const {
    return k == 0 ? At(0).volume : At(k).volume - At(k - 1).volume;
}

int DayPath::OpenInterest(int k) const {
    return inputs_.levels.preOpenInterest + static_cast<int>(std::lround(At(k).volume * interestPerLot_));
}

bool DayPath::Quoted(int k) const { return TickVolume(k) > 0 || k % 6 == 0; }

int64_t DayPath::SlotTimeMs(int k) const {
    size_t i = intervals_.size() - 1;
    while (i > 0 && offsets_[i] > k) --i;
    return intervals_[i].start * 1000 + static_cast<int64_t>(k - offsets_[i]) * 500;
}

int DayPath::LastSlotAtOrBefore(int64_t ms) const {
    int last = -1;
    for (size_t i = 0; i < intervals_.size(); ++i) {
        const int64_t start = intervals_[i].start * 1000;
        const int64_t end = intervals_[i].end * 1000;
        if (ms < start) break;
        // Inside an interval, the slot is the number of whole half seconds since its start. For
        // example, start + 1499 ms is slot offset + 2.
        if (ms < end) return offsets_[i] + static_cast<int>((ms - start) / 500);
        // Between or after intervals, the answer stays at the previous interval's last slot.
        last = offsets_[i] + static_cast<int>(2 * (intervals_[i].end - intervals_[i].start)) - 1;
    }
    return last;
}

}  // namespace wqsim
