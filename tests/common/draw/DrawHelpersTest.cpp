/*
 * Tests the drawing helpers pixel by pixel. Each test draws on a DrawCanvas, which starts white,
 * and reads colours back with At at chosen points. Bitmaps and PNGs are built in memory with
 * QImage, encoded by Encoded and registered as binary resources under numeric ids, so the
 * resource-loading helpers can find them. Image files for DrawImageFile are written to the system
 * temp folder.
 */
#include "common/draw/DrawHelpers.h"
#include "platform/ui/Resources.h"
#include "tests/common/draw/DrawTestCanvas.h"

#include <QBuffer>
#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

#include <memory>

namespace {

// RGB packs red into the low byte, which is the byte GetRValue reads below.
const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kRed = RGB(255, 0, 0);
const COLORREF kBlue = RGB(0, 0, 255);

// The image is saved into a QBuffer over a QByteArray in the given format, and those bytes are
// copied out for RegisterBinaryResource.
std::vector<BYTE> Encoded(const QImage& img, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, format);
    return std::vector<BYTE>(bytes.begin(), bytes.end());
}

} // namespace

// The cases cover each border rule. A fill colour of 1 draws the border only, a border in the fill
// colour is skipped, and width 0 draws no border. The rectangle (10,10)-(30,30) fills pixels 10 to
// 29, while its border also reaches 30, and 31 stays white.
TEST(FillRectAlpha, BorderRules)
{
    struct Case {
        COLORREF fill, border;
        int width;
        COLORREF inside, edge, farEdge;
    };
    // The border of a w x h rectangle covers x .. x + w, one pixel past the fill.
    const Case cases[] = {
        {kRed, kBlue, 1, kRed, kBlue, kBlue},     // fill and border
        {1, kBlue, 1, kWhite, kBlue, kBlue},      // colour 1: border only
        {kRed, kRed, 1, kRed, kRed, kWhite},      // same colours: no border
        {kRed, kBlue, 0, kRed, kRed, kWhite},     // width 0: no border
    };
    for (const Case& c : cases) {
        DrawCanvas canvas;
        FillRectAlpha(&canvas.dc, CRect(10, 10, 30, 30), c.fill, c.border, c.width, 255);
        EXPECT_EQ(canvas.At(20, 20), c.inside);
        EXPECT_EQ(canvas.At(10, 10), c.edge);
        EXPECT_EQ(canvas.At(30, 30), c.farEdge);
        EXPECT_EQ(canvas.At(31, 31), kWhite);
    }
    DrawCanvas half;
    // Black at alpha 128 over white gives about 255 minus 128, which is 127, give or take one for
    // rounding, and equal in every channel.
    FillRectAlpha(&half.dc, CRect(10, 10, 30, 30), RGB(0, 0, 0), RGB(0, 0, 0), 0, 128);
    COLORREF mixed = half.At(20, 20);
    EXPECT_NEAR(GetRValue(mixed), 127, 1);
    EXPECT_EQ(GetRValue(mixed), GetBValue(mixed));
}

TEST(DrawDashedLine, Patterns)
{
    struct Case {
        int dash;
        int period;   // pixels on, then as many off
    };
    // Dashes of 3 expect x 0 to 2 on, 3 to 5 off and 6 to 8 on. Dash 0 is checked with period 1,
    // so it alternates single pixels. Both ends, x 0 and x 50, are checked, and the rows above and
    // below must stay white.
    for (Case c : {Case{3, 3}, Case{5, 5}, Case{1, 1}, Case{0, 1}}) {
        DrawCanvas canvas(60, 10);
        DrawDashedLine(&canvas.dc, 0, 5, 50, 5, kBlue, c.dash);
        for (int x = 0; x <= 50; ++x) {
            bool on = (x / c.period) % 2 == 0;
            EXPECT_EQ(canvas.At(x, 5), on ? kBlue : kWhite) << "dash " << c.dash << " x " << x;
        }
        EXPECT_EQ(canvas.At(5, 4), kWhite);
        EXPECT_EQ(canvas.At(5, 6), kWhite);
    }
}

TEST(ShadeColor, Table)
{
    struct Case {
        COLORREF in;
        int amount;
        COLORREF out;
    };
    // The darkening cases match scaling each channel by (255 + amount) / 255: 200 by -50 gives
    // 200·205/255 ≈ 160.8, which is 161. The lightening case matches 128 + 127·50/255 ≈ 152.9,
    // which is 153, while channels at 0 stay 0.
    const Case cases[] = {
        {RGB(0, 128, 255), 50, RGB(0, 153, 255)},      // an absent channel stays absent
        {RGB(0, 0, 255), 100, RGB(0, 0, 255)},         // pure blue stays pure blue
        {RGB(100, 100, 100), 255, RGB(255, 255, 255)},
        {RGB(200, 100, 50), -50, RGB(161, 80, 40)},
        {RGB(200, 100, 50), -255, RGB(0, 0, 0)},
        {RGB(200, 100, 50), 0, RGB(200, 100, 50)},
        {RGB(1, 2, 3) | 0xFF000000u, -10, RGB(1, 2, 3)},   // top byte cleared
    };
    for (const Case& c : cases) {
        COLORREF color = c.in;
        ShadeColor(color, c.amount);
        EXPECT_EQ(color, c.out) << std::hex << c.in << " by " << std::dec << c.amount;
    }
}

TEST(DrawCloseX, CrossOnBackground)
{
    // The rectangle corners (8,8) and (31,31) hold the background and not the cross, and the cross
    // passes through the centre on both diagonals.
    const COLORREF bg = RGB(34, 73, 98), line = RGB(255, 255, 0);
    DrawCanvas canvas(40, 40);
    DrawCloseX(&canvas.dc, bg, line, CRect(8, 8, 32, 32));
    EXPECT_EQ(canvas.At(8, 8), bg);
    EXPECT_EQ(canvas.At(31, 31), bg);
    EXPECT_EQ(canvas.At(20, 9), bg);
    EXPECT_EQ(canvas.At(20, 20), line);     // centre
    EXPECT_EQ(canvas.At(14, 14), line);     // on the falling diagonal
    EXPECT_EQ(canvas.At(25, 15), line);     // on the rising diagonal
    EXPECT_EQ(canvas.At(7, 7), kWhite);     // outside the rect
    DrawCanvas noBg(40, 40);
    DrawCloseX(&noBg.dc, 0, line, CRect(8, 8, 32, 32));
    EXPECT_EQ(noBg.At(8, 8), kWhite) << "background 0 fills nothing";
}

TEST(DrawOpenCloseBadge, ColoursAndLetter)
{
    // A buy badge is expected in red and the other in green. Pixels inside the 14 by 14 box that
    // differ from the fill count as the letter.
    for (BOOL buy : {TRUE, FALSE}) {
        DrawCanvas canvas(40, 40);
        DrawOpenCloseBadge(&canvas.dc, buy, TRUE);
        COLORREF fill = buy ? RGB(255, 73, 75) : RGB(60, 200, 101);
        EXPECT_EQ(canvas.At(20, 8), fill);
        EXPECT_EQ(canvas.At(27, 21), fill);
        EXPECT_EQ(canvas.At(11, 15), kWhite);
        int letter = 0;
        for (int y = 9; y < 23; ++y)
            for (int x = 14; x < 28; ++x)
                letter += canvas.At(x, y) != fill;
        EXPECT_GT(letter, 5) << "the letter is drawn over the badge";
    }
}

TEST(DrawRoundRectAA, FilledRoundedShape)
{
    const COLORREF c = RGB(10, 200, 30);
    DrawCanvas canvas(50, 40);
    // The shape spans x 5 to 35 and y 5 to 25: the midpoints of its straight edges are filled,
    // while the corner (5,5), cut by radius 6, and x 37, beyond the right edge, stay white. With
    // FALSE only the outline is drawn, so the inside stays white.
    DrawRoundRectAA(&canvas.dc, 5, 5, 30, 20, 6, c, 1, c, TRUE, 255);
    EXPECT_EQ(canvas.At(20, 15), c);
    EXPECT_EQ(canvas.At(20, 5), c);      // straight top edge
    EXPECT_EQ(canvas.At(5, 15), c);      // straight left edge
    EXPECT_EQ(canvas.At(5, 5), kWhite);  // the corner is rounded away
    EXPECT_EQ(canvas.At(37, 15), kWhite);
    DrawCanvas outline(50, 40);
    DrawRoundRectAA(&outline.dc, 5, 5, 30, 20, 6, c, 1, RGB(0, 0, 0), FALSE, 255);
    EXPECT_EQ(outline.At(20, 15), kWhite);
    EXPECT_EQ(outline.At(20, 5), c);
}

TEST(DrawTransparentBitmap, ColourKeyLeavesPixelsOut)
{
    // The image is a background colour with one red and one blue pixel. Drawn at (4,4), the
    // background pixels are left out, so the canvas stays white there.
    QImage img(3, 2, QImage::Format_RGB32);
    img.fill(QColor(33, 43, 57));
    img.setPixelColor(1, 0, QColor(200, 0, 0));
    img.setPixelColor(2, 1, QColor(0, 0, 200));
    RegisterBinaryResource("BITMAP", 7001, Encoded(img, "BMP"));
    DrawCanvas canvas(10, 10);
    DrawTransparentBitmap(&canvas.dc, 7001, CPoint(4, 4));
    EXPECT_EQ(canvas.At(4, 4), kWhite);
    EXPECT_EQ(canvas.At(5, 4), RGB(200, 0, 0));
    EXPECT_EQ(canvas.At(6, 5), RGB(0, 0, 200));
    EXPECT_EQ(canvas.At(4, 5), kWhite);
    // Canvas (0,0) gets image pixel (1,0) and canvas (1,0) gets image pixel (2,0), so this copy
    // starts at image column 1 and keeps the background colour.
    DrawResBitmap(&canvas.dc, 7001, CRect(0, 0, 2, 1), 1, 0);
    EXPECT_EQ(canvas.At(0, 0), RGB(200, 0, 0));
    EXPECT_EQ(canvas.At(1, 0), RGB(33, 43, 57));
}

TEST(Pictures, FileStretchesWhenLargerInOneDirection)
{
    QImage img(40, 10, QImage::Format_RGB32);
    img.fill(QColor(0, 128, 0));
    QString path = QDir::temp().filePath(QStringLiteral("wq_draw_wide.png"));
    ASSERT_TRUE(img.save(path));
    DrawCanvas canvas(30, 30);
    // The 40 by 10 picture is wider than the 20 by 20 rectangle, so it is stretched over the whole
    // rectangle, up to (23,23), in both directions.
    DrawImageFile(&canvas.dc, path.toLocal8Bit().constData(), CRect(5, 5, 25, 25));
    EXPECT_EQ(canvas.At(6, 6), RGB(0, 128, 0));
    EXPECT_EQ(canvas.At(23, 23), RGB(0, 128, 0)) << "stretched in both directions";
    EXPECT_EQ(canvas.At(26, 26), kWhite);

    DrawCanvas small(30, 30);
    QImage dot(4, 2, QImage::Format_RGB32);
    dot.fill(QColor(0, 0, 128));
    QString dotPath = QDir::temp().filePath(QStringLiteral("wq_draw_dot.png"));
    ASSERT_TRUE(dot.save(dotPath));
    // The offsets work out as (11 - 4) / 2 = 3 across and (11 - 2) / 2 = 4 down from (5,5).
    DrawImageFile(&small.dc, dotPath.toLocal8Bit().constData(), CRect(5, 5, 16, 16));
    // Natural size, centred with offsets rounded towards zero: x 8..11, y 9..10.
    EXPECT_EQ(small.At(8, 9), RGB(0, 0, 128));
    EXPECT_EQ(small.At(11, 10), RGB(0, 0, 128));
    EXPECT_EQ(small.At(7, 9), kWhite);
    EXPECT_EQ(small.At(8, 11), kWhite);

    DrawCanvas missing(10, 10);
    DrawImageFile(&missing.dc, "/no/such/picture.png", CRect(0, 0, 10, 10));
    EXPECT_EQ(missing.At(5, 5), kWhite);
    // A missing file still yields an image object, with a status other than Ok, so a caller must
    // check the status and own the object.
    std::unique_ptr<Gdiplus::Image> failed(LoadImageFromFile("/no/such/picture.png"));
    ASSERT_NE(failed, nullptr);
    EXPECT_NE(failed->GetLastStatus(), Gdiplus::Ok);
}

TEST(Pictures, PngResources)
{
    // An unregistered id and bytes that are not a PNG both give null.
    EXPECT_EQ(LoadPngResource(65000), nullptr);
    RegisterBinaryResource("PNG", 65001, {1, 2, 3});
    EXPECT_EQ(LoadPngResource(65001), nullptr);
    QImage img(5, 3, QImage::Format_ARGB32);
    img.fill(QColor(1, 2, 3));
    RegisterBinaryResource("PNG", 65002, Encoded(img, "PNG"));
    std::unique_ptr<Gdiplus::Image> png(LoadPngResource(65002));
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(png->GetWidth(), 5u);
    EXPECT_EQ(png->GetHeight(), 3u);
}

TEST(DrawSmoothCurve, PointCounts)
{
    const COLORREF curve = RGB(27, 185, 215);
    DrawCanvas one(30, 30);
    POINT p1[] = {{5, 5}};
    // No colour is passed, so the expected blue-green is DrawSmoothCurve's own colour. One point
    // draws nothing, two points draw a straight line one pixel thick, and three points draw more
    // than 40 pixels of curve.
    DrawSmoothCurve(&one.dc, p1, 1, 0.5f);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x)
            ASSERT_EQ(one.At(x, y), kWhite);
    DrawCanvas two(30, 30);
    POINT p2[] = {{3, 10}, {25, 10}};
    DrawSmoothCurve(&two.dc, p2, 2, 0.5f);
    EXPECT_EQ(two.At(10, 10), curve);
    EXPECT_EQ(two.At(10, 9), kWhite);
    EXPECT_EQ(two.At(10, 11), kWhite);
    DrawCanvas three(30, 30);
    POINT p3[] = {{3, 20}, {15, 5}, {27, 20}};
    DrawSmoothCurve(&three.dc, p3, 3, 0.5f);
    int ink = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x)
            ink += three.At(x, y) != kWhite;
    EXPECT_GT(ink, 40);
}

TEST(Shapes, DropArrowTriangleAndDim)
{
    DrawCanvas canvas(20, 20);
    // Row 9 holds the arrow at least from x 7 to x 10, while row 8 above (10,10) stays empty.
    DrawDropArrow(&canvas.dc, kRed, 10, 10);
    EXPECT_EQ(canvas.At(10, 9), kRed);
    EXPECT_EQ(canvas.At(7, 9), kRed);
    EXPECT_EQ(canvas.At(10, 8), kWhite);
    DrawCanvas tri(20, 20);
    FillTriangle(&tri.dc, POINT{2, 2}, POINT{18, 2}, POINT{10, 18}, kBlue);
    EXPECT_EQ(tri.At(10, 5), kBlue);
    EXPECT_EQ(tri.At(2, 17), kWhite);
    DrawCanvas dim(10, 10);
    FillDimRect(&dim.dc, CRect(0, 0, 10, 10));
    // No colour is passed: white under the dimmed rectangle comes out with red near 55.
    EXPECT_NEAR(GetRValue(dim.At(5, 5)), 55, 1);
}
