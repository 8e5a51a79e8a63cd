// A web-service reply that says no (JSON whose "status" is not true) was
// refused for the lapsed login only when the service no longer keeps the
// session alive; a service that still does was only busy. The windows that
// made the request tell which it was, offer the login for the first and ask
// again once the user logged in again (ILoginRenewal).
#pragma once

#include <json/json.h>

#include "platform/base/CString.h"

enum class Refusal { None = 0, Busy = 1, LoginLapsed = 2 };

// The refusal of a reply already parsed (passed: ParseJsonReply's answer).
// It asks the keep-alive when the reply says no, so it runs where waiting
// on the network is allowed: the reply's worker, or a request already
// waited for on the caller's thread.
Refusal ReadRefusal(bool passed, const Json::Value& root);
Refusal ReadRefusal(const CString& text);

// What a page shows in place of data it was refused.
const char* RefusalText(Refusal refusal);

// The program's logins so far (0 without the login service): a window keeps
// the count of the moment it asked, and asks again when it grew.
unsigned LoginsSoFar();
// Tells the lapsed login and offers the login dialog; without the login
// service (a floor's own tests) nothing happens.
void OfferLoginAgain();
