/*
 * Builds the shared world from the options, starting the clock at the given time or at wall time;
 * the faults are switched on in the constructor body, after every member exists.
 */
#include "SimWorld.h"

#include <cstdio>

#include "CstTime.h"

namespace wqsim {

SimWorld::SimWorld(const SimOptions& opts)
    : options(opts),
      clock(opts.clockSet ? opts.clockStart : MarketClock::WallNow()),
      model(opts.seed),
      history(model, clock, &faults),
      users(opts),
      credentials(clock, faults, opts.credentialSeconds),
      accounts(model, clock, opts.seed, 10001),
      bills(model, clock, opts.seed) {
    for (const auto& [name, value] : opts.faults) faults.Set(name, value);
}

std::string SimWorld::WebAddress() const { return "127.0.0.1:" + std::to_string(webPort.load()); }

void SimWorld::Log(const std::string& line) const {
    if (!options.verbose) return;
    // Each verbose line carries the market clock's time, not wall time.
    std::fprintf(stderr, "wqsim %s %s\n", FormatCst(clock.Now()).c_str(), line.c_str());
}

}  // namespace wqsim
