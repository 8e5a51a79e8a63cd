/*
 * Checks the web request helpers: URL encoding of whole queries and of single values, the login
 * query strings, host and web address checks, file-name cleaning, where the web base URL comes
 * from, and the SMS signature. Each case table runs in a loop and streams its input into the
 * failure message. The base-URL test uses a throwaway program folder and layers three sources: a
 * default, services.ini, and an address stored in login.ini. The stored address is used only while
 * it passes the host check.
 */
#include "marketdata/WebRequests.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/base/Profile.h"
#include "tests/common/TestProgramDir.h"

namespace fs = std::filesystem;

// Whole-query encoding keeps = & ? . - ~ but escapes _ + # / %, and turns a space into +. With
// convert set, GBK text is turned into UTF-8 before escaping.
TEST(UrlEncode, WholeQueryKeepsItsSeparators)
{
    struct Case {
        const char* in;
        bool convert;
        const char* out;
    } cases[] = {
        {"a b", false, "a+b"},
        {"a_b", false, "a%5Fb"},
        {"type=1&x=y?.-~", false, "type=1&x=y?.-~"},
        {"中", true, "%E4%B8%AD"},         // UTF-8 bytes, upper-case digits
        {"中", false, "%D6%D0"},           // the GBK bytes unconverted
        {"+#/%", false, "%2B%23%2F%25"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UrlEncode(c.in, c.convert), c.out) << c.in;
}

// Single-value encoding also escapes & = ? #, so a value cannot start another parameter.
TEST(UrlEncode, OneValueCannotEndItsParameter)
{
    EXPECT_EQ(UrlEncodeValue("a&b=c?d#e+f g", false), "a%26b%3Dc%3Fd%23e%2Bf+g");
}

TEST(BuildLoginQuery, EveryValueEncodedOnItsOwn)
{
    DC_LoginInfo user;
    user.LoginType = "1";
    // The account carries &type=7 to show it cannot add a second type parameter to the query.
    user.Account = "张三&type=7";
    user.Password = "p=w&d#?+";
    CString query = BuildLoginQuery(user);
    EXPECT_EQ(query, "type=1&account=%E5%BC%A0%E4%B8%89%26type%3D7&password=p%3Dw%26d%23%3F%2B&phone=&random=&code="
                     "&device=pc&versionType=1");
}

TEST(BuildLoginQuery, TokenLoginEncodesTheToken)
{
    EXPECT_EQ(BuildTokenLoginQuery("ab&c"), "type=7&token=ab%26c");
}

// Accepts host names and IPv4 text with an optional port from 1 to 65535. Schemes, paths, user
// parts, stray separators, leading hyphens and a 100-character host are all refused.
TEST(IsHostWithPort, OnlyAHostAndAnOptionalPort)
{
    struct Case {
        const char* text;
        bool ok;
    } cases[] = {
        {"127.0.0.1:8080", true},   {"web.example.com", true},    {"a-b.c:1", true},
        {"", false},                {"http://h", false},          {"h/path", false},
        {"h:", false},              {"h:0", false},               {"h:65536", false},
        {"h:80x", false},           {"h 1", false},               {"user@h", false},
        {"h?x=1", false},           {":80", false},               {"h:80:81", false},
        {"-h", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsHostWithPort(c.text), c.ok) << c.text;
    EXPECT_FALSE(IsHostWithPort(CString(std::string(100, 'a'))));
}

TEST(IsWebAddress, HttpOrHttpsOnly)
{
    EXPECT_TRUE(IsWebAddress("http://h/a.png"));
    EXPECT_TRUE(IsWebAddress("HTTPS://h/a.jpg"));
    EXPECT_FALSE(IsWebAddress("file:///etc/passwd"));
    EXPECT_FALSE(IsWebAddress("ftp://h/a.png"));
    EXPECT_FALSE(IsWebAddress("http://h/a b.png"));
    EXPECT_FALSE(IsWebAddress("http://"));
}

// Outputs keep non-ASCII text but never a path separator, reserved character or newline. A name
// made only of dots comes out empty.
TEST(SafeFileName, StaysInsideItsFolder)
{
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"demo", "demo"},           {"张三", "张三"},   {"../../etc/x", "_.._etc_x"}, {"..\\a", "_a"},
        {"a:b*c?d", "a_b_c_d"},      {"...", ""},        {"", ""},                     {"13800000000", "13800000000"},
        {"a\nb", "a_b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SafeFileName(c.in), c.out) << c.in;
}

TEST(WebBaseUrl, StoredAddressOrTheConfiguredDefault)
{
    TestProgramDir dir;
    EXPECT_EQ(GetWebBaseUrl(), "http://127.0.0.1:8080");

    fs::create_directories(fs::path(dir.path()) / "config");
    std::ofstream(fs::path(dir.path()) / "config" / "services.ini") << "[Services]\nWebAddress=web.local:81\n";
    EXPECT_EQ(GetWebBaseUrl(), "http://web.local:81");

    EXPECT_TRUE(StoreWebAddress("10.0.0.2:9000"));
    EXPECT_EQ(GetWebBaseUrl(), "http://10.0.0.2:9000");
    // A refused address leaves the stored one in place.
    EXPECT_FALSE(StoreWebAddress("evil.com/path"));
    EXPECT_EQ(GetWebBaseUrl(), "http://10.0.0.2:9000");

    // A hand-edited login.ini with anything but a host falls back to the default.
    WritePrivateProfileString("IP", "webip", "evil.com/x?", (dir.path() + "/config/login.ini").c_str());
    EXPECT_EQ(GetWebBaseUrl(), "http://web.local:81");
}

TEST(SmsSignature, Md5OfTimeAndSigningText)
{
    EXPECT_EQ(SmsSignature("1000", "nuvora-sms-sign-2018ab"), "c74da39fec031e91fc6d48f9b2c30445");
}
