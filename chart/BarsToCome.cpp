#include "chart/BarsToCome.h"

#include "chart/TimeAxis.h"
#include "include/DC_Period.h"

#include <algorithm>
#include <ctime>

namespace {

// No walk counts further than this many bars: a time further off lies
// beyond any chart's bars, and its slot is as far off as the walk went.
constexpr int kMostBarsWalked = 2000000;

// How many bars to come it takes from the bar at `from` to one at `to` or after it.
int BarsUntil(const CBarsToCome& bars, std::int64_t from, int to)
{
    int k = 0;
    for (std::int64_t t = from; static_cast<int>(t) < to && k < kMostBarsWalked; ++k)
        t = bars.Next(t);
    return k;
}

// The local date and time of day of t, read once per calendar day.
class DayClock {
public:
    void At(std::int64_t t)
    {
        if (m_start >= 0 && t >= m_start && t < m_start + 86400)
            return;
        std::time_t tt = static_cast<std::time_t>(t);
        std::tm parts{};
        localtime_r(&tt, &parts);
        m_start = t - (parts.tm_hour * 3600 + parts.tm_min * 60 + parts.tm_sec);
        m_weekday = parts.tm_wday;
    }
    int Hhmmss(std::int64_t t) const
    {
        const int s = static_cast<int>(t - m_start);
        return s / 3600 * 10000 + s / 60 % 60 * 100 + s % 60;
    }
    int Weekday() const { return m_weekday; }
    std::int64_t Start() const { return m_start; }

private:
    std::int64_t m_start = -1;
    int m_weekday = 0;
};

bool IsDayPart(int hhmmss)
{
    return hhmmss >= 60000 && hhmmss < 180000;
}

// The same time of day, days later by the calendar (months and years too).
std::int64_t AddCalendar(std::int64_t t, int days, int months, int years)
{
    std::time_t tt = static_cast<std::time_t>(t);
    std::tm parts{};
    localtime_r(&tt, &parts);
    parts.tm_mday += days;
    parts.tm_mon += months;
    parts.tm_year += years;
    parts.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&parts));
}

int WeekdayOf(std::int64_t t)
{
    std::time_t tt = static_cast<std::time_t>(t);
    std::tm parts{};
    localtime_r(&tt, &parts);
    return parts.tm_wday;
}

// The next weekday's bar, at the same time of day.
std::int64_t NextWeekday(std::int64_t t)
{
    do
        t = AddCalendar(t, 1, 0, 0);
    while (WeekdayOf(t) == 0 || WeekdayOf(t) == 6);
    return t;
}

}  // namespace

CBarsToCome::CBarsToCome(const CTimeAxis& axis) : m_axis(axis), m_kind(axis.PeriodKind), m_count(std::max(1, axis.PeriodCount)) {}

bool CBarsToCome::IsTradingMinute(std::int64_t t) const
{
    if (m_dayStart < 0 || t < m_dayStart || t >= m_dayStart + 86400) {
        DayClock clock;
        clock.At(t);
        m_dayStart = clock.Start();
        m_weekday = clock.Weekday();
    }
    const int s = static_cast<int>(t - m_dayStart);
    const int h = s / 3600 * 10000 + s / 60 % 60 * 100 + s % 60;
    const int weekday = m_weekday;
    // An evening session trades Monday to Friday, its part after midnight
    // Tuesday to Saturday, the day sessions Monday to Friday.
    const bool open = h < 60000 ? weekday >= 2 && weekday <= 6 : weekday >= 1 && weekday <= 5;
    if (!open)
        return false;
    const DC_Breed* breed = m_axis.Contract.Breed;
    if (!breed || breed->Sessions.empty())
        return true;
    for (const DC_TimeSegment& s : breed->Sessions) {
        const int to = s.To == 0 ? 240000 : s.To;
        if (s.From < to ? h >= s.From && h < to : h >= s.From || h < to)
            return true;
    }
    return false;
}

std::int64_t CBarsToCome::NextMinuteBar(std::int64_t t, int minutes) const
{
    const std::int64_t span = 60LL * minutes;
    if (minutes <= 15) {
        // Bars of up to 15 minutes start on the clock's multiples of their length.
        for (std::int64_t m = t / span * span + span, guard = 0; guard < 40 * 1440; m += 60, ++guard)
            if (IsTradingMinute(m))
                return m / span * span;
        return t + span;
    }
    // Longer bars count their minutes from the trading day's first minute,
    // across session breaks.
    DayClock clock;
    clock.At(t);
    int previous = clock.Hhmmss(t);
    std::int64_t previousDay = clock.Start();
    int counted = 0;
    for (std::int64_t m = t + 60, guard = 0; guard < 40 * 1440; m += 60, ++guard) {
        if (!IsTradingMinute(m))
            continue;
        clock.At(m);
        const int h = clock.Hhmmss(m);
        if (IsDayPart(previous) && (!IsDayPart(h) || clock.Start() != previousDay))
            return m;
        if (++counted == minutes)
            return m;
        previous = h;
        previousDay = clock.Start();
    }
    return t + span;
}

std::int64_t CBarsToCome::NextSecondBar(std::int64_t t, int seconds) const
{
    std::int64_t s = t + seconds;
    for (int guard = 0; guard < 40 * 1440 && !IsTradingMinute(s / 60 * 60); ++guard)
        s = (s / 60 * 60 + 60 + seconds - 1) / seconds * seconds;
    return s;
}

std::int64_t CBarsToCome::Next(std::int64_t t) const
{
    switch (m_kind) {
    case PERIOD_TICK: return NextSecondBar(t, 1);
    case PERIOD_SECOND: return NextSecondBar(t, m_count);
    case PERIOD_MINUTE: return NextMinuteBar(t, m_count);
    case PERIOD_HOUR: return NextMinuteBar(t, 60 * m_count);
    case PERIOD_DAY: {
        for (int i = 0; i < m_count; ++i)
            t = NextWeekday(t);
        return t;
    }
    case PERIOD_WEEK: return AddCalendar(t, 7 * m_count, 0, 0);
    case PERIOD_MONTH: return AddCalendar(t, 0, m_count, 0);
    case PERIOD_YEAR: return AddCalendar(t, 0, 0, m_count);
    default: return t + 60;
    }
}

namespace {

// The first bar with the time of bar `index`: ticks of one second share it.
// The slots to come are counted from it, so that a tick coming later in the
// same second is the first of them, not the bar they are counted from.
int FirstOfItsTime(const CTimeAxis& axis, int index)
{
    const auto time = axis.Bar(index).Time;
    while (index > 0 && axis.Bar(index - 1).Time == time)
        --index;
    return index;
}

}  // namespace

int TimeOfSlotToCome(const CTimeAxis& axis, int index)
{
    const int last = axis.BarCount() - 1;
    if (last < 0 || index <= last)
        return 0;
    CBarsToCome bars(axis);
    const int base = FirstOfItsTime(axis, last);
    std::int64_t t = axis.Bar(last).Time;
    for (int k = base; k < index && k - base < kMostBarsWalked; ++k)
        t = bars.Next(t);
    return static_cast<int>(t);
}

int SlotOfTime(const CTimeAxis& axis, int time)
{
    const int count = axis.BarCount();
    if (count == 0)
        return 0;
    CBarsToCome bars(axis);
    const int last = count - 1;
    if (time > static_cast<int>(axis.Bar(last).Time))
        return FirstOfItsTime(axis, last) + BarsUntil(bars, axis.Bar(last).Time, time);
    const int first = static_cast<int>(axis.Bar(0).Time);
    if (time < first)
        return -BarsUntil(bars, time, first);
    int lo = 0, hi = last;
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (static_cast<int>(axis.Bar(mid).Time) >= time)
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

int SlotAfterTick(const CTimeAxis& axis, int anchor, int time)
{
    const int count = axis.BarCount();
    int tick = count - 1;
    while (tick >= 0 && static_cast<int>(axis.Bar(tick).Time) > anchor)
        --tick;
    if (tick < 0)
        return SlotOfTime(axis, time);
    return FirstOfItsTime(axis, tick) + BarsUntil(CBarsToCome(axis), axis.Bar(tick).Time, time);
}
