// The process-wide store behind bill replay: every trade record loaded so far,
// the trades of the current bill indexed by contract, the trades' notes and
// the listeners told when the bill changes.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "include/OrderBackPlayNotify.h"
#include "platform/base/CString.h"
#include "platform/base/Sync.h"
#include "replay/TradeDetail.h"

// The key under which the trades of a contract are grouped: trades of one
// breed in the same calendar month share it, except for the breeds whose
// history is split by year.
CString GetTradeSeriesKey(const CString& breedCode, const CString& month);

class COrderBackPlayManager : public IPiZhuMgr {
public:
    static COrderBackPlayManager& GetInstance();
    COrderBackPlayManager();
    virtual ~COrderBackPlayManager();
    COrderBackPlayManager(const COrderBackPlayManager&) = delete;
    COrderBackPlayManager& operator=(const COrderBackPlayManager&) = delete;

    // Bill.
    void Reset();
    void SetStatusText(const CString& title);
    CString GetStatusText() const { return m_title; }
    void AddTrade(std::int64_t id);
    void NotifyBillChanged();
    void FindTrades(const CString& breedCode, const CString& month, std::vector<TradeDetail*>& out) const;
    void SeekTo(std::int64_t time);
    int GetCurrentIndex() const { return m_currentIndex; }
    const std::vector<TradeDetail*>& GetTradeList() const { return m_trades; }
    bool HasBillTrades() const { return !m_contractIndex.empty(); }

    // Records. Registration may run on an HTTP worker: the record map has its
    // own lock. A registered record lives until the manager goes.
    TradeDetail* FindTradeRecord(std::int64_t id) const;
    // Stores the trade under its Id, overwriting the fields of a record that
    // is already registered there; returns the registered record.
    TradeDetail* RegisterTrade(const TradeDetail& trade);

    // Notes: base64 text of the note JSON, by trade Id and note id.
    void SetNoteText(std::int64_t id, int noteId, const CString& text);
    void RemoveNoteText(std::int64_t id, int noteId);
    void CopyNotes(std::int64_t id, std::map<int, CString>& out) const;
    void GetNote(std::int64_t id, std::vector<TradeNote>& out) override;
    int GetNoteCount(std::int64_t id) override;

    // Listeners; each adds and removes itself.
    void AddListener(IOrderBackPlayNotify* listener) { m_listeners.insert(listener); }
    void RemoveListener(IOrderBackPlayNotify* listener) { m_listeners.erase(listener); }
    std::size_t ListenerCount() const { return m_listeners.size(); }

private:
    using MonthIndex = std::map<CString, std::vector<TradeDetail*>>;

    int m_currentIndex = -1;
    std::map<CString, MonthIndex> m_contractIndex;
    std::set<std::int64_t> m_selectedIds;
    std::vector<TradeDetail*> m_trades;
    CString m_title;
    std::set<IOrderBackPlayNotify*> m_listeners;

    mutable CCriticalSection m_recordLock;  // guards the record map and the notes
    std::map<std::int64_t, std::unique_ptr<TradeDetail>> m_records;
    std::map<std::int64_t, std::map<int, CString>> m_notes;
};
