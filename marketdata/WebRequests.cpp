/*
 * Builds the web service's request addresses and query texts, and checks the values that go into
 * them. The base address comes from the stored "webip" entry when that entry passes
 * IsHostWithPort, else from the service settings. StoreWebAddress writes only an address that
 * passes the same check, so the read side and the write side keep one rule. Query values pass
 * through a single percent-encoder: UrlEncode keeps the separators of a whole query, and
 * UrlEncodeValue escapes them. SafeFileName and AvatarPath turn an account into a file name below
 * the program folder, and SmsSignature hashes the signing input.
 */
#include "marketdata/WebRequests.h"

#include <cctype>
#include <cstdlib>

#include "common/CodePages.h"
#include "common/Paths.h"
#include "marketdata/ServiceSettings.h"
#include "platform/base/Profile.h"
#include "platform/net/Md5.h"

namespace {

// Size of the buffer that reads the stored address, and also the length limit in IsHostWithPort,
// which refuses texts of 100 bytes or more.
constexpr int kWebIpBuffer = 100;

CString LoginIniPath()
{
    return GetModuleDir() + "\\config\\login.ini";
}

// std::isalnum may accept bytes above 0x7F in some locales, so the 0x80 bound keeps GBK bytes out;
// they are then always percent-encoded or replaced.
bool IsAsciiAlnum(unsigned char c)
{
    return c < 0x80 && std::isalnum(c);
}

// Each byte of the text, after UTF-8 conversion when convert is set, is copied when it is an ASCII
// letter or digit or is listed in kept. A blank becomes '+' and any other byte becomes '%' and two
// upper-case hex digits. Example: "a b&c" with kept "-.~" gives "a+b%26c".
std::string Encode(const std::string& text, bool convert, const char* kept)
{
    std::string bytes = convert ? AnsiToUtf8(text.c_str()).ToStdString() : text;
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 3);
    for (unsigned char c : bytes) {
        if (IsAsciiAlnum(c) || (c != 0 && std::char_traits<char>::find(kept, std::char_traits<char>::length(kept),
                                                                         static_cast<char>(c)))) {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            // High nibble first, so the byte 0xD6 becomes "%D6".
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

}  // namespace

CString GetWebBaseUrl()
{
    char buffer[kWebIpBuffer] = {};
    // An absent key or file leaves the empty default, which fails IsHostWithPort and so falls back
    // to the settings.
    GetPrivateProfileString("IP", "webip", "", buffer, kWebIpBuffer, LoginIniPath());
    CString address(buffer);
    if (!IsHostWithPort(address))
        address = CServiceSettings::Load().WebAddress;
    return "http://" + address;
}

bool StoreWebAddress(const CString& address)
{
    if (!IsHostWithPort(address))
        return false;
    // The profile write needs the config folder to exist, so the folder is created first.
    CreateDirectoryPath(GetModuleDir() + "\\config");
    return WritePrivateProfileString("IP", "webip", address, LoginIniPath()) != FALSE;
}

CString ServiceAddressUrl()
{
    return "http://" + CServiceSettings::Load().AddressResolver + webpath::kServiceAddress;
}

std::string UrlEncode(std::string text, bool convert)
{
    // '?', '=' and '&' stay unescaped so that a whole path-and-query text keeps its structure; a
    // single value that may contain them must use UrlEncodeValue.
    return Encode(text, convert, "-?=.&~");
}

std::string UrlEncodeValue(const std::string& text, bool convert)
{
    return Encode(text, convert, "-.~");
}

CString BuildLoginQuery(DC_LoginInfo user)
{
    // Each value is converted to UTF-8 and encoded on its own, so an '&' inside a password becomes
    // %26 and cannot start a new parameter. The device and version parameters are fixed.
    std::string query = "type=" + UrlEncodeValue(user.LoginType, true) + "&account=" + UrlEncodeValue(user.Account, true) +
                        "&password=" + UrlEncodeValue(user.Password, true) + "&phone=" + UrlEncodeValue(user.Phone, true) +
                        "&random=" + UrlEncodeValue(user.Random, true) + "&code=" + UrlEncodeValue(user.Code, true) +
                        "&device=pc&versionType=1";
    return CString(query);
}

CString BuildTokenLoginQuery(const std::string& token)
{
    return CString("type=7&token=" + UrlEncodeValue(token, true));
}

bool IsHostWithPort(const CString& text)
{
    const std::string& s = text.ToStdString();
    // Empty or over-long texts are refused before any parsing; the limit matches the profile read
    // buffer.
    if (s.empty() || s.size() >= static_cast<std::size_t>(kWebIpBuffer))
        return false;
    // With no colon, npos makes substr take the whole text as the host, and the port checks below
    // are skipped.
    std::size_t colon = s.find(':');
    std::string host = s.substr(0, colon);
    // The host may not start with '.' or '-', and every other byte must be an ASCII letter, digit,
    // dot or hyphen, so a scheme, path, '@' or blank cannot pass.
    if (host.empty() || host.front() == '.' || host.front() == '-')
        return false;
    for (unsigned char c : host) {
        if (!IsAsciiAlnum(c) && c != '.' && c != '-')
            return false;
    }
    if (colon == std::string::npos)
        return true;
    std::string port = s.substr(colon + 1);
    // At most five digits keeps strtol far from overflow; the range check then refuses 0 as well
    // as values such as 70000 or 99999.
    if (port.empty() || port.size() > 5)
        return false;
    for (unsigned char c : port) {
        if (c < '0' || c > '9')
            return false;
    }
    long number = std::strtol(port.c_str(), nullptr, 10);
    return number > 0 && number <= 65535;
}

bool IsWebAddress(const CString& text)
{
    CString lower = text;
    lower.MakeLower();
    const char* scheme = lower.Find("https://") == 0 ? "https://" : lower.Find("http://") == 0 ? "http://" : nullptr;
    if (!scheme || text.GetLength() <= static_cast<int>(std::char_traits<char>::length(scheme)))
        return false;
    for (unsigned char c : text.ToStdString()) {
        // Blanks, control bytes and DEL are refused; bytes above 0x7F pass.
        if (c <= ' ' || c == 0x7F)
            return false;
    }
    return true;
}

CString SafeFileName(const CString& name)
{
    const std::string& in = name.ToStdString();
    std::string out;
    for (std::size_t i = 0; i < in.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(in[i]);
        // A lead byte in 0x81–0xFE takes the following byte with it unchanged. A lead byte at the
        // very end, or the bytes 0x80 and 0xFF, fall to the last branch and become '_'.
        if (c >= 0x81 && c <= 0xFE && i + 1 < in.size()) {
            out += in.substr(i, 2);  // a GBK character, kept whole
            ++i;
        } else if (c < 0x80 && (IsAsciiAlnum(c) || c == '.' || c == '-' || c == '_' || c == '@')) {
            out += static_cast<char>(c);
        } else {
            out += '_';
        }
    }
    // Leading dots are dropped, so "..abc" becomes "abc" and a name made only of dots ends empty.
    std::size_t first = out.find_first_not_of('.');
    return first == std::string::npos ? CString() : CString(out.substr(first));
}

CString AvatarPath(const CString& account)
{
    CString safe = SafeFileName(account);
    // No path is returned for an empty safe name, which would otherwise leave just ".png" as the
    // file name.
    if (safe.IsEmpty())
        return CString();
    return GetModuleDir() + "\\user\\logo\\" + safe + ".png";
}

std::string SmsSignature(const std::string& t, const std::string& signingText)
{
    // The signing input is t followed directly by the signing text, with no separator.
    return Md5Hex(t + signingText);
}
