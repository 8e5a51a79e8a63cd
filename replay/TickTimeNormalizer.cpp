/*
 * Keeps a recorded tick only when it lies in one of its breed's sessions. A tick from the half
 * minute before an open is pulled forward to the open's minute, and a tick from the minute after a
 * close is pulled back to its last second. Sessions are walked in order, and the first one that
 * takes the tick decides.
 */
#include "replay/TickTimeNormalizer.h"

#include <vector>

#include "common/TradingCalendar.h"
#include "include/DC_Records.h"
#include "platform/base/CTime.h"

namespace {

constexpr int kSunday = 1;
constexpr int kSaturday = 7;
constexpr int kLastMinute = 235920;  // a midnight start takes ticks from here
const std::int64_t kJuly2013 = CTime(2013, 7, 1, 0, 0, 0).GetTime();

std::int64_t AtHhmmss(const CTime& day, int hhmmss)
{
    return CTime(day.GetYear(), day.GetMonth(), day.GetDay(), hhmmss / 10000, hhmmss / 100 % 100, hhmmss % 100)
        .GetTime();
}

std::int64_t StartOfNextMinute(std::int64_t t, int seconds)
{
    return t - seconds + 60;
}

std::int64_t LastSecondBeforeMinute(std::int64_t t, int seconds)
{
    return t - seconds - 1;
}

}  // namespace

bool NormalizeTickTime(const DC_Breed& breed, std::int64_t* t)
{
    const CTime time(*t);
    if (!time.IsValid())
        return false;
    const int weekday = time.GetDayOfWeek();
    // Clock time packed as hhmmss to compare with session bounds; for example, 9:05:07 gives
    // 90507.
    const int o = time.GetHour() * 10000 + time.GetMinute() * 100 + time.GetSecond();
    // Nothing is kept on a Sunday, or on a Saturday from 09:00 on.
    if (weekday == kSunday || (weekday == kSaturday && o >= 90000))
        return false;

    std::vector<DC_TimeSegment> sessions = breed.Sessions;
    // Ticks from before July 2013 are matched without the breed's first session.
    if (*t < kJuly2013 && !sessions.empty())
        sessions.erase(sessions.begin());
    if (sessions.empty())
        return false;

    const std::int64_t firstStart = AtHhmmss(time, sessions.front().From);
    // Up to 100 seconds before the first open, the tick moves to the open itself: with a first
    // From of 210000, a tick at 20:59:10 becomes 21:00:00.
    if (*t < firstStart && firstStart - *t < 100) {
        *t = firstStart;
        return true;
    }

    const int seconds = time.GetSecond();
    for (std::size_t i = 0; i < sessions.size(); ++i) {
        const int s = sessions[i].From;
        const int e = sessions[i].To;
        const int s30 = HhmmssMinus30s(s);
        if (i > 0 && sessions[i - 1].To < s30 && o < s30)
            return false;  // between two sessions
        // The end lies before the start in hhmmss, as in From 210000 To 23000 (21:00 to 02:30).
        const bool crossesMidnight = e + 59 < s30;
        if (crossesMidnight && e == 0) {
            // A session that ends at midnight: the last ticks of the day.
            if (o < 30) {
                *t -= seconds;
                return true;
            }
            if (o >= s30) {
                if (o < s)
                    *t = StartOfNextMinute(*t, seconds);
                return true;
            }
            continue;
        }
        if (crossesMidnight) {
            const bool late = o >= s30 || (s == 0 && o >= kLastMinute);
            if (!late && o > e + 59)
                continue;
            // A tick within the minute after the close is pulled back, so 02:30:15 becomes
            // 02:29:59.
            if (o >= e && o <= e + 59)
                *t = LastSecondBeforeMinute(*t, seconds);
            else if (late && o < s)
                *t = StartOfNextMinute(*t, seconds);
            // Ticks after midnight and before the end keep their own time.
            return true;
        }
        // An ordinary session takes ticks from 30 seconds before its start into the minute after
        // its end, so 8:59:45 becomes 9:00:00.
        if (o >= s30 && o < e + 59) {
            if (o < s)
                *t = StartOfNextMinute(*t, seconds);
            else if (o >= e)
                *t = LastSecondBeforeMinute(*t, seconds);
            return true;
        }
    }
    return false;
}
