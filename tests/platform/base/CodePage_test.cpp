/*
 * Converts Chinese, ASCII and mixed text among GBK, UTF-8 and UTF-16. It also checks that
 * malformed input yields an empty result and that characters GBK cannot hold become '?'.
 */
#include "platform/base/CodePage.h"

#include <gtest/gtest.h>

namespace {

// Views a u8 literal's bytes as a std::string, since char8_t text does not compare with
// std::string directly.
std::string U8(const char8_t* text)
{
    return reinterpret_cast<const char*>(text);
}

TEST(CodePageTest, ChineseRoundTrips)
{
    const std::string gbk = "数据初始化完毕";   // a narrow literal is GBK already
    EXPECT_EQ(gbk, "\xCA\xFD\xBE\xDD\xB3\xF5\xCA\xBC\xBB\xAF\xCD\xEA\xB1\xCF");
    EXPECT_EQ(Utf8ToGbk(U8(u8"数据初始化完毕")), gbk);
    EXPECT_EQ(GbkToUtf8(gbk), U8(u8"数据初始化完毕"));
    EXPECT_EQ(GbkToUtf16(gbk), u"数据初始化完毕");
    EXPECT_EQ(Utf16ToGbk(u"数据初始化完毕"), gbk);
    EXPECT_EQ(GbkToUtf8("mixed 中 text"), U8(u8"mixed 中 text"));
    EXPECT_EQ(GbkToUtf8("\x95\x5C"), U8(u8"昞"));   // trail byte equal to '\'
}

TEST(CodePageTest, EmptyAndAscii)
{
    EXPECT_EQ(GbkToUtf8(""), "");
    // A null pointer converts to an empty string, just as an empty string does.
    EXPECT_EQ(Utf8ToGbk(static_cast<const char*>(nullptr)), "");
    EXPECT_EQ(GbkToUtf8("plain ascii"), "plain ascii");
    EXPECT_EQ(GbkToUtf16("abc"), u"abc");
    EXPECT_EQ(Utf16ToGbk(u""), "");
}

TEST(CodePageTest, MalformedInputGivesEmpty)
{
    // Any malformed piece empties the whole result, so the valid "ab" before it is lost as well.
    EXPECT_EQ(GbkToUtf8("ab\x81"), "");           // lead byte without its trail
    EXPECT_EQ(GbkToUtf16("\xFF\xFF"), u"");
    EXPECT_EQ(Utf8ToGbk("ab\xC3"), "");           // truncated sequence
    EXPECT_EQ(Utf8ToGbk("\xED\xA0\x80"), "");     // encoded surrogate
    EXPECT_EQ(Utf8ToGbk("\xC0\x80"), "");         // overlong
    EXPECT_EQ(Utf16ToGbk(std::u16string(1, char16_t(0xD800))), "");
    EXPECT_EQ(Utf16ToGbk(std::u16string(1, char16_t(0xDC00)) + u"a"), "");
}

TEST(CodePageTest, CharactersOutsideGbk)
{
    EXPECT_EQ(Utf8ToGbk(U8(u8"a😀b")), "a?b");
    // The emoji becomes one '?' even though UTF-16 holds it as two code units.
    EXPECT_EQ(Utf16ToGbk(u"中😀"), "中?");
    // Four-byte GB18030 sequences decode through the fallback.
    EXPECT_EQ(GbkToUtf8("\x94\x39\xFC\x36"), U8(u8"😀"));
}

}  // namespace
