// Painting of the trade panel: the band with the summary and its two icons,
// the grey area below it, and the drawn controls of the order entry.
#include <cstdio>

#include "common/Paths.h"
#include "common/draw/DrawHelpers.h"
#include "common/draw/FontCache.h"
#include "common/draw/MemDC.h"
#include "platform/ui/Input.h"
#include "trade/DlgTradePanel.h"

namespace {

constexpr COLORREF kBandColour = RGB(45, 57, 83);
constexpr COLORREF kHotIconColour = RGB(100, 130, 150);
constexpr COLORREF kSummaryColour = RGB(230, 240, 255);
constexpr COLORREF kBelowBandColour = RGB(230, 230, 230);
constexpr COLORREF kFloatFrameColour = RGB(45, 97, 133);
constexpr COLORREF kEntryFrameColour = RGB(200, 200, 200);
constexpr COLORREF kCancelTextColour = RGB(30, 36, 50);

// Pictures are loaded from the icon\trade folder below the module's directory.
CString TradePicture(const char* name)
{
    return GetModuleDir() + "\\icon\\trade\\" + name;
}

}  // namespace

BOOL CDlgTradePanel::OnEraseBkgnd(CDC*)
{
    // Painting covers every pixel through the double buffer.
    return TRUE;
}

void CDlgTradePanel::OnPaint()
{
    CPaintDC paint(this);
    Quenvi::CMemDC dc(&paint);
    Draw(&dc);
}

// True when the cursor, converted to client coordinates, lies inside the rectangle.
bool CDlgTradePanel::IsHot(const RECT& rect) const
{
    CPoint cursor;
    GetCursorPos(&cursor);
    ScreenToClient(&cursor);
    return CRect(rect).PtInRect(cursor) != FALSE;
}

void CDlgTradePanel::Draw(CDC* dc)
{
    CRect client;
    GetClientRect(&client);
    CRect frame = EntryFrame();
    // The band ends 6 px above the entry frame; below it the area is filled grey.
    int bandBottom = frame.top - 6;
    dc->FillSolidRect(client.left, client.top, client.Width(), bandBottom - client.top, kBandColour);
    dc->SetBkMode(TRANSPARENT);
    DrawSummary(dc, bandBottom);
    DrawBandIcons(dc, client);
    dc->FillSolidRect(client.left, bandBottom, client.Width(), client.bottom - bandBottom, kBelowBandColour);
    // A floating panel also gets a coloured frame around its whole client area.
    if (IsFloating())
        dc->Draw3dRect(&client, kFloatFrameColour, kFloatFrameColour);
    for (BuySellBtn& button : m_buttons)
        button.Draw(dc);
    dc->Draw3dRect(&frame, kEntryFrameColour, kEntryFrameColour);
    DrawEntryArea(dc);
}

void CDlgTradePanel::DrawSummary(CDC* dc, int bandBottom)
{
    CFont* old = dc->SelectObject(GetAppFont(105, 600));
    // Column steps are measured from sample texts of typical width: after the name the next line
    // starts a further along, after items 1 to 3 it moves b+20, and after later items c, which
    // includes a 20 px gap.
    int a = dc->GetTextExtent("模拟账号ABC").cx;
    int b = dc->GetTextExtent("权益:19434534.22").cx;
    int c = dc->GetTextExtent("手续费:134539.22").cx + 20;
    dc->SetTextColor(kSummaryColour);
    int x = 20;
    for (size_t i = 0; i < m_summary.size(); ++i) {
        // Every line is clipped to the width of the equity sample plus 20 px, whatever its
        // position.
        CRect line(x, 0, x + b + 20, bandBottom);
        dc->DrawText(m_summary[i].c_str(), -1, &line, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        x += i == 0 ? a : i <= 3 ? b + 20 : c;
    }
    dc->SelectObject(old);
}

void CDlgTradePanel::DrawBandIcons(CDC* dc, const CRect& client)
{
    // Both icon rectangles are recomputed from the client size on every paint and stored for later
    // use.
    m_rcPopOut.SetRect(client.right - 54, client.top + 4, client.right - 34, client.top + 20);
    if (IsHot(m_rcPopOut))
        dc->FillSolidRect(&m_rcPopOut, kHotIconColour);
    CRect picture = m_rcPopOut;
    picture.DeflateRect(2, 2);
    DrawImageFile(dc, TradePicture(IsFloating() ? "脱离.png" : "弹出.png"), picture);

    m_rcClose.SetRect(client.right - 26, client.top + 4, client.right - 4, client.top + 20);
    if (IsHot(m_rcClose))
        dc->FillSolidRect(&m_rcClose, kHotIconColour);
    CRect glyph = m_rcClose;
    glyph.DeflateRect(2, 2);
    dc->FillSolidRect(&glyph, kBandColour);
    CPoint centre = glyph.CenterPoint();
    // The 22-px close box shrinks to 18 px, so half is 5 and the cross spans 10 px.
    int half = glyph.Width() / 2 - 4;
    DrawLineAA(dc, CPoint(centre.x - half, centre.y - half), CPoint(centre.x + half, centre.y + half),
               RGB(250, 250, 250), 2);
    DrawLineAA(dc, CPoint(centre.x - half, centre.y + half), CPoint(centre.x + half, centre.y - half),
               RGB(250, 250, 250), 2);
}

void CDlgTradePanel::DrawEntryArea(CDC* dc)
{
    // Hot highlights show only while the left button is up; a negative key state means it is held.
    bool buttonUp = GetKeyState(VK_LBUTTON) >= 0;
    COLORREF cancelFill = IsHot(m_rcCancel) && buttonUp ? RGB(170, 220, 255) : RGB(200, 230, 255);
    DrawRoundRectAA(dc, m_rcCancel.left, m_rcCancel.top, m_rcCancel.Width(), m_rcCancel.Height(), 2,
                    RGB(90, 180, 235), 1, cancelFill, TRUE, 255);
    CFont* old = dc->SelectObject(GetAppFont(105, 600));
    dc->SetTextColor(kCancelTextColour);
    CRect cancel = m_rcCancel;
    dc->DrawText("撤单", -1, &cancel, DT_CENTER | DT_VCENTER | DT_SINGLELINE);

    dc->SelectObject(GetAppFont(90, 500));
    for (QuantityPreset& preset : m_presets) {
        CRect r(preset.rect);
        dc->FillSolidRect(&r, IsHot(r) && buttonUp ? RGB(220, 210, 135) : RGB(255, 255, 255));
        dc->Draw3dRect(&r, RGB(200, 200, 210), RGB(200, 200, 210));
        dc->DrawText(preset.caption, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    dc->SelectObject(old);

    DrawToggle(dc, m_rcLock, m_bLocked);
    DrawToggle(dc, m_rcCounterPrice, m_bCounterPrice);
    DrawPriceLimits(dc);
}

void CDlgTradePanel::DrawToggle(CDC* dc, const CRect& rect, bool on)
{
    // On draws a sunken edge, an idle hot toggle draws a raised one, and an idle toggle that is
    // not hot draws no edge.
    if (on)
        dc->Draw3dRect(&rect, RGB(200, 200, 200), RGB(255, 255, 255));
    else if (IsHot(rect))
        dc->Draw3dRect(&rect, RGB(255, 255, 255), RGB(200, 200, 200));
    CRect picture = rect;
    picture.DeflateRect(4, 4);
    DrawImageFile(dc, TradePicture(on ? "锁.png" : "解锁.png"), picture);
}

void CDlgTradePanel::DrawPriceLimits(CDC* dc)
{
    const DC_Quote& quote = m_quote.Quote;
    // Nothing is drawn until the quote carries an upper limit above 1.0.
    if (quote.UpperLimit <= 1.0)
        return;
    int decimals = m_contract.Breed ? m_contract.Breed->Decimals : 0;
    CFont* old = dc->SelectObject(GetAppFont(105, 600));
    int h = dc->GetTextExtent("hfef涨").cy;
    CRect frame = EntryFrame();
    // Two right-aligned rows of equal height: the upper limit in red sits directly above the lower
    // limit in green.
    CRect upper(frame.right - 300, frame.top + 2, frame.right - 6, frame.top + h + 6);
    CRect lower(upper.left, upper.bottom, upper.right, upper.bottom + upper.Height());
    char text[64];
    std::snprintf(text, sizeof(text), "%.*f 涨板", decimals, static_cast<double>(quote.UpperLimit));
    dc->SetTextColor(RGB(220, 0, 0));
    dc->DrawText(text, -1, &upper, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
    std::snprintf(text, sizeof(text), "%.*f 跌板", decimals, static_cast<double>(quote.LowerLimit));
    dc->SetTextColor(RGB(0, 200, 0));
    dc->DrawText(text, -1, &lower, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
    dc->SelectObject(old);
}
