// The command sink of a K-line window, the set of every live one, and the
// broadcast that moves all of them to one time.
#pragma once

#include <cstdint>
#include <set>

class IChartCmdNotify {
public:
    // Locates the bar at time t on the window's K-line chart.
    virtual void GotoTime(std::int64_t t) = 0;
    virtual void Reserved(int) {}

protected:
    ~IChartCmdNotify() = default;
};

// K-line windows enter when their window is created and leave when it goes.
std::set<IChartCmdNotify*>& ChartCmdNotifySet();
void BroadcastGotoTime(std::int64_t t);
// The last time chosen in the time locator, or given to it; 0 at start.
std::int64_t& LastChosenTime();
