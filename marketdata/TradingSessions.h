// How the centre reads a breed's trading sessions: whether a quote time lies in
// a session (snapping times near an edge into it), which trading day a time
// belongs to, where a trading day starts, when the next session opens, and
// where N-day and week groups begin. Times are time_t seconds in local time,
// session bounds HHMMSS.
#pragma once

#include <cstdint>
#include <vector>

#include "include/DC_Records.h"

// The breed's sessions with malformed bounds left out, so that a bad value
// from the service reads as no session instead of breaking a centre thread.
std::vector<DC_TimeSegment> ValidSessions(const DC_Breed& breed);

// Whether *t feeds the bars. With snap, a time near a session edge is moved
// into the session (*t is updated).
bool IsInSession(const DC_Breed& breed, std::int64_t* t, bool snap);

// The trading day (yyyymmdd) that time t belongs to.
int TradingDayOf(const DC_Breed& breed, std::int64_t t);

// The trading day after `day` (yyyymmdd): the next weekday. Exchange holidays
// are not known here; a holiday is a day without history.
int NextTradingDayAfter(int day);

// The first session minute of trading day `day`.
std::int64_t TradingDayStart(const DC_Breed& breed, int day);

// When trading day `day` ends: the close of its last session; 0 without sessions.
std::int64_t TradingDayEnd(const DC_Breed& breed, int day);

// Whether `day`, the trading day of `now`, has closed: from then on its tick
// file holds the whole day, while the quote server's answer of the day holds
// only its last quote.
bool IsClosedToday(const DC_Breed& breed, int day, std::int64_t now);

// The start of the next session after t, or 0 when t is inside a session or no
// session start is ever met.
std::int64_t NextSessionStart(const DC_Breed& breed, std::int64_t t);

// Start (00:00) of the N-day group that trading day `day` belongs to, N > 1.
std::int64_t NDayGroupStart(int day, int n);

// Monday 00:00 of the week of `day`.
std::int64_t WeekStart(int day);
