/*
 * URL helpers for the browser's protocol links: the command name after "//", the query split into
 * a map, and query values percent-encoded.
 */
#include "replay/ProtocolCommand.h"

#include <cctype>

CString GetProtocolCommand(const CString& url)
{
    const std::string text = url.ToStdString();
    std::size_t start = text.find("//");
    if (start == std::string::npos)
        return CString();
    start += 2;
    while (start < text.size() && text[start] == '/')
        ++start;
    const std::size_t end = text.find_first_of("/?", start);
    return CString(text.substr(start, end == std::string::npos ? std::string::npos : end - start).c_str());
}

void ParseUrlQuery(const CString& url, std::map<std::string, std::string>* out)
{
    const std::string text = url.ToStdString();
    const std::size_t mark = text.find('?');
    if (mark == std::string::npos)
        return;
    std::size_t pos = mark + 1;
    // The loop runs while pos is at most the size, so the last piece is visited, including an
    // empty one after a trailing '&'. Pieces with no '=' or with a second '=' are skipped, a
    // repeated key keeps its last value, and values are not decoded.
    while (pos <= text.size()) {
        std::size_t amp = text.find('&', pos);
        if (amp == std::string::npos)
            amp = text.size();
        const std::string piece = text.substr(pos, amp - pos);
        const std::size_t eq = piece.find('=');
        if (eq != std::string::npos && piece.find('=', eq + 1) == std::string::npos)
            (*out)[piece.substr(0, eq)] = piece.substr(eq + 1);
        pos = amp + 1;
    }
}

CString EncodeQueryValue(const CString& text)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    for (unsigned char c : text.ToStdString()) {
        // Unreserved characters stay as they are; every other byte becomes %XX in upper-case hex,
        // so a space becomes "%20" and each byte of a multibyte character is encoded separately.
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            encoded += static_cast<char>(c);
        } else {
            encoded += '%';
            encoded += kHex[c >> 4];
            encoded += kHex[c & 0x0F];
        }
    }
    return CString(encoded.c_str());
}
