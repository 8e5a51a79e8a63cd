// What the account page needs from the user centre page that holds it.
#pragma once

#include "platform/base/CString.h"
#include "replay/TradeDetail.h"

class IUserCenterHost {
public:
    // Opens (or selects) a web tab with the caption on the address.
    virtual void OpenWebTab(const CString& caption, const CString& url) = 0;
    // Hands one trade of a bill started from the account page to the bill
    // replay window; first and last mark the ends of the bill.
    virtual void AddBillTrade(TradeDetail* trade, bool first, bool last) = 0;
    virtual void ShowBillReplayTab() = 0;

protected:
    ~IUserCenterHost() = default;
};
