// A stand-in for the quote windows' workspace container: a window with a
// split layout of plain panes, writing down what the quote page asks of it.
#pragma once

#include "shell/ChildView.h"
#include "shell/PageQuote.h"
#include "widgets/SpliterLayout.h"
#include "platform/ui/Dc.h"

#include <string>
#include <vector>

// A child window that can sit in a split layout. Storing always writes the constant 7, whatever
// m_nValue holds; loading overwrites m_nValue.
class FakePaneWnd : public CWnd, public ISplitPane {
public:
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring())
            ar << 7;
        else
            ar >> m_nValue;
    }
    int m_nValue = 7;

protected:
    void OnPaint() override
    {
        CPaintDC dc(this);
        CRect rc;
        GetClientRect(&rc);
        dc.FillSolidRect(&rc, RGB(16, 22, 34));
    }
};

// A workspace container whose layout-level requests are appended as text to a shared log. Grid,
// serialisation, pane count and the active pane all act on a real CSpliterLayout.
class FakeWorkspace : public CWnd, public IWorkspaceContainer, public ISpliterNotify {
public:
    // A function-local static, so a single log is shared by every FakeWorkspace and outlives them;
    // the destructor's "deleted" can be read after the object is gone. Nothing here clears it.
    static std::vector<std::string>& Log()
    {
        static std::vector<std::string> log;
        return log;
    }
    FakeWorkspace()
    {
        // Owner and host both point at this object, so the layout's calls come back to this
        // class's overrides.
        m_layout.m_pOwner = this;
        m_layout.m_pHost = this;
    }
    ~FakeWorkspace() override
    {
        // Clears the layout before logging "deleted", while the panes still have their parent
        // window.
        m_layout.Clear();
        Log().push_back("deleted");
    }
    CWnd* GetWindow() override { return this; }
    void SetActive(bool active) override { m_bActive = active; }
    void ResetLayout() override
    {
        Log().push_back("reset");
        m_layout.Clear();
    }
    void ApplyGrid(int rows, int cols) override { m_layout.SetGrid(rows, cols); }
    // The name is logged whether or not the save succeeds; SaveSucceeds lets a test choose the
    // result.
    bool SaveLayoutFile(CString name) override
    {
        Log().push_back(std::string("save ") + name.GetString());
        return SaveSucceeds;
    }
    void LoadLayoutFile(CString name) override { Log().push_back(std::string("load ") + name.GetString()); }
    void ApplyWizardItem(const KeyWizardItem&) override { Log().push_back("wizard"); }
    // After loading, the first pane becomes the active one when the tree contains it. With no
    // root, or no such pane, the active pane is set to null.
    void Serialize(CArchive& ar) override
    {
        m_layout.Serialize(ar);
        if (ar.IsLoading())
            m_layout.SetActivePane(m_layout.m_pRoot ? m_layout.m_pRoot->FindContainer(FirstPane()) ? FirstPane() : nullptr
                                                    : nullptr);
    }
    int GetPaneCount() override { return m_layout.GetPaneCount(); }
    CSpliterLayout& GetSpliterLayout() override { return m_layout; }
    void ShowQuoteList() override { Log().push_back("quote list"); }

    // Each new pane is a visible 10x10 child with id 200, so every pane shares the same id.
    CWnd* CreatePane() override
    {
        auto* pane = new FakePaneWnd;
        pane->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), this, 200);
        return pane;
    }
    void OnPaneRemoved(CWnd*) override {}
    void OnPanesArranged(std::vector<CWnd*>&) override {}

    // Matches the maker signature QuotePageWorkspaceMaker expects. The window starts with an empty
    // rect until the page sizes it.
    static IWorkspaceContainer* Make(CWnd* page, UINT id, bool visible)
    {
        auto* ws = new FakeWorkspace;
        ws->Create(nullptr, "", WS_CHILD | (visible ? WS_VISIBLE : 0), CRect(0, 0, 0, 0), page, id);
        return ws;
    }

    CSpliterLayout m_layout;
    bool m_bActive = false;
    bool SaveSucceeds = true;

protected:
    void OnSize(UINT type, int cx, int cy) override
    {
        // Keeps the layout rect equal to the client area and lays the pane tree out again on every
        // resize.
        CWnd::OnSize(type, cx, cy);
        m_layout.m_rcLayout = CRect(0, 0, cx, cy);
        if (m_layout.m_pRoot)
            m_layout.m_pRoot->SetRect(m_layout.m_rcLayout);
    }
    void OnPaint() override
    {
        CPaintDC dc(this);
        CRect rc;
        GetClientRect(&rc);
        dc.FillSolidRect(&rc, RGB(0, 0, 0));
        if (m_layout.m_pRoot)
            m_layout.m_pRoot->Paint(&dc);
    }

private:
    // Returns the first pane in CollectPanes order, or null when there is no root or the tree has
    // no panes.
    CWnd* FirstPane()
    {
        std::vector<CWnd*> panes;
        if (m_layout.m_pRoot)
            m_layout.m_pRoot->CollectPanes(panes, false);
        return panes.empty() ? nullptr : panes.front();
    }
};

// Every quote page made while it lives makes FakeWorkspaces; the chart
// container comes back after.
struct ScopedFakeWorkspaces {
    // While an instance lives, quote pages build FakeWorkspaces. The destructor always restores
    // MakeChartWorkspace, whatever was set before; copying is deleted so there is only one
    // restore.
    ScopedFakeWorkspaces() { QuotePageWorkspaceMaker() = &FakeWorkspace::Make; }
    ~ScopedFakeWorkspaces() { QuotePageWorkspaceMaker() = &MakeChartWorkspace; }
    ScopedFakeWorkspaces(const ScopedFakeWorkspaces&) = delete;
    ScopedFakeWorkspaces& operator=(const ScopedFakeWorkspaces&) = delete;
};

// A plain page of the main view.
class PlainPage : public CWnd, public PageInterface {
};

// The main view with its quote page and plain windows in place of the user
// centre, ranking and bill market pages.
class PlainPagesView : public CChildView {
protected:
    // Only the quote page kind is built for real. Every other kind becomes a hidden plain child
    // with id 1001.
    CWnd* CreatePage(int kind) override
    {
        if (kind == kQuotePageKind)
            return CChildView::CreatePage(kind);
        auto* page = new PlainPage;
        page->Create(nullptr, "", WS_CHILD, CRect(0, 0, 0, 0), this, 1001);
        return page;
    }
};
