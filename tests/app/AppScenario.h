// The fixture of the scenario tests: one user flow of the assembled program
// per test, against its own wqsim and program folder. The program is built
// in this process exactly as main() builds it and driven through its windows
// as a user would; each scenario ends with a picture of the screen in
// build/screens/app/<Suite>.<Test>.png.
//
//   TEST_F(AppScenario, QuotePageShowsAfterLogin)
//   {
//       LoginAsDemo();
//       ASSERT_TRUE(WaitUntil([&] { return MainView().GetCurrentPage() == 0; }));
//       Click(&MainView(), MainView().m_rcTabs[1].CenterPoint());
//       ...
//   }
//
// The application, like the product, starts once per process: run whole,
// the test program runs every scenario in a process of its own (see
// ScenarioMain.cpp).
#pragma once

#include "platform/base/CString.h"
#include "platform/base/Geometry.h"
#include "platform/ui/Wnd.h"
#include "tests/common/TestProgramDir.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/sim/WqsimFixture.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CChartContainer;
class CChildView;
class CDlgLogin;
class CMainFrame;
class CPopupList;
class CWndChartContainer;
class CWndUserPageMain;
class CWQClientApp;

class AppScenario : public ::testing::Test {
protected:
    // A generous bound for every wait: the suite runs on a loaded machine.
    static constexpr int kWaitMs = 30000;
    // Past these a scenario is taken for hung (see HangGuard): a modal window
    // left unanswered fails it and is closed; an interface thread that
    // handles no event ends the process with every thread's stack printed.
    static constexpr int kUnansweredModalMs = 180000;
    static constexpr int kStuckInterfaceMs = 150000;

    AppScenario();
    ~AppScenario() override;
    void SetUp() override;
    void TearDown() override;

    // wqsim's options for this scenario (seed, market clock, fault switches);
    // the default is seed 11 on a trading Monday morning.
    virtual std::vector<std::string> WqsimOptions() const;

    // ---- start-up ----
    // Runs the application's start-up as main() does. atLogin runs from the
    // login dialog's modal loop once the dialog shows; whatever it does, the
    // dialog is cancelled after kWaitMs. True when the main frame exists.
    bool StartApp(const std::function<void(CDlgLogin&)>& atLogin);
    // Types "demo"/"demo" into the login dialog and clicks its login button;
    // the test fails unless the main frame shows afterwards.
    void LoginAsDemo();
    // Types the account and password and clicks the login button.
    void TypeLogin(CDlgLogin& dlg, const QString& name, const QString& password);

    CWQClientApp& App() const { return *m_app; }
    CMainFrame* MainFrame() const;
    CChildView& MainView() const;
    // The quote page's current workspace; the test fails when there is none.
    CWndChartContainer& Workspace() const;
    // The active pane of the quote page's current workspace, if any.
    CChartContainer* ActivePane() const;
    // Logs in; the active pane then shows the quote list with more than rows
    // rows (the test has failed when it does not).
    CChartContainer* LoginToTheQuoteList(int rows);
    // Opens the user centre and waits until the account page lists trades
    // with their note cells; nullptr when it did not.
    CWndUserPageMain* OpenAccountPage();

    // ---- input, sent to the windows' widgets as the user's mouse and keys ----
    void Click(CWnd* wnd, CPoint clientPoint);
    void Click(HWND wnd, CPoint clientPoint);
    // The middle of the window's client area.
    void ClickCenter(CWnd* wnd);
    void DoubleClick(CWnd* wnd, CPoint clientPoint);
    // The top-most visible window under the screen point gets the click.
    void ClickScreen(CPoint screenPoint);
    // A key press and release with its text; to the focused window when
    // no window is given.
    void Key(CWnd* wnd, int qtKey, const QString& text = QString());
    void Key(int qtKey, const QString& text = QString());
    void TypeText(CWnd* wnd, const QString& text);
    // The main view's side bar: a page tab (0 quotes, 1 user centre, ...)
    // or an icon entry (CChildView::Entry), clicked as painted.
    void ClickPageTab(int index);
    void ClickSideEntry(int entry);

    // ---- waiting and looking ----
    // Handles events until the condition holds; false after the time-out.
    bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = kWaitMs);
    // Handles the events that are pending now (no waiting).
    void Settle();
    // Runs the step from the event loop, for driving a modal loop that the
    // next call starts; the step waits itself for what it needs.
    void RunSoon(std::function<void()> step, int delayMs = 0);
    // Clicks `box` of `owner` (a combo box that drops a popup list) and,
    // once the list shows its entries, hands it to `use`, which ends it (a
    // click on an entry, or a cancel); `use` does not run when no list shows.
    void DropList(CWnd* owner, const CRect& box, const std::function<void(CPopupList&)>& use);
    // Drops the list of `box` and picks the entry reading `text`; false (the
    // list closed) when no entry reads so.
    bool PickFromDroppedList(CWnd* owner, const CRect& box, const char* text);
    // Runs the step from the event loop once shown() holds, for driving a
    // window that the next call opens and runs a modal loop for: the step
    // starts inside that loop, never before the window is there. The test
    // fails when shown() does not hold within the time-out.
    void RunWhenShown(std::function<bool()> shown, std::function<void()> step, const std::string& what,
                      int timeoutMs = kWaitMs);
    // Answers the next message box (CMyMessageBox) that shows, within the
    // time-out, with a click on its button of the id (IDOK, IDCANCEL, ...);
    // its text goes to *text and atShow runs just before the click. Call it
    // before what opens the box; it also answers a box that a timer opens
    // while the scenario waits.
    void AnswerNextMessageBox(int buttonId, CString* text = nullptr, int timeoutMs = kWaitMs,
                              std::function<void()> atShow = {});
    // The visible top-level window of the type, or null.
    template <class T>
    T* FindVisible() const { return uitest::FindVisible<T>(); }
    CWnd* FindVisibleWindow(const std::function<bool(CWnd*)>& match) const;
    static CString TextOf(const CWnd* wnd);
    static CRect ScreenRect(const CWnd* wnd);

    // ---- web pages ----
    // Runs the script in the page of an embedded browser window (a
    // CWndPagelens or any window holding one) as the user's input on the
    // page would, and returns its result; invalid after the time-out.
    QVariant RunPageScript(CWnd* window, const QString& script, int timeoutMs = kWaitMs);
    // Addresses handed to the system browser: none is opened during a
    // scenario, they are recorded here instead.
    const QStringList& OpenedUrls() const;

    // ---- pictures ----
    // Every visible top-level window painted at its place on a screen-sized
    // picture, written to build/screens/app/<name>.png; returns the path.
    std::string Screenshot(const std::string& name);

    // ---- the end of the program ----
    // The process stays: ending the program and starting it again are
    // counted here instead (the shell's exit and restart hooks).
    int ExitCount() const { return m_exits; }
    int RestartCount() const { return m_restarts; }
    // Ends the program as main() does once its message loop returned: the
    // application's exit work, then the user interface (the application
    // object goes). Nothing of the program, no window and no helper above,
    // may be used afterwards; the end of the scenario takes no picture.
    void EndAsMainDoes();

    // ---- the stand-in services ----
    WqsimProcess& Sim() { return *m_sim; }
    // A request to wqsim's control endpoint ("/_wqsim/fault?...").
    std::string Control(const std::string& pathAndQuery);
    const std::string& ProgramDir() const { return m_dir->path(); }

private:
    void EndApp();

    std::unique_ptr<TestProgramDir> m_dir;
    std::unique_ptr<WqsimProcess> m_sim;
    std::unique_ptr<CWQClientApp> m_app;
    std::unique_ptr<class UrlRecorder> m_urls;
    std::vector<std::unique_ptr<class QTimer>> m_answerers;
    std::unique_ptr<class HangGuard> m_hangGuard;
    bool m_started = false;
    int m_exits = 0;
    int m_restarts = 0;
};
