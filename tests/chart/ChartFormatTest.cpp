/*
 * Checks the chart's text helpers against tables of inputs and expected strings. It covers prices
 * with decimals or 32nds, numbers shortened into units of ten thousand (万) and hundred million
 * (亿), axis labels, thousands separators, date-to-time conversion, the locate offset read from an
 * ini file, and trade tip text. Every table case prints its input when it fails.
 */
#include "chart/ChartFormat.h"
#include "chart/TradePointSeries.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// A `denominator` of 32 writes the fraction in 32nds: 100.5 becomes 100+16/32, and 0.25 becomes
// 8/32 with no whole part. Denominators of 1 and 0 print `decimals` places.
struct PriceCase {
    double value;
    int decimals;
    int denominator;
    bool abbreviate;
    const char* expected;
};

TEST(ChartFormat, FormatPrice)
{
    // Abbreviated values divide by 10^4 or 10^8: 12345678 is 1234.5678 万, shown as 1234.6万, and
    // 3e9 is 30 亿, shown with two decimals. The 3e9+0.5 case checks that a whole part above 2^31
    // keeps all its digits.
    const PriceCase cases[] = {
        {12.5, 2, 1, false, "12.50"},  {100.5, 0, 32, false, "100+16/32"}, {0.25, 0, 32, false, "8/32"},
        {12.5, 2, 0, false, "12.50"},  {3520, 0, 1, true, "3520"},         {12345678, 0, 1, true, "1234.6万"},
        {12345678, 0, 1, false, "12345678"}, {3e9, 0, 1, true, "30.00亿"}, {4.8e9, 0, 1, true, "48.00亿"},
        {3e9 + 0.5, 0, 32, false, "3000000000+16/32"},
    };
    for (const PriceCase& c : cases)
        EXPECT_EQ(std::string(FormatPrice(c.value, c.decimals, c.denominator, c.abbreviate)), c.expected)
            << c.value << " / " << c.denominator;
}

TEST(ChartFormat, AbbreviateNumber)
{
    struct Case {
        const char* text;
        int mode;
        const char* expected;
    } cases[] = {
        {"123456789", 0, "1.23亿"}, {"1234567", 0, "123.46万"}, {"12345678", 0, "1234.6万"},
        {"123456", 0, "123456"},    {"123456", 1, "12.35万"},   {"123456789.5", 0, "123456789.5"},
        {"-1234567", 0, "-123.46万"}, {"100000000", 0, "10000.0万"},
        // Beyond 2^31: volumes of busy contracts over many bars.
        {"3000000000", 0, "30.00亿"}, {"4800000000", 0, "48.00亿"}, {"-3000000000", 0, "-30.00亿"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::string(AbbreviateNumber(c.text, c.mode)), c.expected) << c.text << " mode " << c.mode;
}

TEST(ChartFormat, AxisValueAndThousands)
{
    EXPECT_EQ(std::string(FormatAxisValue(0)), "0");
    EXPECT_EQ(std::string(FormatAxisValue(2.5)), "2.5");
    EXPECT_EQ(std::string(FormatAxisValue(12345)), "12345");
    // 2500000 is shortened but 12345 is not, and trailing zeros are dropped (100.0 gives "100").
    EXPECT_EQ(std::string(FormatAxisValue(2500000)), "250.00万");
    EXPECT_EQ(std::string(FormatAxisValue(100.0)), "100");
    EXPECT_EQ(std::string(FormatAxisValue(-45.25)), "-45.25");
    // Rounds to two decimals and groups the digits in threes; values with no fraction print no
    // decimals.
    EXPECT_EQ(std::string(FormatThousands(-1234567.891)), "-1,234,567.89");
    EXPECT_EQ(std::string(FormatThousands(1200)), "1,200");
    EXPECT_EQ(std::string(FormatThousands(0.5)), "0.5");
    EXPECT_EQ(std::string(FormatThousands(0)), "0");
}

TEST(ChartFormat, DateToTimeIsLocalEightOClock)
{
    // A yyyymmdd date becomes 08:00 local time that day. Dates before 1900 and month 13 give -1,
    // and 0 gives midnight in 2000.
    std::int64_t t = DateToTime(20180820);
    std::time_t tt = static_cast<std::time_t>(t);
    std::tm tm{};
    localtime_r(&tt, &tm);
    EXPECT_EQ(tm.tm_year + 1900, 2018);
    EXPECT_EQ(tm.tm_mon + 1, 8);
    EXPECT_EQ(tm.tm_mday, 20);
    EXPECT_EQ(tm.tm_hour, 8);
    EXPECT_EQ(DateToTime(18991231), -1);
    EXPECT_EQ(DateToTime(20181301), -1);
    tt = static_cast<std::time_t>(DateToTime(0));
    localtime_r(&tt, &tm);
    EXPECT_EQ(tm.tm_year + 1900, 2000);
    EXPECT_EQ(tm.tm_hour, 0);
    EXPECT_EQ(std::string(GetWeekdayName(2)), "一");
}

TEST(ChartFormat, LocateOffsetOutsideItsRangeReadsAsFive)
{
    // The pid in the folder name keeps parallel test processes apart. WQ_PROGRAM_DIR is pointed at
    // the folder so that ReadLocateOffset looks in its user/environment.ini.
    auto dir = std::filesystem::temp_directory_path() / ("chart_offset_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "user");
    setenv("WQ_PROGRAM_DIR", dir.c_str(), 1);
    struct Case {
        const char* text;
        int expected;
    } cases[] = {{nullptr, 5}, {"8", 8}, {"0", 0}, {"100", 100}, {"-1", 5}, {"101", 5}, {"150", 5}};
    for (const Case& c : cases) {
        std::filesystem::remove(dir / "user" / "environment.ini");
        if (c.text)
            std::ofstream(dir / "user" / "environment.ini") << "[TimeSet]\nOffset=" << c.text << "\n";
        EXPECT_EQ(ReadLocateOffset(), c.expected) << (c.text ? c.text : "missing");
    }
    unsetenv("WQ_PROGRAM_DIR");
    std::filesystem::remove_all(dir);
}

TEST(ChartFormat, TradeTipText)
{
    TradePoint p;
    std::strcpy(p.Contract, "cu1809");
    p.Type = 2;
    p.Price = 50123.5;
    p.Quantity = 3;
    // The tip is one label line followed by field lines, each ending in '#'. Type 7 gives an empty
    // tip.
    EXPECT_EQ(std::string(CTradePointSeries::GetTradeTip(p, 1)), "卖出开仓#合约: cu1809#委托价: 50123.5#委托量: 3#");
    p.Type = 7;
    EXPECT_TRUE(CTradePointSeries::GetTradeTip(p, 1).IsEmpty());
}

} // namespace
