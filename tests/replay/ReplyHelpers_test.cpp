/*
 * Table tests for two reply helpers, each case printed by its text so a failure names the input.
 * ParseJsonReply accepts JSON whose status is absent, true or 1, including a bare array, and
 * rejects false, 0, a string status and text that does not parse. ParseDateTime reads "YYYY-MM-DD
 * hh:mm:ss" as local time and returns 0 for any other text.
 */
#include "replay/ReplyHelpers.h"

#include <gtest/gtest.h>

#include "platform/base/CTime.h"

namespace {

struct ReplyCase {
    const char* text;
    bool ok;
};

void PrintTo(const ReplyCase& c, std::ostream* os)
{
    *os << c.text;
}

class ParseJsonReplyTable : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(ParseJsonReplyTable, ChecksParseAndStatus)
{
    Json::Value value;
    EXPECT_EQ(ParseJsonReply(GetParam().text, value), GetParam().ok) << GetParam().text;
}

// Index-based names like Reply3, since the reply texts hold characters that test names cannot.
INSTANTIATE_TEST_SUITE_P(Replies, ParseJsonReplyTable,
                         ::testing::Values(ReplyCase{R"({"data":5})", true},              // no status
                                           ReplyCase{R"({"status":true,"data":5})", true},
                                           ReplyCase{R"({"status":false,"data":5})", false},
                                           ReplyCase{R"({"status":1,"data":"x"})", true},  // the service's numbers
                                           ReplyCase{R"({"status":0,"msg":"用户未登录"})", false},
                                           ReplyCase{R"({"status":"no"})", false},
                                           ReplyCase{R"([1,2,3])", true},
                                           ReplyCase{R"({"status":true,)", false},          // truncated
                                           ReplyCase{"<html>502</html>", false},
                                           ReplyCase{"", false}),
                         [](const auto& info) { return "Reply" + std::to_string(info.index); });

// A successful parse leaves the whole document in value, not just the status.
TEST(ParseJsonReply, KeepsTheParsedMembers)
{
    Json::Value value;
    ASSERT_TRUE(ParseJsonReply(R"({"status":true,"data":{"id":42}})", value));
    EXPECT_EQ(value["data"]["id"].asInt(), 42);
}

struct DateCase {
    const char* text;
    std::int64_t expected;
};

void PrintTo(const DateCase& c, std::ostream* os)
{
    *os << c.text;
}

class ParseDateTimeTable : public ::testing::TestWithParam<DateCase> {};

TEST_P(ParseDateTimeTable, ReadsLocalTime)
{
    EXPECT_EQ(ParseDateTime(GetParam().text), GetParam().expected) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Dates, ParseDateTimeTable,
    ::testing::Values(DateCase{"2018-09-03 21:05:00", CTime(2018, 9, 3, 21, 5, 0).GetTime()},
                      DateCase{"2018-09-03 21:05:00", 1535979900},  // China Standard Time, UTC+8
                      DateCase{"2020-02-29 00:00:01", CTime(2020, 2, 29, 0, 0, 1).GetTime()},
                      DateCase{"1970-01-01 08:00:00", 0},
                      DateCase{"2018-09-03", 0},  // not six numbers
                      DateCase{"", 0},
                      DateCase{"garbage", 0}),
    [](const auto& info) { return "Date" + std::to_string(info.index); });

}  // namespace
