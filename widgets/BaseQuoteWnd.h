// The base of every quote-list and chart window placed in a workspace pane:
// the window's current contract and a text, and the operations a pane and
// its workspace call on whatever view the pane shows. The base copies the
// contract and does nothing else; each view overrides what it needs.
#pragma once

#include "include/DC_Records.h"
#include "platform/base/CString.h"
#include "platform/ui/Wnd.h"

class CBaseQuoteWnd : public CWnd {
public:
    // Takes the contract (the record is copied; null changes nothing).
    // force asks a chart to draw again even when the contract is the same.
    virtual void SetContract(const DC_Contract* contract, bool force);
    virtual void RecalcLayout() {}
    // Left free for the views.
    virtual void Reserved3() {}
    virtual void Reserved4() {}
    virtual void Reserved5() {}
    // period[0] is the period kind, period[1] the count of that unit.
    virtual void SetPeriod(const int period[2], bool force);
    virtual int Reserved7() { return 0; }
    virtual void Reserved8() {}
    virtual void Reserved9(int, int) {}
    virtual void Reserved10(int) {}
    // The view takes the keyboard focus where it wants it.
    virtual void Activate() {}

    // Stored with the pane's layout record as it stands.
    CString Text;
    DC_Contract Contract;
};
