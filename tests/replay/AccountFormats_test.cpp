// The account page's helpers: cutting the packed trade list, contract texts,
// table texts and the scales of the return curve, against hand-computed values.
#include "replay/AccountFormats.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/base/CTime.h"

namespace {

// Returns the pieces as std::string so they compare with plain literals. The pieces are char
// pointers taken from the buffer of the by-value copy `text`. They are turned into strings here,
// before that copy is destroyed.
std::vector<std::string> Split(std::string text, char separator)
{
    std::vector<char*> pieces;
    SplitInPlace(pieces, text.data(), text.size(), separator);
    return std::vector<std::string>(pieces.begin(), pieces.end());
}

// Seconds of local midnight on the given date. The curve-label cases use it both for their bounds
// and for the first and last times they expect.
std::int64_t Day(int y, int m, int d)
{
    return CTime(y, m, d, 0, 0, 0).GetTime();
}

} // namespace

// A piece between two adjacent separators is kept as an empty string. An empty piece after a
// trailing separator is dropped, and empty input gives no pieces at all.
TEST(SplitInPlace, PiecesEmptyMiddleAndNoEmptyLastPiece)
{
    EXPECT_EQ(Split("a,b", ','), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(Split("a,,b", ','), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(Split("a,b,", ','), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(Split("", ',').empty());
    // A record ending in "|" loses its empty eleventh field.
    EXPECT_EQ(Split("1|rb1810|20180904|1536000000000|buy|open|1|2|3|4|", '|').size(), 10u);
    // With a non-empty last field, the record keeps all eleven fields. With an empty last field it
    // has ten, which the trade-list case in AccountPage_test shows the page rejects.
    EXPECT_EQ(Split("1|rb1810|20180904|1536000000000|buy|open|1|2|3|4|x", '|').size(), 11u);
}

// The breed is the text before the first digit, upper-cased; the month is everything from that
// digit on. One- and two-letter prefixes are split. A four-letter prefix (abcd12) writes neither
// output.
TEST(SplitContractText, BreedAndMonthFromTheFirstDigit)
{
    struct Case {
        const char* text;
        const char* breed;
        const char* month;
    } cases[] = {{"IF1809", "IF", "1809"}, {"rb1810", "RB", "1810"}, {"SR809", "SR", "809"}, {"a1901", "A", "1901"},
                 {"abcd12", "keep", "keep"}};
    for (const Case& c : cases) {
        // Both outputs start as "keep", so a rejected text shows up as untouched outputs rather
        // than as empty ones.
        CString breed = "keep", month = "keep";
        SplitContractText(c.text, breed, month);
        EXPECT_EQ(breed, CString(c.breed)) << c.text;
        EXPECT_EQ(month, CString(c.month)) << c.text;
    }
}

TEST(TableTexts, NumbersLoseTrailingZerosAndTimesUseTwoDigitYears)
{
    EXPECT_EQ(FormatTableNumber(3512.0), CString("3512"));
    EXPECT_EQ(FormatTableNumber(3512.5), CString("3512.5"));
    EXPECT_EQ(FormatTableNumber(-12.125), CString("-12.125"));
    EXPECT_EQ(FormatTableNumber(0.0), CString("0"));
    // 0.0001 and -0.0002 both print "0", although -12.125 keeps three decimals. A value that
    // prints as zero also loses its minus sign.
    EXPECT_EQ(FormatTableNumber(0.0001), CString("0"));
    EXPECT_EQ(FormatTableNumber(-0.0002), CString("0")) << "no loss of nothing";
    EXPECT_EQ(FormatTradeTime(CTime(2018, 9, 5, 14, 3, 22).GetTime()), CString("18-09-05 14:03:22"));
    // The year is printed as its last two digits without padding, so 2009 gives "9" while the
    // month and day keep two digits.
    EXPECT_EQ(FormatTradeTime(CTime(2009, 1, 2, 3, 4, 5).GetTime()), CString("9-01-02 03:04:05"));
    // LocalDate returns the local calendar date as yyyymmdd, so the last second of the day still
    // belongs to the 5th.
    EXPECT_EQ(LocalDate(CTime(2018, 9, 5, 23, 59, 59).GetTime()), 20180905);
}

TEST(ParseServiceDate, DateAndTimeOrADateAlone)
{
    EXPECT_EQ(ParseServiceDate("2018-09-07 15:00:00"), CTime(2018, 9, 7, 15, 0, 0).GetTime());
    EXPECT_EQ(ParseServiceDate("2018-09-07"), CTime(2018, 9, 7, 0, 0, 0).GetTime());
    // Text that is neither a date with a time nor a date alone gives 0.
    EXPECT_EQ(ParseServiceDate("yesterday"), 0);
}

TEST(CurveScale, StepsAndBases)
{
    // A spread of 5 points: range 8, step 8; minimum -3 % gives base -8.
    CurveScale s = ComputeCurveScale(-0.03, 0.02);
    EXPECT_EQ(s.step, 8);
    EXPECT_EQ(s.base, -8);
    // 60 points: 8 x 8 = 64 is not above 68, 8 x 15 = 120 is above 75.
    s = ComputeCurveScale(0.1, 0.7);
    EXPECT_EQ(s.step, 15);
    EXPECT_EQ(s.base, 0) << "a positive minimum starts at 0";
    s = ComputeCurveScale(0, 0.05);
    EXPECT_EQ(s.base, -8) << "a minimum of exactly 0 starts one step below";
    // At -16 points the base goes down a third step to -24, although -16 is exactly two steps.
    // With -3 giving -8 and 0 giving -8, the base is the first multiple of the step strictly below
    // a minimum that is not positive.
    s = ComputeCurveScale(-0.16, 0.3);
    EXPECT_EQ(s.step, 8);
    EXPECT_EQ(s.base, -24) << "strictly below -16";
    EXPECT_EQ(ComputeCurveScale(-100, 100).step, 0) << "no step for a spread of 20000 points";
}

TEST(CurveTimeLabels, DaysMonthsAndYears)
{
    std::vector<CString> labels;
    std::int64_t last = 0;
    // 100 days: a step of 12 days (9 x 12 = 108 >= 100).
    std::int64_t first = BuildCurveTimeLabels(Day(2018, 3, 1) + 3600, Day(2018, 6, 9), labels, last);
    EXPECT_EQ(first, Day(2018, 3, 1));
    ASSERT_EQ(labels.size(), 10u);
    EXPECT_EQ(labels[0], CString("2018年 3-1"));
    // Only the first label carries the year. A later day label is month-day, twelve days on: March
    // 13.
    EXPECT_EQ(labels[1], CString("3-13"));
    // The last label time is nine steps past the first, 108 days, so it passes the 100-day end.
    EXPECT_EQ(last, Day(2018, 3, 1) + 9 * 12 * 86400);
    // Across a new year the label names the year.
    BuildCurveTimeLabels(Day(2018, 12, 20), Day(2019, 1, 20), labels, last);
    EXPECT_EQ(labels[3], CString("2019年"));  // four-day steps: Dec 20, 24, 28, Jan 1
    EXPECT_EQ(labels[4], CString("1-5"));
    // 400 days from May: two-month steps from May 1.
    first = BuildCurveTimeLabels(Day(2017, 5, 10), Day(2017, 5, 10) + 400 * 86400, labels, last);
    // With month steps the first label time is rounded down to the first of the month, May 1.
    EXPECT_EQ(first, Day(2017, 5, 1));
    EXPECT_EQ(labels[0], CString("2017年5月"));
    EXPECT_EQ(labels[1], CString("7月"));
    // Five two-month steps from May reach January, and a label on a new year names only the year.
    EXPECT_EQ(labels[4], CString("2018年"));
    EXPECT_GT(last, Day(2017, 5, 10) + 400 * 86400);
    // 2000 days: years.
    first = BuildCurveTimeLabels(Day(2012, 6, 1), Day(2012, 6, 1) + 2000 * 86400, labels, last);
    // With year steps the first label time is January 1 of the start's year. The labels run to the
    // first new year after the end, which falls in late 2017.
    EXPECT_EQ(first, Day(2012, 1, 1));
    EXPECT_EQ(labels[0], CString("2012年"));
    EXPECT_EQ(labels.back(), CString("2018年"));
}

// The result is in tenths of a point, moving in half-point steps. It is the smallest size whose
// pixel height reaches the request, at the 4 px to 3 pt ratio these cases show: 16.5 pt × 4/3 = 22
// px.
TEST(PointSizeForPixelHeight, SmallestHalfPointSizeThatReachesTheHeight)
{
    EXPECT_EQ(PointSizeForPixelHeight(22), 165);  // 16.5 pt = 22 px
    EXPECT_EQ(PointSizeForPixelHeight(10), 75);   // 7.5 pt = 10 px
    // The smallest size tried is 5 pt (50), so one pixel already gives 50.
    EXPECT_EQ(PointSizeForPixelHeight(1), 50);
    // When no size up to 49.5 pt (66 px) reaches the height, the result is 100, not the largest
    // size tried.
    EXPECT_EQ(PointSizeForPixelHeight(100), 100) << "nothing up to 49.5 pt reaches it";
}
