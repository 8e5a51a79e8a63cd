// The bill replay manager (COrderBackPlayManager of replay/) as the quote
// windows reach it: its listener set, the current bill's trades of a contract
// and the trades' notes. Optional: replay installs it at start
// (InstalledService<IBillReplay>) and the quote windows read it with Get();
// with none installed there is no bill: no listener is kept and no trade is
// found.
#pragma once

#include <vector>

#include "include/OrderBackPlayNotify.h"
#include "include/TradeDetail.h"
#include "platform/base/CString.h"

class IBillReplay {
public:
    static constexpr const char* kServiceName = "IBillReplay";
    // Listeners; each adds itself when it comes up and removes itself when it goes.
    virtual void AddListener(IOrderBackPlayNotify* listener) = 0;
    virtual void RemoveListener(IOrderBackPlayNotify* listener) = 0;
    // Appends the current bill's trades of a contract (breed code, month text).
    virtual void FindTrades(const CString& breedCode, const CString& month, std::vector<TradeDetail*>& out) = 0;
    // The notes of the trades, which the chart asks for its marks.
    virtual IPiZhuMgr* GetNotes() = 0;

protected:
    ~IBillReplay() = default;
};
