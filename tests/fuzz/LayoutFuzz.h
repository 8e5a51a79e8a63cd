// Helpers of the layout-file fuzz targets: the input as a loading archive,
// stand-in readers for the records that belong to windows, and the checks
// that every tree read keeps within the bounds of a layout.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/base/CArchive.h"
#include "platform/base/CFile.h"
#include "shell/LayoutArchive.h"
#include "tests/fuzz/FuzzInput.h"

namespace layoutfuzz {

// The input written to a file and opened for loading.
class InputArchive {
public:
    InputArchive(const std::uint8_t* data, std::size_t size, const char* name)
    {
        const std::string path = fuzzinput::ProgramDir() + "/user/" + name;
        fuzzinput::WriteFile(path, data, size);
        if (!m_file.Open(path.c_str(), CFile::modeRead))
            __builtin_trap();
        m_ar = std::make_unique<CArchive>(&m_file, CArchive::load);
    }
    CArchive& Get() { return *m_ar; }

private:
    CFile m_file;
    std::unique_ptr<CArchive> m_ar;
};

// A pane's own record stands in as its version and contract key.
inline void ReadPane(CArchive& ar, int)
{
    int version = 0;
    CString key;
    ar >> version >> key;
}

// A tree keeps within the bounds, has both children at every split and
// numbers its leaves 0, 1, 2... in reading order.
inline void CheckTree(const LayoutNodeRecord& node, int depth, int& leaves)
{
    if (node.Kind == kLeafNode) {
        if (node.Pane != leaves++ || leaves > kMaxLayoutPanes || node.First || node.Second)
            __builtin_trap();
        return;
    }
    if (node.Kind != kSplitNode || depth >= kMaxLayoutDepth || !node.First || !node.Second ||
        (node.Mode != 0 && node.Mode != 1) || !(node.Ratio >= kMinSplitRatio && node.Ratio <= kMaxSplitRatio))
        __builtin_trap();
    CheckTree(*node.First, depth + 1, leaves);
    CheckTree(*node.Second, depth + 1, leaves);
}

// A workspace's record stands in as its pane-layout tree.
inline bool ReadWorkspace(CArchive& ar, int, const CString&)
{
    const std::unique_ptr<LayoutNodeRecord> tree = ReadLayoutTree(ar, ReadPane);
    if (tree && ar.IsFailed())
        __builtin_trap();
    int leaves = 0;
    if (tree)
        CheckTree(*tree, 0, leaves);
    return true;
}

}  // namespace layoutfuzz
