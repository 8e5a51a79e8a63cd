/*
 * Groups one contract's history bars into the bars of one period, then extends the last of them
 * tick by tick. BuildFrom runs once on an empty series and buckets the base bars by HistoryBucket.
 * After that, PassTick and MergeTick take ticks in time order: the rise of the cumulative tick
 * volume becomes bar volume, placed by TickBucket. Kinds 2 and 3 bucket by seconds and minutes;
 * kinds 5 to 8 bucket by trading days, weeks, month groups and years. The ReplayPeriods helpers do
 * the calendar arithmetic in local time.
 */
#include "replay/KLinePeriodSeries.h"

#include <algorithm>
#include <ctime>
#include <map>

#include "common/ContractKey.h"
#include "platform/base/CTime.h"

using namespace ReplayPeriods;

namespace {

// A tick adds to the bars only when the cumulative volume rose by at least this much since the
// tick before.
constexpr int kNoTrade = 1;

int DayOfMonday(int yyyymmdd)
{
    const CTime day(DayStart(yyyymmdd));
    const int fromMonday = (day.GetDayOfWeek() + 5) % 7;  // Monday 0 .. Sunday 6
    // Steps back whole days by the day's distance from Monday, so any day of a week gives that
    // week's Monday date.
    return DateOf(day.GetTime() - static_cast<std::int64_t>(fromMonday) * 86400);
}

int MonthGroupStart(int yyyymmdd, int n)
{
    const int month = yyyymmdd / 100 % 100;
    // Months are grouped in runs of n counted from January: with n = 3, month 8 gives (8 - 1) / 3
    // * 3 + 1 = 7, so 20240815 maps to 20240701; an n of 0 or less keeps the day's own month.
    const int first = n > 0 ? (month - 1) / n * n + 1 : month;
    return yyyymmdd / 10000 * 10000 + first * 100 + 1;
}

}  // namespace

std::int64_t ReplayPeriods::LocalFloor(std::int64_t t, std::int64_t step)
{
    if (step <= 0)
        return t;
    std::tm tm{};
    const std::time_t raw = static_cast<std::time_t>(t);
    localtime_r(&raw, &tm);
    const std::int64_t local = t + tm.tm_gmtoff;
    // Floors in local time and shifts back, with a modulo that stays non-negative for times before
    // the epoch; with step 300 a local 09:07:30 becomes 09:05:00. The offset is the one in force
    // at t itself.
    return local - ((local % step) + step) % step - tm.tm_gmtoff;
}

std::int64_t ReplayPeriods::DayStart(int yyyymmdd)
{
    return CTime(yyyymmdd / 10000, yyyymmdd / 100 % 100, yyyymmdd % 100, 0, 0, 0).GetTime();
}

int ReplayPeriods::DateOf(std::int64_t t)
{
    const CTime time(t);
    return time.IsValid() ? time.GetYear() * 10000 + time.GetMonth() * 100 + time.GetDay() : 0;
}

std::int64_t ReplayPeriods::WeekdayGroupStart(int yyyymmdd, int n)
{
    static const std::int64_t kFirstMonday = DayStart(19700112);
    std::int64_t day = DayStart(yyyymmdd);
    // Walks back at most 7 * (n + 1) days to the nearest weekday whose weekday number is 1 modulo
    // n. With n of 1 every weekday matches, so a Saturday or Sunday gives the Friday before.
    // Without a match (n of 0 or less) the day's own start is returned.
    for (int back = 0; n > 0 && back < 7 * (n + 1); ++back, day -= 86400) {
        // The half day added keeps d a whole day count even when the two midnights are apart by a
        // little more or less than whole days.
        const std::int64_t d = (day - kFirstMonday + 43200) / 86400;  // market time keeps no summer time
        if (d % 7 >= 5)
            continue;  // Saturday or Sunday
        // d - 2 * (d / 7) numbers the weekdays alone: with n = 2, d = 9 and d = 10 (weekday
        // numbers 7 and 8, the Wednesday and Thursday of the second week) share the group that
        // starts on number 7.
        if ((d - 2 * (d / 7)) % n == 1 % n)
            return day;
    }
    return DayStart(yyyymmdd);
}

KLinePeriodSeries::KLinePeriodSeries(const DC_Contract& contract, int kind, int count)
    : Contract(contract), Kind(kind == 0 ? 3 : kind), Count(kind == 0 ? 1 : count)
{
}

std::int64_t KLinePeriodSeries::HistoryBucket(const DC_KData& bar) const
{
    // A bar without a trading day falls back to the calendar date of its time.
    const int day = bar.TradingDay > 0 ? bar.TradingDay : DateOf(bar.Time);
    switch (Kind) {
    case 2:
        return LocalFloor(bar.Time, Count);
    case 3:
        return LocalFloor(bar.Time, static_cast<std::int64_t>(Count) * 60);
    case 5:
        return WeekdayGroupStart(day, Count);
    case 6:
        return DayStart(DayOfMonday(day));
    case 7:
        return DayStart(MonthGroupStart(day, Count));
    case 8:
        return DayStart(day / 10000 * 10000 + 101);
    // Any other kind buckets each bar by its own time, one bar per bucket.
    default:
        return bar.Time;
    }
}

void KLinePeriodSeries::BuildFrom(std::span<const DC_KData> base, int baseKind, int baseCount)
{
    // Building happens once; later calls leave the bars, and any ticks merged into them, as they
    // are.
    if (!Bars.empty())
        return;
    if (Kind == baseKind && Count == baseCount) {
        // The same period is copied as is, keeping only the newest kMaxBaseBars: 6200 base bars
        // keep their last 5000.
        const std::size_t skip = base.size() > kMaxBaseBars ? base.size() - kMaxBaseBars : 0;
        Bars.assign(base.begin() + static_cast<std::ptrdiff_t>(skip), base.end());
        return;
    }
    // Kind 1 with a count above 1, and kind 4, are not grouped from this base; their series stays
    // empty, so MergeTick adds nothing to it.
    if ((Kind == 1 && Count > 1) || Kind == 4)
        return;
    // The map keeps buckets ordered by start time, so Bars comes out in time order whatever the
    // grouping.
    std::map<std::int64_t, DC_KData> buckets;
    for (const DC_KData& bar : base) {
        const std::int64_t start = HistoryBucket(bar);
        // The first bar of a bucket gives it its open and initial values. Later bars are read in
        // base order, so the last bar of a bucket gives its close and open interest.
        auto [it, fresh] = buckets.try_emplace(start, bar);
        DC_KData& b = it->second;
        if (fresh) {
            b.Time = start;
            // Bars of a day or longer carry the date of their bucket start as their trading day.
            b.TradingDay = Kind >= 5 ? DateOf(start) : bar.TradingDay;
            continue;
        }
        b.High = std::max(b.High, bar.High);
        b.Low = std::min(b.Low, bar.Low);
        b.Close = bar.Close;
        b.Volume += bar.Volume;
        b.OpenInterest = bar.OpenInterest;
    }
    for (auto& entry : buckets)
        Bars.push_back(entry.second);
}

std::int64_t KLinePeriodSeries::TickBucket(const DC_Quote& tick)
{
    const std::int64_t t = tick.UpdateTime;
    switch (Kind) {
    case 2:
        return LocalFloor(t, Count);
    case 3:
        // Up to 15 minutes the bucket is aligned to the clock. Longer minute periods take their
        // starts from the trading-minute index of the contract's breed and the tick's trading day,
        // which Ensure prepares first.
        if (Count <= 15)
            return LocalFloor(t, static_cast<std::int64_t>(Count) * 60);
        MinuteIndex.Ensure(Contract.Breed, GetContractKey(Contract), tick.TradingDay);
        return MinuteIndex.BucketStart(t, Count);
    case 5:
        // Kind 5 takes the tick's own trading day whatever Count is.
        return DayStart(tick.TradingDay);
    case 6:
        return DayStart(DayOfMonday(tick.TradingDay));
    case 7:
        return DayStart(MonthGroupStart(tick.TradingDay, Count));
    case 8:
        return DayStart(tick.TradingDay / 10000 * 10000 + 101);
    default:
        return t;
    }
}

void KLinePeriodSeries::Update(DC_KData& bar, float price, int volume, int openInterest)
{
    bar.High = std::max(bar.High, price);
    bar.Low = std::min(bar.Low, price);
    bar.Close = price;
    bar.Volume += volume;
    bar.OpenInterest = openInterest;
}

void KLinePeriodSeries::PassTick(const DC_Quote& tick)
{
    const int tickTime = static_cast<int>(tick.UpdateTime);
    // A tick earlier than the last one is ignored once a time above 10000 was seen; until then any
    // tick is taken.
    if (LastTickTime > 10000 && tickTime < LastTickTime)
        return;
    LastTickTime = tickTime;
    // Only the baseline moves, because this tick's volume is already in the bars.
    LastVolume = tick.Volume;
    LastTurnover = tick.Turnover;
}

void KLinePeriodSeries::MergeTick(const DC_Quote& tick)
{
    const int tickTime = static_cast<int>(tick.UpdateTime);
    if (LastTickTime > 10000 && tickTime < LastTickTime)
        return;
    LastTickTime = tickTime;
    // Tick volume is cumulative: going from 1200 to 1230, the tick adds 30 to its bar. The new
    // total becomes the baseline even when nothing is added.
    const std::int64_t volume = tick.Volume - LastVolume;
    LastVolume = tick.Volume;
    LastTurnover = tick.Turnover;
    // No rise, a fall of the cumulative volume, or a series without base bars adds nothing.
    if (volume < kNoTrade || Bars.empty())
        return;
    const std::int64_t start = TickBucket(tick);
    DC_KData& last = Bars.back();
    DC_KData fresh;
    fresh.Time = start;
    fresh.Open = fresh.High = fresh.Low = fresh.Close = tick.LastPrice;
    fresh.Volume = static_cast<int>(volume);
    fresh.OpenInterest = tick.OpenInterest;
    fresh.TradingDay = tick.TradingDay;
    // Intraday kinds compare bucket starts: a bucket older than the last bar's is dropped, the
    // same one updates that bar, and a newer one starts a bar opened at the tick's price.
    if (Kind < 5) {
        if (start < last.Time)
            return;
        if (start == last.Time)
            Update(last, tick.LastPrice, static_cast<int>(volume), tick.OpenInterest);
        else
            Bars.push_back(fresh);
        return;
    }
    // Day kinds compare dates: kind 5 uses the tick's trading day, the others the date of their
    // bucket start, so every tick of one week compares equal to that week's bar.
    const int key = Kind == 5 ? tick.TradingDay : DateOf(start);
    if (key < last.TradingDay)
        return;
    if (key == last.TradingDay) {
        Update(last, tick.LastPrice, static_cast<int>(volume), tick.OpenInterest);
        return;
    }
    fresh.TradingDay = key;
    Bars.push_back(fresh);
}
