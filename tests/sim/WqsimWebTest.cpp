// The web service as the client and its pages use it, against a running wqsim.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>

#include "SimTestClient.h"
#include "WqsimFixture.h"

using simtest::HttpGet;
using simtest::ParseJson;

namespace {

// Computes MD5 with OpenSSL's EVP_Digest and writes each byte as two lowercase hex digits, so a
// 16-byte digest gives 32 characters. buf holds two digits plus the terminating NUL.
std::string Md5Hex(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(text.data(), text.size(), digest, &len, EVP_md5(), nullptr);
    std::string out;
    char buf[3];
    for (unsigned i = 0; i < len; ++i) {
        std::snprintf(buf, sizeof buf, "%02x", digest[i]);
        out += buf;
    }
    return out;
}

}  // namespace

// A single wqsim is shared by every test in the suite, so state such as deleted albums or
// registered users carries over between tests. Faults are cleared after each test.
class WqsimWeb : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        sim_ = std::make_unique<WqsimProcess>();
        ASSERT_TRUE(sim_->Start({"--seed", "7", "--clock", "2018-09-03 10:00:00"}));
    }
    static void TearDownTestSuite() { sim_.reset(); }
    void TearDown() override { Get("/_wqsim/fault?clear=1"); }

    // An empty cookie sends the request without a session.
    static simtest::HttpReply Get(const std::string& path, const std::string& cookie = "") {
        return HttpGet(sim_->Ports().web, path, cookie);
    }
    static Json::Value GetJson(const std::string& path, const std::string& cookie = "") {
        return ParseJson(Get(path, cookie).body);
    }
    // Logs in by password (type=1) and returns the session cookie only when status is 1, otherwise
    // "", so callers assert on an empty result. Account and password go into the query unescaped.
    static std::string Login(const std::string& account = "demo", const std::string& password = "demo") {
        const simtest::HttpReply r =
            Get("/kvo/data/sysLogin!login.action?type=1&account=" + account + "&password=" + password +
                "&phone=&random=&code=&device=pc&versionType=1");
        return ParseJson(r.body)["status"].asInt() == 1 ? r.setCookie : "";
    }

    static std::unique_ptr<WqsimProcess> sim_;
};

std::unique_ptr<WqsimProcess> WqsimWeb::sim_;

TEST_F(WqsimWeb, ServiceAddressNamesItself) {
    // wqsim must name its own web address, the same one the fixture reports.
    const Json::Value r = GetJson("/kvo/app/appVersionAction!serviceAddress.action");
    EXPECT_TRUE(r["status"].asBool());
    EXPECT_EQ(r["data"].asString(), sim_->WebAddress());
}

TEST_F(WqsimWeb, LoginByPasswordSmsCodeAndToken) {
    const std::string prefix = "/kvo/data/sysLogin!login.action?";
    const Json::Value bad = GetJson(prefix + "type=1&account=demo&password=wrong&phone=&random=&code=&device=pc&versionType=1");
    EXPECT_EQ(bad["status"].asInt(), 0);
    EXPECT_FALSE(bad["msg"].asString().empty());
    // This SMS login uses a different random code from the one accepted further down, and must be
    // refused.
    EXPECT_EQ(GetJson(prefix + "type=3&account=13800000000&password=&phone=13800000000&random=000000")["status"].asInt(), 0);

    const std::string cookie = Login();
    ASSERT_FALSE(cookie.empty());
    // Without a cookie, queryLogin refuses.
    EXPECT_EQ(GetJson("/kvo/data/xuser!queryLogin.action")["status"].asInt(), 0);
    const Json::Value info = GetJson("/kvo/data/xuser!queryLogin.action", cookie)["data"]["userinfo"]["data"];
    EXPECT_EQ(info["account"].asString(), "demo");
    EXPECT_EQ(info["id"].asString(), "10001");
    const std::string token = info["nuvoratoken"].asString();
    ASSERT_FALSE(token.empty());

    const simtest::HttpReply sms =
        Get(prefix + "type=3&account=13800000000&password=&phone=13800000000&random=123456&code=&device=pc&versionType=1");
    EXPECT_EQ(ParseJson(sms.body)["status"].asInt(), 1);
    // Logging in by the token from queryLogin (type=7) opens a new session, and its cookie must
    // pass hello.
    const simtest::HttpReply byToken = Get(prefix + "type=7&token=" + token);
    EXPECT_EQ(ParseJson(byToken.body)["status"].asInt(), 1);
    EXPECT_EQ(GetJson("/kvo/data/xuser!hello.action?device=pc", byToken.setCookie)["status"].asInt(), 1);

    // The avatar address answers a PNG picture.
    const std::string pic = info["headerpicpath"].asString();
    // headerpicpath is an absolute URL on the web service. The prefix is checked, then stripped,
    // so that Get can fetch the path.
    const std::string base = "http://" + sim_->WebAddress();
    ASSERT_EQ(pic.compare(0, base.size(), base), 0) << pic;
    const simtest::HttpReply png = Get(pic.substr(base.size()));
    // The first 8 bytes must be the PNG signature.
    EXPECT_EQ(png.body.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
}

// Five exchanges are expected, and at least 40 breeds in all. Every listed key must be a JSON
// string, even numeric ones such as tick and poundage, and every TimeSegment entry must have at
// least five members. CU is checked field by field.
TEST_F(WqsimWeb, BreedListCarriesEveryExchangeAndSession) {
    const Json::Value r = GetJson("/kvo/data/market!breadList.action");
    ASSERT_EQ(r["data"].size(), 5u);
    unsigned breeds = 0;
    for (const Json::Value& ex : r["data"]) {
        for (const Json::Value& b : ex["breedlist"]) {
            ++breeds;
            for (const char* key : {"code", "name", "type", "unit", "tick", "pect", "deno", "poundagetype", "poundage", "marginlevel"})
                EXPECT_TRUE(b[key].isString()) << b["code"].asString() << " " << key;
            for (const Json::Value& seg : b["TimeSegment"]) EXPECT_GE(seg.size(), 5u);
            if (b["code"].asString() == "CU") {
                ASSERT_EQ(b["TimeSegment"].size(), 4u);
                EXPECT_EQ(b["TimeSegment"][0]["flag1"].asString(), "P");
                EXPECT_EQ(b["TimeSegment"][0]["to"].asString(), "10000");
                EXPECT_EQ(b["TimeSegment"][1]["to"].asString(), "101500");
                EXPECT_EQ(b["TimeSegment"][2]["from"].asString(), "103000");
                EXPECT_EQ(b["name"].asString(), "沪铜");
                EXPECT_EQ(b["poundage"].asString(), "0.00005");
            }
        }
    }
    EXPECT_GE(breeds, 40u);
}

// hello answers 1 with a session and 0 without one. After session.elsewhere, the session's own
// requests are refused with code 9999, while anonymous ones are refused without it.
TEST_F(WqsimWeb, KeepAliveAndLoggedInElsewhere) {
    const std::string cookie = Login();
    EXPECT_EQ(GetJson("/kvo/data/xuser!hello.action?device=pc", cookie)["status"].asInt(), 1);
    const simtest::HttpReply anonymous = Get("/kvo/data/xuser!hello.action?device=pc");
    EXPECT_EQ(ParseJson(anonymous.body)["status"].asInt(), 0);
    // npos means "9999" appears nowhere in the body.
    EXPECT_EQ(anonymous.body.find("9999"), std::string::npos);
    Get("/_wqsim/fault?session.elsewhere=1");
    const simtest::HttpReply kicked = Get("/kvo/data/xuser!hello.action?device=pc", cookie);
    EXPECT_EQ(ParseJson(kicked.body)["status"].asInt(), 0);
    EXPECT_NE(kicked.body.find("9999"), std::string::npos);
    // The user's own requests are refused alike, those of the user centre's
    // pages and of its account page.
    for (const char* path : {"/kvo/data/xuser!queryLogin.action", "/kvo/data/xuser!view.action"}) {
        const simtest::HttpReply refused = Get(path, cookie);
        EXPECT_EQ(ParseJson(refused.body)["status"].asInt(), 0) << path;
        EXPECT_EQ(ParseJson(refused.body)["code"].asString(), "9999") << path;
    }
    // Requests without a session are refused as before, without the code.
    EXPECT_EQ(Get("/kvo/data/xuser!view.action").body.find("9999"), std::string::npos);
}

// forget-sessions must invalidate the cookie and the token alike. A session cookie is then refused
// for hello and for credentials, and the token login fails with its own message.
TEST_F(WqsimWeb, ForgottenSessionsRefuseTheirCookiesAndTokensUntilTheNextLogin) {
    const std::string cookie = Login();
    const std::string token =
        GetJson("/kvo/data/xuser!queryLogin.action", cookie)["data"]["userinfo"]["data"]["nuvoratoken"].asString();
    ASSERT_FALSE(token.empty());
    Get("/_wqsim/forget-sessions");
    const Json::Value hello = GetJson("/kvo/data/xuser!hello.action?device=pc", cookie);
    EXPECT_EQ(hello["status"].asInt(), 0);
    // The messages are compared exactly, as UTF-8 text.
    EXPECT_EQ(hello["msg"].asString(), "用户未登录");
    EXPECT_EQ(GetJson("/kvo/data/market!readAuthorize.action", cookie)["status"].asInt(), 0);
    const Json::Value byToken = GetJson("/kvo/data/sysLogin!login.action?type=7&token=" + token);
    EXPECT_EQ(byToken["status"].asInt(), 0);
    EXPECT_EQ(byToken["msg"].asString(), "登录已失效，请重新登录");

    // A new login by password is a session again, with a token of its own.
    const std::string again = Login();
    ASSERT_FALSE(again.empty());
    EXPECT_EQ(GetJson("/kvo/data/market!readAuthorize.action", again)["status"].asInt(), 1);
    const std::string renewed =
        GetJson("/kvo/data/xuser!queryLogin.action", again)["data"]["userinfo"]["data"]["nuvoratoken"].asString();
    // A new login issues a token different from the forgotten one, and only this new token logs
    // in.
    EXPECT_NE(renewed, token);
    EXPECT_EQ(GetJson("/kvo/data/sysLogin!login.action?type=7&token=" + renewed)["status"].asInt(), 1);
}

// The s header is the MD5 of t followed by a fixed suffix, and t is the current time in
// milliseconds. wqsim logs each SMS request in its state with signatureValid. The two mobiles tell
// the requests apart, and they must be the last two entries, in order.
TEST_F(WqsimWeb, SmsRequestChecksItsSignature) {
    // Seconds times 1000, so the millisecond part is always zero.
    const std::string t = std::to_string(static_cast<long long>(std::time(nullptr)) * 1000);
    const std::string good = Md5Hex(t + "nuvora-sms-sign-2018ab");
    EXPECT_EQ(ParseJson(HttpGet(sim_->Ports().web, "/kvo/data/market!sendSMS.action?mobile=13800000000", "",
                                {{"s", good}, {"t", t}}).body)["status"].asInt(), 1);
    EXPECT_EQ(ParseJson(HttpGet(sim_->Ports().web, "/kvo/data/market!sendSMS.action?mobile=13800000001", "",
                                {{"s", Md5Hex(t + "wrong")}, {"t", t}}).body)["status"].asInt(), 0);
    const Json::Value sms = GetJson("/_wqsim/state")["data"]["sms"];
    ASSERT_GE(sms.size(), 2u);
    EXPECT_TRUE(sms[sms.size() - 2]["signatureValid"].asBool());
    EXPECT_FALSE(sms[sms.size() - 1]["signatureValid"].asBool());
}

// Each of the three credential endpoints refuses without a session. With one, all four keys must
// be non-empty.
TEST_F(WqsimWeb, CredentialsNeedTheSession) {
    const std::string cookie = Login();
    for (const char* path : {"/kvo/data/market!pcWriteAuthorize.action", "/kvo/data/market!pcReadAuthorize.action",
                             "/kvo/data/market!readAuthorize.action"}) {
        EXPECT_EQ(GetJson(path)["status"].asInt(), 0) << path;
        const Json::Value d = GetJson(path, cookie)["data"];
        for (const char* key : {"securitytoken", "accesskeysecret", "expiration", "accesskeyid"})
            EXPECT_FALSE(d[key].asString().empty()) << path << " " << key;
    }
}

TEST_F(WqsimWeb, AccountPageRequests) {
    const std::string cookie = Login();
    // demo has two products, and the first must be marked main; its ID is used as pid below.
    const Json::Value products = GetJson("/kvo/data/xuser!view.action", cookie)["data"]["productList"];
    ASSERT_EQ(products.size(), 2u);
    EXPECT_EQ(products[0]["ISMAIN"].asString(), "1");
    const std::string pid = products[0]["ID"].asString();

    const Json::Value summary = GetJson("/kvo/data/xperformance!clientDetail.action?pid=" + pid, cookie)["data"];
    for (const char* key : {"ljsyl", "ljjlr", "drqy", "ljsxf", "ljtjts", "ljylts", "ljksts", "ljsl", "ljykb", "zdhc", "ljzpcss", "rpjfxd"})
        EXPECT_TRUE(summary["sumary"][key].isNumeric()) << key;
    ASSERT_GT(summary["ljsylList"].size(), 0u);
    // 19 characters is the length of a "YYYY-MM-DD HH:MM:SS" timestamp.
    EXPECT_EQ(summary["ljsylList"][0]["tradedate"].asString().size(), 19u);

    // The trade list is base64 of gzip of quoted records with eleven '|' fields.
    const Json::Value trades = GetJson("/kvo/data/xperformance!tradeDetail.action?pid=" + pid, cookie);
    // The data is decoded from base64 first, then gunzipped.
    std::string text = simtest::Gunzip(simtest::Base64Decode(trades["data"].asString()));
    ASSERT_FALSE(text.empty());
    // Dropping the quotes and brackets leaves comma-separated records. This relies on no record
    // containing a comma.
    std::erase_if(text, [](char c) { return c == '"' || c == '[' || c == ']'; });
    const std::vector<std::string> records = simtest::Split(text, ',');
    ASSERT_GT(records.size(), 10u);
    std::vector<std::string> ids;
    for (const std::string& rec : records) {
        const std::vector<std::string> f = simtest::Split(rec, '|');
        ASSERT_EQ(f.size(), 11u) << rec;
        // A value above 10^12 shows field 3 counts milliseconds; a seconds count would be about a
        // thousand times smaller.
        EXPECT_GT(std::stoll(f[3]), 1000000000000LL);  // milliseconds
        EXPECT_TRUE(f[4] == "buy" || f[4] == "sell");
        EXPECT_TRUE(f[5] == "open" || f[5] == "close");
        EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(f[1][1])) || std::isdigit(static_cast<unsigned char>(f[1][2])));
        // Field 0 of each record is kept so the album details can be matched against the trade
        // list.
        ids.push_back(f[0]);
    }

    const Json::Value albums = GetJson("/kvo/data/xAlbum!listAlbum.action?pid=" + pid, cookie)["data"];
    ASSERT_EQ(albums.size(), 2u);
    const std::string album = std::to_string(albums[0]["id"].asInt());
    const Json::Value detail = GetJson("/kvo/data/xAlbum!listAlbumDetail.action?albumid=" + album, cookie)["data"];
    ASSERT_GT(detail.size(), 0u);
    EXPECT_NE(std::find(ids.begin(), ids.end(), std::to_string(detail[0]["contractid"].asInt())), ids.end());
    // With delAlbum's delete made to fail, the album must survive (status 0, still two albums).
    // After clear, the delete succeeds and one album is left. That deletion stays in the shared
    // wqsim for later tests.
    Get("/_wqsim/fault?web.delete-fail=delAlbum");
    EXPECT_EQ(GetJson("/kvo/data/xAlbum!delAlbum.action?id=" + album, cookie)["status"].asInt(), 0);
    EXPECT_EQ(GetJson("/kvo/data/xAlbum!listAlbum.action?pid=" + pid, cookie)["data"].size(), 2u);
    Get("/_wqsim/fault?clear=1");
    EXPECT_EQ(GetJson("/kvo/data/xAlbum!delAlbum.action?id=" + album, cookie)["status"].asInt(), 1);
    EXPECT_EQ(GetJson("/kvo/data/xAlbum!listAlbum.action?pid=" + pid, cookie)["data"].size(), 1u);
}

TEST_F(WqsimWeb, AccountsOfOtherUsersStayPrivate) {
    // The registration stays in the shared wqsim, so the same name is taken from then on, as the
    // last check shows.
    const Json::Value reg = GetJson("/kvo/data/sysRegister!register.action?username=zhang_san&password=abcd&mobile=13911112222&random=123456");
    ASSERT_EQ(reg["status"].asInt(), 1) << reg["msg"].asString();
    const std::string other = Login("zhang_san", "abcd");
    ASSERT_FALSE(other.empty());
    // A newly registered user owns no products.
    EXPECT_EQ(GetJson("/kvo/data/xuser!view.action", other)["data"]["productList"].size(), 0u);
    // clientDetail for pid 3001 with the new user's session must be refused.
    EXPECT_EQ(GetJson("/kvo/data/xperformance!clientDetail.action?pid=3001", other)["status"].asInt(), 0);
    // Registering the same username again is refused, even with a different mobile.
    EXPECT_EQ(GetJson("/kvo/data/sysRegister!register.action?username=zhang_san&password=abcd&mobile=13911113333&random=123456")["status"].asInt(), 0);
}

TEST_F(WqsimWeb, TradeNotesAddListDelete) {
    const std::string cookie = Login();
    const std::string pid = GetJson("/kvo/data/xuser!view.action", cookie)["data"]["productList"][0]["ID"].asString();
    std::string text = simtest::Gunzip(simtest::Base64Decode(
        GetJson("/kvo/data/xperformance!tradeDetail.action?pid=" + pid, cookie)["data"].asString()));
    std::erase_if(text, [](char c) { return c == '"' || c == '['; });
    // After the quotes and the leading bracket are stripped, the text up to the first '|' is field
    // 0 of the first trade record.
    const std::string trade = text.substr(0, text.find('|'));

    // Base64 with '+' and '/' travels percent-encoded, like every query value.
    const std::string content = simtest::Base64Encode(std::string("\xfb\xff\xfe") + "{\"stars\":4}");
    ASSERT_NE(content.find('+'), std::string::npos) << content;
    ASSERT_NE(content.find('/'), std::string::npos) << content;
    std::string encoded;
    for (char c : content)
        encoded += c == '+' ? std::string("%2B") : c == '/' ? std::string("%2F") : c == '=' ? std::string("%3D") : std::string(1, c);
    const Json::Value added = GetJson("/kvo/data/xContractNote!add.action?contenttype=1&contractid=" + trade +
                                      "&tradedate=20180831&content=" + encoded, cookie);
    ASSERT_EQ(added["status"].asInt(), 1);
    const int id = added["data"].asInt();
    auto find = [&] {
        // rows=100000 puts every note on one page so that find can scan them all; it returns a
        // null Value when the id is absent.
        const Json::Value notes = GetJson("/kvo/data/xContractNote!pidList.action?pid=" + pid + "&rows=100000&currentPage=1", cookie);
        for (const Json::Value& n : notes["data"]["list"]) {
            if (n["id"].asInt() == id) return n;
        }
        return Json::Value();
    };
    const Json::Value listed = find();
    // The listed content must equal the unescaped base64, which shows wqsim decoded the percent
    // escapes.
    EXPECT_EQ(listed["content"].asString(), content);
    EXPECT_EQ(listed["contractid"].asString(), trade);
    // The fault names the del path, so the delete is refused and the note must still be listed.
    Get("/_wqsim/fault?web.delete-fail=xContractNote!del");
    EXPECT_EQ(GetJson("/kvo/data/xContractNote!del.action?id=" + std::to_string(id), cookie)["status"].asInt(), 0);
    EXPECT_FALSE(find().isNull()) << "a refused delete keeps the note";
    Get("/_wqsim/fault?clear=1");
    EXPECT_EQ(GetJson("/kvo/data/xContractNote!del.action?id=" + std::to_string(id), cookie)["status"].asInt(), 1);
    EXPECT_TRUE(find().isNull());
}

TEST_F(WqsimWeb, BillReplayPayload) {
    const std::string cookie = Login();
    const Json::Value reply = GetJson("/kvo/data/xbill!replay.action?billid=1", cookie);
    ASSERT_EQ(reply["status"].asInt(), 1);
    // The payload is decoded from base64, gunzipped, then converted from GBK to UTF-8, as
    // Iconv(text, to, from) is used elsewhere, before being parsed as JSON.
    const std::string gbk = simtest::Gunzip(simtest::Base64Decode(reply["data"].asString()));
    const Json::Value bill = ParseJson(simtest::Iconv(gbk, "UTF-8", "GBK"));
    EXPECT_FALSE(bill["bill"]["name"].asString().empty());
    ASSERT_GT(bill["tradeDetailList"].size(), 0u);
    for (const Json::Value& line : bill["tradeDetailList"]) EXPECT_EQ(simtest::Split(line.asString(), '|').size(), 10u);
    // An unknown bill id gets status 0.
    EXPECT_EQ(GetJson("/kvo/data/xbill!replay.action?billid=999", cookie)["status"].asInt(), 0);
}

TEST_F(WqsimWeb, PagesSendThePageCommands) {
    const simtest::HttpReply app = Get("/kvo/nuvora/nuvora.html");
    ASSERT_EQ(app.status, 200);
    // Each string must appear somewhere in the app page's text.
    for (const char* text : {"wqprotocol://playorder?id=", "regok?username=", "wqprotocol://fwtk?url=", "command('refresh')",
                             "/register", "/ranklist", "/member/ownInfo", "/member/myorder", "/product", "BindBond"})
        EXPECT_NE(app.body.find(text), std::string::npos) << text;
    EXPECT_NE(Get("/kvo/nuvora/index.html").body.find("/resetPassword"), std::string::npos);
    EXPECT_EQ(Get("/kvo/nuvora/terms.html").status, 200);
    // The bill list and rank list are fixed lengths and need no session.
    EXPECT_EQ(GetJson("/kvo/data/xbill!list.action")["data"].size(), 12u);
    EXPECT_EQ(GetJson("/kvo/data/xrank!list.action")["data"].size(), 20u);
}

TEST_F(WqsimWeb, InjectedWebFaults) {
    // Faults name the path they affect. status-false makes only breadList answer 0, while
    // serviceAddress still answers 1.
    Get("/_wqsim/fault?web.status-false=breadList");
    EXPECT_EQ(GetJson("/kvo/data/market!breadList.action")["status"].asInt(), 0);
    EXPECT_EQ(GetJson("/kvo/app/appVersionAction!serviceAddress.action")["status"].asInt(), 1);
    Get("/_wqsim/fault?clear=1&web.non-json=serviceAddress");
    const simtest::HttpReply html = Get("/kvo/app/appVersionAction!serviceAddress.action");
    EXPECT_EQ(html.status, 200);
    // non-json keeps status 200 but sends a body that does not parse, so ParseJson yields null.
    EXPECT_TRUE(ParseJson(html.body).isNull());
    Get("/_wqsim/fault?clear=1&web.drop=serviceAddress");
    // drop leaves the reply with an empty body.
    EXPECT_TRUE(Get("/kvo/app/appVersionAction!serviceAddress.action").body.empty());
    // An unknown fault name is refused with status 0.
    EXPECT_EQ(GetJson("/_wqsim/fault?no.such=1")["status"].asInt(), 0);
}

TEST_F(WqsimWeb, AHeldReplyComesOnlyOnceTheHoldIsCleared) {
    Get("/_wqsim/fault?web.hold=breadList");
    // The held request runs on another thread so this thread can watch the hold and clear it.
    auto held = std::async(std::launch::async, [] { return GetJson("/kvo/data/market!breadList.action"); });
    // The service counts the reply it keeps back; other paths answer meanwhile.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Polling ends on whichever comes first: the service reports one held reply, 60 s pass, or the
    // held call returns early, which would mean nothing was held.
    while (GetJson("/_wqsim/state")["data"]["webHeld"].asInt() != 1 && std::chrono::steady_clock::now() < deadline &&
           held.wait_for(std::chrono::milliseconds(10)) == std::future_status::timeout) {
    }
    EXPECT_EQ(GetJson("/_wqsim/state")["data"]["webHeld"].asInt(), 1) << "the reply was not held";
    EXPECT_EQ(GetJson("/kvo/app/appVersionAction!serviceAddress.action")["status"].asInt(), 1);
    // A zero wait only checks that the held call has not finished, without blocking.
    EXPECT_EQ(held.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout) << "the reply was not held";
    Get("/_wqsim/fault?clear=1");
    // If this fails, the future from std::async still blocks in its destructor until the request
    // returns.
    ASSERT_EQ(held.wait_for(std::chrono::seconds(60)), std::future_status::ready) << "the reply stayed held";
    EXPECT_EQ(held.get()["status"].asInt(), 1);
    // Once released, the held count must drop back to 0.
    EXPECT_EQ(GetJson("/_wqsim/state")["data"]["webHeld"].asInt(), 0);
}
