// The default listener of the market-data centre: every notification does
// nothing, and the liveness marker answers IsAlive. Base of every data
// consumer.
#pragma once

#include <cstdint>

#include "include/ITickvault.h"

class CDataListener : public IDataCenterNotify {
public:
    CDataListener() = default;
    CDataListener(const CDataListener&) = default;
    CDataListener& operator=(const CDataListener&) = default;
    // Does not leave the centre: derived classes and owners do.
    ~CDataListener() override = default;

    int OnQuote(int reserved, const DC_ContractQuote* quote) override;
    int OnBars(int flag, const DC_BarsNotice* notice) override;
    void OnStatus(int code, const char* text) override;
    void OnConnectionLost(const char* reason) override;
    void OnTraces(const DC_ContractQuote* quote) override;
    void OnDataReset(int kind, std::int64_t time) override;
    void OnHistoryBars(const DC_Contract* contract, int date, const DC_KData* bars, int count, bool more) override;
    bool IsAlive() override;
    bool WantsEarlyQuotes() override;

protected:
    // First data member; holds DC_LISTENER_MARKER while the object lives.
    int m_marker = DC_LISTENER_MARKER;
};
