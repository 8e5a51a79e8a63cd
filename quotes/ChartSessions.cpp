/*
 * Turns a breed's session table into local-time intervals for one trading day, and keeps a
 * one-slot-a-minute grid over the latest trading days, filled from one-minute bars. Update
 * discards the grid when the newest bar belongs to a different trading day than the last slot,
 * builds the grid when it is empty, and then refills every slot from the first bar. ChangedFrom
 * keeps the earliest filled slot that differs from the previous fill. A slot without data holds
 * the NO_VALUE close. The request-size helpers only map a kind and a count to a bar count.
 */
#include "quotes/ChartSessions.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <set>

#include "common/TradingCalendar.h"

namespace {

// HasClose compares exactly against this value, so an empty slot must hold it unchanged.
constexpr float NO_VALUE = 1.17549435e-38f;

bool IsNightSession(const DC_TimeSegment& segment)
{
    return segment.Flag1 == 'P';
}

std::tm LocalParts(std::int64_t t)
{
    std::time_t tt = static_cast<std::time_t>(t);
    std::tm parts{};
    localtime_r(&tt, &parts);
    return parts;
}

std::int64_t MakeLocal(int year, int month, int day, int hour, int minute, int second)
{
    std::tm parts{};
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second;
    // mktime works out daylight saving and normalises out-of-range fields, which lets callers pass
    // a day of zero or one past the month's end.
    parts.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&parts));
}

// The sessions that apply to the day, and the date their times are placed on.
std::vector<DC_TimeSegment> DaySessions(const DC_Breed& breed, int tradingDay, std::int64_t& baseDate)
{
    const int year = tradingDay / 10000, month = tradingDay / 100 % 100, day = tradingDay % 100;
    baseDate = MakeLocal(year, month, day, 8, 0, 0);
    std::vector<DC_TimeSegment> sessions = breed.Sessions;
    if (!sessions.empty() && IsNightSession(sessions.front()) && HasNoNightSession(breed.Code, baseDate))
        sessions.erase(sessions.begin());
    // A leading night session lies on the previous evening, so the base moves back one day, or
    // three days from a Monday onto the Friday.
    if (!sessions.empty() && IsNightSession(sessions.front())) {
        const bool monday = LocalParts(baseDate).tm_wday == 1;
        const std::tm parts = LocalParts(baseDate);
        baseDate = MakeLocal(parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday - (monday ? 3 : 1), 8, 0, 0);
    }
    return sessions;
}

std::int64_t OnDate(std::int64_t baseDate, int hhmmss, int dayOffset)
{
    const std::tm parts = LocalParts(baseDate);
    return MakeLocal(parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday + dayOffset, hhmmss / 10000,
                     hhmmss / 100 % 100, hhmmss % 100);
}

bool HasClose(const DC_KData& slot)
{
    return slot.Close != NO_VALUE;
}

}  // namespace

std::vector<SessionInterval> SessionIntervals(const DC_Breed& breed, int tradingDay)
{
    std::int64_t baseDate = 0;
    const std::vector<DC_TimeSegment> sessions = DaySessions(breed, tradingDay, baseDate);
    std::vector<SessionInterval> out;
    std::int64_t last = 0;
    int dayOffset = 0;
    // Each time goes on the first day offset that is not earlier than the previous time, and the
    // offset never drops. For example, a night session from 21:00 to 02:30 puts 21:00 on offset 0
    // and 02:30 on offset 1, and every later session stays on offset 1.
    auto place = [&](int hhmmss) {
        std::int64_t t = OnDate(baseDate, hhmmss, dayOffset);
        while (t < last)
            t = OnDate(baseDate, hhmmss, ++dayOffset);
        last = t;
        return t;
    };
    for (const DC_TimeSegment& segment : sessions) {
        const std::int64_t start = place(segment.From);
        const std::int64_t end = place(segment.To);
        out.emplace_back(start, end);
    }
    return out;
}

std::int64_t ChartTradingDayStart(const DC_Breed& breed, int tradingDay)
{
    std::int64_t baseDate = 0;
    const std::vector<DC_TimeSegment> sessions = DaySessions(breed, tradingDay, baseDate);
    if (sessions.empty())
        return baseDate;
    return OnDate(baseDate, sessions.front().From, 0);
}

void IntradayGrid::Update(const DC_Breed& breed, const DC_KData* bars, int count, int days, std::int64_t now)
{
    (void)now;
    if (count <= 0)
        return;
    // Clear sets ChangedFrom to 0, so the reader takes the rebuilt grid from its first slot.
    if (!Slots.empty() && Slots.back().TradingDay != bars[count - 1].TradingDay)
        Clear();
    if (Slots.empty())
        Build(breed, bars, count, days);
    Fill(bars, count);
}

void IntradayGrid::Build(const DC_Breed& breed, const DC_KData* bars, int count, int days)
{
    std::set<int> tradingDays;
    // At most days + 1 trading days are collected, working back from the newest bar, and the
    // oldest is dropped when there are several. With days 2 and bars on four days, the newest
    // three are met and two remain; days 0 keeps only the newest day.
    for (int i = count - 1; i >= 0 && static_cast<int>(tradingDays.size()) <= days; --i)
        tradingDays.insert(bars[i].TradingDay);
    if (tradingDays.size() > 1)
        tradingDays.erase(tradingDays.begin());
    const std::tm newest = LocalParts(bars[count - 1].Time);
    // On a one-day chart whose newest bar falls between 09:00 and 15:59, sessions ending before
    // 08:00 or at 21:00 or later are skipped.
    const bool dayOnly = days == 0 && newest.tm_hour >= 9 && newest.tm_hour <= 15;
    const bool nightFirst = !breed.Sessions.empty() && IsNightSession(breed.Sessions.front());
    for (int day : tradingDays) {
        for (const SessionInterval& interval : SessionIntervals(breed, day)) {
            const int endHour = LocalParts(interval.second).tm_hour;
            if (dayOnly && (endHour < 8 || endHour > 20))
                continue;
            for (std::int64_t t = interval.first; t < interval.second; t += 60) {
                DC_KData slot{};
                slot.Time = t;
                slot.Close = NO_VALUE;
                slot.TradingDay = day;
                const std::tm parts = LocalParts(t);
                // For a breed whose first session is a night session, a slot on a Saturday after
                // 08:59 is moved two days later.
                if (nightFirst && parts.tm_wday == 6 && (parts.tm_hour * 100 + parts.tm_min) > 859)
                    slot.Time += 2 * 86400;
                Slots.push_back(slot);
            }
        }
    }
}

std::size_t FirstChangedBar(const DC_KData* before, std::size_t beforeCount, const DC_KData* after,
                            std::size_t afterCount)
{
    const std::size_t common = std::min(beforeCount, afterCount);
    for (std::size_t i = 0; i < common; ++i)
        if (std::memcmp(&before[i], &after[i], sizeof(DC_KData)) != 0)
            return i;
    return common;
}

// The series is filled from its first slot every time: a series delivered
// again (after a lost link or a reload) may differ anywhere, and the grid
// shows what a fresh one shows.
void IntradayGrid::Fill(const DC_KData* bars, int count)
{
    if (Slots.empty())
        return;
    const std::vector<DC_KData> before(Slots.begin(), Slots.begin() + FilledSlots);
    for (DC_KData& slot : Slots) {
        DC_KData empty{};
        empty.Time = slot.Time;
        empty.Close = NO_VALUE;
        empty.TradingDay = slot.TradingDay;
        slot = empty;
    }
    FilledSlots = 0;
    FillFromFirstBar(bars, count);
    const std::size_t changed = FirstChangedBar(before.data(), before.size(), Slots.data(),
                                                static_cast<std::size_t>(FilledSlots));
    // The last filled slot may still be forming: it is handed over again anyway.
    if (changed + 1 < before.size())
        ChangedFrom = std::min(ChangedFrom, changed);
}

void IntradayGrid::FillFromFirstBar(const DC_KData* bars, int count)
{
    // Filling starts at the first bar of the grid's oldest trading day. If there is no such bar,
    // FilledSlots stays 0.
    const int firstDay = Slots.front().TradingDay;
    int first = 0;
    while (first < count && bars[first].TradingDay != firstDay)
        ++first;
    if (first >= count)
        return;
    const DC_KData& bar = bars[first];
    // A slot at exactly that bar's time takes the bar. Earlier slots, when earlier bars exist, are
    // set flat at the bar's open with the previous bar's open interest and turnover.
    for (std::size_t s = 0; s < Slots.size() && Slots[s].Time <= bar.Time; ++s) {
        if (Slots[s].Time == bar.Time) {
            Slots[s] = bar;
            FilledSlots = static_cast<int>(s) + 1;
            break;
        }
        if (first > 0) {
            DC_KData& slot = Slots[s];
            slot.Open = slot.High = slot.Low = slot.Close = bar.Open;
            slot.OpenInterest = bars[first - 1].OpenInterest;
            slot.Turnover = bars[first - 1].Turnover;
        }
    }
    int scan = first;
    // The walk restarts at the last filled slot. Each slot first copies the previous slot's close
    // flat, when that slot has one, and then takes the bar with the same time, searching from the
    // last matched bar.
    for (std::size_t s = static_cast<std::size_t>(FilledSlots > 0 ? FilledSlots - 1 : 0); s < Slots.size(); ++s) {
        DC_KData& slot = Slots[s];
        if (s > 0 && HasClose(Slots[s - 1])) {
            const DC_KData& prev = Slots[s - 1];
            slot.Open = slot.High = slot.Low = slot.Close = prev.Close;
            slot.OpenInterest = prev.OpenInterest;
        }
        for (int b = scan; b < count && bars[b].Time <= slot.Time; ++b) {
            if (bars[b].Time == slot.Time) {
                const int day = slot.TradingDay;
                slot = bars[b];
                slot.TradingDay = day ? day : bars[b].TradingDay;
                scan = b;
                FilledSlots = static_cast<int>(s) + 1;
                break;
            }
        }
        // The walk stops once the last bar has been matched. If the last bar never matches, the
        // close is carried to the end of the grid while FilledSlots stays at the last match.
        if (scan == count - 1) {
            FilledSlots = static_cast<int>(s) + 1;
            break;
        }
    }
}

// The two functions differ only for kind 0 and at the kind 3 boundaries: a count of 30 gives 300
// here but 600 from RequestSizeForPeriod.
int RequestSizeForContract(int kind, int count)
{
    switch (kind) {
    case 0: return 8000;
    case 3:
        if (count >= 30) return 300;
        if (count >= 15) return 600;
        if (count >= 3) return 900;
        return 3000;
    case 5: return 5000;
    default: return 3000;
    }
}

int RequestSizeForPeriod(int kind, int count)
{
    switch (kind) {
    case 0: return 3000;
    case 3:
        if (count > 30) return 300;
        if (count > 15) return 600;
        if (count > 3) return 900;
        return 3000;
    case 5: return 5000;
    default: return 3000;
    }
}
