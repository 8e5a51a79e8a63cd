// The quote table repaints only the cells a quote or an ended flash changed:
// after any sequence of quotes, flashes and timer ticks what the window shows
// must be, pixel for pixel, what a full paint of the same data shows: with
// the scrollbar thumbs over the changed cells, with columns narrower than a
// flash's inset, scrolled by rows, and with values that return to earlier
// ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/Screenshot.h"
#include "platform/ui/TextDrawCheck.h"
#include "quotes/GridStyle.h"
#include "quotes/QuoteGridCtrl.h"
#include "tests/quotes/QuoteWindowFixture.h"

namespace {

struct RepaintCase {
    const char* Name;
    double RowsHigh;  // the table's height in rows, the header included
    bool ScrollColumns;
    int Selected;
    int WheelSteps = 0;  // wheel notches down: the table scrolled by rows
    std::vector<std::pair<int, int>> Widths = {};  // column position and width given to it
    std::vector<unsigned> Seeds = {29};
    // A quote column that starts where the horizontal thumb ends, its last
    // row over the thumb: the thumb's soft right outline lies in its cells.
    bool CellsAlongTheThumbs = false;
};

void PrintTo(const RepaintCase& c, std::ostream* out)
{
    *out << c.Name;
}

class QuoteGridRepaintFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetTickCountSource([this] { return now; });
        market.serverTime = 1736476200;
        UserBlockStore::Instance().SetContracts({}, USER_BLOCK_NAME);
        ASSERT_TRUE(host.CreateTop(900, 400));
        host.ShowWindow(SW_SHOW);
    }
    void TearDown() override
    {
        table.DestroyWindow();
        host.DestroyWindow();
        ResetTickCountSource();
    }

    // The table over the market's contracts, one row each in their order,
    // every price near its settlement.
    void Make(double rowsHigh, int extraPixels = 0)
    {
        const int rowHeight = GetGridStyle().RowHeight;
        ASSERT_TRUE(table.Create(nullptr, "QGrid", WS_CHILD | WS_VISIBLE,
                                 CRect(0, 0, 900, static_cast<int>(rowsHigh * rowHeight) + extraPixels), &host,
                                 101));
        table.Columns = DefaultGridColumns();
        contracts = market.contracts;
        for (std::size_t i = 0; i < contracts.size(); ++i)
            market.Hold(contracts[i].Code, MakeQuote(settlements[i] + 10, settlements[i]));
        table.LoadRows(contracts, false);
    }

    // Scrolls the columns so that the first quote column that can start
    // where the horizontal thumb ends does (the thumb is as wide as the
    // visible part of the scrolling columns is of all of them); the column
    // before it may grow a pixel for that.
    bool PutAQuoteColumnAtTheThumbsEnd()
    {
        const int fixedWidth = table.Columns[0].Width + table.Columns[1].Width;
        for (const std::size_t quoteColumn : {2u, 4u, 5u, 8u, 9u}) {
            for (int grow = 0; grow < 2; ++grow) {
                int total = 0, before = 0;
                for (std::size_t p = 2; p < table.Columns.size(); ++p) {
                    total += table.Columns[p].Width;
                    before += p < quoteColumn ? table.Columns[p].Width : 0;
                }
                const int visible = 900 - fixedWidth;
                const int thumb = static_cast<int>(static_cast<double>(visible) * visible / total);
                // The column's left edge fixedWidth - HScroll + before meets
                // the thumb's right edge HScroll + thumb.
                const int twice = fixedWidth + before - thumb;
                if (twice >= 0 && twice % 2 == 0) {
                    table.HScroll = twice / 2;
                    return true;
                }
                if (twice >= 0 && quoteColumn > 2)
                    table.Columns[quoteColumn - 1].Width += 1;
            }
        }
        return false;
    }

    // A quote near the settlement, now and then at a limit or without trades.
    DC_Quote RandomQuote(std::mt19937& random, float settlement)
    {
        std::uniform_real_distribution<float> move(-0.07f, 0.07f);
        DC_Quote q = MakeQuote(std::round(settlement * (1 + move(random))), settlement,
                               static_cast<int>(random() % 100000), static_cast<int>(random() % 500000));
        switch (random() % 8) {
        case 0:
            q.LastPrice = q.UpperLimit;
            break;
        case 1:
            q.BidPrice[0] = q.LowerLimit;
            break;
        case 2:
            q.LastPrice = 0;
            break;
        default:
            break;
        }
        return q;
    }

    bool RowsInViewDrawn()
    {
        CRect client;
        table.GetClientRect(&client);
        // A row is painted when its top is inside the table.
        const int inView = client.Height() / GetGridStyle().RowHeight;
        for (int i = table.TopRow; i < table.RowCount() && i < table.TopRow + inView; ++i)
            if (table.Rows[static_cast<size_t>(i)]->Changed)
                return false;
        return true;
    }

    // What the window shows against a full paint of the same data: an empty
    // text when they are the same pixels, else where they differ (both
    // pictures are kept for review).
    std::string DifferenceFromFullPaint(const std::string& name)
    {
        const UiImage shown = GrabWindow(table.m_hWnd);
        table.Invalidate();
        const UiImage full = GrabWindow(table.m_hWnd);
        if (shown.pixels.size() != full.pixels.size())
            return "the pictures differ in size";
        int differ = 0;
        CRect around;
        for (int y = 0; y < full.height; ++y)
            for (int x = 0; x < full.width; ++x)
                if (shown.At(x, y) != full.At(x, y)) {
                    ++differ;
                    around |= CRect(x, y, x + 1, y + 1);
                }
        if (differ == 0)
            return {};
        std::filesystem::create_directories(WQ_SCREENS_DIR);
        const std::string stem = std::string(WQ_SCREENS_DIR) + "/quote-grid-repaint-" + name;
        SaveImagePng(shown, (stem + "-shown.png").c_str());
        SaveImagePng(full, (stem + "-full.png").c_str());
        std::ostringstream out;
        out << differ << " pixels differ from a full paint, within (" << around.left << ", " << around.top << ")-("
            << around.right << ", " << around.bottom << "); first row " << around.top << " at x " << around.left
            << ": " << std::hex << shown.At(around.left, around.top) << " against "
            << full.At(around.left, around.top);
        return out.str();
    }

    TestProgramDir dir;
    QuoteMarket market;
    DWORD now = 50000;
    GridHost host;
    CQuoteGridCtrl table;
    std::vector<DC_Contract> contracts;
    const std::vector<float> settlements = {74000, 5200, 3200, 4100, 4000, 2500, 3900};
};

class QuoteGridRepaintTest : public QuoteGridRepaintFixture, public ::testing::WithParamInterface<RepaintCase> {};

TEST_P(QuoteGridRepaintTest, WhatShowsAfterRandomQuotesIsAFullPaintOfTheSameData)
{
    const RepaintCase& c = GetParam();
    // The horizontal thumb is 14 pixels high, the vertical one 12 wide.
    Make(c.RowsHigh, c.CellsAlongTheThumbs ? 14 : 0);
    table.SelectedRow = c.Selected;
    for (const auto& [position, width] : c.Widths)
        table.Columns[static_cast<size_t>(position)].Width = width;
    if (c.CellsAlongTheThumbs) {
        ASSERT_TRUE(PutAQuoteColumnAtTheThumbsEnd());
    }
    if (c.ScrollColumns)
        table.HScroll = table.Columns[static_cast<size_t>(table.FixedColumns)].Width / 2;
    for (int step = 0; step < c.WheelSteps; ++step)
        table.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 0);
    ASSERT_EQ(table.TopRow > 0, c.WheelSteps > 0);
    table.Invalidate();
    GrabWindow(table.m_hWnd);

    for (const unsigned seed : c.Seeds) {
        std::mt19937 random(seed);
        const DWORD steps[] = {0, 100, 450, 600, 1001};
        for (int round = 0; round < 60; ++round) {
            // Flashes end by the clock: the table's timer shows it at its
            // next tick, which comes before the next quotes.
            now += steps[random() % 5];
            table.SendMessage(WM_TIMER, 1, 0);
            const int quotes = 1 + static_cast<int>(random() % 3);
            for (int q = 0; q < quotes; ++q) {
                const std::size_t i = random() % contracts.size();
                market.PushFromThread(contracts[i].Code, RandomQuote(random, settlements[i]));
            }
            ASSERT_TRUE(uitest::PumpUntil([&] { return RowsInViewDrawn(); }));
            if (round % 3 != 2)
                continue;
            const std::string difference = DifferenceFromFullPaint(c.Name);
            ASSERT_EQ(difference, "") << "seed " << seed << ", round " << round;
        }
    }
}

// The columns of the table at its default widths: 序号 名称 | 最新 现手 买价
// 卖价 买量 卖量 涨跌 幅度% ...
INSTANTIATE_TEST_SUITE_P(
    Layouts, QuoteGridRepaintTest,
    ::testing::Values(RepaintCase{"AllRows", 9.0, false, 0},
                      RepaintCase{"ScrolledWithThumbs", 5.5, true, 2},
                      RepaintCase{"CellsAlongTheThumbs", 6.0, false, 1, 0, {}, {0, 1, 2, 3, 4, 5, 6, 7}, true},
                      RepaintCase{"ScrolledByRows", 5.5, false, 4, 1, {}, {29, 7}},
                      // Flashes of 最新, 买价 and 卖价 in columns narrower than
                      // the gradient's inset of 6 pixels.
                      RepaintCase{"NarrowFlashColumns", 7.0, false, 0, 0, {{2, 5}, {4, 2}, {5, 3}}, {29, 3, 11}}),
    [](const auto& info) { return std::string(info.param.Name); });

// Each shown row of a table scrolled by rows carries its own contract's
// values: the 最新 cells, top to bottom, are the held prices of the rows from
// the top row on.
TEST_F(QuoteGridRepaintFixture, ATableScrolledByRowsPaintsEachRowsOwnValues)
{
    Make(5.5);
    table.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 0);
    ASSERT_GT(table.TopRow, 0);
    const int top = table.TopRow;
    // Prices that tell the rows apart.
    for (std::size_t i = 0; i < contracts.size(); ++i)
        market.PushFromThread(contracts[i].Code,
                              MakeQuote(settlements[i] + 10 + static_cast<float>(i), settlements[i]));
    ASSERT_TRUE(uitest::PumpUntil([&] { return RowsInViewDrawn(); }));
    const int rowHeight = GetGridStyle().RowHeight;
    const int lastLeft = table.Columns[0].Width + table.Columns[1].Width + 8;
    std::vector<std::string> shown;
    SetTextDrawObserver([&](const TextDrawRecord& r) {
        if (r.Rect.left == lastLeft && r.Rect.top >= rowHeight)
            shown.push_back(static_cast<const char*>(r.Drawn));
    });
    table.Invalidate();
    GrabWindow(table.m_hWnd);
    SetTextDrawObserver(nullptr);
    std::vector<std::string> expected;
    for (std::size_t i = static_cast<std::size_t>(top); i < contracts.size() && expected.size() < shown.size(); ++i) {
        char text[32];
        std::snprintf(text, sizeof text, "%.*f", contracts[i].Breed->Decimals,
                      static_cast<double>(settlements[i] + 10 + static_cast<float>(i)));
        expected.push_back(text);
    }
    EXPECT_GE(shown.size(), 3u);
    EXPECT_EQ(shown, expected);
    // And the repaint of the changed cells keeps them so.
    market.PushFromThread(contracts[static_cast<std::size_t>(top) + 1].Code,
                          MakeQuote(settlements[static_cast<std::size_t>(top) + 1] + 30,
                                    settlements[static_cast<std::size_t>(top) + 1]));
    ASSERT_TRUE(uitest::PumpUntil([&] { return RowsInViewDrawn(); }));
    EXPECT_EQ(DifferenceFromFullPaint("ScrolledRowsOwnValues"), "");
}

// A price that goes 4010 -> 4011 -> 4010 against a settlement of 4000 shows
// 涨跌 10.00 and 幅度 0.25% again, not the 11.00 and 0.27% in between.
TEST_F(QuoteGridRepaintFixture, AValueBackAtAnEarlierValueShowsItAgain)
{
    Make(9.0);
    const std::size_t row = 0;  // 沪铜, two decimals
    ASSERT_EQ(contracts[row].Breed->Decimals, 2);
    market.PushFromThread(contracts[row].Code, MakeQuote(4010, 4000));
    ASSERT_TRUE(uitest::PumpUntil([&] { return RowsInViewDrawn(); }));
    table.Invalidate();
    GrabWindow(table.m_hWnd);
    for (const float last : {4011.0f, 4010.0f}) {
        now += 100;
        market.PushFromThread(contracts[row].Code, MakeQuote(last, 4000));
        ASSERT_TRUE(uitest::PumpUntil([&] { return RowsInViewDrawn(); }));
        GrabWindow(table.m_hWnd);
    }
    // The flashes end, and the timer's tick repaints the cells they leave.
    now += 1001;
    table.SendMessage(WM_TIMER, 1, 0);
    EXPECT_EQ(DifferenceFromFullPaint("BackToAnEarlierValue"), "");
    std::vector<std::string> texts;
    SetTextDrawObserver([&](const TextDrawRecord& r) {
        const int rowHeight = GetGridStyle().RowHeight;
        if (r.Rect.top == rowHeight * static_cast<int>(row + 1))
            texts.push_back(static_cast<const char*>(r.Drawn));
    });
    table.Invalidate();
    GrabWindow(table.m_hWnd);
    SetTextDrawObserver(nullptr);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "10.00"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "0.25%"), texts.end());
    EXPECT_EQ(std::find(texts.begin(), texts.end(), "11.00"), texts.end());
}

}  // namespace
