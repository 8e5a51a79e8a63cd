// The frame layout file in any state, read as the main frame reads it: the
// floating-frame block, the head, the main view's page and its indicator
// list; nothing read goes beyond the bounds.
#include <cstdint>

#include "tests/fuzz/LayoutFuzz.h"

namespace {

void ReadPage(CArchive& ar)
{
    const PageRecord page = ReadPageRecord(ar, layoutfuzz::ReadWorkspace);
    if (page.Workspaces > kMaxStoredWorkspaces || page.Workspaces < 0)
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    layoutfuzz::InputArchive input(data, size, "frame.lyt");
    CArchive& ar = input.Get();
    const bool frames = ReadFloatFrameBlock(ar, CSize(1920, 1080), [](CArchive& a, const FloatFrameRecord&, bool) {
        ReadPage(a);
        return true;
    });
    int version = 0;
    CString key;
    if (!frames || !ReadFrameLayoutHead(ar, version, key) || version < 15)
        return 0;
    int viewVersion = 0;
    ar >> viewVersion;
    ReadPage(ar);
    if (viewVersion >= 3 && !ar.IsFailed() && ReadIndicatorList(ar).size() > size / 5)
        __builtin_trap();   // an entry takes at least five bytes
    return 0;
}
