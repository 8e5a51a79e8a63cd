// The session's ends and the connection watch in the running program:
// logging out starts the program again (the login dialog comes back in the
// new process), a forced logout pauses a playing replay and ends the
// program, and with the quote server unreachable the watch retries off the
// user-interface thread, which keeps answering.
#include "tests/app/AppScenario.h"
#include "tests/app/MarketClock.h"
#include "tests/marketdata/TickShift.h"

#include "include/ITickvault.h"
#include "replay/DlgTimeCenter.h"
#include "shell/ChildView.h"
#include "shell/MainFrame.h"
#include "shell/Updater.h"

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace {

class SessionScenario : public AppScenario {
protected:
    // The program's tick clock, moved on by hand where a test says; set back
    // once the program has ended.
    TickShift tickClock;
};

TEST_F(SessionScenario, LogoutAfterItsConfirmationStartsTheProgramAgain)
{
    LoginAsDemo();
    CString question;
    AnswerNextMessageBox(IDOK, &question);
    ClickSideEntry(CChildView::kAvatar);
    ASSERT_TRUE(WaitUntil([&] { return ExitCount() > 0; })) << "the program did not end";
    EXPECT_EQ(question, "您确实要注销当前账户吗?");
    EXPECT_FALSE(MainFrame()->IsWindowVisible());
    // The new instance must be able to take the single-instance lock.
    EXPECT_FALSE(HoldsSingleInstance());
    EXPECT_EQ(RestartCount(), 1);
    EXPECT_EQ(ExitCount(), 1);
}

TEST_F(SessionScenario, CancelledLogoutKeepsTheSession)
{
    LoginAsDemo();
    CString question;
    AnswerNextMessageBox(IDCANCEL, &question);
    ClickSideEntry(CChildView::kAvatar);
    ASSERT_TRUE(WaitUntil([&] { return !question.IsEmpty(); }));
    Settle();
    EXPECT_TRUE(MainFrame()->IsWindowVisible());
    EXPECT_TRUE(HoldsSingleInstance());
    EXPECT_EQ(RestartCount() + ExitCount(), 0);
}

TEST_F(SessionScenario, ForcedLogoutPausesThePlayingReplayAndEndsTheProgram)
{
    // The replay starts today at 09:00 by the program's clock: the market's morning.
    const ScopedMarketClock clock("2026-12-14 10:00:00");
    LoginAsDemo();
    ClickSideEntry(CChildView::kReplay);
    ASSERT_TRUE(WaitUntil([] { return TimeCenterInstance && TimeCenterInstance->IsWindowVisible(); }));
    CDlgTimeCenter* bar = TimeCenterInstance;
    Click(bar, bar->m_buttons[CDlgTimeCenter::CmdPlay]->m_rect.CenterPoint());
    ASSERT_EQ(bar->m_state, CDlgTimeCenter::Playing);

    // The watch asks the service a minute after the program started: the
    // minute passes on the program's tick clock at once.
    Control("/_wqsim/fault?session.elsewhere=1");
    tickClock.Advance(CConnectionWatch::kSessionCheckInterval);
    CString text;
    int stateAtMessage = -1;
    bool frameHidden = false;
    AnswerNextMessageBox(IDOK, &text, 120000, [&] {
        stateAtMessage = bar->m_state;
        frameHidden = !MainFrame()->IsWindowVisible();
    });
    ASSERT_TRUE(WaitUntil([&] { return ExitCount() > 0; }, 120000)) << "the program was not ended";
    EXPECT_EQ(text, "您的账号已在其他地方登录，您将被迫下线");
    EXPECT_TRUE(frameHidden);
    EXPECT_EQ(stateAtMessage, CDlgTimeCenter::Paused);
    EXPECT_EQ(RestartCount(), 0);
}

TEST_F(SessionScenario, UnreachableQuoteServerIsRetriedWhileTheUiKeepsAnswering)
{
    LoginAsDemo();
    ASSERT_TRUE(WaitUntil([] { return GetTickvault()->IsConnected(); }));
    Control("/_wqsim/fault?quote.unreachable=1");
    ASSERT_TRUE(WaitUntil([] { return !GetTickvault()->IsConnected(); })) << "the connection did not drop";

    // A 20 ms timer of the user-interface thread, watched while the watch
    // tries to reconnect (each attempt hangs until its time-out).
    QElapsedTimer clock;
    clock.start();
    std::vector<qint64> ticks;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    QObject::connect(&probe, &QTimer::timeout, [&] { ticks.push_back(clock.elapsed()); });
    probe.start(20);
    CConnectionWatch& watch = *MainView().m_stateBar.m_watch;
    // The watch's pause before its first attempt, from its first look at
    // the link, passes on the tick clock at once.
    ASSERT_TRUE(WaitUntil([&] { return watch.m_reconnectClockStarted; })) << "the watch never looked at the link";
    tickClock.Advance(CConnectionWatch::kReconnectInterval);
    ASSERT_TRUE(WaitUntil([&] { return watch.m_reconnectRunning; })) << "no reconnection was tried";
    const qint64 attemptStart = clock.elapsed();
    EXPECT_TRUE(WaitUntil([&] { return !watch.m_reconnectRunning; })) << "the attempt never ended";
    const qint64 attemptEnd = clock.elapsed();
    const qint64 attempt = attemptEnd - attemptStart;
    probe.stop();
    // The attempt hangs for the connection time-out (2 s); the thread that
    // waits is not the user-interface thread, whose timer keeps firing all
    // through it. A blocking attempt would leave a gap as long as itself.
    // How long the thread's own work holds it (a whole paint of the quote
    // table, much longer on a loaded machine) is for the benchmarks.
    qint64 longestGap = 0;
    qint64 previous = attemptStart;
    for (qint64 tick : ticks) {
        if (tick <= attemptStart)
            continue;
        longestGap = std::max(longestGap, std::min(tick, attemptEnd) - previous);
        previous = tick;
        if (tick >= attemptEnd)
            break;
    }
    longestGap = std::max(longestGap, attemptEnd - previous);
    EXPECT_GE(attempt, 1000) << "the unreachable server answered at once";
    EXPECT_LT(longestGap, attempt / 2) << "the user-interface thread stood still for " << longestGap << " ms of the "
                                       << attempt << " ms attempt";
    EXPECT_FALSE(GetTickvault()->IsConnected());

    // Reachable again: the next attempt reconnects.
    Control("/_wqsim/fault?clear=1");
    tickClock.Advance(CConnectionWatch::kReconnectInterval);
    EXPECT_TRUE(WaitUntil([] { return GetTickvault()->IsConnected(); }, 60000)) << "no reconnection";
}

} // namespace
