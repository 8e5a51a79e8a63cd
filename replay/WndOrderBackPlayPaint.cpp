// Painting of the bill replay window: the control strip, the cards and the
// title card that fades in while a trade's bars load.
#include "replay/WndOrderBackPlay.h"

#include <algorithm>

#include "common/draw/DrawHelpers.h"
#include "common/draw/FontCache.h"
#include "common/draw/MemDC.h"
#include "common/Paths.h"
#include "include/OrderBackPlayNotify.h"
#include "platform/base/CTime.h"
#include "platform/ui/Dc.h"
#include "quotes/FittedText.h"

namespace {

constexpr COLORREF kStripFill = RGB(18, 26, 39);
constexpr COLORREF kButtonColour = RGB(210, 220, 230);
constexpr COLORREF kHotColour = RGB(255, 255, 0);
constexpr int kButtonSize = 16;

void Text(CDC* dc, const CString& text, CRect rect, COLORREF colour, CFont* font, UINT format)
{
    CFont* old = dc->SelectObject(font);
    dc->SetTextColor(colour);
    dc->DrawText(text, &rect, format | DT_SINGLELINE | DT_NOPREFIX);
    dc->SelectObject(old);
}

void Triangle(CDC* dc, int left, int top, int width, int height, bool right, COLORREF colour)
{
    const int mid = top + height / 2;
    if (right)
        FillTriangle(dc, CPoint(left, top), CPoint(left, top + height), CPoint(left + width, mid), colour);
    else
        FillTriangle(dc, CPoint(left + width, top), CPoint(left + width, top + height), CPoint(left, mid), colour);
}

} // namespace

// A card's title ends before the note icon: a long name takes a smaller
// face, and one still too long loses the end of its product part, never its
// month ("精对苯二…1705"), as the quote table shortens names.
CardTitleLook CWndOrderBackPlay::FitCardTitle(CDC* dc, const CString& title, int width)
{
    CardTitleLook look{title, GetAppFont(105, 700)};
    CFont* old = dc->SelectObject(look.Font);
    if (dc->GetTextExtent(title).cx > width) {
        look.Font = GetAppFont(90, 700);
        dc->SelectObject(look.Font);
        look.Text = ShortenedName(dc, title, width);
    }
    dc->SelectObject(old);
    return look;
}

void CWndOrderBackPlay::LayoutControls(const CRect& client)
{
    // The control strip's rectangles are worked out again on every paint and every hover test, so
    // clicks are tested against the layout that was last drawn. The play button is centred; stop
    // sits 30 pixels to its right, forward 60 to its right, and backward 50 to its left. For a
    // client 800 wide, cx is 400, so play spans 392–408, stop 422–438, forward 452–468 and
    // backward 342–358.
    const int top = client.bottom - kStripHeight + 10;  // the control strip
    const int y = top + 12;
    const int cx = client.Width() / 2;
    PlayRect = CRect(cx - kButtonSize / 2, y, cx + kButtonSize / 2, y + kButtonSize);
    StopRect = PlayRect;
    StopRect.OffsetRect(30, 0);
    ForwardRect = StopRect;
    ForwardRect.OffsetRect(30, 0);
    BackwardRect = PlayRect;
    BackwardRect.OffsetRect(-50, 0);
    // A thumb exists only while the cards are wider than the client. An empty ThumbRect tells the
    // hover and click code that there is no scroll bar.
    ThumbRect.SetRectEmpty();
    const int total = static_cast<int>(Cards.size()) * kCardWidth;
    if (total > client.Width()) {
        // The thumb's centre moves from x 10 across the client width less 20, in proportion to the
        // scroll. With width 500, cards 1000 wide and an offset of 250: 10 + 480 * 250 / 500 =
        // 250. The divisor cannot be zero here, because total exceeds the width.
        const int thumbX = 10 + (client.Width() - 20) * ScrollOffset / (total - client.Width());
        ThumbRect = CRect(thumbX - 10, top + 2 - 10, thumbX + 10, top + 2 + 10);
    }
}

void CWndOrderBackPlay::BuildSlots(const CRect& client)
{
    Slots.clear();
    // Slots start ten cards before the first visible one and stop once a card begins more than 100
    // pixels past the right edge. Cards cut off at either side still get slots.
    const int top = client.bottom - kStripHeight + 50;
    for (int i = std::max(ScrollOffset / kCardWidth - 10, 0); i < static_cast<int>(Cards.size()); ++i) {
        const int x = i * kCardWidth - ScrollOffset;
        if (x > client.right + 100)
            break;
        CardSlot slot;
        slot.Index = i;
        slot.Card = CRect(x + 10, top + 10, x + kCardWidth - 10, client.bottom - 10);
        // The hovered card is lifted 6 pixels. Its note icon moves with it, so hit tests follow
        // the raised card.
        if (i == HoverCard)
            slot.Card.OffsetRect(0, -6);
        // The note icon's rectangle must match the icon DrawCard draws. Otherwise clicks and tips
        // land beside the picture.
        slot.NoteIcon = CRect(slot.Card.right - 46, slot.Card.top + 16, slot.Card.right - 20, slot.Card.top + 42);
        Slots.push_back(slot);
    }
}

int CWndOrderBackPlay::CardAt(CPoint point, bool* onNoteIcon)
{
    CRect client;
    GetClientRect(&client);
    // Slots are rebuilt on every hit test, so they follow the current scroll offset and hover
    // card. UpdateNoteTip reads this rebuild right after calling CardAt.
    BuildSlots(client);
    *onNoteIcon = false;
    // The icon is tested before its card, because the icon lies inside the card. The result is -1
    // when the point is on no card.
    for (const CardSlot& slot : Slots) {
        if (slot.NoteIcon.PtInRect(point)) {
            *onNoteIcon = true;
            return slot.Index;
        }
        if (slot.Card.PtInRect(point))
            return slot.Index;
    }
    return -1;
}

void CWndOrderBackPlay::OnPaint()
{
    CPaintDC paint(this);
    Quenvi::CMemDC dc(&paint);
    Draw(&dc);
}

void CWndOrderBackPlay::Draw(CDC* dc)
{
    CRect client;
    GetClientRect(&client);
    // Drawing order matters. Background and toolbar band come first, then the controls, then the
    // cards. The title card's fade overlay goes above those, and the chart frames are drawn last
    // of all.
    dc->FillSolidRect(&client, RGB(0, 0, 0));
    CRect top(0, 0, client.right, kToolbarHeight);
    dc->FillSolidRect(&top, RGB(36, 44, 63));
    dc->SetBkMode(TRANSPARENT);
    // The layout is computed before DrawControls, which reads ThumbRect and the button rectangles.
    LayoutControls(client);
    DrawControls(dc, client);
    DrawCards(dc, client);
    if (TitleState != 0)
        DrawTitleCard(dc, client);
    ChartManager.PaintFrames(dc);
}

void CWndOrderBackPlay::DrawControls(CDC* dc, const CRect& client)
{
    const int top = client.bottom - kStripHeight + 10;
    CRect strip(0, top, client.right, top + 40);
    dc->FillSolidRect(&strip, kStripFill);
    const int total = static_cast<int>(Cards.size()) * kCardWidth;
    if (total > client.Width()) {
        CRect track(10, top, client.right - 10, top + 4);
        dc->FillSolidRect(&track, RGB(174, 181, 193));
        const int cx = ThumbRect.CenterPoint().x, cy = ThumbRect.CenterPoint().y;
        // The track left of the thumb's centre is painted darker, marking how far the strip is
        // scrolled.
        CRect done(10, top, cx, top + 4);
        dc->FillSolidRect(&done, RGB(45, 57, 83));
        // The thumb is fully opaque while hovered (code 5) or dragged; otherwise it is drawn at
        // alpha 200.
        const int alpha = HoverButton == 5 || Dragging ? 255 : 200;
        FillCircle(dc, cx, cy, RGB(230, 230, 0), 10, alpha);
        FillCircle(dc, cx, cy, RGB(0, 0, 0), 8, alpha);
        FillCircle(dc, cx, cy, RGB(210, 210, 0), 5, alpha);
    }
    // The button codes match SetHover's: 1 is play, 2 stop, 3 forward, 4 backward.
    auto colour = [this](int button) { return HoverButton == button ? kHotColour : kButtonColour; };
    // While paused, the button shows a play triangle. While playing, it shows two 5-pixel bars
    // with a 6-pixel gap between them (16 − 5 − 5).
    if (Paused) {
        Triangle(dc, PlayRect.left, PlayRect.top, kButtonSize, kButtonSize, true, colour(1));
    } else {
        CRect bar(PlayRect.left, PlayRect.top, PlayRect.left + 5, PlayRect.bottom);
        dc->FillSolidRect(&bar, colour(1));
        bar.OffsetRect(kButtonSize - 5, 0);
        dc->FillSolidRect(&bar, colour(1));
    }
    dc->FillSolidRect(&StopRect, colour(2));
    // Each arrow is two overlapping 8-wide triangles, 6 pixels apart, kept inside the 16-pixel
    // button.
    Triangle(dc, ForwardRect.left, ForwardRect.top, 8, kButtonSize, true, colour(3));
    Triangle(dc, ForwardRect.left + 6, ForwardRect.top, 8, kButtonSize, true, colour(3));
    Triangle(dc, BackwardRect.left + 2, BackwardRect.top, 8, kButtonSize, false, colour(4));
    Triangle(dc, BackwardRect.left + 8, BackwardRect.top, 8, kButtonSize, false, colour(4));

    CRect status(20, top, 120, top + 40);
    // Ended wins over paused, and its text is drawn in the highlight colour.
    const CString text = Ended ? "播放已结束" : Paused ? "播放已暂停" : "正在播放账单";
    Text(dc, text, status, Ended ? kHotColour : RGB(200, 210, 220), GetAppFont(105, 700), DT_LEFT | DT_VCENTER);
    FillCircle(dc, 10, top + 20, RGB(255, 0, 0), 3, 255);
    if (const CString when = ReplayTimeText(); !when.IsEmpty())
        Text(dc, when, CRect(140, top, 290, top + 40), RGB(200, 200, 0), GetAppFont(105, 400), DT_LEFT | DT_VCENTER);
}

void CWndOrderBackPlay::DrawCards(CDC* dc, const CRect& client)
{
    BuildSlots(client);
    for (const CardSlot& slot : Slots)
        DrawCard(dc, *Cards[static_cast<std::size_t>(slot.Index)], slot.Index, slot.Card);
}

void CWndOrderBackPlay::DrawCard(CDC* dc, const ReplayCard& card, int index, const CRect& rect)
{
    const TradeDetail& trade = *card.Trades.front();
    // Only the current card gets the yellow border.
    const COLORREF border = index == Current ? RGB(210, 210, 0) : RGB(52, 63, 81);
    DrawRoundRectAA(dc, rect.left, rect.top, rect.Width(), rect.Height(), 8, border, 1, kStripFill, TRUE, 255);
    const int left = rect.left + 14;
    const CRect icon(rect.right - 46, rect.top + 16, rect.right - 20, rect.top + 42);
    const CRect titleBox(left, rect.top + 8, left + kCardTitleWidth, rect.top + 30);
    const CardTitleLook title = FitCardTitle(dc, card.Title, titleBox.Width());
    CFont* old = dc->SelectObject(title.Font);
    dc->SetTextColor(RGB(220, 224, 230));
    DrawShortenedName(dc, card.Title, titleBox, DT_LEFT | DT_VCENTER | DT_NOPREFIX);
    dc->SelectObject(old);
    // 'B' reads as buy and anything else as sell; 'C' reads as close and anything else as open.
    CString side = trade.Direction == 'B' ? "买" : "卖";
    side += trade.Offset == 'C' ? "平" : "开";
    // Closing trades are blue whatever their direction. Opening buys are red and opening sells
    // green.
    const COLORREF sideColour = trade.Offset == 'C'   ? RGB(93, 145, 215)
                                : trade.Direction == 'B' ? RGB(220, 70, 76)
                                                         : RGB(90, 180, 92);
    const int mid = rect.top + rect.Height() / 2;
    // Side and volume share one rectangle, one aligned left and the other right.
    Text(dc, side, CRect(left, mid - 14, rect.right - 14, mid + 14), sideColour, GetAppFont(130, 700),
         DT_LEFT | DT_VCENTER);
    CString volume;
    volume.Format("%d手", trade.Volume);
    Text(dc, volume, CRect(left, mid - 14, rect.right - 14, mid + 14), RGB(200, 200, 200), GetAppFont(105, 400),
         DT_RIGHT | DT_VCENTER);
    Text(dc, CTime(trade.Time).Format("%Y/%m/%d %H:%M:%S"), CRect(left, rect.bottom - 26, rect.right - 6, rect.bottom - 6),
         RGB(135, 145, 166), GetAppFont(90, 400), DT_LEFT | DT_VCENTER);
    // The icon is highlighted only when this card is hovered and the pointer is over its icon
    // (code 6).
    const bool hot = index == HoverCard && HoverButton == 6;
    DrawImageFile(dc, GetModuleDir() + (hot ? "\\icon\\usercenter\\标注2.png" : "\\icon\\usercenter\\标注.png"), icon);
    // A red dot on the icon's top-left corner marks a trade that has notes.
    if (Notes().GetNoteCount(trade.Id) > 0)
        FillCircle(dc, icon.left, icon.top, RGB(255, 80, 60), 5, 255);
}

void CWndOrderBackPlay::DrawTitleCard(CDC* dc, const CRect& client)
{
    // The title card fills the band between the toolbar and the control strip.
    const CRect area(0, kToolbarHeight, client.right, client.bottom - kStripHeight);
    const int mid = area.top + area.Height() / 2;
    CFont* font = GetAppFont(200, 700);
    Text(dc, TitleTime, CRect(0, mid - 50, client.right, mid), RGB(165, 195, 225), font, DT_CENTER | DT_VCENTER);
    Text(dc, TitleText, CRect(0, mid, client.right, mid + 50), RGB(165, 195, 225), font, DT_CENTER | DT_VCENTER);
    // The counter is capped at 50, giving three phases. From 0 to 16 a black overlay fades out
    // (counter 8 gives alpha 128). From 17 to 34 the alpha stays at -1, so no overlay is drawn.
    // Past 34 it fades back in (40 gives 95, 50 gives 255).
    const int counter = std::min(TitleCounter, 50);
    int alpha = -1;
    if (counter <= 16)
        alpha = 255 - counter * 255 / 16;
    else if (counter > 34)
        alpha = (counter - 34) * 255 / 16;
    if (alpha > 0)
        FillRectAlpha(dc, area, RGB(0, 0, 0), RGB(0, 0, 0), 0, alpha);
}
