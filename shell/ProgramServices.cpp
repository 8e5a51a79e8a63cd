#include "shell/ProgramServices.h"

#include "include/InstalledService.h"
#include "quotes/QuoteServices.h"
#include "replay/ReplayServices.h"
#include "shell/AppSettings.h"
#include "shell/DefaultIndicatorList.h"
#include "shell/LoginRenewal.h"
#include "shell/DlgTradePanelContainer.h"
#include "shell/ShellReplayServices.h"
#include "shell/WebBaseUrl.h"

void InstallProgramServices()
{
    // The shell's services come first: the parts below ask for them.
    InstalledService<IAppSettings>::Install(GetAppSettingsService());
    InstalledService<IDefaultIndicatorList>::Install(GetDefaultIndicatorListService());
    InstalledService<ITradePanelHost>::Install(GetTradePanelHostService());
    InstalledService<IWebBaseUrl>::Install(GetWebBaseUrlService());
    InstalledService<ILoginRenewal>::Install(GetLoginRenewalService());
    InstallShellReplayServices();
    // The replay's market and bill replay, as the quote windows reach them.
    InstallReplayServices();
    // What the quote windows put in place for the floors below them.
    InstallQuoteServices();
}
