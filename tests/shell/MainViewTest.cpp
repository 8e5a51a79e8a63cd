// The main view's pages: switching order, side-bar clicks, commands and the
// view's block of the frame layout.
#include "shell/ChildView.h"
#include "shell/DlgSetting.h"
#include "shell/DefaultIndicatorList.h"
#include "replay/DlgTimeCenter.h"
#include "shell/ShellReplayServices.h"
#include "shell/PageQuote.h"
#include "widgets/ShellMessages.h"

#include "platform/base/CFile.h"
#include "tests/common/TestProgramDir.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/shell/FakeWorkspace.h"
#include "tests/widgets/RecordingWnd.h"

#include <QCursor>
#include <QImage>

#include <gtest/gtest.h>

#include <fstream>

namespace {

// Shared by every RecordingPage, so one vector holds the calls of all pages in the order they
// happened; each entry is "<kind> <event>", and tests compare the whole sequence at once.
std::vector<std::string> g_pageLog;

// Records each page callback in g_pageLog instead of acting on it; the kind number at the front of
// each entry tells the tests which page got the call.
class RecordingPage : public CWnd, public PageInterface {
public:
    explicit RecordingPage(int kind) : m_kind(kind) {}
    void OnViewCommand(WPARAM, LPARAM lParam) override { Note("command " + std::to_string(lParam)); }
    void OnPageShow() override { Note("show"); }
    void OnPageReselect() override { Note("reselect"); }
    void OnPageHide() override { Note("hide"); }
    void Note(const std::string& what) { g_pageLog.push_back(std::to_string(m_kind) + " " + what); }
    int m_kind;
};

// The main view with recording pages in place of all but the quote page.
class RecordingPagesView : public CChildView {
protected:
    // Only the quote page is real, so the logs hold kinds 1 to 3 and never the page at index 0,
    // which the replay entry below switches to as the quote page.
    CWnd* CreatePage(int kind) override
    {
        if (kind == kQuotePageKind)
            return CChildView::CreatePage(kind);
        auto* page = new RecordingPage(kind);
        // Created without WS_VISIBLE and with a zero rectangle, so a page starts hidden and only
        // SwitchPage decides which page is shown.
        page->Create(nullptr, "", WS_CHILD, CRect(0, 0, 0, 0), this, 1001);
        return page;
    }
};

class MainViewTest : public ::testing::Test {
protected:
    // Pumps first so events left by an earlier test land before the logs are cleared; the view
    // fills the 1000 x 700 frame with id 0xE900.
    void SetUp() override
    {
        uitest::Pump();
        g_pageLog.clear();
        FakeWorkspace::Log().clear();
        ASSERT_TRUE(frame.CreateTop(1000, 700));
        frame.ShowWindow(SW_SHOW);
        ASSERT_TRUE(view.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 1000, 700), &frame, 0xE900));
        // Cleared again after Create, so the shows and hides the view makes while building its
        // pages do not appear in any test's expected log.
        g_pageLog.clear();
    }
    void TearDown() override
    {
        view.DestroyWindow();
    }
    // The inner scope ends the archive and the file before the file is read back, so the returned
    // bytes hold everything Serialize wrote.
    std::string StoreView()
    {
        const std::string path = dir.path() + "/view.bin";
        {
            CFile file;
            EXPECT_TRUE(file.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite));
            CArchive ar(&file, CArchive::store);
            view.Serialize(ar);
        }
        return TestProgramDir::ReadFile(path);
    }
    // The ofstream is a temporary that closes at the end of its statement, so the file is complete
    // before CFile opens it for the load.
    void LoadView(const std::string& bytes)
    {
        const std::string path = dir.path() + "/in.bin";
        std::ofstream(path, std::ios::binary) << bytes;
        CFile file;
        ASSERT_TRUE(file.Open(path.c_str(), CFile::modeRead));
        CArchive ar(&file, CArchive::load);
        view.Serialize(ar);
    }
    TestProgramDir dir;
    ScopedFakeWorkspaces workspaces;
    RecordingWnd frame;
    RecordingPagesView view;
};

using Log = std::vector<std::string>;

// SwitchPage calls every recording page in index order: hide for the others, show for the chosen
// one; choosing the current page again adds "reselect" before its "show".
TEST_F(MainViewTest, SwitchingShowsTheChosenPageAndHidesTheOthers)
{
    view.SwitchPage(2);
    EXPECT_EQ(g_pageLog, (Log{"1 hide", "2 show", "3 hide"}));
    EXPECT_TRUE(view.m_pages[2].second->IsWindowVisible());
    EXPECT_FALSE(view.m_pages[0].second->IsWindowVisible());
    g_pageLog.clear();
    view.SwitchPage(2);
    EXPECT_EQ(g_pageLog, (Log{"1 hide", "2 reselect", "2 show", "3 hide"}));
    g_pageLog.clear();
    // kPageCount is one past the last index; both it and -1 are ignored, with no callback and the
    // current page left at 2.
    view.SwitchPage(CChildView::kPageCount);
    view.SwitchPage(-1);
    EXPECT_TRUE(g_pageLog.empty());
    EXPECT_EQ(view.GetCurrentPage(), 2);
}

TEST_F(MainViewTest, SideBarTabsSwitchAndEntriesReachTheirActions)
{
    CRect client;
    view.GetClientRect(&client);
    view.LayoutSideBar(client.Width(), client.Height());
    // x 15 lies inside the tab column, so the y of a tab's centre alone picks which tab the press
    // hits.
    uitest::MousePress(&view, QPoint(15, view.m_rcTabs[1].CenterPoint().y));
    EXPECT_EQ(view.GetCurrentPage(), 1);
    EXPECT_EQ(g_pageLog, (Log{"1 show", "2 hide", "3 hide"}));

    // The fourth tab, the bill market, sits below the ranking's.
    g_pageLog.clear();
    EXPECT_EQ(view.m_rcTabs[3].top, view.m_rcTabs[2].bottom);
    uitest::MousePress(&view, QPoint(15, view.m_rcTabs[3].CenterPoint().y));
    EXPECT_EQ(view.GetCurrentPage(), 3);
    EXPECT_EQ(g_pageLog, (Log{"1 hide", "2 hide", "3 show"}));

    // The market-replay bar asks the shell's replay services.
    InstallShellReplayServices();
    CRect rc;
    view.GetClientRect(&rc);
    view.LayoutSideBar(rc.Width(), rc.Height());
    const CRect replay = view.m_rcEntries[CChildView::kReplay];
    EXPECT_EQ(replay, CRect(0, view.m_rcTabs[CChildView::kPageCount - 1].bottom + 20, 26,
                            view.m_rcTabs[CChildView::kPageCount - 1].bottom + 46));
    // The first press switches to page 0 and opens the bar; the second, with the bar stopped,
    // closes it and TimeCenterInstance goes back to null.
    uitest::MousePress(&view, QPoint(13, replay.CenterPoint().y));
    EXPECT_EQ(view.GetCurrentPage(), 0) << "the replay entry goes to the quote page";
    ASSERT_NE(TimeCenterInstance, nullptr) << "the replay entry opens the market-replay bar";
    EXPECT_TRUE(TimeCenterInstance->IsWindowVisible());
    uitest::MousePress(&view, QPoint(13, replay.CenterPoint().y));
    EXPECT_EQ(TimeCenterInstance, nullptr) << "the replay entry closes the stopped bar";
}

// Every height of the view from a small window to a tall screen: the four
// page tabs and the seven entries each keep a rectangle of their own above
// the status bar; from a view of 500 px the entries keep their 26-px cells,
// from 645 px the tabs keep room for their captions, and a tall view keeps
// the 100-px tabs.
TEST_F(MainViewTest, SideBarFitsEveryEntryAboveTheStatusBarAtEveryHeight)
{
    // Every height from 300 to 1400 px, one pixel at a time; in the failure messages the indices
    // run over the tabs first and then the entries.
    for (int h = 300; h <= 1400; ++h) {
        SCOPED_TRACE("view height " + std::to_string(h));
        view.LayoutSideBar(1000, h);
        std::vector<CRect> rects(std::begin(view.m_rcTabs), std::end(view.m_rcTabs));
        rects.insert(rects.end(), std::begin(view.m_rcEntries), std::end(view.m_rcEntries));
        for (std::size_t i = 0; i < rects.size(); ++i) {
            const CRect& r = rects[i];
            // At h 300 every rectangle must lie between y 24 and y 272.
            ASSERT_GE(r.top, 24) << i;
            ASSERT_LE(r.bottom, h - 28) << i << " reaches under the status bar";
            ASSERT_GE(r.Height(), 10) << i;
            for (std::size_t j = 0; j < i; ++j) {
                CRect both;
                // IntersectRect returns nonzero only when the rectangles share area, so a tab
                // whose top equals the previous bottom, as the check below demands, counts as no
                // overlap.
                ASSERT_FALSE(both.IntersectRect(&r, &rects[j])) << i << " overlaps " << j;
            }
        }
        for (int i = 1; i < CChildView::kPageCount; ++i)
            ASSERT_EQ(view.m_rcTabs[i].top, view.m_rcTabs[i - 1].bottom) << "tabs follow each other";
        for (const CRect& entry : view.m_rcEntries) {
            if (h >= 500) {
                ASSERT_GE(entry.Height(), 26);
            }
            ASSERT_EQ(entry.Width(), 26);
        }
        if (h >= 645) {
            ASSERT_GE(view.m_rcTabs[0].Height(), 64);
        }
        if (h >= 900) {
            ASSERT_EQ(view.m_rcTabs[0].Height(), 100);
        }
    }
}

// The settings entry lights up under the pointer and goes dark once the
// pointer has left it: here for the page, while the settings dialog the
// click opened was up.
TEST_F(MainViewTest, SideBarEntryLosesItsHoverColourOnceThePointerLeaves)
{
    CRect client;
    view.GetClientRect(&client);
    view.LayoutSideBar(client.Width(), client.Height());
    const CRect cell = view.m_rcEntries[CChildView::kSettings];
    // The entry counts as lit when the pixel just inside its top-left corner is pure yellow on a
    // grab of the screen; a null grab counts as not lit.
    auto lit = [&] {
        const QImage shown = uitest::OnScreen(&view);
        return !shown.isNull() && shown.pixelColor(cell.left + 1, cell.top + 1) == QColor(255, 255, 0);
    };
    // Moves the real cursor, converted from client to screen coordinates, and not only the events
    // sent to the view.
    auto pointerAt = [&](CPoint p) {
        view.ClientToScreen(&p);
        QCursor::setPos(p.x, p.y);
    };
    const CPoint onCell = cell.CenterPoint();
    // Lit only while no button is held, as after a press of an earlier step.
    uitest::MouseRelease(&view, QPoint(onCell.x, onCell.y));
    pointerAt(onCell);
    uitest::MouseMove(&view, QPoint(onCell.x, onCell.y));
    ASSERT_TRUE(uitest::PumpUntil(lit, 10000)) << "the entry does not light up under the pointer";

    bool opened = false;
    // The click below runs the settings dialog modally and returns only when it ends, so this
    // queued callback must wait for the dialog, move the pointer off the cell to the middle of the
    // view and cancel the dialog; if no dialog shows within 10 s, opened stays false.
    uitest::RunSoon([&] {
        opened = uitest::PumpUntil([] { return uitest::FindVisible<CDlgSetting>() != nullptr; }, 10000);
        pointerAt(CPoint(client.Width() / 2, client.Height() / 2));
        if (CDlgSetting* settings = uitest::FindVisible<CDlgSetting>())
            settings->EndDialog(IDCANCEL);
    });
    uitest::MousePress(&view, QPoint(onCell.x, onCell.y));
    uitest::MouseRelease(&view, QPoint(onCell.x, onCell.y));
    EXPECT_TRUE(opened) << "the settings entry opened no dialog";
    EXPECT_TRUE(uitest::PumpUntil([&] { return !lit(); }, 10000)) << "the entry keeps its hover colour";
}

TEST_F(MainViewTest, ToolbarCommandsReachEveryPage)
{
    // Only recording pages log, so the expected list covers kinds 1 to 3, each getting the command
    // id 32797 from lParam.
    view.SendMessage(UM_TOOLBAR_CLICK, 0, 32797);
    EXPECT_EQ(g_pageLog, (Log{"1 command 32797", "2 command 32797", "3 command 32797"}));
}

TEST_F(MainViewTest, DefaultLayoutMakesOneWorkspaceShowingTheQuoteList)
{
    // One entry is set before the load; three entries afterwards show that the default layout
    // replaces the list, and FakeWorkspace logs the single "quote list" its one pane was asked to
    // show.
    DefaultIndicatorList = {{5, "KDJ"}};
    view.LoadDefaultLayout();
    CPageQuote* page = view.GetQuotePage();
    ASSERT_EQ(page->m_workspaces.size(), 1u);
    EXPECT_EQ(page->m_workspaces[0].first, "工作区1");
    EXPECT_EQ(page->GetWorkspace(0)->GetPaneCount(), 1);
    EXPECT_EQ(FakeWorkspace::Log(), (Log{"quote list"}));
    EXPECT_EQ(DefaultIndicatorList.size(), 3u);
    EXPECT_TRUE(page->IsWindowVisible());
}

// Stored with two workspaces, the second split 2 x 2 into four panes and current, and a two-entry
// indicator list.
TEST_F(MainViewTest, ViewBlockRoundTripsAndOldVersionsGetTheDefaultIndicators)
{
    view.LoadDefaultLayout();
    view.GetQuotePage()->OnTabAdd();
    view.GetQuotePage()->OnSplitLayout(2, 2);
    DefaultIndicatorList = {{4, "BOLL"}, {7, "RSI"}};
    const std::string stored = StoreView();

    CChildView& v = view;
    v.DestroyWindow();
    ASSERT_TRUE(v.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 1000, 700), &frame, 0xE900));
    // Cleared before the load, so the two entries afterwards can only come from the stored block;
    // storing again must give the same bytes.
    DefaultIndicatorList.clear();
    LoadView(stored);
    EXPECT_EQ(StoreView(), stored);
    EXPECT_EQ(DefaultIndicatorList, (std::vector<IndicatorEntry>{{4, "BOLL"}, {7, "RSI"}}));
    EXPECT_EQ(view.GetQuotePage()->GetCurrentIndex(), 1);
    EXPECT_EQ(view.GetQuotePage()->GetWorkspace(1)->GetPaneCount(), 4);

    // Version 2 of the block: the page's block, then nothing more.
    std::string old = stored.substr(0, stored.size() - (4 + 2 * 4 + 5 + 4));
    old[0] = 2;
    v.DestroyWindow();
    ASSERT_TRUE(v.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 1000, 700), &frame, 0xE900));
    LoadView(old);
    // The list still held two entries before this load, so three entries afterwards mean a
    // version-2 block brings in the default indicators; the page's two workspaces still come back.
    EXPECT_EQ(DefaultIndicatorList.size(), 3u);
    EXPECT_EQ(view.GetQuotePage()->m_workspaces.size(), 2u);
}

}  // namespace
