#include "marketdata/ReplayBuffer.h"

#include <algorithm>
#include <new>
#include <stdexcept>
#include <utility>

#include "marketdata/TradingSessions.h"

namespace {

// A quote below this time carries no time (the stores ignore it too).
constexpr std::int64_t kNoTime = 10000;

std::atomic<std::size_t> g_heldBytes{0};

}  // namespace

CReplayBuffer::CReplayBuffer(CContractStore* store, const DC_Contract& contract) : m_store(store), m_contract(contract)
{
    InitializeCriticalSection(&m_lock);
}

CReplayBuffer::~CReplayBuffer()
{
    g_heldBytes -= m_counted;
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
    if (TodayOf(now) < m_nextDay && m_position >= m_held)
        RanOutOfTodayLocked();
}

void CReplayBuffer::SetJoinClock(std::int64_t clock)
{
    CScopeLock lock(m_lock);
    m_joinClock = clock;
}

void CReplayBuffer::SetEnd(std::int64_t end)
{
    CScopeLock lock(m_lock);
    m_end = end;
}

void CReplayBuffer::RanOutOfTodayLocked()
{
    if (m_end > 0 && m_wholeTo < m_end && !m_toppedUp && !m_days.empty())
        m_toppingUp = true;
    else
        m_finished = true;
}

// The minute a quote counts in, as the stores build bars: a time just outside
// a session moves to its edge minute.
std::int64_t CReplayBuffer::MinuteOf(std::int64_t t) const
{
    if (m_contract.Breed)
        IsInSession(*m_contract.Breed, &t, true);
    return t - ((t % 60) + 60) % 60;
}

void CReplayBuffer::Rewind(std::int64_t t)
{
    const int day = TradingDayOf(t);
    CScopeLock lock(m_lock);
    // A buffer that had caught up with today is opened again: going back in
    // time gives it quotes to release.
    m_finished = false;
    m_toppingUp = false;
    if (m_days.empty()) {
        // Nothing held yet (or a reload after an earlier rewind still to
        // come): the load of the day starts at its first quote, like any
        // rewind.
        m_attemptedDays.clear();
        m_rewindDay = day;
        m_nextDay = day;
        return;
    }
    if (day < m_days.front().FirstTradingDay() || day <= m_trimmedDay) {
        // The day's first quotes are no longer here: load it again.
        ClearQuotesLocked();
        m_attemptedDays.clear();
        m_trimmedDay = 0;
        m_rewindDay = day;
        // The loader may ask before the clock's next pass: the day is what it loads.
        m_nextDay = day;
        return;
    }
    // The first quote of the day or later: days and pieces that end before
    // it are passed over without unpacking.
    std::size_t first = 0;
    for (const CPackedQuotes& held : m_days) {
        if (held.MaxTradingDay() >= day) {
            for (std::size_t piece = 0; piece < held.PieceCount(); ++piece) {
                const std::size_t begin = first + piece * CPackedQuotes::kPieceQuotes;
                if (held.PieceMaxTradingDay(piece) < day)
                    continue;
                for (std::size_t i = begin; i < m_held; ++i) {
                    if (QuoteAtLocked(i).TradingDay >= day) {
                        m_position = i;
                        return;
                    }
                }
            }
        }
        first += held.Count();
    }
    m_position = m_held;
}

void CReplayBuffer::Append(std::span<const DC_Quote> quotes, std::int64_t from)
{
    auto begin = std::find_if(quotes.begin(), quotes.end(), [](const DC_Quote& q) { return q.UpdateTime >= kNoTime; });
    if (m_toppingUp.load()) {
        AppendTopUp(std::span<const DC_Quote>(begin, quotes.end()));
        return;
    }
    if (m_stopped || begin == quotes.end())
        return;
    // Packed before the lock is taken: the clock's passes go on meanwhile.
    CPackedQuotes day(std::span<const DC_Quote>(begin, quotes.end()));
    CScopeLock lock(m_lock);
    if (m_stopped)
        return;
    m_firstQuoteTimes[begin->TradingDay] = begin->UpdateTime;
    if (m_days.empty()) {
        const int rewindDay = m_rewindDay;
        if (m_joinClock > 0 && m_joinClock < from)
            from = m_joinClock;
        // The history of a chart ends before the minute of the clock: the
        // quotes of that minute come from here, each once.
        const std::int64_t minute = MinuteOf(from);
        auto start = rewindDay ? std::find_if(begin, quotes.end(),
                                              [rewindDay](const DC_Quote& q) { return q.TradingDay >= rewindDay; })
                               : std::find_if(begin, quotes.end(),
                                              [this, minute](const DC_Quote& q) { return MinuteOf(q.UpdateTime) >= minute; });
        m_position = static_cast<std::size_t>(start - begin);
        m_primePending = !rewindDay && start != begin && start != quotes.end() &&
                         (start - 1)->TradingDay == start->TradingDay;
        if (m_primePending)
            m_primer = *(start - 1);
        m_rewindDay = 0;
    }
    m_joinClock = 0;
    m_days.push_back(std::move(day));
    m_held += m_days.back().Count();
    DropPassedDaysLocked();
    CountHeldLocked();
}

// Today's quotes asked for once more: those after the last one held (by
// volume, then time), up to the end, follow it.
void CReplayBuffer::AppendTopUp(std::span<const DC_Quote> quotes)
{
    CScopeLock lock(m_lock);
    if (m_stopped || m_days.empty() || m_held == 0)
        return;
    const DC_Quote last = QuoteAtLocked(m_held - 1);
    std::vector<DC_Quote> later;
    for (const DC_Quote& q : quotes) {
        if (q.TradingDay != last.TradingDay || q.UpdateTime > m_end)
            continue;
        if (q.Volume > last.Volume ||
            (q.Volume == last.Volume && (q.UpdateTime > last.UpdateTime ||
                                         (q.UpdateTime == last.UpdateTime && q.Milliseconds > last.Milliseconds))))
            later.push_back(q);
    }
    if (later.empty())
        return;
    m_days.emplace_back(std::span<const DC_Quote>(later));
    m_held += m_days.back().Count();
    CountHeldLocked();
}

void CReplayBuffer::EndLoad(int day, bool failed, std::int64_t askedAt)
{
    CScopeLock lock(m_lock);
    if (m_toppingUp.load()) {
        // Failed or not, today is not asked for a third time.
        m_toppingUp = false;
        m_toppedUp = true;
        if (m_position >= m_held)
            m_finished = true;
        return;
    }
    if (failed)
        m_failedDays.insert(day);
    m_attemptedDays.insert(day);
    m_loaded = true;
    if (!failed && askedAt > 0)
        m_wholeTo = askedAt - kAnswerSlackSeconds;
}

bool CReplayBuffer::WantsDay(std::int64_t now, int* day, std::int64_t* answeredSince)
{
    CScopeLock lock(m_lock);
    *answeredSince = 0;
    if (m_stopped)
        return false;
    if (m_toppingUp.load()) {
        // Asked once the server's clock is surely past the end.
        const std::int64_t since = m_end + kAnswerSlackSeconds;
        if (now < since || m_days.empty())
            return false;
        *day = m_days.back().LastTradingDay();
        *answeredSince = since;
        return true;
    }
    if (m_nextDay == 0 || m_attemptedDays.count(m_nextDay) || m_nextDay > TodayOf(now))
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
        if (m_stopped || m_position >= m_held) {
            SetNextDayLocked(clock, now);
            out->WakeLoader = true;
            return;
        }
        if (m_held - m_position < lowWater) {
            SetNextDayLocked(clock, now);
            out->WakeLoader |= m_nextDay != 0 && !m_attemptedDays.count(m_nextDay);
        }
        const DC_Quote& q = QuoteAtLocked(m_position);
        const bool due = q.UpdateTime < clock || (q.UpdateTime == clock && q.Milliseconds <= milliseconds);
        if (!due)
            return;
        if (m_primePending && out->Due.empty()) {
            out->HasPrimer = true;
            out->Primer = m_primer;
        }
        m_primePending = false;
        out->Due.push_back(q);
        AdvanceLocked(now);
    }
}

void CReplayBuffer::AdvanceLocked(std::int64_t now)
{
    if (m_stopped || m_finished)
        return;
    const int today = TodayOf(now);
    if (m_days.empty()) {
        m_finished = m_attemptedDays.count(today) > 0;
        return;
    }
    ++m_position;
    if (m_position >= m_held && m_days.back().LastTradingDay() == today)
        RanOutOfTodayLocked();
    DropPassedDaysLocked();
}

// A day played past goes as soon as the next one is here: the buffer holds
// the day being played and the one loaded ahead of it, never the days behind.
void CReplayBuffer::DropPassedDaysLocked()
{
    while (m_days.size() > 1 && m_position >= m_days.front().Count()) {
        const CPackedQuotes& passed = m_days.front();
        m_trimmedDay = std::max(m_trimmedDay, passed.LastTradingDay());
        m_position -= passed.Count();
        m_held -= passed.Count();
        m_days.pop_front();
        // Indexes moved: the unpacked piece (of the day gone) is no longer found by them.
        m_pieceFirst = kNoPiece;
        CountHeldLocked();
    }
}

const DC_Quote& CReplayBuffer::QuoteAtLocked(std::size_t index)
{
    if (m_pieceFirst != kNoPiece && index >= m_pieceFirst && index - m_pieceFirst < m_piece.size())
        return m_piece[index - m_pieceFirst];
    std::size_t first = 0;
    for (const CPackedQuotes& held : m_days) {
        if (index - first < held.Count()) {
            const std::size_t piece = (index - first) / CPackedQuotes::kPieceQuotes;
            m_pieceFirst = kNoPiece;
            m_piece.reserve(CPackedQuotes::kPieceQuotes);
            // Our own bytes fail to inflate only without memory for the inflater.
            if (!held.Unpack(piece, &m_piece))
                throw std::bad_alloc();
            m_pieceFirst = first + piece * CPackedQuotes::kPieceQuotes;
            CountHeldLocked();
            return m_piece[index - m_pieceFirst];
        }
        first += held.Count();
    }
    throw std::out_of_range("replay buffer index");
}

void CReplayBuffer::ClearQuotesLocked()
{
    m_primePending = false;
    m_days.clear();
    m_held = 0;
    decltype(m_piece)().swap(m_piece);
    m_pieceFirst = kNoPiece;
    m_position = 0;
    CountHeldLocked();
}

std::size_t CReplayBuffer::HeldBytesLocked() const
{
    std::size_t bytes = m_piece.capacity() * sizeof(DC_Quote);
    for (const CPackedQuotes& held : m_days)
        bytes += held.PackedBytes();
    return bytes;
}

void CReplayBuffer::CountHeldLocked()
{
    const std::size_t bytes = HeldBytesLocked();
    g_heldBytes += bytes;
    g_heldBytes -= m_counted;
    m_counted = bytes;
}

std::size_t CReplayBuffer::HeldBytesOfAll()
{
    return g_heldBytes.load();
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
    return m_held;
}

std::size_t CReplayBuffer::HeldBytes()
{
    CScopeLock lock(m_lock);
    return HeldBytesLocked();
}

std::size_t CReplayBuffer::HeldDays()
{
    CScopeLock lock(m_lock);
    return m_days.size();
}

std::size_t CReplayBuffer::Position()
{
    CScopeLock lock(m_lock);
    return m_position;
}
