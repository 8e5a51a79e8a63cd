/*
 * Looks up the required shell and web-address services on every call.
 */
#include "replay/ReplayShell.h"

#include "include/IWebBaseUrl.h"
#include "include/InstalledService.h"

IReplayShell* GetReplayShell()
{
    return &InstalledService<IReplayShell>::Required();
}

CString WebBaseUrl()
{
    return InstalledService<IWebBaseUrl>::Required().GetWebBaseUrl();
}
