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

namespace {

using LoginScenario = AppScenario;

TEST_F(LoginScenario, DemoAccountReachesTheQuotePageOfTheMaximisedMainFrame)
{
    LoginAsDemo();
    EXPECT_EQ(FindVisible<CDlgLogin>(), nullptr);
    EXPECT_TRUE(GetTickvault()->IsConnected());
    EXPECT_EQ(MainView().GetCurrentPage(), 0);
    EXPECT_EQ(AfxGetMainWnd(), MainFrame());
    EXPECT_EQ(ScreenRect(MainFrame()), WorkAreaOf(MainFrame()));
}

TEST_F(LoginScenario, WrongPasswordKeepsTheDialogAndItsCloseBoxEndsTheStartUp)
{
    bool refused = false;
    bool stillOpen = false;
    std::string status;
    const bool started = StartApp([&](CDlgLogin& dlg) {
        TypeLogin(dlg, "demo", "wrong");
        refused = WaitUntil([&] { return dlg.GetStatusText().Find("用户名或密码错误") >= 0; });
        stillOpen = dlg.IsWindowVisible() != FALSE;
        status = dlg.GetStatusText().ToStdString();
        Screenshot("LoginScenario.WrongPassword");
        Click(&dlg, dlg.m_rcClose.CenterPoint());
    });
    EXPECT_TRUE(refused) << status;
    EXPECT_TRUE(stillOpen);
    EXPECT_FALSE(started);
    EXPECT_EQ(MainFrame(), nullptr);
}

} // namespace
