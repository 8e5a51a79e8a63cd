// The object store with request signing, against a running wqsim.
#include <gtest/gtest.h>

#include <memory>

#include "SimTestClient.h"
#include "WqsimFixture.h"

using simtest::StoreCredential;
using simtest::StoreRequest;

// One wqsim serves the whole suite, with a fixed seed and clock, and is logged in once as demo.
// TearDown clears injected faults after each test so that a fault cannot reach the next one.
class WqsimStore : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        sim_ = std::make_unique<WqsimProcess>();
        ASSERT_TRUE(sim_->Start({"--seed", "7", "--clock", "2018-09-03 10:00:00"}));
        // Only the Set-Cookie of the login is kept and the login body is not checked. An empty
        // cookie therefore shows up later, as failing credential requests.
        cookie_ = simtest::HttpGet(sim_->Ports().web, "/kvo/data/sysLogin!login.action?type=1&account=demo&password=demo").setCookie;
    }
    static void TearDownTestSuite() { sim_.reset(); }
    void TearDown() override { simtest::HttpGet(sim_->Ports().web, "/_wqsim/fault?clear=1"); }

    // Each call fetches a fresh credential of the named kind with the suite's cookie. This matters
    // after expire-credentials, when only a newly fetched credential can succeed. The JSON keys
    // fill the id, secret and token of StoreCredential, in that order.
    static StoreCredential Credential(const std::string& kind) {
        const Json::Value d =
            simtest::ParseJson(simtest::HttpGet(sim_->Ports().web, "/kvo/data/market!" + kind + ".action", cookie_).body)["data"];
        return {d["accesskeyid"].asString(), d["accesskeysecret"].asString(), d["securitytoken"].asString()};
    }
    static int Port() { return sim_->Ports().store; }
    // Takes the text between the first <Code> and </Code>, where 6 is the length of "<Code>". For
    // "<Code>NoSuchKey</Code>", a is 0 and b is 15, so substr(6, 9) gives "NoSuchKey". A body
    // missing either tag yields "".
    static std::string ErrorCode(const simtest::HttpReply& r) {
        const size_t a = r.body.find("<Code>"), b = r.body.find("</Code>");
        return a == std::string::npos || b == std::string::npos ? "" : r.body.substr(a + 6, b - a - 6);
    }

    static std::unique_ptr<WqsimProcess> sim_;
    static std::string cookie_;
};

std::unique_ptr<WqsimProcess> WqsimStore::sim_;
std::string WqsimStore::cookie_;

TEST_F(WqsimStore, SignedHistoryDownloads) {
    const StoreCredential c = Credential("readAuthorize");
    // Each object lists the field count and separator expected on the first line of its
    // decompressed body: 8 fields for the 1m object, 7 for the day object and 40 for the tick
    // object.
    const struct {
        const char* object;
        size_t fields;
        char separator;
    } objects[] = {
        {"dig/SHFE/RB/201808/SHFE_RB_01.1m", 8, ','},
        {"dig/SHFE/RB/SHFE_RB_01.day", 7, ','},
        {"dig/DCE/M/01/20180831.tick", 40, ','},
    };
    for (const auto& o : objects) {
        const simtest::HttpReply r = StoreRequest(Port(), c, "GET", "nuvora", o.object);
        ASSERT_EQ(r.status, 200) << o.object << r.body;
        const std::vector<std::string> lines = simtest::Lines(simtest::Gunzip(r.body));
        ASSERT_FALSE(lines.empty()) << o.object;
        EXPECT_EQ(simtest::Split(lines.front(), o.separator).size(), o.fields) << o.object;
    }
    // MI.config is gzipped JSON whose members are keyed in the exchange_code form, such as
    // SHFE_RB.
    const simtest::HttpReply config = StoreRequest(Port(), c, "GET", "nuvora", "dig/MI.config");
    ASSERT_EQ(config.status, 200);
    EXPECT_TRUE(simtest::ParseJson(simtest::Gunzip(config.body)).isMember("SHFE_RB"));
}

TEST_F(WqsimStore, RefusesWrongSignaturesAndUnknownObjects) {
    const StoreCredential c = Credential("readAuthorize");
    // The request is signed with a secret other than the credential's, so the store must report a
    // signature mismatch, not a missing object.
    const simtest::HttpReply wrong = StoreRequest(Port(), c, "GET", "nuvora", "dig/MI.config", "", {}, "not-the-secret");
    EXPECT_EQ(wrong.status, 403);
    EXPECT_EQ(ErrorCode(wrong), "SignatureDoesNotMatch");
    StoreCredential forged = c;
    // The key id and secret are right, but a token the store never issued is still refused.
    forged.token = "CAISforged";
    EXPECT_EQ(StoreRequest(Port(), forged, "GET", "nuvora", "dig/MI.config").status, 403);
    // A signed request for an object with no data gets 404 with the NoSuchKey code, not an empty
    // body.
    const simtest::HttpReply missing = StoreRequest(Port(), c, "GET", "nuvora", "dig/SHFE/RB/209901/SHFE_RB_01.1m");
    EXPECT_EQ(missing.status, 404);
    EXPECT_EQ(ErrorCode(missing), "NoSuchKey");
    // A bare httplib request carries no signature at all. ASSERT_TRUE makes sure a reply came
    // before its status is read.
    httplib::Client plain("127.0.0.1", Port());
    auto unsigned_ = plain.Get("/nuvora/dig/MI.config");
    ASSERT_TRUE(unsigned_);
    EXPECT_EQ(unsigned_->status, 403);
}

// Each credential works only on its own bucket and direction. The write credential cannot read
// history, and the history credential can write to neither bucket.
TEST_F(WqsimStore, CredentialsCoverTheirOwnBucketOnly) {
    const StoreCredential history = Credential("readAuthorize");
    const StoreCredential write = Credential("pcWriteAuthorize");
    EXPECT_EQ(StoreRequest(Port(), write, "GET", "nuvora", "dig/MI.config").status, 403);
    EXPECT_EQ(StoreRequest(Port(), history, "PUT", "nuvora", "dig/MI.config", "x").status, 403);
    EXPECT_EQ(StoreRequest(Port(), history, "PUT", "duvadiva", "voice/x.wav", "x").status, 403);
}

TEST_F(WqsimStore, UserFilesRoundTripWithAuthor) {
    const StoreCredential write = Credential("pcWriteAuthorize");
    const StoreCredential read = Credential("pcReadAuthorize");
    // The explicit length keeps all 12 bytes, because a char* constructor would stop at the first
    // NUL.
    const std::string bytes("RIFF\0\0\0\0WAVE", 12);
    EXPECT_EQ(StoreRequest(Port(), write, "PUT", "duvadiva", "voice/", "").status, 200);
    // The custom metadata header is stored with the object and must come back unchanged on GET.
    ASSERT_EQ(StoreRequest(Port(), write, "PUT", "duvadiva", "voice/0123456789ABCDEF0123456789ABCDEF.wav", bytes,
                           {{"x-oss-meta-author", "oss"}}).status, 200);
    const simtest::HttpReply got = StoreRequest(Port(), read, "GET", "duvadiva", "voice/0123456789ABCDEF0123456789ABCDEF.wav");
    ASSERT_EQ(got.status, 200);
    EXPECT_EQ(got.body, bytes);
    EXPECT_EQ(got.headers.at("x-oss-meta-author"), "oss");
    EXPECT_EQ(StoreRequest(Port(), read, "GET", "duvadiva", "voice/none.wav").status, 404);

    // An upload the store fails on request is not kept.
    simtest::HttpGet(sim_->Ports().web, "/_wqsim/fault?store.put-fail=lost");
    EXPECT_EQ(StoreRequest(Port(), write, "PUT", "duvadiva", "voice/lost.wav", bytes).status, 500);
    EXPECT_EQ(StoreRequest(Port(), read, "GET", "duvadiva", "voice/lost.wav").status, 404);
    simtest::HttpGet(sim_->Ports().web, "/_wqsim/fault?clear=1");
}

TEST_F(WqsimStore, ExpiredCredentialsAndInjectedErrors) {
    const StoreCredential c = Credential("readAuthorize");
    simtest::HttpGet(sim_->Ports().web, "/_wqsim/fault?store.404=MI.config");
    EXPECT_EQ(StoreRequest(Port(), c, "GET", "nuvora", "dig/MI.config").status, 404);
    // clear=1 in the same query drops the 404 fault, so only the 403 fault decides this request.
    simtest::HttpGet(sim_->Ports().web, "/_wqsim/fault?clear=1&store.403=MI.config");
    EXPECT_EQ(StoreRequest(Port(), c, "GET", "nuvora", "dig/MI.config").status, 403);
    simtest::HttpGet(sim_->Ports().web, "/_wqsim/fault?clear=1");
    // expire-credentials makes the already issued credential c fail, with the SecurityTokenExpired
    // code.
    simtest::HttpGet(sim_->Ports().web, "/_wqsim/expire-credentials");
    const simtest::HttpReply expired = StoreRequest(Port(), c, "GET", "nuvora", "dig/MI.config");
    EXPECT_EQ(expired.status, 403);
    EXPECT_EQ(ErrorCode(expired), "SecurityTokenExpired");
    // New credentials work again; with the fault they are born expired.
    EXPECT_EQ(StoreRequest(Port(), Credential("readAuthorize"), "GET", "nuvora", "dig/MI.config").status, 200);
    // This fault stays set until TearDown clears it, so any credential fetched after it is
    // refused.
    simtest::HttpGet(sim_->Ports().web, "/_wqsim/fault?creds.expired=1");
    EXPECT_EQ(StoreRequest(Port(), Credential("readAuthorize"), "GET", "nuvora", "dig/MI.config").status, 403);
}

// history.flat on SHFE_RB_01 must turn the last 30 lines of its day file into a single price in
// all four price fields, while another contract's file keeps varying.
TEST_F(WqsimStore, FlatHistorySwitchEndsMatchingDayFilesInOnePrice) {
    const StoreCredential c = Credential("readAuthorize");
    // Keeps fields 1 to 4 of each line; at() throws on a short line. EXPECT is used instead of
    // ASSERT because ASSERT needs a void-returning function.
    auto prices = [&](const char* object) {
        const simtest::HttpReply r = StoreRequest(Port(), c, "GET", "nuvora", object);
        EXPECT_EQ(r.status, 200) << object;
        std::vector<std::vector<std::string>> out;
        for (const std::string& line : simtest::Lines(simtest::Gunzip(r.body))) {
            const std::vector<std::string> f = simtest::Split(line, ',');
            out.push_back({f.at(1), f.at(2), f.at(3), f.at(4)});
        }
        return out;
    };
    simtest::HttpGet(sim_->Ports().web, "/_wqsim/fault?history.flat=SHFE_RB_01");
    const auto flat = prices("dig/SHFE/RB/SHFE_RB_01.day");
    const auto other = prices("dig/SHFE/CU/SHFE_CU_01.day");
    // More than 31 lines guarantees that the line just before the 30-line stretch exists.
    ASSERT_GT(flat.size(), 31u);
    // The reference line is the first price of the last line, repeated across all four fields.
    const std::vector<std::string> one(4, flat.back()[0]);
    for (std::size_t i = flat.size() - 30; i < flat.size(); ++i)
        EXPECT_EQ(flat[i], one) << "line " << i;
    // A differing line just before the stretch shows that the stretch is exactly 30 lines, not
    // longer.
    EXPECT_NE(flat[flat.size() - 31], one) << "the stretch is 30 days long";
    ASSERT_GT(other.size(), 2u);
    EXPECT_NE(other.back(), other[other.size() - 2]) << "other files keep their prices";
}
