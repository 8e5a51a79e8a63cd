// What the charts of a contract hear when reloads of its series fail: only a
// series whose own bars lack the day is told that the day is missing; one
// whose bars hold the day (a daily candle taken from the snapshot, or a day
// that a reload brought) is told nothing when a reload asked with another
// series' fails.
#include "marketdata/Tickvault.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "include/DC_Period.h"
#include "marketdata/LocalTime.h"
#include "tests/common/TestProgramDir.h"
#include "tests/marketdata/SeriesNotices.h"
#include "tests/marketdata/SessionFixtures.h"

namespace {

constexpr int kYesterday = 20261211;
constexpr int kToday = 20261214;

class ChartListener : public SeriesNoticeListener {
public:
    void OnTraces(const DC_ContractQuote*) override {}
    std::vector<int> FlagsOf(const std::string& name)
    {
        std::lock_guard<std::mutex> guard(lock);
        std::vector<int> flags;
        for (const auto& [flag, series] : notices)
            if (series == name)
                flags.push_back(flag);
        return flags;
    }
};

DC_KData Bar(std::int64_t time, int volume, int day)
{
    DC_KData b;
    b.Time = time;
    b.Open = b.High = b.Low = b.Close = 70000;
    b.Volume = volume;
    b.TradingDay = day;
    return b;
}

class TickvaultRefill : public ::testing::Test {
protected:
    void SetUp() override
    {
        breed = NightAcrossMidnight();
        std::strcpy(exchange.Code, "SHFE");
        breed.Exchange = &exchange;
        contract.Breed = &breed;
        std::strcpy(contract.Month, "2701");
        contract.KeyTag = 1;
        key = GetContractKey(contract);
        centre.CreateStoreMap();
    }
    void TearDown() override { centre.Shutdown(); }

    std::string Name(int type) const { return key + " " + CBarSeries::MakeKey(type, 1, 1); }
    // A chart asks for the period's bars, and the history answers.
    void Open(int type, std::vector<DC_KData> bars, bool dayToFollow)
    {
        DC_BarRequest io;
        ASSERT_EQ(centre.RequestBars(&chart, &contract, type, 1, &io, 100), DC_ACCEPTED);
        DC_HistoryResult result = Result(type);
        result.Bars = std::move(bars);
        result.Newest = true;
        result.NoMore = true;  // fewer bars than asked for: all there are
        result.DayToFollow = dayToFollow;
        centre.DeliverHistory(result);
        if (dayToFollow)
            centre.ReportDayMissing(key, type, 1, 1);  // as the history task does then
        ASSERT_EQ(centre.RequestBars(nullptr, &contract, type, 1, &io, 100), DC_OK);
    }
    DC_HistoryResult Result(int type) const
    {
        DC_HistoryResult result;
        result.Key = key;
        result.BaseType = type;
        result.BaseCount = 1;
        result.KeyTag = 1;
        return result;
    }
    DC_HistoryResult Failed(int type) const
    {
        DC_HistoryResult result = Result(type);
        result.Error = true;
        return result;
    }
    // The trading days of the series' bars.
    std::vector<int> DaysHeld(int type)
    {
        DC_BarRequest io;
        EXPECT_EQ(centre.RequestBars(nullptr, &contract, type, 1, &io, 100), DC_OK);
        std::vector<int> days;
        for (const DC_KData& b : io.Bars)
            if (days.empty() || days.back() != b.TradingDay)
                days.push_back(b.TradingDay);
        return days;
    }
    int Told(int type, int flag)
    {
        const std::vector<int> flags = chart.FlagsOf(Name(type));
        return static_cast<int>(std::count(flags.begin(), flags.end(), flag));
    }

    TestProgramDir dir;
    DC_Exchange exchange;
    DC_Breed breed;
    DC_Contract contract{};
    std::string key;
    ChartListener chart;
    CTickvault centre;
};

}  // namespace

// The daily candle of today came with the daily chart's history; the minute
// chart's history came without the day. Both reloads fail.
TEST_F(TickvaultRefill, AFailedReloadTellsOnlyTheSeriesWhoseBarsLackTheDay)
{
    ASSERT_NO_FATAL_FAILURE(Open(PERIOD_DAY, {Bar(localtime64::DateAt(kYesterday, 0), 500, kYesterday),
                                              Bar(localtime64::DateAt(kToday, 0), 300, kToday)},
                                 false));
    ASSERT_NO_FATAL_FAILURE(Open(PERIOD_MINUTE, {Bar(At(2026, 12, 11, 14, 59), 100, kYesterday)}, true));
    ASSERT_EQ(DaysHeld(PERIOD_DAY), (std::vector<int>{kYesterday, kToday}));
    ASSERT_EQ(DaysHeld(PERIOD_MINUTE), (std::vector<int>{kYesterday}));
    const int minuteTold = Told(PERIOD_MINUTE, DC_BARS_DAY_MISSING);

    centre.RefillHistory(Failed(PERIOD_MINUTE));
    centre.RefillHistory(Failed(PERIOD_DAY));
    EXPECT_EQ(Told(PERIOD_MINUTE, DC_BARS_DAY_MISSING), minuteTold + 1);
    EXPECT_EQ(Told(PERIOD_DAY, DC_BARS_DAY_MISSING), 0) << "the daily chart holds today's candle";
}

// The minute chart's day came with a reload; a later reload of the contract
// (asked because another series' failed) fails: the chart keeps the day it
// holds, and is not told that it is missing.
TEST_F(TickvaultRefill, AFailedReloadAfterTheDayCameTellsNothing)
{
    const DC_KData yesterday = Bar(At(2026, 12, 11, 14, 59), 100, kYesterday);
    ASSERT_NO_FATAL_FAILURE(Open(PERIOD_MINUTE, {yesterday}, true));
    DC_HistoryResult reload = Result(PERIOD_MINUTE);
    reload.Bars = {yesterday, Bar(At(2026, 12, 14, 9, 0), 40, kToday), Bar(At(2026, 12, 14, 9, 1), 25, kToday)};
    reload.Covered.TradingDay = kToday;
    reload.Covered.UpdateTime = At(2026, 12, 14, 9, 1, 30);
    reload.Covered.Volume = 65;
    centre.RefillHistory(reload);
    ASSERT_EQ(DaysHeld(PERIOD_MINUTE), (std::vector<int>{kYesterday, kToday}));
    const int told = Told(PERIOD_MINUTE, DC_BARS_DAY_MISSING);

    centre.RefillHistory(Failed(PERIOD_MINUTE));
    EXPECT_EQ(DaysHeld(PERIOD_MINUTE), (std::vector<int>{kYesterday, kToday}));
    EXPECT_EQ(Told(PERIOD_MINUTE, DC_BARS_DAY_MISSING), told) << "the chart holds the day that came";
}
