// CStkGlancer: the panel's painter. It keeps the model of what the panel
// shows (contract, current snapshot, previous quote, tick rows), lays the
// client area out into the quote area and the tick list, and draws them.
#pragma once

#include "glancer/LadderMath.h"
#include "glancer/MyScrollBar.h"
#include "glancer/TickClassify.h"
#include "include/IGlancer.h"
#include "platform/ui/Dc.h"

#include <vector>

class CWnd;

// An entry of the painter's button list; no layout shows it.
struct ButtonInfo {
    int Id = 0;
    int Type = 0;
    CString Caption;
    CString Tip;
    CRect Rect;
};

// One drawn row of the tick list, worked out before it is painted.
struct TickRowView {
    int Index = 0;           // index into the tick rows
    CRect Rect;
    CString Time;
    bool TimeFull = false;   // "%H:%M:%S"
    bool TimeShort = false;  // ": %S" (right-aligned); otherwise "%H:%M"
    CString Price;
    COLORREF PriceColour = 0;
    CString Volume;
    CString InterestChange;
    TickMark Mark;
    COLORREF SideColour = 0;
};

class CStkGlancer {
public:
    static constexpr int kTickRowHeight = 22;
    static constexpr int kHeaderHeight = 20;

    explicit CStkGlancer(CWnd* owner);
    virtual ~CStkGlancer();
    CStkGlancer(const CStkGlancer&) = delete;
    CStkGlancer& operator=(const CStkGlancer&) = delete;

    void SetData(const DC_ContractQuote* snapshot, const DC_TraceData* rows, int count, const DC_Contract* contract);
    void Layout(int left, int top, int right, int bottom);
    void ApplyFontMetrics();
    void Render(CDC* dc);
    void OnLButtonDown(CPoint point);

    void SetMode(int kind, BOOL fiveLevels);
    void SetTickOrder(int order) { m_tickOrder = order; }
    void SetLadderColourMode(int mode) { m_ladderColourMode = mode; }
    void SetNotifyTarget(HWND target) { m_notifyTarget = target; }
    void AddButton(int type, int id, const char* caption, const char* tip);
    void ClearButtons() { m_buttons.clear(); }

    // What the panel's area test and the tests read.
    const CRect& QuoteRect() const { return m_quoteRect; }
    const CRect& TickRect() const { return m_tickRect; }
    const CRect& LadderRect() const { return m_ladderRect; }
    const CRect& ContentRect() const { return m_contentRect; }
    int RowsPerView() const { return m_scroll.GetPage(); }
    int QuoteAreaHeight() const { return m_quoteAreaHeight; }
    int Selected() const { return m_selected; }
    int Kind() const { return m_kind; }
    bool FiveLevels() const { return m_fiveLevels != 0; }
    int TickOrder() const { return m_tickOrder; }
    int LadderColourMode() const { return m_ladderColourMode; }
    int Decimals() const { return m_decimals; }
    HWND NotifyTarget() const { return m_notifyTarget; }
    const DC_ContractQuote& Snapshot() const { return m_snapshot; }
    const DC_Quote& PreviousQuote() const { return m_previous; }
    const DC_Contract& Contract() const { return m_contract; }
    const std::vector<DC_TraceData>& Ticks() const { return m_ticks; }
    const std::vector<ButtonInfo>& Buttons() const { return m_buttons; }
    const std::vector<CString>& StockCaptions() const { return m_stockCaptions; }
    const std::vector<CString>& FuturesCaptions() const { return m_futuresCaptions; }
    CString TitleText() const;
    // The rows DrawTickList paints, oldest drawn first.
    std::vector<TickRowView> BuildTickRows() const;

private:
    void DrawQuoteArea(CDC* dc);
    void DrawTitle(CDC* dc);
    void DrawLevel1Ladder(CDC* dc);
    void DrawLevel1Cells(CDC* dc, const Level1Colours& colours);
    void DrawLevel1Fields(CDC* dc);
    void DrawFiveLevelLadder(CDC* dc);
    void DrawFiveLevelRow(CDC* dc, int row, double maxVolume, double sum, int& segmentX);
    void DrawFiveLevelFields(CDC* dc);
    void DrawFiveLevelSeparators(CDC* dc, double sum);
    void DrawStockLayout(CDC* dc);
    void DrawStockLadder(CDC* dc);
    void DrawStockTable(CDC* dc);
    void DrawTickList(CDC* dc);
    void DrawTickRow(CDC* dc, const TickRowView& row, int digitWidth);
    // Value cell of a field block: text kinds as they are, numbers unless 0.
    CString FieldText(int id) const;
    bool HasFocus() const;
    void HLine(CDC* dc, int x1, int x2, int y);
    void Frame(CDC* dc, const CRect& rect, COLORREF colour);

    int m_tickOrder = 1;
    int m_ladderColourMode = 0;
    Level1Memory m_level1;
    CRect m_clientRect;
    CRect m_contentRect;
    CRect m_quoteRect;
    CRect m_tickRect;
    CRect m_ladderRect;
    int m_ladderRowHeight = 22;
    int m_digitWidth = 0;
    int m_tickRowHeight = kTickRowHeight;
    int m_quoteAreaHeight = 260;
    CWnd* m_owner = nullptr;
    CMyScrollBar m_scroll;
    DC_Contract m_contract{};
    std::vector<DC_TraceData> m_ticks;
    DC_ContractQuote m_snapshot{};
    DC_Quote m_previous{};
    CPen m_linePen;
    CFont m_dataFont;
    CFont m_simsunFont;
    int m_fiveLevels = 0;
    int m_kind = 0;
    int m_selected = -1;
    int m_decimals = 0;
    HWND m_notifyTarget = nullptr;
    std::vector<CString> m_stockCaptions;
    std::vector<CString> m_futuresCaptions;
    std::vector<ButtonInfo> m_buttons;
    bool m_laidOut = false;
};

// Draws one line of text, vertically centred, with the given alignment.
void DrawCellText(CDC* dc, const CString& text, const CRect& rect, COLORREF colour, UINT align);
