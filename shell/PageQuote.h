// Page 0 of the main view and the content of every floating frame: a strip
// of workspace tabs over a stack of workspaces, of which only the current one
// shows. It names, adds, closes, moves, detaches and stores workspaces, saves
// and loads their layouts by name and sends typed keys to the key wizard.
#pragma once

#include "include/IQuotePage.h"
#include "platform/base/CArchive.h"
#include "platform/ui/Wnd.h"
#include "quotes/WorkspaceContainer.h"
#include "widgets/MultiSelWndTabBar.h"
#include "widgets/PageInterface.h"

#include <utility>
#include <vector>

constexpr UINT ID_VIEW_SIMPLE = 32797;

// Makes a workspace of a quote page as the page's child with the id, shown or
// hidden. Every quote page makes the quote windows' chart container
// (MakeChartWorkspace); a test of the page alone puts its stand-in in
// QuotePageWorkspaceMaker() and puts MakeChartWorkspace back after.
using QuoteWorkspaceMaker = IWorkspaceContainer* (*)(CWnd* page, UINT id, bool visible);
IWorkspaceContainer* MakeChartWorkspace(CWnd* page, UINT id, bool visible);
QuoteWorkspaceMaker& QuotePageWorkspaceMaker();

class CPageQuote : public CWnd, public PageInterface, public CTabLisnter, public IQuotePage {
public:
    CPageQuote();
    ~CPageQuote() override;

    CMultiSelWndTabBar m_tabBar;
    std::vector<std::pair<CString, CWnd*>> m_workspaces;

    // The smallest "工作区%d" no workspace is named, on this page or on any
    // other (the main view's, a floating frame's).
    CString NextWorkspaceName() const;
    // Destroys every workspace and its tab.
    void RemoveAllWorkspaces();
    // The name of the workspace at the index: its tab's caption.
    CString WorkspaceName(int index) const;
    int GetCurrentIndex() const { return m_tabBar.GetCurrentTab(); }
    CString GetCurrentCaption() const override;
    IWorkspaceContainer* GetWorkspace(int index) const;
    void RecalcLayout();
    void Serialize(CArchive& ar);
    // Adds a tab and list entry for a workspace window made a child here.
    void AppendWorkspace(const CString& name, CWnd* window, bool withKey);

    // PageInterface
    void OnViewCommand(WPARAM wParam, LPARAM lParam) override;
    void OnKeyWizardItem(const KeyWizardItem& item) override;
    void CreateDefault() override;

    // CTabLisnter
    void OnTabAdd() override;
    void OnTabSelect(int index) override;
    void OnTabClose(int index) override;
    void OnSplitLayout(int rows, int cols) override;
    void OnSaveLayout(CString caption) override;
    void OnLoadLayout(CString name) override;
    void OnTabMove(int from, int to) override;
    void OnTabDetach(int index) override;
    void OnTabAttach(CString name, CWnd* window) override;
    CWnd* RemoveTab(int index) override;

    // Keys of windows other than edits reach the key wizard first.
    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    // The key wizard takes the page as its target and sees a typed key before
    // it is dispatched (CDlgKeyWizard::FilterMessage); true when the wizard
    // used it up. A test puts its stand-in here.
    virtual bool FilterWizardKey(MSG* msg);
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnSetFocus(CWnd* oldWnd) override;
    void OnDestroy() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    IWorkspaceContainer* NewWorkspace(bool visible);
    IWorkspaceContainer* CurrentWorkspace() const;
    void DestroyWorkspaces();
    bool InRange(int index) const { return index >= 0 && index < static_cast<int>(m_workspaces.size()); }
};
