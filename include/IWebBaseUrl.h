// The web service's base address as the replay and account windows read it;
// every request and web page they open is this address followed by a path
// beginning with "/kvo/". Required: the program installs it
// (InstalledService<IWebBaseUrl>) at start, and the windows read it with
// Required() (WebBaseUrl of replay/ReplayShell.h), since without it each
// request would go to a bare path.
#pragma once

#include "platform/base/CString.h"

class IWebBaseUrl {
public:
    static constexpr const char* kServiceName = "IWebBaseUrl";
    // "http://" and the configured address.
    virtual CString GetWebBaseUrl() = 0;

protected:
    ~IWebBaseUrl() = default;
};
