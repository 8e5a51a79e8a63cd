/*
 * Paints a row of picture buttons at fixed positions and tracks hover through mouse moves and a
 * polling timer. A press becomes a UM_TOOLBAR_CLICK posted to the parent with the button id. The
 * period chooser button instead opens a CPopupList of the stored periods plus a settings entry. A
 * picked period is stored in m_nPeriodType and m_nPeriodCount before the same message is posted,
 * while the settings entry edits and saves the list. m_bPressed, held from press to release,
 * suppresses the hot pictures.
 */
#include "widgets/PngBtnToolbar.h"

#include "common/PeriodName.h"
#include "common/draw/DrawHelpers.h"
#include "common/draw/MemDC.h"
#include "platform/ui/Input.h"
#include "widgets/CustomPeriodDialog.h"
#include "widgets/PopupList.h"
#include "widgets/ShellMessages.h"
#include "widgets/ZolvaTipWnd.h"

#include <algorithm>
#include <cstdlib>

namespace {
constexpr int kHoverTimer = 1;
constexpr COLORREF kHoverBar = RGB(230, 230, 3);
constexpr COLORREF kArrow = RGB(200, 200, 200);
constexpr COLORREF kBottomLine = RGB(40, 52, 76);
constexpr int kSettingsKey = 6001;
constexpr int kPeriodKeyBase = 1000;

CPoint CursorIn(const CWnd* wnd)
{
    CPoint p;
    GetCursorPos(&p);
    wnd->ScreenToClient(&p);
    return p;
}
}  // namespace

CPngBtnToolbar::CPngBtnToolbar() = default;
CPngBtnToolbar::~CPngBtnToolbar() = default;

void CPngBtnToolbar::AddButton(int id, const char* tip, const char* picture)
{
    Button button;
    button.id = id;
    button.tip = tip;
    button.picture = picture;
    m_buttons.push_back(button);
}

CString CPngBtnToolbar::HotPicturePath(const CString& picture)
{
    // Either separator counts, whichever comes last. "a\b.png" becomes "a\hot\b.png", and a bare
    // "b.png" becomes "hot\b.png".
    const int slash = std::max(picture.ReverseFind('\\'), picture.ReverseFind('/'));
    if (slash < 0)
        return "hot\\" + picture;
    return picture.Left(slash) + "\\hot" + picture.Mid(slash);
}

void CPngBtnToolbar::LayoutButtons()
{
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        // 26x26 squares on a 40-pixel pitch from x = 8; the third button spans x 88..114.
        const int x = 8 + 40 * static_cast<int>(i);
        m_buttons[i].rect = CRect(x, 4, x + 26, 30);
    }
}

int CPngBtnToolbar::HitButton(CPoint point) const
{
    for (size_t i = 0; i < m_buttons.size(); ++i)
        if (m_buttons[i].rect.PtInRect(point))
            return static_cast<int>(i);
    return -1;
}

BOOL CPngBtnToolbar::OnEraseBkgnd(CDC*)
{
    // OnPaint fills the whole client area, so nothing is erased here.
    return TRUE;
}

void CPngBtnToolbar::OnPaint()
{
    CPaintDC paint(this);
    Quenvi::CMemDC dc(&paint);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, m_clrBk);
    // Rectangles are recomputed on every paint, so they match the list even after a later
    // AddButton.
    LayoutButtons();
    const CPoint cursor = CursorIn(this);
    // Pictures are placed by the client's vertical middle (drawn at middle - 6), not by the
    // rectangle's top.
    const int middle = client.Height() / 2;
    for (const Button& b : m_buttons)
        DrawButton(dc, b, b.rect.PtInRect(cursor) != FALSE, middle);
    dc.FillSolidRect(0, client.bottom - 2, client.Width(), 2, kBottomLine);
}

void CPngBtnToolbar::DrawButton(CDC* dc, const Button& b, bool hover, int middle)
{
    const bool hot = hover && !m_bPressed;
    DrawImageFileAt(dc, b.rect.left, hot ? HotPicturePath(b.picture) : b.picture, middle - 6);
    if (hot)
        dc->FillSolidRect(b.rect.left, b.rect.bottom + 2, 13, 2, kHoverBar);
    if (b.id != ID_PERIOD_CHOOSER)
        return;
    // The chooser always gets a small downward triangle at its right edge, drawn yellow under the
    // cursor.
    const int mid = (b.rect.top + b.rect.bottom) / 2;
    FillTriangle(dc, CPoint(b.rect.right - 10, mid - 4), CPoint(b.rect.right - 4, mid - 4),
                 CPoint(b.rect.right - 7, mid - 1), hover ? kHoverBar : kArrow);
}

void CPngBtnToolbar::OnMouseMove(UINT flags, CPoint point)
{
    // Each move restarts the 200 ms timer, and OnTimer polls until the cursor has left the bar.
    SetTimer(kHoverTimer, 200);
    Invalidate(FALSE);
    // Laid out before the hit test, because the rectangles are not set until the first paint.
    LayoutButtons();
    const int hit = HitButton(point);
    if (hit >= 0) {
        CRect anchor = m_buttons[static_cast<size_t>(hit)].rect;
        ClientToScreen(&anchor);
        CZolvaTipWnd::ShowTip(m_buttons[static_cast<size_t>(hit)].tip, anchor);
    }
    CWnd::OnMouseMove(flags, point);
}

void CPngBtnToolbar::OnTimer(UINT_PTR id)
{
    if (id != kHoverTimer)
        return;
    CRect client;
    GetClientRect(&client);
    // Once the cursor is outside, one repaint drops the hover look and polling stops.
    if (!client.PtInRect(CursorIn(this))) {
        Invalidate(FALSE);
        KillTimer(kHoverTimer);
    }
}

void CPngBtnToolbar::OnLButtonUp(UINT flags, CPoint point)
{
    ReleaseCapture();
    m_bPressed = false;
    Invalidate(FALSE);
    CWnd::OnLButtonUp(flags, point);
}

void CPngBtnToolbar::OnLButtonDown(UINT flags, CPoint point)
{
    // Capture makes the release reach this window even outside it. It is also taken for a press on
    // no button and held until OnLButtonUp.
    SetCapture();
    m_bPressed = true;
    Invalidate(FALSE);
    LayoutButtons();
    const int hit = HitButton(point);
    if (hit < 0)
        return;
    const Button button = m_buttons[static_cast<size_t>(hit)];
    if (button.id != ID_PERIOD_CHOOSER) {
        if (GetParent())
            GetParent()->PostMessage(UM_TOOLBAR_CLICK, reinterpret_cast<WPARAM>(this), button.id);
        return;
    }
    // The list runs its own modal loop with the capture: the press ends here.
    ReleaseCapture();
    m_bPressed = false;
    ChoosePeriod(button);
    (void)flags;
}

void CPngBtnToolbar::ChoosePeriod(const Button& button)
{
    // Read from the file only while the list is empty; after that the copy in memory is used.
    if (m_periods.empty())
        m_periods = LoadPeriodList();
    CPopupList list(this);
    for (size_t i = 0; i < m_periods.size(); ++i) {
        CString key;
        // Keys are 1000 plus the index, so the third period has key "1002".
        key.Format("%d", kPeriodKeyBase + static_cast<int>(i));
        list.AddItem(0, key, GetPeriodName(m_periods[i].type, m_periods[i].count));
    }
    // The separator appears only when there are periods above it.
    if (!m_periods.empty())
        list.AddItem(1, "", "");
    // Its key 6001 equals kSettingsKey, which only a 5002nd period's key (1000 + 5001) would
    // repeat.
    list.AddItem(0, "6001", "设置");
    CPoint corner(button.rect.left - 20, button.rect.bottom);
    ClientToScreen(&corner);
    CString text;
    const CString key = list.Popup(corner.x, corner.y, text);
    // An empty key means the list was dismissed.
    if (key.IsEmpty())
        return;
    const int k = std::atoi(key);
    if (k == kSettingsKey) {
        // The dialog edits a copy, so cancelling leaves m_periods and the file as they were.
        std::vector<PeriodPair> edited = m_periods;
        if (RunCustomPeriodDialog(edited)) {
            m_periods = edited;
            SavePeriodList(m_periods);
        }
        return;
    }
    const int index = k - kPeriodKeyBase;
    // Keys that map to no period are ignored.
    if (index < 0 || index >= static_cast<int>(m_periods.size()))
        return;
    // Stored before posting, so the pair is in place when the parent handles the message.
    m_nPeriodType = m_periods[static_cast<size_t>(index)].type;
    m_nPeriodCount = m_periods[static_cast<size_t>(index)].count;
    if (GetParent())
        GetParent()->PostMessage(UM_TOOLBAR_CLICK, reinterpret_cast<WPARAM>(this), ID_PERIOD_CHOOSER);
}
