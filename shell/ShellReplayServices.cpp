/*
 * Answers the replay windows' IReplayShell questions from MainViewInstance and does nothing when
 * the main view is missing. A single static instance is installed as the service, so it lives for
 * the whole process.
 */
#include "shell/ShellReplayServices.h"

#include "include/IReplayShell.h"
#include "include/InstalledService.h"
#include "shell/ChildView.h"

namespace {

class CShellReplayServices : public IReplayShell {
public:
    // -1 when there is no main view.
    int GetCurrentPageIndex() override { return MainViewInstance ? MainViewInstance->GetCurrentPage() : -1; }

    bool GetReplayBarDock(CRect* screenRect) override
    {
        if (!MainViewInstance || !MainViewInstance->GetSafeHwnd())
            return false;
        *screenRect = MainViewInstance->ReplayBarDock();
        // False when the main view is gone or offers an empty dock rectangle.
        return !screenRect->IsRectEmpty();
    }

    void OnReplayBarChanged() override
    {
        if (MainViewInstance && MainViewInstance->GetSafeHwnd())
            MainViewInstance->RecalcLayout();
    }

    void OnReplayBarDocked(bool docked) override
    {
        if (MainViewInstance && MainViewInstance->GetSafeHwnd())
            MainViewInstance->SetReplayBarDocked(docked);
    }
};

}  // namespace

void InstallShellReplayServices()
{
    static CShellReplayServices services;
    InstalledService<IReplayShell>::Install(&services);
}
