// The menu bar: its items, where a click opens a list, the list's height,
// switching lists by moving along the bar, and where picks go.
#include "widgets/MenuBar.h"

#include "platform/ui/Input.h"
#include "platform/ui/UiApp.h"
#include "shell/CaptionBar.h"
#include "widgets/MenuBarList.h"
#include "widgets/ShellMessages.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/widgets/RecordingWnd.h"

#include <gtest/gtest.h>

namespace {

// Records the index OpenList is asked for instead of showing a list, so a click can be checked
// without a modal list running.
class ListRecordingMenuBar : public CMenuBar {
public:
    std::vector<int> opened;
    void OpenList(int index) override { opened.push_back(index); }
};

class MenuBarTest : public ::testing::Test {
protected:
    // The caption bar spans the 1200-px top window's first 30 px; the watched messages are those
    // the pick test expects in received.
    void SetUp() override
    {
        uitest::Pump();
        ASSERT_TRUE(view.CreateTop(1200, 300));
        view.watched = {UM_TOOLBAR_CLICK, WM_CLOSE, WM_COMMAND};
        view.ShowWindow(SW_SHOW);
        ASSERT_TRUE(caption.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 1200, 30), &view, 102));
        caption.m_pMainWnd = &view;
    }
    // Undoes the AfxSetMainWnd the pick test makes, so no later test finds a destroyed window as
    // the main window.
    void TearDown() override { AfxSetMainWnd(nullptr); }
    RecordingWnd view;
    CCaptionBar caption;
};

TEST_F(MenuBarTest, ItemsAreTheTopLevelEntriesOfTheMenu)
{
    const CMenuBar& bar = caption.m_menuBar;
    // Six top-level entries, each a pop-up with id -1 rather than a command.
    ASSERT_EQ(bar.m_items.size(), 6u);
    const char* captions[] = {"系统", "行情", "回放", "我的账单", "帮助", "聊天测试"};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(bar.m_items[i].text, captions[i]);
        EXPECT_EQ(bar.m_items[i].id, -1) << "pop-up entries";
    }
    EXPECT_EQ(bar.m_nPadding, 60);
    EXPECT_EQ(bar.m_clrHover, RGB(40, 49, 66));
    EXPECT_EQ(bar.m_pNotifyWnd, &view);
}

TEST_F(MenuBarTest, ListHeightsFollowTheRows)
{
    // By these sums, a list's height is 16 plus 30 per row plus 16 per extra line: list 0 comes to
    // 16 + 180 + 64 = 260, and list 5 to 16 + 90 = 106.
    EXPECT_EQ(CMenuBarList::ListHeight(0), 16 + 6 * 30 + 4 * 16);
    EXPECT_EQ(CMenuBarList::ListHeight(0), 260);
    EXPECT_EQ(CMenuBarList::ListHeight(5), 16 + 3 * 30);
}

TEST_F(MenuBarTest, ClickNearAnItemsEndIsTheCaptionBarsDrag)
{
    ListRecordingMenuBar bar;
    ASSERT_TRUE(bar.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 800, 24), &caption, 101));
    bar.LoadMenuItems();
    CRect rc;
    bar.GetClientRect(&rc);
    bar.Layout(rc);
    const CRect item = bar.m_items[1].rect;

    // A press 10 px inside an item's left end starts the caption bar's drag; the flag is reset and
    // the capture released by hand so the next presses reach the menu bar.
    uitest::MousePress(&bar, QPoint(item.left + 10, 12));
    EXPECT_TRUE(caption.m_bDragging) << "handed to the caption bar";
    caption.m_bDragging = false;
    ReleaseCapture();
    uitest::MouseRelease(&bar, QPoint(item.left + 10, 12));
    // A click 10 px inside the right end opens nothing either; only the middle of the item, below,
    // opens list 1.
    uitest::MousePress(&bar, QPoint(item.right - 10, 12));
    uitest::MouseRelease(&bar, QPoint(item.right - 10, 12));
    EXPECT_TRUE(bar.opened.empty());

    uitest::MousePress(&bar, QPoint(item.CenterPoint().x, 12));
    uitest::MouseRelease(&bar, QPoint(item.CenterPoint().x, 12));
    EXPECT_EQ(bar.opened, std::vector<int>{1});
}

TEST_F(MenuBarTest, MovingAlongTheBarSwitchesTheOpenList)
{
    CMenuBar& bar = caption.m_menuBar;
    CRect rc;
    bar.GetClientRect(&rc);
    bar.Layout(rc);
    int index = -1, left = 0, height = 0;
    // OpenList runs the list modally, so this callback does the work while it is up: it moves the
    // pointer over item 4, waits up to 10 s for the list to switch, reads its index and placement,
    // and ends it.
    uitest::RunSoon([&] {
        ASSERT_TRUE(uitest::PumpUntil([] { return uitest::FindVisible<CMenuBarList>() != nullptr; }));
        CMenuBarList* list = uitest::FindVisible<CMenuBarList>();
        CPoint target = bar.ItemScreenRect(4).CenterPoint();
        list->ScreenToClient(&target);
        // The list holds the capture, so the move reaches it although the
        // pointer is over the menu bar.
        list->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(target.x, target.y));
        uitest::PumpUntil([&] { return list->m_nIndex == 4; }, 10000);
        index = list->m_nIndex;
        CRect placed;
        list->GetWindowRect(&placed);
        left = placed.left;
        height = placed.Height();
        list->EndDialog(IDCANCEL);
    });
    // Returns only after the callback has ended the list; by then it has moved to item 4's left
    // edge and taken list 4's height.
    bar.OpenList(0);
    EXPECT_EQ(index, 4);
    EXPECT_EQ(left, bar.ItemScreenRect(4).left);
    EXPECT_EQ(height, CMenuBarList::ListHeight(4));
}

TEST_F(MenuBarTest, PicksGoToTheMainWindowOrTheNotifyWindow)
{
    AfxSetMainWnd(&view);
    {
        // The list is scoped so it is gone before the pump; the messages it sends arrive only
        // while pumping.
        CMenuBarList list(&caption.m_menuBar, 0);
        list.PickCommand(32794);
        list.PickCommand(32805);
        list.PickCommand(32774);
    }
    uitest::PumpUntil([&] { return view.received.size() >= 3; }, 10000);
    ASSERT_EQ(view.received.size(), 3u);
    // 32794 becomes WM_CLOSE to the main window, 32805 a WM_COMMAND with that id, and 32774 a
    // UM_TOOLBAR_CLICK to the notify window carrying the bar in wParam and the id in lParam.
    EXPECT_EQ(view.received[0].message, WM_CLOSE);
    EXPECT_EQ(view.received[1].message, WM_COMMAND);
    EXPECT_EQ(view.received[1].wParam, 32805u);
    EXPECT_EQ(view.received[2].message, UM_TOOLBAR_CLICK);
    EXPECT_EQ(view.received[2].wParam, reinterpret_cast<WPARAM>(&caption.m_menuBar));
    EXPECT_EQ(view.received[2].lParam, 32774);
}

}  // namespace
