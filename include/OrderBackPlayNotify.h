// The listeners of bill replay and the annotation lookup that the bill replay
// manager (replay/) offers; reached through IBillReplay, and required or
// optional as it is.
#pragma once

#include <cstdint>
#include <vector>

#include "include/TradeDetail.h"
#include "platform/base/CString.h"

class IOrderBackPlayNotify {
public:
    // The current bill's trades changed; charts reload their trade marks.
    virtual void OnBillChanged() {}
    // A new bill began with this title.
    virtual void OnStatusText(CString) {}
    // Replay reached a trade of the bill.
    virtual void OnTradePointReached(int) {}
    // The trade that replay will reach next.
    virtual void OnNextTrade(TradeDetail*) {}

protected:
    ~IOrderBackPlayNotify() = default;
};

class IPiZhuMgr {
public:
    // The trade's notes in ascending note id; empty when it has none.
    virtual void GetNote(std::int64_t id, std::vector<TradeNote>& out) = 0;
    virtual int GetNoteCount(std::int64_t id) = 0;

protected:
    ~IPiZhuMgr() = default;
};
