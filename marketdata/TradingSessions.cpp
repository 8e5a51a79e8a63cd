/*
 * Works out, for a breed's list of HHMMSS session segments, whether a local time feeds the bars,
 * which yyyymmdd trading day a time belongs to, and where trading days, sessions, N-day groups and
 * weeks begin. IsInSession is the per-quote path: it drops malformed segments and, before July
 * 2013, a leading night segment, then matches the time against each segment in order. With snap it
 * widens each window and moves a near-edge time onto a session minute. The other functions rebuild
 * the valid list with ValidSessions and use the calendar helpers of localtime64; a night segment
 * ('P' in Flag1) is only ever looked for at the front of the list.
 */
#include "marketdata/TradingSessions.h"

#include "common/TradingCalendar.h"
#include "marketdata/LocalTime.h"

namespace lt = localtime64;

namespace {

constexpr int kSunday = 0;
constexpr int kMonday = 1;
constexpr int kFriday = 5;
constexpr int kSaturday = 6;

bool IsNight(const DC_TimeSegment& s)
{
    return s.Flag1 == 'P';
}

// Night sessions started on a breed-by-breed basis; on dates before a breed's
// start its night segment is not traded.
void DropNightBefore(std::vector<DC_TimeSegment>& sessions, const DC_Breed& breed, std::int64_t when)
{
    // Only the front segment is checked, so a night segment counts here only when it is listed
    // first.
    if (!sessions.empty() && IsNight(sessions.front()) && HasNoNightSession(breed.Code, when))
        sessions.erase(sessions.begin());
}

std::int64_t ToNextMinute(std::int64_t t, int second)
{
    // Moves to the start of the next minute, e.g. 08:59:45 with second 45 becomes 09:00:00.
    return t - second + 60;
}

std::int64_t ToEndOfPreviousMinute(std::int64_t t, int second)
{
    // Moves to the last second of the previous minute, e.g. 11:30:20 with second 20 becomes
    // 11:29:59.
    return t - second - 1;
}

// A session ending at midnight or passing it: start > end as HHMMSS.
bool MatchWrapping(const DC_TimeSegment& seg, int start, int end, int h, int second, std::int64_t* t, bool& inside)
{
    // A segment whose To is 0 is matched as its evening part plus a short closing window after
    // midnight: 00:00:20 has h 20, below 30, and is pulled back to 00:00:00.
    if (seg.To == 0) {
        // A session ending at midnight: its evening part up to 23:59:59, and
        // the first 30 seconds after midnight as its closing minute.
        if (h < 30) {
            *t -= second;
        } else if (h >= start) {
            if (h < seg.From)
                *t = ToNextMinute(*t, second);
        } else {
            return false;
        }
        inside = true;
        return true;
    }
    // Across midnight the window is two ranges, from start to 23:59:59 and from 00:00:00 to before
    // end.
    if (!(h >= start || h < end))
        return false;
    if (h >= seg.To && h < end) {
        *t = ToEndOfPreviousMinute(*t, second);
    } else if (seg.From == 0) {
        if (h > 235920)
            *t = ToNextMinute(*t, second);
    } else if (h >= start && h < seg.From) {
        *t = ToNextMinute(*t, second);
    }
    inside = true;
    return true;
}

bool MatchNormal(const DC_TimeSegment& seg, int start, int end, int h, int second, std::int64_t* t)
{
    // Times between the widened start and From go forward to the open minute, and times from To up
    // to the widened end go back into the last session minute.
    if (!(h >= start && h < end))
        return false;
    if (h < seg.From)
        *t = ToNextMinute(*t, second);
    else if (h >= seg.To)
        *t = ToEndOfPreviousMinute(*t, second);
    return true;
}

int FallbackTradingDay(std::int64_t t)
{
    int wd = lt::Weekday(t);
    // Without usable sessions a weekend date is read as the following Monday, e.g. a Saturday
    // gives the date two days on.
    if (wd == kSaturday)
        return lt::Yyyymmdd(lt::AddDays(t, 2));
    if (wd == kSunday)
        return lt::Yyyymmdd(lt::AddDays(t, 1));
    return lt::Yyyymmdd(t);
}

}  // namespace

std::vector<DC_TimeSegment> ValidSessions(const DC_Breed& breed)
{
    std::vector<DC_TimeSegment> out;
    out.reserve(breed.Sessions.size());
    for (const DC_TimeSegment& s : breed.Sessions) {
        if (lt::IsValidHhmmss(s.From) && lt::IsValidHhmmss(s.To))
            out.push_back(s);
    }
    return out;
}

bool IsInSession(const DC_Breed& breed, std::int64_t* t, bool snap)
{
    lt::Fields f = lt::Split(*t);
    int h = f.hour * 10000 + f.minute * 100 + f.second;
    // Saturday up to 08:59:59 still counts, so a night session running past midnight on Friday can
    // finish.
    if (f.weekday == kSunday || (f.weekday == kSaturday && h > 85959))
        return false;
    // A breed without any segments is treated as trading at every weekday time.
    if (breed.Sessions.empty())
        return true;

    // Every quote passes here: the valid segments go into a small local list.
    constexpr std::size_t kMaxSegments = 16;
    DC_TimeSegment local[kMaxSegments];
    std::vector<DC_TimeSegment> many;
    const DC_TimeSegment* sessions = local;
    std::size_t count = 0;
    // A copy into the fixed array avoids a heap allocation for each quote; only a breed with more
    // than 16 segments pays for the vector.
    if (breed.Sessions.size() <= kMaxSegments) {
        for (const DC_TimeSegment& s : breed.Sessions) {
            if (lt::IsValidHhmmss(s.From) && lt::IsValidHhmmss(s.To))
                local[count++] = s;
        }
    } else {
        many = ValidSessions(breed);
        sessions = many.data();
        count = many.size();
    }
    // No breed traded at night before July 2013: only a night segment goes.
    if ((f.year < 2013 || (f.year == 2013 && f.month < 7)) && count > 0 && IsNight(sessions[0])) {
        // The list is read through a pointer, so the night segment is skipped without copying the
        // rest.
        ++sessions;
        --count;
    }
    if (count == 0)
        return false;

    const int secondOfDay = f.hour * 3600 + f.minute * 60 + f.second;
    const int from = sessions[0].From;
    // firstOpen is the first segment's open on the date of *t, built from the seconds of that day.
    const std::int64_t firstOpen = *t - secondOfDay + (from / 10000 * 3600 + from / 100 % 100 * 60 + from % 100);
    const std::int64_t early = firstOpen - *t;
    // A time 1 to 99 seconds before the first open is never in session without snap; with snap it
    // is moved onto the open itself.
    if (early >= 1 && early <= 99) {
        if (!snap)
            return false;
        *t = firstOpen;
        return true;
    }

    for (std::size_t i = 0; i < count; ++i) {
        const DC_TimeSegment& seg = sessions[i];
        // Snap widens each window by 30 seconds before From and adds 59 to To, e.g. 113000 becomes
        // 113059, so late seconds of the closing minute still match.
        int start = snap ? HhmmssMinus30s(seg.From) : seg.From;
        int end = snap ? seg.To + 59 : seg.To;
        // Segments are taken in order, so a time before this start that fell after the previous
        // segment's close lies in the gap between them.
        if (i > 0 && start > sessions[i - 1].To && h < start)
            return false;  // in the break before this segment
        bool inside = false;
        // A start above the end as HHMMSS means the window crosses midnight.
        if (start > end) {
            if (MatchWrapping(seg, start, end, h, f.second, t, inside))
                return inside;
        } else if (MatchNormal(seg, start, end, h, f.second, t)) {
            return true;
        }
    }
    return false;
}

int TradingDayOf(const DC_Breed& breed, std::int64_t t)
{
    std::vector<DC_TimeSegment> sessions = ValidSessions(breed);
    // Sunday times are never given a session day of their own.
    if (sessions.empty() || lt::Weekday(t) == kSunday)
        return FallbackTradingDay(t);

    const int first = sessions.front().From;
    const int last = sessions.back().To;
    int h = lt::Hhmmss(t);
    std::int64_t shifted = t;
    // When the first session opens at midnight, times from 23:51:01 on are read an hour later, on
    // the next date, with h cleared so the next shift is not applied as well.
    if (first == 0 && h >= 235101) {
        shifted = t + 3600;
        h = 0;
    }
    if (last == 0 && h < 900)
        shifted -= 3600;
    const int hs = lt::Hhmmss(shifted);
    const int wd = lt::Weekday(shifted);

    if (first < last) {
        if (hs >= first && hs <= last && wd != kSaturday)
            return lt::Yyyymmdd(shifted);
        return FallbackTradingDay(t);
    }
    if (first > last) {
        if (IsNight(sessions.front())) {
            // Example with first 210000: Friday 22:00 gives hs 220000, above 207000, so the day is
            // the date three days on, Monday.
            if (hs > first - 3000) {
                if (wd == kSaturday)
                    return FallbackTradingDay(t);
                return lt::Yyyymmdd(lt::AddDays(shifted, wd == kFriday ? 3 : 1));
            }
            return lt::Yyyymmdd(wd == kSaturday ? lt::AddDays(shifted, 2) : shifted);
        }
        // A day-starting list whose last segment has 'N' in Flag2 gives times up to first - 3000
        // to the previous date.
        if (sessions.back().Flag2 == 'N')
            return lt::Yyyymmdd(hs <= first - 3000 ? lt::AddDays(shifted, -1) : shifted);
    }
    return FallbackTradingDay(t);
}

int NextTradingDayAfter(int day)
{
    std::int64_t date = lt::AddDays(lt::DateAt(day, 0), 1);
    // Only weekends are stepped over, e.g. Friday gives the following Monday.
    while (lt::Weekday(date) == kSaturday || lt::Weekday(date) == kSunday)
        date = lt::AddDays(date, 1);
    return lt::Yyyymmdd(date);
}

std::int64_t TradingDayStart(const DC_Breed& breed, int day)
{
    std::vector<DC_TimeSegment> sessions = ValidSessions(breed);
    CTime nine = TradeDateToTime(day);
    DropNightBefore(sessions, breed, nine.GetTime());
    if (sessions.empty())
        return nine.GetTime();
    std::int64_t date = lt::DateAt(day, 0);
    // A night segment opens on the evening before the day, on Friday for a Monday.
    if (IsNight(sessions.front()))
        date = lt::AddDays(date, lt::Weekday(date) == kMonday ? -3 : -1);
    return lt::AtHhmmss(date, sessions.front().From);
}

std::int64_t TradingDayEnd(const DC_Breed& breed, int day)
{
    const std::vector<DC_TimeSegment> sessions = ValidSessions(breed);
    return sessions.empty() ? 0 : lt::DateAt(day, sessions.back().To);
}

bool IsClosedToday(const DC_Breed& breed, int day, std::int64_t now)
{
    const std::int64_t end = TradingDayEnd(breed, day);
    // now has to be past the close and still belong to the same day, so a later day's time does
    // not count as day closed.
    return end > 0 && now >= end && TradingDayOf(breed, now) == day;
}

std::int64_t NextSessionStart(const DC_Breed& breed, std::int64_t t)
{
    std::int64_t probe = t;
    if (IsInSession(breed, &probe, false))
        return 0;

    int wd = lt::Weekday(t);
    // A weekend time first moves forward hour by hour until Monday after 07:59:59; 1000 steps
    // bound the loop.
    if (wd == kSunday || (wd == kSaturday && lt::Hhmmss(t) > 85959)) {
        for (int step = 0; step < 1000; ++step) {
            if (lt::Weekday(t) == kMonday && lt::Hhmmss(t) > 75959)
                break;
            t += 3600;
        }
    }
    std::vector<DC_TimeSegment> sessions = ValidSessions(breed);
    DropNightBefore(sessions, breed, t);
    if (sessions.empty())
        return 0;

    // A week of minutes is more than any gap between two sessions.
    constexpr int kMaxMinutes = 7 * 24 * 60;
    // The scan starts at the minute of t and returns the first minute equal to a segment's From.
    std::int64_t m = t / 60 * 60;
    for (int step = 0; step <= kMaxMinutes; ++step, m += 60) {
        int h = lt::Hhmmss(m);
        for (const DC_TimeSegment& s : sessions) {
            if (s.From == h)
                return m;
        }
    }
    return 0;
}

std::int64_t NDayGroupStart(int day, int n)
{
    const std::int64_t monday = lt::Make(1970, 1, 12);
    std::int64_t date = lt::DateAt(day, 0);
    if (n <= 1)
        return date;
    // Bounded: a group start is met within n weekdays.
    for (int step = 0; step < 2 * n + 7; ++step, date = lt::AddDays(date, -1)) {
        int wd = lt::Weekday(date);
        if (wd == kSaturday || wd == kSunday)
            continue;
        // f counts days from Monday 1970-01-12 and w removes two days for each full week, so w
        // numbers weekdays; with n = 2, Tuesday 1970-01-13 gives w 1 and starts a group, and
        // Monday 1970-01-19 gives f 7, w 5, and starts one too.
        std::int64_t f = (date - monday) / 86400;
        std::int64_t w = f - 2 * (f / 7);
        if (w % n == 1)
            return date;
    }
    return lt::DateAt(day, 0);
}

std::int64_t WeekStart(int day)
{
    std::int64_t date = lt::DateAt(day, 0);
    int wd = lt::Weekday(date);
    // Sunday goes back six days and Saturday five, e.g. Wednesday (wd 3) goes back two.
    return lt::AddDays(date, wd == kSunday ? -6 : -(wd - 1));
}
