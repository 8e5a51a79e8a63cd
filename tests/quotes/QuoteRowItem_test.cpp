// A quote row: which fields flash, for how long, and the sort values.
#include <gtest/gtest.h>

#include "platform/base/Clock.h"
#include "quotes/QuoteColumnIds.h"
#include "quotes/QuoteRowItem.h"

namespace {

class QuoteRowItemTest : public ::testing::Test {
protected:
    QuoteRowItemTest()
    {
        // The lambda reads now through this on every call, so assigning or adding to now moves the
        // row's clock; the destructor must undo it before the fixture, and now with it, goes away.
        SetTickCountSource([this] { return now; });
    }
    ~QuoteRowItemTest() override { ResetTickCountSource(); }

    // Only the last price, first bid, first ask and pre-settlement are set. The default settlement
    // of 3498 lies below the usual 3499/3500/3501 prices, so a rise there counts as above it.
    static DC_Quote Quote(float last, float bid, float ask, float settlement = 3498)
    {
        DC_Quote q;
        q.LastPrice = last;
        q.BidPrice[0] = bid;
        q.AskPrice[0] = ask;
        q.PreSettlement = settlement;
        return q;
    }
    // Takes a snapshot and keeps only the flash map from field id to colour, discarding the quote
    // copy.
    std::map<int, COLORREF> Flashes()
    {
        DC_Quote out;
        std::map<int, COLORREF> flashes;
        row.GetSnapshot(out, flashes);
        return flashes;
    }

    DWORD now = 5000;
    QG_RowItem row;
};

TEST_F(QuoteRowItemTest, FirstQuoteAndRowsWithoutSettlementNeverFlash)
{
    // A new row is unchanged; the first quote marks it changed yet flashes nothing, as there is no
    // earlier value to differ from.
    EXPECT_FALSE(row.Changed);
    row.ApplyQuote(Quote(3500, 3499, 3501));
    EXPECT_TRUE(row.Changed);
    EXPECT_TRUE(Flashes().empty());

    // A settlement of 0 leaves nothing to compare against, so even a move of every field flashes
    // nothing, while the snapshot still carries the newest last price.
    QG_RowItem noSettlement;
    noSettlement.ApplyQuote(Quote(3500, 3499, 3501, 0));
    noSettlement.ApplyQuote(Quote(3510, 3509, 3511, 0));
    DC_Quote out;
    std::map<int, COLORREF> flashes;
    noSettlement.GetSnapshot(out, flashes);
    EXPECT_TRUE(flashes.empty());
    EXPECT_EQ(out.LastPrice, 3510);
}

TEST_F(QuoteRowItemTest, ChangedFieldsFlashRedAboveTheSettlementAndGreenOtherwise)
{
    row.ApplyQuote(Quote(3500, 3499, 3501));
    row.ApplyQuote(Quote(3501, 3499, 3501));
    EXPECT_EQ(Flashes(), (std::map<int, COLORREF>{{QG_COL_LAST, RGB(175, 0, 0)}}));

    // Back to the settlement itself: not above it. Bid and ask move too.
    now += 10;
    // Last 3498 equals the settlement and bid fell to 3497 below it, both green; ask rose from
    // 3501 to 3502, above 3498, so red.
    row.ApplyQuote(Quote(3498, 3497, 3502));
    EXPECT_EQ(Flashes(), (std::map<int, COLORREF>{{QG_COL_LAST, RGB(0, 175, 0)},
                                                  {QG_COL_BID, RGB(0, 175, 0)},
                                                  {QG_COL_ASK, RGB(175, 0, 0)}}));
}

TEST_F(QuoteRowItemTest, FlashesLastOneSecondAcrossTheTickCountWrap)
{
    struct Case {
        DWORD Start;
        DWORD Age;
        bool Shown;
    };
    // 0xFFFFFF00 plus 999 wraps the DWORD round to 743, so these rows pass only if the age is
    // taken modulo 2^32; at 999 ms the flash still shows, at 1000 ms it is gone, from either
    // start.
    const Case cases[] = {
        {5000, 999, true}, {5000, 1000, false}, {0xFFFFFF00u, 999, true}, {0xFFFFFF00u, 1000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Start);
        QG_RowItem item;
        now = c.Start;
        item.ApplyQuote(Quote(3500, 3499, 3501));
        item.ApplyQuote(Quote(3501, 3499, 3501));
        now = c.Start + c.Age;
        DC_Quote out;
        std::map<int, COLORREF> flashes;
        item.GetSnapshot(out, flashes);
        EXPECT_EQ(flashes.count(QG_COL_LAST), c.Shown ? 1u : 0u);
    }
}

TEST_F(QuoteRowItemTest, ALaterChangeReplacesTheEarlierFlash)
{
    row.ApplyQuote(Quote(3500, 3499, 3501));
    row.ApplyQuote(Quote(3497, 3499, 3501));  // green
    now += 600;
    row.ApplyQuote(Quote(3505, 3499, 3501));  // red, starts again
    now += 600;
    // At this check the first flash is 1200 ms old, past its second, but the red one began only
    // 600 ms ago, so it alone is shown.
    EXPECT_EQ(Flashes(), (std::map<int, COLORREF>{{QG_COL_LAST, RGB(175, 0, 0)}}));
}

TEST_F(QuoteRowItemTest, SortValues)
{
    DC_Quote q = Quote(3510, 3509, 3511, 3500);
    q.Open = 3490;
    q.Volume = 1234;
    q.OpenInterest = 5678;
    row.ApplyQuote(q);
    // Change is 3510 minus the 3500 settlement, 10, and the ratio 10/3500; High and Name are
    // expected to read 0.
    const std::pair<int, double> table[] = {
        {QG_COL_LAST, 3510}, {QG_COL_BID, 3509},   {QG_COL_ASK, 3511},    {QG_COL_CHANGE, 10},
        {QG_COL_CHANGE_RATIO, 10.0 / 3500},      {QG_COL_OPEN, 3490},   {QG_COL_VOLUME, 1234},
        {QG_COL_OPEN_INTEREST, 5678},            {QG_COL_HIGH, 0},      {QG_COL_NAME, 0},
    };
    for (const auto& [field, value] : table)
        EXPECT_DOUBLE_EQ(row.GetValue(field), value) << field;

    QG_RowItem tiny;
    // With last 1 and a settlement of 0.00005 the ratio would be near 20000; the test expects 0
    // instead.
    tiny.ApplyQuote(Quote(1, 1, 1, 0.00005f));
    EXPECT_EQ(tiny.GetValue(QG_COL_CHANGE_RATIO), 0);
}

}  // namespace
