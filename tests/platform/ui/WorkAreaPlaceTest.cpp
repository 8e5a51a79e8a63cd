// A top-level window the program places ends inside the work area of its
// screen, cut only where it is larger: a rectangle fitted, a dialog centred
// on an owner that reaches off the screen or larger than the screen, a
// restored window after the screens changed, a modal dialog then too. A
// maximised window and a child window are left where they are.
#include "platform/ui/Dialog.h"
#include "platform/ui/Resources.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenChanges.h"
#include "platform/ui/UiApp.h"
#include "platform/ui/WorkAreaPlace.h"
#include "tests/platform/ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr UINT kSmallTemplate = 9461;
constexpr UINT kHugeTemplate = 9462;

CRect WorkArea()
{
    MONITORINFO info;
    GetMonitorInfo(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTONEAREST), &info);
    return CRect(info.rcWork);
}

std::string Text(const CRect& rc)
{
    return std::to_string(rc.left) + "," + std::to_string(rc.top) + " " + std::to_string(rc.Width()) + "x" +
           std::to_string(rc.Height());
}

bool Inside(const CRect& rc, const CRect& area)
{
    return rc.left >= area.left && rc.top >= area.top && rc.right <= area.right && rc.bottom <= area.bottom;
}

CRect WindowRect(const CWnd& wnd)
{
    CRect rc;
    wnd.GetWindowRect(&rc);
    return rc;
}

class WorkAreaPlace : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::Pump();
        work = WorkArea();
        ASSERT_GE(work.Width(), 600);
        ASSERT_GE(work.Height(), 400);
        DialogTemplate small;
        small.id = kSmallTemplate;
        small.cx = 150;
        small.cy = 80;
        small.style = WS_POPUP | WS_CAPTION;
        RegisterDialogTemplate(small);
        DialogTemplate huge = small;
        huge.id = kHugeTemplate;
        huge.cx = 3000;
        huge.cy = 2000;
        RegisterDialogTemplate(huge);
    }
    void TearDown() override
    {
        AfxSetMainWnd(nullptr);
        if (owner.GetSafeHwnd())
            owner.DestroyWindow();
    }
    // The owner, shown there.
    void MakeOwner(const CRect& rc)
    {
        ASSERT_TRUE(owner.CreateEx(0, nullptr, "owner", WS_POPUP, rc, nullptr, 0));
        owner.ShowWindow(SW_SHOW);
        AfxSetMainWnd(&owner);
    }

    CRect work;
    CWnd owner;
};

TEST_F(WorkAreaPlace, ARectangleIsMovedInsideAndCutOnlyWhereLarger)
{
    const CSize size(300, 200);
    struct Case {
        const char* what;
        CRect rc;
        CRect placed;
    };
    const Case cases[] = {
        {"inside", CRect(CPoint(work.left + 10, work.top + 10), size), CRect(CPoint(work.left + 10, work.top + 10), size)},
        {"over the right edge", CRect(CPoint(work.right - 100, work.top + 10), size),
         CRect(CPoint(work.right - 300, work.top + 10), size)},
        {"over the left and bottom edges", CRect(CPoint(work.left - 50, work.bottom - 20), size),
         CRect(CPoint(work.left, work.bottom - 200), size)},
        {"far off the screen", CRect(CPoint(work.right + 2000, work.bottom + 2000), size),
         CRect(CPoint(work.right - 300, work.bottom - 200), size)},
        {"wider than the work area", CRect(work.left + 50, work.top + 30, work.right + 300, work.top + 230),
         CRect(work.left, work.top + 30, work.right, work.top + 230)},
        {"larger every way", CRect(work.left - 40, work.top - 40, work.right + 500, work.bottom + 500), work},
    };
    for (const Case& c : cases) {
        const CRect placed = InsideWorkArea(c.rc, c.rc.CenterPoint());
        EXPECT_EQ(placed, c.placed) << c.what << ": " << Text(placed);
    }
}

// Centred on an owner that reaches off the right edge, a dialog keeps its
// size and lies inside the work area; one larger than the work area is cut
// to it.
TEST_F(WorkAreaPlace, ADialogCentredOnItsOwnerLiesInsideTheWorkArea)
{
    ASSERT_NO_FATAL_FAILURE(MakeOwner(CRect(work.right - 200, work.top + 50, work.right + 600, work.top + 350)));
    CDialog small(kSmallTemplate, &owner);
    ASSERT_TRUE(small.Create(kSmallTemplate, &owner));
    const CRect unit = DialogUnitsToPixels(RECT{0, 0, 150, 80});
    const CRect placed = WindowRect(small);
    EXPECT_TRUE(Inside(placed, work)) << "the dialog lies at " << Text(placed) << ", the work area " << Text(work);
    EXPECT_EQ(placed.Size(), unit.Size()) << "a dialog that fits keeps its size";
    EXPECT_EQ(placed.right, work.right) << "moved in no further than it must";

    CDialog huge(kHugeTemplate, &owner);
    ASSERT_TRUE(huge.Create(kHugeTemplate, &owner));
    EXPECT_EQ(WindowRect(huge), work) << "the dialog lies at " << Text(WindowRect(huge));
    small.DestroyWindow();
    huge.DestroyWindow();
}

// The screens change (a smaller screen, a panel) while a restored window or
// a running modal dialog lies partly off the new work area: each comes back
// inside it. A maximised window and a child stay as they are.
TEST_F(WorkAreaPlace, WindowsComeBackInsideTheWorkAreaWhenTheScreensChange)
{
    ASSERT_NO_FATAL_FAILURE(MakeOwner(CRect(work.left + 20, work.top + 20, work.left + 420, work.top + 320)));
    const CRect off(work.right - 150, work.bottom - 100, work.right + 250, work.bottom + 200);
    owner.MoveWindow(&off);
    EXPECT_TRUE(KeepWindowInsideWorkArea(&owner));
    EXPECT_EQ(WindowRect(owner), CRect(work.right - 400, work.bottom - 300, work.right, work.bottom));
    EXPECT_FALSE(KeepWindowInsideWorkArea(&owner)) << "a window inside stays";

    CWnd child;
    ASSERT_TRUE(child.CreateEx(0, nullptr, "child", WS_CHILD | WS_VISIBLE, CRect(300, 250, 500, 400), &owner, 1));
    const CRect childBefore = WindowRect(child);
    EXPECT_FALSE(KeepWindowInsideWorkArea(&child));
    EXPECT_EQ(WindowRect(child), childBefore) << "a child goes with its parent";

    CRect modalPlaced;
    uitest::RunSoon([&] {
        CDialog* modal = CDialog::InnermostModal();
        if (!modal)
            return;
        modal->MoveWindow(work.left - 100, work.bottom - 30, 300, 150);
        modal->SendMessage(WM_DISPLAYCHANGE, 0, MAKELPARAM(work.Width(), work.Height()));
        modalPlaced = WindowRect(*modal);
        modal->EndDialog(IDCANCEL);
    });
    CDialog modal(kSmallTemplate, &owner);
    EXPECT_EQ(modal.DoModal(), IDCANCEL);
    EXPECT_EQ(modalPlaced, CRect(work.left, work.bottom - 150, work.left + 300, work.bottom))
        << "the modal dialog lies at " << Text(modalPlaced);
}

}  // namespace
