// The market clock: starts at a chosen China Standard Time and runs in real time
// from there, so a test can land inside a trading session whatever the wall clock says.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>

namespace wqsim {

class MarketClock {
public:
    explicit MarketClock(int64_t startEpoch);

    int64_t Now() const;      // seconds since 1970
    int64_t NowMs() const;    // milliseconds since 1970
    void Reset(int64_t epoch);
    // A held clock stands still (the market waits), so that two clients can be
    // compared on the same quotes; released, it runs on from where it stood.
    void Hold(bool on);
    bool Held() const;
    // How often the clock was set (Reset): a session that sees the count
    // change skips to the new time instead of pushing every quote between.
    uint64_t Resets() const;

    static int64_t WallNow();

private:
    int64_t NowMsLocked() const;

    mutable std::mutex mutex_;
    int64_t baseMs_;
    std::chrono::steady_clock::time_point baseSteady_;
    bool held_ = false;
    uint64_t resets_ = 0;
};

}  // namespace wqsim
