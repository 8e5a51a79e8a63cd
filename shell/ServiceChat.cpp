/*
 * Builds the chat address from the login settings file.
 */
#include "shell/ServiceChat.h"

#include "common/Paths.h"
#include "platform/base/Profile.h"
#include "shell/WebBaseUrl.h"

namespace {
constexpr int kUrlBuffer = 1024;
}  // namespace

CString GetServiceChatUrl()
{
    char buffer[kUrlBuffer] = {};
    GetPrivateProfileString("IP", "serviceurl", "", buffer, kUrlBuffer, GetModuleDir() + "\\config\\login.ini");
    CString url(buffer);
    if (url.Find("http://") != 0 && url.Find("https://") != 0)
        url = GetWebBaseUrl() + "/kvo/nuvora/nuvora.html#/service";
    return url;
}
