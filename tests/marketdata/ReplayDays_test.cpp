// A market replay's days as the buffer holds them, against the recorded days
// themselves: over random days, speeds, slow loads and seeks backwards and
// forwards across days, every quote released is the next quote of a fresh
// load of its day, none is left out, and only the day being played and the
// one loaded ahead are held; a day played past gives its pages back.
#include "marketdata/ReplayBuffer.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <map>
#include <random>
#include <vector>

#include "marketdata/PackedQuotes.h"
#include "marketdata/TradingSessions.h"
#include "platform/base/MappedMemory.h"
#include "tests/marketdata/SessionFixtures.h"

namespace {

// Bit for bit, field by field (a float's bits, not its value: -0 and NaN too).
bool SameQuote(const DC_Quote& a, const DC_Quote& b)
{
    auto same = [](const auto& x, const auto& y) { return std::memcmp(&x, &y, sizeof x) == 0; };
    return same(a.TradingDay, b.TradingDay) && same(a.UpdateTime, b.UpdateTime) &&
           same(a.Milliseconds, b.Milliseconds) && same(a.PreClose, b.PreClose) &&
           same(a.PreSettlement, b.PreSettlement) && same(a.PreOpenInterest, b.PreOpenInterest) &&
           same(a.Open, b.Open) && same(a.LastPrice, b.LastPrice) && same(a.High, b.High) && same(a.Low, b.Low) &&
           same(a.UpperLimit, b.UpperLimit) && same(a.LowerLimit, b.LowerLimit) && same(a.Volume, b.Volume) &&
           same(a.OpenInterest, b.OpenInterest) && same(a.LineField17, b.LineField17) &&
           same(a.AveragePrice, b.AveragePrice) && same(a.CurrentVolume, b.CurrentVolume) &&
           same(a.BidPrice, b.BidPrice) && same(a.BidVolume, b.BidVolume) && same(a.AskPrice, b.AskPrice) &&
           same(a.AskVolume, b.AskVolume) && same(a.Turnover, b.Turnover) && same(a.TickVolume, b.TickVolume) &&
           same(a.DayOpenTurnover, b.DayOpenTurnover) && same(a.Change, b.Change) &&
           same(a.ChangeRatio, b.ChangeRatio) && same(a.InnerVolume, b.InnerVolume) &&
           same(a.OuterVolume, b.OuterVolume);
}

// Recorded days of one contract of a day-session breed (09:30-11:30,
// 13:00-15:00): ticks at random moments, several in one second at times, with
// random prices and books; a day may start with quotes that carry no time.
struct RecordedDays {
    std::map<int, std::vector<DC_Quote>> Files;  // what a load of the day hands over
    std::vector<int> Days;                       // trading days with a file, in order

    // The day's quotes as the replay plays them: without the leading ones
    // that carry no time.
    std::vector<DC_Quote> Played(int day) const
    {
        std::vector<DC_Quote> out;
        for (const DC_Quote& q : Files.at(day))
            if (!out.empty() || q.UpdateTime >= 10000)
                out.push_back(q);
        return out;
    }
};

float RandomFloat(std::mt19937& rng)
{
    // Now and then any bit pattern at all (NaN, -0, denormals).
    if (rng() % 50 == 0)
        return std::bit_cast<float>(static_cast<std::uint32_t>(rng()));
    return 3000.0f + static_cast<float>(rng() % 4000) * 0.5f;
}

std::vector<DC_Quote> RecordDay(int date, int y, int mo, int d, int quotes, std::mt19937& rng)
{
    std::vector<DC_Quote> out;
    const int noTime = rng() % 3 == 0 ? 1 + static_cast<int>(rng() % 3) : 0;
    for (int i = 0; i < noTime; ++i) {
        DC_Quote q;
        q.TradingDay = date;
        q.LastPrice = RandomFloat(rng);
        out.push_back(q);
    }
    const std::int64_t sessions[][2] = {{At(y, mo, d, 9, 30), At(y, mo, d, 11, 30)},
                                        {At(y, mo, d, 13, 0), At(y, mo, d, 15, 0)}};
    const std::int64_t span = (sessions[0][1] - sessions[0][0]) + (sessions[1][1] - sessions[1][0]);
    std::vector<std::int64_t> offsets(static_cast<std::size_t>(quotes));
    for (auto& o : offsets)
        o = static_cast<std::int64_t>(rng() % static_cast<std::uint32_t>(span));
    std::sort(offsets.begin(), offsets.end());
    int volume = 0, ms = 0;
    std::int64_t last = 0;
    DC_Quote q;
    q.TradingDay = date;
    for (std::int64_t o : offsets) {
        const std::int64_t first = sessions[0][1] - sessions[0][0];
        const std::int64_t t = o < first ? sessions[0][0] + o : sessions[1][0] + (o - first);
        ms = t == last ? std::min(ms + 250, 999) : 0;
        last = t;
        q.UpdateTime = t;
        q.Milliseconds = ms;
        q.LastPrice = RandomFloat(rng);
        q.Volume = volume += static_cast<int>(rng() % 20);
        q.OpenInterest = static_cast<int>(rng() % 100000);
        q.CurrentVolume = static_cast<int>(rng() % 20);
        for (int level = 0; level < 5; ++level) {
            if (rng() % 3 == 0)
                q.BidPrice[level] = RandomFloat(rng);
            if (rng() % 3 == 0)
                q.AskPrice[level] = RandomFloat(rng);
            q.BidVolume[level] = static_cast<int>(rng() % 500);
            q.AskVolume[level] = static_cast<int>(rng() % 500);
        }
        q.Turnover = static_cast<float>(rng());
        q.DayOpenTurnover = std::bit_cast<double>((static_cast<std::uint64_t>(rng()) << 32) | rng());
        // The fields that change seldom, now and then.
        if (rng() % 8 == 0) {
            for (float* f : {&q.PreClose, &q.PreSettlement, &q.Open, &q.High, &q.Low, &q.UpperLimit, &q.LowerLimit,
                             &q.LineField17, &q.AveragePrice, &q.Change, &q.ChangeRatio})
                *f = RandomFloat(rng);
            for (int* n : {&q.PreOpenInterest, &q.TickVolume, &q.InnerVolume, &q.OuterVolume})
                *n = static_cast<int>(rng());
        }
        out.push_back(q);
    }
    return out;
}

// Two weeks from Monday 2026-11-30, the Wednesday between without a file.
RecordedDays RecordTwoWeeks(std::mt19937& rng, int quotesPerDay)
{
    RecordedDays days;
    const int dates[] = {30, 1, 3, 4, 7, 8, 9, 10, 11};
    for (int d : dates) {
        const int month = d == 30 ? 11 : 12;
        const int date = 2026 * 10000 + month * 100 + d;
        const int count = quotesPerDay / 2 + static_cast<int>(rng() % static_cast<std::uint32_t>(quotesPerDay));
        days.Files[date] = RecordDay(date, 2026, month, d, count, rng);
        days.Days.push_back(date);
    }
    return days;
}

// Plays the buffer as the replay's clock and loader do, with seeks; checks
// every quote released against the recorded days.
class ReplayPlayer {
public:
    ReplayPlayer(const RecordedDays& days, const DC_Contract& contract, std::int64_t now)
        : m_days(days), m_buffer(nullptr, contract), m_now(now)
    {
        for (int day : days.Days)
            m_played[day] = days.Played(day);
    }

    void Start(std::int64_t clock)
    {
        m_clock = clock;
        m_ms = 0;
        m_buffer.SetNextDay(clock, m_now);
        // The first quote is the first at or after the start, of the start's
        // day or a later one.
        ExpectFirstFrom(m_buffer.TradingDayOf(clock), clock);
    }

    // The loader's round: every day the buffer asks for, from its file.
    void Load()
    {
        int day = 0;
        std::int64_t since = 0;
        while (m_buffer.WantsDay(m_now, &day, &since)) {
            auto file = m_days.Files.find(day);
            if (file != m_days.Files.end())
                m_buffer.Append(file->second, m_clock);
            m_buffer.EndLoad(day, file == m_days.Files.end());
        }
    }

    // One pass of the clock at the speed factor.
    void Pass(int factor)
    {
        int ms = m_ms + CSimRLTServerStep * factor;
        m_clock += ms / 1000;
        m_ms = ms % 1000;
        // One release used again on every pass, as the replay's clock thread does.
        CReplayBuffer::Release& release = m_release;
        release.Due.clear();
        release.WakeLoader = false;
        m_takenClock = m_clock;
        m_takenMs = m_ms;
        m_buffer.TakeDue(m_clock, m_ms, factor, m_now, &release);
        for (const DC_Quote& q : release.Due) {
            Check(q);
            if (::testing::Test::HasFatalFailure())
                return;
        }
        ++m_passes;
        if (release.Due.empty() && !release.WakeLoader)
            JumpNight();
    }

    // After a pass with every wanted day loaded: nothing due at its clock was held back.
    void CheckNothingDueLeft()
    {
        if (m_last.Day == 0)
            return;
        const std::vector<DC_Quote>& day = m_played.at(m_last.Day);
        if (m_last.Index + 1 < day.size()) {
            const DC_Quote& next = day[m_last.Index + 1];
            const bool due =
                next.UpdateTime < m_takenClock || (next.UpdateTime == m_takenClock && next.Milliseconds <= m_takenMs);
            ASSERT_FALSE(due) << "a due quote of " << m_last.Day << " (#" << m_last.Index + 1 << " of " << day.size()
                              << ") was held back; the buffer holds " << m_buffer.Size() << " quotes in "
                              << m_buffer.HeldDays() << " days, at " << m_buffer.Position();
        }
    }

    // A seek, as the replay bar's steps move the clock: backwards the day of
    // the new clock is played again from its first quote.
    void Seek(std::int64_t to)
    {
        if (to < m_clock) {
            m_clock = to;
            m_ms = 0;
            m_buffer.Rewind(to);
            ExpectFirstFrom(m_buffer.TradingDayOf(to), 0);
            m_last = {};
        } else {
            m_clock = to;
            m_ms = 0;
            m_forward = true;
        }
    }

    // No day is waited for (every day asked for was loaded or failed).
    bool HasWhatItWants()
    {
        int day = 0;
        std::int64_t since = 0;
        return !m_buffer.WantsDay(m_now, &day, &since);
    }

    CReplayBuffer& Buffer() { return m_buffer; }
    std::int64_t Clock() const { return m_clock; }
    std::size_t Released() const { return m_released; }

    static constexpr int CSimRLTServerStep = 75;

private:
    struct Place {
        int Day = 0;
        std::size_t Index = 0;
    };

    // The next quote released must be the first of the earliest day from
    // `day` on with a quote at or after the start of `from`'s minute.
    void ExpectFirstFrom(int day, std::int64_t from)
    {
        from -= ((from % 60) + 60) % 60;
        m_expectFirst = true;
        m_expected = {};
        for (int d : m_days.Days) {
            if (d < day)
                continue;
            const std::vector<DC_Quote>& played = m_played.at(d);
            for (std::size_t i = 0; i < played.size(); ++i)
                if (played[i].UpdateTime >= from) {
                    m_expected = {d, i};
                    return;
                }
        }
    }

    void Check(const DC_Quote& q)
    {
        ++m_released;
        Place place;
        if (m_expectFirst) {
            ASSERT_NE(m_expected.Day, 0) << "a quote after the last day's end";
            // A forward seek since may have passed over the expected day.
            ASSERT_GE(q.TradingDay, m_forward ? m_expected.Day : 0) << "a day before the one sought";
            place = !m_forward || q.TradingDay == m_expected.Day ? m_expected : Place{q.TradingDay, 0};
        } else if (m_last.Index + 1 < m_played.at(m_last.Day).size() && !m_forward) {
            place = {m_last.Day, m_last.Index + 1};
        } else {
            // Past a day's end (or after a forward seek): the first quote of
            // a later day, or the next of this one.
            const int day = q.TradingDay;
            ASSERT_TRUE(m_played.count(day)) << "a quote of a day without a file: " << day;
            if (day == m_last.Day && m_last.Index + 1 < m_played.at(day).size()) {
                place = {day, m_last.Index + 1};
            } else {
                ASSERT_GT(day, m_last.Day) << "a day played again without a seek back";
                place = {day, 0};
            }
        }
        const std::vector<DC_Quote>& played = m_played.at(place.Day);
        ASSERT_LT(place.Index, played.size());
        ASSERT_TRUE(SameQuote(q, played[place.Index]))
            << "quote " << m_released << " is not quote #" << place.Index << " of " << place.Day
            << " (got day " << q.TradingDay << " time " << q.UpdateTime << " volume " << q.Volume << ", expected time "
            << played[place.Index].UpdateTime << " volume " << played[place.Index].Volume << ")";
        m_last = place;
        m_expectFirst = false;
        m_forward = false;
    }

    // Nothing came and nothing is awaited: outside the sessions the clock
    // moves on to the next morning, as the replay's gap jump does.
    void JumpNight()
    {
        std::time_t t = static_cast<std::time_t>(m_clock);
        std::tm tm = *std::localtime(&t);
        if (tm.tm_hour >= 15 || tm.tm_hour < 9) {
            if (tm.tm_hour >= 15)
                ++tm.tm_mday;
            tm.tm_hour = 9;
            tm.tm_min = 30;
            tm.tm_sec = 0;
            tm.tm_isdst = -1;
            m_clock = std::mktime(&tm);
            m_ms = 0;
        } else if (tm.tm_hour == 11 && tm.tm_min >= 30) {
            tm.tm_hour = 13;
            tm.tm_min = 0;
            tm.tm_sec = 0;
            tm.tm_isdst = -1;
            m_clock = std::mktime(&tm);
            m_ms = 0;
        }
    }

    const RecordedDays& m_days;
    CReplayBuffer::Release m_release;
    std::map<int, std::vector<DC_Quote>> m_played;
    CReplayBuffer m_buffer;
    std::int64_t m_now;
    std::int64_t m_clock = 0;
    int m_ms = 0;
    // The clock of the last pass's release (a gap jump may have moved it since).
    std::int64_t m_takenClock = 0;
    int m_takenMs = 0;
    Place m_last;
    Place m_expected;
    bool m_expectFirst = false;
    bool m_forward = false;
    std::size_t m_released = 0;
    int m_passes = 0;
};

TEST(ReplayDaysTest, EveryQuoteIsTheNextOfAFreshLoadOfItsDayThroughSeeksAndSpeeds)
{
    DC_Exchange exchange;
    DC_Breed breed = DayOnly();
    breed.Exchange = &exchange;
    DC_Contract contract;
    contract.Breed = &breed;
    std::strncpy(contract.Month, "2612", sizeof(contract.Month) - 1);
    const std::int64_t now = At(2026, 12, 14, 10, 0);
    const int factors[] = {1, 15, 60, 300, 900};

    for (unsigned seed = 1; seed <= 3; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 rng(seed);
        const RecordedDays days = RecordTwoWeeks(rng, 2000);
        ReplayPlayer player(days, contract, now);
        const std::int64_t first = At(2026, 11, 30, 9, 30);
        const std::int64_t last = At(2026, 12, 11, 15, 0);
        player.Start(first + static_cast<std::int64_t>(rng() % 20000));
        int factor = factors[rng() % 5];
        bool loaderLate = false;
        for (int pass = 0; pass < 5000 && player.Clock() < last; ++pass) {
            // The loader runs on its own thread: now and then it comes late.
            bool ready = false;
            if (!loaderLate || rng() % 4 == 0) {
                player.Load();
                ready = player.HasWhatItWants();
            }
            loaderLate = rng() % 10 == 0;
            player.Pass(factor);
            if (ready) {
                // Every day asked for was there: all that is due was released.
                player.CheckNothingDueLeft();
                ASSERT_LE(player.Buffer().HeldDays(), 2u) << "more than the day played and the next are held";
            }
            if (::testing::Test::HasFatalFailure())
                return;
            if (!loaderLate)
                player.Load();
            const unsigned roll = rng() % 200;
            if (roll < 3) {
                // Back: within the day, to an earlier day or to the first.
                const std::int64_t back = roll == 0 ? static_cast<std::int64_t>(rng() % 3600)
                                                    : static_cast<std::int64_t>(rng() % (5 * 86400));
                player.Seek(std::max(first, player.Clock() - back));
            } else if (roll < 5) {
                player.Seek(player.Clock() + static_cast<std::int64_t>(rng() % (2 * 86400)));
            } else if (roll < 9) {
                factor = factors[rng() % 5];
            }
        }
        EXPECT_GT(player.Released(), 3000u) << "too little was played to tell";
    }
}

// A day played past gives its pages back as soon as the next day is held,
// as the system counts them; the day being played stays.
TEST(ReplayDaysTest, ADayPlayedPastGivesItsPagesBack)
{
    DC_Exchange exchange;
    DC_Breed breed = DayOnly();
    breed.Exchange = &exchange;
    DC_Contract contract;
    contract.Breed = &breed;
    std::mt19937 rng(7);
    const std::vector<DC_Quote> monday = RecordDay(20261207, 2026, 12, 7, 30000, rng);
    const std::vector<DC_Quote> tuesday = RecordDay(20261208, 2026, 12, 8, 30000, rng);
    const std::int64_t now = At(2026, 12, 14, 10, 0);

    const std::size_t before = MappedPagesInUse();
    CReplayBuffer buffer(nullptr, contract);
    buffer.Append(monday, At(2026, 12, 7, 9, 30));
    const std::size_t mondayPages = MappedPagesInUse() - before;
    ASSERT_GE(mondayPages, kMappedFromBytes) << "the day is not on pages of its own";
    EXPECT_LT(mondayPages, monday.size() * sizeof(DC_Quote) / 2) << "the day is held unpacked";
    buffer.Append(tuesday, At(2026, 12, 7, 9, 30));
    const std::size_t bothPages = MappedPagesInUse() - before;

    // Monday to its end and Tuesday's morning.
    CReplayBuffer::Release out;
    buffer.TakeDue(At(2026, 12, 8, 10, 0), 0, 900, now, &out);
    ASSERT_GT(out.Due.size(), monday.size() - 3);
    EXPECT_EQ(out.Due.back().TradingDay, 20261208);
    out = CReplayBuffer::Release();
    EXPECT_EQ(buffer.HeldDays(), 1u);
    const std::size_t piece = CPackedQuotes::kPieceQuotes * sizeof(DC_Quote) + 4096;
    EXPECT_LE(MappedPagesInUse() - before, bothPages - mondayPages + piece) << "Monday's pages are still held";

    // Back into Monday: it is gone, so it is loaded again from its file.
    buffer.Rewind(At(2026, 12, 7, 11, 0));
    EXPECT_EQ(buffer.Size(), 0u);
    buffer.Stop();
    EXPECT_EQ(MappedPagesInUse(), before);
}

}  // namespace
