/*
 * Checks the byte string class. Lengths count bytes, and GBK double-byte characters stay whole
 * through search, replace, case change and reversal. Out-of-range indexes and counts are clamped,
 * or give empty results, instead of failing. Each test builds small strings and compares them with
 * literal results; case tables print their input on failure.
 */
#include "platform/base/CString.h"

#include <gtest/gtest.h>

#include <cstring>
#include <unordered_set>

namespace {

TEST(CStringTest, ConstructionAndBasics)
{
    EXPECT_EQ(CString(), "");
    // A null pointer gives an empty string.
    EXPECT_EQ(CString(static_cast<const char*>(nullptr)), "");
    EXPECT_EQ(CString("abcdef", 3), "abc");
    EXPECT_EQ(CString('x', 3), "xxx");
    EXPECT_EQ(CString(std::string("std")), "std");
    CString s("中文");
    EXPECT_EQ(s.GetLength(), 4);   // GBK: two bytes per character
    EXPECT_FALSE(s.IsEmpty());
    s.Empty();
    EXPECT_TRUE(s.IsEmpty());
    CString t("abc");
    EXPECT_EQ(t.GetAt(1), 'b');
    EXPECT_EQ(t[2], 'c');
    // GetAt past the end gives '\0', and SetAt with -1 changes nothing.
    EXPECT_EQ(t.GetAt(9), '\0');
    t.SetAt(0, 'X');
    t.SetAt(-1, 'Y');
    EXPECT_EQ(t, "Xbc");
    EXPECT_STREQ(static_cast<const char*>(t), "Xbc");
    EXPECT_EQ(t.ToStdString(), "Xbc");
}

TEST(CStringTest, Format)
{
    struct Case {
        CString text;
        const char* expected;
    };
    CString a, b, c, d;
    a.Format("%d-%s", 42, "x");
    b.Format("%.2f", 3.14159);
    c.Format("%05d|%-4s|", 7, "ab");
    // 1000 characters check that Format grows past any small fixed buffer.
    d.Format("%s", std::string(1000, 'z').c_str());
    for (const Case& k : {Case{a, "42-x"}, Case{b, "3.14"}, Case{c, "00007|ab  |"}})
        EXPECT_EQ(k.text, k.expected);
    EXPECT_EQ(d.GetLength(), 1000);

    CString self("abc");
    // Formatting from the string's own text must read it before it is overwritten.
    self.Format("[%s]", self.GetString());   // formatting from its own text
    EXPECT_EQ(self, "[abc]");
    self.AppendFormat("%d", 5);
    EXPECT_EQ(self, "[abc]5");
}

TEST(CStringTest, MidLeftRightEdges)
{
    CString s("abcdef");
    EXPECT_EQ(s.Mid(2), "cdef");
    EXPECT_EQ(s.Mid(2, 2), "cd");
    // The start -3 is clamped to 0, so two characters from the start; a negative count gives
    // empty.
    EXPECT_EQ(s.Mid(-3, 2), "ab");
    EXPECT_EQ(s.Mid(4, 100), "ef");
    EXPECT_EQ(s.Mid(6), "");
    EXPECT_EQ(s.Mid(10, 2), "");
    EXPECT_EQ(s.Mid(1, -1), "");
    EXPECT_EQ(s.Left(0), "");
    EXPECT_EQ(s.Left(-1), "");
    EXPECT_EQ(s.Left(99), "abcdef");
    EXPECT_EQ(s.Right(2), "ef");
    EXPECT_EQ(s.Right(99), "abcdef");
    EXPECT_EQ(s.Right(-2), "");
}

TEST(CStringTest, Find)
{
    CString s("a,b,,c");
    EXPECT_EQ(s.Find(','), 1);
    EXPECT_EQ(s.Find(',', 2), 3);
    EXPECT_EQ(s.Find(',', 5), -1);
    EXPECT_EQ(s.Find(",,"), 3);
    EXPECT_EQ(s.Find("zz"), -1);
    EXPECT_EQ(s.Find("b", 99), -1);
    EXPECT_EQ(s.ReverseFind(','), 4);
    EXPECT_EQ(s.ReverseFind('q'), -1);
    EXPECT_EQ(s.FindOneOf("cb"), 2);
    EXPECT_EQ(s.FindOneOf("xyz"), -1);
}

// "\x95\x5C" is one GBK character whose trail byte equals '\'; byte-wise code
// would cut a path inside it.
TEST(CStringTest, DoubleByteCharactersAreNeverSplit)
{
    CString path("C:\\\x95\x5C\\a");
    EXPECT_EQ(path.ReverseFind('\\'), 5);
    EXPECT_EQ(path.Find('\\', 3), 5);
    EXPECT_EQ(path.FindOneOf("\\/"), 2);
    CString copy(path);
    // Only the two real backslashes are replaced; the trail byte stays.
    EXPECT_EQ(copy.Replace('\\', '/'), 2);
    EXPECT_EQ(copy, "C:/\x95\x5C/a");
    CString mixed("\x95\x5C" "ab");
    EXPECT_EQ(mixed.MakeUpper(), "\x95\x5C" "AB");
    // B0 61 is one character whose trail byte is a lower-case a, so upper-casing leaves it alone.
    CString lower("\xB0\x61" "A");   // trail byte 'a' must stay as it is
    EXPECT_EQ(lower.MakeUpper(), "\xB0\x61" "A");
    EXPECT_EQ(CString("中a").MakeReverse(), "a中");
}

TEST(CStringTest, ReplaceRemoveInsertDelete)
{
    CString s("one two one");
    EXPECT_EQ(s.Replace("one", "1"), 2);
    EXPECT_EQ(s, "1 two 1");
    // An empty search text replaces nothing and returns 0.
    EXPECT_EQ(s.Replace("", "x"), 0);
    EXPECT_EQ(s.Replace("two", ""), 1);
    EXPECT_EQ(s, "1  1");
    EXPECT_EQ(s.Replace(' ', '_'), 2);
    EXPECT_EQ(s.Remove('_'), 2);
    EXPECT_EQ(s, "11");
    // Insert and Delete return the new length. An index past the end clamps to the end, and a
    // negative start clamps to 0.
    EXPECT_EQ(s.Insert(1, "ab"), 4);
    EXPECT_EQ(s, "1ab1");
    EXPECT_EQ(s.Insert(99, 'z'), 5);
    EXPECT_EQ(s, "1ab1z");
    EXPECT_EQ(s.Delete(1, 2), 3);
    EXPECT_EQ(s, "11z");
    EXPECT_EQ(s.Delete(2, 99), 2);
    EXPECT_EQ(s.Delete(-5, 1), 1);
    EXPECT_EQ(s, "1");
}

TEST(CStringTest, Trim)
{
    struct Case {
        const char* in;
        const char* both;
        const char* left;
        const char* right;
    };
    for (const Case& k : {Case{"  a b \t\r\n", "a b", "a b \t\r\n", "  a b"}, Case{"", "", "", ""},
                          Case{" \t ", "", "", ""}, Case{"x", "x", "x", "x"}}) {
        EXPECT_EQ(CString(k.in).Trim(), k.both) << k.in;
        EXPECT_EQ(CString(k.in).TrimLeft(), k.left) << k.in;
        EXPECT_EQ(CString(k.in).TrimRight(), k.right) << k.in;
    }
    EXPECT_EQ(CString("xxaxx").Trim('x'), "a");
    EXPECT_EQ(CString("[\"v\"]").Trim("[]\""), "v");
    EXPECT_EQ(CString("中文 ").TrimRight(), "中文");
}

TEST(CStringTest, CaseAndCompare)
{
    EXPECT_EQ(CString("aBc中").MakeUpper(), "ABC中");
    EXPECT_EQ(CString("aBc中").MakeLower(), "abc中");
    EXPECT_LT(CString("abc").Compare("abd"), 0);
    EXPECT_EQ(CString("abc").Compare("abc"), 0);
    EXPECT_GT(CString("b").Compare("abc"), 0);
    EXPECT_EQ(CString("HeLLo").CompareNoCase("hello"), 0);
    EXPECT_NE(CString("hello").CompareNoCase("hellp"), 0);
    EXPECT_TRUE(CString("a") < CString("b"));
    EXPECT_TRUE(CString("a") != "b");
    EXPECT_TRUE("a" == CString("a"));
}

TEST(CStringTest, Tokenize)
{
    struct Case {
        const char* text;
        const char* delimiters;
        std::vector<std::string> tokens;
    };
    for (const Case& k : {Case{"a,b;;c", ",;", {"a", "b", "c"}}, Case{",,a,,", ",", {"a"}},
                          Case{"", ",", {}}, Case{",,,", ",", {}}, Case{"abc", "", {"abc"}},
                          Case{"甲,乙", ",", {"甲", "乙"}}}) {
        std::vector<std::string> got;
        int pos = 0;
        // The guard caps the loop at 10 calls. A pos of -1 marks the end, and the token of that
        // call is dropped; empty tokens between delimiters are skipped.
        for (int guard = 0; guard < 10; ++guard) {
            CString token = CString(k.text).Tokenize(k.delimiters, pos);
            if (pos == -1)
                break;
            got.push_back(token.ToStdString());
        }
        EXPECT_EQ(got, k.tokens) << k.text;
        EXPECT_EQ(pos, -1) << k.text;
    }
}

TEST(CStringTest, SpanAndBuffers)
{
    EXPECT_EQ(CString("key=value").SpanExcluding("=;"), "key");
    EXPECT_EQ(CString("nodelim").SpanExcluding("="), "nodelim");
    EXPECT_EQ(CString("123abc").SpanIncluding("0123456789"), "123");

    CString s("ab");
    char* p = s.GetBuffer(10);
    std::strcpy(p, "hello");
    // ReleaseBuffer with no count takes the length from the first '\0'. With 2 it keeps two bytes
    // whatever follows.
    s.ReleaseBuffer();
    EXPECT_EQ(s, "hello");
    p = s.GetBuffer(3);
    p[1] = 'E';
    s.ReleaseBuffer(2);
    EXPECT_EQ(s, "hE");
    // GetBufferSetLength sets the length to 3 at once, so the write shows without ReleaseBuffer.
    p = s.GetBufferSetLength(3);
    p[2] = '!';
    EXPECT_EQ(s, CString("hE!", 3));
}

TEST(CStringTest, ConcatenationAndHash)
{
    CString s = CString("a") + "b" + 'c' + CString("d");
    s += "e";
    s += 'f';
    s += CString("g");
    EXPECT_EQ(s, "abcdefg");
    EXPECT_EQ("x" + CString("y"), "xy");
    EXPECT_EQ('x' + CString("y"), "xy");
    // CString works as an unordered_set key, and the duplicate k1 collapses to one entry.
    std::unordered_set<CString> set{CString("k1"), CString("k2"), CString("k1")};
    EXPECT_EQ(set.size(), 2u);
}

}  // namespace
