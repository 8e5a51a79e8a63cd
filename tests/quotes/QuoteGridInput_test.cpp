// The quote table's input: selection by mouse and keys, paging, wheel,
// header clicks that sort (with the progress dialog), column moves and
// resizes, the favourites row drag and the double click.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>

#include "platform/ui/Screenshot.h"
#include <QTest>
#include "quotes/DlgSelContract.h"
#include "quotes/GridStyle.h"
#include "quotes/QuoteGridCtrl.h"
#include "quotes/QuoteMessages.h"
#include "tests/quotes/QuoteWindowFixture.h"

namespace {

// Each test builds one grid control inside a 900 by 600 top-level host over the market's seven
// contracts. The host keeps the messages the grid sends it, so tests count and inspect them.
class QuoteGridInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        market.serverTime = 1736476200;
        // Empties the favourites block so that contracts stored by an earlier test never show up
        // in it.
        UserBlockStore::Instance().SetContracts({}, USER_BLOCK_NAME);
        // One price per contract, in market order, so the loop needs no more than seven contracts.
        // Each quote is held with a settlement ten below its price. IF2503's 3900.4 sits just
        // above A2505's 3900, so a price sort has to tell the two apart by their decimals.
        const float prices[] = {75000, 5200, 3000, 4100, 3900, 2500, 3900.4f};
        for (size_t i = 0; i < market.contracts.size(); ++i)
            market.Hold(market.contracts[i].Code, MakeQuote(prices[i], prices[i] - 10, 100 + static_cast<int>(i)));
        // The host exists and is shown before any test calls Make.
        ASSERT_TRUE(host.CreateTop(900, 600));
        host.ShowWindow(SW_SHOW);
    }
    void TearDown() override
    {
        // The child grid is destroyed before its parent host.
        table.DestroyWindow();
        host.DestroyWindow();
    }
    // The grid is rows row heights tall and the header takes the first of them, so rows - 1 data
    // rows fit. Clearing received after the pump drops the messages from loading, so later counts
    // start at zero.
    void Make(int rows)
    {
        ASSERT_TRUE(table.Create(nullptr, "QGrid", WS_CHILD | WS_VISIBLE, CRect(0, 0, 900, RowHeight() * rows), &host,
                                 101));
        table.Columns = DefaultGridColumns();
        table.LoadRows(market.contracts, false);
        GrabWindow(table.m_hWnd);
        uitest::Pump(10);
        host.received.clear();
    }
    int RowHeight() const { return GetGridStyle().RowHeight; }
    // Returns the middle of that column's header cell, inside the first row's height band.
    QPoint Header(int position) const
    {
        const RECT& r = table.Columns[static_cast<size_t>(position)].HeaderRect;
        return QPoint((r.left + r.right) / 2, RowHeight() / 2);
    }
    // Rows are counted from TopRow, one row height below the header. With TopRow 0, index 3 gives
    // y = 4h + h/2. The point only falls on the row while that row is in view.
    QPoint Row(int index) const { return QPoint(300, (index - table.TopRow + 1) * RowHeight() + RowHeight() / 2); }
    void ClickHeader(int position)
    {
        uitest::Click(&table, Header(position));
        // Grabbing the window makes the grid paint after the click, so the sort has run before the
        // order is read.
        GrabWindow(table.m_hWnd);
    }
    std::vector<std::string> Order() { return Codes(table.RowContracts()); }
    // Pumps, counts the UM_GRID_SELECT_CONTRACT messages and clears the log. Each call therefore
    // counts only what happened since the previous call.
    int Selections()
    {
        uitest::Pump(10);
        const int n = host.Count(UM_GRID_SELECT_CONTRACT);
        host.received.clear();
        return n;
    }

    // Holds config/QuoteGrid.ini, which the column-move test expects to be written.
    TestProgramDir dir;
    QuoteMarket market;
    GridHost host;
    CQuoteGridCtrl table;
};

TEST_F(QuoteGridInputTest, KeysMoveTheSelectionWrapAtBothEndsAndPage)
{
    Make(5);  // four rows visible below the header
    ASSERT_EQ(table.SelectedRow, 0);
    struct Step {
        int Key;
        int Selected;
        int Top;
    };
    // Each step sends one key, then checks the selected row, the top row and the count of
    // selection messages.
    const Step steps[] = {
        {Qt::Key_Up, 6, 6},        // wraps to the last row, made the top of a short table
        {Qt::Key_Down, 0, 0},      // wraps to the first row and the top
        {Qt::Key_Down, 1, 0},      {Qt::Key_Down, 2, 0},
        {Qt::Key_Down, 3, 1},      // reaches TopRow + 5 - 2: scrolls one row
        {Qt::Key_PageDown, 6, 5},  // a page of four, the top at most 7 - 4 + 3
        {Qt::Key_PageUp, 2, 1},    {Qt::Key_Up, 1, 1}, {Qt::Key_Up, 0, 0},
    };
    for (const Step& s : steps) {
        uitest::Key(&table, s.Key);
        EXPECT_EQ(table.SelectedRow, s.Selected) << s.Key;
        EXPECT_EQ(table.TopRow, s.Top) << s.Key;
        // Each key, including a wrap, must send exactly one selection message to the host.
        EXPECT_EQ(Selections(), 1) << s.Key;
    }
}

TEST_F(QuoteGridInputTest, ClickSelectsARowAndDoubleClickSendsItsContract)
{
    Make(10);
    uitest::Click(&table, Row(3));
    EXPECT_EQ(table.SelectedRow, 3);
    EXPECT_EQ(Selections(), 1);

    // The message goes straight to the grid at row 4's height. The host's last message carries the
    // opened contract's pointer in wParam.
    table.SendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(300, Row(4).y()));
    ASSERT_EQ(host.Count(UM_GRID_OPEN_CONTRACT), 1);
    const auto* opened = reinterpret_cast<const DC_Contract*>(host.received.back().wParam);
    EXPECT_STREQ(opened->Code, "A2505");
    // A double click opens the contract but leaves the selection where the click left it.
    EXPECT_EQ(table.SelectedRow, 3);
}

TEST_F(QuoteGridInputTest, HeaderClicksSortByFreshSnapshotsOfEveryRow)
{
    Make(3);  // most rows are out of view and not subscribed
    // IF2503 was loaded at 3900.4. Holding 1000 now puts it first only if the sort reads each
    // row's current quote, including rows out of view.
    market.Hold("IF2503", MakeQuote(1000, 990));
    ClickHeader(2);  // 最新
    EXPECT_EQ(table.SortColumn, 2);
    EXPECT_TRUE(table.SortAscending);
    EXPECT_EQ(Order(), (std::vector<std::string>{"IF2503", "MA2509", "M2505", "A2505", "AMI", "AG2502", "CU2501"}));
    // The host is told the new row order, and that order matches the grid's.
    EXPECT_EQ(Codes(host.rowOrders.back()), Order());

    ClickHeader(2);
    EXPECT_FALSE(table.SortAscending);
    EXPECT_EQ(Order(), (std::vector<std::string>{"CU2501", "AG2502", "AMI", "A2505", "M2505", "MA2509", "IF2503"}));

    ClickHeader(3);  // 现手 does not sort
    // A click on a column that does not sort leaves both the sort column and the row order
    // unchanged.
    EXPECT_EQ(table.SortColumn, 2);
    EXPECT_EQ(Order().front(), "CU2501");

    ClickHeader(0);  // 序号: the default order whatever the direction
    // Breed codes compare byte by byte: "A" before "AG".
    EXPECT_EQ(Order(), (std::vector<std::string>{"AMI", "A2505", "AG2502", "CU2501", "IF2503", "M2505", "MA2509"}));
    // A second click on 序号 keeps the default order instead of reversing it.
    ClickHeader(0);
    EXPECT_EQ(Order().front(), "AMI");
}

TEST_F(QuoteGridInputTest, DraggedHeaderMovesOnlyOntoScrollingColumnsAndASmallDragIsAClick)
{
    Make(10);
    const int movedId = table.Columns[5].Id;
    // A drag of only three pixels counts as a click: it sorts by column 5 and leaves the column in
    // place.
    uitest::MousePress(&table, Header(5));
    uitest::MouseMove(&table, Header(5) + QPoint(-3, 0));
    uitest::MouseRelease(&table, Header(5) + QPoint(-3, 0));
    GrabWindow(table.m_hWnd);
    EXPECT_EQ(table.SortColumn, 5);
    EXPECT_EQ(table.Columns[5].Id, movedId);

    // Dragging across column 4 onto column 3 moves the column to position 3 and saves the layout
    // file.
    uitest::MousePress(&table, Header(5));
    uitest::MouseMove(&table, Header(4));
    uitest::MouseMove(&table, Header(3));
    uitest::MouseRelease(&table, Header(3));
    GrabWindow(table.m_hWnd);
    EXPECT_EQ(table.Columns[3].Id, movedId);
    EXPECT_TRUE(std::filesystem::exists(dir.path() + "/config/QuoteGrid.ini"));

    const std::vector<int> before = [&] {
        std::vector<int> ids;
        for (const QG_ColInfo& c : table.Columns)
            ids.push_back(c.Id);
        return ids;
    }();
    // Position 1 is among the fixed columns, so a drop there leaves every column where it was.
    uitest::MousePress(&table, Header(6));
    uitest::MouseMove(&table, Header(1));
    uitest::MouseRelease(&table, Header(1));
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(table.Columns[i].Id, before[i]);
}

TEST_F(QuoteGridInputTest, ColumnEdgeDragKeepsTheWidthBetweenOneAnd300Pixels)
{
    Make(10);
    const RECT cell = table.Columns[2].HeaderRect;
    // Pressing on the right edge of column 2's header starts a resize. The width follows the
    // cursor from the column's left edge and is held between 1 and 300: +500 gives 300, left - 20
    // gives 1, left + 50 gives 50.
    uitest::MousePress(&table, QPoint(cell.right, 5));
    uitest::MouseMove(&table, QPoint(cell.right + 500, 5));
    EXPECT_EQ(table.Columns[2].Width, 300);
    uitest::MouseMove(&table, QPoint(cell.left - 20, 5));
    EXPECT_EQ(table.Columns[2].Width, 1);
    uitest::MouseMove(&table, QPoint(cell.left + 50, 5));
    uitest::MouseRelease(&table, QPoint(cell.left + 50, 5));
    EXPECT_EQ(table.Columns[2].Width, 50);
    // Releasing after a resize does not count as a header click, so the sort column stays 0.
    EXPECT_EQ(table.SortColumn, 0);
}

TEST_F(QuoteGridInputTest, FavouritesRowDraggedBelowTheLastRowMovesToTheEnd)
{
    // The block is set before Make, and row dragging is switched on by hand.
    host.block = USER_BLOCK_NAME;
    Make(12);
    table.RowDragEnabled = true;
    // Row 2 (M2505) is dropped on row 10, past the last row 6. It moves to the end, the selection
    // follows it to 6, and the host gets exactly one reordered list.
    uitest::MousePress(&table, Row(2));
    uitest::MouseMove(&table, Row(5));
    uitest::MouseMove(&table, Row(10));
    uitest::MouseRelease(&table, Row(10));
    EXPECT_EQ(Order(), (std::vector<std::string>{"CU2501", "AG2502", "AMI", "A2505", "MA2509", "IF2503", "M2505"}));
    EXPECT_EQ(table.SelectedRow, 6);
    ASSERT_EQ(host.reordered.size(), 1u);
    EXPECT_EQ(Codes(host.reordered[0]), Order());

    // Without the favourites the same gesture only selects.
    table.RowDragEnabled = false;
    // With dragging off, the drop leaves the order alone and no second reorder message arrives.
    uitest::MousePress(&table, Row(0));
    uitest::MouseMove(&table, Row(4));
    uitest::MouseRelease(&table, Row(4));
    EXPECT_EQ(Order().front(), "CU2501");
    EXPECT_EQ(host.reordered.size(), 1u);
}

// Answers the next pop-up menu with the entry of that text, after noting
// the texts it offered (separators as empty texts).
void PickFromMenu(const char16_t* entry, QStringList* offered)
{
    // RunSoon queues the answer so that it runs inside the loop the menu opens. The right press
    // that opens the menu does not return until the menu closes.
    uitest::RunSoon([entry, offered] {
        // A failed assert here leaves only the queued lambda, not the test body.
        ASSERT_TRUE(uitest::PumpUntil([] { return QApplication::activePopupWidget() != nullptr; }));
        auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        for (QAction* action : popup->actions())
            offered->push_back(action->isSeparator() ? QString() : action->text());
        // When no entry matches, Escape closes the menu so the press still returns.
        for (QAction* action : popup->actions())
            if (action->text() == QString::fromUtf16(entry)) {
                popup->setActiveAction(action);
                QTest::keyClick(popup, Qt::Key_Return);
                return;
            }
        QTest::keyClick(popup, Qt::Key_Escape);
    });
}

// Turns UTF-16 literals into a QStringList that can be compared with the offered texts.
QStringList Texts(std::initializer_list<const char16_t*> texts)
{
    QStringList out;
    for (const char16_t* t : texts)
        out.push_back(QString::fromUtf16(t));
    return out;
}

TEST_F(QuoteGridInputTest, RowMenuAddsToAndRemovesFromTheFavourites)
{
    Make(10);
    QStringList offered;
    // The answer is queued before the press because the press waits on the menu.
    PickFromMenu(u"加入自选", &offered);
    uitest::MousePress(&table, Row(2), Qt::RightButton);
    // Outside the favourites the menu offers adding and the two splits. The right press also
    // selects row 2 and sends one selection message.
    EXPECT_EQ(offered, Texts({u"加入自选", u"", u"上下拆分", u"左右拆分"}));
    EXPECT_EQ(table.SelectedRow, 2);
    EXPECT_EQ(Selections(), 1);
    EXPECT_TRUE(UserBlockStore::Instance().Contains(market.Contract("M2505"), USER_BLOCK_NAME));

    host.block = USER_BLOCK_NAME;
    offered.clear();
    // In the favourites block the same row offers settings, delete and splits, and 删除 removes
    // M2505 from the store again.
    PickFromMenu(u"删除", &offered);
    uitest::MousePress(&table, Row(2), Qt::RightButton);
    EXPECT_EQ(offered, Texts({u"合约设置", u"", u"删除", u"", u"上下拆分", u"左右拆分"}));
    EXPECT_FALSE(UserBlockStore::Instance().Contains(market.Contract("M2505"), USER_BLOCK_NAME));
}

TEST_F(QuoteGridInputTest, ContractSettingsRewriteTheFavouritesFromThePicker)
{
    host.block = USER_BLOCK_NAME;
    Make(10);
    QStringList offered;
    PickFromMenu(u"合约设置", &offered);
    std::vector<std::string> initial;
    // This second answer is queued behind the menu's, for the settings picker that the chosen
    // entry opens.
    uitest::RunSoon([&] {
        ASSERT_TRUE(uitest::PumpUntil([] { return uitest::FindVisible<CDlgSelContract>() != nullptr; }));
        auto* picker = uitest::FindVisible<CDlgSelContract>();
        initial = Codes(picker->SelectedContracts);
        EXPECT_EQ(picker->PickMode, 1);
        picker->SelectedContracts = {market.Contract("IF2503"), market.Contract("AMI")};
        picker->EndDialog(IDOK);
    }, 100);
    uitest::MousePress(&table, Row(1), Qt::RightButton);
    // The picker starts from the grid's loaded rows, here all seven in market order.
    EXPECT_EQ(initial, Codes(market.contracts));
    std::vector<DC_Contract> stored;
    UserBlockStore::Instance().GetContracts(USER_BLOCK_NAME, stored);
    // After OK the store holds exactly the picker's selection, in its order.
    EXPECT_EQ(Codes(stored), (std::vector<std::string>{"IF2503", "AMI"}));
}

TEST_F(QuoteGridInputTest, MenuBelowTheRowsSplitsThePaneOnlyInTheFavourites)
{
    // The grid sits in an inner host that shows the favourites, and the inner host sits in an
    // outer one. The split request reaches the outer host.
    GridHost outer;
    ASSERT_TRUE(outer.CreateTop(900, 600));
    GridHost inner;
    ASSERT_TRUE(inner.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 900, 600), &outer, 2));
    inner.block = USER_BLOCK_NAME;
    outer.ShowWindow(SW_SHOW);
    CQuoteGridCtrl grid;
    ASSERT_TRUE(grid.Create(nullptr, "QGrid", WS_CHILD | WS_VISIBLE, CRect(0, 0, 900, 600), &inner, 101));
    grid.Columns = DefaultGridColumns();
    grid.LoadRows({market.Contract("CU2501")}, false);
    QStringList offered;
    PickFromMenu(u"左右拆分", &offered);
    // The press at y 500 falls below the only row, so the menu has no 删除 entry. 左右拆分 sends wParam
    // 1.
    uitest::MousePress(&grid, QPoint(300, 500), Qt::RightButton);
    EXPECT_EQ(offered, Texts({u"合约设置", u"", u"上下拆分", u"左右拆分"}));
    ASSERT_TRUE(uitest::PumpUntil([&] { return outer.Count(UM_SPLIT_WINDOW) == 1; }));
    EXPECT_EQ(outer.received.back().wParam, 1u);

    inner.block = "HOT";
    offered.clear();
    // Below the rows, outside the favourites, no menu opens at all.
    uitest::MousePress(&grid, QPoint(300, 500), Qt::RightButton);
    uitest::Pump(50);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    grid.DestroyWindow();
}

TEST_F(QuoteGridInputTest, WheelScrollsThreeRowsAndStopsThreeRowsPastTheEnd)
{
    // Two data rows fit. Each notch down moves three rows: 0 to 3, then 6, which is capped at 7 -
    // 1. A notch up moves from 6 back to 3.
    Make(3);
    table.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 0);
    EXPECT_EQ(table.TopRow, 3);
    table.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 0);
    EXPECT_EQ(table.TopRow, 6);  // at most row count - 1
    table.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
    EXPECT_EQ(table.TopRow, 3);
    // At TopRow 3 exactly four contracts are subscribed.
    EXPECT_EQ(table.SubscribedContracts().size(), 4u);
}

}  // namespace

namespace {

TEST_F(QuoteGridInputTest, DeleteDropsAFavouriteOnlyWhereTheFavouritesAreShown)
{
    // The favourites hold CU2501 and M2505 before the grid loads.
    UserBlockStore::Instance().SetContracts({market.Contract("CU2501"), market.Contract("M2505")}, USER_BLOCK_NAME);
    Make(10);
    // In the other blocks, Delete on the selected CU2501 must not touch the store.
    for (const char* block : {"HOT", "SHFE", "MI"}) {
        host.block = block;
        table.SelectContract(&market.Contract("CU2501"));
        uitest::Key(&table, Qt::Key_Delete);
        EXPECT_TRUE(UserBlockStore::Instance().Contains(market.Contract("CU2501"), USER_BLOCK_NAME)) << block;
    }
    host.block = USER_BLOCK_NAME;
    // CU2501 is still selected from the loop, so only that contract leaves the favourites.
    uitest::Key(&table, Qt::Key_Delete);
    EXPECT_FALSE(UserBlockStore::Instance().Contains(market.Contract("CU2501"), USER_BLOCK_NAME));
    EXPECT_TRUE(UserBlockStore::Instance().Contains(market.Contract("M2505"), USER_BLOCK_NAME));
}

TEST_F(QuoteGridInputTest, ThumbDraggedToTheBottomOfAShortPaneKeepsRowsInView)
{
    // For 1, 2 and 3 visible rows, the grid is rebuilt, destroying the one from the previous pass.
    for (int visible : {1, 2, 3}) {
        SCOPED_TRACE(visible);
        if (table.GetSafeHwnd())
            table.DestroyWindow();
        Make(visible + 1);
        // A pane this short must still show a vertical thumb to grab.
        ASSERT_FALSE(CRect(table.VThumbRect).IsRectEmpty());
        const CRect thumb = table.VThumbRect;
        // The thumb is grabbed two pixels below its top and dragged well past the grid's bottom.
        const QPoint grab((thumb.left + thumb.right) / 2, thumb.top + 2);
        uitest::MousePress(&table, grab);
        uitest::MouseMove(&table, QPoint(grab.x(), RowHeight() * (visible + 5)));
        uitest::MouseRelease(&table, QPoint(grab.x(), RowHeight() * (visible + 5)));
        EXPECT_LE(table.TopRow, table.RowCount() - 1) << "the last row at least stays in view";
        EXPECT_FALSE(table.SubscribedContracts().empty());
    }
}

}  // namespace
