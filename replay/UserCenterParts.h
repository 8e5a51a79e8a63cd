// The shell pieces of the user centre: the web tabs (an embedded browser
// window) and the back/refresh toolbar. By default they are the shell's;
// tests put their own in place.
#pragma once

#include <memory>

#include "include/IPagelensView.h"
#include "platform/ui/Wnd.h"

class CWndTabBar;

class IUserCenterParts {
public:
    // A web tab window (CWndPagelens) as child id of parent, page commands
    // to the sink, navigated to url shortly after; its caption follows the
    // page title on the tab bar at index.
    virtual std::unique_ptr<CWnd> CreateWebTab(CWnd* parent, UINT id, IBrowserNotify* sink, const CString& url,
                                               CWndTabBar* bar, int index) = 0;
    virtual bool IsWebTab(CWnd* window) = 0;
    virtual void SetWebTabIndex(CWnd* window, int index) = 0;
    virtual void GoBack(CWnd* window) = 0;
    virtual void Reload(CWnd* window) = 0;
    // The toolbar with buttons 1001 back and 1002 refresh (CPagelensToolbar),
    // posting UM_TOOLBAR_CLICK to parent.
    virtual std::unique_ptr<CWnd> CreateToolbar(CWnd* parent, UINT id) = 0;

protected:
    ~IUserCenterParts() = default;
};

// The shell's web tabs and toolbar.
IUserCenterParts& ShellUserCenterParts();
// The installed factory, else the shell's; never null.
IUserCenterParts* GetUserCenterParts();
// Null goes back to the shell's.
void SetUserCenterParts(IUserCenterParts* parts);
