/*
 * Numbers a contract's trading minutes for one trading day. Ensure lays a slot at every minute
 * start of each session and maps each slot time to its number. BucketStart then rounds a time down
 * to the first slot of its N-slot bucket. Ensure must run first, and it rebuilds only when the day
 * or the contract key changes.
 */
#include "replay/TradingMinuteIndex.h"

#include "common/TradingCalendar.h"
#include "include/DC_Records.h"
#include "platform/base/CTime.h"

namespace {

constexpr int kMonday = 2;
constexpr int kSaturday = 7;

bool NightFirst(const std::vector<DC_TimeSegment>& sessions)
{
    return !sessions.empty() && sessions.front().Flag1 == 'P';
}

}  // namespace

std::vector<std::pair<std::int64_t, std::int64_t>> TradingMinuteIndex::SessionIntervals(const DC_Breed& breed,
                                                                                       int tradingDay)
{
    std::vector<std::pair<std::int64_t, std::int64_t>> intervals;
    const CTime day(tradingDay / 10000, tradingDay / 100 % 100, tradingDay % 100, 8, 0, 0);
    if (!day.IsValid())
        return intervals;
    std::vector<DC_TimeSegment> sessions = breed.Sessions;
    if (NightFirst(sessions) && HasNoNightSession(breed.Code, day.GetTime()))
        sessions.erase(sessions.begin());
    std::int64_t base = day.GetTime();
    if (NightFirst(sessions))
        base -= (day.GetDayOfWeek() == kMonday ? 3 : 1) * 86400;
    const CTime baseDay(base);
    std::int64_t last = 0;
    // Each bound is put on baseDay, then moved on whole days until it is not before the previous
    // bound. For a Friday base, night 210000-23000 gives Friday 21:00 to Saturday 02:30, and a day
    // session at 90000 lands on Saturday.
    auto place = [&](int hhmmss) {
        std::int64_t t = CTime(baseDay.GetYear(), baseDay.GetMonth(), baseDay.GetDay(), hhmmss / 10000,
                               hhmmss / 100 % 100, hhmmss % 100).GetTime();
        while (t < last)
            t += 86400;
        last = t;
        return t;
    };
    for (const DC_TimeSegment& s : sessions) {
        const std::int64_t from = place(s.From);
        const std::int64_t to = place(s.To);
        intervals.emplace_back(from, to);
    }
    return intervals;
}

void TradingMinuteIndex::Ensure(const DC_Breed* breed, const std::string& contractKey, int tradingDay)
{
    if (tradingDay == m_tradingDay && contractKey == m_contractKey)
        return;
    m_tradingDay = tradingDay;
    m_contractKey = contractKey;
    m_slots.clear();
    m_slotNumbers.clear();
    if (!breed)
        return;
    const bool nightFirst = NightFirst(breed->Sessions);
    for (const auto& [from, to] : SessionIntervals(*breed, tradingDay)) {
        for (std::int64_t t = from; t < to; t += 60) {
            std::int64_t slot = t;
            const CTime local(t);
            // Day-session minutes that the rule above put on Saturday belong to Monday, two days
            // on.
            if (nightFirst && local.GetDayOfWeek() == kSaturday && local.GetHour() * 100 + local.GetMinute() > 859)
                slot += 2 * 86400;
            m_slotNumbers.emplace(slot, static_cast<int>(m_slots.size()));
            m_slots.push_back(slot);
        }
    }
}

std::int64_t TradingMinuteIndex::BucketStart(std::int64_t t, int slotsPerBucket) const
{
    if (m_slots.empty() || slotsPerBucket < 1)
        return t;
    int h = 0;
    if (t < m_slots.front()) {
        h = 0;
    } else if (t > m_slots.back()) {
        h = static_cast<int>(m_slots.size()) - 1;
    } else {
        // Finds the last slot at or before t; a time between sessions falls to the earlier
        // session's last minute.
        auto at = m_slotNumbers.upper_bound(t);
        h = std::prev(at)->second;
    }
    // With 30 slots a bucket, slot 47 gives slot 30's start.
    return m_slots[static_cast<std::size_t>(slotsPerBucket * (h / slotsPerBucket))];
}
