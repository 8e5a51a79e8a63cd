/*
 * Keeps every live K-line command sink in a function-local static set, broadcasts one time to a
 * snapshot of that set, and holds the time locator's last time.
 */
#include "quotes/ChartCmdNotify.h"

#include <vector>

std::set<IChartCmdNotify*>& ChartCmdNotifySet()
{
    static std::set<IChartCmdNotify*> set;
    return set;
}

void BroadcastGotoTime(std::int64_t t)
{
    // A window may leave the set while it moves.
    const std::vector<IChartCmdNotify*> members(ChartCmdNotifySet().begin(), ChartCmdNotifySet().end());
    for (IChartCmdNotify* member : members)
        if (ChartCmdNotifySet().count(member))
            member->GotoTime(t);
}

std::int64_t& LastChosenTime()
{
    static std::int64_t last = 0;
    return last;
}
