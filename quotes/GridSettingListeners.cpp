/*
 * Keeps the registered quote tables in one set, so registering twice keeps one entry, and tells
 * each of them in turn of a saved quote setting.
 */
#include "quotes/GridSettingListeners.h"

#include <set>
#include <vector>

namespace {

std::set<IGridSettingListener*>& Listeners()
{
    static std::set<IGridSettingListener*> listeners;
    return listeners;
}

}  // namespace

void AddGridSettingListener(IGridSettingListener* listener)
{
    Listeners().insert(listener);
}

void RemoveGridSettingListener(IGridSettingListener* listener)
{
    Listeners().erase(listener);
}

void NotifyGridSettingChanged()
{
    // A listener may leave the set while it is told.
    const std::vector<IGridSettingListener*> copy(Listeners().begin(), Listeners().end());
    // A listener added during the round is not told; one removed during it is skipped.
    for (IGridSettingListener* listener : copy)
        if (Listeners().count(listener))
            listener->OnQuoteSettingChanged();
}
