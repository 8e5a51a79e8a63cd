/*
 * Builds the bill market from a seed: twelve bills whose trades TradeGenerator produces over a few
 * trading days before the clock's current day. The bills are created lazily by the first List or
 * BillText call and kept for the object's lifetime, both calls holding mutex_. List sums each
 * bill's net profit, BillText serialises one bill as GBK-encoded JSON for the replay, and RankList
 * computes twenty ranking rows from the seed alone, without the bills or the lock.
 */
#include "BillMarket.h"

#include "CstTime.h"
#include "JsonText.h"
#include "SeededHash.h"
#include "TextCodec.h"
#include "TradingCalendar.h"

namespace wqsim {
namespace {

constexpr int kBillCount = 12;

const char* const kTraders[] = {"青松投资", "量化小王", "稳健老李", "趋势猎手", "短线快刀", "价值守望",
                                "北方套利", "海风交易", "长线持有", "波段之王", "静水流深", "晨曦资本"};

struct Style {
    const char* name;
    std::vector<std::string> breeds;
};

const std::vector<Style>& Styles() {
    static const std::vector<Style> styles = {
        {"黑色系日内", {"RB", "I", "HC"}}, {"有色金属波段", {"CU", "AL", "ZN"}}, {"农产品轮动", {"M", "Y", "P"}},
        {"化工短线", {"TA", "MA", "PP"}},   {"贵金属趋势", {"AU", "AG"}},         {"股指日内", {"IF", "IH", "IC"}},
    };
    return styles;
}

}  // namespace

BillMarket::BillMarket(MarketModel& model, const MarketClock& clock, uint64_t seed)
    : model_(model), clock_(clock), seed_(seed) {}

void BillMarket::EnsureBills() {
    if (!bills_.empty()) return;
    // Starts from the trading day before the first trading day on or after today, so a bill never
    // ends on the current day.
    const int last = TradingCalendar::PrevTradingDay(TradingCalendar::OnOrAfter(YmdOf(clock_.Now())));
    TradeGenerator generator(model_);
    for (int i = 1; i <= kBillCount; ++i) {
        // One hash per bill feeds several choices through different bit ranges: the style, the
        // step back, the span and the issue number.
        const uint64_t h = HashOf(seed_, 0xB111, static_cast<uint64_t>(i));
        const Style& style = Styles()[h % Styles().size()];
        TradePlan plan;
        plan.seed = h;
        plan.lastDay = last;
        // Steps back 1 to 40 further trading days; for example (h >> 16) % 40 == 4 gives five
        // steps before the starting day.
        for (uint64_t back = 1 + (h >> 16) % 40; back > 0; --back) plan.lastDay = TradingCalendar::PrevTradingDay(plan.lastDay);
        plan.firstDay = plan.lastDay;
        // firstDay lies 1 to 4 trading days before lastDay.
        for (uint64_t span = 1 + (h >> 24) % 4; span > 0; --span) plan.firstDay = TradingCalendar::PrevTradingDay(plan.firstDay);
        plan.breeds = style.breeds;
        plan.roundTripsPerDay = 2.0;
        // Bill i numbers its trades from 900000000 + i*1000, e.g. 900003000 for bill 3, so ranges
        // stay apart while each bill has fewer than 1000 trades.
        plan.firstId = 900000000LL + i * 1000LL;
        Bill bill;
        bill.id = i;
        // With i running from 1 to 12, each trader name is used exactly once.
        bill.trader = kTraders[(i - 1) % 12];
        bill.name = std::string(style.name) + "·" + bill.trader + " 第" + std::to_string(1 + (h >> 32) % 30) + "期";
        bill.trades = generator.Generate(plan);
        bills_.push_back(bill);
    }
}

Json::Value BillMarket::List() {
    std::lock_guard<std::mutex> lock(mutex_);
    EnsureBills();
    Json::Value list(Json::arrayValue);
    for (const Bill& b : bills_) {
        double profit = 0;
        // Profit is net of fees, summed over closed profit of each trade.
        for (const TradeRecord& t : b.trades) profit += t.closeProfit - t.fee;
        Json::Value e;
        e["id"] = b.id;
        e["name"] = b.name;
        e["trader"] = b.trader;
        e["trades"] = static_cast<int>(b.trades.size());
        e["profit"] = profit;
        // The date is the first ten characters of the last trade's time; a bill with no trades
        // gets an empty date.
        e["date"] = b.trades.empty() ? "" : FormatCst(b.trades.back().timeMs / 1000).substr(0, 10);
        list.append(e);
    }
    return list;
}

bool BillMarket::BillText(int billId, std::string* gbkJson) {
    std::lock_guard<std::mutex> lock(mutex_);
    EnsureBills();
    for (const Bill& b : bills_) {
        if (b.id != billId) continue;
        Json::Value root;
        root["bill"]["name"] = b.name;
        root["bill"]["id"] = b.id;
        root["tradeDetailList"] = Json::Value(Json::arrayValue);
        for (const TradeRecord& t : b.trades) root["tradeDetailList"].append(TradeGenerator::Line(t, false));
        *gbkJson = TextCodec::Utf8ToGbk(JsonText::Write(root));
        return true;
    }
    return false;
}

// Reads only seed_ and the constant tables, so it needs no lock and does not build the bills.
Json::Value BillMarket::RankList() const {
    Json::Value list(Json::arrayValue);
    for (int i = 0; i < 20; ++i) {
        const uint64_t h = HashOf(seed_, 0x4A4B, static_cast<uint64_t>(i));
        Json::Value e;
        e["rank"] = i + 1;
        // Ranks 13 to 20 reuse the first eight trader names with a suffix, so names stay distinct.
        e["name"] = std::string(kTraders[i % 12]) + (i >= 12 ? "二号" : "");
        // The base falls with rank, 1.2 at rank 1 and about 0.157 at rank 20, plus a small hashed
        // offset.
        e["ljsyl"] = 1.2 / (1 + i * 0.35) + 0.02 * UnitOf(h);
        // Days range from 60 to 459.
        e["days"] = 60 + static_cast<int>(h % 400);
        // The win rate draws from Mix64(h) rather than h, so it does not move in step with the
        // return offset above.
        e["winrate"] = 0.45 + 0.3 * UnitOf(Mix64(h));
        list.append(e);
    }
    return list;
}

}  // namespace wqsim
