// One workspace of the quote page: a compact quote list at the left, a
// toolbar of periods and chart commands along the top and below it a tree of
// panes split top/bottom and left/right. It makes and forgets panes for the
// layout tree, forwards toolbar commands and key-wizard choices to the active
// pane, spreads a linked pane's contract to the other linked panes, and
// stores its whole arrangement as a page-layout file.
#pragma once

#include <functional>
#include <vector>

#include "include/BackPlayNotify.h"
#include "include/OrderBackPlayNotify.h"
#include "quotes/WorkspaceContainer.h"
#include "platform/base/CArchive.h"
#include "platform/ui/Wnd.h"
#include "quotes/BillReplayMembership.h"
#include "quotes/DlgEmptyQuoteBtn.h"
#include "quotes/KeyWizardItem.h"
#include "quotes/QuoteListWorkspace.h"
#include "quotes/WndSimpleQuote.h"
#include "widgets/PngBtnToolbar.h"
#include "widgets/SpliterLayout.h"

class CChartContainer;

constexpr UINT IDC_WORKSPACE_SIDE_LIST = 309;
constexpr UINT IDC_WORKSPACE_TOOLBAR = 201;
constexpr UINT IDC_WORKSPACE_PANE = 101;
constexpr int WORKSPACE_SIDE_WIDTH = 250;
constexpr int WORKSPACE_TOOLBAR_HEIGHT = 30;

class CWndChartContainer : public CWnd,
                           public IOrderBackPlayNotify,
                           public BackPlayNotify,
                           public ISpliterNotify,
                           public IFloatBtnOwner,
                           public IFloatBtnExpand,
                           public IWorkspaceContainer,
                           public IQuoteListWorkspace {
public:
    CWndChartContainer();
    ~CWndChartContainer() override;

    virtual void Serialize(CArchive& ar) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    virtual void SetGrid(int rows, int cols);
    virtual bool SaveLayout(CString name);
    virtual void LoadLayout(CString name);

    // Writes the layout file under that name; false for a name that is no
    // plain file name or a file that cannot be written.
    bool WriteLayoutFile(const CString& name);
    static CString PageLayoutFile(const CString& name);

    // BackPlayNotify: nothing to do here; the views listen themselves.
    void OnReplayStateChanged(bool) override {}
    // ISpliterNotify
    CWnd* CreatePane() override;
    void OnPaneRemoved(CWnd* pane) override;
    void OnPanesArranged(std::vector<CWnd*>& panes) override;
    // IFloatBtnOwner, IFloatBtnExpand: the tab that expands the collapsed
    // side list.
    bool IsOwnerShown() override;
    void GetOwnerRect(RECT* out) override;
    void ExpandSideList() override;

    void ApplyWizardItem(const KeyWizardItem& item) override;
    void SetActive(bool active) override;
    void ResetLayout() override;
    // 0 splits top/bottom, 1 left/right, 2 closes the pane, 3 maximises or
    // restores it.
    void SplitPane(int code, CWnd* pane);
    // The same, posted: a pane asks for it from its own handlers, and
    // closing must not destroy the pane while it is still handling them.
    void PostSplit(int code, CWnd* pane);
    void BroadcastContract(CChartContainer* source, DC_Contract contract);
    void RecalcLayout();
    void ToolbarCommand(int id);

    // IWorkspaceContainer
    CWnd* GetWindow() override { return this; }
    void ApplyGrid(int rows, int cols) override { SetGrid(rows, cols); }
    bool SaveLayoutFile(CString name) override { return SaveLayout(name); }
    void LoadLayoutFile(CString name) override { LoadLayout(name); }
    int GetPaneCount() override { return m_layout.GetPaneCount(); }
    CSpliterLayout& GetSpliterLayout() override { return m_layout; }
    void ShowQuoteList() override;
    // IQuoteListWorkspace
    IChartContainer* GetActivePane() override;
    void OnQuoteListToggled() override;

    CChartContainer* ActivePane() const;
    // The contract of the active pane: its quote list's selected row, or the
    // contract its chart shows; false when it has none.
    bool ActiveContract(DC_Contract& out) const;
    CSpliterLayout& Layout() { return m_layout; }
    const std::vector<CChartContainer*>& Panes() const { return m_panes; }

    CWndSimpleQuote SideList;
    CPngBtnToolbar Toolbar;
    CDlgEmptyQuoteBtn EmptyButton;
    CRect LayoutRect;
    // The caption of the quote page's current tab; empty when the
    // workspace is not on a quote page.
    std::function<CString()> PageCaption;

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnDestroy() override;
    void OnSetFocus(CWnd* oldWnd) override;
    BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
    void OnPaint() override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    static bool ShownContract(CChartContainer* pane, DC_Contract& out);
    void AddToolbarButtons();
    void ForgetPanes();
    bool Owns(CWnd* pane) const;
    void LeaveSets();

    CSpliterLayout m_layout;
    std::vector<CChartContainer*> m_panes;
    BillReplayMembership m_billReplay{this};
    bool m_inReplaySet = false;
};
