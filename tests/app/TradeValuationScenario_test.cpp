// The simulated account as the trade panel shows it, worked out apart from
// the account's code: from the fills the panel lists, the prices wqsim holds
// (read on a connection of the test's own) and the multipliers, margin rates
// and fees of wqsim's catalogue. Checked while the market trades, after the
// quote link was lost while the market traded on (and after a part of a
// side was closed there), and across a market replay
// that is played and stopped: starting the replay closes the live positions
// at the live last price, and after the stop a new order fills and is valued
// at wqsim's live prices, not at replayed ones.
#include "tests/app/ReplaySteps.h"
#include "tests/app/TradePanelSteps.h"

#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "include/ITickvault.h"
#include "platform/ui/ListCtrl.h"
#include "quotes/ChartContainer.h"
#include "quotes/GridStyle.h"
#include "quotes/QuoteGridCtrl.h"
#include "quotes/QuoteRowItem.h"
#include "quotes/WndChartContainer.h"
#include "quotes/WndQuoteGird.h"
#include "replay/DlgTimeCenter.h"
#include "shell/ChildView.h"
#include "shell/DlgTradePanelContainer.h"
#include "shell/PageQuote.h"
#include "tests/app/WqsimQuoteProbe.h"
#include "trade/DlgTradePanel.h"
#include "trade/TradeResources.h"

namespace {

// What wqsim's breed catalogue lists for the breeds traded here.
struct CatalogueBreed {
    const char* key;  // exchange and breed, as a contract key begins
    double unit;
    double marginRate;
    bool feeIsRate;  // a rate of the turnover, else an amount per unit
    double fee;
};
const CatalogueBreed kCatalogue[] = {{"SHFE RB ", 10, 0.09, true, 0.0001},
                                     {"SHFE HC ", 10, 0.09, true, 0.0001},
                                     {"SHFE AL ", 5, 0.10, false, 3.0},
                                     {"SHFE ZN ", 5, 0.10, false, 3.0},
                                     {"SHFE SS ", 5, 0.10, false, 2.0}};

constexpr double kStartMoney = 1000000;

// What closes of part of a side realised and their fees, and what a working
// order holds frozen.
struct Closed {
    double profit = 0;
    double fees = 0;
    double frozenMargin = 0;
    double frozenFee = 0;
};

// One side held, as the test placed it and as the panel listed its fills.
struct Held {
    DC_Contract contract;
    CatalogueBreed breed;
    std::string line;  // wqsim's subscription line
    int side = 1;      // 1 long, -1 short
    int volume = 0;        // held now
    int opened = 0;        // filled by the opening order
    double average = 0;    // from the fill list
    double entryLast = 0;  // wqsim's last price when the order was placed
    double FeePerUnit(double last) const { return breed.feeIsRate ? last * breed.fee * breed.unit : breed.fee; }
    double Margin() const { return entryLast * breed.marginRate * breed.unit * volume; }
    double OpenFee() const { return FeePerUnit(entryLast) * opened; }
    double Profit(double last) const { return side * (last - average) * volume * breed.unit; }
};

class TradeValuationScenario : public TradePanelSteps<ReplaySteps> {
protected:
    std::vector<std::string> WqsimOptions() const override
    {
        return {"--seed", "11", "--clock", "2026-12-14 10:40:00"};
    }
    // The switch between the opposite price and the typed one, beside the price box.
    static CRect CounterPriceSwitch(CWnd* panel)
    {
        CRect f, price;
        panel->GetDlgItem(IDC_ENTRY_FRAME)->GetWindowRect(&f);
        panel->ScreenToClient(&f);
        panel->GetDlgItem(IDC_PRICE_EDIT)->GetWindowRect(&price);
        panel->ScreenToClient(&price);
        return CRect(price.left + 40, f.top + 6, price.left + 60, f.top + 26);
    }
    static CListCtrl* List(CDlgTradePanel* panel, UINT id) { return dynamic_cast<CListCtrl*>(panel->GetDlgItem(id)); }
    static std::string Cell(CListCtrl* list, int row, int column) { return list->GetItemText(row, column).GetString(); }
    static std::string LineOf(const DC_Contract& c)
    {
        const std::string month = c.Month;
        return std::string(c.Breed->Exchange->Code) + "|" + c.Breed->Code + "|" +
               month.substr(month.size() > 2 ? month.size() - 2 : 0);
    }
    static std::string PriceText(const DC_Contract& c, double price)
    {
        char text[64];
        std::snprintf(text, sizeof(text), "%.*f", c.Breed->Decimals, price);
        return text;
    }
    static double Field(const WqsimQuotes& quotes, const std::string& line, int field)
    {
        auto it = quotes.find(line);
        return it == quotes.end() ? 0 : std::atof(it->second[static_cast<size_t>(field)].c_str());
    }
    static bool ReadQuote(const DC_Contract& contract, DC_ContractQuote& out)
    {
        DC_Contract copy = contract;
        out = DC_ContractQuote{};
        return GetTickvault()->SubscribeQuote(nullptr, &copy, &out, 1) == 0;
    }
    // A visible row of the table with a breed of the catalogue, other than
    // the ones given.
    int VisibleRowOf(CQuoteGridCtrl& table, const std::vector<std::string>& taken, CatalogueBreed& breed)
    {
        const int height = GetGridStyle().RowHeight;
        CRect client;
        table.GetClientRect(&client);
        const int visible = client.Height() / height - 1;
        for (int i = table.TopRow; i < table.RowCount() && i < table.TopRow + visible; ++i) {
            const DC_Contract& c = table.Rows[static_cast<size_t>(i)]->Contract;
            for (const CatalogueBreed& b : kCatalogue) {
                if (std::strncmp(c.Key, b.key, std::strlen(b.key)) != 0)
                    continue;
                bool used = false;
                for (const std::string& key : taken)
                    used = used || key.compare(0, std::strlen(b.key), b.key) == 0;
                if (!used) {
                    breed = b;
                    return i;
                }
            }
        }
        return -1;
    }
    void ClickRow(CQuoteGridCtrl& table, int row)
    {
        const int height = GetGridStyle().RowHeight;
        Click(&table, CPoint(60, (row - table.TopRow + 1) * height + height / 2));
    }
    void Replace(CWnd* edit, const QString& text)
    {
        edit->SetFocus();
        QTest::keyClick(uitest::WidgetOf(edit), Qt::Key_A, Qt::ControlModifier);
        Key(edit, Qt::Key_Delete);
        TypeText(edit, text);
    }

    // The user picks the row, waits for the panel to show wqsim's price on
    // the button and clicks "买多" (side 1) or "卖空" (-1) at the opposite
    // price; the market stands still meanwhile. Answers the side held, its
    // average worked out from the fills the panel lists.
    Held Trade(CQuoteGridCtrl& table, CDlgTradePanel* panel, int row, const CatalogueBreed& breed, int side,
               int volume)
    {
        Held held;
        held.contract = table.Rows[static_cast<size_t>(row)]->Contract;
        held.breed = breed;
        held.line = LineOf(held.contract);
        held.side = side;
        const WqsimQuotes wqsim = ReadWqsimQuotes(Sim().Ports().quote, {held.line});
        EXPECT_EQ(wqsim.size(), 1u) << held.line;
        held.entryLast = Field(wqsim, held.line, 10);
        const double opposite = Field(wqsim, held.line, side == 1 ? 30 : 20);
        const int shown = static_cast<int>(Field(wqsim, held.line, side == 1 ? 35 : 25));
        held.volume = std::min(volume, shown);
        held.opened = held.volume;
        EXPECT_GE(held.volume, 1) << held.line << " has nothing at the opposite best";

        ClickRow(table, row);
        const BuySellBtn* button = nullptr;
        const bool ready = WaitUntil([&] {
            DC_ContractQuote q;
            button = &panel->Buttons()[side == 1 ? 0 : 1];
            return std::strcmp(panel->Contract().Key, held.contract.Key) == 0 &&
                   std::string(button->m_strPrice.GetString()) == PriceText(held.contract, opposite) &&
                   ReadQuote(held.contract, q) && std::fabs(q.Quote.LastPrice - held.entryLast) < 1e-3;
        }, 60000);
        EXPECT_TRUE(ready) << held.contract.Key << ": the button shows "
                           << (button ? button->m_strPrice.GetString() : "") << ", wqsim's opposite best "
                           << opposite;
        if (!ready)
            return held;
        Replace(panel->GetDlgItem(IDC_QUANTITY_EDIT), QString::number(held.volume));
        Click(panel, CRect(button->m_rect).CenterPoint());

        // The fills the panel lists for the contract: the whole order, at once,
        // at wqsim's opposite best.
        CListCtrl* fills = List(panel, IDC_FILL_LIST);
        int lots = 0;
        double turnover = 0, fee = 0;
        const bool filled = WaitUntil([&] {
            lots = 0;
            turnover = 0;
            fee = 0;
            for (int i = 0; i < fills->GetItemCount(); ++i)
                if (Cell(fills, i, 3) == held.contract.Name && Cell(fills, i, 5) == "开仓" &&
                    Cell(fills, i, 4) == (side == 1 ? "买入" : "卖出")) {
                    lots += std::atoi(Cell(fills, i, 7).c_str());
                    turnover += std::atoi(Cell(fills, i, 7).c_str()) * std::atof(Cell(fills, i, 6).c_str());
                    fee += std::atof(Cell(fills, i, 8).c_str());
                }
            return lots == held.volume;
        }, 10000);
        EXPECT_NEAR(fee, held.OpenFee(), 0.011) << "the fees of the fills of " << held.contract.Key;
        EXPECT_TRUE(filled) << held.contract.Key << ": " << lots << " of " << held.volume
                            << " filled while the market stood still";
        held.average = lots > 0 ? turnover / lots : 0;
        EXPECT_NEAR(held.average, opposite, 1e-6) << held.contract.Key << " did not fill at wqsim's opposite best";
        return held;
    }

    // What the panel shows that differs from the account worked out from the
    // sides held, the money they started from and wqsim's prices now; empty
    // when all agrees.
    std::string Differences(CDlgTradePanel* panel, const std::vector<Held>& sides, double start,
                            const WqsimQuotes& wqsim, const Closed& closed)
    {
        double margin = closed.frozenMargin, fees = closed.fees + closed.frozenFee, profit = 0;
        for (const Held& h : sides) {
            margin += h.Margin();
            fees += h.OpenFee();
            profit += h.Profit(Field(wqsim, h.line, 10));
        }
        const double available = start - margin - fees + closed.profit;
        const std::pair<const char*, double> expected[] = {{"权益", available + margin + profit},
                                                           {"可用", available},
                                                           {"保证金", margin},
                                                           {"浮盈", profit},
                                                           {"平盈", closed.profit},
                                                           {"手续费", fees}};
        std::ostringstream out;
        const std::vector<std::string>& lines = panel->SummaryLines();
        if (lines.size() != 7)
            return "the summary has " + std::to_string(lines.size()) + " lines\n";
        for (size_t i = 0; i < 6; ++i) {
            const std::string caption = std::string(expected[i].first) + ":";
            const std::string& line = lines[i + 1];
            if (line.compare(0, caption.size(), caption) != 0 ||
                std::fabs(std::atof(line.c_str() + caption.size()) - expected[i].second) > 0.011)
                out << line << ", worked out " << std::fixed << expected[i].second << "\n";
        }
        CListCtrl* positions = List(panel, IDC_POSITION_LIST);
        // A side closed whole leaves no row.
        const auto held = std::count_if(sides.begin(), sides.end(), [](const Held& h) { return h.volume > 0; });
        if (positions->GetItemCount() != static_cast<int>(held))
            out << positions->GetItemCount() << " position rows for " << held << " sides held\n";
        for (int row = 0; row < positions->GetItemCount(); ++row) {
            const Held* h = nullptr;
            for (const Held& s : sides)
                if (s.volume > 0 && Cell(positions, row, 1) == s.contract.Code)
                    h = &s;
            if (!h) {
                out << "a position row of " << Cell(positions, row, 1) << "\n";
                continue;
            }
            const double last = Field(wqsim, h->line, 10);
            auto near = [](const std::string& text, double value, double tolerance) {
                return !text.empty() && std::fabs(std::atof(text.c_str()) - value) <= tolerance;
            };
            if (Cell(positions, row, 2) != (h->side == 1 ? "多头" : "空头") ||
                Cell(positions, row, 3) != PriceText(h->contract, h->average) ||
                Cell(positions, row, 4) != std::to_string(h->volume) ||
                !near(Cell(positions, row, 5), h->Profit(last), 0.011) ||
                !near(Cell(positions, row, 6), h->Margin(), 0.011))
                out << h->contract.Code << " row: " << Cell(positions, row, 2) << " " << Cell(positions, row, 3) << " "
                    << Cell(positions, row, 4) << " " << Cell(positions, row, 5) << " " << Cell(positions, row, 6)
                    << ", worked out " << PriceText(h->contract, h->average) << " " << h->volume << " "
                    << h->Profit(last) << " " << h->Margin() << " at wqsim's last " << last << "\n";
        }
        return out.str();
    }
    // With the market held, the panel comes to show the account worked out.
    void ExpectAccount(CDlgTradePanel* panel, const std::vector<Held>& sides, double start, const char* when,
                       const Closed& closed = {})
    {
        std::vector<std::string> lines;
        for (const Held& h : sides)
            lines.push_back(h.line);
        const WqsimQuotes wqsim = ReadWqsimQuotes(Sim().Ports().quote, lines);
        ASSERT_EQ(wqsim.size(), lines.size()) << when;
        std::string differences;
        WaitUntil([&] { return (differences = Differences(panel, sides, start, wqsim, closed)).empty(); }, 30000);
        EXPECT_EQ(differences, "") << when;
    }
};

TEST_F(TradeValuationScenario, TheAccountIsValuedAtWqsimsPricesLiveAfterALostLinkAndAcrossAReplay)
{
    CDlgTradePanel* panel = nullptr;
    CQuoteGridCtrl* list = LoginAndOpenThePanel(panel);
    ASSERT_TRUE(list && panel);
    CQuoteGridCtrl& table = *list;
    ASSERT_TRUE(WaitUntil([&] { return panel->SummaryLines().size() == 7; }));
    ASSERT_EQ(panel->SummaryLines()[1], "权益:1000000.00");

    // A long of two and a short of one, on two breeds, the market standing still.
    CatalogueBreed longBreed{}, shortBreed{};
    const int longRow = VisibleRowOf(table, {}, longBreed);
    ASSERT_GE(longRow, 0) << "no row of a catalogued breed in view";
    const int shortRow = VisibleRowOf(table, {longBreed.key}, shortBreed);
    ASSERT_GE(shortRow, 0) << "no second row of a catalogued breed in view";
    Control("/_wqsim/clock?hold=1");
    std::vector<Held> sides;
    sides.push_back(Trade(table, panel, longRow, longBreed, 1, 2));
    sides.push_back(Trade(table, panel, shortRow, shortBreed, -1, 1));
    ASSERT_FALSE(HasFailure());

    // A buy far below the market works on: its margin and fee stay frozen.
    Closed closed;
    {
        const Held& shown = sides[1];
        const WqsimQuotes now = ReadWqsimQuotes(Sim().Ports().quote, {shown.line});
        const double last = Field(now, shown.line, 10);
        const double tick = shown.contract.Breed->Tick;
        const double price = std::floor(last * 0.9 / tick) * tick;
        Click(panel, CounterPriceSwitch(panel).CenterPoint());
        CWnd* priceBox = panel->GetDlgItem(IDC_PRICE_EDIT);
        ASSERT_TRUE(WaitUntil([&] { return priceBox->IsWindowEnabled() != FALSE; })) << "the price box stayed locked";
        Replace(priceBox, QString::fromStdString(PriceText(shown.contract, price)));
        Replace(panel->GetDlgItem(IDC_QUANTITY_EDIT), "1");
        Click(panel, CRect(panel->Buttons()[0].m_rect).CenterPoint());
        CListCtrl* orders = List(panel, IDC_ORDER_LIST);
        ASSERT_TRUE(WaitUntil([&] { return orders->GetItemCount() == 3 && Cell(orders, 0, 4) == "排队"; }))
            << "the buy below the market is not listed as working";
        closed.frozenMargin = last * shown.breed.marginRate * shown.breed.unit;
        closed.frozenFee = shown.FeePerUnit(last);
        Click(panel, CounterPriceSwitch(panel).CenterPoint());
        ASSERT_TRUE(WaitUntil([&] { return priceBox->IsWindowEnabled() == FALSE; }));
    }
    ExpectAccount(panel, sides, kStartMoney, "after the fills", closed);

    // The market trades on for a while, then stands still again.
    Control("/_wqsim/clock?hold=0");
    {
        DC_ContractQuote first;
        ASSERT_TRUE(ReadQuote(sides[0].contract, first));
        ASSERT_TRUE(WaitUntil([&] {
            DC_ContractQuote now;
            return ReadQuote(sides[0].contract, now) && now.Quote.UpdateTime > first.Quote.UpdateTime + 5;
        }, 60000)) << "the market did not move";
    }
    Control("/_wqsim/clock?hold=1");
    ExpectAccount(panel, sides, kStartMoney, "while the market traded", closed);

    // The link drops, the market trades on for three minutes, the program
    // reconnects by itself.
    ASSERT_NO_FATAL_FAILURE(LoseTheLinkUntil("2026-12-14+10:44:30"));
    ExpectAccount(panel, sides, kStartMoney, "after the reconnection", closed);

    // The user closes one unit of the long at the opposite price: it fills at
    // wqsim's bid, realises its profit, frees its share of the margin and
    // pays its fee.
    {
        Held& held = sides[0];
        const WqsimQuotes now = ReadWqsimQuotes(Sim().Ports().quote, {held.line});
        const double bid = Field(now, held.line, 20);
        ASSERT_GE(Field(now, held.line, 25), 1) << "no bid to close against";
        CListCtrl* positions = List(panel, IDC_POSITION_LIST);
        int row = -1;
        for (int i = 0; i < positions->GetItemCount(); ++i)
            if (Cell(positions, i, 1) == held.contract.Code)
                row = i;
        ASSERT_GE(row, 0);
        positions->SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
        Replace(panel->GetDlgItem(IDC_QUANTITY_EDIT), "1");
        Click(panel, CRect(panel->Buttons()[2].m_rect).CenterPoint());
        CListCtrl* fills = List(panel, IDC_FILL_LIST);
        ASSERT_TRUE(WaitUntil([&] {
            for (int i = 0; i < fills->GetItemCount(); ++i)
                if (Cell(fills, i, 3) == held.contract.Name && Cell(fills, i, 5) == "平仓")
                    return true;
            return false;
        }, 10000)) << "the close did not fill while the market stood still";
        for (int i = 0; i < fills->GetItemCount(); ++i)
            if (Cell(fills, i, 3) == held.contract.Name && Cell(fills, i, 5) == "平仓") {
                EXPECT_EQ(Cell(fills, i, 6), PriceText(held.contract, bid)) << "the close did not fill at wqsim's bid";
                EXPECT_EQ(Cell(fills, i, 7), "1");
                closed.profit += (std::atof(Cell(fills, i, 6).c_str()) - held.average) * held.breed.unit;
            }
        closed.fees += held.FeePerUnit(Field(now, held.line, 10));
        held.volume -= 1;
    }
    ExpectAccount(panel, sides, kStartMoney, "after a part of the long was closed", closed);

    // Starting a replay cancels the working buy and closes the live sides at
    // wqsim's last prices (the market still stands), with their fees; the new
    // account starts from there.
    std::vector<std::string> lines;
    for (const Held& h : sides)
        lines.push_back(h.line);
    const WqsimQuotes live = ReadWqsimQuotes(Sim().Ports().quote, lines);
    ASSERT_EQ(live.size(), lines.size());
    double afterLive = kStartMoney + closed.profit - closed.fees;
    for (const Held& h : sides) {
        const double last = Field(live, h.line, 10);
        afterLive += h.Profit(last) - h.OpenFee() - h.FeePerUnit(last) * h.volume;
    }
    CDlgTimeCenter* bar = nullptr;
    ASSERT_NO_FATAL_FAILURE(PlayReplayOf(2026, 12, 11, &bar));
    ExpectAccount(panel, {}, afterLive, "when the replay started");
    ASSERT_NO_FATAL_FAILURE(WaitForTheReplayToLoad());
    ASSERT_TRUE(WaitUntil([&] { return FirstRowDay(table) == 20261211; }, 120000))
        << "the table never showed Friday; the replay clock reads " << GetTickvault()->GetServerTime(false);
    ExpectAccount(panel, {}, afterLive, "while the replay played");

    // The replay stops with the market standing somewhat later; a new buy of
    // the contract the panel still shows fills at wqsim's live offer and is
    // valued at its live last price.
    ASSERT_NO_FATAL_FAILURE(StopReplayWithTheMarketAt(bar, "2026-12-14+10:46:00"));
    ExpectAccount(panel, {}, afterLive, "when the replay stopped");
    ASSERT_TRUE(WaitUntil([&] { return FirstRowDay(table) == 20261214; }, 60000)) << "the table stayed on Friday";
    const int again = [&] {
        for (int i = table.TopRow; i < table.RowCount(); ++i)
            if (std::strcmp(table.Rows[static_cast<size_t>(i)]->Contract.Key, sides[1].contract.Key) == 0)
                return i;
        return -1;
    }();
    ASSERT_GE(again, 0);
    const std::vector<Held> after = {Trade(table, panel, again, shortBreed, 1, 1)};
    ASSERT_FALSE(HasFailure());
    ExpectAccount(panel, after, afterLive, "after the replay");
    Control("/_wqsim/clock?hold=0");
}

}  // namespace
