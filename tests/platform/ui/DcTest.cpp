#include "platform/ui/Dc.h"
#include "platform/ui/TextDrawCheck.h"
#include "tests/platform/ui/UiTestSupport.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kInk = RGB(200, 30, 40);

// A memory context over a white bitmap.
struct Canvas {
    CDC dc;
    CBitmap bitmap;
    CBitmap* old = nullptr;
    Canvas(int w = 40, int h = 30)
    {
        dc.CreateCompatibleDC(nullptr);
        bitmap.CreateCompatibleBitmap(&dc, w, h);
        old = dc.SelectObject(&bitmap);
        dc.FillSolidRect(0, 0, w, h, kWhite);
    }
    COLORREF At(int x, int y) const { return dc.GetPixel(x, y); }
};

} // namespace

TEST(DcRules, LineToLeavesOutItsEndPixel)
{
    Canvas c;
    CPen pen(PS_SOLID, 1, kInk);
    c.dc.SelectObject(&pen);
    c.dc.MoveTo(2, 2);
    c.dc.LineTo(10, 2);
    EXPECT_EQ(c.At(2, 2), kInk);
    EXPECT_EQ(c.At(9, 2), kInk);
    EXPECT_EQ(c.At(10, 2), kWhite);
    c.dc.MoveTo(5, 5);
    c.dc.LineTo(9, 9);
    EXPECT_EQ(c.At(8, 8), kInk);
    EXPECT_EQ(c.At(9, 9), kWhite);
    EXPECT_EQ(c.dc.GetCurrentPosition(), CPoint(9, 9));
}

TEST(DcRules, StraightLinesInEveryDirectionLeaveOutTheirEndPixel)
{
    struct Line {
        POINT from, to;
        POINT first, beforeEnd;
    } lines[] = {
        {{3, 4}, {12, 4}, {3, 4}, {11, 4}},    // right
        {{12, 8}, {3, 8}, {12, 8}, {4, 8}},    // left
        {{20, 2}, {20, 12}, {20, 2}, {20, 11}}, // down
        {{25, 12}, {25, 2}, {25, 12}, {25, 3}}, // up
    };
    for (const Line& line : lines) {
        Canvas c;
        CPen pen(PS_SOLID, 1, kInk);
        c.dc.SelectObject(&pen);
        c.dc.MoveTo(line.from.x, line.from.y);
        c.dc.LineTo(line.to.x, line.to.y);
        EXPECT_EQ(c.At(line.first.x, line.first.y), kInk);
        EXPECT_EQ(c.At(line.beforeEnd.x, line.beforeEnd.y), kInk);
        EXPECT_EQ(c.At(line.to.x, line.to.y), kWhite) << line.to.x << "," << line.to.y;
        int inked = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                inked += c.At(x, y) == kInk ? 1 : 0;
        EXPECT_EQ(inked, std::abs(line.to.x - line.from.x) + std::abs(line.to.y - line.from.y));
    }
}

TEST(DcRules, RectangleAndFillRectLeaveOutRightAndBottom)
{
    Canvas c;
    CPen pen(PS_SOLID, 1, kInk);
    CBrush brush(RGB(0, 0, 255));
    c.dc.SelectObject(&pen);
    c.dc.SelectObject(&brush);
    c.dc.Rectangle(2, 2, 10, 8);
    EXPECT_EQ(c.At(2, 2), kInk);
    EXPECT_EQ(c.At(9, 7), kInk);
    EXPECT_EQ(c.At(10, 7), kWhite);
    EXPECT_EQ(c.At(9, 8), kWhite);
    EXPECT_EQ(c.At(5, 5), RGB(0, 0, 255));

    c.dc.SelectStockObject(NULL_PEN);
    c.dc.Rectangle(20, 2, 30, 8);   // without a pen one pixel smaller
    EXPECT_EQ(c.At(20, 2), RGB(0, 0, 255));
    EXPECT_EQ(c.At(28, 6), RGB(0, 0, 255));
    EXPECT_EQ(c.At(29, 6), kWhite);

    CRect r(2, 20, 6, 24);
    c.dc.FillRect(&r, &brush);
    EXPECT_EQ(c.At(5, 23), RGB(0, 0, 255));
    EXPECT_EQ(c.At(6, 23), kWhite);
    EXPECT_EQ(c.At(5, 24), kWhite);
}

TEST(DcRules, XorPenTwiceRestoresAndNotInverts)
{
    Canvas c;
    c.dc.FillSolidRect(0, 0, 40, 30, RGB(10, 20, 30));
    CPen pen(PS_SOLID, 1, RGB(255, 0, 255));
    c.dc.SelectObject(&pen);
    c.dc.SetROP2(R2_XORPEN);
    c.dc.MoveTo(0, 5);
    c.dc.LineTo(20, 5);
    EXPECT_EQ(c.At(3, 5), RGB(10 ^ 255, 20, 30 ^ 255));
    c.dc.MoveTo(0, 5);
    c.dc.LineTo(20, 5);
    EXPECT_EQ(c.At(3, 5), RGB(10, 20, 30));
    c.dc.SetROP2(R2_NOT);
    c.dc.MoveTo(0, 7);
    c.dc.LineTo(20, 7);
    EXPECT_EQ(c.At(3, 7), RGB(245, 235, 225));
}

TEST(DcRules, TransparentBltLeavesOutTheKeyColour)
{
    Canvas src(4, 1);
    src.dc.SetPixel(0, 0, RGB(33, 43, 57));
    src.dc.SetPixel(1, 0, kInk);
    src.dc.SetPixel(2, 0, RGB(33, 43, 57));
    src.dc.SetPixel(3, 0, RGB(1, 1, 1));
    Canvas dst(10, 3);
    dst.dc.TransparentBlt(2, 1, 4, 1, &src.dc, 0, 0, 4, 1, RGB(33, 43, 57));
    EXPECT_EQ(dst.At(2, 1), kWhite);
    EXPECT_EQ(dst.At(3, 1), kInk);
    EXPECT_EQ(dst.At(4, 1), kWhite);
    EXPECT_EQ(dst.At(5, 1), RGB(1, 1, 1));
    dst.dc.BitBlt(0, 0, 4, 1, &src.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(dst.At(0, 0), RGB(33, 43, 57));
}

TEST(DcRules, ClippingAndClipBox)
{
    Canvas c;
    c.dc.IntersectClipRect(5, 5, 10, 10);
    CRect box;
    EXPECT_EQ(c.dc.GetClipBox(&box), SIMPLEREGION);
    EXPECT_EQ(box, CRect(5, 5, 10, 10));
    c.dc.FillSolidRect(0, 0, 40, 30, kInk);
    EXPECT_EQ(c.At(5, 5), kInk);
    EXPECT_EQ(c.At(4, 5), kWhite);
    EXPECT_EQ(c.At(10, 9), kWhite);
    c.dc.SelectClipRgn(nullptr);
    c.dc.ExcludeClipRect(0, 0, 20, 30);
    c.dc.FillSolidRect(0, 0, 40, 30, RGB(0, 255, 0));
    EXPECT_EQ(c.At(19, 0), kWhite);
    EXPECT_EQ(c.At(20, 0), RGB(0, 255, 0));
}

// Many rectangles in one call land exactly where as many FillSolidRect calls
// put them, in their order, under the context's origin and clip, between
// drawing through the painter.
TEST(DcRules, FillSolidRectsMatchesFillSolidRectOneByOne)
{
    const RECT rects[] = {
        {1, 1, 12, 9},     // overlapped by the next two, which win
        {4, 2, 6, 20},
        {5, 5, 30, 7},
        {38, 25, 50, 40},  // partly outside
        {-5, -5, 3, 2},    // partly outside the other way
        {20, 12, 16, 18},  // right of left: FillSolidRect turns it round
        {10, 10, 10, 20},  // empty
        {0, 29, 40, 30},
    };
    const COLORREF colours[] = {kInk, RGB(0, 0, 255), RGB(0, 200, 0), kInk, RGB(9, 9, 9), RGB(1, 2, 3), kInk,
                                RGB(250, 250, 0)};
    const int n = static_cast<int>(std::size(rects));
    struct Setup {
        const char* name;
        void (*apply)(CDC&);
    } setups[] = {
        {"plain", [](CDC&) {}},
        {"origin", [](CDC& dc) { dc.SetViewportOrg(3, -2); }},
        {"clip", [](CDC& dc) {
             dc.ExcludeClipRect(8, 0, 14, 30);
             dc.ExcludeClipRect(0, 15, 40, 17);
         }},
    };
    for (const Setup& setup : setups) {
        Canvas one, many;
        CPen pen(PS_SOLID, 1, RGB(120, 0, 120));
        for (Canvas* c : {&one, &many}) {
            setup.apply(c->dc);
            c->dc.SelectObject(&pen);
            c->dc.MoveTo(0, 8);
            c->dc.LineTo(40, 8);
        }
        for (int i = 0; i < n; ++i)
            one.dc.FillSolidRect(&rects[i], colours[i]);
        many.dc.FillSolidRects(rects, colours, n);
        for (Canvas* c : {&one, &many}) {
            c->dc.MoveTo(2, 0);
            c->dc.LineTo(2, 30);
        }
        EXPECT_EQ(many.dc.GetBkColor(), one.dc.GetBkColor()) << setup.name;
        many.dc.SetViewportOrg(0, 0);
        one.dc.SetViewportOrg(0, 0);
        int differ = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                differ += one.At(x, y) != many.At(x, y) ? 1 : 0;
        EXPECT_EQ(differ, 0) << setup.name;
    }
}

// Translucent fills written straight into the pixels come out as the
// painter blends a translucent solid colour, for every opacity, over pixels
// of every shade, in rows long and short, under the context's origin and
// clip, right of left turned round.
TEST(DcRules, BlendSolidRectsMatchesThePaintersTranslucentFill)
{
    constexpr int kW = 70, kH = 24;
    const RECT rects[] = {
        {1, 1, 65, 5},     // a long row: many pixels at a time, and the rest
        {3, 2, 4, 22},     // a column one pixel wide, across the first
        {10, 6, 17, 9},    // seven pixels a row
        {20, 6, 28, 9},    // eight
        {60, 10, 80, 30},  // partly outside
        {40, 20, 30, 12},  // right of left, bottom above top
    };
    const int n = static_cast<int>(std::size(rects));
    const QPoint origin(2, -1);
    const QRect excluded(12, 0, 30, 4);  // device pixels left out of the clip
    for (const bool clipped : {false, true}) {
        for (const int alpha : {0, 1, 77, 128, 160, 220, 254, 255}) {
            for (const COLORREF colour : {RGB(255, 255, 255), RGB(200, 30, 40), RGB(0, 0, 0), RGB(13, 250, 97)}) {
                CDC dc;
                dc.CreateCompatibleDC(nullptr);
                CBitmap bitmap;
                bitmap.CreateCompatibleBitmap(&dc, kW, kH);
                CBitmap* old = dc.SelectObject(&bitmap);
                // A different shade in every pixel.
                for (int y = 0; y < kH; ++y)
                    for (int x = 0; x < kW; ++x)
                        dc.SetPixel(x, y, RGB((x * 37 + y * 11) % 256, (x * 5 + y * 53) % 256, (x * y * 7) % 256));
                QImage expected(kW, kH, QImage::Format_RGB32);
                bitmap.GetBitmapBits(kW * kH * 4, expected.bits());
                {
                    QPainter p(&expected);
                    if (clipped)
                        p.setClipRegion(QRegion(0, 0, kW, kH) - QRegion(excluded));
                    p.translate(origin);
                    const QColor fill(GetRValue(colour), GetGValue(colour), GetBValue(colour), alpha);
                    for (const RECT& r : rects)
                        p.fillRect(QRect(QPoint(std::min(r.left, r.right), std::min(r.top, r.bottom)),
                                         QPoint(std::max(r.left, r.right) - 1, std::max(r.top, r.bottom) - 1)),
                                   fill);
                }
                dc.SetViewportOrg(origin.x(), origin.y());
                if (clipped)
                    dc.ExcludeClipRect(excluded.left() - origin.x(), excluded.top() - origin.y(),
                                       excluded.right() + 1 - origin.x(), excluded.bottom() + 1 - origin.y());
                dc.BlendSolidRects(rects, n, colour, alpha);
                QImage blended(kW, kH, QImage::Format_RGB32);
                bitmap.GetBitmapBits(kW * kH * 4, blended.bits());
                dc.SelectObject(old);
                int differ = 0;
                for (int y = 0; y < kH; ++y)
                    for (int x = 0; x < kW; ++x)
                        differ += (blended.pixel(x, y) & 0xFFFFFF) != (expected.pixel(x, y) & 0xFFFFFF) ? 1 : 0;
                EXPECT_EQ(differ, 0) << "alpha " << alpha << " colour " << std::hex << colour << " clipped "
                                     << clipped;
            }
        }
    }
}

TEST(DcText, DrawTextFlagsAndCalcRect)
{
    Canvas c(200, 100);
    CFont font;
    font.CreatePointFont(90, "Microsoft YaHei");
    c.dc.SelectObject(&font);
    CSize one = c.dc.GetTextExtent("W", 1);
    CSize two = c.dc.GetTextExtent("WW", 2);
    EXPECT_GT(one.cx, 0);
    EXPECT_NEAR(two.cx, 2 * one.cx, 1);
    CRect calc(0, 0, 60, 0);
    int h = c.dc.DrawText("中文 换行 测试 更多 文字 一行", -1, &calc, DT_CALCRECT | DT_WORDBREAK);
    EXPECT_GT(h, one.cy);
    EXPECT_EQ(calc.Height(), h);
    EXPECT_LE(calc.Width(), 60);
    CRect single(0, 0, 10, 0);
    c.dc.DrawText("abc&def", -1, &single, DT_CALCRECT | DT_SINGLELINE);
    CRect noPrefix(0, 0, 10, 0);
    c.dc.DrawText("abc&def", -1, &noPrefix, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_LT(single.Width(), noPrefix.Width());
    c.dc.SetTextColor(RGB(0, 0, 0));
    c.dc.SetBkMode(TRANSPARENT);
    CRect right(0, 0, 200, 30);
    c.dc.DrawText("X", -1, &right, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
    bool inkLeft = false, inkRight = false;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 200; ++x)
            if (c.At(x, y) != kWhite)
                (x < 100 ? inkLeft : inkRight) = true;
    EXPECT_FALSE(inkLeft);
    EXPECT_TRUE(inkRight);
}

// The text check reports each line drawn: the text, the line as drawn, its
// width as the ink shows it, the rectangle; an ellipsis is reported as such,
// a measurement (DT_CALCRECT) is no drawing.
TEST(DcText, TheTextCheckReportsWhatIsDrawnAgainstItsRectangle)
{
    Canvas c(200, 40);
    CFont font;
    font.CreatePointFont(120, "Arial");
    c.dc.SelectObject(&font);
    c.dc.SetTextColor(RGB(0, 0, 0));
    c.dc.SetBkMode(TRANSPARENT);
    std::vector<TextDrawRecord> seen;
    SetTextDrawObserver([&](const TextDrawRecord& r) { seen.push_back(r); });
    ASSERT_TRUE(TextDrawCheckOn());
    CRect narrow(100, 0, 130, 30);
    c.dc.DrawText("-12.345", -1, &narrow, DT_RIGHT | DT_SINGLELINE | DT_NOPREFIX);
    CRect elided(0, 0, 40, 30);
    c.dc.DrawText("Abcdefghijkl", -1, &elided, DT_LEFT | DT_SINGLELINE | DT_END_ELLIPSIS);
    CRect calc(0, 0, 10, 0);
    c.dc.DrawText("measured only", -1, &calc, DT_CALCRECT | DT_SINGLELINE);
    SetTextDrawObserver(nullptr);
    EXPECT_FALSE(TextDrawCheckOn());
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].Text, CString("-12.345"));
    EXPECT_EQ(seen[0].Drawn, CString("-12.345"));
    EXPECT_EQ(seen[0].Width, c.dc.GetTextExtent("-12.345", 7).cx);
    EXPECT_EQ(seen[0].RectWidth(), 30);
    EXPECT_TRUE(seen[0].Overflows());
    EXPECT_FALSE(seen[0].Elided);
    // The width is the drawn width: the ink of the same text, drawn alone,
    // spans it (give or take the glyphs' side bearings).
    Canvas ink(200, 40);
    ink.dc.SelectObject(&font);
    ink.dc.SetTextColor(RGB(0, 0, 0));
    ink.dc.SetBkMode(TRANSPARENT);
    CRect wide(10, 0, 190, 30);
    ink.dc.DrawText("-12.345", -1, &wide, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
    int left = 200, right = -1;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 200; ++x)
            if (ink.At(x, y) != kWhite) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    EXPECT_NEAR(right - left + 1, seen[0].Width, 4);
    EXPECT_TRUE(seen[1].Elided);
    EXPECT_FALSE(seen[1].Overflows());
    EXPECT_NE(seen[1].Drawn, seen[1].Text);
}

// What DT_CALCRECT measures word-wrapped must fit when drawn: drawn into the
// measured rectangle the text breaks into the same lines, so the last line
// is inked inside the rectangle and nothing spills below it.
TEST(DcText, WordWrappedTextFitsTheRectangleItWasMeasuredIn)
{
    CFont font;
    font.CreatePointFont(105, "Microsoft YaHei");
    const char* texts[] = {
        "时间跨度: 27根 (1天)\n区间价格跨度: 65\n价格幅度: 62(1.77%)\n成交量: 61234手\n均量: 2268手\n增仓: -312手",
        "The tip window wraps this text at four hundred pixels and keeps every last word",
        "74986.80 74986.80 74986.80 74986.80 74986.80 74986.80 74986.80",
    };
    for (const char* text : texts) {
        for (int wrapAt : {60, 97, 130, 200, 400}) {
            SCOPED_TRACE(std::string(text).substr(0, 12) + " at " + std::to_string(wrapAt));
            Canvas c(420, 400);
            c.dc.SelectObject(&font);
            CRect measured(10, 10, 10 + wrapAt, 10);
            const int height = c.dc.DrawText(text, -1, &measured, DT_CALCRECT | DT_WORDBREAK);
            ASSERT_EQ(measured.Height(), height);
            // Measuring again at exactly the measured width gives the same size.
            CRect again(10, 10, measured.right, 10);
            c.dc.DrawText(text, -1, &again, DT_CALCRECT | DT_WORDBREAK);
            EXPECT_EQ(again.Width(), measured.Width());
            EXPECT_EQ(again.Height(), measured.Height());
            c.dc.SetTextColor(RGB(0, 0, 0));
            c.dc.SetBkMode(TRANSPARENT);
            CRect draw(10, 10, measured.right, 400);
            c.dc.DrawText(text, -1, &draw, DT_LEFT | DT_WORDBREAK);
            const int lineHeight = c.dc.GetTextExtent("X", 1).cy;
            bool lastLineInked = false, below = false;
            for (int y = 0; y < 400; ++y)
                for (int x = 0; x < 420; ++x)
                    if (c.At(x, y) != kWhite) {
                        // (antialiased descenders may touch the pixel row below)
                        if (y > measured.bottom + 1)
                            below = true;
                        else if (y >= measured.bottom - lineHeight)
                            lastLineInked = true;
                    }
            EXPECT_TRUE(lastLineInked);
            EXPECT_FALSE(below);
        }
    }
}

// A text clipped to its own small rectangle is drawn on a copy of the
// rectangle's pixels and copied back: it must come out exactly as the
// context's painter draws it under the same clip, on any background, at any
// origin, whichever way its glyphs cross the rectangle's edges.
TEST(DcText, TextClippedToASmallRectangleIsDrawnAsUnderTheContextsClip)
{
    CFont pointFont, valueFont, boldFont, underlinedFont, italicFont;
    pointFont.CreatePointFont(90, "Microsoft YaHei");
    valueFont.CreatePointFont(105, "Arial");
    LOGFONT bold = {};
    bold.lfHeight = -12;
    bold.lfWeight = FW_BOLD;
    strcpy(bold.lfFaceName, "SimSun");
    boldFont.CreateFontIndirect(&bold);
    // (drawn by the painter itself rather than from a kept shaping)
    LOGFONT underlined = bold;
    underlined.lfWeight = FW_NORMAL;
    underlined.lfUnderline = TRUE;
    underlinedFont.CreateFontIndirect(&underlined);
    LOGFONT italic = bold;
    italic.lfHeight = -15;
    italic.lfWeight = FW_NORMAL;
    italic.lfItalic = TRUE;
    strcpy(italic.lfFaceName, "Arial");
    italicFont.CreateFontIndirect(&italic);
    CFont* fonts[] = {&pointFont, &valueFont, &boldFont, &underlinedFont, &italicFont};
    const char* texts[] = {"69174.00", "开盘", "-0.07%", "AVfi Tj", "成交:78730   ", "涨跌 幅度 换行 测试", "jfj/(y)", "   "};
    struct Place {
        CRect rect;
        UINT format;
    } places[] = {
        {CRect(10, 12, 58, 25), DT_RIGHT | DT_VCENTER | DT_SINGLELINE},   // a row lower than the glyphs
        {CRect(10, 12, 60, 25), DT_CENTER | DT_VCENTER | DT_SINGLELINE},
        {CRect(30, 40, 50, 70), DT_LEFT | DT_SINGLELINE},                 // narrower than the text
        {CRect(-6, 80, 30, 100), DT_LEFT | DT_BOTTOM | DT_SINGLELINE},    // partly off the bitmap
        {CRect(70, 5, 118, 60), DT_LEFT | DT_WORDBREAK},                  // several lines
        {CRect(-9, -9, 130, 120), DT_CENTER | DT_VCENTER | DT_SINGLELINE}, // around the context's clip
    };
    for (CFont* font : fonts)
        for (const char* text : texts)
            for (const Place& place : places)
                for (int opaque = 0; opaque < 2; ++opaque) {
                    SCOPED_TRACE(std::string(text) + " at " + std::to_string(place.rect.left) + "," +
                                 std::to_string(place.rect.top) + (opaque ? " opaque" : ""));
                    auto draw = [&](Canvas& c, bool ownClip) {
                        // A background that shows how each pixel was blended.
                        for (int x = 0; x < 120; x += 7)
                            c.dc.FillSolidRect(x, 0, 7, 110, RGB(30 * (x / 7 % 8), 250 - x, 90 + x));
                        c.dc.SetViewportOrg(1, 2);
                        c.dc.IntersectClipRect(0, 0, 115, 100);
                        c.dc.SelectObject(font);
                        c.dc.SetTextColor(RGB(240, 230, 40));
                        c.dc.SetBkColor(RGB(10, 20, 200));
                        c.dc.SetBkMode(opaque ? OPAQUE : TRANSPARENT);
                        CRect r = place.rect;
                        if (ownClip) {
                            c.dc.DrawText(text, -1, &r, place.format);
                        } else {
                            const int saved = c.dc.SaveDC();
                            c.dc.IntersectClipRect(&r);
                            c.dc.DrawText(text, -1, &r, place.format | DT_NOCLIP);
                            c.dc.RestoreDC(saved);
                        }
                    };
                    Canvas own(120, 110), underClip(120, 110);
                    draw(own, true);
                    draw(underClip, false);
                    int differ = 0;
                    for (int y = 0; y < 110; ++y)
                        for (int x = 0; x < 120; ++x)
                            differ += own.At(x, y) != underClip.At(x, y) ? 1 : 0;
                    EXPECT_EQ(differ, 0);
                }
}
