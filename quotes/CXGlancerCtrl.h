// The window that carries one info panel beside a chart: it creates the
// panel, gives it a contract, and feeds it the snapshot and the newest ticks,
// either live from the market-data centre or, in bill replay, from the replay
// source. It also keeps the panel's favourites button in step and handles the
// panel's collapse and favourite requests.
#pragma once

#include <vector>

#include "common/QuoteDataClient.h"
#include "include/IAppSettings.h"
#include "include/IGlancer.h"
#include "platform/base/Sync.h"
#include "platform/ui/Wnd.h"
#include "quotes/StaticQuoteListener.h"
#include "quotes/UserBlockStore.h"

// At most this many replayed trade rows reach the panel at one step.
constexpr int GLANCER_REPLAY_ROWS = 30;
constexpr UINT_PTR GLANCER_HOVER_TIMER = 12;
constexpr int GLANCER_STRIP_WIDTH = 12;

class CCXGlancerCtrl : public CWnd,
                       public CQuoteDataClient,
                       public ISettingCfgNotify,
                       public IStaticQuoteListener,
                       public IBlockNotify {
public:
    // The panel library's entry points; tests put fakes here.
    using CreateFn = IGlancer* (*)();
    using DeleteFn = void (*)(IGlancer*);
    static CreateFn CreatePanel;
    static DeleteFn DeletePanel;

    CCXGlancerCtrl();
    ~CCXGlancerCtrl() override;

    void SetContract(const DC_Contract* contract, bool subscribe);
    // Sets (or clears, with null) the bill replay source; the owner calls it
    // right after creating the window, and it clears the collapsed flag.
    void SetReplaySource(StaticQuoteSource* source);
    void FeedPanel(const DC_Quote* quote, const DC_TraceData* rows, int count);

    // IDataCenterNotify
    int OnQuote(int reserved, const DC_ContractQuote* quote) override;
    void OnTraces(const DC_ContractQuote* quote) override;
    void OnDataReset(int kind, std::int64_t time) override;
    // ISettingCfgNotify
    void OnQuoteSettingChanged() override {}
    void OnChartSettingChanged() override;
    // IStaticQuoteListener
    void OnStaticQuote(const DC_Quote* quote, const std::vector<DC_TraceData>& rows) override;
    // IBlockNotify
    void OnBlockChanged(CString blockName) override;

    IGlancer* Panel = nullptr;
    DC_Contract Contract;
    int PanelKind = 0;
    BYTE Collapsed = 0;
    BYTE HostFlag = 1;
    StaticQuoteSource* ReplaySource = nullptr;
    CRect ExpandRect;

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnDestroy() override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnTimer(UINT_PTR id) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    void ReleasePanel();
    void OnQuoteChanged(LPARAM reset);
    void OnFavouriteClick(WPARAM wasFavourite);
    void ToggleCollapsed();
    void Draw(CDC* dc);
    bool CursorInside() const;
    void LeaveSets();

    CRITICAL_SECTION m_lock;
    bool m_inSets = false;
};

// True while the market replay bar plays (its state 2); the feed then paints
// the panel at once so it keeps up with fast replay.
bool IsMarketReplayPlaying();
