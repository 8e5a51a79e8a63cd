// What a page that hosts bill replay needs of the bill replay window: the
// window itself, its cards and its chart grid. Tests install a factory of
// their own; the default makes the real bill replay window.
#pragma once

#include <functional>

#include "platform/ui/Wnd.h"
#include "replay/TradeDetail.h"

class IBillReplayTab {
public:
    // Deleting the tab deletes its window object (destroy the window first).
    virtual ~IBillReplayTab() = default;
    virtual CWnd* Window() = 0;
    // Drops the previous bill's cards.
    virtual void ClearCards() = 0;
    // One card per trade in bill order; the last one starts the loading.
    virtual void AddCard(TradeDetail* trade, bool last) = 0;
    // A grid chosen in the host's tab strip: the chart manager takes it and
    // the window lays itself out again.
    virtual void OnSplitLayout(int rows, int cols) = 0;
    // The tab became current on a page the user sees (true), or another tab
    // or page did (false). Until it is first shown the window is unseen.
    virtual void OnTabShown(bool shown) = 0;
};

// Asks the host to close the tab of the window (the host does it later, not
// from inside the window's own call).
using CloseReplayTabFn = std::function<void(CWnd* window)>;
// Makes the window as a visible child of the parent with the id; null when
// it could not be created.
using BillReplayTabFactory = std::function<IBillReplayTab*(CWnd* parent, UINT id, CloseReplayTabFn close)>;

// The installed factory (empty: the bill replay window).
BillReplayTabFactory& GetBillReplayTabFactory();
IBillReplayTab* CreateBillReplayTab(CWnd* parent, UINT id, CloseReplayTabFn close);
