/*
 * Lists a trading day's session minutes in order, each with its ordinal, and rebuilds them only
 * when the day or the breed object changes; a bar start is the minute whose ordinal is t's ordinal
 * rounded down to a multiple of n.
 */
#include "marketdata/SessionMinuteGrid.h"

#include <algorithm>

#include "common/TradingCalendar.h"
#include "marketdata/LocalTime.h"
#include "marketdata/TradingSessions.h"

namespace lt = localtime64;

std::int64_t CSessionMinuteGrid::SessionMinuteBarStart(std::int64_t t, int day, const DC_Breed& breed, int n)
{
    // The breed is compared by address, so an equal breed held in another object rebuilds the
    // grid.
    if (day != m_day || &breed != m_breed)
        Build(day, breed);
    if (m_minutes.empty() || n <= 0)
        return t / 60 * 60;

    t = std::max(t, m_minutes.front());
    t = std::min(t, m_minutes.back());
    int f;
    auto it = m_index.find(t);
    if (it != m_index.end()) {
        f = it->second;
    } else {
        auto after = m_index.upper_bound(t);
        // A t between sessions takes the last minute before it: the ordinal of the next minute,
        // minus one.
        f = (after == m_index.end() ? static_cast<int>(m_minutes.size()) : after->second) - 1;
    }
    // With n = 30 and t at ordinal 47, the bar starts at the minute of ordinal 30.
    return m_minutes[static_cast<std::size_t>(n * (f / n))];
}

void CSessionMinuteGrid::Build(int day, const DC_Breed& breed)
{
    m_day = day;
    m_breed = &breed;
    m_minutes.clear();
    m_index.clear();

    std::vector<DC_TimeSegment> sessions = ValidSessions(breed);
    std::int64_t base = lt::DateAt(day, 80000);
    if (!sessions.empty() && sessions.front().Flag1 == 'P' && HasNoNightSession(breed.Code, base))
        sessions.erase(sessions.begin());
    if (sessions.empty())
        return;
    const bool night = sessions.front().Flag1 == 'P';
    if (night)
        base = lt::AddDays(base, lt::Weekday(base) == 1 ? -3 : -1);

    std::int64_t previous = 0;
    auto place = [&](int hhmmss) {
        std::int64_t v = lt::AtHhmmss(base, hhmmss);
        // Keeps times increasing: a start or end earlier than the one before moves to the next
        // day, so a 21:00 to 02:30 night session ends on the following date.
        if (v < previous)
            v = lt::AddDays(v, 1);
        previous = v;
        return v;
    };
    for (const DC_TimeSegment& seg : sessions) {
        std::int64_t start = place(seg.From);
        std::int64_t end = place(seg.To);
        for (std::int64_t m = start; m < end; m += 60) {
            std::int64_t entered = m;
            // A Friday night's day session trades on Monday.
            if (night) {
                lt::Fields f = lt::Split(m);
                if (f.hour > 8 && f.weekday == 6)
                    entered = lt::AddDays(m, 2);
            }
            m_index.emplace(entered, static_cast<int>(m_minutes.size()));
            m_minutes.push_back(entered);
        }
    }
}
