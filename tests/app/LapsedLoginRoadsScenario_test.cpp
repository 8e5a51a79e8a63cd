// Roads through a lapsed login that the user takes across pages: refusals
// that meet, a page left while its request is refused, a login declined and
// given later from elsewhere.
#include "tests/app/AppScenario.h"
#include "tests/app/AccountTrades.h"

#include <QTest>
#include <QTimer>

#include <memory>

#include "quotes/ChartContainer.h"
#include "quotes/GridStyle.h"
#include "quotes/QuoteGridCtrl.h"
#include "quotes/WndQuoteGird.h"
#include "replay/UserCenterView.h"
#include "replay/WndUserPageMain.h"
#include "shell/ChildView.h"
#include "shell/ConnectionWatch.h"
#include "shell/DlgLogin.h"
#include "shell/WqStateBar.h"
#include "widgets/MyMessageBox.h"

namespace {

class LapsedLoginRoadsScenario : public AppScenario {
protected:
    // Answers every offer of the login while it lives: the message telling
    // the lapsed login is confirmed, the login dialog declined or, once
    // `accept` is set, filled in. `offers` counts the login dialogs shown.
    struct Answerer {
        int offers = 0;
        bool accept = false;
        std::unique_ptr<QTimer> timer;
    };
    std::shared_ptr<Answerer> AnswerEveryOffer()
    {
        auto answerer = std::make_shared<Answerer>();
        answerer->timer = std::make_unique<QTimer>();
        std::weak_ptr<Answerer> weak = answerer;
        QObject::connect(answerer->timer.get(), &QTimer::timeout, [this, weak] {
            auto a = weak.lock();
            if (!a)
                return;
            if (CMyMessageBox* box = FindVisible<CMyMessageBox>()) {
                if (!box->m_buttons.empty() && !box->m_buttons.front().rect.IsRectEmpty() &&
                    box->m_strText == "登录已失效，请重新登录")
                    Click(box, box->m_buttons.front().rect.CenterPoint());
                return;
            }
            CDlgLogin* dlg = FindVisible<CDlgLogin>();
            if (!dlg || dlg->m_rcClose.IsRectEmpty())
                return;
            QWidget* widget = uitest::WidgetOf(dlg);
            if (widget->property("answered").toBool())
                return;
            widget->setProperty("answered", true);
            ++a->offers;
            if (a->accept) {
                ClickCenter(&dlg->m_editPassword);
                TypeText(&dlg->m_editPassword, "demo");
                ClickCenter(&dlg->m_btnLogin);
            } else {
                Click(dlg, dlg->m_rcClose.CenterPoint());
            }
        });
        answerer->timer->start(20);
        return answerer;
    }
    CConnectionWatch& Watch() { return *MainView().m_stateBar.m_watch; }
    // The user centre shown again: the account comes back with wqsim's trades.
    void ExpectTheAccountBackAfterTheLogin(CWndUserPageMain& page, const char* name)
    {
        ClickPageTab(1);
        ASSERT_TRUE(WaitUntil([&] {
            return page.m_refusal == Refusal::None && !page.m_busy && !page.m_list.Rows.empty();
        }, 60000)) << "the account did not come back after the login";
        EXPECT_EQ(page.CurrentAccount()->Name, name);
        EXPECT_EQ(TradeIdsOf(page), WqsimTradeIds(page.CurrentAccount()->Id));
    }
    void ForgetTheLogin()
    {
        Control("/_wqsim/forget-sessions");
        Control("/_wqsim/expire-credentials");
        Watch().m_lastSessionCheck = GetTickCount() - CConnectionWatch::kSessionCheckInterval;
    }
    void ChooseAccountByHand(CWndUserPageMain& page, const char* name)
    {
        ASSERT_TRUE(PickFromDroppedList(&page, page.m_accountBox, name)) << "the account list has no " << name;
    }
};

// After the declined login, the account chosen on the user centre is
// refused and the login declined again. Then 个人资料 is asked for, and
// 加载账单 at once: 加载账单 is refused at once and offers the login, which
// the user declines before the web page is there; the web page's refusal,
// coming after that answer, offers nothing more. Logged in later from a
// chart of the quote page, the user centre shows the account's trades and
// the web page loads again.
TEST_F(LapsedLoginRoadsScenario, TwoRequestsRefusedAtOnceOfferTheLoginOnceAndBothComeBackAtALoginElsewhere)
{
    LoginAsDemo();
    CWndUserPageMain* page = OpenAccountPage();
    ASSERT_NE(page, nullptr) << "the account page listed no trades";
    auto* centre = dynamic_cast<CUserCenterView*>(page->GetParent());
    ASSERT_NE(centre, nullptr);
    auto answer = AnswerEveryOffer();
    ForgetTheLogin();
    ASSERT_TRUE(WaitUntil([&] { return answer->offers == 1 && !FindVisible<CDlgLogin>(); }, 90000))
        << "the expired login was not told";

    ChooseAccountByHand(*page, "进取二号");
    ASSERT_TRUE(WaitUntil([&] {
        return answer->offers == 2 && !FindVisible<CDlgLogin>() && !page->m_busy &&
               page->m_refusal == Refusal::LoginLapsed;
    }, 90000)) << "the refused account did not offer the login";

    // The web page's data is held back until the user has answered.
    Control("/_wqsim/fault?web.hold=queryLogin");
    Click(centre, centre->m_menuButtons[0].CenterPoint());
    ClickSideEntry(CChildView::kBill);
    ASSERT_TRUE(WaitUntil([&] { return answer->offers == 3 && !FindVisible<CDlgLogin>(); }, 90000))
        << "加载账单 on the refused account did not offer the login";
    ASSERT_FALSE(centre->WebTabsRefused()) << "the web page was there before the user answered";
    Control("/_wqsim/fault?clear=1");
    ASSERT_TRUE(WaitUntil([&] { return centre->WebTabsRefused(); }, 60000)) << "the web page was not refused";
    Settle();
    ASSERT_TRUE(WaitUntil([&] { return !FindVisible<CDlgLogin>() && !FindVisible<CMyMessageBox>(); }));
    EXPECT_EQ(answer->offers, 3) << "the web page asked for before the user declined offered the login again";

    // Logged in at the next request, a chart on the quote page.
    const int offered = answer->offers;
    answer->accept = true;
    ClickPageTab(0);
    CChartContainer* pane = ActivePane();
    ASSERT_TRUE(pane && pane->GridView);
    CQuoteGridCtrl& table = pane->GridView->Table;
    ASSERT_TRUE(WaitUntil([&] { return table.RowCount() > 2; }));
    const int height = GetGridStyle().RowHeight;
    QTest::mouseDClick(uitest::WidgetOf(&table), Qt::LeftButton, {},
                       QPoint(60, (1 - table.TopRow + 1) * height + height / 2));
    ASSERT_TRUE(WaitUntil([&] { return answer->offers == offered + 1 && !FindVisible<CDlgLogin>(); }, 90000))
        << "the chart did not offer the login";
    ASSERT_FALSE(Watch().LoginLapsed()) << "the login did not take";

    ASSERT_NO_FATAL_FAILURE(ExpectTheAccountBackAfterTheLogin(*page, "进取二号"));
    centre->OnTabSelect(1);
    EXPECT_TRUE(WaitUntil([&] { return centre->TabBar().GetTabCaption(1) == "个人资料"; }, 60000))
        << "the web page did not load again after the login: " << centre->TabBar().GetTabCaption(1).GetString();
    EXPECT_EQ(answer->offers, offered + 1);
    Screenshot("LapsedLoginRoadsScenario.BackElsewhere");
}

// The account chosen while the login has lapsed, and the quote page shown
// before its reply: the refusal still offers the login there. Logged in, the
// user centre shows the chosen account's trades when the user comes back.
TEST_F(LapsedLoginRoadsScenario, AnAccountRefusedAfterThePageWasLeftOffersTheLoginAndShowsOnReturn)
{
    LoginAsDemo();
    CWndUserPageMain* page = OpenAccountPage();
    ASSERT_NE(page, nullptr) << "the account page listed no trades";
    auto answer = AnswerEveryOffer();
    ForgetTheLogin();
    ASSERT_TRUE(WaitUntil([&] { return answer->offers == 1 && !FindVisible<CDlgLogin>(); }, 90000))
        << "the expired login was not told";

    answer->accept = true;
    Control("/_wqsim/fault?web.hold=*");  // the reply comes after the page was left
    ChooseAccountByHand(*page, "进取二号");
    ClickPageTab(0);
    ASSERT_TRUE(page->m_busy) << "the reply came before the page was left";
    Control("/_wqsim/fault?clear=1");
    ASSERT_TRUE(WaitUntil([&] { return answer->offers == 2 && !FindVisible<CDlgLogin>(); }, 90000))
        << "the account refused after the page was left did not offer the login";
    EXPECT_EQ(MainView().GetCurrentPage(), 0);
    ASSERT_FALSE(Watch().LoginLapsed()) << "the login did not take";

    ASSERT_NO_FATAL_FAILURE(ExpectTheAccountBackAfterTheLogin(*page, "进取二号"));
    Screenshot("LapsedLoginRoadsScenario.BackOnReturn");
}

}  // namespace
