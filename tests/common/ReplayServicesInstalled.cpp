// A test program of the replay and account windows links this file (and the
// replay windows' library, with the floors below): before the first test,
// stand-ins for the shell's services take their places, then replay and the
// quote windows install their own as the program does at start. A test puts
// its own stand-in in a slot for its time (ScopedReplayFakes).
#include "include/IReplayShell.h"
#include "include/IWebBaseUrl.h"
#include "include/InstalledService.h"
#include "marketdata/ServiceSettings.h"
#include "quotes/QuoteServices.h"
#include "replay/ReplayServices.h"
#include "tests/common/ServiceStandIns.h"

namespace {

// The web service's address from the service settings, as the program reads
// it when its login settings name none.
class StandInWebBaseUrl : public IWebBaseUrl {
public:
    CString GetWebBaseUrl() override { return "http://" + CServiceSettings::Load().WebAddress; }
};

// No main view: no page is shown and the replay bar has no dock.
class StandInReplayShell : public IReplayShell {
public:
    int GetCurrentPageIndex() override { return -1; }
};

[[maybe_unused]] const bool g_installed = [] {
    static StandInWebBaseUrl web;
    static StandInReplayShell shell;
    InstallServiceStandIns();
    InstalledService<IWebBaseUrl>::Install(&web);
    InstalledService<IReplayShell>::Install(&shell);
    // Replay's own market and bill replay take the stand-ins' places.
    InstallReplayServices();
    InstallQuoteServices();
    return true;
}();

}  // namespace
