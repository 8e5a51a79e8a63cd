/*
 * Checks the cached application fonts: a lookup by size and weight gives back one shared font
 * object, a different weight gives another object of the same height, and the Chinese face and
 * named faces resolve to installed families. Glyph checks draw text in black on a white DrawCanvas
 * and read the pixels back.
 */
#include "common/draw/FontCache.h"
#include "tests/common/draw/DrawTestCanvas.h"

#include "platform/ui/GdiData.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>

#include <gtest/gtest.h>

TEST(FontCache, SameKeySameFontAndWeightKeepsHeight)
{
    CFont* a = GetCachedFont(95, 400);   // the lookup builds the map too
    CFont* b = GetAppFont(95, 400);
    EXPECT_EQ(a, b);
    CFont* bold = GetAppFont(95, 700);
    EXPECT_NE(bold, a);
    LOGFONT la, lb;
    a->GetLogFont(&la);
    bold->GetLogFont(&lb);
    EXPECT_EQ(la.lfHeight, lb.lfHeight);
    // The size is scaled by 96/720, so 95 gives 95*96/720 = 12.67, rounded by MulDiv to a height
    // of -13.
    EXPECT_EQ(la.lfHeight, -MulDiv(95, 96, 720));
    EXPECT_EQ(lb.lfWeight, 700);
    EXPECT_STREQ(la.lfFaceName, "Microsoft YaHei");
}

// Each Chinese character renders as its own glyph: a missing glyph would
// draw the same box for all of them.
TEST(FontCache, ChineseRendersWithRealGlyphsAtCachedSizes)
{
    const char* chars[] = {"中", "文", "期", "货"};
    // Each size and weight is looked up through the cache, so this runs on the same font objects
    // other callers get.
    for (int size : {90, 105, 115, 120}) {
        CFont* font = GetAppFont(size, 500);
        QFontInfo info(font->Data()->font);
        EXPECT_EQ(info.family(), QStringLiteral("WenQuanYi Micro Hei"));
        std::vector<std::vector<COLORREF>> glyphs;
        for (const char* ch : chars) {
            DrawCanvas canvas(30, 30);
            canvas.dc.SelectObject(font);
            canvas.dc.SetBkMode(TRANSPARENT);
            canvas.dc.SetTextColor(RGB(0, 0, 0));
            canvas.dc.TextOut(2, 2, ch);
            std::vector<COLORREF> pixels;
            int ink = 0;
            for (int y = 0; y < 30; ++y)
                for (int x = 0; x < 30; ++x) {
                    pixels.push_back(canvas.At(x, y));
                    // Any pixel that is not the white background counts as ink, so a blank glyph
                    // fails the count below.
                    ink += canvas.At(x, y) != RGB(255, 255, 255);
                }
            EXPECT_GT(ink, 10) << size;
            glyphs.push_back(pixels);
        }
        // Every pair of characters is compared pixel for pixel, so one shared fallback box for all
        // four would fail here.
        for (size_t i = 0; i < glyphs.size(); ++i)
            for (size_t j = i + 1; j < glyphs.size(); ++j)
                EXPECT_NE(glyphs[i], glyphs[j]) << "size " << size << " chars " << i << "," << j;
        QFontMetrics fm(font->Data()->font);
        EXPECT_TRUE(fm.inFont(QChar(0x4E2D)));
    }
}

TEST(Fonts, NamedFacesMapToInstalledFonts)
{
    struct Case {
        const char* face;
        const char* family;
    };
    // Each requested face is paired with the installed family it is expected to resolve to.
    for (Case c : {Case{"Arial", "Liberation Sans"}, Case{"Calibri", "Carlito"}, Case{"SimSun", "WenQuanYi Micro Hei"},
                   Case{"微软雅黑", "WenQuanYi Micro Hei"}}) {
        CFont font;
        font.CreatePointFont(100, c.face);
        EXPECT_EQ(QFontInfo(font.Data()->font).family(), QString::fromLatin1(c.family)) << c.family;
    }
}
