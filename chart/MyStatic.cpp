/*
 * Keeps a cached bitmap of the chart's layer, sized to the client area, and repaints it only when
 * it is marked stale or the browser's layer stamp has moved; each paint copies it and then draws
 * the browser's overlay and the loading spinner on top. A cursor move invalidates only the places
 * the cursor layer held and may move to. After the paint, NoteCursorShown records where the layer
 * really went and invalidates whatever the paint missed. Mouse, key, wheel, timer and menu
 * messages become browser calls; a press turns into a drag once the pointer moves more than 3
 * pixels. Three timers drive the spinner, the countdown and a delayed tip.
 */
#include "chart/MyStatic.h"

#include "chart/ChartResources.h"
#include "chart/DlgRegionStatistic.h"
#include "chart/ChartStyle.h"
#include "chart/KChart.h"
#include "chart/SplitChartBrowser.h"
#include "include/IChartBrowser.h"
#include "platform/ui/Gdiplus.h"
#include "platform/ui/Input.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

CMyStatic::~CMyStatic()
{
    // Destroys only while a handle exists, so a chart never created or already destroyed is left
    // alone.
    if (GetSafeHwnd())
        DestroyWindow();
}

std::list<CShape*> CMyStatic::GetShapes(const CString& key) const
{
    // Returns a copy of the stored list; an unknown key gives an empty list without adding an
    // entry, unlike the operator[] in PutShapes.
    auto it = ShapeStore.find(key);
    return it == ShapeStore.end() ? std::list<CShape*>() : it->second;
}

LRESULT CMyStatic::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Answering HTCLIENT everywhere makes every point client area, so mouse messages and
    // OnSetCursor arrive as client messages even at the edges.
    if (message == WM_NCHITTEST)
        return HTCLIENT;
    return CWnd::WindowProc(message, wParam, lParam);
}

void CMyStatic::ResetState()
{
    Dragging = ButtonDown = LoadingOn = false;
    AnimationStep = 0;
    KillTimer(CHART_LOADING_TIMER);
    KillTimer(CHART_TIP_TIMER);
    KillTimer(CHART_COUNTDOWN_TIMER);
    // The flags are cleared with their timers so that SetLoading and KeepCountdownTicking, which
    // test them, start the timers again later.
    TimerRunning = FirstTick = CountdownTicking = false;
}

void CMyStatic::OnDestroy()
{
    CWnd::OnDestroy();
    ReleaseLayer();
}

void CMyStatic::OnSize(UINT type, int cx, int cy)
{
    if (Browser)
        Browser->Rect = CRect(0, 0, cx, cy);
    // Set even when the size is unchanged, so the next paint rebuilds the layer for the new
    // Browser->Rect.
    LayerStale = true;
    CWnd::OnSize(type, cx, cy);
}

void CMyStatic::Invalidate(BOOL erase)
{
    LayerStale = true;
    // Any ordinary invalidation ends a cursor-only paint, so OnPaint treats the next paint as a
    // full one.
    CursorOnly = false;
    CWnd::Invalidate(erase);
}

void CMyStatic::InvalidateRect(const RECT* rect, BOOL erase)
{
    LayerStale = true;
    CursorOnly = false;
    CWnd::InvalidateRect(rect, erase);
}

void CMyStatic::ReleaseLayer()
{
    // The old bitmap goes back into the DC before deletion, because GDI cannot delete a bitmap
    // still selected into a DC; zero sizes make EnsureLayer create a new pair.
    if (LayerDC.GetSafeHdc() && LayerOldBitmap)
        LayerDC.SelectObject(LayerOldBitmap);
    LayerOldBitmap = nullptr;
    LayerDC.DeleteDC();
    LayerBitmap.DeleteObject();
    LayerWidth = LayerHeight = 0;
    LayerStale = true;
}

bool CMyStatic::LayerCurrent() const
{
    CRect client;
    GetClientRect(&client);
    // The stamp check catches browser changes made without invalidating this window; a resize from
    // 800x600 to 801x600 fails on width alone.
    return Browser && !LayerStale && LayerDC.GetSafeHdc() && client.Width() == LayerWidth &&
           client.Height() == LayerHeight && Browser->LayerStamp() == LayerStampShown;
}

bool CMyStatic::EnsureLayer(CDC* like, const CRect& client)
{
    if (client.IsRectEmpty() || !Browser)
        return false;
    // If creation fails, false is returned and the sizes stay 0, so the next paint tries again
    // from scratch.
    if (client.Width() != LayerWidth || client.Height() != LayerHeight || !LayerDC.GetSafeHdc()) {
        ReleaseLayer();
        if (!LayerBitmap.CreateCompatibleBitmap(like, client.Width(), client.Height()) ||
            !LayerDC.CreateCompatibleDC(like))
            return false;
        LayerOldBitmap = LayerDC.SelectObject(&LayerBitmap);
        LayerWidth = client.Width();
        LayerHeight = client.Height();
    }
    if (!LayerCurrent()) {
        GetChartStyle();
        Browser->PaintLayer(&LayerDC);
        LayerStampShown = Browser->LayerStamp();
        LayerStale = false;
        // Follows the layer paint, so the countdown timer matches the browser's CountdownShown as
        // of this paint.
        KeepCountdownTicking();
    }
    return true;
}

void CMyStatic::KeepCountdownTicking()
{
    const bool shown = Browser && Browser->CountdownShown > 0;
    // Acts only on a change, so repeated calls do not re-arm the 1000 ms timer and shift its
    // ticks.
    if (shown == CountdownTicking || !GetSafeHwnd())
        return;
    if (shown)
        SetTimer(CHART_COUNTDOWN_TIMER, 1000);
    else
        KillTimer(CHART_COUNTDOWN_TIMER);
    CountdownTicking = shown;
}

bool CMyStatic::PaintInto(CDC* dc)
{
    CRect client;
    GetClientRect(&client);
    if (!EnsureLayer(dc, client))
        return false;
    // Only what the context's clip lets through is copied.
    dc->BitBlt(0, 0, client.Width(), client.Height(), &LayerDC, 0, 0, SRCCOPY);
    // The overlay is never cached: it is drawn straight onto dc on every paint, over the copied
    // layer.
    Browser->PaintOverlay(dc);
    // Skipped until the first tick, so loading that ends within 300 ms shows no spinner.
    if (LoadingOn && !FirstTick)
        DrawLoading(dc);
    return true;
}

void CMyStatic::OnPaint()
{
    CRgn update;
    update.CreateRectRgn(0, 0, 0, 0);
    // Read before CPaintDC, because BeginPaint validates the window and would leave the update
    // region empty.
    GetUpdateRgn(&update, FALSE);
    CPaintDC dc(this);
    // The data changed under a cursor-only paint: this paint reaches only
    // the cursor's places, the next one the whole window.
    const bool partial = CursorOnly && !LayerCurrent();
    const bool painted = PaintInto(&dc);
    CursorOnly = false;
    if (partial)
        CWnd::Invalidate(FALSE);
    else if (painted)
        NoteCursorShown(update);
    // Cleared on every paint, so only the first paint after UpdateCursorLayer checks for missed
    // places.
    CursorMoved = false;
}

void CMyStatic::NoteCursorShown(const CRgn& painted)
{
    std::vector<CRect> widest;
    widest.reserve(Browser->OverlayRects.size());
    for (const CRect& r : Browser->OverlayRects) {
        CRect wide = r;
        // Widens r to the widest earlier box with the same left, top and bottom. For example,
        // (10,5,120,20) with (10,5,180,20) on record gives (10,5,180,20).
        for (const CRect& w : CursorWidest)
            if (w.left == r.left && w.top == r.top && w.bottom == r.bottom)
                wide.right = std::max(wide.right, w.right);
        widest.push_back(wide);
        if (!CursorMoved || std::any_of(CursorAsked.begin(), CursorAsked.end(), [&r](const CRect& asked) {
                CRect both;
                // r counts as invalidated only when one asked box holds all of it.
                return both.IntersectRect(&asked, &r) && both == r;
            }))
            continue;
        // A place the cursor layer went to beyond what the move asked for
        // and this paint reached (a tip or handles shown, a title grown) is
        // painted by the next paint.
        CRgn beyond;
        beyond.CreateRectRgnIndirect(&r);
        // Only the part of r outside the painted region is invalidated; RedrawWindow bypasses this
        // class's overrides, so the layer is not marked stale.
        if (beyond.CombineRgn(&beyond, &painted, RGN_DIFF) != NULLREGION)
            RedrawWindow(nullptr, &beyond, RDW_INVALIDATE);
    }
    // Stored after the loop because the loop still reads the previous CursorWidest.
    CursorShown = Browser->OverlayRects;
    CursorWidest = std::move(widest);
    CursorShownAt = CPoint(Browser->MouseX, Browser->MouseY);
}

void CMyStatic::CursorPlaces(CPoint mouse)
{
    // The crosshair, its labels and a tip follow the mouse along one axis or
    // both; the other places stay, at most as wide as they were. A place
    // and where it may have moved to make one box when they overlap.
    const int dx = mouse.x - CursorShownAt.x, dy = mouse.y - CursorShownAt.y;
    CursorAsked.clear();
    auto add = [this](const CRect& r) {
        // Empty boxes and exact duplicates are dropped, so the region built from CursorAsked has
        // no repeats.
        if (!r.IsRectEmpty() && std::find(CursorAsked.begin(), CursorAsked.end(), r) == CursorAsked.end())
            CursorAsked.push_back(r);
    };
    // Each place shown lies in its widest box.
    for (const CRect& r : CursorWidest) {
        // A shift smaller than the box on both axes stretches the box to cover both positions. For
        // example, (100,50,160,70) with dx=10, dy=-5 becomes (100,45,170,70).
        if (std::abs(dx) < r.Width() && std::abs(dy) < r.Height()) {
            CRect box = r;
            box.InflateRect(dx < 0 ? -dx : 0, dy < 0 ? -dy : 0, dx > 0 ? dx : 0, dy > 0 ? dy : 0);
            add(box);
            continue;
        }
        add(r);
        // Larger shifts add the box itself plus copies moved along x, along y and along both.
        for (const CPoint shift : {CPoint(dx, 0), CPoint(0, dy), CPoint(dx, dy)}) {
            // The zero shift is skipped, and so is the diagonal when one axis is 0, since it
            // equals an axis shift. With dx=300, dy=0, only r and r moved 300 right are added.
            if (shift == CPoint(0, 0) || (shift.x != 0 && shift.y != 0 && (dx == 0 || dy == 0)))
                continue;
            CRect moved = r;
            moved.OffsetRect(shift);
            add(moved);
        }
    }
}

void CMyStatic::UpdateCursorLayer()
{
    if (!GetSafeHwnd() || !Browser)
        return;
    // A full repaint is needed while the spinner shows, while the layer is out of date, or when
    // the browser says the cursor drives the layer.
    if (LoadingOn || !LayerCurrent() || Browser->CursorDrivesLayer()) {
        Invalidate(FALSE);
        return;
    }
    CursorPlaces(CPoint(Browser->MouseX, Browser->MouseY));
    CursorOnly = true;
    // Both flags are set before invalidating, so the paint this causes sees them.
    CursorMoved = true;
    // With nothing shown and nothing foreseen, the paint that finds where
    // the cursor layer goes is asked for by a place of the mouse.
    if (CursorAsked.empty()) {
        CRect mouse(Browser->MouseX, Browser->MouseY, Browser->MouseX + 1, Browser->MouseY + 1);
        CRect client;
        GetClientRect(&client);
        // Any non-empty region brings a WM_PAINT; a mouse outside the client area falls back to
        // the top-left pixel.
        if (!mouse.IntersectRect(&mouse, &client))
            mouse = CRect(0, 0, 1, 1);
        // The base call keeps LayerStale and CursorOnly as set, where this class's InvalidateRect
        // would reset them.
        CWnd::InvalidateRect(&mouse, FALSE);
        return;
    }
    CRgn places;
    places.CreateRectRgnIndirect(&CursorAsked.front());
    for (size_t i = 1; i < CursorAsked.size(); ++i) {
        CRgn one;
        one.CreateRectRgnIndirect(&CursorAsked[i]);
        places.CombineRgn(&places, &one, RGN_OR);
    }
    // Invalidates without stale-marking the layer, so OnPaint only copies it and redraws the
    // overlay.
    RedrawWindow(nullptr, &places, RDW_INVALIDATE);
}

void CMyStatic::PaintNow()
{
    if (!GetSafeHwnd())
        return;
    Invalidate(FALSE);
    // Paints at once rather than waiting for the message queue.
    UpdateWindow();
}

void CMyStatic::DrawLoading(CDC* dc)
{
    CRect client;
    GetClientRect(&client);
    int cx = client.Width() / 2, cy = client.Height() / 2;
    COLORREF c = GetChartStyle().HighlightTextColour;
    Gdiplus::Graphics g(dc->GetSafeHdc());
    g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    // Ten 8x8 dots sit on a radius of 20; alpha is ((step+k+1)%10)*28, from 0 to 252. At step 0,
    // dot 8 is brightest and dot 9 is clear, and each step moves this round by one dot.
    for (int k = 0; k < 10; ++k) {
        double angle = 2 * k * 3.1416 / 10;
        int alpha = ((AnimationStep + k + 1) % 10) * 28;
        Gdiplus::SolidBrush brush(
            Gdiplus::Color(static_cast<BYTE>(alpha), GetRValue(c), GetGValue(c), GetBValue(c)));
        g.FillEllipse(&brush, static_cast<float>(cx + 20 * std::sin(angle) - 8),
                      static_cast<float>(cy + 20 * std::cos(angle) - 8), 8.0f, 8.0f);
    }
}

void CMyStatic::SetLoading(bool on)
{
    if (!GetSafeHwnd())
        return;
    if (on) {
        LoadingOn = true;
        // TimerRunning stops repeated calls from restarting the timer and its 300 ms first delay.
        if (!TimerRunning) {
            FirstTick = true;
            SetTimer(CHART_LOADING_TIMER, 300);
            TimerRunning = true;
        }
        Invalidate(FALSE);
        return;
    }
    LoadingOn = false;
    FirstTick = false;
    KillTimer(CHART_LOADING_TIMER);
    Invalidate(FALSE);
    TimerRunning = false;
}

void CMyStatic::OnTimer(UINT_PTR id)
{
    if (id == CHART_LOADING_TIMER) {
        ++AnimationStep;
        // A hidden window still advances the step but does not paint.
        if (IsWindowVisible()) {
            Invalidate(FALSE);
            UpdateWindow();
        }
        // The paint above ran with FirstTick still set, so the first spinner frame comes on the
        // next tick, 80 ms later.
        if (FirstTick) {
            KillTimer(CHART_LOADING_TIMER);
            SetTimer(CHART_LOADING_TIMER, 80);
            FirstTick = false;
        }
        return;
    }
    if (id == CHART_COUNTDOWN_TIMER) {
        // A hidden chart paints when it is shown again, and ticks from there.
        if (!IsWindowVisible()) {
            KillTimer(CHART_COUNTDOWN_TIMER);
            // Clearing the flag lets KeepCountdownTicking start the timer again when the layer is
            // next repainted.
            CountdownTicking = false;
            return;
        }
        // The layer's stamp holds the clock: the next paint draws the
        // seconds left now, or no countdown.
        Invalidate(FALSE);
        return;
    }
    if (id == CHART_TIP_TIMER && Browser) {
        // A one-shot timer: it shows the hovered tip and repaints through the cursor-layer path.
        KillTimer(CHART_TIP_TIMER);
        Browser->ShownTip = Browser->HoveredTip;
        UpdateCursorLayer();
        return;
    }
    CWnd::OnTimer(id);
}

BOOL CMyStatic::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message)
{
    if (!Browser)
        return CWnd::OnSetCursor(wnd, hitTest, message);
    // The chart's own cursors (axis drags, pen, eraser, point move); the
    // nearest system cursor stands in when a picture is missing.
    const char* cursor = IDC_ARROW;
    UINT own = 0;
    switch (Browser->CursorKind) {
    case 1: cursor = IDC_SIZENS; break;
    case 2: cursor = IDC_SIZEWE; break;
    case 3: cursor = IDC_SIZEWE; own = IDCUR_CHART_TIME_DRAG; break;
    case 4: cursor = IDC_SIZENS; own = IDCUR_CHART_VALUE_DRAG; break;
    case 5: cursor = IDC_CROSS; own = IDCUR_CHART_PEN; break;
    case 6: cursor = IDC_CROSS; own = IDCUR_CHART_ERASER; break;
    case 7: cursor = IDC_IBEAM; break;
    case 8: cursor = IDC_HAND; break;
    case 9: cursor = IDC_SIZEALL; own = IDCUR_CHART_POINT_MOVE; break;
    case 10: cursor = IDC_SIZEALL; break;
    case 11: cursor = IDC_SIZENESW; break;
    default: break;
    }
    // The chart's own cursor wins when it loads; otherwise the system cursor chosen above is used,
    // and kinds 0 or above 11 give the arrow.
    HCURSOR shown = own ? LoadCursor(nullptr, MAKEINTRESOURCE(own)) : nullptr;
    ::SetCursor(shown ? shown : LoadCursor(nullptr, cursor));
    return TRUE;
}

void CMyStatic::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    if (Browser)
        Browser->KeyDown(key, repeat, flags);
    CWnd::OnKeyDown(key, repeat, flags);
}

BOOL CMyStatic::OnMouseWheel(UINT, short delta, CPoint)
{
    if (!Browser)
        return TRUE;
    if (Browser->WheelMode == 1) {
        // Zero or downward deltas zoom out. Other modes post the delta sign-extended through
        // LONG_PTR, so -120 reaches the parent as a negative value.
        if (delta < 1)
            Browser->ZoomOut();
        else
            Browser->ZoomIn();
    } else {
        Browser->PostToParent(UM_CHART_WHEEL, static_cast<WPARAM>(static_cast<LONG_PTR>(delta)), 0);
    }
    return TRUE;
}

void CMyStatic::OnLButtonDown(UINT flags, CPoint point)
{
    UsedPress = false;
    // A used press sets none of the press state, takes no focus and skips the base handler; its
    // release goes to UsedButtonUp.
    if (Browser && Browser->ButtonDown(point)) {
        UsedPress = true;
        UsedPressPoint = point;
        return;
    }
    Dragging = false;
    DownPoint = point;
    ButtonDown = LeftButton = true;
    // Focus brings the key messages here and lets OnKillFocus end a drag.
    SetFocus();
    CWnd::OnLButtonDown(flags, point);
}

void CMyStatic::OnRButtonDown(UINT flags, CPoint point)
{
    // A right press during a drag ends that drag here before the right press is recorded.
    if (Dragging && Browser) {
        Dragging = false;
        Browser->DragEnd(DownPoint, point, true);
    }
    DownPoint = point;
    ButtonDown = true;
    LeftButton = false;
    Dragging = false;
    CWnd::OnRButtonDown(flags, point);
}

CPoint CMyStatic::ClampToDragClip(CPoint point) const
{
    if (!Browser || Browser->DragClipRect.IsRectEmpty())
        return point;
    CRect clip = Browser->DragClipRect;
    ScreenToClient(&clip);
    // The clip is in screen coordinates and is kept to its last pixel inside. A client clip of
    // (10,20,110,220) keeps x in 10..109.
    point.x = std::clamp<LONG>(point.x, clip.left, clip.right - 1);
    point.y = std::clamp<LONG>(point.y, clip.top, clip.bottom - 1);
    return point;
}

void CMyStatic::OnMouseMove(UINT flags, CPoint point)
{
    // While disarmed, one move only re-arms and never reaches the browser.
    if (!MouseArmed) {
        MouseArmed = true;
        CWnd::OnMouseMove(flags, point);
        return;
    }
    // Asks for WM_MOUSELEAVE once per entry; OnMouseLeave clears the flag so the next move asks
    // again.
    if (!LeaveTracking) {
        TRACKMOUSEEVENT track;
        track.dwFlags = TME_LEAVE;
        track.hwndTrack = GetSafeHwnd();
        TrackMouseEvent(&track);
        LeaveTracking = true;
    }
    point = ClampToDragClip(point);
    // More than 3 pixels on either axis starts a drag: from (100,100), a move to (104,100) drags
    // but one to (103,103) does not.
    if (ButtonDown && (std::abs(point.x - DownPoint.x) > 3 || std::abs(point.y - DownPoint.y) > 3))
        Dragging = true;
    if (Browser) {
        if (Dragging)
            Browser->DragMove(DownPoint, point, LeftButton);
        else
            Browser->MouseMove(point);
    }
    CWnd::OnMouseMove(flags, point);
}

void CMyStatic::ReleaseDrag()
{
    // Capture and the drag clip are dropped only while this window holds capture.
    if (::GetCapture() == GetSafeHwnd()) {
        ReleaseCapture();
        if (Browser)
            Browser->DragClipRect.SetRectEmpty();
    }
}

void CMyStatic::ButtonUp(CPoint point, bool left)
{
    ButtonDown = false;
    ReleaseDrag();
    if (!Browser)
        return;
    if (Dragging) {
        Dragging = false;
        Browser->DragEnd(DownPoint, point, left);
        return;
    }
    Browser->Click(point, left);
    // A left click posts its coordinates; a right click sends a hit test, and info lives only
    // until ButtonUp returns.
    if (left) {
        Browser->PostToParent(UM_CHART_LBUTTONUP, static_cast<WPARAM>(point.x), static_cast<LPARAM>(point.y));
        return;
    }
    ChartHitInfo info;
    Browser->HitTest(&info, point.x, point.y);
    info.X = point.x;
    info.Y = point.y;
    Browser->SendToParent(UM_CHART_RBUTTONUP, reinterpret_cast<WPARAM>(&info), 0);
}

void CMyStatic::OnLButtonUp(UINT flags, CPoint point)
{
    // A used press ends through UsedButtonUp with both points, never through Click or DragEnd.
    if (UsedPress) {
        UsedPress = false;
        if (Browser)
            Browser->UsedButtonUp(UsedPressPoint, point);
    } else if (ButtonDown) {
        ButtonUp(point, true);
    }
    CWnd::OnLButtonUp(flags, point);
}

void CMyStatic::OnRButtonUp(UINT flags, CPoint point)
{
    // Runs ButtonUp even without a recorded press, so a right release always reaches the browser.
    ButtonUp(point, false);
    CWnd::OnRButtonUp(flags, point);
}

void CMyStatic::OnLButtonDblClk(UINT flags, CPoint point)
{
    if (Browser) {
        Browser->DoubleClick(point, true);
        Browser->PostToParent(UM_CHART_LBUTTONDBLCLK, static_cast<WPARAM>(point.x), static_cast<LPARAM>(point.y));
    }
    CWnd::OnLButtonDblClk(flags, point);
}

void CMyStatic::OnRButtonDblClk(UINT flags, CPoint point)
{
    if (Browser)
        Browser->DoubleClick(point, false);
    CWnd::OnRButtonDblClk(flags, point);
}

void CMyStatic::OnMouseLeave()
{
    CPoint position;
    // WM_MOUSELEAVE carries no position, so the cursor is read and clamped as a move would be;
    // leaving ends any drag there.
    GetCursorPos(&position);
    ScreenToClient(&position);
    position = ClampToDragClip(position);
    LeaveTracking = false;
    ButtonDown = false;
    if (Browser) {
        if (Dragging) {
            Dragging = false;
            Browser->DragEnd(DownPoint, position, LeftButton);
            ReleaseDrag();
        } else {
            Browser->MouseMove(position);
        }
    }
    CWnd::OnMouseLeave();
}

void CMyStatic::OnKillFocus(CWnd* newWnd)
{
    CWnd::OnKillFocus(newWnd);
    // Capture goes first; ButtonUp then finishes the drag at the cursor's current place.
    ReleaseDrag();
    if (Dragging) {
        CPoint position;
        GetCursorPos(&position);
        ScreenToClient(&position);
        ButtonUp(position, LeftButton);
    }
}

CMenu* CMyStatic::BuildRegionMenu(CMenu& menu) const
{
    RegisterChartResources();
    if (!menu.LoadMenu(IDR_CHART_MENU))
        return nullptr;
    // Works on sub-menu 2 and removes its item at position 2. The popup belongs to menu, so the
    // caller keeps menu alive while it is shown.
    CMenu* popup = menu.GetSubMenu(2);
    if (popup && Browser && !Browser->ReplayMenuEnabled)
        popup->RemoveMenu(2, MF_BYPOSITION);
    return popup;
}

void CMyStatic::ShowRegionMenu(CPoint point)
{
    CMenu menu;
    CMenu* popup = BuildRegionMenu(menu);
    if (!popup)
        return;
    ClientToScreen(&point);
    popup->TrackPopupMenu(TPM_RIGHTBUTTON, point.x, point.y, this);
}

BOOL CMyStatic::OnCommand(WPARAM wParam, LPARAM lParam)
{
    UINT id = static_cast<UINT>(wParam & 0xFFFF);
    // Commands are handled only with a valid active pane index; anything else goes to the base.
    if (!Browser || Browser->ActivePane < 0 || Browser->ActivePane >= Browser->GetPaneCount())
        return CWnd::OnCommand(wParam, lParam);
    CKChart* pane = Browser->Panes[static_cast<size_t>(Browser->ActivePane)];
    switch (id) {
    case ID_CHART_REGION_ZOOM:
        pane->ZoomToRegion();
        return TRUE;
    case ID_CHART_REGION_STATS: {
        Browser->FillRegionStats();
        CDlgRegionStatistic dialog(Browser->Stats, Browser, this);
        dialog.DoModal();
        // After the dialog closes, the selection is cleared and the pane repainted so the region
        // disappears.
        pane->RubberBand.SetRectEmpty();
        pane->RegionRect.SetRectEmpty();
        pane->Invalidate(true);
        return TRUE;
    }
    case ID_CHART_REGION_REPLAY:
        pane->PostReplayRange();
        return TRUE;
    default:
        return CWnd::OnCommand(wParam, lParam);
    }
}
