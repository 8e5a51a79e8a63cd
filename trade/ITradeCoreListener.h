// What the matching core reports to the order batch that owns it.
#pragma once

#include <string>

#include "include/DC_Records.h"

struct SimOrder;
struct SimFill;

class ITradeCoreListener {
public:
    virtual void OnTrade(SimOrder* order, SimFill* fill) = 0;
    // The order was accepted into the working set or cancelled.
    virtual void OnOrderChanged(SimOrder* order) = 0;
    virtual void OnError(std::string text, SimOrder* order) = 0;
    // A quote of a subscribed contract has been processed.
    virtual void OnQuote(const DC_ContractQuote* quote) = 0;

protected:
    ~ITradeCoreListener() = default;
};
