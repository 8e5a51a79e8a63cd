// A quote feed that stops while its link stays open. While a subscribed
// contract is in session the quote server pushes its quotes every half
// second, and the contract is quoted at least every few seconds even when
// nothing trades (its book or its time moves); the server's heartbeat
// carries no quotes. So a connection that brought no quote packet for
// kQuoteStallMs while a subscribed contract was in session the whole time,
// on a day that contract has quoted, has stalled. It is given up as a lost
// link: the user is told, the program reconnects and every held series is
// loaded again. Silence outside the sessions (a break, the night, a holiday
// without quotes of the day) is none.
#include "marketdata/Tickvault.h"

#include "common/Log.h"
#include "marketdata/ContractStore.h"
#include "marketdata/ContractStoreMap.h"
#include "marketdata/HisDataTask.h"
#include "marketdata/RAQutoData.h"
#include "marketdata/RLTRoter.h"
#include "marketdata/TradingSessions.h"
#include "platform/base/Clock.h"

namespace {

// Whether the store's contract was subscribed for the whole span up to now,
// traded today and was in session at every second of the span. A contract
// subscribed since counts only from then: its first answer is on its way.
bool ExpectsQuotes(CContractStore& store, std::int64_t now, int seconds)
{
    const DC_Breed* breed = store.Contract().Breed;
    if (!breed || !store.Subscribed.load() ||
        GetTickCount() - store.SubscribedTick() < static_cast<DWORD>(seconds) * 1000)
        return false;
    if (store.QuoteCopy().Quote.TradingDay != TradingDayOf(*breed, now))
        return false;
    for (std::int64_t t = now - seconds; t <= now; ++t) {
        std::int64_t at = t;
        if (!IsInSession(*breed, &at, false))
            return false;
    }
    return true;
}

}  // namespace

void CTickvault::CheckQuoteStall()
{
    if (m_stopping || !m_storeMap || !IsConnected() || !CHisDataTask::Instance()->IsLive() ||
        CRLTRoter::Instance()->GetMode() != CRLTRoter::kModeLive)
        return;
    CRAQutoData* session = CRAQutoData::Instance();
    const DWORD quiet = session->Connection().QuietMs();
    if (quiet <= kQuoteStallMs)
        return;
    const std::int64_t now = GetServerTime(true);
    for (CContractStore* store : m_storeMap->StoresInKeyOrder()) {
        if (ExpectsQuotes(*store, now, static_cast<int>(kQuoteStallMs / 1000))) {
            CString line;
            line.Format("no quote for %u s while %s trades: the quote link is given up",
                        static_cast<unsigned>(quiet / 1000), store->Key().c_str());
            WriteLog(line);
            session->Connection().GiveUp();
            return;
        }
    }
}
