// Stand-ins for the services that the floors above the quote windows install
// in the program: the shell's default indicator list and replay's bill and
// market replay. A test program of a lower floor installs them in place of
// the program's (QuoteServicesInstalled.cpp); a test reads and drives them,
// or puts its own in a slot for its time.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "include/IBillReplay.h"
#include "include/IDefaultIndicatorList.h"
#include "include/IMarketReplay.h"

// The list new K-line charts start with; MA, VOL and MACD until a chart
// changes it.
class StandInIndicatorList : public IDefaultIndicatorList {
public:
    StandInIndicatorList() { Reset(); }
    std::vector<IndicatorEntry>& GetDefaultIndicatorList() override { return List; }
    void Reset() { List = {{0, "MA"}, {1, "VOL"}, {2, "MACD"}}; }
    std::vector<IndicatorEntry> List;
};

// A bill: its trades, their notes and the listeners told when it changes.
class StandInBillReplay : public IBillReplay, public IPiZhuMgr {
public:
    void AddListener(IOrderBackPlayNotify* listener) override { m_listeners.push_back(listener); }
    void RemoveListener(IOrderBackPlayNotify* listener) override;
    // The trades of the breed code and month, as the bill holds them.
    void FindTrades(const CString& breedCode, const CString& month, std::vector<TradeDetail*>& out) override;
    IPiZhuMgr* GetNotes() override { return this; }
    void GetNote(std::int64_t id, std::vector<TradeNote>& out) override;
    int GetNoteCount(std::int64_t id) override;

    std::size_t ListenerCount() const { return m_listeners.size(); }
    // Tells every listener that the bill changed.
    void NotifyBillChanged();
    // No trades and no notes (the listeners stay).
    void Reset();

    std::vector<TradeDetail> Trades;
    std::map<std::int64_t, std::vector<TradeNote>> Notes;

private:
    std::vector<IOrderBackPlayNotify*> m_listeners;
};

// The replay bar's state, set by the test; what the windows asked of it.
class StandInMarketReplay : public IMarketReplay {
public:
    int GetState() override { return State.load(); }
    void ShowTimeCenter(bool show) override { Shown.push_back(show); }
    void PlayFrom(std::int64_t start, std::int64_t end) override { Played.emplace_back(start, end); }

    std::atomic<int> State{Stopped};
    std::vector<bool> Shown;
    std::vector<std::pair<std::int64_t, std::int64_t>> Played;
};

// The process's stand-ins, as InstallServiceStandIns installs them.
StandInIndicatorList& IndicatorListStandIn();
StandInBillReplay& BillReplayStandIn();
StandInMarketReplay& MarketReplayStandIn();
void InstallServiceStandIns();
