// The date pop-up: defaults, presets, the time-of-day editors, the calendars'
// year and month choice, the two modes and the order check.
#include "widgets/DlgStartEndTimeCtrl.h"
#include "widgets/LocalTimeParts.h"
#include "widgets/MyMessageBox.h"

#include "tests/platform/ui/UiTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Seconds in a day; times here are seconds from MakeLocalTime.
constexpr std::int64_t kDay = 86400;

QPoint Center(const CRect& r)
{
    const CPoint c = r.CenterPoint();
    return QPoint(c.x, c.y);
}

// Handles what the input posted and paints the picker now: the places of its
// buttons and cells are laid out as it paints.
void PaintNow(CDlgStartEndTimeCtrl* d)
{
    // The pump handles what the last input posted, and the forced paint lays out the buttons and
    // cells the tests then read.
    uitest::Pump();
    d->Invalidate(FALSE);
    d->UpdateWindow();
}

// Runs the picker and hands it, once shown and painted, to the driver.
INT_PTR RunPicker(CDlgStartEndTimeCtrl& dlg, const std::function<void(CDlgStartEndTimeCtrl*)>& drive)
{
    // The driver runs inside DoModal's loop once the picker is visible and painted; RunPicker
    // returns DoModal's result.
    uitest::RunSoon([&] {
        ASSERT_TRUE(uitest::PumpUntil([] { return uitest::FindVisible<CDlgStartEndTimeCtrl>() != nullptr; }));
        CDlgStartEndTimeCtrl* d = uitest::FindVisible<CDlgStartEndTimeCtrl>();
        PaintNow(d);
        if (d->m_rcOk.IsRectEmpty()) {
            // A press on "确定" would miss it and leave the picker open for ever.
            ADD_FAILURE() << "the picker was painted without its 确定 button";
            d->EndDialog(IDCANCEL);
            return;
        }
        drive(d);
    });
    return dlg.DoModal();
}

// A full press and release, then a repaint so rects and state reflect the click.
void Press(CDlgStartEndTimeCtrl* d, QPoint p)
{
    uitest::MousePress(d, p);
    uitest::MouseRelease(d, p);
    PaintNow(d);
}

TEST(DlgStartEndTimeCtrl, DefaultStartDependsOnTheDayOfMonth)
{
    struct Case {
        int year, month, day;
        int startYear, startMonth;
    };
    // Days up to 28 start on the first of the previous month, crossing the year in January; from
    // day 29 the start is the first of the current month. For example, 28 March gives 1 February
    // and 31 January gives 1 January.
    const Case cases[] = {{2026, 3, 28, 2026, 2}, {2026, 3, 29, 2026, 3}, {2026, 1, 10, 2025, 12}, {2026, 1, 31, 2026, 1}};
    for (const Case& c : cases) {
        CDlgStartEndTimeCtrl dlg;
        const std::int64_t now = MakeLocalTime(c.year, c.month, c.day, 15, 30, 0);
        dlg.SetDefaults(now);
        EXPECT_EQ(dlg.StartTime, MakeLocalTime(c.startYear, c.startMonth, 1)) << c.month << "/" << c.day;
        EXPECT_EQ(dlg.EndTime, now);
    }
}

TEST(DlgStartEndTimeCtrl, PresetsMoveTheDatesAndKeepTheTimes)
{
    const std::int64_t now = MakeLocalTime(2026, 5, 20, 14, 0, 0);
    CDlgStartEndTimeCtrl dlg;
    // m_clock fixes "today" at 20 May 2026 14:00 so the presets do not depend on the real date.
    dlg.m_clock = [now] { return now; };
    dlg.StartTime = MakeLocalTime(2026, 4, 1, 9, 1, 2);
    dlg.EndTime = MakeLocalTime(2026, 4, 2, 15, 3, 4);
    std::int64_t yesterdayStart = 0;
    EXPECT_EQ(RunPicker(dlg, [&](CDlgStartEndTimeCtrl* d) {
                  Press(d, Center(d->m_presets.rows[0]));
                  yesterdayStart = d->m_startCalendar.date;
                  // After the first preset the fifth one keeps today's end and sets the start 3999
                  // days earlier. Both presets keep each side's time of day, 09:01:02 and
                  // 15:03:04.
                  Press(d, Center(d->m_presets.rows[4]));
                  Press(d, Center(d->m_rcOk));
              }),
              IDOK);
    EXPECT_EQ(yesterdayStart, now) << "上日 sets both calendars to today";
    EXPECT_EQ(dlg.StartTime, MakeLocalTime(2026, 5, 20, 9, 1, 2) - 3999 * kDay);
    EXPECT_EQ(dlg.EndTime, MakeLocalTime(2026, 5, 20, 15, 3, 4));
}

TEST(DlgStartEndTimeCtrl, TypedDigitsFillTheFieldsWithinTheirLimits)
{
    CDlgStartEndTimeCtrl dlg;
    dlg.StartTime = MakeLocalTime(2026, 5, 4, 9, 8, 7);
    dlg.EndTime = MakeLocalTime(2026, 5, 5, 9, 8, 7);
    int selectedAfter15 = -1;
    EXPECT_EQ(RunPicker(dlg, [&](CDlgStartEndTimeCtrl* d) {
                  // Pressing the start editor's first field selects the hour, and the digits 1
                  // then 5 give hour 15.
                  Press(d, Center(d->m_startEditor.fields[0]));
                  uitest::Key(d, Qt::Key_1, "1");
                  uitest::Key(d, Qt::Key_5, "5");
                  selectedAfter15 = d->m_startEditor.selected;
                  // Minute: 3 then 5 is 35 and moves on; second: 7, 9 then Backspace keeps 7.
                  d->OnDigit('3');
                  d->OnDigit('5');
                  d->OnDigit('7');
                  d->OnDigit('9');
                  // 8 is the Backspace character code, not the digit '8'.
                  d->OnDigit(8);
                  Press(d, Center(d->m_endEditor.fields[0]));
                  // In the end editor, 3 then 5 cannot make an hour, so the hour keeps only 3;
                  // minutes and seconds stay 08:07.
                  d->OnDigit('3');
                  d->OnDigit('5');
                  Press(d, Center(d->m_rcOk));
              }),
              IDOK);
    // Index 1 is the minute field, reached once two hour digits are typed.
    EXPECT_EQ(selectedAfter15, 1);
    EXPECT_EQ(dlg.StartTime, MakeLocalTime(2026, 5, 4, 15, 35, 7));
    EXPECT_EQ(dlg.EndTime, MakeLocalTime(2026, 5, 5, 3, 8, 7)) << "35 is no hour";
}

TEST(DlgStartEndTimeCtrl, YearAndMonthPicksRollPastShortMonths)
{
    const std::int64_t now = MakeLocalTime(2026, 8, 1, 10, 0, 0);
    CDlgStartEndTimeCtrl dlg;
    dlg.m_clock = [now] { return now; };
    dlg.SingleDate = 1;
    dlg.StartTime = MakeLocalTime(2026, 3, 31);
    int firstYear = 0, lastYear = 0;
    std::int64_t afterMonth = 0;
    EXPECT_EQ(RunPicker(dlg, [&](CDlgStartEndTimeCtrl* d) {
                  CalendarPanel& cal = d->m_startCalendar;
                  Press(d, Center(cal.monthButton));
                  // monthCells is keyed by month number, so 4 is April; 31 March becomes 31 April,
                  // which rolls to 1 May.
                  Press(d, Center(cal.monthCells.at(4)));
                  afterMonth = cal.date;
                  Press(d, Center(cal.yearButton));
                  firstYear = cal.yearCells.begin()->first;
                  lastYear = cal.yearCells.rbegin()->first;
                  // With the clock in 2026 the year grid runs from 2012 to 2026, and yearCells is
                  // keyed by year.
                  Press(d, Center(cal.yearCells.at(2024)));
                  // From 2024-05-01, picking month 2 keeps day 1.
                  Press(d, Center(cal.monthCells.at(2)));
                  Press(d, Center(d->m_rcOk));
              }),
              IDOK);
    EXPECT_EQ(afterMonth, MakeLocalTime(2026, 5, 1)) << "31 April rolls into May";
    EXPECT_EQ(firstYear, 2012);
    EXPECT_EQ(lastYear, 2026);
    EXPECT_EQ(dlg.StartTime, MakeLocalTime(2024, 2, 1)) << "2024-05-01, then February keeps day 1";
}

TEST(DlgStartEndTimeCtrl, DaysOfNeighbouringMonthsDoNotReact)
{
    CDlgStartEndTimeCtrl dlg;
    dlg.SingleDate = 1;
    dlg.StartTime = MakeLocalTime(2026, 7, 15);   // 1 July 2026 is a Wednesday
    EXPECT_EQ(RunPicker(dlg, [&](CDlgStartEndTimeCtrl* d) {
                  CalendarPanel& cal = d->m_startCalendar;
                  // dayCells holds only the shown month's days, keyed by day number.
                  EXPECT_EQ(cal.dayCells.size(), 31u);
                  const CRect first = cal.dayCells.begin()->second;
                  // Forty pixels left of the first cell falls on a leading day of the previous
                  // month, which must not change the date.
                  Press(d, QPoint(first.left - 40, first.CenterPoint().y));   // the Monday, 29 June
                  EXPECT_EQ(cal.date, MakeLocalTime(2026, 7, 15));
                  Press(d, Center(cal.dayCells.rbegin()->second));
                  Press(d, Center(d->m_rcOk));
              }),
              IDOK);
    EXPECT_EQ(dlg.StartTime, MakeLocalTime(2026, 7, 31));
}

TEST(DlgStartEndTimeCtrl, AMonthSpillingIntoASixthRowKeepsEveryDayReachable)
{
    CDlgStartEndTimeCtrl dlg;
    dlg.SingleDate = 1;
    dlg.StartTime = MakeLocalTime(2026, 5, 2);   // 1 May 2026 is a Friday
    EXPECT_EQ(RunPicker(dlg, [&](CDlgStartEndTimeCtrl* d) {
                  CalendarPanel& cal = d->m_startCalendar;
                  ASSERT_EQ(cal.dayCells.size(), 31u);
                  // The last of May's 31 days falls in a sixth week row, which must still fit
                  // inside the calendar area.
                  EXPECT_LE(cal.dayCells.rbegin()->second.bottom, cal.area.bottom);
                  Press(d, Center(cal.dayCells.rbegin()->second));
                  Press(d, Center(d->m_rcOk));
              }),
              IDOK);
    EXPECT_EQ(dlg.StartTime, MakeLocalTime(2026, 5, 31));
}

TEST(DlgStartEndTimeCtrl, SingleDateIsOneCalendarWideAndIgnoresTheEnd)
{
    CDlgStartEndTimeCtrl dlg;
    dlg.SingleDate = 1;
    dlg.OpenUpward = 1;
    dlg.Anchor = CPoint(300, 500);
    dlg.StartTime = MakeLocalTime(2026, 5, 10, 8);
    dlg.EndTime = MakeLocalTime(2020, 1, 1);
    CRect window, calendar;
    EXPECT_EQ(RunPicker(dlg, [&](CDlgStartEndTimeCtrl* d) {
                  d->GetWindowRect(&window);
                  calendar = d->m_startCalendar.area;
                  Press(d, Center(d->m_rcOk));
              }),
              IDOK);
    // In single-date mode the window is exactly one calendar wide, and the earlier end time is not
    // checked against the start.
    EXPECT_EQ(window.Width(), calendar.Width());
    EXPECT_EQ(calendar.left, 0);
    // With OpenUpward the window's bottom-left corner sits on the Anchor point.
    EXPECT_EQ(window.bottom, 500) << "opens upwards from the anchor";
    EXPECT_EQ(window.left, 300);
    EXPECT_EQ(dlg.StartTime, MakeLocalTime(2026, 5, 10, 8));
}

TEST(DlgStartEndTimeCtrl, EndBeforeStartIsRefusedAndOutsideClickCancels)
{
    CDlgStartEndTimeCtrl dlg;
    // With ShowTimeOfDay false both time editors stay hidden.
    dlg.ShowTimeOfDay = false;
    dlg.StartTime = MakeLocalTime(2026, 5, 10);
    dlg.EndTime = MakeLocalTime(2026, 5, 9);
    CString refusal;
    bool stillOpen = false;
    bool editorsHidden = false;
    EXPECT_EQ(RunPicker(dlg, [&](CDlgStartEndTimeCtrl* d) {
                  editorsHidden = !d->m_startEditor.IsShown() && !d->m_endEditor.IsShown();
                  // The refusal box is modal inside the OK press, so its driver is queued before
                  // the press; it records the text and closes the box.
                  uitest::RunSoon([&] {
                      ASSERT_TRUE(uitest::PumpUntil([] { return uitest::FindVisible<CMyMessageBox>() != nullptr; }));
                      CMyMessageBox* box = uitest::FindVisible<CMyMessageBox>();
                      refusal = box->m_strText;
                      box->EndDialog(IDOK);
                  });
                  Press(d, Center(d->m_rcOk));
                  stillOpen = d->IsWindowVisible() != FALSE;
                  // A press outside the window cancels the picker, so DoModal returns IDCANCEL.
                  Press(d, QPoint(-10, -10));
              }),
              IDCANCEL);
    EXPECT_TRUE(editorsHidden);
    EXPECT_EQ(refusal, "结束日期不能小于开始日期");
    EXPECT_TRUE(stillOpen);
}

}  // namespace
