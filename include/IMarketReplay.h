// The market-replay controller (the replay bar, CDlgTimeCenter of replay/) as
// the quote windows reach it. Optional: replay installs it at start
// (InstalledService<IMarketReplay>) and the quote windows read it with Get();
// with none installed there is no market replay: nothing plays and nothing
// is started.
#pragma once

#include <cstdint>

class IMarketReplay {
public:
    static constexpr const char* kServiceName = "IMarketReplay";
    enum State { Stopped = 0, Paused = 1, Playing = 2 };

    // The bar's state; Stopped while the bar has no window. Any thread.
    virtual int GetState() = 0;
    // Shows the bar (creating its window when needed) or, after the user's
    // confirmation while replay runs, stops replay and closes it.
    virtual void ShowTimeCenter(bool show) = 0;
    // Stops replay, takes the range and plays it.
    virtual void PlayFrom(std::int64_t start, std::int64_t end) = 0;

protected:
    ~IMarketReplay() = default;
};
