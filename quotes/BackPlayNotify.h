// Market replay started or stopped. The replay controller tells every
// listener in the set; the quote views join it while they live.
#pragma once

class BackPlayNotify {
public:
    virtual void OnReplayStateChanged(bool replaying) = 0;
    virtual void OnReplayStopped() = 0;

protected:
    ~BackPlayNotify() = default;
};

void AddBackPlayListener(BackPlayNotify* listener);
void RemoveBackPlayListener(BackPlayNotify* listener);
// Called by the replay controller on the user-interface thread.
void NotifyReplayStateChanged(bool replaying);
void NotifyReplayStopped();
