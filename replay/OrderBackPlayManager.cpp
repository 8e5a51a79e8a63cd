/*
 * Keeps, for the whole process, the trade records by id, the bill of selected trades and each
 * trade's encoded notes. RegisterTrade owns the records in m_records. AddTrade picks registered
 * records into m_trades in call order, and into m_contractIndex under their series key and the
 * last two month characters, which is where FindTrades looks them up. Records and notes are
 * guarded by m_recordLock; the selection is not. Listener calls go over a copy of the set, so a
 * listener may remove itself while it is being told.
 */
#include "replay/OrderBackPlayManager.h"

#include <cstdlib>
#include <string>

#include "common/Base64.h"
#include "replay/ReplyHelpers.h"

namespace {

CString LastTwo(const CString& month)
{
    const std::string& s = month.ToStdString();
    // "2405" gives "05"; a month of two characters or fewer is kept whole.
    return s.size() <= 2 ? month : CString(s.substr(s.size() - 2));
}

CString MemberText(const Json::Value& object, const char* name)
{
    const Json::Value& v = object.isObject() ? object[name] : Json::Value::nullSingleton();
    return v.isString() ? CString(v.asString()) : CString();
}

}  // namespace

CString GetTradeSeriesKey(const CString& breedCode, const CString& month)
{
    const std::string& m = month.ToStdString();
    if (m == "MI")
        return breedCode;
    // The year is the month text without its last two characters: "2405" gives 24, and a month of
    // two characters or fewer gives 0.
    const int year = m.size() > 2 ? std::atoi(m.substr(0, m.size() - 2).c_str()) : 0;
    const std::string& breed = breedCode.ToStdString();
    // These breeds split by year parity (24 gives AX, 25 gives AY), and SC splits by year modulo 3
    // (24 gives SCX); every other breed keeps its own code.
    if (breed == "A" || breed == "SR" || breed == "BU" || breed == "WS")
        return CString(breed + (year % 2 == 0 ? "X" : "Y"));
    if (breed == "SC") {
        static const char* const kLetters[] = {"X", "Y", "Z"};
        return CString(breed + kLetters[year % 3]);
    }
    return breedCode;
}

COrderBackPlayManager& COrderBackPlayManager::GetInstance()
{
    // Built on the first call and destroyed at process exit.
    static COrderBackPlayManager instance;
    return instance;
}

COrderBackPlayManager::COrderBackPlayManager() = default;

COrderBackPlayManager::~COrderBackPlayManager()
{
    // At process exit the listeners may already be gone: nobody is told.
    m_listeners.clear();
    // With the listeners already cleared, Reset's bill-change notice reaches nobody.
    Reset();
}

void COrderBackPlayManager::Reset()
{
    m_title.Empty();
    m_currentIndex = -1;
    m_contractIndex.clear();
    m_selectedIds.clear();
    m_trades.clear();
    NotifyBillChanged();
}

void COrderBackPlayManager::SetStatusText(const CString& title)
{
    // Reset comes first, so listeners hear the bill change before the new title.
    Reset();
    m_title = title;
    const auto listeners = m_listeners;
    for (IOrderBackPlayNotify* listener : listeners)
        listener->OnStatusText(title);
}

void COrderBackPlayManager::AddTrade(std::int64_t id)
{
    // A trade already selected, or an id never registered, is ignored.
    if (m_selectedIds.count(id))
        return;
    TradeDetail* trade = FindTradeRecord(id);
    if (!trade)
        return;
    m_selectedIds.insert(id);
    // FindTrades looks up with the same two keys, so trades of one series and month suffix come
    // back together.
    m_contractIndex[GetTradeSeriesKey(trade->BreedCode, trade->Month)][LastTwo(trade->Month)].push_back(trade);
    m_trades.push_back(trade);
}

void COrderBackPlayManager::NotifyBillChanged()
{
    // A listener may leave the set from inside its call.
    const auto listeners = m_listeners;
    for (IOrderBackPlayNotify* listener : listeners)
        listener->OnBillChanged();
}

void COrderBackPlayManager::FindTrades(const CString& breedCode, const CString& month,
                                       std::vector<TradeDetail*>& out) const
{
    auto key = m_contractIndex.find(GetTradeSeriesKey(breedCode, month));
    if (key == m_contractIndex.end())
        return;
    auto group = key->second.find(LastTwo(month));
    if (group == key->second.end())
        return;
    // Appends to out without clearing it.
    out.insert(out.end(), group->second.begin(), group->second.end());
}

void COrderBackPlayManager::SeekTo(std::int64_t time)
{
    m_currentIndex = -1;
    int index = 0;
    // Scans m_trades in its stored order to the first trade not earlier than time. With trade
    // times 10, 20 and 30, a seek to 25 sets m_currentIndex to 1 and announces the trade at 30.
    while (index < static_cast<int>(m_trades.size()) && m_trades[index]->Time < time)
        ++index;
    m_currentIndex = index - 1;
    // With no trade at or after the time, nobody is told.
    if (m_currentIndex + 1 >= static_cast<int>(m_trades.size()))
        return;
    TradeDetail* next = m_trades[m_currentIndex + 1];
    const auto listeners = m_listeners;
    for (IOrderBackPlayNotify* listener : listeners)
        listener->OnNextTrade(next);
}

TradeDetail* COrderBackPlayManager::FindTradeRecord(std::int64_t id) const
{
    CScopeLock lock(m_recordLock);
    auto found = m_records.find(id);
    return found == m_records.end() ? nullptr : found->second.get();
}

TradeDetail* COrderBackPlayManager::RegisterTrade(const TradeDetail& trade)
{
    CScopeLock lock(m_recordLock);
    // An existing record is overwritten in place, so a pointer kept in the selection still refers
    // to the same object.
    std::unique_ptr<TradeDetail>& slot = m_records[trade.Id];
    if (!slot)
        slot = std::make_unique<TradeDetail>();
    *slot = trade;
    return slot.get();
}

void COrderBackPlayManager::SetNoteText(std::int64_t id, int noteId, const CString& text)
{
    CScopeLock lock(m_recordLock);
    // A second text under the same note id replaces the first.
    m_notes[id][noteId] = text;
}

void COrderBackPlayManager::RemoveNoteText(std::int64_t id, int noteId)
{
    CScopeLock lock(m_recordLock);
    auto found = m_notes.find(id);
    if (found == m_notes.end())
        return;
    found->second.erase(noteId);
    // A trade left without notes is dropped, so GetNoteCount gives 0 for it.
    if (found->second.empty())
        m_notes.erase(found);
}

void COrderBackPlayManager::CopyNotes(std::int64_t id, std::map<int, CString>& out) const
{
    // out is cleared even when the trade has no notes.
    out.clear();
    CScopeLock lock(m_recordLock);
    auto found = m_notes.find(id);
    if (found != m_notes.end())
        out = found->second;
}

void COrderBackPlayManager::GetNote(std::int64_t id, std::vector<TradeNote>& out)
{
    out.clear();
    std::map<int, CString> notes;
    // The texts are copied under the lock and decoded outside it.
    CopyNotes(id, notes);
    for (const auto& [noteId, text] : notes) {
        std::vector<unsigned char> bytes;
        Base64Decode(text.ToStdString(), bytes);
        Json::Value json;
        // Notes that do not decode to a JSON object are skipped, so out may hold fewer entries
        // than GetNoteCount reports.
        if (!ParseJsonReply(CString(std::string(bytes.begin(), bytes.end())), json) || !json.isObject())
            continue;
        TradeNote note;
        note.soundsec = json["soundsec"].isInt() ? json["soundsec"].asInt() : 0;
        note.sound = MemberText(json, "sound");
        note.datetime = ParseDateTime(MemberText(json, "datetime"));
        note.txt = MemberText(json["detail"], "txt");
        out.push_back(note);
    }
}

int COrderBackPlayManager::GetNoteCount(std::int64_t id)
{
    CScopeLock lock(m_recordLock);
    auto found = m_notes.find(id);
    return found == m_notes.end() ? 0 : static_cast<int>(found->second.size());
}
