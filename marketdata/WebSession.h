// The centre's requests to the operator's web service: the service address,
// the login reply and user information with the avatar, the session check,
// the SMS-code request, the breed list and the storage credentials. Every
// request runs on the calling thread, is bounded by the client's time-outs
// and ends at once after Cancel.
#pragma once

#include <atomic>
#include <string>

#include "include/DC_Records.h"
#include "marketdata/CloudCredentials.h"
#include "platform/base/CString.h"

class CWebSession {
public:
    // Ends every running request of this session at once and refuses later
    // ones: the centre is shutting down.
    void Cancel() { m_cancel = true; }
    bool IsCancelled() const { return m_cancel.load(); }

    // GET through the shared client; empty when it fails or after Cancel.
    CString Get(const CString& url);

    // Asks the resolver for the web address and stores it for GetWebBaseUrl.
    // False when there is no reply, it is not JSON, its "status" is false, or
    // its "data" is not a host with an optional port.
    bool ResolveServiceAddress();

    // Reads a login reply and, when it succeeded, the user information into
    // user, then fetches the avatar. False leaves the reason in lastError.
    bool ReadLoginReply(const CString& reply, DC_LoginInfo& user, CString& lastError);

    // DC_WebSession: 0 session alive (or no token), 1 logged in elsewhere, 2
    // failed, 3 (login by token only) the token was refused.
    int CheckWebSession(bool keepAlive, const std::string& token);
    // The keep-alive address, or with byToken the login-by-token address;
    // out untouched when token is empty.
    static void GetWebLoginRequest(std::string* out, bool byToken, const std::string& token);

    // Sends the signed SMS-code request for the mobile number; the reply is dropped.
    void RequestSmsCode(const std::string& mobile);

    CString FetchBreedList();

    // False when the reply is not JSON, "status" is not true or a value is missing.
    bool FetchCredentials(CloudGrant grant, CloudCredentials* out);

private:
    void FetchAvatar(const DC_LoginInfo& user);

    std::atomic<bool> m_cancel{false};
};
