// The quote list's keys as a user works them: a click on a row, the arrows or
// the page keys move the highlight, and Enter (or a period of the workspace
// toolbar) opens the chart of the row highlighted then, in the pane the user
// works in and in a linked pane that followed it.
#include "tests/app/ChartScenarioSteps.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "quotes/ChartContainer.h"
#include "quotes/GridStyle.h"
#include "quotes/WndChartContainer.h"
#include "quotes/WndKChart.h"
#include "quotes/WndQuoteGird.h"
#include "widgets/PngBtnToolbar.h"

namespace {

class QuoteListKeysScenario : public ChartScenarioSteps {
protected:
    // Scrolled back to the top with Page Up (which wraps past the first
    // row), then the row clicked.
    void ClickRow(CQuoteGridCtrl& table, int row)
    {
        for (int i = 0; i < table.RowCount() && table.SelectedRow != 0; ++i) {
            const int from = table.SelectedRow;
            Key(&table, Qt::Key_PageUp);
            ASSERT_TRUE(WaitUntil([&] { return table.SelectedRow != from; }));
        }
        ASSERT_EQ(table.TopRow, 0);
        const int height = GetGridStyle().RowHeight;
        Click(&table, CPoint(60, (row - table.TopRow + 1) * height + height / 2));
        ASSERT_TRUE(WaitUntil([&] { return table.SelectedRow == row; })) << "the click highlighted no row " << row;
    }
    // The pane shows the K-line chart of the contract, by the pane and by
    // the chart's own title contract, with its bars.
    bool ShowsChartOf(CChartContainer& pane, const DC_Contract& wanted)
    {
        return WaitUntil([&] {
            return pane.ViewKind == 1 && pane.ChartView && std::strcmp(pane.Contract.Key, wanted.Key) == 0 &&
                   std::strcmp(pane.ChartView->KLineChart.Contract().Key, wanted.Key) == 0 &&
                   pane.ChartView->KLineChart.HeldBarCount() > 0;
        });
    }
    void BackToTheList(CChartContainer& pane)
    {
        Key(ChartWindow(pane.ChartView->KLineChart), Qt::Key_Escape);
        ASSERT_TRUE(WaitUntil([&] { return pane.ViewKind == 0 && pane.GridView && pane.GridView->Table.RowCount(); }));
    }
    static std::string Named(const DC_Contract& contract) { return std::string(contract.Name) + " " + contract.Key; }
};

// From a click on row 1, each road moves the highlight to a row the keys'
// rules name, and Enter opens that row, never the contract the pane showed
// before; a period button of the workspace toolbar opens it too.
TEST_F(QuoteListKeysScenario, EnterOpensTheRowTheKeysHighlighted)
{
    CChartContainer& pane = *LoginToTheQuoteList(8);
    const int rows = pane.GridView->Table.RowCount();
    CRect client;
    pane.GridView->Table.GetClientRect(&client);
    const int height = GetGridStyle().RowHeight;
    const int page = std::max(1, (client.Height() - height) / height);
    const struct {
        const char* road;
        std::vector<int> keys;
        int row;  // where the keys leave the highlight, from row 1
        bool toolbar;
    } roads[] = {
        {"Down x3", {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down}, 4, false},
        {"Up x5 (past the first row to the last)", std::vector<int>(5, Qt::Key_Up), rows - 4, false},
        {"Page Down", {Qt::Key_PageDown}, std::min(1 + page, rows - 1), false},
        {"Page Up", {Qt::Key_PageUp}, 0, false},
        {"Down x2, then 日线 on the toolbar", {Qt::Key_Down, Qt::Key_Down}, 3, true},
    };
    for (const auto& each : roads) {
        SCOPED_TRACE(each.road);
        CQuoteGridCtrl& table = pane.GridView->Table;
        ClickRow(table, 1);
        for (const int key : each.keys)
            Key(&table, key);
        ASSERT_TRUE(WaitUntil([&] { return table.SelectedRow == each.row; }))
            << "the highlight is on row " << table.SelectedRow;
        const DC_Contract wanted = table.Rows.at(static_cast<size_t>(each.row))->Contract;
        if (each.toolbar) {
            CPngBtnToolbar& toolbar = Workspace().Toolbar;
            toolbar.LayoutButtons();
            const auto day = std::find_if(toolbar.m_buttons.begin(), toolbar.m_buttons.end(),
                                          [](const CPngBtnToolbar::Button& b) { return b.id == 1010; });
            ASSERT_NE(day, toolbar.m_buttons.end());
            Click(&toolbar, day->rect.CenterPoint());
        } else {
            Key(&table, Qt::Key_Return);
        }
        ASSERT_TRUE(ShowsChartOf(pane, wanted))
            << "wanted " << Named(wanted) << ", the pane shows " << Named(pane.Contract) << " in view "
            << pane.ViewKind << ", its chart "
            << (pane.ChartView ? Named(pane.ChartView->KLineChart.Contract()) : std::string("none"));
        Screenshot(std::string("QuoteListKeysScenario.") + (each.toolbar ? "Toolbar" : "Enter") +
                   std::to_string(each.row));
        BackToTheList(pane);
    }
}

// Two linked quote lists: the highlight moved in one is followed by the
// other, and the keys moved on in the other are followed back. Enter in
// either opens the row highlighted in it.
TEST_F(QuoteListKeysScenario, EnterInEitherLinkedListOpensItsHighlightedRow)
{
    CChartContainer& first = *LoginToTheQuoteList(8);
    Workspace().SetGrid(1, 2);
    ASSERT_EQ(Workspace().Panes().size(), 2u);
    CChartContainer* second = Workspace().Panes()[0] == &first ? Workspace().Panes()[1] : Workspace().Panes()[0];
    ASSERT_TRUE(WaitUntil([&] { return second->Tiles.size() == 6; }));
    Click(second, second->Tiles[2].Rect.CenterPoint());  // "行情报价"
    ASSERT_TRUE(WaitUntil([&] { return second->GridView && second->GridView->Table.RowCount() > 8; }));
    // Linked as the link icon of each pane's title strip links them.
    first.SetLinked(true);
    second->SetLinked(true);

    CQuoteGridCtrl& one = first.GridView->Table;
    CQuoteGridCtrl& other = second->GridView->Table;
    const auto highlighted = [](CQuoteGridCtrl& table) {
        return table.SelectedRow >= 0 ? std::string(table.Rows.at(static_cast<size_t>(table.SelectedRow))->Contract.Key)
                                      : std::string();
    };
    ClickRow(one, 1);
    for (int i = 0; i < 3; ++i)
        Key(&one, Qt::Key_Down);
    ASSERT_TRUE(WaitUntil([&] { return one.SelectedRow == 4; }));
    const std::string moved = one.Rows.at(4)->Contract.Key;
    ASSERT_TRUE(WaitUntil([&] { return highlighted(other) == moved; })) << "the linked list did not follow";

    const int next = other.SelectedRow + 1;
    Key(&other, Qt::Key_Down);
    ASSERT_TRUE(WaitUntil([&] { return other.SelectedRow == next; }));
    const DC_Contract wanted = other.Rows.at(static_cast<size_t>(next))->Contract;
    ASSERT_TRUE(WaitUntil([&] { return highlighted(one) == wanted.Key; })) << "the first list did not follow back";

    for (CChartContainer* pane : {second, &first}) {
        Key(&pane->GridView->Table, Qt::Key_Return);
        EXPECT_TRUE(ShowsChartOf(*pane, wanted))
            << "wanted " << Named(wanted) << ", the " << (pane == second ? "second" : "first") << " pane shows "
            << Named(pane->Contract);
        if (pane->ChartView)
            BackToTheList(*pane);
    }
}

} // namespace
