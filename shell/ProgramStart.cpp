#include "shell/ProgramStart.h"

#include "platform/ui/UiApp.h"
#include "quotes/ChartCtrl.h"
#include "quotes/CXGlancerCtrl.h"
#include "quotes/DlgDrawToolbar.h"
#include "quotes/WndChartContainer.h"
#include "replay/OrderMarketView.h"
#include "replay/ReplayAdapters.h"
#include "replay/ReplayServices.h"
#include "replay/ReplaySetup.h"
#include "shell/ProgramServices.h"
#include "shell/ShellReplayServices.h"
#include "shell/WebViewLinks.h"

void PrepareProgram(int& argc, char** argv)
{
    static bool prepared = false;
    if (prepared)
        return;
    prepared = true;
    // The browser library is not loaded here: it comes with the first web
    // view (platform/web/PagelensLibrary.h), and the engine with it.
    UiInitialize(argc, argv);
    // The shell's services come first: the windows below ask for them.
    InstallProgramServices();
    InstallShellReplayServices();
    InstallReplayServices();
    InstallWebViewLinks();
    InstallOrderMarketPage();
    InstallQuoteWorkspaces();
    InstallReplayWindows();
    // The bill replay window's charts, info panel and palette are the quote
    // windows' own.
    InstallReplayAdapters<CCChartCtrl, CCXGlancerCtrl, CDlgDrawToolbar>(IDD_DRAW_TOOLBAR);
}
