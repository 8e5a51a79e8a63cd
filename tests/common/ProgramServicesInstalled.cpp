// The program installs its services at start, before the first window
// (shell/ProgramServices.cpp). A test program whose windows read the
// settings, the default indicator list, the web address or the link tables
// of the quote page and main view links this file: the program's own
// implementations are installed before the first test. The trade-panel host
// and the default contract's storage are left to the tests' fakes.
#include "include/InstalledService.h"
#include "shell/AppSettings.h"
#include "shell/DefaultIndicatorList.h"
#include "shell/MainViewLinks.h"
#include "shell/QuotePageLinks.h"
#include "shell/WebBaseUrl.h"

namespace {

[[maybe_unused]] const bool g_installed = [] {
    InstalledService<IAppSettings>::Install(GetAppSettingsService());
    InstalledService<IDefaultIndicatorList>::Install(GetDefaultIndicatorListService());
    InstalledService<IWebBaseUrl>::Install(GetWebBaseUrlService());
    InstalledService<QuotePageLinks>::Install(&GetQuotePageLinks());
    InstalledService<MainViewLinks>::Install(&GetMainViewLinks());
    return true;
}();

}  // namespace
