/*
 * Runs the HTTP service on the loopback address with a pool of 32 worker threads. A logger reports
 * each status and path to the world, and a pre-routing hook can delay, hold or spoil any /kvo/
 * reply according to the world's fault switches. Routes are installed for login, market lists and
 * credentials, followed by the account, page and control routes. Bind must come before Start,
 * which listens on its own thread. Stop, also run by the destructor, ends the listener and joins
 * that thread.
 */
#include "WebService.h"

#include <chrono>

#include "AccountRoutes.h"
#include "ContractCalendar.h"
#include "ControlRoutes.h"
#include "CstTime.h"
#include "HttpRoutes.h"
#include "JsonText.h"
#include "PngWriter.h"
#include "TextCodec.h"
#include "WebPages.h"

namespace wqsim {
namespace {

// Number of seconds that a signed SMS request's timestamp may differ from the wall clock, in
// either direction.
constexpr int kSmsWindowSeconds = 300;

// Plain decimal text without exponent or trailing zeros ("0.00005", "3").
std::string Decimal(double v) {
    char buf[48];
    // Eight places keep small fees and margin rates intact. Trailing zeros and then a bare point
    // are cut: 3 prints as 3.00000000 and becomes 3, and anything below 0.000000005 prints as
    // zeros and becomes 0.
    std::snprintf(buf, sizeof buf, "%.8f", v);
    std::string s = buf;
    s.erase(s.find_last_not_of('0') + 1);
    if (s.back() == '.') s.pop_back();
    return s;
}

Json::Value BreedJson(const BreedInfo& b) {
    Json::Value e;
    char buf[32];
    e["code"] = b.code;
    e["name"] = b.name;
    e["type"] = b.type;
    e["unit"] = std::to_string(b.unit);
    // The tick is written with the breed's own number of decimals, and every numeric field is sent
    // as text.
    std::snprintf(buf, sizeof buf, "%.*f", b.decimals, b.tick);
    e["tick"] = buf;
    e["pect"] = std::to_string(b.decimals);
    e["deno"] = "1";
    e["poundagetype"] = std::to_string(b.feeType);
    e["poundage"] = Decimal(b.fee);
    e["marginlevel"] = Decimal(b.margin);
    e["sxfremark"] = BreedCatalog::FeeRemark(b);
    e["TimeSegment"] = Json::Value(Json::arrayValue);
    // Segments are numbered from 1 in catalog order and flagged P for night and D for day.
    int seq = 1;
    for (const Session& s : BreedCatalog::SessionsOf(b)) {
        Json::Value seg;
        seg["from"] = std::to_string(s.from);
        seg["to"] = std::to_string(s.to);
        seg["flag1"] = s.night ? "P" : "D";
        seg["flag2"] = "0";
        seg["seq"] = std::to_string(seq++);
        e["TimeSegment"].append(seg);
    }
    return e;
}

std::string BreedListJson() {
    Json::Value data(Json::arrayValue);
    // Breeds are grouped under their exchange in catalog order. An exchange without breeds gets an
    // empty list.
    for (const ExchangeInfo& ex : BreedCatalog::Exchanges()) {
        Json::Value e;
        e["code"] = ex.code;
        e["name"] = ex.name;
        e["breedlist"] = Json::Value(Json::arrayValue);
        for (const BreedInfo& b : BreedCatalog::Breeds()) {
            if (b.exchange == ex.code) e["breedlist"].append(BreedJson(b));
        }
        data.append(e);
    }
    return JsonText::Ok(data);
}

Json::Value CredentialJson(const Credential& c) {
    Json::Value d;
    d["securitytoken"] = c.token;
    d["accesskeysecret"] = c.secret;
    d["expiration"] = c.expiration;
    d["accesskeyid"] = c.keyId;
    return d;
}

}  // namespace

WebService::WebService(SimWorld& world, std::function<Json::Value()> quoteState) : world_(world) {
    // Each connection's work runs on a shared pool of 32 threads, so a held reply occupies one
    // worker rather than the whole service.
    server_.new_task_queue = [] { return new httplib::ThreadPool(32); };
    server_.set_logger([this](const httplib::Request& req, const httplib::Response& res) {
        world_.Log("web " + std::to_string(res.status) + " " + req.path);
    });
    // The fault hook runs before routing, so it covers every /kvo/ path, including the account,
    // page and control routes registered below.
    InstallFaults();
    LoginRoutes();
    MarketRoutes();
    CredentialRoutes();
    AccountRoutes::Register(server_, world_);
    WebPages::Register(server_, world_);
    ControlRoutes::Register(server_, world_, std::move(quoteState));
}

WebService::~WebService() { Stop(); }

int WebService::Bind(int port) {
    if (port == 0) return server_.bind_to_any_port("127.0.0.1");
    return server_.bind_to_port("127.0.0.1", port) ? port : -1;
}

// Requires a successful Bind. The thread runs until Stop.
void WebService::Start() { thread_ = std::thread([this] { server_.listen_after_bind(); }); }

void WebService::Stop() {
    // The stop call makes listen_after_bind return so that the join can finish. A second Stop
    // finds the thread no longer joinable and skips the join.
    server_.stop();
    if (thread_.joinable()) thread_.join();
}

void WebService::InstallFaults() {
    server_.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        using R = httplib::Server::HandlerResponse;
        // Paths outside /kvo/ go straight to routing with no fault applied.
        if (req.path.compare(0, 5, "/kvo/") != 0) return R::Unhandled;
        const FaultConfig& f = world_.faults;
        // The delay is in milliseconds and comes before every other switch. A value of zero adds
        // no delay.
        if (const int delay = f.Int("web.delay")) std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        // A held reply waits for the switch to be cleared; two minutes at most, so that a client left
        // waiting does not keep the service from stopping.
        if (f.Matches("web.hold", req.path)) {
            // The counter lets other code see how many replies are waiting. The loop polls every
            // 10 ms and gives up after 120000 ms of sleeping.
            ++world_.heldWebReplies;
            for (int waited = 0; waited < 120000 && f.Matches("web.hold", req.path); waited += 10)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            --world_.heldWebReplies;
        }
        // After any delay or hold, the three reply switches are tried in this order, and only the
        // first one that matches answers.
        if (f.Matches("web.drop", req.path)) {
            // Headers go out, then the connection closes before any body.
            res.set_content_provider(64, "application/json", [](size_t, size_t, httplib::DataSink&) { return false; });
            return R::Handled;
        }
        if (f.Matches("web.status-false", req.path)) {
            HttpRoutes::Json(res, JsonText::Fail("服务器繁忙，请稍后再试"));
            return R::Handled;
        }
        if (f.Matches("web.non-json", req.path)) {
            res.set_content("<html><body><h1>502 Bad Gateway</h1></body></html>", "text/html");
            return R::Handled;
        }
        return R::Unhandled;
    });
}

void WebService::LoginRoutes() {
    using namespace std::placeholders;
    server_.Get(HttpRoutes::Exact("/kvo/app/appVersionAction!serviceAddress.action"),
                [this](const httplib::Request&, httplib::Response& res) {
                    Json::Value root;
                    root["status"] = 1;
                    root["data"] = world_.WebAddress();
                    HttpRoutes::Json(res, JsonText::Write(root));
                });
    server_.Get(HttpRoutes::Exact("/kvo/data/sysLogin!login.action"), std::bind(&WebService::Login, this, _1, _2));
    server_.Get(HttpRoutes::Exact("/kvo/data/xuser!queryLogin.action"), std::bind(&WebService::UserInfo, this, _1, _2));
    server_.Get(HttpRoutes::Exact("/kvo/data/xuser!hello.action"), std::bind(&WebService::Hello, this, _1, _2));
    server_.Get(HttpRoutes::Exact("/kvo/data/market!sendSMS.action"), std::bind(&WebService::SendSms, this, _1, _2));
    server_.Get(R"(/kvo/upload/headpic/(\d+)\.png)", [](const httplib::Request& req, httplib::Response& res) {
        // The picture is generated from the number in the path, so every numeric id, registered or
        // not, gets one.
        res.set_content(PngWriter::Avatar(std::stoull(req.matches[1].str())), "image/png");
    });
}

void WebService::Login(const httplib::Request& req, httplib::Response& res) {
    // Type 1 checks an account or mobile with a password, type 3 a phone with an SMS code, and
    // type 7 a token. Any other type fails with its own message.
    const std::string type = HttpRoutes::Param(req, "type");
    std::optional<UserRecord> user;
    std::string failure = "用户名或密码错误";
    if (type == "1") {
        user = world_.users.CheckPassword(HttpRoutes::Param(req, "account"), HttpRoutes::Param(req, "password"));
    } else if (type == "3") {
        user = world_.users.CheckSmsCode(HttpRoutes::Param(req, "phone"), HttpRoutes::Param(req, "random"));
        failure = "手机号或验证码错误";
    } else if (type == "7") {
        user = world_.users.ByToken(HttpRoutes::Param(req, "token"));
        failure = "登录已失效，请重新登录";
    } else {
        failure = "不支持的登录方式";
    }
    if (!user) {
        HttpRoutes::Json(res, JsonText::Fail(failure));
        return;
    }
    // Each successful login opens a new session and sets it as an HttpOnly cookie for the whole
    // site. Earlier sessions stay open.
    const std::string session = world_.users.OpenSession(user->id);
    res.set_header("Set-Cookie", std::string(HttpRoutes::kSessionCookie) + "=" + session + "; Path=/; HttpOnly");
    Json::Value root;
    root["status"] = 1;
    root["msg"] = "登录成功";
    root["data"]["account"] = user->account;
    HttpRoutes::Json(res, JsonText::Write(root));
}

void WebService::UserInfo(const httplib::Request& req, httplib::Response& res) {
    const auto user = HttpRoutes::SessionUser(req, world_);
    if (!user) {
        HttpRoutes::Json(res, JsonText::Fail("用户未登录"));
        return;
    }
    // This check runs only once the session user is known. When it returns true, nothing more is
    // written here.
    if (HttpRoutes::RefusedElsewhere(world_, res)) return;
    Json::Value info;
    info["nuvoratoken"] = user->token;
    // The picture address points back at this service's avatar route, using the user id.
    info["headerpicpath"] = "http://" + world_.WebAddress() + "/kvo/upload/headpic/" + std::to_string(user->id) + ".png";
    info["account"] = user->account;
    info["id"] = std::to_string(user->id);
    info["mobile"] = user->mobile;
    Json::Value data;
    data["userinfo"]["data"] = info;
    HttpRoutes::Json(res, JsonText::Ok(data));
}

void WebService::Hello(const httplib::Request& req, httplib::Response& res) {
    const auto user = HttpRoutes::SessionUser(req, world_);
    // Only a logged-in request is subject to this check. An anonymous one always receives status 0
    // with code 1001.
    if (user && HttpRoutes::RefusedElsewhere(world_, res)) return;
    Json::Value root;
    if (user) {
        root["status"] = 1;
        root["msg"] = "ok";
    } else {
        root["status"] = 0;
        root["code"] = "1001";
        root["msg"] = "用户未登录";
    }
    HttpRoutes::Json(res, JsonText::Write(root));
}

void WebService::SendSms(const httplib::Request& req, httplib::Response& res) {
    const std::string t = req.get_header_value("t");
    const std::string s = req.get_header_value("s");
    SmsRequest record;
    record.mobile = HttpRoutes::Param(req, "mobile");
    // The t header must be non-empty, digits only and shorter than 19 characters, so stoll cannot
    // overflow: 18 digits stay below the largest 64-bit value.
    bool fresh = !t.empty() && t.size() < 19 && t.find_first_not_of("0123456789") == std::string::npos;
    // The value t is taken as milliseconds, cut down to whole seconds and compared with the wall
    // clock, not the simulated clock.
    if (fresh) fresh = std::llabs(std::stoll(t) / 1000 - MarketClock::WallNow()) <= kSmsWindowSeconds;
    record.signatureValid =
        fresh && TextCodec::ConstantTimeEquals(s, TextCodec::Md5Hex(t + world_.options.smsSigningText));
    world_.users.RecordSms(record);
    if (!record.signatureValid) {
        HttpRoutes::Json(res, JsonText::Fail("签名校验失败"));
        return;
    }
    Json::Value root;
    root["status"] = 1;
    root["msg"] = "验证码已发送";
    HttpRoutes::Json(res, JsonText::Write(root));
}

void WebService::MarketRoutes() {
    server_.Get(HttpRoutes::Exact("/kvo/data/market!breadList.action"),
                [](const httplib::Request&, httplib::Response& res) { HttpRoutes::Json(res, BreedListJson()); });
    server_.Get(HttpRoutes::Exact("/kvo/data/market!contractList.action"),
                [this](const httplib::Request& req, httplib::Response& res) {
                    int64_t day = 0;
                    const std::string date = HttpRoutes::Param(req, "date");
                    // The date is parsed at noon to find its day. An empty or unparsable date
                    // falls back to the simulated clock's current day.
                    const int ymd = ParseCst(date + " 12:00:00", &day) ? YmdOf(day) : YmdOf(world_.clock.Now());
                    Json::Value data(Json::arrayValue);
                    for (const BreedInfo& b : BreedCatalog::Breeds()) {
                        Json::Value e;
                        e["exchange"] = b.exchange;
                        e["code"] = b.code;
                        // A breed with no listed month gets no contract key at all, rather than an
                        // empty array.
                        for (int m : ContractCalendar::ListedMonths(b, ymd)) e["contract"].append(ContractCalendar::MonthText(b, m));
                        data.append(e);
                    }
                    HttpRoutes::Json(res, JsonText::Ok(data));
                });
}

void WebService::CredentialRoutes() {
    const std::pair<const char*, Grant> kinds[] = {
        {"/kvo/data/market!pcWriteAuthorize.action", Grant::UserWrite},
        {"/kvo/data/market!pcReadAuthorize.action", Grant::UserRead},
        {"/kvo/data/market!readAuthorize.action", Grant::HistoryRead},
    };
    for (const auto& [path, grant] : kinds) {
        // The grant is copied because a lambda cannot capture a structured binding before C++20.
        const Grant g = grant;
        server_.Get(HttpRoutes::Exact(path), [this, g](const httplib::Request& req, httplib::Response& res) {
            // History credential requests are counted before the login check, so refused requests
            // are counted too.
            if (g == Grant::HistoryRead) ++world_.historyCredentialRequests;
            if (!HttpRoutes::SessionUser(req, world_)) {
                HttpRoutes::Json(res, JsonText::Fail("用户未登录"));
                return;
            }
            // Any logged-in user may receive any of the three grants. The credential itself comes
            // from Issue.
            HttpRoutes::Json(res, JsonText::Ok(CredentialJson(world_.credentials.Issue(g))));
        });
    }
}

}  // namespace wqsim
