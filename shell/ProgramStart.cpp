#include "shell/ProgramStart.h"

#include "platform/ui/UiApp.h"
#include "quotes/ChartCtrl.h"
#include "quotes/CustomQuoteBar.h"
#include "quotes/CXGlancerCtrl.h"
#include "quotes/DlgCustomPeriod.h"
#include "quotes/DlgDrawToolbar.h"
#include "quotes/GridSettingsRelay.h"
#include "replay/ReplayAdapters.h"
#include "replay/ReplayServices.h"
#include "replay/WndBZEditor.h"
#include "shell/ProgramServices.h"
#include "shell/ShellReplayServices.h"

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
    // The quote windows' hooks into the chart and quote-list windows.
    InstallGridSettings();
    CDlgCustomPeriod::Install();
    SetQuoteBarMaker(&CustomQuoteBar::Make);
    // The annotation rows and editor of the replay's charts.
    InstallBiaoZhuParts();
    // The bill replay window's charts, info panel and palette are the quote
    // windows' own.
    InstallReplayAdapters<CCChartCtrl, CCXGlancerCtrl, CDlgDrawToolbar>(IDD_DRAW_TOOLBAR);
}
