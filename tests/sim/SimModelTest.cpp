// The generated market: reproducible from the seed, inside the price limits, in
// whole price steps, only inside sessions, and consistent across every view of
// a day (minute file, tick file, day file, the next day's previous close).
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "BreedCatalog.h"
#include "ContractCalendar.h"
#include "CstTime.h"
#include "HistoryObjects.h"
#include "MarketModel.h"
#include "QuoteLine.h"
#include "SimTestClient.h"
#include "TradingCalendar.h"

using namespace wqsim;
using simtest::Lines;
using simtest::Split;

namespace {

const BreedInfo& Breed(const char* exchange, const char* code) { return *BreedCatalog::Find(exchange, code); }

// The parse result is ignored, so an unparsable text becomes 0.
int64_t Cst(const char* text) {
    int64_t t = 0;
    ParseCst(text, &t);
    return t;
}

}  // namespace

TEST(SimMarketModel, SameSeedSamePathOtherSeedOtherPath) {
    // Models with the same seed must agree on price and volume at every sampled slot, while seed 8
    // must differ in price at least once.
    MarketModel a(7), b(7), c(8);
    const BreedInfo& rb = Breed("SHFE", "RB");
    auto pa = a.Path(rb, 201901, 20180831);
    auto pb = b.Path(rb, 201901, 20180831);
    auto pc = c.Path(rb, 201901, 20180831);
    ASSERT_EQ(pa->Size(), pb->Size());
    bool differs = false;
    // Samples every 97th slot across the day rather than each one.
    for (int k = 0; k < pa->Size(); k += 97) {
        EXPECT_EQ(pa->At(k).price, pb->At(k).price);
        EXPECT_EQ(pa->At(k).volume, pb->At(k).volume);
        differs = differs || pa->At(k).price != pc->At(k).price;
    }
    EXPECT_TRUE(differs);
}

TEST(SimMarketModel, DayPathsStayInsideLimitsAndEndOnTheClose) {
    MarketModel model(3);
    const std::pair<const char*, const char*> breeds[] = {
        {"SHFE", "CU"}, {"SHFE", "AU"}, {"ZCE", "SR"}, {"CFFEX", "IF"}, {"CFFEX", "TS"}, {"DCE", "BB"}};
    for (const auto& [exchange, code] : breeds) {
        const BreedInfo& b = Breed(exchange, code);
        // The main month gives each breed a contract that is listed on 20180903.
        const int month = ContractCalendar::MainMonth(b, 20180903);
        auto path = model.Path(b, month, 20180903);
        const DayLevels& lv = path->Levels();
        // The limits must bracket the previous settlement strictly. The first slot carries the
        // open with nonzero tick volume, and the last slot carries the close.
        EXPECT_LT(lv.lower, lv.preSettlement) << code;
        EXPECT_GT(lv.upper, lv.preSettlement) << code;
        EXPECT_EQ(path->At(0).price, lv.open) << code;
        EXPECT_EQ(path->At(path->Size() - 1).price, lv.close) << code;
        EXPECT_GT(path->TickVolume(0), 0) << code;
        // From slot 1 on, prices stay within the limits, each slot's high and low bracket its
        // price, and volume never falls from one slot to the next.
        for (int k = 1; k < path->Size(); ++k) {
            const Slot& s = path->At(k);
            ASSERT_GE(s.price, lv.lower) << code;
            ASSERT_LE(s.price, lv.upper) << code;
            ASSERT_GE(s.volume, path->At(k - 1).volume) << code;
            ASSERT_LE(s.low, s.price);
            ASSERT_GE(s.high, s.price);
        }
        // History joins the next day: its previous close is this day's last price.
        const int next = TradingCalendar::NextTradingDay(20180903);
        EXPECT_EQ(model.Levels(b, month, next).preClose, lv.close) << code;
        // The day bar of the same day must also close on the path's last price.
        EXPECT_EQ(model.DayBar(b, month, 20180903).close, lv.close) << code;
    }
}

TEST(SimMarketModel, SlotsLieInsideSessionsOnly) {
    MarketModel model(1);
    const BreedInfo& cu = Breed("SHFE", "CU");
    // Monday's CU path begins with Friday's 21:00 night open, given in milliseconds.
    auto path = model.Path(cu, 201810, 20180903);
    EXPECT_EQ(path->SlotTimeMs(0), Cst("2018-08-31 21:00:00") * 1000);
    // The break from 10:15 to 10:30 has no slot: the last one before it stays current.
    const int beforeBreak = path->LastSlotAtOrBefore(Cst("2018-09-03 10:14:59") * 1000 + 999);
    EXPECT_EQ(path->LastSlotAtOrBefore(Cst("2018-09-03 10:20:00") * 1000), beforeBreak);
    EXPECT_EQ(path->SlotTimeMs(beforeBreak + 1), Cst("2018-09-03 10:30:00") * 1000);
    // A time before the first session has no slot and gives -1; a time long after the close gets
    // the last slot.
    EXPECT_EQ(path->LastSlotAtOrBefore(Cst("2018-08-31 20:59:59") * 1000), -1);
    EXPECT_EQ(path->LastSlotAtOrBefore(Cst("2018-09-03 16:00:00") * 1000), path->Size() - 1);
}

TEST(SimQuoteLine, FortyFieldsAroundTheLastTrade) {
    MarketModel model(5);
    const BreedInfo& sr = Breed("ZCE", "SR");
    auto path = model.Path(sr, 201901, 20180903);
    const LineTag tag{"ZCE", "SRY", "01"};
    // Checks the first, second, a middle and the last slot.
    for (int k : {0, 1, 500, path->Size() - 1}) {
        // Split on '|', a line has 40 fields: 0 is the trading day and 1 to 3 the tag. Fields 4
        // and 5 give the slot time as seconds plus milliseconds, 10 the last price, 15 the slot's
        // volume, and 20 and 30 the bid and ask.
        const std::vector<std::string> f = Split(QuoteLine::Format(*path, k, tag, '|'), '|');
        ASSERT_EQ(f.size(), 40u);
        EXPECT_EQ(f[0], "20180903");
        EXPECT_EQ(f[1] + "|" + f[2] + "|" + f[3], "ZCE|SRY|01");
        EXPECT_EQ(std::stoll(f[4]) * 1000 + std::stoi(f[5]), path->SlotTimeMs(k));
        EXPECT_EQ(std::stoi(f[15]), path->At(k).volume);
        const double last = std::stod(f[10]), bid = std::stod(f[20]), ask = std::stod(f[30]);
        EXPECT_LT(bid, ask);
        EXPECT_GE(last, bid);
        EXPECT_LE(last, ask);
        EXPECT_GT(std::stod(f[13]), std::stod(f[14]));
    }
}

class SimHistoryObjects : public ::testing::Test {
protected:
    // Uses seed 11 and a clock at Monday 10:00. history_ takes model_ and clock_, so both must
    // stay declared before it, because members are initialised in declaration order.
    SimHistoryObjects() : model_(11), clock_(Cst("2018-09-03 10:00:00")), history_(model_, clock_) {}

    // Reads a history object's text, failing the test when the object is absent.
    std::string Text(const std::string& name) {
        std::string text;
        EXPECT_TRUE(history_.GetText(name, &text)) << name;
        return text;
    }

    MarketModel model_;
    MarketClock clock_;
    HistoryObjects history_;
};

TEST_F(SimHistoryObjects, MinuteFileAggregatesTheTickFileOfTheSameDay) {
    struct Minute {
        double open = 0, high = 0, low = 0, close = 0;
        long long volume = 0;
    };
    std::map<long long, Minute> fromTicks;
    // Rebuilds Friday's minute bars for CU 09 from that day's tick file.
    for (const std::string& line : Lines(Text("dig/SHFE/CU/09/20180831.tick"))) {
        const std::vector<std::string> f = Split(line, ',');
        ASSERT_EQ(f.size(), 40u);
        // Field 19 holds the lots traded in the tick; ticks without lots are skipped so they shape
        // no bar.
        const int lots = std::stoi(f[19]);
        if (lots <= 0) continue;
        const double price = std::stod(f[10]);
        // Keys each trade by the start second of its minute, e.g. second 125 goes to 120.
        Minute& m = fromTicks[std::stoll(f[4]) / 60 * 60];
        // The first trade of a minute, seen while its volume is still 0, sets open, high and low.
        if (m.volume == 0) m.open = m.high = m.low = price;
        m.high = std::max(m.high, price);
        m.low = std::min(m.low, price);
        m.close = price;
        m.volume += lots;
    }
    int compared = 0;
    double lastClose = 0;
    // Only Friday's bars from the August minute file are compared with the rebuilt ones.
    for (const std::string& line : Lines(Text("dig/SHFE/CU/201808/SHFE_CU_09.1m"))) {
        const std::vector<std::string> f = Split(line, ',');
        ASSERT_EQ(f.size(), 8u);
        if (f[0] != "20180831") continue;
        // at() throws for a bar that has no traded minute in the ticks, which fails the test.
        const Minute& m = fromTicks.at(std::stoll(f[1]));
        EXPECT_DOUBLE_EQ(std::stod(f[2]), m.open);
        EXPECT_DOUBLE_EQ(std::stod(f[3]), m.high);
        EXPECT_DOUBLE_EQ(std::stod(f[4]), m.low);
        EXPECT_DOUBLE_EQ(std::stod(f[5]), m.close);
        EXPECT_EQ(std::stoll(f[6]), m.volume);
        lastClose = std::stod(f[5]);
        ++compared;
    }
    // Equal counts mean no traded minute is missing from the minute file.
    EXPECT_EQ(compared, static_cast<int>(fromTicks.size()));

    // The day file ends on the same close, and today starts from it.
    const std::vector<std::string> lastDay = Split(Lines(Text("dig/SHFE/CU/SHFE_CU_09.day")).back(), ',');
    ASSERT_EQ(lastDay.size(), 7u);
    EXPECT_EQ(lastDay[0], "20180831");
    EXPECT_DOUBLE_EQ(std::stod(lastDay[4]), lastClose);
    const BreedInfo& cu = Breed("SHFE", "CU");
    // Price converts Monday's preClose level into a price, which must equal Friday's last minute
    // close.
    EXPECT_DOUBLE_EQ(MarketModel::Price(cu, model_.Levels(cu, 201809, 20180903).preClose), lastClose);
}

TEST_F(SimHistoryObjects, DayFileReachesBackToTheFirstHistoryDay) {
    // A replay of a day long past finds its daily history as its minutes.
    const std::vector<std::string> lines = Lines(Text("dig/SHFE/CU/SHFE_CU_09.day"));
    ASSERT_GT(lines.size(), 600u);
    EXPECT_EQ(Split(lines.front(), ',')[0], "20160104");
    std::string previous;
    for (const std::string& line : lines) {
        const std::vector<std::string> f = Split(line, ',');
        ASSERT_EQ(f.size(), 7u) << line;
        const double open = std::stod(f[1]), high = std::stod(f[2]), low = std::stod(f[3]), close = std::stod(f[4]);
        // Each daily bar's high and low bracket its open and close, and its volume is positive.
        EXPECT_GE(high, std::max(open, close)) << line;
        EXPECT_LE(low, std::min(open, close)) << line;
        EXPECT_GT(std::stoll(f[5]), 0) << line;
        // Fixed-width yyyymmdd strings sort as dates, and the empty start sorts below the first
        // one.
        EXPECT_LT(previous, f[0]) << line;
        previous = f[0];
    }
}

TEST_F(SimHistoryObjects, OnlyEndedDaysAndKnownSeriesExist) {
    std::string text;
    const char* missing[] = {
        "dig/SHFE/CU/09/20180903.tick",           // today: from the quote server
        "dig/SHFE/CU/09/20180901.tick",           // a Saturday
        "dig/SHFE/CU/201809/SHFE_CU_09.1m",       // no ended day in September yet
        "dig/SHFE/CU/201810/SHFE_CU_09.1m",       // the future
        "dig/ZCE/SR/201808/ZCE_SR_01.1m",         // SR history is split by year class
        "dig/ZCE/SRX/201808/ZCE_SRX_01.1m",       // 2019 is an odd year
        "dig/XX/CU/201808/XX_CU_09.1m",
        "dig/SHFE/CU/201808/SHFE_CU_09.5m",
        "dig/Contract/2018/20180901.main",        // no main list on a Saturday
        "dig/Contract/2018/20180904.main",        // nor in the future
    };
    for (const char* name : missing) EXPECT_FALSE(history_.GetText(name, &text)) << name;
    // SRY carries the 2019 contracts, so its August minutes exist. MI works as a month in tick
    // names, and Friday has a main list.
    EXPECT_TRUE(history_.GetText("dig/ZCE/SRY/201808/ZCE_SRY_01.1m", &text));
    EXPECT_TRUE(history_.GetText("dig/SHFE/CU/MI/20180831.tick", &text));
    EXPECT_TRUE(history_.GetText("dig/Contract/2018/20180831.main", &text));
}

TEST_F(SimHistoryObjects, MainContractListNamesSeriesAndMonth) {
    // MI.config is a JSON object with one entry per breed, keyed by exchange and series. "mi"
    // holds the main month's two digits and "value" holds a positive integer.
    const Json::Value root = simtest::ParseJson(Text("dig/MI.config"));
    ASSERT_TRUE(root.isObject());
    EXPECT_EQ(root.size(), BreedCatalog::Breeds().size());
    EXPECT_EQ(root["ZCE_SRY"]["mi"].asString(), "01");
    EXPECT_EQ(root["SHFE_RB"]["mi"].asString(), "01");
    EXPECT_EQ(root["CFFEX_IF"]["mi"].asString(), "09");
    EXPECT_TRUE(root["SHFE_CU"]["value"].isInt());
    EXPECT_GT(root["SHFE_CU"]["value"].asInt(), 0);
}
