#include "replay/AccountTradeList.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "replay/AccountFormats.h"
#include "replay/OrderBackPlayManager.h"

bool ReadAccountTrades(const std::string& inflated, const std::atomic<bool>& stop, std::vector<TradeDetail>* out)
{
    out->clear();
    std::string text;
    text.reserve(inflated.size());
    for (char c : inflated)
        if (c != '"' && c != '[' && c != ']')
            text.push_back(c);
    std::vector<char*> records;
    SplitInPlace(records, text.data(), text.size(), ',');
    out->reserve(records.size());
    std::vector<char*> fields;
    for (char* record : records) {
        if (stop) {
            out->clear();
            return false;
        }
        fields.clear();
        SplitInPlace(fields, record, std::strlen(record), '|');
        if (fields.size() != 11) {
            out->clear();
            return false;
        }
        TradeDetail trade;
        trade.Id = std::atoll(fields[0]);
        SplitContractText(fields[1], trade.BreedCode, trade.Month);
        trade.Time = std::atoll(fields[3]) / 1000;
        if (trade.Time < 10000)
            continue;
        trade.TradingDay = NextTradingDay(trade.Time);
        trade.Direction = fields[4][0] == 'b' ? 'B' : 'S';
        trade.Offset = fields[5][0] == 'o' ? 'O' : 'C';
        trade.Volume = std::atoi(fields[6]);
        trade.Fee = std::atof(fields[7]);
        trade.CloseProfit = std::atof(fields[8]);
        trade.Price = std::atof(fields[9]);
        out->push_back(std::move(trade));
    }
    return true;
}

void CAccountTradeHandover::OfferTrades(std::vector<TradeDetail> trades)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_trades = std::move(trades);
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

void SwapInNotes(const std::vector<AccountNote>& notes, COrderBackPlayManager& manager)
{
    for (const AccountNote& note : notes)
        manager.SetNoteText(note.TradeId, note.NoteId, note.Content);
}
