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
    if (m_bar)
        ::PostMessage(m_bar->GetSafeHwnd(), CWqStateBar::UM_OFFER_LOGIN, 0, 0);
}

CLoginRenewal* GetLoginRenewalService()
{
    static CLoginRenewal service;
    return &service;
}
