// What the windows of lower floors need of the program when a request of
// theirs was refused because the login lapsed (the web service forgot the
// session): whether the program knows the login to be lapsed, and the offer
// of the login dialog. Optional: without it (a floor's own tests) a refused
// request is only told in its window.
#pragma once

class ILoginRenewal {
public:
    static constexpr const char* kServiceName = "ILoginRenewal";
    // True from a refused login by token or a refused request until the user
    // logged in again or the session answers again.
    virtual bool LoginLapsed() = 0;
    // A request the user made was refused: the user is told that the login
    // lapsed and offered the login dialog, soon after the call returns (not
    // while the dialog is already open).
    virtual void OfferLogin() = 0;
    // How often the user answered the offer, by logging in or declining.
    virtual unsigned Answers() { return 0; }
    // OfferLogin for a request made when Answers() gave answersAtRequest: a
    // request made before the user answered an offer is not offered again,
    // the user answered for it (two requests refused at once offer once,
    // whenever their refusals come).
    virtual void OfferLoginFor(unsigned answersAtRequest)
    {
        if (answersAtRequest == Answers())
            OfferLogin();
    }
    // How often the user logged in again since the program started: a window
    // refused for the lapsed login keeps the count of its request and asks
    // again once it grew.
    virtual unsigned Logins() = 0;
    // How often the embedded web pages took the session of a new login (they
    // hold their own cookies): a web page refused for the lapsed login loads
    // again once it grew.
    virtual unsigned WebLogins() = 0;

protected:
    ~ILoginRenewal() = default;
};
