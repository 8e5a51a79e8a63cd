/*
 * Answers trading-day questions by stepping one calendar day at a time past weekends, and turns a
 * breed's sessions into epoch intervals for one trading day. Day start, day end and the current
 * trading day all derive from those intervals.
 */
#include "TradingCalendar.h"

#include "CstTime.h"

namespace wqsim {

bool TradingCalendar::IsTradingDay(int ymd) {
    // Weekday numbers 0 and 6 are the weekend. Every other day counts, since this test is the only
    // one made.
    const int wd = WeekdayOfYmd(ymd);
    return wd != 0 && wd != 6;
}

int TradingCalendar::NextTradingDay(int ymd) { return OnOrAfter(YmdAddDays(ymd, 1)); }

int TradingCalendar::PrevTradingDay(int ymd) { return OnOrBefore(YmdAddDays(ymd, -1)); }

int TradingCalendar::OnOrAfter(int ymd) {
    while (!IsTradingDay(ymd)) ymd = YmdAddDays(ymd, 1);
    return ymd;
}

int TradingCalendar::OnOrBefore(int ymd) {
    while (!IsTradingDay(ymd)) ymd = YmdAddDays(ymd, -1);
    return ymd;
}

std::vector<Interval> TradingCalendar::Intervals(const BreedInfo& breed, int tradingDay) {
    std::vector<Interval> out;
    for (const Session& s : BreedCatalog::SessionsOf(breed)) {
        if (s.night) {
            // A night session lies on the evening of the previous trading day, so Monday's night
            // session starts on Friday.
            const int evening = PrevTradingDay(tradingDay);
            const int64_t start = YmdToEpoch(evening, s.from);
            // When the end time is not after the start time, the session crosses midnight and ends
            // on the next calendar day.
            const int endDay = s.to > s.from ? evening : YmdAddDays(evening, 1);
            out.push_back({start, YmdToEpoch(endDay, s.to)});
        } else {
            out.push_back({YmdToEpoch(tradingDay, s.from), YmdToEpoch(tradingDay, s.to)});
        }
    }
    return out;
}

int TradingCalendar::CurrentTradingDay(const BreedInfo& breed, int64_t t) {
    // Starts one calendar day back so that a time on the evening before a trading day still finds
    // that day. It then advances while that day's last session has already ended: Saturday noon
    // starts at Friday, finds Friday ended, and moves to Monday.
    int day = OnOrAfter(YmdAddDays(YmdOf(t), -1));
    while (DayEnd(breed, day) <= t) day = NextTradingDay(day);
    return day;
}

int64_t TradingCalendar::DayStart(const BreedInfo& breed, int tradingDay) {
    // Relies on the breed having at least one session, as does DayEnd.
    return Intervals(breed, tradingDay).front().start;
}

int64_t TradingCalendar::DayEnd(const BreedInfo& breed, int tradingDay) {
    return Intervals(breed, tradingDay).back().end;
}

}  // namespace wqsim
