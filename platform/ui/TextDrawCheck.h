// A check on every line of text the window layer draws into a rectangle:
// device contexts (DrawText), tab captions and the cells and column headers
// of list views and list boxes (ItemViewTextCheck.h) report the text, the
// line as drawn (after an ellipsis), its measured width and the rectangle it
// had to fit in. Off unless a test installs an observer; then every window that
// draws text is covered without code of its own.
#pragma once

#include <functional>

#include "platform/base/CString.h"
#include "platform/ui/UiApi.h"

struct TextDrawRecord {
    CString Text;      // the text as given (one line of it)
    CString Drawn;     // the line as drawn: ends in an ellipsis when shortened
    int Width = 0;     // measured width of the drawn line in its font, pixels
    RECT Rect = {};    // the rectangle it was drawn in (logical coordinates)
    UINT Format = 0;   // DrawText flags (0 for a tab caption or a list cell)
    COLORREF Colour = 0;  // the text colour
    bool Elided = false;

    int RectWidth() const { return Rect.right - Rect.left; }
    // The drawn line reaches beyond its rectangle: part of it is cut off
    // (or, with DT_NOCLIP, drawn over its neighbours).
    bool Overflows() const { return Width > RectWidth(); }
};

using TextDrawObserver = std::function<void(const TextDrawRecord&)>;

// Installs the observer (an empty one switches the check off). User-interface
// thread only.
WQUI_API void SetTextDrawObserver(TextDrawObserver observer);
// Whether an observer is installed.
WQUI_API bool TextDrawCheckOn();
// Hands a record to the observer, when there is one.
WQUI_API void ReportTextDraw(const TextDrawRecord& record);
