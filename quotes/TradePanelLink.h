// Where the quote views hand a chosen contract to the trade panel: the
// shell's trade-panel host registers itself here while it exists.
#pragma once

#include "platform/base/CString.h"

class ITradePanelContractSink {
public:
    // Hands the contract's key to the trade panel when the host has one.
    virtual void SetContract(CString key) = 0;

protected:
    ~ITradePanelContractSink() = default;
};

// Null until the shell's host exists.
ITradePanelContractSink*& TradePanelContractSink();
