// Review pictures of the login dialog (both modes) and the main frame, in
// the build's screens folder.
#include "shell/DlgLogin.h"
#include "shell/DlgSetting.h"
#include "shell/MainFrame.h"
#include "widgets/MenuBarList.h"
#include "tests/widgets/RecordingWnd.h"

#include "platform/ui/Screenshot.h"
#include "tests/common/TestProgramDir.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/platform/ui/ReviewPicture.h"

#include <QDir>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// WQ_SCREENS_DIR is created on every call, so any picture can be saved first. The result is that
// folder plus "/" plus the file name.
std::string ScreenPath(const char* name)
{
    QDir().mkpath(QStringLiteral(WQ_SCREENS_DIR));
    return std::string(WQ_SCREENS_DIR) + "/" + name;
}

// SetUp copies the whole WQ_ASSETS_DIR tree into the test's program folder before any window is
// built.
class ShellScreens : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::Pump();
        std::filesystem::copy(WQ_ASSETS_DIR, dir.path(), std::filesystem::copy_options::recursive);
    }
    TestProgramDir dir;
};

TEST_F(ShellScreens, LoginDialog)
{
    CDlgLogin dlg;
    UiImage account, sms;
    // The grabs happen inside the dialog's modal loop, because the window only exists while
    // DoModal runs.
    uitest::RunSoon([&] {
        dlg.SetStatusText("登录行情服务器");
        // Pump(300) lets the dialog paint the status text before the grab.
        uitest::Pump(300);
        account = GrabWindow(dlg.GetSafeHwnd());
        SaveImagePng(account, ScreenPath("login_account.png").c_str());
        uitest::ExpectReferencePicture(ScreenPath("login_account.png").c_str());
        dlg.m_nSmsMode = 1;
        dlg.ShowPage();
        dlg.m_nCountdown = 42;
        uitest::Pump(100);
        sms = GrabWindow(dlg.GetSafeHwnd());
        SaveImagePng(sms, ScreenPath("login_sms.png").c_str());
        // No reference: the code box's caret blinks.
        dlg.EndDialog(IDCANCEL);
    });
    dlg.DoModal();
    // The checks run after DoModal on the images the callback kept.
    ASSERT_EQ(account.width, 660) << "sized to the background picture";
    ASSERT_EQ(account.height, 420);
    // The pixel at (500, 220) lies on the login button: low red and high blue.
    const COLORREF button = account.ColorAt(500, 220);
    EXPECT_LT(GetRValue(button), 80) << "the blue login button";
    EXPECT_GT(GetBValue(button), 180);
    EXPECT_EQ(sms.ColorAt(600, 160), RGB(160, 160, 160)) << "the SMS button while counting down";
}

TEST_F(ShellScreens, MainFrame)
{
    // The frame is shown and then moved to 1280x720, and painted before it is grabbed.
    CMainFrame frame;
    ASSERT_TRUE(frame.CreateFrame());
    frame.ShowWindow(SW_SHOW);
    frame.MoveWindow(0, 0, 1280, 720);
    uitest::Pump(200);
    UiImage image = GrabWindow(frame.GetSafeHwnd());
    SaveImagePng(image, ScreenPath("main_frame.png").c_str());
    // No reference: the status bar shows the time of day.
    ASSERT_EQ(image.width, 1280);
    EXPECT_EQ(image.ColorAt(0, 300), RGB(50, 120, 155)) << "the frame line when not maximised";
    EXPECT_EQ(image.ColorAt(600, 1), RGB(235, 235, 235)) << "the light top band";
    EXPECT_EQ(image.ColorAt(600, 710), RGB(36, 44, 63)) << "the status bar";
    // Not logged in: the disconnected picture (crossed in red) 300 px from the
    // status bar's right edge.
    EXPECT_EQ(image.ColorAt(3 + 1274 - 300 + 14, 3 + 714 - 28 + 8 + 1), RGB(230, 50, 50));
}

TEST_F(ShellScreens, CaptionBarAndMenuList)
{
    uitest::PointerAway();
    RecordingWnd main;
    ASSERT_TRUE(main.CreateTop(1200, 300));
    main.ShowWindow(SW_SHOW);
    CCaptionBar caption;
    ASSERT_TRUE(caption.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 1200, 32), &main, 102));
    // The caption bar is given the recording window as its main window.
    caption.m_pMainWnd = &main;
    uitest::Pump(100);
    UiImage bar = GrabWindow(caption.GetSafeHwnd());
    SaveImagePng(bar, ScreenPath("caption_bar.png").c_str());
    uitest::ExpectReferencePicture(ScreenPath("caption_bar.png").c_str());
    // The pixel near the bar's bottom-right corner, at (1190, 28), must have the status bar's dark
    // colour.
    EXPECT_EQ(bar.ColorAt(1190, 28), RGB(36, 44, 63));

    UiImage list;
    // OpenList runs the menu list modally. The callback waits for the list, grabs it and ends it
    // with IDCANCEL, so that OpenList returns.
    uitest::RunSoon([&] {
        ASSERT_TRUE(uitest::PumpUntil([] { return uitest::FindVisible<CMenuBarList>() != nullptr; }));
        CMenuBarList* open = uitest::FindVisible<CMenuBarList>();
        uitest::Pump(100);
        list = GrabWindow(open->GetSafeHwnd());
        SaveImagePng(list, ScreenPath("menu_list.png").c_str());
        uitest::ExpectReferencePicture(ScreenPath("menu_list.png").c_str());
        open->EndDialog(IDCANCEL);
    });
    caption.m_menuBar.OpenList(0);
    EXPECT_EQ(list.width, 120);
    EXPECT_EQ(list.height, 260);
}

TEST_F(ShellScreens, SettingsDialogPages)
{
    CDlgSetting dlg;
    int shots = 0;
    uitest::RunSoon([&] {
        const char* names[] = {"settings_quote.png", "settings_chart.png", "settings_version.png"};
        // Each of the three tabs is selected on the tab control, shown and painted before its
        // picture is saved. shots counts only the saves that succeeded.
        for (int i = 0; i < 3; ++i) {
            dlg.m_tab.SetCurSel(i);
            dlg.ShowTab(i);
            uitest::Pump(50);
            if (SaveWindowPng(dlg.GetSafeHwnd(), ScreenPath(names[i]).c_str()))
                ++shots;
            uitest::ExpectReferencePicture(ScreenPath(names[i]));
        }
        dlg.EndDialog(IDCANCEL);
    });
    dlg.DoModal();
    EXPECT_EQ(shots, 3);
}

}  // namespace
