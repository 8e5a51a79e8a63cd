// The program's wall clock set to wqsim's market clock for a scope.
#pragma once

#include <cstdio>
#include <ctime>
#include <string>

#include "platform/base/CTime.h"
#include "platform/base/Clock.h"

// From construction on the program's wall clock reads wqsim's market clock
// (as passed with --clock) running on from now; the real clock comes back at
// the end of the scope. What the program takes for "today" is then the
// market's day, whatever the hour the test runs at.
class ScopedMarketClock {
public:
    explicit ScopedMarketClock(const std::string& clock)
    {
        int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
        std::sscanf(clock.c_str(), "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s);
        const LONGLONG market = CTime(y, mo, d, h, mi, s).GetTime();
        const LONGLONG real = std::time(nullptr);
        SetLocalTimeSource([market, real] { return market + (std::time(nullptr) - real); });
    }
    ~ScopedMarketClock() { ResetLocalTimeSource(); }
    ScopedMarketClock(const ScopedMarketClock&) = delete;
    ScopedMarketClock& operator=(const ScopedMarketClock&) = delete;
};
