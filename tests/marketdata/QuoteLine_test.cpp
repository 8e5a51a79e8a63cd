/*
 * Checks the quote-line reader. SplitQuoteLines cuts a whole text in place into records of field
 * pointers, and CQuoteLineCutter hands out the same records a few at a time. ReadQuoteFields then
 * turns a record's field texts into a DC_Quote. The cutting tests compare field counts and field
 * offsets against one split of the same text, so both cutters must write the same NULs at the same
 * places. The reading tests go through ReadOne and check numbers against strtod rounded to float,
 * including halfway cases.
 */
#include "marketdata/QuoteLine.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

namespace {

// Joins the numbers 0 to count-1 with separator, e.g. Fields(3) gives "0|1|2"; a count of 0 gives
// an empty string.
std::string Fields(int count, char separator = '|')
{
    std::string line;
    for (int i = 0; i < count; ++i) {
        if (i)
            line += separator;
        line += std::to_string(i);
    }
    return line;
}

TEST(QuoteLineTest, SplitCountsFieldsPerLine)
{
    struct Case {
        const char* name;
        std::string text;
        std::vector<int> counts;
    } cases[] = {
        {"empty text", "", {}},
        {"one line with line feed", Fields(40) + "\n", {40}},
        {"last line without line feed", Fields(40) + "\n" + Fields(3), {40, 3}},
        {"line without separator", "hello\n" + Fields(40), {0, 40}},
        {"blank line", "\n" + Fields(2) + "\n", {0, 2}},
        {"commas when the first line has one", Fields(40, ',') + "\n" + Fields(40, ','), {40, 40}},
        {"more than 40 fields", Fields(41) + "\n" + Fields(55), {41, 55}},
    };
    for (const Case& c : cases) {
        // A copy per case: the split writes NULs into the buffer it is given and its records point
        // into it, so the copy must outlive lines.
        std::string text = c.text;
        std::vector<QuoteLineRec> lines;
        int n = SplitQuoteLines(text.data(), lines);
        std::vector<int> counts;
        // Only the first n records are lines; the vector can hold more records than the split
        // returned, as the growth test shows.
        for (int i = 0; i < n; ++i)
            counts.push_back(lines[i].Count);
        EXPECT_EQ(counts, c.counts) << c.name;
    }
}

// Cutting a few lines at a time gives the lines of cutting all at once: the
// same fields at the same places, whatever the group size.
TEST(QuoteLineTest, CuttingInGroupsGivesTheLinesOfOneSplit)
{
    std::string quote = "20181203|SHFE|cu|01|1543798800|500|2990.0|2995.0|120000|3000.0|3001.5|3010.0|2990.0|3300.0|"
                        "2700.0|17|120005|0|0|0|3000.0|2999.0|2998.0|2997.0|2996.0|7|3|4|5|6|3001.0|3002.0|3003.0|"
                        "3004.0|3005.0|9|3|4|5|6";
    // The texts mix blank lines, lines shorter and longer than 40 fields, commas, lines of bare
    // separators and a last line without a line feed.
    std::string texts[] = {
        "",
        quote,
        quote + "\n" + quote + "\n" + quote + "\n",
        quote + "\n\n" + Fields(3) + "\n" + quote + "\n" + Fields(55) + "\n" + quote,
        Fields(40, ',') + "\n" + Fields(41, ',') + "\n" + Fields(40, ','),
        "a|b\nc\n|\n\n||||||||||||||||||||||||||||||||||||||||||||||||\nx",
    };
    for (const std::string& original : texts) {
        std::string whole = original;
        std::vector<QuoteLineRec> expected;
        int count = SplitQuoteLines(whole.data(), expected);
        // A group of 1 makes one call per line, while a group of 32 takes most of these texts in a
        // single call.
        for (int group : {1, 2, 3, 32}) {
            std::string text = original;
            CQuoteLineCutter cutter(text.data());
            std::vector<QuoteLineRec> lines(group);
            int cut = 0;
            // Next fills at most group records and returns how many it filled; a return of 0 ends
            // the loop.
            while (int n = cutter.Next(lines.data(), group)) {
                for (int i = 0; i < n; ++i, ++cut) {
                    ASSERT_LT(cut, count) << original << " in groups of " << group;
                    EXPECT_EQ(lines[i].Count, expected[cut].Count) << "line " << cut << " in groups of " << group;
                    for (int f = 0; f < kQuoteFieldCount; ++f) {
                        const char* at = lines[i].Fields[f];
                        const char* want = expected[cut].Fields[f];
                        // Fields are compared as offsets from each buffer's start, since the two
                        // copies sit at different addresses; a null field on both sides compares
                        // as -1.
                        EXPECT_EQ(at ? at - text.data() : -1, want ? want - whole.data() : -1)
                            << "line " << cut << " field " << f << " in groups of " << group;
                    }
                }
            }
            EXPECT_EQ(cut, count) << original << " in groups of " << group;
            EXPECT_TRUE(cutter.Done());
            EXPECT_EQ(text, whole) << "the same bytes become NULs";
        }
    }
}

TEST(QuoteLineTest, SplitCutsInPlaceAndGrowsPastThreeThousandLines)
{
    std::string text;
    for (int i = 0; i < 3100; ++i)
        text += Fields(40) + "\n";
    std::vector<QuoteLineRec> lines;
    // For 3100 lines the split leaves the record vector at 6000 entries.
    ASSERT_EQ(SplitQuoteLines(text.data(), lines), 3100);
    EXPECT_EQ(lines.size(), 6000u);
    EXPECT_STREQ(lines[3099].Fields[0], "0");
    EXPECT_STREQ(lines[3099].Fields[39], "39");
    // Fields[39] points at "39", so +2 is the byte after it, which is the last byte of text and
    // was the final line feed.
    EXPECT_EQ(lines[3099].Fields[39] + 2, text.data() + text.size() - 1) << "the line feed became a NUL";
}

TEST(QuoteLineTest, ReadKeepsEmptyFieldsAndRefusesNonNumbers)
{
    DC_Quote quote;
    quote.LastPrice = 3500;
    quote.Volume = 77;
    quote.High = 3600;
    std::vector<std::string> texts(40);
    texts[0] = "20180903";
    texts[4] = "1535938200";
    texts[10] = "3512.5";
    texts[11] = "inf";
    texts[15] = "";  // kept
    texts[16] = "abc";
    texts[20] = " 3512";
    texts[35] = "+12";
    // The pointers lead into texts, so texts must live until the read; field 15 is an empty
    // string, and Volume keeps its preset 77.
    char* fields[40];
    for (int i = 0; i < 40; ++i)
        fields[i] = texts[i].data();
    ReadQuoteFields(fields, quote);
    EXPECT_EQ(quote.TradingDay, 20180903);
    EXPECT_EQ(quote.UpdateTime, 1535938200);
    EXPECT_FLOAT_EQ(quote.LastPrice, 3512.5f);
    EXPECT_EQ(quote.High, 0.0f) << "an infinite price from the wire reads as 0";
    EXPECT_EQ(quote.Volume, 77);
    EXPECT_EQ(quote.OpenInterest, 0);
    EXPECT_FLOAT_EQ(quote.BidPrice[0], 3512.0f);
    EXPECT_EQ(quote.AskVolume[0], 12);
}

// Reads one text in the field of a quote whose fields are all non-zero, so
// that a field read as 0 and a field kept apart.
DC_Quote ReadOne(int index, const std::string& text)
{
    DC_Quote quote;
    quote.UpdateTime = 111;
    quote.Volume = 222;
    quote.LastPrice = 333;
    std::string copy = text;
    // Zero-initialised, so every field but index is null, and an absent field leaves the preset
    // values as they were.
    char* fields[kQuoteFieldCount] = {};
    fields[index] = copy.data();
    ReadQuoteFields(fields, quote);
    return quote;
}

// Field indexes as used in ReadKeepsEmptyFieldsAndRefusesNonNumbers: 10 is LastPrice, 15 Volume, 4
// UpdateTime.
constexpr int kLastPriceField = 10;
constexpr int kVolumeField = 15;
constexpr int kUpdateTimeField = 4;

TEST(QuoteLineTest, PricesReadAsBeforeWhateverTheirForm)
{
    // Three hundred nines, far beyond the largest float.
    const std::string tooLarge(300, '9');
    struct Case {
        std::string text;
        float value;
    } cases[] = {
        {"3512.5", 3512.5f},
        {"0", 0.0f},
        {"007.50", 7.5f},
        {"-12.25", -12.25f},
        {"+7.5", 7.5f},
        {".5", 0.5f},
        {"5.", 5.0f},
        {" 3512", 3512.0f},
        {"3512 ", 3512.0f},
        {"3512\r", 3512.0f},
        {"123456789012345", 123456789012345.0f},
        {"1234567890.123456", 1234567890.123456f},  // 16 digits: the general reader
        {"1e3", 1000.0f},
        {"2.5E-1", 0.25f},
        {"12abc", 12.0f},
        {"1.2.3", 1.2f},
        {"abc", 0.0f},
        {"-", 0.0f},
        {".", 0.0f},
        {"inf", 0.0f},
        {"nan", 0.0f},
        {"1e40", 0.0f},
        {tooLarge, 0.0f},  // beyond a float
    };
    // EXPECT_EQ rather than a tolerance: each text must give exactly that float. The reader takes
    // the longest numeric prefix and gives 0 for no digits, infinity, NaN and overflow.
    for (const Case& c : cases)
        EXPECT_EQ(ReadOne(kLastPriceField, c.text).LastPrice, c.value) << "\"" << c.text << "\"";
}

TEST(QuoteLineTest, IntegersReadLikeAtoiWithinRange)
{
    const std::string overlong(300, '1');
    struct Case {
        std::string text;
        int value;
    } cases[] = {
        {"120000", 120000},
        {"0", 0},
        {"0007", 7},
        {"-5", -5},
        {"+12", 12},
        {" 7", 7},
        {"12abc", 12},
        {"12.9", 12},
        {"abc", 0},
        {"-", 0},
        {"2147483647", 2147483647},
        {"2147483648", 0},
        {"-2147483648", std::numeric_limits<int>::min()},
        {"-2147483649", 0},
        {"99999999999999999999", 0},  // 20 digits
        {overlong, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadOne(kVolumeField, c.text).Volume, c.value) << "\"" << c.text << "\"";

    // UpdateTime follows the same rule over the full 64-bit range: one past either end gives 0.
    EXPECT_EQ(ReadOne(kUpdateTimeField, "9223372036854775807").UpdateTime, std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(ReadOne(kUpdateTimeField, "-9223372036854775808").UpdateTime, std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(ReadOne(kUpdateTimeField, "9223372036854775808").UpdateTime, 0);
    EXPECT_EQ(ReadOne(kUpdateTimeField, "1535938200").UpdateTime, 1535938200);
}

TEST(QuoteLineTest, EmptyAndAbsentFieldsKeepTheRecord)
{
    // An empty LastPrice text keeps the preset 333, and the other fields keep theirs.
    DC_Quote quote = ReadOne(kLastPriceField, "");
    EXPECT_EQ(quote.LastPrice, 333.0f);
    EXPECT_EQ(quote.Volume, 222);
    EXPECT_EQ(quote.UpdateTime, 111);
    EXPECT_EQ(ReadOne(kVolumeField, "").Volume, 222);
}

// Plain decimals take a shortcut; a leading blank sends the same text the
// general way. Both must give the correctly rounded price for every text.
TEST(QuoteLineTest, PlainDecimalsReadExactlyAsTheGeneralWay)
{
    unsigned seed = 2024;
    // A fixed linear congruential sequence from seed 2024, so every run draws the same texts; the
    // unsigned arithmetic wraps modulo 2^32.
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    char text[40];
    for (int i = 0; i < 20000; ++i) {
        unsigned whole = next() % 100000000u;
        int decimals = static_cast<int>(next() % 7);
        unsigned fraction = next() % 1000000u;
        // %0*u pads the fraction with zeros to at least decimals digits, e.g. whole 12, decimals 3
        // and fraction 7 give "12.007"; a longer fraction keeps all its digits.
        if (decimals == 0)
            std::snprintf(text, sizeof(text), "%u", whole);
        else
            std::snprintf(text, sizeof(text), "%u.%0*u", whole, decimals, fraction % 1000000u);
        // The reference is the double from strtod, rounded once to float.
        float expected = static_cast<float>(std::strtod(text, nullptr));
        ASSERT_EQ(ReadOne(kLastPriceField, text).LastPrice, expected) << text;
        ASSERT_EQ(ReadOne(kLastPriceField, std::string(" ") + text).LastPrice, expected) << text;
        // A leading minus must only flip the sign of the result.
        ASSERT_EQ(ReadOne(kLastPriceField, std::string("-") + text).LastPrice, -expected) << text;
    }
}

// Prices that lie exactly or very nearly halfway between two floats: the
// rounding of the double quotient decides them, so a reader that rounds a
// slightly wrong quotient picks the wrong neighbour.
TEST(QuoteLineTest, HalfwayPricesRoundLikeTheGeneralWay)
{
    const char* const texts[] = {"8388608.5",  "8388609.50",  "16777217.0", "16777219.000", "33554434.0",
                                 "4194304.25", "4194304.75",  "2097152.125", "1048576.0625", "0.30000001",
                                 "16777217.1", "16777216.9", "8388608.49", "8388608.51",   "12345.678",
                                 // the quotient multiplied out lands on the other side of halfway
                                 "0.5838563144207", "0.5839783847332", "0.5849549472332"};
    for (const char* text : texts) {
        float expected = static_cast<float>(std::strtod(text, nullptr));
        EXPECT_EQ(ReadOne(kLastPriceField, text).LastPrice, expected) << text;
    }
    // Every halfway point of a range of floats, written with 1 to 3 decimals.
    for (std::uint32_t base = 1u << 23; base < (1u << 23) + 2000; ++base) {
        for (int decimals = 1; decimals <= 3; ++decimals) {
            char text[40];
            // The precision takes decimals-1 zeros from "00": decimals 1 gives "8388608.5" and 3
            // gives "8388608.500", the same value written three ways.
            std::snprintf(text, sizeof(text), "%u.5%.*s", base, decimals - 1, "00");
            float expected = static_cast<float>(std::strtod(text, nullptr));
            ASSERT_EQ(ReadOne(kLastPriceField, text).LastPrice, expected) << text;
        }
    }
}

}  // namespace
