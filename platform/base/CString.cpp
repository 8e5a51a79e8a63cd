/*
 * Implements CString over a std::string of GBK bytes. The helpers in the anonymous namespace do
 * the character stepping: CharLength gives 1 or 2 bytes for the character at an index, and
 * LeadingRun, TrailingRunStart, SetContains and FoldAscii all walk forward from byte 0 with it, so
 * searches, trims and replacements see whole characters. Public indexes and counts stay byte
 * indexes, and positional methods clamp them with Clamp instead of failing. Format and
 * AppendFormat go through VFormat, which builds the result in a separate string before it is
 * stored.
 */
#include "platform/base/CString.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// A GBK lead byte starts a two-byte character; its trail byte may fall in the
// ASCII range, so byte-wise scanning must step over whole characters.
bool IsLeadByte(unsigned char c)
{
    return c >= 0x81 && c <= 0xFE;
}

// A lead byte in the last position has no trail byte, so it counts as one character and each step
// stays inside size. Example: "\xB0" alone gives 1, while "\xB0\x41" at index 0 gives 2.
std::size_t CharLength(const char* s, std::size_t i, std::size_t size)
{
    return (IsLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < size) ? 2 : 1;
}

// Whether the character s[0..len) is one of the characters of set.
bool SetContains(const char* set, const char* ch, std::size_t len)
{
    // A null set matches nothing, so SpanExcluding(nullptr) returns the whole string and
    // TrimLeft(nullptr) removes nothing.
    if (!set)
        return false;
    std::size_t size = std::strlen(set);
    // The set is walked in characters too, so a two-byte entry only matches a two-byte character
    // with the same bytes, never a single byte equal to its trail.
    for (std::size_t i = 0; i < size;) {
        std::size_t n = CharLength(set, i, size);
        if (n == len && std::memcmp(set + i, ch, len) == 0)
            return true;
        i += n;
    }
    return false;
}

bool IsWhite(const char* ch, std::size_t len)
{
    // strchr also finds the terminator, so the NUL check keeps a NUL byte inside the text from
    // counting as white space.
    return len == 1 && std::strchr(" \t\r\n\v\f", *ch) && *ch != '\0';
}

// Returns the byte length of the leading run where inRun holds; it always ends on a character
// boundary and is 0 for an empty string.
template <class Pred>
std::size_t LeadingRun(const std::string& s, Pred inRun)
{
    std::size_t i = 0;
    while (i < s.size()) {
        std::size_t n = CharLength(s.data(), i, s.size());
        if (!inRun(s.data() + i, n))
            break;
        i += n;
    }
    return i;
}

// Start of the run of characters at the end of s for which inRun holds.
template <class Pred>
std::size_t TrailingRunStart(const std::string& s, Pred inRun)
{
    // The candidate start goes back to size whenever a character outside the run follows, so only
    // a run that reaches the end survives. Example: " a b " with white space gives 4, and "ab"
    // gives 2, the size, so nothing is trimmed.
    std::size_t start = s.size();
    for (std::size_t i = 0; i < s.size();) {
        std::size_t n = CharLength(s.data(), i, s.size());
        if (!inRun(s.data() + i, n))
            start = s.size();
        else if (start == s.size())
            start = i;
        i += n;
    }
    return start;
}

// Only single-byte characters are folded, so a trail byte that lies in 'A'..'Z' or 'a'..'z' keeps
// its value.
void FoldAscii(std::string& s, bool upper)
{
    for (std::size_t i = 0; i < s.size();) {
        std::size_t n = CharLength(s.data(), i, s.size());
        char& c = s[i];
        if (n == 1) {
            if (upper && c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
            else if (!upper && c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        }
        i += n;
    }
}

std::string VFormat(const char* format, va_list args)
{
    if (!format)
        return {};
    // The list is copied because the first vsnprintf consumes it, and args is still needed for the
    // second pass.
    va_list copy;
    va_copy(copy, args);
    char small[256];
    // vsnprintf returns the full length without the terminator even when the output was cut; a
    // negative value means a format error and gives an empty string.
    int needed = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (needed < 0)
        return {};
    // Example: a 300-character result does not fit in 256 bytes, so big gets 301 bytes and the
    // second call writes all of it.
    if (static_cast<std::size_t>(needed) < sizeof small)
        return std::string(small, static_cast<std::size_t>(needed));
    std::vector<char> big(static_cast<std::size_t>(needed) + 1);
    std::vsnprintf(big.data(), big.size(), format, args);
    return std::string(big.data(), static_cast<std::size_t>(needed));
}

int Clamp(int v, int lo, int hi)
{
    return std::max(lo, std::min(v, hi));
}

}  // namespace

CString::CString(const char* text) : m_text(text ? text : "") {}

// Length is a byte count and may include NULs; null text or a length <= 0 leaves the string empty.
CString::CString(const char* text, int length)
{
    if (text && length > 0)
        m_text.assign(text, static_cast<std::size_t>(length));
}

// A repeat <= 0 gives an empty string.
CString::CString(char ch, int repeat)
{
    if (repeat > 0)
        m_text.assign(static_cast<std::size_t>(repeat), ch);
}

CString::CString(const std::string& text) : m_text(text) {}

CString::CString(std::string_view text) : m_text(text) {}

CString& CString::operator=(const char* text)
{
    m_text = text ? text : "";
    return *this;
}

CString& CString::operator=(char ch)
{
    m_text.assign(1, ch);
    return *this;
}

CString& CString::operator=(const std::string& text)
{
    m_text = text;
    return *this;
}

char CString::GetAt(int index) const
{
    return (index >= 0 && index < GetLength()) ? m_text[static_cast<std::size_t>(index)] : '\0';
}

void CString::SetAt(int index, char ch)
{
    if (index >= 0 && index < GetLength())
        m_text[static_cast<std::size_t>(index)] = ch;
}

// Pads with NUL bytes up to minLength but never shrinks; std::string keeps a terminator past size,
// so the pointer has room for minLength characters plus one.
char* CString::GetBuffer(int minLength)
{
    if (minLength > GetLength())
        m_text.resize(static_cast<std::size_t>(minLength), '\0');
    return m_text.data();
}

void CString::ReleaseBuffer(int newLength)
{
    // With -1 the length becomes the position of the first NUL, which drops any padding GetBuffer
    // added; a larger newLength is cut to the current size, so this never grows the string.
    std::size_t length = newLength < 0 ? std::strlen(m_text.c_str())
                                       : std::min(static_cast<std::size_t>(newLength), m_text.size());
    m_text.resize(length);
}

char* CString::GetBufferSetLength(int length)
{
    // A negative length gives an empty string.
    m_text.resize(static_cast<std::size_t>(std::max(length, 0)), '\0');
    return m_text.data();
}

void CString::Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    m_text = VFormat(format, args);   // formatted aside: an argument may be this string
    va_end(args);
}

void CString::AppendFormat(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // Formatted into a temporary first, as in Format, since an argument may point into this
    // string.
    m_text += VFormat(format, args);
    va_end(args);
}

void CString::Append(const char* text)
{
    if (text)
        m_text += text;
}

void CString::Append(const char* text, int length)
{
    if (text && length > 0)
        m_text.append(text, static_cast<std::size_t>(length));
}

void CString::AppendChar(char ch)
{
    m_text += ch;
}

void CString::Truncate(int length)
{
    // Only shortens: a negative length, or one at or past the current length, does nothing.
    if (length >= 0 && length < GetLength())
        m_text.resize(static_cast<std::size_t>(length));
}

CString CString::Left(int count) const
{
    // The count is clamped to 0..length, so Left(-1) is empty and Left(100) of "abc" is "abc".
    return CString(m_text.substr(0, static_cast<std::size_t>(Clamp(count, 0, GetLength()))));
}

CString CString::Right(int count) const
{
    int n = Clamp(count, 0, GetLength());
    // Example: "abcde".Right(2) gives n = 2 and takes the substring from byte 3, "de".
    return CString(m_text.substr(static_cast<std::size_t>(GetLength() - n)));
}

CString CString::Mid(int first) const
{
    // Passes the whole length as the count; Mid's second clamp cuts it to the bytes after first.
    return Mid(first, GetLength());
}

CString CString::Mid(int first, int count) const
{
    // first is clamped before count, so count is limited to what follows first. Example:
    // "abcde".Mid(3, 10) gives first 3, count min(10, 2) = 2, "de".
    first = Clamp(first, 0, GetLength());
    count = Clamp(count, 0, GetLength() - first);
    return CString(m_text.substr(static_cast<std::size_t>(first), static_cast<std::size_t>(count)));
}

CString CString::SpanExcluding(const char* charSet) const
{
    // The prefix up to, but not including, the first character that occurs in charSet.
    return Left(static_cast<int>(
        LeadingRun(m_text, [&](const char* ch, std::size_t n) { return !SetContains(charSet, ch, n); })));
}

CString CString::SpanIncluding(const char* charSet) const
{
    return Left(static_cast<int>(
        LeadingRun(m_text, [&](const char* ch, std::size_t n) { return SetContains(charSet, ch, n); })));
}

int CString::Find(char ch, int start) const
{
    if (start < 0)
        return -1;
    // The scan starts at byte 0 even when start is later, because only a walk from the start knows
    // which bytes are trail bytes; matches before start are passed over, and a start past the end
    // finds nothing.
    for (std::size_t i = 0; i < m_text.size();) {
        std::size_t n = CharLength(m_text.data(), i, m_text.size());
        if (n == 1 && m_text[i] == ch && static_cast<int>(i) >= start)
            return static_cast<int>(i);
        i += n;
    }
    return -1;
}

int CString::Find(const char* sub, int start) const
{
    if (!sub || start < 0 || start > GetLength())
        return -1;
    std::size_t subLen = std::strlen(sub);
    // An empty sub matches at start itself, which may equal the length.
    if (subLen == 0)
        return start;
    // Matches are tried only at character boundaries, so a match never begins on a trail byte;
    // boundaries before start are stepped over without comparing.
    for (std::size_t i = 0; i + subLen <= m_text.size();) {
        if (static_cast<int>(i) >= start && std::memcmp(m_text.data() + i, sub, subLen) == 0)
            return static_cast<int>(i);
        i += CharLength(m_text.data(), i, m_text.size());
    }
    return -1;
}

int CString::ReverseFind(char ch) const
{
    // The forward walk keeps overwriting found, so the last single-byte match wins; -1 when there
    // is none.
    int found = -1;
    for (std::size_t i = 0; i < m_text.size();) {
        std::size_t n = CharLength(m_text.data(), i, m_text.size());
        if (n == 1 && m_text[i] == ch)
            found = static_cast<int>(i);
        i += n;
    }
    return found;
}

int CString::FindOneOf(const char* charSet) const
{
    std::size_t i = LeadingRun(m_text, [&](const char* ch, std::size_t n) { return !SetContains(charSet, ch, n); });
    // -1 when the run of non-set characters reaches the end, meaning no character of the set
    // occurs.
    return i < m_text.size() ? static_cast<int>(i) : -1;
}

int CString::Replace(char oldCh, char newCh)
{
    int count = 0;
    for (std::size_t i = 0; i < m_text.size();) {
        std::size_t n = CharLength(m_text.data(), i, m_text.size());
        if (n == 1 && m_text[i] == oldCh) {
            m_text[i] = newCh;
            ++count;
        }
        i += n;
    }
    return count;
}

int CString::Replace(const char* oldText, const char* newText)
{
    // A null or empty oldText replaces nothing and returns 0; a null newText removes each match.
    std::size_t oldLen = oldText ? std::strlen(oldText) : 0;
    if (oldLen == 0)
        return 0;
    std::string result;
    int count = 0;
    // Matches are taken left to right at character boundaries, never overlapping, and the inserted
    // text is not searched again. Example: "aaa" with "aa" replaced by "b" gives "ba" and a count
    // of 1.
    for (std::size_t i = 0; i < m_text.size();) {
        if (i + oldLen <= m_text.size() && std::memcmp(m_text.data() + i, oldText, oldLen) == 0) {
            result += newText ? newText : "";
            i += oldLen;
            ++count;
            continue;
        }
        std::size_t n = CharLength(m_text.data(), i, m_text.size());
        result.append(m_text, i, n);
        i += n;
    }
    // The string changes only when at least one match was found.
    if (count)
        m_text.swap(result);
    return count;
}

int CString::Remove(char ch)
{
    std::string result;
    int count = 0;
    // Builds a copy that leaves out each single-byte match; bytes inside GBK characters are copied
    // as they are.
    for (std::size_t i = 0; i < m_text.size();) {
        std::size_t n = CharLength(m_text.data(), i, m_text.size());
        if (n == 1 && m_text[i] == ch)
            ++count;
        else
            result.append(m_text, i, n);
        i += n;
    }
    m_text.swap(result);
    return count;
}

int CString::Insert(int index, char ch)
{
    // The index is clamped, so a negative one inserts at the front and one past the end appends.
    m_text.insert(static_cast<std::size_t>(Clamp(index, 0, GetLength())), 1, ch);
    return GetLength();
}

int CString::Insert(int index, const char* text)
{
    if (text)
        m_text.insert(static_cast<std::size_t>(Clamp(index, 0, GetLength())), text);
    return GetLength();
}

int CString::Delete(int index, int count)
{
    // Example: "abcde".Delete(3, 5) clamps count to min(5, 2) = 2, leaves "abc" and returns 3.
    index = Clamp(index, 0, GetLength());
    count = Clamp(count, 0, GetLength() - index);
    m_text.erase(static_cast<std::size_t>(index), static_cast<std::size_t>(count));
    return GetLength();
}

CString& CString::Trim()
{
    // Right first, then left, so a string of only trimmable characters becomes empty in the first
    // step.
    return TrimRight().TrimLeft();
}

CString& CString::Trim(char ch)
{
    return TrimRight(ch).TrimLeft(ch);
}

CString& CString::Trim(const char* charSet)
{
    return TrimRight(charSet).TrimLeft(charSet);
}

CString& CString::TrimLeft()
{
    m_text.erase(0, LeadingRun(m_text, IsWhite));
    return *this;
}

CString& CString::TrimLeft(char ch)
{
    // A one-character set lets this share the set overload; a NUL ch gives an empty set, which
    // trims nothing.
    const char set[2] = {ch, '\0'};
    return TrimLeft(set);
}

CString& CString::TrimLeft(const char* charSet)
{
    m_text.erase(0, LeadingRun(m_text, [&](const char* c, std::size_t n) { return SetContains(charSet, c, n); }));
    return *this;
}

CString& CString::TrimRight()
{
    // Cuts at the start of the trailing white run; a string of only white space becomes empty, as
    // that run starts at 0.
    m_text.resize(TrailingRunStart(m_text, IsWhite));
    return *this;
}

CString& CString::TrimRight(char ch)
{
    const char set[2] = {ch, '\0'};
    return TrimRight(set);
}

CString& CString::TrimRight(const char* charSet)
{
    m_text.resize(TrailingRunStart(m_text, [&](const char* c, std::size_t n) { return SetContains(charSet, c, n); }));
    return *this;
}

CString& CString::MakeUpper()
{
    FoldAscii(m_text, true);
    return *this;
}

CString& CString::MakeLower()
{
    FoldAscii(m_text, false);
    return *this;
}

CString& CString::MakeReverse()
{
    // Each character is copied whole into result from the back, keeping its own byte order.
    // Example: "a", a two-byte character X, then "b" becomes "b", X, "a" with X's bytes not
    // swapped.
    std::string result(m_text.size(), '\0');
    std::size_t out = m_text.size();
    for (std::size_t i = 0; i < m_text.size();) {
        std::size_t n = CharLength(m_text.data(), i, m_text.size());
        out -= n;
        m_text.copy(result.data() + out, n, i);
        i += n;
    }
    m_text.swap(result);
    return *this;
}

int CString::Compare(const char* other) const
{
    // strcmp stops at the first NUL on either side, and a null other compares as "".
    return std::strcmp(m_text.c_str(), other ? other : "");
}

int CString::CompareNoCase(const char* other) const
{
    // Copies go through c_str, so both sides end at their first NUL as in Compare; folding both to
    // lower case makes "ABC" and "abc" equal.
    std::string a = m_text.c_str();
    std::string b = other ? other : "";
    FoldAscii(a, false);
    FoldAscii(b, false);
    return std::strcmp(a.c_str(), b.c_str());
}

CString CString::Tokenize(const char* delimiters, int& start) const
{
    // A start outside 0..length-1 ends the tokenizing: start becomes -1 and the result is empty.
    if (start < 0 || start >= GetLength()) {
        start = -1;
        return CString();
    }
    std::string rest = m_text.substr(static_cast<std::size_t>(start));
    if (!delimiters || !*delimiters) {
        // No delimiters: the rest is the one remaining token.
        start = GetLength();
        return CString(rest);
    }
    auto isDelimiter = [&](const char* c, std::size_t n) { return SetContains(delimiters, c, n); };
    std::size_t skip = LeadingRun(rest, isDelimiter);
    // Only delimiters remain, so tokenizing ends as at the end of the string.
    if (skip == rest.size()) {
        start = -1;
        return CString();
    }
    std::string token = rest.substr(skip);
    // The token runs up to the first delimiter character after the skipped ones.
    token.resize(LeadingRun(token, [&](const char* c, std::size_t n) { return !isDelimiter(c, n); }));
    // Example: "a,,b" with ",": from start 0 the token is "a" and after steps past the comma to 2;
    // the next call skips the comma at 2, returns "b" and sets start to 4, the length; the third
    // call returns empty with -1.
    std::size_t after = static_cast<std::size_t>(start) + skip + token.size();
    if (after < m_text.size())
        after += CharLength(m_text.data(), after, m_text.size());   // past the delimiter itself
    start = static_cast<int>(after);
    return CString(token);
}

CString& CString::operator+=(const CString& other)
{
    m_text += other.m_text;
    return *this;
}

CString& CString::operator+=(const char* text)
{
    Append(text);
    return *this;
}

CString& CString::operator+=(char ch)
{
    m_text += ch;
    return *this;
}

CString operator+(const CString& a, const CString& b)
{
    // Each operator+ copies its left operand and appends with +=, so a null const char* side adds
    // nothing.
    CString r(a);
    r += b;
    return r;
}

CString operator+(const CString& a, const char* b)
{
    CString r(a);
    r += b;
    return r;
}

CString operator+(const char* a, const CString& b)
{
    CString r(a);
    r += b;
    return r;
}

CString operator+(const CString& a, char b)
{
    CString r(a);
    r += b;
    return r;
}

CString operator+(char a, const CString& b)
{
    CString r(a);
    r += b;
    return r;
}
