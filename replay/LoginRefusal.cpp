#include "replay/LoginRefusal.h"

#include "include/ILoginRenewal.h"
#include "include/ITickvault.h"
#include "include/InstalledService.h"
#include "platform/ui/Messaging.h"
#include "replay/ReplyHelpers.h"

Refusal ReadRefusal(bool passed, const Json::Value& root)
{
    if (passed || !root.isObject() || !root.isMember("status"))
        return Refusal::None;
    return SessionGone() ? Refusal::LoginLapsed : Refusal::Busy;
}

// The keep-alive's refusal is the session gone; one that says the account
// was logged in elsewhere is the connection watch's to tell (it ends the
// program), as CSessionProbe takes it.
bool SessionGone()
{
    ITickvault* centre = GetTickvault();
    if (!centre)
        return false;
    const int answer = centre->CheckWebSession(true);
    return answer != DC_SESSION_OK && answer != DC_SESSION_ELSEWHERE;
}

Refusal ReadRefusal(const CString& text)
{
    Json::Value root;
    const bool passed = ParseJsonReply(text, root);
    return ReadRefusal(passed, root);
}

const char* RefusalText(Refusal refusal)
{
    switch (refusal) {
    case Refusal::LoginLapsed:
        return "登录已失效，重新登录后自动加载";
    case Refusal::Busy:
        return "服务器繁忙，稍后自动重试";
    default:
        return "";
    }
}

unsigned LoginsSoFar()
{
    ILoginRenewal* renewal = InstalledService<ILoginRenewal>::Get();
    return renewal ? renewal->Logins() : 0;
}

void OfferLoginAgain()
{
    if (ILoginRenewal* renewal = InstalledService<ILoginRenewal>::Get())
        renewal->OfferLogin();
}

unsigned AnswersSoFar()
{
    ILoginRenewal* renewal = InstalledService<ILoginRenewal>::Get();
    return renewal ? renewal->Answers() : 0;
}

void OfferLoginAgain(unsigned answersAtRequest)
{
    if (ILoginRenewal* renewal = InstalledService<ILoginRenewal>::Get())
        renewal->OfferLoginFor(answersAtRequest);
}

unsigned WebLoginsSoFar()
{
    ILoginRenewal* renewal = InstalledService<ILoginRenewal>::Get();
    return renewal ? renewal->WebLogins() : 0;
}

CSessionProbe::~CSessionProbe()
{
    ZolvaHttpClient::Instance()->CancelRequests(this);
}

void CSessionProbe::Ask(HWND notify, UINT message, LPARAM tag)
{
    ITickvault* centre = GetTickvault();
    std::string address;
    if (centre)
        centre->GetWebLoginRequest(&address, false);
    if (address.empty())
        return;
    m_notify = notify;
    m_message = message;
    m_tag = tag;
    ZolvaHttpClient::Instance()->OpenUrlAsync(CString(address.c_str()), this);
}

// The keep-alive's own refusal is the session gone; one that says the
// account was logged in elsewhere is the connection watch's to tell.
void CSessionProbe::OnUrlResponse(CString, CString text)
{
    Json::Value root;
    const bool passed = ParseJsonReply(text, root);
    const bool gone = !passed && root.isObject() && root.isMember("status") && text.Find("9999") < 0;
    ::PostMessage(m_notify.load(), m_message.load(), gone ? 1 : 0, m_tag.load());
}
