#include "shell/FloatFrameBlock.h"

#include "platform/ui/Screen.h"

bool SerializeFloatFrames(CArchive& ar)
{
    if (ar.IsStoring()) {
        // No floating frame exists in this program yet: an empty set.
        ar << 1 << GetSystemMetrics(SM_CXVIRTUALSCREEN) << GetSystemMetrics(SM_CYVIRTUALSCREEN) << 0;
        return true;
    }
    int version = 0, width = 0, height = 0, count = 0;
    ar >> version >> width >> height >> count;
    return !ar.IsFailed() && count == 0;
}
