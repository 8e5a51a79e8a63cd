// The tab strip: widths, clicks, close boxes, removal rules, dragging and the
// layout pickers, all reported to the listener.
#include "widgets/DlgSelLayout.h"
#include "widgets/MultiSelWndTabBar.h"
#include "widgets/WndSpliterTemplate.h"

#include "tests/common/TestProgramDir.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/widgets/RecordingWnd.h"
#include "tests/widgets/TabListenerRecorder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using Calls = std::vector<std::string>;

// Turns a rectangle's centre into the QPoint that the mouse helpers take, so a click lands in the
// middle of a tab, close box or button whatever its size.
QPoint Center(const CRect& r)
{
    const CPoint c = r.CenterPoint();
    return QPoint(c.x, c.y);
}

// Shared by both bar kinds. A shown 1000x200 top window owns a 1000x24 bar that reports to the
// recorder, so each test starts with an empty bar and an empty listener.calls.
template <class Bar>
class TabBarFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::Pump();
        ASSERT_TRUE(owner.CreateTop(1000, 200));
        owner.ShowWindow(SW_SHOW);
        // The listener is set before Create, so the bar has it from its first message on.
        bar.m_pListener = &listener;
        ASSERT_TRUE(bar.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 1000, 24), &owner, 111));
    }
    // All tabs get the same caption. Rectangles are laid out again only after the last one is
    // added, because tests read m_tabRects, m_closeRects and the button rectangles directly.
    void AddTabs(int n)
    {
        for (int i = 0; i < n; ++i)
            bar.AddTab("工作区");
        CRect rc;
        bar.GetClientRect(&rc);
        bar.LayoutRects(rc);
    }
    RecordingWnd owner;
    Bar bar;
    TabListenerRecorder listener;
};

using TabBar = TabBarFixture<CWndTabBar>;
using WorkspaceBar = TabBarFixture<CMultiSelWndTabBar>;

TEST_F(TabBar, TabsShareTheWidthUpToOneHundred)
{
    AddTabs(12);
    // Twelve tabs share the width at 66 px each, so tab i starts at i*66: 11*66 = 726.
    EXPECT_EQ(bar.m_tabRects[0].Width(), 66);
    EXPECT_EQ(bar.m_tabRects[11].left, 11 * 66);
    bar.ClearTabs();
    AddTabs(2);
    // With two tabs the width is capped at 100, so tab 1 spans 100..200. Its close box is the 20
    // px square at its right end, inset 2 px from top and bottom. The bar's close button ends 6 px
    // from its right edge, and the minimise button sits 60 px to its left.
    EXPECT_EQ(bar.m_tabRects[1], CRect(100, 0, 200, 24));
    EXPECT_EQ(bar.m_closeRects[1], CRect(180, 2, 200, 22));
    EXPECT_EQ(bar.m_rcClose, CRect(974, 2, 994, 22));
    EXPECT_EQ(bar.m_rcMin, CRect(914, 2, 934, 22));
    // A bar narrower than its buttons still gives each tab a width.
    bar.LayoutRects(CRect(0, 0, 150, 24));
    EXPECT_GE(bar.m_tabRects[0].Width(), 1);
    EXPECT_GE(bar.m_tabRects[1].left, bar.m_tabRects[0].right);
}

// The first tab added becomes current without any explicit selection, and keys still differ
// between tabs that share a caption.
TEST_F(TabBar, KeysAreUniqueAndTheFirstTabBecomesCurrent)
{
    AddTabs(3);
    EXPECT_EQ(bar.GetCurrentTab(), 0);
    EXPECT_NE(bar.m_tabs[0].key, bar.m_tabs[1].key);
    EXPECT_NE(bar.m_tabs[1].key, bar.m_tabs[2].key);
}

TEST_F(TabBar, ClickSelectsAndCloseBoxCloses)
{
    AddTabs(3);
    // With three 100 px tabs, x 150 falls in tab 1. Closing tab 2, which is not current, leaves
    // tab 1 current.
    uitest::MousePress(&bar, QPoint(150, 12));
    uitest::MouseRelease(&bar, QPoint(150, 12));
    uitest::MousePress(&bar, Center(bar.m_closeRects[2]));
    uitest::MouseRelease(&bar, Center(bar.m_closeRects[2]));
    EXPECT_EQ(listener.calls, (Calls{"select 1", "close 2"}));
    EXPECT_EQ(bar.GetCurrentTab(), 1);
    EXPECT_EQ(CWnd::GetCapture(), nullptr) << "outside workspace mode no drag starts";
}

TEST_F(TabBar, RemoveTabKeepsTheIndexAndReportsOnlyAPassedEnd)
{
    struct Case {
        int tabs, current, removed;
        int expectCurrent;
        Calls expectCalls;
    };
    // Each case adds tabs, sets the current tab, removes one index, then checks the resulting
    // current tab and the reports. Removing the current last tab of three leaves two tabs, and the
    // new current tab 1 is reported.
    const Case cases[] = {
        {4, 2, 0, 2, {}},             // left of current: the follower takes the highlight
        {3, 2, 2, 1, {"select 1"}},   // the current last tab: new last reported
        {1, 0, 0, -1, {}},            // the only tab: nothing left, nothing said
        {3, 0, 7, 0, {}},             // out of range: nothing happens
    };
    for (const Case& c : cases) {
        // Each case starts from an empty bar and an empty record. The failure message names the
        // tab count and the removed index.
        bar.ClearTabs();
        listener.calls.clear();
        AddTabs(c.tabs);
        bar.SetCurrentTab(c.current);
        bar.RemoveTab(c.removed);
        EXPECT_EQ(bar.GetCurrentTab(), c.expectCurrent) << c.tabs << "/" << c.removed;
        EXPECT_EQ(listener.calls, c.expectCalls) << c.tabs << "/" << c.removed;
    }
}

TEST_F(TabBar, RightClickOutsideWorkspaceModeOnlySelects)
{
    AddTabs(2);
    // A right press at x 150 over two 100 px tabs hits tab 1, and the only report is the
    // selection.
    uitest::MousePress(&bar, QPoint(150, 12), Qt::RightButton);
    EXPECT_EQ(listener.calls, (Calls{"select 1"}));
}

TEST_F(TabBar, LayoutButtonRunsThePickerAndReportsTheGrid)
{
    bar.m_bLayoutButton = true;
    bar.m_layouts = {{1, 1}, {2, 3}};
    AddTabs(1);
    // The layout button takes the first 24 px square, which pushes tab 0 to start at x 24.
    EXPECT_EQ(bar.m_rcLayout, CRect(0, 0, 24, 24));
    EXPECT_EQ(bar.m_tabRects[0].left, 24);
    size_t offered = 0;
    // The answer is queued before the press because the press on the layout button opens the
    // picker. By the expectations that follow, the press returns only after the picker is
    // answered. The queued code waits for the picker, counts what it offers and clicks its second
    // row, the 2x3 grid.
    uitest::RunSoon([&] {
        ASSERT_TRUE(uitest::PumpUntil([] { return uitest::FindVisible<CDlgSelLayout>() != nullptr; }));
        CDlgSelLayout* picker = uitest::FindVisible<CDlgSelLayout>();
        offered = picker->m_templates.size();
        CRect client;
        picker->GetClientRect(&client);
        // Rows are laid out first so m_rowRects holds real positions before the click.
        picker->LayoutRows(client);
        uitest::MousePress(picker, Center(picker->m_rowRects[1]));
    });
    uitest::MousePress(&bar, QPoint(12, 12));
    EXPECT_EQ(offered, 2u);
    EXPECT_EQ(listener.calls, (Calls{"split 2x3"}));
}

TEST_F(TabBar, PickerClosedByAnOutsideClickReportsNothing)
{
    bar.m_bLayoutButton = true;
    AddTabs(1);
    uitest::RunSoon([&] {
        ASSERT_TRUE(uitest::PumpUntil([] { return uitest::FindVisible<CDlgSelLayout>() != nullptr; }));
        // A press outside the picker at (-20,-20) closes it with no split reported.
        uitest::MousePress(uitest::FindVisible<CDlgSelLayout>(), QPoint(-20, -20));
    });
    uitest::MousePress(&bar, QPoint(12, 12));
    EXPECT_TRUE(listener.calls.empty());
}

TEST_F(WorkspaceBar, DragSidewaysReordersOnceAndDownwardDetaches)
{
    AddTabs(3);
    // The press lands in tab 0. Moves to 120 and then 250 cross into tabs 1 and 2, yet only one
    // move, 0>2, is reported, and the moved tab is current at index 2.
    uitest::MousePress(&bar, QPoint(50, 12));
    uitest::MouseMove(&bar, QPoint(120, 12));
    uitest::MouseMove(&bar, QPoint(250, 12));
    uitest::MouseRelease(&bar, QPoint(250, 12));
    EXPECT_EQ(listener.calls, (Calls{"select 0", "move 0>2"}));
    EXPECT_EQ(bar.GetCurrentTab(), 2);

    listener.calls.clear();
    uitest::MousePress(&bar, QPoint(150, 12));
    uitest::MouseMove(&bar, QPoint(160, 12));
    // A 10 px sideways move and then a drop to y 32, below the 24 px bar, report a detach instead
    // of a move.
    uitest::MouseMove(&bar, QPoint(160, 32));
    uitest::MouseRelease(&bar, QPoint(160, 32));
    EXPECT_EQ(listener.calls, (Calls{"select 1", "detach 1"}));
}

TEST_F(WorkspaceBar, OneTabNeverDragsAndTheAddButtonAdds)
{
    AddTabs(1);
    uitest::MousePress(&bar, QPoint(50, 12));
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    uitest::MouseRelease(&bar, QPoint(50, 12));
    uitest::MousePress(&bar, Center(bar.m_rcAdd));
    EXPECT_EQ(listener.calls, (Calls{"select 0", "add"}));
    // With one 100 px tab, the add button follows it at 104..124.
    EXPECT_EQ(bar.m_rcAdd, CRect(104, 2, 124, 22));
}

TEST_F(WorkspaceBar, DroppingABarHandsEveryTabToTheTarget)
{
    RecordingWnd otherOwner;
    ASSERT_TRUE(otherOwner.CreateTop(600, 100));
    otherOwner.ShowWindow(SW_SHOW);
    CMultiSelWndTabBar other;
    TabListenerRecorder otherListener;
    other.m_pListener = &otherListener;
    ASSERT_TRUE(other.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 600, 24), &otherOwner, 111));
    AddTabs(2);
    bar.SetTabCaption(1, "工作区9");
    CRect rc;
    other.GetWindowRect(&rc);
    // A point 70 px below the other bar still finds it as the drop target; a point 90 px below
    // finds none.
    EXPECT_EQ(bar.FindDropTarget(CPoint(rc.left + 5, rc.bottom + 70)), &other);
    EXPECT_EQ(bar.FindDropTarget(CPoint(rc.left + 5, rc.bottom + 90)), nullptr);
    bar.MoveTabsTo(&other);
    // Each removal shifts the next tab down to index 0, so index 0 is removed twice. The target
    // attaches the captions in their original order.
    EXPECT_EQ(listener.calls, (Calls{"remove 0", "remove 0"}));
    EXPECT_EQ(otherListener.calls, (Calls{"attach 工作区", "attach 工作区9"}));
    EXPECT_EQ(bar.GetTabCount(), 0);
}

TEST_F(WorkspaceBar, TemplateChooserReportsGridsAndSavedNames)
{
    TestProgramDir dir;
    // A program folder with one saved layout, notes.lyt, under user/layout/quotepage.
    std::filesystem::create_directories(dir.path() + "/user/layout/quotepage");
    std::ofstream(dir.path() + "/user/layout/quotepage/notes.lyt") << "x";
    AddTabs(1);
    bar.m_bLayoutButton = true;
    auto choose = [&](int tab, int item) {
        uitest::RunSoon([&, tab, item] {
            ASSERT_TRUE(uitest::PumpUntil([] { return uitest::FindVisible<CWndSpliterTemplate>() != nullptr; }));
            CWndSpliterTemplate* t = uitest::FindVisible<CWndSpliterTemplate>();
            CRect client;
            t->GetClientRect(&client);
            t->LayoutItems(client);
            uitest::MousePress(t, Center(t->m_rcTabs[tab]));
            // Items are laid out again after the tab click, since the item rectangles depend on
            // which tab is open.
            t->LayoutItems(client);
            uitest::MousePress(t, Center(t->m_itemRects[static_cast<size_t>(item)]));
            uitest::MousePress(t, Center(t->m_rcLoad));
        });
        uitest::MousePress(&bar, QPoint(12, 12));
    };
    choose(0, 2);
    choose(1, 0);
    // Tab 0 item 2 reports a 1x3 split. Tab 1 item 0 reports the saved file by its name without
    // the extension.
    EXPECT_EQ(listener.calls, (Calls{"split 1x3", "load notes"}));
}

}  // namespace
