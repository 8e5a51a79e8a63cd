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

// A contract's name or code too wide for rect, shortened so that what tells
// the months apart stays: the product part loses its last characters to an
// ellipsis, the month digits at its end are kept whole ("精对苯…2509"). A
// text without a month ends in an ellipsis; where not even the month fits
// beside the ellipsis, the month alone is drawn as a number.
CString ShortenedName(CDC* dc, const CString& text, int width);
// Draws ShortenedName of text in rect with the DrawText format (one line).
void DrawShortenedName(CDC* dc, const CString& text, CRect rect, UINT format);
