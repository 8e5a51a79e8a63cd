// Packet framing, the object store's signature and the command line.
#include <gtest/gtest.h>

#include "FaultConfig.h"
#include "OssSignature.h"
#include "QuotePacket.h"
#include "SimOptions.h"

using namespace wqsim;

// A packet is an 8-byte command and a 4-byte type, both NUL-padded, followed by the payload and a
// 4-byte terminator. There is no length field, so a 10-byte payload gives 26 bytes.
TEST(SimQuotePacket, EncodesAndCutsAsTheClientReads) {
    const std::string a = QuotePacketCodec::Encode("HQDY", "TXT", "SHFE|CU|09");
    ASSERT_EQ(a.size(), 16u + 10u);
    EXPECT_EQ(a.substr(0, 8), std::string("HQDY\0\0\0\0", 8));
    EXPECT_EQ(a.substr(8, 4), std::string("TXT\0", 4));
    EXPECT_EQ(a.substr(a.size() - 4), "@%&)");

    // Two packets in one chunk, then one split over three chunks.
    std::string buffer = a + QuotePacketCodec::Encode("HBET", "TXT", "");
    // Cut removes every complete packet from the buffer and leaves any partial tail for the next
    // read; here both packets come out and nothing remains.
    std::vector<QuotePacket> got = QuotePacketCodec::Cut(&buffer);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].payload, "SHFE|CU|09");
    EXPECT_EQ(got[1].command, "HBET");
    EXPECT_TRUE(got[1].payload.empty());
    EXPECT_TRUE(buffer.empty());

    const std::string b = QuotePacketCodec::Encode("DRMX", "TXT", "DCE|M|01\n");
    // Fed 5 bytes, then 10, then the rest, the packet appears only once its terminator has
    // arrived.
    buffer = b.substr(0, 5);
    EXPECT_TRUE(QuotePacketCodec::Cut(&buffer).empty());
    buffer += b.substr(5, 10);
    EXPECT_TRUE(QuotePacketCodec::Cut(&buffer).empty());
    buffer += b.substr(15);
    got = QuotePacketCodec::Cut(&buffer);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].payload, "DCE|M|01\n");

    // A frame too short for a header is dropped with its terminator.
    buffer = "HQ@%&)" + a;
    // "HQ" is two bytes, shorter than the 12-byte header, so that frame is discarded and the
    // packet after it still decodes.
    got = QuotePacketCodec::Cut(&buffer);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].command, "HQDY");
}

TEST(SimOssSignature, SignsTheCanonicalRequest) {
    SignedRequest r;
    r.verb = "PUT";
    r.contentType = "application/octet-stream";
    r.date = "Mon, 03 Sep 2018 02:00:00 GMT";
    r.ossHeaders = {{"x-oss-security-token", "CAIStoken"}, {"x-oss-meta-author", " oss "}};
    r.resource = "/duvadiva/voice/ABC.wav";
    // The string to sign is the verb, an empty MD5 line, the content type and the date. Then come
    // the x-oss- headers sorted by name with trimmed values, and finally the resource.
    EXPECT_EQ(OssSignature::StringToSign(r),
              "PUT\n\napplication/octet-stream\nMon, 03 Sep 2018 02:00:00 GMT\n"
              "x-oss-meta-author:oss\nx-oss-security-token:CAIStoken\n/duvadiva/voice/ABC.wav");
    // Worked out separately with a general-purpose HMAC-SHA1.
    EXPECT_EQ(OssSignature::Sign("test-secret-0123", r), "WL9hLBC4rKRqIZ6uIArsadDgF07=");

    std::string id, sig;
    // The header splits into id and signature at the colon after "OSS"; another scheme or a
    // missing colon fails.
    EXPECT_TRUE(OssSignature::ParseAuthorization("OSS STS.abc:xyz=", &id, &sig));
    EXPECT_EQ(id, "STS.abc");
    EXPECT_EQ(sig, "xyz=");
    EXPECT_FALSE(OssSignature::ParseAuthorization("AWS STS.abc:xyz", &id, &sig));
    EXPECT_FALSE(OssSignature::ParseAuthorization("OSS nocolon", &id, &sig));
}

TEST(SimOptions, ParsesAndRejects) {
    // The rejected cases are a clock without a time of day, --seed with no value, web port 70000,
    // a non-integer close-after, an unknown fault and an unknown option.
    struct Case {
        std::vector<const char*> args;
        bool ok;
    } cases[] = {
        {{"--free-ports", "--seed", "42", "--clock", "2018-09-03 10:00:00"}, true},
        {{"--user", "zhang", "--password", "pw", "--mobile", "13900000000", "--sms-code", "654321"}, true},
        {{"--fault", "quote.close-after=3", "--fault", "session.elsewhere"}, true},
        {{"--clock", "2018-09-03"}, false},
        {{"--seed"}, false},
        {{"--web-port", "70000"}, false},
        {{"--fault", "quote.close-after=x"}, false},
        {{"--fault", "no.such.fault"}, false},
        {{"--frobnicate"}, false},
    };
    // Each case gets a program name in argv[0] like a real command line; a failure prints the
    // first argument and the parser's error.
    for (const Case& c : cases) {
        std::vector<char*> argv = {const_cast<char*>("wqsim")};
        for (const char* a : c.args) argv.push_back(const_cast<char*>(a));
        SimOptions options;
        std::string error;
        EXPECT_EQ(SimOptionParser::Parse(static_cast<int>(argv.size()), argv.data(), &options, &error), c.ok)
            << c.args.front() << " " << error;
    }
    SimOptions options;
    std::vector<char*> argv = {const_cast<char*>("wqsim"), const_cast<char*>("--clock"),
                               const_cast<char*>("2018-09-03 10:00:00"), const_cast<char*>("--seed"), const_cast<char*>("9")};
    std::string error;
    ASSERT_TRUE(SimOptionParser::Parse(5, argv.data(), &options, &error));
    EXPECT_TRUE(options.clockSet);
    // The clock text yields the same instant as in the time tests, and smsSigningText gets a
    // 22-character default when none is given.
    EXPECT_EQ(options.clockStart, 1535940000);
    EXPECT_EQ(options.seed, 9u);
    EXPECT_EQ(options.smsSigningText.size(), 22u);
}

TEST(SimFaultConfig, SwitchesAndPatterns) {
    FaultConfig f;
    // Set checks both the fault name and its value. quote.split needs an integer, while for a flag
    // an empty value turns it on and "0" turns it off.
    EXPECT_TRUE(f.Set("web.status-false", "breadList"));
    EXPECT_TRUE(f.Set("quote.split", "7"));
    EXPECT_TRUE(f.Set("session.elsewhere", ""));
    EXPECT_FALSE(f.Set("quote.split", "seven"));
    EXPECT_FALSE(f.Set("web.unknown", "1"));
    // The pattern "breadList" matches the breadList action path but not another one, while "*"
    // matches any text.
    EXPECT_TRUE(f.Matches("web.status-false", "/kvo/data/market!breadList.action"));
    EXPECT_FALSE(f.Matches("web.status-false", "/kvo/data/xuser!hello.action"));
    EXPECT_EQ(f.Int("quote.split"), 7);
    EXPECT_TRUE(f.Flag("session.elsewhere"));
    EXPECT_TRUE(f.Set("session.elsewhere", "0"));
    EXPECT_FALSE(f.Flag("session.elsewhere"));
    EXPECT_TRUE(f.Set("store.404", "*"));
    EXPECT_TRUE(f.Matches("store.404", "anything"));
    // After Clear, Int of quote.split is 0 again.
    f.Clear();
    EXPECT_EQ(f.Int("quote.split"), 0);
}
