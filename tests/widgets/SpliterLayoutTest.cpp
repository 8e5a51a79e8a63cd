// The split-window layout tree: grids, splitting and closing, maximising,
// splitter dragging and the archive record.
#include "widgets/SpliterLayout.h"

#include "platform/base/CFile.h"
#include "platform/ui/Input.h"
#include "tests/common/TestProgramDir.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/widgets/RecordingWnd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>

namespace {

// Counts FakePane objects that are alive. TearDown requires it to be zero, so every pane the
// layout created must also have been deleted.
int g_liveFakePanes = 0;

// A pane that carries only an id. Serialize writes and reads that id, which lets a loaded layout
// be compared pane by pane.
class FakePane : public CWnd, public ISplitPane {
public:
    explicit FakePane(int id) : m_id(id) { ++g_liveFakePanes; }
    ~FakePane() override { --g_liveFakePanes; }
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring())
            ar << m_id;
        else
            ar >> m_id;
    }
    int m_id;
};

// Provides the notifications the layout calls: it creates numbered panes, records removed ids, and
// counts arrangements.
class LayoutOwner : public ISpliterNotify {
public:
    CWnd* host = nullptr;
    int next = 1;
    std::vector<int> removed;
    int arranged = 0;
    bool reverse = false;
    // Pane ids are handed out as 1, 2, 3 and so on in creation order, and each pane is created as
    // a child of the host.
    CWnd* CreatePane() override
    {
        auto* pane = new FakePane(next++);
        pane->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), host, 200);
        return pane;
    }
    void OnPaneRemoved(CWnd* pane) override { removed.push_back(static_cast<FakePane*>(pane)->m_id); }
    // When reverse is set, the pane order handed back to the layout is reversed.
    void OnPanesArranged(std::vector<CWnd*>& panes) override
    {
        ++arranged;
        if (reverse)
            std::reverse(panes.begin(), panes.end());
    }
};

// A null pane maps to id 0.
int IdOf(CWnd* pane)
{
    return pane ? static_cast<FakePane*>(pane)->m_id : 0;
}

// Lists the pane ids in the order CollectPanes gives them. An empty layout gives an empty list.
std::vector<int> Ids(const CSpliterLayout& layout)
{
    std::vector<CWnd*> panes;
    if (layout.m_pRoot)
        layout.m_pRoot->CollectPanes(panes, false);
    std::vector<int> ids;
    for (CWnd* p : panes)
        ids.push_back(IdOf(p));
    return ids;
}

// Gives the pane's rect in the host's client coordinates, which are the coordinates m_rcLayout
// uses.
CRect PaneRect(CWnd* pane, CWnd* host)
{
    CRect rc;
    pane->GetWindowRect(&rc);
    host->ScreenToClient(&rc);
    return rc;
}

class SpliterLayoutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::Pump();
        ASSERT_TRUE(host.CreateTop(1004, 604));
        host.ShowWindow(SW_SHOW);
        owner.host = &host;
        layout.m_pOwner = &owner;
        layout.m_pHost = &host;
        // The layout area is the host's full 1004 by 604 client rect, and every expected rect
        // below is derived from it.
        layout.m_rcLayout = CRect(0, 0, 1004, 604);
    }
    void TearDown() override
    {
        // Clear runs first so that the live-pane count reflects everything the layout owned.
        layout.Clear();
        EXPECT_EQ(g_liveFakePanes, 0) << "every pane destroyed and deleted";
    }
    std::string Store(CSpliterLayout& l)
    {
        // The archive and file are closed at the end of the inner scope, before the file is read
        // back, so the returned bytes are complete.
        const std::string path = dir.path() + "/layout.bin";
        {
            CFile file;
            EXPECT_TRUE(file.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite));
            CArchive ar(&file, CArchive::store);
            l.Serialize(ar);
        }
        return TestProgramDir::ReadFile(path);
    }
    void Load(CSpliterLayout& l, const std::string& bytes)
    {
        const std::string path = dir.path() + "/load.bin";
        // The bytes go to a separate file so that a stored record and its reload never share a
        // path.
        std::ofstream(path, std::ios::binary) << bytes;
        CFile file;
        ASSERT_TRUE(file.Open(path.c_str(), CFile::modeRead));
        CArchive ar(&file, CArchive::load);
        l.Serialize(ar);
    }
    TestProgramDir dir;
    RecordingWnd host;
    LayoutOwner owner;
    CSpliterLayout layout;
};

TEST_F(SpliterLayoutTest, GridOfTwoByThreeHasEqualColumnsAndRows)
{
    // ResetSingle creates pane 1 as a single leaf. SetGrid then creates panes 2 to 6.
    layout.ResetSingle();
    layout.SetGrid(2, 3);
    // Building the grid triggers exactly one arrangement.
    EXPECT_EQ(owner.arranged, 1);
    EXPECT_EQ(Ids(layout), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    auto* root = static_cast<CSplitWndContainer*>(layout.m_pRoot);
    ASSERT_EQ(root->m_nKind, kSplitNode);
    EXPECT_EQ(root->m_nMode, 0);
    EXPECT_DOUBLE_EQ(root->m_dRatio, 0.5);
    auto* row = static_cast<CSplitWndContainer*>(root->m_pFirst);
    EXPECT_EQ(row->m_nMode, 1);
    EXPECT_DOUBLE_EQ(row->m_dRatio, 1.0 / 3);
    EXPECT_DOUBLE_EQ(static_cast<CSplitWndContainer*>(row->m_pSecond)->m_dRatio, 0.5);
    // 1004 wide: 333 for the first column, then (667 - 4) / 2 = 331 twice.
    std::vector<CWnd*> panes;
    layout.m_pRoot->CollectPanes(panes, false);
    // The rows split (604 - 4) / 2 = 300, so row one spans 0 to 300 and row two spans 304 to 604,
    // with a 4-pixel bar between them.
    EXPECT_EQ(PaneRect(panes[0], &host), CRect(0, 0, 333, 300));
    EXPECT_EQ(PaneRect(panes[1], &host), CRect(337, 0, 668, 300));
    EXPECT_EQ(PaneRect(panes[5], &host), CRect(672, 304, 1004, 604));
    EXPECT_EQ(layout.GetActivePane(), panes[0]);
    EXPECT_TRUE(layout.m_pActive->m_bActive);
}

TEST_F(SpliterLayoutTest, ThreePanesAreOneWideOverTwoWhateverTheShape)
{
    layout.ResetSingle();
    layout.SetGrid(3, 1);
    auto* root = static_cast<CSplitWndContainer*>(layout.m_pRoot);
    EXPECT_EQ(root->m_nMode, 0);
    EXPECT_EQ(root->m_pFirst->m_nKind, kLeafNode);
    EXPECT_EQ(static_cast<CSplitWndContainer*>(root->m_pSecond)->m_nMode, 1);
    // The wide pane takes the whole width and the upper row.
    EXPECT_EQ(root->m_pFirst->m_rect, CRect(0, 0, 1004, 300));
}

TEST_F(SpliterLayoutTest, ShrinkingToOnePaneKeepsTheFirstAfterReordering)
{
    layout.ResetSingle();
    layout.SetGrid(2, 3);
    owner.reverse = true;
    layout.SetGrid(1, 1);
    // Even with the owner reversing the order, pane 1 is kept and panes 2 to 6 are removed in
    // order.
    EXPECT_EQ(owner.removed, (std::vector<int>{2, 3, 4, 5, 6}));
    EXPECT_EQ(Ids(layout), (std::vector<int>{1}));
    EXPECT_EQ(g_liveFakePanes, 1);
    EXPECT_EQ(layout.m_pRoot->m_nKind, kLeafNode);
}

TEST_F(SpliterLayoutTest, SplitAddsBelowOrRightAndCloseHandsTheAreaBack)
{
    layout.ResetSingle();
    CWnd* first = layout.m_pRoot->m_pPane;
    // Mode 0 adds a new pane below the given pane.
    layout.SplitPane(0, first);
    EXPECT_EQ(Ids(layout), (std::vector<int>{1, 2}));
    EXPECT_EQ(layout.GetActivePane(), first) << "the active pane stays";
    EXPECT_EQ(PaneRect(first, &host), CRect(0, 0, 1004, 300));
    std::vector<CWnd*> panes;
    layout.m_pRoot->CollectPanes(panes, false);
    EXPECT_EQ(PaneRect(panes[1], &host), CRect(0, 304, 1004, 604));

    // Mode 1 adds a new pane to the right, and the lower row is split at (1004 - 4) x 0.5 = 500,
    // so the new pane starts at 504.
    layout.SplitPane(1, panes[1]);
    EXPECT_EQ(Ids(layout), (std::vector<int>{1, 2, 3}));
    panes.clear();
    layout.m_pRoot->CollectPanes(panes, false);
    EXPECT_EQ(PaneRect(panes[2], &host), CRect(504, 304, 1004, 604));

    layout.SplitPane(2, first);   // closing the active pane: the first leaf takes over
    EXPECT_EQ(Ids(layout), (std::vector<int>{2, 3}));
    EXPECT_EQ(layout.GetActivePane(), panes[1]);
    EXPECT_EQ(layout.m_pRoot->m_pParent, nullptr);
    // The surviving split takes the whole height, so pane 2 keeps its 500-pixel-wide left half and
    // now runs from 0 to 604.
    EXPECT_EQ(PaneRect(panes[1], &host), CRect(0, 0, 500, 604));
    EXPECT_EQ(g_liveFakePanes, 2);
}

TEST_F(SpliterLayoutTest, ClosingTheOnlyPaneEmptiesTheLayout)
{
    layout.ResetSingle();
    // Mode 2 closes the given pane.
    layout.SplitPane(2, layout.m_pRoot->m_pPane);
    EXPECT_EQ(layout.m_pRoot, nullptr);
    EXPECT_EQ(layout.m_pActive, nullptr);
    EXPECT_EQ(Store(layout), std::string("\x01\x00\x00\x00\x00", 5));
    // SetGrid does nothing while the tree is empty.
    layout.SetGrid(2, 2);
    EXPECT_EQ(layout.m_pRoot, nullptr) << "a grid needs a tree";
}

TEST_F(SpliterLayoutTest, MaximiseNeedsASplitTreeAndTheCursorInside)
{
    layout.ResetSingle();
    CPoint inside(100, 100);
    host.ClientToScreen(&inside);
    SetCursorPos(inside.x, inside.y);
    layout.ToggleMaximize();
    EXPECT_FALSE(layout.m_bMaximized) << "a single leaf";

    layout.SetGrid(2, 2);
    std::vector<CWnd*> panes;
    layout.m_pRoot->CollectPanes(panes, false);
    // Pane 4 is made active, and it is the one a successful maximise should fill.
    layout.SetActivePane(panes[3]);
    CPoint outside(2000, 2000);
    host.ClientToScreen(&outside);
    SetCursorPos(outside.x, outside.y);
    // The cursor is outside the host, so the toggle is refused even though the tree is split.
    layout.ToggleMaximize();
    EXPECT_FALSE(layout.m_bMaximized);

    SetCursorPos(inside.x, inside.y);
    layout.ToggleMaximize();
    // While maximised, the active pane fills m_rcLayout and every other pane gets an empty rect.
    EXPECT_TRUE(layout.m_bMaximized);
    EXPECT_EQ(PaneRect(panes[3], &host), layout.m_rcLayout);
    EXPECT_TRUE(PaneRect(panes[0], &host).IsRectEmpty());
    layout.ToggleMaximize();
    // The second toggle restores the grid, and pane 1 is back in its quarter.
    EXPECT_EQ(PaneRect(panes[0], &host), CRect(0, 0, 500, 300));
}

TEST_F(SpliterLayoutTest, SplitterDragStopsAtFiveAndNinetyFivePercent)
{
    layout.ResetSingle();
    // Mode 1 splits side by side, so the bar moves horizontally.
    layout.SplitPane(1, layout.m_pRoot->m_pPane);
    auto* root = static_cast<CSplitWndContainer*>(layout.m_pRoot);
    const CPoint bar = root->m_rcSplitter.CenterPoint();
    root->OnButtonDown(bar.x, bar.y, &host);
    EXPECT_TRUE(root->m_bDragging);
    // A drag far past the left edge clamps the ratio at 5 percent instead of going negative.
    root->OnMouseMove(-50, bar.y, &host);
    EXPECT_DOUBLE_EQ(root->m_dRatio, 0.05);
    EXPECT_EQ(root->m_pFirst->m_rect.Width(), 50);   // (1004 - 4) x 0.05
    // The drag past the right edge clamps the ratio at 95 percent.
    root->OnMouseMove(5000, bar.y, &host);
    EXPECT_DOUBLE_EQ(root->m_dRatio, 0.95);
    root->OnButtonUp(5000, bar.y, &host);
    EXPECT_FALSE(root->m_bDragging);
}

TEST_F(SpliterLayoutTest, ArchiveRoundTripIsByteExact)
{
    layout.ResetSingle();
    layout.SetGrid(2, 2);
    std::vector<CWnd*> panes;
    layout.m_pRoot->CollectPanes(panes, false);
    // Splitting the last pane of the 2 by 2 grid makes the tree uneven, so the record has to hold
    // nested splits.
    layout.SplitPane(1, panes[3]);
    const std::string stored = Store(layout);
    // version, has-root, kind 2, then the root split: 1, mode 0, ratio 0.5, kinds 2 and 2.
    EXPECT_EQ(stored.substr(0, 9), std::string("\x01\x00\x00\x00\x01\x02\x00\x00\x00", 9));
    EXPECT_EQ(stored.substr(9, 8), std::string("\x01\x00\x00\x00\x00\x00\x00\x00", 8));

    CSpliterLayout copy;
    copy.m_pOwner = &owner;
    copy.m_pHost = &host;
    copy.m_rcLayout = layout.m_rcLayout;
    Load(copy, stored);
    // A loaded layout has no active pane until its owner sets one.
    EXPECT_EQ(copy.m_pActive, nullptr) << "the owner activates after a load";
    EXPECT_EQ(Ids(copy), Ids(layout));
    // Storing the loaded copy must give back exactly the same bytes.
    EXPECT_EQ(Store(copy), stored);
    // The copy is cleared here because TearDown clears only layout, and its panes would otherwise
    // break the live-pane count.
    copy.Clear();
}

TEST_F(SpliterLayoutTest, DamagedRecordsLeaveAnEmptyLayout)
{
    layout.ResetSingle();
    layout.SplitPane(0, layout.m_pRoot->m_pPane);
    std::string stored = Store(layout);
    std::string unknownKind = stored;
    // Index 5 holds the root's kind, after the 4-byte version and the 1-byte has-root flag, and 7
    // is not a kind the loader accepts.
    unknownKind[5] = 7;
    Load(layout, unknownKind);
    EXPECT_EQ(layout.m_pRoot, nullptr);
    // Cutting 3 bytes from the end leaves the last record incomplete.
    Load(layout, stored.substr(0, stored.size() - 3));
    EXPECT_EQ(layout.m_pRoot, nullptr) << "a truncated record";
}

// Layout records written by hand: a split node's and a leaf's bytes.
void PutInt(std::string& out, int v)
{
    // Writes the int's 4 bytes in host order, which is what CArchive's int read expects on the
    // same machine.
    out.append(reinterpret_cast<const char*>(&v), 4);
}

// Each node starts with the int 1. A split then has mode 0, an 8-byte ratio, and the kinds of its
// two children, where 2 is a split and 1 is a leaf.
void PutSplit(std::string& out, double ratio, int firstKind, int secondKind)
{
    PutInt(out, 1);
    PutInt(out, 0);
    out.append(reinterpret_cast<const char*>(&ratio), 8);
    PutInt(out, firstKind);
    PutInt(out, secondKind);
}

// The pane id is the int that FakePane::Serialize reads back into m_id.
void PutLeaf(std::string& out, int paneId)
{
    PutInt(out, 1);
    PutInt(out, paneId);
}

// A balanced tree of the depth: splits down to leaves.
void PutBalanced(std::string& out, int depth, int& nextId)
{
    // Depth 0 is a single leaf, and ids are handed out in writing order.
    if (depth == 0) {
        PutLeaf(out, nextId++);
        return;
    }
    // Children are splits unless they are the last level, where they are leaves.
    const int kind = depth > 1 ? 2 : 1;
    // Writing is preorder: the split first, then all of its first child, then all of its second
    // child. A depth d tree therefore holds 2^d leaves.
    PutSplit(out, 0.5, kind, kind);
    PutBalanced(out, depth - 1, nextId);
    PutBalanced(out, depth - 1, nextId);
}

std::string RecordHead(int rootKind)
{
    std::string out;
    PutInt(out, 1);
    // The version int is followed by a one-byte has-root flag and then the root's kind.
    out.push_back('\x01');
    PutInt(out, rootKind);
    return out;
}

TEST_F(SpliterLayoutTest, ALeafWithoutAPaneIsLeftOutSoTheRecordReadsBackInStep)
{
    layout.ResetSingle();
    layout.SetGrid(1, 3);
    std::vector<CWnd*> panes;
    layout.m_pRoot->CollectPanes(panes, false);
    // The middle leaf loses its pane. Storing must then skip that leaf so the reader does not fall
    // out of step.
    layout.m_pRoot->FindContainer(panes[1])->SetPane(nullptr);
    const std::string path = dir.path() + "/step.bin";
    {
        CFile file;
        ASSERT_TRUE(file.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite));
        CArchive ar(&file, CArchive::store);
        layout.Serialize(ar);
        // An int written after the layout, to check that the reader stops exactly where the layout
        // ends.
        ar << 0x5A5A;  // the record that follows in a workspace
    }
    CSpliterLayout copy;
    copy.m_pOwner = &owner;
    copy.m_pHost = &host;
    copy.m_rcLayout = layout.m_rcLayout;
    CFile file;
    ASSERT_TRUE(file.Open(path.c_str(), CFile::modeRead));
    CArchive ar(&file, CArchive::load);
    copy.Serialize(ar);
    int marker = 0;
    ar >> marker;
    EXPECT_FALSE(ar.IsFailed());
    EXPECT_EQ(marker, 0x5A5A) << "what follows the layout is read where it was written";
    // Only the first and third panes come back, in their order.
    EXPECT_EQ(Ids(copy), (std::vector<int>{IdOf(panes[0]), IdOf(panes[2])}));
    copy.Clear();
}

TEST_F(SpliterLayoutTest, StoredRatiosDepthsAndPaneCountsAreBounded)
{
    struct Case {
        double ratio;
        double read;
    };
    // Out-of-range ratios are clamped to 0.95 and 0.05, NaN reads as 0.5, and an ordinary 0.3
    // stays unchanged.
    for (const Case& c : {Case{7.0, 0.95}, Case{-3.0, 0.05}, Case{std::nan(""), 0.5}, Case{0.3, 0.3}}) {
        std::string bytes = RecordHead(2);
        PutSplit(bytes, c.ratio, 1, 1);
        PutLeaf(bytes, 1);
        PutLeaf(bytes, 2);
        Load(layout, bytes);
        ASSERT_NE(layout.m_pRoot, nullptr) << c.ratio;
        EXPECT_DOUBLE_EQ(static_cast<CSplitWndContainer*>(layout.m_pRoot)->m_dRatio, c.read) << c.ratio;
    }

    // Nested deeper than any layout the program builds: refused as a whole.
    std::string deep = RecordHead(2);
    // Each split's first child is the next split, except the last split, whose children are both
    // leaves. This forms a chain 40 deep.
    for (int i = 0; i < 40; ++i)
        PutSplit(deep, 0.5, i < 39 ? 2 : 1, 1);
    // The chain needs one leaf more than it has splits. The leaves close the innermost split first
    // and then each enclosing split's second child.
    for (int i = 0; i < 41; ++i)
        PutLeaf(deep, i + 1);
    Load(layout, deep);
    EXPECT_EQ(layout.m_pRoot, nullptr);

    // 128 panes in a shallow tree: more panes than a workspace holds.
    std::string wide = RecordHead(2);
    int id = 1;
    // Depth 7 gives 2^7 = 128 leaves.
    PutBalanced(wide, 7, id);
    Load(layout, wide);
    EXPECT_EQ(layout.m_pRoot, nullptr);

    // At the bounds themselves a layout loads back whole: 64 panes, and 32
    // splits nested one in another; one more pane or split is refused.
    struct Bound {
        int splits;      // the chain's depth, or 0 for a balanced tree
        int balanced;    // a balanced tree's depth
        int extraPanes;  // panes split off the balanced tree's last leaf
        std::size_t panes;
    };
    // The cases are: 64 panes accepted, 65 refused, a chain of 32 splits with 33 panes accepted,
    // and a chain of 33 refused (expected count 0).
    for (const Bound& b : {Bound{0, 6, 0, 64}, Bound{0, 6, 1, 0}, Bound{32, 0, 0, 33}, Bound{33, 0, 0, 0}}) {
        SCOPED_TRACE(testing::Message() << b.splits << " splits, depth " << b.balanced << " +" << b.extraPanes);
        std::string bytes = RecordHead(2);
        int next = 1;
        // The chain is written the same way as the deep case above, at the bound's depth.
        if (b.splits > 0) {
            for (int i = 0; i < b.splits; ++i)
                PutSplit(bytes, 0.5, i + 1 < b.splits ? 2 : 1, 1);
            for (int i = 0; i <= b.splits; ++i)
                PutLeaf(bytes, next++);
        } else if (b.extraPanes == 0) {
            PutBalanced(bytes, b.balanced, next);
        } else {
            // The root's first half is a balanced tree one level lower; the
            // second half too, but with its last leaf split once more.
            PutSplit(bytes, 0.5, 2, 2);
            // With depth 6, each half holds 32 leaves. The second half loses one leaf and gains
            // two, giving 64 - 1 + 2 = 65 panes.
            PutBalanced(bytes, b.balanced - 1, next);
            std::string half;
            PutBalanced(half, b.balanced - 1, next);
            // The last leaf (8 bytes) goes; the split above it, whose second
            // kind stands just before its first leaf, now holds a split there.
            half.resize(half.size() - 8);
            half[half.size() - 12] = 2;
            PutSplit(half, 0.5, 1, 1);
            PutLeaf(half, next++);
            PutLeaf(half, next++);
            bytes += half;
        }
        Load(layout, bytes);
        const std::vector<int> ids = Ids(layout);
        EXPECT_EQ(ids.size(), b.panes);
        // The ids are compared only when the count matches, so a refused or partial load reports a
        // single failure.
        for (std::size_t i = 0; i < ids.size() && ids.size() == b.panes; ++i)
            EXPECT_EQ(ids[i], static_cast<int>(i) + 1) << "every pane in its place";
    }

    int small = 1;
    std::string fine = RecordHead(2);
    // Depth 3 gives 8 panes, well inside both bounds.
    PutBalanced(fine, 3, small);
    Load(layout, fine);
    EXPECT_EQ(Ids(layout).size(), 8u) << "an ordinary tree still loads";
}

}  // namespace
