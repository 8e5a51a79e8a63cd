/*
 * Implements the text helpers with iconv for GBK and UTF-8 and OpenSSL for MD5, HMAC-SHA1 and
 * random bytes. Base64, hex and URL decoding are done by hand. Every function is stateless and
 * works on byte strings.
 */
#include "TextCodec.h"

#include <iconv.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <cctype>
#include <cstdio>
#include <vector>

namespace wqsim {
namespace {

// Sizes the output at twice the input plus 16 bytes, then trims it to what iconv wrote; an
// encoding pair iconv does not know gives an empty string.
std::string Convert(const std::string& in, const char* to, const char* from) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return {};
    std::string out(in.size() * 2 + 16, '\0');
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char* dst = out.data();
    size_t dstLeft = out.size();
    while (srcLeft > 0) {
        // Each failure skips a single input byte, so a multi-byte character can become several
        // '?'; once the buffer is full the loop stops and the text is cut there.
        if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) == static_cast<size_t>(-1)) {
            // Characters the target cannot hold become '?', as the real services do.
            if (dstLeft == 0) break;
            ++src;
            --srcLeft;
            *dst++ = '?';
            --dstLeft;
        }
    }
    out.resize(out.size() - dstLeft);
    iconv_close(cd);
    return out;
}

// Maps the standard alphabet to 0..63 and every other character, '-' and '_' included, to -1.
int Base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace

std::string TextCodec::Utf8ToGbk(const std::string& utf8) { return Convert(utf8, "GBK", "UTF-8"); }

std::string TextCodec::GbkToUtf8(const std::string& gbk) { return Convert(gbk, "UTF-8", "GBK"); }

std::string TextCodec::Base64Encode(const std::string& bytes) {
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    // Each full group of three bytes makes four characters: "Man" is 0x4D616E, split into 19, 22,
    // 5 and 46, giving "TWFu".
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                           (static_cast<unsigned char>(bytes[i + 1]) << 8) | static_cast<unsigned char>(bytes[i + 2]);
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    // Two bytes left give three characters and '=', one byte left gives two characters and "==".
    if (i < bytes.size()) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::string TextCodec::Base64Decode(const std::string& text) {
    std::string out;
    unsigned acc = 0;
    int bits = 0;
    for (char c : text) {
        // Decoding stops at the first '='; any other character outside the alphabet, whitespace
        // included, makes the whole result empty.
        if (c == '=') break;
        const int v = Base64Value(c);
        if (v < 0) return {};
        acc = (acc << 6) | static_cast<unsigned>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            // A byte is emitted each time 8 bits are gathered; only acc's lowest bits are read, so
            // bits shifted off the top do no harm, and fewer than 8 left at the end are dropped.
            out += static_cast<char>((acc >> bits) & 0xFF);
        }
    }
    return out;
}

std::string TextCodec::Md5Raw(const std::string& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &len, EVP_md5(), nullptr);
    return std::string(reinterpret_cast<char*>(digest), len);
}

std::string TextCodec::Md5Hex(const std::string& bytes) {
    std::string out;
    char buf[3];
    // Two lower-case hex digits per digest byte, 32 in all.
    for (unsigned char c : Md5Raw(bytes)) {
        std::snprintf(buf, sizeof buf, "%02x", c);
        out += buf;
    }
    return out;
}

std::string TextCodec::HmacSha1(const std::string& key, const std::string& data) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    HMAC(EVP_sha1(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(data.data()),
         data.size(), digest, &len);
    return std::string(reinterpret_cast<char*>(digest), len);
}

std::string TextCodec::RandomHex(int bytes) {
    std::vector<unsigned char> raw(static_cast<size_t>(bytes));
    RAND_bytes(raw.data(), bytes);
    std::string out;
    char buf[3];
    // Gives twice as many hex digits as bytes asked for.
    for (unsigned char c : raw) {
        std::snprintf(buf, sizeof buf, "%02x", c);
        out += buf;
    }
    return out;
}

bool TextCodec::ConstantTimeEquals(const std::string& a, const std::string& b) {
    // Differing lengths return at once; equal lengths are compared over every byte with no early
    // exit.
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

std::string TextCodec::UrlDecode(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
                   std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace wqsim
