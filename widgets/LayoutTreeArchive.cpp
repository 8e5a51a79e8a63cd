/*
 * Reads a layout tree recursively. ReadLayoutTree reads the header and the root's kind; then a
 * TreeReader turns each kind tag into a leaf or a split, keeping a nesting depth and a running
 * pane count. Leaves are numbered in reading order and passed straight to the caller's reader,
 * since their records sit inline between tree fields. Any failure marks the archive failed and
 * unwinds as null.
 */
#include "widgets/LayoutTreeArchive.h"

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
    // The 65th leaf, one past kMaxLayoutPanes, fails the read; otherwise panes are numbered 0, 1,
    // 2 in the order they are met.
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
        // A pane reader that failed the archive makes the leaf null.
        return m_ar.IsFailed() ? nullptr : std::move(leaf);
    }

    std::unique_ptr<LayoutNodeRecord> Split()
    {
        auto split = std::make_unique<LayoutNodeRecord>();
        split->Kind = kSplitNode;
        int version = 0, firstKind = 0, secondKind = 0;
        m_ar >> version >> split->Mode >> split->Ratio >> firstKind >> secondKind;
        // Nesting is checked on entry. The root split runs at depth 0, so a split met at depth 32
        // fails.
        if (m_ar.IsFailed() || m_depth >= kMaxLayoutDepth) {
            m_ar.MarkFailed();
            return nullptr;
        }
        // Any mode other than 1 becomes 0. A NaN or infinite ratio becomes 0.5, and any other
        // ratio is clamped into 0.05..0.95, so 1.2 becomes 0.95.
        split->Mode = split->Mode == 1 ? 1 : 0;
        split->Ratio =
            std::isfinite(split->Ratio) ? std::clamp(split->Ratio, kMinSplitRatio, kMaxSplitRatio) : 0.5;
        ++m_depth;
        split->First = Node(firstKind);
        // The second child is read only if the first succeeded, and a null second child makes the
        // whole split null.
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
    // A record with no tree returns null and leaves the archive as it is; only a tree that fails
    // to read marks the archive failed.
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
