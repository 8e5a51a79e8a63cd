// The listeners of market replay: told when replay starts and when it stops,
// so that they drop their live state and read the replayed data afresh.
// Header only: the quote windows and the shell join the set without linking
// the replay bar that broadcasts to it.
#pragma once

#include <set>
#include <vector>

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

inline BackPlayNotifySetType& BackPlayNotifySet()
{
    static BackPlayNotifySetType listeners;
    return listeners;
}

inline void AddBackPlayListener(BackPlayNotify* listener)
{
    if (listener)
        BackPlayNotifySet().insert(listener);
}

inline void RemoveBackPlayListener(BackPlayNotify* listener)
{
    BackPlayNotifySet().erase(listener);
}

// Calls every listener in set order. A listener that leaves the set while
// others are told is not told afterwards.
template <class Call>
void ForEachBackPlayListener(Call call)
{
    const std::vector<BackPlayNotify*> listeners(BackPlayNotifySet().begin(), BackPlayNotifySet().end());
    for (BackPlayNotify* listener : listeners) {
        if (BackPlayNotifySet().count(listener))
            call(listener);
    }
}

// Tell every listener, on the user-interface thread.
inline void NotifyReplayStateChanged(bool replaying)
{
    ForEachBackPlayListener([replaying](BackPlayNotify* listener) { listener->OnReplayStateChanged(replaying); });
}

inline void NotifyReplayStopped()
{
    ForEachBackPlayListener([](BackPlayNotify* listener) { listener->OnReplayStopped(); });
}
