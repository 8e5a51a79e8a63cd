// Pinyin of GBK text: syllables, initials, the ends of the table and bytes
// outside it.
#include <cstring>

#include <gtest/gtest.h>

#include "quotes/Pinyin.h"
#include "quotes/PinyinTable.h"

namespace {

TEST(Pinyin, SyllablesAndInitialsOfNames)
{
    struct Case {
        const char* Text;
        const char* Pinyin;
        const char* Initials;
    };
    const Case cases[] = {
        {"白银", "bai yin", "by"},
        {"豆粕", "dou po", "dp"},
        {"沪铜2501", "hu tong 2 5 0 1", "ht2501"},
        {"IF指数", "I F zhi shu", "IFzs"},
        {"螺纹钢", "luo wen gang", "lwg"},
        {"啊", "a", "a"},              // the first character of the table
        {"昨座", "zuo zuo", "zz"},      // the last syllable and the last character
        {"亍", "zuo", "z"},             // past the first level: read as "zuo"
        {"a b", "a   b", "ab"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Pinyin);
        // PinyinOf and PinyinInitials return the output length and a new[] buffer that the caller
        // frees with delete[]; even empty text gives an empty string rather than null, since
        // EXPECT_STREQ fails on a null pointer.
        char* out = nullptr;
        EXPECT_EQ(PinyinOf(c.Text, &out), static_cast<int>(std::strlen(c.Pinyin)));
        EXPECT_STREQ(out, c.Pinyin);
        delete[] out;
        out = nullptr;
        EXPECT_EQ(PinyinInitials(c.Text, &out), static_cast<int>(std::strlen(c.Initials)));
        EXPECT_STREQ(out, c.Initials);
        delete[] out;
    }
}

TEST(Pinyin, CharactersBeforeTheTableAreSkippedWithAMessage)
{
    testing::internal::CaptureStdout();
    // A full-width comma lies before the first syllable's code.
    EXPECT_EQ(PinyinText("豆，粕"), "dou po");
    const std::string console = testing::internal::GetCapturedStdout();
    // The position counts bytes: 豆 takes two bytes in GBK, so the comma starts at byte 2.
    EXPECT_NE(console.find("The ascii string at(2) is valid data"), std::string::npos);
}

TEST(Pinyin, ALeadByteAtTheEndIsNotReadPast)
{
    testing::internal::CaptureStdout();
    // The lead byte 0xB0 has the terminator where its trail byte would be, so only 'A' comes out
    // and the 'x' after the terminator is never read.
    const char text[] = {'A', static_cast<char>(0xB0), '\0', 'x', '\0'};
    EXPECT_EQ(PinyinText(text), "A");
    // Ends the capture begun above; the captured output is not checked here.
    testing::internal::GetCapturedStdout();
    const char high[] = {static_cast<char>(0xF7), '\0'};
    // This lone lead byte still comes out as 'zuo' rather than being dropped.
    EXPECT_EQ(PinyinText(high), "zuo");
}

TEST(Pinyin, TableBoundsAndOrder)
{
    EXPECT_EQ(kPinyinSyllables[0].Code, PINYIN_FIRST_CODE);
    EXPECT_STREQ(kPinyinSyllables[0].Text, "a");
    EXPECT_STREQ(kPinyinSyllables[4].Text, "ao");
    EXPECT_EQ(kPinyinSyllables[4].Code, -20292);
    EXPECT_EQ(kPinyinSyllables[PINYIN_SYLLABLE_COUNT - 1].Code, PINYIN_LAST_CODE);
    EXPECT_STREQ(kPinyinSyllables[PINYIN_SYLLABLE_COUNT - 3].Text, "zui");
    // Codes must rise strictly from each syllable to the next, so an equal pair fails as well.
    for (int i = 1; i < PINYIN_SYLLABLE_COUNT; ++i)
        EXPECT_LT(kPinyinSyllables[i - 1].Code, kPinyinSyllables[i].Code) << i;
}

}  // namespace
