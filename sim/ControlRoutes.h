// The control endpoint for tests, under "/_wqsim/" on the web port:
//   /_wqsim/state                       clock, faults, quote connections, SMS log
//   /_wqsim/fault?NAME=VALUE&...        switch faults on (VALUE 0 switches off)
//   /_wqsim/fault?clear=1               switch every fault off
//   /_wqsim/clock?set=YYYY-MM-DD+HH:MM:SS   move the market clock
//   /_wqsim/expire-credentials          expire every credential issued so far
#pragma once

#include <httplib.h>

#include <functional>

#include "SimWorld.h"

namespace wqsim {

class ControlRoutes {
public:
    static void Register(httplib::Server& server, SimWorld& world, std::function<Json::Value()> quoteState);
};

}  // namespace wqsim
