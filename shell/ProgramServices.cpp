#include "shell/ProgramServices.h"

#include "include/InstalledService.h"
#include "quotes/GlobalDefaultContract.h"
#include "shell/AppSettings.h"
#include "shell/DefaultIndicatorList.h"
#include "shell/DlgTradePanelContainer.h"
#include "shell/MainFrame.h"
#include "shell/WebBaseUrl.h"

void InstallProgramServices()
{
    InstalledService<IAppSettings>::Install(GetAppSettingsService());
    InstalledService<IDefaultIndicatorList>::Install(GetDefaultIndicatorListService());
    InstalledService<ITradePanelHost>::Install(GetTradePanelHostService());
    InstalledService<IWebBaseUrl>::Install(GetWebBaseUrlService());
    // The frame layout stores the contract new panes start with.
    SetGlobalDefaultContractStorage(&DefaultContract);
}
