// The quote table: quotes from the centre's thread, the changed-row repaint,
// the flash and limit colours, the subscribed window and the default order.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <set>
#include <string>

#include "platform/ui/Screenshot.h"
#include "quotes/GridSettingListeners.h"
#include "quotes/GridStyle.h"
#include "quotes/QuoteGridCtrl.h"
#include "quotes/QuoteMessages.h"
#include "tests/quotes/QuoteWindowFixture.h"

namespace {

// Each test runs a table of default columns inside a shown 900 × 400 top-level host, with a fake
// market, a temporary program directory and a tick counter that reads the fixture's now.
class QuoteGridCtrlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every tick-count read returns now, so the one-second flash is advanced by hand rather
        // than by waiting.
        SetTickCountSource([this] { return now; });
        market.serverTime = 1736476200;  // 2025-01-10 10:30 in Shanghai
        // The favourites store is a single instance shared by all tests; emptying it keeps
        // favourites added by earlier tests from highlighting names here.
        UserBlockStore::Instance().SetContracts({}, USER_BLOCK_NAME);
        ASSERT_TRUE(host.CreateTop(900, 400));
        host.ShowWindow(SW_SHOW);
        Make(400);
    }
    void TearDown() override
    {
        // The table is destroyed before its host parent, and the real tick source is restored
        // last.
        table.DestroyWindow();
        host.DestroyWindow();
        ResetTickCountSource();
    }
    void Make(int height)
    {
        ASSERT_TRUE(table.Create(nullptr, "QGrid", WS_CHILD | WS_VISIBLE, CRect(0, 0, 900, height), &host, 101));
        // Columns is set after Create, which gives each new table the default column list.
        table.Columns = DefaultGridColumns();
    }
    int RowHeight() const { return GetGridStyle().RowHeight; }
    // Body row r lies one row height below the header, from (r + 1) × RowHeight to (r + 2) ×
    // RowHeight, within the column's header span; an id not in Columns gives an empty rect.
    CRect ColumnCell(int id, int row)
    {
        for (const QG_ColInfo& c : table.Columns)
            if (c.Id == id)
                return CRect(c.HeaderRect.left, (row + 1) * RowHeight(), c.HeaderRect.right, (row + 2) * RowHeight());
        return CRect();
    }
    // Reads a row's current quote through GetSnapshot; the flash colours it also fills in are
    // discarded.
    DC_Quote Snapshot(int row)
    {
        DC_Quote q;
        std::map<int, COLORREF> flashes;
        table.Rows[static_cast<size_t>(row)]->GetSnapshot(q, flashes);
        return q;
    }
    std::vector<DC_Contract> Pick(std::initializer_list<const char*> codes)
    {
        std::vector<DC_Contract> out;
        for (const char* code : codes)
            out.push_back(market.Contract(code));
        return out;
    }

    TestProgramDir dir;
    QuoteMarket market;
    DWORD now = 50000;
    GridHost host;
    CQuoteGridCtrl table;
};

TEST_F(QuoteGridCtrlTest, QuoteFromTheCentresThreadUpdatesItsRowAndRepaintsThroughMessage1009)
{
    market.Hold("CU2501", MakeQuote(75000, 74000));
    table.LoadRows(Pick({"CU2501", "M2505"}), false);
    ASSERT_EQ(table.RowCount(), 2);
    // Loading subscribes each listed contract, so CU2501 has exactly one listener.
    EXPECT_EQ(market.ListenerCount("CU2501"), 1u);
    uitest::Pump(20);

    market.PushFromThread("CU2501", MakeQuote(75010, 74000));
    // The quote is stored before PushFromThread returns, so the row shows it and is marked Changed
    // before any message is pumped.
    EXPECT_FLOAT_EQ(Snapshot(0).LastPrice, 75010);
    EXPECT_TRUE(table.Rows[0]->Changed);
    // The posted message draws the changed row, which clears the mark.
    EXPECT_TRUE(uitest::PumpUntil([&] { return !table.Rows[0]->Changed; }));

    // A quote of a contract the table does not list changes nothing.
    market.PushFromThread("AG2502", MakeQuote(5000, 4900));
    EXPECT_FALSE(table.Rows[1]->Changed);

    // A hidden table records the quote but posts nothing.
    host.ShowWindow(SW_HIDE);
    market.PushFromThread("CU2501", MakeQuote(75020, 74000));
    // Even after 50 ms of pumping the mark stays set, because no repaint was requested.
    uitest::Pump(50);
    EXPECT_TRUE(table.Rows[0]->Changed);
    EXPECT_FLOAT_EQ(Snapshot(0).LastPrice, 75020);
}

TEST_F(QuoteGridCtrlTest, ChangedPriceFlashesRedAboveTheSettlementGreenBelowForOneSecond)
{
    market.Hold("CU2501", MakeQuote(75000, 74000));
    table.LoadRows(Pick({"CU2501"}), false);
    UiImage image = GrabWindow(table.m_hWnd);
    const CRect cell = ColumnCell(QG_COL_LAST, 0);
    ASSERT_FALSE(cell.IsRectEmpty());
    // The probe sits three pixels inside the top right corner of the first row's last-price cell.
    const CPoint probe(cell.right - 3, cell.top + 3);

    market.PushFromThread("CU2501", MakeQuote(75010, 74000));
    ASSERT_TRUE(uitest::PumpUntil([&] { return !table.Rows[0]->Changed; }));
    image = GrabWindow(table.m_hWnd);
    COLORREF c = image.ColorAt(probe.x, probe.y);
    // 75010 is above the 74000 reference, so the cell flashes red.
    EXPECT_GT(GetRValue(c), 120);
    EXPECT_LT(GetGValue(c), 40);

    now += 400;
    market.PushFromThread("CU2501", MakeQuote(73990, 74000));
    ASSERT_TRUE(uitest::PumpUntil([&] { return !table.Rows[0]->Changed; }));
    image = GrabWindow(table.m_hWnd);
    c = image.ColorAt(probe.x, probe.y);
    EXPECT_GT(GetGValue(c), 120);
    EXPECT_LT(GetRValue(c), 40);

    // The second change came at now 50400; at 51399 the cell still shows the green flash, and one
    // millisecond later, a full second after the change, it shows the plain background.
    now += 999;
    table.Invalidate();
    image = GrabWindow(table.m_hWnd);
    EXPECT_GT(GetGValue(image.ColorAt(probe.x, probe.y)), 120);
    // A second after the change the cell is plain again.
    now += 1;
    table.Invalidate();
    image = GrabWindow(table.m_hWnd);
    EXPECT_EQ(image.ColorAt(probe.x, probe.y), GetGridStyle().BackColour);
}

TEST_F(QuoteGridCtrlTest, PricesAtTheLimitsFillTheirCells)
{
    DC_Quote up = MakeQuote(78440, 74000);
    up.UpperLimit = 78440;
    DC_Quote down = MakeQuote(3000, 3200);
    down.LowerLimit = 3000;
    market.Hold("CU2501", up);
    market.Hold("M2505", down);
    table.LoadRows(Pick({"CU2501", "M2505"}), false);
    UiImage image = GrabWindow(table.m_hWnd);
    const CRect first = ColumnCell(QG_COL_LAST, 0);
    const CRect second = ColumnCell(QG_COL_LAST, 1);
    // Limit prices fill the cell right from its top left corner: dark red at the upper limit and
    // dark green at the lower.
    EXPECT_EQ(image.ColorAt(first.left + 2, first.top + 2), RGB(200, 0, 0));
    EXPECT_EQ(image.ColorAt(second.left + 2, second.top + 2), RGB(0, 200, 0));
}

TEST_F(QuoteGridCtrlTest, FavouriteNamesAreHighlightedOutsideTheFavouritesBlock)
{
    UserBlockStore::Instance().AddContract(market.Contract("M2505"), USER_BLOCK_NAME);
    table.LoadRows(Pick({"CU2501", "M2505"}), false);
    auto highlighted = [&](int row) {
        const UiImage image = GrabWindow(table.m_hWnd);
        const CRect cell = ColumnCell(QG_COL_NAME, row);
        // Counts the pixels in the name cell painted in the highlight colour RGB(230, 240, 255).
        int n = 0;
        for (int y = cell.top; y < cell.bottom; ++y)
            for (int x = cell.left; x < cell.right; ++x)
                n += image.ColorAt(x, y) == RGB(230, 240, 255);
        return n;
    };
    EXPECT_EQ(highlighted(0), 0);
    EXPECT_GT(highlighted(1), 5);
    // When the host reports the favourites block itself as the shown block, favourite names are
    // not highlighted.
    host.block = USER_BLOCK_NAME;
    table.Invalidate();
    EXPECT_EQ(highlighted(1), 0);
}

TEST_F(QuoteGridCtrlTest, OnlyTheVisibleRowsAndAMarginAreSubscribed)
{
    table.DestroyWindow();
    Make(RowHeight() * 2);
    // Loads all seven market contracts; the subscription window counts from the top row, so the
    // last row, IF2503, starts unsubscribed.
    table.LoadRows(market.contracts, false);
    ASSERT_EQ(table.RowCount(), 7);
    // Two rows fit: the rows 0 to 2 + 3 are wanted.
    EXPECT_EQ(table.LastSubscribedRow, 5);
    EXPECT_EQ(table.SubscribedContracts().size(), 6u);
    EXPECT_EQ(market.ListenerCount("IF2503"), 0u);

    table.EnsureVisible(6);
    // Scrolling to row 6 moves the window to that last row: only IF2503 stays subscribed, and
    // CU2501 loses its listener.
    EXPECT_EQ(table.TopRow, 6);
    EXPECT_EQ(Codes(table.SubscribedContracts()), std::vector<std::string>{"IF2503"});
    EXPECT_EQ(market.ListenerCount("CU2501"), 0u);

    // A quote of a row scrolled out of view no longer arrives.
    market.PushFromThread("CU2501", MakeQuote(75010, 74000));
    EXPECT_FALSE(table.Rows[0]->Changed);
}

TEST_F(QuoteGridCtrlTest, LoadingSortsByCommodityThenContinuousThenMonthsAndSelectsTheFirstRecord)
{
    std::vector<DC_Contract> dce;
    for (const char* code : {"MA2509", "M2505", "A2505", "AMI"})
        dce.push_back(market.Contract(code));
    // Passing true asks for sorting: commodity A before M before MA, and within a commodity the
    // continuous AMI before its months; the selection stays on MA2509, the first contract given,
    // which is now at row 3.
    table.LoadRows(dce, true);
    EXPECT_EQ(Codes(table.RowContracts()), (std::vector<std::string>{"AMI", "A2505", "M2505", "MA2509"}));
    EXPECT_EQ(table.SelectedRow, 3);
    // The host is told the new row order once, and a select-contract message is posted for the
    // selected row.
    ASSERT_EQ(host.rowOrders.size(), 1u);
    EXPECT_EQ(Codes(host.rowOrders[0]), Codes(table.RowContracts()));
    EXPECT_TRUE(uitest::PumpUntil([&] { return host.Count(UM_GRID_SELECT_CONTRACT) == 1; }));
}

TEST_F(QuoteGridCtrlTest, ThreeDigitMonthsTakeTheirDecadeFromTheServerYear)
{
    struct Case {
        int Year;
        const char* Month;
        int VersusContinuous;
    };
    // Each value is what CompareRows returns for a month row against a continuous row: for
    // three-digit months it depends on the server year, with 001 giving 2001 in 2016 but 1001 in
    // 2014, while the four-digit 2505 gives the same in either year.
    const Case cases[] = {{2016, "001", 2001}, {2016, "912", 1912}, {2014, "001", 1001}, {2014, "912", 912},
                          {2016, "2505", 2505}};
    DC_Breed breed;
    std::strcpy(breed.Code, "SR");
    for (const Case& c : cases) {
        std::tm date{};
        date.tm_year = c.Year - 1900;
        date.tm_mon = 5;
        date.tm_mday = 1;
        // CompareRows is given no year, so it follows the market's server time, set here to 1 June
        // of the case's year.
        market.serverTime = std::mktime(&date);
        QG_RowItem month, continuous;
        month.Contract.Breed = continuous.Contract.Breed = &breed;
        std::strcpy(month.Contract.Month, c.Month);
        std::strcpy(continuous.Contract.Month, "MI");
        EXPECT_EQ(table.CompareRows(&month, &continuous), c.VersusContinuous) << c.Year << " " << c.Month;
    }
}

TEST_F(QuoteGridCtrlTest, JumpToCommodityScrollsToItAndSelectsItsMostActiveContract)
{
    market.Hold("AMI", MakeQuote(4000, 4000, 0, 0));
    market.Hold("A2505", MakeQuote(4000, 4000, 500, 100));
    market.Hold("M2505", MakeQuote(3000, 3000, 900, 900));
    std::vector<DC_Contract> dce;
    for (const char* code : {"AMI", "A2505", "M2505", "MA2509"})
        dce.push_back(market.Contract(code));
    // After sorting the rows are AMI, A2505, M2505, MA2509; A2505 is held with larger last two
    // MakeQuote values than AMI, which has zeros.
    table.LoadRows(dce, true);
    uitest::Pump(20);
    // Clearing what the host has received means the count below sees only messages caused by the
    // jumps.
    host.received.clear();

    table.JumpToCommodity("M");
    EXPECT_EQ(table.TopRow, 2);
    EXPECT_EQ(table.SelectedRow, 2);
    table.JumpToCommodity("A");
    EXPECT_EQ(table.TopRow, 0);
    EXPECT_EQ(table.SelectedRow, 1);
    // An unknown commodity leaves the selection where it was.
    table.JumpToCommodity("ZZ");
    EXPECT_EQ(table.SelectedRow, 1);
    uitest::Pump(20);
    // The jumps select their rows without posting a select-contract message.
    EXPECT_EQ(host.Count(UM_GRID_SELECT_CONTRACT), 0);
}

TEST_F(QuoteGridCtrlTest, DataResetAsksTheOwnerToReloadOnTheInterfaceThread)
{
    // The call runs on another thread and is joined, so the reload does not happen inside it and
    // arrives only once the interface thread pumps messages.
    std::thread([&] { table.OnDataReset(0, 0); }).join();
    EXPECT_EQ(host.reloads, 0);
    EXPECT_TRUE(uitest::PumpUntil([&] { return host.reloads == 1; }));
}

// "确定" in the settings tells every table, whatever page changed: the
// widths the user left stay, and the column file is left alone, unless a
// grid font really changed; then every column takes its default width for
// the new font and the file is rewritten.
TEST_F(QuoteGridCtrlTest, SettingsKeepTheUserWidthsUnlessAGridFontChanged)
{
    LOGFONT latin{}, chinese{};
    GetGridStyle().LatinFont.GetLogFont(&latin);
    GetGridStyle().ChineseFont.GetLogFont(&chinese);
    LOGFONT largerLatin = latin;
    // Moves the height 8 pixels further from zero whichever sign convention the font uses, so the
    // Latin font gets larger either way.
    largerLatin.lfHeight = latin.lfHeight < 0 ? latin.lfHeight - 8 : latin.lfHeight + 8;
    LOGFONT otherChinese = chinese;
    otherChinese.lfWeight = 700;
    struct Case {
        const char* name;
        LOGFONT latin, chinese;
        bool reset;
    } const cases[] = {
        {"a chart option only", latin, chinese, false},
        {"a larger Latin font", largerLatin, chinese, true},
        {"the same fonts again", largerLatin, chinese, false},
        {"a bold Chinese font", largerLatin, otherChinese, true},
        {"back to the first fonts", latin, chinese, true},
    };
    const std::string file = dir.path() + "/config/QuoteGrid.ini";
    // Cases run in order and each is compared with the fonts the previous case left, so repeating
    // the larger Latin font resets nothing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The file is removed each time, so its presence afterwards shows that this notification
        // rewrote it.
        std::filesystem::remove(file);
        // A user width on the third column, which only a font change may reset.
        table.Columns[2].Width = 150;
        SetGridFontSource([&](LOGFONT& l, LOGFONT& ch) {
            l = c.latin;
            ch = c.chinese;
        });
        NotifyGridSettingChanged();
        if (c.reset) {
            EXPECT_EQ(table.Columns[2].Width, GetDefaultColumnWidth(table.Columns[2].Id));
            EXPECT_TRUE(std::filesystem::exists(file));
        } else {
            EXPECT_EQ(table.Columns[2].Width, 150);
            EXPECT_FALSE(std::filesystem::exists(file));
        }
    }
    SetGridFontSource(nullptr);
    GetGridStyle().Init();
}

// A smaller grid font shows more rows: the quote server is asked for every row
// shown, and a quote for the last of them reaches its row.
TEST_F(QuoteGridCtrlTest, ASmallerFontSubscribesEveryRowItShows)
{
    std::vector<DC_Contract> rows;
    std::set<std::string> keys;
    const DC_Contract base = market.Contract("CU2501");
    for (int i = 0; i < 60; ++i) {
        DC_Contract c = base;
        std::snprintf(c.Month, sizeof c.Month, "%04d", 2601 + i);
        std::snprintf(c.Code, sizeof c.Code, "CU%04d", 2601 + i);
        std::snprintf(c.Name, sizeof c.Name, "沪铜%04d", 2601 + i);
        c.Key[0] = '\0';  // the copied key would make every row CU2501
        GetContractKey(c);
        // GetContractKey rebuilds the key from the new month; the set then confirms that all 60
        // keys differ.
        keys.insert(c.Key);
        market.contracts.push_back(c);
        rows.push_back(c);
    }
    ASSERT_EQ(keys.size(), rows.size());
    table.LoadRows(rows, false);
    LOGFONT latin{}, chinese{};
    GetGridStyle().LatinFont.GetLogFont(&latin);
    GetGridStyle().ChineseFont.GetLogFont(&chinese);
    float price = 80000;
    // The Latin height shrinks, grows, then shrinks again, so rows are both gained and lost
    // between passes.
    for (const int height : {-8, -22, -8}) {
        SCOPED_TRACE(height);
        latin.lfHeight = height;
        SetGridFontSource([&](LOGFONT& l, LOGFONT& ch) {
            l = latin;
            ch = chinese;
        });
        NotifyGridSettingChanged();
        CRect client;
        table.GetClientRect(&client);
        // Rows drawn: those whose top lies inside the client area below the header.
        const int shown = (client.Height() - RowHeight() + RowHeight() - 1) / RowHeight();
        // Keeps the shown rows well short of the 60 loaded, so the test checks a window of rows
        // rather than the whole list.
        ASSERT_LT(shown, 57);
        for (int i = 0; i < shown; ++i)
            EXPECT_GT(market.ListenerCount(rows[static_cast<size_t>(i)].Code), 0u) << "row " << i << " of " << shown;
        const size_t last = static_cast<size_t>(shown - 1);
        // Each pass pushes a new price, so the snapshot shows this pass's quote rather than an
        // earlier one.
        price += 10;
        market.PushFromThread(rows[last].Code, MakeQuote(price, 74000));
        EXPECT_FLOAT_EQ(Snapshot(shown - 1).LastPrice, price) << "row " << last << " of " << shown;
    }
    // The default fonts are restored for the tests that follow.
    SetGridFontSource(nullptr);
    GetGridStyle().Init();
}

}  // namespace
