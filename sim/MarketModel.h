// The seeded market: a long-run price level per breed that walks from trading day
// to trading day, each contract month priced from it, and the slot-by-slot paths
// of single days built on demand and kept in a small cache.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>
#include <vector>

#include "BreedCatalog.h"
#include "DayPath.h"

namespace wqsim {

struct Bar {
    int tradingDay = 0;
    int64_t time = 0;     // bar start, epoch seconds
    int64_t open = 0;     // price steps
    int64_t high = 0;
    int64_t low = 0;
    int64_t close = 0;
    int volume = 0;
    int openInterest = 0;
};

class MarketModel {
public:
    explicit MarketModel(uint64_t seed);

    uint64_t Seed() const { return seed_; }
    DayLevels Levels(const BreedInfo& breed, int yyyymm, int tradingDay);
    std::shared_ptr<const DayPath> Path(const BreedInfo& breed, int yyyymm, int tradingDay);
    Bar DayBar(const BreedInfo& breed, int yyyymm, int tradingDay);
    // A day bar from the day's levels alone, without its intraday path: for
    // the long past of the day files, where a path per day would cost too much.
    Bar LevelBar(const BreedInfo& breed, int yyyymm, int tradingDay);

    // One-minute bars of the traded slots; a minute without trades has no bar.
    static std::vector<Bar> MinuteBars(const DayPath& path);
    static double Price(const BreedInfo& breed, int64_t steps) { return static_cast<double>(steps) * breed.tick; }

    // The earliest trading day the generator has history for.
    static int FirstHistoryDay();

private:
    double BreedLevel(const BreedInfo& breed, int tradingDay);
    int64_t RawClose(const BreedInfo& breed, int yyyymm, int tradingDay);
    int OpenInterestOn(const BreedInfo& breed, int yyyymm, int tradingDay);
    uint64_t ContractSeed(const BreedInfo& breed, int yyyymm) const;

    using Key = std::tuple<const BreedInfo*, int, int>;

    uint64_t seed_;
    std::mutex levelMutex_;
    std::map<const BreedInfo*, std::vector<double>> levels_;
    std::mutex pathMutex_;
    std::list<std::pair<Key, std::shared_ptr<const DayPath>>> lru_;
    std::mutex barMutex_;
    std::map<Key, Bar> dayBars_;
};

}  // namespace wqsim
