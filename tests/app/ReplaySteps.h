// Steps of the replay scenarios: a start day picked in the replay picker's
// calendar as the user picks it.
#pragma once

#include <cstdint>
#include <ctime>

#include "tests/app/AppScenario.h"
#include "widgets/DlgStartEndTimeCtrl.h"

class ReplaySteps : public AppScenario {
protected:
    // Picks a day in the picker's calendar: year list, month list, day cell, OK.
    void PickDay(int year, int month, int day)
    {
        CDlgStartEndTimeCtrl* picker = nullptr;
        auto shown = [&](auto ready) {
            return WaitUntil([&] {
                picker = FindVisible<CDlgStartEndTimeCtrl>();
                return picker && ready(picker->m_startCalendar);
            });
        };
        if (!shown([](CalendarPanel& c) { return !c.yearButton.IsRectEmpty(); }))
            return;
        Click(picker, picker->m_startCalendar.yearButton.CenterPoint());
        if (!shown([&](CalendarPanel& c) { return c.yearList && c.yearCells.count(year); }))
            return;
        Click(picker, picker->m_startCalendar.yearCells[year].CenterPoint());
        if (!shown([](CalendarPanel& c) { return !c.yearList && !c.monthButton.IsRectEmpty(); }))
            return;
        Click(picker, picker->m_startCalendar.monthButton.CenterPoint());
        if (!shown([&](CalendarPanel& c) { return c.monthList && c.monthCells.count(month); }))
            return;
        Click(picker, picker->m_startCalendar.monthCells[month].CenterPoint());
        std::tm wanted{};
        wanted.tm_year = year - 1900;
        wanted.tm_mon = month - 1;
        wanted.tm_mday = day;
        wanted.tm_isdst = -1;
        const std::int64_t midnight = std::mktime(&wanted);
        if (!shown([&](CalendarPanel& c) { return !c.monthList && c.dayCells.count(midnight); }))
            return;
        Click(picker, picker->m_startCalendar.dayCells[midnight].CenterPoint());
        Click(picker, picker->m_rcOk.CenterPoint());
    }
};
