/*
 * Keeps one font per size-and-weight pair in a function-local map keyed by both numbers, such as
 * "90_500". GetAppFont only makes sure the map exists and then does the same lookup, and the map
 * owns each font until static destruction.
 */
#include "common/draw/FontCache.h"

#include <map>
#include <memory>

namespace {

std::map<CString, std::unique_ptr<CFont>>& FontMap()
{
    static std::map<CString, std::unique_ptr<CFont>> fonts;
    return fonts;
}

} // namespace

CFont* GetAppFont(int pointSize10, int weight)
{
    FontMap();
    return GetCachedFont(pointSize10, weight);
}

CFont* GetCachedFont(int pointSize10, int weight)
{
    auto& fonts = FontMap();
    CString key;
    key.Format("%d_%d", pointSize10, weight);
    // A repeated pair returns the font made the first time, so all callers share one object.
    auto it = fonts.find(key);
    if (it != fonts.end())
        return it->second.get();
    // The height comes from the point size for the screen; only the weight
    // changes afterwards.
    CFont pointFont;
    pointFont.CreatePointFont(pointSize10, "Microsoft YaHei");
    LOGFONT lf;
    pointFont.GetLogFont(&lf);
    lf.lfWeight = weight;
    pointFont.DeleteObject();
    auto font = std::make_unique<CFont>();
    font->CreateFontIndirect(&lf);
    CFont* result = font.get();
    // The map holds the unique_ptr and not the font itself, so the returned pointer stays valid as
    // further entries are added.
    fonts.emplace(key, std::move(font));
    return result;
}
