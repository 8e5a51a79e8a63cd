#include "shell/ChildView.h"

#include "common/draw/MemDC.h"

namespace {
constexpr UINT kCaptionBarId = 102;
constexpr UINT kStateBarId = 1003;
constexpr int kStateBarHeight = 28;
}  // namespace

CChildView* MainViewInstance = nullptr;

CChildView::CChildView(ITickvault* centre) : m_captionBar(centre), m_stateBar(centre)
{
    MainViewInstance = this;
}

CChildView::~CChildView()
{
    if (MainViewInstance == this)
        MainViewInstance = nullptr;
}

int CChildView::OnCreate(LPCREATESTRUCT cs)
{
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    m_captionBar.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, kCaptionBarId);
    m_captionBar.m_pMainWnd = GetParent();
    m_stateBar.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, kStateBarId);
    return 0;
}

void CChildView::RecalcLayout()
{
    if (!m_captionBar.GetSafeHwnd())
        return;
    CRect rc;
    GetClientRect(&rc);
    m_captionBar.MoveWindow(0, 0, 0, 0);
    m_stateBar.MoveWindow(0, rc.Height() - kStateBarHeight, rc.Width(), kStateBarHeight);
    Invalidate(FALSE);
    UpdateWindow();
}

void CChildView::LoadDefaultLayout()
{
    RecalcLayout();
}

void CChildView::Serialize(CArchive&)
{
    // The pages write and read their blocks here once they exist.
}

void CChildView::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    RecalcLayout();
}

BOOL CChildView::OnEraseBkgnd(CDC*)
{
    return TRUE;
}

void CChildView::OnPaint()
{
    CPaintDC paint(this);
    if (GetParent() && GetParent()->IsIconic())
        return;
    Quenvi::CMemDC dc(&paint);
    CRect rc;
    GetClientRect(&rc);
    dc.FillSolidRect(&rc, RGB(36, 44, 63));
}
