// The caption bar: the avatar fallback, dragging and the window marks.
#include "shell/CaptionBar.h"

#include "platform/ui/Input.h"
#include "platform/ui/Screen.h"

#include "tests/common/TestProgramDir.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/widgets/RecordingWnd.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// Each test puts a 1200 by 600 popup main window at screen point 100,100, with the caption bar as
// a 1200 by 30 child along its top, and drives the bar through the real cursor.
class CaptionBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::Pump();
        ASSERT_TRUE(main.CreateEx(0, nullptr, "", WS_POPUP, CRect(100, 100, 1300, 700), nullptr, 0));
        // Only WM_CLOSE is recorded into main.received, which the close-mark test checks.
        main.watched = {WM_CLOSE};
        main.ShowWindow(SW_SHOW);
        ASSERT_TRUE(caption.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 1200, 30), &main, 102));
        caption.m_pMainWnd = &main;
        uitest::Pump(20);
    }
    // The bar reads the cursor position as the system keeps it.
    void Press(QPoint p) { Place(p); uitest::MousePress(&caption, p); }
    void Move(QPoint p) { Place(p); uitest::MouseMove(&caption, p); }
    void Release(QPoint p) { Place(p); uitest::MouseRelease(&caption, p); }
    void Place(QPoint p)
    {
        // Client coordinates of the bar become screen coordinates, since SetCursorPos takes screen
        // points.
        CPoint s(p.x(), p.y());
        caption.ClientToScreen(&s);
        SetCursorPos(s.x, s.y);
    }
    TestProgramDir dir;
    RecordingWnd main;
    CCaptionBar caption;
};

TEST_F(CaptionBarTest, MissingAvatarFallsBackToTheBuiltInPicture)
{
    // With no file in user/logo, the built-in picture under icon\frame is used.
    EXPECT_TRUE(caption.AvatarPath().ToStdString().ends_with("\\icon\\frame\\头像.png"));
    std::filesystem::create_directories(dir.path() + "/user/logo");
    // Any content will do: a file named after the user makes AvatarPath point into user\logo.
    std::ofstream(dir.path() + "/user/logo/" + caption.UserName().ToStdString() + ".png") << "x";
    EXPECT_TRUE(caption.AvatarPath().ToStdString().find("\\user\\logo\\") != std::string::npos);
}

TEST_F(CaptionBarTest, ClickWithoutMovementLeavesTheWindowInPlace)
{
    main.ShowWindow(SW_MAXIMIZE);
    // Pumps until the window is zoomed and no longer at its first rectangle, so that before holds
    // the maximised one.
    ASSERT_TRUE(uitest::PumpUntil([&] {
        CRect rc;
        main.GetWindowRect(&rc);
        return main.IsZoomed() && rc != CRect(100, 100, 1300, 700);
    }));
    CRect before;
    main.GetWindowRect(&before);
    Press(QPoint(700, 15));
    // A move of 3 by 2 pixels between press and release must neither move nor restore the window.
    Move(QPoint(703, 17));
    Release(QPoint(703, 17));
    CRect after;
    main.GetWindowRect(&after);
    EXPECT_EQ(after, before);
    EXPECT_TRUE(main.IsZoomed());
}

// A double click on the bar of the maximised window, and the restore mark,
// bring it back to the screen less 200 pixels at each side and 100 at the
// top and bottom.
TEST_F(CaptionBarTest, RestoreBringsTheWindowBackToTheShrunkScreen)
{
    const CRect screen(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    ASSERT_GT(screen.Width(), 400);
    ASSERT_GT(screen.Height(), 200);
    CRect shrunk = screen;
    // Takes 200 from left and right and 100 from top and bottom: a 1920 by 1080 screen gives
    // 200,100 to 1720,980.
    shrunk.DeflateRect(200, 100);
    // Lays out the marks for a 1200-wide bar so that m_rcMax and m_rcClose hold their places.
    caption.LayoutMarks(1200);
    for (const bool mark : {false, true}) {
        SCOPED_TRACE(mark ? "restore mark" : "double click");
        main.ShowWindow(SW_MAXIMIZE);
        ASSERT_TRUE(uitest::PumpUntil([&] { return main.IsZoomed(); }));
        const CPoint at = mark ? caption.m_rcMax.CenterPoint() : CPoint(700, 15);
        if (mark) {
            Press(QPoint(at.x, at.y));
            Release(QPoint(at.x, at.y));
        } else {
            // The double click goes straight to the bar as a message with client coordinates.
            caption.SendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(at.x, at.y));
        }
        CRect rc;
        EXPECT_TRUE(uitest::PumpUntil([&] {
            main.GetWindowRect(&rc);
            return !main.IsZoomed() && rc == shrunk;
        })) << "restored to " << rc.left << "," << rc.top << " " << rc.Width() << "x" << rc.Height();
    }
}

TEST_F(CaptionBarTest, DragMovesTheWindowWithTheGrabPoint)
{
    CRect before;
    main.GetWindowRect(&before);
    Press(QPoint(700, 15));
    Move(QPoint(740, 35));
    Release(QPoint(740, 35));
    CRect after;
    main.GetWindowRect(&after);
    // The grab point moved 40 right and 20 down (740-700, 35-15); the window follows by 40 across
    // and by 20 less 4 down.
    EXPECT_EQ(after.left - before.left, 40);
    EXPECT_EQ(after.top - before.top, 20 - 4);
}

TEST_F(CaptionBarTest, CloseMarkSendsCloseToTheMainWindow)
{
    caption.LayoutMarks(1200);
    const CPoint c = caption.m_rcClose.CenterPoint();
    Press(QPoint(c.x, c.y));
    Release(QPoint(c.x, c.y));
    // Exactly one watched message arrived, so the mark sent one close.
    ASSERT_EQ(main.received.size(), 1u);
    EXPECT_EQ(main.received[0].message, WM_CLOSE);
}

}  // namespace
