// The web service forgets the program's login while it runs (wqsim forgets
// every session and token, as a restarted service does, and the storage
// credentials issued before expire with it): a chart opened then cannot load
// its history. Its refused request tells the user that the login expired
// and offers the login dialog, before the connection watch's own check has
// found the session gone; once the user has logged in there, the chart's
// history loads.
#include "tests/app/AppScenario.h"

#include <QEvent>
#include <QPointer>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <cstring>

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
#include "shell/MainFrame.h"
#include "tests/platform/ui/X11Desktop.h"

namespace {

using SessionExpiryScenario = AppScenario;

// Tells when the toolkit has a top-level window on the screen: the first
// time it is exposed once this watch is made, or at once when it is already.
class ScreenArrival : public QObject {
public:
    explicit ScreenArrival(CWnd* wnd) : m_window(uitest::WidgetOf(wnd)->window()->windowHandle())
    {
        m_seen = m_window->isExposed();
        m_window->installEventFilter(this);
    }
    bool Seen() const { return m_seen; }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_window && event->type() == QEvent::Expose && m_window->isExposed())
            m_seen = true;
        return false;
    }

private:
    QPointer<QWindow> m_window;
    bool m_seen = false;
};

TEST_F(SessionExpiryScenario, ExpiredLoginIsToldAndTheLoginDialogBringsTheHistoryBack)
{
    CChartContainer* pane = LoginToTheQuoteList(3);
    ASSERT_NE(pane, nullptr);
    Control("/_wqsim/forget-sessions");
    Control("/_wqsim/expire-credentials");

    // A chart opened now gets no history: the store refuses the old
    // credentials and the service gives no new ones without a session.
    CQuoteGridCtrl& table = pane->GridView->Table;
    const int row = 1;
    const DC_Contract contract = table.Rows.at(static_cast<size_t>(row))->Contract;
    const int height = GetGridStyle().RowHeight;
    CString told;
    bool dialogShown = false;
    bool failedAtOffer = false;
    int heldAtOffer = -1;
    AnswerNextMessageBox(IDOK, &told, 90000, [&] {
        if (!pane->ChartView)
            return;
        failedAtOffer = pane->ChartView->KLineChart.HistoryFailed();
        heldAtOffer = pane->ChartView->KLineChart.HeldBarCount();
    });
    RunWhenShown([] { return uitest::FindVisible<CDlgLogin>() != nullptr; },
                 [&] {
                     CDlgLogin* dlg = FindVisible<CDlgLogin>();
                     dialogShown = true;
                     Screenshot("SessionExpiryScenario.LoginDialog");
                     // The account stays filled in from the first login.
                     EXPECT_EQ(TextOf(&dlg->m_editName), "demo");
                     ClickCenter(&dlg->m_editPassword);
                     TypeText(&dlg->m_editPassword, "demo");
                     ClickCenter(&dlg->m_btnLogin);
                 },
                 "login dialog", 90000);
    QTest::mouseDClick(uitest::WidgetOf(&table), Qt::LeftButton, {},
                       QPoint(60, (row - table.TopRow + 1) * height + height / 2));
    ASSERT_TRUE(WaitUntil([&] {
        return pane->ViewKind == 1 && pane->ChartView && std::strcmp(pane->Contract.Key, contract.Key) == 0;
    }));
    CCChartCtrl& chart = pane->ChartView->KLineChart;
    ASSERT_TRUE(WaitUntil([&] { return dialogShown && !FindVisible<CDlgLogin>(); }, 90000))
        << "the login dialog was not offered, or did not close after the login";
    EXPECT_EQ(told, "登录已失效，请重新登录");
    EXPECT_TRUE(failedAtOffer) << "the history loaded without a session";
    EXPECT_EQ(heldAtOffer, 0);
    EXPECT_EQ(GetTickvault()->CheckWebSession(true), DC_SESSION_OK) << "no new session after the login";

    // The chart asks again on its own and gets its history now.
    EXPECT_TRUE(WaitUntil([&] { return chart.HeldBarCount() > 0 && !chart.HistoryFailed(); }, 120000))
        << "the history did not load after logging in again";
    EXPECT_FALSE(chart.LoadNote().IsWindowVisible());
}

// The login found lapsed while the program lies minimised: its main window
// comes back, at the size it had, before the message and the login dialog
// rise; they never stand alone over other programs.
TEST_F(SessionExpiryScenario, OnAMinimisedProgramTheMainWindowComesBackBeforeTheLoginIsOffered)
{
    LoginAsDemo();
    CMainFrame* main = MainFrame();
    ASSERT_NE(main, nullptr);
    const bool zoomed = main->IsZoomed() != FALSE;
    const xdesk::XWindow native = xdesk::NativeOf(main);
    // The user minimises the program the instant its main window appears,
    // before the program has handled its coming onto the screen (the login
    // set the focus in it then); the window manager deals with what it was
    // asked before the program goes on.
    ScreenArrival arrival(main);
    main->ShowWindow(SW_MINIMIZE);
    if (xdesk::Running()) {
        ASSERT_TRUE(xdesk::SyncWithManager()) << "the window manager did not answer";
    }
    ASSERT_TRUE(WaitUntil([&] {
        return arrival.Seen() && main->IsIconic() &&
               (!xdesk::Running() || xdesk::WmState(native) == xdesk::kIconic);
    })) << "the main window did not go down";
    // What the program asked as the window came onto the screen is dealt
    // with too: the window stays down.
    if (xdesk::Running()) {
        ASSERT_TRUE(xdesk::SyncWithManager()) << "the window manager did not answer";
        EXPECT_EQ(xdesk::WmState(native), xdesk::kIconic) << "the main window came back up by itself";
    }
    Settle();
    ASSERT_TRUE(main->IsIconic()) << "the main window came back up by itself";

    Control("/_wqsim/forget-sessions");
    CString told;
    bool iconicAtMessage = true;
    bool declined = false;
    AnswerNextMessageBox(IDOK, &told, 90000, [&] { iconicAtMessage = main->IsIconic() != FALSE; });
    RunWhenShown([] { return uitest::FindVisible<CDlgLogin>() != nullptr; },
                 [&] {
                     CDlgLogin* dlg = FindVisible<CDlgLogin>();
                     ASSERT_TRUE(WaitUntil([&] { return !dlg->m_rcClose.IsRectEmpty(); }));
                     declined = true;
                     Click(dlg, dlg->m_rcClose.CenterPoint());
                 },
                 "login dialog", 90000);
    // The watch's next session check comes now instead of a minute later.
    MainView().m_stateBar.m_watch->m_lastSessionCheck = GetTickCount() - CConnectionWatch::kSessionCheckInterval;
    ASSERT_TRUE(WaitUntil([&] { return declined && !FindVisible<CDlgLogin>(); }, 90000))
        << "the expired login was not told";
    EXPECT_EQ(told, "登录已失效，请重新登录");
    EXPECT_FALSE(iconicAtMessage) << "the message rose over a minimised program";
    EXPECT_FALSE(main->IsIconic());
    EXPECT_EQ(main->IsZoomed() != FALSE, zoomed);
    if (xdesk::Running()) {
        EXPECT_TRUE(WaitUntil([&] { return xdesk::WmState(native) == xdesk::kNormal; }))
            << "the window manager still holds the main window minimised";
    }
}

}  // namespace
