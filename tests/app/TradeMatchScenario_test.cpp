// The trade panel beside the quote list, as a user works with it: the panel
// shows the contract of the list's selected row, also when that row is
// clicked again, in 国内主力 and in 自选; and "买多" at the opposite price
// fills at once against the book wqsim shows, with the position and the money
// the panel shows worked out from that book. "买多" for more than the offer
// shows fills no more than that at once, and then no more than wqsim itself
// traded while the market moved on, read on a connection of the test's own.
#include "tests/app/TradePanelSteps.h"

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
#include "tests/app/WqsimQuoteProbe.h"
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

class TradeMatchScenario : public TradePanelSteps<AppScenario> {
protected:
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

// wqsim's quotes of one line as they are pushed, on the test's own connection.
class WqsimQuoteStream {
public:
    WqsimQuoteStream(int port, const std::string& line) : m_client(port), m_line(line)
    {
        if (m_client.Connected())
            m_client.Send("HQDY", line);
    }
    // Reads what arrives within a few milliseconds; the quotes of the line so far.
    const std::vector<std::vector<std::string>>& Read()
    {
        simtest::Packet packet;
        while (m_client.Next(&packet, 5, "HQDY")) {
            if (packet.type != "GZIP")
                continue;
            for (const std::string& text : simtest::Split(simtest::Gunzip(packet.payload), '\n')) {
                std::vector<std::string> f = simtest::Split(text, '|');
                if (f.size() == 40 && f[1] + "|" + f[2] + "|" + f[3] == m_line)
                    m_quotes.push_back(f);
            }
        }
        return m_quotes;
    }

private:
    simtest::QuoteClient m_client;
    std::string m_line;
    std::vector<std::vector<std::string>> m_quotes;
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
    // The fill needs no further quote: the wait only catches one that never comes.
    ASSERT_TRUE(WaitUntil([&] { return positions->GetItemCount() == 1; }))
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

// A buy at the offer for more than the offer shows: the offer's volume fills
// at once, at the offer; the rest rests at that price and over the next ten
// quotes fills, at that price, no more than wqsim traded meanwhile.
TEST_F(TradeMatchScenario, ABuyBeyondTheOfferFillsNoMoreThanTheMarketTraded)
{
    CDlgTradePanel* panel = nullptr;
    CQuoteGridCtrl* list = LoginAndOpenThePanel(panel);
    ASSERT_TRUE(list && panel);
    CQuoteGridCtrl& table = *list;

    // The market stands still while the user picks a contract with an offer
    // whose volume and a little more the account can pay for.
    Control("/_wqsim/clock?hold=1");
    Settle();
    const int height = GetGridStyle().RowHeight;
    CRect client;
    table.GetClientRect(&client);
    const int visible = client.Height() / height - 1;
    auto lineOf = [](const DC_Contract& c) {
        const std::string month = c.Month;
        return std::string(c.Breed->Exchange->Code) + "|" + c.Breed->Code + "|" +
               month.substr(month.size() > 2 ? month.size() - 2 : 0);
    };
    // The cheapest lot leaves the most to rest beyond the offer.
    int row = -1;
    double lot = 0;
    for (int i = table.TopRow; i < table.RowCount() && i < table.TopRow + visible; ++i) {
        const DC_Contract& c = table.Rows[static_cast<size_t>(i)]->Contract;
        DC_ContractQuote q;
        if (i == table.SelectedRow || !c.Breed || !ReadQuote(c, q) || q.Quote.AskPrice[0] < 1 ||
            q.Quote.AskVolume[0] < 1)
            continue;
        const double margin = q.Quote.LastPrice * c.Breed->MarginRate * c.Breed->Unit;
        // A line that wqsim holds a quote of, asked on a connection of the test's own.
        if ((row < 0 || margin < lot) && margin * (q.Quote.AskVolume[0] + 40) < 700000 &&
            ReadWqsimQuotes(Sim().Ports().quote, {lineOf(c)}).size() == 1) {
            row = i;
            lot = margin;
        }
    }
    ASSERT_GE(row, 0) << "no visible contract with an offer the account can buy past";
    const DC_Contract contract = table.Rows[static_cast<size_t>(row)]->Contract;
    const std::string line = lineOf(contract);
    WqsimQuoteStream stream(Sim().Ports().quote, line);
    ASSERT_TRUE(WaitUntil([&] { return !stream.Read().empty(); }, 10000)) << "wqsim sent no quote of " << line;
    const std::vector<std::string> entry = stream.Read().back();
    const double ask = std::atof(entry[30].c_str());
    const int offered = std::atoi(entry[35].c_str());
    const long long entryVolume = std::atoll(entry[15].c_str());
    const int quantity = std::min(offered + 500, static_cast<int>(700000 / lot));
    ASSERT_GE(offered, 1) << line << " offers nothing";
    ASSERT_GT(quantity, offered + 20) << line << ": the account cannot buy past the offer";

    ClickRow(table, row);
    char askText[32];
    std::snprintf(askText, sizeof(askText), "%.*f", contract.Breed->Decimals, ask);
    ASSERT_TRUE(WaitUntil([&] {
        DC_ContractQuote q;
        return std::strcmp(panel->Contract().Key, contract.Key) == 0 &&
               std::string(panel->Buttons()[0].m_strPrice.GetString()) == askText && ReadQuote(contract, q) &&
               q.Quote.Volume == entryVolume;
    })) << "the panel does not show wqsim's offer " << askText;
    CWnd* quantityEdit = panel->GetDlgItem(IDC_QUANTITY_EDIT);
    quantityEdit->SetFocus();
    QTest::keyClick(uitest::WidgetOf(quantityEdit), Qt::Key_A, Qt::ControlModifier);
    Key(quantityEdit, Qt::Key_Delete);
    TypeText(quantityEdit, QString::number(quantity));
    ASSERT_EQ(TextOf(quantityEdit), CString(std::to_string(quantity).c_str()));
    Click(panel, CRect(panel->Buttons()[0].m_rect).CenterPoint());

    // What the panel lists: the order's row (the newest, on top) and the
    // fills of the contract, which must all be at the order's price.
    CListCtrl* orders = dynamic_cast<CListCtrl*>(panel->GetDlgItem(IDC_ORDER_LIST));
    CListCtrl* fills = dynamic_cast<CListCtrl*>(panel->GetDlgItem(IDC_FILL_LIST));
    ASSERT_TRUE(orders && fills);
    auto listed = [&] {
        return orders->GetItemCount() == 1 && Cell(orders, 0, 8) == std::to_string(quantity) &&
               Cell(orders, 0, 7) == askText;
    };
    ASSERT_TRUE(WaitUntil(listed)) << "the buy of " << quantity << " at " << askText << " is not listed";
    auto filled = [&] { return std::atoi(Cell(orders, 0, 9).c_str()); };
    auto fillsAtTheLimit = [&] {
        for (int i = 0; i < fills->GetItemCount(); ++i)
            if (Cell(fills, i, 3) == contract.Name && Cell(fills, i, 6) != askText)
                return false;
        return true;
    };
    const int atEntry = filled();
    EXPECT_EQ(atEntry, offered) << "at entry the buy takes what the offer shows";
    EXPECT_TRUE(fillsAtTheLimit()) << "the buy filled away from the offer";

    // The market moves on for ten quotes of the line. Whenever looked at, the
    // fills listed since entry are within what the program has been told
    // traded (the list is read first: it shows fills of quotes already told).
    const size_t seen = stream.Read().size();
    Control("/_wqsim/clock?hold=0");
    auto within = [&] {
        const int since = filled() - atEntry;
        DC_ContractQuote q;
        EXPECT_TRUE(ReadQuote(contract, q));
        EXPECT_LE(since, q.Quote.Volume - entryVolume) << "filled more than the program was told traded";
        EXPECT_TRUE(fillsAtTheLimit()) << "the resting buy filled away from its price";
    };
    ASSERT_TRUE(WaitUntil([&] {
        within();
        return HasFailure() || stream.Read().size() >= seen + 10;
    }, 60000)) << "wqsim pushed " << stream.Read().size() - seen << " quotes of " << line;
    Control("/_wqsim/clock?hold=1");

    // What wqsim traded up to the quote it holds now, read on its own
    // connection; the program comes to the same quote and lists its fills.
    const WqsimQuotes now = ReadWqsimQuotes(Sim().Ports().quote, {line});
    ASSERT_EQ(now.count(line), 1u);
    const long long held = std::atoll(now.at(line)[15].c_str());
    long long told = -1;
    ASSERT_TRUE(WaitUntil([&] {
        DC_ContractQuote q;
        told = ReadQuote(contract, q) ? q.Quote.Volume : -1;
        return told == held;
    })) << "the program did not come to wqsim's held quote: it shows a volume of " << told << ", wqsim " << held;
    Settle();
    panel->SendMessage(UM_TRADE_PANEL_NOTIFY, 2, 0);
    const int since = filled() - atEntry;
    EXPECT_LE(since, held - entryVolume) << "the resting buy filled " << since << " while wqsim traded "
                                         << held - entryVolume;
    EXPECT_LE(filled(), quantity);
    EXPECT_TRUE(fillsAtTheLimit());
    Control("/_wqsim/clock?hold=0");
}

}  // namespace
