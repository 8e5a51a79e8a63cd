// What the replay and account windows need from the program: the web
// address, the message box, the main view's current page, the date pop-up,
// the pop-up list and the room for the market-replay bar. The program installs
// its implementation (InstalledService<IReplayShell>) at start; the replay
// windows read it through GetReplayShell (replay/ReplayShell.h), which falls
// back on a default while none is installed.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/base/CString.h"
#include "platform/base/Geometry.h"

class IReplayShell {
public:
    // The web service's base address (GetWebBaseUrl, include/IWebBaseUrl.h).
    virtual CString GetWebBaseUrl() = 0;
    // The shell's modal MyMessageBox: type 0 one button, 1 confirm and
    // cancel; 1 when confirmed or acknowledged.
    virtual int MyMessageBox(const char* text, const char* caption, int type) = 0;
    // The main view's current top-level page (CChildView), -1 without a main view.
    virtual int GetCurrentPageIndex() = 0;
    // The date pop-up CDlgStartEndTimeCtrl in its single-date mode, anchored
    // at a screen rectangle and preset to *time; true after OK with *time set.
    virtual bool PickSingleDate(const CRect& anchor, std::int64_t* time) = 0;
    // The pop-up list CPopupList: entries of (key, text); direction 1 drops
    // down from (x, y), 2 opens upwards. The chosen key, empty for none.
    virtual CString PopupList(const std::vector<std::pair<CString, CString>>& entries, int x, int y, int width,
                              int direction) = 0;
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
