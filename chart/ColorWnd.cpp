/*
 * Shows the popup palette of a CColorPickButton: 32 colour cells in rows of seven plus a wide
 * "其他颜色..." entry, all kept as Items with their rectangles. Mouse moves set HoverIndex and a
 * tooltip, and a press and release on the same item picks it. Choose hands the colour to the
 * owner, or asks the owner to open the system chooser, then closes the popup. Losing activation
 * also closes it.
 */
#include "chart/ColorWnd.h"

#include "chart/ColorPickButton.h"
#include "common/draw/MemDC.h"
#include "platform/ui/ColorDialog.h"
#include "platform/ui/Input.h"
#include "platform/ui/Screen.h"

namespace {

constexpr int kCell = 18;
constexpr int kColumns = 7;
constexpr int kClientWidth = 126;
constexpr int kClientHeight = 121;
constexpr COLORREF kGrey = RGB(160, 160, 160);
constexpr COLORREF kWhite = RGB(255, 255, 255);
// Marker colour of the "other colours" item; RGB values leave the top byte zero, so no table
// colour can equal it.
constexpr auto kOther = static_cast<COLORREF>(-1);

} // namespace

const std::vector<ColorName>& ColorPaletteTable()
{
    static const std::vector<ColorName> table{
        {"黑色", RGB(0, 0, 0)},         {"藏青", RGB(0, 0, 128)},       {"墨绿", RGB(0, 128, 0)},
        {"深青", RGB(0, 128, 128)},     {"红褐", RGB(128, 0, 0)},       {"紫红", RGB(128, 0, 128)},
        {"褐绿", RGB(128, 128, 0)},     {"浅灰", RGB(192, 192, 192)},   {"灰色", RGB(128, 128, 128)},
        {"蓝色", RGB(0, 0, 255)},       {"绿色", RGB(0, 255, 0)},       {"艳青", RGB(0, 255, 255)},
        {"红色", RGB(255, 0, 0)},       {"品红", RGB(255, 0, 255)},     {"黄色", RGB(255, 255, 0)},
        {"白色", RGB(255, 255, 255)},   {"蓝灰", RGB(128, 128, 255)},   {"藏蓝", RGB(88, 48, 224)},
        {"嫩绿", RGB(128, 224, 0)},     {"青绿", RGB(0, 224, 128)},     {"黄褐", RGB(192, 96, 0)},
        {"粉红", RGB(255, 168, 255)},   {"嫩黄", RGB(216, 216, 0)},     {"银白", RGB(236, 236, 236)},
        {"紫色", RGB(144, 0, 255)},     {"天蓝", RGB(0, 136, 255)},     {"灰绿", RGB(128, 160, 128)},
        {"青蓝", RGB(0, 96, 192)},      {"橙黄", RGB(255, 128, 0)},     {"桃红", RGB(255, 80, 128)},
        {"芙红", RGB(255, 128, 192)},   {"深灰", RGB(96, 96, 96)}};
    return table;
}

BOOL CColorWnd::Create(CColorPickButton* owner, COLORREF current)
{
    Owner = owner;
    Initial = current;
    Items.clear();
    const auto& table = ColorPaletteTable();
    for (size_t i = 0; i < table.size(); ++i) {
        // Cell i sits at column i % 7 and row i / 7; for example, i 9 gives column 2, row 1 and
        // the rect (36, 18, 54, 36). The 32 cells fill rows 0 to 4 and end at y 90.
        int col = static_cast<int>(i) % kColumns, row = static_cast<int>(i) / kColumns;
        // A cell is marked current only when its colour matches exactly, so a colour outside the
        // table marks no cell.
        Items.push_back({table[i].Colour, CRect(col * kCell, row * kCell, col * kCell + kCell, row * kCell + kCell),
                         table[i].Colour == current});
    }
    // The extra item spans nearly the full width below the separator drawn at y 92 and 93.
    Items.push_back({kOther, CRect(1, 97, 125, 118), false});
    CRect at(0, 0, kClientWidth, kClientHeight);
    if (owner && owner->GetSafeHwnd()) {
        CRect button;
        owner->GetWindowRect(&button);
        // The popup's top-left goes to the owner button's bottom-left in screen coordinates;
        // without an owner window, the popup is centred in the work area.
        at.OffsetRect(button.left, button.bottom);
    } else {
        CRect work;
        SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
        at.OffsetRect(work.CenterPoint().x - kClientWidth / 2, work.CenterPoint().y - kClientHeight / 2);
    }
    if (!CreateEx(0, nullptr, "", WS_POPUP | WS_DLGFRAME | WS_VISIBLE, at, owner, 0))
        return FALSE;
    // The frame takes room: grow the window until the client is the palette's size.
    CRect client, window;
    GetClientRect(&client);
    GetWindowRect(&window);
    MoveWindow(window.left, window.top, window.Width() + kClientWidth - client.Width(),
               window.Height() + kClientHeight - client.Height());
    return TRUE;
}

int CColorWnd::ItemAt(CPoint point) const
{
    // Returns the first item whose rectangle holds the point, or -1 over gaps; the items do not
    // overlap.
    for (size_t i = 0; i < Items.size(); ++i)
        if (Items[i].Rect.PtInRect(point))
            return static_cast<int>(i);
    return -1;
}

void CColorWnd::DrawItem(CDC* dc, int index)
{
    const tagCOLORITEM& item = Items[static_cast<size_t>(index)];
    CRect r = item.Rect;
    dc->FillSolidRect(&r, item.Current ? kWhite : COLOR_PICK_FACE);
    // Pressed and current items get a sunken frame and a hovered one a raised frame; the current
    // cell also gets a white background.
    if (index == PressedIndex || item.Current)
        dc->Draw3dRect(&r, kGrey, kWhite);
    else if (index == HoverIndex)
        dc->Draw3dRect(&r, kWhite, kGrey);
    if (item.Colour == kOther) {
        int oldMode = dc->SetBkMode(TRANSPARENT);
        dc->DrawText("其他颜色...", -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        dc->SetBkMode(oldMode);
        return;
    }
    CRect swatch = r;
    swatch.DeflateRect(3, 3);
    dc->FillSolidRect(&swatch, item.Colour);
    dc->Draw3dRect(&swatch, kGrey, kGrey);
}

void CColorWnd::OnPaint()
{
    CPaintDC paint(this);
    Quenvi::CMemDC dc(&paint);
    CRect rc;
    GetClientRect(&rc);
    dc.FillSolidRect(&rc, COLOR_PICK_FACE);
    // A grey line over a white one forms an etched separator 29 and 28 pixels above the bottom,
    // which is y 92 and 93 in the 121-pixel client.
    dc.FillSolidRect(4, rc.Height() - 29, rc.Width() - 8, 1, kGrey);
    dc.FillSolidRect(4, rc.Height() - 28, rc.Width() - 8, 1, kWhite);
    for (size_t i = 0; i < Items.size(); ++i)
        DrawItem(&dc, static_cast<int>(i));
}

void CColorWnd::OnMouseMove(UINT, CPoint point)
{
    if (!Tracking) {
        TRACKMOUSEEVENT track;
        track.dwFlags = TME_HOVER | TME_LEAVE;
        track.hwndTrack = GetSafeHwnd();
        track.dwHoverTime = 50;
        TrackMouseEvent(&track);
        Tracking = true;
    }
    int index = ItemAt(point);
    // The palette repaints and changes its tooltip only when the item under the mouse changes.
    if (index == HoverIndex)
        return;
    HoverIndex = index;
    bool colourCell = index >= 0 && Items[static_cast<size_t>(index)].Colour != kOther;
    // Item indices equal ColorPaletteTable indices because the cells were added in table order
    // before the extra item; the tooltip is empty over that item and over gaps.
    SetWindowToolTip(GetSafeHwnd(), colourCell ? ColorPaletteTable()[static_cast<size_t>(index)].Name : "");
    Invalidate(FALSE);
}

void CColorWnd::OnMouseLeave()
{
    Tracking = false;
    // Leaving the window drops both hover and press, so a release after re-entering picks nothing.
    HoverIndex = PressedIndex = -1;
    Invalidate(FALSE);
}

void CColorWnd::OnLButtonDown(UINT, CPoint point)
{
    PressedIndex = ItemAt(point);
    Invalidate(FALSE);
}

void CColorWnd::OnLButtonUp(UINT, CPoint point)
{
    int index = ItemAt(point);
    // Only a release over the item where the button went down picks it, so dragging off cancels
    // the choice.
    if (index >= 0 && index == PressedIndex)
        Choose(index);
    PressedIndex = -1;
}

void CColorWnd::Choose(int index)
{
    COLORREF colour = Items[static_cast<size_t>(index)].Colour;
    if (Owner && Owner->GetSafeHwnd()) {
        // The message is posted rather than handled here, so the owner opens the modal chooser
        // from its own message handling after this click returns.
        if (colour == kOther)
            Owner->PostMessage(WM_COLOR_MORE, 0, 0);
        else
            Owner->SetColor(colour);
    }
    // The popup closes itself in every case, even when there is no live owner.
    PostMessage(WM_CLOSE, 0, 0);
}

void CColorWnd::OnActivate(UINT state, CWnd* other, BOOL minimized)
{
    CWnd::OnActivate(state, other, minimized);
    // Deactivation, such as a click in another window, dismisses the palette.
    if (state == 0)  // deactivated
        PostMessage(WM_CLOSE, 0, 0);
}

void CColorWnd::OnDestroy()
{
    Items.clear();
    CWnd::OnDestroy();
}
