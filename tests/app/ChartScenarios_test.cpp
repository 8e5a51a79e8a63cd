// Charts as a user opens them: a K-line chart from the quote list with its
// default indicators and its flip, the intraday chart behind the switch box
// with its volume pane and its base at the previous settlement, two linked
// panes, indicators removed and added again, Escape back to the list without
// touching the trade panel's contract, and a contract typed into the key
// wizard.
#include "include/ITradePanelHost.h"
#include "include/InstalledService.h"
#include "tests/app/ChartScenarioSteps.h"

#include <QApplication>
#include <QMenu>
#include <QTest>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "include/ITickvault.h"
#include "platform/ui/Screenshot.h"
#include "quotes/ChartContainer.h"
#include "quotes/ChartCtrl.h"
#include "quotes/DlgKeyWizard.h"
#include "quotes/GridStyle.h"
#include "quotes/WndChartContainer.h"
#include "quotes/WndKChart.h"
#include "quotes/WndQuoteGird.h"
#include "shell/ChildView.h"
#include "shell/PageQuote.h"
#include "widgets/PngBtnToolbar.h"

namespace {

using Placement = std::vector<std::pair<int, std::string>>;

// Records what the quote windows hand to the trade panel and passes it on.
class TradeContractProbe : public ITradePanelHost {
public:
    TradeContractProbe() : m_next(InstalledService<ITradePanelHost>::Get())
    {
        InstalledService<ITradePanelHost>::Install(this);
    }
    ~TradeContractProbe() { InstalledService<ITradePanelHost>::Install(m_next); }
    void SetContract(CString key) override
    {
        keys.push_back(key.GetString());
        if (m_next)
            m_next->SetContract(key);
    }
    std::vector<std::string> keys;

private:
    ITradePanelHost* m_next;
};

class ChartScenario : public ChartScenarioSteps {
protected:
    // Logs in; the first workspace's only pane shows the filled quote list.
    CChartContainer& LoginToTheList() { return *LoginToTheQuoteList(3); }
    // Double-clicks a row of the pane's quote list, as the user opens a chart.
    CWndKChart& OpenRow(CChartContainer& pane, int row)
    {
        CQuoteGridCtrl& table = pane.GridView->Table;
        const int height = GetGridStyle().RowHeight;
        const DC_Contract wanted = table.Rows.at(static_cast<size_t>(row))->Contract;
        QTest::mouseDClick(uitest::WidgetOf(&table), Qt::LeftButton, {},
                           QPoint(60, (row - table.TopRow + 1) * height + height / 2));
        EXPECT_TRUE(WaitUntil([&] {
            return pane.ViewKind == 1 && pane.ChartView && std::strcmp(pane.Contract.Key, wanted.Key) == 0 &&
                   pane.ChartView->KLineChart.HeldBarCount() > 0;
        })) << wanted.Key;
        return *pane.ChartView;
    }
    static Placement Indicators(const CCChartCtrl& chart)
    {
        Placement out;
        for (CFormulaItem* item : chart.Formulas())
            out.emplace_back(item->Id, item->Name.ToStdString());
        std::sort(out.begin(), out.end());
        return out;
    }
    static std::string Code(const DC_Contract& contract) { return contract.Code; }
};

TEST_F(ChartScenario, KLineChartFromTheQuoteListShowsItsDefaultIndicatorsAndFlips)
{
    CChartContainer& pane = LoginToTheList();
    CWndKChart& view = OpenRow(pane, 1);
    CCChartCtrl& kline = view.KLineChart;
    EXPECT_EQ(Indicators(kline), (Placement{{0, "MA"}, {1, "VOL"}, {2, "MACD"}}));
    EXPECT_EQ(kline.Chart()->GetPaneCount(), 3);
    ASSERT_TRUE(WaitUntil([&] { return Find(kline, "MACD")->Formula && Find(kline, "MACD")->Formula->Calculated; }));
    // The picture before the flip shows the loaded bars, not the loading chart.
    ASSERT_TRUE(WaitUntil([&] { return !kline.Loading() && kline.Chart()->GetBarCount() > 0; }));
    Settle();
    const UiImage before = GrabWindow(kline.Chart()->GetHwnd());
    Screenshot("ChartScenario.KLineBeforeFlip");

    // "K线反转" on the workspace toolbar.
    CPngBtnToolbar& toolbar = Workspace().Toolbar;
    const auto flip = std::find_if(toolbar.m_buttons.begin(), toolbar.m_buttons.end(),
                                   [](const CPngBtnToolbar::Button& b) { return b.id == 3002; });
    ASSERT_NE(flip, toolbar.m_buttons.end());
    Click(&toolbar, flip->rect.CenterPoint());
    ASSERT_TRUE(WaitUntil([&] { return kline.RedGreenBars; }));
    Settle();
    const UiImage after = GrabWindow(kline.Chart()->GetHwnd());
    ASSERT_EQ(before.pixels.size(), after.pixels.size());
    EXPECT_NE(before.pixels, after.pixels) << "the chart shows the flip at once";
}

TEST_F(ChartScenario, SwitchBoxShowsTheIntradayChartInTheSamePane)
{
    CChartContainer& pane = LoginToTheList();
    CWndKChart& view = OpenRow(pane, 0);
    CWnd* chartWindow = ChartWindow(view.KLineChart);
    CRect client;
    chartWindow->GetClientRect(&client);
    Settle();
    Click(chartWindow, CPoint(client.right - 9, 8));  // the switch box at the top-right corner
    ASSERT_TRUE(WaitUntil([&] { return view.IntradayActive(); }));
    EXPECT_EQ(pane.ViewKind, 2);
    EXPECT_EQ(Workspace().Panes().size(), 1u);
    EXPECT_EQ(pane.ChartView, &view) << "the pane keeps its chart view";

    CCChartCtrl& intraday = view.IntradayChart;
    EXPECT_EQ(Indicators(intraday), (Placement{{1, "VOL"}}));
    DC_ContractQuote quote{};
    ASSERT_EQ(GetTickvault()->SubscribeQuote(nullptr, &pane.Contract, &quote, 1), 0);
    ASSERT_GT(quote.Quote.PreSettlement, 0);
    ASSERT_TRUE(WaitUntil([&] { return intraday.BasePrice() != 0; }));
    EXPECT_NEAR(intraday.BasePrice(), quote.Quote.PreSettlement, 1e-6) << "the base is the previous settlement";
    ASSERT_TRUE(WaitUntil([&] { return intraday.Chart()->GetBarCount() > 0; }));
    Settle();
    Screenshot("ChartScenario.IntradayBehindTheSwitchBox");

    // And back with the box of the intraday chart.
    Click(ChartWindow(intraday), CPoint(client.right - 9, 8));
    ASSERT_TRUE(WaitUntil([&] { return !view.IntradayActive(); }));
    EXPECT_EQ(pane.ViewKind, 1);
    EXPECT_TRUE(WaitUntil([&] { return view.KLineChart.Chart()->GetBarCount() > 0; }));
}

TEST_F(ChartScenario, LinkedPanesFollowTheContractOfEachOther)
{
    CChartContainer& first = LoginToTheList();
    OpenRow(first, 0);
    Workspace().SetGrid(1, 2);  // the layout chooser's two panes side by side
    ASSERT_EQ(Workspace().Panes().size(), 2u);
    CChartContainer* second = Workspace().Panes()[0] == &first ? Workspace().Panes()[1] : Workspace().Panes()[0];
    ASSERT_TRUE(WaitUntil([&] { return !second->Tiles.empty(); }));
    Click(second, second->Tiles[0].Rect.CenterPoint());  // "K线图"
    ASSERT_TRUE(WaitUntil([&] { return second->ViewKind == 1 && second->ChartView; }));

    for (CChartContainer* pane : {&first, second}) {
        CCChartCtrl& chart = pane->ChartView->KLineChart;
        Settle();
        Click(ChartWindow(chart), CPoint(10, 12));  // the link button
        ASSERT_TRUE(WaitUntil([&] { return pane->Linked != 0; }));
    }
    // The first pane steps to its next contract; the second follows.
    const std::string before = first.Contract.Key;
    ASSERT_EQ(std::string(second->Contract.Key), before) << "a new pane starts with the last contract shown";
    first.ChartView->KLineChart.SetFocus();
    Key(ChartWindow(first.ChartView->KLineChart), Qt::Key_PageDown);
    ASSERT_TRUE(WaitUntil([&] { return std::string(first.Contract.Key) != before; }));
    ASSERT_TRUE(WaitUntil([&] { return std::strcmp(second->Contract.Key, first.Contract.Key) == 0; }));
    EXPECT_TRUE(WaitUntil([&] { return Code(second->ChartView->KLineChart.Contract()) == Code(first.Contract); }));
    EXPECT_TRUE(WaitUntil([&] {
        return first.ChartView->KLineChart.Chart()->GetBarCount() > 0 &&
               second->ChartView->KLineChart.Chart()->GetBarCount() > 0;
    }));
}

TEST_F(ChartScenario, IndicatorsRemovedAndAddedAgainKeepOnePerPane)
{
    CChartContainer& pane = LoginToTheList();
    CCChartCtrl& kline = OpenRow(pane, 0).KLineChart;
    ASSERT_TRUE(WaitUntil([&] { return Find(kline, "VOL") && Find(kline, "MACD"); }));
    CPoint caption;
    // The chart knows where it drew the caption once it has painted.
    ASSERT_TRUE(WaitUntil([&] { return FindCaption(kline, Find(kline, "VOL")->GroupId, &caption); }));
    AnswerMenu({QString::fromUtf16(u"移除")});
    Click(ChartWindow(kline), caption);
    ASSERT_TRUE(WaitUntil([&] { return Find(kline, "VOL") == nullptr; }));
    EXPECT_EQ(Indicators(kline), (Placement{{0, "MA"}, {1, "MACD"}})) << "MACD moved down with its pane";
    EXPECT_EQ(kline.Chart()->GetPaneCount(), 2);

    // "加载指标" from the context menu puts KDJ into the active pane (the one
    // clicked last), in place of what it showed.
    AnswerMenu({QString::fromUtf16(u"加载指标"), "KDJ"});
    QTest::mouseClick(uitest::WidgetOf(ChartWindow(kline)), Qt::RightButton, {}, QPoint(200, 100));
    ASSERT_TRUE(WaitUntil([&] { return Find(kline, "KDJ") != nullptr; }));
    const Placement now = Indicators(kline);
    std::set<int> panes;
    for (const auto& [id, name] : now)
        EXPECT_TRUE(id == 0 || panes.insert(id).second) << "two indicators in pane " << id;
    EXPECT_EQ(static_cast<int>(panes.size()) + 1, kline.Chart()->GetPaneCount());

    EXPECT_EQ(now, (Placement{{0, "MA"}, {1, "KDJ"}}));

    // A chart opened now starts with the arrangement the user left, whole:
    // the removal and the indicator added.
    // The right click showed the crosshair: the first Escape only hides it.
    DC_KData bar{};
    while (kline.Chart()->GetCursorBar(&bar)) {
        Key(ChartWindow(kline), Qt::Key_Escape);
        ASSERT_TRUE(WaitUntil([&] { return !kline.Chart()->GetCursorBar(&bar); }));
    }
    Key(ChartWindow(kline), Qt::Key_Escape);
    ASSERT_TRUE(WaitUntil([&] { return pane.ViewKind == 0; }));
    CCChartCtrl& next = OpenRow(pane, 2).KLineChart;
    EXPECT_EQ(Indicators(next), (Placement{{0, "MA"}, {1, "KDJ"}}));
    EXPECT_EQ(next.Chart()->GetPaneCount(), 2);
    EXPECT_TRUE(WaitUntil([&] { return next.Chart()->GetBarCount() > 0; }));
}

TEST_F(ChartScenario, EscapeBackToTheListKeepsTheTradePanelContract)
{
    CChartContainer& pane = LoginToTheList();
    TradeContractProbe probe;
    CWndKChart& view = OpenRow(pane, 2);
    const std::string shown = pane.Contract.Key;
    Settle();
    probe.keys.clear();
    view.KLineChart.SetFocus();
    Key(ChartWindow(view.KLineChart), Qt::Key_Escape);
    ASSERT_TRUE(WaitUntil([&] { return pane.ViewKind == 0 && pane.GridView; }));
    CQuoteGridCtrl& table = pane.GridView->Table;
    ASSERT_TRUE(WaitUntil([&] { return table.SelectedRow >= 0; }));
    Settle();
    EXPECT_EQ(std::string(table.Rows.at(static_cast<size_t>(table.SelectedRow))->Contract.Key), shown)
        << "the list keeps the chart's contract as its row";
    EXPECT_TRUE(probe.keys.empty()) << "handed " << (probe.keys.empty() ? "" : probe.keys.back());
    EXPECT_EQ(std::string(pane.Contract.Key), shown);
}

TEST_F(ChartScenario, ALetterTypedInTheListOpensTheWizardAndItsPick)
{
    CChartContainer& pane = LoginToTheList();
    const DC_Contract wanted = pane.GridView->Table.Rows.at(3)->Contract;
    std::string typed = wanted.Code;
    for (char& c : typed)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    pane.GridView->Table.SetFocus();
    Key(&pane.GridView->Table, Qt::Key_A + (typed[0] - 'a'), QString(QChar(typed[0])));
    ASSERT_TRUE(WaitUntil([] { return KeyWizardInstance && KeyWizardInstance->IsWindowVisible(); }));
    ASSERT_TRUE(WaitUntil([] { return KeyWizardInstance->List.GetCount() > 0; })) << "the first key lists matches";
    CString first;
    KeyWizardInstance->Edit.GetWindowText(first);
    EXPECT_EQ(first, CString(typed.substr(0, 1).c_str())) << "the letter went into the wizard only";
    for (std::size_t i = 1; i < typed.size(); ++i) {
        const char c = typed[i];
        const int key = std::isdigit(static_cast<unsigned char>(c)) ? Qt::Key_0 + (c - '0') : Qt::Key_A + (c - 'a');
        Key(key, QString(QChar(c)));
    }
    ASSERT_TRUE(WaitUntil([] { return KeyWizardInstance->List.GetCount() >= 1; }));
    CString row;
    KeyWizardInstance->List.GetText(0, row);
    Screenshot("ChartScenario.WizardListsTheContract");
    Key(Qt::Key_Return);
    ASSERT_TRUE(WaitUntil([&] { return pane.ViewKind == 1 && Code(pane.Contract) == Code(wanted); })) << row.GetString();
    EXPECT_FALSE(KeyWizardInstance->IsWindowVisible());
    // A click elsewhere hides it again after the next letter.
    Key(&pane.ChartView->KLineChart, Qt::Key_M, "m");
    ASSERT_TRUE(WaitUntil([] { return KeyWizardInstance->IsWindowVisible(); }));
    ClickCenter(&pane);
    EXPECT_TRUE(WaitUntil([] { return !KeyWizardInstance->IsWindowVisible(); }));
}

}  // namespace
