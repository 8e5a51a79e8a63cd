// Filled trades for the demo accounts and the bill market, priced from the same
// market model, so that a replayed bill sits on the bars the charts show.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "MarketModel.h"

namespace wqsim {

struct TradeRecord {
    int64_t id = 0;
    const BreedInfo* breed = nullptr;
    int yyyymm = 0;
    int tradingDay = 0;
    int64_t timeMs = 0;
    bool buy = true;
    bool open = true;
    int volume = 1;
    double price = 0;
    double fee = 0;
    double closeProfit = 0;
};

struct TradePlan {
    uint64_t seed = 0;
    int firstDay = 0;  // trading days, inclusive
    int lastDay = 0;
    std::vector<std::string> breeds;  // breed codes to trade
    double roundTripsPerDay = 1.0;
    int64_t firstId = 1;
};

class TradeGenerator {
public:
    explicit TradeGenerator(MarketModel& model) : model_(model) {}

    // Round trips (an opening and a closing trade on the same day), in time order.
    std::vector<TradeRecord> Generate(const TradePlan& plan);

    // "rb1810", "SR901", "IF1809": the code as the exchange writes it.
    static std::string ContractText(const TradeRecord& t);
    // id|contract|tradingday|ms|buy/sell|open/close|volume|fee|profit|price, plus
    // |exchange when withExchange (the account page's eleven fields).
    static std::string Line(const TradeRecord& t, bool withExchange);

private:
    MarketModel& model_;
};

}  // namespace wqsim
