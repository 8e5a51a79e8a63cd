// A quote feed that stops while its link stays open. While a subscribed
// contract is in session the quote server pushes each of its quotes as it
// comes; the server's heartbeat carries no quotes. So a connection that
// brought no quote packet for a minute while a subscribed contract was in
// session the whole time may have stalled, whether or not the contract has
// quoted yet that day (a link may die before the open or before a deep
// month's first trade); whether it did, or the market only stood still (a
// month not traded yet, a weekday holiday), the server's answer for the
// contract's day tells (see TickvaultStall.h), at one answer a minute while
// the silence lasts. A stall is given up as a lost link: the user is told,
// the program reconnects and every held series is loaded again. Silence
// outside the sessions (a break, the night, a weekend) is none.
#include "marketdata/TickvaultStall.h"

#include <algorithm>

#include "common/ContractKey.h"
#include "common/Log.h"
#include "marketdata/ContractStore.h"
#include "marketdata/ContractStoreMap.h"
#include "marketdata/HisDataTask.h"
#include "marketdata/RAQutoData.h"
#include "marketdata/RLTRoter.h"
#include "marketdata/Tickvault.h"
#include "marketdata/TradingSessions.h"

namespace {

// Whether the contract was subscribed for the whole span up to now and was
// in session at every second of it. A contract subscribed since counts only
// from then: its first answer is on its way.
bool ExpectsQuotes(const StallCandidate& c, std::int64_t now, int seconds)
{
    const DC_Breed* breed = c.Contract.Breed;
    if (!breed || !c.Subscribed || c.SubscribedMs < static_cast<DWORD>(seconds) * 1000)
        return false;
    for (std::int64_t t = now - seconds; t <= now; ++t) {
        std::int64_t at = t;
        if (!IsInSession(*breed, &at, false))
            return false;
    }
    return true;
}

// Whether the server's quote is one the link never delivered.
bool IsNewer(const DC_Quote& answer, const DC_Quote& delivered)
{
    if (answer.TradingDay != delivered.TradingDay)
        return answer.TradingDay > delivered.TradingDay;
    return answer.Volume > delivered.Volume || answer.UpdateTime > delivered.UpdateTime;
}

}  // namespace

CQuoteStallWatch::Verdict CQuoteStallWatch::Check(DWORD quiet, std::int64_t now, DWORD tick,
                                                  const std::vector<StallCandidate>& candidates)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (quiet < kStallMs - kAskLeadMs) {
        Forget();
        return Verdict::None;
    }
    const int span = static_cast<int>(std::min(quiet, kStallMs) / 1000);
    const StallCandidate* expecting = nullptr;
    for (const StallCandidate& c : candidates) {
        if (ExpectsQuotes(c, now, span)) {
            expecting = &c;
            break;
        }
    }
    if (!expecting)
        return Verdict::None;
    const bool whole = quiet >= kStallMs;
    if (!m_asked) {
        if (quiet < m_nextAskQuiet)
            return Verdict::None;
        m_asked = true;
        m_answered = false;
        m_key = expecting->Key;
        m_contract = expecting->Contract;
        m_delivered = expecting->Quote;
        m_askedTick = tick;
        return Verdict::Ask;
    }
    if (!m_answered) {
        if (!whole || tick - m_askedTick < kAnswerWaitMs)
            return Verdict::None;
        m_reason = "the server did not answer for " + m_key;
        return Verdict::GiveUp;
    }
    if (IsNewer(m_answer, m_delivered)) {
        if (!whole)
            return Verdict::None;
        m_reason = "the server holds newer quotes of " + m_key;
        return Verdict::GiveUp;
    }
    // The server's newest quote is the one held: the market stands still.
    ++m_quietMarkets;
    m_asked = false;
    m_nextAskQuiet = quiet + kStallMs - kAskLeadMs;
    m_reason = m_key + " stands still at the server too";
    return Verdict::None;
}

void CQuoteStallWatch::Forget()
{
    m_asked = false;
    m_answered = false;
    m_nextAskQuiet = kStallMs - kAskLeadMs;
}

DC_Contract CQuoteStallWatch::AskFor() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_contract;
}

std::string CQuoteStallWatch::Reason() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_reason;
}

void CQuoteStallWatch::OnDayAnswer(const std::string& key, const DC_Quote& newest)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_asked || m_answered || key != m_key)
        return;
    m_answer = newest;
    m_answered = true;
}

int CQuoteStallWatch::QuietMarkets() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_quietMarkets;
}

void CTickvault::CheckQuoteStall()
{
    if (m_stopping || !m_storeMap || !IsConnected() || !CHisDataTask::Instance()->IsLive() ||
        CRLTRoter::Instance()->GetMode() != CRLTRoter::kModeLive)
        return;
    CRAQutoData* session = CRAQutoData::Instance();
    const DWORD quiet = session->Connection().QuietMs();
    std::vector<StallCandidate> candidates;
    if (quiet >= CQuoteStallWatch::kStallMs - CQuoteStallWatch::kAskLeadMs) {
        const DWORD tick = GetTickCount();
        for (CContractStore* store : m_storeMap->StoresInKeyOrder()) {
            StallCandidate& c = candidates.emplace_back();
            c.Key = store->Key();
            c.Contract = store->Contract();
            c.Subscribed = store->Subscribed.load();
            c.SubscribedMs = tick - store->SubscribedTick();
            c.Quote = store->QuoteCopy().Quote;
        }
    }
    const int quietBefore = m_stallWatch.QuietMarkets();
    CString line;
    switch (m_stallWatch.Check(quiet, GetServerTime(true), GetTickCount(), candidates)) {
    case CQuoteStallWatch::Verdict::Ask: {
        DC_Contract contract = m_stallWatch.AskFor();
        line.Format("no quote for %u s while %s is in session: its day is asked for", static_cast<unsigned>(quiet / 1000),
                    GetContractKey(contract).c_str());
        WriteLog(line);
        session->RequestDayQuotes(&contract);
        break;
    }
    case CQuoteStallWatch::Verdict::GiveUp:
        line.Format("no quote for %u s, and %s: the quote link is given up", static_cast<unsigned>(quiet / 1000),
                    m_stallWatch.Reason().c_str());
        WriteLog(line);
        session->Connection().GiveUp();
        break;
    case CQuoteStallWatch::Verdict::None:
        if (m_stallWatch.QuietMarkets() != quietBefore) {
            line.Format("no quote for %u s, and %s: a quiet market, the quote link is kept",
                        static_cast<unsigned>(quiet / 1000), m_stallWatch.Reason().c_str());
            WriteLog(line);
        }
        break;
    }
}

void CTickvault::NoteDayAnswer(const std::string& key, const QuoteLineRec* lines, int count)
{
    for (int i = count - 1; i >= 0; --i) {
        if (lines[i].Count == kQuoteFieldCount) {
            DC_Quote newest;
            ReadQuoteFields(lines[i].Fields, newest);
            m_stallWatch.OnDayAnswer(key, newest);
            return;
        }
    }
}
