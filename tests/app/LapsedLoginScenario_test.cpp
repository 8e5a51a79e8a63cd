// The web service forgets the program's login while it runs (wqsim forgets
// every session and token, and the storage credentials issued before go
// stale with them). The user is told that the login expired and closes the
// login dialog. A chart opened afterwards cannot load its history: it says
// that the login lapsed, and the login is offered again. Logged in there,
// every chart holds what a chart opened afresh holds.
#include "tests/app/AppScenario.h"
#include "tests/app/AccountTrades.h"
#include "tests/app/StandaloneChart.h"

#include <QTest>

#include <cstring>
#include <functional>
#include <string>

#include "include/ITickvault.h"
#include "platform/base/Clock.h"
#include "quotes/ChartContainer.h"
#include "quotes/ChartCtrl.h"
#include "quotes/GridStyle.h"
#include "quotes/QuoteGridCtrl.h"
#include "quotes/QuoteRowItem.h"
#include "quotes/WndKChart.h"
#include "quotes/WndQuoteGird.h"
#include "shell/ChildView.h"
#include "shell/ConnectionWatch.h"
#include "shell/DlgLogin.h"
#include "common/ZolvaHttpClient.h"
#include "replay/ReplayShell.h"
#include "replay/BillDecoder.h"
#include "replay/ReplyHelpers.h"
#include "replay/UserCenterView.h"
#include "replay/WndUserPageMain.h"
#include "widgets/PopupList.h"

#include <algorithm>
#include <set>
#include <sstream>

namespace {

// The first bar where the chart and a chart opened afresh differ; empty
// when they hold the same bars.
std::string Difference(CCChartCtrl& chart, StandaloneChart& fresh)
{
    const std::vector<DC_KData> shown = chart.HeldBars();
    const std::vector<DC_KData> opened = fresh.Slots();
    if (opened.empty())
        return "the fresh chart holds nothing";
    if (shown.size() != opened.size())
        return std::to_string(shown.size()) + " bars shown, " + std::to_string(opened.size()) + " fresh";
    for (std::size_t i = 0; i < shown.size(); ++i)
        if (std::memcmp(&shown[i], &opened[i], sizeof(DC_KData)) != 0)
            return "bar " + std::to_string(i) + " differs (day " + std::to_string(shown[i].TradingDay) + ")";
    return {};
}

class LapsedLoginScenario : public AppScenario {
protected:
    // Picks the account by its name from the list the account box drops.
    void ChooseAccountByHand(CWndUserPageMain& page, const char* name)
    {
        ASSERT_TRUE(PickFromDroppedList(&page, page.m_accountBox, name)) << "the account list has no " << name;
    }
    // The service forgets the login; the watch finds the token refused and
    // tells the user, who closes the login dialog.
    void ForgetTheLoginAndDecline()
    {
        Control("/_wqsim/forget-sessions");
        Control("/_wqsim/expire-credentials");
        CString told;
        bool declined = false;
        DeclineWhenOffered(&told, &declined);
        CheckSessionNow();
        ASSERT_TRUE(WaitUntil([&] { return declined && !FindVisible<CDlgLogin>(); }, 90000))
            << "the expired login was not told";
        EXPECT_EQ(told, "登录已失效，请重新登录");
    }
    // The login dialog that shows next is closed; *told gets the message
    // box's text before it.
    void DeclineWhenOffered(CString* told, bool* declined)
    {
        AnswerNextMessageBox(IDOK, told, 90000);
        RunWhenShown([] { return uitest::FindVisible<CDlgLogin>() != nullptr; },
                     [this, declined] {
                         CDlgLogin* dlg = FindVisible<CDlgLogin>();
                         ASSERT_TRUE(WaitUntil([&] { return !dlg->m_rcClose.IsRectEmpty(); }));
                         *declined = true;
                         Click(dlg, dlg->m_rcClose.CenterPoint());
                     },
                     "login dialog", 90000);
    }
    // The login dialog that shows next is filled in and its login clicked;
    // *told gets the message box's text before it.
    void LogInWhenOffered(CString* told, bool* loggedIn, std::function<void()> atMessage = {})
    {
        AnswerNextMessageBox(IDOK, told, 90000, std::move(atMessage));
        RunWhenShown([] { return uitest::FindVisible<CDlgLogin>() != nullptr; },
                     [this, loggedIn] {
                         CDlgLogin* dlg = FindVisible<CDlgLogin>();
                         Screenshot("LapsedLoginScenario.OfferedAgain");
                         ClickCenter(&dlg->m_editPassword);
                         TypeText(&dlg->m_editPassword, "demo");
                         *loggedIn = true;
                         ClickCenter(&dlg->m_btnLogin);
                     },
                     "login dialog offered again", 90000);
    }
    CConnectionWatch& Watch() { return *MainView().m_stateBar.m_watch; }
    // The watch's next session check comes now instead of a minute later.
    void CheckSessionNow() { Watch().m_lastSessionCheck = GetTickCount() - CConnectionWatch::kSessionCheckInterval; }
    // Whether the chart equals a chart of its contract and period opened afresh.
    std::string AgainstFreshOpen(CCChartCtrl& chart)
    {
        StandaloneChart fresh(chart.Contract(), chart.PeriodKind(), chart.PeriodCount());
        if (!WaitUntil([&] { return fresh.Shown(); }, 60000))
            return "the fresh chart shows nothing";
        std::string difference;
        WaitUntil([&] { return (difference = Difference(chart, fresh)).empty(); }, 30000);
        return difference;
    }
};

TEST_F(LapsedLoginScenario, ADeclinedLoginIsOfferedAgainByTheNextChartAndEveryChartComesBackWhole)
{
    CChartContainer* pane = LoginToTheQuoteList(3);
    ASSERT_NE(pane, nullptr);
    CQuoteGridCtrl& table = pane->GridView->Table;
    // A chart opened while logged in holds its history.
    StandaloneChart before(table.Rows.at(2)->Contract, 5, 1);
    ASSERT_TRUE(WaitUntil([&] { return before.Shown(); }, 60000));

    ForgetTheLoginAndDecline();

    // A chart opened now: the store refuses, the service gives no new
    // credentials. The chart says why, and the login is offered again.
    const int row = 1;
    const int height = GetGridStyle().RowHeight;
    CCChartCtrl* chart = nullptr;
    CString toldAgain, noteAtOffer;
    bool loggedIn = false;
    LogInWhenOffered(&toldAgain, &loggedIn, [&] {
        if (pane->ChartView)
            pane->ChartView->KLineChart.LoadNote().GetWindowText(noteAtOffer);
    });
    QTest::mouseDClick(uitest::WidgetOf(&table), Qt::LeftButton, {},
                       QPoint(60, (row - table.TopRow + 1) * height + height / 2));
    ASSERT_TRUE(WaitUntil([&] { return pane->ViewKind == 1 && pane->ChartView; }));
    chart = &pane->ChartView->KLineChart;
    ASSERT_TRUE(WaitUntil([&] { return loggedIn && !FindVisible<CDlgLogin>(); }, 90000))
        << "the login was not offered again when the chart's history was refused";
    EXPECT_EQ(toldAgain, "登录已失效，请重新登录");
    EXPECT_EQ(noteAtOffer, CString(CChartLoadNote::kLoginLapsedText)) << "the chart did not say why it is empty";
    EXPECT_EQ(GetTickvault()->CheckWebSession(true), DC_SESSION_OK) << "no new session after the login";

    // Logged in again: the new chart fills in, and both charts hold what a
    // chart opened afresh holds.
    ASSERT_TRUE(WaitUntil([&] { return chart->HeldBarCount() > 0 && !chart->HistoryFailed(); }, 60000))
        << "the chart's history did not load after logging in again";
    EXPECT_TRUE(WaitUntil([&] { return !chart->LoadNote().IsWindowVisible(); }));
    EXPECT_EQ(AgainstFreshOpen(*chart), "") << "the chart opened while the login lapsed";
    EXPECT_EQ(AgainstFreshOpen(before.chart), "") << "the chart opened before";
    Screenshot("LapsedLoginScenario.Back");
}

// The account page opened after the declined login: the service refuses
// its list, and the login is offered again; logged in, the page lists the
// account's trades when the user comes back to it.
TEST_F(LapsedLoginScenario, TheAccountPageOpenedAfterADeclinedLoginOffersTheLoginAgain)
{
    ASSERT_NE(LoginToTheQuoteList(3), nullptr);
    ForgetTheLoginAndDecline();
    CString toldAgain;
    bool loggedIn = false;
    LogInWhenOffered(&toldAgain, &loggedIn);
    ClickPageTab(1);
    ASSERT_TRUE(WaitUntil([&] { return loggedIn && !FindVisible<CDlgLogin>(); }, 90000))
        << "the login was not offered again when the account page was refused";
    EXPECT_EQ(toldAgain, "登录已失效，请重新登录");
    ClickPageTab(0);
    EXPECT_NE(OpenAccountPage(), nullptr) << "the account page lists nothing after logging in again";
}

// The account switch on the user centre, 稳健一号 to 进取二号 and back,
// after the service forgot the login and the user declined it: each choice
// is refused, and the page says so instead of showing an account without
// trades, and offers the login. Logged in at the second offer, the page
// comes back with the chosen account's trades, those wqsim holds, without
// another gesture.
TEST_F(LapsedLoginScenario, AnAccountSwitchOffersTheLoginAndThePageComesBackWithTheAccountsTrades)
{
    LoginAsDemo();
    CWndUserPageMain* page = OpenAccountPage();
    ASSERT_NE(page, nullptr) << "the account page listed no trades";
    ASSERT_EQ(page->CurrentAccount()->Name, "稳健一号");
    const CString first = page->CurrentAccount()->Id;
    ForgetTheLoginAndDecline();

    CString told;
    bool declined = false;
    DeclineWhenOffered(&told, &declined);
    ChooseAccountByHand(*page, "进取二号");
    ASSERT_TRUE(WaitUntil([&] { return declined && !FindVisible<CDlgLogin>(); }, 90000))
        << "the refused account did not offer the login";
    EXPECT_EQ(told, "登录已失效，请重新登录");
    EXPECT_TRUE(WaitUntil([&] { return !page->m_busy && page->m_refusal == Refusal::LoginLapsed; }))
        << "the page shows the refused account as one without trades";
    Screenshot("LapsedLoginScenario.AccountRefused");

    CString toldAgain;
    bool loggedIn = false;
    LogInWhenOffered(&toldAgain, &loggedIn);
    ChooseAccountByHand(*page, "稳健一号");
    ASSERT_TRUE(WaitUntil([&] { return loggedIn && !FindVisible<CDlgLogin>(); }, 90000))
        << "the declined login was not offered again by the next choice";
    EXPECT_EQ(toldAgain, "登录已失效，请重新登录");
    ASSERT_TRUE(WaitUntil([&] {
        return page->m_refusal == Refusal::None && !page->m_busy && !page->m_list.Rows.empty();
    }, 60000)) << "the page did not come back after the login";
    EXPECT_EQ(page->CurrentAccount()->Id, first);
    EXPECT_EQ(TradeIdsOf(*page), WqsimTradeIds(first));
    Screenshot("LapsedLoginScenario.AccountBack");
}

// 个人资料 opened on the user centre after the service forgot the login and
// the user declined it: the page shows the service's refusal, and the login
// is offered. Logged in, the page loads again by itself and shows the
// user's data: the tab's caption follows the title of wqsim's page, "提示"
// over a refusal, "个人资料" over the data.
TEST_F(LapsedLoginScenario, AWebPageOfTheUserCentreRefusedOffersTheLoginAndLoadsAgainOnceLoggedIn)
{
    LoginAsDemo();
    CWndUserPageMain* page = OpenAccountPage();
    ASSERT_NE(page, nullptr) << "the account page listed no trades";
    auto* centre = dynamic_cast<CUserCenterView*>(page->GetParent());
    ASSERT_NE(centre, nullptr);
    ForgetTheLoginAndDecline();

    CString told, captionAtOffer;
    bool loggedIn = false;
    // What the page shows once its script has the service's answer.
    LogInWhenOffered(&told, &loggedIn, [&] {
        WaitUntil([&] {
            captionAtOffer = centre->TabBar().GetTabCount() > 1 ? centre->TabBar().GetTabCaption(1) : CString();
            return captionAtOffer == "提示" || captionAtOffer == "个人资料";
        });
    });
    Click(centre, centre->m_menuButtons[0].CenterPoint());
    ASSERT_TRUE(WaitUntil([&] { return loggedIn && !FindVisible<CDlgLogin>(); }, 90000))
        << "the refused web page did not offer the login";
    EXPECT_EQ(told, "登录已失效，请重新登录");
    EXPECT_EQ(captionAtOffer, "提示") << "the page was not refused when the login was offered";
    EXPECT_TRUE(WaitUntil([&] { return centre->TabBar().GetTabCaption(1) == "个人资料"; }, 60000))
        << "the page did not load again after the login: " << centre->TabBar().GetTabCaption(1).GetString();
    Screenshot("LapsedLoginScenario.WebPageBack");
}

}  // namespace
