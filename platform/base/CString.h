// CString: the class library's narrow string over GBK bytes (the system's ANSI
// code page). Character-wise operations (Find of a char, ReverseFind, FindOneOf,
// Replace, Remove, Trim, Tokenize, MakeUpper/MakeLower, CompareNoCase) step over
// GBK double-byte characters as a unit, so a trail byte that happens to equal
// '\\' or a letter is never matched, split or case-changed.
// Out-of-range indexes never crash: they are clamped or ignored as noted.
#pragma once

#include "platform/base/Collections.h"
#include "platform/base/WinTypes.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

class WQBASE_API CString {
public:
    CString() = default;
    CString(const char* text);                 // nullptr gives an empty string
    CString(const char* text, int length);     // length bytes, may contain NULs
    CString(char ch, int repeat = 1);
    CString(const std::string& text);
    CString(std::string_view text);

    CString& operator=(const char* text);
    CString& operator=(char ch);
    CString& operator=(const std::string& text);

    int GetLength() const { return static_cast<int>(m_text.size()); }
    bool IsEmpty() const { return m_text.empty(); }
    void Empty() { m_text.clear(); }
    const char* GetString() const { return m_text.c_str(); }
    operator const char*() const { return m_text.c_str(); }
    const std::string& ToStdString() const { return m_text; }

    // Out of range: GetAt/operator[] give 0, SetAt does nothing.
    char GetAt(int index) const;
    void SetAt(int index, char ch);
    char operator[](int index) const { return GetAt(index); }

    // Direct buffer access. GetBuffer(n) guarantees room for n characters plus
    // a terminator; ReleaseBuffer(-1) takes the length up to the first NUL.
    char* GetBuffer(int minLength = 0);
    void ReleaseBuffer(int newLength = -1);
    char* GetBufferSetLength(int length);

    void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void AppendFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void Append(const char* text);
    void Append(const char* text, int length);
    void AppendChar(char ch);
    void Truncate(int length);

    CString Left(int count) const;
    CString Right(int count) const;
    CString Mid(int first) const;
    CString Mid(int first, int count) const;
    CString SpanExcluding(const char* charSet) const;
    CString SpanIncluding(const char* charSet) const;

    // Searches give the byte index of the match or -1.
    int Find(char ch, int start = 0) const;
    int Find(const char* sub, int start = 0) const;
    int ReverseFind(char ch) const;
    int FindOneOf(const char* charSet) const;

    // Each returns the number of replacements or removals.
    int Replace(char oldCh, char newCh);
    int Replace(const char* oldText, const char* newText);
    int Remove(char ch);
    // Insert and Delete return the new length; indexes are clamped.
    int Insert(int index, char ch);
    int Insert(int index, const char* text);
    int Delete(int index, int count = 1);

    // Without an argument these trim white space (space, tab, CR, LF, VT, FF).
    CString& Trim();
    CString& Trim(char ch);
    CString& Trim(const char* charSet);
    CString& TrimLeft();
    CString& TrimLeft(char ch);
    CString& TrimLeft(const char* charSet);
    CString& TrimRight();
    CString& TrimRight(char ch);
    CString& TrimRight(const char* charSet);

    // ASCII letters only; GBK characters are left as they are.
    CString& MakeUpper();
    CString& MakeLower();
    CString& MakeReverse();

    // <0, 0, >0 as strcmp; CompareNoCase folds ASCII letters only.
    int Compare(const char* other) const;
    int CompareNoCase(const char* other) const;

    // Returns the next token after skipping leading delimiters and moves start
    // past it; at the end returns an empty string and sets start to -1.
    CString Tokenize(const char* delimiters, int& start) const;

    CString& operator+=(const CString& other);
    CString& operator+=(const char* text);
    CString& operator+=(char ch);

private:
    std::string m_text;
};

WQBASE_API CString operator+(const CString& a, const CString& b);
WQBASE_API CString operator+(const CString& a, const char* b);
WQBASE_API CString operator+(const char* a, const CString& b);
WQBASE_API CString operator+(const CString& a, char b);
WQBASE_API CString operator+(char a, const CString& b);

inline bool operator==(const CString& a, const CString& b) { return a.ToStdString() == b.ToStdString(); }
inline bool operator==(const CString& a, const char* b) { return a.Compare(b) == 0; }
inline bool operator==(const char* a, const CString& b) { return b.Compare(a) == 0; }
inline bool operator!=(const CString& a, const CString& b) { return !(a == b); }
inline bool operator!=(const CString& a, const char* b) { return !(a == b); }
inline bool operator!=(const char* a, const CString& b) { return !(a == b); }
inline bool operator<(const CString& a, const CString& b) { return a.Compare(b) < 0; }
inline bool operator<(const CString& a, const char* b) { return a.Compare(b) < 0; }
inline bool operator<(const char* a, const CString& b) { return b.Compare(a) > 0; }
inline bool operator>(const CString& a, const CString& b) { return b < a; }
inline bool operator<=(const CString& a, const CString& b) { return !(b < a); }
inline bool operator>=(const CString& a, const CString& b) { return !(a < b); }

template <>
struct std::hash<CString> {
    std::size_t operator()(const CString& s) const noexcept { return std::hash<std::string>()(s.ToStdString()); }
};

// CStringArray takes both CString and const char* in Add/SetAt/InsertAt.
class CStringArray : public CArray<CString, const CString&> {};
