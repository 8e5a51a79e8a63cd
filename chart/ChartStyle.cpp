/*
 * Keeps one process-wide chart style together with the GDI fonts and row heights derived from it,
 * built lazily with default fonts on first access. Every accessor goes through Built, and
 * ReplaceChartStyle recomputes the derived objects after copying in a new record.
 */
#include "chart/ChartStyle.h"

#include "chart/ChartResources.h"
#include "common/draw/DrawHelpers.h"
#include "platform/ui/Resources.h"

#include <cmath>

namespace {

struct StyleStore {
    ChartStyle style;
    ChartStyleObjects objects;
    bool built = false;
};

StyleStore& Store()
{
    static StyleStore store;
    return store;
}

LOGFONT PointFont(int pointSize10)
{
    CFont font;
    font.CreatePointFont(pointSize10, "Microsoft YaHei");
    LOGFONT lf{};
    font.GetLogFont(&lf);
    return lf;
}

// Old fonts are deleted first so that CreateFontIndirect gets empty CFont objects; the bold
// caption font and the title font are derived here and are not fields of the style.
void Rebuild(StyleStore& s)
{
    ChartStyleObjects& o = s.objects;
    o.SmallFontObj.DeleteObject();
    o.CaptionFontObj.DeleteObject();
    o.CaptionBoldFontObj.DeleteObject();
    o.TitleFontObj.DeleteObject();
    o.SmallFontObj.CreateFontIndirect(&s.style.SmallFont);
    o.CaptionFontObj.CreateFontIndirect(&s.style.CaptionFont);
    LOGFONT bold = s.style.CaptionFont;
    bold.lfWeight = 700;
    o.CaptionBoldFontObj.CreateFontIndirect(&bold);
    LOGFONT title = PointFont(100);
    title.lfWeight = 600;
    o.TitleFontObj.CreateFontIndirect(&title);
    o.TimeAxisHeight = MeasureText("123", s.style.SmallFont).cy + 2;
    o.CaptionHeight = 24;
    // The caption is 24 high, or 1.2 times the sample height when that is larger; for example, h
    // 22 gives 26.4, cut to 26, while h 18 gives 21.6 and keeps 24.
    int h = MeasureText(LoadStringResource(IDS_CHART_CAPTION_SAMPLE), s.style.CaptionFont).cy;
    if (1.2 * h > 24)
        o.CaptionHeight = static_cast<int>(1.2 * h);
}

StyleStore& Built()
{
    StyleStore& s = Store();
    if (!s.built) {
        // Registration must come first because Rebuild loads the caption sample string.
        RegisterChartResources();
        s.style.SmallFont = PointFont(75);
        s.style.CaptionFont = PointFont(90);
        Rebuild(s);
        s.built = true;
    }
    return s;
}

} // namespace

ChartStyle& GetChartStyle()
{
    return Built().style;
}

ChartStyleObjects& GetChartStyleObjects()
{
    return Built().objects;
}

// A null style keeps the current record and only rebuilds; the result is always 1.
int ReplaceChartStyle(const ChartStyle* style)
{
    StyleStore& s = Built();
    if (style)
        s.style = *style;
    Rebuild(s);
    return 1;
}

double GetValueFillRatio()
{
    double f = GetChartStyle().ValueFillRatio;
    return std::fabs(f) < 1e-4 ? 0.9 : f;
}

double FillMargin(double lo, double hi)
{
    // For example, lo 10, hi 100 and ratio 0.9 give span 90, 90 / 0.9 = 100 and margin 5, so the
    // data fill 90% of [5, 105].
    double span = hi - lo;
    return (span / GetValueFillRatio() - span) / 2;
}
