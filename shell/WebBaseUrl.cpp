/*
 * Builds the web base address from the webip entry of the login configuration. An entry that fails
 * IsHostWithPort is replaced by the WebAddress service setting. A single static object serves it
 * through IWebBaseUrl.
 */
#include "shell/WebBaseUrl.h"

#include "common/Paths.h"
#include "marketdata/ServiceSettings.h"
#include "platform/base/Profile.h"

#include <cstdlib>
#include <string>

namespace {

// Also the length limit of IsHostWithPort: a text of 100 characters or more is rejected, beyond
// what the profile read can hold.
constexpr int kWebIpBuffer = 100;

class WebBaseUrlService : public IWebBaseUrl {
public:
    CString GetWebBaseUrl() override { return ::GetWebBaseUrl(); }
};

bool IsAsciiAlnum(unsigned char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace

bool IsHostWithPort(const CString& text)
{
    const std::string s = text.ToStdString();
    if (s.empty() || s.size() >= static_cast<std::size_t>(kWebIpBuffer))
        return false;
    std::size_t colon = s.find(':');
    std::string host = s.substr(0, colon);
    if (host.empty() || host.front() == '.' || host.front() == '-')
        return false;
    for (unsigned char c : host)
        if (!IsAsciiAlnum(c) && c != '.' && c != '-')
            return false;
    if (colon == std::string::npos)
        return true;
    std::string port = s.substr(colon + 1);
    // At most five digits keeps strtol in range; "host:" and "host:0" are rejected, "host:65536"
    // fails the range test.
    if (port.empty() || port.size() > 5)
        return false;
    for (unsigned char c : port)
        if (c < '0' || c > '9')
            return false;
    long number = std::strtol(port.c_str(), nullptr, 10);
    return number > 0 && number <= 65535;
}

CString GetWebBaseUrl()
{
    char buffer[kWebIpBuffer] = {};
    GetPrivateProfileString("IP", "webip", "", buffer, kWebIpBuffer, GetModuleDir() + "\\config\\login.ini");
    CString address(buffer);
    // An empty or missing entry also fails the check and falls back.
    if (!IsHostWithPort(address))
        address = CServiceSettings::Load().WebAddress;
    return "http://" + address;
}

IWebBaseUrl* GetWebBaseUrlService()
{
    // Made on first call and shared by every caller.
    static WebBaseUrlService service;
    return &service;
}
