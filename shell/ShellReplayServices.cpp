#include "shell/ShellReplayServices.h"

#include "include/IReplayShell.h"
#include "include/InstalledService.h"
#include "platform/ui/UiApp.h"
#include "shell/ChildView.h"
#include "widgets/DlgStartEndTimeCtrl.h"
#include "widgets/MyMessageBox.h"
#include "widgets/PopupList.h"
#include "shell/WebBaseUrl.h"

namespace {

class CShellReplayServices : public IReplayShell {
public:
    CString GetWebBaseUrl() override { return ::GetWebBaseUrl(); }

    int MyMessageBox(const char* text, const char* caption, int type) override
    {
        return ::MyMessageBox(text, caption, type) == 1 ? 1 : 0;
    }

    int GetCurrentPageIndex() override { return MainViewInstance ? MainViewInstance->GetCurrentPage() : -1; }

    bool PickSingleDate(const CRect& anchor, std::int64_t* time) override
    {
        // The picker opens upwards from the upper left corner of the box.
        CDlgStartEndTimeCtrl picker(AfxGetMainWnd());
        picker.StartTime = *time;
        picker.EndTime = *time;
        picker.SingleDate = 1;
        picker.OpenUpward = 1;
        picker.Anchor = anchor.TopLeft();
        if (picker.DoModal() != IDOK)
            return false;
        *time = picker.StartTime;
        return true;
    }

    bool GetReplayBarDock(CRect* screenRect) override
    {
        if (!MainViewInstance || !MainViewInstance->GetSafeHwnd())
            return false;
        *screenRect = MainViewInstance->ReplayBarDock();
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

    CString PopupList(const std::vector<std::pair<CString, CString>>& entries, int x, int y, int width,
                      int direction) override
    {
        CPopupList list(AfxGetMainWnd());
        for (const auto& [key, text] : entries)
            list.AddItem(0, key, text);
        list.m_nDirection = direction;
        CString chosen;
        return list.Popup(x, y, chosen, width);
    }
};

}  // namespace

void InstallShellReplayServices()
{
    static CShellReplayServices services;
    InstalledService<IReplayShell>::Install(&services);
}
