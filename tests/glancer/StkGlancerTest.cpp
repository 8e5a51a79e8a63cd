// The painter without a window: layout, the model fed by SetData, the tick
// rows it would draw, the ladder selection and the shared style.
#include "glancer/GlancerSettings.h"
#include "glancer/StkGlancer.h"
#include "tests/glancer/GlancerFixtures.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace glancertest;

// Rows per view is the tick list height divided by 22, with the remainder dropped: 40 gives 1, 340
// gives 15, 171 gives 7 and 149 gives 6. The quote area ends at 260 in the one-level layouts, at
// 429 for kind 0 with five levels and at 451 for kind 1 with five. A panel no taller than its
// quote area, such as 259 or kind 2 at 429, has no tick list.
TEST(StkGlancerLayout, QuoteAreaAndTickList)
{
    struct {
        int kind;
        BOOL five;
        int height;
        int quoteBottom;
        int tickHeight;
        int page;
    } cases[] = {
        {0, FALSE, 259, 259, 0, 0},     // the quote area takes all, no tick list
        {0, FALSE, 300, 260, 40, 1},
        {0, FALSE, 600, 260, 340, 15},  // the header row is not subtracted
        {0, TRUE, 600, 429, 171, 7},
        {1, TRUE, 600, 451, 149, 6},
        {1, FALSE, 600, 260, 340, 15},
        {2, TRUE, 429, 429, 0, 0},
    };
    for (const auto& c : cases) {
        CStkGlancer p(nullptr);
        p.SetMode(c.kind, c.five);
        p.Layout(0, 0, 300, c.height);
        // The quote and tick areas both start 4 pixels in from the left and meet at quoteBottom.
        EXPECT_EQ(p.QuoteRect(), CRect(4, 0, 300, c.quoteBottom)) << c.kind << "/" << c.five << "/" << c.height;
        EXPECT_EQ(p.TickRect(), CRect(4, c.quoteBottom, 300, c.height));
        EXPECT_EQ(p.RowsPerView(), c.page);
        EXPECT_EQ(p.ContentRect().left, 4);
    }
}

// SetMode only records the new mode. The areas keep the old bottom of 260 until the next Layout
// gives the five-level bottom of 429.
TEST(StkGlancerLayout, ModeChangeAppliesAtTheNextLayout)
{
    CStkGlancer p(nullptr);
    p.Layout(0, 0, 300, 600);
    p.SetMode(0, TRUE);
    EXPECT_EQ(p.QuoteRect().bottom, 260);
    p.Layout(0, 0, 300, 600);
    EXPECT_EQ(p.QuoteRect().bottom, 429);
}

// The contract argument is the same in all three calls. SetData lays out again only when the
// quote's own contract changes, here from month 2505 to 2510.
TEST(StkGlancerLayout, AnotherContractLaysOutAgain)
{
    CStkGlancer p(nullptr);
    p.Layout(0, 0, 300, 600);
    DC_Contract contract = Rebar2505();
    DC_ContractQuote quote = RebarQuote();
    p.SetData(&quote, nullptr, 0, &contract);
    p.SetMode(0, TRUE);
    p.SetData(&quote, nullptr, 0, &contract);
    EXPECT_EQ(p.QuoteRect().bottom, 260) << "the same contract keeps the areas";
    DC_ContractQuote other = RebarQuote();
    other.Contract = MakeContract(Rebar(), "2510");
    p.SetData(&other, nullptr, 0, &contract);
    EXPECT_EQ(p.QuoteRect().bottom, 429);
}

TEST(StkGlancerData, PreviousQuoteFollowsSnapshots)
{
    CStkGlancer p(nullptr);
    p.Layout(0, 0, 300, 600);
    DC_Contract contract = Rebar2505();
    DC_ContractQuote a = RebarQuote();
    DC_ContractQuote b = RebarQuote();
    b.Quote.LastPrice = 3525;
    p.SetData(&a, nullptr, 0, &contract);
    // The first snapshot of a contract has no predecessor, so PreviousQuote reads 0. The second
    // call makes the first snapshot, with last price 3521, the previous one.
    EXPECT_EQ(p.PreviousQuote().LastPrice, 0) << "first snapshot of a contract";
    p.SetData(&b, nullptr, 0, &contract);
    EXPECT_EQ(p.PreviousQuote().LastPrice, 3521);
    EXPECT_EQ(p.Snapshot().Quote.LastPrice, 3525);

    // Another month resets what came before.
    DC_ContractQuote other = RebarQuote();
    other.Contract = MakeContract(Rebar(), "2510");
    p.SetData(&other, nullptr, 0, &contract);
    EXPECT_EQ(p.PreviousQuote().LastPrice, 0);

    // So does another commodity of the same month.
    DC_ContractQuote gold = RebarQuote();
    gold.Contract = MakeContract(Gold(), "2510");
    p.SetData(&gold, nullptr, 0, &contract);
    EXPECT_EQ(p.PreviousQuote().LastPrice, 0);

    // A null quote clears both the current snapshot and the previous one.
    p.SetData(nullptr, nullptr, 0, &contract);
    EXPECT_EQ(p.Snapshot().Quote.LastPrice, 0);
    EXPECT_EQ(p.PreviousQuote().LastPrice, 0);
}

// SetData copies the rows, so a change to the caller's vector afterwards leaves the panel's ticks
// alone. The decimals come from the contract's breed, and the title gives the name and month with
// the code in brackets.
TEST(StkGlancerData, RowsAreCopiedAndDecimalsTakenFromTheBreed)
{
    CStkGlancer p(nullptr);
    std::vector<DC_TraceData> rows = RebarTicks(5);
    DC_Contract gold = MakeContract(Gold(), "2506");
    p.SetData(nullptr, rows.data(), 5, &gold);
    rows[0].LastPrice = 1;
    ASSERT_EQ(p.Ticks().size(), 5u);
    EXPECT_NE(p.Ticks()[0].LastPrice, 1);
    EXPECT_EQ(p.Decimals(), 2);
    EXPECT_STREQ(p.TitleText(), "黄金2506(au2506)");

    DC_Contract noBreed{};
    p.SetData(nullptr, rows.data(), -3, &noBreed);
    EXPECT_TRUE(p.Ticks().empty()) << "a negative count copies nothing";
    EXPECT_EQ(p.Decimals(), 2) << "a record without a breed keeps the decimals";
    EXPECT_TRUE(p.TitleText().IsEmpty());
    // Null rows with a positive count also leave the list empty, and a null contract is accepted.
    p.SetData(nullptr, nullptr, 4, nullptr);
    EXPECT_TRUE(p.Ticks().empty());
}

// Each test gets a fresh painter with the rebar 2505 contract and its quote. Show lays it out for
// a chosen number of rows and a tick order, then feeds the rows.
class TickRowsTest : public ::testing::Test {
protected:
    CStkGlancer p{nullptr};
    DC_Contract contract = Rebar2505();
    DC_ContractQuote quote = RebarQuote();

    // rowsPerView rows fit: header 20 + 22 per row, all in the tick list.
    void Show(const std::vector<DC_TraceData>& rows, int rowsPerView, int order)
    {
        p.SetTickOrder(order);
        // In the default one-level layout the quote area ends at 260, so the tick list is exactly
        // rowsPerView * 22 high: for 10 rows the panel is 480 high and the list 220.
        p.Layout(0, 0, 300, 260 + rowsPerView * 22);
        p.SetData(&quote, rows.data(), static_cast<int>(rows.size()), &contract);
    }
};

// A row is built only for a tick that has a predecessor. One tick gives no row, and two ticks give
// one row whose Index is 1.
TEST_F(TickRowsTest, OneTickDrawsNoRowTwoTicksOne)
{
    auto rows = RebarTicks(2);
    Show({rows[0]}, 10, 1);
    EXPECT_TRUE(p.BuildTickRows().empty());
    Show(rows, 10, 1);
    auto drawn = p.BuildTickRows();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].Index, 1);
}

TEST_F(TickRowsTest, OnlyTheNewestThatFit)
{
    auto rows = RebarTicks(30);
    Show(rows, 10, 1);
    auto drawn = p.BuildTickRows();
    // The 20-pixel header leaves 200 of the 220 pixels, room for 9 rows of 22. The newest 9 of the
    // 30 ticks are drawn, indices 21 to 29, and each row's interest change is taken against the
    // tick before it.
    ASSERT_EQ(drawn.size(), 9u);
    EXPECT_EQ(drawn.front().Index, 21);
    EXPECT_EQ(drawn.back().Index, 29);
    long long change = rows[21].OpenInterest - rows[20].OpenInterest;
    EXPECT_STREQ(drawn.front().InterestChange, CString(std::to_string(change).c_str()));
    // With room for 0 or 1 rows, the header leaves no space for a whole row.
    for (int page : {0, 1}) {
        Show(rows, page, 1);
        EXPECT_TRUE(p.BuildTickRows().empty()) << page;
    }
}

TEST_F(TickRowsTest, NewestOnTopShowsTheFullTime)
{
    // Three ticks in one minute: 14:30:01, :05, :09.
    std::vector<DC_TraceData> rows = {Tick(1741588201, 3520, 3519, 3521, 5, 100, 1000),
                                      Tick(1741588205, 3521, 3520, 3522, 6, 104, 1006),
                                      Tick(1741588209, 3520, 3519, 3521, 7, 104, 1013)};
    Show(rows, 10, 1);
    auto drawn = p.BuildTickRows();
    ASSERT_EQ(drawn.size(), 2u);
    // The first row sits just under the header, which takes the top 20 pixels of the tick list
    // starting at 260.
    const int top = 260 + 20;
    EXPECT_EQ(drawn[1].Rect, CRect(4, top, 300, top + 22)) << "newest right under the header";
    EXPECT_STREQ(drawn[1].Time, "14:30:09");
    EXPECT_TRUE(drawn[1].TimeFull);
    EXPECT_EQ(drawn[0].Rect.top, top + 22);
    EXPECT_STREQ(drawn[0].Time, "14:30") << "the first drawn row shows the minute";

    // With order 0 the rows keep the same chronological indices and only their rectangles swap.
    // The newest row, in the same minute as the row above it, is marked TimeShort.
    Show(rows, 10, 0);
    drawn = p.BuildTickRows();
    EXPECT_EQ(drawn[0].Rect.top, top);
    EXPECT_EQ(drawn[1].Rect.top, top + 22) << "newest at the bottom";
    EXPECT_STREQ(drawn[1].Time, ": 09");
    EXPECT_TRUE(drawn[1].TimeShort);
}

TEST_F(TickRowsTest, NewMinuteAndNegativeTime)
{
    std::vector<DC_TraceData> rows = {Tick(1741588195, 3520, 3519, 3521, 5, 100, 1000),
                                      Tick(1741588199, 3521, 3520, 3522, 6, 104, 1006),
                                      Tick(1741588201, 3520, 3519, 3521, 7, 104, 1013),
                                      Tick(-1, 3520, 3519, 3521, 7, 104, 1013),
                                      Tick(1741588209, 3520, 3519, 3521, 7, 104, 1013)};
    // Ticks are read only up to the one with a negative time. 14:29:55 has no predecessor,
    // 14:29:59 and 14:30:01 are drawn, and the 14:30:09 tick after the negative one is never
    // reached.
    Show(rows, 10, 0);
    auto drawn = p.BuildTickRows();
    ASSERT_EQ(drawn.size(), 2u) << "the list ends at the negative time";
    EXPECT_STREQ(drawn[0].Time, "14:29");
    EXPECT_STREQ(drawn[1].Time, "14:30") << "a new minute shows the minute";
}

// The price colour compares each trade with the settlement, and the mark comes from the open/close
// classifier. Row 1 falls to 3497.5 under the unchanged mid of 3498 while interest rises 2, which
// gives 空开 on side 2. Row 2's mid rises to 3499 with flat interest, which gives 多换 on side 1. Side
// 0 takes the style's volume colour, side 1 pure red and side 2 pure green.
TEST_F(TickRowsTest, PricesAndMarksColoured)
{
    // Settlement 3498: a trade at 3498 is neutral, 3497 down, 3499 up.
    std::vector<DC_TraceData> rows = {Tick(1741588201, 3498, 3497, 3499, 5, 100, 1000),
                                      Tick(1741588202, 3498, 3497, 3499, 5, 100, 1005),
                                      Tick(1741588203, 3497.5, 3497, 3499, 6, 102, 1011),
                                      Tick(1741588204, 3499, 3498, 3500, 4, 102, 1015)};
    Show(rows, 10, 0);
    const GlancerStyle& s = GetGlancerStyle();
    auto drawn = p.BuildTickRows();
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_EQ(drawn[0].PriceColour, s.TextColor);
    EXPECT_STREQ(drawn[0].Mark.Text, "双换");
    EXPECT_EQ(drawn[0].SideColour, s.VolumeColor);
    EXPECT_EQ(drawn[1].PriceColour, s.DownColor);
    EXPECT_STREQ(drawn[1].Mark.Text, "空开");
    EXPECT_EQ(drawn[1].SideColour, RGB(0, 255, 0));
    EXPECT_STREQ(drawn[1].Price, "3498") << "no decimals for rebar";
    EXPECT_EQ(drawn[2].PriceColour, s.UpColor);
    EXPECT_STREQ(drawn[2].Mark.Text, "多换");
    EXPECT_EQ(drawn[2].SideColour, RGB(255, 0, 0));

    // Switching to kind 1 without a new Layout still rebuilds the rows, now with buyer and seller
    // marks. Row 2's mid rose, so it is B.
    p.SetMode(1, FALSE);
    drawn = p.BuildTickRows();
    EXPECT_STREQ(drawn[2].Mark.Text, "B") << "the stock layout marks buyer and seller";
}

TEST(StkGlancerSelection, FiveLevelRowsStockRowsAndNone)
{
    CStkGlancer p(nullptr);
    DC_Contract contract = Rebar2505();
    DC_ContractQuote quote = RebarQuote();
    p.SetData(&quote, nullptr, 0, &contract);

    p.Layout(0, 0, 300, 600);
    // A memory DC with a compatible 300 by 600 bitmap gives Render a surface without a window.
    // Render is what sets LadderRect, so each layout is rendered before clicks are tested.
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap bmp;
    bmp.CreateCompatibleBitmap(&dc, 300, 600);
    dc.SelectObject(&bmp);
    p.Render(&dc);
    // The one-level ladder spans 66 pixels from 33, or 3 × 22, inset 4 from the left.
    EXPECT_EQ(p.LadderRect(), CRect(4, 33, 300, 99));
    p.OnLButtonDown(CPoint(100, 50));
    EXPECT_EQ(p.Selected(), -1) << "the one-level ladder has no selection";

    p.SetMode(0, TRUE);
    p.Layout(0, 0, 300, 600);
    p.Render(&dc);
    // Five levels give ten rows of 22, from 33 to 253. The value a click selects is not the row
    // number: row 4 gives 34, y 187 gives 26, and a click below the ladder gives -1.
    EXPECT_EQ(p.LadderRect(), CRect(0, 33, 300, 253));
    p.OnLButtonDown(CPoint(100, 33 + 4 * 22 + 5));
    EXPECT_EQ(p.Selected(), 34);
    p.OnLButtonDown(CPoint(100, 33 + 7 * 22));
    EXPECT_EQ(p.Selected(), 26);
    p.OnLButtonDown(CPoint(100, 400));
    EXPECT_EQ(p.Selected(), -1);

    p.SetMode(2, TRUE);
    p.OnLButtonDown(CPoint(100, 50));
    EXPECT_EQ(p.Selected(), -1) << "only kind 0 selects five-level rows";

    p.SetMode(1, TRUE);
    p.Layout(0, 0, 300, 600);
    p.Render(&dc);
    // Stock rows run from 44 in steps of 22, and a click selects the row's own index, 0 to 9.
    EXPECT_EQ(p.LadderRect(), CRect(0, 44, 300, 264));
    p.OnLButtonDown(CPoint(100, 44));
    EXPECT_EQ(p.Selected(), 0);
    p.OnLButtonDown(CPoint(100, 44 + 22));
    EXPECT_EQ(p.Selected(), 0) << "a row's bottom edge still counts for it";
    p.OnLButtonDown(CPoint(100, 44 + 22 * 9 + 3));
    EXPECT_EQ(p.Selected(), 9);
    p.SetMode(1, TRUE);
    EXPECT_EQ(p.Selected(), -1) << "a mode change clears the selection";
}

// Constructing any CStkGlancer writes the defaults back into the shared style, overwriting the
// colours and font members they name.
TEST(StkGlancerStyle, ConstructionResetsTheSharedStyle)
{
    // The style is shared by every panel of the process: the tests after this
    // one (the review pictures) see it as it was, not the italic title kept below.
    const GlancerStyle saved = GetGlancerStyle();
    // Restore copies the saved style back when the test's scope ends, even after a failed
    // expectation. saved is declared first, so it outlives the reference.
    struct Restore {
        const GlancerStyle& style;
        ~Restore() { GetGlancerStyle() = style; }
    } restore{saved};
    CStkGlancer first(nullptr);
    GlancerStyle custom = GetGlancerStyle();
    custom.TextColor = RGB(1, 2, 3);
    custom.DataFont.lfHeight = -40;
    custom.TitleFont.lfHeight = 40;
    custom.TitleFont.lfItalic = 1;
    std::strcpy(custom.TitleFont.lfFaceName, "Arial");
    GetGlancerStyle() = custom;

    CStkGlancer second(nullptr);
    const GlancerStyle& s = GetGlancerStyle();
    EXPECT_EQ(s.TextColor, RGB(232, 232, 232));
    EXPECT_EQ(s.UpColor, RGB(255, 50, 50));
    EXPECT_EQ(s.FiveLevelVolumeColor, RGB(192, 192, 0));
    EXPECT_EQ(s.SpareColors[5], RGB(192, 192, 192));
    EXPECT_NE(s.DataFont.lfHeight, -40);
    EXPECT_EQ(s.TitleFont.lfHeight, 23);
    EXPECT_EQ(s.TitleFont.lfWeight, 400);
    EXPECT_STREQ(s.TitleFont.lfFaceName, "Microsoft YaHei");
    EXPECT_EQ(s.TitleFont.lfItalic, 1) << "members the defaults do not name stay";
}

// AddButton keeps the caption and the tip and turns a null one into an empty string. It leaves the
// button's rectangle empty.
TEST(StkGlancerButtons, KeptButNeverShown)
{
    CStkGlancer p(nullptr);
    p.AddButton(1, 7, "按钮", nullptr);
    p.AddButton(2, 8, nullptr, "提示");
    ASSERT_EQ(p.Buttons().size(), 2u);
    EXPECT_STREQ(p.Buttons()[0].Caption, "按钮");
    EXPECT_TRUE(p.Buttons()[0].Tip.IsEmpty());
    EXPECT_TRUE(p.Buttons()[1].Caption.IsEmpty());
    EXPECT_TRUE(p.Buttons()[1].Rect.IsRectEmpty());
    p.ClearButtons();
    EXPECT_TRUE(p.Buttons().empty());
}

// Stock captions 0 to 9 run from the fifth ask down to the fifth bid, and the summary fields
// follow. The futures list has 16 entries.
TEST(StkGlancerCaptions, StockAndFuturesLists)
{
    CStkGlancer p(nullptr);
    ASSERT_EQ(p.StockCaptions().size(), 26u);
    EXPECT_STREQ(p.StockCaptions()[0], "卖(5)");
    EXPECT_STREQ(p.StockCaptions()[9], "买(5)");
    EXPECT_STREQ(p.StockCaptions()[10], "委比");
    EXPECT_STREQ(p.StockCaptions()[11], "委差");
    EXPECT_STREQ(p.StockCaptions()[13], "结算");
    EXPECT_STREQ(p.StockCaptions()[23], "量比");
    EXPECT_STREQ(p.StockCaptions()[25], "内盘");
    ASSERT_EQ(p.FuturesCaptions().size(), 16u);
    EXPECT_STREQ(p.FuturesCaptions()[13], "仓差");
}

} // namespace
