// Connects the quote windows to the program's shell when it starts: the
// quote page's workspaces and the quote views' toolbars. The shell installs
// its own services (include/) before.
#include "quotes/WndChartContainer.h"

#include "include/IQuotePage.h"
#include "include/InstalledService.h"
#include "platform/ui/UiApp.h"
#include "quotes/ChartWindowsSetup.h"
#include "quotes/CustomQuoteBar.h"
#include "quotes/DlgKeyWizard.h"
#include "quotes/GridSettingsRelay.h"

namespace {

IWorkspaceContainer* CreateWorkspace(CWnd* page, UINT id, bool visible)
{
    auto* workspace = new CWndChartContainer;
    if (auto* quotePage = dynamic_cast<IQuotePage*>(page))
        workspace->PageCaption = [quotePage] { return quotePage->GetCurrentCaption(); };
    const DWORD style = WS_CHILD | WS_CLIPCHILDREN | (visible ? WS_VISIBLE : 0);
    if (!workspace->Create(nullptr, "", style, CRect(0, 0, 0, 0), page, id)) {
        delete workspace;
        return nullptr;
    }
    return workspace;
}

// The wizard is a child of the main window, made when the first key needs
// it, so that it outlives the floating frames whose pages also use it.
bool FilterWizardKey(CWnd* page, MSG* msg)
{
    if (KeyWizardInstance && !KeyWizardInstance->GetSafeHwnd())
        delete KeyWizardInstance;
    if (!KeyWizardInstance) {
        CWnd* frame = AfxGetMainWnd() ? AfxGetMainWnd() : page->GetTopLevelParent();
        auto* wizard = new CDlgKeyWizard(frame);
        if (!wizard->Create(IDD_KEY_WIZARD, frame)) {
            delete wizard;
            return false;
        }
    }
    KeyWizardInstance->Page = page;
    return KeyWizardInstance->FilterMessage(msg);
}

}  // namespace

void InstallQuoteWorkspaces()
{
    InstallGridSettings();
    InstallChartWindows();
    SetQuoteBarMaker(&CustomQuoteBar::Make);
    if (QuotePageLinks* links = InstalledService<QuotePageLinks>::Get()) {
        links->CreateWorkspace = &CreateWorkspace;
        links->FilterWizardKey = &FilterWizardKey;
    }
}
