// The quote table repaints only the cells a quote or an ended flash changed:
// after any sequence of quotes, flashes and timer ticks what the window shows
// must be, pixel for pixel, what a full paint of the same data shows.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <random>
#include <string>

#include "platform/ui/Screenshot.h"
#include "quotes/GridStyle.h"
#include "quotes/QuoteGridCtrl.h"
#include "tests/quotes/QuoteWindowFixture.h"

namespace {

struct RepaintCase {
    const char* Name;
    double RowsHigh;  // the table's height in rows, the header included
    bool ScrollColumns;
    int Selected;
};

class QuoteGridRepaintTest : public ::testing::TestWithParam<RepaintCase> {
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

    TestProgramDir dir;
    QuoteMarket market;
    DWORD now = 50000;
    GridHost host;
    CQuoteGridCtrl table;
};

TEST_P(QuoteGridRepaintTest, WhatShowsAfterRandomQuotesIsAFullPaintOfTheSameData)
{
    const RepaintCase& c = GetParam();
    const int rowHeight = GetGridStyle().RowHeight;
    ASSERT_TRUE(table.Create(nullptr, "QGrid", WS_CHILD | WS_VISIBLE,
                             CRect(0, 0, 900, static_cast<int>(c.RowsHigh * rowHeight)), &host, 101));
    table.Columns = DefaultGridColumns();
    std::vector<DC_Contract> contracts = market.contracts;
    const std::vector<float> settlements = {74000, 5200, 3200, 4100, 4000, 2500, 3900};
    for (std::size_t i = 0; i < contracts.size(); ++i)
        market.Hold(contracts[i].Code, MakeQuote(settlements[i] + 10, settlements[i]));
    table.LoadRows(contracts, false);
    table.SelectedRow = c.Selected;
    if (c.ScrollColumns)
        table.HScroll = table.Columns[static_cast<size_t>(table.FixedColumns)].Width / 2;
    table.Invalidate();
    GrabWindow(table.m_hWnd);

    std::mt19937 random(29);
    const DWORD steps[] = {0, 100, 450, 600, 1001};
    for (int round = 0; round < 60; ++round) {
        // Flashes end by the clock: the table's timer shows it at its next
        // tick, which comes before the next quotes.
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
        const UiImage shown = GrabWindow(table.m_hWnd);
        table.Invalidate();
        const UiImage full = GrabWindow(table.m_hWnd);
        ASSERT_EQ(shown.pixels.size(), full.pixels.size());
        int differ = 0;
        CRect around;
        for (int y = 0; y < full.height; ++y)
            for (int x = 0; x < full.width; ++x)
                if (shown.At(x, y) != full.At(x, y)) {
                    ++differ;
                    around |= CRect(x, y, x + 1, y + 1);
                }
        if (differ > 0) {
            std::filesystem::create_directories(WQ_SCREENS_DIR);
            const std::string stem = std::string(WQ_SCREENS_DIR) + "/quote-grid-repaint-" + c.Name;
            SaveImagePng(shown, (stem + "-shown.png").c_str());
            SaveImagePng(full, (stem + "-full.png").c_str());
            FAIL() << "round " << round << ": " << differ << " pixels differ from a full paint, within (" << around.left
                   << ", " << around.top << ")-(" << around.right << ", " << around.bottom << "); first row "
                   << around.top << " at x " << around.left << ": " << std::hex << shown.At(around.left, around.top)
                   << " against " << full.At(around.left, around.top);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, QuoteGridRepaintTest,
                         ::testing::Values(RepaintCase{"AllRows", 9.0, false, 0},
                                           RepaintCase{"ScrolledWithThumbs", 5.5, true, 2}),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
