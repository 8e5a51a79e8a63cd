// The account page's advanced filter of its trade table: by direction, by
// opening or closing, by breed and by the result of closing trades. A kept
// closing trade brings along the opening trades that it closed when the
// filter asks for profitable or losing trades.
#pragma once

#include <vector>

#include "platform/base/CString.h"
#include "replay/TradeDetail.h"

struct TradeFilter {
    bool Active = false;
    int Direction = 0;      // 0 all, 1 buys, 2 sells
    int OpenClose = 0;      // 0 all, 1 opening, 2 closing
    int ClosingResult = 0;  // 0 all, 1 profitable, 2 losing
    std::vector<CString> BreedCodes;
};

bool BreedInList(const TradeDetail& trade, const std::vector<CString>& codes);
bool ClosingResultPasses(const TradeDetail& trade, int closingResult);

// The table rows for the candidates (in ascending trade Id, or an album's
// order) whose trading day lies within [startDate, endDate]: newest kept trade
// first, each kept closing trade followed by the opening trades matched to it.
std::vector<TradeDetail*> FilterTradeRows(const std::vector<TradeDetail*>& candidates, const TradeFilter& filter,
                                          int startDate, int endDate);
