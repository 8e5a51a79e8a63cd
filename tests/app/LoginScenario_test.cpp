// Logging in from the login dialog: the demo account reaches the main frame
// on the quote page; a wrong password keeps the dialog with the service's
// text, and closing the dialog ends the start-up.
#include "tests/app/AppScenario.h"

#include "include/ITickvault.h"
#include "platform/ui/UiApp.h"
#include "shell/CaptionBar.h"
#include "shell/ChildView.h"
#include "shell/DlgLogin.h"
#include "shell/MainFrame.h"
#include "widgets/WndPagelens.h"

namespace {

using LoginScenario = AppScenario;

TEST_F(LoginScenario, DemoAccountReachesTheQuotePageOfTheMaximisedMainFrame)
{
    // The checks run only after the demo login has finished; the dialog must be gone and the
    // service connected before the frame's page and placement are compared.
    LoginAsDemo();
    EXPECT_EQ(FindVisible<CDlgLogin>(), nullptr);
    EXPECT_TRUE(GetTickvault()->IsConnected());
    EXPECT_EQ(MainView().GetCurrentPage(), 0);
    EXPECT_EQ(AfxGetMainWnd(), MainFrame());
    // A maximised frame fills its monitor's work area, not the whole screen, so its screen
    // rectangle is compared with that work area.
    EXPECT_EQ(ScreenRect(MainFrame()), WorkAreaOf(MainFrame()));
}

TEST_F(LoginScenario, WrongPasswordKeepsTheDialogAndItsCloseBoxEndsTheStartUp)
{
    bool refused = false;
    bool stillOpen = false;
    std::string status;
    // StartApp runs the callback while the login dialog is up; the flags are captured by reference
    // so the checks can read them after it returns.
    const bool started = StartApp([&](CDlgLogin& dlg) {
        TypeLogin(dlg, "demo", "wrong");
        // Refusal is found by polling the dialog's status text for the service's message; Find
        // gives -1 when it is absent.
        refused = WaitUntil([&] { return dlg.GetStatusText().Find("用户名或密码错误") >= 0; });
        stillOpen = dlg.IsWindowVisible() != FALSE;
        // The status text is kept so a failed wait prints what the dialog did show.
        status = dlg.GetStatusText().ToStdString();
        Screenshot("LoginScenario.WrongPassword");
        // Closing the dialog without logging in makes StartApp return false and leaves no main
        // frame.
        Click(&dlg, dlg.m_rcClose.CenterPoint());
    });
    EXPECT_TRUE(refused) << status;
    EXPECT_TRUE(stillOpen);
    EXPECT_FALSE(started);
    EXPECT_EQ(MainFrame(), nullptr);
}

TEST_F(LoginScenario, RegistrationPageRegistersOnTheServiceAndComesBackWithTheNewName)
{
    bool pageShown = false;
    bool termsOpened = false;
    bool backWithName = false;
    CRect viewRect;
    const bool started = StartApp([&](CDlgLogin& dlg) {
        // The register link's rectangle stays empty until the dialog has laid it out, so the click
        // waits for it.
        ASSERT_TRUE(WaitUntil([&] { return !dlg.m_rcRegister.IsRectEmpty(); }));
        Click(&dlg, dlg.m_rcRegister.CenterPoint());
        ASSERT_TRUE(WaitUntil([&] { return dlg.m_pRegisterView && dlg.m_pRegisterView->IsWindowVisible(); }));
        CWnd* view = dlg.m_pRegisterView.get();
        viewRect = ScreenRect(view);
        // The rectangle is turned into dialog client coordinates, so the checked position does not
        // depend on where the dialog sits on the screen.
        dlg.ScreenToClient(&viewRect);
        // The page counts as shown only once its submit button exists and its title matches.
        pageShown = WaitUntil([&] {
            return RunPageScript(view, "document.getElementById('go') ? document.title : ''").toString() ==
                   QString::fromUtf16(u"注册账号");
        });
        Screenshot("LoginScenario.RegistrationPage");
        // The terms link goes to the system browser; the form registers.
        RunPageScript(view, "document.querySelector('a').click(); true");
        // The opened addresses are joined, so the terms address is found wherever it sits in the
        // list.
        termsOpened = WaitUntil([&] { return OpenedUrls().join(" ").contains("/kvo/nuvora/terms.html"); });
        RunPageScript(view, "document.getElementById('u').value = 'trader7';"
                            "document.getElementById('p').value = 'pass1234';"
                            "document.getElementById('m').value = '13900000007';"
                            "document.getElementById('c').value = '123456';"
                            "document.getElementById('go').click(); true");
        // After registering, the dialog must leave the register page and show the new name in the
        // name box before the password is typed and the login clicked.
        backWithName = WaitUntil([&] {
            return !dlg.m_bRegisterPage && dlg.m_editName.IsWindowVisible() && TextOf(&dlg.m_editName) == "trader7";
        });
        ClickCenter(&dlg.m_editPassword);
        TypeText(&dlg.m_editPassword, "pass1234");
        ClickCenter(&dlg.m_btnLogin);
    });
    EXPECT_TRUE(pageShown);
    EXPECT_EQ(viewRect, CRect(350, 73, 350 + 297, 73 + 327));
    EXPECT_TRUE(termsOpened) << OpenedUrls().join(" ").toStdString();
    EXPECT_TRUE(backWithName);
    EXPECT_TRUE(started) << "the new account did not log in";
}

} // namespace
