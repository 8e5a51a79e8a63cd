// The main view that fills the main frame: the 26-pixel side bar with the
// page tabs and the icon entries, the four top-level pages, the status bar
// at the bottom and the docked trade panel above it. It routes toolbar
// commands to the pages and stores its block of the frame layout file.
#pragma once

#include "platform/base/CArchive.h"
#include "platform/ui/Wnd.h"
#include "shell/CaptionBar.h"
#include "shell/DlgTradePanelContainer.h"
#include "widgets/PageInterface.h"
#include "shell/WqStateBar.h"

#include <utility>
#include <vector>

class CPageQuote;

class CChildView : public CWnd {
public:
    // The side bar's icon entries, in the order they are drawn.
    enum Entry { kReplay, kBill, kTrade, kAvatar, kMessage, kSettings, kService, kEntryCount };

    explicit CChildView(ITickvault* centre = nullptr);
    ~CChildView() override;

    CCaptionBar m_captionBar;
    CWqStateBar m_stateBar;
    CDlgTradePanelContainer m_tradeHost;
    // The top-level pages by kind: quotes, user centre, ranking and bill
    // market.
    enum PageKind { kQuotePageKind, kUserCentrePageKind, kRankingPageKind, kBillMarketPageKind };
    static constexpr int kPageCount = 4;
    // (kind, page window); every page also implements PageInterface.
    std::vector<std::pair<int, CWnd*>> m_pages;
    int m_nCurPage = 0;
    CRect m_rcTabs[kPageCount];
    CRect m_rcEntries[kEntryCount];

    void RecalcLayout();
    // The room kept above the status bar for the market-replay bar while
    // it exists, sits there and the quote page shows (0 otherwise), and that
    // strip in screen coordinates, where the bar docks (empty without a bar
    // or on another page).
    int ReplayBarRoom() const;
    CRect ReplayBarDock() const;
    // The bar came into its strip or was dragged out of it: the page takes
    // the strip back while the bar lies elsewhere.
    void SetReplayBarDocked(bool docked);
    bool m_bReplayBarDocked = true;
    // The highest the docked trade panel may be: the page keeps its tab strip.
    int MaxTradePanelHeight() const;
    void LoadDefaultLayout();
    // The view's block of the frame layout file.
    void Serialize(CArchive& ar);
    void SwitchPage(int index);
    int GetCurrentPage() const { return m_nCurPage; }
    CPageQuote* GetQuotePage() const;
    PageInterface* GetPageInterface(int index) const;
    void ShowTradePanel();
    void ApplyTradePanelMode();
    // Side-bar hit rectangles for the client size (painting does it too).
    void LayoutSideBar(int width, int height);
    // What a click on an entry does.
    void OnEntryClick(Entry entry);

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnDestroy() override;
    void OnSize(UINT type, int cx, int cy) override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnPaint() override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnTimer(UINT_PTR id) override;
    void OnSetFocus(CWnd* oldWnd) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Makes the page of the kind, hidden, as a child of the view; the view
    // deletes it. A test puts stand-ins in place of the pages.
    virtual CWnd* CreatePage(int kind);

private:
    void CreatePages();
    void DrawTabs(CDC* dc);
    void DrawEntries(CDC* dc, CPoint cursor);
    // The entry under the client point, -1 for none.
    int EntryAt(CPoint point) const;
    int TradePanelHeight() const;

    // The entry last drawn lit by the pointer, -1 for none.
    int m_hoverEntry = -1;
};

// The one main view while it exists, else null.
extern CChildView* MainViewInstance;
