// Mouse handling of the bill replay window: the play controls, the scroll
// thumb, the cards and their note icons.
#include "replay/WndOrderBackPlay.h"

#include <algorithm>

#include "platform/ui/Input.h"
#include "replay/BiaoZhuTipWnd.h"
#include "replay/DlgBiaoZhu.h"
#include "replay/ReplayResources.h"
#include "replay/ReplayShell.h"
#include "replay/BiaoZhuResources.h"

int CWndOrderBackPlay::MaxOffset() const
{
    CRect client;
    GetClientRect(&client);
    return std::max(static_cast<int>(Cards.size()) * kCardWidth - client.Width(), 0);
}

bool CWndOrderBackPlay::HandleControlClick(CPoint point)
{
    if (PlayRect.PtInRect(point)) {
        SetPaused(!Paused);
        return true;
    }
    if (StopRect.PtInRect(point)) {
        if (m_owner)
            m_owner->CloseReplayTab(this);
        return true;
    }
    if (!ThumbRect.IsRectEmpty() && ThumbRect.PtInRect(point)) {
        Dragging = true;
        SetCapture();
        return true;
    }
    return false;
}

void CWndOrderBackPlay::OnLButtonDown(UINT flags, CPoint point)
{
    CWnd::OnLButtonDown(flags, point);
    Invalidate(FALSE);
    UpdateWindow();
    if (HandleControlClick(point)) {
        Invalidate(FALSE);
        return;
    }
    if (ChartManager.Area.PtInRect(point)) {
        ChartManager.SelectAt(point);
        Invalidate(FALSE);
        return;
    }
    // While the bars of a trade load, going elsewhere would only restart the load.
    if (ChartManager.IsCacheLoading())
        return;
    if (BackwardRect.PtInRect(point)) {
        if (Current > 0)
            GoToCard(Current - 1);
        return;
    }
    if (ForwardRect.PtInRect(point)) {
        GoToCard(Current + 1);
        return;
    }
    bool onIcon = false;
    const int index = CardAt(point, &onIcon);
    if (index < 0)
        return;
    if (onIcon)
        OpenNoteDialog(Cards[static_cast<std::size_t>(index)]->Trades.front());
    else if (index != Current)
        GoToCard(index);
}

void CWndOrderBackPlay::OnLButtonDblClk(UINT flags, CPoint point)
{
    if (ChartManager.Area.PtInRect(point)) {
        ChartManager.ToggleMaximizeAt(point);
        Invalidate(FALSE);
        return;
    }
    OnLButtonDown(flags, point);
}

void CWndOrderBackPlay::OpenNoteDialog(TradeDetail* trade)
{
    if (!NoteDialog)
        NoteDialog = std::make_unique<CDlgBiaoZhu>(this);
    if (!NoteDialog->GetSafeHwnd()) {
        if (!NoteDialog->Create(IDD_BIAOZHU, this))
            return;
        CRect window, dialog;
        GetWindowRect(&window);
        NoteDialog->GetWindowRect(&dialog);
        CPoint at(window.left + 40, window.bottom - 180 - dialog.Height());
        // A pop-up dialog is placed in screen coordinates, a child in its parent's.
        if (NoteDialog->GetStyle() & WS_CHILD)
            ScreenToClient(&at);
        NoteDialog->MoveWindow(at.x, at.y, dialog.Width(), dialog.Height());
    }
    // The dialog shows on the page the user opened it from: the page of this
    // window, whichever page holds it (user centre or bill market).
    NoteDialog->m_pageIndex = GetReplayShell()->GetCurrentPageIndex();
    NoteDialog->OpenedByUser();
    NoteDialog->SetTrade(trade);
    NoteDialog->ShowWindow(SW_SHOW);
}

void CWndOrderBackPlay::HideNoteTip()
{
    TipTrade = nullptr;
    if (NoteTip && NoteTip->GetSafeHwnd())
        NoteTip->DestroyWindow();
}

void CWndOrderBackPlay::UpdateNoteTip(CPoint point)
{
    bool onIcon = false;
    const int index = CardAt(point, &onIcon);
    if (!onIcon) {
        HideNoteTip();
        return;
    }
    const TradeDetail* trade = Cards[static_cast<std::size_t>(index)]->Trades.front();
    // The tip destroys itself once it has faded: the trade it showed is then
    // forgotten, so that the tip comes back when the cursor returns.
    const bool tipShown = NoteTip && NoteTip->GetSafeHwnd();
    if ((trade == TipTrade && tipShown) || Notes().GetNoteCount(trade->Id) <= 0)
        return;
    CRect icon;
    for (const CardSlot& slot : Slots)
        if (slot.Index == index)
            icon = slot.NoteIcon;
    ClientToScreen(&icon);
    // The tip sits above its anchor; the anchor reaches up so it opens 20 pixels above the icon.
    icon.top -= 18;
    CWnd* owner = GetTopLevelParent();
    if (!NoteTip)
        NoteTip = std::make_unique<CBiaoZhuTipWnd>(owner ? owner : this, &Notes());
    NoteTip->m_anchor = icon;
    TipTrade = trade;
    NoteTip->ShowFor(trade);
}

void CWndOrderBackPlay::OnMouseMove(UINT flags, CPoint point)
{
    CWnd::OnMouseMove(flags, point);
    CRect client;
    GetClientRect(&client);
    if (Dragging) {
        const int span = std::max(client.Width() - 20, 1);
        const int offset = (point.x - 10) * MaxOffset() / span;
        ScrollOffset = std::max(std::min(offset, MaxOffset() + 30), 0);
        SetHover(point);
        Invalidate(FALSE);
        return;
    }
    // The pointer's leaving is asked for afresh after every leave.
    TRACKMOUSEEVENT track{};
    track.cbSize = sizeof track;
    track.dwFlags = TME_LEAVE;
    track.hwndTrack = GetSafeHwnd();
    ::TrackMouseEvent(&track);
    SetHover(point);
    UpdateNoteTip(point);
}

void CWndOrderBackPlay::SetHover(CPoint point)
{
    // A pointer event that comes while the window goes out of sight raises nothing.
    if (!Seen || !IsWindowVisible()) {
        ClearHover();
        return;
    }
    CRect client;
    GetClientRect(&client);
    LayoutControls(client);
    bool onIcon = false;
    const int card = CardAt(point, &onIcon);
    int button = 0;
    if (PlayRect.PtInRect(point))
        button = 1;
    else if (StopRect.PtInRect(point))
        button = 2;
    else if (ForwardRect.PtInRect(point))
        button = 3;
    else if (BackwardRect.PtInRect(point))
        button = 4;
    else if (!ThumbRect.IsRectEmpty() && ThumbRect.PtInRect(point))
        button = 5;
    else if (onIcon)
        button = 6;
    if (card != HoverCard || button != HoverButton) {
        HoverCard = card;
        HoverButton = button;
        Invalidate(FALSE);
    }
}

void CWndOrderBackPlay::ClearHover()
{
    if (HoverCard == -1 && HoverButton == 0)
        return;
    HoverCard = -1;
    HoverButton = 0;
    if (GetSafeHwnd())
        Invalidate(FALSE);
}

void CWndOrderBackPlay::FollowPointer()
{
    if (!GetSafeHwnd())
        return;
    POINT cursor{};
    // Only where the pointer is over this window itself, not a window above
    // it or one of its children.
    if (!::GetCursorPos(&cursor) || ::WindowFromPoint(cursor) != GetSafeHwnd()) {
        ClearHover();
        return;
    }
    CPoint point(cursor);
    ScreenToClient(&point);
    SetHover(point);
}

void CWndOrderBackPlay::OnMouseLeave()
{
    CWnd::OnMouseLeave();
    if (!Dragging)
        ClearHover();
}

void CWndOrderBackPlay::OnShowWindow(BOOL show, UINT status)
{
    CWnd::OnShowWindow(show, status);
    if (!show)
        ClearHover();
}

// A press anywhere in a cell's chart makes that cell the active one before
// the chart sees the press, so that the period buttons and drawing tools
// act on the chart the user clicked. A move over any child window means the
// pointer has left the window's own area (the toolkit tells no leave then).
BOOL CWndOrderBackPlay::PreTranslateMessage(MSG* msg)
{
    if (msg->hwnd != GetSafeHwnd()) {
        switch (msg->message) {
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDBLCLK:
        case WM_MBUTTONDBLCLK:
            if (ChartManager.Select(ChartManager.CellOfWindow(msg->hwnd)))
                Invalidate(FALSE);
            break;
        case WM_MOUSEMOVE:
            if (!Dragging)
                ClearHover();
            break;
        default:
            break;
        }
    }
    return CWnd::PreTranslateMessage(msg);
}

void CWndOrderBackPlay::OnLButtonUp(UINT flags, CPoint point)
{
    CWnd::OnLButtonUp(flags, point);
    if (GetCapture() == this)
        ::ReleaseCapture();
    if (!Dragging)
        return;
    Dragging = false;
    CRect client;
    GetClientRect(&client);
    const int last = static_cast<int>(Cards.size()) - 1;
    int index = std::min((client.Width() / 2 + ScrollOffset) / kCardWidth, last);
    // The card under the middle can never be one of the last few when the
    // strip is wide: a thumb dragged to the end means the last card.
    if (ScrollOffset >= MaxOffset())
        index = last;
    GoToCard(index);
}

void CWndOrderBackPlay::OnKillFocus(CWnd* newWnd)
{
    CWnd::OnKillFocus(newWnd);
    Dragging = false;
}
