// The web service's base address: "http://" + [IP] webip of
// "\config\login.ini", which the market-data centre writes once it has
// resolved the service; the WebAddress service setting until then.
#pragma once

#include "include/IWebBaseUrl.h"
#include "platform/base/CString.h"

CString GetWebBaseUrl();
// GetWebBaseUrl for the replay and account windows (installed at start).
IWebBaseUrl* GetWebBaseUrlService();
// True for "host" or "host:port" (letters, digits, dots and hyphens; a port
// of 1 to 65535): anything else could steer requests to another place.
bool IsHostWithPort(const CString& text);
