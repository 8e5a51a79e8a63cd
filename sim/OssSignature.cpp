/*
 * Builds the object store's version-1 string to sign, signs it with base64 HMAC-SHA1, and splits
 * the Authorization header into key id and signature, which ObjectStore compares against Sign.
 */
#include "OssSignature.h"

#include "TextCodec.h"

namespace wqsim {
namespace {

std::string Trim(const std::string& s) {
    const size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    const size_t e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

}  // namespace

std::string OssSignature::StringToSign(const SignedRequest& r) {
    std::string s = r.verb + "\n" + r.contentMd5 + "\n" + r.contentType + "\n" + r.date + "\n";
    // std::map yields the headers sorted by name, which gives the canonical order; each value is
    // trimmed of spaces and tabs at both ends.
    for (const auto& [name, value] : r.ossHeaders) s += name + ":" + Trim(value) + "\n";
    return s + r.resource;
}

std::string OssSignature::Sign(const std::string& secret, const SignedRequest& request) {
    return TextCodec::Base64Encode(TextCodec::HmacSha1(secret, StringToSign(request)));
}

bool OssSignature::ParseAuthorization(const std::string& header, std::string* keyId, std::string* signature) {
    if (header.compare(0, 4, "OSS ") != 0) return false;
    const std::string rest = header.substr(4);
    // The split is at the last colon, so "OSS a:b:c" gives id "a:b" and signature "c". An empty id
    // or an empty signature is refused.
    const size_t colon = rest.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 >= rest.size()) return false;
    *keyId = rest.substr(0, colon);
    *signature = rest.substr(colon + 1);
    return true;
}

}  // namespace wqsim
