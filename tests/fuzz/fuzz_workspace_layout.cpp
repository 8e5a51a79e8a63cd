// A workspace's pane-layout tree in any state: what is read keeps within the
// bounds of a layout, and written again it reads back as the same tree.
#include <cstdint>
#include <string>

#include "tests/fuzz/LayoutFuzz.h"

namespace {

// Writes one node in the order the read-back below expects: a leading int, then for a leaf another
// int and a fixed pane text, and for a split its mode, ratio and both children's kinds before
// recursing into the first and then the second child.
void StoreNode(CArchive& ar, const LayoutNodeRecord& node)
{
    ar << 1;
    if (node.Kind == kLeafNode) {
        ar << 1 << CString("SHFE cu 2501");
        return;
    }
    ar << node.Mode << node.Ratio << node.First->Kind << node.Second->Kind;
    StoreNode(ar, *node.First);
    StoreNode(ar, *node.Second);
}

// Compares kind, pane, mode and ratio node by node; only split nodes recurse, so a leaf's First
// and Second are never dereferenced.
bool SameTree(const LayoutNodeRecord& a, const LayoutNodeRecord& b)
{
    if (a.Kind != b.Kind || a.Pane != b.Pane || a.Mode != b.Mode || a.Ratio != b.Ratio)
        return false;
    return a.Kind == kLeafNode || (SameTree(*a.First, *b.First) && SameTree(*a.Second, *b.Second));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::unique_ptr<LayoutNodeRecord> tree;
    {
        // The input archive lives in its own scope, which ends before the tree is written out
        // again; a tree returned while the archive reports failure traps.
        layoutfuzz::InputArchive input(data, size, "workspace.lyt");
        tree = ReadLayoutTree(input.Get(), layoutfuzz::ReadPane);
        if (tree && input.Get().IsFailed())
            __builtin_trap();
    }
    if (!tree)
        return 0;
    int leaves = 0;
    // CheckTree walks the tree from depth 0 and counts its leaves into leaves.
    layoutfuzz::CheckTree(*tree, 0, leaves);

    const std::string path = fuzzinput::ProgramDir() + "/user/again.lyt";
    {
        CFile file;
        if (!file.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite))
            __builtin_trap();
        CArchive ar(&file, CArchive::store);
        // The file header is an int, a byte and the root's kind, written ahead of the root's node
        // records.
        ar << 1 << static_cast<BYTE>(1) << tree->Kind;
        StoreNode(ar, *tree);
    }
    CFile file;
    if (!file.Open(path.c_str(), CFile::modeRead))
        __builtin_trap();
    CArchive ar(&file, CArchive::load);
    // Reading back with the same pane reader must give a tree that SameTree finds equal to the
    // first one.
    const std::unique_ptr<LayoutNodeRecord> again = ReadLayoutTree(ar, layoutfuzz::ReadPane);
    if (!again || !SameTree(*tree, *again))
        __builtin_trap();
    return 0;
}
