// A test program of the quote windows links this file (and the quote
// windows' library, with the floors below): before the first test, the
// stand-ins for the services of the floors above take their places, then the
// quote windows install their own as the program does at start. A test puts
// its own stand-in in a slot for its time.
#include "quotes/QuoteServices.h"
#include "tests/common/ServiceStandIns.h"

namespace {

[[maybe_unused]] const bool g_installed = [] {
    InstallServiceStandIns();
    InstallQuoteServices();
    return true;
}();

}  // namespace
