/*
 * Implements the annotation dialog of one trade. SetTrade swaps the trade, clears the rows and
 * loads that trade's notes from the order-replay manager, and each note becomes a list item.
 * LayoutDialog recomputes the caption, close mark, list, editor and scroll thumb from the client
 * size, and it positions only the rows that fall inside the list; drawing and hit-testing then use
 * those rectangles. Adding and deleting a note go to the web service first and touch the list only
 * after it succeeds, then the owner window is repainted. A 200 ms timer repaints and decides
 * visibility from the closed flag, the host's flag and the current page.
 */
#include "replay/DlgBiaoZhu.h"

#include <algorithm>
#include <atomic>
#include <map>

#include "common/draw/DrawHelpers.h"
#include "common/draw/FontCache.h"
#include "common/draw/MemDC.h"
#include "common/Log.h"
#include "include/ITickvault.h"
#include "platform/base/CTime.h"
#include "platform/ui/Input.h"
#include "platform/ui/UiApp.h"
#include "replay/LoginRefusal.h"
#include "replay/NoteRequests.h"
#include "replay/OrderBackPlayManager.h"
#include "replay/ReplayResources.h"
#include "replay/ReplayShell.h"
#include "replay/WndBZEditor.h"
#include "widgets/MyMessageBox.h"

namespace {

constexpr int kCaptionHeight = 30;
// While the editor is shown, the list gives up this many pixels at the bottom of the dialog to it.
constexpr int kEditorHeight = 167;
// The scroll thumb is 10 pixels wide and at least 20 tall, however many rows there are.
constexpr int kThumbWidth = 10;
constexpr int kMinThumb = 20;

}  // namespace

CDlgBiaoZhu::CDlgBiaoZhu(CWnd* owner) : CDialog(IDD_BIAOZHU, owner), m_owner(owner)
{
    EnsureReplayResources();
}

CDlgBiaoZhu::~CDlgBiaoZhu()
{
    m_rows.clear();
    m_retired.clear();
}

BOOL CDlgBiaoZhu::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The dialog paints its whole client area through a memory DC, and clipping children keeps
    // that paint off the editor window.
    ModifyStyle(0, WS_CLIPCHILDREN);
    auto editor = std::make_unique<CWndBZEditor>(this);
    // If the editor cannot be created, the dialog goes on without one; every later use of m_editor
    // checks it for null.
    if (editor->CreateEditor(this, kEditorId))
        m_editor = std::move(editor);
    else
        WriteLog("the annotation dialog could not make its note editor");
    LayoutDialog();
    if (m_editor)
        m_editor->FocusText();
    // Visibility is not applied here; the first check runs when this timer first fires.
    SetTimer(kVisibilityTimer, 200);
    // FALSE because focus was just set to the editor's text; TRUE would let the dialog framework
    // move focus to its first control.
    return FALSE;
}

void CDlgBiaoZhu::OnCancel()
{
    // Hiding instead of ending the dialog keeps the window and its rows, and m_closed stops
    // ApplyVisibility from showing it again.
    m_closed = true;
    ShowWindow(SW_HIDE);
}

void CDlgBiaoZhu::ShowEditor(bool show)
{
    m_editorShown = show;
    if (m_editor)
        m_editor->ShowWindow(show ? SW_SHOW : SW_HIDE);
    // The layout runs before the repaint because the list takes back the editor's height while the
    // editor is hidden.
    LayoutDialog();
    Invalidate(FALSE);
}

void CDlgBiaoZhu::ClearRows()
{
    m_rows.clear();
    if (m_editor)
        m_editor->ClearText();
    m_thumbPos = 0;
}

void CDlgBiaoZhu::SetTrade(TradeDetail* trade)
{
    // Setting the same trade again keeps its rows and scroll position, while a null trade clears
    // the dialog.
    if (trade && trade == m_trade)
        return;
    ClearRows();
    m_trade = trade;
    if (trade) {
        // The breed name is looked up once per trade and is reused as the title prefix of loaded
        // notes and for notes sent later.
        m_breedName = GetTickvault()->GetBreedName(trade->BreedCode.ToStdString()).c_str();
        LoadNotes();
    }
    LayoutDialog();
    if (GetSafeHwnd())
        Invalidate(FALSE);
}

void CDlgBiaoZhu::LoadNotes()
{
    if (!m_trade)
        return;
    std::map<int, CString> notes;
    // The copy is a map keyed by note id, so the rows come out in ascending id order.
    COrderBackPlayManager::GetInstance().CopyNotes(m_trade->Id, notes);
    for (const auto& [noteId, text] : notes) {
        NoteInfo note;
        note.noteId = noteId;
        note.title = m_breedName + m_trade->Month;
        ReadNoteJson(text, note);
        // false means no layout or scroll for each note; one layout follows the loop, with the
        // list scrolled to the top.
        AddListItem(false, note);
    }
    SetThumbPos(0);
    LayoutDialog();
}

bool CDlgBiaoZhu::AddNote(NoteInfo note)
{
    if (!m_trade)
        return false;
    // This is a value taken before the send, and the overload compares its id with whatever
    // m_trade points to once the send returns.
    const TradeDetail trade = *m_trade;
    return AddNote(std::move(note), trade, m_breedName);
}

bool CDlgBiaoZhu::AddNote(NoteInfo note, const TradeDetail& trade, const CString& breedName)
{
    // The notes are kept under the trade's id, wherever the record lives.
    if (!SaveTradeNote(WebBaseUrl(), trade, breedName, note))
        return false;
    // A row is added, laid out and scrolled into view only if the dialog still shows that trade.
    if (m_trade && m_trade->Id == trade.Id)
        AddListItem(true, note);
    RepaintOwner();
    return true;
}

void CDlgBiaoZhu::DeleteNote(std::int64_t noteId)
{
    // Rows are matched by note id; an id that is not in the list returns without contacting the
    // service.
    auto row = std::find_if(m_rows.begin(), m_rows.end(),
                            [noteId](const auto& r) { return r->GetNote().noteId == noteId; });
    if (row == m_rows.end())
        return;
    // A note the service still holds stays in the list, so that what the
    // user sees is what is stored.
    if (!SendDeleteNote(WebBaseUrl(), noteId)) {
        // Refused for the lapsed login: the login is offered, and the user
        // deletes again once logged in.
        if (SessionGone())
            OfferLoginAgain();
        else
            ::MyMessageBox("删除批注失败", nullptr, 0);
        return;
    }
    // The row may be the very one whose click handler called this method, so it moves to
    // m_retired, which OnLButtonDown empties only after its click loop.
    m_retired.push_back(std::move(*row));
    m_rows.erase(row);
    LayoutDialog();
    // The trade record drops the note as well, with the id narrowed to int for RemoveNote.
    if (m_trade)
        m_trade->RemoveNote(static_cast<int>(noteId));
    RepaintOwner();
    if (GetSafeHwnd())
        Invalidate(FALSE);
}

void CDlgBiaoZhu::AddListItem(bool scrollToEnd, const NoteInfo& note)
{
    m_rows.push_back(std::make_unique<CBiaoZhuListItem>(this, note));
    if (!scrollToEnd)
        return;
    LayoutDialog();
    ScrollToEnd();
    if (GetSafeHwnd())
        Invalidate(FALSE);
}

void CDlgBiaoZhu::RepaintOwner()
{
    if (m_owner && m_owner->GetSafeHwnd())
        m_owner->Invalidate(FALSE);
}

void CDlgBiaoZhu::LayoutDialog()
{
    // Before the window exists there is nothing to measure; SetTrade may call this early, and
    // OnInitDialog lays out again.
    if (!GetSafeHwnd())
        return;
    CRect inner;
    GetClientRect(&inner);
    // This is the 2-pixel border that Draw paints in the frame colour.
    inner.DeflateRect(2, 2);
    m_caption = CRect(inner.left, inner.top, inner.right, inner.top + kCaptionHeight);
    const int middle = (m_caption.top + m_caption.bottom) / 2;
    m_closeMark = CRect(m_caption.right - 30, middle - 12, m_caption.right - 10, middle + 8);
    m_list = CRect(inner.left, m_caption.bottom, inner.right, inner.bottom);
    m_editorRect.SetRectEmpty();
    if (m_editorShown) {
        // The list never gets a negative height: if the client is shorter than the editor, the
        // list is empty and the editor takes everything.
        m_list.bottom = std::max(m_list.top, inner.bottom - kEditorHeight);
        m_editorRect = CRect(inner.left, m_list.bottom, inner.right, inner.bottom);
        m_editorRect.DeflateRect(3, 3);
        if (m_editor && m_editor->GetSafeHwnd())
            m_editor->MoveWindow(&m_editorRect, TRUE);
    }
    const int listHeight = m_list.Height();
    const int content = ContentHeight();
    int shift = 0;
    m_thumb.SetRectEmpty();
    // Example: a list height of 400 and 5 rows give content 800, so the thumb is max(20,
    // 400*400/800) = 200 tall and the range is 200. A thumbPos of 100 then gives a shift of
    // 100/200*(800-400+5) = 202.
    if (content > listHeight && listHeight > 0) {
        const int thumbHeight = std::max(kMinThumb, listHeight * listHeight / content);
        const int range = std::max(0, listHeight - thumbHeight);
        m_thumbPos = std::clamp(m_thumbPos, 0, range);
        m_thumb = CRect(m_list.right - kThumbWidth, m_list.top + m_thumbPos, m_list.right,
                        m_list.top + m_thumbPos + thumbHeight);
        if (range > 0)
            shift = static_cast<int>(static_cast<double>(m_thumbPos) / range * (content - listHeight + 5));
    } else {
        m_thumbPos = 0;
    }
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        const int top = m_list.top + static_cast<int>(i) * kRowHeight - shift;
        const CRect rect(m_list.left, top, m_list.right - (m_thumb.IsRectEmpty() ? 0 : kThumbWidth),
                         top + kRowHeight);
        // Rows wholly outside the list are neither moved nor prepared; only visible rows pay for
        // Prepare.
        if (rect.bottom <= m_list.top || rect.top >= m_list.bottom)
            continue;
        m_rows[i]->SetRect(rect);
        m_rows[i]->Prepare();
    }
}

void CDlgBiaoZhu::SetThumbPos(int pos)
{
    // Only the lower bound is applied here; the upper bound depends on the thumb height and is
    // enforced by LayoutDialog.
    m_thumbPos = std::max(0, pos);
    LayoutDialog();
    if (GetSafeHwnd())
        Invalidate(FALSE);
}

void CDlgBiaoZhu::ScrollToEnd()
{
    // Any value at least as large as the range works, and the list height always exceeds range =
    // height - thumb height.
    SetThumbPos(m_list.Height());  // clamped to the end by the layout
}

void CDlgBiaoZhu::OnSize(UINT type, int cx, int cy)
{
    CDialog::OnSize(type, cx, cy);
    LayoutDialog();
}

void CDlgBiaoZhu::ApplyVisibility()
{
    CWnd* main = AfxGetMainWnd();
    // While the main window is minimised, the dialog keeps whatever visibility it already had.
    if (main && main->GetSafeHwnd() && main->IsIconic())
        return;
    // The host has not hidden it, the user has not closed it, and the shell's current page is the
    // one this dialog belongs to.
    const bool show = m_visible && !m_closed && GetReplayShell()->GetCurrentPageIndex() == m_pageIndex;
    if (show != static_cast<bool>(IsWindowVisible()))
        ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CDlgBiaoZhu::OnTimer(UINT_PTR id)
{
    if (id != kVisibilityTimer)
        return CDialog::OnTimer(id);
    // The repaint happens on every tick, so hover effects follow the cursor without any other
    // invalidation.
    Invalidate(FALSE);
    ApplyVisibility();
}

void CDlgBiaoZhu::OnLButtonDown(UINT, CPoint point)
{
    // The close mark lies inside the caption, so it must be tested before the caption drag.
    if (m_closeMark.PtInRect(point)) {
        OnCancel();
        return;
    }
    if (m_caption.PtInRect(point)) {
        m_moving = true;
        // The grab point is kept in client coordinates; MoveWithCursor subtracts it from the
        // cursor's screen position.
        m_moveOffset = point;
        SetCapture();
        return;
    }
    if (m_thumb.PtInRect(point)) {
        m_thumbDragging = true;
        // The distance from the thumb's top is kept so the thumb does not jump to put its top
        // under the cursor.
        m_thumbGrab = point.y - m_thumb.top;
        SetCapture();
        return;
    }
    if (point.y < m_caption.bottom)
        return;
    // Raw pointers are copied first because a row's OnClick can call DeleteNote, which erases from
    // m_rows and would invalidate a loop over it.
    std::vector<CBiaoZhuListItem*> rows;
    for (auto& row : m_rows)
        rows.push_back(row.get());
    for (CBiaoZhuListItem* row : rows)
        if (row->OnClick(point.x, point.y))
            break;
    // No row handler is running any more, so the rows retired during this click are released here.
    m_retired.clear();
    Invalidate(FALSE);
}

void CDlgBiaoZhu::OnMouseMove(UINT, CPoint point)
{
    m_hover = point;
    if (m_moving) {
        MoveWithCursor(point);
        return;
    }
    if (m_thumbDragging) {
        // The cursor position minus the grab gives the new thumb top relative to the list;
        // SetThumbPos clamps it and lays out again.
        SetThumbPos(point.y - m_list.top - m_thumbGrab);
        return;
    }
}

// The dialog's top-left corner follows the cursor, kept inside its parent's
// client area (x >= 0, 0 <= y <= height - 20). The bounds are in the
// parent's client coordinates; a pop-up dialog is placed on the screen, so
// the corner goes back to screen coordinates before the move.
void CDlgBiaoZhu::MoveWithCursor(CPoint point)
{
    CPoint corner = point;
    ClientToScreen(&corner);
    corner -= m_moveOffset;
    CRect window;
    GetWindowRect(&window);
    CWnd* parent = GetParent();
    if (parent && parent->GetSafeHwnd()) {
        parent->ScreenToClient(&corner);
        CRect area;
        parent->GetClientRect(&area);
        corner.x = std::max<LONG>(0, corner.x);
        corner.y = std::clamp<LONG>(corner.y, 0, std::max<LONG>(0, area.Height() - 20));
        if (!(GetStyle() & WS_CHILD))
            parent->ClientToScreen(&corner);
    }
    MoveWindow(corner.x, corner.y, window.Width(), window.Height(), TRUE);
    if (parent)
        parent->Invalidate(FALSE);
}

void CDlgBiaoZhu::OnLButtonUp(UINT, CPoint)
{
    if (m_moving || m_thumbDragging)
        ReleaseCapture();
    m_moving = m_thumbDragging = false;
}

void CDlgBiaoZhu::OnKillFocus(CWnd*)
{
    // A drag does not outlive focus: later mouse moves stop moving the dialog or the thumb.
    m_moving = m_thumbDragging = false;
}

BOOL CDlgBiaoZhu::OnMouseWheel(UINT, short delta, CPoint)
{
    // Each wheel message moves the thumb 10 pixels whatever the size of delta; a negative delta
    // scrolls towards the end.
    SetThumbPos(m_thumbPos + (delta < 0 ? 10 : -10));
    return TRUE;
}

BOOL CDlgBiaoZhu::PreTranslateMessage(MSG* msg)
{
    // Escape hides the dialog like the close mark does, even when it is pressed in a child such as
    // the editor.
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE) {
        OnCancel();
        return TRUE;
    }
    // Enter is swallowed only when it is aimed at the dialog itself, so Enter in the editor still
    // reaches the editor.
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN && msg->hwnd == m_hWnd)
        return TRUE;
    return CDialog::PreTranslateMessage(msg);
}

BOOL CDlgBiaoZhu::OnEraseBkgnd(CDC*)
{
    // Nothing is erased because OnPaint fills the whole client area through a memory DC, which
    // avoids flicker.
    return TRUE;
}

void CDlgBiaoZhu::OnPaint()
{
    CPaintDC paint(this);
    Quenvi::CMemDC dc(&paint);
    Draw(&dc);
}

void CDlgBiaoZhu::Draw(CDC* dc)
{
    CRect client;
    GetClientRect(&client);
    dc->FillSolidRect(&client, RGB(40, 52, 76));
    CRect inner = client;
    inner.DeflateRect(2, 2);
    dc->FillSolidRect(&inner, RGB(28, 36, 47));
    LOGFONT font{};
    GetAppFont(105, 400)->GetLogFont(&font);
    if (m_trade) {
        // 'B' marks a buy and 'O' an opening, matching 买/开 in the caption below.
        DrawOpenCloseBadge(dc, m_trade->Direction == 'B', m_trade->Offset == 'O');
        CString caption;
        // The caption holds the trade time, the breed code with its month, the direction and
        // open/close, and the volume in 手.
        caption.Format("%s %s%s %s%s%d手", CTime(m_trade->Time).Format("%Y/%m/%d %H:%M:%S").GetString(),
                       m_trade->BreedCode.GetString(), m_trade->Month.GetString(),
                       m_trade->Direction == 'B' ? "买" : "卖", m_trade->Offset == 'O' ? "开" : "平", m_trade->Volume);
        CRect text = m_caption;
        text.left += 40;
        text.right = std::max(text.left, m_closeMark.left - 6);  // the text stops short of the close mark
        DrawTextAA(dc, caption, RGB(140, 160, 180), text, 0, &font);
    }
    const bool closeHover = m_closeMark.PtInRect(m_hover) != FALSE;
    DrawCloseX(dc, closeHover ? RGB(100, 120, 130) : RGB(28, 36, 47), RGB(220, 230, 234), m_closeMark);
    dc->FillSolidRect(m_caption.left, m_caption.bottom - 2, m_caption.Width(), 2, RGB(40, 52, 76));
    const int saved = dc->SaveDC();
    // The clip keeps row drawing inside the list, so rows that are partly scrolled out are cut at
    // its edges.
    dc->IntersectClipRect(&m_list);
    for (auto& row : m_rows) {
        const CRect rect = row->GetRect();
        if (rect.bottom > m_list.top && rect.top < m_list.bottom)
            row->Draw(dc);
    }
    dc->RestoreDC(saved);
    if (!m_thumb.IsRectEmpty()) {
        const COLORREF color = m_thumb.PtInRect(m_hover) ? RGB(100, 130, 160) : RGB(70, 81, 91);
        DrawRoundRectAA(dc, m_thumb.left, m_thumb.top, m_thumb.Width(), m_thumb.Height(), 4, color, 1, color, TRUE, 255);
    }
}
