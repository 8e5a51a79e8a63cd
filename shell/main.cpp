// WQClient's entry: the user interface, the application object's start-up
// and the message loop.
#include "include/IPagelensView.h"
#include "platform/ui/UiApp.h"
#include "quotes/WndChartContainer.h"
#include "replay/OrderMarketView.h"
#include "replay/ReplaySetup.h"
#include "shell/WQClientApp.h"
#include "shell/WebViewLinks.h"

namespace {
CWQClientApp theApp;
}

int main(int argc, char** argv)
{
    // The browser engine takes its page-command scheme only before the
    // user interface exists.
    RegisterPagelensSchemes();
    UiInitialize(argc, argv);
    InstallWebViewLinks();
    InstallOrderMarketPage();
    InstallQuoteWorkspaces();
    InstallReplayWindows();
    if (!theApp.InitInstance())
        return theApp.ExitInstance();
    return UiRunMessageLoop();
}
