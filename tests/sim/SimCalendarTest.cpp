// Trading days, session intervals, listed months, series codes and main
// contracts of the generated market.
#include <gtest/gtest.h>

#include "BreedCatalog.h"
#include "ContractCalendar.h"
#include "CstTime.h"
#include "TradingCalendar.h"

using namespace wqsim;

namespace {

// Looks up a breed in the catalog; a missing pair is reported with both codes as a non-fatal
// failure.
const BreedInfo& Breed(const char* exchange, const char* code) {
    const BreedInfo* b = BreedCatalog::Find(exchange, code);
    EXPECT_NE(b, nullptr) << exchange << " " << code;
    return *b;
}

// Parses a CST text to Unix seconds; a rejected text fails the test and yields 0.
int64_t Cst(const char* text) {
    int64_t t = 0;
    EXPECT_TRUE(ParseCst(text, &t)) << text;
    return t;
}

}  // namespace

TEST(SimCstTime, ConvertsWithoutTheProcessTimeZone) {
    // 1535940000 is 02:00:00 UTC on that day, so the parse applies a fixed eight-hour offset. The
    // calls after it read the instant back as text, as a yyyymmdd date and as a weekday, with
    // Monday as 1.
    EXPECT_EQ(Cst("2018-09-03 10:00:00"), 1535940000);
    EXPECT_EQ(FormatCst(1535940000), "2018-09-03 10:00:00");
    EXPECT_EQ(YmdOf(1535940000), 20180903);
    EXPECT_EQ(WeekdayOfYmd(20180903), 1);
    // Date arithmetic carries over: one day after 20180228 is March 1, since 2018 has no leap day,
    // and three months after 201811 cross into 201902.
    EXPECT_EQ(YmdAddDays(20180228, 1), 20180301);
    EXPECT_EQ(YmdAddMonths(201811, 3), 201902);
    int64_t t = 0;
    ASSERT_TRUE(ParseHttpDate(FormatHttpDate(1535940000), &t));
    EXPECT_EQ(t, 1535940000);
    EXPECT_FALSE(ParseCst("2018-13-03 10:00:00", &t));
}

TEST(SimTradingCalendar, TradingDayOfTimes) {
    const BreedInfo& cu = Breed("SHFE", "CU");
    const BreedInfo& wr = Breed("SHFE", "WR");
    struct Case {
        const BreedInfo* breed;
        const char* time;
        int day;
    } cases[] = {
        {&cu, "2018-08-31 21:30:00", 20180903},  // Friday night belongs to Monday
        {&cu, "2018-09-01 00:30:00", 20180903},  // so does the early Saturday part
        {&cu, "2018-09-03 10:20:00", 20180903},  // inside the morning break
        {&cu, "2018-09-03 15:30:00", 20180904},  // after the close: the coming day
        {&cu, "2018-09-04 00:59:59", 20180904},
        {&wr, "2018-08-31 21:30:00", 20180903},
        {&wr, "2018-09-02 12:00:00", 20180903},
    };
    // For CU, trading from 21:00 on and past midnight counts toward the next trading day, so
    // Tuesday 00:59:59 still belongs to 20180904. WR's Sunday noon lies outside any session and
    // still maps to Monday.
    for (const Case& c : cases) EXPECT_EQ(TradingCalendar::CurrentTradingDay(*c.breed, Cst(c.time)), c.day) << c.time;
}

TEST(SimTradingCalendar, SessionIntervalsWithNightAndBreak) {
    // CU's Monday 20180903 has four intervals: Friday's night session from 21:00 to 01:00
    // Saturday, a morning split by the 10:15 to 10:30 break, and an afternoon up to 15:00.
    const std::vector<Interval> cu = TradingCalendar::Intervals(Breed("SHFE", "CU"), 20180903);
    ASSERT_EQ(cu.size(), 4u);
    EXPECT_EQ(cu[0].start, Cst("2018-08-31 21:00:00"));
    EXPECT_EQ(cu[0].end, Cst("2018-09-01 01:00:00"));
    EXPECT_EQ(cu[1].end, Cst("2018-09-03 10:15:00"));
    EXPECT_EQ(cu[2].start, Cst("2018-09-03 10:30:00"));
    EXPECT_EQ(cu[3].end, Cst("2018-09-03 15:00:00"));

    // AU's night session for 20180904 runs until 02:30 on that same calendar day.
    const std::vector<Interval> au = TradingCalendar::Intervals(Breed("SHFE", "AU"), 20180904);
    EXPECT_EQ(au[0].end, Cst("2018-09-04 02:30:00"));
    // IF has just two intervals, starting at 09:30 and 13:00; T's second interval ends at 15:15.
    const std::vector<Interval> index = TradingCalendar::Intervals(Breed("CFFEX", "IF"), 20180903);
    ASSERT_EQ(index.size(), 2u);
    EXPECT_EQ(index[0].start, Cst("2018-09-03 09:30:00"));
    EXPECT_EQ(index[1].start, Cst("2018-09-03 13:00:00"));
    EXPECT_EQ(TradingCalendar::Intervals(Breed("CFFEX", "T"), 20180903)[1].end, Cst("2018-09-03 15:15:00"));
}

TEST(SimContractCalendar, ListedMonthsAndMainContracts) {
    struct Case {
        const char* exchange;
        const char* code;
        std::vector<int> listed;
        int main;
    } cases[] = {
        {"SHFE", "RB", {201809, 201810, 201811, 201812, 201901, 201902, 201903, 201904, 201905, 201906, 201907, 201908}, 201901},
        {"ZCE", "SR", {201809, 201811, 201901, 201903, 201905, 201907}, 201901},
        {"SHFE", "AU", {201809, 201810, 201811, 201812, 201902, 201904, 201906, 201908}, 201812},
        {"CFFEX", "IF", {201809, 201810, 201812, 201903}, 201809},
        {"CFFEX", "T", {201809, 201812, 201903}, 201812},
    };
    for (const Case& c : cases) {
        const BreedInfo& b = Breed(c.exchange, c.code);
        // On 20180903 RB lists twelve consecutive months and SR only odd ones. AU lists four
        // consecutive months, then even ones. IF lists the next two months plus 201812 and 201903,
        // and T lists three months a quarter apart.
        EXPECT_EQ(ContractCalendar::ListedMonths(b, 20180903), c.listed) << c.code;
        EXPECT_EQ(ContractCalendar::MainMonth(b, 20180903), c.main) << c.code;
    }
    // After the delivery month's last trading day the month rolls a year on.
    EXPECT_EQ(ContractCalendar::ListedMonths(Breed("SHFE", "RB"), 20180917).back(), 201909);
}

TEST(SimContractCalendar, MonthTextsSeriesCodesAndResolution) {
    const BreedInfo& sr = Breed("ZCE", "SR");
    const BreedInfo& sc = Breed("INE", "SC");
    const BreedInfo& cu = Breed("SHFE", "CU");
    // ZCE month text keeps only the year's last digit, so 201901 becomes "901", while SHFE keeps
    // four digits.
    EXPECT_EQ(ContractCalendar::MonthText(sr, 201901), "901");
    EXPECT_EQ(ContractCalendar::MonthText(cu, 201901), "1901");
    // SR and SC split contracts into two series by delivery year: 2018 maps to X and 2019 to Y. CU
    // has a single series named by its code.
    EXPECT_EQ(ContractCalendar::SeriesCodeOf(sr, 201809), "SRX");
    EXPECT_EQ(ContractCalendar::SeriesCodeOf(sr, 201901), "SRY");
    EXPECT_EQ(ContractCalendar::SeriesCodeOf(sc, 201809), "SCX");
    EXPECT_EQ(ContractCalendar::SeriesCodeOf(sc, 201901), "SCY");
    EXPECT_EQ(ContractCalendar::SeriesCodeOf(cu, 201901), "CU");

    // Resolve maps a series and a two-digit month, or "MI", to yyyymm, and gives 0 when nothing
    // matches. SRX with 01 gives 0 and CU's MI gives 201810. CU's 09 moves from 201809 to 201909
    // by 20180917, and 13 matches no month.
    EXPECT_EQ(ContractCalendar::Resolve(sr, "SRY", "01", 20180903), 201901);
    EXPECT_EQ(ContractCalendar::Resolve(sr, "SRX", "01", 20180903), 0);
    EXPECT_EQ(ContractCalendar::Resolve(cu, "CU", "MI", 20180903), 201810);
    EXPECT_EQ(ContractCalendar::Resolve(cu, "CU", "09", 20180903), 201809);
    EXPECT_EQ(ContractCalendar::Resolve(cu, "CU", "09", 20180917), 201909);
    EXPECT_EQ(ContractCalendar::Resolve(cu, "CU", "13", 20180903), 0);
}

TEST(SimBreedCatalog, FiveExchangesAndTheirCommodities) {
    // Each breed needs a positive unit and tick, at least one listed month on 20180903, and an
    // exchange code found in the exchange list.
    EXPECT_EQ(BreedCatalog::Exchanges().size(), 5u);
    EXPECT_GE(BreedCatalog::Breeds().size(), 40u);
    for (const BreedInfo& b : BreedCatalog::Breeds()) {
        EXPECT_GT(b.unit, 0) << b.code;
        EXPECT_GT(b.tick, 0) << b.code;
        EXPECT_FALSE(ContractCalendar::ListedMonths(b, 20180903).empty()) << b.code;
        bool known = false;
        for (const ExchangeInfo& e : BreedCatalog::Exchanges()) known = known || e.code == b.exchange;
        EXPECT_TRUE(known) << b.code;
    }
}
