// The listeners of market replay: told when replay starts and when it stops,
// so that they drop their live state and read the replayed data afresh.
#pragma once

#include <set>

class BackPlayNotify {
public:
    // True when replay began from live data; false after it stopped.
    virtual void OnReplayStateChanged(bool replaying) = 0;
    // Replay is being stopped; live data has not come back yet.
    virtual void OnReplayStopped() {}

protected:
    ~BackPlayNotify() = default;
};

// The process-wide set of listeners, ordered by pointer value. Listeners add
// themselves when they come up and remove themselves when they go; only the
// replay bar broadcasts, on the user-interface thread.
using BackPlayNotifySetType = std::set<BackPlayNotify*>;
BackPlayNotifySetType& BackPlayNotifySet();
void AddBackPlayListener(BackPlayNotify* listener);
void RemoveBackPlayListener(BackPlayNotify* listener);
// Tell every listener, on the user-interface thread. A listener that leaves
// the set while others are told is not told afterwards.
void NotifyReplayStateChanged(bool replaying);
void NotifyReplayStopped();
