// The process-wide ends of the links between the quote views and the
// shell's and the replay controller's services.
#include <set>
#include <vector>

#include "quotes/BackPlayNotify.h"
#include "quotes/TradePanelLink.h"

namespace {

std::set<BackPlayNotify*>& BackPlayListeners()
{
    static std::set<BackPlayNotify*> listeners;
    return listeners;
}

template <class Call>
void ForEachBackPlayListener(Call call)
{
    // A listener may leave the set while it is told.
    const std::vector<BackPlayNotify*> copy(BackPlayListeners().begin(), BackPlayListeners().end());
    for (BackPlayNotify* listener : copy)
        if (BackPlayListeners().count(listener))
            call(listener);
}

}  // namespace

ITradePanelContractSink*& TradePanelContractSink()
{
    static ITradePanelContractSink* sink = nullptr;
    return sink;
}

void AddBackPlayListener(BackPlayNotify* listener)
{
    BackPlayListeners().insert(listener);
}

void RemoveBackPlayListener(BackPlayNotify* listener)
{
    BackPlayListeners().erase(listener);
}

void NotifyReplayStateChanged(bool replaying)
{
    ForEachBackPlayListener([replaying](BackPlayNotify* l) { l->OnReplayStateChanged(replaying); });
}

void NotifyReplayStopped()
{
    ForEachBackPlayListener([](BackPlayNotify* l) { l->OnReplayStopped(); });
}
