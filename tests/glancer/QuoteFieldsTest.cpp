/*
 * Checks the quote panel's field rules: the text of each numbered field at a given number of
 * decimals, the rounding and sign rule for the change ratio, each field's value kind and number,
 * order-imbalance texts and sums, colours against settlement, the stock table cells, and tick
 * price text. Most cases start from a fresh copy of the fixture quote, changed by a small lambda.
 */
#include "glancer/GlancerSettings.h"
#include "glancer/QuoteFields.h"
#include "tests/glancer/GlancerFixtures.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using glancertest::RebarQuote;

class QuoteFieldsTest : public ::testing::Test {
protected:
    // The colour expectations assume the default style.
    void SetUp() override { ResetGlancerStyle(); }
    const GlancerStyle& style = GetGlancerStyle();
};

// One text case: a name for the failure message, a change to apply to a fresh quote, the field id,
// the decimals and the expected text.
struct TextCase {
    const char* name;
    std::function<void(DC_Quote&)> change;
    int id;
    int decimals;
    const char* expected;
};

TEST_F(QuoteFieldsTest, FieldTexts)
{
    // Worked values: the open interest change is 1862315 - 1850240 = 12075; the volume ratio is
    // bid total 3388 over ask total 3681 = 0.92, and with no asks it shows 100; the change ratio
    // is 23/3498 = 0.66%. The average of 0 shows "0.0" as field 15 but is empty as field 17.
    const TextCase cases[] = {
        {"last price", [](DC_Quote&) {}, 7, 0, "3521"},
        {"last price with decimals", [](DC_Quote&) {}, 7, 2, "3521.00"},
        {"zero price is empty", [](DC_Quote& q) { q.Open = 0; }, 6, 0, ""},
        {"zero settlement is empty", [](DC_Quote& q) { q.PreSettlement = 0; }, 4, 0, ""},
        {"average 0 as settlement cell of the futures block", [](DC_Quote& q) { q.AveragePrice = 0; }, 15, 1, "0.0"},
        {"average of the five-level block empty at 0", [](DC_Quote& q) { q.AveragePrice = 0; }, 17, 0, ""},
        {"volume", [](DC_Quote&) {}, 12, 0, "1268450"},
        {"open interest", [](DC_Quote&) {}, 14, 0, "1862315"},
        {"current volume", [](DC_Quote&) {}, 18, 0, "36"},
        {"increment", [](DC_Quote&) {}, 43, 0, "36"},
        {"inner", [](DC_Quote&) {}, 39, 0, "601220"},
        {"outer", [](DC_Quote&) {}, 40, 0, "667230"},
        {"open interest change", [](DC_Quote&) {}, 47, 0, "12075"},
        {"best bid", [](DC_Quote&) {}, 19, 0, "3520"},
        {"bid without volume is empty", [](DC_Quote& q) { q.BidVolume[0] = 0; }, 19, 0, ""},
        {"ask level 5", [](DC_Quote&) {}, 33, 1, "3525.0"},
        {"ask level volume", [](DC_Quote&) {}, 38, 0, "1580"},
        {"change ratio", [](DC_Quote&) {}, 41, 0, "0.66%"},
        {"change ratio 0 is empty", [](DC_Quote& q) { q.ChangeRatio = 0; }, 41, 0, ""},
        {"change", [](DC_Quote&) {}, 42, 0, "23"},
        {"change 0 still shown", [](DC_Quote& q) { q.Change = 0; }, 42, 2, "0.00"},
        {"volume ratio", [](DC_Quote&) {}, 46, 0, "0.92"},
        {"volume ratio without asks", [](DC_Quote& q) { std::fill(q.AskVolume, q.AskVolume + 5, 0); }, 46, 0, "100"},
        {"imbalance texts come from the value", [](DC_Quote&) {}, 44, 0, ""},
        {"unknown id", [](DC_Quote&) {}, 48, 0, ""},
    };
    for (const TextCase& c : cases) {
        // Each case gets its own copy, so no change leaks into the next one.
        DC_Quote q = RebarQuote().Quote;
        c.change(q);
        EXPECT_STREQ(FormatField(c.id, q, c.decimals), c.expected) << c.name;
    }
}

// 幅度 follows the quote table's rule: a ratio that rounds to 0.00 is an
// unsigned "0.00%" in the text colour, whatever the sign of the change.
TEST_F(QuoteFieldsTest, ChangeRatioRoundingToZeroIsNeutral)
{
    struct {
        float ratio;   // ChangeRatio (a fraction)
        float change;
        const char* text;
        COLORREF GlancerStyle::*colour;
    } const rows[] = {
        {-0.00001f, -1, "0.00%", &GlancerStyle::TextColor},
        {-0.0000499f, -2, "0.00%", &GlancerStyle::TextColor},
        {0.00004f, 1, "0.00%", &GlancerStyle::TextColor},
        {-0.0001f, -3, "-0.01%", &GlancerStyle::DownColor},
        {0.0066f, 23, "0.66%", &GlancerStyle::UpColor},
        {-0.0812f, -2000, "-8.12%", &GlancerStyle::DownColor},
    };
    for (const auto& row : rows) {
        DC_Quote q = RebarQuote().Quote;
        q.ChangeRatio = row.ratio;
        q.Change = row.change;
        EXPECT_STREQ(FormatField(41, q, 0), row.text) << row.ratio;
        // The expected colour is read through a member pointer into the current style.
        EXPECT_EQ(FieldColour(41, q), style.*row.colour) << row.ratio;
    }
}

TEST_F(QuoteFieldsTest, ValueKindsAndNumbers)
{
    DC_Quote q = RebarQuote().Quote;
    struct {
        int id;
        int kind;
        double value;
    } cases[] = {
        {0, FK_INT, 1741588245.0}, {1, FK_NONE, 0},       {2, FK_NONE, 0},          {3, FK_DOUBLE, 3502},
        {5, FK_INT64, 1850240},    {12, FK_INT64, 1268450}, {16, FK_DOUBLE, 0},      {24, FK_INT64, 412},
        {39, FK_INT_ALT, 601220},  {43, FK_INT_ALT, 36},  {46, FK_DOUBLE, 3388.0 / 3681.0},
        {47, FK_INT_ALT, 12075},   {44, FK_TEXT, 0},      {99, FK_NONE, 0},
    };
    for (const auto& c : cases) {
        FieldValue v = GetFieldValue(c.id, q);
        EXPECT_EQ(v.Kind, c.kind) << c.id;
        EXPECT_DOUBLE_EQ(FieldValueToDouble(v), c.value) << c.id;
    }
    FieldValue digit;
    digit.Kind = FK_DIGIT;
    digit.Integer = 7;
    EXPECT_EQ(FieldValueToDouble(digit), 7);
}

TEST_F(QuoteFieldsTest, OrderImbalanceTexts)
{
    DC_Quote q{};
    q.BidVolume[0] = 300;
    q.AskVolume[0] = 100;
    // Level-one imbalance: (300 - 100) / (300 + 100) = 50.00 percent, difference 200.
    EXPECT_STREQ(GetFieldValue(44, q).Text, "50.00");
    EXPECT_STREQ(GetFieldValue(45, q).Text, "200");

    q.BidVolume[0] = 99999999;
    q.AskVolume[0] = 0;
    EXPECT_STREQ(GetFieldValue(45, q).Text, "99999999");
    q.BidVolume[0] = 100000000;
    // From nine digits on, the difference switches to exponent form with two decimals.
    EXPECT_STREQ(GetFieldValue(45, q).Text, "1.00e+08");
    q.BidVolume[0] = 0;
    q.AskVolume[0] = 250000000;
    EXPECT_STREQ(GetFieldValue(45, q).Text, "-2.50e+08");

    DC_Quote empty{};
    // An all-zero quote gives "0.00".
    EXPECT_STREQ(GetFieldValue(44, empty).Text, "0.00");
}

TEST_F(QuoteFieldsTest, ImbalanceSumsDoNotOverflow)
{
    DC_Quote q{};
    for (int i = 0; i < 5; ++i)
        q.BidVolume[i] = 2000000000;
    OrderImbalance r = ComputeOrderImbalance(q);
    // Five bids of 2e9 sum to 1e10, beyond a 32-bit int, and with no asks the percentage is 100.
    EXPECT_EQ(r.Difference, 10000000000LL);
    EXPECT_DOUBLE_EQ(r.Percentage, 100.0);
}

TEST_F(QuoteFieldsTest, FieldColours)
{
    struct {
        const char* name;
        std::function<void(DC_Quote&)> change;
        int id;
        COLORREF GlancerStyle::*expected;
    } cases[] = {
        {"open below settlement", [](DC_Quote&) {}, 6, &GlancerStyle::DownColor},
        {"high above", [](DC_Quote&) {}, 8, &GlancerStyle::UpColor},
        {"average equal", [](DC_Quote& q) { q.AveragePrice = 3498; }, 15, &GlancerStyle::TextColor},
        {"no settlement: open neutral", [](DC_Quote& q) { q.PreSettlement = 0; }, 6, &GlancerStyle::TextColor},
        {"no settlement: ladder neutral", [](DC_Quote& q) { q.PreSettlement = 0; }, 29, &GlancerStyle::TextColor},
        {"no settlement: last by change", [](DC_Quote& q) { q.PreSettlement = 0; }, 7, &GlancerStyle::UpColor},
        {"falling last", [](DC_Quote& q) { q.Change = -3; }, 7, &GlancerStyle::DownColor},
        {"flat ratio", [](DC_Quote& q) { q.Change = 0; }, 41, &GlancerStyle::TextColor},
        {"upper limit", [](DC_Quote&) {}, 10, &GlancerStyle::UpColor},
        {"outer", [](DC_Quote&) {}, 40, &GlancerStyle::UpColor},
        {"lower limit", [](DC_Quote&) {}, 11, &GlancerStyle::DownColor},
        {"inner", [](DC_Quote&) {}, 39, &GlancerStyle::DownColor},
        {"volume", [](DC_Quote&) {}, 12, &GlancerStyle::VolumeColor},
        {"interest change", [](DC_Quote&) {}, 47, &GlancerStyle::VolumeColor},
        {"imbalance negative", [](DC_Quote&) {}, 44, &GlancerStyle::DownColor},
        {"imbalance positive", [](DC_Quote& q) { q.BidVolume[0] = 5000; }, 46, &GlancerStyle::UpColor},
        {"settlement itself", [](DC_Quote&) {}, 4, &GlancerStyle::TextColor},
        {"ladder volume", [](DC_Quote&) {}, 24, &GlancerStyle::TextColor},
    };
    for (const auto& c : cases) {
        DC_Quote q = RebarQuote().Quote;
        c.change(q);
        EXPECT_EQ(FieldColour(c.id, q), style.*c.expected) << c.name;
    }
}

TEST_F(QuoteFieldsTest, StockTableCells)
{
    DC_Quote q = RebarQuote().Quote;
    // PreClose equal to the last price makes the last cell neutral, since stock cells compare
    // against PreClose.
    q.PreClose = 3521;
    StockFieldText last = FormatStockField(0, q);
    EXPECT_STREQ(last.Text, "3521.00");
    EXPECT_EQ(last.Colour, style.TextColor);
    EXPECT_EQ(FormatStockField(3, q).Colour, style.UpColor);
    EXPECT_EQ(FormatStockField(5, q).Colour, style.DownColor);

    q.Change = 0;
    StockFieldText change = FormatStockField(2, q);
    EXPECT_STREQ(change.Text, "0.00");
    EXPECT_EQ(change.Colour, style.TextColor);
    q.ChangeRatio = -0.00001f;
    // Unlike quote field 41, the stock ratio cell keeps the down colour for a ratio that rounds to
    // "0.00%".
    StockFieldText ratio = FormatStockField(4, q);
    EXPECT_STREQ(ratio.Text, "0.00%");
    EXPECT_EQ(ratio.Colour, style.DownColor);
    q.Change = -0.001f;
    // -0.001 prints as "0.00" with no sign.
    EXPECT_STREQ(FormatStockField(2, q).Text, "0.00");

    // Cells 6, 8 and 9 use fixed colours whatever the style.
    EXPECT_EQ(FormatStockField(6, q).Colour, RGB(255, 255, 0));
    EXPECT_STREQ(FormatStockField(7, q).Text, "0.92");
    // A volume ratio below 1 gets the down colour; with no asks it reads 100 in the up colour.
    EXPECT_EQ(FormatStockField(7, q).Colour, style.DownColor);
    EXPECT_EQ(FormatStockField(8, q).Colour, RGB(255, 0, 0));
    EXPECT_EQ(FormatStockField(9, q).Colour, RGB(0, 250, 0));
    std::fill(q.AskVolume, q.AskVolume + 5, 0);
    EXPECT_STREQ(FormatStockField(7, q).Text, "100");
    EXPECT_EQ(FormatStockField(7, q).Colour, style.UpColor);
    // Cell 10 is out of range and gives empty text.
    EXPECT_TRUE(FormatStockField(10, q).Text.IsEmpty());
}

TEST_F(QuoteFieldsTest, TickPrice)
{
    // The price is printed with the given decimals, with no extra zeros.
    EXPECT_STREQ(FormatTickPrice(3521, 0), "3521");
    EXPECT_STREQ(FormatTickPrice(612.34, 2), "612.34");
}

} // namespace
