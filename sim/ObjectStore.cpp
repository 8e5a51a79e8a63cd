/*
 * Serves a local object store over path-style "/bucket/object" addresses on loopback, answering
 * GET and PUT. Every request first passes Admit, which applies an injected delay, checks the
 * bucket, verifies the signed Authorization against the world's credentials, and then applies
 * injected 403 and 404 faults. GET reads one bucket from the world's history and the other from an
 * in-memory map of user objects, and PUT writes into that map after an optional Content-MD5 check.
 * The map is shared across the worker threads and guarded by one mutex. Bind must succeed before
 * Start, and Stop joins the listener thread.
 */
#include "ObjectStore.h"

#include <algorithm>
#include <cctype>
#include <chrono>

#include "CstTime.h"
#include "OssSignature.h"
#include "TextCodec.h"

namespace wqsim {
namespace {

// A request whose date is more than 900 seconds away from the wall clock, in either direction, is
// refused as skewed.
constexpr int64_t kMaxClockSkew = 15 * 60;

// Header names are lower-cased here so that "X-OSS-Date" and "x-oss-date" both land in the signed
// headers under the lower-case name the signature expects.
std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The ETag is the upper-case hex MD5 of the body in double quotes, so a GET after a PUT of the
// same bytes returns the same ETag.
std::string ETag(const std::string& bytes) {
    std::string hex = TextCodec::Md5Hex(bytes);
    for (char& c : hex) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return "\"" + hex + "\"";
}

}  // namespace

ObjectStore::ObjectStore(SimWorld& world) : world_(world) {
    // Sixteen worker threads handle requests concurrently, which is why the user-object map is
    // locked in Get and Put.
    server_.new_task_queue = [] { return new httplib::ThreadPool(16); };
    server_.set_logger([this](const httplib::Request& req, const httplib::Response& res) {
        world_.Log("store " + req.method + " " + std::to_string(res.status) + " " + req.path);
    });
    // The first capture is the bucket, which cannot contain a slash, and the second is the whole
    // rest of the path, which may contain slashes; Admit reads them as matches 1 and 2.
    server_.Get(R"(/([^/]+)/(.+))", [this](const httplib::Request& req, httplib::Response& res) { Get(req, res); });
    server_.Put(R"(/([^/]+)/(.+))", [this](const httplib::Request& req, httplib::Response& res) { Put(req, res); });
}

ObjectStore::~ObjectStore() { Stop(); }

int ObjectStore::Bind(int port) {
    // With port 0 the library picks a free port and returns it; an explicit port is returned as
    // given, or -1 if binding fails.
    if (port == 0) return server_.bind_to_any_port("127.0.0.1");
    return server_.bind_to_port("127.0.0.1", port) ? port : -1;
}

// Listening runs on its own thread and uses the socket Bind already opened.
void ObjectStore::Start() { thread_ = std::thread([this] { server_.listen_after_bind(); }); }

void ObjectStore::Stop() {
    server_.stop();
    // server_.stop unblocks listen so the join can return; the joinable check lets the destructor
    // call Stop again after an explicit Stop.
    if (thread_.joinable()) thread_.join();
}

void ObjectStore::Error(httplib::Response& res, int status, const std::string& code, const std::string& message,
                        const std::string& object) {
    res.status = status;
    // The same random id goes into both the header and the XML body so that the two match.
    const std::string id = TextCodec::RandomHex(12);
    res.set_header("x-oss-request-id", id);
    res.set_content("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Error>\n  <Code>" + code + "</Code>\n  <Message>" +
                        message + "</Message>\n  <RequestId>" + id + "</RequestId>\n  <HostId>127.0.0.1</HostId>\n" +
                        (object.empty() ? "" : "  <Key>" + object + "</Key>\n") + "</Error>\n",
                    "application/xml");
}

// The checks run in a fixed order and the first failure sets the code: header form, a known key id
// with the matching security token, expiry, date skew, signature, and finally the permission for
// this method on this bucket.
bool ObjectStore::Authorize(const httplib::Request& req, const std::string& bucket, const std::string& object,
                            std::string* code, std::string* message) const {
    std::string keyId, signature;
    if (!OssSignature::ParseAuthorization(req.get_header_value("Authorization"), &keyId, &signature)) {
        *code = "AccessDenied";
        *message = "Authorization header is missing or malformed.";
        return false;
    }
    const auto cred = world_.credentials.Find(keyId);
    if (!cred || req.get_header_value("x-oss-security-token") != cred->token) {
        *code = "InvalidAccessKeyId";
        *message = "The OSS Access Key Id you provided does not exist in our records.";
        return false;
    }
    if (CredentialIssuer::Expired(*cred)) {
        *code = "SecurityTokenExpired";
        *message = "The security token you provided has expired.";
        return false;
    }
    SignedRequest s;
    s.verb = req.method;
    s.contentMd5 = req.get_header_value("Content-MD5");
    s.contentType = req.get_header_value("Content-Type");
    // When x-oss-date is present it replaces Date both in the string to sign and in the skew
    // check.
    s.date = req.has_header("x-oss-date") ? req.get_header_value("x-oss-date") : req.get_header_value("Date");
    for (const auto& [name, value] : req.headers) {
        const std::string lower = Lower(name);
        // A header name shorter than six characters compares unequal here, so it is never taken as
        // an x-oss- header.
        if (lower.compare(0, 6, "x-oss-") == 0) s.ossHeaders[lower] = value;
    }
    s.resource = "/" + bucket + "/" + object;
    int64_t sent = 0;
    // A date that does not parse counts as skewed. For example, a request dated 16 minutes ago
    // differs by 960 seconds, which exceeds 900, so it is refused.
    if (!ParseHttpDate(s.date, &sent) || std::llabs(sent - MarketClock::WallNow()) > kMaxClockSkew) {
        *code = "RequestTimeTooSkewed";
        *message = "The difference between the request time and the current time is too large.";
        return false;
    }
    // The constant-time comparison keeps the reply time independent of how many leading characters
    // of the signature match.
    if (!TextCodec::ConstantTimeEquals(signature, OssSignature::Sign(cred->secret, s))) {
        *code = "SignatureDoesNotMatch";
        *message = "The request signature we calculated does not match the signature you provided.";
        return false;
    }
    if (!CredentialIssuer::Allows(*cred, req.method, bucket)) {
        *code = "AccessDenied";
        *message = "You have no right to access this object because of bucket acl.";
        return false;
    }
    return true;
}

// On refusal, Admit has already written the error response, and the caller only needs to return.
bool ObjectStore::Admit(const httplib::Request& req, httplib::Response& res, std::string* bucket, std::string* object) {
    *bucket = req.matches[1].str();
    *object = req.matches[2].str();
    // The injected delay comes before every check, so refused requests are slowed as well; a value
    // of 0 skips it.
    if (const int delay = world_.faults.Int("store.delay")) std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    // Unknown buckets get a 404 before authorization, so even unsigned requests to them see
    // NoSuchBucket rather than a 403.
    if (*bucket != "nuvora" && *bucket != "duvadiva") {
        Error(res, 404, "NoSuchBucket", "The specified bucket does not exist.", "");
        return false;
    }
    std::string code, message;
    if (!Authorize(req, *bucket, *object, &code, &message)) {
        // storeRefusals counts both real and injected 403 replies, but not 404s.
        ++world_.storeRefusals;
        Error(res, 403, code, message, *object);
        return false;
    }
    // Injected faults apply only to requests that have passed real authorization.
    if (world_.faults.Matches("store.403", *object)) {
        ++world_.storeRefusals;
        Error(res, 403, "AccessDenied", "Access denied.", *object);
        return false;
    }
    if (world_.faults.Matches("store.404", *object)) {
        Error(res, 404, "NoSuchKey", "The specified key does not exist.", *object);
        return false;
    }
    return true;
}

void ObjectStore::Get(const httplib::Request& req, httplib::Response& res) {
    std::string bucket, object;
    if (!Admit(req, res, &bucket, &object)) return;
    std::string body, type = "application/octet-stream";
    bool found = false;
    if (bucket == "nuvora") {
        found = world_.history.Get(object, &body);
    } else {
        // The lock is held only while the object is copied out, and the response is built
        // afterwards.
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = userObjects_.find(object);
        if (it != userObjects_.end()) {
            found = true;
            body = it->second.bytes;
            // A stored object with no content type is served as application/octet-stream.
            type = it->second.contentType.empty() ? type : it->second.contentType;
            if (!it->second.author.empty()) res.set_header("x-oss-meta-author", it->second.author);
        }
    }
    if (!found) {
        Error(res, 404, "NoSuchKey", "The specified key does not exist.", object);
        return;
    }
    res.set_header("ETag", ETag(body));
    res.set_header("x-oss-request-id", TextCodec::RandomHex(12));
    // Last-Modified is the simulated clock at the time of reading, not the time of storing, so it
    // changes from one GET to the next.
    res.set_header("Last-Modified", FormatHttpDate(world_.clock.Now()));
    res.set_content(body, type);
}

void ObjectStore::Put(const httplib::Request& req, httplib::Response& res) {
    std::string bucket, object;
    if (!Admit(req, res, &bucket, &object)) return;
    // The injected put failure stores nothing and comes before the digest check.
    if (world_.faults.Matches("store.put-fail", object)) {
        Error(res, 500, "InternalError", "We encountered an internal error. Please try again.", object);
        return;
    }
    const std::string md5 = req.get_header_value("Content-MD5");
    // Content-MD5 is the base64 of the raw 16-byte digest, not of the hex form; without the
    // header, no check is made.
    if (!md5.empty() && md5 != TextCodec::Base64Encode(TextCodec::Md5Raw(req.body))) {
        Error(res, 400, "InvalidDigest", "The Content-MD5 you specified was invalid.", object);
        return;
    }
    UserObject o;
    o.bytes = req.body;
    o.contentType = req.get_header_value("Content-Type");
    o.author = req.get_header_value("x-oss-meta-author");
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // A PUT to an existing key replaces it whole, and the last writer wins.
        userObjects_[object] = o;
    }
    res.set_header("ETag", ETag(o.bytes));
    res.set_header("x-oss-request-id", TextCodec::RandomHex(12));
}

}  // namespace wqsim
