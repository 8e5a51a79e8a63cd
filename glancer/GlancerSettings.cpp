/*
 * Keeps the style record and the two ladder switches as file-level globals behind accessors, so
 * every panel of the process reads and writes the same values. ResetGlancerStyle writes the
 * defaults into that shared record.
 */
#include "glancer/GlancerSettings.h"

#include "platform/ui/GdiObjects.h"

#include <cstring>

namespace {

GlancerStyle g_style;
bool g_depthBars = false;
bool g_cumulativeDepth = false;

// The description the system gives a 10.5-point "System" font.
LOGFONT SystemDataFont()
{
    // The font is created only to read its description back, and it is freed when it goes out of
    // scope.
    CFont font;
    font.CreatePointFont(105, "System");
    LOGFONT lf;
    font.GetLogFont(&lf);
    return lf;
}

} // namespace

GlancerStyle& GetGlancerStyle()
{
    return g_style;
}

void ResetGlancerStyle()
{
    GlancerStyle& s = g_style;
    s.DepthBarFlag = 0;
    s.TextColor = RGB(232, 232, 232);
    s.UpColor = RGB(255, 50, 50);
    s.DownColor = RGB(0, 230, 0);
    s.VolumeColor = RGB(255, 255, 0);
    s.BackColor = RGB(0, 0, 0);
    s.CumulativeColor = RGB(100, 101, 124);
    s.TitleColor = RGB(224, 224, 3);
    s.LineColor = RGB(19, 24, 36);
    s.FillColor = RGB(0, 0, 0);
    s.SpareColor1 = RGB(0, 0, 200);
    s.FiveLevelVolumeColor = RGB(192, 192, 0);
    for (COLORREF& c : s.SpareColors)
        c = RGB(192, 192, 192);
    s.TitleFont.lfHeight = 23;
    s.TitleFont.lfWidth = 0;
    s.TitleFont.lfWeight = FW_NORMAL;
    s.TitleFont.lfUnderline = 0;
    // Zeroing the whole face name first leaves no bytes of an older, longer face after the new
    // terminator.
    std::memset(s.TitleFont.lfFaceName, 0, sizeof(s.TitleFont.lfFaceName));
    std::strcpy(s.TitleFont.lfFaceName, "Microsoft YaHei");
    // Unlike the title font, the data font is replaced whole.
    s.DataFont = SystemDataFont();
}

bool GetDepthBarSwitch()
{
    return g_depthBars;
}

void SetDepthBarSwitch(bool on)
{
    g_depthBars = on;
}

bool GetCumulativeDepthSwitch()
{
    return g_cumulativeDepth;
}

void SetCumulativeDepthSwitch(bool on)
{
    g_cumulativeDepth = on;
}
