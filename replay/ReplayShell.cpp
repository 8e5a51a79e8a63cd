#include "replay/ReplayShell.h"

#include "include/IWebBaseUrl.h"
#include "include/InstalledService.h"

namespace {

class DefaultReplayShell : public IReplayShell {
public:
    int GetCurrentPageIndex() override { return -1; }
};

}  // namespace

IReplayShell* GetReplayShell()
{
    static DefaultReplayShell fallback;
    IReplayShell* shell = InstalledService<IReplayShell>::Get();
    return shell ? shell : &fallback;
}

CString WebBaseUrl()
{
    IWebBaseUrl* web = InstalledService<IWebBaseUrl>::Get();
    return web ? web->GetWebBaseUrl() : CString();
}
