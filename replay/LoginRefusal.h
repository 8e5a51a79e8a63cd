// A web-service reply that says no (JSON whose "status" is not true) was
// refused for the lapsed login only when the service no longer keeps the
// session alive; a service that still does was only busy. The windows that
// made the request tell which it was, offer the login for the first and ask
// again once the user logged in again (ILoginRenewal).
#pragma once

#include <json/json.h>

#include <atomic>

#include "common/ZolvaHttpClient.h"
#include "platform/base/CString.h"
#include "platform/ui/Wnd.h"

enum class Refusal { None = 0, Busy = 1, LoginLapsed = 2 };

// The refusal of a reply already parsed (passed: ParseJsonReply's answer).
// It asks the keep-alive when the reply says no, so it runs where waiting
// on the network is allowed: the reply's worker, or a request already
// waited for on the caller's thread.
Refusal ReadRefusal(bool passed, const Json::Value& root);
Refusal ReadRefusal(const CString& text);

// A request failed without a reply to read (a save, a deletion): whether the
// service no longer keeps the session, asked of the keep-alive now, so only
// after a failed request the caller already waited for.
bool SessionGone();

// What a page shows in place of data it was refused.
const char* RefusalText(Refusal refusal);

// The program's logins so far (0 without the login service): a window keeps
// the count of the moment it asked, and asks again when it grew.
unsigned LoginsSoFar();
// Tells the lapsed login and offers the login dialog; without the login
// service (a floor's own tests) nothing happens.
void OfferLoginAgain();
// How often the user answered the offer so far (0 without the login
// service): a window keeps the count of the moment it made its request and
// hands it to OfferLoginAgain, so that a refusal the user already answered
// for is not offered again.
unsigned AnswersSoFar();
void OfferLoginAgain(unsigned answersAtRequest);

// How the embedded web pages took the session of a new login (0 without the
// login service): a web page refused for the lapsed login loads again when
// it grew.
unsigned WebLoginsSoFar();

// Asks the keep-alive off the user-interface thread whether the service
// still keeps the session, for a window that cannot read the reply of its
// own request (a web page): the answer is posted to the window, word
// parameter 1 when the session is gone, 0 when it is kept or the service
// did not answer, long parameter the tag of the question. Questions do not
// outlive the probe.
class CSessionProbe : public IUrlListener {
public:
    ~CSessionProbe();
    void Ask(HWND notify, UINT message, LPARAM tag);
    void OnUrlResponse(CString url, CString text) override;

private:
    std::atomic<HWND> m_notify{nullptr};
    std::atomic<UINT> m_message{0};
    std::atomic<LPARAM> m_tag{0};
};
