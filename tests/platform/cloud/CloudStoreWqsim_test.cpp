// The object-store requests against wqsim, whose store checks every signature
// and the credentials the web service issued: objects come back, user files go
// up with their metadata, and refusals carry the store's error codes.
#include <regex>
#include <string>

#include <apr_strings.h>
#include <gtest/gtest.h>

#include "platform/cloud/CloudStore.h"
#include "platform/net/HttpGet.h"
#include "tests/sim/WqsimFixture.h"

namespace {

// The three fields a credential reply carries; any of them is empty when JsonString finds no
// match.
struct Credentials {
    std::string id, secret, token;
};

// Pulls a string field out of JSON with a regex. It takes the first quoted value under that name,
// cannot cross an embedded quote, and returns an empty string when the name is absent.
std::string JsonString(const std::string& json, const std::string& name)
{
    std::smatch m;
    if (std::regex_search(json, m, std::regex("\"" + name + "\"\\s*:\\s*\"([^\"]*)\"")))
        return m[1].str();
    return {};
}

class CloudStoreWqsim : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fixed seed and clock make the simulator's data and credential times repeatable.
        ASSERT_TRUE(sim.Start({"--seed", "7", "--clock", "2018-09-03 10:00:00"}));
        // Cookies are cleared before logging in, so each test works from its own login rather than
        // one left by an earlier test.
        ClearHttpCookies();
        ASSERT_TRUE(Get("/kvo/data/sysLogin!login.action?type=1&account=demo&password=demo").find("\"status\":1") !=
                    std::string::npos);
        // The HTTP layer starts before the pool is created, and TearDown destroys the pool before
        // stopping it, keeping the reverse order.
        ASSERT_EQ(CloudHttpStart(), 0);
        apr_pool_create_ex(&pool, nullptr, nullptr, nullptr);
    }
    void TearDown() override
    {
        apr_pool_destroy(pool);
        CloudHttpStop();
        ClearHttpCookies();
    }

    std::string Get(const std::string& path)
    {
        HttpRequest r;
        r.Url = "http://" + sim.WebAddress() + path;
        return HttpGet(r).Body;
    }

    Credentials Issue(const char* path)
    {
        const std::string reply = Get(path);
        return {JsonString(reply, "accesskeyid"), JsonString(reply, "accesskeysecret"),
                JsonString(reply, "securitytoken")};
    }

    CloudRequestOptions* Options(const Credentials& c)
    {
        CloudRequestOptions* o = CloudRequestOptionsCreate(pool);
        // Every string is copied into the pool, so the options outlive the temporaries they came
        // from until TearDown destroys the pool.
        o->Endpoint = apr_pstrdup(pool, ("http://" + sim.StoreEndpoint()).c_str());
        o->AccessKeyId = apr_pstrdup(pool, c.id.c_str());
        o->AccessKeySecret = apr_pstrdup(pool, c.secret.c_str());
        o->SecurityToken = apr_pstrdup(pool, c.token.c_str());
        return o;
    }

    // Joins the received blocks in list order into one string.
    static std::string Bytes(const CloudBlockList& list)
    {
        std::string out;
        for (const CloudBlock* b = list.Head; b; b = b->Next)
            out.append(b->Data, b->Length);
        return out;
    }

    WqsimProcess sim;
    apr_pool_t* pool = nullptr;
};

}  // namespace

TEST_F(CloudStoreWqsim, HistoryObjectComesBackWithAnAcceptedSignature)
{
    const Credentials c = Issue("/kvo/data/market!readAuthorize.action");
    ASSERT_FALSE(c.id.empty());
    CloudBlockList blocks;
    CloudListInit(&blocks);
    CloudStatus* s = CloudGetObjectToBuffer(Options(c), "nuvora", "dig/MI.config", nullptr, nullptr, &blocks, nullptr);
    ASSERT_EQ(s->Code, 200) << (s->ErrorCode ? s->ErrorCode : "");
    const std::string gz = Bytes(blocks);
    ASSERT_GT(gz.size(), 2u);
    EXPECT_EQ(static_cast<unsigned char>(gz[0]), 0x1f);  // gzip

    // The same block list is reused; a missing object answers 404 with the store's NoSuchKey code.
    s = CloudGetObjectToBuffer(Options(c), "nuvora", "dig/SHFE/cu/nothing.day", nullptr, nullptr, &blocks, nullptr);
    EXPECT_EQ(s->Code, 404);
    EXPECT_STREQ(s->ErrorCode, "NoSuchKey");
}

TEST_F(CloudStoreWqsim, UserFileGoesUpWithItsAuthorAndComesBack)
{
    const Credentials write = Issue("/kvo/data/market!pcWriteAuthorize.action");
    const Credentials read = Issue("/kvo/data/market!pcReadAuthorize.action");
    // Ten header bytes with embedded NULs plus 5000 more bytes check that the body travels as
    // binary, not as a C string.
    const std::string bytes = std::string("RIFF\0\0wave", 10) + std::string(5000, '\x7f');
    CloudBlockList up;
    CloudListInit(&up);
    CloudListAppend(&up, CloudBlockCreate(pool, bytes.data(), bytes.size()));
    apr_table_t* headers = apr_table_make(pool, 1);
    // The metadata header goes up with the upload and is expected back on the later read.
    apr_table_set(headers, "x-oss-meta-author", "oss");
    CloudStatus* s = CloudPutObjectFromBuffer(Options(write), "duvadiva", "voice/0123.wav", &up, headers, nullptr);
    ASSERT_EQ(s->Code, 200) << (s->ErrorCode ? s->ErrorCode : "");
    // A name ending in / with no block list uploads an empty body.
    s = CloudPutObjectFromBuffer(Options(write), "duvadiva", "voice/", nullptr, nullptr, nullptr);
    EXPECT_EQ(s->Code, 200) << "an empty folder marker";

    CloudBlockList down;
    CloudListInit(&down);
    apr_table_t* reply = nullptr;
    // Passing &reply collects the response headers, where the uploaded metadata must reappear.
    s = CloudGetObjectToBuffer(Options(read), "duvadiva", "voice/0123.wav", nullptr, nullptr, &down, &reply);
    ASSERT_EQ(s->Code, 200);
    EXPECT_EQ(Bytes(down), bytes);
    EXPECT_STREQ(apr_table_get(reply, "x-oss-meta-author"), "oss");

    // Read credentials may not write.
    s = CloudPutObjectFromBuffer(Options(read), "duvadiva", "voice/x.wav", &up, nullptr, nullptr);
    EXPECT_EQ(s->Code, 403);
}

TEST_F(CloudStoreWqsim, BadOrExpiredCredentialsAreRefusedWithTheStoresCode)
{
    Credentials c = Issue("/kvo/data/market!readAuthorize.action");
    Credentials wrong = c;
    // Changing only the secret leaves the key id and token as issued, so the store answers with a
    // signature mismatch.
    wrong.secret += "x";
    CloudBlockList blocks;
    CloudListInit(&blocks);
    CloudStatus* s =
        CloudGetObjectToBuffer(Options(wrong), "nuvora", "dig/MI.config", nullptr, nullptr, &blocks, nullptr);
    EXPECT_EQ(s->Code, 403);
    EXPECT_STREQ(s->ErrorCode, "SignatureDoesNotMatch");

    // The simulator's control path expires the issued credentials. The same, otherwise correctly
    // signed request is then refused with SecurityTokenExpired.
    Get("/_wqsim/expire-credentials");
    s = CloudGetObjectToBuffer(Options(c), "nuvora", "dig/MI.config", nullptr, nullptr, &blocks, nullptr);
    EXPECT_EQ(s->Code, 403);
    EXPECT_STREQ(s->ErrorCode, "SecurityTokenExpired");
    // A refused request leaves the block list empty.
    EXPECT_EQ(blocks.Head, nullptr);
}
