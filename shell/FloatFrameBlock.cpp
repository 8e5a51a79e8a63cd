#include "shell/FloatFrameBlock.h"

#include "platform/ui/Screen.h"
#include "shell/DlgFloatFrame.h"

#include <vector>

namespace {
constexpr int kMaxStoredFrames = 32;
}  // namespace

void CloseAllFloatFrames()
{
    for (CDlgFloatFrame* frame : std::vector<CDlgFloatFrame*>(FloatFrameSet().begin(), FloatFrameSet().end())) {
        if (frame->GetSafeHwnd())
            frame->DestroyWindow();
        delete frame;
    }
}

bool SerializeFloatFrames(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << 1 << GetSystemMetrics(SM_CXVIRTUALSCREEN) << GetSystemMetrics(SM_CYVIRTUALSCREEN)
           << static_cast<int>(FloatFrameSet().size());
        for (CDlgFloatFrame* frame : FloatFrameSet())
            frame->Serialize(ar);
        return true;
    }
    int version = 0, width = 0, height = 0, count = 0;
    ar >> version >> width >> height >> count;
    // Frames are windows: a count beyond any desktop's use is no record.
    if (ar.IsFailed() || count < 0 || count > kMaxStoredFrames) {
        ar.MarkFailed();
        return false;
    }
    const bool screenChanged =
        width != GetSystemMetrics(SM_CXVIRTUALSCREEN) || height != GetSystemMetrics(SM_CYVIRTUALSCREEN);
    for (int i = 0; i < count; ++i) {
        auto* frame = new CDlgFloatFrame(nullptr);
        frame->m_bScreenChanged = screenChanged;
        if (!frame->CreateFrame()) {
            delete frame;
            return false;
        }
    }
    // Every frame of the set reads one record, in set order.
    const std::vector<CDlgFloatFrame*> frames(FloatFrameSet().begin(), FloatFrameSet().end());
    for (CDlgFloatFrame* frame : frames) {
        if (ar.IsFailed())
            break;
        frame->Serialize(ar);
    }
    return !ar.IsFailed();
}
