#include "marketdata/ReplayBuffer.h"

#include <algorithm>

#include "marketdata/TradingSessions.h"

namespace {

// A quote below this time carries no time (the stores ignore it too).
constexpr std::int64_t kNoTime = 10000;

}  // namespace

CReplayBuffer::CReplayBuffer(CContractStore* store, const DC_Contract& contract) : m_store(store), m_contract(contract)
{
    InitializeCriticalSection(&m_lock);
}

CReplayBuffer::~CReplayBuffer()
{
    DeleteCriticalSection(&m_lock);
}

int CReplayBuffer::TradingDayOf(std::int64_t t) const
{
    return m_contract.Breed ? ::TradingDayOf(*m_contract.Breed, t) : 0;
}

void CReplayBuffer::SetNextDay(std::int64_t t, std::int64_t now)
{
    CScopeLock lock(m_lock);
    SetNextDayLocked(t, now);
}

// The clock's own day is loaded first; once it (or a later day) was tried, the
// trading day after it comes next, so that the loads run ahead of the clock.
// A weekend has no history: asking for it would only cost a failed request
// and a pause of the replay.
void CReplayBuffer::SetNextDayLocked(std::int64_t t, std::int64_t now)
{
    const int day = TradingDayOf(t);
    const bool triedFromDay = m_attemptedDays.lower_bound(day) != m_attemptedDays.end();
    m_nextDay = triedFromDay ? NextTradingDayAfter(day) : day;
    if (TodayOf(now) < m_nextDay && m_position >= m_quotes.size())
        m_finished = true;
}

void CReplayBuffer::Rewind(std::int64_t t)
{
    const int day = TradingDayOf(t);
    CScopeLock lock(m_lock);
    // A buffer that had caught up with today is opened again: going back in
    // time gives it quotes to release.
    m_finished = false;
    if (m_quotes.empty())
        return;
    if (day < m_quotes.front().TradingDay || day <= m_trimmedDay) {
        // The day's first quotes are no longer here: load it again.
        ClearQuotesLocked();
        m_attemptedDays.clear();
        m_trimmedDay = 0;
        m_rewindDay = day;
        return;
    }
    auto first = std::find_if(m_quotes.begin(), m_quotes.end(),
                              [day](const DC_Quote& q) { return q.TradingDay >= day; });
    m_position = static_cast<std::size_t>(first - m_quotes.begin());
}

void CReplayBuffer::Append(std::span<const DC_Quote> quotes, std::int64_t from)
{
    auto begin = std::find_if(quotes.begin(), quotes.end(), [](const DC_Quote& q) { return q.UpdateTime >= kNoTime; });
    CScopeLock lock(m_lock);
    if (m_stopped || begin == quotes.end())
        return;
    m_firstQuoteTimes[begin->TradingDay] = begin->UpdateTime;
    if (m_quotes.empty()) {
        const int rewindDay = m_rewindDay;
        auto start = rewindDay ? std::find_if(begin, quotes.end(),
                                              [rewindDay](const DC_Quote& q) { return q.TradingDay >= rewindDay; })
                               : std::find_if(begin, quotes.end(), [from](const DC_Quote& q) { return q.UpdateTime >= from; });
        m_position = static_cast<std::size_t>(start - begin);
        m_rewindDay = 0;
    }
    // Room for exactly the day: growing by doubling would hold up to twice it.
    m_quotes.reserve(m_quotes.size() + static_cast<std::size_t>(quotes.end() - begin));
    m_quotes.insert(m_quotes.end(), begin, quotes.end());
    TrimLocked();
}

void CReplayBuffer::EndLoad(int day, bool failed)
{
    CScopeLock lock(m_lock);
    if (failed)
        m_failedDays.insert(day);
    m_attemptedDays.insert(day);
    m_loaded = true;
}

bool CReplayBuffer::WantsDay(std::int64_t now, int* day)
{
    CScopeLock lock(m_lock);
    if (m_stopped || m_nextDay == 0 || m_attemptedDays.count(m_nextDay) || m_nextDay > TodayOf(now))
        return false;
    *day = m_nextDay;
    return true;
}

void CReplayBuffer::Stop()
{
    CScopeLock lock(m_lock);
    m_stopped = true;
    ClearQuotesLocked();
}

void CReplayBuffer::TakeDue(std::int64_t clock, int milliseconds, int factor, std::int64_t now, Release* out)
{
    CScopeLock lock(m_lock);
    const std::size_t lowWater = static_cast<std::size_t>(std::max(100, 3 * factor));
    while (!m_finished) {
        if (m_stopped || m_position >= m_quotes.size()) {
            SetNextDayLocked(clock, now);
            out->WakeLoader = true;
            return;
        }
        if (m_quotes.size() - m_position < lowWater) {
            SetNextDayLocked(clock, now);
            out->WakeLoader |= m_nextDay != 0 && !m_attemptedDays.count(m_nextDay);
        }
        const DC_Quote& q = m_quotes[m_position];
        const bool due = q.UpdateTime < clock || (q.UpdateTime == clock && q.Milliseconds <= milliseconds);
        if (!due)
            return;
        out->Due.push_back(q);
        AdvanceLocked(now);
    }
}

void CReplayBuffer::AdvanceLocked(std::int64_t now)
{
    if (m_stopped || m_finished)
        return;
    const int today = TodayOf(now);
    if (m_quotes.empty()) {
        m_finished = m_attemptedDays.count(today) > 0;
        return;
    }
    ++m_position;
    if (m_position >= m_quotes.size() && m_quotes.back().TradingDay == today)
        m_finished = true;
    TrimLocked();
}

void CReplayBuffer::TrimLocked()
{
    if (m_position <= kTrimAfter)
        return;
    m_trimmedDay = std::max(m_trimmedDay, m_quotes[kTrimCount - 1].TradingDay);
    m_quotes.erase(m_quotes.begin(), m_quotes.begin() + static_cast<std::ptrdiff_t>(kTrimCount));
    m_position -= kTrimCount;
    // The room of the released quotes goes too, once it is most of the room:
    // the buffer holds what is still to come, not the day it started with.
    if (m_quotes.capacity() > 2 * m_quotes.size())
        m_quotes.shrink_to_fit();
}

void CReplayBuffer::ClearQuotesLocked()
{
    decltype(m_quotes)().swap(m_quotes);
    m_position = 0;
}

bool CReplayBuffer::IsFailedDay(int day)
{
    CScopeLock lock(m_lock);
    return m_failedDays.count(day) > 0;
}

std::int64_t CReplayBuffer::FirstQuoteTime(int day)
{
    CScopeLock lock(m_lock);
    auto it = m_firstQuoteTimes.find(day);
    return it == m_firstQuoteTimes.end() ? 0 : it->second;
}

int CReplayBuffer::NextDay()
{
    CScopeLock lock(m_lock);
    return m_nextDay;
}

std::size_t CReplayBuffer::Size()
{
    CScopeLock lock(m_lock);
    return m_quotes.size();
}

std::size_t CReplayBuffer::Room()
{
    CScopeLock lock(m_lock);
    return m_quotes.capacity();
}

std::size_t CReplayBuffer::Position()
{
    CScopeLock lock(m_lock);
    return m_position;
}
