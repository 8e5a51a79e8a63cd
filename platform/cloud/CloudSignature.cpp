/*
 * Computes the parts of the store's request signature with OpenSSL: the string to sign, its
 * HMAC-SHA1 under the secret, a body's Content-MD5 and the HTTP date. Each digest is
 * base64-encoded through Base64, and CloudAuthorization feeds the string to sign into CloudSign.
 */
#include "platform/cloud/CloudSignature.h"

#include <ctime>

#include <openssl/evp.h>
#include <openssl/hmac.h>

namespace {

std::string Trim(const std::string& s)
{
    const std::size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos)
        return {};
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

std::string Base64(const unsigned char* data, std::size_t length)
{
    // Four characters for each started group of three bytes: 16 MD5 bytes give 24 characters and
    // 20 SHA-1 bytes give 28.
    std::string out(4 * ((length + 2) / 3), '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), data, static_cast<int>(length));
    out.resize(n < 0 ? 0 : static_cast<std::size_t>(n));
    return out;
}

}  // namespace

std::string CloudStringToSign(const CloudSignedParts& p)
{
    std::string s = p.Verb + "\n" + p.ContentMd5 + "\n" + p.ContentType + "\n" + p.Date + "\n";
    // The map keeps names sorted. Values are trimmed, but names are used exactly as given, so
    // callers must lower-case them.
    for (const auto& [name, value] : p.OssHeaders)
        s += name + ":" + Trim(value) + "\n";
    return s + p.Resource;
}

std::string CloudSign(const std::string& secret, const std::string& stringToSign)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!HMAC(EVP_sha1(), secret.data(), static_cast<int>(secret.size()),
              reinterpret_cast<const unsigned char*>(stringToSign.data()), stringToSign.size(), digest, &length))
        return {};
    return Base64(digest, length);
}

std::string CloudAuthorization(const std::string& accessKeyId, const std::string& secret, const CloudSignedParts& parts)
{
    return "OSS " + accessKeyId + ":" + CloudSign(secret, CloudStringToSign(parts));
}

std::string CloudContentMd5(const std::string& bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr))
        return {};
    return Base64(digest, length);
}

std::string CloudHttpDate(long long epochSeconds)
{
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::time_t t = static_cast<std::time_t>(epochSeconds);
    std::tm tm{};
    // gmtime_r gives UTC fields; 0 seconds formats as "Thu, 01 Jan 1970 00:00:00 GMT".
    gmtime_r(&t, &tm);
    char text[40];
    std::snprintf(text, sizeof(text), "%s, %02d %s %04d %02d:%02d:%02d GMT", kDays[tm.tm_wday], tm.tm_mday,
                  kMonths[tm.tm_mon], tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return text;
}
