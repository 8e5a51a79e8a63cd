// The trade panel beside the quote list, as a user works with it: the panel
// shows the contract of the list's selected row, also when that row is
// clicked again, in 国内主力 and in 自选; and "买多" at the opposite price
// fills at once against the book wqsim shows, with the position and the money
// the panel shows worked out from that book.
#include "tests/app/AppScenario.h"

#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "include/ITickvault.h"
#include "platform/ui/ListCtrl.h"
#include "quotes/ChartContainer.h"
#include "quotes/GridStyle.h"
#include "quotes/UserBlockStore.h"
#include "quotes/WndChartContainer.h"
#include "quotes/WndQuoteGird.h"
#include "shell/ChildView.h"
#include "widgets/CustomToolbar.h"
#include "shell/DlgTradePanelContainer.h"
#include "shell/PageQuote.h"
#include "widgets/PngBtnToolbar.h"
#include "trade/DlgTradePanel.h"
#include "trade/TradeResources.h"

namespace {

class TradeMatchScenario : public AppScenario {
protected:
    // The panel inside its host, once it shows.
    static CDlgTradePanel* Panel()
    {
        if (!TradePanelHost || !TradePanelHost->GetSafeHwnd() || !TradePanelHost->IsWindowVisible())
            return nullptr;
        CWnd* panel = TradePanelHost->GetWindow(GW_CHILD);
        if (!panel || !panel->GetDlgItem(IDC_POSITION_LIST))
            return nullptr;
        return static_cast<CDlgTradePanel*>(static_cast<CDialog*>(panel));
    }
    static std::string Cell(CListCtrl* list, int row, int column)
    {
        return list->GetItemText(row, column).GetString();
    }
    static std::string Fixed2(double value)
    {
        char text[64];
        std::snprintf(text, sizeof(text), "%.2f", value);
        return text;
    }
    static std::string Money(const char* caption, double value) { return std::string(caption) + ":" + Fixed2(value); }
    static bool ReadQuote(const DC_Contract& contract, DC_ContractQuote& out)
    {
        DC_Contract copy = contract;
        out = DC_ContractQuote{};
        return GetTickvault()->SubscribeQuote(nullptr, &copy, &out, 1) == 0;
    }
    CWndChartContainer& Workspace()
    {
        CPageQuote* page = MainView().GetQuotePage();
        EXPECT_NE(page, nullptr);
        auto* ws = dynamic_cast<CWndChartContainer*>(
            page->m_workspaces.at(static_cast<size_t>(page->GetCurrentIndex())).second);
        EXPECT_NE(ws, nullptr);
        return *ws;
    }
    void ClickRow(CQuoteGridCtrl& table, int row)
    {
        const int height = GetGridStyle().RowHeight;
        Click(&table, CPoint(60, (row - table.TopRow + 1) * height + height / 2));
    }
    // A row other than the selected one and the pane's own contract: the
    // user clicks it, then clicks it twice more; the panel stays on it.
    void ChooseRowAndClickItAgain(CChartContainer* pane, CDlgTradePanel* panel, const char* block)
    {
        SCOPED_TRACE(block);
        CQuoteGridCtrl& table = pane->GridView->Table;
        int row = -1;
        for (int i = 0; i < table.RowCount() && row < 0; ++i) {
            const DC_Contract& c = table.Rows[static_cast<size_t>(i)]->Contract;
            if (i != table.SelectedRow && std::strcmp(c.Key, pane->Contract.Key) != 0 &&
                std::strcmp(c.Key, panel->Contract().Key) != 0)
                row = i;
        }
        ASSERT_GE(row, 0) << "no row to choose";
        const DC_Contract chosen = table.Rows[static_cast<size_t>(row)]->Contract;
        CWnd* box = panel->GetDlgItem(IDC_CONTRACT_EDIT);
        ClickRow(table, row);
        ASSERT_TRUE(WaitUntil([&] { return std::strcmp(panel->Contract().Key, chosen.Key) == 0; }))
            << "the panel shows " << panel->Contract().Key;
        for (int again = 1; again <= 2; ++again) {
            ClickRow(table, row);
            Settle();
            EXPECT_EQ(table.SelectedRow, row) << "click " << again;
            EXPECT_STREQ(panel->Contract().Key, chosen.Key) << "click " << again << " on the selected row";
            EXPECT_EQ(TextOf(box), CString(chosen.Code)) << "click " << again;
        }
    }
};

TEST_F(TradeMatchScenario, PanelFollowsTheSelectedRowAndACounterBuyFillsAtOnce)
{
    LoginAsDemo();
    CChartContainer* pane = nullptr;
    ASSERT_TRUE(WaitUntil([&] {
        pane = ActivePane();
        return pane && pane->GridView && pane->GridView->Table.RowCount() > 10;
    }));
    // The user has looked at a chart in this pane: it keeps that contract
    // when the list comes back.
    {
        CQuoteGridCtrl& list = pane->GridView->Table;
        const int height = GetGridStyle().RowHeight;
        const DC_Contract charted = list.Rows.at(0)->Contract;
        QTest::mouseDClick(uitest::WidgetOf(&list), Qt::LeftButton, {}, QPoint(60, (1 - list.TopRow) * height + height / 2));
        ASSERT_TRUE(WaitUntil([&] { return pane->ViewKind == 1 && std::strcmp(pane->Contract.Key, charted.Key) == 0; }));
        // "行情报价" on the workspace toolbar, where it stands now.
        CPngBtnToolbar& toolbar = Workspace().Toolbar;
        Settle();
        toolbar.LayoutButtons();
        const auto quotes = std::find_if(toolbar.m_buttons.begin(), toolbar.m_buttons.end(),
                                         [](const CPngBtnToolbar::Button& b) { return b.id == 1000; });
        ASSERT_NE(quotes, toolbar.m_buttons.end());
        Click(&toolbar, quotes->rect.CenterPoint());
        ASSERT_TRUE(WaitUntil(
            [&] { return pane->ViewKind == 0 && pane->GridView && pane->GridView->Table.RowCount() > 10; }))
            << "the list did not come back";
    }
    CWndQuoteGird& grid = *pane->GridView;
    CQuoteGridCtrl& table = grid.Table;
    ASSERT_EQ(grid.BlockName, CString("HOT"));
    ClickSideEntry(CChildView::kTrade);
    CDlgTradePanel* panel = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (panel = Panel()) != nullptr; })) << "the trade panel did not show";

    ChooseRowAndClickItAgain(pane, panel, "国内主力");

    // The user's favourites: the first rows of 国内主力.
    for (int i = 0; i < 10 && i < table.RowCount(); ++i)
        UserBlockStore::Instance().AddContract(table.Rows[static_cast<size_t>(i)]->Contract, USER_BLOCK_NAME);
    auto* bar = dynamic_cast<CCustomToolbar*>(grid.BlockBar ? grid.BlockBar->Window() : nullptr);
    ASSERT_NE(bar, nullptr);
    CRect barClient;
    bar->GetClientRect(&barClient);
    bar->Layout(barClient);
    const int favourites = bar->FindItem(USER_BLOCK_NAME);
    const auto tab = std::find_if(bar->m_items.begin(), bar->m_items.end(),
                                  [&](const CCustomToolbar::Item& item) { return item.id == favourites; });
    ASSERT_TRUE(tab != bar->m_items.end() && !tab->rect.IsRectEmpty()) << "no 自选 tab to click";
    Click(bar, tab->rect.CenterPoint());
    ASSERT_TRUE(WaitUntil([&] { return grid.BlockName == CString(USER_BLOCK_NAME) && table.RowCount() >= 10; }));
    ChooseRowAndClickItAgain(pane, panel, "自选");

    // The book stands still; the user picks a contract whose last trade was
    // at the offer, so that only the book, not a later trade, can fill it.
    const std::string startEquity = panel->SummaryLines().size() > 1 ? panel->SummaryLines()[1] : "";
    ASSERT_EQ(startEquity, Money("权益", 1000000));
    int row = -1;
    DC_ContractQuote before{};
    for (int attempt = 0; attempt < 6 && row < 0; ++attempt) {
        Control("/_wqsim/fault?quote.hold=1");
        for (int i = 0; i < table.RowCount() && row < 0; ++i) {
            const DC_Contract& c = table.Rows[static_cast<size_t>(i)]->Contract;
            DC_ContractQuote q;
            if (ReadQuote(c, q) && q.Quote.AskPrice[0] > 1 && q.Quote.AskVolume[0] > 0 && q.Quote.BidPrice[0] > 1 &&
                q.Quote.LastPrice == q.Quote.AskPrice[0] && i != table.SelectedRow)
                row = i;
        }
        if (row < 0) {
            // Let the market move on and look again.
            Control("/_wqsim/fault?clear=1");
            DC_ContractQuote first;
            ASSERT_TRUE(ReadQuote(table.Rows[0]->Contract, first));
            ASSERT_TRUE(WaitUntil([&] {
                DC_ContractQuote now;
                return ReadQuote(table.Rows[0]->Contract, now) && now.Quote.UpdateTime != first.Quote.UpdateTime;
            }));
        }
    }
    ASSERT_GE(row, 0) << "no contract last traded at its offer";
    const DC_Contract contract = table.Rows[static_cast<size_t>(row)]->Contract;
    ClickRow(table, row);
    ASSERT_TRUE(WaitUntil([&] {
        return std::strcmp(panel->Contract().Key, contract.Key) == 0 && !panel->Buttons()[0].m_strPrice.IsEmpty();
    }));
    ASSERT_TRUE(ReadQuote(contract, before));
    ASSERT_EQ(before.Quote.LastPrice, before.Quote.AskPrice[0]);

    // "买多" with the opposite price (on from the start) and a quantity of one.
    ASSERT_EQ(TextOf(panel->GetDlgItem(IDC_QUANTITY_EDIT)), CString("1"));
    Click(panel, CRect(panel->Buttons()[0].m_rect).CenterPoint());
    auto* positions = dynamic_cast<CListCtrl*>(panel->GetDlgItem(IDC_POSITION_LIST));
    ASSERT_NE(positions, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return positions->GetItemCount() == 1; }, 10000))
        << "the buy at the offer did not fill while the book stood still";
    DC_ContractQuote after{};
    ASSERT_TRUE(ReadQuote(contract, after));
    ASSERT_EQ(after.Quote.UpdateTime, before.Quote.UpdateTime) << "the book moved during the check";

    // Worked out from the book: one unit at the offer, valued at the last
    // trade (the same price), margin and fee of the breed.
    const DC_Breed& breed = *contract.Breed;
    const double ask = before.Quote.AskPrice[0];
    const double last = before.Quote.LastPrice;
    const double margin = last * breed.MarginRate * breed.Unit;
    const double fee = breed.FeeType == 1 ? last * breed.Fee * breed.Unit : breed.Fee;
    char price[32];
    std::snprintf(price, sizeof(price), "%.*f", breed.Decimals, ask);
    EXPECT_EQ(Cell(positions, 0, 1), contract.Code);
    EXPECT_EQ(Cell(positions, 0, 2), "多头");
    EXPECT_EQ(Cell(positions, 0, 3), price);
    EXPECT_EQ(Cell(positions, 0, 4), "1");
    EXPECT_EQ(Cell(positions, 0, 6), Fixed2(margin));
    const std::vector<std::string> expected = {Money("权益", 1000000 - fee), Money("可用", 1000000 - margin - fee),
                                               Money("保证金", margin), Money("浮盈", 0), Money("平盈", 0),
                                               Money("手续费", fee)};
    EXPECT_TRUE(WaitUntil([&] {
        const std::vector<std::string>& lines = panel->SummaryLines();
        return lines.size() == 7 && std::vector<std::string>(lines.begin() + 1, lines.end()) == expected;
    })) << (panel->SummaryLines().size() > 2 ? panel->SummaryLines()[1] + " " + panel->SummaryLines()[2] : "");
    auto* orders = dynamic_cast<CListCtrl*>(panel->GetDlgItem(IDC_ORDER_LIST));
    ASSERT_NE(orders, nullptr);
    ASSERT_GE(orders->GetItemCount(), 1);
    EXPECT_EQ(Cell(orders, 0, 4), "完全成交");
    Control("/_wqsim/fault?clear=1");
}

}  // namespace
