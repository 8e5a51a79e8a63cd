/*
 * Splits a trimmed text at one separator character into a CStringArray, which is grown by half
 * whenever it fills and cut down to the piece count at the end.
 */
#include "common/StringSplit.h"

namespace {

constexpr int kInitialPieces = 30;
constexpr int kInitialPiecesLongText = 1000;
constexpr int kLongText = 100000;

void Store(CStringArray& pieces, int& count, const CString& piece)
{
    if (count >= pieces.GetSize())
        pieces.SetSize(pieces.GetSize() * 3 / 2);
    pieces[count++] = piece;
}

}  // namespace

void SplitString(CString text, CStringArray& pieces, char separator, bool keepEmpty)
{
    text.Trim();
    if (text.IsEmpty())
        return;

    pieces.SetSize(text.GetLength() > kLongText ? kInitialPiecesLongText : kInitialPieces);
    int count = 0;
    int begin = 0;
    const int length = text.GetLength();
    for (int i = 0; i <= length; ++i) {
        if (i < length && text[i] != separator)
            continue;
        // The extra pass at i == length closes the last piece, so "a,,b" gives a and b, or a, an
        // empty piece and b with keepEmpty.
        if (i > begin || keepEmpty)
            Store(pieces, count, text.Mid(begin, i - begin));
        begin = i + 1;
    }
    pieces.SetSize(count);
}
