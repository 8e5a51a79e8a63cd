/*
 * Checks the one shared tip window. ShowTip places it below or above an anchor rectangle, kept
 * inside the work area. Its width follows the measured text, between 40 px and an outer 304 px,
 * and wraps beyond that. A repeated call with the same text and an anchor inside the last one
 * leaves the tip where it is. The tip hides once the cursor leaves the anchor. Tests move the real
 * cursor first, and Hide parks it far away so the next test starts with the tip hidden.
 */
#include "widgets/ZolvaTipWnd.h"
#include "common/draw/FontCache.h"
#include "platform/ui/Input.h"
#include "platform/ui/Screen.h"
#include "tests/platform/ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

CRect TipRect()
{
    CRect r;
    CZolvaTipWnd::Instance().GetWindowRect(&r);
    return r;
}

CRect WorkArea()
{
    MONITORINFO mi;
    GetMonitorInfo(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTONEAREST), &mi);
    return CRect(mi.rcWork);
}

// Pixel width of the text drawn on a memory DC with GetAppFont(105, 500).
int MeasuredWidth(const CString& text)
{
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    dc.SelectObject(GetAppFont(105, 500));
    return dc.GetTextExtent(text).cx;
}

// A text measured at exactly the width, built from wide and narrow characters.
CString TextOfWidth(int width)
{
    // For each count of wide characters, tries growing counts of narrow "i" and stops once the
    // width overshoots. Returns an empty string when no mix hits the width exactly, which the
    // tests assert against.
    for (int wide = 0; wide < 40; ++wide) {
        for (int narrow = 0; narrow < 120; ++narrow) {
            CString s;
            for (int i = 0; i < wide; ++i)
                s += "中";
            for (int i = 0; i < narrow; ++i)
                s += "i";
            int w = MeasuredWidth(s);
            if (w == width)
                return s;
            if (w > width)
                break;
        }
    }
    return CString();
}

void Hide()
{
    SetCursorPos(2000, 2000);
    uitest::PumpUntil([] { return !CZolvaTipWnd::Instance().IsWindowVisible(); }, 1000);
}

} // namespace

TEST(ZolvaTip, PlacedBelowOrAboveTheAnchor)
{
    CRect work = WorkArea();
    SetCursorPos(150, 110);
    CRect high(100, 100, 200, 120);
    CZolvaTipWnd::ShowTip("提示", high);
    CRect tip = TipRect();
    EXPECT_TRUE(CZolvaTipWnd::Instance().IsWindowVisible());
    // Below the anchor the tip sits 4 px under it, 24 px high, centred on the cursor's x of 150.
    EXPECT_EQ(tip.top, high.bottom + 4);
    EXPECT_EQ(tip.Height(), 24);
    EXPECT_EQ((tip.left + tip.right) / 2, 150);

    // Placing the tip below this anchor would run past the work area, so the tip ends at the
    // anchor's top instead.
    CRect low(100, work.bottom - 99, 200, work.bottom - 60);   // bottom + 100 lies below the work area
    SetCursorPos(150, low.top + 5);
    CZolvaTipWnd::ShowTip("提示", low);
    EXPECT_EQ(TipRect().bottom, low.top);
    CRect edge(100, work.bottom - 100, 200, work.bottom - 100);
    CZolvaTipWnd::ShowTip("另一个", edge);
    EXPECT_EQ(TipRect().top, edge.bottom + 4) << "exactly at the work area's bottom: below";

    // An anchor hanging off the left edge still puts the tip's left at the work area's left.
    CRect left(-30, 100, 10, 120);
    SetCursorPos(0, 110);
    CZolvaTipWnd::ShowTip("很长的提示文字", left);
    EXPECT_EQ(TipRect().left, work.left);
    Hide();
}

TEST(ZolvaTip, WidthBoundaryAt300And301)
{
    CString at300 = TextOfWidth(300), at301 = TextOfWidth(301);
    ASSERT_FALSE(at300.IsEmpty());
    ASSERT_FALSE(at301.IsEmpty());
    SetCursorPos(150, 110);
    CZolvaTipWnd::ShowTip(at300, CRect(100, 100, 200, 120));
    // 300 px of text gives an outer width of 304 on one line. At 301 px the width stays at 304 and
    // the text wraps into a taller tip.
    EXPECT_EQ(TipRect().Width(), 304);
    EXPECT_EQ(TipRect().Height(), 24);
    CZolvaTipWnd::ShowTip(at301, CRect(100, 100, 200, 120));
    EXPECT_EQ(TipRect().Width(), 304);
    EXPECT_GT(TipRect().Height(), 24) << "wraps";
    CZolvaTipWnd::ShowTip("a", CRect(100, 100, 200, 120));
    EXPECT_EQ(TipRect().Width(), 40) << "at least 40";
    Hide();
}

TEST(ZolvaTip, StaysStillInsideTheAnchorAndFadesWhenTheCursorLeaves)
{
    SetCursorPos(150, 110);
    CRect anchor(100, 100, 200, 120);
    CZolvaTipWnd::ShowTip("提示", anchor);
    CZolvaTipWnd& tip = CZolvaTipWnd::Instance();
    // Moves the tip to (0,0) so a later call shows whether it was laid out again.
    tip.MoveWindow(0, 0, 60, 24, FALSE);   // marks the position
    CZolvaTipWnd::ShowTip("提示", CRect(120, 105, 180, 115));
    EXPECT_EQ(TipRect().TopLeft(), CPoint(0, 0)) << "same text, anchor inside: kept";
    CZolvaTipWnd::ShowTip("提示", CRect(90, 105, 180, 115));
    EXPECT_NE(TipRect().TopLeft(), CPoint(0, 0)) << "anchor not inside: laid out again";
    tip.MoveWindow(0, 0, 60, 24, FALSE);
    CZolvaTipWnd::ShowTip("新提示", CRect(90, 105, 180, 115));
    EXPECT_NE(TipRect().TopLeft(), CPoint(0, 0)) << "new text: laid out again";

    // After 150 ms with the cursor still over the anchor, the tip must remain shown.
    uitest::Pump(150);
    EXPECT_TRUE(tip.IsWindowVisible()) << "cursor still over the anchor";
    SetCursorPos(700, 500);
    ASSERT_TRUE(uitest::PumpUntil([&] { return !tip.IsWindowVisible(); }));
    // Hiding clears the anchor, and empty text shows nothing.
    EXPECT_TRUE(tip.m_rcAnchor.IsRectEmpty());
    CZolvaTipWnd::ShowTip("", anchor);
    EXPECT_FALSE(tip.IsWindowVisible());
}
