// Review pictures of the main view with the quote page and its tab bar, the
// pop-up list and the date picker, in the build's screens folder.
#include "shell/ChildView.h"
#include "widgets/DlgStartEndTimeCtrl.h"
#include "widgets/LocalTimeParts.h"
#include "shell/PageQuote.h"
#include "widgets/PopupList.h"

#include "platform/ui/Screenshot.h"
#include "tests/common/TestProgramDir.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/shell/FakeWorkspace.h"
#include "tests/widgets/RecordingWnd.h"
#include "tests/platform/ui/ReviewPicture.h"

#include <QDir>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Makes sure the screens folder exists on each call, then joins the picture's file name onto it.
std::string ScreenPath(const char* name)
{
    QDir().mkpath(QStringLiteral(WQ_SCREENS_DIR));
    return std::string(WQ_SCREENS_DIR) + "/" + name;
}

class WorkspaceScreens : public ::testing::Test {
protected:
    // Pumps pending events first, then copies the asset tree into the test's program folder so the
    // views find their pictures and layouts there.
    void SetUp() override
    {
        uitest::Pump();
        std::filesystem::copy(WQ_ASSETS_DIR, dir.path(), std::filesystem::copy_options::recursive);
    }
    TestProgramDir dir;
};

TEST_F(WorkspaceScreens, MainViewWithQuotePageAndTabBar)
{
    ScopedFakeWorkspaces workspaces;
    RecordingWnd frame;
    ASSERT_TRUE(frame.CreateTop(1280, 800));
    frame.ShowWindow(SW_SHOW);
    PlainPagesView view;
    ASSERT_TRUE(view.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 1280, 800), &frame, 0xE900));
    view.LoadDefaultLayout();
    CPageQuote* page = view.GetQuotePage();
    page->OnTabAdd();
    page->OnSplitLayout(2, 2);
    uitest::Pump(100);
    const UiImage image = GrabWindow(frame.GetSafeHwnd());
    SaveImagePng(image, ScreenPath("mainview_quote_page.png").c_str());
    // No reference: the status bar shows the time of day.
    ASSERT_EQ(image.width, 1280);
    // Samples are written as 26 across plus an offset, and for the grid 24 down plus an offset, so
    // each point is read from the corner where the pages begin.
    EXPECT_EQ(image.ColorAt(26 + 600, 12), RGB(235, 235, 235)) << "the tab bar";
    EXPECT_EQ(image.ColorAt(26 + 100, 24 + 200), RGB(16, 22, 34)) << "a pane of the grid";
    EXPECT_EQ(image.ColorAt(26 + 130, 12), RGB(255, 255, 255)) << "the current tab";
    EXPECT_EQ(image.ColorAt(2, 40), RGB(36, 44, 63)) << "the side bar";
    EXPECT_EQ(image.ColorAt(6, 100), RGB(0, 0, 0)) << "the current page tab";
    view.DestroyWindow();
}

TEST_F(WorkspaceScreens, PopupList)
{
    CPopupList list;
    list.AddItem(0, "1000", "5秒");
    list.AddItem(0, "1001", "20秒");
    list.AddItem(0, "1002", "2日");
    list.AddItem(1, "", "");
    list.AddItem(0, "6001", "设置", true);
    UiImage image;
    uitest::RunSoon([&] {
        ASSERT_TRUE(uitest::PumpUntil([] { return uitest::FindVisible<CPopupList>() != nullptr; }));
        CPopupList* l = uitest::FindVisible<CPopupList>();
        uitest::Pump(250);
        image = GrabWindow(l->GetSafeHwnd());
        SaveImagePng(image, ScreenPath("popup_list.png").c_str());
        uitest::ExpectReferencePicture(ScreenPath("popup_list.png").c_str());
        // A press outside the list closes it, which lets Popup return and the test read the
        // grabbed image.
        uitest::MousePress(l, QPoint(-5, -5));
    });
    CString text;
    list.Popup(100, 100, text);
    ASSERT_GT(image.width, 0);
    EXPECT_EQ(image.ColorAt(3, 3), RGB(20, 28, 38));
}

TEST_F(WorkspaceScreens, DatePicker)
{
    // Moves the pointer away before the dialog opens, and the fixed clock keeps today's date the
    // same on every run, so the picture can match its reference.
    uitest::PointerAway();
    CDlgStartEndTimeCtrl dlg;
    dlg.m_clock = [] { return MakeLocalTime(2026, 12, 14, 17, 3, 0); };
    dlg.StartTime = MakeLocalTime(2026, 11, 2, 9, 0, 0);
    dlg.EndTime = MakeLocalTime(2026, 12, 14, 15, 0, 0);
    UiImage image;
    // DoModal blocks in the same way as Popup: the grab and the closing press outside the dialog
    // run from inside its loop.
    uitest::RunSoon([&] {
        ASSERT_TRUE(uitest::PumpUntil([] { return uitest::FindVisible<CDlgStartEndTimeCtrl>() != nullptr; }));
        CDlgStartEndTimeCtrl* d = uitest::FindVisible<CDlgStartEndTimeCtrl>();
        uitest::Pump(250);
        image = GrabWindow(d->GetSafeHwnd());
        SaveImagePng(image, ScreenPath("date_picker.png").c_str());
        uitest::ExpectReferencePicture(ScreenPath("date_picker.png").c_str());
        uitest::MousePress(d, QPoint(-5, -5));
    });
    dlg.DoModal();
    ASSERT_GT(image.width, 0);
    EXPECT_EQ(image.ColorAt(30, 100), RGB(45, 57, 83)) << "the preset column";
}

}  // namespace
