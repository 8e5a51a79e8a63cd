/*
 * Passes the account page's trades and notes from the HTTP worker to the user-interface thread,
 * then merges them into the bill replay manager. The handover keeps at most one pending list of
 * each kind under one mutex. A flag tells a pending empty list apart from no list at all. A take
 * moves the list out and clears the flag. SwapInTrades and SwapInNotes then overwrite or add the
 * manager's records.
 */
#include "replay/AccountTradeList.h"

#include <cstdlib>
#include <cstring>
#include <set>
#include <utility>

#include "replay/AccountFormats.h"
#include "replay/OrderBackPlayManager.h"

void CAccountTradeHandover::OfferTrades(std::vector<TradeDetail> trades)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_trades = std::move(trades);
    // The flag, not the vector's size, marks an offer, so an empty list offered still counts as
    // new.
    m_haveTrades = true;
}

void CAccountTradeHandover::OfferNotes(std::vector<AccountNote> notes)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_notes = std::move(notes);
    m_haveNotes = true;
}

bool CAccountTradeHandover::TakeTrades(std::vector<TradeDetail>* out)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_haveTrades)
        return false;
    *out = std::move(m_trades);
    // A moved-from vector is valid but unspecified; clearing it leaves it empty for the next
    // offer.
    m_trades.clear();
    m_haveTrades = false;
    return true;
}

bool CAccountTradeHandover::TakeNotes(std::vector<AccountNote>* out)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_haveNotes)
        return false;
    *out = std::move(m_notes);
    m_notes.clear();
    m_haveNotes = false;
    return true;
}

void SwapInTrades(const std::vector<TradeDetail>& trades, COrderBackPlayManager& manager,
                  std::map<std::int64_t, TradeDetail*>* index, std::set<std::string>* breeds)
{
    index->clear();
    breeds->clear();
    for (const TradeDetail& trade : trades) {
        TradeDetail* record = manager.FindTradeRecord(trade.Id);
        if (record) {
            // A contract text without a digit where one belongs names no
            // contract: the record keeps the one it had.
            const bool named = !trade.BreedCode.IsEmpty() || !trade.Month.IsEmpty();
            // These are copied before the whole-record assignment overwrites them.
            const CString breed = record->BreedCode;
            const CString month = record->Month;
            *record = trade;
            if (!named) {
                record->BreedCode = breed;
                record->Month = month;
            }
        } else
            record = manager.RegisterTrade(trade);
        (*index)[trade.Id] = record;
        breeds->insert(record->BreedCode.ToStdString());
    }
}

void SwapInNotes(const std::vector<AccountNote>& notes, const std::vector<std::int64_t>& trades,
                 COrderBackPlayManager& manager)
{
    // Holds the (trade, note) pairs of the new list. Only trades passed in trades are pruned, so
    // notes of any other trade stay.
    std::set<std::pair<std::int64_t, int>> listed;
    for (const AccountNote& note : notes)
        listed.emplace(note.TradeId, note.NoteId);
    for (std::int64_t trade : trades) {
        std::map<int, CString> held;
        manager.CopyNotes(trade, held);
        for (const auto& [noteId, text] : held)
            if (!listed.count({trade, noteId}))
                manager.RemoveNoteText(trade, noteId);
    }
    // Set after pruning, so a listed note is never removed; trades outside the trades list get
    // their listed notes too.
    for (const AccountNote& note : notes)
        manager.SetNoteText(note.TradeId, note.NoteId, note.Content);
}
