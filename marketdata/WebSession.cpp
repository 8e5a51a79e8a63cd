/*
 * Sends the session's requests to the web service through the shared HTTP client and reads the
 * JSON replies. Each request either goes through Get or hands m_cancel to the client, so one
 * Cancel stops both running and later requests. Addresses are built from GetWebBaseUrl, which
 * reads what ResolveServiceAddress stores, so once resolving has succeeded, later requests go to
 * the resolved address. A login is read in two steps: first the login reply's status, then a
 * user-information request whose reply fills the login record before the avatar is downloaded.
 */
#include "marketdata/WebSession.h"

#include <cinttypes>
#include <cstdio>
#include <map>

#include <json/json.h>

#include "common/Log.h"
#include "common/ZolvaHttpClient.h"
#include "include/ITickvault.h"
#include "marketdata/HttpTransfer.h"
#include "marketdata/ServiceSettings.h"
#include "marketdata/SessionReplies.h"
#include "marketdata/WebReply.h"
#include "marketdata/WebRequests.h"
#include "platform/base/Clock.h"

namespace {

constexpr const char* kLoginFailed = "登录失败";
constexpr const char* kUserInfoFailed = "查询用户信息失败";

// The service's own failure text when it sent one, else the fallback.
CString FailureText(const Json::Value& root, const char* fallback)
{
    // An empty or missing "msg" falls back to the fixed text, so a refusal never leaves lastError
    // empty.
    std::string msg = JsonText(JsonMember(root, "msg"));
    return msg.empty() ? CString(fallback) : CString(msg);
}

// Write and read grants have their own paths; any other grant value uses the history path.
const char* CredentialPath(CloudGrant grant)
{
    switch (grant) {
    case CloudGrant::UserWrite:
        return webpath::kWriteAuthorize;
    case CloudGrant::UserRead:
        return webpath::kReadAuthorize;
    default:
        return webpath::kHistoryAuthorize;
    }
}

}  // namespace

CString CWebSession::Get(const CString& url)
{
    // The flag is checked before the call so that a cancelled session sends nothing, and it is
    // also handed to the client so that a running request can end.
    if (m_cancel)
        return CString();
    return ZolvaHttpClient::Instance()->OpenUrl(url, &m_cancel);
}

bool CWebSession::ResolveServiceAddress()
{
    Json::Value root;
    // CheckReplyStatus accepts a reply with no "status" member, so any parsed object without a
    // false status reaches the address check.
    if (!CheckReplyStatus(Get(ServiceAddressUrl()), root))
        return false;
    CString address(JsonText(JsonMember(root, "data")));
    // Only a host with an optional port is stored, so a "data" value that carries a scheme or path
    // leaves the stored address unchanged.
    if (!StoreWebAddress(address)) {
        WriteLog("Service address refused");
        return false;
    }
    return true;
}

bool CWebSession::ReadLoginReply(const CString& reply, DC_LoginInfo& user, CString& lastError)
{
    Json::Value root;
    if (!ParseJsonReply(reply, root)) {
        lastError = kLoginFailed;
        return false;
    }
    if (!HasTrueStatus(root)) {
        lastError = FailureText(root, kLoginFailed);
        return false;
    }
    Json::Value info;
    // User information is requested only after the login status was true. user is changed only by
    // ReadUserInfo at the end, so every failure path leaves it as it was.
    if (!ParseJsonReply(Get(GetWebBaseUrl() + webpath::kUserInfo), info)) {
        lastError = kUserInfoFailed;
        return false;
    }
    if (!HasTrueStatus(info)) {
        lastError = FailureText(info, kLoginFailed);
        return false;
    }
    ReadUserInfo(info, user);
    FetchAvatar(user);
    return true;
}

void CWebSession::FetchAvatar(const DC_LoginInfo& user)
{
    const CString picture(user.HeaderPicPath);
    // Only a picture address with an extension, and only over http(s).
    if (picture.IsEmpty() || picture.ReverseFind('.') < 1 || !IsWebAddress(picture))
        return;
    // AvatarPath is empty when the account reduces to no safe name, and then nothing is
    // downloaded.
    CString path = AvatarPath(CString(user.Account));
    if (path.IsEmpty())
        return;
    HttpGetToFile(ZolvaHttpClient::Instance(), path, picture, &m_cancel);
}

int CWebSession::CheckWebSession(bool keepAlive, const std::string& token)
{
    // Without a token there is nothing to check, and 0 is reported as for an alive session.
    if (token.empty())
        return 0;
    std::string url;
    // keepAlive selects the hello address; without it the token is sent as a login-by-token
    // request.
    GetWebLoginRequest(&url, !keepAlive, token);
    CString reply = Get(CString(url));
    // The reply is logged with its secrets masked.
    WriteLog(ZolvaHttpClient::MaskSecrets(reply));
    Json::Value root;
    // A reply that is not JSON counts as no answer. A failed status whose text contains "9999"
    // anywhere maps to DC_SESSION_ELSEWHERE.
    if (!ParseJsonReply(reply, root))
        return DC_SESSION_NO_ANSWER;
    if (CheckReplyStatus(reply, root))
        return DC_SESSION_OK;
    if (reply.Find("9999") >= 0)
        return DC_SESSION_ELSEWHERE;
    // The service answered the token in order and refused it: the session it
    // stood for is gone, and only a new login makes another.
    return keepAlive ? DC_SESSION_NO_ANSWER : DC_SESSION_EXPIRED;
}

void CWebSession::GetWebLoginRequest(std::string* out, bool byToken, const std::string& token)
{
    if (!out || token.empty())
        return;
    CString url = GetWebBaseUrl();
    if (byToken)
        url += CString(webpath::kLogin) + BuildTokenLoginQuery(token);
    else
        url += webpath::kHello;
    *out = url.ToStdString();
}

void CWebSession::RequestSmsCode(const std::string& mobile)
{
    char t[32];
    // t is GetLocalTime64 times 1000, written as 64-bit decimal text. The same text goes into the
    // header and into the signature, so the two always agree.
    std::snprintf(t, sizeof(t), "%" PRId64, static_cast<std::int64_t>(GetLocalTime64()) * 1000);
    std::map<std::string, std::string> headers;
    headers["t"] = t;
    headers["s"] = SmsSignature(t, CServiceSettings::Load().SmsSigningText.ToStdString());
    // The mobile number is encoded as a value, so it cannot add parameters.
    CString url = GetWebBaseUrl() + webpath::kSendSms + "?mobile=" + CString(UrlEncodeValue(mobile, true));
    // A cancelled session builds the request but never sends it; the reply is not read in either
    // case.
    if (!m_cancel)
        HttpGetWithHeaders(ZolvaHttpClient::Instance(), headers, url, &m_cancel);
}

CString CWebSession::FetchBreedList()
{
    return Get(GetWebBaseUrl() + webpath::kBreedList);
}

bool CWebSession::FetchCredentials(CloudGrant grant, CloudCredentials* out)
{
    if (!out)
        return false;
    Json::Value root;
    // An unreadable reply sets Unread and keeps a masked copy for the caller, and a parsed reply
    // without a true status sets Refused. Only a true status reaches ReadCredentials, whose result
    // is returned.
    const CString reply = Get(GetWebBaseUrl() + CredentialPath(grant));
    if (!ParseJsonReply(reply, root)) {
        out->Unread = true;
        out->UnreadReply = ZolvaHttpClient::MaskSecrets(reply);
        return false;
    }
    if (!HasTrueStatus(root)) {
        out->Refused = true;
        return false;
    }
    return ReadCredentials(root, *out);
}
