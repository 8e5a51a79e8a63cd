// One trading day of one contract, slot by slot (a slot is half a second of
// session time). The price walks in whole price steps from the day's open to its
// close (a random walk pulled onto the close), so that the day's last price is
// exactly the close the next day starts from, and every view of the day (live
// quotes, the day's quotes, tick files, minute and day bars) reads the same slots.
#pragma once

#include <cstdint>
#include <vector>

#include "BreedCatalog.h"
#include "TradingCalendar.h"

namespace wqsim {

// Prices are whole price steps; volumes and open interest are lots.
struct DayLevels {
    int64_t preClose = 0;
    int64_t preSettlement = 0;
    int64_t open = 0;
    int64_t close = 0;
    int64_t upper = 0;
    int64_t lower = 0;
    int preOpenInterest = 0;
    int closeOpenInterest = 0;
};

struct Slot {
    int32_t price = 0;
    int32_t volume = 0;        // cumulative for the day
    int32_t high = 0;
    int32_t low = 0;
    int64_t turnover = 0;      // sum of lots x price steps
};

struct PathInputs {
    const BreedInfo* breed = nullptr;
    int yyyymm = 0;
    int tradingDay = 0;
    DayLevels levels;
    uint64_t seed = 0;      // already mixed with the contract and the day
    double activity = 1.0;  // 1.0 for the main contract
    double dailySigma = 0.01;
};

class DayPath {
public:
    explicit DayPath(const PathInputs& inputs);

    const BreedInfo& Breed() const { return *inputs_.breed; }
    int Month() const { return inputs_.yyyymm; }
    int TradingDay() const { return inputs_.tradingDay; }
    const DayLevels& Levels() const { return inputs_.levels; }
    int Lots() const { return lots_; }
    uint64_t Seed() const { return inputs_.seed; }

    int Size() const { return static_cast<int>(slots_.size()); }
    const Slot& At(int k) const { return slots_[static_cast<size_t>(k)]; }
    int TickVolume(int k) const;
    // Positions build up with the day's volume, from the previous to the closing open interest.
    int OpenInterest(int k) const;
    // A slot shows up as a quote when it traded, and every three seconds otherwise.
    bool Quoted(int k) const;
    int64_t SlotTimeMs(int k) const;
    // The last slot that started at or before the time; -1 before the first one.
    int LastSlotAtOrBefore(int64_t ms) const;

private:
    void Walk();
    void Trade();

    PathInputs inputs_;
    std::vector<Interval> intervals_;
    std::vector<int> offsets_;  // first slot of each interval
    std::vector<Slot> slots_;
    int lots_ = 1;
    double interestPerLot_ = 0;
};

}  // namespace wqsim
