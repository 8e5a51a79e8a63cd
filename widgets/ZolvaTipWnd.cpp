#include "widgets/ZolvaTipWnd.h"

#include "common/draw/DrawHelpers.h"
#include "common/draw/FontCache.h"
#include "common/draw/MemDC.h"
#include "platform/ui/AboveProgram.h"
#include "platform/ui/Input.h"
#include "platform/ui/Screen.h"
#include "platform/ui/UiApp.h"
#include "widgets/ShellResources.h"

namespace {
constexpr UINT_PTR kLeaveTimer = 1;
}

CZolvaTipWnd::CZolvaTipWnd() : CDialog(IDD_ZOLVA_TIP, nullptr)
{
    EnsureShellResources();
}

namespace {
CZolvaTipWnd* g_tip = nullptr;
}

CZolvaTipWnd& CZolvaTipWnd::Instance()
{
    // Built on first use and kept for the life of the process. Its window is
    // destroyed when the message loop ends, while the user interface still
    // stands; the object itself is left to the process exit, because static
    // destruction order would tear the toolkit down first.
    static CZolvaTipWnd* tip = [] {
        auto* t = new CZolvaTipWnd;
        g_tip = t;
        UiAtMessageLoopEnd([t] { t->DestroyWindow(); });
        return t;
    }();
    if (!tip->m_hWnd && tip->Create(IDD_ZOLVA_TIP, nullptr))
        KeepAboveProgramWindows(tip->m_hWnd);
    return *tip;
}

void CZolvaTipWnd::ShowTip(const char* text, const CRect& anchor)
{
    Instance().Show(text, anchor, false);
}

void CZolvaTipWnd::ShowStateTip(const char* text, const CRect& anchor)
{
    Instance().Show(text, anchor, true);
}

void CZolvaTipWnd::HideStateTip(const char* text)
{
    if (!g_tip || !g_tip->GetSafeHwnd() || g_tip->m_strText != CString(text ? text : ""))
        return;
    g_tip->HideNow();
}

void CZolvaTipWnd::HideNow()
{
    KillTimer(kLeaveTimer);
    m_rcAnchor.SetRectEmpty();
    m_bStays = false;
    ShowWindow(SW_HIDE);
}

void CZolvaTipWnd::Show(const char* text, const CRect& anchor, bool stays)
{
    CString newText = text ? text : "";
    CRect inside;
    bool within = inside.IntersectRect(&m_rcAnchor, &anchor) && inside == anchor;
    if (IsWindowVisible() && newText == m_strText && within && stays == m_bStays)
        return;
    m_strText = newText;
    m_rcAnchor = anchor;
    m_bStays = stays;
    if (m_strText.IsEmpty()) {
        // Nothing to show: an earlier tip must not stay up with stale text.
        HideNow();
        return;
    }

    CClientDC dc(this);
    CFont* oldFont = dc.SelectObject(GetAppFont(105, 500));
    CSize extent = dc.GetTextExtent(m_strText);
    int width = extent.cx <= 300 ? extent.cx + 4 : 304;
    width = std::max(width, 40);
    int height = 20;
    if (extent.cx > 300) {
        // Measured in the width the text is painted in (the client area less
        // the 2-pixel margins), so that no wrapped line is cut off.
        CRect wrap(0, 0, 304 - 4, 0);
        dc.DrawText(m_strText, &wrap, DT_CALCRECT | DT_WORDBREAK);
        height = wrap.Height();
    }
    height += 4;
    dc.SelectObject(oldFont);

    CPoint cursor;
    ::GetCursorPos(&cursor);
    MONITORINFO mi;
    GetMonitorInfo(MonitorFromPoint(cursor, MONITOR_DEFAULTTONEAREST), &mi);
    CRect work(mi.rcWork);
    int top = anchor.bottom + 100 > work.bottom ? anchor.top - height : anchor.bottom + 4;
    int left = anchor.left + (anchor.Width() - width) / 2;
    if (left < work.left)
        left = work.left;

    ShowWindow(SW_HIDE);
    MoveWindow(left, top, width, height, FALSE);
    CRgn region;
    region.CreateRoundRectRgn(0, 0, width, height, 4, 4);
    SetWindowRgn(region, TRUE);
    ::AnimateWindow(m_hWnd, 100, AW_BLEND);
    ShowWindow(SW_SHOWNOACTIVATE);
    SetTimer(kLeaveTimer, 100);
}

void CZolvaTipWnd::OnTimer(UINT_PTR id)
{
    if (id != kLeaveTimer) {
        CDialog::OnTimer(id);
        return;
    }
    if (m_rcAnchor.IsRectEmpty() || m_bStays)
        return;
    CPoint cursor;
    ::GetCursorPos(&cursor);
    CRect window;
    GetWindowRect(&window);
    if (window.PtInRect(cursor) || m_rcAnchor.PtInRect(cursor))
        return;
    ::AnimateWindow(m_hWnd, 50, AW_BLEND | AW_HIDE);
    m_rcAnchor.SetRectEmpty();
    KillTimer(kLeaveTimer);
    ShowWindow(SW_HIDE);
}

BOOL CZolvaTipWnd::OnEraseBkgnd(CDC* dc)
{
    Draw(dc);
    return TRUE;
}

void CZolvaTipWnd::OnPaint()
{
    CPaintDC dc(this);
    Draw(&dc);
}

void CZolvaTipWnd::Draw(CDC* target)
{
    Quenvi::CMemDC dc(target);
    CRect rc;
    GetClientRect(&rc);
    FillGradientRoundRect(&dc, RGB(160, 211, 255), RGB(130, 180, 200), 45, 3, rc.left, rc.top, rc.right, rc.bottom);
    CFont* oldFont = dc.SelectObject(GetAppFont(105, 500));
    dc.SetTextColor(RGB(20, 50, 70));
    dc.SetBkMode(TRANSPARENT);
    CRect text = rc;
    text.DeflateRect(2, 2);
    dc.DrawText(m_strText, &text, DT_CENTER | DT_WORDBREAK);
    dc.SelectObject(oldFont);
}
