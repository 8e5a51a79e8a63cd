// The quote windows' drawing-tool palette as the bill replay window uses it.
#pragma once

class CWnd;

// Opens the palette for the target window, 20 pixels right of and 60 below
// its top-left corner with the palette's own size, or closes it when open.
void ToggleReplayPalette(CWnd* target);
// Closes the palette when it works for the target, a window that is going away.
void ReleaseReplayPalette(CWnd* target);
