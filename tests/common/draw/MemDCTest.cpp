/*
 * Checks Quenvi::CMemDC on two kinds of target: on a screen context, drawing goes to a bitmap and
 * reaches the target only inside its clip box when the object is destroyed; on a printing context,
 * drawing lands on the target at once.
 */
#include "common/draw/MemDC.h"
#include "tests/common/draw/DrawTestCanvas.h"

#include <gtest/gtest.h>

TEST(MemDC, CopiesOnlyTheClipBoxWhenItGoes)
{
    DrawCanvas target(40, 40);
    target.dc.IntersectClipRect(10, 12, 30, 25);
    {
        Quenvi::CMemDC mem(&target.dc);
        mem.FillSolidRect(0, 0, 40, 40, RGB(255, 0, 0));
        EXPECT_EQ(target.At(15, 15), RGB(255, 255, 255)) << "nothing shows before the copy";
        CBitmap* bitmap = mem.GetCurrentBitmap();
        ASSERT_NE(bitmap, nullptr);
        EXPECT_EQ(bitmap->GetBitmapDimension(), CSize(30, 25));
    }
    // The clip is removed before reading so pixels outside the old box can be read too.
    target.dc.SelectClipRgn(nullptr);
    EXPECT_EQ(target.At(10, 12), RGB(255, 0, 0));
    EXPECT_EQ(target.At(29, 24), RGB(255, 0, 0));
    // Column 30 and row 25 are just past the clip box, so they must stay white.
    EXPECT_EQ(target.At(9, 12), RGB(255, 255, 255));
    EXPECT_EQ(target.At(30, 24), RGB(255, 255, 255));
    EXPECT_EQ(target.At(29, 25), RGB(255, 255, 255));
}

TEST(MemDC, PrintingContextGetsTheDrawingDirectly)
{
    DrawCanvas target(20, 20);
    target.dc.m_bPrinting = TRUE;
    {
        Quenvi::CMemDC mem(&target.dc);
        mem.FillSolidRect(0, 0, 5, 5, RGB(0, 0, 255));
        EXPECT_EQ(target.At(2, 2), RGB(0, 0, 255));
    }
    EXPECT_EQ(target.At(2, 2), RGB(0, 0, 255));
    EXPECT_NE(target.dc.m_hDC, nullptr);
}
