// Object-store requests against a loopback server: what goes on the wire,
// how replies come back, and how every failure becomes a status code.
#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include <apr_strings.h>
#include <gtest/gtest.h>

#include "platform/cloud/CloudSignature.h"
#include "platform/cloud/CloudStore.h"
#include "tests/common/LoopbackHttpServer.h"

namespace {

// Each test starts the HTTP layer and then a pool for its options; TearDown undoes both in reverse
// order.
class CloudStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(CloudHttpStart(), 0);
        ASSERT_EQ(apr_pool_create_ex(&pool, nullptr, nullptr, nullptr), APR_SUCCESS);
    }
    void TearDown() override
    {
        apr_pool_destroy(pool);
        CloudHttpStop();
    }

    // Credentials are fixed; only the endpoint varies, taken from a loopback server or an address
    // chosen to fail.
    CloudRequestOptions* Options(const std::string& endpoint)
    {
        CloudRequestOptions* o = CloudRequestOptionsCreate(pool);
        o->Endpoint = apr_pstrdup(pool, endpoint.c_str());
        o->AccessKeyId = "STS.id";
        o->AccessKeySecret = "s3cret";
        o->SecurityToken = "CAIStoken";
        return o;
    }

    static std::string Bytes(const CloudBlockList& list)
    {
        std::string out;
        for (const CloudBlock* b = list.Head; b; b = b->Next)
            out.append(b->Data, b->Length);
        return out;
    }

    apr_pool_t* pool = nullptr;
};

}  // namespace

TEST_F(CloudStoreTest, GetSignsThePathStyleRequestAndReturnsBlocksAndHeaders)
{
    // At 70000 bytes the body may arrive in more than one block, and Bytes must join them back in
    // order.
    const std::string object(70000, 'x');
    LoopbackHttpServer server([&](const LoopbackRequest&) {
        LoopbackResponse r;
        r.body = object;
        r.headers = {"ETag: \"ABC\"", "x-oss-request-id: 42"};
        return r;
    });
    CloudBlockList blocks;
    CloudListInit(&blocks);
    apr_table_t* reply = nullptr;
    CloudStatus* s = CloudGetObjectToBuffer(Options(server.hostPort()), "nuvora", "dig/a b.1m", nullptr, nullptr,
                                            &blocks, &reply);
    ASSERT_TRUE(CloudStatusIsOk(s));
    EXPECT_EQ(s->Code, 200);
    EXPECT_EQ(Bytes(blocks), object);
    ASSERT_NE(reply, nullptr);
    EXPECT_STREQ(apr_table_get(reply, "ETag"), "\"ABC\"");

    ASSERT_EQ(server.requests().size(), 1u);
    LoopbackRequest req = server.requests()[0];
    // Path style: the bucket leads the path, and the space in the object name is sent as %20.
    EXPECT_EQ(req.path, "/nuvora/dig/a%20b.1m");
    EXPECT_EQ(req.headers["x-oss-security-token"], "CAIStoken");
    // A GET sends no Content-Type, so that line of the string to sign stays empty.
    EXPECT_EQ(req.headers.count("content-type"), 0u);
    CloudSignedParts signedParts;
    signedParts.Verb = "GET";
    // The signature is rebuilt from the Date header the server actually received, so the
    // comparison does not depend on the clock. MD5 and type stay empty, as for any GET without a
    // body.
    signedParts.Date = req.headers["date"];
    signedParts.OssHeaders = {{"x-oss-security-token", "CAIStoken"}};
    signedParts.Resource = "/nuvora/dig/a b.1m";
    // The signed resource keeps the raw space, unlike the encoded path on the wire.
    EXPECT_EQ(req.headers["authorization"], CloudAuthorization("STS.id", "s3cret", signedParts));
}

TEST_F(CloudStoreTest, RefusalsKeepTheirStatusAndTheStoresErrorCode)
{
    LoopbackHttpServer server([](const LoopbackRequest& req) {
        LoopbackResponse r;
        if (req.path.find("missing") != std::string::npos) {
            r.status = 404;
            r.body = "<?xml version=\"1.0\"?><Error><Code>NoSuchKey</Code><Message>gone</Message>"
                     "<RequestId>R1</RequestId></Error>";
        } else {
            r.status = 503;
            r.body = "busy";
        }
        return r;
    });
    CloudBlockList blocks;
    CloudListInit(&blocks);
    CloudStatus* s = CloudGetObjectToBuffer(Options(server.hostPort()), "nuvora", "dig/missing", nullptr, nullptr,
                                            &blocks, nullptr);
    // An XML error body fills in the store's code and request id alongside the HTTP status.
    EXPECT_EQ(s->Code, 404);
    EXPECT_STREQ(s->ErrorCode, "NoSuchKey");
    EXPECT_STREQ(s->RequestId, "R1");
    EXPECT_EQ(blocks.Head, nullptr);

    s = CloudGetObjectToBuffer(Options(server.hostPort()), "nuvora", "dig/busy", nullptr, nullptr, &blocks, nullptr);
    EXPECT_EQ(s->Code, 503);
    EXPECT_FALSE(CloudStatusIsOk(s));
    // A body that is not XML keeps the status but leaves no error code.
    EXPECT_EQ(s->ErrorCode, nullptr);
    EXPECT_EQ(blocks.Head, nullptr);
}

TEST_F(CloudStoreTest, KitFailuresAreCodesOutsideTheSuccessRange)
{
    LoopbackHttpServer silent([](const LoopbackRequest&) {
        LoopbackResponse r;
        r.silent = true;
        return r;
    });
    int closedPort = 0;
    {
        LoopbackHttpServer gone([](const LoopbackRequest&) { return LoopbackResponse(); });
        // Destroying the server closes its port, so the request below cannot connect.
        closedPort = gone.port();
    }
    CloudBlockList blocks;
    CloudListInit(&blocks);
    auto get = [&](CloudRequestOptions* o, const char* bucket, const char* object) {
        return CloudGetObjectToBuffer(o, bucket, object, nullptr, nullptr, &blocks, nullptr)->Code;
    };
    EXPECT_EQ(get(Options("127.0.0.1:" + std::to_string(closedPort)), "nuvora", "dig/a"), kCloudStatusTransportError);
    // A bucket with ../, an empty object name and an ftp endpoint are each reported as invalid
    // arguments, not transport errors.
    EXPECT_EQ(get(Options(silent.hostPort()), "../etc", "dig/a"), kCloudStatusInvalidArgument);
    EXPECT_EQ(get(Options(silent.hostPort()), "nuvora", ""), kCloudStatusInvalidArgument);
    EXPECT_EQ(get(Options("ftp://127.0.0.1"), "nuvora", "dig/a"), kCloudStatusInvalidArgument);

    apr_table_t* headers = apr_table_make(pool, 1);
    // A header value carrying CR LF would add a header line of its own, so the request is refused
    // as an invalid argument.
    apr_table_set(headers, "x-oss-meta-author", "oss\r\nX-Evil: 1");
    CloudStatus* s = CloudGetObjectToBuffer(Options(silent.hostPort()), "nuvora", "dig/a", headers, nullptr, &blocks,
                                            nullptr);
    EXPECT_EQ(s->Code, kCloudStatusInvalidArgument);

    // A request that never gets an answer ends when its owner cancels it.
    std::atomic<bool> cancel{false};
    CloudRequestOptions* o = Options(silent.hostPort());
    // The controller holds a pointer to this flag. Setting it after 200 ms must end the otherwise
    // unanswered request with the cancelled code well within 5 s.
    o->Controller->Cancel = &cancel;
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        cancel = true;
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(get(o, "nuvora", "dig/a"), kCloudStatusCancelled);
    stopper.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));

    // The same without a cancel: the controller's bound ends it.
    o = Options(silent.hostPort());
    // A 300 ms total bound turns the silent server into a transport error, and the block list
    // stays empty.
    o->Controller->TotalTimeoutMs = 300;
    EXPECT_EQ(get(o, "nuvora", "dig/a"), kCloudStatusTransportError);
    EXPECT_EQ(blocks.Head, nullptr);
}

TEST(CloudStoreLifetime, RequestsNeedTheHttpIoStarted)
{
    ASSERT_EQ(CloudHttpStart(), 0);
    apr_pool_t* pool = nullptr;
    apr_pool_create_ex(&pool, nullptr, nullptr, nullptr);
    CloudRequestOptions* o = CloudRequestOptionsCreate(pool);
    o->Endpoint = "127.0.0.1:1";
    // Starts are counted: the first stop leaves the second start in force.
    ASSERT_EQ(CloudHttpStart(), 0);
    CloudHttpStop();
    // The request to port 1 is only checked for not being refused as not started; how it fails
    // otherwise does not matter.
    EXPECT_NE(CloudGetObjectToBuffer(o, "nuvora", "dig/a", nullptr, nullptr, nullptr, nullptr)->Code,
              kCloudStatusNotStarted);
    apr_pool_destroy(pool);
    // This stop balances the first start, so no start is left in force for the call below.
    CloudHttpStop();

    // Without any start APR itself is down, so only the argument checks run.
    EXPECT_EQ(CloudGetObjectToBuffer(nullptr, "nuvora", "dig/a", nullptr, nullptr, nullptr, nullptr), nullptr);
}
