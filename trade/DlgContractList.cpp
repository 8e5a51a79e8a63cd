/*
 * A list of contracts that drops from the panel's contract edit. On init it reads each exchange's
 * contracts from the tickvault and passes each one through RedateContract. Filter keeps those
 * whose lower-cased code starts with the typed text, up to a cap. Arrow keys move the selection
 * and scroll by one row. Enter or a row click passes the chosen key to the panel and destroys the
 * dialog; Escape, or focus leaving both the dialog and the edit, destroys it too. Painting records
 * each drawn row's rectangle, and clicks are tested against these.
 */
#include "trade/DlgContractList.h"

#include <algorithm>

#include "common/draw/FontCache.h"
#include "common/draw/MemDC.h"
#include "include/ITickvault.h"
#include "platform/ui/Dc.h"
#include "trade/RedateContract.h"
#include "trade/TradeResources.h"

namespace {

// Timer polling the focus every 100 ms.
constexpr UINT_PTR kFocusTimer = 1;
constexpr UINT kFocusTimerMs = 100;
// The list stops after one more than this many matches.
constexpr size_t kMaxShown = 30;
// Size of the exchange buffer read on each load.
constexpr int kMaxExchanges = 100;
constexpr COLORREF kTextColour = RGB(0, 0, 60);
constexpr COLORREF kSelectionColour = RGB(200, 200, 255);

CString Lower(CString text)
{
    text.MakeLower();
    return text;
}

}  // namespace

CDlgContractList::CDlgContractList() : CDialog(IDD_CONTRACT_LIST, nullptr)
{
    EnsureTradeResources();
}

BOOL CDlgContractList::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The list is cleared here so contracts are not added twice when the dialog is initialised
    // again.
    m_contracts.clear();
    SetTimer(kFocusTimer, kFocusTimerMs);
    LoadContracts();
    // The keyboard focus stays in the panel's contract edit.
    return FALSE;
}

void CDlgContractList::LoadContracts()
{
    ITickvault* centre = GetTickvault();
    std::vector<DC_Exchange> exchanges(kMaxExchanges);
    // The count is clamped to 0..100, so an error result or an overlarge count cannot index
    // outside the buffer.
    int count = std::clamp(centre->GetExchanges(exchanges.data(), kMaxExchanges), 0, kMaxExchanges);
    for (int i = 0; i < count; ++i) {
        // The first call with a null buffer asks for the count. The second fills up to that count,
        // clamped the same way.
        int total = centre->GetContracts(nullptr, 0, exchanges[i].Code, nullptr);
        if (total <= 0)
            continue;
        std::vector<DC_Contract> contracts(total);
        int read = std::clamp(centre->GetContracts(contracts.data(), total, exchanges[i].Code, nullptr), 0, total);
        for (int j = 0; j < read; ++j) {
            RedateContract(contracts[j]);
            m_contracts.push_back(contracts[j]);
        }
    }
}

// Reads the contracts again and reapplies the last filter text.
void CDlgContractList::Reload()
{
    m_contracts.clear();
    LoadContracts();
    Filter(m_filter);
}

void CDlgContractList::Filter(CString text)
{
    m_filter = text;
    CString typed = Lower(text);
    m_shown.clear();
    for (const DC_Contract& contract : m_contracts) {
        // Find returns 0 only for a prefix, so "rb" keeps "RB2410" but not "XRB1". Empty text
        // keeps every contract.
        if (Lower(CString(contract.Code)).Find(typed) != 0 && !typed.IsEmpty())
            continue;
        m_shown.push_back(contract);
        // The break comes after the push, so the list stops at 31 entries.
        if (m_shown.size() > kMaxShown)
            break;
    }
    if (m_hWnd)
        Invalidate(TRUE);
}

void CDlgContractList::MoveUp()
{
    if (m_shown.empty()) {
        m_nSelected = -1;
        return;
    }
    // From no selection (-1), moving up selects row 0. When the selection rises above the first
    // visible row, the list scrolls up by one.
    m_nSelected = std::max(m_nSelected - 1, 0);
    if (m_nSelected >= 0 && m_nSelected < m_nFirstRow && m_nFirstRow > 0)
        --m_nFirstRow;
    if (m_hWnd)
        Invalidate(TRUE);
}

void CDlgContractList::MoveDown()
{
    if (m_shown.empty()) {
        m_nSelected = -1;
        return;
    }
    int last = static_cast<int>(m_shown.size()) - 1;
    // From -1, moving down selects row 0. It scrolls by one when the selection passes the last
    // visible row; m_nVisibleRows comes from the last paint.
    m_nSelected = std::min(m_nSelected + 1, last);
    int lastVisible = m_nFirstRow + m_nVisibleRows - 1;
    if (m_nSelected > lastVisible && lastVisible < last)
        ++m_nFirstRow;
    if (m_hWnd)
        Invalidate(TRUE);
}

void CDlgContractList::Choose(int index)
{
    if (index >= 0 && index < static_cast<int>(m_shown.size()) && m_pPanel)
        m_pPanel->SetContract(m_shown[index].Key);
}

BOOL CDlgContractList::PreTranslateMessage(MSG* msg)
{
    // These keys are consumed here, so the dialog's own handling never sees them.
    if (msg->message != WM_KEYDOWN)
        return CDialog::PreTranslateMessage(msg);
    switch (msg->wParam) {
    case VK_RETURN:
        // Choose ignores -1 and any out-of-range index, so Enter with nothing selected only closes
        // the list.
        Choose(m_nSelected);
        DestroyWindow();
        return TRUE;
    case VK_ESCAPE:
        DestroyWindow();
        return TRUE;
    case VK_UP:
        MoveUp();
        return TRUE;
    case VK_DOWN:
        MoveDown();
        return TRUE;
    default:
        return CDialog::PreTranslateMessage(msg);
    }
}

void CDlgContractList::OnTimer(UINT_PTR id)
{
    if (id != kFocusTimer) {
        CDialog::OnTimer(id);
        return;
    }
    CWnd* focus = CWnd::GetFocus();
    HWND focused = focus ? focus->GetSafeHwnd() : nullptr;
    HWND edit = m_pEdit ? m_pEdit->GetSafeHwnd() : nullptr;
    // With no edit set, only the dialog itself counts as keeping the focus.
    if (focused != m_hWnd && (!edit || focused != edit))
        DestroyWindow();
}

void CDlgContractList::OnLButtonDown(UINT flags, CPoint point)
{
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (!CRect(m_rows[i]).PtInRect(point))
            continue;
        // Drawn rows start at m_nFirstRow, so row i stands for shown entry m_nFirstRow + i.
        m_nSelected = m_nFirstRow + static_cast<int>(i);
        Choose(m_nSelected);
        DestroyWindow();
        return;
    }
    CDialog::OnLButtonDown(flags, point);
}

BOOL CDlgContractList::OnEraseBkgnd(CDC*)
{
    // Erasing is skipped because Draw fills the whole client through the memory DC.
    return TRUE;
}

void CDlgContractList::OnPaint()
{
    CPaintDC paint(this);
    Quenvi::CMemDC dc(&paint);
    Draw(&dc);
}

void CDlgContractList::Draw(CDC* dc)
{
    CRect client;
    GetClientRect(&client);
    dc->FillSolidRect(&client, RGB(255, 255, 255));
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(kTextColour);
    CFont* oldFont = dc->SelectObject(GetAppFont(105, 600));
    // Rows are as high as the sample text is wide.
    int h = std::max(1, static_cast<int>(dc->GetTextExtent("螺纹", 4).cx));
    m_nVisibleRows = client.Height() / h;
    m_rows.clear();
    int y = client.top;
    // The loop stops after the row that crosses the bottom, so a partly visible row is drawn and
    // also recorded in m_rows.
    for (int i = std::max(m_nFirstRow, 0); i < static_cast<int>(m_shown.size()); ++i) {
        if (i == m_nSelected)
            dc->FillSolidRect(0, y + 2, client.Width(), h - 4, kSelectionColour);
        CRect text(6, y, client.right, y + h);
        dc->DrawText(m_shown[i].Code, -1, &text, DT_SINGLELINE | DT_VCENTER);
        // A one-pixel separator along the bottom of each row.
        dc->FillSolidRect(4, y + h - 1, client.right - 6 - 8, 1, kSelectionColour);
        m_rows.push_back(text);
        y += h;
        if (y > client.bottom)
            break;
    }
    dc->SelectObject(oldFont);
}
