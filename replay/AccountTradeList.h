// The account page's trade list on its way from the HTTP worker to the
// user-interface thread. The worker reads a reply into plain values and
// leaves them here; only the user-interface thread touches the bill replay
// manager's records (which the bill replay window and the chart marks read),
// when it takes the list and swaps it in.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/base/CString.h"
#include "replay/TradeDetail.h"
#include "replay/UserPageReplies.h"

class COrderBackPlayManager;

class CAccountTradeHandover {
public:
    // Worker side: the newest list replaces one not yet taken.
    void OfferTrades(std::vector<TradeDetail> trades);
    void OfferNotes(std::vector<AccountNote> notes);

    // User-interface side: false when nothing was offered since the last take.
    bool TakeTrades(std::vector<TradeDetail>* out);
    bool TakeNotes(std::vector<AccountNote>* out);

private:
    std::mutex m_lock;
    bool m_haveTrades = false;
    bool m_haveNotes = false;
    std::vector<TradeDetail> m_trades;
    std::vector<AccountNote> m_notes;
};

// User-interface side: every trade overwrites the manager's record of its Id
// or becomes a new one; the index maps each Id to the manager's record and
// the breed set gets every breed code.
void SwapInTrades(const std::vector<TradeDetail>& trades, COrderBackPlayManager& manager,
                  std::map<std::int64_t, TradeDetail*>* index, std::set<std::string>* breeds);
// The notes of the listed trades become those of the note list: notes the
// list no longer holds are removed, the others set.
void SwapInNotes(const std::vector<AccountNote>& notes, const std::vector<std::int64_t>& trades,
                 COrderBackPlayManager& manager);
