// The quote page's workspaces: names, closing, detaching into floating
// frames, the page block, key routing; and the floating-frame block.
#include "shell/DlgFloatFrame.h"
#include "shell/FloatFrameBlock.h"
#include "shell/PageQuote.h"
#include "widgets/ShellMessages.h"

#include "platform/base/CFile.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Input.h"
#include "platform/ui/Screen.h"
#include "tests/common/TestProgramDir.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/shell/FakeWorkspace.h"
#include "tests/widgets/RecordingWnd.h"
#include "tests/shell/SystemBoxAnswer.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using Log = std::vector<std::string>;

// A quote page whose key wizard is a stand-in.
class WizardPage : public CPageQuote {
public:
    std::function<bool(CWnd* target, MSG* msg)> filter;

protected:
    bool FilterWizardKey(MSG* msg) override { return filter ? filter(this, msg) : false; }
};

class QuotePageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::Pump();
        FakeWorkspace::Log().clear();
        ASSERT_TRUE(frame.CreateTop(1000, 700));
        frame.ShowWindow(SW_SHOW);
        ASSERT_TRUE(page.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 1000, 700), &frame, 1002));
    }
    void TearDown() override
    {
        page.DestroyWindow();
        for (CDlgFloatFrame* f : std::vector<CDlgFloatFrame*>(FloatFrameSet().begin(), FloatFrameSet().end()))
            delete f;
    }
    std::string Store(const std::function<void(CArchive&)>& store)
    {
        const std::string path = dir.path() + "/out.bin";
        {
            CFile file;
            EXPECT_TRUE(file.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite));
            CArchive ar(&file, CArchive::store);
            store(ar);
        }
        return TestProgramDir::ReadFile(path);
    }
    void Load(const std::string& bytes, const std::function<void(CArchive&)>& load)
    {
        const std::string path = dir.path() + "/in.bin";
        std::ofstream(path, std::ios::binary) << bytes;
        CFile file;
        ASSERT_TRUE(file.Open(path.c_str(), CFile::modeRead));
        CArchive ar(&file, CArchive::load);
        load(ar);
    }
    TestProgramDir dir;
    ScopedFakeWorkspaces workspaces;
    RecordingWnd frame;
    WizardPage page;
};

TEST_F(QuotePageTest, NewWorkspacesTakeTheSmallestFreeNumber)
{
    page.CreateDefault();
    page.OnTabAdd();
    page.OnTabAdd();
    page.m_tabBar.SetTabCaption(1, "我的");
    EXPECT_EQ(page.NextWorkspaceName(), "工作区2") << "a name of another form blocks nothing";
    page.m_tabBar.SetTabCaption(1, "工作区2");
    page.OnTabClose(1);
    EXPECT_EQ(page.m_workspaces.size(), 2u);
    EXPECT_EQ(page.NextWorkspaceName(), "工作区2");
    EXPECT_EQ(page.GetCurrentIndex(), 1) << "the tab now at the closed index";
    EXPECT_EQ(page.GetCurrentCaption(), "工作区3");
}

TEST_F(QuotePageTest, SelectingShowsOneWorkspaceAndActivatesIt)
{
    page.CreateDefault();
    page.OnTabAdd();
    EXPECT_EQ(page.GetCurrentIndex(), 1);
    page.OnTabSelect(0);
    auto* first = static_cast<FakeWorkspace*>(page.GetWorkspace(0));
    auto* second = static_cast<FakeWorkspace*>(page.GetWorkspace(1));
    EXPECT_TRUE(first->IsWindowVisible());
    EXPECT_FALSE(second->IsWindowVisible());
    EXPECT_TRUE(first->m_bActive);
    EXPECT_FALSE(second->m_bActive);
    page.OnTabSelect(5);
    EXPECT_EQ(page.GetCurrentIndex(), 0);
}

TEST_F(QuotePageTest, ClosingAsksOnlyForSeveralPanesAndKeepsTheLastWorkspace)
{
    page.CreateDefault();
    page.OnTabClose(0);
    EXPECT_EQ(page.m_workspaces.size(), 1u) << "the only workspace is emptied, not closed";
    EXPECT_EQ(FakeWorkspace::Log(), (Log{"quote list", "reset"}));

    page.OnTabAdd();
    page.OnSplitLayout(2, 2);
    FakeWorkspace::Log().clear();
    QString asked;
    AnswerSystemBox(&asked, u"取消");
    page.OnTabClose(1);
    EXPECT_EQ(asked, QString::fromUtf16(u"该工作区即将关闭，是否保存布局?"));
    EXPECT_EQ(page.m_workspaces.size(), 2u);
    // "是" and then a cancelled save dialog keeps the workspace.
    static_cast<FakeWorkspace*>(page.GetWorkspace(1))->SaveSucceeds = false;
    AnswerSystemBox(nullptr, u"是");
    page.OnTabClose(1);
    EXPECT_EQ(page.m_workspaces.size(), 2u);
    EXPECT_EQ(FakeWorkspace::Log(), (Log{"save 工作区2"}));
    FakeWorkspace::Log().clear();
    static_cast<FakeWorkspace*>(page.GetWorkspace(1))->SaveSucceeds = true;
    AnswerSystemBox(nullptr, u"是");
    page.OnTabClose(1);
    EXPECT_EQ(FakeWorkspace::Log(), (Log{"save 工作区2", "deleted"}));
    EXPECT_EQ(page.m_workspaces.size(), 1u);
}

TEST_F(QuotePageTest, PageBlockRoundTripsAndOldVersionsLeaveThePageEmpty)
{
    page.CreateDefault();
    page.OnTabAdd();
    page.OnTabSelect(0);
    page.m_tabBar.SetTabCaption(1, "螺纹");  // renamed on its tab
    const std::string stored = Store([&](CArchive& ar) { page.Serialize(ar); });

    CPageQuote copy;
    ASSERT_TRUE(copy.Create(nullptr, "", WS_CHILD, CRect(0, 0, 1000, 700), &frame, 1003));
    Load(stored, [&](CArchive& ar) { copy.Serialize(ar); });
    EXPECT_EQ(Store([&](CArchive& ar) { copy.Serialize(ar); }), stored);
    EXPECT_EQ(copy.m_tabBar.GetTabCount(), 2);
    EXPECT_EQ(copy.WorkspaceName(1), "螺纹") << "the rename is stored";
    EXPECT_EQ(copy.m_tabBar.GetTabCaption(1), "螺纹");
    EXPECT_EQ(copy.NextWorkspaceName(), "工作区2");

    CPageQuote old;
    ASSERT_TRUE(old.Create(nullptr, "", WS_CHILD, CRect(0, 0, 1000, 700), &frame, 1004));
    std::string v4 = stored;
    v4[0] = 4;
    Load(v4, [&](CArchive& ar) { old.Serialize(ar); });
    EXPECT_TRUE(old.m_workspaces.empty());
}

TEST_F(QuotePageTest, DetachedWorkspaceFloatsAndAnEmptiedFrameCloses)
{
    page.CreateDefault();
    page.OnTabAdd();
    CWnd* moved = page.m_workspaces[1].second;
    page.OnTabDetach(1);
    ASSERT_EQ(FloatFrameSet().size(), 1u);
    CDlgFloatFrame* floating = *FloatFrameSet().begin();
    EXPECT_EQ(page.m_workspaces.size(), 1u);
    ASSERT_EQ(floating->m_page.m_workspaces.size(), 1u);
    EXPECT_EQ(floating->m_page.m_workspaces[0].second, moved);
    EXPECT_EQ(moved->GetParent(), &floating->m_page);
    CString title;
    floating->GetWindowText(title);
    EXPECT_EQ(title, "行情窗口");
    ReleaseCapture();

    floating->m_page.RemoveTab(0);
    ASSERT_TRUE(uitest::PumpUntil([] { return FloatFrameSet().empty(); }));
    delete moved;
}

// The frame of a detached workspace is the page less 100 px a side and 50 px
// top and bottom, centred on the cursor with its top 16 px above it; near an
// edge of the screen it moves inside the work area, its tab strip with it.
TEST_F(QuotePageTest, DetachedWorkspaceLandsInsideTheWorkArea)
{
    MONITORINFO info;
    ASSERT_TRUE(GetMonitorInfo(MonitorFromPoint(CPoint(0, 0), MONITOR_DEFAULTTOPRIMARY), &info));
    const CRect work(info.rcWork);
    ASSERT_GE(work.Width(), 500);
    ASSERT_GE(work.Height(), 400);
    page.MoveWindow(0, 0, 500, 400);
    const CSize size(300, 300);
    const CPoint middle = work.CenterPoint();
    struct Case {
        const char* where;
        CPoint cursor;
        CPoint topLeft;
    } cases[] = {
        {"middle", middle, CPoint(middle.x - 150, middle.y - 16)},
        {"left edge", CPoint(work.left + 2, middle.y), CPoint(work.left, middle.y - 16)},
        {"right edge", CPoint(work.right - 2, middle.y), CPoint(work.right - 300, middle.y - 16)},
        {"top edge", CPoint(middle.x, work.top + 2), CPoint(middle.x - 150, work.top)},
        {"bottom edge", CPoint(middle.x, work.bottom - 2), CPoint(middle.x - 150, work.bottom - 300)},
    };
    page.CreateDefault();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        page.OnTabAdd();
        SetCursorPos(c.cursor.x, c.cursor.y);
        page.OnTabDetach(1);
        ReleaseCapture();
        ASSERT_EQ(FloatFrameSet().size(), 1u);
        CDlgFloatFrame* floating = *FloatFrameSet().begin();
        CRect rc;
        floating->GetWindowRect(&rc);
        EXPECT_EQ(CPoint(rc.TopLeft()), c.topLeft) << "the frame lies at " << rc.left << "," << rc.top;
        EXPECT_EQ(rc.Size(), size);
        delete floating;
    }
}

TEST_F(QuotePageTest, FramesOfAnotherDesktopCascadeAtTheirDefaultSize)
{
    for (int i = 0; i < 2; ++i) {
        auto* f = new CDlgFloatFrame(nullptr);
        ASSERT_TRUE(f->CreateFrame());
        f->MoveWindow(100 + i, 100, 500, 400);
        f->m_page.CreateDefault();
    }
    std::string stored = Store([](CArchive& ar) { SerializeFloatFrames(ar); });
    for (CDlgFloatFrame* f : std::vector<CDlgFloatFrame*>(FloatFrameSet().begin(), FloatFrameSet().end()))
        f->SendMessage(UM_FLOAT_FRAME_CLOSE);
    ASSERT_TRUE(FloatFrameSet().empty()) << "closed frames are not stored";

    stored[4] = static_cast<char>(stored[4] + 1);   // another virtual-screen width
    CDlgFloatFrame::CascadeOffset() = 50;
    bool ok = false;
    Load(stored, [&](CArchive& ar) { ok = SerializeFloatFrames(ar); });
    EXPECT_TRUE(ok);
    ASSERT_EQ(FloatFrameSet().size(), 2u);
    std::vector<CRect> rects;
    for (CDlgFloatFrame* f : FloatFrameSet()) {
        CRect rc;
        f->GetWindowRect(&rc);
        rects.push_back(rc);
        EXPECT_EQ(f->m_page.m_workspaces.size(), 1u);
    }
    EXPECT_EQ(rects[0].Size(), CSize(1024, 768));
    EXPECT_EQ(rects[1].Size(), CSize(1024, 768));
    // The stored lefts differ by one; which frame reads which record follows
    // the set's address order.
    EXPECT_EQ(std::abs(std::abs(rects[1].left - rects[0].left) - 50), 1) << "50 further for each frame";
    EXPECT_EQ(CDlgFloatFrame::CascadeOffset(), 150);
}

TEST_F(QuotePageTest, TypedKeysGoToTheWizardExceptInEdits)
{
    std::vector<UINT> seen;
    bool taken = false;
    page.filter = [&](CWnd* target, MSG* msg) {
        EXPECT_EQ(target, &page);
        seen.push_back(msg->message);
        return taken;
    };
    page.CreateDefault();
    CWnd* workspace = page.m_workspaces[0].second;
    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 80, 20), workspace, 300));
    MSG typed{workspace->GetSafeHwnd(), WM_CHAR, 'a', 0, 0, {}};
    EXPECT_FALSE(page.PreTranslateMessage(&typed)) << "a key the wizard leaves goes on to its window";
    taken = true;
    EXPECT_TRUE(page.PreTranslateMessage(&typed)) << "a key the wizard took reaches no other window";
    taken = false;
    MSG enter{workspace->GetSafeHwnd(), WM_KEYDOWN, VK_RETURN, 0, 0, {}};
    page.PreTranslateMessage(&enter);
    MSG inEdit{edit.GetSafeHwnd(), WM_CHAR, 'a', 0, 0, {}};
    page.PreTranslateMessage(&inEdit);
    EXPECT_EQ(seen, (std::vector<UINT>{WM_CHAR, WM_CHAR}));
}

}  // namespace
