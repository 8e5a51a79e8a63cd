// The account page's date filter opens the shared date pop-up in range mode
// with the time of day hidden, at the anchor it is given.
#include "replay/AccountPopups.h"

#include "widgets/DlgStartEndTimeCtrl.h"
#include "widgets/LocalTimeParts.h"

#include "tests/platform/ui/UiTestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(AccountPopups, DateFilterPicksTwoDatesWithoutTheTimeOfDay)
{
    std::int64_t start = MakeLocalTime(2026, 5, 1);
    std::int64_t end = MakeLocalTime(2026, 5, 20, 15, 30);
    bool seen = false, editorsShown = true, twoCalendars = false;
    CRect window;
    uitest::RunSoon([&] {
        ASSERT_TRUE(uitest::PumpUntil([] { return uitest::FindVisible<CDlgStartEndTimeCtrl>() != nullptr; }));
        CDlgStartEndTimeCtrl* d = uitest::FindVisible<CDlgStartEndTimeCtrl>();
        // "确定" has its place once the pop-up is painted; a press before that
        // would miss it and leave the pop-up open for ever.
        if (!uitest::PumpUntil([d] { return !d->m_rcOk.IsRectEmpty(); })) {
            ADD_FAILURE() << "the pop-up was never painted";
            d->EndDialog(IDCANCEL);
            return;
        }
        seen = true;
        editorsShown = d->m_startEditor.IsShown() || d->m_endEditor.IsShown();
        twoCalendars = !d->m_startCalendar.area.IsRectEmpty() && !d->m_endCalendar.area.IsRectEmpty();
        d->GetWindowRect(&window);
        const CPoint ok = d->m_rcOk.CenterPoint();
        uitest::MousePress(d, QPoint(ok.x, ok.y));
        uitest::MouseRelease(d, QPoint(ok.x, ok.y));
    });
    EXPECT_TRUE(GetAccountPopups()->PickDateRange(nullptr, CPoint(100, 150), &start, &end));
    ASSERT_TRUE(seen);
    EXPECT_FALSE(editorsShown) << "the hour:minute:second editors show in the range filter";
    EXPECT_TRUE(twoCalendars);
    EXPECT_EQ(window.TopLeft(), CPoint(100, 150));
    EXPECT_EQ(LocalDayStart(start), MakeLocalTime(2026, 5, 1));
    EXPECT_EQ(LocalDayStart(end), MakeLocalTime(2026, 5, 20));
}

}  // namespace
