#include "common/CodePages.h"

#include <gtest/gtest.h>

namespace {

// Sources are UTF-8 and product code compiles with GBK literals: the literal
// below is GBK, the hex text the same words in UTF-8.
const char kUtf8[] = "\xe6\x95\xb0\xe6\x8d\xae\xe5\x88\x9d\xe5\xa7\x8b\xe5\x8c\x96\xe5\xae\x8c\xe6\xaf\x95";
const char kGbk[] = "数据初始化完毕";

TEST(CodePages, Utf8BecomesGbkAndBack)
{
    EXPECT_EQ(Utf8ToAnsi(kUtf8), std::string(kGbk));
    EXPECT_EQ(std::string(AnsiToUtf8(kGbk)), std::string(kUtf8));
    EXPECT_EQ(std::string(kGbk).size(), 14u);  // two bytes a character
}

TEST(CodePages, AsciiPassesAndBadInputGivesEmpty)
{
    EXPECT_EQ(Utf8ToAnsi("status"), "status");
    EXPECT_EQ(Utf8ToAnsi(""), "");
    EXPECT_EQ(Utf8ToAnsi(nullptr), "");
    EXPECT_EQ(Utf8ToAnsi("\xff\xfe broken"), "");
    EXPECT_TRUE(AnsiToUtf8(nullptr).IsEmpty());
}

}  // namespace
