// Text of the quote windows drawn into a cell without losing a character
// of a number: a number wider than its cell takes the cell's spare inset
// and, when that is not enough, a smaller size of its font. Names end in an
// ellipsis instead (DT_END_ELLIPSIS).
#pragma once

#include "platform/base/CString.h"
#include "platform/ui/Dc.h"

// Draws text (one line) in rect with the DrawText format; when it is wider
// than rect, rect first grows to the left by up to spareLeft pixels, then
// the text is drawn in the context's font made just small enough.
void DrawFittedNumber(CDC* dc, const CString& text, CRect rect, UINT format, int spareLeft = 0);
