#include "marketdata/QuoteLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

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
        std::string text = c.text;
        std::vector<QuoteLineRec> lines;
        int n = SplitQuoteLines(text.data(), lines);
        std::vector<int> counts;
        for (int i = 0; i < n; ++i)
            counts.push_back(lines[i].Count);
        EXPECT_EQ(counts, c.counts) << c.name;
    }
}

TEST(QuoteLineTest, SplitCutsInPlaceAndGrowsPastThreeThousandLines)
{
    std::string text;
    for (int i = 0; i < 3100; ++i)
        text += Fields(40) + "\n";
    std::vector<QuoteLineRec> lines;
    ASSERT_EQ(SplitQuoteLines(text.data(), lines), 3100);
    EXPECT_EQ(lines.size(), 6000u);
    EXPECT_STREQ(lines[3099].Fields[0], "0");
    EXPECT_STREQ(lines[3099].Fields[39], "39");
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

}  // namespace
