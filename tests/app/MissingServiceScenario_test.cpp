// The program started without one of the services it requires: the first
// window that needs it stops the program with a message naming it, instead
// of working on without it.
#include "tests/app/AppScenario.h"

#include <QTest>

#include "include/IDefaultIndicatorList.h"
#include "include/IReplayShell.h"
#include "include/IWebBaseUrl.h"
#include "include/InstalledService.h"
#include "quotes/ChartContainer.h"
#include "quotes/GridStyle.h"
#include "quotes/WndKChart.h"
#include "quotes/WndQuoteGird.h"
#include "shell/ChildView.h"

namespace {

class MissingServiceScenario : public AppScenario {
protected:
    // Logs in and opens the K-line chart of the first contract of the quote
    // list, as the user does with a double click.
    void OpenFirstKLineChart()
    {
        CChartContainer* pane = LoginToTheQuoteList(3);
        ASSERT_TRUE(pane);
        CQuoteGridCtrl& table = pane->GridView->Table;
        const int height = GetGridStyle().RowHeight;
        QTest::mouseDClick(uitest::WidgetOf(&table), Qt::LeftButton, {},
                           QPoint(60, (1 - table.TopRow) * height + height / 2));
        ASSERT_TRUE(WaitUntil([&] { return pane->ViewKind == 1 && pane->ChartView; }));
    }
};

TEST_F(MissingServiceScenario, AChartWithoutTheDefaultIndicatorListStopsTheProgramNamingIt)
{
    // The program as its start prepared it, in a copy of this process, with
    // the indicator list left out of what the start installed.
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_DEATH(
        {
            InstalledService<IDefaultIndicatorList>::Install(nullptr);
            OpenFirstKLineChart();
        },
        "service IDefaultIndicatorList is not installed");
}

// The replay and account windows require the program's web address and its
// main view's answers: opened without them, they stop the program naming the
// one that is missing instead of sending requests to a bare path or showing
// on every page.
TEST_F(MissingServiceScenario, ReplayWindowsWithoutTheirServicesStopTheProgramNamingThem)
{
    // The program logged in here goes on in a copy of this process for
    // each case, one service left out.
    LoginAsDemo();
    GTEST_FLAG_SET(death_test_style, "fast");
    enum Opened { kAccountPage, kReplayBar };
    const struct Case {
        const char* message;
        void (*leaveOut)();
        Opened opened;
    } cases[] = {
        {"service IWebBaseUrl is not installed", [] { InstalledService<IWebBaseUrl>::Install(nullptr); },
         kAccountPage},
        {"service IReplayShell is not installed", [] { InstalledService<IReplayShell>::Install(nullptr); },
         kReplayBar},
    };
    for (const Case& c : cases) {
        EXPECT_DEATH(
            {
                c.leaveOut();
                if (c.opened == kAccountPage)
                    OpenAccountPage();
                else
                    ClickSideEntry(CChildView::kReplay);
            },
            c.message);
    }
}

}  // namespace
