/*
 * Each floating quote frame registers itself in a global set from construction until its window is
 * destroyed, and builds its window from the dialog template. It strips the caption and frame
 * styles, so it paints its own light 24-pixel strip over a dark body and sizes itself by border
 * hit tests through CBorderSizer. Closing goes through a posted message that destroys the window
 * and deletes the object. Serialize writes the window rectangle, the zoom state and the page
 * record; Restore places a loaded frame and cascades it when the stored rectangle is of no use.
 */
#include "shell/DlgFloatFrame.h"

#include "shell/BorderSizing.h"

#include "platform/ui/Input.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenChanges.h"
#include "quotes/DlgEmptyQuoteBtn.h"
#include "replay/DlgTimeCenter.h"
#include "widgets/ShellMessages.h"
#include "widgets/WorkAreaFit.h"
#include "shell/WorkspaceResources.h"

#include <algorithm>

namespace {
constexpr int kBorder = 3;
constexpr UINT kPageId = 101;
constexpr COLORREF kLight = RGB(235, 235, 235);
constexpr COLORREF kDark = RGB(36, 44, 63);
}  // namespace

std::set<CDlgFloatFrame*>& FloatFrameSet()
{
    static std::set<CDlgFloatFrame*> frames;
    return frames;
}

int& CDlgFloatFrame::CascadeOffset()
{
    static int offset = 50;
    return offset;
}

CDlgFloatFrame::CDlgFloatFrame(CWnd* parent) : CDialog(IDD_FLOAT_FRAME, parent)
{
    EnsureWorkspaceResources();
    FloatFrameSet().insert(this);
}

CDlgFloatFrame::~CDlgFloatFrame()
{
    // Erasing in both the destructor and OnDestroy keeps the set free of frames whose window is
    // gone; erasing a pointer that is not in the set does nothing.
    FloatFrameSet().erase(this);
    if (GetSafeHwnd())
        DestroyWindow();
}

BOOL CDlgFloatFrame::CreateFrame()
{
    // Owned by the desktop, not by the main window as a dialog made without
    // a parent would be: the frame stacks, minimises and comes back on its
    // own, and the main window stays when the frame is minimised.
    m_nIDTemplate = IDD_FLOAT_FRAME;
    return CreateFromTemplate(m_pParentWnd);
}

BOOL CDlgFloatFrame::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_page.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, kPageId);
    ModifyStyle(WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_CLIPCHILDREN, 0);
    SetWindowText("行情窗口");
    return TRUE;
}

LRESULT CDlgFloatFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CLOSE) {
        // Closing is deferred to a posted message, so the object is not deleted while it is still
        // inside the close handling.
        PostMessage(UM_FLOAT_FRAME_CLOSE);
        return 0;
    }
    if (message == WM_DISPLAYCHANGE || (message == WM_SETTINGCHANGE && wParam == SPI_SETWORKAREA)) {
        // The frame lies inside the work area again, its strip and its marks
        // on the screen.
        KeepWindowInsideWorkArea(this);
        return 0;
    }
    if (message == UM_FLOAT_FRAME_CLOSE) {
        if (GetSafeHwnd())
            DestroyWindow();
        // The frame must have been made with new, since the close message deletes it.
        delete this;
        return 0;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

void CDlgFloatFrame::OnDestroy()
{
    FloatFrameSet().erase(this);
    CDialog::OnDestroy();
}

void CDlgFloatFrame::OnSize(UINT type, int cx, int cy)
{
    CDialog::OnSize(type, cx, cy);
    // The page fills the client area inset by kBorder on each side. For example, cx 100 gives a
    // width of 94, and any cx below 6 clamps the width to 0.
    if (m_page.GetSafeHwnd())
        m_page.MoveWindow(kBorder, kBorder, std::max(0, cx - 2 * kBorder), std::max(0, cy - 2 * kBorder));
    Invalidate(FALSE);
}

void CDlgFloatFrame::OnMove(int x, int y)
{
    CDialog::OnMove(x, y);
    CDlgEmptyQuoteBtn::RepositionAll();
    PlaceTimeCenter();
}

BOOL CDlgFloatFrame::OnEraseBkgnd(CDC*)
{
    // OnPaint fills the whole client area (the 24-pixel strip plus the rest), so no erase is
    // needed.
    return TRUE;
}

void CDlgFloatFrame::OnPaint()
{
    CPaintDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    dc.FillSolidRect(0, 0, rc.Width(), 24, kLight);
    dc.FillSolidRect(0, 24, rc.Width(), rc.Height() - 24, kDark);
    // No frame line is drawn when maximised, matching HitTestBorder, which offers no sizing then.
    if (!IsZoomed()) {
        CBrush frame(RGB(50, 120, 155));
        dc.FrameRect(&rc, &frame);
    }
}

int CDlgFloatFrame::HitTestBorder(CPoint p) const
{
    if (IsZoomed())
        return HTCLIENT;
    CRect rc;
    GetWindowRect(&rc);
    return BorderHitTest(rc.Size(), p);
}

void CDlgFloatFrame::OnLButtonDown(UINT flags, CPoint point)
{
    if (!m_sizer.Begin(*this, HitTestBorder(point)))
        CDialog::OnLButtonDown(flags, point);
}

void CDlgFloatFrame::OnMouseMove(UINT flags, CPoint point)
{
    if (!m_sizer.Drag(*this))
        CDialog::OnMouseMove(flags, point);
}

void CDlgFloatFrame::OnLButtonUp(UINT flags, CPoint point)
{
    if (!m_sizer.End())
        CDialog::OnLButtonUp(flags, point);
}

BOOL CDlgFloatFrame::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message)
{
    if (ShowBorderCursor(HitTestBorder(CursorInWindow(*this))))
        return TRUE;
    return CDialog::OnSetCursor(wnd, hitTest, message);
}

void CDlgFloatFrame::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        CRect rc;
        GetWindowRect(&rc);
        // The layout is the int 1, the four window edges as int, a zoom byte, then the page's own
        // record. Loading reads the header through ReadFloatFrameRecord before Restore reads the
        // page, so the page record must come last.
        ar << 1 << static_cast<int>(rc.left) << static_cast<int>(rc.top) << static_cast<int>(rc.right)
           << static_cast<int>(rc.bottom) << static_cast<BYTE>(IsZoomed() ? 1 : 0);
        m_page.Serialize(ar);
        return;
    }
    Restore(ar, ReadFloatFrameRecord(ar));
}

void CDlgFloatFrame::Restore(CArchive& ar, const FloatFrameRecord& record)
{
    CRect rc = record.Rect;
    // For example, an empty stored rectangle with offset 50 becomes (50,50,1074,818), and the next
    // cascaded frame starts at 100.
    if (m_bScreenChanged || rc.IsRectEmpty()) {
        const int offset = CascadeOffset();
        rc = CRect(offset + rc.left, offset + rc.top, offset + rc.left + 1024, offset + rc.top + 768);
        CascadeOffset() += 50;
    }
    // Stored on a larger screen, or cascaded off it: the frame comes back
    // inside the work area of its screen, cut only where larger than it.
    rc = InsideWorkArea(rc, rc.CenterPoint());
    MoveWindow(&rc);
    ShowWindow(record.Maximised ? SW_MAXIMIZE : SW_SHOW);
    m_page.Serialize(ar);
}
