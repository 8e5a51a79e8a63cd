// The bar times a K-line chart has not loaded: the bars to come after its
// last bar and the bars before its first, counted by the chart's period in
// its contract's trading sessions (weekdays; exchange holidays are not known
// here). A drawing point off the loaded bars carries such a time, so that the
// drawing file keeps it and the point finds its bar once the bar is there.
#pragma once

#include <cstdint>

class CTimeAxis;

class CBarsToCome {
public:
    // Counts bars of the axis's period kind and count in its contract's sessions.
    explicit CBarsToCome(const CTimeAxis& axis);

    // The start of the bar after the bar that starts at t.
    std::int64_t Next(std::int64_t t) const;

private:
    std::int64_t NextMinuteBar(std::int64_t t, int minutes) const;
    std::int64_t NextSecondBar(std::int64_t t, int seconds) const;
    bool IsTradingMinute(std::int64_t t) const;

    const CTimeAxis& m_axis;
    int m_kind = 5;
    int m_count = 1;
    // The local midnight and weekday of the day last looked at.
    mutable std::int64_t m_dayStart = -1;
    mutable int m_weekday = 0;
};

// The time (low 32 bits) of bar slot `index` right of the last loaded bar,
// counted from the first bar of the last bar's time (ticks of one second
// share it); 0 when the axis has no bars or the index is not past the last
// one.
int TimeOfSlotToCome(const CTimeAxis& axis, int index);
// The slot of a time off the loaded bars: right of the last bar for a later
// time (the bar that will carry it), left of the first bar (a negative index)
// for an earlier one. A time on the loaded bars gives the first bar at or
// after it.
int SlotOfTime(const CTimeAxis& axis, int time);
// The slot of a time after `anchor` on a tick chart: the first tick of the
// second of the last tick at or before the anchor, and as many slots right
// of it as the slots to come between the anchor and the time (the count a
// point right of the last tick was given its time by; ticks that come later
// in the anchor's second are among those slots).
int SlotAfterTick(const CTimeAxis& axis, int anchor, int time);
