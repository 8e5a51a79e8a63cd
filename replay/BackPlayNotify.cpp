/*
 * Keeps one process-wide set of replay listeners and calls each of them on replay state changes.
 * The set is a function-local static, built on first use.
 */
#include "replay/BackPlayNotify.h"

#include <vector>

namespace {

template <class Call>
void ForEachListener(Call call)
{
    // Calls go over a copy, and each listener is checked again just before its call. A listener
    // may therefore add or remove listeners, itself included, during a call: one removed before
    // its turn is skipped, and one added during the pass is not called.
    const std::vector<BackPlayNotify*> listeners(BackPlayNotifySet().begin(), BackPlayNotifySet().end());
    for (BackPlayNotify* listener : listeners) {
        if (BackPlayNotifySet().count(listener))
            call(listener);
    }
}

}  // namespace

BackPlayNotifySetType& BackPlayNotifySet()
{
    static BackPlayNotifySetType listeners;
    return listeners;
}

void AddBackPlayListener(BackPlayNotify* listener)
{
    // A null listener is never added.
    if (listener)
        BackPlayNotifySet().insert(listener);
}

void RemoveBackPlayListener(BackPlayNotify* listener)
{
    BackPlayNotifySet().erase(listener);
}

void NotifyReplayStateChanged(bool replaying)
{
    ForEachListener([replaying](BackPlayNotify* listener) { listener->OnReplayStateChanged(replaying); });
}

void NotifyReplayStopped()
{
    ForEachListener([](BackPlayNotify* listener) { listener->OnReplayStopped(); });
}
