/*
 * Implements the panel window. Most host calls pass through to the painter and then invalidate the
 * window. The painter is laid out to the client area on create and on resize. Each paint renders
 * the painter into a memory buffer and then draws the chrome over it using the live cursor
 * position. Left clicks on the chrome post favourite or close messages to the parent window; other
 * clicks are mapped by AreaTest to an area and field and sent to the notify target given to
 * Create.
 */
#include "glancer/Glancer.h"

#include "common/draw/DrawHelpers.h"
#include "common/draw/FontCache.h"
#include "common/draw/MemDC.h"
#include "glancer/GlancerSettings.h"
#include "platform/ui/Input.h"
#include "platform/ui/Messaging.h"

// The library's windows and resources resolve within the library by
// themselves here, so the operations need no module-state switch.

namespace {

// Each mouse move restarts this one-shot timer, so one more repaint follows 150 ms after the
// cursor stops.
constexpr UINT_PTR kHoverTimer = 1;
constexpr UINT kHoverDelayMs = 150;

} // namespace

// For the 18-pixel mark box h is 9 minus 4, which is 5, so each diagonal runs 10 pixels through
// the centre.
void DrawCloseMark(CDC* dc, const CRect& rect, COLORREF colour)
{
    const CPoint c = rect.CenterPoint();
    const int h = rect.Width() / 2 - 4;
    DrawLineAA(dc, POINT{c.x - h, c.y - h}, POINT{c.x + h, c.y + h}, colour, 2);
    DrawLineAA(dc, POINT{c.x - h, c.y + h}, POINT{c.x + h, c.y - h}, colour, 2);
}

// The painter is given this window as its owner and lives exactly as long as the panel object.
CGlancer::CGlancer() : m_painter(std::make_unique<CStkGlancer>(this)) {}

CGlancer::~CGlancer()
{
    // Covers a host that deletes the panel without destroying its window first.
    if (GetSafeHwnd())
        CWnd::DestroyWindow();
}

// The parent is both the window's parent and the target of Notify's messages, and the painter is
// told about it too. CS_DBLCLKS is what lets OnLButtonDblClk receive double clicks.
BOOL CGlancer::Create(int x, int y, int cx, int cy, HWND parent)
{
    m_notifyTarget = parent;
    m_painter->SetNotifyTarget(parent);
    return CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS), nullptr, WS_CHILD | WS_VISIBLE, CRect(x, y, x + cx, y + cy),
                    CWnd::FromHandle(parent), 0);
}

HWND CGlancer::GetHwnd()
{
    return m_hWnd;
}

BOOL CGlancer::DestroyPanelWindow()
{
    return CWnd::DestroyWindow();
}

BOOL CGlancer::MovePanel(int x, int y, int cx, int cy)
{
    if (!GetSafeHwnd())
        return FALSE;
    MoveWindow(x, y, cx, cy, TRUE);
    Invalidate();
    return TRUE;
}

BOOL CGlancer::IsPanelWindow()
{
    return ::IsWindow(m_hWnd);
}

void CGlancer::SetPanelFocus()
{
    if (GetSafeHwnd())
        SetFocus();
}

void CGlancer::SetMode(int kind, BOOL fiveLevels)
{
    m_painter->SetMode(kind, fiveLevels);
    Repaint();
}

// Clears the old quote so none of the previous contract is painted, then gives the painter only
// the stored copy. A null contract changes nothing.
void CGlancer::SetContract(const DC_Contract* contract)
{
    if (!contract)
        return;
    m_snapshot.Quote = DC_Quote{};
    m_snapshot.Contract = *contract;
    m_painter->SetData(nullptr, nullptr, 0, &m_snapshot.Contract);
    Repaint();
}

void CGlancer::DrawTo(HDC dc)
{
    m_painter->Render(CDC::FromHandle(dc));
}

int CGlancer::GetCursorArea()
{
    return 0;
}

void CGlancer::SetQuote(const DC_ContractQuote* snapshot, const DC_TraceData* rows, int count, BOOL redraw)
{
    // Only the stored contract copy is kept here; the snapshot and rows are passed straight to the
    // painter.
    m_painter->SetData(snapshot, rows, count, &m_snapshot.Contract);
    if (redraw)
        Repaint();
}

void CGlancer::ShowDepthBars(BOOL show)
{
    SetDepthBarSwitch(show != 0);
}

void CGlancer::SetOptionAndReload(int mode)
{
    m_painter->SetLadderColourMode(mode);
    // Copied first because SetContract overwrites m_snapshot, the member it would otherwise read
    // from.
    DC_Contract contract = m_snapshot.Contract;
    SetContract(&contract);
}

void CGlancer::ShowCumulativeDepth(BOOL show)
{
    SetCumulativeDepthSwitch(show != 0);
}

void CGlancer::SetStyle(GlancerStyle style)
{
    // Writes the process-wide style, so every panel changes; no repaint is requested here.
    GetGlancerStyle() = style;
}

void CGlancer::AddButton(int type, int id, const char* caption, const char* tip)
{
    m_painter->AddButton(type, id, caption, tip);
}

void CGlancer::ClearButtons()
{
    m_painter->ClearButtons();
}

void CGlancer::ShowPanel(BOOL show)
{
    if (GetSafeHwnd())
        ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CGlancer::SetFavourite(BOOL favourite)
{
    m_favourite = favourite ? 1 : 0;
    Repaint();
}

void CGlancer::ShowCloseButton(BOOL show)
{
    m_closeMark = show ? 1 : 0;
    Repaint();
}

void CGlancer::SetHostFlag(BOOL) {}

// Unlike Repaint, this paints synchronously before returning.
void CGlancer::PaintNow()
{
    if (!GetSafeHwnd())
        return;
    Invalidate();
    UpdateWindow();
}

void CGlancer::SetTickOrder(int order)
{
    m_painter->SetTickOrder(order);
    Repaint();
}

void CGlancer::Repaint()
{
    if (GetSafeHwnd())
        Invalidate(TRUE);
}

void CGlancer::LayoutPainter()
{
    CRect client;
    GetClientRect(&client);
    m_painter->Layout(client.left, client.top, client.right, client.bottom);
}

int CGlancer::OnCreate(LPCREATESTRUCT)
{
    LayoutPainter();
    return 0;
}

void CGlancer::OnSize(UINT, int, int)
{
    LayoutPainter();
}

// Reports the background as erased and leaves it to the buffered drawing in PaintPanel, so no
// separate erase can show between frames.
BOOL CGlancer::OnEraseBkgnd(CDC*)
{
    return TRUE;
}

void CGlancer::OnPaint()
{
    CPaintDC dc(this);
    PaintPanel(&dc);
}

void CGlancer::PaintPanel(CDC* target)
{
    // The buffer copies itself to the target when dc goes out of scope at the end of this method,
    // after the chrome has been drawn into it.
    Quenvi::CMemDC dc(target);
    m_painter->Render(&dc);

    CRect client;
    GetClientRect(&client);
    CPoint cursor;
    // The cursor is read at paint time rather than taken from the last mouse message, so timer and
    // focus repaints show the current hover state too.
    GetCursorPos(&cursor);
    ScreenToClient(&cursor);
    const bool inside = client.PtInRect(cursor) != 0;

    if (m_collapseMarker)
        DrawCollapseMarker(&dc, inside, cursor);
    // The favourites button and the close mark appear only once a contract with a Breed is set.
    if (ContractSet()) {
        DrawFavouriteButton(&dc, cursor);
        if (m_closeMark) {
            // An 18-pixel square 2 pixels in from the top-right corner, yellow while the cursor is
            // over it.
            CRect mark(client.right - 20, client.top + 2, client.right - 2, client.top + 20);
            DrawCloseMark(&dc, mark, mark.PtInRect(cursor) ? RGB(240, 240, 0) : RGB(210, 220, 230));
        }
    }
}

// Recomputes the 20 by 60 hot rect centred on the left edge on every paint, and OnLButtonDown
// tests that rect. The divider line always shows; the disc and chevron show only while the cursor
// is inside.
void CGlancer::DrawCollapseMarker(CDC* dc, bool cursorInside, CPoint cursor)
{
    CRect client;
    GetClientRect(&client);
    const int mid = (client.top + client.bottom) / 2;
    m_collapseRect = CRect(client.left, mid - 30, client.left + 20, mid + 30);
    DrawLineAA(dc, POINT{1, 0}, POINT{1, client.bottom}, RGB(45, 57, 83), 2);
    if (!cursorInside)
        return;
    const COLORREF disc = m_collapseRect.PtInRect(cursor) ? RGB(45, 90, 110) : RGB(45, 57, 83);
    // A disc of radius 30 centred 10 pixels left of the client edge, so only its right part shows
    // behind the right-pointing chevron.
    FillCircle(dc, client.left - 10, mid, disc, 30, 255);
    const COLORREF chevron = RGB(200, 220, 230);
    DrawLineAA(dc, POINT{client.left + 3, mid - 8}, POINT{client.left + 11, mid}, chevron, 2);
    DrawLineAA(dc, POINT{client.left + 11, mid}, POINT{client.left + 3, mid + 8}, chevron, 2);
}

// A favourite uses blue-grey and grey tones, a non-favourite yellow and orange; it brightens only
// on hover with the left button up. The glyph is a minus for a favourite and a plus otherwise, and
// hovering adds an 80 by 24 hint box below and to the right.
void CGlancer::DrawFavouriteButton(CDC* dc, CPoint cursor)
{
    const CRect button(8, 8, 26, 26);
    const bool hover = button.PtInRect(cursor) != 0;
    const bool buttonUp = (GetKeyState(VK_LBUTTON) & 0x8000) == 0;
    COLORREF colour;
    if (m_favourite)
        colour = hover && buttonUp ? RGB(130, 162, 190) : RGB(170, 171, 173);
    else
        colour = hover && buttonUp ? RGB(254, 220, 0) : RGB(254, 150, 0);
    DrawRoundRectAA(dc, 8, 8, 18, 18, 2, colour, 1, colour, TRUE, 255);
    // OnLButtonDown tests this rect; it stays empty until the first paint with a contract set.
    m_favouriteRect = button;
    const COLORREF glyph = RGB(20, 20, 20);
    dc->FillSolidRect(11, 16, 12, 2, glyph);
    if (!m_favourite)
        dc->FillSolidRect(16, 11, 2, 12, glyph);
    if (!hover)
        return;
    DrawRoundRectAA(dc, 28, 28, 80, 24, 4, RGB(80, 90, 150), 1, RGB(50, 60, 70), TRUE, 255);
    CRect hint(28, 28, 108, 52);
    CFont* old = dc->SelectObject(GetCachedFont(90, 500));
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(RGB(200, 210, 220));
    dc->DrawText(m_favourite ? "从自选删除" : "加入自选", -1, &hint, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    dc->SelectObject(old);
}

int CGlancer::AreaTest(CPoint point, LPARAM& field) const
{
    field = 0;
    const CStkGlancer& p = *m_painter;
    // The ladder is tested inside the quote area: a point in the ladder gives 1 with its row's
    // field, and anywhere else in the quote area gives 2.
    if (p.QuoteRect().PtInRect(point)) {
        if (p.LadderRect().PtInRect(point)) {
            field = LadderRowField(point.y, p.LadderRect().top, p.LadderRect().bottom, p.FiveLevels());
            return 1;
        }
        return 2;
    }
    return p.TickRect().PtInRect(point) ? 3 : 0;
}

void CGlancer::Notify(UINT message, CPoint point)
{
    LPARAM field = 0;
    const int area = AreaTest(point, field);
    // Points outside every area send nothing.
    if (area != 0)
        ::SendMessage(m_notifyTarget, message, static_cast<WPARAM>(area), field);
}

void CGlancer::OnLButtonDown(UINT, CPoint point)
{
    // Chrome clicks go to the window's parent, while Notify uses the target given to Create.
    HWND parent = ::GetParent(m_hWnd);
    // Posts the current favourite state as wParam so the parent can tell which way to toggle, and
    // ends the click. A collapse hit posts close and still passes the click on to the painter.
    if (m_favouriteRect.PtInRect(point)) {
        ::PostMessage(parent, UM_GLANCER_FAVOURITE, static_cast<WPARAM>(m_favourite), 0);
        return;
    }
    if (m_collapseRect.PtInRect(point))
        ::PostMessage(parent, UM_GLANCER_CLOSE, 0, 0);
    SetPanelFocus();
    m_painter->OnLButtonDown(point);
}

void CGlancer::OnLButtonUp(UINT, CPoint point)
{
    Notify(UM_GLANCER_LBUTTONUP, point);
}

void CGlancer::OnLButtonDblClk(UINT, CPoint point)
{
    Notify(UM_GLANCER_LDBLCLK, point);
}

void CGlancer::OnRButtonDown(UINT, CPoint)
{
    SetPanelFocus();
}

void CGlancer::OnRButtonUp(UINT, CPoint point)
{
    Notify(UM_GLANCER_RBUTTONUP, point);
}

void CGlancer::OnMouseMove(UINT, CPoint)
{
    // Every move repaints for hover and restarts the timer described at kHoverTimer.
    Invalidate();
    SetTimer(kHoverTimer, kHoverDelayMs);
}

void CGlancer::OnTimer(UINT_PTR)
{
    // One repaint after the cursor stops, then the timer is dropped until the next move.
    Invalidate();
    KillTimer(kHoverTimer);
}

void CGlancer::OnKeyDown(UINT, UINT, UINT) {}

BOOL CGlancer::OnMouseWheel(UINT, short, CPoint)
{
    return FALSE;
}

void CGlancer::OnKillFocus(CWnd* newWnd)
{
    CWnd::OnKillFocus(newWnd);
    Invalidate();
}
