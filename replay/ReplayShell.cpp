#include "replay/ReplayShell.h"

#include "include/IWebBaseUrl.h"
#include "include/InstalledService.h"
#include "widgets/MyMessageBox.h"

namespace {

class DefaultReplayShell : public IReplayShell {
public:
    CString GetWebBaseUrl() override
    {
        IWebBaseUrl* web = InstalledService<IWebBaseUrl>::Get();
        return web ? web->GetWebBaseUrl() : CString();
    }
    int MyMessageBox(const char* text, const char* caption, int type) override
    {
        return ::MyMessageBox(text, caption, type) == 1 ? 1 : 0;
    }
    int GetCurrentPageIndex() override { return -1; }
    bool PickSingleDate(const CRect&, std::int64_t*) override { return false; }
    CString PopupList(const std::vector<std::pair<CString, CString>>&, int, int, int, int) override
    {
        return CString();
    }
};

}  // namespace

IReplayShell* GetReplayShell()
{
    static DefaultReplayShell fallback;
    IReplayShell* shell = InstalledService<IReplayShell>::Get();
    return shell ? shell : &fallback;
}
