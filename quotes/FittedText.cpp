#include "quotes/FittedText.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// The smallest font height a number is shrunk to; below it digits are no
// longer read.
constexpr int kSmallestHeight = 6;

constexpr const char* kEllipsis = "…";

// The byte lengths of the characters of a GBK text.
std::vector<int> CharacterEnds(const CString& text)
{
    std::vector<int> ends;
    const int length = text.GetLength();
    for (int i = 0; i < length;) {
        const auto lead = static_cast<unsigned char>(text[i]);
        i += lead >= 0x81 && i + 1 < length ? 2 : 1;
        ends.push_back(i);
    }
    return ends;
}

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

CString ShortenedName(CDC* dc, const CString& text, int width)
{
    if (dc->GetTextExtent(text).cx <= width)
        return text;
    // The month: the digits at the end (a trail byte of GBK is never an
    // ASCII digit).
    int head = text.GetLength();
    while (head > 0 && text[head - 1] >= '0' && text[head - 1] <= '9')
        --head;
    const CString month = text.Mid(head);
    const CString product = text.Left(head);
    std::vector<int> ends = CharacterEnds(product);
    ends.insert(ends.begin(), 0);
    // The longest start of the product that fits with the ellipsis and the month.
    for (auto end = ends.rbegin(); end != ends.rend(); ++end) {
        if (*end == product.GetLength() && !month.IsEmpty())
            continue;
        const CString shortened = product.Left(*end) + kEllipsis + month;
        if (dc->GetTextExtent(shortened).cx <= width)
            return shortened;
    }
    return month.IsEmpty() ? CString(kEllipsis) : month;
}

void DrawShortenedName(CDC* dc, const CString& text, CRect rect, UINT format)
{
    format |= DT_SINGLELINE;
    const CString shown = ShortenedName(dc, text, rect.Width());
    if (shown == text || shown.Find(kEllipsis) >= 0)
        dc->DrawText(shown, &rect, format);
    else
        DrawFittedNumber(dc, shown, rect, format);
}
