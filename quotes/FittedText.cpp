#include "quotes/FittedText.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The smallest font height a number is shrunk to; below it digits are no
// longer read.
constexpr int kSmallestHeight = 6;

}  // namespace

void DrawFittedNumber(CDC* dc, const CString& text, CRect rect, UINT format, int spareLeft)
{
    format |= DT_SINGLELINE;
    int width = dc->GetTextExtent(text).cx;
    if (width > rect.Width() && spareLeft > 0)
        rect.left -= std::min(spareLeft, width - rect.Width());
    CFont* current = dc->GetCurrentFont();
    LOGFONT log{};
    if (width <= rect.Width() || !current || !current->GetLogFont(&log) || log.lfHeight == 0) {
        dc->DrawText(text, &rect, format);
        return;
    }
    // Smaller heights until the text fits: the first guess scales the
    // height by the room, rounding of glyph widths may need a step more.
    const int sign = log.lfHeight < 0 ? -1 : 1;
    int height = std::abs(static_cast<int>(log.lfHeight)) * rect.Width() / width;
    CFont smaller;
    for (height = std::max(height, kSmallestHeight); height >= kSmallestHeight; --height) {
        smaller.DeleteObject();
        log.lfHeight = sign * height;
        log.lfWidth = 0;
        smaller.CreateFontIndirect(&log);
        CFont* old = dc->SelectObject(&smaller);
        width = dc->GetTextExtent(text).cx;
        dc->SelectObject(old);
        if (width <= rect.Width())
            break;
    }
    CFont* old = dc->SelectObject(&smaller);
    dc->DrawText(text, &rect, format);
    dc->SelectObject(old);
}
