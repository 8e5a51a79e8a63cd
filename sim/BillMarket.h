// The bill market: published bills of other traders (a bill is a list of filled
// trades), the ranking list, and the bill payload the replay asks for.
#pragma once

#include <json/json.h>

#include <mutex>
#include <string>
#include <vector>

#include "MarketClock.h"
#include "TradeGenerator.h"

namespace wqsim {

class BillMarket {
public:
    BillMarket(MarketModel& model, const MarketClock& clock, uint64_t seed);

    Json::Value List();
    // The bill as the replay reads it: {"bill":{"name":...},"tradeDetailList":[...]},
    // in the client's code page. False for an unknown id.
    bool BillText(int billId, std::string* gbkJson);
    Json::Value RankList() const;

private:
    struct Bill {
        int id = 0;
        std::string name;
        std::string trader;
        std::vector<TradeRecord> trades;
    };
    void EnsureBills();

    MarketModel& model_;
    const MarketClock& clock_;
    uint64_t seed_;
    std::mutex mutex_;
    std::vector<Bill> bills_;
};

}  // namespace wqsim
