#include "shell/LayoutArchive.h"

#include <algorithm>
#include <cmath>

namespace {

// Walks a stored tree, counting what it has met against the bounds.
class TreeReader {
public:
    TreeReader(CArchive& ar, const PaneRecordReader& readPane) : m_ar(ar), m_readPane(readPane) {}

    std::unique_ptr<LayoutNodeRecord> Node(int kind)
    {
        if (kind == kLeafNode)
            return Leaf();
        if (kind == kSplitNode)
            return Split();
        m_ar.MarkFailed();
        return nullptr;
    }

private:
    std::unique_ptr<LayoutNodeRecord> Leaf()
    {
        int version = 0;
        m_ar >> version;
        if (m_ar.IsFailed() || ++m_panes > kMaxLayoutPanes) {
            m_ar.MarkFailed();
            return nullptr;
        }
        auto leaf = std::make_unique<LayoutNodeRecord>();
        leaf->Pane = m_panes - 1;
        if (m_readPane)
            m_readPane(m_ar, leaf->Pane);
        return m_ar.IsFailed() ? nullptr : std::move(leaf);
    }

    std::unique_ptr<LayoutNodeRecord> Split()
    {
        auto split = std::make_unique<LayoutNodeRecord>();
        split->Kind = kSplitNode;
        int version = 0, firstKind = 0, secondKind = 0;
        m_ar >> version >> split->Mode >> split->Ratio >> firstKind >> secondKind;
        if (m_ar.IsFailed() || m_depth >= kMaxLayoutDepth) {
            m_ar.MarkFailed();
            return nullptr;
        }
        split->Mode = split->Mode == 1 ? 1 : 0;
        split->Ratio =
            std::isfinite(split->Ratio) ? std::clamp(split->Ratio, kMinSplitRatio, kMaxSplitRatio) : 0.5;
        ++m_depth;
        split->First = Node(firstKind);
        if (split->First)
            split->Second = Node(secondKind);
        --m_depth;
        return split->Second ? std::move(split) : nullptr;
    }

    CArchive& m_ar;
    const PaneRecordReader& m_readPane;
    int m_depth = 0;
    int m_panes = 0;
};

}  // namespace

std::unique_ptr<LayoutNodeRecord> ReadLayoutTree(CArchive& ar, const PaneRecordReader& readPane)
{
    int version = 0;
    BYTE hasRoot = 0;
    ar >> version >> hasRoot;
    if (!hasRoot || ar.IsFailed())
        return nullptr;
    int kind = 0;
    ar >> kind;
    if (ar.IsFailed())
        return nullptr;
    std::unique_ptr<LayoutNodeRecord> root = TreeReader(ar, readPane).Node(kind);
    if (!root)
        ar.MarkFailed();
    return root;
}

PageRecord ReadPageRecord(CArchive& ar, const WorkspaceRecordReader& readWorkspace)
{
    PageRecord page;
    ar >> page.Version;
    if (page.Version < 5 || ar.IsFailed())
        return page;
    int count = 0;
    ar >> count;
    if (ar.IsFailed() || count < 0 || count > kMaxStoredWorkspaces) {
        ar.MarkFailed();
        return page;
    }
    for (int i = 0; i < count && !ar.IsFailed(); ++i) {
        CString name;
        ar >> name;
        if (ar.IsFailed())
            break;
        if (!readWorkspace || !readWorkspace(ar, i, name)) {
            ar.MarkFailed();   // a record nobody can read: the rest is lost
            return page;
        }
        ++page.Workspaces;
    }
    if (page.Version == 5 && page.Workspaces > 0)
        page.Current = 0;
    else if (page.Version >= 6)
        ar >> page.Current;
    return page;
}

FloatFrameRecord ReadFloatFrameRecord(CArchive& ar)
{
    int version = 0, left = 0, top = 0, right = 0, bottom = 0;
    BYTE maximised = 0;
    ar >> version >> left >> top >> right >> bottom >> maximised;
    FloatFrameRecord frame;
    frame.Rect = CRect(left, top, right, bottom);
    frame.Maximised = maximised == 1;
    return frame;
}

bool ReadFloatFrameBlock(CArchive& ar, CSize screen, const FloatFrameReader& readFrame)
{
    int version = 0, width = 0, height = 0, count = 0;
    ar >> version >> width >> height >> count;
    if (ar.IsFailed() || count < 0 || count > kMaxStoredFrames) {
        ar.MarkFailed();
        return false;
    }
    const bool screenChanged = width != screen.cx || height != screen.cy;
    for (int i = 0; i < count && !ar.IsFailed(); ++i) {
        const FloatFrameRecord frame = ReadFloatFrameRecord(ar);
        if (ar.IsFailed())
            break;
        if (!readFrame || !readFrame(ar, frame, screenChanged)) {
            ar.MarkFailed();
            return false;
        }
    }
    return !ar.IsFailed();
}

bool ReadFrameLayoutHead(CArchive& ar, int& version, CString& key)
{
    version = 0;
    key.Empty();
    ar >> version;
    if (version >= 16 && !ar.IsFailed())
        ar >> key;
    return !ar.IsFailed();
}

std::vector<std::pair<int, CString>> ReadIndicatorList(CArchive& ar)
{
    std::vector<std::pair<int, CString>> list;
    int count = 0;
    ar >> count;
    for (int i = 0; i < count && !ar.IsFailed(); ++i) {
        std::pair<int, CString> entry;
        ar >> entry.first >> entry.second;
        if (!ar.IsFailed())
            list.push_back(entry);
    }
    return list;
}
