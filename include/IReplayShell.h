// What the replay windows need of the program's main view: its current page
// and the room for the market-replay bar. Required: the program installs its
// implementation (InstalledService<IReplayShell>) at start, and the replay
// bar and the annotation dialog read it with Required() (GetReplayShell of
// replay/ReplayShell.h): without it they could not tell on which page they
// may show.
#pragma once

#include "platform/base/Geometry.h"

class IReplayShell {
public:
    static constexpr const char* kServiceName = "IReplayShell";
    // The main view's current top-level page (CChildView), -1 without a main view.
    virtual int GetCurrentPageIndex() = 0;
    // Where the market-replay bar docks: the strip (screen coordinates) that
    // the main view keeps free for it above its status bar, so that the bar
    // hides nothing of the page. False without one: the bar then sits on
    // the main window's bottom edge.
    virtual bool GetReplayBarDock(CRect* screenRect)
    {
        (void)screenRect;
        return false;
    }
    // The bar's window came or went: the main view makes or gives back room.
    virtual void OnReplayBarChanged() {}
    // The bar was placed in its dock (true) or dragged out of it (false):
    // the main view keeps the strip only while the bar sits in it.
    virtual void OnReplayBarDocked(bool docked) { (void)docked; }

protected:
    ~IReplayShell() = default;
};
