// Plain clients of the four services for wqsim's own tests: HTTP requests, quote
// packets over TCP, signed object-store requests, and the decoding the client
// does (gzip, base64, GBK). Written independently of wqsim's sources, so that
// the tests check the wire formats rather than restate the implementation.
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>
#include <iconv.h>
#include <json/json.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "QuoteWireClient.h"

namespace simtest {

struct HttpReply {
    int status = 0;
    std::string body;
    std::string setCookie;
    std::map<std::string, std::string> headers;
};

// wqsim answers every request or closes the connection; the read bound only
// guards against a hung peer, and running into it fails the test as "no answer"
// rather than passing an empty body on as if wqsim had sent one.
inline constexpr std::chrono::seconds kHttpHangBound{120};

// The reply of one request that `send` makes on a client whose read bound is
// kHttpHangBound. httplib tells a read time-out from a closed connection by
// nothing but the time it took.
template <class Send>
HttpReply Answer(const std::string& request, Send send) {
    HttpReply reply;
    const auto start = std::chrono::steady_clock::now();
    auto res = send();
    if (!res && std::chrono::steady_clock::now() - start >= kHttpHangBound) {
        ADD_FAILURE() << "no answer from wqsim to " << request << " in " << kHttpHangBound.count() << " s";
    }
    if (res) {
        reply.status = res->status;
        reply.body = res->body;
        for (const auto& [k, v] : res->headers) reply.headers[k] = v;
        const std::string c = res->get_header_value("Set-Cookie");
        reply.setCookie = c.substr(0, c.find(';'));
    }
    return reply;
}

inline HttpReply HttpGet(int port, const std::string& path, const std::string& cookie = "",
                         const httplib::Headers& extra = {}) {
    httplib::Client cli("127.0.0.1", port);
    cli.set_url_encode(false);
    cli.set_read_timeout(kHttpHangBound.count(), 0);
    httplib::Headers headers = extra;
    if (!cookie.empty()) headers.emplace("Cookie", cookie);
    return Answer("GET " + path, [&] { return cli.Get(path.c_str(), headers); });
}

inline Json::Value ParseJson(const std::string& text) {
    Json::Value v;
    Json::CharReaderBuilder b;
    std::unique_ptr<Json::CharReader> r(b.newCharReader());
    std::string err;
    if (!r->parse(text.data(), text.data() + text.size(), &v, &err)) return Json::Value();
    return v;
}

inline std::string Base64Decode(const std::string& in) {
    std::string out;
    std::vector<unsigned char> bytes(in.size());
    const int n = EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(in.data()), static_cast<int>(in.size()));
    if (n < 0) return {};
    out.assign(reinterpret_cast<char*>(bytes.data()), static_cast<size_t>(n));
    size_t pad = 0;
    for (auto it = in.rbegin(); it != in.rend() && *it == '='; ++it) ++pad;
    out.resize(out.size() - pad);
    return out;
}

inline std::string Base64Encode(const std::string& in) {
    std::vector<unsigned char> out(4 * ((in.size() + 2) / 3) + 1);
    const int n = EVP_EncodeBlock(out.data(), reinterpret_cast<const unsigned char*>(in.data()), static_cast<int>(in.size()));
    return std::string(reinterpret_cast<char*>(out.data()), static_cast<size_t>(n));
}

inline std::string Iconv(const std::string& in, const char* to, const char* from) {
    iconv_t cd = iconv_open(to, from);
    std::string out(in.size() * 2 + 8, '\0');
    char* src = const_cast<char*>(in.data());
    char* dst = out.data();
    size_t srcLeft = in.size(), dstLeft = out.size();
    const size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    iconv_close(cd);
    if (rc == static_cast<size_t>(-1)) return {};
    out.resize(out.size() - dstLeft);
    return out;
}

// Non-empty lines of a text.
inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    for (std::string& l : Split(text, '\n')) {
        if (!l.empty()) out.push_back(l);
    }
    return out;
}

struct StoreCredential {
    std::string keyId;
    std::string secret;
    std::string token;
};

inline std::string HttpDateNow() {
    char buf[64];
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    std::strftime(buf, sizeof buf, "%a, %d %b %Y %H:%M:%S GMT", &tm);
    return buf;
}

// A request to the object store signed as the vendor's REST protocol asks:
// base64(HMAC-SHA1(secret, VERB\nMD5\nType\nDate\n + x-oss- headers + /bucket/object)).
inline HttpReply StoreRequest(int port, const StoreCredential& c, const std::string& verb, const std::string& bucket,
                              const std::string& object, const std::string& body = "",
                              const std::map<std::string, std::string>& ossHeaders = {},
                              const std::string& signingSecret = "") {
    std::map<std::string, std::string> oss = ossHeaders;
    oss["x-oss-security-token"] = c.token;
    const std::string type = verb == "PUT" ? "application/octet-stream" : "";
    const std::string date = HttpDateNow();
    std::string toSign = verb + "\n\n" + type + "\n" + date + "\n";
    for (const auto& [k, v] : oss) toSign += k + ":" + v + "\n";
    toSign += "/" + bucket + "/" + object;
    const std::string secret = signingSecret.empty() ? c.secret : signingSecret;
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    HMAC(EVP_sha1(), secret.data(), static_cast<int>(secret.size()), reinterpret_cast<const unsigned char*>(toSign.data()),
         toSign.size(), mac, &len);
    httplib::Headers headers = {{"Date", date},
                                {"Authorization", "OSS " + c.keyId + ":" + Base64Encode(std::string(reinterpret_cast<char*>(mac), len))}};
    for (const auto& [k, v] : oss) headers.emplace(k, v);
    httplib::Client cli("127.0.0.1", port);
    cli.set_read_timeout(kHttpHangBound.count(), 0);
    const std::string path = "/" + bucket + "/" + object;
    return Answer(verb + " " + path, [&] {
        return verb == "PUT" ? cli.Put(path.c_str(), headers, body, type.c_str()) : cli.Get(path.c_str(), headers);
    });
}

}  // namespace simtest
