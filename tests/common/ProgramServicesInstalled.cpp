// The program installs its services at start, before the first window
// (shell/ProgramServices.cpp). A test program whose windows read the
// settings, the default indicator list or the web address links this file: the program's own
// implementations are installed before the first test. The trade-panel host
// and the default contract's storage are left to the tests' fakes.
#include "include/InstalledService.h"
#include "shell/AppSettings.h"
#include "shell/DefaultIndicatorList.h"
#include "shell/WebBaseUrl.h"

namespace {

[[maybe_unused]] const bool g_installed = [] {
    InstalledService<IAppSettings>::Install(GetAppSettingsService());
    InstalledService<IDefaultIndicatorList>::Install(GetDefaultIndicatorListService());
    InstalledService<IWebBaseUrl>::Install(GetWebBaseUrlService());
    return true;
}();

}  // namespace
