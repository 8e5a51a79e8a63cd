/*
 * Gives simulated time as a base time plus the steady-clock time elapsed since that base was set;
 * Hold and Reset move the base under the mutex, and a held clock returns the base unchanged.
 */
#include "MarketClock.h"

#include <ctime>

namespace wqsim {

MarketClock::MarketClock(int64_t startEpoch)
    : baseMs_(startEpoch * 1000), baseSteady_(std::chrono::steady_clock::now()) {}

int64_t MarketClock::NowMs() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return NowMsLocked();
}

int64_t MarketClock::NowMsLocked() const {
    if (held_) return baseMs_;
    const auto elapsed = std::chrono::steady_clock::now() - baseSteady_;
    return baseMs_ + std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
}

void MarketClock::Hold(bool on) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (on == held_) return;
    // Rebasing at the present time before flipping means a hold freezes here and a release resumes
    // from here.
    baseMs_ = NowMsLocked();
    baseSteady_ = std::chrono::steady_clock::now();
    held_ = on;
}

bool MarketClock::Held() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return held_;
}

uint64_t MarketClock::Resets() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return resets_;
}

int64_t MarketClock::Now() const {
    const int64_t ms = NowMs();
    // Rounds down, not toward zero: -1500 ms gives (-1500 - 999) / 1000 = -2 s.
    return ms >= 0 ? ms / 1000 : (ms - 999) / 1000;
}

void MarketClock::Reset(int64_t epoch) {
    std::lock_guard<std::mutex> lock(mutex_);
    // held_ is left as is: a held clock jumps to the new time and stays there.
    baseMs_ = epoch * 1000;
    baseSteady_ = std::chrono::steady_clock::now();
    ++resets_;
}

int64_t MarketClock::WallNow() { return static_cast<int64_t>(std::time(nullptr)); }

}  // namespace wqsim
