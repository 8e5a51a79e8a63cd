// A market replay of a day whose main contracts differ from today's: the
// quote list shows that day's main contracts while it runs, and today's
// contracts and names again once the user stops it.
#include "tests/app/ReplaySteps.h"

#include "include/ITickvault.h"
#include "quotes/ChartContainer.h"
#include "quotes/ChartCtrl.h"
#include "quotes/GridStyle.h"
#include "quotes/WndKChart.h"
#include "quotes/QuoteGridCtrl.h"
#include "quotes/WndChartContainer.h"
#include "quotes/WndQuoteGird.h"
#include "replay/DlgBackPlayBuffing.h"
#include "replay/DlgTimeCenter.h"
#include "shell/ChildView.h"
#include "widgets/DlgStartEndTimeCtrl.h"
#include "shell/PageQuote.h"

#include <QTest>

#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using Rows = std::vector<std::pair<std::string, std::string>>;  // key, name

// Fixture that adds readers of the active pane's quote table to the replay steps; each reads the
// table as it stands at the call, so the tests poll them inside WaitUntil.
class ReplayQuoteNamesScenario : public ReplaySteps {
protected:
    CQuoteGridCtrl* Table()
    {
        // Null when there is no active pane or the pane has no grid view; the helpers below then
        // behave as if the table were empty.
        CChartContainer* pane = ActivePane();
        return pane && pane->GridView ? &pane->GridView->Table : nullptr;
    }
    Rows ShownRows()
    {
        // Key and name of each row in display order, so comparing two results with == checks the
        // order as well as the contents.
        Rows out;
        if (CQuoteGridCtrl* table = Table())
            for (QG_RowItem* row : table->Rows)
                out.emplace_back(row->Contract.Key, row->Contract.Name);
        return out;
    }
    // The last price of the row whose key holds the text (0 without a quote).
    double LastPrice(const std::string& keyPart)
    {
        // Only the first row whose key contains the text is read; later matches are ignored.
        if (CQuoteGridCtrl* table = Table())
            for (QG_RowItem* row : table->Rows)
                if (std::string(row->Contract.Key).find(keyPart) != std::string::npos) {
                    DC_Quote quote;
                    std::map<int, COLORREF> flashes;
                    // The snapshot also fills the row's flash colours, which are not needed here
                    // and are dropped.
                    row->GetSnapshot(quote, flashes);
                    return quote.LastPrice;
                }
        return 0;
    }
    static std::string NameOfBreed(const Rows& rows, const std::string& breedKeyPart)
    {
        // The key is matched by substring, and the first match wins. An empty result means no row
        // matched.
        for (const auto& [key, name] : rows)
            if (key.find(breedKeyPart) != std::string::npos)
                return name;
        return {};
    }
};

TEST_F(ReplayQuoteNamesScenario, StoppingAReplayBringsBackTodaysMainContracts)
{
    LoginAsDemo();
    // More than ten rows is taken as the list having loaded, before today's rows are recorded for
    // the final comparison.
    ASSERT_TRUE(WaitUntil([&] { return ShownRows().size() > 10; })) << "the main-contract list did not fill";
    const Rows today = ShownRows();
    const std::string todaysBitumen = NameOfBreed(today, "SHFE BU");
    ASSERT_FALSE(todaysBitumen.empty()) << "no 沥青 row today";
    // A live price before the replay gives the check after the stop a known state to return to.
    ASSERT_TRUE(WaitUntil([&] { return LastPrice("SHFE BU") > 0; })) << "no live 沥青 quote";

    ClickSideEntry(CChildView::kReplay);
    ASSERT_TRUE(WaitUntil([] { return TimeCenterInstance && TimeCenterInstance->IsWindowVisible(); }));
    CDlgTimeCenter* bar = TimeCenterInstance;
    // ChooseStartDay asserts inside, so the test ends here if the bar does not start on the picked
    // day.
    ASSERT_NO_FATAL_FAILURE(ChooseStartDay(bar, 2020, 5, 8));

    Click(bar, bar->m_buttons[CDlgTimeCenter::CmdPlay]->m_rect.CenterPoint());
    ASSERT_EQ(bar->m_state, CDlgTimeCenter::Playing);
    std::string replayBitumen;
    // Each poll stores the current name so the failure message after the stop can report it. The
    // wait passes only on a non-empty name that differs from today's.
    ASSERT_TRUE(WaitUntil([&] {
        replayBitumen = NameOfBreed(ShownRows(), "SHFE BU");
        return !replayBitumen.empty() && replayBitumen != todaysBitumen;
    })) << "the list kept today's 沥青 contract during the replay";
    Screenshot("ReplayQuoteNamesScenario.DuringTheReplay");

    Click(bar, bar->m_buttons[CDlgTimeCenter::CmdStop]->m_rect.CenterPoint());
    ASSERT_EQ(bar->m_state, CDlgTimeCenter::Stopped);
    // The whole list must match the earlier snapshot: keys, names and row order.
    EXPECT_TRUE(WaitUntil([&] { return ShownRows() == today; }))
        << "after the stop the 沥青 row reads " << NameOfBreed(ShownRows(), "SHFE BU") << ", today "
        << todaysBitumen << " (the replay's was " << replayBitumen << ")";
    // Live again: today's quotes fill the rows and the loading box is gone.
    EXPECT_TRUE(WaitUntil([&] { return LastPrice("SHFE BU") > 0; })) << "no live 沥青 quote after the stop";
    // The buffering dialog counts as gone whether its window was never created or is only hidden.
    EXPECT_TRUE(WaitUntil([] { return !BuffingDialog().GetSafeHwnd() || !BuffingDialog().IsWindowVisible(); }));
}

TEST_F(ReplayQuoteNamesScenario, AChartOpenAcrossAReplayNamesItsContractAsTodayAfterIt)
{
    LoginAsDemo();
    ASSERT_TRUE(WaitUntil([&] { return ShownRows().size() > 10; })) << "the main-contract list did not fill";
    CQuoteGridCtrl* table = Table();
    // The loop keeps the last matching row, and row stays -1 when none matches.
    int row = -1;
    for (int i = 0; i < table->RowCount(); ++i)
        if (std::strstr(table->Rows[static_cast<size_t>(i)]->Contract.Key, "SHFE BU "))
            row = i;
    ASSERT_GE(row, 0);
    const std::string todaysName = table->Rows[static_cast<size_t>(row)]->Contract.Name;
    const int height = GetGridStyle().RowHeight;
    // The point lies one row height below the row's offset from TopRow, at mid-height. For
    // example, row 3 with TopRow 0 and height 20 gives y = 4*20 + 20/2 = 90.
    QTest::mouseDClick(uitest::WidgetOf(table), Qt::LeftButton, {}, QPoint(60, (row - table->TopRow + 1) * height + height / 2));
    CChartContainer* pane = ActivePane();
    ASSERT_TRUE(WaitUntil([&] { return pane->ViewKind == 1 && pane->ChartView && std::strstr(pane->Contract.Key, "SHFE BU "); }));
    CCChartCtrl& chart = pane->ChartView->KLineChart;
    ASSERT_TRUE(WaitUntil([&] { return std::string(chart.Contract().Name) == todaysName; })) << chart.Contract().Name;
    ASSERT_TRUE(WaitUntil([&] { return chart.HeldBarCount() > 40; }));
    // Recorded so that the bar count after the stop can be compared with the live count.
    const int liveBars = chart.HeldBarCount();

    ClickSideEntry(CChildView::kReplay);
    ASSERT_TRUE(WaitUntil([] { return TimeCenterInstance && TimeCenterInstance->IsWindowVisible(); }));
    CDlgTimeCenter* bar = TimeCenterInstance;
    ASSERT_NO_FATAL_FAILURE(ChooseStartDay(bar, 2020, 5, 8));
    Click(bar, bar->m_buttons[CDlgTimeCenter::CmdPlay]->m_rect.CenterPoint());
    ASSERT_EQ(bar->m_state, CDlgTimeCenter::Playing);
    // Waits until the server time falls below the fixed bound before reading the chart, and Settle
    // then lets pending work run.
    ASSERT_TRUE(WaitUntil([&] { return GetTickvault()->GetServerTime(false) < 1700000000; }));
    Settle();
    // Used only in the failure message below; nothing is asserted on it.
    std::string duringName = chart.Contract().Name;
    Screenshot("ReplayQuoteNamesScenario.ChartDuringTheReplay");

    Click(bar, bar->m_buttons[CDlgTimeCenter::CmdStop]->m_rect.CenterPoint());
    ASSERT_EQ(bar->m_state, CDlgTimeCenter::Stopped);
    EXPECT_TRUE(WaitUntil([&] { return std::string(chart.Contract().Name) == todaysName; }))
        << "the chart names its contract " << chart.Contract().Name << " (today " << todaysName << ", during the replay "
        << duringName << ")";
    // The pane keeps its own contract record besides the chart's, and both must read today's name
    // again.
    EXPECT_TRUE(WaitUntil([&] { return std::string(pane->Contract.Name) == todaysName; })) << pane->Contract.Name;
    // And it shows today's bars again.
    EXPECT_TRUE(WaitUntil([&] { return chart.HeldBarCount() >= liveBars; }))
        << chart.HeldBarCount() << " bars after the replay, " << liveBars << " before";
}

}  // namespace
