// Simulated trading from the trade panel: the user opens the panel from the
// side bar, picks a contract in the quote list, types a quantity and a limit
// price above the market and clicks "买多"; the order fills against the live
// offer and shows in the panel's position and fill lists.
#include "tests/app/AppScenario.h"

#include <QTest>

#include <cstdlib>
#include <cstring>
#include <string>

#include "include/ITickvault.h"
#include "platform/ui/ListCtrl.h"
#include "platform/ui/TabCtrl.h"
#include "quotes/ChartContainer.h"
#include "quotes/GridStyle.h"
#include "quotes/WndChartContainer.h"
#include "quotes/WndQuoteGird.h"
#include "shell/ChildView.h"
#include "shell/DlgTradePanelContainer.h"
#include "shell/PageQuote.h"
#include "tests/app/TradePanelSteps.h"
#include "trade/TradeResources.h"

namespace {

class TradePanelScenario : public TradePanelSteps<AppScenario> {
protected:
    template <class T>
    static T* Item(CWnd* panel, UINT id)
    {
        return dynamic_cast<T*>(panel->GetDlgItem(id));
    }
    static CRect ClientRectOf(CWnd* panel, UINT id)
    {
        CRect r;
        panel->GetDlgItem(id)->GetWindowRect(&r);
        panel->ScreenToClient(&r);
        return r;
    }
    // Where the entry area paints its buttons (buy, sell, close, side by side)
    // and the counter-price switch beside the price box.
    static CRect BuyButton(CWnd* panel)
    {
        const CRect f = ClientRectOf(panel, IDC_ENTRY_FRAME);
        const int width = f.Width() / 3;
        const int inset = static_cast<int>(0.1 * width);
        const int top = static_cast<int>(f.Height() * 0.4 - 10 + f.top);
        const int bottom = static_cast<int>(f.bottom - (f.Height() * 0.25 + 10));
        return CRect(f.left + inset, top, f.left + width - inset, bottom);
    }
    static CRect CounterPriceSwitch(CWnd* panel)
    {
        const CRect f = ClientRectOf(panel, IDC_ENTRY_FRAME);
        const CRect price = ClientRectOf(panel, IDC_PRICE_EDIT);
        return CRect(price.left + 40, f.top + 6, price.left + 60, f.top + 26);
    }
    void Replace(CWnd* edit, const QString& text)
    {
        edit->SetFocus();
        QTest::keyClick(uitest::WidgetOf(edit), Qt::Key_A, Qt::ControlModifier);
        Key(edit, Qt::Key_Delete);
        TypeText(edit, text);
    }
    static std::string Cell(CListCtrl* list, int row, int column)
    {
        return list->GetItemText(row, column).GetString();
    }
};

TEST_F(TradePanelScenario, ALimitBuyAboveTheMarketFillsAtTheOfferAndShowsInThePositionsAndFills)
{
    LoginAsDemo();
    CChartContainer* pane = nullptr;
    ASSERT_TRUE(WaitUntil([&] {
        pane = ActivePane();
        return pane && pane->GridView && pane->GridView->Table.RowCount() > 10;
    }));
    ClickSideEntry(CChildView::kTrade);
    CWnd* panel = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (panel = Panel()) != nullptr; })) << "the trade panel did not show";

    // The user picks 螺纹钢 in the quote list: the panel follows.
    CQuoteGridCtrl& table = pane->GridView->Table;
    int row = -1;
    for (int i = 0; i < table.RowCount(); ++i)
        if (std::strstr(table.Rows[static_cast<size_t>(i)]->Contract.Key, "SHFE RB "))
            row = i;
    ASSERT_GE(row, 0);
    const DC_Contract contract = table.Rows[static_cast<size_t>(row)]->Contract;
    const int height = GetGridStyle().RowHeight;
    QTest::mouseClick(uitest::WidgetOf(&table), Qt::LeftButton, {}, QPoint(60, (row - table.TopRow + 1) * height + height / 2));
    CWnd* contractBox = panel->GetDlgItem(IDC_CONTRACT_EDIT);
    ASSERT_TRUE(WaitUntil([&] { return TextOf(contractBox).Find(contract.Code) >= 0; }))
        << "the panel shows " << TextOf(contractBox).GetString();

    DC_ContractQuote quote{};
    ASSERT_TRUE(WaitUntil([&] {
        DC_Contract copy = contract;
        return GetTickvault()->SubscribeQuote(nullptr, &copy, &quote, 1) == 0 && quote.Quote.AskPrice[0] > 1 &&
               quote.Quote.AskVolume[0] >= 3;
    }));
    // Five ticks above the offer: the order goes through the market at once.
    const double tick = contract.Breed->Tick;
    const double limit = quote.Quote.AskPrice[0] + 5 * tick;

    Click(panel, CounterPriceSwitch(panel).CenterPoint());
    CWnd* priceBox = panel->GetDlgItem(IDC_PRICE_EDIT);
    ASSERT_TRUE(WaitUntil([&] { return priceBox->IsWindowEnabled() != FALSE; })) << "the price box stayed locked";
    Replace(priceBox, QString::number(limit, 'f', 0));
    Replace(panel->GetDlgItem(IDC_QUANTITY_EDIT), "3");
    Click(panel, BuyButton(panel).CenterPoint());

    auto* positions = Item<CListCtrl>(panel, IDC_POSITION_LIST);
    ASSERT_NE(positions, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return positions->GetItemCount() == 1; })) << "no position row";
    EXPECT_EQ(Cell(positions, 0, 1), contract.Code);
    EXPECT_EQ(Cell(positions, 0, 2), "多头");
    EXPECT_TRUE(WaitUntil([&] { return Cell(positions, 0, 4) == "3"; })) << Cell(positions, 0, 4);
    const double average = std::atof(Cell(positions, 0, 3).c_str());
    EXPECT_LE(average, limit) << "filled above the limit";
    EXPECT_GE(average, quote.Quote.BidPrice[0]) << "filled below the market";

    // The fills tab lists the fills of the order: three lots in all, at prices
    // no worse than the limit.
    auto* sides = Item<CTabCtrl>(panel, IDC_SIDE_TAB);
    ASSERT_NE(sides, nullptr);
    CRect fillsTab;
    ASSERT_TRUE(sides->GetItemRect(1, &fillsTab));
    Click(sides, fillsTab.CenterPoint());
    auto* fills = Item<CListCtrl>(panel, IDC_FILL_LIST);
    ASSERT_NE(fills, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return fills->IsWindowVisible() && fills->GetItemCount() > 0; }));
    int lots = 0;
    for (int i = 0; i < fills->GetItemCount(); ++i) {
        EXPECT_EQ(Cell(fills, i, 3), contract.Name);
        EXPECT_LE(std::atof(Cell(fills, i, 6).c_str()), limit);
        lots += std::atoi(Cell(fills, i, 7).c_str());
    }
    EXPECT_EQ(lots, 3);
}

// The user picks a row of the quote list and then opens the trade panel: the
// panel opens on that row's contract.
TEST_F(TradePanelScenario, ThePanelOpensOnTheSelectedQuoteRow)
{
    LoginAsDemo();
    CChartContainer* pane = nullptr;
    ASSERT_TRUE(WaitUntil([&] {
        pane = ActivePane();
        return pane && pane->GridView && pane->GridView->Table.RowCount() > 10;
    }));
    CQuoteGridCtrl& table = pane->GridView->Table;
    const int row = table.TopRow + 3;
    const int height = GetGridStyle().RowHeight;
    QTest::mouseClick(uitest::WidgetOf(&table), Qt::LeftButton, {}, QPoint(60, (row - table.TopRow + 1) * height + height / 2));
    ASSERT_TRUE(WaitUntil([&] { return table.SelectedRow == row; }));
    const DC_Contract selected = table.Rows[static_cast<size_t>(row)]->Contract;

    ClickSideEntry(CChildView::kTrade);
    CWnd* panel = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (panel = Panel()) != nullptr; })) << "the trade panel did not show";
    // As it opens: a later refresh of the list may hand the row over again,
    // which the user does not wait for.
    EXPECT_NE(TextOf(panel->GetDlgItem(IDC_CONTRACT_EDIT)).Find(selected.Code), -1)
        << "合约 shows \"" << TextOf(panel->GetDlgItem(IDC_CONTRACT_EDIT)).GetString() << "\", the selected row "
        << selected.Code;
}


// The user types a limit price, clicks "撤单" with no order chosen and closes
// the program's "请选择一条委托记录" box: the focus comes back to the price
// edit, the typed price stays, and "卖空" goes at it (above the market it
// rests instead of filling at once).
TEST_F(TradePanelScenario, ATypedPriceStaysAfterTheProgramsBoxGivesTheFocusBack)
{
    CDlgTradePanel* panel = nullptr;
    CQuoteGridCtrl* table = LoginAndOpenThePanel(panel);
    ASSERT_NE(table, nullptr);
    int row = -1;
    for (int i = 0; i < table->RowCount(); ++i)
        if (std::strstr(table->Rows[static_cast<size_t>(i)]->Contract.Key, "SHFE RB "))
            row = i;
    ASSERT_GE(row, 0);
    const DC_Contract contract = table->Rows[static_cast<size_t>(row)]->Contract;
    const int height = GetGridStyle().RowHeight;
    QTest::mouseClick(uitest::WidgetOf(table), Qt::LeftButton, {}, QPoint(60, (row - table->TopRow + 1) * height + height / 2));
    ASSERT_TRUE(WaitUntil([&] { return panel->Quote().Quote.LastPrice > 1 && panel->Quote().Quote.AskPrice[0] > 1; }))
        << "the panel has no quote of " << contract.Code;
    // Twenty steps above the offer: a sell there rests.
    const CString typed = QString::number(panel->Quote().Quote.AskPrice[0] + 20 * contract.Breed->Tick, 'f', 0)
                              .toUtf8()
                              .constData();

    Click(panel, CounterPriceSwitch(panel).CenterPoint());
    CWnd* priceBox = panel->GetDlgItem(IDC_PRICE_EDIT);
    ASSERT_TRUE(WaitUntil([&] { return priceBox->IsWindowEnabled() != FALSE; })) << "the price box stayed locked";
    // The panel's window made active as a click on it does; an activation
    // the main window still had queued may come after the first request.
    auto activatePanel = [&] {
        for (int i = 0; i < 10; ++i) {
            priceBox->GetTopLevelParent()->SetForegroundWindow();
            if (uitest::WaitUntilActive(priceBox, 3000))
                return true;
        }
        return false;
    };
    // Entering the edit writes the last price into it; the user types over it.
    ASSERT_TRUE(activatePanel());
    priceBox->SetWindowText("");
    ClickCenter(priceBox);
    ASSERT_TRUE(WaitUntil([&] { return !TextOf(priceBox).IsEmpty(); })) << "entering wrote no last price";
    Replace(priceBox, QString::fromLatin1(typed.GetString()));
    Settle();
    ASSERT_EQ(TextOf(priceBox), typed);
    ASSERT_EQ(CWnd::GetFocus(), priceBox);

    CString said;
    AnswerNextMessageBox(IDOK, &said);
    Click(panel, panel->CancelRect().CenterPoint());
    EXPECT_EQ(said, CString("请选择一条委托记录"));
    // The box gives the activation back to its owner; the user's click on
    // the panel (at "卖空") makes the panel's window active again, and with
    // it the focus comes back to the price edit.
    if (CWnd::GetFocus() != priceBox) {
        ASSERT_TRUE(activatePanel());
    }
    ASSERT_TRUE(WaitUntil([&] { return CWnd::GetFocus() == priceBox; })) << "the focus did not come back";
    Settle();
    EXPECT_EQ(TextOf(priceBox), typed) << "the typed price gave way to the last price";

    const CRect buy = BuyButton(panel);
    Click(panel, CPoint(buy.CenterPoint().x + ClientRectOf(panel, IDC_ENTRY_FRAME).Width() / 3, buy.CenterPoint().y));
    auto* orders = Item<CListCtrl>(panel, IDC_ORDER_LIST);
    ASSERT_NE(orders, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return orders->GetItemCount() == 1; })) << "no order row";
    EXPECT_EQ(Cell(orders, 0, 7), typed.GetString()) << "the order did not go at the typed price";
    EXPECT_EQ(Cell(orders, 0, 5), "卖出");
}

}  // namespace
