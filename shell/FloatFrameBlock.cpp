/*
 * Writes or reads the floating-frame block of the frame layout file. Storing writes version 1, the
 * virtual-screen size and the frame count, then each frame's own record. Loading passes the parse
 * to ReadFloatFrameBlock, whose reader makes, creates and restores one frame for each record.
 */
#include "shell/FloatFrameBlock.h"

#include "platform/ui/Screen.h"
#include "shell/DlgFloatFrame.h"

#include "shell/LayoutArchive.h"

#include <vector>

void CloseAllFloatFrames()
{
    // A copy of the set is iterated, so the loop does not depend on the set while frames are
    // destroyed and deleted.
    for (CDlgFloatFrame* frame : std::vector<CDlgFloatFrame*>(FloatFrameSet().begin(), FloatFrameSet().end())) {
        if (frame->GetSafeHwnd())
            frame->DestroyWindow();
        delete frame;
    }
}

bool SerializeFloatFrames(CArchive& ar)
{
    if (ar.IsStoring()) {
        // This order must match what ReadFloatFrameBlock reads: version, width, height, count.
        ar << 1 << GetSystemMetrics(SM_CXVIRTUALSCREEN) << GetSystemMetrics(SM_CYVIRTUALSCREEN)
           << static_cast<int>(FloatFrameSet().size());
        for (CDlgFloatFrame* frame : FloatFrameSet())
            frame->Serialize(ar);
        return true;
    }
    const CSize screen(GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN));
    return ReadFloatFrameBlock(ar, screen, [](CArchive& a, const FloatFrameRecord& record, bool screenChanged) {
        auto* frame = new CDlgFloatFrame(nullptr);
        frame->m_bScreenChanged = screenChanged;
        // A frame that cannot be created makes the reader return false, and ReadFloatFrameBlock
        // then fails the archive.
        if (!frame->CreateFrame()) {
            delete frame;
            return false;
        }
        frame->Restore(a, record);
        return true;
    });
}
