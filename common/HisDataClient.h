// A listener that runs one bar request for a chart and forwards every result
// to the chart's IHisDataNotify sink: the bars, a nudge for each live quote
// once the history is complete, resets and by-date results.
#pragma once

#include <cstdint>

#include "common/DataListener.h"
#include "platform/base/Sync.h"

// The chart's side of a CHisDataClient.
class IHisDataNotify {
public:
    // bars may be null (a live quote changed the newest bar: read it again).
    virtual void OnHistory(const DC_Contract* contract, bool complete, const DC_KData* bars, int count) = 0;
    virtual void OnReset(int kind, std::int64_t time) = 0;
    virtual void OnHistoryBars(const DC_Contract* contract, int date, const DC_KData* bars, int count, bool more);
    // The series' bars, complete but for today's, which the centre asks for
    // again (a ready OnHistory with bars follows them). By default the bars
    // are taken as complete.
    virtual void OnDayMissing(const DC_Contract* contract, const DC_KData* bars, int count);
    // The history service refused the request (the login lapsed): the bars
    // the series holds, complete when it held its history before. By
    // default a refusal is a failure like any other.
    virtual void OnRefused(const DC_Contract* contract, bool complete, const DC_KData* bars, int count);

protected:
    ~IHisDataNotify() = default;
};

class CHisDataClient : public CDataListener {
public:
    CHisDataClient();
    CHisDataClient(const CHisDataClient&) = delete;
    CHisDataClient& operator=(const CHisDataClient&) = delete;
    ~CHisDataClient() override;

    // Replaces any running request. The result of ITickvault::RequestBars
    // (0 bars are in Request(), 1 they follow, negative an error), or -1 for
    // a contract without month.
    int RequestByCount(const DC_Contract* contract, int count, IHisDataNotify* sink, int periodType, int periodCount);
    // Results arrive only through IHisDataNotify::OnHistoryBars.
    int RequestByDate(const DC_Contract* contract, int date, int count, IHisDataNotify* sink, int periodType,
                      int periodCount);
    // Stops the current request: the sink hears nothing more after the return.
    void Reset();

    // The bars delivered at once; read on the owner's thread.
    DC_BarRequest& Request() { return m_request; }
    DC_Contract CurrentContract();

    int OnQuote(int reserved, const DC_ContractQuote* quote) override;
    int OnBars(int flag, const DC_BarsNotice* notice) override;
    void OnDataReset(int kind, std::int64_t time) override;
    void OnHistoryBars(const DC_Contract* contract, int date, const DC_KData* bars, int count, bool more) override;

private:
    void ResetRequest();
    void Begin(const DC_Contract& contract, IHisDataNotify* sink, int periodType, int periodCount);
    bool Matches(const DC_BarsNotice& notice) const;

    // Lock order: the request lock serialises requests and resets on the
    // owner's threads and may be held while the centre is called; the state
    // lock guards what notifications read and is never held while calling the
    // centre, because the centre calls in here holding its own locks.
    CRITICAL_SECTION m_requestLock;
    CRITICAL_SECTION m_lock;
    DC_BarRequest m_request;
    DC_Contract m_contract{};
    int m_periodType = 5;
    int m_periodCount = 1;
    bool m_ready = false;
    std::int64_t m_lastVolume = 0;
    int m_lastTradingDay = 0;
    IHisDataNotify* m_sink = nullptr;
};
