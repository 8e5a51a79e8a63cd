// The floating-frame block in any state: never more frames than the bound,
// and a block read as a whole has read every frame it announced.
#include <cstdint>

#include "tests/fuzz/LayoutFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    layoutfuzz::InputArchive input(data, size, "frames.lyt");
    CArchive& ar = input.Get();
    int frames = 0;
    const bool read = ReadFloatFrameBlock(ar, CSize(1920, 1080), [&frames](CArchive& a, const FloatFrameRecord&, bool) {
        ++frames;
        const PageRecord page = ReadPageRecord(a, layoutfuzz::ReadWorkspace);
        if (page.Workspaces > kMaxStoredWorkspaces)
            __builtin_trap();
        return true;
    });
    if (frames > kMaxStoredFrames || read == ar.IsFailed())
        __builtin_trap();
    return 0;
}
