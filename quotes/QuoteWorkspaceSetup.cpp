// Connects the quote windows to the program's shell when it starts: the
// quote page's workspaces, the quote views' toolbars, the trade-panel
// hand-over and the default contract the frame layout stores.
#include "quotes/WndChartContainer.h"

#include "platform/ui/UiApp.h"
#include "quotes/ChartWindowsSetup.h"
#include "quotes/CustomQuoteBar.h"
#include "quotes/DlgKeyWizard.h"
#include "quotes/GlobalDefaultContract.h"
#include "quotes/GridSettingsRelay.h"
#include "quotes/TradePanelLink.h"
#include "shell/DlgTradePanelContainer.h"
#include "shell/MainFrame.h"
#include "shell/PageQuote.h"

namespace {

// Hands a chosen contract's key to the shell's trade-panel host while it exists.
class TradeHostSink : public ITradePanelContractSink {
public:
    void SetContract(CString key) override
    {
        if (TradePanelHost)
            TradePanelHost->SetContract(key);
    }
};

IWorkspaceContainer* CreateWorkspace(CWnd* page, UINT id, bool visible)
{
    auto* workspace = new CWndChartContainer;
    if (auto* quotePage = dynamic_cast<CPageQuote*>(page))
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
    static TradeHostSink tradeSink;
    TradePanelContractSink() = &tradeSink;
    SetGlobalDefaultContractStorage(&DefaultContract);
    SetQuoteBarMaker(&CustomQuoteBar::Make);
    GetQuotePageLinks().CreateWorkspace = &CreateWorkspace;
    GetQuotePageLinks().FilterWizardKey = &FilterWizardKey;
}
