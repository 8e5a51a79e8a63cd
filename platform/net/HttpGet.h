// HTTP GET for the whole process, in place of the system's internet layer.
//  - Every request of every thread and deliverable shares one cookie store, so
//    a session cookie set by a login reply travels with all later requests.
//  - Every request is bounded: a connect time-out and a total time-out, and an
//    optional cancel test that ends it within about a second of turning true.
//  - Only http and https addresses are fetched; redirects are followed.
#pragma once

#include "platform/base/WinTypes.h"

#include <functional>
#include <string>
#include <vector>

struct HttpRequest {
    std::string Url;
    std::string UserAgent;
    std::vector<std::string> Headers;  // whole header lines, "Name: value"
    DWORD ConnectTimeoutMs = 10000;
    DWORD TotalTimeoutMs = 30000;
    // Asked about once a second while the request runs; true ends it at once.
    std::function<bool()> Cancelled;
};

struct HttpResponse {
    // A reply arrived (whatever its status): the request was opened. A read
    // that fails later leaves Opened set with the bytes read until then.
    bool Opened = false;
    long Status = 0;
    std::string Body;  // raw bytes as sent
};

WQBASE_API HttpResponse HttpGet(const HttpRequest& request);

// Empties the shared cookie store (a new user, or a test starting afresh).
WQBASE_API void ClearHttpCookies();
