// The login dialog's input rules and what it stores, without a centre
// behind it: the checks stop before the centre is called.
#include "shell/DlgLogin.h"

#include "platform/base/LocalSecret.h"
#include "platform/base/Profile.h"
#include "platform/ui/Input.h"
#include "widgets/MyMessageBox.h"
#include "tests/common/TestProgramDir.h"
#include "tests/platform/ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

// IsValidMobile does no trimming: a blank on either side fails. Lengths 10 and 12 fail, a letter
// fails, a first digit other than 1 fails, and the empty string fails.
TEST(IsValidMobile, ElevenDigitsStartingWithOne)
{
    struct Case {
        const char* text;
        bool valid;
    } cases[] = {
        {"13800000000", true}, {"19912345678", true}, {"23800000000", false}, {"1380000000", false},
        {"138000000000", false}, {"1380000000a", false}, {" 13800000000", false}, {"13800000000 ", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsValidMobile(c.text), c.valid) << '"' << c.text << '"';
}

TEST(RememberedPassword, SealedForThisMachineAndCheckedOnOpening)
{
    const CString sealed = ProtectLocalSecret("pa ss|密码");
    EXPECT_TRUE(IsProtectedLocalSecret(sealed));
    EXPECT_TRUE(sealed.Find("pa ss") < 0);
    // Sealing the same text twice must give two different results.
    EXPECT_NE(ProtectLocalSecret("pa ss|密码"), sealed) << "a fresh nonce every time";
    CString plain;
    ASSERT_TRUE(UnprotectLocalSecret(sealed, &plain));
    EXPECT_EQ(plain, "pa ss|密码");

    std::string tampered = sealed.ToStdString();
    // Flips the character at index 10 between 'A' and 'B'. Opening must then fail, so the sealed
    // form is checked, not just decoded.
    tampered[10] = tampered[10] == 'A' ? 'B' : 'A';
    EXPECT_FALSE(UnprotectLocalSecret(tampered.c_str(), &plain));
    // Both a broken body after the enc1: prefix and a value without the prefix are refused.
    EXPECT_FALSE(UnprotectLocalSecret("enc1:!!", &plain));
    EXPECT_FALSE(UnprotectLocalSecret("plain", &plain));
    // An empty secret seals to an empty string.
    EXPECT_EQ(ProtectLocalSecret(""), "");
}

TEST(RememberedPassword, StoredFormsAsReadBack)
{
    TestProgramDir dir;
    std::filesystem::create_directories(dir.path() + "/config");
    const std::string ini = dir.path() + "/config/login.ini";
    struct Case {
        CString stored;
        const char* read;
    } cases[] = {
        {ProtectLocalSecret("s3cret"), "s3cret"},
        {"legacy-plain", "legacy-plain"},
        {"enc1:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA", ""},
    };
    // A sealed value opens to its text, an unprefixed value is returned as it stands, and an enc1:
    // value that cannot be opened reads as "".
    for (const Case& c : cases) {
        WritePrivateProfileString("LoginUser", "Password", c.stored, ini.c_str());
        EXPECT_EQ(CDlgLogin::StoredPassword(), c.read) << c.stored.ToStdString();
    }
}

// Each test's whole dialog run happens inside SetUp. Drive is queued and DoModal blocks until the
// dialog ends, so TEST_F bodies only check what Drive recorded.
class LoginInput : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::Pump();
        dlg = std::make_unique<CDlgLogin>();
        // The dialog runs modally; the test drives it from the event loop.
        uitest::RunSoon([this] { Drive(); });
        result = dlg->DoModal();
    }
    virtual void Drive() = 0;
    // Clicks "确定" of the message box that the next step shows, and keeps its text.
    void AnswerMessageBox()
    {
        // Must be called before the step that shows the box: that step runs the box's modal loop,
        // and this queued task runs inside it. The ASSERT only leaves the lambda.
        uitest::RunSoon([this] {
            ASSERT_TRUE(uitest::PumpUntil([] { return uitest::FindVisible<CMyMessageBox>() != nullptr; }));
            CMyMessageBox* box = uitest::FindVisible<CMyMessageBox>();
            shown = box->m_strText.ToStdString();
            box->EndDialog(IDOK);
        });
    }
    std::string Ini(const char* section, const char* key)
    {
        return GetPrivateProfileString(section, key, "<none>", (dir.path() + "/config/login.ini").c_str())
            .ToStdString();
    }
    // dir is declared before dlg, so the directory outlives the dialog when the fixture is torn
    // down.
    TestProgramDir dir;
    std::unique_ptr<CDlgLogin> dlg;
    INT_PTR result = 0;
    std::string shown;
    std::string status;
};

class EmptyPasswordLogin : public LoginInput {
    void Drive() override
    {
        // The name has blanks on both sides and there is no password.
        dlg->m_editName.SetWindowText("  alice ");
        AnswerMessageBox();
        dlg->OnLogin();
        status = dlg->GetStatusText().ToStdString();
        dlg->EndDialog(IDCANCEL);
    }
};

TEST_F(EmptyPasswordLogin, StoresTheNameBeforeTheCheckAndShowsTheRule)
{
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(shown, "用户名密码不能为空");
    // The name is written trimmed, even though the empty-password check then refuses the login.
    EXPECT_EQ(Ini("LoginUser", "Name"), "alice") << "written at once (the file trims blanks)";
    EXPECT_EQ(Ini("JZMM", "flag"), "<none>");
    EXPECT_EQ(status, "") << "no login started";
}

class CueTextLogin : public LoginInput {
    void Drive() override
    {
        // A name equal to the cue text is treated as empty.
        dlg->m_editName.SetWindowText("用户名/手机号");
        dlg->m_editPassword.SetWindowText("secret");
        AnswerMessageBox();
        dlg->OnLogin();
        dlg->EndDialog(IDCANCEL);
    }
};

TEST_F(CueTextLogin, NameShowingTheCueCountsAsEmpty)
{
    EXPECT_EQ(shown, "用户名密码不能为空");
}

class BarLogin : public LoginInput {
    void Drive() override
    {
        dlg->m_editName.SetWindowText("bob");
        dlg->m_editPassword.SetWindowText("a|b");
        AnswerMessageBox();
        dlg->OnLogin();
        dlg->EndDialog(IDCANCEL);
    }
};

TEST_F(BarLogin, BarInPasswordIsRefused)
{
    EXPECT_EQ(shown, "用户名密码中不能包含字符“|”");
}

class SmsBlankMobile : public LoginInput {
    void Drive() override
    {
        dlg->m_nSmsMode = 1;
        dlg->ShowPage();
        // The mobile check sees the untrimmed text and fails on the trailing blank. The name is
        // still stored, trimmed.
        dlg->m_editName.SetWindowText("13800000000 ");
        dlg->m_editCode.SetWindowText("123456");
        AnswerMessageBox();
        dlg->OnLogin();
        dlg->EndDialog(IDCANCEL);
    }
};

TEST_F(SmsBlankMobile, TrailingBlankFailsBeforeTrimmingAndLeavesPasswordKeysAlone)
{
    EXPECT_EQ(shown, "手机号码无效");
    EXPECT_EQ(Ini("LoginUser", "Name"), "13800000000");
    EXPECT_EQ(Ini("JZMM", "flag"), "<none>");
    EXPECT_EQ(Ini("LoginUser", "Password"), "<none>");
}

class BetaStatus : public LoginInput {
    void Drive() override
    {
        // A status text about beta qualification sets m_bBetaLink. A later, different text
        // replaces the status line but leaves the link set.
        dlg->OnStatus(-1, "您没有内测资格");
        uitest::Pump(20);
        dlg->OnStatus(-1, "其他错误");
        uitest::Pump(20);
        status = dlg->GetStatusText().ToStdString();
        beta = dlg->m_bBetaLink;
        dlg->EndDialog(IDCANCEL);
    }

protected:
    bool beta = false;
};

TEST_F(BetaStatus, BetaLinkStaysOnceATextMentionedIt)
{
    EXPECT_EQ(status, "其他错误");
    EXPECT_TRUE(beta);
}

class ReadyWhileRegistering : public LoginInput {
    void Drive() override
    {
        dlg->m_bRegisterPage = true;
        dlg->ShowPage();
        // Code 1 must end the dialog with IDOK even on the register page; Drive does not end it
        // itself.
        dlg->OnStatus(1, "数据初始化完毕");
    }
};

TEST_F(ReadyWhileRegistering, CodeOneClosesTheDialogOnAnyPage)
{
    EXPECT_EQ(result, IDOK);
}

class RememberedUser : public LoginInput {
    void SetUp() override
    {
        // login.ini is written before the base SetUp opens the dialog, because the dialog reads it
        // when it opens.
        const std::string ini = dir.path() + "/config/login.ini";
        std::filesystem::create_directories(dir.path() + "/config");
        WritePrivateProfileString("LoginUser", "Name", "carol", ini.c_str());
        // A plain "pw1" is the unsealed form, which is read back as it stands.
        WritePrivateProfileString("LoginUser", "Password", "pw1", ini.c_str());
        WritePrivateProfileString("JZMM", "flag", "1", ini.c_str());
        LoginInput::SetUp();
    }
    void Drive() override
    {
        // The focus moves on the dialog's first timer tick.
        uitest::PumpUntil([&] { return CWnd::GetFocus() == &dlg->m_editPassword; }, 10000);
        CString name, password;
        dlg->m_editName.GetWindowText(name);
        dlg->m_editPassword.GetWindowText(password);
        got = name.ToStdString() + "/" + password.ToStdString();
        remember = dlg->m_bRemember;
        focusOnPassword = CWnd::GetFocus() == &dlg->m_editPassword;
        dlg->EndDialog(IDCANCEL);
    }

protected:
    std::string got;
    bool remember = false;
    bool focusOnPassword = false;
};

TEST_F(RememberedUser, NameAndPasswordAreFilledAndThePasswordHasTheFocus)
{
    EXPECT_EQ(got, "carol/pw1");
    EXPECT_TRUE(remember);
    EXPECT_TRUE(focusOnPassword);
}

// A login.ini left as binary garbage cut off in a line: the dialog opens with
// empty fields, and storing the name keeps every other line of the file.
class DamagedLoginIni : public LoginInput {
    void SetUp() override
    {
        std::filesystem::create_directories(dir.path() + "/config");
        // The explicit length 16 keeps the embedded NUL bytes, which a plain literal would cut at
        // the first one, and ends the bytes inside a line. A readable section follows with a
        // cut-off enc1 password.
        garbage = std::string("\x00\xff[JZMM\x01\r\nflag=\x00\x80\n", 16) + "[LoginUser]\nPassword=enc1:AAA";
        std::ofstream(dir.path() + "/config/login.ini", std::ios::binary) << garbage;
        LoginInput::SetUp();
    }
    void Drive() override
    {
        CString password;
        dlg->m_editPassword.GetWindowText(password);
        got = password.ToStdString();
        remember = dlg->m_bRemember;
        dlg->m_editName.SetWindowText("dave");
        AnswerMessageBox();
        dlg->OnLogin();
        dlg->EndDialog(IDCANCEL);
    }

protected:
    std::string garbage;
    std::string got;
    // remember starts true, so the check shows that Drive read false from the dialog.
    bool remember = true;
};

TEST_F(DamagedLoginIni, OpensWithoutARememberedPasswordAndKeepsTheRestOfTheFile)
{
    EXPECT_EQ(got, "");
    EXPECT_FALSE(remember);
    const std::string ini = dir.path() + "/config/login.ini";
    EXPECT_EQ(GetPrivateProfileString("LoginUser", "Name", "", ini.c_str()), "dave");
    // Storing the name must leave the broken password line in the file.
    EXPECT_NE(TestProgramDir::ReadFile(ini).find("Password=enc1:AAA"), std::string::npos);
}

}  // namespace
