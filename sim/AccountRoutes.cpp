/*
 * Registers the GET routes of the account page, albums, trade notes, bills, service orders and the
 * register and password pages on an httplib server, all reading or changing the shared SimWorld.
 * Most routes go through UserGet, which resolves the session user and applies RefusedElsewhere
 * before the route's own handler runs; ProductGet adds the check that the "pid" parameter is an
 * account the user owns. Replies are JSON built by JsonText::Ok or Fail, and trade lists and bill
 * payloads travel as gzip then base64 through Packed. The bill list, rank list, register,
 * send-code and reset-password routes need no session. The world is captured by reference, so it
 * must outlive the server.
 */
#include "AccountRoutes.h"

#include <cstdlib>
#include <functional>

#include "Gzip.h"
#include "HttpRoutes.h"
#include "JsonText.h"
#include "TextCodec.h"

namespace wqsim {
namespace {

using Handler = std::function<void(const httplib::Request&, httplib::Response&, const UserRecord&)>;

// Requests that belong to a logged-in user: the session cookie must name
// one, which no login elsewhere has replaced.
void UserGet(httplib::Server& server, SimWorld& world, const std::string& path, Handler handler) {
    // The handler is copied into the closure, so the caller's std::function may go out of scope
    // once the route is set up.
    server.Get(HttpRoutes::Exact(path), [&world, handler](const httplib::Request& req, httplib::Response& res) {
        const auto user = HttpRoutes::SessionUser(req, world);
        // Without a session user the handler never runs and the reply is a plain failure.
        if (!user) {
            HttpRoutes::Json(res, JsonText::Fail("用户未登录"));
            return;
        }
        // When RefusedElsewhere reports true the request ends here; it is handed the response, so
        // the handler must not write to it afterwards.
        if (HttpRoutes::RefusedElsewhere(world, res)) return;
        handler(req, res, *user);
    });
}

// The same for requests about one account ("pid"), which must be the user's own.
void ProductGet(httplib::Server& server, SimWorld& world, const std::string& path,
                std::function<std::string(const std::string& pid)> reply) {
    // The reply callback only receives the pid, so every ownership decision for these routes
    // happens here and not in AccountBook's Summary or list methods.
    UserGet(server, world, path, [&world, reply](const httplib::Request& req, httplib::Response& res, const UserRecord& u) {
        const std::string pid = HttpRoutes::Param(req, "pid");
        // An account belonging to another user gets the same failure as one Owns does not know, so
        // the reply gives no hint of which it was.
        if (!world.accounts.Owns(u.id, pid)) {
            HttpRoutes::Json(res, JsonText::Fail("账户不存在"));
            return;
        }
        HttpRoutes::Json(res, reply(pid));
    });
}

// Compresses first and then encodes, so the binary gzip stream fits inside a JSON string; the
// reader must base64-decode and then gunzip.
std::string Packed(const std::string& text) { return TextCodec::Base64Encode(Gzip::Compress(text)); }

// Parses leading decimal digits only: "12abc" gives 12, and an empty or non-numeric parameter
// gives 0.
int ToInt(const std::string& s) { return static_cast<int>(std::strtol(s.c_str(), nullptr, 10)); }

void AccountRequests(httplib::Server& server, SimWorld& world) {
    UserGet(server, world, "/kvo/data/xuser!view.action",
            [&world](const httplib::Request&, httplib::Response& res, const UserRecord& u) {
                HttpRoutes::Json(res, JsonText::Ok(world.accounts.ProductList(u.id)));
            });
    ProductGet(server, world, "/kvo/data/xperformance!clientDetail.action",
               [&world](const std::string& pid) { return JsonText::Ok(world.accounts.Summary(pid)); });
    ProductGet(server, world, "/kvo/data/xperformance!tradeDetail.action",
               [&world](const std::string& pid) { return JsonText::Ok(Packed(world.accounts.TradeListText(pid))); });
    ProductGet(server, world, "/kvo/data/xAlbum!listAlbum.action",
               [&world](const std::string& pid) { return JsonText::Ok(world.accounts.AlbumList(pid)); });
    ProductGet(server, world, "/kvo/data/xContractNote!pidList.action",
               [&world](const std::string& pid) { return JsonText::Ok(world.accounts.NoteList(pid)); });
    UserGet(server, world, "/kvo/data/xAlbum!listAlbumDetail.action",
            [&world](const httplib::Request& req, httplib::Response& res, const UserRecord& u) {
                Json::Value detail;
                // AlbumDetail is given the user id, so the check that the album belongs to the
                // caller is left to AccountBook.
                const bool found = world.accounts.AlbumDetail(u.id, ToInt(HttpRoutes::Param(req, "albumid")), &detail);
                HttpRoutes::Json(res, found ? JsonText::Ok(detail) : JsonText::Fail("专辑不存在"));
            });
    UserGet(server, world, "/kvo/data/xAlbum!delAlbum.action",
            [&world](const httplib::Request& req, httplib::Response& res, const UserRecord& u) {
                // With the "web.delete-fail" fault active for this path the route fails before
                // touching the book, so the album stays in place.
                if (world.faults.Matches("web.delete-fail", req.path)) {
                    HttpRoutes::Json(res, JsonText::Fail("删除失败"));
                    return;
                }
                const bool done = world.accounts.DeleteAlbum(u.id, ToInt(HttpRoutes::Param(req, "id")));
                // A successful delete replies with a null data value.
                HttpRoutes::Json(res, done ? JsonText::Ok(Json::Value()) : JsonText::Fail("专辑不存在"));
            });
}

void NoteRequests(httplib::Server& server, SimWorld& world) {
    UserGet(server, world, "/kvo/data/xContractNote!add.action",
            [&world](const httplib::Request& req, httplib::Response& res, const UserRecord& u) {
                // A missing or malformed contractid becomes 0, which AddNote then has to reject as
                // an unknown trade.
                const int64_t trade = std::strtoll(HttpRoutes::Param(req, "contractid").c_str(), nullptr, 10);
                const std::string content = HttpRoutes::Param(req, "content");
                // Content must be base64 that decodes to at least one byte; it is stored still
                // encoded, as the client sent it.
                if (TextCodec::Base64Decode(content).empty()) {
                    HttpRoutes::Json(res, JsonText::Fail("标注内容无效"));
                    return;
                }
                const int id = world.accounts.AddNote(u.id, trade, content);
                // AddNote reports a missing trade with an id of 0 or below; any positive id is the
                // new note's id.
                HttpRoutes::Json(res, id > 0 ? JsonText::Ok(id) : JsonText::Fail("成交记录不存在"));
            });
    UserGet(server, world, "/kvo/data/xContractNote!del.action",
            [&world](const httplib::Request& req, httplib::Response& res, const UserRecord& u) {
                // The same fault switch as album deletion, checked before the note is looked up.
                if (world.faults.Matches("web.delete-fail", req.path)) {
                    HttpRoutes::Json(res, JsonText::Fail("删除失败"));
                    return;
                }
                const bool done = world.accounts.DeleteNote(u.id, ToInt(HttpRoutes::Param(req, "id")));
                HttpRoutes::Json(res, done ? JsonText::Ok(Json::Value()) : JsonText::Fail("标注不存在"));
            });
}

void MarketPageRequests(httplib::Server& server, SimWorld& world) {
    UserGet(server, world, "/kvo/data/xbill!replay.action",
            [&world](const httplib::Request& req, httplib::Response& res, const UserRecord&) {
                std::string bill;
                // The bill id is parsed from billid; 0 or an unknown id fails here.
                if (!world.bills.BillText(ToInt(HttpRoutes::Param(req, "billid")), &bill)) {
                    HttpRoutes::Json(res, JsonText::Fail("账单不存在"));
                    return;
                }
                HttpRoutes::Json(res, JsonText::Ok(Packed(bill)));
            });
    // The bill list and rank list are public: they use server.Get directly and skip the session
    // check.
    server.Get(HttpRoutes::Exact("/kvo/data/xbill!list.action"), [&world](const httplib::Request&, httplib::Response& res) {
        HttpRoutes::Json(res, JsonText::Ok(world.bills.List()));
    });
    server.Get(HttpRoutes::Exact("/kvo/data/xrank!list.action"), [&world](const httplib::Request&, httplib::Response& res) {
        HttpRoutes::Json(res, JsonText::Ok(world.bills.RankList()));
    });
    UserGet(server, world, "/kvo/data/xorder!list.action",
            [&world](const httplib::Request&, httplib::Response& res, const UserRecord& u) {
                HttpRoutes::Json(res, JsonText::Ok(world.accounts.Orders(u.id)));
            });
    UserGet(server, world, "/kvo/data/xproduct!bind.action",
            [&world](const httplib::Request& req, httplib::Response& res, const UserRecord& u) {
                const std::string name = HttpRoutes::Param(req, "name");
                const std::string broker = HttpRoutes::Param(req, "broker");
                // Name must be 1 to 60 bytes and broker at most 60 bytes; the limit counts bytes,
                // so multibyte characters use it up faster.
                if (name.empty() || name.size() > 60 || broker.size() > 60) {
                    HttpRoutes::Json(res, JsonText::Fail("账户名称无效"));
                    return;
                }
                Json::Value data;
                // An empty broker is replaced by a default broker name before binding.
                data["id"] = world.accounts.BindProduct(u.id, name, broker.empty() ? "期货公司" : broker);
                HttpRoutes::Json(res, JsonText::Ok(data));
            });
}

void UserPageRequests(httplib::Server& server, SimWorld& world) {
    server.Get(HttpRoutes::Exact("/kvo/data/sysRegister!register.action"),
               [&world](const httplib::Request& req, httplib::Response& res) {
                   // Register returns an empty string on success, and the reply then carries the
                   // username; otherwise the error text is sent as the failure message.
                   const std::string error = world.users.Register(
                       HttpRoutes::Param(req, "username"), HttpRoutes::Param(req, "password"),
                       HttpRoutes::Param(req, "mobile"), HttpRoutes::Param(req, "random"));
                   HttpRoutes::Json(res, error.empty() ? JsonText::Ok(HttpRoutes::Param(req, "username")) : JsonText::Fail(error));
               });
    // The pages cannot sign the client's SMS request; they ask for a code this way.
    server.Get(HttpRoutes::Exact("/kvo/data/sysRegister!sendCode.action"),
               [&world](const httplib::Request& req, httplib::Response& res) {
                   // The record is marked as validly signed because the page cannot sign it;
                   // whatever RecordSms does, the reply below always reports success.
                   SmsRequest record;
                   record.mobile = HttpRoutes::Param(req, "mobile");
                   record.signatureValid = true;
                   world.users.RecordSms(record);
                   // The success reply is built by hand with status 1 and a message instead of
                   // through JsonText::Ok.
                   Json::Value root;
                   root["status"] = 1;
                   root["msg"] = "验证码已发送";
                   HttpRoutes::Json(res, JsonText::Write(root));
               });
    server.Get(HttpRoutes::Exact("/kvo/data/sysLogin!resetPassword.action"),
               [&world](const httplib::Request& req, httplib::Response& res) {
                   // Parameter order here is mobile, random, password, unlike Register's username,
                   // password, mobile, random.
                   const std::string error = world.users.ResetPassword(
                       HttpRoutes::Param(req, "mobile"), HttpRoutes::Param(req, "random"), HttpRoutes::Param(req, "password"));
                   HttpRoutes::Json(res, error.empty() ? JsonText::Ok(Json::Value()) : JsonText::Fail(error));
               });
}

}  // namespace

// Calls the four route groups in order.
void AccountRoutes::Register(httplib::Server& server, SimWorld& world) {
    AccountRequests(server, world);
    NoteRequests(server, world);
    MarketPageRequests(server, world);
    UserPageRequests(server, world);
}

}  // namespace wqsim
