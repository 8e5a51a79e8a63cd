/*
 * Shows a trade's text-only notes in a small pop-up just above the note icon rectangle that the
 * owner stores in m_anchor before calling ShowFor. ShowFor collects the notes, creates the window
 * on first use, measures every text at a fixed width to lay out the rows, then sizes and places
 * the window and fades it in. A 300 ms timer then checks the cursor, and once the cursor leaves
 * the anchor it fades the window out and destroys it, so the next ShowFor creates it again.
 */
#include "replay/BiaoZhuTipWnd.h"

#include "common/draw/DrawHelpers.h"
#include "common/draw/FontCache.h"
#include "common/draw/MemDC.h"
#include "platform/ui/AboveProgram.h"
#include "platform/ui/Input.h"
#include "replay/BiaoZhuResources.h"
#include "replay/OrderBackPlayManager.h"

namespace {

constexpr UINT_PTR kLeaveTimer = 1;
constexpr int kTextPoints10 = 105;

CString Trimmed(CString text)
{
    text.Trim();
    return text;
}

} // namespace

CBiaoZhuTipWnd::CBiaoZhuTipWnd(CWnd* owner, IPiZhuMgr* notes)
    : CDialog(IDD_BIAOZHU_TIP, owner), m_owner(owner), m_notes(notes)
{
    EnsureBiaoZhuResources();
}

IPiZhuMgr& CBiaoZhuTipWnd::Notes()
{
    // With no source given, notes come from the bill replay manager's single instance.
    return m_notes ? *m_notes : static_cast<IPiZhuMgr&>(COrderBackPlayManager::GetInstance());
}

void CBiaoZhuTipWnd::ShowFor(const TradeDetail* trade)
{
    m_texts.clear();
    m_rects.clear();
    if (trade) {
        std::vector<TradeNote> notes;
        Notes().GetNote(trade->Id, notes);
        for (const TradeNote& note : notes) {
            const CString text = Trimmed(note.txt);
            // Notes with a sound, and notes whose trimmed text is empty, are left out.
            if (note.sound.IsEmpty() && !text.IsEmpty())
                m_texts.push_back(text);
        }
    }
    if (m_texts.empty()) {
        // With nothing to show, an open tip is destroyed rather than left showing stale text.
        if (GetSafeHwnd())
            DestroyWindow();
        return;
    }
    if (!GetSafeHwnd()) {
        if (!Create(IDD_BIAOZHU_TIP, m_owner))
            return;
        KeepAboveProgramWindows(GetSafeHwnd());
    }
    CClientDC measure(this);
    CFont* old = measure.SelectObject(GetAppFont(kTextPoints10, 400));
    int top = 0;
    for (const CString& text : m_texts) {
        CRect r(10, 0, 10 + kTextWidth, 0);
        // DT_CALCRECT keeps the 180 px width and only sets the bottom to the height the wrapped
        // text needs.
        measure.DrawText(text, &r, DT_LEFT | DT_WORDBREAK | DT_CALCRECT | DT_NOPREFIX);
        const int height = r.Height();
        m_rects.emplace_back(10, top + 10, 10 + kTextWidth, top + 10 + height);
        // Rows get 10 px above and 20 px between them. Texts 30 and 16 px high give rects at
        // 10..40 and 60..76, and a window 86 px high.
        top += height + 20;
    }
    measure.SelectObject(old);
    // The window's bottom edge sits 2 px above the icon, and its left edge starts 100 px left of
    // the icon.
    MoveWindow(m_anchor.left - 100, m_anchor.top - 2 - top, kWidth, top, FALSE);
    ::AnimateWindow(GetSafeHwnd(), 200, AW_BLEND | AW_ACTIVATE);
    Invalidate(FALSE);
    SetTimer(kLeaveTimer, 300);
}

void CBiaoZhuTipWnd::OnTimer(UINT_PTR id)
{
    if (id != kLeaveTimer)
        return;
    CPoint cursor;
    // The tip stays while the cursor is still on the icon.
    if (::GetCursorPos(&cursor) && m_anchor.PtInRect(cursor))
        return;
    KillTimer(kLeaveTimer);
    ::AnimateWindow(GetSafeHwnd(), 100, AW_BLEND | AW_HIDE);
    DestroyWindow();
}

BOOL CBiaoZhuTipWnd::PreTranslateMessage(MSG* msg)
{
    // Key presses are swallowed, so keys cannot close or act on the dialog.
    if (msg->message == WM_KEYDOWN)
        return TRUE;
    return CDialog::PreTranslateMessage(msg);
}

BOOL CBiaoZhuTipWnd::OnEraseBkgnd(CDC*)
{
    // Background erasing is skipped because the paint handler fills the whole client area through
    // a memory DC.
    return TRUE;
}

void CBiaoZhuTipWnd::OnPaint()
{
    CPaintDC paint(this);
    Quenvi::CMemDC dc(&paint);
    Draw(&dc);
}

void CBiaoZhuTipWnd::Draw(CDC* dc)
{
    CRect client;
    GetClientRect(&client);
    dc->FillSolidRect(&client, RGB(10, 20, 30));
    CBrush frame(RGB(20, 40, 60));
    dc->FrameRect(&client, &frame);
    CFont* old = dc->SelectObject(GetAppFont(kTextPoints10, 400));
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(RGB(150, 210, 220));
    for (std::size_t i = 0; i < m_texts.size() && i < m_rects.size(); ++i) {
        if (i > 0) {
            // The dashed divider sits 10 px above each later row, midway in the 20 px gap.
            const int y = m_rects[i].top - 10;
            DrawDashedLine(dc, 6, y, client.right - 6, y, RGB(30, 40, 50), 4);
        }
        CRect r = m_rects[i];
        dc->DrawText(m_texts[i], &r, DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
    }
    dc->SelectObject(old);
}
