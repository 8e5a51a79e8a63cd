#include "replay/LoginRefusal.h"

#include "include/ILoginRenewal.h"
#include "include/ITickvault.h"
#include "include/InstalledService.h"
#include "replay/ReplyHelpers.h"

Refusal ReadRefusal(bool passed, const Json::Value& root)
{
    if (passed || !root.isObject() || !root.isMember("status"))
        return Refusal::None;
    ITickvault* centre = GetTickvault();
    return centre && centre->CheckWebSession(true) != DC_SESSION_OK ? Refusal::LoginLapsed : Refusal::Busy;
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
