/*
 * Checks CRect, CPoint and CSize arithmetic, where a rectangle holds its left and top edges but
 * not its right and bottom.
 */
#include "platform/base/Geometry.h"

#include <gtest/gtest.h>

namespace {

TEST(GeometryTest, RectangleExcludesRightAndBottom)
{
    CRect r(10, 20, 30, 60);
    EXPECT_EQ(r.Width(), 20);
    EXPECT_EQ(r.Height(), 40);
    EXPECT_TRUE(r.PtInRect(CPoint(10, 20)));
    EXPECT_FALSE(r.PtInRect(CPoint(30, 20)));
    EXPECT_FALSE(r.PtInRect(CPoint(10, 60)));
    // (10 + 30) / 2 = 20 and (20 + 60) / 2 = 40.
    EXPECT_EQ(r.CenterPoint(), CPoint(20, 40));
    // Zero width makes the rectangle empty even though its height is 4.
    EXPECT_TRUE(CRect(5, 5, 5, 9).IsRectEmpty());
    EXPECT_TRUE(CRect().IsRectNull());
}

TEST(GeometryTest, IntersectUnionOffsetInflate)
{
    CRect a(0, 0, 10, 10), b(5, 5, 20, 20), out;
    EXPECT_TRUE(out.IntersectRect(&a, &b));
    EXPECT_EQ(out, CRect(5, 5, 10, 10));
    // Overlap would need 10 < 10, which fails, and the output is then set to all zeros.
    EXPECT_FALSE(out.IntersectRect(&a, CRect(10, 0, 20, 10)));   // touching edges do not overlap
    EXPECT_TRUE(out.IsRectNull());
    EXPECT_TRUE(out.UnionRect(&a, &b));
    EXPECT_EQ(out, CRect(0, 0, 20, 20));
    // An empty rectangle adds nothing to a union, so the result is just a.
    EXPECT_TRUE(out.UnionRect(&a, CRect()));
    EXPECT_EQ(out, a);
    CRect c(a);
    c.OffsetRect(3, 4);
    EXPECT_EQ(c, CRect(3, 4, 13, 14));
    c.InflateRect(1, 2);
    // InflateRect(1, 2) moves left and right out by 1 and top and bottom out by 2.
    EXPECT_EQ(c, CRect(2, 2, 14, 16));
    c.DeflateRect(1, 1, 2, 2);
    // The amounts are left, top, right, bottom: 2+1, 2+1, 14-2, 16-2.
    EXPECT_EQ(c, CRect(3, 3, 12, 14));
    CRect n(10, 10, 0, 0);
    // Swaps left with right and top with bottom so that each pair runs low to high.
    n.NormalizeRect();
    EXPECT_EQ(n, CRect(0, 0, 10, 10));
    EXPECT_EQ(CPoint(5, 7) - CPoint(2, 3), CSize(3, 4));
    EXPECT_EQ(CPoint(1, 1) + CSize(2, 2), CPoint(3, 3));
}

}  // namespace
