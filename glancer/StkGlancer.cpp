// The painter's model, layout and drawing order, the title line and the
// field block under the one-level ladder.
#include "glancer/StkGlancer.h"

#include "glancer/GlancerSettings.h"
#include "glancer/GlancerStrings.h"
#include "glancer/QuoteFields.h"
#include "platform/ui/Input.h"
#include "platform/ui/Wnd.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// The title keeps this far from the window's sides: the favourites button
// (8 to 26) and the close mark (20 from the right) sit there.
constexpr int kTitleInset = 28;

struct FieldCell {
    const char* Caption;
    int Id;
};

// The block under the one-level ladder, left and right column in turn.
constexpr FieldCell kLevel1Fields[16] = {
    {"最新", 7},  {"结算", 15}, {"涨跌", 42}, {"昨结", 4},  {"幅度", 41}, {"开盘", 6},
    {"总手", 12}, {"最高", 8},  {"现手", 18}, {"最低", 9},  {"涨停", 10}, {"跌停", 11},
    {"持仓", 14}, {"仓差", 47}, {"外盘", 40}, {"内盘", 39},
};

constexpr int kLevel1FieldHeight = 20;

template <std::size_t N>
bool SameText(const char (&a)[N], const char (&b)[N])
{
    return std::strncmp(a, b, N) == 0;
}

// A snapshot belongs to the shown contract when month and code agree: the
// month alone would take one commodity's quote for another's of the same month.
bool SameContract(const DC_Contract& a, const DC_Contract& b)
{
    return SameText(a.Month, b.Month) && SameText(a.Code, b.Code);
}

// A face name handed in by the host may lack its terminator.
LOGFONT Terminated(LOGFONT lf)
{
    lf.lfFaceName[LF_FACESIZE - 1] = 0;
    return lf;
}

} // namespace

namespace {

// A value made only of digits, signs, points, percent signs and colons.
bool IsNumberText(const CString& text)
{
    bool digit = false;
    for (int i = 0; i < text.GetLength(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9')
            digit = true;
        else if (!std::strchr("+-.%:e", c))
            return false;
    }
    return digit;
}

// The smallest font height a value is shrunk to.
constexpr int kSmallestHeight = 6;

// Draws a text that is wider than its cell in the context's font made just
// small enough: a cut sign or leading digit would show another number, a
// cut title another contract.
void DrawShrunkText(CDC* dc, const CString& text, CRect r, UINT format, int width)
{
    CFont* current = dc->GetCurrentFont();
    LOGFONT log{};
    if (!current || !current->GetLogFont(&log) || log.lfHeight == 0 || r.Width() <= 0) {
        dc->DrawText(text, &r, format);
        return;
    }
    const int sign = log.lfHeight < 0 ? -1 : 1;
    int height = std::max(kSmallestHeight, std::abs(static_cast<int>(log.lfHeight)) * r.Width() / width);
    CFont smaller;
    for (; height >= kSmallestHeight; --height) {
        smaller.DeleteObject();
        log.lfHeight = sign * height;
        log.lfWidth = 0;
        smaller.CreateFontIndirect(&log);
        CFont* old = dc->SelectObject(&smaller);
        const int w = dc->GetTextExtent(text).cx;
        dc->SelectObject(old);
        if (w <= r.Width())
            break;
    }
    CFont* old = dc->SelectObject(&smaller);
    dc->DrawText(text, &r, format);
    dc->SelectObject(old);
}

} // namespace

void DrawCellText(CDC* dc, const CString& text, const CRect& rect, COLORREF colour, UINT align)
{
    if (text.IsEmpty())
        return;
    CRect r = rect;
    dc->SetTextColor(colour);
    const UINT format = align | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
    // A text wider than its cell: a number is drawn whole in a smaller size,
    // a name ends in an ellipsis.
    const int width = dc->GetTextExtent(text).cx;
    if (width > r.Width() && IsNumberText(text))
        DrawShrunkText(dc, text, r, format, width);
    else
        dc->DrawText(text, &r, width > r.Width() ? format | DT_END_ELLIPSIS : format);
}

CStkGlancer::CStkGlancer(CWnd* owner) : m_owner(owner)
{
    ResetGlancerStyle();
    for (unsigned id = IDS_GL_ASK5; id <= IDS_GL_BID5; ++id)
        m_stockCaptions.push_back(LoadResString(id));
    m_stockCaptions.push_back(LoadResString(IDS_GL_RATIO));
    m_stockCaptions.push_back(LoadResString(IDS_GL_DIFF));
    for (unsigned id = IDS_GL_LAST; id <= IDS_GL_VOLRATIO; ++id)
        m_stockCaptions.push_back(LoadResString(id));
    m_stockCaptions.push_back(LoadResString(IDS_GL_OUTER));
    m_stockCaptions.push_back(LoadResString(IDS_GL_INNER));
    for (const FieldCell& f : kLevel1Fields)
        m_futuresCaptions.emplace_back(f.Caption);
    m_simsunFont.CreatePointFont(105, "simsun");
}

CStkGlancer::~CStkGlancer() = default;

void CStkGlancer::SetData(const DC_ContractQuote* snapshot, const DC_TraceData* rows, int count,
                          const DC_Contract* contract)
{
    if (!snapshot) {
        m_snapshot = DC_ContractQuote{};
        m_previous = DC_Quote{};
    } else {
        if (!SameContract(snapshot->Contract, m_snapshot.Contract)) {
            m_snapshot = DC_ContractQuote{};
            m_previous = DC_Quote{};
            if (m_laidOut)
                Layout(m_clientRect.left, m_clientRect.top, m_clientRect.right, m_clientRect.bottom);
        }
        m_previous = m_snapshot.Quote;
        m_snapshot = *snapshot;
    }
    if (contract)
        m_contract = *contract;
    if (rows && count > 0)
        m_ticks.assign(rows, rows + count);
    else
        m_ticks.clear();
    if (contract && contract->Breed)
        m_decimals = contract->Breed->Decimals;
}

void CStkGlancer::ApplyFontMetrics()
{
    m_dataFont.DeleteObject();
    LOGFONT lf = Terminated(GetGlancerStyle().DataFont);
    m_dataFont.CreateFontIndirect(&lf);
    CDC desktop;
    desktop.CreateCompatibleDC(nullptr);
    desktop.SelectObject(&m_dataFont);
    m_digitWidth = desktop.GetTextExtent("8", 1).cx;
    m_ladderRowHeight = 22;
    m_tickRowHeight = kTickRowHeight;
    if (m_fiveLevels && m_kind != 1)
        m_quoteAreaHeight = 429;
    else if (m_fiveLevels)
        m_quoteAreaHeight = 451;
    else
        m_quoteAreaHeight = 260;
}

void CStkGlancer::Layout(int, int top, int right, int bottom)
{
    ApplyFontMetrics();
    m_clientRect = CRect(4, top, right, bottom);
    m_contentRect = CRect(4, top, right, bottom);
    if (m_quoteAreaHeight < m_contentRect.Height())
        m_quoteRect = CRect(4, top, right, top + m_quoteAreaHeight);
    else
        m_quoteRect = m_contentRect;
    m_tickRect = CRect(4, m_quoteRect.bottom, right, bottom);
    m_scroll.SetRect(CRect(m_tickRect.right, m_tickRect.top, m_tickRect.right, m_tickRect.bottom));
    m_scroll.SetPage(m_tickRect.Height() / m_tickRowHeight);
    m_laidOut = true;
    if (m_owner && m_owner->GetSafeHwnd())
        m_owner->Invalidate();
}

void CStkGlancer::SetMode(int kind, BOOL fiveLevels)
{
    m_kind = kind;
    m_fiveLevels = fiveLevels ? 1 : 0;
    m_selected = -1;
}

void CStkGlancer::AddButton(int type, int id, const char* caption, const char* tip)
{
    ButtonInfo b;
    b.Id = id;
    b.Type = type;
    b.Caption = caption ? caption : "";
    b.Tip = tip ? tip : "";
    m_buttons.push_back(b);
}

void CStkGlancer::Render(CDC* dc)
{
    if (!m_laidOut || !dc)
        return;
    const GlancerStyle& s = GetGlancerStyle();
    CFont* oldFont = dc->SelectObject(&m_dataFont);
    DrawQuoteArea(dc);
    if (m_tickRect.Height() >= 1) {
        CPen pen(PS_SOLID, 1, s.LineColor);
        CBrush brush(s.BackColor);
        CPen* oldPen = dc->SelectObject(&pen);
        CBrush* oldBrush = dc->SelectObject(&brush);
        dc->FillSolidRect(&m_tickRect, s.FillColor);
        DrawTickList(dc);
        dc->SelectObject(oldPen);
        dc->SelectObject(oldBrush);
    }
    dc->SelectObject(oldFont);
}

void CStkGlancer::DrawQuoteArea(CDC* dc)
{
    const GlancerStyle& s = GetGlancerStyle();
    dc->FillSolidRect(&m_quoteRect, s.FillColor);
    m_linePen.DeleteObject();
    m_linePen.CreatePen(PS_SOLID, 1, s.LineColor);
    CPen* oldPen = dc->SelectObject(&m_linePen);
    dc->SelectObject(&m_dataFont);
    dc->SetTextColor(s.TextColor);
    dc->SetBkMode(TRANSPARENT);
    if (m_kind == 1) {
        DrawStockLayout(dc);
    } else {
        DrawTitle(dc);
        if (m_fiveLevels) {
            DrawFiveLevelLadder(dc);
        } else {
            DrawLevel1Ladder(dc);
            DrawLevel1Fields(dc);
        }
    }
    dc->SelectObject(oldPen);
}

CString CStkGlancer::TitleText() const
{
    if (!m_contract.Breed)
        return CString();
    char name[sizeof(m_contract.Name) + 1] = {};
    char code[sizeof(m_contract.Code) + 1] = {};
    std::memcpy(name, m_contract.Name, sizeof(m_contract.Name));
    std::memcpy(code, m_contract.Code, sizeof(m_contract.Code));
    // One form of the code wherever the contract comes from: a bill's
    // records write it with a blank between commodity and month ("CU 2612"),
    // the market's without ("CU2612").
    CString compact(code);
    compact.Remove(' ');
    CString title;
    title.Format("%s(%s)", name, compact.GetString());
    return title;
}

void CStkGlancer::DrawTitle(CDC* dc)
{
    const GlancerStyle& s = GetGlancerStyle();
    CFont titleFont;
    LOGFONT lf = Terminated(s.TitleFont);
    titleFont.CreateFontIndirect(&lf);
    CFont* old = dc->SelectObject(&titleFont);
    // Centred between the window's buttons: the favourites button on the
    // left and the close mark on the right stay clear of a long title, which
    // is drawn whole in a smaller size.
    CRect r(kTitleInset, m_quoteRect.top, m_quoteRect.right - kTitleInset,
            m_quoteRect.top + m_ladderRowHeight * 3 / 2);
    const CString title = TitleText();
    const int width = dc->GetTextExtent(title).cx;
    if (width > r.Width()) {
        dc->SetTextColor(s.TitleColor);
        DrawShrunkText(dc, title, r, DT_CENTER | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX, width);
    } else {
        DrawCellText(dc, title, r, s.TitleColor, DT_CENTER);
    }
    dc->SelectObject(old);
}

CString CStkGlancer::FieldText(int id) const
{
    FieldValue v = GetFieldValue(id, m_snapshot.Quote);
    if (v.Kind >= 0 && v.Kind <= 3)
        return v.Text;
    if (FieldValueToDouble(v) == 0)
        return CString();
    return FormatField(id, m_snapshot.Quote, m_decimals);
}

void CStkGlancer::DrawLevel1Fields(CDC* dc)
{
    const GlancerStyle& s = GetGlancerStyle();
    const int mid = (m_quoteRect.left + m_quoteRect.right) / 2;
    dc->SelectObject(&m_dataFont);
    const int captionWidth = dc->GetTextExtent(LoadResString(IDS_GL_DIFF)).cx + 2;
    int y = m_quoteRect.top + m_ladderRowHeight * 9 / 2;
    for (int i = 0; i < 16; ++i) {
        CRect r = (i % 2 == 0) ? CRect(m_quoteRect.left + 4, y, mid - 10, y + kLevel1FieldHeight)
                               : CRect(mid, y, m_quoteRect.right - 5, y + kLevel1FieldHeight);
        dc->SelectObject(&m_simsunFont);
        DrawCellText(dc, m_futuresCaptions[i], r, s.TextColor, DT_LEFT);
        dc->SelectObject(&m_dataFont);
        r.left += captionWidth;
        const int id = kLevel1Fields[i].Id;
        DrawCellText(dc, FieldText(id), r, FieldColour(id, m_snapshot.Quote), DT_RIGHT);
        if (i % 2 == 1)
            y += kLevel1FieldHeight;
    }
    HLine(dc, m_quoteRect.left, m_quoteRect.right, m_quoteRect.bottom - 1);
}

void CStkGlancer::OnLButtonDown(CPoint point)
{
    int selected = -1;
    if (m_fiveLevels && m_kind == 0 && m_ladderRect.PtInRect(point)) {
        selected = LadderRowField(point.y, m_ladderRect.top, m_ladderRect.bottom, true);
    } else if (m_kind == 1 && m_ladderRect.PtInRect(point)) {
        selected = 9;
        for (int i = 0; i < 10; ++i) {
            if (m_ladderRect.top + m_ladderRowHeight * (i + 1) >= point.y) {
                selected = i;
                break;
            }
        }
    }
    if (selected == m_selected)
        return;
    m_selected = selected;
    if (m_owner && m_owner->GetSafeHwnd()) {
        CClientDC dc(m_owner);
        Render(&dc);
    }
}

bool CStkGlancer::HasFocus() const
{
    return m_owner && m_owner->GetSafeHwnd() && ::GetFocus() == m_owner->GetSafeHwnd();
}

void CStkGlancer::HLine(CDC* dc, int x1, int x2, int y)
{
    dc->MoveTo(x1, y);
    dc->LineTo(x2, y);
}

void CStkGlancer::Frame(CDC* dc, const CRect& rect, COLORREF colour)
{
    CPen pen(PS_SOLID, 1, colour);
    CPen* oldPen = dc->SelectObject(&pen);
    const POINT corners[5] = {{rect.left, rect.top},
                              {rect.right - 1, rect.top},
                              {rect.right - 1, rect.bottom - 1},
                              {rect.left, rect.bottom - 1},
                              {rect.left, rect.top}};
    dc->Polyline(corners, 5);
    dc->SelectObject(oldPen);
}
