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

#include <algorithm>
#include <fstream>
#include <set>

namespace {

using Log = std::vector<std::string>;

// A quote page whose key wizard is a stand-in.
class WizardPage : public CPageQuote {
public:
    // When set, decides each key the page hands to its wizard: true means the key was taken;
    // unset, no key is taken.
    std::function<bool(CWnd* target, MSG* msg)> filter;

protected:
    bool FilterWizardKey(MSG* msg) override { return filter ? filter(this, msg) : false; }
};

// TearDown copies FloatFrameSet into a vector before deleting, because deleting a frame takes it
// out of the set, as the loop in the landing test relies on.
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
    // Store and Load work like the main view's helpers but take the serializing call, so one
    // helper serves both the page block and the floating-frame block.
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

// Traced: the default gives "工作区1" and the two adds "工作区2" and "工作区3"; renaming tab 1 to "我的"
// frees 2, and after "工作区2" is closed the free number is still 2, while the tab now at index 1 is
// "工作区3".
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

// A workspace dragged out into a floating frame keeps its name there: a new
// workspace on the main page or on the frame takes a name no page holds,
// and a name is free again once its frame closed.
TEST_F(QuotePageTest, NewWorkspacesTakeANameNoOtherPageHolds)
{
    // Detaching workspace 0 moves "工作区1" to a new frame; the ReleaseCapture ends the mouse capture
    // the detach leaves so later steps get their events.
    page.CreateDefault();
    page.OnTabAdd();
    page.OnTabDetach(0);
    ReleaseCapture();
    ASSERT_EQ(FloatFrameSet().size(), 1u);
    CDlgFloatFrame* floating = *FloatFrameSet().begin();
    ASSERT_EQ(floating->m_page.WorkspaceName(0), "工作区1");
    EXPECT_EQ(page.WorkspaceName(0), "工作区2");

    // The page skips 1 because the frame holds it, so "工作区3"; the frame then takes "工作区4", and the
    // loop checks that no name appears on both pages.
    page.OnTabAdd();
    EXPECT_EQ(page.WorkspaceName(1), "工作区3") << "the frame's workspace holds 工作区1";
    floating->m_page.OnTabAdd();
    EXPECT_EQ(floating->m_page.WorkspaceName(1), "工作区4");
    std::set<CString> names;
    for (CPageQuote* each : {static_cast<CPageQuote*>(&page), &floating->m_page})
        for (int i = 0; i < static_cast<int>(each->m_workspaces.size()); ++i)
            EXPECT_TRUE(names.insert(each->WorkspaceName(i)).second) << "two workspaces are named so";

    // Closing the frame empties FloatFrameSet, and with "工作区1" no longer held the page offers it
    // again.
    floating->SendMessage(UM_FLOAT_FRAME_CLOSE);
    ASSERT_TRUE(FloatFrameSet().empty());
    EXPECT_EQ(page.NextWorkspaceName(), "工作区1") << "the closed frame's names are free again";
}

TEST_F(QuotePageTest, SelectingShowsOneWorkspaceAndActivatesIt)
{
    page.CreateDefault();
    page.OnTabAdd();
    // A new tab becomes current; selecting index 0 shows and activates only that workspace, and an
    // out-of-range 5 leaves 0 current.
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
    // With one workspace, closing resets it instead of removing it: the log shows the default's
    // "quote list" followed by "reset".
    page.CreateDefault();
    page.OnTabClose(0);
    EXPECT_EQ(page.m_workspaces.size(), 1u) << "the only workspace is emptied, not closed";
    EXPECT_EQ(FakeWorkspace::Log(), (Log{"quote list", "reset"}));

    // The second workspace split 2 x 2 has several panes, so closing it asks about saving;
    // answering "取消" keeps both workspaces.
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
    // The caption set on the tab is what gets stored and read back as the workspace's name.
    page.m_tabBar.SetTabCaption(1, "螺纹");  // renamed on its tab
    const std::string stored = Store([&](CArchive& ar) { page.Serialize(ar); });

    CPageQuote copy;
    ASSERT_TRUE(copy.Create(nullptr, "", WS_CHILD, CRect(0, 0, 1000, 700), &frame, 1003));
    Load(stored, [&](CArchive& ar) { copy.Serialize(ar); });
    EXPECT_EQ(Store([&](CArchive& ar) { copy.Serialize(ar); }), stored);
    EXPECT_EQ(copy.m_tabBar.GetTabCount(), 2);
    EXPECT_EQ(copy.WorkspaceName(1), "螺纹") << "the rename is stored";
    EXPECT_EQ(copy.m_tabBar.GetTabCaption(1), "螺纹");
    // The copy holds "工作区1" and "螺纹", so number 2 is the smallest free one.
    EXPECT_EQ(copy.NextWorkspaceName(), "工作区2");

    CPageQuote old;
    ASSERT_TRUE(old.Create(nullptr, "", WS_CHILD, CRect(0, 0, 1000, 700), &frame, 1004));
    std::string v4 = stored;
    // The first byte is the page block's version; a version-4 block loads no workspaces at all.
    v4[0] = 4;
    Load(v4, [&](CArchive& ar) { old.Serialize(ar); });
    EXPECT_TRUE(old.m_workspaces.empty());
}

TEST_F(QuotePageTest, DetachedWorkspaceFloatsAndAnEmptiedFrameCloses)
{
    page.CreateDefault();
    page.OnTabAdd();
    // Detaching moves the same window object: it ends up in the frame's page with that page as its
    // parent, and the main page keeps one workspace.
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

    // Removing the frame's last tab closes the frame only once events are pumped; the test then
    // deletes the moved workspace window itself.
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
    // A 500 x 400 page gives a 300 x 300 frame: 500 less 2 x 100 wide and 400 less 2 x 50 high.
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
    // Each case adds a workspace so index 1 exists, puts the cursor in place, detaches, and
    // deletes the frame before the next case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        page.OnTabAdd();
        // At the left edge the cursor sits at work.left + 2, so centring would put the left edge
        // at work.left - 148; the frame is pushed to work.left instead, and near the bottom its
        // top becomes work.bottom - 300.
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
        // Two frames, 500 x 400 at lefts 100 and 101, each with a default page.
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
    // Each frame loaded from a block of another screen takes the cascade offset and moves it 50
    // further: 50 for the first, 100 for the second, leaving 150.
    CDlgFloatFrame::CascadeOffset() = 50;
    bool ok = false;
    // The changed screen width makes the frames come back at the 1024 x 768 default size and
    // cascaded, not at their stored rectangles.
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
    // 1024 x 768, cut to the work area where that is smaller.
    MONITORINFO info;
    ASSERT_TRUE(GetMonitorInfo(MonitorFromPoint(CPoint(0, 0), MONITOR_DEFAULTTOPRIMARY), &info));
    const CRect work(info.rcWork);
    const CSize size(std::min<LONG>(1024, work.Width()), std::min<LONG>(768, work.Height()));
    EXPECT_EQ(rects[0].Size(), size);
    EXPECT_EQ(rects[1].Size(), size);
    // Checked only where the work area has room for both cascaded frames, so no frame was pushed
    // back inside it.
    if (work.Width() >= 1024 + 201 && work.Height() >= 768 + 200) {
        // The stored lefts differ by one; which frame reads which record
        // follows the set's address order.
        EXPECT_EQ(std::abs(std::abs(rects[1].left - rects[0].left) - 50), 1) << "50 further for each frame";
    }
    EXPECT_EQ(CDlgFloatFrame::CascadeOffset(), 150);
}

// A layout stored on a larger screen: each frame comes back inside the work
// area, cut only where it is larger than it; one stored on this screen
// inside the work area comes back where it was.
TEST_F(QuotePageTest, FramesOfALargerScreenComeBackInsideTheWorkArea)
{
    MONITORINFO info;
    ASSERT_TRUE(GetMonitorInfo(MonitorFromPoint(CPoint(0, 0), MONITOR_DEFAULTTOPRIMARY), &info));
    const CRect work(info.rcWork);
    ASSERT_GE(work.Width(), 800);
    ASSERT_GE(work.Height(), 500);
    // Smaller than the work area but reaching off it, and inside it.
    const CRect offEdge(work.right - 300, work.bottom - 100, work.right + 500, work.bottom + 400);
    const CRect inside(work.left + 20, work.top + 30, work.left + 320, work.top + 230);
    for (const CRect& rc : {offEdge, inside}) {
        auto* f = new CDlgFloatFrame(nullptr);
        ASSERT_TRUE(f->CreateFrame());
        f->MoveWindow(&rc);
        f->m_page.CreateDefault();
    }
    const std::string block = Store([](CArchive& ar) { SerializeFloatFrames(ar); });
    for (CDlgFloatFrame* f : std::vector<CDlgFloatFrame*>(FloatFrameSet().begin(), FloatFrameSet().end()))
        f->SendMessage(UM_FLOAT_FRAME_CLOSE);

    // Each block is loaded twice, once as stored and once with the screen width in byte 4 changed,
    // and both ways every frame must end inside the work area.
    for (const bool screenChanged : {false, true}) {
        SCOPED_TRACE(screenChanged ? "stored on another screen" : "stored on this screen");
        std::string bytes = block;
        if (screenChanged)
            bytes[4] = static_cast<char>(bytes[4] + 1);
        // Cascaded that far, a frame would start off the screen.
        CDlgFloatFrame::CascadeOffset() = work.Width();
        Load(bytes, [&](CArchive& ar) { SerializeFloatFrames(ar); });
        ASSERT_EQ(FloatFrameSet().size(), 2u);
        std::vector<CRect> rects;
        for (CDlgFloatFrame* f : FloatFrameSet()) {
            CRect rc;
            f->GetWindowRect(&rc);
            EXPECT_TRUE(rc.left >= work.left && rc.top >= work.top && rc.right <= work.right &&
                        rc.bottom <= work.bottom)
                << "a frame lies at " << rc.left << "," << rc.top << " " << rc.Width() << "x" << rc.Height();
            rects.push_back(rc);
        }
        if (!screenChanged) {
            // Sorted by width, so index 0 is the 300-px inside frame, which comes back exactly,
            // and index 1 the 800-px one, which keeps its 800 x 500 size.
            std::sort(rects.begin(), rects.end(), [](const CRect& a, const CRect& b) { return a.Width() < b.Width(); });
            EXPECT_EQ(rects[0], inside) << "a frame that fits moved";
            EXPECT_EQ(rects[1].Size(), offEdge.Size()) << "a frame smaller than the work area was cut";
        }
        for (CDlgFloatFrame* f : std::vector<CDlgFloatFrame*>(FloatFrameSet().begin(), FloatFrameSet().end()))
            f->SendMessage(UM_FLOAT_FRAME_CLOSE);
    }
}

TEST_F(QuotePageTest, TypedKeysGoToTheWizardExceptInEdits)
{
    std::vector<UINT> seen;
    bool taken = false;
    // Checks that the wizard is always asked for the page itself, and records the message type of
    // each key it is given.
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
    // A key the filter leaves makes PreTranslateMessage return false, and a taken one true.
    EXPECT_FALSE(page.PreTranslateMessage(&typed)) << "a key the wizard leaves goes on to its window";
    taken = true;
    EXPECT_TRUE(page.PreTranslateMessage(&typed)) << "a key the wizard took reaches no other window";
    taken = false;
    // Neither Enter as WM_KEYDOWN nor a WM_CHAR meant for the edit reaches the filter, so only the
    // two typed characters are recorded.
    MSG enter{workspace->GetSafeHwnd(), WM_KEYDOWN, VK_RETURN, 0, 0, {}};
    page.PreTranslateMessage(&enter);
    MSG inEdit{edit.GetSafeHwnd(), WM_CHAR, 'a', 0, 0, {}};
    page.PreTranslateMessage(&inEdit);
    EXPECT_EQ(seen, (std::vector<UINT>{WM_CHAR, WM_CHAR}));
}

}  // namespace
