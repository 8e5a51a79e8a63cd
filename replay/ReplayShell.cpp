#include "replay/ReplayShell.h"

#include <atomic>

#include "shell/MyMessageBox.h"
#include "shell/WebBaseUrl.h"

namespace {

class DefaultReplayShell : public IReplayShell {
public:
    CString GetWebBaseUrl() override { return ::GetWebBaseUrl(); }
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

std::atomic<IReplayShell*> g_installed{nullptr};

}  // namespace

IReplayShell* GetReplayShell()
{
    static DefaultReplayShell fallback;
    IReplayShell* shell = g_installed.load();
    return shell ? shell : &fallback;
}

void SetReplayShell(IReplayShell* shell)
{
    g_installed.store(shell);
}
