// The program's ILoginRenewal: it reaches the connection watch of the status
// bar that lives (the main view's), which knows whether the login lapsed and
// offers the login dialog from its own window's message, never from inside
// the caller's.
#pragma once

#include "include/ILoginRenewal.h"

class CWqStateBar;

class CLoginRenewal : public ILoginRenewal {
public:
    // On the user-interface thread: the bar from its creation to its end.
    void Attach(CWqStateBar* bar) { m_bar = bar; }
    void Detach(CWqStateBar* bar);

    bool LoginLapsed() override;
    void OfferLogin() override;
    unsigned Answers() override;
    void OfferLoginFor(unsigned answersAtRequest) override;
    unsigned Logins() override;
    unsigned WebLogins() override;

private:
    CWqStateBar* m_bar = nullptr;
};

CLoginRenewal* GetLoginRenewalService();
