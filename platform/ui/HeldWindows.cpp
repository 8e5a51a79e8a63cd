#include "platform/ui/HeldWindows.h"

#include "platform/ui/Wnd.h"

#include <algorithm>
#include <utility>

namespace {

// The held windows in the order given, each with whether it is meant to
// be shown; only the user-interface thread touches it.
std::vector<std::pair<HWND, bool>>& Held()
{
    static std::vector<std::pair<HWND, bool>> held;
    return held;
}

std::vector<std::pair<HWND, bool>>::iterator HeldEntry(HWND wnd)
{
    return std::find_if(Held().begin(), Held().end(),
                        [wnd](const std::pair<HWND, bool>& each) { return each.first == wnd; });
}

} // namespace

void HoldOff(const std::vector<std::pair<HWND, bool>>& windows)
{
    Held().clear();
    for (const auto& [wnd, shown] : windows)
        if (wnd && HeldEntry(wnd) == Held().end())
            Held().emplace_back(wnd, shown);
}

bool HeldOff(HWND wnd)
{
    return wnd && HeldEntry(wnd) != Held().end();
}

void NoteWhileHeld(HWND wnd, bool shown)
{
    if (const auto it = HeldEntry(wnd); wnd && it != Held().end())
        it->second = shown;
}

std::vector<HWND> LetGo()
{
    std::vector<HWND> shown;
    for (const auto& [wnd, meant] : std::exchange(Held(), {}))
        if (meant && ::IsWindow(wnd))
            shown.push_back(wnd);
    return shown;
}
