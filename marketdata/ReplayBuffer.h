// The recorded quotes of one contract that market replay releases: the days
// loaded and not yet played past, in time order and packed (the day being
// played and the next one, loaded ahead), the position of the next quote to
// release, and which days were tried, failed or still have to be loaded.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <limits>
#include <map>
#include <set>
#include <span>
#include <vector>

#include "include/DC_Records.h"
#include "marketdata/PackedQuotes.h"
#include "platform/base/MappedMemory.h"
#include "platform/base/Sync.h"

class CContractStore;

class CReplayBuffer {
public:
    // The quotes of one pass that are due at the clock (at the highest
    // speeds thousands at once: on pages of their own when that large).
    struct Release {
        MappedVector<DC_Quote> Due;
        bool WakeLoader = false;  // a day has to be loaded
        // Set with the first quotes released after the buffer started within
        // a day: the recorded quote just before them, whose cumulative volume
        // the store counts the first of them from.
        bool HasPrimer = false;
        DC_Quote Primer{};
    };

    CReplayBuffer(CContractStore* store, const DC_Contract& contract);
    ~CReplayBuffer();
    CReplayBuffer(const CReplayBuffer&) = delete;
    CReplayBuffer& operator=(const CReplayBuffer&) = delete;

    CContractStore* Store() const { return m_store; }
    const DC_Contract& Contract() const { return m_contract; }
    // The trading day of t by the contract's sessions; 0 without breed.
    int TradingDayOf(std::int64_t t) const;

    // The day to load next from the clock t; now is the market's present.
    void SetNextDay(std::int64_t t, std::int64_t now);
    // The clock when the contract joined the replay: its first load starts
    // no later than that clock's minute, however long the load took.
    void SetJoinClock(std::int64_t clock);
    // The replay's end, no later than the market's present when it began
    // (0: none). Today's quotes are played up to it whole: the server's
    // answer of the day holds only what it had when it was asked, so when
    // they run out, and the answer was asked less than kAnswerSlackSeconds
    // after the end, the day is asked for once more, after the end by that
    // much, and what it holds beyond the last quote is played too.
    void SetEnd(std::int64_t end);
    // Our idea of the server's clock may be ahead of it by this much (its
    // offset is kept in whole seconds, from a reply that took time to come).
    static constexpr std::int64_t kAnswerSlackSeconds = 2;
    // Goes back to the first quote of t's trading day (or loads again).
    void Rewind(std::int64_t t);
    // Appends one day's quotes; from is "now" of the history task: a buffer
    // that held nothing starts at the first quote of from's minute (or of the
    // join clock's, when earlier), as the history a chart loads ends before
    // that minute.
    void Append(std::span<const DC_Quote> quotes, std::int64_t from);
    // askedAt of a day read whole, from the tick file of a day that closed:
    // nothing of it is asked for once more.
    static constexpr std::int64_t kWholeDay = std::numeric_limits<std::int64_t>::max();
    // Records the end of a day's load: attempted, failed when it failed, and
    // the buffer has had its first load; askedAt is when the server was asked
    // for today's quotes (0 for another day's file, kWholeDay for a whole one).
    void EndLoad(int day, bool failed, std::int64_t askedAt = 0);
    // The day the loader should load now: set, not attempted, not after
    // today; or today once more, answered no earlier than answeredSince.
    bool WantsDay(std::int64_t now, int* day, std::int64_t* answeredSince);
    // The buffer leaves: it releases nothing more and frees its quotes.
    void Stop();

    // Takes the quotes due at (clock, milliseconds), moving the position past
    // them; stops early when the buffer becomes finished. factor is the speed
    // factor, which decides how early the next day is asked for.
    void TakeDue(std::int64_t clock, int milliseconds, int factor, std::int64_t now, Release* out);

    bool IsLoaded() const { return m_loaded.load(); }
    // Today's quotes ran out before the end and are asked for once more.
    bool IsToppingUp() const { return m_toppingUp.load(); }
    bool IsFinished() const { return m_finished.load(); }
    bool IsStopped() const { return m_stopped.load(); }
    bool IsFailedDay(int day);
    // The time of the first quote of the trading day, 0 when none was loaded.
    std::int64_t FirstQuoteTime(int day);

    // What every buffer of the process holds, as HeldBytes counts it; seen
    // outside the centre's library too (the memory benchmarks print it).
    __attribute__((visibility("default"))) static std::size_t HeldBytesOfAll();

    // For tests: the next day to load, the quotes held, the bytes they take
    // (packed, and the piece unpacked for the clock), the days held and the
    // position among the quotes held.
    int NextDay();
    std::size_t Size();
    std::size_t HeldBytes();
    std::size_t HeldDays();
    std::size_t Position();

private:
    int TodayOf(std::int64_t now) const { return TradingDayOf(now); }
    std::int64_t MinuteOf(std::int64_t t) const;
    void SetNextDayLocked(std::int64_t t, std::int64_t now);
    // Today's quotes ran out: the buffer is finished, or asks for the day once more.
    void RanOutOfTodayLocked();
    void AppendTopUp(std::span<const DC_Quote> quotes);
    void AdvanceLocked(std::int64_t now);
    // Frees the days the position has passed, while a later day is held.
    void DropPassedDaysLocked();
    void ClearQuotesLocked();
    // The quote at index among the quotes held (index < m_held); unpacks its
    // piece when the clock reaches it.
    const DC_Quote& QuoteAtLocked(std::size_t index);
    std::size_t HeldBytesLocked() const;
    // Brings the process-wide count up to date with this buffer's holdings.
    void CountHeldLocked();

    CContractStore* m_store;
    DC_Contract m_contract;
    std::atomic<bool> m_loaded{false};
    std::set<int> m_failedDays;
    CRITICAL_SECTION m_lock;
    std::size_t m_position = 0;
    std::atomic<bool> m_stopped{false};
    int m_nextDay = 0;
    std::set<int> m_attemptedDays;
    std::atomic<bool> m_finished{false};
    std::map<int, std::int64_t> m_firstQuoteTimes;
    // One packed day per load, in time order: a day is freed once the
    // position has passed it and a later day is held.
    std::deque<CPackedQuotes> m_days;
    std::size_t m_held = 0;  // the quotes of m_days
    // The piece the clock plays from, unpacked, and the index of its first
    // quote among the quotes held (kNoPiece when none is).
    static constexpr std::size_t kNoPiece = static_cast<std::size_t>(-1);
    MappedVector<DC_Quote> m_piece;
    std::size_t m_pieceFirst = kNoPiece;
    std::size_t m_counted = 0;  // of HeldBytesOfAll
    // The latest trading day of which quotes were freed: a rewind into it
    // cannot be served from memory.
    int m_trimmedDay = 0;
    // A day rewound to that is loaded again: its quotes are released from its
    // first one, not from the clock, so that the day is rebuilt up to the clock.
    int m_rewindDay = 0;
    std::int64_t m_joinClock = 0;
    std::int64_t m_end = 0;
    // Today's quotes held are whole up to this time (the server's).
    std::int64_t m_wholeTo = 0;
    std::atomic<bool> m_toppingUp{false};
    bool m_toppedUp = false;
    // The quote before the first one to release, when the buffer started
    // within a day; handed out once with the first release.
    bool m_primePending = false;
    DC_Quote m_primer{};
};
