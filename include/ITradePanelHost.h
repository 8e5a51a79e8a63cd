// The program's host of the trade panel as the quote views reach it: they
// hand it the contract the user chose. The program installs it
// (InstalledService<ITradePanelHost>) at start; it answers whether or not the
// host window (TradePanelHost) exists yet. Optional: without it a chosen
// contract goes to no trade panel.
#pragma once

#include "platform/base/CString.h"

class ITradePanelHost {
public:
    static constexpr const char* kServiceName = "ITradePanelHost";
    // CDlgTradePanelContainer::SetContract: hands the contract's key to the
    // trade panel when the host has one, else does nothing.
    virtual void SetContract(CString key) = 0;

protected:
    ~ITradePanelHost() = default;
};
