/*
 * Builds the single grid style from the fonts the shell's source supplies, or from defaults, and
 * measures the unit width the table is sized in. GetGridStyle runs Init once. Init creates both
 * fonts and bumps FontGeneration when they differ from the last Init. It then sets the row height
 * from a width measured with the new Latin font, a measurement that goes back through
 * GetGridStyle.
 */
#include "quotes/GridStyle.h"

#include <cstring>

#include "platform/ui/Dc.h"

namespace {

GridFontSource& FontSource()
{
    static GridFontSource source;
    return source;
}

LOGFONT ScreenPointFont(int pointSize10, const char* face)
{
    CFont font;
    // The size is in tenths of a point: 130 gives 13 points.
    font.CreatePointFont(pointSize10, face);
    LOGFONT log;
    font.GetLogFont(&log);
    return log;
}

void ReadGridFonts(LOGFONT& latin, LOGFONT& chinese)
{
    if (FontSource()) {
        FontSource()(latin, chinese);
        return;
    }
    latin = ScreenPointFont(130, "Calibri");
    chinese = ScreenPointFont(120, "simsun");
}

// 0 until the first measurement; GetGridUnitWidth then keeps the result.
int g_unitWidth = 0;

// The members the settings keep of a grid font.
bool SameFont(const LOGFONT& a, const LOGFONT& b)
{
    return a.lfHeight == b.lfHeight && a.lfWidth == b.lfWidth && a.lfWeight == b.lfWeight &&
           a.lfItalic == b.lfItalic && std::strncmp(a.lfFaceName, b.lfFaceName, LF_FACESIZE) == 0;
}

int MeasureUnitWidth()
{
    // Truncates after scaling: a 9-pixel digit gives 13, a 10-pixel one 15.
    return static_cast<int>(ScreenTextWidth("8", &GetGridStyle().LatinFont) * 1.5);
}

}  // namespace

int ScreenTextWidth(const CString& text, CFont* font)
{
    HDC screen = ::GetDC(nullptr);
    CDC* dc = CDC::FromHandle(screen);
    if (!dc)
        return 0;
    CFont* old = font ? dc->SelectObject(font) : nullptr;
    const int width = dc->GetTextExtent(text).cx;
    if (old)
        dc->SelectObject(old);
    ::ReleaseDC(nullptr, screen);
    return width;
}

void SetGridFontSource(GridFontSource source)
{
    FontSource() = std::move(source);
}

void QG_Style::Init()
{
    LOGFONT latin;
    LOGFONT chinese;
    ReadGridFonts(latin, chinese);
    // No handle yet means the first Init, which is not counted as a change of fonts.
    if (LatinFont.GetSafeHandle() && (!SameFont(latin, m_latin) || !SameFont(chinese, m_chinese)))
        ++FontGeneration;
    m_latin = latin;
    m_chinese = chinese;
    LatinFont.DeleteObject();
    ChineseFont.DeleteObject();
    LatinFont.CreateFontIndirect(&latin);
    ChineseFont.CreateFontIndirect(&chinese);

    HeaderSeparatorColour = RGB(0, 0, 0);
    HeaderBackColour = RGB(0, 0, 0);
    SelectedFrameColour = RGB(150, 150, 0);
    BackColour = RGB(0, 0, 0);
    GridLineColour = RGB(0, 0, 0);
    HeaderTextColour = RGB(0, 220, 220);
    UpColour = RGB(255, 60, 57);
    DownColour = RGB(0, 231, 0);
    KeyTextColour = RGB(255, 255, 0);
    NeutralColour = RGB(220, 210, 0);
    // recompute is true so the width follows the fonts just made; a 15-pixel unit gives rows 30
    // pixels high.
    RowHeight = 2 * GetGridUnitWidth(true);
}

QG_Style& GetGridStyle()
{
    static QG_Style style;
    // Set before Init, which measures with the style's own Latin font.
    static bool initialised = false;
    if (!initialised) {
        initialised = true;
        style.Init();
    }
    return style;
}

int GetGridUnitWidth(bool recompute)
{
    if (g_unitWidth == 0 || recompute)
        g_unitWidth = MeasureUnitWidth();
    return g_unitWidth;
}
