// The texts the object store checks: the string to sign and its signature,
// the address of an object, and the store's XML error replies.
#include <gtest/gtest.h>

#include "platform/cloud/CloudAddress.h"
#include "platform/cloud/CloudErrorReply.h"
#include "platform/cloud/CloudSignature.h"

TEST(CloudSignature, StringToSignSortsAndTrimsTheStoreHeaders)
{
    CloudSignedParts p;
    p.Verb = "PUT";
    p.ContentMd5 = "XUFAKrxLKna5cZ2REBfFkg==";
    p.ContentType = "application/octet-stream";
    p.Date = "Mon, 03 Sep 2018 02:00:00 GMT";
    p.OssHeaders = {{"x-oss-security-token", "CAIStoken"}, {"x-oss-meta-author", "  oss "}};
    p.Resource = "/duvadiva/voice/A1.wav";
    // The string to sign holds verb, MD5, content type and date on separate lines, then the x-oss-
    // headers sorted by name with trimmed values, then the resource. Here x-oss-meta-author sorts
    // before x-oss-security-token, and "  oss " becomes "oss".
    EXPECT_EQ(CloudStringToSign(p),
              "PUT\nXUFAKrxLKna5cZ2REBfFkg==\napplication/octet-stream\nMon, 03 Sep 2018 02:00:00 GMT\n"
              "x-oss-meta-author:oss\nx-oss-security-token:CAIStoken\n/duvadiva/voice/A1.wav");
    // Reference value computed with an independent HMAC-SHA1 tool.
    EXPECT_EQ(CloudAuthorization("STS.key", "wqsecret0123", p), "OSS STS.key:SdQSc2a+luVajVI5z3f8vidix8A=");
}

TEST(CloudSignature, ContentMd5AndDate)
{
    EXPECT_EQ(CloudContentMd5("hello"), "XUFAKrxLKna5cZ2REBfFkg==");
    // 1535940000 seconds since the epoch is rendered in the fixed GMT form used for the Date
    // header.
    EXPECT_EQ(CloudHttpDate(1535940000), "Mon, 03 Sep 2018 02:00:00 GMT");
}

TEST(CloudAddress, LoopbackIsPathStyleAndNamedHostsTakeTheBucket)
{
    struct Case {
        const char* endpoint;
        bool cname;
        const char* url;
    } cases[] = {
        {"127.0.0.1:9000", false, "http://127.0.0.1:9000/nuvora/dig/SHFE/cu/cu.day"},
        {"http://127.0.0.1:9000/", false, "http://127.0.0.1:9000/nuvora/dig/SHFE/cu/cu.day"},
        {"localhost", false, "http://localhost/nuvora/dig/SHFE/cu/cu.day"},
        {"https://store.example.com", false, "https://nuvora.store.example.com/dig/SHFE/cu/cu.day"},
        {"files.example.com", true, "http://files.example.com/dig/SHFE/cu/cu.day"},
        {"ftp://127.0.0.1", false, ""},
        {"", false, ""},
        {"127.0.0.1/x", false, ""},
        {"user@127.0.0.1", false, ""},
    };
    // Loopback addresses and localhost put the bucket in the path, and a named host gets the
    // bucket prefixed to its name. With cname the host is used as given, with no bucket. An
    // unsupported scheme, an empty endpoint, a path, or a user part yields an empty URL.
    for (const Case& c : cases)
        EXPECT_EQ(CloudObjectUrl(c.endpoint, "nuvora", "dig/SHFE/cu/cu.day", c.cname), c.url) << c.endpoint;
    // Space, ?, # and % are percent-encoded, while /, _, ~, . and - stay literal.
    EXPECT_EQ(CloudEncodeObjectName("a b/c?d#e%_~.-"), "a%20b/c%3Fd%23e%25_~.-");
    // The resource used for signing keeps the object name unencoded.
    EXPECT_EQ(CloudResource("nuvora", "dig/x y"), "/nuvora/dig/x y");
}

TEST(CloudErrorReply, ReadsCodeMessageAndRequestId)
{
    CloudErrorReply r;
    ASSERT_TRUE(ParseCloudErrorReply("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Error>\n  <Code>NoSuchKey</Code>\n"
                                     "  <Message>The specified key does not exist.</Message>\n"
                                     "  <RequestId>5B8C</RequestId>\n  <Key>dig/x</Key>\n</Error>\n",
                                     &r));
    EXPECT_EQ(r.Code, "NoSuchKey");
    EXPECT_EQ(r.Message, "The specified key does not exist.");
    EXPECT_EQ(r.RequestId, "5B8C");

    // Empty input, plain text, a wrong root element and an unclosed tag must each be rejected,
    // leaving Code empty.
    for (const char* bad : {"", "not xml", "<Other><Code>x</Code></Other>", "<Error><Code>x"}) {
        CloudErrorReply none;
        EXPECT_FALSE(ParseCloudErrorReply(bad, &none)) << bad;
        EXPECT_TRUE(none.Code.empty());
    }
}
