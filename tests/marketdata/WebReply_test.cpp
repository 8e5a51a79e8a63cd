#include "marketdata/WebReply.h"

#include <gtest/gtest.h>

#include "common/ZolvaHttpClient.h"

TEST(CheckReplyStatus, StatusAbsentOrTrue)
{
    struct Case {
        const char* reply;
        bool ok;
    } cases[] = {
        {"", false},
        {"<html>502</html>", false},
        {"123", false},  // JSON, but not a reply object
        {"{\"data\":\"h:1\"}", true},
        {"{\"status\":0}", false},
        {"{\"status\":1}", true},
        {"{\"status\":true}", true},
        {"{\"status\":false}", false},
        {"{\"status\":\"0\"}", true},  // a non-empty text reads as true
        {"{\"status\":\"\"}", false},
        {"{\"status\":[]}", false},
        {"{\"status\":null}", true},
    };
    for (const Case& c : cases) {
        Json::Value root;
        EXPECT_EQ(CheckReplyStatus(c.reply, root), c.ok) << c.reply;
    }
}

TEST(JsonText, RawUtf8EscapesAndBackslashTrailBytesAllArriveAsGbk)
{
    // As the client hands replies out: UTF-8 from the server turned into GBK.
    // "乗" is 0x81 0x5C in GBK: its trail byte is a backslash.
    CString reply = ZolvaHttpClient::ReplyText("{\"a\":\"\xE4\xB9\x97\xE4\xB8\xAD\",\"b\":\"\\u87ba\\u7eb9\"}");
    Json::Value root;
    ASSERT_TRUE(ParseJsonReply(reply, root));
    EXPECT_EQ(JsonText(JsonMember(root, "a")), "乗中");
    EXPECT_EQ(JsonText(JsonMember(root, "b")), "螺纹");
}

TEST(JsonNumbers, TextOrNumberAndNeverThrow)
{
    Json::Value root;
    ASSERT_TRUE(ParseJsonReply("{\"s\":\"12\",\"n\":7,\"d\":\"0.5\",\"big\":1e300,\"o\":{},\"t\":\"x\"}", root));
    EXPECT_EQ(JsonInt(JsonMember(root, "s")), 12);
    EXPECT_EQ(JsonInt(JsonMember(root, "n")), 7);
    EXPECT_DOUBLE_EQ(JsonNumber(JsonMember(root, "d")), 0.5);
    EXPECT_EQ(JsonInt(JsonMember(root, "big")), INT_MAX);
    EXPECT_EQ(JsonInt(JsonMember(root, "o")), 0);
    EXPECT_EQ(JsonInt(JsonMember(root, "t")), 0);
    EXPECT_EQ(JsonText(JsonMember(root, "n")), "7");
    EXPECT_TRUE(JsonMember(JsonMember(root, "s"), "deeper").isNull());
}
