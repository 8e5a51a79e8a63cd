// The modal pop-ups of the account page: the drop-down list of accounts and
// albums and the date-range picker. The default runs the shell's windows;
// tests put scripted answers in their place.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/base/CString.h"
#include "platform/base/Geometry.h"
#include "widgets/PopupList.h"

class CWnd;

class IAccountPopups {
public:
    // Entries of (key, text), some deletable through the listener; drops
    // down from the screen point. The chosen key, empty for none.
    virtual CString PopupList(CWnd* parent, const std::vector<std::pair<CString, CString>>& entries,
                              const std::vector<bool>& deletable, CPoint at, int width,
                              IPopupListListener* listener) = 0;
    // The range picker at the screen point, preset to the range; true after OK.
    virtual bool PickDateRange(CWnd* parent, CPoint at, std::int64_t* start, std::int64_t* end) = 0;

protected:
    ~IAccountPopups() = default;
};

IAccountPopups* GetAccountPopups();
// Null goes back to the shell's pop-ups.
void SetAccountPopups(IAccountPopups* popups);
