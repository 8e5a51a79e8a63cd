/*
 * Small helpers the HTTP routes share for building path patterns, writing JSON replies and reading
 * the session cookie and query values; they keep no state and reach the world only through their
 * arguments.
 */
#include "HttpRoutes.h"

#include "JsonText.h"

namespace wqsim {

std::string HttpRoutes::Exact(const std::string& path) {
    std::string out;
    for (char c : path) {
        // Only these eight characters are escaped, enough for plain paths: /api/x.json becomes
        // /api/x\.json.
        if (c == '.' || c == '?' || c == '+' || c == '*' || c == '(' || c == ')' || c == '[' || c == ']') out += '\\';
        out += c;
    }
    return out;
}

void HttpRoutes::Json(httplib::Response& res, const std::string& text) {
    res.set_content(text, "application/json;charset=UTF-8");
}

std::optional<UserRecord> HttpRoutes::SessionUser(const httplib::Request& req, SimWorld& world) {
    const std::string cookies = req.get_header_value("Cookie");
    const std::string key = std::string(kSessionCookie) + "=";
    size_t at = 0;
    // Cookies are split on ';' with leading spaces dropped; a JSESSIONID the user store does not
    // know does not end the search, so a later cookie of the same name can still match.
    while (at < cookies.size()) {
        const size_t end = cookies.find(';', at);
        std::string part = cookies.substr(at, end == std::string::npos ? std::string::npos : end - at);
        const size_t first = part.find_first_not_of(' ');
        part = first == std::string::npos ? "" : part.substr(first);
        if (part.compare(0, key.size(), key) == 0) {
            if (auto user = world.users.BySession(part.substr(key.size()))) return user;
        }
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return std::nullopt;
}

bool HttpRoutes::RefusedElsewhere(SimWorld& world, httplib::Response& res) {
    if (!world.faults.Flag("session.elsewhere")) return false;
    Json::Value root;
    root["status"] = 0;
    root["code"] = "9999";
    root["msg"] = "您的账号已在其他地方登录";
    Json(res, JsonText::Write(root));
    return true;
}

std::string HttpRoutes::RawParam(const httplib::Request& req, const std::string& name) {
    const size_t q = req.target.find('?');
    if (q == std::string::npos) return {};
    const std::string query = req.target.substr(q + 1);
    size_t at = 0;
    // The <= lets an empty query or a trailing '&' yield one empty pair, which has no '=' and is
    // passed over.
    while (at <= query.size()) {
        const size_t end = query.find('&', at);
        const std::string pair = query.substr(at, end == std::string::npos ? std::string::npos : end - at);
        const size_t eq = pair.find('=');
        // The first pair with this name wins; a missing name and an empty value both give an empty
        // string.
        if (eq != std::string::npos && pair.substr(0, eq) == name) return pair.substr(eq + 1);
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return {};
}

std::string HttpRoutes::Param(const httplib::Request& req, const std::string& name) {
    // Unlike RawParam, the value comes decoded by httplib.
    return req.has_param(name.c_str()) ? req.get_param_value(name.c_str()) : std::string();
}

}  // namespace wqsim
