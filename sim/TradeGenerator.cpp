/*
 * Builds a seeded fill history. For each trading day in the plan it draws a number of round trips,
 * each an open and a close on one breed's main contract, priced from the market model's path for
 * that day. Every draw is a hash of the seed, day and trip, so the same plan always gives the same
 * fills. The fills are sorted by time and numbered from firstId; ContractText and Line format one
 * fill as a text line.
 */
#include "TradeGenerator.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "ContractCalendar.h"
#include "SeededHash.h"
#include "TradingCalendar.h"

namespace wqsim {
namespace {

const BreedInfo* FindByCode(const std::string& code) {
    for (const BreedInfo& b : BreedCatalog::Breeds()) {
        if (b.code == code) return &b;
    }
    return nullptr;
}

double FeeOf(const BreedInfo& b, double price, int volume) {
    return b.feeType == 1 ? price * b.unit * volume * b.fee : b.fee * volume;
}

}  // namespace

std::vector<TradeRecord> TradeGenerator::Generate(const TradePlan& plan) {
    std::vector<TradeRecord> out;
    for (int day = TradingCalendar::OnOrAfter(plan.firstDay); day <= plan.lastDay;
         day = TradingCalendar::NextTradingDay(day)) {
        const uint64_t dh = HashOf(plan.seed, static_cast<uint64_t>(day));
        // Multiplies roundTripsPerDay by a uniform draw in [0, 2) and rounds, so the mean is about
        // roundTripsPerDay; with 3 a day gives 0 to 6 trips.
        const int trips = static_cast<int>(plan.roundTripsPerDay * 2 * UnitOf(dh) + 0.5);
        for (int trip = 0; trip < trips && !plan.breeds.empty(); ++trip) {
            const uint64_t h = HashOf(dh, static_cast<uint64_t>(trip));
            // Separate bit ranges of one hash pick the breed, hold, open slot, side and volume; a
            // code missing from the catalog skips the trip.
            const BreedInfo* breed = FindByCode(plan.breeds[h % plan.breeds.size()]);
            if (!breed) continue;
            const int month = ContractCalendar::MainMonth(*breed, day);
            const std::shared_ptr<const DayPath> path = model_.Path(*breed, month, day);
            const int n = path->Size();
            // The hold is 600 to 7799 slots but never more than a third of the day, and the open
            // slot is drawn below n - hold - 1, so the close slot stays inside the path.
            const int hold = std::min(n / 3, 600 + static_cast<int>((h >> 20) % 7200));
            const int openSlot = static_cast<int>((h >> 8) % static_cast<uint64_t>(std::max(1, n - hold - 1)));
            const int closeSlot = openSlot + hold;
            TradeRecord t;
            t.breed = breed;
            t.yyyymm = month;
            t.tradingDay = day;
            t.buy = (h >> 40) & 1;
            // Gives 1 to 5 lots.
            t.volume = 1 + static_cast<int>((h >> 44) % 5);
            t.open = true;
            t.timeMs = path->SlotTimeMs(openSlot);
            t.price = MarketModel::Price(*breed, path->At(openSlot).price);
            t.fee = FeeOf(*breed, t.price, t.volume);
            TradeRecord c = t;
            c.open = false;
            c.buy = !t.buy;
            c.timeMs = path->SlotTimeMs(closeSlot);
            c.price = MarketModel::Price(*breed, path->At(closeSlot).price);
            c.fee = FeeOf(*breed, c.price, c.volume);
            // The price move times unit and volume, with the sign flipped for a sell open, so a
            // buy that closes higher gains.
            c.closeProfit = (c.price - t.price) * breed->unit * t.volume * (t.buy ? 1 : -1);
            out.push_back(t);
            out.push_back(c);
        }
    }
    // Fills at equal times keep their generation order.
    std::stable_sort(out.begin(), out.end(),
                     [](const TradeRecord& a, const TradeRecord& b) { return a.timeMs < b.timeMs; });
    // Ids follow time, as the service numbers fills as they happen.
    for (size_t i = 0; i < out.size(); ++i) out[i].id = plan.firstId + static_cast<int64_t>(i);
    return out;
}

std::string TradeGenerator::ContractText(const TradeRecord& t) {
    std::string code = t.breed->code;
    // Codes stay upper case for ZCE and CFFEX and become lower case for every other exchange.
    if (t.breed->exchange != "ZCE" && t.breed->exchange != "CFFEX") {
        for (char& c : code) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return code + ContractCalendar::MonthText(*t.breed, t.yyyymm);
}

std::string TradeGenerator::Line(const TradeRecord& t, bool withExchange) {
    char buf[256];
    // Fields are id, contract, trading day, time in ms, side, open or close, volume, fee, close
    // profit and price with the breed's decimals.
    std::snprintf(buf, sizeof buf, "%lld|%s|%d|%lld|%s|%s|%d|%.2f|%.2f|%.*f", static_cast<long long>(t.id),
                  ContractText(t).c_str(), t.tradingDay, static_cast<long long>(t.timeMs), t.buy ? "buy" : "sell",
                  t.open ? "open" : "close", t.volume, t.fee, t.closeProfit, t.breed->decimals, t.price);
    std::string line = buf;
    if (withExchange) line += "|" + t.breed->exchange;
    return line;
}

}  // namespace wqsim
