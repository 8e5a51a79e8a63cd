// The trading minutes of one contract's trading day, numbered from the first
// session's first minute: minute periods longer than a quarter hour count
// trading minutes, not clock minutes, while ticks are replayed.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct DC_Breed;

class TradingMinuteIndex {
public:
    // Rebuilds the slots when the trading day or the contract changed.
    void Ensure(const DC_Breed* breed, const std::string& contractKey, int tradingDay);
    // The start of the N-slot bucket that holds t; t itself without slots.
    std::int64_t BucketStart(std::int64_t t, int slotsPerBucket) const;
    const std::vector<std::int64_t>& Slots() const { return m_slots; }

    // The (start, end) session intervals of a trading day, in local time.
    static std::vector<std::pair<std::int64_t, std::int64_t>> SessionIntervals(const DC_Breed& breed, int tradingDay);

private:
    int m_tradingDay = 0;
    std::string m_contractKey;
    std::vector<std::int64_t> m_slots;
    std::map<std::int64_t, int> m_slotNumbers;
};
