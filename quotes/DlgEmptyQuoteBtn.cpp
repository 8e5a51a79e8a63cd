#include "quotes/DlgEmptyQuoteBtn.h"

#include "common/draw/DrawHelpers.h"
#include "common/draw/MemDC.h"
#include "platform/ui/Input.h"
#include "platform/ui/Resources.h"
#include "platform/ui/Stacking.h"

namespace {

constexpr int TAB_WIDTH = EMPTY_QUOTE_BTN_WIDTH;
constexpr int TAB_HALF_HEIGHT = 40;
constexpr int HOVER_ALPHA = 250;
constexpr int IDLE_ALPHA = 130;
constexpr int TAB_WINDOW_ALPHA = 250;  // the constant alpha the tab is pushed with

std::set<CDlgEmptyQuoteBtn*>& LiveTabs()
{
    static std::set<CDlgEmptyQuoteBtn*> tabs;
    return tabs;
}

void RegisterTemplate()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    DialogTemplate dialog;
    dialog.id = IDD_EMPTY_QUOTE_BTN;
    dialog.cx = 14;
    dialog.cy = 50;
    dialog.style = WS_POPUP;
    dialog.exStyle = WS_EX_TOOLWINDOW;
    RegisterDialogTemplate(dialog);
}

}  // namespace

CDlgEmptyQuoteBtn::CDlgEmptyQuoteBtn() : CDialog((RegisterTemplate(), IDD_EMPTY_QUOTE_BTN), nullptr)
{
    LiveTabs().insert(this);
}

CDlgEmptyQuoteBtn::~CDlgEmptyQuoteBtn()
{
    LiveTabs().erase(this);
}

const std::set<CDlgEmptyQuoteBtn*>& CDlgEmptyQuoteBtn::All()
{
    return LiveTabs();
}

void CDlgEmptyQuoteBtn::RepositionAll()
{
    for (CDlgEmptyQuoteBtn* tab : LiveTabs())
        tab->Reposition();
}

BOOL CDlgEmptyQuoteBtn::CreateFor(CWnd* owner)
{
    OwnerWnd = owner;
    return Create(IDD_EMPTY_QUOTE_BTN, owner);
}

void CDlgEmptyQuoteBtn::FollowOwnerFrame()
{
    if (!OwnerWnd || !OwnerWnd->GetSafeHwnd())
        return;
    if (CWnd* frame = OwnerWnd->GetTopLevelParent(); frame && frame != GetOwner())
        SetParent(OwnerWnd);
}

void CDlgEmptyQuoteBtn::FollowOwnerPlace()
{
    // A frame the program moved itself, or whose move the window system
    // told late, may not have placed its tabs again: the tab goes where its
    // container now is.
    if (!Owner)
        return;
    RECT r{};
    Owner->GetOwnerRect(&r);
    const int cy = (r.top + r.bottom) / 2;
    const CRect place(r.left, cy - TAB_HALF_HEIGHT, r.left + TAB_WIDTH, cy + TAB_HALF_HEIGHT);
    if (place == Place)
        return;
    Place = place;
    MoveWindow(&Place, TRUE);
}

void CDlgEmptyQuoteBtn::Reposition()
{
    if (!GetSafeHwnd() || !Owner)
        return;
    FollowOwnerFrame();
    RECT r{};
    Owner->GetOwnerRect(&r);
    const int cy = (r.top + r.bottom) / 2;
    Place.SetRect(r.left, cy - TAB_HALF_HEIGHT, r.left + TAB_WIDTH, cy + TAB_HALF_HEIGHT);
    MoveWindow(&Place, TRUE);
    Repaint();
    if (!Owner->IsOwnerShown() && IsWindowVisible())
        ShowWindow(SW_HIDE);
}

BOOL CDlgEmptyQuoteBtn::OnInitDialog()
{
    CDialog::OnInitDialog();
    ModifyStyleEx(0, WS_EX_LAYERED);
    MoveWindow(&Place, TRUE);
    Repaint();
    SetTimer(FOLLOW_TIMER, FOLLOW_MS);
    return TRUE;
}

void CDlgEmptyQuoteBtn::Repaint()
{
    Invalidate(FALSE);
    UpdateWindow();
}

void CDlgEmptyQuoteBtn::OnPaint()
{
    CPaintDC paint(this);
    Quenvi::CMemDC mem(&paint);
    Paint(&mem);
}

void CDlgEmptyQuoteBtn::Paint(CDC* dc)
{
    CRect client;
    GetClientRect(&client);
    m_paintedHovered = Hovered();
    const int alpha = m_paintedHovered ? HOVER_ALPHA : IDLE_ALPHA;
    // The window takes the disc's alpha as its one opacity (the window
    // system has none per pixel); the disc itself is painted solid.
    SetLayeredWindowAttributes(GetSafeHwnd(), 0, static_cast<BYTE>(alpha * TAB_WINDOW_ALPHA / 255), LWA_ALPHA);
    dc->FillSolidRect(&client, RGB(0, 0, 0));
    const int cy = (client.top + client.bottom) / 2;
    FillCircle(dc, client.left - 10, cy, RGB(45, 57, 83), 30, 255);
    const COLORREF mark = RGB(200, 220, 230);
    DrawLineAA(dc, CPoint(client.left + 3, cy - 8), CPoint(client.left + 11, cy), mark, 2);
    DrawLineAA(dc, CPoint(client.left + 11, cy), CPoint(client.left + 3, cy + 8), mark, 2);
}

void CDlgEmptyQuoteBtn::OnMouseMove(UINT, CPoint)
{
    Repaint();
}

void CDlgEmptyQuoteBtn::OnTimer(UINT_PTR id)
{
    if (id != FOLLOW_TIMER || !GetSafeHwnd())
        return;
    FollowOwnerFrame();
    FollowOwnerPlace();
    const bool wasVisible = IsWindowVisible() != FALSE;
    // A tab already off the screen is left alone: one the boss key holds
    // off comes back with its frame.
    if (Owner && !Owner->IsOwnerShown()) {
        if (wasVisible)
            ShowWindow(SW_HIDE);
    } else if (!wasVisible) {
        ShowWindow(SW_SHOWNOACTIVATE);
        // The tab goes with its own frame: a frame the user brought above
        // that one covers it, as it covers the rest of it.
        StackAboveOwner(GetSafeHwnd());
    }
    // Painted again only when what it shows changes: its opacity follows the
    // cursor, and a tab that just showed is drawn anew.
    if (Hovered() != m_paintedHovered || (IsWindowVisible() != FALSE) != wasVisible)
        Repaint();
}

bool CDlgEmptyQuoteBtn::Hovered()
{
    CRect client;
    GetClientRect(&client);
    CPoint cursor;
    ::GetCursorPos(&cursor);
    ScreenToClient(&cursor);
    return client.PtInRect(cursor) != FALSE;
}

void CDlgEmptyQuoteBtn::OnLButtonDown(UINT, CPoint)
{
    if (auto* expand = dynamic_cast<IFloatBtnExpand*>(Owner))
        expand->ExpandSideList();
}
