// The object store's request signature (version 1):
//   Authorization: OSS <AccessKeyId>:<base64(HMAC-SHA1(secret, StringToSign))>
//   StringToSign = VERB\nContent-MD5\nContent-Type\nDate\n
//                  + CanonicalizedOSSHeaders + CanonicalizedResource
// CanonicalizedOSSHeaders: every "x-oss-" header, name in lower case, sorted,
// "name:value\n"; CanonicalizedResource: "/bucket/object" (path style).
#pragma once

#include <map>
#include <string>

namespace wqsim {

struct SignedRequest {
    std::string verb;
    std::string contentMd5;
    std::string contentType;
    std::string date;
    std::map<std::string, std::string> ossHeaders;  // lower-case names
    std::string resource;
};

class OssSignature {
public:
    static std::string StringToSign(const SignedRequest& request);
    static std::string Sign(const std::string& secret, const SignedRequest& request);
    // Splits "OSS id:signature"; false when the header has another form.
    static bool ParseAuthorization(const std::string& header, std::string* keyId, std::string* signature);
};

}  // namespace wqsim
