// One pane of a workspace: shows the quote grid or the chart view (K-line or
// intraday), optionally with the info panel at its right edge. It owns its
// contract and the contracts of its quote block, carries out the key
// wizard's choices and, when linked, makes the other linked panes follow its
// contract. An empty pane shows six tiles that choose a view, split the pane
// or close it.
#pragma once

#include <vector>

#include "platform/base/CArchive.h"
#include "platform/ui/Wnd.h"
#include "quotes/ChartContainerLink.h"
#include "quotes/KeyWizardItem.h"
#include "widgets/SpliterNotify.h"

class CBaseQuoteWnd;
class CWndChartContainer;
class CWndKChart;
class CWndQuoteGird;
class CCXGlancerCtrl;

constexpr UINT IDC_PANE_CHART_VIEW = 102;
constexpr UINT IDC_PANE_GRID_VIEW = 103;
constexpr UINT IDC_PANE_GLANCER = 103;

class CChartContainer : public CWnd, public IChartContainer, public ISplitPane {
public:
    struct Tile {
        int Id;
        CRect Rect;
    };

    explicit CChartContainer(CWndChartContainer* owner);
    ~CChartContainer() override;

    void SwitchView(int view, bool applyContract) override;
    // The K-line chart of the row highlighted in the list, as Enter opens it.
    void OpenHighlightedRow();
    void ShowGlancer(bool show, bool applyContract);
    void ToggleGlancer() { ShowGlancer(!PanelShown, true); }
    void SetContract(const DC_Contract* contract) override;
    // The caption of the dock window the pane sits in, when it sits in one.
    void SetCaption(CString text);
    bool NextContract(DC_Contract* out, bool previous, DC_Contract current);
    void SetBlockContracts(const CString& block, const std::vector<DC_Contract>& contracts) override;
    void ApplyWizardItem(KeyWizardItem item);
    void Broadcast(const DC_Contract* contract) override;
    void DestroyViews();
    void SetActive(bool active);
    void ShowSwitchStrip();
    void EnableShowOption();
    // Hides the info panel (the grid of six or more panes has no room).
    void HideGlancerForGrid();
    void Serialize(CArchive& ar) override;
    void RecalcLayout();
    // Width of the info panel for a client width.
    static int GlancerWidth(int clientWidth);
    // The tile rectangles for a client area of that size.
    static std::vector<CRect> TileRects(int width, int height);

    // IChartContainer
    CString GetBlockName() override { return BlockName; }
    void SetBlockName(const CString& name) override;
    bool IsLinked() override { return Linked != 0; }
    void SetLinked(bool linked) override;
    int GetPaneCount() override;
    bool IsMaximised() override;

    CWndChartContainer* Owner = nullptr;
    BYTE Linked = 0;
    DC_Contract Contract;
    CString BlockName = "HOT";
    std::vector<DC_Contract> BlockContracts;
    int ViewKind = -1;
    CWndKChart* ChartView = nullptr;
    CWndQuoteGird* GridView = nullptr;
    CBaseQuoteWnd* CurrentView = nullptr;
    CCXGlancerCtrl* Glancer = nullptr;
    BYTE PanelShown = 0;
    BYTE RestoreShowOption = 0;
    BYTE StripOnPanelChange = 0;
    BYTE StripOnViewChange = 0;
    std::vector<Tile> Tiles;

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnDestroy() override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnSetFocus(CWnd* oldWnd) override;
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    void ShowGridView(bool applyContract);
    void ShowChartView(int view, bool applyContract);
    void DestroyGlancer();
    void DestroyChartView();
    void DestroyGridView();
    void ApplyLinkButton();
    void KeepGridRow();
    void TakeContract(const DC_Contract& contract);
    void UpdateBlockAfterWizard(const DC_Contract& contract);
    bool BuildBlockList(bool exchangesToo);
    void HandleEnter();
    void PaintTiles(CDC* dc);
    void FocusView();
};
