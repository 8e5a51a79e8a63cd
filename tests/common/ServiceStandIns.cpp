#include "tests/common/ServiceStandIns.h"

#include <algorithm>

#include "include/InstalledService.h"

void StandInBillReplay::RemoveListener(IOrderBackPlayNotify* listener)
{
    // Erase-remove drops every copy of the listener, so a listener added twice is removed in one
    // call; a listener that was never added leaves the list unchanged.
    m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), listener), m_listeners.end());
}

void StandInBillReplay::FindTrades(const CString& breedCode, const CString& month, std::vector<TradeDetail*>& out)
{
    // The pointers point into Trades, so they hold only until Trades is cleared or grows; out is
    // appended to and never cleared here.
    for (TradeDetail& trade : Trades)
        if (trade.BreedCode == breedCode && trade.Month == month)
            out.push_back(&trade);
}

void StandInBillReplay::GetNote(std::int64_t id, std::vector<TradeNote>& out)
{
    // An unknown id leaves out exactly as the caller passed it.
    auto notes = Notes.find(id);
    if (notes != Notes.end())
        out = notes->second;
}

int StandInBillReplay::GetNoteCount(std::int64_t id)
{
    auto notes = Notes.find(id);
    // An unknown id counts as 0 notes.
    return notes == Notes.end() ? 0 : static_cast<int>(notes->second.size());
}

void StandInBillReplay::NotifyBillChanged()
{
    // Iterating a copy lets a listener add or remove listeners from inside OnBillChanged without
    // breaking the loop; such a change only applies to the next notification.
    const auto listeners = m_listeners;
    for (IOrderBackPlayNotify* listener : listeners)
        listener->OnBillChanged();
}

void StandInBillReplay::Reset()
{
    Trades.clear();
    Notes.clear();
}

StandInIndicatorList& IndicatorListStandIn()
{
    // Created once on the first call, so every caller and every install shares this same list.
    static StandInIndicatorList list;
    return list;
}

StandInBillReplay& BillReplayStandIn()
{
    static StandInBillReplay bill;
    return bill;
}

StandInMarketReplay& MarketReplayStandIn()
{
    static StandInMarketReplay replay;
    return replay;
}

void InstallServiceStandIns()
{
    // The addresses of the statics stay valid until the process exits.
    InstalledService<IDefaultIndicatorList>::Install(&IndicatorListStandIn());
    InstalledService<IBillReplay>::Install(&BillReplayStandIn());
    InstalledService<IMarketReplay>::Install(&MarketReplayStandIn());
}
