/*
 * Opens, closes and releases the single drawing-tool palette for a target window. Toggle closes an
 * open palette whatever it serves, while Release closes it only for the window it serves.
 */
#include "replay/ReplayDrawPalette.h"

#include "quotes/DlgDrawToolbar.h"

void ToggleReplayPalette(CWnd* target)
{
    CDlgDrawToolbar& palette = CDlgDrawToolbar::Instance();
    if (palette.GetSafeHwnd()) {
        palette.SetTarget(nullptr);
        palette.DestroyWindow();
        return;
    }
    if (!target || !palette.Create(IDD_DRAW_TOOLBAR, target->GetTopLevelParent()))
        return;
    CRect own, box;
    target->GetWindowRect(&own);
    palette.GetWindowRect(&box);
    // A target at (100, 200) puts the palette at (120, 260).
    palette.MoveWindow(own.left + 20, own.top + 60, box.Width(), box.Height());
    palette.SetTarget(target);
    palette.ShowWindow(SW_SHOW);
}

void ReleaseReplayPalette(CWnd* target)
{
    CDlgDrawToolbar& palette = CDlgDrawToolbar::Instance();
    if (palette.Target() != target)
        return;
    palette.SetTarget(nullptr);
    if (palette.GetSafeHwnd())
        palette.DestroyWindow();
}
