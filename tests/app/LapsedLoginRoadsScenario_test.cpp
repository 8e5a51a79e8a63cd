// Roads through a lapsed login that the user takes across pages: refusals
// that meet, a page left while its request is refused, a login declined and
// given later from elsewhere.
#include "tests/app/AccountTrades.h"
#include "tests/app/BillReplaySteps.h"
#include "tests/app/HeldNotes.h"

#include <QTest>
#include <QTimer>

#include <algorithm>
#include <memory>

#include "quotes/ChartContainer.h"
#include "quotes/GridStyle.h"
#include "quotes/QuoteGridCtrl.h"
#include "quotes/WndQuoteGird.h"
#include "replay/DlgBiaoZhu.h"
#include "replay/UserCenterView.h"
#include "replay/WndBZEditor.h"
#include "replay/WndOrderBackPlay.h"
#include "replay/WndUserPageMain.h"
#include "shell/ChildView.h"
#include "shell/ConnectionWatch.h"
#include "shell/DlgLogin.h"
#include "shell/WqStateBar.h"
#include "widgets/MyMessageBox.h"

namespace {

class LapsedLoginRoadsScenario : public BillReplaySteps {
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

// A note of the bill market's replay, typed on the first card and saved as
// the login lapses: the login is offered and declined. The user opens the
// second card's notes, where the text still stands in the editor, and logs
// in later from the user centre: the note goes to the first card's trade,
// the one it was saved for, as wqsim holds it, and not to the second's.
TEST_F(LapsedLoginRoadsScenario, ANoteRefusedForTheLapsedLoginGoesToItsOwnTradeAfterALoginElsewhere)
{
    LoginAsDemo();
    CWndOrderBackPlay* opened = ReplayFromTheBillMarket();
    ASSERT_NE(opened, nullptr) << "the bill did not load into a replay tab";
    CWndOrderBackPlay& replay = *opened;
    ASSERT_GE(replay.Cards.size(), 2u);
    // While a trade's bars load the strip takes no clicks; held, no card of
    // its own comes while the user writes.
    ASSERT_TRUE(WaitUntil([&] { return !replay.ChartManager.IsCacheLoading(); }, 120000));
    if (!replay.Paused)
        ClickPlay(replay);
    ASSERT_TRUE(replay.Paused);
    const TradeDetail* first = replay.Cards[0]->Trades.front();
    const TradeDetail* second = replay.Cards[1]->Trades.front();
    const auto openNotesOf = [&](int card) {
        // The strip takes no clicks while a card's bars load: the user waits.
        if (!WaitUntil([&] { return !replay.ChartManager.IsCacheLoading(); }, 120000))
            return false;
        for (const CardSlot& slot : replay.Slots)
            if (slot.Index == card)
                Click(&replay, slot.NoteIcon.CenterPoint());
        return WaitUntil([&] {
            CDlgBiaoZhu* notes = replay.NoteDialog.get();
            return notes && notes->IsWindowVisible() && notes->GetTrade() == replay.Cards[card]->Trades.front();
        });
    };
    ASSERT_TRUE(openNotesOf(0)) << "the first card's notes did not open";
    CDlgBiaoZhu& notes = *replay.NoteDialog;
    auto* editor = dynamic_cast<CWndBZEditor*>(notes.GetDlgItem(CDlgBiaoZhu::kEditorId));
    ASSERT_NE(editor, nullptr);
    const CString text = "写给第一张卡的批注";
    ClickCenter(&editor->TextBox());
    TypeText(&editor->TextBox(), QString::fromUtf16(u"写给第一张卡的批注"));

    auto answer = AnswerEveryOffer();
    Control("/_wqsim/forget-sessions");
    Click(editor, editor->m_sendButton.CenterPoint());
    ASSERT_TRUE(WaitUntil([&] { return answer->offers == 1 && !FindVisible<CDlgLogin>(); }, 90000))
        << "the refused note did not offer the login; offers: " << answer->offers;
    const auto typed = [&] {
        CString shown;
        editor->TextBox().GetWindowText(shown);
        return shown;
    };
    EXPECT_EQ(typed(), text) << "the refused note left the editor";

    ASSERT_TRUE(openNotesOf(1)) << "the second card's notes did not open";
    EXPECT_EQ(typed(), text) << "the text left the editor with the card";

    // Logged in from the user centre, whose account page is refused too.
    answer->accept = true;
    CWndUserPageMain* page = OpenAccountPage();
    ASSERT_NE(page, nullptr) << "the account page listed no trades";
    ChooseAccountByHand(*page, "进取二号");
    ASSERT_TRUE(WaitUntil([&] { return answer->offers == 2 && !FindVisible<CDlgLogin>(); }, 90000))
        << "the user centre did not offer the login; offers: " << answer->offers;
    ASSERT_FALSE(Watch().LoginLapsed()) << "the login did not take";
    const auto held = [&](const TradeDetail* trade) {
        const std::vector<CString> texts = NoteTextsIn(Control("/_wqsim/state"), trade->Id);
        return std::count(texts.begin(), texts.end(), text);
    };
    ASSERT_TRUE(WaitUntil([&] { return held(first) + held(second) > 0; }, 60000))
        << "the note was not saved after the login";
    Settle();
    EXPECT_EQ(held(first), 1) << "the note did not go to the trade it was saved for";
    EXPECT_EQ(held(second), 0) << "the note went to the trade the notes window shows now";
    EXPECT_TRUE(typed().IsEmpty()) << "the saved note stayed in the editor";
    EXPECT_EQ(answer->offers, 2);
}

// The account logged in elsewhere: the service refuses the user centre's
// requests with the other login's code (9999), as it refuses the
// keep-alive. Neither the web page 个人资料 nor the account page takes that
// for a lapsed login: no login is offered, the page says the service is
// busy, and the connection watch's next check ends the program with the
// other login's message.
TEST_F(LapsedLoginRoadsScenario, RefusalsForALoginElsewhereOfferNoLoginAndTheWatchEndsTheProgram)
{
    LoginAsDemo();
    CWndUserPageMain* page = OpenAccountPage();
    ASSERT_NE(page, nullptr) << "the account page listed no trades";
    auto* centre = dynamic_cast<CUserCenterView*>(page->GetParent());
    ASSERT_NE(centre, nullptr);
    auto answer = AnswerEveryOffer();
    Control("/_wqsim/fault?session.elsewhere=1");

    const unsigned probed = centre->SessionAnswers();
    Click(centre, centre->m_menuButtons[0].CenterPoint());
    ASSERT_TRUE(WaitUntil([&] {
        return centre->TabBar().GetTabCount() > 1 && centre->TabBar().GetTabCaption(1) == "提示" &&
               centre->SessionAnswers() > probed;
    }, 60000)) << "the web page was not refused, or the keep-alive was not asked about it";
    CWndTabBar& tabs = centre->TabBar();
    Click(&tabs, tabs.m_tabRects[0].CenterPoint());
    ASSERT_TRUE(WaitUntil([&] { return centre->GetCurrentTab() == 0; }));
    ChooseAccountByHand(*page, "进取二号");
    ASSERT_TRUE(WaitUntil([&] { return !page->m_busy && page->m_refusal != Refusal::None; }, 60000))
        << "the refused account was shown as one without trades";
    EXPECT_EQ(page->m_refusal, Refusal::Busy) << "the login elsewhere was taken for a lapsed login";
    // An offer would have been posted by now: what is posted after it comes after it.
    bool passed = false;
    RunSoon([&] { passed = true; });
    ASSERT_TRUE(WaitUntil([&] { return passed; }));
    EXPECT_EQ(answer->offers, 0) << "the login was offered for a login elsewhere";
    EXPECT_FALSE(Watch().LoginLapsed());
    EXPECT_FALSE(centre->WebTabsRefused());

    CString told;
    AnswerNextMessageBox(IDOK, &told, 120000);
    Watch().m_lastSessionCheck = GetTickCount() - CConnectionWatch::kSessionCheckInterval;
    ASSERT_TRUE(WaitUntil([&] { return ExitCount() > 0; }, 120000)) << "the program was not ended";
    EXPECT_EQ(told, "您的账号已在其他地方登录，您将被迫下线");
    EXPECT_EQ(answer->offers, 0);
}

}  // namespace
