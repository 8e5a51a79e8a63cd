// Text encodings and digests the services need: GBK for the quote server's texts,
// base64, MD5 and HMAC-SHA1 for the signatures, random identifiers.
#pragma once

#include <string>

namespace wqsim {

class TextCodec {
public:
    static std::string Utf8ToGbk(const std::string& utf8);
    static std::string GbkToUtf8(const std::string& gbk);
    static std::string Base64Encode(const std::string& bytes);
    static std::string Base64Decode(const std::string& text);  // empty on bad input
    static std::string Md5Hex(const std::string& bytes);        // lower-case hex
    static std::string Md5Raw(const std::string& bytes);
    static std::string HmacSha1(const std::string& key, const std::string& data);  // raw bytes
    static std::string RandomHex(int bytes);
    static bool ConstantTimeEquals(const std::string& a, const std::string& b);
    static std::string UrlDecode(const std::string& text);  // '+' is a blank
};

}  // namespace wqsim
