// The expand tab of a workspace's side list: placed 20x80 on the owner's left
// edge, shown only while the owner says so, and expanding the list on a press.
#include <gtest/gtest.h>

#include "platform/ui/Input.h"
#include "quotes/DlgEmptyQuoteBtn.h"
#include "tests/quotes/ChartCtrlFixture.h"

namespace {

// A workspace that reports itself shown to the tab only while it is collapsed and visible.
// Expanding clears `collapsed` and counts each call.
class FakeWorkspace : public ChartHost, public IFloatBtnOwner, public IFloatBtnExpand {
public:
    bool IsOwnerShown() override { return collapsed && IsWindowVisible(); }
    void GetOwnerRect(RECT* out) override { GetWindowRect(out); }
    void ExpandSideList() override
    {
        collapsed = false;
        ++expands;
    }
    bool collapsed = false;
    int expands = 0;
};

class EmptyQuoteBtnTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(workspace.CreateTop(600, 300));
        // The workspace sits at screen (100,50) and is 600x300. The 20x80 tab goes on its left
        // edge, with top 50+(300-80)/2 = 160.
        workspace.MoveWindow(100, 50, 600, 300);
        workspace.ShowWindow(SW_SHOW);
        // Owner is set before CreateFor.
        tab.Owner = &workspace;
        ASSERT_TRUE(tab.CreateFor(&workspace));
        tab.Reposition();
    }
    void TearDown() override
    {
        tab.DestroyWindow();
        workspace.DestroyWindow();
    }
    FakeWorkspace workspace;
    CDlgEmptyQuoteBtn tab;
};

TEST_F(EmptyQuoteBtnTest, SitsOnTheLeftEdgeCentred)
{
    EXPECT_EQ(tab.Place, CRect(100, 160, 120, 240));
    // After the move, the top is 10+(500-80)/2 = 220, so the place is (30,220)-(50,300).
    workspace.MoveWindow(30, 10, 600, 500);
    CDlgEmptyQuoteBtn::RepositionAll();
    EXPECT_EQ(tab.Place, CRect(30, 220, 50, 300));
    // RepositionAll reaches the tab through the All() registry, which holds it exactly once.
    EXPECT_EQ(CDlgEmptyQuoteBtn::All().count(&tab), 1u);
}

TEST_F(EmptyQuoteBtnTest, ShownOnlyWhileTheListIsCollapsedAndTheOwnerVisible)
{
    // The tab's visibility follows the owner only through the message loop. While `collapsed` is
    // false, it stays hidden.
    uitest::Pump(150);
    EXPECT_FALSE(tab.IsWindowVisible());
    workspace.collapsed = true;
    EXPECT_TRUE(uitest::PumpUntil([&] { return tab.IsWindowVisible() != FALSE; }));
    workspace.ShowWindow(SW_HIDE);
    EXPECT_TRUE(uitest::PumpUntil([&] { return tab.IsWindowVisible() == FALSE; }));
}

TEST_F(EmptyQuoteBtnTest, TheTabIsTranslucentAndLessSoUnderTheCursor)
{
    workspace.collapsed = true;
    ASSERT_TRUE(uitest::PumpUntil([&] { return tab.IsWindowVisible() != FALSE; }));
    auto alpha = [&] {
        BYTE a = 0;
        GetLayeredWindowAttributes(tab.GetSafeHwnd(), nullptr, &a, nullptr);
        return static_cast<int>(a);
    };
    ::SetCursorPos(tab.Place.right + 200, tab.Place.top);
    // Away from the tab, alpha is 130*250/255 = 127 in integer division. Over the tab it is
    // 250*250/255 = 245.
    EXPECT_TRUE(uitest::PumpUntil([&] { return alpha() == 130 * 250 / 255; })) << alpha();
    ::SetCursorPos(tab.Place.left + 5, tab.Place.top + 40);
    EXPECT_TRUE(uitest::PumpUntil([&] { return alpha() == 250 * 250 / 255; })) << alpha();
}

TEST_F(EmptyQuoteBtnTest, PressExpandsTheList)
{
    workspace.collapsed = true;
    // The press expands synchronously, so `expands` is 1 at once. Because `collapsed` is now
    // false, the tab then hides.
    tab.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 40));
    EXPECT_EQ(workspace.expands, 1);
    EXPECT_TRUE(uitest::PumpUntil([&] { return tab.IsWindowVisible() == FALSE; }));
}

// A workspace moved into another frame (a tab dragged out into a floating
// frame, and back) takes its tab along: the tab belongs to the frame the
// workspace lies in, so that it shows above that frame.
TEST(EmptyQuoteBtnFrames, TheTabFollowsItsWorkspaceIntoAnotherFrame)
{
    // The workspace is a child of mainFrame, and the tab's owner is the top frame that holds the
    // workspace.
    ChartHost mainFrame, floating;
    ASSERT_TRUE(mainFrame.CreateTop(600, 300));
    ASSERT_TRUE(floating.CreateTop(600, 300));
    mainFrame.ShowWindow(SW_SHOW);
    floating.ShowWindow(SW_SHOW);
    FakeWorkspace workspace;
    ASSERT_TRUE(workspace.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 200), &mainFrame, 101));
    workspace.collapsed = true;
    CDlgEmptyQuoteBtn tab;
    tab.Owner = &workspace;
    ASSERT_TRUE(tab.CreateFor(&workspace));
    EXPECT_EQ(tab.GetOwner(), &mainFrame);

    // Reparents the workspace to the floating frame and then back. Each time, the wait lasts until
    // the tab's owner and visibility have followed.
    for (ChartHost* frame : {&floating, &mainFrame}) {
        workspace.SetParent(frame);
        EXPECT_TRUE(uitest::PumpUntil([&] { return tab.GetOwner() == frame && tab.IsWindowVisible(); }))
            << "the tab stays with " << (tab.GetOwner() == &mainFrame ? "the main frame" : "the floating frame");
    }
    tab.DestroyWindow();
    workspace.DestroyWindow();
}

}  // namespace
