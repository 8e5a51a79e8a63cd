// The classification of one trade against the tick before it: for futures
// the open/close type from the moves of open interest, volume and the mid
// price; for the stock layout buyer (B) or seller (S) initiated.
#pragma once

#include "include/DC_Records.h"
#include "platform/base/CString.h"

// Side codes: 0 unclassified, 1 buyer side, 2 seller side.
struct TickMark {
    CString Text;
    int Side = 0;
};

TickMark DeriveOpenClose(const DC_TraceData& previous, const DC_TraceData& tick);
TickMark DeriveBuySell(const DC_TraceData& previous, const DC_TraceData& tick);
