#include "replay/DlgGJFilter.h"

#include <algorithm>

#include "common/draw/DrawHelpers.h"
#include "common/draw/FontCache.h"
#include "common/draw/MemDC.h"
#include "platform/ui/Input.h"
#include "replay/ReplayResources.h"

namespace {

constexpr int kContentLeft = 30;
constexpr int kRightInset = 6;
constexpr int kEntryLeft = kContentLeft + 50;
const char* const kOptionTexts[3][3] = {{"全部", "买入", "卖出"}, {"全部", "开仓", "平仓"}, {"全部", "盈利", "亏损"}};

}  // namespace

CDlgGJFilter::CDlgGJFilter(CWnd* parent) : CDialog(IDD_GJ_FILTER, parent)
{
    EnsureReplayResources();
}

int CDlgGJFilter::BreedLines() const
{
    if (m_breeds.empty())
        return 0;
    // Before initialisation the "全部" entry is not in the list yet.
    const int entries = static_cast<int>(m_breeds.size()) + (m_hasAllEntry ? 0 : 1);
    // Four entries fit on a line, rounded up; 5 breeds plus 全部 make 6 entries, and (6+3)/4 = 2
    // lines.
    return std::max(1, (entries + 3) / 4);
}

CRect CDlgGJFilter::OptionRect(int row, int index) const
{
    // Row 2 sits below the breed lines, so it moves down 30 pixels for each line.
    const int top = row == 0 ? 0 : row == 1 ? 40 : ResultRowTop();
    const int left = kEntryLeft + 60 * index;
    return CRect(left, top + 10, left + 60, top + 30);
}

CRect CDlgGJFilter::BreedRect(int index) const
{
    const int left = kEntryLeft + 55 * (index % 4);
    const int top = 80 + 30 * (index / 4) + 4;
    return CRect(left, top, left + 55, top + 18);
}

CRect CDlgGJFilter::ResetRect() const
{
    return CRect(kContentLeft + 10, Height() - 32, kContentLeft + 70, Height() - 6);
}

CRect CDlgGJFilter::OkRect() const
{
    const int right = Width() - kRightInset;
    return CRect(right - 80, Height() - 32, right - 20, Height() - 6);
}

bool CDlgGJFilter::AllBreedsSelected() const
{
    // Index 0 is 全部 and is never put in m_selected, so "all" means every other index; a list
    // holding only 全部 is not "all".
    return m_breeds.size() > 1 && static_cast<int>(m_selected.size()) == static_cast<int>(m_breeds.size()) - 1;
}

void CDlgGJFilter::SelectAllBreeds()
{
    m_selected.clear();
    for (int i = 1; i < static_cast<int>(m_breeds.size()); ++i)
        m_selected.insert(i);
}

BOOL CDlgGJFilter::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (!m_breeds.empty()) {
        // From here on, index 0 is 全部 with an empty code and the breeds move up by one, which is
        // why m_selected starts at 1.
        m_breeds.insert(m_breeds.begin(), {CString("全部"), CString()});
        m_hasAllEntry = true;
        // An active filter restores the previous choice; without one, every breed starts selected.
        if (m_active) {
            for (int i = 1; i < static_cast<int>(m_breeds.size()); ++i)
                if (std::find(m_codes.begin(), m_codes.end(), m_breeds[i].second) != m_codes.end())
                    m_selected.insert(i);
            m_codes.clear();
        } else {
            SelectAllBreeds();
        }
    }
    // m_anchor is the upper-right corner, so the pop-up extends to the left of it.
    MoveWindow(m_anchor.x - Width(), m_anchor.y, Width(), Height(), FALSE);
    AnimateWindow(m_hWnd, 200, AW_BLEND | AW_ACTIVATE);
    SetFocus();
    // The capture sends clicks outside the client area to OnLButtonDown, which ends the pop-up
    // with IDCANCEL.
    SetCapture();
    return FALSE;
}

bool CDlgGJFilter::Click(CPoint point)
{
    if (point.x < 0 || point.y < 0 || point.x >= Width() || point.y >= Height())
        return false;
    if (ResetRect().PtInRect(point)) {
        // Reset puts the three rows back on 全部 (index 0) and selects every breed; the pop-up stays
        // open.
        Direction = OpenClose = ClosingResult = 0;
        SelectAllBreeds();
        return true;
    }
    if (OkRect().PtInRect(point)) {
        OnOK();
        return true;
    }
    int* const values[3] = {&Direction, &OpenClose, &ClosingResult};
    for (int row = 0; row < 3; ++row)
        for (int i = 0; i < 3; ++i)
            if (OptionRect(row, i).PtInRect(point)) {
                *values[row] = i;
                return true;
            }
    for (int i = 0; i < static_cast<int>(m_breeds.size()); ++i) {
        if (!BreedRect(i).PtInRect(point))
            continue;
        if (i == 0) {
            // 全部 toggles: it clears a full selection and otherwise selects everything.
            if (AllBreedsSelected())
                m_selected.clear();
            else
                SelectAllBreeds();
        } else if (!m_selected.erase(i)) {
            m_selected.insert(i);
        }
        return true;
    }
    // A click inside the pop-up that hits no entry still counts as handled.
    return true;
}

void CDlgGJFilter::OnOK()
{
    m_codes.clear();
    for (int index : m_selected)
        m_codes.push_back(m_breeds[static_cast<std::size_t>(index)].second);
    ReleaseCapture();
    EndDialog(IDOK);
}

void CDlgGJFilter::OnLButtonDown(UINT, CPoint point)
{
    CRect client;
    GetClientRect(&client);
    if (!client.PtInRect(point)) {
        ReleaseCapture();
        EndDialog(IDCANCEL);
        return;
    }
    // The invalidation only queues a repaint, which then draws the state Click has changed.
    Invalidate(FALSE);
    Click(point);
}

void CDlgGJFilter::OnMouseMove(UINT, CPoint point)
{
    m_hover = point;
    Invalidate(FALSE);
}

void CDlgGJFilter::OnLButtonUp(UINT, CPoint)
{
    Invalidate(FALSE);
}

BOOL CDlgGJFilter::OnEraseBkgnd(CDC*)
{
    return TRUE;
}

void CDlgGJFilter::OnPaint()
{
    CPaintDC paint(this);
    Quenvi::CMemDC dc(&paint);
    Draw(&dc);
}

void CDlgGJFilter::DrawEntry(CDC* dc, const CRect& rect, const char* text, bool chosen)
{
    // Hovered text turns yellow; a chosen entry overrides this with dark text on a yellow fill.
    COLORREF color = rect.PtInRect(m_hover) ? RGB(220, 220, 0) : RGB(220, 225, 230);
    if (chosen) {
        CRect fill = rect;
        fill.DeflateRect(4, 0);
        dc->FillSolidRect(&fill, RGB(220, 220, 0));
        color = RGB(40, 40, 0);
    }
    LOGFONT font{};
    GetAppFont(105, 500)->GetLogFont(&font);
    DrawTextAA(dc, text, color, rect, 1, &font);
}

void CDlgGJFilter::Draw(CDC* dc)
{
    const CRect client(0, 0, Width(), Height());
    dc->FillSolidRect(&client, RGB(45, 57, 83));
    FillRectAlpha(dc, client, 1, RGB(36, 44, 63), 1, 255);
    LOGFONT font{};
    GetAppFont(105, 500)->GetLogFont(&font);
    struct Row {
        const char* label;
        int top, bottom, labelLeft;
    };
    std::vector<Row> rows = {{"方  向", 0, 40, kContentLeft}, {"开  平", 40, 80, kContentLeft}};
    if (BreedLines() > 0)
        rows.push_back({"品  种", 80, ResultRowTop(), kContentLeft});
    rows.push_back({"平仓盈亏", ResultRowTop(), ResultRowTop() + 40, kContentLeft - 10});
    for (const Row& row : rows) {
        DrawTextAA(dc, row.label, RGB(193, 206, 220), CRect(row.labelLeft, row.top, kEntryLeft, row.bottom), 0, &font);
        dc->FillSolidRect(0, row.bottom - 1, Width(), 1, RGB(36, 44, 63));
    }
    const int values[3] = {Direction, OpenClose, ClosingResult};
    for (int row = 0; row < 3; ++row)
        for (int i = 0; i < 3; ++i)
            DrawEntry(dc, OptionRect(row, i), kOptionTexts[row][i], values[row] == i);
    for (int i = 0; i < static_cast<int>(m_breeds.size()); ++i)
        DrawEntry(dc, BreedRect(i), m_breeds[i].first, i == 0 ? AllBreedsSelected() : m_selected.count(i) > 0);
    for (const auto& [rect, text] : {std::make_pair(ResetRect(), "重置"), std::make_pair(OkRect(), "确定")}) {
        DrawRoundRectAA(dc, rect.left, rect.top, rect.Width(), rect.Height(), 2, RGB(3, 70, 120), 1, RGB(10, 15, 20),
                        TRUE, 255);
        DrawTextAA(dc, text, rect.PtInRect(m_hover) ? RGB(220, 220, 0) : RGB(200, 200, 200), rect, 1, &font);
    }
}
