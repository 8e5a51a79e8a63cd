// Helpers shared by the HTTP routes: exact-path patterns, replies, the session
// cookie, and query values read the way the client writes them.
#pragma once

#include <httplib.h>

#include <optional>
#include <string>

#include "SimWorld.h"

namespace wqsim {

class HttpRoutes {
public:
    static constexpr const char* kSessionCookie = "JSESSIONID";

    // A route pattern that matches this path only ('.' is literal).
    static std::string Exact(const std::string& path);
    static void Json(httplib::Response& res, const std::string& text);
    static std::optional<UserRecord> SessionUser(const httplib::Request& req, SimWorld& world);
    // The account was logged in elsewhere (the session.elsewhere fault): a
    // request of the session that login replaced is refused, as the
    // keep-alive is, with code 9999. True when it was.
    static bool RefusedElsewhere(SimWorld& world, httplib::Response& res);
    // A query value exactly as sent, without decoding: base64 texts keep their '+'.
    static std::string RawParam(const httplib::Request& req, const std::string& name);
    static std::string Param(const httplib::Request& req, const std::string& name);
};

}  // namespace wqsim
