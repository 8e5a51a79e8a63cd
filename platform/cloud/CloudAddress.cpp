/*
 * Builds the address of an object from an endpoint, a bucket and an object name. The endpoint is
 * split into scheme and host:port and checked, and the object name is percent-encoded. The host
 * then decides between the path-style, bucket-label and CNAME forms.
 */
#include "platform/cloud/CloudAddress.h"

namespace {

bool IsUnreserved(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           c == '.' || c == '~';
}

bool IsPathStyleHost(const std::string& host)
{
    // Path-style applies to localhost, to a bracketed IPv6 literal, and to a host made only of
    // digits and dots such as 127.0.0.1.
    if (host == "localhost" || (!host.empty() && host[0] == '['))
        return true;
    if (host.empty())
        return false;
    for (char c : host) {
        if (!(c == '.' || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

}  // namespace

std::string CloudEncodeObjectName(const std::string& object)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(object.size());
    for (unsigned char c : object) {
        if (IsUnreserved(c) || c == '/') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // High nibble first, then low: a blank (0x20) becomes %20.
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::string CloudObjectUrl(const std::string& endpoint, const std::string& bucket, const std::string& object,
                           bool isCname)
{
    std::string scheme = "http://";
    std::string hostPort = endpoint;
    const std::size_t sep = endpoint.find("://");
    if (sep != std::string::npos) {
        scheme = endpoint.substr(0, sep + 3);
        if (scheme != "http://" && scheme != "https://")
            return {};
        hostPort = endpoint.substr(sep + 3);
    }
    while (!hostPort.empty() && hostPort.back() == '/')
        hostPort.pop_back();
    // A slash, query, fragment, user-info marker or whitespace left in host:port rejects the
    // endpoint.
    if (hostPort.empty() || hostPort.find_first_of("/?#@ \t\r\n") != std::string::npos)
        return {};
    // The port is cut off only to classify the host: "[::1]:9000" gives "[::1]" and "host:80"
    // gives "host". The address itself keeps hostPort whole.
    const std::string host = hostPort[0] == '[' ? hostPort.substr(0, hostPort.find(']') + 1)
                                                : hostPort.substr(0, hostPort.find(':'));
    const std::string path = "/" + CloudEncodeObjectName(object);
    if (isCname)
        return scheme + hostPort + path;
    if (IsPathStyleHost(host))
        return scheme + hostPort + "/" + bucket + path;
    return scheme + bucket + "." + hostPort + path;
}

std::string CloudResource(const std::string& bucket, const std::string& object)
{
    return "/" + bucket + "/" + object;
}
