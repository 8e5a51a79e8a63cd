// The text toolbar: overflow, right-hand run, lookup, clicks and selection.
#include "widgets/CustomToolbar.h"

#include "widgets/ShellMessages.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/widgets/RecordingWnd.h"

#include <gtest/gtest.h>

namespace {

// Each test builds the bar at a chosen width under a top-level RecordingWnd that records only
// UM_TOOLBAR_CLICK.
class CustomToolbarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Pumping first handles messages still queued from earlier tests before the owner starts
        // recording.
        uitest::Pump();
        ASSERT_TRUE(owner.CreateTop());
        owner.watched = {UM_TOOLBAR_CLICK};
        owner.ShowWindow(SW_SHOW);
    }
    void Make(int width)
    {
        ASSERT_TRUE(bar.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, width, 30), &owner, 7));
    }
    // Lays the items out over the current client rect; tests call it after AddItem or MoveWindow
    // so item rects match the change.
    void Relayout()
    {
        CRect rc;
        bar.GetClientRect(&rc);
        bar.Layout(rc);
    }
    RecordingWnd owner;
    CCustomToolbar bar;
};

TEST_F(CustomToolbarTest, NarrowToolbarHidesTheRestBehindTheOverflowButton)
{
    Make(200);
    for (int i = 0; i < 6; ++i)
        bar.AddItem(100 + i, "行情报价", 0, "");
    Relayout();
    ASSERT_GT(bar.m_nFirstHidden, 0);
    EXPECT_LT(bar.m_nFirstHidden, 6);
    // At width 200 the overflow button takes the last 20 pixels (180 to 200), and the shown items
    // must end at or before 180.
    EXPECT_EQ(bar.m_rcMore, CRect(180, 0, 200, 30));
    for (int i = bar.m_nFirstHidden; i < 6; ++i)
        EXPECT_TRUE(bar.m_items[static_cast<size_t>(i)].rect.IsRectEmpty()) << i;
    const CRect& lastShown = bar.m_items[static_cast<size_t>(bar.m_nFirstHidden - 1)].rect;
    EXPECT_LE(lastShown.right, 180);

    bar.MoveWindow(0, 0, 2000, 30);
    Relayout();
    // -1 means no item is hidden; a wide bar also leaves the overflow rect empty.
    EXPECT_EQ(bar.m_nFirstHidden, -1);
    EXPECT_TRUE(bar.m_rcMore.IsRectEmpty());
}

TEST_F(CustomToolbarTest, RightHandRunStartsSixtyFromTheEdgeOrAtTheEdgeWhenNarrow)
{
    Make(400);
    bar.AddItem(1, "A", 0, "");
    bar.AddItem(2, "B", 1, "");
    Relayout();
    // The third AddItem argument 1 puts B in the right-hand run. At width 400 it starts at 400 -
    // 60 = 340; at width 200 it starts at the edge, 200.
    EXPECT_EQ(bar.m_items[1].rect.left, 340);
    bar.MoveWindow(0, 0, 200, 30);
    Relayout();
    EXPECT_EQ(bar.m_items[1].rect.left, 200);
}

TEST_F(CustomToolbarTest, FindItemMatchesKeysNotCaptions)
{
    Make(400);
    bar.AddItem(11, "SHFE", 0, "shfe");
    bar.AddItem(12, "DCE", 0, "dce");
    // Lookup uses the fourth AddItem argument, so the caption "SHFE" finds nothing.
    EXPECT_EQ(bar.FindItem("dce"), 12);
    EXPECT_EQ(bar.FindItem("SHFE"), -1);
    EXPECT_EQ(bar.FindItem("nope"), -1);
}

TEST_F(CustomToolbarTest, ClickPostsTheIdAndSelectsOnlyOnceSelectionIsOn)
{
    Make(400);
    bar.AddItem(21, "一", 0, "");
    bar.AddItem(22, "二", 0, "");
    Relayout();
    const QPoint second(bar.m_items[1].rect.CenterPoint().x, 15);
    uitest::Click(&bar, second);
    uitest::PumpUntil([&] { return !owner.received.empty(); }, 10000);
    ASSERT_EQ(owner.received.size(), 1u);
    // The posted message carries the bar's pointer in wParam and the clicked id in lParam.
    EXPECT_EQ(owner.received[0].wParam, reinterpret_cast<WPARAM>(&bar));
    EXPECT_EQ(owner.received[0].lParam, 22);
    EXPECT_FALSE(bar.m_items[1].selected) << "selection flag never set";

    bar.SelectItem(21);
    uitest::Click(&bar, second);
    uitest::PumpUntil([&] { return owner.received.size() >= 2; }, 10000);
    EXPECT_EQ(owner.received.size(), 2u);
    EXPECT_FALSE(bar.m_items[0].selected);
    EXPECT_TRUE(bar.m_items[1].selected);
}

TEST_F(CustomToolbarTest, TotalWidthIsTextPlusPaddingPlusTwenty)
{
    Make(400);
    // An empty bar already reports 20; each item adds its own laid-out width.
    EXPECT_EQ(bar.GetTotalWidth(), 20);
    bar.AddItem(1, "系统", 0, "");
    bar.AddItem(2, "帮助", 0, "");
    Relayout();
    const int a = bar.m_items[0].rect.Width(), b = bar.m_items[1].rect.Width();
    EXPECT_EQ(bar.GetTotalWidth(), a + b + 20);
    EXPECT_GT(a, 20);
}

}  // namespace
