#include "shell/ProgramStart.h"

#include "include/IPagelensView.h"
#include "platform/ui/UiApp.h"
#include "quotes/WndChartContainer.h"
#include "replay/OrderMarketView.h"
#include "replay/ReplaySetup.h"
#include "shell/WebViewLinks.h"

void PrepareProgram(int& argc, char** argv)
{
    static bool prepared = false;
    if (prepared)
        return;
    prepared = true;
    // The browser engine takes its page-command scheme only before the
    // user interface exists.
    RegisterPagelensSchemes();
    UiInitialize(argc, argv);
    InstallWebViewLinks();
    InstallOrderMarketPage();
    InstallQuoteWorkspaces();
    InstallReplayWindows();
}
