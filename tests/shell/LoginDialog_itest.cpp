// The login dialog against wqsim on free ports: an SMS code request, a
// refused password with the centre's own text, and a login that ends the
// dialog with IDOK once the centre has finished initialising.
#include "shell/DlgLogin.h"

#include "include/ITickvault.h"
#include "platform/base/Profile.h"
#include "tests/common/TestProgramDir.h"
#include "tests/marketdata/WqsimServices.h"
#include "tests/platform/ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class LoginDialog : public WqsimSuite {
protected:
    // The suite shares a single simulator and a single program directory across its tests.
    // services.ini is written only when wqsim started; otherwise SetUp fails each test and reports
    // the binary's path.
    static void SetUpTestSuite()
    {
        uitest::Pump();
        dir = new TestProgramDir;
        StartWqsim(5, "2026-12-14 10:00:00");
        if (started)
            WriteServices(*sim, dir->path(), 10000);
    }
    static void TearDownTestSuite()
    {
        // The tickvault is shut down before the simulator it talks to is stopped, and the
        // directory is freed last.
        GetTickvault()->Shutdown();
        WqsimSuite::TearDownTestSuite();
        delete dir;
    }
    void SetUp() override { ASSERT_TRUE(started) << "wqsim did not start: " << WqsimBinary(); }

    // Runs the dialog with the step; a bound ends a dialog that never closes.
    INT_PTR Run(CDlgLogin& dlg, std::function<void()> step)
    {
        // The step runs 50 ms after the modal loop starts. The second task acts only after 60 s,
        // and only if the dialog still has a window.
        uitest::RunSoon(std::move(step), 50);
        uitest::RunSoon([&dlg] {
            if (dlg.GetSafeHwnd())
                dlg.EndDialog(IDCANCEL);
        }, 60000);
        return dlg.DoModal();
    }
    static bool WaitStatus(CDlgLogin& dlg, const char* part, int ms = 20000)
    {
        // Polls the status text for the substring until it appears or ms milliseconds pass, and
        // returns whether it appeared.
        return uitest::PumpUntil([&] { return dlg.GetStatusText().Find(part) >= 0; }, ms);
    }

    static inline TestProgramDir* dir = nullptr;
};

TEST_F(LoginDialog, SmsCodeRequestReachesTheServiceAndStartsTheCountdown)
{
    CDlgLogin dlg;
    int countdown = -1;
    Run(dlg, [&] {
        // Switches the dialog to its SMS page before filling in the mobile number.
        dlg.m_nSmsMode = 1;
        dlg.ShowPage();
        dlg.m_editName.SetWindowText("13800000000");
        dlg.OnRequestSmsCode();
        // Read right after the request: the countdown has started at 59.
        countdown = dlg.m_nCountdown;
        // A click while the countdown runs asks for nothing.
        dlg.m_editName.SetWindowText("13900000000");
        dlg.OnRequestSmsCode();
        dlg.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(countdown, 59);
    // The request runs off the interface thread; it reaches the service.
    EXPECT_TRUE(uitest::PumpUntil([] { return Control("/_wqsim/state").find("13800000000") != std::string::npos; }, 20000));
    // Gives the ignored second request 200 ms more before checking that its number never reached
    // the service.
    uitest::Pump(200);
    EXPECT_EQ(Control("/_wqsim/state").find("13900000000"), std::string::npos);
}

TEST_F(LoginDialog, WrongPasswordShowsTheCentresTextAndKeepsTheDialogOpen)
{
    CDlgLogin dlg;
    bool failed = false;
    bool stillOpen = false;
    const INT_PTR result = Run(dlg, [&] {
        dlg.m_editName.SetWindowText("demo");
        dlg.m_editPassword.SetWindowText("wrong");
        dlg.OnLogin();
        // Waits up to 20 s for the centre's own refusal text in the status line.
        failed = WaitStatus(dlg, "用户名或密码错误");
        uitest::Pump(100);
        stillOpen = dlg.IsWindowVisible() != FALSE;
        dlg.EndDialog(IDCANCEL);
    });
    EXPECT_TRUE(failed) << dlg.GetStatusText().ToStdString();
    EXPECT_TRUE(stillOpen);
    // The dialog ended only through the step's own cancel.
    EXPECT_EQ(result, IDCANCEL);
}

// The password page's failure is not the SMS page's: once a code was asked
// for there, the dialog no longer shows "用户名或密码错误".
TEST_F(LoginDialog, ACodeRequestOnTheSmsPageClearsThePasswordPagesFailure)
{
    CDlgLogin dlg;
    bool failed = false;
    std::string afterRequest;
    Run(dlg, [&] {
        dlg.m_editName.SetWindowText("demo");
        dlg.m_editPassword.SetWindowText("wrong");
        dlg.OnLogin();
        failed = WaitStatus(dlg, "用户名或密码错误");
        dlg.m_nSmsMode = 1;
        dlg.ShowPage();
        dlg.m_editName.SetWindowText("13700000000");
        dlg.OnRequestSmsCode();
        uitest::PumpUntil([] { return Control("/_wqsim/state").find("13700000000") != std::string::npos; }, 20000);
        afterRequest = dlg.GetStatusText().ToStdString();
        dlg.EndDialog(IDCANCEL);
    });
    ASSERT_TRUE(failed) << dlg.GetStatusText().ToStdString();
    EXPECT_EQ(afterRequest.find("用户名或密码错误"), std::string::npos) << afterRequest;
}

TEST_F(LoginDialog, PasswordLoginEndsWithOkAfterTheProgressTexts)
{
    CDlgLogin dlg;
    const INT_PTR result = Run(dlg, [&] {
        // With m_bRemember set, a successful login keeps the name, the JZMM flag and a sealed
        // password in login.ini.
        dlg.m_bRemember = true;
        dlg.m_editName.SetWindowText("demo");
        dlg.m_editPassword.SetWindowText("demo");
        dlg.OnLogin();
    });
    // No step ends this dialog, so IDOK means the login itself closed it before the 60 s bound.
    EXPECT_EQ(result, IDOK) << dlg.GetStatusText().ToStdString();
    EXPECT_EQ(dlg.GetStatusText(), "数据初始化完毕");
    EXPECT_TRUE(GetTickvault()->IsConnected());
    const std::string ini = dir->path() + "/config/login.ini";
    EXPECT_EQ(GetPrivateProfileString("LoginUser", "Name", "", ini.c_str()), "demo");
    EXPECT_EQ(GetPrivateProfileString("JZMM", "flag", "", ini.c_str()), "1");
    const CString stored = GetPrivateProfileString("LoginUser", "Password", "", ini.c_str());
    // The stored form must not contain the password, yet StoredPassword must still open it back to
    // "demo".
    EXPECT_TRUE(stored.Find("demo") < 0) << "never in clear text: " << stored.ToStdString();
    EXPECT_EQ(CDlgLogin::StoredPassword(), "demo");
}

TEST_F(LoginDialog, UnreachableQuoteServerEndsTheLoginAndTheUserTriesAgain)
{
    // Points the quote server at port 1 on the local host. The 2000 ms connect timeout makes the
    // failure come quickly.
    WriteIniFile(dir->path() + "/config/services.ini",
                 {{"Services",
                   {{"AddressResolver", sim->WebAddress()},
                    {"WebAddress", sim->WebAddress()},
                    {"TimeService", sim->TimeUrl()},
                    {"QuoteServer", "127.0.0.1"},
                    {"QuotePort", "1"},  // nothing listens there
                    {"ObjectStore", "http://" + sim->StoreEndpoint()},
                    {"ConnectTimeoutMs", "2000"},
                    {"RequestTimeoutMs", "10000"}}}});
    CDlgLogin dlg;
    bool failed = false;
    const INT_PTR result = Run(dlg, [&] {
        dlg.m_editName.SetWindowText("demo");
        dlg.m_editPassword.SetWindowText("demo");
        dlg.OnLogin();
        // Also waits for m_bLoginRunning to drop, so the second OnLogin comes only after the first
        // attempt has ended.
        failed = WaitStatus(dlg, "连接行情服务器失败") && uitest::PumpUntil([&] { return !dlg.m_bLoginRunning; });
        // The quote server is back: the same button logs in.
        WriteServices(*sim, dir->path(), 10000);
        dlg.OnLogin();
    });
    EXPECT_TRUE(failed) << dlg.GetStatusText().ToStdString();
    EXPECT_EQ(result, IDOK) << dlg.GetStatusText().ToStdString();
}

}  // namespace
