#include "shell/LoginRenewal.h"

#include "platform/ui/Messaging.h"
#include "shell/WqStateBar.h"

void CLoginRenewal::Detach(CWqStateBar* bar)
{
    if (m_bar == bar)
        m_bar = nullptr;
}

bool CLoginRenewal::LoginLapsed()
{
    return m_bar && m_bar->m_watch && m_bar->m_watch->LoginLapsed();
}

void CLoginRenewal::OfferLogin()
{
    if (m_bar && m_bar->m_watch)
        OfferLoginFor(m_bar->m_watch->Answers());
}

void CLoginRenewal::OfferLoginFor(unsigned answersAtRequest)
{
    // A refusal of a request made before the user logged in again, or
    // answered the offer, is not offered once the message comes.
    if (m_bar && m_bar->m_watch)
        ::PostMessage(m_bar->GetSafeHwnd(), CWqStateBar::UM_OFFER_LOGIN, m_bar->m_watch->Logins(),
                      static_cast<LPARAM>(answersAtRequest));
}

unsigned CLoginRenewal::Answers()
{
    return m_bar && m_bar->m_watch ? m_bar->m_watch->Answers() : 0;
}

unsigned CLoginRenewal::Logins()
{
    return m_bar && m_bar->m_watch ? m_bar->m_watch->Logins() : 0;
}

unsigned CLoginRenewal::WebLogins()
{
    return m_bar && m_bar->m_watch ? m_bar->m_watch->WebLogins() : 0;
}

CLoginRenewal* GetLoginRenewalService()
{
    static CLoginRenewal service;
    return &service;
}
