// The drawing-tool palette and the indicator strip: layout, the codes and
// choices they post, and the clicks that must post nothing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QTest>

#include "quotes/ChartMessages.h"
#include "quotes/DlgDrawToolbar.h"
#include "quotes/TargetBar.h"
#include "tests/quotes/ChartCtrlFixture.h"

namespace {

// Two top-level hosts exist so that tests can move the palette from one target to another. The
// palette is created without a parent.
class PaletteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(target.CreateTop(300, 300));
        ASSERT_TRUE(other.CreateTop(300, 300));
        ASSERT_TRUE(palette.Create(IDD_DRAW_TOOLBAR, nullptr));
        palette.ShowWindow(SW_SHOW);
        palette.UpdateWindow();
        // Showing and painting are handled only through the message loop, so SetUp pumps before
        // any test reads the palette's geometry.
        uitest::Pump(20);
    }
    void TearDown() override
    {
        // The close-box test destroys the palette itself, so this guard keeps TearDown from
        // destroying it a second time.
        if (palette.GetSafeHwnd())
            palette.DestroyWindow();
        target.DestroyWindow();
        other.DestroyWindow();
    }
    // The palette posts its codes, so they reach the host only after a pump. The filter reads
    // every UM_DRAW_TOOL entry since the host was created, so a later call also returns the codes
    // from earlier calls: one code, then two.
    std::vector<ChartHost::Message> Codes(const ChartHost& host)
    {
        uitest::Pump(20);
        std::vector<ChartHost::Message> out;
        for (const auto& m : host.messages)
            if (m.Id == UM_DRAW_TOOL)
                out.push_back(m);
        return out;
    }
    // Both messages are sent, not posted, so the palette has handled the full click before Press
    // returns.
    void Press(CPoint p)
    {
        palette.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
        palette.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    }
    // Gives the centre of the tool's button box, indexed by tool number.
    CPoint Centre(int tool) { return palette.Tools()[static_cast<std::size_t>(tool)].Box.CenterPoint(); }

    // Declared first, so it is built before the windows below and destroyed after them.
    TestProgramDir programDir;
    ChartHost target;
    ChartHost other;
    CDlgDrawToolbar palette;
};

// Tool 16 sits in row 8 at the first column's x range 12..38. Its top is 8*30+32 = 272 and its
// bottom 8*30+58 = 298, so rows are 30 apart. The second column starts at x = 42.
TEST_F(PaletteTest, SeventeenToolsInNineRows)
{
    CRect window;
    palette.GetWindowRect(&window);
    EXPECT_EQ(window.Width(), 80);
    EXPECT_EQ(window.Height(), 345);
    ASSERT_EQ(palette.Tools().size(), 17u);
    EXPECT_EQ(palette.Tools()[16].Box, CRect(12, 8 * 30 + 32, 38, 8 * 30 + 58));
    EXPECT_EQ(palette.Tools()[16].Caption, "清除");
    EXPECT_EQ(palette.Tools()[1].Box.left, 42);
}

TEST_F(PaletteTest, ToolClickPostsItsCodeToTheTarget)
{
    // The posted code's W is the tool index itself, and the palette also remembers that tool as
    // selected.
    palette.SetTarget(&target);
    Press(Centre(3));
    const auto codes = Codes(target);
    ASSERT_EQ(codes.size(), 1u);
    EXPECT_EQ(codes[0].W, 3u);  // "两点直线"
    EXPECT_EQ(palette.SelectedTool(), 3);
}

TEST_F(PaletteTest, ToolClickWithTheTargetGonePostsNothing)
{
    // The target is destroyed after SetTarget. Its messages vector outlives its window, so Codes
    // can still read it.
    ChartHost gone;
    ASSERT_TRUE(gone.CreateTop(10, 10));
    palette.SetTarget(&gone);
    gone.DestroyWindow();
    Press(Centre(0));
    EXPECT_TRUE(Codes(gone).empty());
    // With the target gone, the press neither posts a code nor selects the tool.
    EXPECT_EQ(palette.SelectedTool(), -1);
}

TEST_F(PaletteTest, SnapSwitchFlipsWithOrWithoutATarget)
{
    // Snap starts on. Without a target, a press only flips the state and posts nothing.
    EXPECT_TRUE(palette.SnapOn());
    Press(palette.SnapBox().CenterPoint());
    EXPECT_FALSE(palette.SnapOn());
    palette.SetTarget(&target);
    // Snap is off here, so this press turns it on and posts SNAP_ON. The next press turns it off
    // again and posts SNAP_OFF.
    Press(palette.SnapBox().CenterPoint());
    Press(palette.SnapBox().CenterPoint());
    const auto codes = Codes(target);
    ASSERT_EQ(codes.size(), 2u);
    EXPECT_EQ(codes[0].W, CDlgDrawToolbar::SNAP_ON);
    EXPECT_EQ(codes[1].W, CDlgDrawToolbar::SNAP_OFF);
}

TEST_F(PaletteTest, NewTargetEndsTheOldOnesToolAndTheSameTargetChangesNothing)
{
    palette.SetTarget(&target);
    Press(Centre(2));
    // Setting the same target again leaves the selection alone and posts nothing more.
    palette.SetTarget(&target);
    EXPECT_EQ(palette.SelectedTool(), 2);
    EXPECT_EQ(Codes(target).size(), 1u);
    // Moving to another target posts 0 to the old target, which ends its tool. It also clears the
    // selection and posts nothing to the new target.
    palette.SetTarget(&other);
    const auto codes = Codes(target);
    ASSERT_EQ(codes.size(), 2u);
    EXPECT_EQ(codes[1].W, 0u);
    EXPECT_EQ(palette.SelectedTool(), -1);
    EXPECT_TRUE(Codes(other).empty());
}

TEST_F(PaletteTest, ClickBetweenButtonsDoesNothingAndTheCloseBoxCloses)
{
    palette.SetTarget(&target);
    // Neither point is inside a button box: x = 40 falls between 38 and 42, and x = 5 is left of
    // the first column at 12.
    Press(CPoint(40, 45));  // the gap between the two columns
    Press(CPoint(5, 100));
    EXPECT_TRUE(Codes(target).empty());
    EXPECT_EQ(palette.SelectedTool(), -1);
    // The close box destroys the palette window and drops its target.
    Press(palette.CloseBox().CenterPoint());
    EXPECT_EQ(palette.GetSafeHwnd(), nullptr);
    EXPECT_EQ(palette.Target(), nullptr);
}

TEST_F(PaletteTest, FinishedDrawingClearsTheSelection)
{
    palette.SetTarget(&target);
    Press(Centre(5));
    // Ending a drawing clears the selection without any new press.
    palette.OnDrawingDone();
    EXPECT_EQ(palette.SelectedTool(), -1);
}

// The host is wide enough for any bar width used here. The bar is a 20-pixel-high child with id
// 1003.
class TargetBarTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(host.CreateTop(900, 100)); }
    void TearDown() override { host.DestroyWindow(); }
    // FillDefaults loads the fourteen entries. Invalidate, UpdateWindow and the pump force a paint
    // before a test reads ItemRects and Overflow.
    void Make(int width)
    {
        ASSERT_TRUE(bar.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, width, 20), &host, 1003));
        bar.FillDefaults();
        bar.Invalidate();
        bar.UpdateWindow();
        uitest::Pump(20);
    }
    std::vector<ChartHost::Message> Selections()
    {
        uitest::Pump(20);
        std::vector<ChartHost::Message> out;
        for (const auto& m : host.messages)
            if (m.Id == UM_TARGET_SELECTED)
                out.push_back(m);
        return out;
    }
    // Only the button-down is sent: the bar selects on the down, and the menu test depends on
    // that.
    void Press(CPoint p) { bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y)); }

    ChartHost host;
    CTargetBar bar;
};

TEST_F(TargetBarTest, TooNarrowForTheFirstNamePutsEverythingInTheMenu)
{
    // The 16-pixel overflow button takes x 24..40, and the 24 pixels left are too narrow for the
    // first name, so all 14 entries go to the menu.
    Make(40);
    EXPECT_TRUE(bar.ItemRects().empty());
    EXPECT_EQ(bar.Overflow().size(), 14u);
    EXPECT_EQ(bar.OverflowButton(), CRect(24, 0, 40, 20));
}

TEST_F(TargetBarTest, OverflowIsTheTailOfTheList)
{
    // At width 300 the first `shown` entries are laid out and the rest, in list order, form the
    // overflow. The last shown entry ends at or before 284, where the 16-pixel button begins.
    Make(300);
    const std::size_t shown = bar.ItemRects().size();
    ASSERT_GT(shown, 0u);
    ASSERT_EQ(shown + bar.Overflow().size(), 14u);
    for (std::size_t k = 0; k < bar.Overflow().size(); ++k)
        EXPECT_EQ(bar.Overflow()[k].Name, bar.Items()[shown + k].Name);
    EXPECT_LE(bar.ItemRects().back().right, 300 - 16);
}

TEST_F(TargetBarTest, ClickSelectsAndPostsTheVisibleIndex)
{
    Make(300);
    // The click posts the entry's index among the shown entries, here 1.
    Press(bar.ItemRects()[1].CenterPoint());
    const auto posted = Selections();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].W, 1u);
    EXPECT_EQ(bar.GetSelectedItem().Name, "DMI");
    EXPECT_EQ(bar.GetSelectedItem().Id, 38734);
}

TEST_F(TargetBarTest, MenuPickSelectsTheOverflowEntry)
{
    Make(300);
    const std::size_t shown = bar.ItemRects().size();
    ASSERT_GE(bar.Overflow().size(), 2u);
    const QString wanted = QString::fromLatin1(static_cast<const char*>(bar.Overflow()[1].Name));
    // The queued step runs inside the menu's own loop, which the press below starts. It waits for
    // the popup, activates the action whose text matches the second overflow entry, and presses
    // Return.
    uitest::RunSoon([wanted] {
        ASSERT_TRUE(uitest::PumpUntil([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }));
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        for (QAction* action : menu->actions())
            if (action->text() == wanted)
                menu->setActiveAction(action);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    Press(bar.OverflowButton().CenterPoint());
    const auto posted = Selections();
    ASSERT_EQ(posted.size(), 1u);
    // A menu pick posts W = 0, while Selected() holds the full-list index shown + 1. For example,
    // with 8 entries shown, Selected() is 9.
    EXPECT_EQ(posted[0].W, 0u);
    EXPECT_EQ(bar.Selected(), static_cast<int>(shown + 1));
    EXPECT_EQ(bar.GetSelectedItem().Name, bar.Items()[shown + 1].Name);
}

TEST_F(TargetBarTest, ClickOutsideEveryEntryPostsNothing)
{
    Make(300);
    const CRect last = bar.ItemRects().back();
    // The press happens only if there is a gap between the last entry and the overflow button. The
    // checks below hold either way.
    if (last.right < bar.OverflowButton().left)
        Press(CPoint(last.right + 1, 10));
    EXPECT_TRUE(Selections().empty());
    // -1 means nothing has been selected.
    EXPECT_EQ(bar.Selected(), -1);
    // Nothing selected yet: an empty entry, never a read before the list.
    EXPECT_TRUE(bar.GetSelectedItem().Name.IsEmpty());
}

}  // namespace
