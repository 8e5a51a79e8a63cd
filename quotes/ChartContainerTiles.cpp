// The empty pane's six tiles: a view to show, a split or closing the pane.
#include "quotes/ChartContainer.h"

#include <algorithm>

#include "common/draw/FontCache.h"
#include "common/draw/MemDC.h"
#include "platform/ui/Input.h"
#include "quotes/WndChartContainer.h"

namespace {

constexpr COLORREF TILE_TEXT = 0x502814;
constexpr COLORREF TILE_COLOURS[6] = {0x0078B4, 0xD28C46, 0x6ED246, 0x82825A, 0x82825A, 0x82825A};

struct TileSpec {
    int Id;
    const char* Caption;
};
constexpr TileSpec TILES[6] = {{1, "K线图"},     {2, "分时图"},     {0, "行情报价"},
                               {1007, "上下拆分"}, {1008, "左右拆分"}, {1009, "关闭窗口"}};

int MulDivInt(int value, int numerator, int denominator)
{
    // Multiplies in 64 bits and rounds to nearest. For example, channel 120 gives (135×60+127)/255
    // = 32, lifted to 152.
    return static_cast<int>((static_cast<long long>(value) * numerator + denominator / 2) / denominator);
}

// Each non-zero channel moves 60/255 of the way towards white.
COLORREF HoverColour(COLORREF colour)
{
    auto lift = [](int c) { return c == 0 ? 0 : c + MulDivInt(255 - c, 60, 255); };
    return RGB(lift(GetRValue(colour)), lift(GetGValue(colour)), lift(GetBValue(colour)));
}

}  // namespace

// Lays six tiles in a grid centred in the pane, each 70% of the pane across its columns and at
// most half as tall as wide. For example, 800×600 is wide, so 2 rows by 3 columns: tiles 186×93,
// starting at (121, 207), each shrunk 4 pixels per side.
std::vector<CRect> CChartContainer::TileRects(int width, int height)
{
    int rows = 6;
    int cols = 1;
    // Below 200 pixels wide the tiles stack in one column.
    if (width > 199) {
        const bool narrow = width < height || width < 400;
        rows = narrow ? 3 : 2;
        cols = narrow ? 2 : 3;
    }
    const int tileWidth = static_cast<int>(width * 0.7 / cols);
    int tileHeight = static_cast<int>(height * 0.7 / rows);
    tileHeight = std::min(tileHeight, tileWidth / 2);
    const int left = (width - tileWidth * cols) / 2;
    const int top = (height - tileHeight * rows) / 2;
    std::vector<CRect> rects;
    for (int i = 0; i < 6; ++i) {
        const int x = left + (i % cols) * tileWidth;
        const int y = top + (i / cols) * tileHeight;
        CRect cell(x, y, x + tileWidth, y + tileHeight);
        cell.DeflateRect(4, 4);
        rects.push_back(cell);
    }
    return rects;
}

void CChartContainer::OnPaint()
{
    CPaintDC paint(this);
    Quenvi::CMemDC mem(&paint);
    CRect client;
    GetClientRect(&client);
    mem.FillSolidRect(&client, RGB(0, 0, 0));
    // The black fill always clears the pane; tiles show only while no view is chosen.
    if (ViewKind == -1)
        PaintTiles(&mem);
}

void CChartContainer::PaintTiles(CDC* dc)
{
    CRect client;
    GetClientRect(&client);
    CPoint cursor;
    ::GetCursorPos(&cursor);
    ScreenToClient(&cursor);
    const std::vector<CRect> rects = TileRects(client.Width(), client.Height());
    // Tiles is rebuilt from what was just drawn, so clicks test the rectangles on screen.
    Tiles.clear();
    CFont* old = dc->SelectObject(GetCachedFont(105, 600));
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(TILE_TEXT);
    for (size_t i = 0; i < rects.size(); ++i) {
        CRect rect = rects[i];
        const COLORREF base = TILE_COLOURS[i % 6];
        dc->FillSolidRect(&rect, rect.PtInRect(cursor) ? HoverColour(base) : base);
        dc->DrawText(TILES[i].Caption, &rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        Tiles.push_back({TILES[i].Id, rect});
    }
    dc->SelectObject(old);
}

void CChartContainer::OnMouseMove(UINT flags, CPoint point)
{
    // Repaints without erasing on every move so the hover colour follows the cursor.
    if (ViewKind == -1)
        Invalidate(FALSE);
    CWnd::OnMouseMove(flags, point);
}

void CChartContainer::OnLButtonDown(UINT flags, CPoint point)
{
    for (const Tile& tile : Tiles) {
        if (!tile.Rect.PtInRect(point))
            continue;
        const int id = tile.Id;
        if (id <= 2) {
            // Clears the hit list so the old tiles take no clicks after the view changes.
            Tiles.clear();
            SwitchView(id == 1 ? 1 : id == 2 ? 2 : 0, true);
        } else if (Owner) {
            // The three split and close ids become 0, 1 and 2; with no Owner the click does
            // nothing.
            Owner->PostSplit(id - 1007, this);
        }
        return;
    }
    CWnd::OnLButtonDown(flags, point);
}

