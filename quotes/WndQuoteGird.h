// The quote-list view of a workspace pane: an optional title strip, the
// commodity bar (exchange blocks), the quote table and the block bar that
// chooses the contracts listed (main contracts, favourites, continuous
// contracts or one exchange). Turns the table's notifications into actions.
#pragma once

#include <memory>
#include <vector>

#include "include/BackPlayNotify.h"
#include "platform/base/CArchive.h"
#include "platform/ui/Gdiplus.h"
#include "quotes/QuoteBar.h"
#include "quotes/QuoteGridCtrl.h"
#include "quotes/QuoteGridOwner.h"
#include "quotes/UserBlockStore.h"
#include "widgets/BaseQuoteWnd.h"

class IChartContainer;

// Control IDs for the quote table, the block bar and the commodity bar; the three values differ,
// so each child can be told apart by its ID.
constexpr UINT IDC_QUOTE_TABLE = 101;
constexpr UINT IDC_QUOTE_BLOCKBAR = 102;
constexpr UINT IDC_QUOTE_COMMODITYBAR = 103;

// Besides being a base quote window, the class takes block-change, replay and quote-grid-owner
// notifications, all of them delivered through the overrides declared below.
class CWndQuoteGird : public CBaseQuoteWnd, public IBlockNotify, public BackPlayNotify, public IQuoteGridOwner {
public:
    CWndQuoteGird();
    ~CWndQuoteGird() override;

    void RecalcLayout() override;
    virtual void SelectContractInList(const DC_Contract* contract);

    void SelectBlock(CString name, bool load);
    void LoadBlock() override;
    void SetRowOrder(const std::vector<DC_Contract>& contracts) override;
    void OnRowsReordered(const std::vector<DC_Contract>& contracts) override;
    // Returns BlockName by value, so the grid gets the name as it is at the moment of the call.
    CString GridBlockName() const override { return BlockName; }
    void OnBlockChanged(CString blockName) override;
    void OnReplayStateChanged(bool replaying) override;
    // The replay-stop notification has an empty body here.
    void OnReplayStopped() override {}
    void Serialize(CArchive& ar);
    BOOL PreTranslateMessage(MSG* msg) override;

    CQuoteGridCtrl Table;
    // Both bars are owned through IQuoteBar pointers and are destroyed together with this window
    // object.
    std::unique_ptr<IQuoteBar> BlockBar;
    std::unique_ptr<IQuoteBar> CommodityBar;
    CString BlockName;
    std::vector<DC_Contract> RowOrder;
    // Null until it is assigned.
    IChartContainer* Container = nullptr;
    bool StripShown = false;
    // CloseRect and MaximiseRect start empty; LinkRect starts as the 20 by 16 pixel rectangle from
    // (20, 4) to (40, 20).
    CRect CloseRect;
    CRect MaximiseRect;
    CRect LinkRect{20, 4, 40, 20};

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnDestroy() override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnSetFocus(CWnd* oldWnd) override;
    void OnTimer(UINT_PTR id) override;
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    void OnBarClick(WPARAM bar, LPARAM id);
    void OnOpenContract(const DC_Contract* contract);
    void OnSelectContract();
    void LoadMainBlock(const char* name);
    void LoadExchange(const CString& code);
    void FillCommodityBar(const std::vector<DC_Contract>& contracts);
    void TrackStrip();
    void DrawStrip(CDC* dc);
    bool CursorIn(const CRect& rect) const;
    void LeaveListeners();

    // Both icon pointers start null, and both flags start false.
    Gdiplus::Image* m_linkedIcon = nullptr;
    Gdiplus::Image* m_unlinkedIcon = nullptr;
    bool m_iconsLoaded = false;
    bool m_listening = false;
};
